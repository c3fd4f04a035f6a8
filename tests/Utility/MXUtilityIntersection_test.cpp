// The intersection utility: where lines are split or given a vertex, what is left alone,
// the one undo step of a run, the attribute copies of the new lines and Cancel.
#include "../Vector/PickTestSupport.h"
#include "ScriptedProgress.h"

#include "Database/MXDBEngine.h"
#include "Platform/Prompt.h"
#include "Utility/MXUtilityIntersection.h"
#include "Vector/Data/MXEntityTypes.h"
#include "Vector/Engine/MXUndoManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace {

using Vertices = std::vector<CMXVertex>;

// Compared whole with the list of shown texts, so a case without a result must show this one
// prompt and no other.
constexpr const char* kNoResult = "Intersection을 수행하였으나 결과값이 존재하지 않습니다!";
// Modes handed to Run. Split replaces a line by pieces that share the meeting point; insert keeps
// it one line with the point added as a vertex.
constexpr short kSplit = 1;
constexpr short kInsert = 0;

// Turns a vertex list into text that can be sorted and compared. Six decimals absorb the rounding
// of computed crossings, while the 0.002 offsets used below stay visible. The vertex order counts,
// so a reversed line gives a different text.
std::string TextOf(const Vertices& vertices)
{
    std::string text;
    for (const CMXVertex& v : vertices) {
        char buffer[96];
        std::snprintf(buffer, sizeof buffer, "(%.6f %.6f %.6f)", v.x, v.y, v.z);
        text += buffer;
    }
    return text;
}

// A multiset ignores the order in which pieces were added to their layer but still counts
// duplicates, so a piece stored twice fails the comparison.
std::multiset<std::string> TextsOf(const std::vector<Vertices>& lines)
{
    std::multiset<std::string> texts;
    for (const Vertices& line : lines)
        texts.insert(TextOf(line));
    return texts;
}

class UtilityIntersection : public ::testing::Test
{
protected:
    UtilityIntersection()
    {
        m_pDataSet = AddDataSet(m_sets);
        m_undo.m_pMapFileSet = &m_sets;
    }
    // The body runs before any member is destroyed, so the history is emptied while m_sets still
    // exists.
    ~UtilityIntersection() override { m_undo.Clear(); }

    // The vertices of every line of the data set.
    std::multiset<std::string> LinesOfDataSet() const
    {
        // Walks all groups and layers but keeps lines alone; points and polygons have to be
        // checked separately by the tests that use them.
        std::vector<Vertices> lines;
        for (const CMXUserLayer* group : m_pDataSet->m_mxUserLayerList)
            for (const CMXSystemLayer* layer : group->m_mxSystemLayerList)
                for (const CMXEntity* entity : layer->m_mxEntityList)
                    if (entity->GetType() == MX_ENTITY_LINE)
                        lines.push_back(Contents(static_cast<const CMXLine*>(entity)->m_mxVertices));
        return TextsOf(lines);
    }
    // Returns the entity pointers themselves, so tests can tell whether the same object is still
    // there or was replaced by an equal one. It reads just the first layer of the first group and
    // needs both to exist.
    std::vector<CMXEntity*> Entities() const
    {
        return Items((*m_pDataSet->m_mxUserLayerList.begin())->m_mxSystemLayerList.GetAt(0)->m_mxEntityList);
    }
    // Runs a fresh utility over the sources in the given order, duplicates included. Whatever the
    // outcome, cancelled runs too, the utility must leave its source list and its work array
    // empty. These checks are EXPECTs because ASSERT cannot be used in a function that returns a
    // value.
    short Run(const std::vector<CMXEntity*>& sources, short nMode, CMXDBEngine* pEngine = nullptr)
    {
        CMXUtilityIntersection utility;
        // The tolerance is 0.005, which the 0.003 offsets in the cases stay within.
        utility.Init(m_pDataSet, &m_undo, pEngine, 0.005f);
        utility.m_pProgress = &m_progress;
        for (CMXEntity* entity : sources)
            utility.m_SourceEntityList.AddTail(entity);
        const short nResult = utility.Run(nMode);
        EXPECT_EQ(utility.m_SourceEntityList.GetCount(), 0);
        EXPECT_TRUE(utility.m_VList2Array.empty());
        return nResult;
    }

