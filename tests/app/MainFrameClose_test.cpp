#include "CommandWindowLines.h"
#include "Control/MXFileDialog.h"
#include "Control/MXProgressDlg.h"
#include "Database/MXDBEngine.h"
#include "Database/MXOdbcStore.h"
#include "DocumentTestSupport.h"
#include "MXStartup.h"
#include "Platform/MXPathUtil.h"
#include "Vector/Data/MXSymbol.h"
#include "Vector/Data/MXSymbolEntity.h"
#include "Vector/Data/MXTextStyle.h"
#include "Vector/Engine/MXFormatHandlers.h"
#include "app/ChildFrame.h"
#include "app/KartoviaApp.h"
#include "app/MXFrameLayout.h"
#include "app/XTPActiveLayerToolBar.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <sys/stat.h>

namespace {

class MainFrameClose : public DocumentTest
{
protected:
    MainFrameClose()
    {
        m_frame.show();
        // The main map and the reference it names, two points and one point.
        EXPECT_TRUE(WriteSeedFile({MakeRoads(m_dir / "ref.kvs", {{7, 7}})}));
        EXPECT_TRUE(
            WriteSeedFile({MakeRoads(m_dir / "main.kvs", {{1, 2}, {30, 40}}), MakeRoads(m_dir / "ref.kvs", {{7, 7}})}));
    }

    // Opens main.kvs with its reference and changes both data sets.
    CKartoviaDoc& OpenChanged()
    {
        m_frame.m_nOpenMode = 2;
        EXPECT_TRUE(m_frame.OpenDocumentFile(Path("main.kvs")));
        CKartoviaDoc& document = *m_frame.GetOpenDocument();
        EXPECT_EQ(document.GetMapFileSet().GetCount(), 2);
        for (CMXVectorEngine* dataSet : document.GetMapFileSet().m_dataSets) {
            dataSet->AddEntity(MakePoint(dataSet->FindSystemLayerByName("A")->m_nLayerId, 50, 50));
            dataSet->m_bModified = 1;
        }
        return document;
    }
    CMXVectorEngine* DataSet(int nIndex) { return m_frame.GetOpenDocument()->GetMapFileSet().GetAt(nIndex); }
    static int EntitiesInFile(const std::string& path)
    {
        CMXMapFileSet set;
        if (set.OpenSeedWithReferences(path, nullptr, true) != MX_RESULT_SUCCESS)
            return -1;
        return set.GetActive()->GetEntityCount();
    }
    std::string Question(const std::string& name) { return Path(name) + " 파일을 저장하시겠습니까?"; }

    CMainFrame m_frame;
};

TEST_F(MainFrameClose, QuestionsOverEveryChangedDataSetStopAtCancel)
{
    OpenChanged();
    // Yes saves the main map; Cancel at the reference keeps everything open.
    m_prompts.Push(MXPromptAnswer::Yes);
    m_prompts.Push(MXPromptAnswer::Cancel);
    EXPECT_FALSE(m_frame.close());
    EXPECT_TRUE(m_frame.m_bCloseRefused);
    EXPECT_FALSE(m_frame.m_bClosingApplication);
    ASSERT_EQ(m_prompts.Shown().size(), 2u);
    EXPECT_EQ(m_prompts.ShownTexts(), (std::vector<std::string>{Question("main.kvs"), Question("ref.kvs")}));
    EXPECT_EQ(m_prompts.Shown()[0].caption, "저장");
    EXPECT_EQ(m_prompts.Shown()[0].buttons, MXPromptButtons::YesNoCancel);
    EXPECT_EQ(EntitiesInFile(Path("main.kvs")), 3);
    EXPECT_EQ(EntitiesInFile(Path("ref.kvs")), 1);
    ASSERT_NE(m_frame.GetOpenDocument(), nullptr);
    EXPECT_EQ(m_frame.ChildFrameCount(), 1);

    // Now only the reference is changed: Yes saves it as a seed file of its own.
    m_prompts.Clear();
    m_prompts.Push(MXPromptAnswer::Yes);
    EXPECT_TRUE(m_frame.close());
    EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{Question("ref.kvs")});
    EXPECT_EQ(EntitiesInFile(Path("ref.kvs")), 2);
    EXPECT_EQ(m_frame.GetOpenDocument(), nullptr);
    EXPECT_EQ(m_frame.ChildFrameCount(), 0);
    EXPECT_EQ(m_frame.GetMapFileSet(), nullptr);
    EXPECT_EQ(m_frame.GetActiveLayer(), nullptr);
    EXPECT_EQ(m_frame.ActiveLayerToolBar().GetActiveLayer(), nullptr);
    EXPECT_TRUE(m_frame.m_bClosingApplication);
}

