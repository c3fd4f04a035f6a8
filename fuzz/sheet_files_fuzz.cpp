// The text files read beside a map: any bytes as a height CSV file (into a data set that
// has the layers, the symbol and the style it names) and as a map-sheet frame file, and
// each line as a degrees-minutes-seconds text. A file that is refused adds nothing.
#include "FuzzFile.h"
#include "Utility/MXMapSheetFiles.h"
#include "Vector/Data/MXSymbol.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXTextStyle.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

CMXSystemLayer* AddLayer(CMXVectorEngine& dataSet, const CMXUserLayer& group, const std::string& name)
{
    auto* layer = new CMXSystemLayer;
    layer->m_nUserLayerId = group.m_nLayerId;
    layer->SetName(name.c_str());
    dataSet.AddSystemLayer(layer);
    return layer;
}

// A data set that takes the height file "spot.csv" and frames on its active layer.
void Prepare(CMXVectorEngine& dataSet)
{
    auto* group = new CMXUserLayer;
    group->SetName("group");
    dataSet.AddUserLayer(group);
    for (const char* name : {"spot_관리코드", "spot_고도"})
        AddLayer(dataSet, *group, name);
    dataSet.m_nActiveLayerId = AddLayer(dataSet, *group, "spot")->m_nLayerId;
    auto* symbol = new CMXSymbol;
    symbol->SetName("spot");
    dataSet.AddSymbol(symbol);
    auto* style = new CMXTextStyle;
    style->SetStyleName("spot");
    style->SetFontName("굴림");
    style->m_dWidth = style->m_dHeight = 1.0;
    dataSet.AddTextStyle(style);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const CFuzzFile file("spot.csv");
    if (!file.Write(data, size))
        return 0;
    CMXVectorEngine dataSet;
    Prepare(dataSet);
    std::string error;
    const int nHeights = MXImportHeightCsv(dataSet, file.Path(), error);
    if (nHeights >= 0 ? dataSet.GetEntityCount() != 3 * nHeights : dataSet.GetEntityCount() != 0)
        __builtin_trap();
    const int nBefore = dataSet.GetEntityCount();
    const int nFrames = MXImportSheetFrames(dataSet, file.Path(), error);
    if (nFrames >= 0 ? dataSet.GetEntityCount() != nBefore + nFrames : dataSet.GetEntityCount() != nBefore)
        __builtin_trap();

    const std::string text(reinterpret_cast<const char*>(data), size);
    for (std::size_t start = 0, n = 0; start < text.size() && n < 64; ++n) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        MXParseDmsText(text.substr(start, end - start));
        start = end + 1;
    }
    return 0;
}
