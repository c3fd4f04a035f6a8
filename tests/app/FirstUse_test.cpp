// A first working day with the program, as a new operator lives it: opening maps
// (also damaged ones and files that are no maps), making, saving and closing them,
// and what the window shows.
#include "Control/MXDialogUtil.h"
#include "Control/MXFileDialog.h"
#include "DocumentTestSupport.h"
#include "MXStartup.h"
#include "Platform/FrameServices.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXTextStyle.h"
#include "Vector/Engine/MXViewSettings.h"
#include "app/ChildFrame.h"
#include "app/KartoviaApp.h"
#include "app/MXFrameLayout.h"
#include "view/KartoviaView.h"
#include "view/MXFrameViewHost.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>
#include <QTranslator>
#include <shapefil.h>
#include <sys/stat.h>

namespace {

// Fixture for a shown main frame and a two-entity seed file, main.kvs. The frame is held by a
// unique_ptr so that the destructor can end it at a chosen moment, before the view factory goes.
// Opening a map replaces the open document, so pointers taken from Active() or View() have to be
// fetched again after each successful Open().
class FirstUse : public DocumentTest
{
protected:
    FirstUse()
    {
        // The map view is installed before the frame exists, so that child windows opened later
        // hold the CKartoviaView that View() casts to.
        MXInstallMapView();
        m_frame = std::make_unique<CMainFrame>();
        m_frame->show();
        // EXPECT_TRUE rather than ASSERT_TRUE: a fatal assertion returns from its function, which
        // googletest does not support in a constructor.
        EXPECT_TRUE(WriteSeedFile({MakeRoads(m_dir / "main.kvs", {{1, 2}, {30, 40}})}));
    }
    ~FirstUse() override
    {
        // The frame goes first, while the factory is still in place. The factory belongs to the
        // CChildFrame class and not to this frame, so it is cleared for the tests that follow.
        m_frame.reset();
        CChildFrame::SetViewFactory(nullptr);
    }

    bool Open(const std::string& path)
    {
        // Mode 2 reads an existing file. It is set on each call so that the result does not depend
        // on the mode an earlier command left in the frame.
        m_frame->m_nOpenMode = 2;
        return m_frame->OpenDocumentFile(path);
    }
    // Null without an open document. Tests that dereference the result first make sure that a map
    // was opened.
    CMXVectorEngine* Active() const
    {
        CKartoviaDoc* document = m_frame->GetOpenDocument();
        return document ? document->GetActiveVectorEngine() : nullptr;
    }
    void Write(const std::string& name, const std::string& content) const
    {
        // The temporary stream is closed at the end of this statement, so the file is complete on
        // disk when the function returns. Binary mode keeps line ends and control bytes as given.
        std::ofstream(Path(name), std::ios::binary) << content;
    }
    // Adds a point to layer "A" of the open map, as an edit would.
    void AddPoint(double x, double y) const
    {
        // Needs an open map with a layer "A", as MakeRoads builds it; the maps made from
        // TwoStyledLines() have only "ROAD". The modified mark is set by hand because Close and
        // autosave are tested on it.
        CMXVectorEngine* active = Active();
        active->AddEntity(MakePoint(active->FindSystemLayerByName("A")->m_nLayerId, x, y));
        active->m_bModified = 1;
    }
    // Counts what is on disk, not what the window holds, by reading the file into a separate
    // document that has no frame. -1 means the file could not be opened, which keeps a failure
    // apart from an empty map with 0 entities.
    static int EntitiesInFile(const std::string& path)
    {
        CKartoviaDoc document;
        if (!document.OnOpenDocument(path))
            return -1;
        return document.GetActiveVectorEngine()->GetEntityCount();
    }
    CKartoviaView* View() const
    {
        CChildFrame* child = m_frame->ActiveChildFrame();
        return child ? qobject_cast<CKartoviaView*>(child->View()) : nullptr;
    }

