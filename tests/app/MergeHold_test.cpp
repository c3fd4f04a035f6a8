// Importing a seed file merges it into the active data set on a worker thread while the
// progress window keeps the events running. The merge holds the whole map, not its own
// window: every window of it, the drawing channel, the frame's timer, autosave, New,
// Close and Exit wait for it or are refused, and nothing draws what the worker is writing.
// Cancel reaches the merge at any moment, also while it reads the file, and gives the map
// back as it was. Each action below comes while the worker is writing (or reading).
#include "../view/DuringMergeSupport.h"
#include "CommandWindowLines.h"
#include "Control/MXFileDialog.h"
#include "DialogBar/MXIndexDlgBar.h"
#include "ProgramTestSupport.h"
#include "Vector/Data/MXPoint.h"
#include "app/ChildFrame.h"
#include "app/MXFrameLayout.h"
#include "view/KartoviaView.h"
#include "view/MXMailslotChannel.h"

#include <QMdiArea>

#include <algorithm>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kImport = 30003;
constexpr char kHoldMessage[] = "병합하는 동안에는 명령을 실행할 수 없습니다";

// Every entity of the data set as "group/layer#id".
std::set<std::string> EntityIds(const CMXVectorEngine& dataSet)
{
    std::set<std::string> ids;
    for (const CMXUserLayer* group : dataSet.m_mxUserLayerList)
        for (const CMXSystemLayer* layer : group->m_mxSystemLayerList)
            for (const CMXEntity* entity : layer->m_mxEntityList)
                ids.insert(group->m_pszName + "/" + layer->m_pszName + "#" + std::to_string(entity->m_nId));
    return ids;
}

// A seed file of many points on layer "A": the merge goes on writing for a while.
bool WriteManyPoints(const fs::path& path, int nPoints)
{
    CMXVectorEngine* dataSet = MakeRoads(path, {});
    const short nA = dataSet->FindSystemLayerByName("A")->m_nLayerId;
    for (int i = 0; i < nPoints; ++i)
        dataSet->AddEntity(MakePoint(nA, 1000 + i % 200, 1000 + i / 200));
    return WriteSeedFile({dataSet});
}

class MergeHold : public ProgramTest
{
protected:
    void SetUp() override
    {
        CMXVectorEngine* main = MakeRoads(m_dir / "main.kvs", {{1, 2}, {30, 40}});
        // What the operator draws goes on "B", which no merged file writes.
        main->m_nActiveLayerId = main->FindSystemLayerByName("B")->m_nLayerId;
        ASSERT_TRUE(WriteSeedFile({main}));
        ASSERT_TRUE(WriteSeedFile({MakeRoads(m_dir / "more.kvs", {{500, 400}, {510, 410}, {520, 420}})}));
        ASSERT_NE(Start({Path("main.kvs")}), nullptr);
        m_pFrame->show();
    }
    void Import(const std::string& name)
    {
        CMXScriptedFileChooser chooser;
        chooser.PushPath(Path(name));
        Choose(kImport);
    }
    bool AutosaveWritten() const { return fs::exists(m_dir / "main.kvk"); }
    // The command as a key or a menu gives it, with the states the frame last set.
    void Trigger(int id)
    {
        m_pFrame->UpdateCommandUI();
        m_pFrame->CommandAction(id)->trigger();
    }
    int HoldMessages() const { return int(PrintedCommandLines(*m_pFrame).count(kHoldMessage)); }
    static CKartoviaView* ViewOf(CChildFrame* child) { return qobject_cast<CKartoviaView*>(child->View()); }
    void Activate(CChildFrame* child)
    {
        child->mdiArea()->setActiveSubWindow(child);
        QCoreApplication::processEvents();
    }
    std::vector<QString> Captions() const
    {
        std::vector<QString> captions;
        for (CChildFrame* child : m_pFrame->ChildFrames())
            captions.push_back(child->windowTitle());
        return captions;
    }
};

} // namespace

TEST_F(MergeHold, AnAutosaveDueDuringAMergeWaitsForItAndSavesTheMergedMap)
{
    MXAppSettings().m_nAutoSaveInterval = 1;
    // One tick before the autosave is due (the frame's own timer may have ticked too).
    while (m_pFrame->AutosaveTicks() != 59)
        m_pFrame->OnTimer();
    ASSERT_FALSE(AutosaveWritten());
    // The autosave comes due while the merge writes into the map: it waits.
    CWhileMerging merge(CWhileMerging::Moment::Writing, [this] {
        for (int i = 0; i < 3; ++i)
            m_pFrame->OnTimer();
        EXPECT_FALSE(AutosaveWritten());
    });
    Import("more.kvs");
    EXPECT_TRUE(merge.Ran());
    EXPECT_EQ(Active()->GetEntityCount(), 5);
    // The first tick after the merge (the frame's own, or this one) saves the merged map.
    if (!AutosaveWritten())
        m_pFrame->OnTimer();
    ASSERT_TRUE(AutosaveWritten());
    CMXMapFileSet saved;
    ASSERT_EQ(saved.OpenSeedWithReferences(Path("main.kvk"), nullptr, true), MX_RESULT_SUCCESS);
    EXPECT_EQ(saved.GetActive()->GetEntityCount(), 5);
}

