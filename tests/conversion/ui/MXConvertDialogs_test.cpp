/*
 * Exercises the multi-format and code conversion dialogs through their own controls, found by
 * numeric id, and judges them by status text, recorded prompts, row results and the files left in
 * a temporary folder. Answers to prompts, file choosers and layer-name questions are scripted
 * before the click that needs them, since the click runs the handler at once. Two tests of a
 * running conversion install a cancel watch: the worker calls it, it posts a look at the progress
 * window to the window thread, and the worker waits for that look. The watches therefore have to
 * be built on the window thread and stay alive for the whole run.
 */
#include "conversion/ui/MXCodeConvertDlg.h"
#include "conversion/ui/MXMultiConvertDlg.h"

#include "../../TempFolderTest.h"
#include "../../app/UiTestSupport.h"
#include "Control/EstProgressCtrl.h"
#include "Control/MXDialogUtil.h"
#include "Control/MXFileDialog.h"
#include "FileIO/CAD/MXDxfWriter.h"
#include "FileIO/ZRM/MXImportExportZRM.h"
#include "Platform/Encoding.h"
#include "Platform/MXCancel.h"
#include "Platform/Profile.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXVectorEngine.h"
#include "app/MXCommandsNotBuilt.h"
#include "app/MXFrameLayout.h"
#include "app/MainFrame.h"

#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Queues act for the next modal dialog. It must be called before the call that opens the dialog,
// because that call blocks in its own event loop, and the zero-delay timer fires from that loop.
// While no modal widget is active the function queues itself again. act has to close the dialog,
// or the blocked call does not return.
void WhenModal(std::function<void(QWidget*)> act)
{
    QTimer::singleShot(0, [act] {
        if (QWidget* dialog = QApplication::activeModalWidget())
            act(dialog);
        else
            WhenModal(act);
    });
}

// The layer-name question answered from a script.
class ScriptedMultiConvertDlg : public CMXMultiConvertDlg
{
public:
    // Answers are used up from the front. An empty list, like an entry without a value, gives the
    // caller no answer.
    std::vector<std::optional<QString>> m_answers;
    // The texts handed to the question, in order, so a test can check what an edit offered as its
    // starting text.
    std::vector<QString> m_asked;

protected:
    std::optional<QString> AskLayerName(const QString& text) override
    {
        // Recorded before the script is consulted, so a question is noted even when no answer is
        // left for it.
        m_asked.push_back(text);
        if (m_answers.empty())
            return std::nullopt;
        std::optional<QString> answer = m_answers.front();
        m_answers.erase(m_answers.begin());
        return answer;
    }
};

// Gives each test its own temporary folder, with the profile store inside it, so that a setting
// remembered by one dialog, such as the working folder, is read back from there and not from the
// user's own profile.
class ConvertDialogsTest : public CTempFolderTest
{
protected:
    ConvertDialogsTest() : CTempFolderTest("kartovia_convdlg_") {}

    void SetUp() override
    {
        CTempFolderTest::SetUp();
        MXProfile::SetStoragePath(Path("profile.ini"));
    }
    void TearDown() override
    {
        // The store is pointed away from profile.ini before the base class tears down the folder.
        MXProfile::SetStoragePath(Path("closed.ini"));
        CTempFolderTest::TearDown();
    }

    std::string Path(const std::string& name) const { return (m_dir / name).string(); }

    // A drawing with the layer ROAD holding one line.
    static void WriteDrawing(const std::string& path)
    {
        // The system layer links to the user layer, and the line to the system layer, by id. Each
        // id is read only after its layer was added to the engine, so the order of these steps has
        // to stay as it is.
        CMXVectorEngine dataSet;
        auto* group = new CMXUserLayer;
        group->SetName("ROAD");
        dataSet.AddUserLayer(group);
        auto* layer = new CMXSystemLayer;
        layer->SetName("ROAD");
        layer->m_nUserLayerId = group->m_nLayerId;
        dataSet.AddSystemLayer(layer);
        auto* line = new CMXLine;
        line->AddVertex(0, 0, 0);
        line->AddVertex(10, 5, 0);
        line->m_nLayerId = layer->m_nLayerId;
        // A failing ASSERT leaves only this function, not the test that called it; the test runs
        // on with the failure recorded. This form of ASSERT also requires the function to return
        // void.
        ASSERT_EQ(dataSet.AddEntity(line), MX_RESULT_SUCCESS);
        CMXDxfWriter writer;
        writer.m_pVectorEngine = &dataSet;
        ASSERT_EQ(writer.Write(path), MX_RESULT_SUCCESS);
    }

    static QPushButton* Button(QWidget* dialog, int id) { return MXFindControl<QPushButton>(dialog, id); }

    // Stands in for the message boxes: it records the texts shown and hands out the answers pushed
    // beforehand. As a fixture member it outlives the dialogs, which are locals of the test
    // bodies.
    CMXScriptedPrompts m_prompts;
};

} // namespace