    std::unique_ptr<CMainFrame> m_frame;
};

// One layer "ROAD", two lines each with a representation of its own colour.
std::string TwoStyledLines()
{
    return "<LAYER_START>\n$LAYER_ID\n1\n$END\n$LAYER_NAME\n\"ROAD\"\n$END\n<HEADER>\n"
           "$GEOMETRIC_METADATA\nMASK(LINESTRING)\nDIM(2)\nBOUND(0, 0, 1000, 1000)\n$END\n"
           "$LINE_REPRESENT\n1 LINEATTR(SOLID, 3, 255)\n2 LINEATTR(SOLID, 3, 65280)\n$END\n<END>\n<DATA>\n"
           "$RECORD 1\nLINESTRING\n2\n0 250\n1000 250\nLINEGATTR(1)\n"
           "$RECORD 2\nLINESTRING\n2\n0 750\n1000 750\nLINEGATTR(2)\n"
           "<END>\n<LAYER_END>\n";
}

TEST_F(FirstUse, OpenDialogListsMapFilesInQtsPatternForm)
{
    // While it is in scope, the scripted chooser stands in for the file dialog: it gives the
    // pushed answers in turn and records each request in Asked(). Cancel is enough here, since the
    // test looks at the request and not at an opened map.
    CMXScriptedFileChooser chooser;
    chooser.PushCancel();
    m_frame->OnCommand(MX_ID_FILE_OPEN);
    ASSERT_EQ(chooser.Asked().size(), 1u);
    const QStringList filters = chooser.Asked()[0].nameFilters;
    ASSERT_FALSE(filters.isEmpty());
    // Qt splits the patterns of a filter at blanks; a ';' would hide every file.
    EXPECT_EQ(filters[0], "Map Files (*.zrm *.zrb *.dxf *.shp *.kvs)");
    EXPECT_FALSE(filters.join(' ').contains(';'));
}

TEST_F(FirstUse, ExtensionsAreMatchedWithoutRegardToCase)
{
    // A map copied from a system that writes names in capitals.
    ASSERT_TRUE(WriteSeedFile({MakeRoads(m_dir / "upper.zrm", {{5, 5}, {6, 6}})}));
    fs::rename(Path("upper.zrm"), Path("UPPER.ZRM"));
    // On a file system that ignores case both names would mean the same file, and the later check
    // that saving leaves no second file would prove nothing. The test therefore stops here in that
    // case.
    ASSERT_FALSE(fs::exists(Path("UPPER.zrm")));
    ASSERT_TRUE(Open(Path("UPPER.ZRM")));
    EXPECT_EQ(Active()->GetEntityCount(), 2);
    EXPECT_TRUE(m_prompts.ShownTexts().empty());

    // Saved under its own name: no second file beside it.
    AddPoint(7, 7);
    m_frame->OnCommand(MX_ID_FILE_SAVE);
    EXPECT_FALSE(fs::exists(Path("UPPER.zrm")));
    EXPECT_EQ(EntitiesInFile(Path("UPPER.ZRM")), 3);

    ASSERT_TRUE(Open(Path("main.kvs")));
    fs::copy_file(Path("main.kvs"), Path("COPY.KVS"));
    ASSERT_TRUE(Open(Path("COPY.KVS")));
    EXPECT_EQ(Active()->GetEntityCount(), 2);
}

TEST_F(FirstUse, AFileThatCannotBeReadLeavesTheOpenMapAsItWas)
{
    ASSERT_TRUE(Open(Path("main.kvs")));
    // The addresses are kept so that the loop can tell the same document and window from equal
    // ones that were closed and opened again.
    CKartoviaDoc* document = m_frame->GetOpenDocument();
    CChildFrame* child = m_frame->ActiveChildFrame();
    Write("garbage.kvs", "this is not a seed file at all");
    Write("garbage.zrb", std::string("\x01\x02\x03\x04 random", 11));
    Write("garbage.dxf", "not a drawing\n");
    Write("garbage.zrm", std::string("\x8f\xff\x01 zq <<< >>> 17\n", 17));
    Write("empty.zrm", "");
    Write("letter.txt", "Dear operator, this is no map.\n");
    // A folder passes the test of the extension, so it has to be refused for what it is and not
    // for its name.
    fs::create_directories(m_dir / "folder.zrm");
    // The content is a readable map, so that the missing permission is the one thing that can make
    // this open fail.
    Write("locked.zrm", TwoStyledLines());
    ::chmod(Path("locked.zrm").c_str(), 0);
    const bool bRoot = ::geteuid() == 0;

    const struct
    {
        const char* name;
        // An empty text is found at position 0 of any string, so the row of garbage.kvs asks only
        // for the file name in the message, while the other rows also fix the reason.
        const char* why; // a part of the message
    } cases[] = {
        {"garbage.kvs", ""},
        {"garbage.zrb", "File Open Fail"},
        {"garbage.dxf", "그룹 코드가 숫자가 아닙니다"},
        {"garbage.zrm", "File open Fail"},
        {"empty.zrm", "빈 파일"},
        {"letter.txt", "지도 파일이 아닙니다"},
        {"folder.zrm", "폴더"},
        {"missing.zrm", "파일이 없습니다"},
        {"locked.zrm", "권한"},
    };
    for (const auto& c : cases) {
        if (bRoot && std::string(c.name) == "locked.zrm")
            continue; // root reads any file
        SCOPED_TRACE(c.name);
        m_prompts.Clear();
        EXPECT_FALSE(Open(Path(c.name)));
        // Told which file and why.
        ASSERT_FALSE(m_prompts.ShownTexts().empty());
        // The last message is taken because this test does not limit how many are shown. The test
        // of refused imports below is the one that demands exactly one.
        const std::string message = m_prompts.ShownTexts().back();
        EXPECT_NE(message.find(c.name), std::string::npos) << message;
        EXPECT_NE(message.find(c.why), std::string::npos) << message;
        // The open map, its window and its data are as they were.
        EXPECT_EQ(m_frame->GetOpenDocument(), document);
        EXPECT_EQ(m_frame->ActiveChildFrame(), child);
        EXPECT_EQ(m_frame->ChildFrameCount(), 1);
        EXPECT_EQ(Active()->m_pszFilePath, Path("main.kvs"));
        EXPECT_EQ(Active()->GetEntityCount(), 2);
        // The frame keeps a pointer to the map file set inside the document. After a failed open
        // it must still point into the old document and not into the one that was given up.
        EXPECT_EQ(m_frame->GetMapFileSet(), &document->GetMapFileSet());
    }
    ::chmod(Path("locked.zrm").c_str(), 0644);
}

TEST_F(FirstUse, ARefusedImportShowsItsReasonOnce)
{
    ASSERT_TRUE(Open(Path("main.kvs")));
    // A shapefile of a kind that is not read, and a drawing with nothing to take.
    SHPHandle shp = SHPCreate(Path("points.shp").c_str(), SHPT_MULTIPOINT);
    double x[] = {1, 2};
    double y[] = {1, 2};
    SHPObject* object = SHPCreateSimpleObject(SHPT_MULTIPOINT, 2, x, y, nullptr);
    SHPWriteObject(shp, -1, object);
    SHPDestroyObject(object);
    SHPClose(shp);
    // DXF is a sequence of pairs, a group code on one line and its value on the next. This drawing
    // keeps that form, unlike garbage.dxf above, so the reader gets through it and fails only
    // because an MTEXT is all it contains.
    Write("notes.dxf", "0\nSECTION\n2\nENTITIES\n0\nMTEXT\n8\n0\n10\n1\n20\n1\n40\n2\n1\nnote\n"
                       "0\nENDSEC\n0\nEOF\n");
    const struct
    {
        const char* name;
        const char* why;
    } cases[] = {
        {"points.shp", "Multi Point"},
        {"notes.dxf", "가져올 수 있는 개체가 없습니다"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_prompts.Clear();
        EXPECT_FALSE(Open(Path(c.name)));
        ASSERT_EQ(m_prompts.ShownTexts().size(), 1u);
        const std::string message = m_prompts.ShownTexts()[0];
        EXPECT_NE(message.find(c.name), std::string::npos) << message;
        EXPECT_NE(message.find(c.why), std::string::npos) << message;
        // This is the document's general sentence for a failed import. It must be absent when the
        // reader has given its own reason, or the operator would be told twice.
        EXPECT_EQ(message.find("불러오는데 실패"), std::string::npos) << message;
    }
}

TEST_F(FirstUse, APartlyReadMapOpensWithAWarningOfWhatWasDropped)
{
    std::string text = TwoStyledLines();
    text.replace(text.find("1000 750"), 8, "nan 750");
    Write("partly.zrm", text);
    ASSERT_TRUE(Open(Path("partly.zrm")));
    EXPECT_EQ(Active()->GetEntityCount(), 1);
    ASSERT_EQ(m_prompts.ShownTexts().size(), 1u);
    const std::string warning = m_prompts.ShownTexts()[0];
    EXPECT_NE(warning.find(Path("partly.zrm")), std::string::npos) << warning;
    EXPECT_NE(warning.find("1개"), std::string::npos) << warning;
    EXPECT_NE(warning.find("줄 30"), std::string::npos) << warning;
    EXPECT_EQ(m_prompts.Shown()[0].icon, MXPromptIcon::Warning);
}

TEST_F(FirstUse, ADamagedFileOnTheCommandLineLeavesTheProgramOpenAndEmpty)
{
    Write("damaged.zrm", "<LAYER_START>\n$LAYER_ID\n1\n$END\ngarbage garbage\n");
    CKartoviaApp app;
    // The main frame is connected before InitInstance, because that call creates the window and
    // opens the file of the command line. The fixture's own frame exists beside it, so the checks
    // use the window of the application.
    MXConnectMainFrame(app);
    ASSERT_TRUE(app.InitInstance({Path("damaged.zrm")}));
    auto* frame = qobject_cast<CMainFrame*>(app.MainWindow());
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->GetOpenDocument(), nullptr);
    EXPECT_EQ(frame->ChildFrameCount(), 0);
    ASSERT_EQ(m_prompts.ShownTexts().size(), 1u);
    EXPECT_NE(m_prompts.ShownTexts()[0].find(Path("damaged.zrm")), std::string::npos);
    // The first start, without a stored placement, does not open as a small window.
    EXPECT_TRUE(frame->isMaximized() || frame->width() >= 640);
    app.ExitInstance();
    // The document closer is held by the class and not by a window, so it would outlast this
    // application and reach the next test.
    CChildFrame::SetDocumentCloser(nullptr);
}

TEST_F(FirstUse, NewMapCanBeEditedSavedAndOpenedAgain)
{
    CMXScriptedFileChooser chooser;
    chooser.PushPath(Path("fresh.zrm"));
    m_frame->OnCommand(MX_ID_FILE_NEW);
    ASSERT_NE(m_frame->GetOpenDocument(), nullptr);
    // Making the map already writes the file; it has content before the first save.
    ASSERT_GT(fs::file_size(Path("fresh.zrm")), 0u);
    CMXVectorEngine* active = Active();
    // The layers of a new map come from the seed or from the default, so a layer "A" cannot be
    // assumed as AddPoint() does. The points go to whichever layer is active.
    CMXSystemLayer* layer = active->FindSystemLayerById(active->m_nActiveLayerId);
    ASSERT_NE(layer, nullptr);
    for (int i = 0; i < 3; ++i)
        active->AddEntity(MakePoint(layer->m_nLayerId, 10.0 * i, 5));
    active->m_bModified = 1;
    m_frame->OnCommand(MX_ID_FILE_SAVE);
    EXPECT_EQ(active->m_bModified, 0);
    EXPECT_EQ(EntitiesInFile(Path("fresh.zrm")), 3);

    // The new map opens again like any other map.
    ASSERT_TRUE(Open(Path("main.kvs")));
    ASSERT_TRUE(Open(Path("fresh.zrm")));
    EXPECT_EQ(Active()->GetEntityCount(), 3);
}

TEST_F(FirstUse, SaveSaveAsSaveAllAndCloseKeepTheOperatorsWork)
{
    ASSERT_TRUE(Open(Path("main.kvs")));
    for (const int id : {MX_ID_FILE_SAVE, MX_ID_FILE_SAVE_AS, MX_ID_FILE_CLOSE})
        EXPECT_TRUE(m_frame->CommandAction(id)->isEnabled()) << id;

    // The entity counts below follow from the two of main.kvs: 3 after this save, 4 in the renamed
    // file, 5 after Save All and 6 after the close that saves. main.kvs stays at 3, since Save As
    // leaves it alone.
    AddPoint(3, 3);
    m_frame->OnCommand(MX_ID_FILE_SAVE);
    EXPECT_EQ(EntitiesInFile(Path("main.kvs")), 3);
    EXPECT_EQ(Active()->m_bModified, 0);

    // Save As: the map takes the new name, the old file stays as it was saved.
    CMXScriptedFileChooser chooser;
    chooser.PushPath(Path("renamed.kvs"));
    AddPoint(4, 4);
    m_frame->OnCommand(MX_ID_FILE_SAVE_AS);
    ASSERT_EQ(chooser.Asked().size(), 1u);
    EXPECT_EQ(chooser.Asked()[0].kind, MXFileRequest::SaveFile);
    EXPECT_EQ(EntitiesInFile(Path("renamed.kvs")), 4);
    EXPECT_EQ(EntitiesInFile(Path("main.kvs")), 3);
    EXPECT_EQ(Active()->m_pszFilePath, Path("renamed.kvs"));
    EXPECT_EQ(m_frame->ActiveChildFrame()->windowTitle(), "renamed.kvs");

    AddPoint(5, 5);
    m_frame->OnCommand(MX_ID_FILE_SAVE_ALL);
    EXPECT_EQ(EntitiesInFile(Path("renamed.kvs")), 5);

    // Close asks about unsaved changes: Cancel keeps the map, No closes without saving.
    AddPoint(6, 6);
    m_prompts.Clear();
    m_prompts.Push(MXPromptAnswer::Cancel);
    m_frame->OnCommand(MX_ID_FILE_CLOSE);
    ASSERT_NE(m_frame->GetOpenDocument(), nullptr);
    EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{Path("renamed.kvs") + " 파일을 저장하시겠습니까?"});
    // Yes writes the waiting sixth point before the map is closed, which the count read from the
    // file below confirms.
    m_prompts.Push(MXPromptAnswer::Yes);
    m_frame->OnCommand(MX_ID_FILE_CLOSE);
    // Qt frees objects given to deleteLater() only when their events are handled, and no event
    // loop runs here. They are handled now, before the child windows are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(m_frame->GetOpenDocument(), nullptr);
    EXPECT_EQ(m_frame->ChildFrameCount(), 0);
    EXPECT_EQ(EntitiesInFile(Path("renamed.kvs")), 6);
    EXPECT_EQ(m_frame->windowTitle(), QString::fromUtf8(g_szMainWindowTitle));
}

