#pragma once
// Small data sets for the selection and snap tests: a map file set whose data sets hold
// one layer each (more on request), and entities built from literals.
#include "EngineTestSupport.h"
#include "VertexTestSupport.h"

#include "Vector/Data/MXCircle.h"
#include "Vector/Data/MXCursorList.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Engine/MXMapFileSet.h"

#include <vector>

// Adds a data set with one group and one system layer; the first one added is active.
inline CMXVectorEngine* AddDataSet(CMXMapFileSet& set)
{
    auto* dataSet = new CMXVectorEngine;
    AddLayer(*dataSet, *AddGroup(*dataSet, "group"), "layer");
    set.Add(dataSet);
    return dataSet;
}

// The data set's first layer (the one AddDataSet made).
inline short FirstLayerId(CMXVectorEngine& dataSet)
{
    return (*dataSet.m_mxUserLayerList.begin())->m_mxSystemLayerList.GetAt(0)->m_nLayerId;
}

inline CMXEntity* AddToDataSet(CMXVectorEngine& dataSet, CMXEntity* entity, short nLayerId)
{
    entity->m_nLayerId = nLayerId;
    entity->UpdateMBR();
    dataSet.AddEntity(entity);
    return entity;
}

inline CMXEntity* AddPointAt(CMXVectorEngine& dataSet, double x, double y, short nLayerId = -1)
{
    const short nLayer = nLayerId < 0 ? FirstLayerId(dataSet) : nLayerId;
    return AddToDataSet(dataSet, MakePoint(nLayer, x, y), nLayer);
}

inline CMXEntity* AddLineThrough(CMXVectorEngine& dataSet, const std::vector<CMXVertex>& vertices, short nLayerId = -1)
{
    auto* line = new CMXLine;
    line->m_mxVertices = ListOf(vertices);
    return AddToDataSet(dataSet, line, nLayerId < 0 ? FirstLayerId(dataSet) : nLayerId);
}

inline CMXEntity* AddPolygonOf(CMXVectorEngine& dataSet, const std::vector<std::vector<CMXVertex>>& rings,
                               short nLayerId = -1)
{
    auto* polygon = new CMXPolygon;
    for (const auto& ring : rings)
        polygon->m_ringList.push_back(std::make_unique<CMXVertexList>(ListOf(ring)));
    return AddToDataSet(dataSet, polygon, nLayerId < 0 ? FirstLayerId(dataSet) : nLayerId);
}

inline CMXEntity* AddCircleAt(CMXVectorEngine& dataSet, double x, double y, double dRadius, short nLayerId = -1)
{
    auto* circle = new CMXCircle;
    circle->m_vtCentre = CMXVertex(x, y, 0.0);
    circle->m_dRadius = dRadius;
    return AddToDataSet(dataSet, circle, nLayerId < 0 ? FirstLayerId(dataSet) : nLayerId);
}

// The closed ring of the axis-parallel square from (x0, y0) to (x1, y1).
inline std::vector<CMXVertex> Square(double x0, double y0, double x1, double y1)
{
    return {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}, {x0, y0, 0}};
}

// The pick rectangle the view makes for a click: the point +-nHalf in both directions
// (one map unit per pixel in these tests).
inline CMXMBR PickAround(double x, double y, double dHalf = 4.0)
{
    return CMXMBR(x - dHalf, y - dHalf, x + dHalf, y + dHalf);
}

inline std::vector<CMXEntity*> Items(const CMXCursorList& list)
{
    return std::vector<CMXEntity*>(list.begin(), list.end());
}