    CMXMapFileSet m_sets;
    CMXVectorEngine* m_pDataSet = nullptr;
    CMXUndoManager m_undo;
    CMXScriptedPrompts m_prompts;
    CScriptedProgress m_progress;
};

TEST_F(UtilityIntersection, SplitsOrGivesAVertexWhereLinesMeetAndLeavesTheRestAlone)
{
    // A point 0.003 beside the middle of the diagonal (0,0)-(10,10), inside its box.
    const double d = 0.003 / std::sqrt(2.0);
    // Here d is about 0.00212, so the point is (5.00212, 4.99788). Its distance from the diagonal
    // is 2d / sqrt(2) = 0.003. Both coordinates lie well within 0 to 10, unlike the end at y 4.997
    // beside the horizontal segment, whose box has no height.
    const CMXVertex beside(5 + d, 5 - d, 0);
    // One row of the table: the sources, the mode and the lines expected afterwards. For example,
    // the line from x -5 to 15 at y 5 meets the square at x 0 and x 10 and becomes three pieces.
    // In the last row the line visits (0,0) twice, and the cut at (-2.5,-2.5) has to come after
    // the second visit.
    const struct Case
    {
        const char* name;
        short nMode;
        std::vector<Vertices> lines;
        std::vector<Vertices> polygons;
        // Every line of the data set afterwards; empty: nothing changes.
        std::vector<Vertices> after;
    } cases[] = {
        {"crossing, split: pieces share the crossing (z 0), keep their other z; same x and y extents",
         kSplit,
         {{{0, 0, 1}, {10, 10, 2}}, {{0, 10, 3}, {10, 0, 4}}},
         {},
         {{{0, 0, 1}, {5, 5, 0}}, {{5, 5, 0}, {10, 10, 2}}, {{0, 10, 3}, {5, 5, 0}}, {{5, 5, 0}, {10, 0, 4}}}},
        {"crossing of segments with different extents",
         kSplit,
         {{{0, 0, 0}, {10, 10, 0}}, {{1, 9, 0}, {9, 1, 0}}},
         {},
         {{{0, 0, 0}, {5, 5, 0}}, {{5, 5, 0}, {10, 10, 0}}, {{1, 9, 0}, {5, 5, 0}}, {{5, 5, 0}, {9, 1, 0}}}},
        {"crossing, insert: one vertex more, every z 0",
         kInsert,
         {{{0, 0, 1}, {10, 10, 2}}, {{0, 10, 3}, {10, 0, 4}}},
         {},
         {{{0, 0, 0}, {5, 5, 0}, {10, 10, 0}}, {{0, 10, 0}, {5, 5, 0}, {10, 0, 0}}}},
        {"end within the tolerance of an oblique segment, split: the other line is cut at the end",
         kSplit,
         {{{0, 0, 0}, {10, 10, 0}}, {{8, 2, 0}, beside}},
         {},
         {{{0, 0, 0}, beside}, {beside, {10, 10, 0}}, {{8, 2, 0}, beside}}},
        {"end within the tolerance of an oblique segment, insert",
         kInsert,
         {{{0, 0, 0}, {10, 10, 0}}, {{8, 2, 0}, beside}},
         {},
         {{{0, 0, 0}, beside, {10, 10, 0}}, {{8, 2, 0}, beside}}},
        {"end beside a horizontal segment lies outside its box",
         kSplit,
         {{{0, 5, 0}, {10, 5, 0}}, {{5, 0, 0}, {5, 4.997, 0}}},
         {},
         {}},
        {"crossing at an inner vertex, split: that vertex is the split point",
         kSplit,
         {{{0, 0, 0}, {5, 5, 0}, {10, 10, 0}}, {{0, 10, 0}, {10, 0, 0}}},
         {},
         {{{0, 0, 0}, {5, 5, 0}}, {{5, 5, 0}, {10, 10, 0}}, {{0, 10, 0}, {5, 5, 0}}, {{5, 5, 0}, {10, 0, 0}}}},
        {"crossing at an inner vertex, insert: that line is not rebuilt",
         kInsert,
         {{{0, 0, 7}, {5, 5, 7}, {10, 10, 7}}, {{0, 10, 0}, {10, 0, 0}}},
         {},
         {{{0, 0, 7}, {5, 5, 7}, {10, 10, 7}}, {{0, 10, 0}, {5, 5, 0}, {10, 0, 0}}}},
        {"crossing at an end vertex: only the other line is split",
         kSplit,
         {{{5, 5, 0}, {10, 10, 0}}, {{0, 10, 0}, {10, 0, 0}}},
         {},
         {{{5, 5, 0}, {10, 10, 0}}, {{0, 10, 0}, {5, 5, 0}}, {{5, 5, 0}, {10, 0, 0}}}},
        {"parallel, overlapping segments meet nowhere",
         kSplit,
         {{{0, 0, 0}, {10, 0, 0}}, {{5, 0, 0}, {15, 0, 0}}},
         {},
         {}},
        {"identical segments meet nowhere", kSplit, {{{0, 0, 0}, {10, 10, 0}}, {{10, 10, 0}, {0, 0, 0}}}, {}, {}},
        {"boxes that only touch are compared",
         kSplit,
         {{{0, 0, 0}, {5, 0, 0}, {5, 10, 0}}, {{5, 5, 0}, {10, 5, 0}}},
         {},
         {{{0, 0, 0}, {5, 0, 0}, {5, 5, 0}}, {{5, 5, 0}, {5, 10, 0}}, {{5, 5, 0}, {10, 5, 0}}}},
        {"a polygon outline cuts a line and stays whole",
         kSplit,
         {{{-5, 5, 0}, {15, 5, 0}}},
         {Square(0, 0, 10, 10)},
         {{{-5, 5, 0}, {0, 5, 0}}, {{0, 5, 0}, {10, 5, 0}}, {{10, 5, 0}, {15, 5, 0}}}},
        {"a line through one point twice is cut in the segment that crosses",
         kSplit,
         {{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 0, 0}, {-10, -10, 0}}, {{-5, 0, 0}, {0, -5, 0}}},
         {},
         {{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 0, 0}, {-2.5, -2.5, 0}},
          {{-2.5, -2.5, 0}, {-10, -10, 0}},
          {{-5, 0, 0}, {-2.5, -2.5, 0}},
          {{-2.5, -2.5, 0}, {0, -5, 0}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_undo.Clear();
        // Each case gets its own file set, so LinesOfDataSet sees no lines left by an earlier
        // case.
        CMXMapFileSet sets;
        m_pDataSet = AddDataSet(sets);
        m_undo.m_pMapFileSet = &sets;
        // Without this, the texts of earlier cases would still be listed and the comparison with a
        // single kNoResult would fail.
        m_prompts.Clear();
        std::vector<CMXEntity*> sources;
        for (const Vertices& line : c.lines)
            sources.push_back(AddLineThrough(*m_pDataSet, line));
        std::vector<CMXEntity*> polygons;
        for (const Vertices& ring : c.polygons)
            polygons.push_back(AddPolygonOf(*m_pDataSet, {ring}));
        // Polygons join the sources after the lines: they cut lines but are not cut themselves.
        sources.insert(sources.end(), polygons.begin(), polygons.end());
        const std::multiset<std::string> before = LinesOfDataSet();

        const short nResult = Run(sources, c.nMode);

        // An empty expectation means a run without a result: it returns 0, shows the one prompt,
        // leaves the lines as they were and records no undo step.
        if (c.after.empty()) {
            EXPECT_EQ(nResult, 0);
            EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{kNoResult});
            EXPECT_EQ(LinesOfDataSet(), before);
            EXPECT_FALSE(m_undo.CanUndo());
        } else {
            // The result is a flag and not a count: the first case makes four pieces and the
            // insert cases make none, yet both return 1.
            EXPECT_EQ(nResult, 1);
            EXPECT_TRUE(m_prompts.Shown().empty());
            EXPECT_EQ(LinesOfDataSet(), TextsOf(c.after));
        }
        for (std::size_t i = 0; i < polygons.size(); ++i)
            EXPECT_EQ(Contents(*static_cast<CMXPolygon*>(polygons[i])->GetRing(0)), c.polygons[i]);
        // The undo manager must let go of this case's file set before that set goes out of scope
        // at the end of the loop body; otherwise it would keep a pointer to a destroyed object.
        m_undo.Clear();
        m_undo.m_pMapFileSet = &m_sets;
    }
}