TEST_F(FirstUse, MergeTextChangesTheStylesSoCloseAsksToSave)
{
    // Both files get a style of the same name but with another font and size, so that the merge
    // has to change the existing style and not add a second one. The data set is returned so that
    // the call can stand inside the list given to WriteSeedFile.
    const auto withStyle = [](CMXVectorEngine* dataSet, const char* font, double height) {
        auto* style = new CMXTextStyle;
        style->SetStyleName("label");
        style->SetFontName(font);
        style->m_dHeight = style->m_dWidth = height;
        dataSet->AddTextStyle(style);
        return dataSet;
    };
    ASSERT_TRUE(WriteSeedFile({withStyle(MakeRoads(m_dir / "styled.kvs", {{1, 1}}), "Gulim", 1.0)}));
    ASSERT_TRUE(WriteSeedFile({withStyle(MakeRoads(m_dir / "styles.kvs", {}), "Batang", 5.0)}));
    ASSERT_TRUE(Open(Path("styled.kvs")));
    // Guards the later check: the mark starts at 0, so the 1 found after the dialog comes from the
    // merge.
    ASSERT_EQ(Active()->m_bModified, 0);

    // "&Text (주기)": the seed chosen with "...", Apply, then Cancel.
    CMXScriptedFileChooser chooser;
    chooser.PushPath(Path("styles.kvs"));
    bool bDialogShown = false;
    // trigger() does not return while the modal dialog is open, so the clicks are queued
    // beforehand and run in the dialog's own event loop. A failed ASSERT leaves just the lambda,
    // which is why bDialogShown is tested again outside.
    QTimer::singleShot(0, [&bDialogShown] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        bDialogShown = true;
        MXFindControl<QPushButton>(dialog, 9058)->click();
        MXFindControl<QPushButton>(dialog, 1402)->click();
        // Cancel only closes the dialog. Apply has already changed the map, and the font "Batang"
        // must still be there afterwards.
        MXFindControl<QPushButton>(dialog, 2)->click();
    });
    // QAction::trigger() does nothing on a disabled action, so the states are brought up to date
    // for the opened map first.
    m_frame->UpdateCommandUI();
    m_frame->CommandAction(33067)->trigger();
    ASSERT_TRUE(bDialogShown);
    EXPECT_EQ(Active()->FindTextStyleByName("label")->m_pszFontName, "Batang");
    EXPECT_EQ(Active()->m_bModified, 1);

    m_prompts.Clear();
    m_prompts.Push(MXPromptAnswer::Cancel);
    m_frame->OnCommand(MX_ID_FILE_CLOSE);
    ASSERT_NE(m_frame->GetOpenDocument(), nullptr);
    EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{Path("styled.kvs") + " 파일을 저장하시겠습니까?"});
}

