// Every command of the main window's menus and toolbars, chosen once as an operator
// would with a map open. An enabled command must do something the operator sees: a
// tool starts, a dialog opens, a question or a file choice is asked, the map, the view
// or the window changes. A greyed command must be one that the README lists as not
// built yet.
//
// When a command gets built, take it out of kNotBuilt (and out of the program's own list
// of commands not built); when one gets a precondition (something must be loaded first
// for it to be enabled), teach Prepare how to make it hold.
#include "CommandWindowLines.h"
#include "Control/MXFileDialog.h"
#include "Database/MXDBConnect.h"
#include "Database/MXDBEngine.h"
#include "DialogTextFit.h"
#include "ImageEngine/MXImgEngine.h"
#include "ImageEngine/MXLegendTable.h"
#include "ImageEngine/SDM.h"
#include "Platform/MXAppSettings.h"
#include "ProgramTestSupport.h"
#include "Vector/Edit/MXSelect.h"
#include "Vector/Edit/MXSnap.h"
#include "Vector/Engine/MXUndoManager.h"
#include "app/MXCommandsNotBuilt.h"
#include "app/MXFrameLayout.h"

#include <QDockWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QToolBar>
#include <algorithm>
#include <set>
#include <span>
#include <sstream>

namespace {

// Commands greyed because their work is not built, with words of the README's list
// "What it does not do yet" that say so.
struct NotBuilt
{
    std::vector<int> ids;
    const char* readme;
};
// Every command of the menus is built now; an entry goes here with its README words while
// one is not.
const std::vector<NotBuilt> kNotBuilt = {};

// Commands that choose one setting of several: another of the group is chosen first, so
// that choosing the command changes something.
const std::vector<std::vector<int>> kChoiceGroups = {
    {32990, 32991, 32992, 32993}, {32994, 32995, 32996, 32997, 32998, 32999},
    {33010, 33011, 33012, 33030}, {33202, 33203, 33204},
    {30214, 30215, 30216, 30217},
};

// The command that ends the program comes last.
constexpr int kExit = 57665;

const NotBuilt* NotBuiltEntry(int id)
{
    for (const NotBuilt& entry : kNotBuilt)
        if (std::find(entry.ids.begin(), entry.ids.end(), id) != entry.ids.end())
            return &entry;
    return nullptr;
}

std::string ReadmeNotYetSection()
{
    const std::string readme = ReadFile(fs::path(KARTOVIA_TEST_DATA_DIR) / ".." / ".." / "README.md");
    const std::size_t start = readme.find("## What it does not do yet");
    if (start == std::string::npos)
        return std::string();
    const std::size_t end = readme.find("\n## ", start + 1);
    return readme.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Every command action of the menus (both menu bars) and then of the toolbars, in the
// order the operator meets them.
void CollectMenu(const QMenu* menu, std::vector<QAction*>& actions)
{
    for (QAction* action : menu->actions()) {
        if (action->menu())
            CollectMenu(action->menu(), actions);
        else if (!action->isSeparator() && !action->objectName().isEmpty())
            actions.push_back(action);
    }
}

class CommandWalk : public ProgramTest
{
protected:
    CommandWalk()
    {
        EXPECT_TRUE(WriteSeedFile({MakeProgramMap(m_dir / "a.kvs")}));
        EXPECT_TRUE(WriteSeedFile({MakeProgramMap(m_dir / "b.kvs")}));
        RasterFixture scan;
        scan.nWidth = 40;
        scan.nHeight = 20;
        scan.nBits = 1;
        scan.bNorthUp = true;
        scan.aTransform = {0, 5, 0, 100, 0, -5};
        scan.pixel = [](int, int, int y) { return y == 10 ? 0 : 1; };
        EXPECT_TRUE(WriteRasterFixture(Path("scan.tif"), scan));
    }

    // The menu bar as it stands with a map open, the commands that only the menu
    // without a map holds, then the toolbars.
    std::vector<QAction*> WalkedActions() const
    {
        std::vector<QAction*> actions;
        for (QAction* title : m_pFrame->menuBar()->actions())
            if (title->menu())
                CollectMenu(title->menu(), actions);
        std::set<int> ids;
        for (QAction* action : actions)
            ids.insert(action->objectName().toInt());
        std::vector<int> withoutMap;
        for (const MXMenuDefinition& definition : MXFrameMenu(MX_IDR_MAINFRAME))
            CollectIds(definition.entries, withoutMap);
        for (const int id : withoutMap)
            if (ids.insert(id).second)
                actions.push_back(m_pFrame->CommandAction(id));
        for (const MXToolBarDefinition& definition : MXFrameToolBars())
            for (QAction* action : m_pFrame->ToolBar(definition.barId)->actions())
                if (!action->isSeparator() && !action->objectName().isEmpty())
                    actions.push_back(action);
        return actions;
    }
    static void CollectIds(std::span<const MXMenuEntry> entries, std::vector<int>& ids)
    {
        for (const MXMenuEntry& entry : entries) {
            if (entry.id != 0)
                ids.push_back(entry.id);
            CollectIds(entry.children, ids);
        }
    }

    bool OpenMap(const std::string& name)
    {
        m_pFrame->m_nOpenMode = 2;
        return m_pFrame->OpenDocumentFile(Path(name));
    }

    // The map open, with an attribute store, a raster image and a view history: what
    // the operator has at hand during a working day.
    void KeepWorkingSet()
    {
        if (!Document()) {
            ASSERT_TRUE(OpenMap("a.kvs"));
        }
        CMXVectorEngine* active = Active();
        CMXDBEngineArray& engines = Document()->GetDBEngines();
        if (!engines.FindByDataSetId(active->m_nDataSetId)) {
            const std::string store = (fs::path(active->m_pszFilePath).replace_extension(".mdb")).string();
            const MXConnectStatus status =
                MXConnectStore(engines, active->m_nDataSetId, store, "Microsoft Access Driver (*.mdb)");
            ASSERT_TRUE(status == MXConnectStatus::Connected || status == MXConnectStatus::CreatedEmpty);
            active->SetDescription((store + ";Microsoft Access Driver (*.mdb)").c_str());
        }
        if (m_pFrame->ImgEngine().GetImageCount() == 0) {
            ASSERT_EQ(m_pFrame->ImgEngine().AddImage(Path("scan.tif")), 1);
        }
        if (View()->m_viewHistory.GetCount() == 0)
            View()->ZoomAll();
        // What a command left open on the screen goes, so that the next one shows its own.
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window != m_pFrame && window->isVisible())
                window->hide();
    }

    // An edit of the map that the undo list keeps: a point put in with the input command.
    void PutInAPoint()
    {
        Choose(30401);
        Click(30, 70);
        Choose(33027);
    }

    // Makes the command's precondition hold, so that it is enabled and has work to do.
    void Prepare(QAction* action)
    {
        const int id = action->objectName().toInt();
        CMXUndoManager& undo = Document()->GetUndoManager();
        if (id == 57643 && !undo.CanUndo())
            PutInAPoint();
        if (id == 57644 && !undo.CanRedo()) {
            if (!undo.CanUndo())
                PutInAPoint();
            Choose(57643);
        }
        if (id >= 32994 && id <= 32999 && !action->isEnabled())
            Choose(32991); // the fences apply to rectangles and polygons
        if (id >= MX_ID_FILE_MRU && id <= MX_ID_FILE_MRU_LAST) {
            // A recent file that is the open map is not opened again: open the other one.
            const int nEntry = id - MX_ID_FILE_MRU;
            const CMXRecentFileList& recent = m_pFrame->RecentFileList();
            const std::string entry = nEntry < recent.GetSize() ? recent[nEntry] : std::string();
            if (entry == Active()->m_pszFilePath) {
                if (nEntry == 0)
                    m_pFrame->AddToRecentFileList(entry == Path("a.kvs") ? Path("b.kvs") : Path("a.kvs"));
                else
                    ASSERT_TRUE(m_pFrame->OpenDocumentFile(recent[0]));
            }
        }
        m_pFrame->UpdateCommandUI();
        if (!action->isChecked())
            return;
        for (const std::vector<int>& group : kChoiceGroups) {
            if (std::find(group.begin(), group.end(), id) == group.end())
                continue;
            Choose(group[0] == id ? group[1] : group[0]);
            return;
        }
        // A running tool: the plain selection ends it; the plain selection itself is
        // left by starting a tool.
        Choose(id == MX_ID_SELECT ? 30401 : MX_ID_SELECT);
    }

    // The working set in place and the command's precondition made to hold.
    void ReadyFor(QAction* action)
    {
        KeepWorkingSet();
        Prepare(action);
        KeepWorkingSet();
        m_pFrame->UpdateCommandUI();
    }

    // The lines the result window holds.
    int CommandWindowLines() const
    {
        const QString lines = PrintedCommandLines(*m_pFrame);
        return lines.isEmpty() ? 0 : int(lines.count('\n')) + 1;
    }

    // What the operator can see of the program, as one text.
    std::string Snapshot() const
    {
        std::ostringstream out;
        CKartoviaDoc* document = Document();
        CMXVectorEngine* active = Active();
        out << "map " << (active ? active->m_pszFilePath : "none");
        if (active) {
            std::error_code error;
            out << " entities " << active->GetEntityCount() << " groups " << active->m_mxUserLayerList.GetCount()
                << " modified " << int(active->m_bModified) << " saved "
                << fs::last_write_time(active->m_pszFilePath, error).time_since_epoch().count() << " window "
                << active->m_mxPriorityList.m_mxViewWindow.m_vtMin.x << ","
                << active->m_mxPriorityList.m_mxViewWindow.m_vtMax.x;
        }
        if (document) {
            const CMXSelect& select = document->GetSelect();
            out << " undo " << document->GetUndoManager().GetUndoList().size() << "/"
                << document->GetUndoManager().GetRedoList().size() << " stores " << document->GetDBEngines().GetSize()
                << " shape " << select.m_nShape << " fence " << select.m_nFenceMode << " state "
                << select.m_nSelectState << " snap " << document->GetSnap().m_nSnapType;
        }
        if (CKartoviaView* view = View()) {
            view->OnDraw();
            out << " mode " << view->m_nMode << " zoom " << view->m_nZoomMode << " renders " << view->RenderCount()
                << " history " << view->m_viewHistory.GetCount();
        }
        out << " images " << m_pFrame->ImgEngine().GetImageCount() << " elevation "
            << m_pFrame->ElevationModel().m_bLoaded << " legend " << m_pFrame->ElevationLegend().GetCount() << " skin "
            << m_pFrame->SkinIndex() << " panes-options " << m_pFrame->PaneOptions()
            << m_pFrame->IsMaximizeButtonShown() << " title " << m_pFrame->windowTitle().toStdString();
        for (const int pane : {MX_PANE_INDEX, MX_PANE_LAYER, MX_PANE_ENTITY_INFO, MX_PANE_COMMAND})
            out << " pane" << pane << m_pFrame->IsPaneShown(pane);
        for (const MXToolBarDefinition& definition : MXFrameToolBars())
            out << " bar" << definition.barId << m_pFrame->ToolBar(definition.barId)->isVisible();
        QStringList shown;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window != m_pFrame && window->isVisible())
                shown << QString::fromLatin1(window->metaObject()->className()) + ":" + window->objectName();
        shown.sort();
        out << " windows " << shown.join(',').toStdString();
        return out.str();
    }
};

