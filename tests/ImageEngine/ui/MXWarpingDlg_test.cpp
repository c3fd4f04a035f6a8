// The Warping dialog: its control-point list, and the warps it starts.
#include "ImageEngine/ui/MXWarpingDlg.h"

#include "../../TempFolderTest.h"
#include "../../Vector/EngineTestSupport.h"
#include "../RasterFixtures.h"
#include "ImageEngine/MXImgEngine.h"
#include "Platform/Prompt.h"
#include "Platform/UserMessages.h"
#include "Vector/Edit/MXSelect.h"
#include "Vector/Engine/MXUndoManager.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Works the dialog through its own controls, found by id, and through the point methods that
// clicks in the view also lead to. What the dialog tells the operator collects in m_prompts, what
// it sends to the application in m_sent.
class WarpingDlgTest : public CTempFolderTest
{
protected:
    WarpingDlgTest() : CTempFolderTest("kartovia_warpdlg_")
    {
        // Only the message id is recorded; both parameters are dropped and each send is answered
        // with 0.
        m_dialog.m_fnSend = [this](int id, std::uintptr_t, std::intptr_t) {
            m_sent.push_back(id);
            return 0;
        };
    }

    // Gives null when no control has this id as its object name or when it is of another widget
    // type, so the template argument must match the control.
    template <class Widget> Widget* Control(int id) const { return m_dialog.findChild<Widget*>(QString::number(id)); }
    void Click(int id) { Control<QPushButton>(id)->click(); }
    void SelectRows(std::initializer_list<int> rows)
    {
        m_dialog.List()->clearSelection();
        for (int row : rows)
            m_dialog.List()->topLevelItem(row)->setSelected(true);
    }
    // Each entry is source x, source y, target x, target y. All sources go in before the first
    // target, so that no target is refused for want of a source; the n-th target then belongs to
    // the n-th source.
    void AddPairs(std::initializer_list<std::array<double, 4>> pairs)
    {
        for (const auto& p : pairs)
            m_dialog.AddSourcePoint(p[0], p[1]);
        for (const auto& p : pairs)
            m_dialog.AddTargetPoint(p[2], p[3]);
    }
    std::vector<double> Xs(const std::vector<CMXPoint2D>& points) const
    {
        std::vector<double> xs;
        for (const CMXPoint2D& p : points)
            xs.push_back(p.x);
        return xs;
    }

    CMXScriptedPrompts m_prompts;
    CMXWarpingDlg m_dialog;
    std::vector<int> m_sent;
};

} // namespace

TEST_F(WarpingDlgTest, TargetsNeedSourcesAndNeverOutnumberThem)
{
    EXPECT_FALSE(m_dialog.AddTargetPoint(1, 1));
    EXPECT_TRUE(m_dialog.TargetPoints().empty());
    AddPairs({{0, 0, 1, 1}, {10, 0, 11, 1}, {0, 10, 1, 11}});
    // Three sources already have three targets, so a fourth target has no source to belong to and
    // the list stays as it was.
    EXPECT_FALSE(m_dialog.AddTargetPoint(5, 5));
    EXPECT_EQ(m_dialog.TargetPoints().size(), 3u);
    EXPECT_EQ(m_prompts.ShownTexts(), (std::vector<std::string>{"목표점을 추가하기 전에 원점을 추가해주세요.",
                                                                "원점보다 많은 목표점을 추가할 수 없습니다."}));
    // The list rounds to four decimals: .123456 becomes .1235, and -0.00004 becomes zero but keeps
    // its sign. The target columns stay empty until the source has its partner.
    m_dialog.AddSourcePoint(123456.123456, -0.00004);
    const QTreeWidgetItem* row = m_dialog.List()->topLevelItem(3);
    EXPECT_EQ(row->text(0), "123456.1235");
    EXPECT_EQ(row->text(1), "-0.0000");
    EXPECT_EQ(row->text(2), "");
    // Clicks in the view go to the side being edited; a right click switches it.
    CMXSelect select;
    m_dialog.show();
    m_dialog.OnRButtonDown(CMXVertex(0, 0, 0), select, 0);
    EXPECT_EQ(m_dialog.EditMode(), 1);
    // Accepted only because the fourth source above still lacks a target; with three full pairs
    // this click would be refused like the one before.
    m_dialog.OnLButtonDown(CMXVertex(7, 8, 0), select, 0);
    EXPECT_EQ(m_dialog.TargetPoints().back().x, 7);
}