// Calls the handlers directly on a dialog that is not shown, following one dialog through both
// directions, so later checks build on the rows and status text left by earlier steps.
TEST_F(ConvertDialogsTest, MultiConvertStartsAfreshAndFollowsDirectionAndKind)
{
    CMXMultiConvertDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("다중 포맷 변환"));
    EXPECT_FALSE(dialog.IsExport());
    EXPECT_EQ(dialog.SelectedKind(), MX_CONVERT_IMPORT_DXF);
    EXPECT_EQ(MXFindControl<QComboBox>(&dialog, 1633)->currentText(), "0");
    EXPECT_EQ(dialog.StatusText(), "Ready.\r\n");
    EXPECT_FALSE(Button(&dialog, 1342)->isEnabled());
    // DXF import applies the layer options: their area is there to use.
    EXPECT_TRUE(dialog.IsOptionAreaShown());

    auto* kinds = MXFindControl<QComboBox>(&dialog, 1339);
    // Kinds are picked by their item data, not by position, so these steps do not depend on the
    // order of the list. The order is checked once, for export, further down.
    kinds->setCurrentIndex(kinds->findData(MX_CONVERT_IMPORT_DGN));
    dialog.OnKindChange();
    dialog.OnKindChange();
    // The warning names what the import leaves out (texts are read).
    const QString warning = "DGN 포맷 변환시 곡선, B-spline 요소, 텍스트 노드와 복합 체인 안의 호는 가져오지 "
                            "않습니다.\r\n일부 데이터가 손실될 가능성이 있습니다.\r\n";
    // One change of the selection and two direct calls give exactly two warnings: selecting from
    // code adds none by itself, and calling the handler again for the same kind repeats the text.
    EXPECT_EQ(dialog.StatusText(), "Ready.\r\n" + warning + warning);
    EXPECT_FALSE(dialog.IsOptionAreaShown());

    // No such file exists on disk. The row is taken as given and must survive both changes of
    // direction below.
    dialog.AddRow("/kept/row.zrm");
    MXFindControl<QWidget>(&dialog, 1073)->setFocus();
    dialog.OnExportDirection();
    EXPECT_TRUE(dialog.IsExport());
    QStringList texts;
    for (int i = 0; i < kinds->count(); ++i)
        texts << kinds->itemText(i);
    EXPECT_EQ(texts, (QStringList{"DXF", "ZRB", "DGN", "TIF", "SHP(수치지도)", "SHP(기본지리정보)", "KVS"}));
    EXPECT_EQ(dialog.Rows(), std::vector<std::string>{"/kept/row.zrm"});
    kinds->setCurrentIndex(kinds->findData(MX_CONVERT_EXPORT_ZRB));
    dialog.OnKindChange();
    EXPECT_TRUE(dialog.IsOptionAreaShown());
    // The DGN export names what the file cannot hold.
    kinds->setCurrentIndex(kinds->findData(MX_CONVERT_EXPORT_DGN));
    dialog.OnKindChange();
    // Only the end is compared, because messages are appended and the earlier ones stay above.
    EXPECT_TRUE(
        dialog.StatusText().endsWith("DGN 포맷 변환시 면(폴리곤)은 테두리마다 닫힌 선으로 저장되고 사용자 선형 "
                                     "객체는 저장되지 않습니다.\r\n일부 데이터가 손실될 가능성이 있습니다.\r\n"))
        << dialog.StatusText().toStdString();

    // Folders: the SHP import adds the folder and its subfolders, depth first.
    fs::create_directories(m_dir / "data/a/b");
    fs::create_directories(m_dir / "data/c");
    dialog.OnImportDirection();
    // The kind handler is not called here; adding files goes by the kind selected at that moment.
    // One chosen folder then gives four rows: data, data/a, data/a/b and data/c, after the row
    // kept from before.
    kinds->setCurrentIndex(kinds->findData(MX_CONVERT_IMPORT_SHP));
    {
        CMXScriptedFileChooser chooser;
        chooser.PushPath(Path("data"));
        dialog.OnAddFiles();
    }
    EXPECT_EQ(dialog.Rows(), (std::vector<std::string>{"/kept/row.zrm", Path("data"), Path("data/a"), Path("data/a/b"),
                                                       Path("data/c")}));
    // The chosen folder itself is remembered, not its parent.
    EXPECT_EQ(MXProfile::GetProfileString("Application", "WorkingDIR", ""), Path("data"));
    // Removing with nothing selected is refused.
    dialog.OnRemoveFiles();
    EXPECT_EQ(m_prompts.ShownTexts().back(), " 선택된 행이 없습니다.");
}

