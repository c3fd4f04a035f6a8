/*
 * Follows the recent file list from its stored form in the profile to the entries of the frame's
 * menus and back. The first test uses the list alone; the others build a main frame, which reads
 * the profile when it is made, then open, save or choose maps and compare list, menus and active
 * document. An entry's command id is MX_ID_FILE_MRU plus its place from the top, so each
 * successful open can change which file a given id means. Stored paths must therefore be written
 * before the frame exists.
 */
#include "app/MXRecentFileList.h"

#include "Control/MXFileDialog.h"
#include "DocumentTestSupport.h"
#include "Platform/Profile.h"
#include "Platform/UserMessages.h"
#include "app/MXFrameLayout.h"

#include <QAction>
#include <QMenu>

namespace {

using Paths = std::vector<std::string>;

TEST(MXRecentFileList, AddsOnTopMovesRepeatsKeepsFourAndReloads)
{
    CTestProfile profile;
    CMXRecentFileList list;
    // The empty path is ignored. The five others exceed the limit of four, so the oldest,
    // "/m/a.zrm", falls off the end.
    for (const char* path : {"/m/a.zrm", "/m/b.zrm", "", "/m/c.zrm", "/m/d.zrm", "/m/e.zrm"})
        list.Add(path);
    EXPECT_EQ(list.Paths(), (Paths{"/m/e.zrm", "/m/d.zrm", "/m/c.zrm", "/m/b.zrm"}));
    // A repeated path moves up; one that differs only in case is another file.
    list.Add("/m/c.zrm");
    list.Add("/m/C.zrm");
    EXPECT_EQ(list.Paths(), (Paths{"/m/C.zrm", "/m/c.zrm", "/m/e.zrm", "/m/d.zrm"}));
    EXPECT_EQ(MXProfile::GetProfileString("Recent File List", "File1"), "/m/C.zrm");
    EXPECT_EQ(MXProfile::GetProfileString("Recent File List", "File4"), "/m/d.zrm");

    // Returns whether the path was in the list. Case counts here as well, so "/m/E.zrm" finds
    // nothing.
    EXPECT_TRUE(list.Remove("/m/e.zrm"));
    EXPECT_FALSE(list.Remove("/m/E.zrm"));
    // Three paths remain, so the fourth value must be deleted. If it stayed, a reload would bring
    // back "/m/d.zrm" a second time.
    EXPECT_FALSE(MXProfile::HasProfileValue("Recent File List", "File4"));
    CMXRecentFileList reloaded;
    reloaded.ReadList();
    EXPECT_EQ(reloaded.Paths(), (Paths{"/m/C.zrm", "/m/c.zrm", "/m/d.zrm"}));
}

// Maps a.kvs (one point) and b.kvs (two points) and a main frame over them.
class RecentFileMenu : public DocumentTest
{
protected:
    // EXPECT is used because GoogleTest's ASSERT macros return from the function, which a
    // constructor does not allow.
    RecentFileMenu()
    {
        EXPECT_TRUE(WriteSeedFile({MakeRoads(m_dir / "a.kvs", {{1, 1}})}));
        EXPECT_TRUE(WriteSeedFile({MakeRoads(m_dir / "b.kvs", {{2, 2}, {3, 3}})}));
    }
    // The profile's list, as a frame made now reads it.
    static void StoreList(const Paths& paths)
    {
        // Values are numbered from 1, so the first path goes to "File1", the top of the list.
        for (std::size_t i = 0; i < paths.size(); ++i)
            MXProfile::WriteProfileString("Recent File List", "File" + std::to_string(i + 1), paths[i]);
    }
    bool Open(CMainFrame& frame, const std::string& name)
    {
        frame.m_nOpenMode = 2;
        return frame.OpenDocumentFile(Path(name));
    }
    static std::string ActivePath(CMainFrame& frame)
    {
        CKartoviaDoc* document = frame.GetOpenDocument();
        // Without an open document or an active map the result is an empty string, so a test can
        // compare paths without checking for null first.
        CMXVectorEngine* active = document ? document->GetActiveVectorEngine() : nullptr;
        return active ? active->m_pszFilePath : std::string();
    }
    // The shown recent entries of every menu that holds them: text, and "-" when grayed.
    static std::vector<QStringList> Entries(const CMainFrame& frame)
    {
        std::vector<QStringList> menus;
        // Starts from the first recent entry's action and asks Qt which objects hold it, so the
        // menus need not be known by name.
        for (QObject* owner : frame.CommandAction(MX_ID_FILE_MRU)->associatedObjects()) {
            auto* menu = qobject_cast<QMenu*>(owner);
            if (!menu)
                continue;
            QStringList entries;
            const QList<QAction*> actions = menu->actions();
            // Begins at the first recent entry and stops at the first action outside the id range.
            // Object names carry the ids as text, and toInt gives 0 for a name that is not a
            // number.
            for (qsizetype i = actions.indexOf(frame.CommandAction(MX_ID_FILE_MRU)); i < actions.size(); ++i) {
                const int id = actions[i]->objectName().toInt();
                if (id < MX_ID_FILE_MRU || id > MX_ID_FILE_MRU_LAST)
                    break;
                // Hidden entries are skipped but do not end the walk.
                if (actions[i]->isVisible())
                    entries << (actions[i]->isEnabled() ? "" : "-") + actions[i]->text();
            }
            menus.push_back(entries);
        }
        return menus;
    }
};

TEST_F(RecentFileMenu, BothFileMenusListTheEntriesOrTheGrayedPlaceholder)
{
    {
        CMainFrame frame;
        // With nothing stored, the two menus show one disabled entry each, which Entries marks
        // with a leading dash.
        EXPECT_EQ(Entries(frame), std::vector<QStringList>(2, {"-Recent(&U)"}));
    }
    StoreList({"/maps/a&b.zrm", "/maps/c.zrm"});
    CMainFrame frame;
    frame.show();
    // In Qt menu text a single "&" marks the access key, as in "&1", so the one in the file name
    // is doubled to be shown as itself.
    const std::vector<QStringList> stored(2, {"&1 /maps/a&&b.zrm", "&2 /maps/c.zrm"});
    EXPECT_EQ(Entries(frame), stored);
    // A child frame switches the current menu to MX_IDR_KARTOVIATYPE, and the entries must read
    // the same after the switch.
    frame.CreateChildFrame();
    EXPECT_EQ(frame.CurrentMenuId(), MX_IDR_KARTOVIATYPE);
    EXPECT_EQ(Entries(frame), stored);
}

TEST_F(RecentFileMenu, OpenSaveAsAndActivationPutThePathOnTop)
{
    CMainFrame frame;
    ASSERT_TRUE(Open(frame, "a.kvs"));
    ASSERT_TRUE(Open(frame, "b.kvs"));
    EXPECT_EQ(frame.RecentFileList().Paths(), (Paths{Path("b.kvs"), Path("a.kvs")}));
    // A failed open adds nothing.
    EXPECT_FALSE(Open(frame, "gone.kvs"));
    EXPECT_EQ(frame.RecentFileList().GetSize(), 2);

    // Opening a.kvs again moves it above b.kvs, so saving under a new name leaves c, a, b: the new
    // path is added and the old one stays.
    ASSERT_TRUE(Open(frame, "a.kvs"));
    CMXScriptedFileChooser chooser;
    chooser.PushPath(Path("c.kvs"));
    frame.GetOpenDocument()->OnFileSaveAs();
    EXPECT_EQ(frame.RecentFileList().Paths(), (Paths{Path("c.kvs"), Path("a.kvs"), Path("b.kvs")}));

    CMXVectorEngine* active = frame.GetOpenDocument()->GetActiveVectorEngine();
    // The path is changed directly on the map so that the message below has something new to
    // report. The document's path and the top entry must both follow it.
    active->m_pszFilePath = Path("d.kvs");
    frame.HandleUserMessage(UWM_MX_DATA_SET_ACTIVATED, reinterpret_cast<std::uintptr_t>(active), 0);
    EXPECT_EQ(frame.GetOpenDocument()->GetPathName(), Path("d.kvs"));
    EXPECT_EQ(frame.RecentFileList()[0], Path("d.kvs"));
    EXPECT_EQ(Entries(frame).front().front(), QString::fromStdString("&1 " + Path("d.kvs")));
}

// A map named relative to the current folder is kept by its whole path: the document,
// the map, the profile's last file and the Recent list name it from any folder later.
TEST_F(RecentFileMenu, AMapOpenedByARelativeNameKeepsItsWholePath)
{
    // The current folder belongs to the whole process, so it is saved here and restored before the
    // first ASSERT, which could leave the test early. The restore also means the paths are
    // compared from another folder than the one the map was opened in.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::create_directories(m_dir / "sub");
    std::filesystem::current_path(m_dir / "sub");
    CMainFrame frame;
    frame.m_nOpenMode = 2;
    const bool bOpened = frame.OpenDocumentFile("../a.kvs");
    std::filesystem::current_path(before);
    ASSERT_TRUE(bOpened);
    EXPECT_EQ(frame.GetOpenDocument()->GetPathName(), Path("a.kvs"));
    EXPECT_EQ(ActivePath(frame), Path("a.kvs"));
    EXPECT_EQ(frame.RecentFileList().Paths(), Paths{Path("a.kvs")});
    EXPECT_EQ(MXProfile::GetProfileString("Application", "RecentFile"), Path("a.kvs"));
}

TEST_F(RecentFileMenu, ChoosingAnEntryOpensItsFile)
{
    StoreList({Path("b.kvs"), Path("a.kvs")});
    CMainFrame frame;
    frame.show();
    // The second entry is a.kvs. Opening it moves it to the top and pushes b.kvs down, so the same
    // command further below opens b.kvs.
    frame.CommandAction(MX_ID_FILE_MRU + 1)->trigger();
    EXPECT_EQ(ActivePath(frame), Path("a.kvs"));
    // The seed files hold one and two points, so the count shows that the contents were loaded and
    // not just the path.
    EXPECT_EQ(frame.GetOpenDocument()->GetActiveVectorEngine()->GetEntityCount(), 1);
    EXPECT_EQ(frame.RecentFileList().Paths(), (Paths{Path("a.kvs"), Path("b.kvs")}));

    // From the open map's menu: the map is closed and the other one opened.
    frame.CommandAction(MX_ID_FILE_MRU + 1)->trigger();
    EXPECT_EQ(ActivePath(frame), Path("b.kvs"));
    EXPECT_EQ(frame.GetOpenDocument()->GetActiveVectorEngine()->GetEntityCount(), 2);
    EXPECT_EQ(frame.ChildFrameCount(), 1);
    // Neither map was changed, so closing the first one raises no question.
    EXPECT_TRUE(m_prompts.Shown().empty());
}

TEST_F(RecentFileMenu, TheOpenMapsEntryDoesNothingAndAKeptMapStaysOpen)
{
    StoreList({Path("b.kvs")});
    CMainFrame frame;
    frame.show();
    ASSERT_TRUE(Open(frame, "a.kvs"));
    CKartoviaDoc* document = frame.GetOpenDocument();
    // Marked as changed so that any attempt to close the map would ask. The empty prompt list
    // below therefore shows that no close was tried.
    document->GetActiveVectorEngine()->m_bModified = 1;
    // The open map's own entry: no close question, the same document.
    frame.CommandAction(MX_ID_FILE_MRU)->trigger();
    EXPECT_TRUE(m_prompts.Shown().empty());
    EXPECT_EQ(frame.GetOpenDocument(), document);

    // Another entry, and the operator cancels the close question once.
    m_prompts.Push(MXPromptAnswer::Cancel);
    // Opening a.kvs put it above the stored b.kvs, so this id now means b.kvs. Cancelling keeps
    // the document, the map and the order of the list.
    frame.CommandAction(MX_ID_FILE_MRU + 1)->trigger();
    EXPECT_EQ(m_prompts.Shown().size(), 1u);
    EXPECT_EQ(frame.GetOpenDocument(), document);
    EXPECT_EQ(ActivePath(frame), Path("a.kvs"));
    EXPECT_EQ(frame.RecentFileList().Paths(), (Paths{Path("a.kvs"), Path("b.kvs")}));
}

TEST_F(RecentFileMenu, AMissingFileIsReportedAndLeavesTheList)
{
    StoreList({Path("gone.kvs"), Path("a.kvs")});
    CMainFrame frame;
    frame.show();
    // With a changed map open: the missing file is said first, and the map stays
    // open, changed and unsaved; nothing asks about closing it.
    ASSERT_TRUE(Open(frame, "b.kvs"));
    CKartoviaDoc* document = frame.GetOpenDocument();
    CMXVectorEngine* active = document->GetActiveVectorEngine();
    // Adds a third point in memory while the file keeps two. The counts at the end, 3 in the open
    // map and 2 on disk, show that the change was neither lost nor saved.
    active->AddEntity(MakePoint(active->FindSystemLayerByName("A")->m_nLayerId, 9, 9));
    active->m_bModified = 1;
    // Checked first because the next command relies on it: with b.kvs on top, the missing file is
    // the second entry.
    ASSERT_EQ(frame.RecentFileList().Paths(), (Paths{Path("b.kvs"), Path("gone.kvs"), Path("a.kvs")}));
    frame.CommandAction(MX_ID_FILE_MRU + 1)->trigger();
    const std::string said = Path("gone.kvs") + "\n파일이 없습니다. 최근 파일 목록에서 지웁니다.";
    EXPECT_EQ(m_prompts.ShownTexts(), Paths{said});
    EXPECT_EQ(frame.GetOpenDocument(), document);
    EXPECT_EQ(ActivePath(frame), Path("b.kvs"));
    EXPECT_TRUE(document->IsModified());
    EXPECT_EQ(active->GetEntityCount(), 3);
    EXPECT_EQ(frame.ChildFrameCount(), 1);
    EXPECT_EQ(frame.RecentFileList().Paths(), (Paths{Path("b.kvs"), Path("a.kvs")}));
    CMXRecentFileList stored;
    // A second list read from the profile shows that the removal was stored and not just made in
    // the frame's own list.
    stored.ReadList();
    EXPECT_EQ(stored.Paths(), (Paths{Path("b.kvs"), Path("a.kvs")}));
    CMXMapFileSet onDisk;
    ASSERT_EQ(onDisk.OpenSeedWithReferences(Path("b.kvs"), nullptr, true), MX_RESULT_SUCCESS);
    EXPECT_EQ(onDisk.GetActive()->GetEntityCount(), 2);
}

} // namespace
