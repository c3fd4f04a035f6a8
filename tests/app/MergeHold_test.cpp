// Importing a seed file merges it into the active data set on a worker thread while the
// progress window keeps the events running: an autosave that comes due meanwhile waits
// for the merge, and afterwards the overview and the map show the merged map.
#include "../view/DuringMergeSupport.h"
#include "CommandWindowLines.h"
#include "Control/MXFileDialog.h"
#include "DialogBar/MXIndexDlgBar.h"
#include "ProgramTestSupport.h"
#include "app/MXFrameLayout.h"

namespace {

constexpr int kImport = 30003;

class MergeHold : public ProgramTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(WriteSeedFile({MakeRoads(m_dir / "main.kvs", {{1, 2}, {30, 40}})}));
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
    CDuringMerge merge([this] {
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
    CDuringMerge merge([this] {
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