TEST_F(CommandWalk, EveryEnabledCommandDoesSomethingAndEveryGreyedOneIsListedAsNotBuilt)
{
    ASSERT_NE(Start({Path("a.kvs")}), nullptr);
    m_pFrame->AddToRecentFileList(Path("b.kvs"));
    CMXScriptedFileChooser files;
    CModalDialogCloser dialogs;
    const std::string notYet = ReadmeNotYetSection();
    ASSERT_FALSE(notYet.empty());

    std::vector<QAction*> actions = WalkedActions();
    std::stable_partition(actions.begin(), actions.end(),
                          [](QAction* action) { return action->objectName().toInt() != kExit; });
    std::set<int> greyed;
    int nWalked = 0;
    for (QAction* action : actions) {
        const int id = action->objectName().toInt();
        SCOPED_TRACE(std::to_string(id) + " " + action->text().toStdString());
        ReadyFor(action);
        if (HasFatalFailure())
            return;
        if (!action->isVisible())
            continue; // a recent-file entry beyond the files there are
        if (!action->isEnabled()) {
            greyed.insert(id);
            const NotBuilt* entry = NotBuiltEntry(id);
            EXPECT_NE(entry, nullptr) << "greyed, but not listed as not built";
            if (entry) {
                EXPECT_NE(notYet.find(entry->readme), std::string::npos)
                    << "the README does not list \"" << entry->readme << "\"";
            }
            continue;
        }
        EXPECT_EQ(NotBuiltEntry(id), nullptr) << "enabled, but listed as not built";
        const std::string before = Snapshot();
        const std::size_t nPrompts = m_prompts.Shown().size();
        const std::size_t nFiles = files.Asked().size();
        const qsizetype nDialogs = dialogs.Seen().size();
        const short nModeBefore = View() ? View()->m_nMode : static_cast<short>(MX_MODE_NONE);
        const int nZoomBefore = View() ? View()->m_nZoomMode : 0;
        const int nLinesBefore = CommandWindowLines();
        action->trigger();
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        ++nWalked;
        if (id == kExit) {
            EXPECT_FALSE(m_pFrame->isVisible());
            continue;
        }
        const bool bAsked =
            m_prompts.Shown().size() > nPrompts || files.Asked().size() > nFiles || dialogs.Seen().size() > nDialogs;
        EXPECT_TRUE(bAsked || Snapshot() != before) << "nothing happened; the program stood at\n" << before;
        // A tool the command started says in the result window what it expects next.
        if (CKartoviaView* view = View()) {
            const bool bToolStarted = view->m_nMode != nModeBefore && view->m_nMode != MX_MODE_NONE &&
                                      view->m_nMode != MX_MODE_DIALOG_SHOWN && view->m_nMode != MX_MODE_ENHANCEMENT;
            const bool bZoomStarted = view->m_nZoomMode != nZoomBefore && view->m_nZoomMode != 0;
            if (bToolStarted || bZoomStarted) {
                EXPECT_GT(CommandWindowLines(), nLinesBefore) << "mode " << view->m_nMode << " said nothing";
            }
        }
    }
    EXPECT_GT(nWalked, 150);
    // Every command listed as not built is in a menu or on a toolbar, greyed.
    for (const NotBuilt& entry : kNotBuilt)
        for (const int id : entry.ids) {
            EXPECT_TRUE(greyed.count(id)) << id;
            EXPECT_TRUE(MXIsCommandNotBuilt(id)) << id;
        }
}