TEST_F(MergeHold, CommandsOfTheMapAreHeldWhileTheMergeWrites)
{
    const int nBefore = Active()->GetEntityCount();
    CWhileMerging merge(CWhileMerging::Moment::Writing, [this] {
        // The progress window takes the input; a menu command that comes through all the
        // same (a key, a dialog's request) is refused and says why.
        EXPECT_TRUE(View()->IsMapHeld());
        m_pFrame->CommandAction(30401)->trigger();
        EXPECT_EQ(View()->m_nMode, MX_MODE_NONE);
        EXPECT_TRUE(PrintedCommandLines(*m_pFrame).contains("병합하는 동안에는 명령을 실행할 수 없습니다"));
    });
    Import("more.kvs");
    EXPECT_TRUE(merge.Ran());
    EXPECT_FALSE(View()->IsMapHeld());
    EXPECT_EQ(Active()->GetEntityCount(), nBefore + 3);
}

TEST_F(MergeHold, TheOverviewAndTheMapShowTheMergedMapAtTheEnd)
{
    auto* index = dynamic_cast<CMXIndexDlgBar*>(m_pFrame->EnsurePaneWindow(MX_PANE_INDEX));
    ASSERT_NE(index, nullptr);
    index->RebuildIfDirty();
    const int nRebuilds = index->RebuildCount();
    const int nRenders = View()->RenderCount();
    Import("more.kvs");
    QCoreApplication::processEvents();
    index->RebuildIfDirty();
    View()->OnDraw();
    EXPECT_GT(index->RebuildCount(), nRebuilds);
    // The overview reaches the merged points far beyond the map's own.
    const CMXMBR& overview = index->Renderer().m_mbrWorld;
    EXPECT_GE(overview.m_vtMax.x, 520);
    EXPECT_GE(overview.m_vtMax.y, 420);
    EXPECT_GT(View()->RenderCount(), nRenders);
}

