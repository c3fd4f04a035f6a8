// The result navigator's reading of a Q/A error file (.err): any bytes as the file. The id
// pairs it gives are then linked to a small map as the navigator links them: pairs whose
// entity lies away from its error mark are dropped, and each entity at fault gets its
// circle. Every pair comes from an error line, so there are no more pairs than lines, and
// the file read from its path gives the pairs its bytes give.
#include "FuzzFile.h"
#include "QA/QAErrorLinks.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPoint.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// A map of points at 0 to 4 (ids 0 to 4) and, on a layer of its own, closed lines around
// them as a check run's error marks (ids 5 to 9).
void MakeCheckedMap(CMXVectorEngine& dataSet)
{
    auto* group = new CMXUserLayer;
    group->SetName("roads");
    dataSet.AddUserLayer(group);
    auto* marks = new CMXUserLayer;
    marks->SetName("QA_Error");
    dataSet.AddUserLayer(marks);
    const auto layerOf = [&](const CMXUserLayer& owner, const char* name) {
        auto* layer = new CMXSystemLayer;
        layer->m_nUserLayerId = owner.m_nLayerId;
        layer->SetName(name);
        dataSet.AddSystemLayer(layer);
        return layer->m_nLayerId;
    };
    const auto points = layerOf(*group, "A");
    const auto circles = layerOf(*marks, "QAErr_1");
    for (int i = 0; i < 5; ++i) {
        auto* point = new CMXPoint;
        point->m_nLayerId = points;
        point->m_vtPoint = CMXVertex(10.0 * i, 0.0, 0.0);
        point->UpdateMBR();
        dataSet.AddEntity(point);
    }
    for (int i = 0; i < 5; ++i) {
        auto* circle = new CMXLine;
        circle->m_nLayerId = circles;
        for (const auto& [dx, dy] : {std::pair{-2.0, -2.0}, {2.0, -2.0}, {2.0, 2.0}, {-2.0, 2.0}, {-2.0, -2.0}})
            circle->m_mxVertices.AddXYZ(10.0 * i + dx, dy, 0.0);
        circle->UpdateMBR();
        dataSet.AddEntity(circle);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const CFuzzFile file("checked.err");
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::vector<QAErrorIdPair> pairs = QAReadErrorIdPairs(bytes);
    const auto lines = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1;
    if (pairs.size() > lines)
        __builtin_trap();
    // The file as the navigator reads it gives the same pairs.
    std::vector<QAErrorIdPair> fromFile;
    if (!file.Write(data, size) || !QAReadErrorFileIdPairs(file.Path(), fromFile))
        return 0;
    if (fromFile.size() != pairs.size())
        __builtin_trap();
    CMXVectorEngine dataSet;
    MakeCheckedMap(dataSet);
    const CQAEntityIdIndex index(dataSet);
    QADropPairsAwayFromTheirMarks(index, pairs);
    QALinkErrorCircles(dataSet, pairs, index);
    return 0;
}