// Runs one good and one unreadable row, so the success line, the error line, the count of failed
// rows and the closing box can be checked from a single run.
TEST_F(ConvertDialogsTest, MultiConvertRunsTheRowsAndReportsEachOne)
{
    WriteDrawing(Path("one.dxf"));
    // The file exists but holds no DXF content, so the row fails when it is read and not because
    // the path is missing.
    WriteFile(Path("bad.dxf"), "no drawing");
    CMXMultiConvertDlg dialog;
    dialog.OnConvert();
    EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{"작업할 파일을 추가하여 주십시오."});
    m_prompts.Clear();

    {
        CMXScriptedFileChooser chooser;
        chooser.PushPaths({Path("one.dxf"), Path("bad.dxf")});
        dialog.OnAddFiles();
    }
    auto* level = MXFindControl<QComboBox>(&dialog, 1633);
    level->setCurrentIndex(1);
    dialog.OnLevelChange();
    // The click returns only when the whole run is over, so the files and texts can be checked
    // straight after it.
    Button(&dialog, 1337)->click();
    EXPECT_TRUE(fs::exists(Path("one.zrm")));
    EXPECT_FALSE(fs::exists(Path("bad.zrm")));
    EXPECT_TRUE(dialog.StatusText().contains("변환 : [one.dxf]->[one.zrm] - Success.\r\n"));
    EXPECT_TRUE(dialog.StatusText().contains("변환 : [bad.dxf] file open Error\r\n"));
    EXPECT_TRUE(dialog.StatusText().contains("[ 실패한 행 : 1 / 2 ]"));
    // A run with a row not converted is not said to be complete: the closing box names it.
    EXPECT_EQ(m_prompts.ShownTexts().back(),
              "작업을 마쳤습니다. 변환한 파일 : 1 / 2\n변환하지 못한 파일 :\n- " + Path("bad.dxf"));
    // One flag for each row worked on, in row order.
    EXPECT_EQ(dialog.Converter().m_arrRowSucceeded, (std::vector<bool>{true, false}));
    // The log lies beside the sources, under its full path.
    EXPECT_EQ(fs::path(dialog.ErrorLogPath()).parent_path(), m_dir);
    // Searching backwards from position 0 can match only at the start, so the result is 0 exactly
    // when the name begins with this prefix.
    EXPECT_EQ(fs::path(dialog.ErrorLogPath()).filename().string().rfind("ErrLog_", 0), 0u);
    EXPECT_TRUE(fs::exists(dialog.ErrorLogPath()));
    // This button was disabled in a fresh dialog; it is enabled after this run, which left an
    // error log.
    EXPECT_TRUE(Button(&dialog, 1342)->isEnabled());
    // The main window was given back.
    EXPECT_TRUE(dialog.isEnabled());
}

// Presses Cancel in the conversion's progress window, from the window thread, once the
// window shows the worker at the step asked for, and notes when. The worker waits at
// each of its looks at Cancel until the window thread has looked, so the press comes
// while the worker is inside the file.
class CancelAtStep : public IMXCancelWatch
{
public:
    // Registered in the constructor body, when the members are already initialised, because the
    // worker may call in from then on. The destructor takes the registration back, so the object
    // must live until the run has ended.
    explicit CancelAtStep(QString step) : m_step(std::move(step)) { MXSetCancelWatch(this); }
    ~CancelAtStep() override { MXSetCancelWatch(nullptr); }
    CancelAtStep(const CancelAtStep&) = delete;
    CancelAtStep& operator=(const CancelAtStep&) = delete;

    void OnCancelCheck() override
    {
        // Once Cancel is pressed the worker is no longer held up, so the time from press to return
        // measures the conversion and not this watch. A call on the window thread must not wait
        // either: it would block the very event loop that has to carry out the look.
        if (m_bPressed || std::this_thread::get_id() == m_window)
            return;
        std::unique_lock<std::mutex> lock(m_lock);
        // One thread of the run waits at a time; another goes on.
        if (m_bWaiting)
            return;
        m_bWaiting = true;
        bool bLooked = false;
        // Widgets may be touched only from the window thread, so the look is queued to its event
        // loop instead of being done here. The worker still holds m_lock at this point; the posted
        // code can take it only once the wait below has released it, so the notification cannot be
        // missed.
        QMetaObject::invokeMethod(
            qApp,
            [this, &bLooked] {
                // Done before m_lock is taken: the click runs the Cancel handler at once, and that
                // should not happen while other threads of the run are kept from the lock.
                Look();
                const std::lock_guard<std::mutex> done(m_lock);
                bLooked = true;
                m_looked.notify_all();
            },
            Qt::QueuedConnection);
        // The predicate guards against spurious wake-ups, and the limit keeps a stalled window
        // thread from holding the worker for ever.
        m_looked.wait_for(lock, std::chrono::minutes(2), [&bLooked] { return bLooked; });
        m_bWaiting = false;
    }
    bool Pressed() const { return m_bPressed; }
    // Meaningful only after Pressed() is true. The time is stored before the atomic flag, so a
    // thread that sees the flag also sees the time.
    std::chrono::steady_clock::time_point PressedAt() const { return m_pressedAt; }

private:
    // On the window thread.
    void Look()
    {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            // The progress window is recognised by its object name; hidden windows are passed
            // over, so one left from an earlier run is not pressed.
            if (window->objectName() != "260" || !window->isVisible())
                continue;
            auto* status = window->findChild<QLabel*>("1322");
            auto* cancel = window->findChild<QPushButton*>("2");
            if (status && cancel && status->text().contains(m_step)) {
                // Taken before the click, so the handling of Cancel itself counts towards the
                // second the run is allowed.
                m_pressedAt = std::chrono::steady_clock::now();
                cancel->click();
                m_bPressed = true;
            }
        }
    }

    const QString m_step;
    // The id of the thread that builds the watch, which therefore has to be the window thread.
    const std::thread::id m_window = std::this_thread::get_id();
    // Atomic because the worker reads it before taking m_lock, while the window thread sets it
    // without the lock.
    std::atomic<bool> m_bPressed{false};
    std::chrono::steady_clock::time_point m_pressedAt;
    std::mutex m_lock;
    std::condition_variable m_looked;
    // Guarded by m_lock. True while one thread of the run waits for its look; the others then pass
    // straight through.
    bool m_bWaiting = false;
};