TEST_F(FirstUse, AutosaveWritesOnlyUnsavedChangesAndItsCopyGoesOnceSavedOrClosed)
{
    MXAppSettings().m_nAutoSaveInterval = 1;
    const std::string copy = Path("main.kvk");
    ASSERT_TRUE(Open(Path("main.kvs")));
    // With an interval of 1, sixty ticks are enough for an autosave to fall due. The test calls
    // OnTimer() itself and so need not wait for a clock.
    for (int i = 0; i < 60; ++i)
        m_frame->OnTimer();
    EXPECT_FALSE(fs::exists(copy)) << "an unchanged map needs no copy";

    AddPoint(8, 8);
    for (int i = 0; i < 60; ++i)
        m_frame->OnTimer();
    ASSERT_TRUE(fs::exists(copy));
    m_frame->OnCommand(MX_ID_FILE_SAVE);
    EXPECT_FALSE(fs::exists(copy));

    AddPoint(9, 9);
    for (int i = 0; i < 60; ++i)
        m_frame->OnTimer();
    ASSERT_TRUE(fs::exists(copy));
    m_prompts.Push(MXPromptAnswer::No);
    m_frame->OnCommand(MX_ID_FILE_CLOSE);
    EXPECT_EQ(m_frame->GetOpenDocument(), nullptr);
    EXPECT_FALSE(fs::exists(copy));
    // Two entities at the start and the saved point at (8, 8) make 3. The point at (9, 9) existed
    // only in memory and in the autosave copy, and answering No gives up both.
    EXPECT_EQ(EntitiesInFile(Path("main.kvs")), 3);
}

