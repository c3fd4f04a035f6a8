#pragma once
// A map file set with one data set (group "group", layers "layer" and "block"), its undo
// manager, a selection manager and scripted parameter dialogs for the generalisation
// command tests.
#include "../Vector/PickTestSupport.h"

#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Edit/MXSelect.h"
#include "Vector/Engine/MXUndoManager.h"
#include "general/MXGenerDialogs.h"

#include <gtest/gtest.h>

#include <optional>

// Answers each question with the stored parameters, or Cancel when none are stored;
// counts the questions.
class ScriptedGenerDialogs : public IMXGenerDialogs
{
public:
    bool AskSimplification(MXSimplificationParams& params) override { return Answer(m_simplification, params); }
    bool AskSmoothing(MXSmoothingParams& params) override { return Answer(m_smoothing, params); }
    bool AskReduce(double& dTolerance) override { return Answer(m_reduce, dTolerance); }
    bool AskSeparate(double& dAreaSize) override { return Answer(m_separate, dAreaSize); }
    bool AskAggregation(MXAggregationParams& params) override { return Answer(m_aggregation, params); }

    std::optional<MXSimplificationParams> m_simplification;
    std::optional<MXSmoothingParams> m_smoothing;
    std::optional<double> m_reduce;
    std::optional<double> m_separate;
    std::optional<MXAggregationParams> m_aggregation;
    int m_nAsked = 0;

private:
    template <typename T> bool Answer(const std::optional<T>& answer, T& out)
    {
        ++m_nAsked;
        if (!answer)
            return false;
        out = *answer;
        return true;
    }
};

class GenerTest : public ::testing::Test
{
protected:
    GenerTest()
    {
        m_pDataSet = AddDataSet(m_sets);
        m_nLayer = FirstLayerId(*m_pDataSet);
        m_pBlockLayer = AddLayer(*m_pDataSet, **m_pDataSet->m_mxUserLayerList.begin(), "Block");
        m_pBlockLayer->m_crLineColor = 0x123456;
        m_pBlockLayer->m_nLineType = 3;
        m_pBlockLayer->m_nLineWidth = 4;
        m_undo.m_pMapFileSet = &m_sets;
    }
    ~GenerTest() override { m_undo.Clear(); }

    // Binds a command and gives it the scripted dialogs.
    template <typename Command> void Bind(Command& command)
    {
        command.Init(&m_sets, &m_undo);
        command.m_pDialogs = &m_dialogs;
    }

    // Selects the entities as a completed fence selection does.
    void Select(std::initializer_list<CMXEntity*> entities, int nState = MX_SELECT_DONE)
    {
        m_select.m_listSelected.RemoveAll();
        for (CMXEntity* entity : entities)
            m_select.m_listSelected.AddTail(entity);
        m_select.m_nSelectState = nState;
    }

    CMXEntity* Find(int nId) const { return m_pDataSet->FindEntityById(nId); }
    std::vector<CMXVertex> VerticesOf(int nId) const;
    std::vector<CMXVertex> RingOf(int nId, int nRing = 0) const;

    CMXMapFileSet m_sets;
    CMXVectorEngine* m_pDataSet = nullptr;
    short m_nLayer = 0;
    CMXSystemLayer* m_pBlockLayer = nullptr;
    CMXUndoManager m_undo;
    CMXSelect m_select;
    ScriptedGenerDialogs m_dialogs;
};

inline std::vector<CMXVertex> GenerTest::VerticesOf(int nId) const
{
    CMXEntity* entity = Find(nId);
    if (!entity || entity->GetType() != MX_ENTITY_LINE)
        return {};
    return Contents(static_cast<CMXLine*>(entity)->m_mxVertices);
}

inline std::vector<CMXVertex> GenerTest::RingOf(int nId, int nRing) const
{
    CMXEntity* entity = Find(nId);
    if (!entity || entity->GetType() != MX_ENTITY_POLYGON)
        return {};
    const CMXVertexList* ring = static_cast<CMXPolygon*>(entity)->GetRing(nRing);
    return ring ? Contents(*ring) : std::vector<CMXVertex>{};
}

// Both vertices agree within 1e-9 in x and y.
inline bool Near2D(const CMXVertex& a, const CMXVertex& b, double dTol = 1e-9)
{
    return std::fabs(a.x - b.x) < dTol && std::fabs(a.y - b.y) < dTol;
}