// A ZRM map large enough that its reading and the writing of its DXF drawing each take
// several parts: 30000 points on layer ROAD.
void WriteLargeMap(const std::string& path)
{
    CMXVectorEngine dataSet;
    auto* group = new CMXUserLayer;
    group->SetName("ROAD");
    dataSet.AddUserLayer(group);
    auto* layer = new CMXSystemLayer;
    layer->SetName("ROAD");
    layer->m_nUserLayerId = group->m_nLayerId;
    dataSet.AddSystemLayer(layer);
    for (int i = 0; i < 30000; ++i) {
        auto* line = new CMXLine;
        line->AddVertex(1000 + i % 300, 2000 + i / 300, 0);
        line->AddVertex(1001 + i % 300, 2001 + i / 300, 0);
        line->m_nLayerId = layer->m_nLayerId;
        ASSERT_EQ(dataSet.AddEntity(line), MX_RESULT_SUCCESS);
    }
    CMXImportExportZRM bridge;
    bridge.m_pVectorEngine = &dataSet;
    ASSERT_TRUE(bridge.WriteZrm(path, 2));
}

// Reads in binary, so line ends arrive unchanged. A file that cannot be opened gives an empty
// string, the same as an empty file.
std::string ReadBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Cancel pressed while the conversion reads the map, or while it writes the drawing: the
// run returns within a second of the press, the drawing it was writing is gone (a drawing
// that was there before stays as it was), no further row starts, and the closing line and
// the closing box say the work was cancelled.
TEST_F(ConvertDialogsTest, MultiConvertCancelledInsideALargeFileStopsThereAndRemovesItsOutput)
{
    WriteLargeMap(Path("big.zrm"));
    WriteLargeMap(Path("next.zrm"));
    const struct
    {
        // Part of the progress window's status text that picks the moment of the press: the verb
        // and the extension tell reading the map from writing the drawing.
        const char* step;
        bool bEarlierDrawing;
    } cases[] = {{"big.zrm 파일을 읽고 있습니다.", false},
                 {"big.dxf 파일을 쓰고 있습니다.", false},
                 {"big.dxf 파일을 쓰고 있습니다.", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.step) + (c.bEarlierDrawing ? ", over an earlier drawing" : ""));
        // Each case starts without a drawing left by the one before; removing a file that is not
        // there does no harm.
        fs::remove(Path("big.dxf"));
        // The stream is a temporary, destroyed at the end of its statement, so the earlier drawing
        // is written out and closed before the conversion starts.
        if (c.bEarlierDrawing)
            std::ofstream(Path("big.dxf"), std::ios::binary) << "an earlier drawing";
        m_prompts.Clear();
        CMXMultiConvertDlg dialog;
        MXFindControl<QRadioButton>(&dialog, CMXMultiConvertDlg::IDC_EXPORT)->click();
        dialog.AddRow(Path("big.zrm"));
        dialog.AddRow(Path("next.zrm"));
        std::chrono::steady_clock::time_point returned;
        {
            // Limited to this block so that the watch is unregistered before the results are
            // checked and before the next case installs its own.
            CancelAtStep canceller(QString::fromStdString(c.step));
            Button(&dialog, 1337)->click();
            returned = std::chrono::steady_clock::now();
            // Without a press the recorded time would be a default value and the difference below
            // would mean nothing, so the test stops here in that case.
            ASSERT_TRUE(canceller.Pressed());
            EXPECT_LT(returned - canceller.PressedAt(), std::chrono::seconds(1));
        }
        EXPECT_TRUE(dialog.Converter().m_bCancelled);
        // Two rows were listed but there is only one flag, since flags are kept for rows worked
        // on. The missing second one shows that next.zrm was not started.
        EXPECT_EQ(dialog.Converter().m_arrRowSucceeded, std::vector<bool>{false});
        if (c.bEarlierDrawing)
            EXPECT_EQ(ReadBytes(Path("big.dxf")), "an earlier drawing");
        else
            EXPECT_FALSE(fs::exists(Path("big.dxf")));
        EXPECT_FALSE(fs::exists(Path("next.dxf")));
        // Nothing half written is left beside the drawing either.
        for (const auto& entry : fs::directory_iterator(m_dir))
            if (entry.path().filename() != "big.dxf") {
                // Looks for the extension anywhere in the path, so a working file with something
                // added after .dxf is caught too. big.dxf itself was checked above.
                EXPECT_EQ(entry.path().string().find(".dxf"), std::string::npos) << entry.path();
            }
        EXPECT_TRUE(dialog.StatusText().contains(QStringLiteral(" - 취소 : [big.zrm] ")));
        // The total counts the listed rows, 2, although only one of them was begun.
        EXPECT_TRUE(dialog.StatusText().contains(QStringLiteral("[ 작업을 취소하였습니다. 변환한 행 : 0 / 2 ]")));
        EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{"작업을 취소하였습니다."});
        EXPECT_TRUE(dialog.isEnabled());
    }
}

namespace {

// What the conversion's progress window shows at each of the worker's looks at Cancel:
// the worker waits at each until the window thread has looked.
class ProgressWatch : public IMXCancelWatch
{
public:
    // One snapshot of the progress window, taken on the window thread while the worker stands
    // still.
    struct Look
    {
        QString status;
        // The status label is as high as its lines take at its width.
        bool bLinesWhole = false;
        int nPos = 0;
    };
    ProgressWatch() { MXSetCancelWatch(this); }
    ~ProgressWatch() override { MXSetCancelWatch(nullptr); }
    ProgressWatch(const ProgressWatch&) = delete;
    ProgressWatch& operator=(const ProgressWatch&) = delete;