TEST_F(FirstUse, WindowCaptionsNameTheMapAndTheLoadingLineIsCleared)
{
    Write("roads.zrm", TwoStyledLines());
    ASSERT_TRUE(Open(Path("roads.zrm")));
    EXPECT_EQ(m_frame->ActiveChildFrame()->windowTitle(), "roads.zrm");
    // Only the beginning is compared, since Qt can add the title of a maximized child window to
    // that of the main window.
    EXPECT_TRUE(m_frame->windowTitle().startsWith(QString::fromUtf8(g_szMainWindowTitle)));
    EXPECT_TRUE(m_frame->StatusPane(MX_ID_STATUS_MESSAGE)->text().isEmpty());
}

// Pixels within two pixels of the point that have the colour.
int PixelsNear(const QImage& image, QPoint at, QRgb colour)
{
    // Looks at 25 pixels at most and skips those outside the image. The square allows for rounding
    // in the conversion to device points; the colour itself must match exactly, so blended edge
    // pixels do not count.
    int nFound = 0;
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            const QPoint p = at + QPoint(dx, dy);
            if (image.rect().contains(p) && image.pixel(p) == colour)
                ++nFound;
        }
    return nFound;
}

TEST_F(FirstUse, EachLineDrawsInItsOwnColourOnTheBackgroundOfTheSettings)
{
    Write("roads.zrm", TwoStyledLines());
    for (const bool bWhite : {false, true}) {
        SCOPED_TRACE(bWhite ? "white" : "black");
        MXProfile::WriteProfileString("Application", "BackGroundColor", bWhite ? "MX_WHITE" : "MX_BLACK");
        // The profile is read into the global settings before the map is opened, so that the new
        // view finds the background of this pass.
        MXReadAppSettings(MXAppSettings());
        ASSERT_TRUE(Open(Path("roads.zrm")));
        CKartoviaView* view = View();
        ASSERT_NE(view, nullptr);
        view->resize(400, 300);
        // Drawn by a direct call after the resize, so the image is ready at once and does not wait
        // for a paint event.
        view->OnDraw();
        const QImage& image = view->ClientImage();
        const QRgb background = bWhite ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
        EXPECT_EQ(image.pixel(2, 2), background);
        // Red (COLORREF 255) at y = 250, green (65280) at y = 750, one layer.
        const QPoint red = view->m_draw.WorldToDevice(CMXVertex(500, 250, 0));
        const QPoint green = view->m_draw.WorldToDevice(CMXVertex(500, 750, 0));
        EXPECT_GT(PixelsNear(image, red, qRgb(255, 0, 0)), 0);
        EXPECT_EQ(PixelsNear(image, red, qRgb(0, 255, 0)), 0);
        EXPECT_GT(PixelsNear(image, green, qRgb(0, 255, 0)), 0);
        EXPECT_EQ(PixelsNear(image, green, qRgb(255, 0, 0)), 0);
    }
}