TEST_F(WarpingDlgTest, DeleteTakesPairsInSourceModeAndTargetsInTargetMode)
{
    AddPairs({{0, 0, 100, 0}, {1, 0, 101, 0}, {2, 0, 102, 0}});
    // The dialog starts in source mode, where a row goes as a whole: source 1 and target 101
    // disappear together and the later pair moves up.
    SelectRows({1});
    Click(CMXWarpingDlg::IDC_DELETE);
    EXPECT_EQ(Xs(m_dialog.SourcePoints()), (std::vector<double>{0, 2}));
    EXPECT_EQ(Xs(m_dialog.TargetPoints()), (std::vector<double>{100, 102}));

    m_dialog.ClearPoints();
    AddPairs({{0, 0, 100, 0}, {1, 0, 101, 0}, {2, 0, 102, 0}});
    Control<QRadioButton>(CMXWarpingDlg::IDC_EDIT_TARGET)->click();
    // Two rows at once show that removing the first does not shift the second: taking index 0 and
    // then index 1 of what is left would keep 101 instead of 102. The surviving target moves up to
    // row 0 and now belongs to source 0, which leaves rows 1 and 2 without one.
    SelectRows({0, 1});
    Click(CMXWarpingDlg::IDC_DELETE);
    EXPECT_EQ(Xs(m_dialog.SourcePoints()), (std::vector<double>{0, 1, 2}));
    EXPECT_EQ(Xs(m_dialog.TargetPoints()), (std::vector<double>{102}));
    // A row without a target cannot be deleted or edited in target mode.
    SelectRows({2});
    EXPECT_FALSE(Control<QPushButton>(CMXWarpingDlg::IDC_DELETE)->isEnabled());
    EXPECT_FALSE(Control<QPushButton>(CMXWarpingDlg::IDC_MODIFY)->isEnabled());
}

TEST_F(WarpingDlgTest, ModifyEditsOneRowOnTheSideBeingEdited)
{
    AddPairs({{10.123456789, 20.5, 30, 40}, {1, 2, 3, 4}});
    m_dialog.List()->clearSelection();
    // A click on a disabled button does nothing, so the two messages also show that Modify stays
    // enabled with no row and with several rows selected in source mode.
    Click(CMXWarpingDlg::IDC_MODIFY);
    SelectRows({0, 1});
    Click(CMXWarpingDlg::IDC_MODIFY);
    EXPECT_EQ(m_prompts.ShownTexts(),
              (std::vector<std::string>{"수정할 좌표를 선택하십시오.", "한 좌표만 선택하십시오."}));

    Control<QRadioButton>(CMXWarpingDlg::IDC_EDIT_TARGET)->click();
    SelectRows({0});
    // Starts as true so that the check after the click fails if the point dialog is never run.
    bool bSourceOpen = true;
    // Takes the place of running the dialog for an operator; returning true accepts the entries.
    // Fields 0 and 1 belong to the source, 2 and 3 to the target.
    m_dialog.m_fnRunPointDialog = [&](CMXWarpPointDlg& dialog) {
        bSourceOpen = dialog.Edit(0)->isEnabled();
        EXPECT_EQ(dialog.Edit(0)->text(), "10.1235");
        // Setting text from code works even on a disabled field, so this tries to smuggle in a
        // source value that must be ignored. It also guards against reading back the rounded
        // 10.1235.
        dialog.Edit(0)->setText("999");
        dialog.Edit(2)->setText("31.25");
        // Text that is not a number is taken as 0, as the check of the target's y shows.
        dialog.Edit(3)->setText("no number");
        return true;
    };
    Click(CMXWarpingDlg::IDC_MODIFY);
    EXPECT_FALSE(bSourceOpen);
    // The target changed; the source keeps its full precision.
    EXPECT_EQ(m_dialog.SourcePoints()[0].x, 10.123456789);
    EXPECT_EQ(m_dialog.TargetPoints()[0].x, 31.25);
    EXPECT_EQ(m_dialog.TargetPoints()[0].y, 0.0);
    EXPECT_EQ(m_dialog.List()->topLevelItem(0)->text(2), "31.2500");
}