TEST_F(MergeHold, EveryWindowOfTheMapWaitsForTheMergeAndCancelGivesTheMapBackWhole)
{
    ASSERT_TRUE(WriteManyPoints(m_dir / "many.kvs", 6000));
    auto* index = dynamic_cast<CMXIndexDlgBar*>(m_pFrame->EnsurePaneWindow(MX_PANE_INDEX));
    ASSERT_NE(index, nullptr);
    // A second window of the map (보기_새 창), drawing points; the merge starts in the first.
    CChildFrame* first = m_pFrame->ActiveChildFrame();
    m_pFrame->OnCommand(MX_ID_WINDOW_NEW);
    QCoreApplication::processEvents();
    ASSERT_EQ(m_pFrame->ChildFrames().size(), 2u);
    CChildFrame* second = m_pFrame->ChildFrames()[0] == first ? m_pFrame->ChildFrames()[1] : m_pFrame->ChildFrames()[0];
    Activate(second);
    CKartoviaView* other = ViewOf(second);
    Choose(30401);
    ASSERT_NE(other->m_nMode, MX_MODE_NONE);
    Activate(first);
    index->RebuildIfDirty();
    for (CChildFrame* child : m_pFrame->ChildFrames())
        ViewOf(child)->OnDraw();

    const std::set<std::string> before = EntityIds(*Active());
    const std::uint32_t nNextId = Active()->m_nNextEntityId;
    const std::vector<QString> captions = Captions();
    const int nRebuilds = index->RebuildCount();
    const int nRendersFirst = ViewOf(first)->RenderCount();
    const int nRendersOther = other->RenderCount();
    int nHeldWork = -1;
    CWhileMerging merge(CWhileMerging::Moment::Writing, [&] {
        EXPECT_TRUE(ViewOf(first)->IsMapHeld());
        EXPECT_TRUE(other->IsMapHeld());
        int nMessages = HoldMessages();
        // The drawing channel of the second window: the point waits for the merge.
        MXMailslotCommand point;
        point.nCode = 27;
        point.vertex = CMXVertex(70, 70, 0);
        other->OnMailslotCommand(point);
        nHeldWork = other->HeldWorkCount();
        // A click into the second window, where point input runs: the progress window
        // keeps the mouse from it, and a click that reaches its handler all the same is
        // refused, and says why.
        QTest::mouseClick(other, Qt::LeftButton, {}, QPoint(40, 40));
        other->OnLButtonDown({}, QPoint(40, 40), Qt::LeftButton);
        EXPECT_GT(HoldMessages(), nMessages);
        nMessages = HoldMessages();
        // The main window resized: the overview and both maps keep what they drew.
        m_pFrame->resize(m_pFrame->width() + 120, m_pFrame->height() + 90);
        QCoreApplication::processEvents();
        index->RebuildIfDirty();
        index->repaint();
        for (CChildFrame* child : m_pFrame->ChildFrames())
            ViewOf(child)->repaint();
        EXPECT_EQ(index->RebuildCount(), nRebuilds);
        EXPECT_EQ(ViewOf(first)->RenderCount(), nRendersFirst);
        EXPECT_EQ(other->RenderCount(), nRendersOther);
        // The timer's ticks read nothing of the map: the captions do not learn of the
        // merge's changes, and no autosave is written.
        MXAppSettings().m_nAutoSaveInterval = 1;
        for (int i = 0; i < 61; ++i)
            m_pFrame->OnTimer();
        EXPECT_EQ(Captions(), captions);
        EXPECT_FALSE(AutosaveWritten());
        // New, Close, Exit and closing a window: refused with the merge's message.
        Trigger(57600);
        Trigger(57602);
        EXPECT_FALSE(m_pFrame->close());
        EXPECT_FALSE(second->close());
        EXPECT_EQ(HoldMessages(), nMessages + 4);
        EXPECT_NE(Document(), nullptr);
        EXPECT_EQ(m_pFrame->ChildFrames().size(), 2u);
        CWhileMerging::PressCancel();
    });
    Import("many.kvs");
    QCoreApplication::processEvents();
    ASSERT_TRUE(merge.Ran());
    EXPECT_EQ(nHeldWork, 1);
    EXPECT_TRUE(PrintedCommandLines(*m_pFrame).contains(
        QString::fromStdString(Path("many.kvs") + " 파일 가져오기를 취소하였습니다. 지도는 그대로입니다.")));
    // The merge gave everything back; the channel's point came after it, as the next
    // entity of the map as it was.
    EXPECT_EQ(other->HeldWorkCount(), 0);
    const std::set<std::string> expected = EntityIds(*Active());
    std::vector<std::string> added;
    std::set_difference(expected.begin(), expected.end(), before.begin(), before.end(), std::back_inserter(added));
    ASSERT_EQ(added.size(), 1u);
    EXPECT_TRUE(added[0].ends_with("#" + std::to_string(nNextId))) << added[0];
    EXPECT_EQ(expected.size(), before.size() + 1);
    // Nor does the extent reach the merged points any more.
    EXPECT_LT(Active()->m_mxMBR.m_vtMax.x, 1000);
    // Undo takes the point, Redo brings it back: the history holds nothing of the merge.
    Trigger(57643);
    EXPECT_EQ(EntityIds(*Active()), before);
    Trigger(57644);
    EXPECT_EQ(EntityIds(*Active()), expected);
    // The overview and the windows draw the map again now.
    index->RebuildIfDirty();
    EXPECT_GT(index->RebuildCount(), nRebuilds);
    // The map closes without a second free of anything.
    EXPECT_TRUE(m_pFrame->CloseAllDocuments());
    EXPECT_EQ(Document(), nullptr);
}

TEST_F(MergeHold, CancelWhileTheMergedFileIsReadLeavesTheMapAsItWas)
{
    // More than one part of the reader's: the reading goes on after the first.
    ASSERT_TRUE(WriteManyPoints(m_dir / "large.kvs", 40000));
    ASSERT_GT(fs::file_size(m_dir / "large.kvs"), 1024u * 1024);
    const std::set<std::string> before = EntityIds(*Active());
    const std::size_t nGroups = LayerNames(*Active()).size();
    CWhileMerging merge(CWhileMerging::Moment::Reading, [] { CWhileMerging::PressCancel(); });
    Import("large.kvs");
    ASSERT_TRUE(merge.Ran());
    EXPECT_EQ(EntityIds(*Active()), before);
    EXPECT_EQ(LayerNames(*Active()).size(), nGroups);
    EXPECT_FALSE(Active()->m_bModified);
    EXPECT_FALSE(Document()->GetUndoManager().CanUndo());
    EXPECT_TRUE(PrintedCommandLines(*m_pFrame).contains(
        QString::fromStdString(Path("large.kvs") + " 파일 가져오기를 취소하였습니다. 지도는 그대로입니다.")));
    // Nothing of the stopped reading is reported as a damaged file.
    EXPECT_TRUE(m_prompts.Shown().empty());
}