    // Works as the watch for Cancel does, but never stops looking: each call from the worker that
    // finds no other thread waiting adds a look, up to the end of the run.
    void OnCancelCheck() override
    {
        if (std::this_thread::get_id() == m_window)
            return;
        std::unique_lock<std::mutex> lock(m_lock);
        if (m_bWaiting)
            return;
        m_bWaiting = true;
        bool bLooked = false;
        QMetaObject::invokeMethod(
            qApp,
            [this, &bLooked] {
                // Called before m_lock is taken here, because LookNow locks it itself and a
                // std::mutex must not be locked twice by one thread. The worker's wait has
                // released it by then.
                LookNow();
                const std::lock_guard<std::mutex> done(m_lock);
                bLooked = true;
                m_looked.notify_all();
            },
            Qt::QueuedConnection);
        m_looked.wait_for(lock, std::chrono::minutes(2), [&bLooked] { return bLooked; });
        m_bWaiting = false;
    }
    // Returns a copy, so the looks can be examined after the watch is gone.
    std::vector<Look> Looks() const
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        return m_looks;
    }

private:
    void LookNow()
    {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->objectName() != "260" || !window->isVisible())
                continue;
            auto* status = window->findChild<QLabel*>("1322");
            auto* bar = window->findChild<CEstProgressCtrl*>("1265");
            if (!status || !bar)
                continue;
            Look look;
            // Zero-width spaces are taken out of the copied text, so a step can be found by its
            // plain wording. The label keeps them.
            look.status = status->text().remove(QChar(0x200B));
            // heightForWidth gives the height the wrapped text needs at the label's inner width; a
            // lower label would cut lines off.
            look.bLinesWhole = status->height() >= status->heightForWidth(status->contentsRect().width());
            look.nPos = bar->GetPos();
            const std::lock_guard<std::mutex> lock(m_lock);
            m_looks.push_back(look);
        }
    }

    const std::thread::id m_window = std::this_thread::get_id();
    mutable std::mutex m_lock;
    std::condition_variable m_looked;
    bool m_bWaiting = false;
    std::vector<Look> m_looks;
};

} // namespace

// A ZRM map cut short inside a layer, between two whole ones, converted to DXF at the
// highest check level: the two whole maps are converted and checked; the cut one is not
// converted and is named, with what was not read, in the status box, the log and the
// closing box, and nothing says it succeeded or that the work was complete. Meanwhile the
// progress window shows its lines whole, and the bar of a row reaches the row's end only
// once its drawing is written.
TEST_F(ConvertDialogsTest, MultiConvertOfAMapReadInPartConvertsTheOthersAndNamesIt)
{
    const fs::path folder = m_dir / "변환할 지도 파일들이 들어 있는 폴더";
    fs::create_directories(folder);
    const std::string first = (folder / "first.zrm").string();
    const std::string cut = (folder / "cut.zrm").string();
    const std::string last = (folder / "last.zrm").string();
    WriteLargeMap(first);
    WriteLargeMap(last);
    {
        CMXVectorEngine dataSet;
        // Two layers, so that the cut can fall inside the second while the first stays whole.
        for (const char* name : {"ROAD", "RIVER"}) {
            auto* group = new CMXUserLayer;
            group->SetName(name);
            dataSet.AddUserLayer(group);
            auto* layer = new CMXSystemLayer;
            layer->SetName(name);
            layer->m_nUserLayerId = group->m_nLayerId;
            dataSet.AddSystemLayer(layer);
            for (int i = 0; i < 6; ++i) {
                auto* line = new CMXLine;
                line->AddVertex(i, 0, 0);
                line->AddVertex(i, 10, 0);
                line->m_nLayerId = layer->m_nLayerId;
                ASSERT_EQ(dataSet.AddEntity(line), MX_RESULT_SUCCESS);
            }
        }
        CMXImportExportZRM bridge;
        bridge.m_pVectorEngine = &dataSet;
        ASSERT_TRUE(bridge.WriteZrm(cut, 2));
        const std::string whole = ReadBytes(cut);
        // The inner search finds the first layer mark, and the outer one starts a character later
        // to find the second. If there were none, the check below stops the test before the file
        // is cut.
        const std::size_t second = whole.find("<LAYER_START>", whole.find("<LAYER_START>") + 1);
        ASSERT_NE(second, std::string::npos);
        // Keeps everything up to 20 characters past the start of the second layer's first record
        // mark. The mark takes 7 of them, so the file ends within the next 13, without the layer's
        // closing marks. The content was read into memory beforehand, because opening with trunc
        // empties the file.
        std::ofstream(cut, std::ios::binary | std::ios::trunc) << whole.substr(0, whole.find("$RECORD", second) + 20);
    }
    CMXMultiConvertDlg dialog;
    MXFindControl<QRadioButton>(&dialog, CMXMultiConvertDlg::IDC_EXPORT)->click();
    for (const std::string& row : {first, cut, last})
        dialog.AddRow(row);
    MXFindControl<QComboBox>(&dialog, 1633)->setCurrentIndex(3);
    std::vector<ProgressWatch::Look> looks;
    {
        ProgressWatch watch;
        Button(&dialog, 1337)->click();
        // Copied while the watch still exists; it ends with this block.
        looks = watch.Looks();
    }

    EXPECT_EQ(dialog.Converter().m_arrRowSucceeded, (std::vector<bool>{true, false, true}));
    EXPECT_TRUE(fs::exists(folder / "first.dxf"));
    EXPECT_TRUE(fs::exists(folder / "last.dxf"));
    EXPECT_FALSE(fs::exists(folder / "cut.dxf"));
    const QString status = dialog.StatusText();
    EXPECT_TRUE(status.contains("변환 : [first.zrm]->[first.dxf] - Success.\r\n")) << status.toStdString();
    EXPECT_TRUE(status.contains("변환 : [last.zrm]->[last.dxf] - Success.\r\n")) << status.toStdString();
    // Counted over the whole text, so a success reported for the cut map in other wording would
    // show up as a third.
    EXPECT_EQ(status.count("Success."), 2) << status.toStdString();
    EXPECT_FALSE(status.contains("[cut.zrm]->")) << status.toStdString();
    EXPECT_TRUE(status.contains("변환 : [cut.zrm] 일부만 읽은 파일이므로 변환하지 않았습니다 (읽지 못한 내용: 줄 "))
        << status.toStdString();
    EXPECT_TRUE(status.contains("[ 실패한 행 : 1 / 3 ]")) << status.toStdString();
    // The log is stored in code page 949, so it is converted before being compared with the
    // literals here.
    const std::string log = CMXEncoding::FromCp949(ReadBytes(dialog.ErrorLogPath()));
    // The entry names the drawing that would have been written, although none is. The searched
    // text stops before the line number, which is left open.
    EXPECT_NE(log.find("# Convert File [cut.zrm] to [cut.dxf]\r\n1. [원본 파일을 일부만 읽어 변환하지 않음] "
                       "[파일:cut.zrm] [읽지 못한 내용:줄 "),
              std::string::npos)
        << log;
    const std::string closing = m_prompts.ShownTexts().back();
    EXPECT_EQ(closing.find("완료"), std::string::npos) << closing;
    EXPECT_EQ(closing, "작업을 마쳤습니다. 변환한 파일 : 2 / 3\n변환하지 못한 파일 :\n- " + cut);

    // The window: every look shows the status whole; while a drawing is written the bar
    // stays short of its row's end (rows are 100 wide).
    ASSERT_FALSE(looks.empty());
    bool bSawWriting = false;
    for (const ProgressWatch::Look& look : looks) {
        EXPECT_TRUE(look.bLinesWhole) << look.status.toStdString();
        if (look.status.contains("first.dxf 파일을 쓰고 있습니다.")) {
            bSawWriting = true;
            // Only the first row is checked: it covers 0 to 100 on the bar, so reaching 100 here
            // would show it finished while its drawing is still being written.
            EXPECT_LT(look.nPos, 100) << look.status.toStdString();
        }
    }
    // Without this the loop would also pass if no look had fallen into the writing of first.dxf.
    EXPECT_TRUE(bSawWriting);
}

