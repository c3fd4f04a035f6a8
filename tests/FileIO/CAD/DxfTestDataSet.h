/*
 * Builds a small vector data set in memory whose every coordinate, angle and colour is a known
 * number, so that a test can write it out and compare the result value by value. The helpers each
 * create one object from plain arguments, and Build joins them in order: groups, then their
 * layers, the text style and the symbol, and last the entities that refer to these by id. The ids
 * of groups, layers, style and symbol are not set here but read back after the Add call, so an
 * object must be in the data set before anything names it.
 */
#pragma once
// A small data set with every entity kind the DXF writer knows, for its tests.
#include "Vector/Data/MXArc.h"
#include "Vector/Data/MXCircle.h"
#include "Vector/Data/MXEllipse.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPoint.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXSymbol.h"
#include "Vector/Data/MXSymbolEntity.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXText.h"
#include "Vector/Data/MXTextStyle.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Data/MXUserStyleLine.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <initializer_list>
#include <memory>

namespace dxftest {

inline CMXUserLayer* AddGroup(CMXVectorEngine& dataSet, const char* pszName, std::uint32_t crLine)
{
    auto* group = new CMXUserLayer;
    group->SetName(pszName);
    group->m_crLineColor = crLine;
    dataSet.AddUserLayer(group);
    return group;
}

// With bByLayer true the layer's own crLine is kept but the group's colour counts: "건물" holds
// green, yet is drawn in the red of "roads".
inline CMXSystemLayer* AddLayer(CMXVectorEngine& dataSet, const CMXUserLayer& group, const char* pszName,
                                std::uint32_t crLine, bool bByLayer)
{
    auto* layer = new CMXSystemLayer;
    layer->m_nUserLayerId = group.m_nLayerId;
    layer->SetName(pszName);
    layer->m_crLineColor = crLine;
    layer->SetByLayer(bByLayer);
    dataSet.AddSystemLayer(layer);
    return layer;
}

// The new line belongs to no data set yet; its callers pass it straight on to an AddEntity.
inline CMXLine* MakeLine(short nLayer, std::initializer_list<CMXVertex> vertices)
{
    auto* line = new CMXLine;
    line->m_nLayerId = nLayer;
    for (const CMXVertex& v : vertices)
        line->AddVertex(v.x, v.y, v.z);
    return line;
}

// The ring closes only if the caller repeats the first vertex at the end; nothing is added here.
inline std::unique_ptr<CMXVertexList> MakeRing(std::initializer_list<CMXVertex> vertices)
{
    auto ring = std::make_unique<CMXVertexList>();
    for (const CMXVertex& v : vertices)
        ring->AddVertex(v);
    return ring;
}

inline CMXPoint* MakePoint(short nLayer, const CMXVertex& at)
{
    auto* point = new CMXPoint;
    point->m_nLayerId = nLayer;
    point->m_vtPoint = at;
    // The position is written straight into the field, so the extent has to be refreshed after it
    // and not before.
    point->UpdateMBR();
    return point;
}

inline CMXCircle* MakeCircle(short nLayer, const CMXVertex& centre, double dRadius)
{
    auto* circle = new CMXCircle;
    circle->m_nLayerId = nLayer;
    circle->m_vtCentre = centre;
    circle->m_dRadius = dRadius;
    circle->UpdateMBR();
    return circle;
}

// Angles are whole degrees and may pass through zero: a start of 350 with an end of 10 is the
// short arc of 20 degrees.
inline CMXArc* MakeArc(short nLayer, const CMXVertex& centre, double dRadiusX, double dRadiusY, int nRotation,
                       int nStart, int nEnd)
{
    auto* arc = new CMXArc;
    arc->m_nLayerId = nLayer;
    arc->m_vtCentre = centre;
    arc->m_dRadiusX = dRadiusX;
    arc->m_dRadiusY = dRadiusY;
    arc->m_nRotation = nRotation;
    arc->m_nStartAngle = nStart;
    arc->m_nEndAngle = nEnd;
    arc->UpdateMBR();
    return arc;
}

// No size is given here, because height and width belong to the style that nStyle names.
inline CMXText* MakeText(short nLayer, short nStyle, const CMXVertex& at, const char* pszText, int nAngle)
{
    auto* text = new CMXText;
    text->m_nLayerId = nLayer;
    text->m_nTextStyleId = nStyle;
    text->m_vtInsertion = at;
    text->SetText(pszText);
    text->m_nAngle = nAngle;
    text->ExtendMBRByInsertionPoint();
    return text;
}

// Two groups; layers "ROAD A" (own colour blue), "건물" (by its group: red) and
// "RIVER" (own colour 170's); a symbol "my sym" with a line, a circle, a text, an arc
// and a point (not written in blocks); every entity kind on the layers, a user-style
// line (not written) and a placed symbol of a missing symbol (not written).
inline void Build(CMXVectorEngine& dataSet)
{
    // Colours are packed with red in the low byte, so 0x0000FF is red and 0xFF0000 is blue.
    CMXUserLayer* roads = AddGroup(dataSet, "roads", 0x0000FF);
    CMXSystemLayer* road = AddLayer(dataSet, *roads, "ROAD A", 0xFF0000, false);
    CMXSystemLayer* building = AddLayer(dataSet, *roads, "건물", 0x00FF00, true);
    CMXUserLayer* water = AddGroup(dataSet, "water", 0xFFFFFF);
    // The blue byte 0xE1 is 225, and (0, 0, 225) is the colour table's entry 170.
    CMXSystemLayer* river = AddLayer(dataSet, *water, "RIVER", 0xE10000, false);

    auto* style = new CMXTextStyle;
    style->SetFontName("굴림");
    style->m_dHeight = 2.5;
    style->m_dWidth = 2.5;
    dataSet.AddTextStyle(style);

    auto* symbol = new CMXSymbol;
    symbol->SetName("my sym");
    symbol->AddEntity(MakeLine(0, {{0, 0, 0}, {1, 1, 0}}));
    symbol->AddEntity(MakeCircle(0, {0, 0, 0}, 0.5));
    symbol->AddEntity(MakePoint(0, {0, 0, 0}));
    dataSet.AddSymbol(symbol);

    dataSet.AddEntity(MakePoint(road->m_nLayerId, {1, 2, 3}));
    // The ends differ in z, so a line flattened on the way out or back is noticed.
    dataSet.AddEntity(MakeLine(road->m_nLayerId, {{0, 0, 0}, {10, 0, 0.5}}));
    auto* polygon = new CMXPolygon;
    polygon->m_nLayerId = building->m_nLayerId;
    // Four vertices make a triangle, the last repeating the first. The second ring lies wholly
    // inside this one.
    polygon->m_ringList.push_back(MakeRing({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 0, 0}}));
    polygon->m_ringList.push_back(MakeRing({{2, 1, 0}, {8, 1, 0}, {8, 7, 0}, {2, 1, 0}}));
    polygon->UpdateMBR();
    dataSet.AddEntity(polygon);
    auto* insert = new CMXSymbolEntity;
    insert->m_nLayerId = building->m_nLayerId;
    insert->m_nSymbolId = symbol->m_nSymbolId;
    insert->m_vtInsertion = CMXVertex(5, 5, 0);
    insert->m_dScaleX = 2.0;
    insert->m_dScaleY = 3.0;
    insert->m_nRotation = 90;
    dataSet.AddEntity(insert);
    // The text holds a carriage return and a line feed, which cannot stand inside a DXF value, as
    // each value is one line.
    dataSet.AddEntity(MakeText(building->m_nLayerId, style->m_nTextStyleId, {3, 4, 0}, "도로 1\r\n길", 30));
    dataSet.AddEntity(MakeText(river->m_nLayerId, style->m_nTextStyleId, {6, 7, 0}, "R", 0));
    dataSet.AddEntity(MakeCircle(river->m_nLayerId, {20, 20, 0}, 2.5));
    dataSet.AddEntity(MakeArc(river->m_nLayerId, {30, 30, 0}, 4, 4, 0, 350, 10));
    dataSet.AddEntity(MakeArc(river->m_nLayerId, {40, 30, 0}, 4, 4, 90, 0, 300));
    auto* styled = new CMXUserStyleLine;
    styled->m_nLayerId = river->m_nLayerId;
    dataSet.AddEntity(styled);
    // A placed symbol whose symbol has gone.
    auto* orphan = new CMXSymbolEntity;
    orphan->m_nLayerId = river->m_nLayerId;
    orphan->m_nSymbolId = 77;
    orphan->m_vtInsertion = CMXVertex(1, 1, 0);
    orphan->m_pSystemLayer = river;
    // This bypasses AddEntity, so the owning layer had to be set by hand on the line above.
    river->m_mxEntityList.AddTail(orphan);
    // The writer takes the extent as held.
    dataSet.m_mxMBR.m_vtMin = CMXVertex(-1.5, 0, 0);
    // Set after the last entity, so that no later add can change it. The upper corner is that of
    // the last arc's circle: 40 + 4 and 30 + 4.
    dataSet.m_mxMBR.m_vtMax = CMXVertex(44, 34, 0);
}

} // namespace dxftest
