#pragma once
// Small data sets for the engine, seed file and undo tests.
#include "Vector/Data/MXPoint.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXDataSetDirectory.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <map>
#include <memory>

// The map file set as the undo manager sees it: data sets by number, one active.
class TestDataSetDirectory : public IMXDataSetDirectory
{
public:
    short GetActiveId() const override { return m_nActiveId; }
    CMXVectorEngine* FindById(short nId) override
    {
        const auto it = m_dataSets.find(nId);
        return it == m_dataSets.end() ? nullptr : it->second;
    }
    short m_nActiveId = 0;
    std::map<short, CMXVectorEngine*> m_dataSets;
};

inline CMXPoint* MakePoint(short nLayerId, double dX, double dY)
{
    auto* point = new CMXPoint;
    point->m_nLayerId = nLayerId;
    point->m_vtPoint = CMXVertex(dX, dY, 0.0);
    point->UpdateMBR();
    return point;
}

// Adds a user layer with the name and returns it (owned by the data set).
inline CMXUserLayer* AddGroup(CMXVectorEngine& engine, const char* pszName)
{
    auto* layer = new CMXUserLayer;
    layer->SetName(pszName);
    engine.AddUserLayer(layer);
    return layer;
}

// Adds a system layer to the user layer and returns it (owned by the data set).
inline CMXSystemLayer* AddLayer(CMXVectorEngine& engine, const CMXUserLayer& group, const char* pszName)
{
    auto* layer = new CMXSystemLayer;
    layer->m_nUserLayerId = group.m_nLayerId;
    layer->SetName(pszName);
    engine.AddSystemLayer(layer);
    return layer;
}

// A pane that records how often it was told to forget what it shows.
#include "Vector/Engine/MXDataSetObserver.h"

class CountingObserver : public IMXDataSetObserver
{
public:
    CountingObserver() { MXAddDataSetObserver(this); }
    ~CountingObserver() override { MXRemoveDataSetObserver(this); }
    void OnObjectsLeaving() override { ++m_nCalls; }
    int m_nCalls = 0;
};
