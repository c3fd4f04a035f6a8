// The refinement commands: which entities each removes or moves, the attribute records
// that go with them, interval and layer refusals, and one undo step that brings the
// entities back.
#include "GenerTestSupport.h"

#include "Database/MXDBEngine.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXSymbolEntity.h"
#include "Vector/Data/MXText.h"
#include "general/MXGenerRefinArea.h"
#include "general/MXGenerRefinContour.h"
#include "general/MXGenerRefinLength.h"
#include "general/MXGenerRefinSymbol.h"
#include "general/MXGenerRefineDialogs.h"
#include "general/MXMergeTextStyles.h"

#include <algorithm>

namespace {

// Answers the refinement questions from one optional per question. An unset one acts as Cancel; a
// set one stays, so a second run of the same command gets the same answer.
class ScriptedRefine : public IMXRefineDialogs
{
public:
    bool AskLengthSingle(double& dLength) override { return Answer(m_single, dLength); }
    bool AskLengthMulti(MXLengthMultiParams& params) override { return Answer(m_multi, params); }
    bool AskArea(double& dArea) override { return Answer(m_area, dArea); }
    bool AskContour(MXContourParams& params) override { return Answer(m_contour, params); }

    std::optional<double> m_single;
    std::optional<MXLengthMultiParams> m_multi;
    std::optional<double> m_area;
    std::optional<MXContourParams> m_contour;

private:
    // On Cancel the output keeps the caller's value; it is written only when there is an answer.
    template <typename T> bool Answer(const std::optional<T>& answer, T& out)
    {
        if (!answer)
            return false;
        out = *answer;
        return true;
    }
};

// Adds to the shared fixture an attribute database whose table "group" holds records keyed by
// entity id, so a test can check that an entity and its record go together.
class GenerRefine : public GenerTest
{
protected:
    GenerRefine()
    {
        // Kind and open flag are set directly, before the table is created; the fixture opens no
        // database itself.
        m_engine.m_nKind = MX_DBKIND_ZRA;
        m_engine.m_bOpen = 1;
        m_engine.CreateTable("group", {"ID", "NAME"}, {"long", "string"});
    }
    // Needed instead of Bind alone: a refinement command also takes its own dialogs and the
    // database engine. A test may set the engine back to null afterwards.
    template <typename Command> void BindRefine(Command& command)
    {
        Bind(command);
        command.m_pRefineDialogs = &m_refine;
        command.m_pDBEngine = &m_engine;
    }
    // The id is the record's key, so the entity must already be in the data set. It is returned so
    // that the call can wrap the one that creates it.
    CMXEntity* WithRecord(CMXEntity* entity)
    {
        m_engine.InsertRecord("group", entity->m_nId, {"", "x"});
        return entity;
    }
    // A missing result and an empty one both count as no record.
    bool HasRecord(const CMXEntity* entity)
    {
        const auto values = m_engine.GetRecordValues("group", entity->m_nId, 2);
        return values && !values->empty();
    }
    // Compares the object, not just the id: a replacement under the same id counts as not linked.
    // The id is read from the entity itself, so a removed one must still be alive, as it is while
    // the undo history can bring it back.
    bool Linked(const CMXEntity* entity) const { return Find(entity->m_nId) == entity; }
    // Puts the layer into the first group of the data set, so there must be one.
    CMXSystemLayer* Layer(const char* name)
    {
        return AddLayer(*m_pDataSet, **m_pDataSet->m_mxUserLayerList.begin(), name);
    }

