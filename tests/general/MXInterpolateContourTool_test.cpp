// The contour interpolation tool without a view: the new lines between two contours in
// either order of selection and of digitising, pairs by selection order, intervals taken
// as entered, the message for a short selection, and one undo step per run (none for a
// run that made nothing).
#include "../Vector/PickTestSupport.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXPoint.h"
#include "Vector/Engine/MXUndoManager.h"
#include "general/MXInterpolateContourTool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct Options : IMXContourAutoOptions
{
    int GetCount() override { return m_nCount; }
    double GetInterval() override { return m_dInterval; }
    int m_nCount = 4;
    double m_dInterval = 5.0;
};

// Contours at 100 (y = 0), 125 (y = 50) and 150 (y = 100), from x = 0 to x = 100.
class InterpolateContour : public ::testing::Test
{
public:
    InterpolateContour()
    {
        m_pDataSet = AddDataSet(m_set);
        m_set.m_nActiveId = m_pDataSet->m_nDataSetId;
        m_pDataSet->m_nActiveLayerId = FirstLayerId(*m_pDataSet);
        m_pDataSet->m_crLineColor = 0x00FF00;
        m_pDataSet->m_nLineType = 1;
        m_pDataSet->m_nLineWidth = 2;
        m_undo.m_pMapFileSet = &m_set;
        m_p100 = AddLineThrough(*m_pDataSet, {{0, 0, 100}, {100, 0, 100}});
        m_p125 = AddLineThrough(*m_pDataSet, {{0, 50, 125}, {100, 50, 125}});
        m_p150 = AddLineThrough(*m_pDataSet, {{0, 100, 150}, {50, 100, 150}, {100, 100, 150}});
        m_tool.Init(m_pDataSet, nullptr, &m_undo);
        m_tool.m_pAutoDlg = &m_options;
    }
    ~InterpolateContour() override { m_undo.Clear(); }

    short Run(std::initializer_list<CMXEntity*> selection)
    {
        CMXCursorList selected;
        for (CMXEntity* entity : selection)
            selected.AddTail(entity);
        return m_tool.Run(0, 0, &selected);
    }
    std::vector<CMXLine*> Made() const
    {
        std::vector<CMXLine*> lines;
        if (m_undo.GetUndoList().empty())
            return lines;
        for (CMXEntity* entity : m_undo.GetUndoList().back()->m_mxAfterList)
            lines.push_back(static_cast<CMXLine*>(entity));
        return lines;
    }

    CMXScriptedPrompts m_prompts;
    CMXMapFileSet m_set;
    CMXVectorEngine* m_pDataSet = nullptr;
    CMXUndoManager m_undo;
    Options m_options;
    CMXInterpolateContourTool m_tool;
    CMXEntity* m_p100 = nullptr;
    CMXEntity* m_p125 = nullptr;
    CMXEntity* m_p150 = nullptr;
};

// Every vertex of the line at height z and at y; x from 0 to 100 in order.
void ExpectLevelLine(const CMXLine& line, double y, double z)
{
    const CMXVertexList& v = line.m_mxVertices;
    ASSERT_GE(v.GetCount(), 2);
    for (int i = 0; i < v.GetCount(); ++i) {
        EXPECT_NEAR(v.m_arrVertex[i].y, y, 1e-9) << i;
        EXPECT_DOUBLE_EQ(v.m_arrVertex[i].z, z) << i;
        if (i > 0) {
            EXPECT_GE(v.m_arrVertex[i].x, v.m_arrVertex[i - 1].x) << i;
        }
    }
    EXPECT_NEAR(v.m_arrVertex[0].x, 0.0, 1e-9);
    EXPECT_NEAR(v.m_arrVertex[v.GetCount() - 1].x, 100.0, 1e-9);
}

TEST_F(InterpolateContour, LinesStepFromTheFirstSelectedContourEvenlyAcross)
{
    // The 125 contour digitised the other way round pairs end to end all the same.
    CMXEntity* reversed125 = AddLineThrough(*m_pDataSet, {{100, 50, 125}, {0, 50, 125}});
    const struct
    {
        const char* name;
        CMXEntity* first;
        CMXEntity* second;
        double y0, dy, z0, dz;
    } cases[] = {
        {"100 then 125", m_p100, m_p125, 0, 10, 100, 5},
        {"125 then 100", m_p125, m_p100, 50, -10, 125, -5},
        {"reversed digitising", m_p100, reversed125, 0, 10, 100, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Run({c.first, c.second}), MX_TOOL_CHANGED);
        const std::vector<CMXLine*> made = Made();
        ASSERT_EQ(made.size(), 4u);
        for (int k = 1; k <= 4; ++k)
            ExpectLevelLine(*made[k - 1], c.y0 + k * c.dy, c.z0 + k * c.dz);
        for (CMXLine* line : made) {
            EXPECT_EQ(line->m_crLineColor, 0x00FF00u);
            EXPECT_EQ(line->m_nLineType, 1);
            EXPECT_EQ(line->m_nLineWidth, 2);
            EXPECT_EQ(line->m_nLayerId, m_pDataSet->m_nActiveLayerId);
        }
    }
    EXPECT_EQ(m_undo.GetUndoList().size(), 3u);
    EXPECT_EQ(m_undo.GetUndoList().back()->m_nOperation, 2);
}

