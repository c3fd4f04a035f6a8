/*
 * Drives the file dialog without a real chooser: a test queues a path or a cancel in the scripted
 * chooser, runs DoModal, then reads both the dialog's results and the request recorded in Asked.
 * Replies are used in the order they were pushed, so they must be queued before the dialog runs.
 * The profile value RecentFile links one dialog to the next, since it supplies the starting folder
 * and may be rewritten by the choice. The filter tests need no dialog and call the conversion
 * functions directly.
 */
#include "Control/MXFileDialog.h"

#include "Control/MXBrowseButton.h"
#include "Control/MXDialogUtil.h"
#include "Platform/Profile.h"
#include "Platform/Prompt.h"
#include "UiTestSupport.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Gives an empty string when the value is absent, which the tests below rely on when nothing has
// been stored.
std::string RecentFile()
{
    return MXProfile::GetProfileString("Application", "RecentFile");
}

TEST(MXFileDialogFilter, ConvertsPipeSeparatedFiltersToNameFilters)
{
    struct Case
    {
        // The text is a row of description and pattern pairs split by pipes, and one or two pipes
        // may end it. A description with no pattern after it yields no filter, so "No patterns"
        // gives an empty list.
        const char* filter;
        QStringList expected;
    } cases[] = {
        {"Table File(*.tbl)|*.tbl|", {"Table File(*.tbl)"}},
        {"TBL Files(*.tbl)|*.tbl||", {"TBL Files(*.tbl)"}},
        {"All Files(*.*)|*.*|", {"All Files(*.*)"}},
        {"Map Files(*.zrm)|*.zrm|All Files(*.*)|*.*||", {"Map Files(*.zrm)", "All Files(*.*)"}},
        // Patterns missing from the description are appended in QFileDialog's form.
        {"Image Files|*.tif;*.tiff|", {"Image Files (*.tif *.tiff)"}},
        {"TIFF(*.tif)|*.tif;*.tiff|", {"TIFF(*.tif) (*.tif *.tiff)"}},
        {"Image(*.tif;*.tiff)|*.tif;*.tiff|", {"Image(*.tif *.tiff)"}},
        {"Map Files (*.zrm;*.zrb;*.dxf;*.shp)|*.zrm;*.zrb;*.dxf;*.shp|Mirox Files (*.kvs)|*.kvs||",
         {"Map Files (*.zrm *.zrb *.dxf *.shp)", "Mirox Files (*.kvs)"}},
        {"테이블 파일(*.tbl)|*.tbl|", {"테이블 파일(*.tbl)"}},
        {"", {}},
        {"No patterns", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MXConvertFileFilter(c.filter), c.expected) << c.filter;
}

// A save dialog gives the name the extension of the file type chosen; a typed
// extension of another type of the dialog is asked about, a dot inside a name is not.
TEST(MXFileDialogFilter, SaveNamesFollowTheChosenFileType)
{
    // The filters go through the conversion first, so the chosen type in the table must be spelled
    // in converted form: "Excel Files(*.xls *.xlsx)" with a space, not the semicolon of the source
    // text.
    const QStringList export_ = MXConvertFileFilter("ZRM Files(*.zrm)|*.zrm|DXF Files(*.dxf)|*.dxf|");
    const QStringList excel = MXConvertFileFilter("Excel Files(*.xls;*.xlsx)|*.xls;*.xlsx|All Files(*.*)|*.*|");
    const QStringList saveAs = MXConvertFileFilter("Map Files(*.zrm)|*.zrm|");
    struct Case
    {
        QStringList filters;
        const char* chosen; // empty: the chooser did not tell
        const char* typed;
        // The two-filter dialog is answered with Yes, No or Cancel, while the one-filter dialog is
        // answered with Ok or Cancel, so there the foreign extension cannot be kept.
        std::optional<MXPromptAnswer> answer; // the question's answer, when asked
        // No value means the save is called off. After No the typed name stands: "/m/a.zrm" stays
        // as it is although DXF was chosen.
        std::optional<QString> expected;
    } cases[] = {
        {export_, "DXF Files(*.dxf)", "/m/a", {}, "/m/a.dxf"},
        {export_, "ZRM Files(*.zrm)", "/m/a", {}, "/m/a.zrm"},
        {export_, "DXF Files(*.dxf)", "/m/a.DXF", {}, "/m/a.DXF"},
        {export_, "DXF Files(*.dxf)", "/m/sheet.v2", {}, "/m/sheet.v2.dxf"},
        {export_, "DXF Files(*.dxf)", "/m/a.zrm", MXPromptAnswer::Yes, "/m/a.dxf"},
        {export_, "DXF Files(*.dxf)", "/m/a.zrm", MXPromptAnswer::No, "/m/a.zrm"},
        {export_, "DXF Files(*.dxf)", "/m/a.zrm", MXPromptAnswer::Cancel, std::nullopt},
        {export_, "", "/m/a.dxf", {}, "/m/a.dxf"},
        {export_, "", "/m/a", {}, "/m/a.zrm"},
        {excel, "Excel Files(*.xls *.xlsx)", "/m/t.xlsx", {}, "/m/t.xlsx"},
        {excel, "All Files(*.*)", "/m/t", {}, "/m/t.xls"},
        {excel, "All Files(*.*)", "/m/t.txt", {}, "/m/t.txt"},
        {saveAs, "Map Files(*.zrm)", "/m/b.dxf", MXPromptAnswer::Ok, "/m/b.zrm"},
        {saveAs, "Map Files(*.zrm)", "/m/b.dxf", MXPromptAnswer::Cancel, std::nullopt},
    };
    for (const Case& c : cases) {
        // Made anew for each case, so the count of shown prompts below belongs to this case alone.
        CMXScriptedPrompts prompts;
        if (c.answer)
            prompts.Push(*c.answer);
        // The default matters when the chosen type names no real extension: under "All Files(*.*)"
        // the name "/m/t" becomes "/m/t.xls", while "/m/t.txt" already has an extension and is
        // kept.
        const QString defaultExtension = c.filters == excel ? "xls" : "zrm";
        EXPECT_EQ(MXSavePathForFilter(c.typed, c.filters, c.chosen, defaultExtension), c.expected) << c.typed;
        // Proves silence as well as questions: "/m/sheet.v2" must gain ".dxf" without asking,
        // because "v2" belongs to no file type.
        EXPECT_EQ(prompts.Shown().size(), c.answer ? 1u : 0u) << c.typed;
    }
}

// GoogleTest builds a new fixture for each test, so recorded requests and queued replies do not
// pass from one test to another. Cases looped inside one test do share both members, which is why
// such loops look at the last request.
class MXFileDialogTest : public ::testing::Test
{
protected:
    CTestProfile m_profile;
    CMXScriptedFileChooser m_chooser;
};

TEST_F(MXFileDialogTest, AsksWithTheCallersRequestAndRemembersTheChoice)
{
    // Only the folder part of this path is used: "/data/maps/old.zrm" makes the dialog start in
    // "/data/maps", while the proposed name still comes from the constructor.
    MXProfile::WriteProfileString("Application", "RecentFile", "/data/maps/old.zrm");
    m_chooser.PushPath("/data/maps/new/sheet.zrm");
    CMXFileDialog dialog(true, "zrm", "start.zrm", MX_OFN_HIDEREADONLY, "Map Files(*.zrm)|*.zrm||");
    ASSERT_EQ(dialog.DoModal(), MX_IDOK);

    ASSERT_EQ(m_chooser.Asked().size(), 1u);
    const MXFileRequest& asked = m_chooser.Asked().front();
    EXPECT_EQ(asked.kind, MXFileRequest::OpenFile);
    EXPECT_EQ(asked.initialFolder, "/data/maps");
    EXPECT_EQ(asked.fileName, "start.zrm");
    EXPECT_EQ(asked.defaultExtension, "zrm");
    EXPECT_EQ(asked.nameFilters, QStringList{"Map Files(*.zrm)"});
    // The dialog adds MX_OFN_EXPLORER to the flags the caller passed.
    EXPECT_EQ(asked.flags, MX_OFN_HIDEREADONLY | MX_OFN_EXPLORER);

    EXPECT_EQ(dialog.GetPathName(), "/data/maps/new/sheet.zrm");
    EXPECT_EQ(dialog.GetFileName(), "sheet.zrm");
    EXPECT_EQ(dialog.GetFileTitle(), "sheet");
    // The extension keeps its dot and the folder below keeps its closing slash, unlike the initial
    // folder in a request, which has none.
    EXPECT_EQ(dialog.GetFileExt(), ".zrm");
    EXPECT_EQ(dialog.GetFolder(), "/data/maps/new/");
    EXPECT_EQ(dialog.GetDrive(), "");
    EXPECT_EQ(RecentFile(), "/data/maps/new/sheet.zrm");

    // The next dialog opens where the last choice was made.
    m_chooser.PushCancel();
    // False as the first argument asks for a save dialog. The cancel queued above must leave the
    // remembered path from the first dialog in place.
    CMXFileDialog next(false, nullptr, nullptr, MX_OFN_HIDEREADONLY | MX_OFN_OVERWRITEPROMPT);
    EXPECT_EQ(next.DoModal(), MX_IDCANCEL);
    EXPECT_EQ(m_chooser.Asked().back().initialFolder, "/data/maps/new");
    EXPECT_EQ(m_chooser.Asked().back().kind, MXFileRequest::SaveFile);
    EXPECT_EQ(RecentFile(), "/data/maps/new/sheet.zrm");
}

TEST_F(MXFileDialogTest, RecentFileRule)
{
    struct Case
    {
        const char* name;
        const char* recent;     // nullptr: no value
        const char* initialDir; // nullptr: SetInitialDir not called
        // Passed to SetInitialDir, so it has no effect in the rows where initialDir is nullptr.
        bool remember;
        const char* expectedFolder;
        // The choice is stored when the caller set no folder, or when the caller's folder equals
        // the recent file's folder and remember is true. With "/maps/a.zrm" stored, "/maps" with
        // true is written, but "/tables" with true is not.
        bool written;
    } cases[] = {
        {"first run", nullptr, nullptr, true, "", true},
        {"recent file without separator", "sheet.zrm", nullptr, true, "", true},
        {"recent file in a folder", "/maps/a.zrm", nullptr, true, "/maps", true},
        {"caller's own folder", "/maps/a.zrm", "/tables", true, "/tables", false},
        {"caller's folder, not remembered", "/maps/a.zrm", "/tables", false, "/tables", false},
        {"recent folder, not remembered", "/maps/a.zrm", "/maps", false, "/maps", false},
        {"recent folder set by the caller", "/maps/a.zrm", "/maps", true, "/maps", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Earlier cases may have stored "/chosen/b.tbl". Removing it lets a case with a nullptr
        // recent value start with no value, wherever it stands in the table.
        MXProfile::RemoveProfileValue("Application", "RecentFile");
        if (c.recent)
            MXProfile::WriteProfileString("Application", "RecentFile", c.recent);
        m_chooser.PushPath("/chosen/b.tbl");
        CMXFileDialog dialog(true, nullptr, nullptr, MX_OFN_HIDEREADONLY, "Table File(*.tbl)|*.tbl|");
        if (c.initialDir)
            dialog.SetInitialDir(c.initialDir, c.remember);
        ASSERT_EQ(dialog.DoModal(), MX_IDOK);
        EXPECT_EQ(m_chooser.Asked().back().initialFolder, c.expectedFolder);
        EXPECT_EQ(RecentFile(), c.written ? "/chosen/b.tbl" : (c.recent ? c.recent : ""));
    }
}

TEST_F(MXFileDialogTest, DefaultDialogNeverWritesRecentFile)
{
    m_chooser.PushPath("/chosen/b.tbl");
    // Built without arguments, the dialog opens a file but leaves the profile alone, even though
    // no initial folder was set. Passing the arguments explicitly, as in the cases above, is what
    // brings in the remembering.
    CMXFileDialog dialog;
    ASSERT_EQ(dialog.DoModal(), MX_IDOK);
    EXPECT_EQ(m_chooser.Asked().back().initialFolder, "");
    EXPECT_EQ(m_chooser.Asked().back().kind, MXFileRequest::OpenFile);
    EXPECT_EQ(dialog.GetPathName(), "/chosen/b.tbl");
    EXPECT_FALSE(MXProfile::HasProfileValue("Application", "RecentFile"));
}

TEST_F(MXFileDialogTest, CancelLeavesProfileAndResultsUntouched)
{
    MXProfile::WriteProfileString("Application", "RecentFile", "/maps/a.zrm");
    m_chooser.PushCancel();
    CMXFileDialog dialog(true);
    EXPECT_EQ(dialog.DoModal(), MX_IDCANCEL);
    EXPECT_EQ(RecentFile(), "/maps/a.zrm");
    // Position 0 means there is nothing to walk, so a loop over the selection ends at once after a
    // cancel.
    EXPECT_EQ(dialog.GetStartPosition(), 0u);
}

TEST_F(MXFileDialogTest, WalksAMultiSelection)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> chosen;
        // With several files GetPathName gives their common folder, and with a single file the
        // file itself, even though multi-selection was allowed.
        std::string pathName;
        std::vector<std::string> walked;
    } cases[] = {
        {"two files", {"/maps/a.zrm", "/maps/b.zrm"}, "/maps", {"/maps/a.zrm", "/maps/b.zrm"}},
        {"one file", {"/maps/a.zrm"}, "/maps/a.zrm", {"/maps/a.zrm"}},
        {"root folder", {"/a.zrm", "/b.zrm", "/c.zrm"}, "/", {"/a.zrm", "/b.zrm", "/c.zrm"}},
        {"Korean names", {"/도엽/가.zrm", "/도엽/나.zrm"}, "/도엽", {"/도엽/가.zrm", "/도엽/나.zrm"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_chooser.PushPaths(c.chosen);
        CMXFileDialog dialog(true, nullptr, nullptr, MX_OFN_ALLOWMULTISELECT | MX_OFN_HIDEREADONLY,
                             "All Files(*.*)|*.*|");
        ASSERT_EQ(dialog.DoModal(), MX_IDOK);
        EXPECT_EQ(dialog.GetPathName(), c.pathName);
        // A multi-selection stores its folder, so the next dialog opens in the parent.
        EXPECT_EQ(RecentFile(), c.pathName);
        std::vector<std::string> walked;
        // GetNextPathName takes the position by reference and moves it on, reaching 0 after the
        // last file; the loop has no other step.
        for (MXSelectionPosition pos = dialog.GetStartPosition(); pos != 0;)
            walked.push_back(dialog.GetNextPathName(pos));
        EXPECT_EQ(walked, c.walked);
    }
}

TEST_F(MXFileDialogTest, CutsALongPresetFileName)
{
    const std::string ascii(300, 'a');
    // 87 Korean syllables of three bytes each: a cut at byte 259 would split the 87th.
    std::string korean;
    for (int i = 0; i < 87; ++i)
        korean += "가";
    // One cancel for each of the two dialogs below. The test needs just the request, which is
    // recorded even when the answer is a cancel.
    m_chooser.PushCancel();
    m_chooser.PushCancel();
    CMXFileDialog(true, nullptr, ascii.c_str()).DoModal();
    CMXFileDialog(true, nullptr, korean.c_str()).DoModal();
    EXPECT_EQ(m_chooser.Asked()[0].fileName.toStdString(), std::string(259, 'a'));
    // 86 whole syllables take 258 bytes and the 87th would end at byte 261, past the limit of 259,
    // so it is dropped entirely and the text stays valid UTF-8.
    EXPECT_EQ(m_chooser.Asked()[1].fileName.toStdString(), korean.substr(0, 258));
}

TEST_F(MXFileDialogTest, BrowseFolderAcceptsOnlyExistingFolders)
{
    QTemporaryDir folder;
    // The three replies serve the three BrowseFolder calls in order. An existing folder returns 1;
    // a missing folder and a cancel both return 2.
    m_chooser.PushPath(folder.path().toStdString());
    m_chooser.PushPath(folder.path().toStdString() + "/missing");
    m_chooser.PushCancel();
    CMXFileDialog dialog;
    EXPECT_EQ(dialog.BrowseFolder("폴더 선택", "/start"), 1);
    EXPECT_EQ(dialog.GetFolderPath(), folder.path().toStdString());
    EXPECT_EQ(m_chooser.Asked()[0].kind, MXFileRequest::ChooseFolder);
    EXPECT_EQ(m_chooser.Asked()[0].title, "폴더 선택");
    EXPECT_EQ(m_chooser.Asked()[0].initialFolder, "/start");
    EXPECT_EQ(dialog.BrowseFolder("폴더 선택"), 2);
    EXPECT_EQ(dialog.BrowseFolder("폴더 선택"), 2);
    // Picking a folder does not touch the remembered file.
    EXPECT_EQ(RecentFile(), "");
}

TEST_F(MXFileDialogTest, BrowseButtonFillsItsEdit)
{
    // The host is declared first so that it is destroyed last. The edit and the button then leave
    // their parent before it goes, and the parent does not try to delete objects that live on the
    // stack.
    QWidget host;
    QLineEdit edit(&host);
    CMXBrowseButton button(&host);
    button.SetEdit(&edit);
    host.show();

    m_chooser.PushPath("/tables/code.tbl");
    // The click runs the whole dialog before it returns, so the path can be read from the edit on
    // the next line.
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(edit.text(), "/tables/code.tbl");
    EXPECT_EQ(m_chooser.Asked().back().nameFilters, QStringList{"All Files(*.*)"});
    EXPECT_FALSE(button.isDown());

    // A cancelled dialog must keep the path already in the edit.
    m_chooser.PushCancel();
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(edit.text(), "/tables/code.tbl");
}

} // namespace