    CMXDBEngine m_engine;
    ScriptedRefine m_refine;
    CMXScriptedPrompts m_prompts;
};

TEST_F(GenerRefine, SingleRemovesShortLinesWithAFreeEndAmongSelectedNeighbours)
{
    // Both long lines are far above the limit of 24.9. They are there to give the bridge and the
    // spur something to join.
    CMXEntity* left = AddLineThrough(*m_pDataSet, {{-100, 0, 0}, {0, 0, 0}});
    CMXEntity* right = AddLineThrough(*m_pDataSet, {{10, 0, 0}, {110, 0, 0}});
    CMXEntity* bridge = AddLineThrough(*m_pDataSet, {{0, 0, 0}, {10, 0, 0}});        // both ends joined
    CMXEntity* spur = AddLineThrough(*m_pDataSet, {{10, 0, 0}, {10, 10, 0}});        // one end free
    CMXEntity* isolated = AddLineThrough(*m_pDataSet, {{500, 0, 0}, {505, 0, 0}});   // both free
    CMXEntity* exact = AddLineThrough(*m_pDataSet, {{0, 600, 0}, {24.9, 600, 0}});   // exactly L
    CMXEntity* unselected = AddLineThrough(*m_pDataSet, {{700, 0, 0}, {800, 0, 0}}); // not selected
    // Its end at (700, 0) meets only the unselected line. Neighbours outside the selection do not
    // count, so both ends are free and it goes.
    CMXEntity* touching = AddLineThrough(*m_pDataSet, {{690, 0, 0}, {700, 0, 0}});   // meets only that
    CMXGenerRefinLengthSingle command;
    BindRefine(command);
    // The comparison is strict: the line of exactly 24.9 has two free ends and still stays.
    m_refine.m_single = 24.9;
    Select({left, right, bridge, spur, isolated, exact, touching});
    EXPECT_EQ(command.Run(&m_select), MX_TOOL_CHANGED);
    for (CMXEntity* kept : {left, right, bridge, exact, unselected})
        EXPECT_TRUE(Linked(kept)) << kept->m_nId;
    for (CMXEntity* gone : {spur, isolated, touching})
        EXPECT_FALSE(Linked(gone)) << gone->m_nId;
    ASSERT_EQ(m_undo.Undo(), 1);
    EXPECT_TRUE(Linked(spur) && Linked(isolated) && Linked(touching));
}

TEST_F(GenerRefine, MultiMeasuresLongSidesOfClosedOutlinesWithRecords)
{
    // The 100 x 10 block measures 100, the length of its long sides.
    EXPECT_EQ(
        [] {
            int nSide = 1;
            return CMXGenerRefinLengthMulti::FeatureLength(ListOf(Square(0, 0, 100, 10)), 120.0, nSide);
        }(),
        100);
    int nSide = 1;
    // A square has no longer pair of sides and measures 0, whatever its size. That is why the 100
    // x 100 square below is removed although its sides are as long as those of longBlock.
    EXPECT_EQ(CMXGenerRefinLengthMulti::FeatureLength(ListOf(Square(0, 0, 30, 30)), 120.0, nSide), 0);

    CMXEntity* longBlock = WithRecord(AddPolygonOf(*m_pDataSet, {Square(0, 0, 100, 10)}));
    CMXEntity* shortBlock = WithRecord(AddPolygonOf(*m_pDataSet, {Square(200, 0, 220, 5)}));
    CMXEntity* square = WithRecord(AddPolygonOf(*m_pDataSet, {Square(300, 0, 400, 100)}));
    // As small as closedLine, but a polygon without a record is left alone, while the closed line
    // goes without having one.
    CMXEntity* noRecord = AddPolygonOf(*m_pDataSet, {Square(500, 0, 510, 5)});
    CMXEntity* closedLine = AddLineThrough(*m_pDataSet, Square(600, 0, 610, 5));
    // Shorter than the removed outlines, but not closed, so it is not measured.
    CMXEntity* openLine = AddLineThrough(*m_pDataSet, {{700, 0, 0}, {701, 0, 0}, {701, 1, 0}});
    CMXGenerRefinLengthMulti command;
    BindRefine(command);
    m_refine.m_multi = MXLengthMultiParams{};
    Select({longBlock, shortBlock, square, noRecord, closedLine, openLine});
    EXPECT_EQ(command.Run(&m_select), MX_TOOL_CHANGED);
    EXPECT_TRUE(Linked(longBlock) && Linked(noRecord) && Linked(openLine));
    EXPECT_FALSE(Linked(shortBlock) || Linked(square) || Linked(closedLine));
    EXPECT_TRUE(HasRecord(longBlock));
    EXPECT_FALSE(HasRecord(shortBlock) || HasRecord(square));
    ASSERT_EQ(m_undo.Undo(), 1);
    EXPECT_TRUE(Linked(shortBlock) && Linked(square) && Linked(closedLine));
}

TEST_F(GenerRefine, AreaRemovesStrictlyBetweenZeroAndTheLimitWithOneRecordEach)
{
    CMXEntity* small = WithRecord(AddPolygonOf(*m_pDataSet, {Square(0, 0, 10, 10)}));  // 100
    CMXEntity* limit = WithRecord(AddPolygonOf(*m_pDataSet, {Square(20, 0, 70, 50)})); // 2500
    // The outline runs to (5, 0) and back and encloses nothing. Its area of 0 lies outside the
    // open range, so it stays.
    CMXEntity* flat = WithRecord(AddPolygonOf(*m_pDataSet, {{{0, 0, 0}, {5, 0, 0}, {0, 0, 0}}}));
    CMXEntity* closedLine = WithRecord(AddLineThrough(*m_pDataSet, Square(100, 0, 110, 10)));
    CMXEntity* openLine = WithRecord(AddLineThrough(*m_pDataSet, {{200, 0, 0}, {210, 0, 0}, {210, 10, 0}}));
    CMXEntity* point = WithRecord(AddPointAt(*m_pDataSet, 300, 0));
    CMXGenerRefinArea command;
    BindRefine(command);
    m_refine.m_area = 2500.0;

    // A selection with nothing to measure still returns MX_TOOL_CHANGED, so the result does not
    // tell whether something was removed; the undo history does.
    Select({point});
    EXPECT_EQ(command.Run(&m_select), MX_TOOL_CHANGED);
    EXPECT_FALSE(m_undo.CanUndo());

    // With the limit at 2500, the two outlines of area 100 go. The 50 x 50 one has exactly 2500
    // and stays.
    Select({small, limit, flat, closedLine, openLine, point});
    EXPECT_EQ(command.Run(&m_select), MX_TOOL_CHANGED);
    EXPECT_FALSE(Linked(small) || Linked(closedLine));
    EXPECT_TRUE(Linked(limit) && Linked(flat) && Linked(openLine) && Linked(point));
    // Six records were inserted and two entities removed, so four are left: one record goes with
    // each removed entity.
    EXPECT_EQ(m_engine.GetRecordCount("group"), 4);
    EXPECT_FALSE(HasRecord(small) || HasRecord(closedLine));

    // Without an engine the records are left alone.
    CMXEntity* another = WithRecord(AddPolygonOf(*m_pDataSet, {Square(0, 100, 10, 110)}));
    command.m_pDBEngine = nullptr;
    Select({another});
    command.Run(&m_select);
    EXPECT_FALSE(Linked(another));
    EXPECT_TRUE(HasRecord(another));
    // Two runs removed something, so it takes two undo steps; the run on the point alone added
    // none.
    ASSERT_EQ(m_undo.Undo(), 1);
    ASSERT_EQ(m_undo.Undo(), 1);
    EXPECT_TRUE(Linked(small) && Linked(closedLine) && Linked(another));
}

TEST_F(GenerRefine, ContourSortsByMainAndSubIntervalAndKeepsMainLabels)
{
    // Contours belong on "7114" when they are main ones and on "7111" when they are not; "7131"
    // holds the height labels. Entities on "other" must not be touched, whatever their height.
    const short nMain = Layer("7114")->m_nLayerId;
    const short nSub = Layer("7111")->m_nLayerId;
    const short nValue = Layer("7131")->m_nLayerId;
    const short nOther = Layer("other")->m_nLayerId;
    // The height is the z of the vertices. It also serves as y, so contours of different height do
    // not lie on each other.
    const auto contour = [&](double z, short nLayer) {
        return WithRecord(AddLineThrough(*m_pDataSet, {{0, z, z}, {10, z, z}}, nLayer));
    };
    auto* style = new CMXTextStyle;
    style->m_dHeight = 1;
    m_pDataSet->AddTextStyle(style);
    const auto label = [&](double z, short nLayer) {
        auto* text = new CMXText;
        // Read when the lambda runs, so the style has to be in the data set by then.
        text->m_nTextStyleId = style->m_nTextStyleId;
        text->m_vtInsertion = CMXVertex(0, z, z);
        text->SetText("h");
        return WithRecord(AddToDataSet(*m_pDataSet, text, nLayer));
    };
    // 100 and -50 are multiples of 50 and move to the main layer. 30 is a multiple of 10 only and
    // moves to the sub layer. 25 and 49.9 fit neither and go; 49.9 is not rounded up to 50.
    CMXEntity* c100 = contour(100, nSub);
    CMXEntity* cMinus50 = contour(-50, nSub);
    CMXEntity* c30 = contour(30, nMain);
    CMXEntity* c25 = contour(25, nSub);
    CMXEntity* c49 = contour(49.9, nMain);
    CMXEntity* c150 = contour(150, nMain); // already in place
    CMXEntity* elsewhere = contour(25, nOther);
    // Labels do not change layer. The one at a main height, 100, is kept and the one at 30 is
    // deleted.
    CMXEntity* l100 = label(100, nValue);
    CMXEntity* l30 = label(30, nValue);
    CMXEntity* lOther = label(30, nOther);
    CMXGenerRefinContour command;
    BindRefine(command);
    m_refine.m_contour = MXContourParams{};
    Select({c100, cMinus50, c30, c25, c49, c150, elsewhere, l100, l30, lOther});
    EXPECT_EQ(command.Run(&m_select), MX_TOOL_CHANGED);

    // Looks the entity up by id, so it follows a moved contour to its replacement. -1 means that
    // the id is gone from the data set.
    const auto layerOf = [&](const CMXEntity* entity) {
        const CMXEntity* now = Find(entity->m_nId);
        return now ? now->m_nLayerId : short(-1);
    };
    EXPECT_EQ(layerOf(c100), nMain);
    EXPECT_EQ(layerOf(cMinus50), nMain);
    EXPECT_EQ(layerOf(c30), nSub);
    EXPECT_EQ(layerOf(c25), -1);
    EXPECT_EQ(layerOf(c49), -1);
    // Compares pointers, where layerOf would also accept a copy: a contour already on its right
    // layer must not be replaced at all.
    EXPECT_EQ(Find(c150->m_nId), c150);
    EXPECT_EQ(Find(elsewhere->m_nId), elsewhere);
    EXPECT_NE(Find(l100->m_nId), l100); // an identical copy in its place
    EXPECT_EQ(layerOf(l100), nValue);
    EXPECT_EQ(layerOf(l30), -1);
    EXPECT_EQ(Find(lOther->m_nId), lOther);
    // Moved and deleted entities lose their records; untouched ones keep them.
    for (const CMXEntity* entity : {c100, cMinus50, c30, c25, c49, l100, l30})
        EXPECT_FALSE(HasRecord(entity)) << entity->m_nId;
    for (const CMXEntity* entity : {c150, elsewhere, lOther})
        EXPECT_TRUE(HasRecord(entity)) << entity->m_nId;

    // Moves, deletions and the replaced label come back together in one step, as the original
    // objects.
    ASSERT_EQ(m_undo.Undo(), 1);
    EXPECT_EQ(Find(c100->m_nId), c100);
    EXPECT_EQ(Find(c25->m_nId), c25);
    EXPECT_EQ(Find(l100->m_nId), l100);
    EXPECT_FALSE(m_undo.CanUndo());
}

// A run removing many entities from several layers: the others keep their order, every
// removed entity loses its record, undo links each back into its own layer (after the
// others, in the order they went, as every undo does) and redo takes them out again.
TEST_F(GenerRefine, RemovalKeepsTheOrderOfTheRestAndUndoRestoresEachLayer)
{
    const short nLayers[] = {m_nLayer, m_pBlockLayer->m_nLayerId};
    std::vector<CMXEntity*> all;
    std::vector<CMXEntity*> removed;
    std::vector<CMXEntity*> kept[2];
    for (int i = 0; i < 40; ++i) {
        // Layers alternate in runs of three: 0 to 2 go to the first, 3 to 5 to the second, 6 to 8
        // to the first again. Removals thus switch between layers during the run.
        const int nLayer = (i / 3) % 2;
        // 13 of the 40 are small: 0, 1, 6, 7, 11, 14, 16, 21, 26, 28, 31, 35 and 36. They include
        // the first entity of a layer and direct neighbours such as 0 and 1. Their area is 25,
        // that of the others 3600, on either side of the limit of 2500.
        const double dSide = i % 5 == 1 || i % 7 == 0 ? 5.0 : 60.0; // small ones go
        CMXEntity* entity =
            WithRecord(AddPolygonOf(*m_pDataSet, {Square(i * 100, 0, i * 100 + dSide, dSide)}, nLayers[nLayer]));
        all.push_back(entity);
        (dSide < 10 ? removed : kept[nLayer]).push_back(entity);
    }
    const auto listOf = [&](int nLayer) {
        const CMXSystemLayer* layer = m_pDataSet->FindSystemLayerById(nLayers[nLayer]);
        return std::vector<CMXEntity*>(layer->m_mxEntityList.begin(), layer->m_mxEntityList.end());
    };
    // The expected order after undo: the kept ones first, then the removed ones of that layer.
    // Entities 0 and 1, once at the head of the first layer, end up behind its kept entities.
    const auto restored = [&](int nLayer) {
        std::vector<CMXEntity*> expected = kept[nLayer];
        for (CMXEntity* entity : removed)
            if (entity->m_nLayerId == nLayers[nLayer])
                expected.push_back(entity);
        return expected;
    };
    CMXGenerRefinArea command;
    BindRefine(command);
    m_refine.m_area = 2500.0;
    // Filled by hand in the order of creation, which is also the order of "removed". The expected
    // order after undo relies on this.
    m_select.m_listSelected.RemoveAll();
    for (CMXEntity* entity : all)
        m_select.m_listSelected.AddTail(entity);
    m_select.m_nSelectState = MX_SELECT_DONE;
    EXPECT_EQ(command.Run(&m_select), MX_TOOL_CHANGED);
    for (int nLayer = 0; nLayer < 2; ++nLayer)
        EXPECT_EQ(listOf(nLayer), kept[nLayer]) << nLayer;
    // 40 less 13 leaves 27 records.
    EXPECT_EQ(m_engine.GetRecordCount("group"), static_cast<int>(all.size() - removed.size()));
    for (const CMXEntity* entity : all)
        EXPECT_EQ(HasRecord(entity), std::find(removed.begin(), removed.end(), entity) == removed.end())
            << entity->m_nId;

    ASSERT_EQ(m_undo.Undo(), 1);
    for (int nLayer = 0; nLayer < 2; ++nLayer)
        EXPECT_EQ(listOf(nLayer), restored(nLayer)) << nLayer;
    ASSERT_EQ(m_undo.Redo(), 1);
    for (int nLayer = 0; nLayer < 2; ++nLayer)
        EXPECT_EQ(listOf(nLayer), kept[nLayer]) << nLayer;
    // A second undo after the redo must give the same order as the first, so repeated steps do not
    // shuffle a layer.
    ASSERT_EQ(m_undo.Undo(), 1);
    for (int nLayer = 0; nLayer < 2; ++nLayer)
        EXPECT_EQ(listOf(nLayer), restored(nLayer)) << nLayer;
}

TEST_F(GenerRefine, ContourRefusesIntervalZeroAndMissingLayers)
{
    // Only the main layer exists, so both runs have a missing layer. The first reports the
    // interval alone, which shows that the interval is tested before the layers.
    Layer("7114");
    CMXEntity* line = AddLineThrough(*m_pDataSet, {{0, 0, 30}, {1, 0, 30}});
    CMXGenerRefinContour command;
    BindRefine(command);
    MXContourParams params;
    params.nSubInterval = 0;
    m_refine.m_contour = params;
    Select({line});
    EXPECT_EQ(command.Run(&m_select), MX_TOOL_CHANGED);
    // A valid interval lets the run get as far as the layer check. The selection is still the one
    // made above.
    params.nSubInterval = 10;
    m_refine.m_contour = params; // "7111" is missing
    EXPECT_EQ(command.Run(&m_select), MX_TOOL_CHANGED);
    EXPECT_EQ(m_prompts.ShownTexts(), (std::vector<std::string>{"등고선 간격은 0보다 큰 정수로 적어 주십시오.",
                                                                "'7111' 등고선 레이어가 없습니다."}));
    EXPECT_TRUE(Linked(line));
    EXPECT_FALSE(m_undo.CanUndo());
}

TEST_F(GenerRefine, SymbolKeepsTheOneNearestTheInteriorPointOfTheFirstSymbolsLayer)
{
    auto* symbol = new CMXSymbol;
    symbol->SetName("s");
    // The symbol must be in the data set before place() reads its id.
    m_pDataSet->AddSymbol(symbol);
    const short nOther = Layer("other")->m_nLayerId;
    const auto place = [&](double x, double y, short nLayer) {
        auto* placed = new CMXSymbolEntity;
        placed->m_nSymbolId = symbol->m_nSymbolId;
        placed->m_vtInsertion = CMXVertex(x, y, 0);
        return WithRecord(AddToDataSet(*m_pDataSet, placed, nLayer));
    };
    // Selected first, so its layer is the one that gets thinned out, although this symbol itself
    // is removed.
    CMXEntity* far = place(9, 9, m_nLayer);
    // Distances from (5, 5), the centre of the picked square: this one and tieSecond are 1 away,
    // far about 5.7. On a tie the one selected earlier stays.
    CMXEntity* tieFirst = place(4, 5, m_nLayer);
    CMXEntity* tieSecond = place(6, 5, m_nLayer);
    // Lies exactly on the centre, but on another layer: it neither wins against the others nor is
    // removed.
    CMXEntity* otherLayer = place(5, 5, nOther);
    CMXGenerRefinSymbol command;
    BindRefine(command);
    m_select.m_listPick = ListOf(Square(0, 0, 10, 10));
    Select({far, tieFirst, tieSecond, otherLayer});
    EXPECT_EQ(command.Run(&m_select), MX_TOOL_CHANGED);
    EXPECT_TRUE(Linked(tieFirst) && Linked(otherLayer));
    EXPECT_FALSE(Linked(far) || Linked(tieSecond));
    EXPECT_FALSE(HasRecord(far) || HasRecord(tieSecond));
    EXPECT_TRUE(HasRecord(tieFirst));

    ASSERT_EQ(m_undo.Undo(), 1);
    // A single symbol is already the nearest, so nothing is removed and no step is recorded. The
    // undo before it emptied the undo side, which makes the check below meaningful.
    Select({tieFirst});
    command.Run(&m_select);
    EXPECT_FALSE(m_undo.CanUndo());
}

TEST(MergeTextStyles, ExactNamesInListOrderTheLaterWinning)
{
    CMXTextStyleList target;
    for (const char* name : {"A", "b", "C"}) {
        auto style = std::make_unique<CMXTextStyle>();
        // "b" is in lower case on purpose, so that the seed "B" finds no exact match.
        style->SetStyleName(name);
        style->SetFontName("굴림");
        style->m_dHeight = style->m_dWidth = 1.0;
        target.AddTail(std::move(style));
    }
    CMXTextStyleList seed;
    const struct
    {
        const char* name;
        const char* font;
        double dSize;
    } seeds[] = {{"C", "돋움", 3.0}, {"A", "바탕", 2.0}, {"B", "궁서", 9.0}, {"C", "맑은 고딕", 4.0}};
    // The seeds go in unsorted and with "C" twice, to test both the sorting and what happens with
    // a repeated name.
    for (const auto& s : seeds) {
        auto style = std::make_unique<CMXTextStyle>();
        style->SetStyleName(s.name);
        style->SetFontName(s.font);
        style->m_dHeight = style->m_dWidth = s.dSize;
        seed.AddTail(std::move(style));
    }
    // The result holds pointers, not styles of its own, so the seed list must stay alive until the
    // merge is done.
    const std::vector<const CMXTextStyle*> sorted = MXSortedSeedStyles(seed);
    ASSERT_EQ(sorted.size(), 4u);
    EXPECT_EQ(sorted[0]->m_pszStyleName, "A");
    // Sorted by name, the seeds are A, B, C, C. Of the two named "C" the one listed first stays
    // first, and the merge relies on that for the later one to win.
    EXPECT_EQ(sorted[2]->m_pszFontName, "돋움");
    // Counts the seeds applied, not the styles changed: A once and C twice make 3, and B matches
    // nothing.
    EXPECT_EQ(MXMergeTextStyles(target, sorted), 3);
    EXPECT_EQ(target.GetAt(0)->m_pszFontName, "바탕");
    EXPECT_EQ(target.GetAt(1)->m_pszFontName, "굴림"); // "B" is not "b"
    EXPECT_EQ(target.GetAt(2)->m_pszFontName, "맑은 고딕");
    // The size comes from the second "C" along with the font; the 3.0 of the first has been
    // overwritten.
    EXPECT_EQ(target.GetAt(2)->m_dHeight, 4.0);
}

} // namespace