TEST_F(WarpingDlgTest, AFitThatCannotBeMadeSaysWhyAndAnImageWarpNeedsAnActiveImage)
{
    // Left empty, so there is no active image. The first case still hears about its missing pairs,
    // which means the points are checked before the image.
    CMXImgEngine engine;
    m_dialog.SetImgEngine(&engine);
    using Pair = std::array<double, 4>;
    const struct
    {
        const char* name;
        int kind;  // image or vector warping
        // 0 leaves the model radios alone.
        int model; // its radio for vector warping
        std::vector<Pair> pairs;
        // Source points picked after the pairs, without their targets.
        int nSourcesOnly;
        const char* said;
    } cases[] = {
        {"image, two pairs",
         CMXWarpingDlg::IDC_IMAGE,
         0,
         {{0, 0, 1, 1}, {10, 0, 11, 1}},
         0,
         "Affine 와핑에는 원점과 목표점이 3쌍 이상 필요합니다. 지금은 원점 2개, 목표점 2개입니다."},
        {"projective, four pairs",
         CMXWarpingDlg::IDC_VECTOR,
         CMXWarpingDlg::IDC_PROJECTIVE,
         {{0, 0, 1, 1}, {10, 0, 11, 1}, {0, 10, 1, 11}, {10, 10, 11, 11}},
         0,
         "Projective 와핑에는 원점과 목표점이 6쌍 이상 필요합니다. 지금은 원점 4개, 목표점 4개입니다."},
        {"conformal, a source without its target",
         CMXWarpingDlg::IDC_VECTOR,
         CMXWarpingDlg::IDC_CONFORMAL,
         {{0, 0, 1, 1}, {10, 0, 11, 1}},
         1,
         "원점 3개 중 2개에만 목표점이 있습니다. 원점마다 목표점을 추가해주세요."},
        {"affine, points on a line",
         CMXWarpingDlg::IDC_VECTOR,
         CMXWarpingDlg::IDC_AFFINE,
         {{0, 0, 1, 1}, {10, 0, 11, 1}, {20, 0, 21, 1}},
         0,
         "이 원점과 목표점으로는 Affine 와핑을 정할 수 없습니다. 점들이 한 직선 위에 있거나 같은 자리에 겹쳐 "
         "있지 않은지 확인해주세요."},
    };
    // The cases fail at different checks: too few pairs for the model, a source without its
    // target, and enough pairs that still determine nothing. In the last one all sources have y =
    // 0, so the effect of y on the target cannot be found.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_dialog.ClearPoints();
        Control<QRadioButton>(c.kind)->click();
        if (c.model)
            Control<QRadioButton>(c.model)->click();
        for (const Pair& p : c.pairs)
            m_dialog.AddSourcePoint(p[0], p[1]);
        for (const Pair& p : c.pairs)
            m_dialog.AddTargetPoint(p[2], p[3]);
        for (int i = 0; i < c.nSourcesOnly; ++i)
            m_dialog.AddSourcePoint(50, 50 + i);
        // The shown texts pile up over the cases, so each case counts from here and expects
        // exactly one more.
        const std::size_t nShown = m_prompts.ShownTexts().size();
        Click(CMXWarpingDlg::IDC_WARP);
        ASSERT_EQ(m_prompts.ShownTexts().size(), nShown + 1);
        EXPECT_EQ(m_prompts.ShownTexts().back(), c.said);
        // Nothing was warped: the points stay for the operator to complete.
        EXPECT_EQ(m_dialog.SourcePoints().size(), c.pairs.size() + std::size_t(c.nSourcesOnly));
    }
    m_dialog.ClearPoints();
    Control<QRadioButton>(CMXWarpingDlg::IDC_IMAGE)->click();
    // Three pairs that are not on a line pass the checks on the points, so the missing image is
    // what stops this warp.
    AddPairs({{0, 0, 1, 1}, {10, 0, 11, 1}, {0, 10, 1, 11}});
    Click(CMXWarpingDlg::IDC_WARP);
    EXPECT_EQ(m_prompts.ShownTexts().back(), "Active된 Image가 존재하지 않습니다.");
}