TEST_F(InterpolateContour, IntervalIsTakenAsEntered)
{
    const struct
    {
        int nCount;
        double dInterval;
        std::vector<double> heights;
    } cases[] = {
        {4, 2.5, {102.5, 105, 107.5, 110}},
        {2, 0.5, {100.5, 101}},
        {1, 12.5, {112.5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dInterval);
        m_options.m_nCount = c.nCount;
        m_options.m_dInterval = c.dInterval;
        Run({m_p100, m_p125});
        const std::vector<CMXLine*> made = Made();
        ASSERT_EQ(made.size(), c.heights.size());
        for (std::size_t k = 0; k < made.size(); ++k)
            ExpectLevelLine(*made[k], 50.0 * double(k + 1) / double(c.nCount + 1), c.heights[k]);
    }
}

TEST_F(InterpolateContour, SelectionOrderMakesThePairs)
{
    CMXEntity* point = AddPointAt(*m_pDataSet, 50, 75);
    // Three lines: first with second, second with third.
    Run({m_p100, m_p125, m_p150});
    const std::vector<CMXLine*> made = Made();
    ASSERT_EQ(made.size(), 8u);
    EXPECT_DOUBLE_EQ(made[0]->m_mxVertices.m_arrVertex[0].z, 105);
    EXPECT_DOUBLE_EQ(made[4]->m_mxVertices.m_arrVertex[0].z, 130);
    ExpectLevelLine(*made[7], 90, 145);

    // A point between them breaks the pairing: only 125 with 150.
    Run({m_p100, point, m_p125, m_p150});
    ASSERT_EQ(Made().size(), 4u);
    EXPECT_DOUBLE_EQ(Made()[0]->m_mxVertices.m_arrVertex[0].z, 130);

    // No pair at all makes nothing and records no empty step.
    const std::size_t nRecords = m_undo.GetUndoList().size();
    EXPECT_EQ(Run({m_p100, point, m_p125}), MX_TOOL_CHANGED);
    m_options.m_nCount = 0;
    EXPECT_EQ(Run({m_p100, m_p125}), MX_TOOL_CHANGED);
    EXPECT_EQ(m_undo.GetUndoList().size(), nRecords);
}

TEST_F(InterpolateContour, FewerThanTwoSelectedAsksForMore)
{
    EXPECT_EQ(Run({m_p100}), MX_TOOL_NONE);
    ASSERT_EQ(m_prompts.ShownTexts().size(), 1u);
    EXPECT_EQ(m_prompts.ShownTexts()[0], "두개 이상의 등고선 객체를 선택하여 주십시오");
    EXPECT_TRUE(m_undo.GetUndoList().empty());
    // The right click changes nothing.
    CMXCursorList none;
    EXPECT_EQ(m_tool.OnRightClick(0, 0, &none), MX_TOOL_NONE);
}

TEST_F(InterpolateContour, OneRunIsOneUndoStep)
{
    Run({m_p100, m_p125, m_p150});
    const std::vector<CMXLine*> made = Made();
    ASSERT_EQ(made.size(), 8u);
    std::vector<int> ids;
    for (CMXLine* line : made)
        ids.push_back(line->m_nId);
    m_undo.Undo();
    for (int nId : ids)
        EXPECT_EQ(m_pDataSet->FindEntityById(nId), nullptr) << nId;
    m_undo.Redo();
    for (int nId : ids)
        EXPECT_NE(m_pDataSet->FindEntityById(nId), nullptr) << nId;

    // Lines the data set refuses are not left half made.
    m_pDataSet->m_nActiveLayerId = 999;
    const std::size_t nRecords = m_undo.GetUndoList().size();
    Run({m_p100, m_p125});
    EXPECT_EQ(m_undo.GetUndoList().size(), nRecords);
}

} // namespace