// Follows the layer option rows from typing to file and back, with a second dialog loading what
// the first one saved.
TEST_F(ConvertDialogsTest, LayerOptionRowsAreCheckedEditedSavedAndLoaded)
{
    ScriptedMultiConvertDlg dialog;
    // One answer for each of the four clicks. The first is accepted; the second has no separator
    // and the third has a letter other than U or S, so each brings one prompt. The last is split
    // at its last semicolon, giving the name a;b and the letter S. Two rows remain.
    dialog.m_answers = {QString("도로;u"), QString("도로"), QString("도로;X"), QString("a;b;S")};
    for (int i = 0; i < 4; ++i)
        Button(&dialog, 9108)->click();
    EXPECT_EQ(m_prompts.ShownTexts(), (std::vector<std::string>{"표기형식에 맞지않습니다.", "U 또는 S로 표기하세요."}));
    auto* list = MXFindControl<QTreeWidget>(&dialog, 9104);
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(0)->text(0), "도로");
    EXPECT_EQ(list->topLevelItem(0)->text(1), "U");
    EXPECT_EQ(list->topLevelItem(1)->text(0), "a;b");
    EXPECT_TRUE(Button(&dialog, 9111)->isEnabled());

    // "변경" takes one row and keeps the text as entered.
    m_prompts.Clear();
    Button(&dialog, 9109)->click();
    list->topLevelItem(0)->setSelected(true);
    list->topLevelItem(1)->setSelected(true);
    Button(&dialog, 9109)->click();
    EXPECT_EQ(m_prompts.ShownTexts(),
              (std::vector<std::string>{" 선택된 행이 없습니다.", "하나의 행만이 수정 가능합니다."}));
    // Leaves only the second row selected, so the edit offers that row's text, a;b;S, and replaces
    // it.
    list->topLevelItem(0)->setSelected(false);
    dialog.m_answers = {QString("하천;S")};
    Button(&dialog, 9109)->click();
    EXPECT_EQ(dialog.m_asked.back(), "a;b;S");
    // The list shows the letter as U, but the stored row keeps the lower-case u that was typed.
    EXPECT_EQ(dialog.Options().m_arrRows, (std::vector<std::string>{"도로;u", "하천;S"}));

    {
        CMXScriptedFileChooser chooser;
        chooser.PushPath(Path("options.tbl"));
        Button(&dialog, 9111)->click();
    }
    ScriptedMultiConvertDlg loaded;
    {
        CMXScriptedFileChooser chooser;
        chooser.PushPath(Path("options.tbl"));
        Button(&loaded, 9106)->click();
    }
    EXPECT_EQ(loaded.Options().m_arrRows, dialog.Options().m_arrRows);
    EXPECT_EQ(MXFindControl<QLineEdit>(&loaded, 9105)->text().toStdString(), Path("options.tbl"));

    // Delete asks first.
    m_prompts.Push(MXPromptAnswer::Ok);
    auto* loadedList = MXFindControl<QTreeWidget>(&loaded, 9104);
    loadedList->topLevelItem(0)->setSelected(true);
    Button(&loaded, 9110)->click();
    EXPECT_EQ(loaded.Options().m_arrRows, std::vector<std::string>{"하천;S"});

    // The row below the heading is well formed, so the refusal comes from the heading. A refused
    // table also clears the path and the rows loaded before, and disables deleting.
    WriteFile(Path("wrong.tbl"), "## Other ##\r\nX;S\r\n");
    {
        CMXScriptedFileChooser chooser;
        chooser.PushPath(Path("wrong.tbl"));
        Button(&loaded, 9106)->click();
    }
    EXPECT_EQ(m_prompts.ShownTexts().back(), "올바른 Table File이 아닙니다!.");
    EXPECT_TRUE(MXFindControl<QLineEdit>(&loaded, 9105)->text().isEmpty());
    EXPECT_TRUE(loaded.Options().m_arrRows.empty());
    EXPECT_FALSE(Button(&loaded, 9110)->isEnabled());
}