// Every window a command opens, modal or not, and every tool dialog of the frame, as the
// operator first sees it: its title, captions and list columns whole.
TEST_F(CommandWalk, EveryWindowShowsItsTitleCaptionsAndColumnsWhole)
{
    ASSERT_NE(Start({Path("a.kvs")}), nullptr);
    CMXScriptedFileChooser files;
    CModalDialogCloser dialogs;
    std::set<std::string> faults;
    std::set<std::string> checked;
    const auto check = [&](QWidget* window) {
        checked.insert(window->objectName().toStdString() + " " + window->windowTitle().toStdString());
        for (const std::string& fault : dialog_text_fit::CutTexts(window))
            faults.insert(fault);
    };
    dialogs.Inspect(check);
    KeepWorkingSet();
    for (const int id : CMainFrame::ModelessDialogIds())
        if (QWidget* dialog = m_pFrame->ModelessDialog(id)) {
            dialog->show();
            QCoreApplication::processEvents();
            check(dialog);
            dialog->hide();
        }
    std::vector<QAction*> actions = WalkedActions();
    std::erase_if(actions, [](QAction* action) { return action->objectName().toInt() == kExit; });
    for (QAction* action : actions) {
        ReadyFor(action);
        if (HasFatalFailure())
            return;
        if (!action->isVisible() || !action->isEnabled())
            continue;
        action->trigger();
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window != m_pFrame && window->isVisible())
                check(window);
    }
    EXPECT_GT(checked.size(), 60u) << [&] {
        std::string names;
        for (const std::string& name : checked)
            names += name + "\n";
        return names;
    }();
    std::string all;
    for (const std::string& fault : faults)
        all += fault + "\n";
    EXPECT_TRUE(faults.empty()) << faults.size() << " cut texts:\n" << all;
}

} // namespace
