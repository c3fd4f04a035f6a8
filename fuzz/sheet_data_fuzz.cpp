// The print dialog's sheet data file ("도엽번호.txt"): the input's bytes up to its first
// zero byte are the sheet number looked for, the rest is the file. What is read is
// formatted and placed as the surround's texts of a sheet with a boundary.
#include "FuzzFile.h"
#include "Utility/MXSheetFrame.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace {

// A sheet whose boundary (layer "7334") runs from (1000, 2000) to (2000, 3000).
void PrepareSheet(CMXVectorEngine& sheet)
{
    auto* group = new CMXUserLayer;
    group->SetName("g");
    sheet.AddUserLayer(group);
    auto* layer = new CMXSystemLayer;
    layer->m_nUserLayerId = group->m_nLayerId;
    layer->SetName("7334");
    sheet.AddSystemLayer(layer);
    auto* boundary = new CMXLine;
    boundary->m_nLayerId = layer->m_nLayerId;
    const std::pair<double, double> corners[] = {
        {1000.0, 2000.0}, {2000.0, 2000.0}, {2000.0, 3000.0}, {1000.0, 3000.0}, {1000.0, 2000.0}};
    for (const auto& [x, y] : corners)
        boundary->AddVertex(x, y, 0.0);
    boundary->UpdateMBR();
    sheet.AddEntity(boundary);
    sheet.m_nActiveLayerId = layer->m_nLayerId;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const CFuzzFile file("sheets.txt");
    const CFuzzParts parts(data, size);
    if (!file.Write(parts.second, parts.secondSize))
        return 0;
    MXSheetData sheetData;
    sheetData.strSheetNumber.assign(reinterpret_cast<const char*>(parts.first), parts.firstSize);
    if (!MXReadSheetData(file.Path(), sheetData))
        return 0;
    for (const MXSheetName& name : sheetData.names)
        MXSpaceSheetName(name.strName);
    for (const std::string& corner : sheetData.corners)
        MXFormatDms(corner);

    static CMXVectorEngine* sheet = [] {
        auto* made = new CMXVectorEngine;
        PrepareSheet(*made);
        return made;
    }();
    if (MXFindSheetBoundary(*sheet) == nullptr)
        __builtin_trap();
    CMXVectorEngine frame;
    MXAddSheetLabels(frame, *sheet, sheetData);
    return 0;
}