TEST_F(MainFrameClose, AFailedSaveKeepsTheDocumentOpen)
{
    OpenChanged();
    DataSet(1)->m_pszFilePath = Path("gone/ref.kvs"); // cannot be written
    m_prompts.Push(MXPromptAnswer::No);
    m_prompts.Push(MXPromptAnswer::Yes);
    EXPECT_FALSE(m_frame.close());
    EXPECT_NE(m_frame.GetOpenDocument(), nullptr);
    EXPECT_TRUE(m_frame.m_bCloseRefused);
    // The line says why, in the system's words.
    EXPECT_TRUE(PrintedCommandLines(m_frame).endsWith(
        QString::fromStdString(Path("gone/ref.kvs")) +
        " 파일을 저장하지 못했습니다.\n이유: " + QString::fromStdString(Path("gone")) + ": No such file or directory"))
        << PrintedCommandLines(m_frame).toStdString();

    // Closing the map window asks the same questions; No to both closes the document.
    m_prompts.Clear();
    m_prompts.Push(MXPromptAnswer::Cancel);
    CChildFrame* child = m_frame.ActiveChildFrame();
    EXPECT_FALSE(child->close());
    EXPECT_EQ(m_frame.ChildFrameCount(), 1);
    m_prompts.Push(MXPromptAnswer::No);
    m_prompts.Push(MXPromptAnswer::No);
    EXPECT_TRUE(child->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(m_frame.GetOpenDocument(), nullptr);
    EXPECT_EQ(m_frame.ChildFrameCount(), 0);
    EXPECT_FALSE(m_frame.m_bCloseRefused);
    EXPECT_EQ(m_prompts.Shown().size(), 3u);
    EXPECT_EQ(EntitiesInFile(Path("main.kvs")), 2);

    // In print mode nothing is asked.
    OpenChanged();
    MXAppSettings().m_bPrintMode = true;
    m_prompts.Clear();
    EXPECT_TRUE(m_frame.close());
    EXPECT_TRUE(m_prompts.Shown().empty());
}

TEST_F(MainFrameClose, ClosingAChangedZrmMapAsksWhatTheMapCannotKeepAsSaveDoes)
{
    OpenChanged();
    MXAppSettings().SeedFilePath.reset();
    // The main map becomes a ZRM map holding a placed symbol whose shape a ZRM map
    // cannot keep.
    CMXVectorEngine* main = DataSet(0);
    main->m_pszFilePath = Path("main.zrm");
    auto* tree = new CMXSymbol;
    tree->SetName("TREE");
    tree->AddEntity(MakePoint(0, 0, 0));
    main->AddSymbol(tree);
    auto* placed = new CMXSymbolEntity;
    placed->m_nSymbolId = tree->m_nSymbolId;
    placed->m_nLayerId = main->FindSystemLayerByName("A")->m_nLayerId;
    placed->m_vtInsertion = CMXVertex(5, 5, 0);
    main->AddEntity(placed);

    // Yes to saving, then Cancel where the loss is told: nothing written, the map stays.
    m_prompts.Push(MXPromptAnswer::Yes);
    m_prompts.Push(MXPromptAnswer::Cancel);
    EXPECT_FALSE(m_frame.close());
    ASSERT_EQ(m_prompts.Shown().size(), 2u);
    EXPECT_EQ(m_prompts.ShownTexts()[0], Question("main.zrm"));
    EXPECT_NE(m_prompts.ShownTexts()[1].find("Seed 파일(.kvs)로 저장하시겠습니까?"), std::string::npos)
        << m_prompts.ShownTexts()[1];
    EXPECT_FALSE(std::filesystem::exists(Path("main.zrm")));
    EXPECT_NE(m_frame.GetOpenDocument(), nullptr);

    // Yes, in the seed form, Yes to replacing the main.kvs that is there already; No for
    // the reference: the map is kept whole as main.kvs.
    m_prompts.Clear();
    m_prompts.Push(MXPromptAnswer::Yes);
    m_prompts.Push(MXPromptAnswer::Yes);
    m_prompts.Push(MXPromptAnswer::Yes);
    m_prompts.Push(MXPromptAnswer::No);
    EXPECT_TRUE(m_frame.close());
    ASSERT_EQ(m_prompts.Shown().size(), 4u);
    EXPECT_EQ(m_prompts.ShownTexts()[2].rfind(Path("main.kvs") + " 파일이 이미 있습니다.", 0), 0u)
        << m_prompts.ShownTexts()[2];
    EXPECT_EQ(m_prompts.ShownTexts().back(), Question("ref.kvs"));
    EXPECT_EQ(EntitiesInFile(Path("main.kvs")), 4);
    EXPECT_FALSE(std::filesystem::exists(Path("main.zrm")));
    EXPECT_EQ(m_frame.GetOpenDocument(), nullptr);
}

TEST_F(MainFrameClose, AutosaveWritesTheSeedCopyAtTheIntervalAndLeavesTheMapAlone)
{
    for (int i = 0; i < 5; ++i)
        m_frame.OnTimer();
    EXPECT_EQ(m_frame.AutosaveTicks(), 0); // no document: no count

    OpenChanged();
    const std::string before = ReadFile(m_dir / "main.kvs");
    ASSERT_EQ(::chmod(Path("main.kvs").c_str(), 0444), 0);
    for (int i = 0; i < 599; ++i)
        m_frame.OnTimer();
    EXPECT_FALSE(fs::exists(m_dir / "main.kvk"));
    EXPECT_EQ(m_frame.AutosaveTicks(), 599);

    // A long operation holds the count.
    {
        CMXProgressDlg progress(&m_frame);
        progress.Create(&m_frame);
        m_frame.OnTimer();
        EXPECT_EQ(m_frame.AutosaveTicks(), 599);
        progress.DestroyWindow();
    }
    m_frame.OnTimer();
    EXPECT_EQ(m_frame.AutosaveTicks(), 0);
    EXPECT_EQ(m_frame.StatusPane(MX_ID_STATUS_MESSAGE)->text(), "자동저장을 하였습니다");
    EXPECT_EQ(EntitiesInFile(Path("main.kvk")), 3);
    // The map file, its read-only flag and the changed state stay as they were.
    EXPECT_EQ(ReadFile(m_dir / "main.kvs"), before);
    struct stat info
    {
    };
    ASSERT_EQ(::stat(Path("main.kvs").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0444u);
    EXPECT_EQ(DataSet(0)->m_bModified, 1);

    // A shorter interval set meanwhile takes effect at the next tick.
    for (int i = 0; i < 400; ++i)
        m_frame.OnTimer();
    fs::remove(m_dir / "main.kvk");
    MXAppSettings().m_nAutoSaveInterval = 5;
    m_frame.OnTimer();
    EXPECT_TRUE(fs::exists(m_dir / "main.kvk"));
    EXPECT_EQ(m_frame.AutosaveTicks(), 0);
    ::chmod(Path("main.kvs").c_str(), 0644);
}

// An attribute store beside the map with the value "old" in row 7 of table Road.
void MakeStore(const std::string& store, const char* value)
{
    CMXVectorEngine dataSet;
    dataSet.m_pszFilePath = MXReplaceExtension(store, "kvs");
    std::unique_ptr<CMXDBEngine> engine(dataSet.CreateDatabaseEngine());
    engine->m_strPath = store;
    ASSERT_EQ(dataSet.CreateEmptyDatabaseAt(engine.get(), store), MX_RESULT_SUCCESS);
    CMXOdbcStore rows;
    ASSERT_EQ(rows.Open(store), 1) << rows.GetLastError();
    ASSERT_EQ(rows.CreateTable("Road", {"ID", "NAME"}, {"long", "string"}), 1);
    ASSERT_EQ(rows.InsertRecord("Road", 7, {"", value}), 1);
}

std::string ValueIn(const std::string& path)
{
    CMXOdbcStore rows;
    std::int16_t nFound = 0;
    return rows.Open(path) ? rows.GetValueByName(nFound, "Road", 7, "NAME") : std::string("<closed>");
}

TEST_F(MainFrameClose, StoreIsWrittenBackToItsConnectedFileOnlyWhenTheOperatorSaves)
{
    MakeStore(Path("main.mdb"), "old");
    MakeStore(Path("other.mdb"), "other");
    CKartoviaDoc& document = OpenChanged();
    CMXDBEngine* engine = document.GetDBEngines().FindByDataSetId(0);
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->m_strPath, Path("main.mdb"));
    ASSERT_EQ(engine->UpdateValue("Road", "NAME", "new", 7), 1);
    // The binding text names another file: the save must not follow it.
    DataSet(0)->m_pszDescription = Path("other.mdb") + ";" + MX_DRIVER_ACCESS;

    // The autosave leaves the store alone.
    MXAppSettings().m_nAutoSaveInterval = 1;
    for (int i = 0; i < 60; ++i)
        m_frame.OnTimer();
    EXPECT_TRUE(fs::exists(m_dir / "main.kvk"));
    EXPECT_EQ(ValueIn(Path("main.mdb")), "old");

    m_prompts.Push(MXPromptAnswer::Yes);
    m_prompts.Push(MXPromptAnswer::No);
    EXPECT_TRUE(m_frame.close());
    EXPECT_EQ(ValueIn(Path("main.mdb")), "new");
    EXPECT_EQ(ValueIn(Path("other.mdb")), "other");
    EXPECT_EQ(m_frame.GetOpenDocument(), nullptr);
}

TEST_F(MainFrameClose, NewAndOpenCommandsMakeOneDocument)
{
    CMXScriptedFileChooser chooser;
    chooser.PushPath(Path("fresh.kvs"));
    chooser.PushPath(Path("main.kvs"));
    m_frame.OnCommand(MX_ID_FILE_NEW);
    ASSERT_EQ(chooser.Asked().size(), 1u);
    EXPECT_EQ(chooser.Asked()[0].kind, MXFileRequest::SaveFile);
    EXPECT_EQ(chooser.Asked()[0].defaultExtension, "zrm");
    EXPECT_EQ(chooser.Asked()[0].nameFilters,
              MXConvertFileFilter("Kartovia Files (*.zrm)|*.zrm|Mirox Files (*.kvs)|*.kvs||"));
    // No seed file is set: the new map gets the default layer and is saved at once.
    EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{"Seed 파일이 없습니다.\n기본 파일을 생성합니다."});
    EXPECT_EQ(m_frame.m_nOpenMode, 0); // the mode served that one open
    EXPECT_EQ(EntitiesInFile(Path("fresh.kvs")), 0);
    EXPECT_EQ(m_frame.ChildFrameCount(), 1);

    m_frame.OnFrameCommand(MX_ID_FILE_OPEN);
    EXPECT_EQ(m_frame.GetOpenDocument()->GetPathName(), Path("main.kvs"));
    EXPECT_EQ(m_frame.GetOpenDocument()->GetActiveVectorEngine()->GetEntityCount(), 2);
    EXPECT_EQ(m_frame.ChildFrameCount(), 1);

    // Another window on the same document; the document closes with its last window.
    m_frame.OnCommand(MX_ID_WINDOW_NEW);
    EXPECT_EQ(m_frame.ChildFrameCount(), 2);
    EXPECT_TRUE(m_frame.ChildFrames()[1]->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_NE(m_frame.GetOpenDocument(), nullptr);
    EXPECT_TRUE(m_frame.ChildFrames()[0]->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(m_frame.GetOpenDocument(), nullptr);
}

TEST_F(MainFrameClose, CommandLineFileOpensOneDocumentInOneMapWindow)
{
    CKartoviaApp app;
    MXConnectMainFrame(app);
    ASSERT_TRUE(app.InitInstance({Path("main.kvs")}));
    auto* frame = qobject_cast<CMainFrame*>(app.MainWindow());
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(frame->GetOpenDocument(), nullptr);
    EXPECT_EQ(frame->GetOpenDocument()->GetPathName(), Path("main.kvs"));
    EXPECT_EQ(frame->ChildFrameCount(), 1);
    EXPECT_EQ(frame->ActiveChildFrame()->GetDocument(), frame->GetOpenDocument());

    // New from the map window closes the map first, then asks for the new name.
    CMXScriptedFileChooser chooser;
    chooser.PushPath(Path("second.kvs"));
    frame->OnCommand(MX_ID_FILE_NEW);
    EXPECT_EQ(frame->ChildFrameCount(), 1);
    EXPECT_EQ(frame->GetOpenDocument()->GetPathName(), Path("second.kvs"));
    // A file that cannot be read leaves the open map as it was.
    EXPECT_FALSE(app.OpenDocumentFile(Path("none.kvs")));
    EXPECT_EQ(frame->ChildFrameCount(), 1);
    EXPECT_EQ(frame->GetOpenDocument()->GetPathName(), Path("second.kvs"));
    app.ExitInstance();
    CChildFrame::SetDocumentCloser(nullptr);
}

} // namespace
