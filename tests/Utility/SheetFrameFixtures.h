#pragma once
// A map sheet with its boundary and a sheet frame file for the print tests.
#include "../Vector/EngineTestSupport.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Engine/MXMapFileSet.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

inline CMXLine* MakeSheetLine(short nLayerId, std::initializer_list<std::pair<double, double>> points)
{
    auto* line = new CMXLine;
    line->m_nLayerId = nLayerId;
    for (const auto& [x, y] : points)
        line->AddVertex(x, y, 0.0);
    line->UpdateMBR();
    return line;
}

// A map at the path whose sheet boundary (layer "7334") runs from (1000, 2000) to
// (2000, 3000), with roads reaching 100 further each way.
inline std::unique_ptr<CMXVectorEngine> MakeSheetMap(const std::string& path, bool bBoundary = true)
{
    auto sheet = std::make_unique<CMXVectorEngine>();
    sheet->m_pszFilePath = path;
    CMXUserLayer* group = AddGroup(*sheet, "g");
    CMXSystemLayer* roads = AddLayer(*sheet, *group, "roads");
    sheet->AddEntity(MakePoint(roads->m_nLayerId, 900, 1900));
    sheet->AddEntity(MakePoint(roads->m_nLayerId, 2100, 3100));
    CMXSystemLayer* boundary = AddLayer(*sheet, *group, "7334");
    // An open line first: only a closed line of five vertices is the boundary.
    sheet->AddEntity(MakeSheetLine(boundary->m_nLayerId, {{1000, 2000}, {2000, 2000}}));
    if (bBoundary)
        sheet->AddEntity(MakeSheetLine(boundary->m_nLayerId,
                                       {{1000, 2000}, {2000, 2000}, {2000, 3000}, {1000, 3000}, {1000, 2000}}));
    sheet->m_nActiveLayerId = roads->m_nLayerId;
    return sheet;
}

// The surround: a rectangle from (0, 0) to (1200, 1400) on layer "F", the active one.
inline bool WriteSheetFrameFile(const std::string& path)
{
    CMXMapFileSet set;
    auto* frame = new CMXVectorEngine;
    frame->m_pszFilePath = path;
    CMXUserLayer* group = AddGroup(*frame, "frame");
    CMXSystemLayer* layer = AddLayer(*frame, *group, "F");
    frame->m_nActiveLayerId = layer->m_nLayerId;
    frame->AddEntity(MakeSheetLine(layer->m_nLayerId, {{0, 0}, {1200, 0}, {1200, 1400}, {0, 1400}, {0, 0}}));
    set.Add(frame);
    return set.SaveActive(false) == MX_RESULT_SUCCESS;
}