// Takes one dialog from loading a table through adding and deleting files to a run. Unlike the
// multi-format dialog, the click that starts the work may return before it is done.
TEST_F(ConvertDialogsTest, CodeConverterRunsOnAWorkerAndOneRunAtATime)
{
    CMXCodeConvertDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("코드변환 대화상자"));
    EXPECT_FALSE(Button(&dialog, 3)->isEnabled());
    EXPECT_FALSE(Button(&dialog, 4)->isEnabled());

    WriteFile(Path("codes.tbl"), CMXEncoding::ToCp949("<검색정보>\r\nroad river\r\n</검색정보>\r\n"));
    // Read before a table is chosen, because loading one changes the folder, as checked below.
    const std::string tableFolder = CMXCodeConvertDlg::TableFolder();
    {
        CMXScriptedFileChooser chooser;
        chooser.PushPath(Path("codes.tbl"));
        Button(&dialog, 5)->click();
        ASSERT_EQ(chooser.Asked().size(), 1u);
        EXPECT_EQ(chooser.Asked()[0].initialFolder.toStdString(), tableFolder);
    }
    EXPECT_TRUE(Button(&dialog, 3)->isEnabled());
    // The table is written in lower case, and the list shows it in upper case.
    EXPECT_EQ(MXFindControl<QTreeWidget>(&dialog, 1602)->topLevelItem(0)->text(1), "ROAD");
    // The next table dialog opens where this table was.
    EXPECT_EQ(CMXCodeConvertDlg::TableFolder(), m_dir.string());

    fs::create_directories(m_dir / "a");
    fs::create_directories(m_dir / "b");
    WriteDrawing(Path("a/map.dxf"));
    WriteDrawing(Path("b/map.dxf"));
    // Files of one name in two folders are both kept; adding a file again changes nothing.
    for (const char* file : {"a/map.dxf", "b/map.dxf", "a/map.dxf"}) {
        CMXScriptedFileChooser chooser;
        chooser.PushPath(Path(file));
        Button(&dialog, 3)->click();
    }
    auto* files = MXFindControl<QTreeWidget>(&dialog, 1601);
    ASSERT_EQ(files->topLevelItemCount(), 2);
    // Deleting the second row removes that file, not the first of the same name.
    files->topLevelItem(1)->setSelected(true);
    m_prompts.Push(MXPromptAnswer::Ok);
    Button(&dialog, 4)->click();
    EXPECT_EQ(dialog.m_setFiles, std::set<std::string>{Path("a/map.dxf")});
    {
        CMXScriptedFileChooser chooser;
        chooser.PushPath(Path("b/map.dxf"));
        Button(&dialog, 3)->click();
    }

    // Another run holds the converter: this one is refused.
    ASSERT_TRUE(CMXCodeConverter::TryBeginRun());
    m_prompts.Clear();
    Button(&dialog, 1)->click();
    EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{"이미 작업이 진행중입니다."});
    EXPECT_FALSE(dialog.IsRunning());
    CMXCodeConverter::EndRun();

    m_prompts.Clear();
    Button(&dialog, 1)->click();
    // The work goes on in another thread after the click, so the prompt, the files and the lists
    // are looked at only once the run has ended.
    dialog.WaitForRun();
    EXPECT_FALSE(CMXCodeConverter::IsRunning());
    EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{"[ 전체:2 / 성공:2 / 실패:0 ] 코드변환을 하였습니다."});
    // Each result goes into a subfolder beside its own source, so two files of one name do not
    // overwrite each other.
    EXPECT_TRUE(fs::exists(Path("a/변환파일/map.dxf")));
    EXPECT_TRUE(fs::exists(Path("b/변환파일/map.dxf")));
    EXPECT_EQ(files->topLevelItemCount(), 0);
    EXPECT_TRUE(dialog.m_arrCodePairs.empty());
    EXPECT_EQ(MXFindControl<QLabel>(&dialog, 1608)->text(), "코드변환 대기중...");
}

