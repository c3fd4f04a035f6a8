/*
 * Each helper allocates one object, fills it, refreshes the derived values it needs (length, area,
 * bounding box) and only then adds it to the data set, returning the raw pointer for the test to
 * read ids from. Definitions come before their users: a text picks up the first text style in the
 * data set, and a placed symbol copies the id of a definition that was already added.
 */
#pragma once
// Entities for the attribute batch tests: lines, polygons, texts and placed symbols
// added to a data set, with a text style and a symbol definition to refer to.
#include "../Vector/EngineTestSupport.h"

#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXSymbol.h"
#include "Vector/Data/MXSymbolEntity.h"
#include "Vector/Data/MXText.h"
#include "Vector/Data/MXTextStyle.h"

#include <initializer_list>
#include <utility>

using XY = std::pair<double, double>;

inline CMXLine* AddLine(CMXVectorEngine& data, short nLayer, std::initializer_list<XY> points)
{
    auto* line = new CMXLine;
    line->m_nLayerId = nLayer;
    for (const XY& p : points)
        line->AddVertex(p.first, p.second, 0.0);
    line->ComputeLength();
    line->UpdateMBR();
    data.AddEntity(line);
    return line;
}

// A closed ring through the points (the first is repeated at the end).
inline CMXPolygon* AddPolygon(CMXVectorEngine& data, short nLayer, std::initializer_list<XY> points)
{
    auto* polygon = new CMXPolygon;
    polygon->m_nLayerId = nLayer;
    auto ring = std::make_unique<CMXVertexList>();
    for (const XY& p : points)
        ring->AddXYZ(p.first, p.second, 0.0);
    // Callers pass the ring open. The list must hold at least one point, since its first element
    // is read here.
    ring->AddXYZ(points.begin()->first, points.begin()->second, 0.0);
    polygon->m_ringList.push_back(std::move(ring));
    polygon->UpdateMBR();
    polygon->UpdateArea();
    data.AddEntity(polygon);
    return polygon;
}

// Takes two opposite corners; with x0 < x1 and y0 < y1 the ring runs counter-clockwise from the
// lower left.
inline CMXPolygon* AddBox(CMXVectorEngine& data, short nLayer, double x0, double y0, double x1, double y1)
{
    return AddPolygon(data, nLayer, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
}

inline CMXTextStyle* AddTextStyle(CMXVectorEngine& data)
{
    auto* style = new CMXTextStyle;
    style->SetFontName("굴림체");
    style->SetStyleName("label");
    style->m_dWidth = 1.0;
    style->m_dHeight = 1.0;
    data.AddTextStyle(style);
    return style;
}

inline CMXSymbol* AddSymbolDefinition(CMXVectorEngine& data, const char* pszName)
{
    auto* symbol = new CMXSymbol;
    symbol->SetName(pszName);
    symbol->m_vtOrigin = CMXVertex(0.0, 0.0, 0.0);
    data.AddSymbol(symbol);
    return symbol;
}

inline CMXText* AddText(CMXVectorEngine& data, short nLayer, const char* pszText, double dX, double dY)
{
    auto* text = new CMXText;
    text->m_nLayerId = nLayer;
    text->SetText(pszText);
    text->m_vtInsertion = CMXVertex(dX, dY, 0.0);
    // Call AddTextStyle first if the style matters; without a style the text gets id 0.
    const CMXTextStyle* style = data.m_mxTextStyleList.GetAt(0);
    text->m_nTextStyleId = style ? style->m_nTextStyleId : std::int16_t(0);
    text->UpdateMBR();
    data.AddEntity(text);
    return text;
}

inline CMXSymbolEntity* AddPlacedSymbol(CMXVectorEngine& data, short nLayer, const CMXSymbol& symbol, double dX,
                                        double dY, double dZ = 0.0)
{
    auto* placed = new CMXSymbolEntity;
    placed->m_nLayerId = nLayer;
    // Copied now, so the definition must already have its id from the data set.
    placed->m_nSymbolId = symbol.m_nSymbolId;
    placed->m_vtInsertion = CMXVertex(dX, dY, dZ);
    placed->UpdateMBR();
    data.AddEntity(placed);
    return placed;
}