TEST_F(WarpingDlgTest, AnImageIsWarpedIntoItsTemporaryCopyAndAgainInPlace)
{
    RasterFixture f;
    f.nWidth = 20;
    f.nHeight = 10;
    f.bNorthUp = true;
    // Upper-left corner at (100, 200) with pixels of 2 x 2 units: 20 x 10 pixels cover x from 100
    // to 140 and y from 180 to 200.
    f.aTransform = {100, 2, 0, 200, 0, -2};
    const std::string path = (m_dir / "sheet.tif").string();
    ASSERT_TRUE(WriteRasterFixture(path, f));
    const std::string original = FileBytes(path);
    CMXImgEngine engine;
    ASSERT_EQ(engine.AddImage(path), 1);
    m_dialog.SetImgEngine(&engine);
    // The pairs describe a shift by (5, 7). Round 1 moves the left edge to 105 and the top to 207,
    // round 2 to 110 and 214, so the second warp has to start from the first one's result and not
    // from the original file. The temporary path stays the same in both rounds.
    for (int round = 1; round <= 2; ++round) {
        AddPairs({{0, 0, 5, 7}, {10, 0, 15, 7}, {0, 10, 5, 17}});
        Click(CMXWarpingDlg::IDC_WARP);
        CMXImage* image = engine.GetActiveImage();
        ASSERT_EQ(image->m_bTempCopy, 1);
        EXPECT_EQ(image->GetTempPath(), (m_dir / "~tempsheet.tif").string());
        EXPECT_NEAR(image->m_mbrExtent.m_vtMin.x, 100 + 5 * round, 1e-9);
        EXPECT_NEAR(image->m_mbrExtent.m_vtMax.y, 200 + 7 * round, 1e-9);
        // An image warp empties the points.
        EXPECT_TRUE(m_dialog.SourcePoints().empty());
    }
    EXPECT_EQ(FileBytes(path), original);
    EXPECT_TRUE(m_prompts.ShownTexts().empty());
}

TEST_F(WarpingDlgTest, AVectorWarpIsOneStepThatUndoAndRedoWalk)
{
    CMXVectorEngine dataSet;
    CMXUserLayer* group = AddGroup(dataSet, "g");
    CMXSystemLayer* layer = AddLayer(dataSet, *group, "a");
    CMXPoint* point = MakePoint(layer->m_nLayerId, 3, 4);
    dataSet.AddEntity(point);
    TestDataSetDirectory sets;
    // The undo manager reaches the data set through this directory, so it must be filled and
    // attached before the warp is recorded.
    sets.m_dataSets[0] = &dataSet;
    CMXUndoManager undo;
    undo.m_pMapFileSet = &sets;
    m_dialog.SetDataSet(&dataSet);
    m_dialog.SetUndoManager(&undo);
    Control<QRadioButton>(CMXWarpingDlg::IDC_VECTOR)->click();
    EXPECT_TRUE(Control<QRadioButton>(CMXWarpingDlg::IDC_CONFORMAL)->isEnabled());
    // A shift by (10, 20), which takes the point from (3, 4) to (13, 24).
    AddPairs({{0, 0, 10, 20}, {10, 0, 20, 20}, {0, 10, 10, 30}});
    Click(CMXWarpingDlg::IDC_WARP);
    EXPECT_DOUBLE_EQ(point->m_vtPoint.x, 13);
    EXPECT_DOUBLE_EQ(point->m_vtPoint.y, 24);
    EXPECT_EQ(m_dialog.SourcePoints().size(), 3u); // the points stay for another try
    EXPECT_TRUE(Control<QPushButton>(CMXWarpingDlg::IDC_UNDO)->isEnabled());
    EXPECT_FALSE(Control<QPushButton>(CMXWarpingDlg::IDC_REDO)->isEnabled());
    Click(CMXWarpingDlg::IDC_UNDO);
    // Compared exactly, unlike the warped position: Undo has to bring back the old coordinates
    // themselves, with no rounding left from a calculation. The same point object is read
    // throughout, so undo and redo must change it in place.
    EXPECT_EQ(point->m_vtPoint.x, 3);
    EXPECT_EQ(point->m_vtPoint.y, 4);
    EXPECT_FALSE(Control<QPushButton>(CMXWarpingDlg::IDC_UNDO)->isEnabled());
    EXPECT_TRUE(Control<QPushButton>(CMXWarpingDlg::IDC_REDO)->isEnabled());
    Click(CMXWarpingDlg::IDC_REDO);
    EXPECT_DOUBLE_EQ(point->m_vtPoint.x, 13);
    // Undone through the document's history, the dialog's Undo has nothing left.
    undo.Undo();
    EXPECT_EQ(point->m_vtPoint.x, 3);
    // The warp is already undone, so this click must not take back anything further.
    Click(CMXWarpingDlg::IDC_UNDO);
    EXPECT_EQ(point->m_vtPoint.x, 3);
    // The warp, Undo and Redo make three changes to the view; further redraws are allowed.
    EXPECT_GE(std::count(m_sent.begin(), m_sent.end(), int(UWM_MX_REDRAW_VIEW)), 3);
    Click(CMXWarpingDlg::IDC_CLOSE);
    EXPECT_EQ(m_sent.back(), int(UWM_MX_TOOL_DIALOG_CLOSED));
    EXPECT_TRUE(m_dialog.SourcePoints().empty());
}