TEST_F(ConvertDialogsTest, FrameCommandsOpenTheConverters)
{
    // Declared before the frame, so it is destroyed after it.
    CTestProfile profile;
    CMainFrame frame;
    EXPECT_FALSE(MXIsCommandNotBuilt(33077));
    EXPECT_FALSE(MXIsCommandNotBuilt(33194));
    frame.UpdateCommandUI();
    EXPECT_TRUE(frame.CommandAction(33077)->isEnabled());
    EXPECT_TRUE(frame.CommandAction(33194)->isEnabled());

    QString seen;
    // Queued before the command is sent, because OnCommand returns only when the dialog has been
    // closed, here by reject. The title is noted first, as proof of which dialog opened.
    WhenModal([&seen](QWidget* dialog) {
        seen = dialog->windowTitle();
        static_cast<QDialog*>(dialog)->reject();
    });
    frame.OnCommand(33194);
    EXPECT_EQ(seen, "코드변환 대화상자");
    auto* window = qobject_cast<QPlainTextEdit*>(frame.EnsurePaneWindow(MX_PANE_COMMAND));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->toPlainText().contains(":표준 코드 변환기를 실행합니다."));

    WhenModal([&seen](QWidget* dialog) {
        seen = dialog->windowTitle();
        static_cast<QDialog*>(dialog)->reject();
    });
    frame.OnCommand(33077);
    EXPECT_EQ(seen, "다중 포맷 변환");
}

// A framework export whose table holds dates, which its layout has no field for, writes
// the file and names them: the row is no success, and the closing box lists it apart
// from rows not converted. A map it holds whole is converted as before.
TEST_F(ConvertDialogsTest, MultiConvertNamesARowWrittenWithoutSomeOfItsValues)
{
    // Writes a map as a pair of files with one base name: the .zrm holds one point of layer
    // PARCEL, the .zra its attributes under the same record number. With bDates the DAY field and
    // its value are added together, so the record always has as many values as there are fields.
    const auto writeMap = [&](const std::string& base, bool bDates) {
        const std::string layer = "<LAYER_START>\r\n$LAYER_ID\r\n1\r\n$END\r\n$LAYER_NAME\r\n\"PARCEL\"\r\n$END\r\n"
                                  "<HEADER>\r\n$VERSION\r\n1\r\n$END\r\n";
        WriteFile(base + ".zrm",
                  layer + "$GEOMETRIC_METADATA\r\nMASK(POINT)\r\nDIM(2)\r\nBOUND(0.0, 0.0, 1.0, 1.0)\r\n$END\r\n"
                          "<END>\r\n<DATA>\r\n$RECORD 1\r\nPOINT\r\n1.000 1.000\r\nSYMBOLGATTR(1)\r\n<END>\r\n"
                          "<LAYER_END>\r\n");
        WriteFile(base + ".zra", layer + "$ASPATIAL_FIELD_DEF\r\nATTRIB(\"CODE\",NUMERIC, 9, 0, TRUE)\r\n" +
                                     (bDates ? "ATTRIB(\"DAY\",DATE, 8, 0, TRUE)\r\n" : "") +
                                     "$END\r\n<END>\r\n<DATA>\r\n$RECORD 1\r\n7" + (bDates ? ", \"20240131\"" : "") +
                                     "\r\n<END>\r\n<LAYER_END>\r\n");
    };
    writeMap(Path("dated"), true);
    writeMap(Path("whole"), false);
    CMXMultiConvertDlg dialog;
    MXFindControl<QRadioButton>(&dialog, CMXMultiConvertDlg::IDC_EXPORT)->click();
    auto* kinds = MXFindControl<QComboBox>(&dialog, 1339);
    kinds->setCurrentIndex(kinds->findData(MX_CONVERT_EXPORT_FRAMEWORK_SHP));
    dialog.OnKindChange();
    dialog.AddRow(Path("dated.zrm"));
    dialog.AddRow(Path("whole.zrm"));
    Button(&dialog, 1337)->click();

    EXPECT_TRUE(fs::exists(Path("dated_PARCEL.shp")));
    EXPECT_TRUE(fs::exists(Path("whole_PARCEL.shp")));
    // The dated row counts as no success although its file exists. The second list tells it apart
    // from a row not converted, and the closing box therefore still says 2 / 2.
    EXPECT_EQ(dialog.Converter().m_arrRowSucceeded, (std::vector<bool>{false, true}));
    EXPECT_EQ(dialog.Converter().m_arrRowValuesNotHeld, (std::vector<bool>{true, false}));
    const QString status = dialog.StatusText();
    EXPECT_TRUE(status.contains("필드 DAY: 1개")) << status.toStdString();
    // The check level stays at its starting value here, and even the whole map gets no success
    // line, unlike in the run at level index 1.
    EXPECT_FALSE(status.contains("Success")) << status.toStdString();
    EXPECT_TRUE(status.contains("[ 값이나 필드 이름을 그대로 담지 못한 행 : 1 / 2 ]")) << status.toStdString();
    EXPECT_EQ(m_prompts.ShownTexts().back(),
              "작업을 마쳤습니다. 변환한 파일 : 2 / 2\n값이나 필드 이름을 그대로 담지 못하고 변환한 파일 (오류 로그 "
              "참조) :\n- " +
                  Path("dated.zrm"));
}