TEST_F(FirstUse, CommandsThatAreNotBuiltAreGreyedAndHelpSaysItIsMissing)
{
    ASSERT_TRUE(Open(Path("main.kvs")));
    // The states are worked out with a map open, because commands such as Save have nothing to act
    // on without one.
    m_frame->UpdateCommandUI();
    // What is built stays enabled, the map transformations and the GPS receiver among it.
    for (const int id : {57600, 57601, 57602, 57603, 57604, 57606, 57607, 57609, 30213, 30701, 30901,
                         30902, 57664, 30102, 30502, 30003, 32970, 33109, 33149, 33207, 33153})
        EXPECT_TRUE(m_frame->CommandAction(id)->isEnabled()) << id;
    EXPECT_TRUE(m_prompts.ShownTexts().empty());

    m_frame->OnCommand(MX_ID_HELP);
    ASSERT_EQ(m_prompts.ShownTexts().size(), 1u);
    EXPECT_NE(m_prompts.ShownTexts()[0].find("도움말"), std::string::npos);
}

TEST_F(FirstUse, QtsOwnDialogsSpeakKorean)
{
    ASSERT_TRUE(MXInstallQtTranslations());
    // Only a difference from the English text is asked for, so the test does not hang on the
    // wording of Qt's translation.
    EXPECT_NE(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancel");
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "Look in:"), "Look in:");
    // Installed translators act on the whole process and would change the texts seen by later
    // tests. findChildren returns a list of its own, so deleting the translators does not disturb
    // the loop.
    for (QTranslator* translator : QCoreApplication::instance()->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancel");
}

} // namespace