TEST_F(UtilityIntersection, OneUndoStepBringsBackEveryChangedLineAndRedoTheirPieces)
{
    CMXEntity* a = AddLineThrough(*m_pDataSet, {{0, 0, 0}, {10, 10, 0}});
    CMXEntity* b = AddLineThrough(*m_pDataSet, {{0, 10, 0}, {10, 0, 0}});
    CMXEntity* apart = AddLineThrough(*m_pDataSet, {{20, 0, 0}, {30, 0, 0}});
    CMXEntity* point = AddPointAt(*m_pDataSet, 5, 5);
    // The sides at x 2 and x 8 cross both diagonals. Line a is cut at (2,2), (5,5) and (8,8), line
    // b at (2,8), (5,5) and (8,2), and three cuts give four pieces.
    CMXEntity* square = AddPolygonOf(*m_pDataSet, {Square(2, -5, 8, 15)});
    const std::vector<CMXEntity*> original = Entities();

    // Listed twice and with a point among them: each line still changes once.
    ASSERT_EQ(Run({a, b, a, apart, point, square}, kSplit), 1);
    // Two lines change, yet a single record must hold both. This is an ASSERT because front() on
    // an empty list is undefined.
    ASSERT_EQ(m_undo.GetUndoList().size(), 1u);
    const CMXUndoRecord& record = *m_undo.GetUndoList().front();
    EXPECT_EQ(record.m_nKind, MX_UNDO_MODIFIED);
    EXPECT_EQ(record.m_nOperation, 96);
    // a and b, each followed by the separator, and the closing separator.
    EXPECT_EQ(Items(record.m_mxBeforeList), (std::vector<CMXEntity*>{a, nullptr, b, nullptr, nullptr}));
    // Cut by the square's two sides and by each other: four pieces each.
    const std::vector<CMXEntity*> changed = Entities();
    // The line apart, the point and the square remain; a and b are gone, replaced by their eight
    // pieces.
    EXPECT_EQ(changed.size(), 3u + 8u);
    for (CMXEntity* entity : {apart, point, square})
        EXPECT_NE(std::find(changed.begin(), changed.end(), entity), changed.end());

    // Undo must bring back the original objects and not copies, so pointers are compared. Both
    // lists are sorted first because the order within the layer is not part of the check.
    m_undo.Undo();
    std::vector<CMXEntity*> restored = Entities();
    std::vector<CMXEntity*> expected = original;
    std::sort(restored.begin(), restored.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(restored, expected);

    // Redo likewise has to put back the very piece objects the run made, without computing new
    // ones.
    m_undo.Redo();
    std::vector<CMXEntity*> again = Entities();
    std::vector<CMXEntity*> pieces = changed;
    std::sort(again.begin(), again.end());
    std::sort(pieces.begin(), pieces.end());
    EXPECT_EQ(again, pieces);
}

// The two lines keep their attributes in different places: a has a row in the table, b just a
// history record. The pieces of both must still get a record of their own.
TEST_F(UtilityIntersection, NewLinesTakeOverTheSourcesRecordFromTheStoreOrTheHistory)
{
    CMXDBEngine engine;
    engine.m_nKind = MX_DBKIND_ZRA;
    engine.m_bOpen = 1;
    engine.CreateTable("group", {"ID", "NAME"}, {"long", "string"});
    CMXEntity* a = AddLineThrough(*m_pDataSet, {{0, 0, 0}, {10, 10, 0}});
    CMXEntity* b = AddLineThrough(*m_pDataSet, {{0, 10, 0}, {10, 0, 0}});
    engine.InsertRecord("group", a->m_nId, {"", "road"});
    // b has no row in the store yet, only the record of the edit that made it.
    engine.m_history.AddRecord(b->m_nId, "group", 0x1030, {"", "copied"});
    // The record added for b is already counted here, so the loop below looks at the records of
    // the run alone.
    const int nBefore = engine.m_history.GetCount();

    ASSERT_EQ(Run({a, b}, kSplit, &engine), 1);

    // Each line is cut once, which gives two pieces per line and four new records.
    ASSERT_EQ(engine.m_history.GetCount(), nBefore + 4);
    std::set<int> pieceIds;
    for (CMXEntity* entity : Entities())
        pieceIds.insert(entity->m_nId);
    for (int n = nBefore; n < engine.m_history.GetCount(); ++n) {
        const CMXAttributeChangeRecord& record = engine.m_history.GetRecord(n);
        SCOPED_TRACE(record.m_nEntityId);
        EXPECT_EQ(pieceIds.count(record.m_nEntityId), 1u);
        EXPECT_EQ(record.m_nOpCode, 96);
        EXPECT_EQ(record.m_strTable, "group");
        // The source id tells which line a piece came from and so which name it must carry: "road"
        // from a's row, "copied" from b's record.
        const bool bFromA = record.m_nSourceId == a->m_nId;
        EXPECT_TRUE(bFromA || record.m_nSourceId == b->m_nId);
        // The first column holds the piece's own id as text, not the source's; the name is taken
        // over unchanged.
        EXPECT_EQ(record.m_arrValues,
                  (std::vector<std::string>{std::to_string(record.m_nEntityId), bFromA ? "road" : "copied"}));
    }
}

TEST_F(UtilityIntersection, CancelDuringTheSearchChangesNothingAndSaysNothing)
{
    CMXEntity* a = AddLineThrough(*m_pDataSet, {{0, 0, 0}, {10, 10, 0}});
    CMXEntity* b = AddLineThrough(*m_pDataSet, {{0, 10, 0}, {10, 0, 0}});
    const std::multiset<std::string> before = LinesOfDataSet();
    // The first time the utility asks, the answer is Cancel, before any line has been replaced.
    m_progress.m_nCancelAtPoll = 1;

    // Cancel returns 0 just as a run without a result does; the absence of the prompt below is
    // what tells them apart.
    EXPECT_EQ(Run({a, b}, kSplit), 0);

    EXPECT_EQ(LinesOfDataSet(), before);
    EXPECT_EQ(Entities(), (std::vector<CMXEntity*>{a, b}));
    EXPECT_FALSE(m_undo.CanUndo());
    EXPECT_TRUE(m_prompts.Shown().empty());
    EXPECT_EQ(m_progress.m_arrStatus, std::vector<std::string>{"Intersection 실행 중..."});
    // DestroyWindow clears this flag, so a cancelled run has to close its progress window too.
    EXPECT_FALSE(m_progress.m_bShown);
}

TEST_F(UtilityIntersection, ALineOfAnotherDataSetIsNotReplacedHere)
{
    // The other data set's line has this data set's layer number and the id of a line
    // here: replacing it here would unlink that line.
    CMXVectorEngine* other = AddDataSet(m_sets);
    CMXEntity* mine = AddLineThrough(*m_pDataSet, {{0, 0, 0}, {10, 10, 0}});
    CMXEntity* foreign = AddLineThrough(*other, {{0, 10, 0}, {10, 0, 0}});
    // Guards the setup: if the layer numbers differed, the two lines could not be confused and the
    // test would prove nothing.
    ASSERT_EQ(foreign->m_nLayerId, mine->m_nLayerId);

    // Only mine is cut; the foreign line stays whole in its own data set.
    EXPECT_EQ(Run({mine, foreign}, kSplit), 1);

    // The foreign line still serves as a cutter, so mine is split at (5,5) although the other line
    // is not touched.
    EXPECT_EQ(LinesOfDataSet(), TextsOf({{{0, 0, 0}, {5, 5, 0}}, {{5, 5, 0}, {10, 10, 0}}}));
    EXPECT_EQ(Items((*other->m_mxUserLayerList.begin())->m_mxSystemLayerList.GetAt(0)->m_mxEntityList),
              std::vector<CMXEntity*>{foreign});
    EXPECT_EQ(Contents(static_cast<CMXLine*>(foreign)->m_mxVertices), (Vertices{{0, 10, 0}, {10, 0, 0}}));
}

} // namespace
