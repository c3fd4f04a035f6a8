/*
 * Starts and ends the application against a test profile and scripted prompts, and checks what
 * start-up reads, shows and opens. Start() installs a recording opener before InitInstance, so a
 * file named on the command line is noted and no map is loaded. InitInstance reads the profile
 * into one global settings object, so a test has to fill the profile first, and the fixture resets
 * the settings around each test. The last two tests call the functions for stored window positions
 * directly, without starting the application.
 */
#include "app/KartoviaApp.h"

#include "Platform/MXAppSettings.h"
#include "Platform/Profile.h"
#include "Platform/Prompt.h"
#include "UiTestSupport.h"
#include "Utility/MXCommandLine.h"
#include "app/MXShortcutManager.h"

#include <QAction>
#include <QFile>
#include <QMainWindow>
#include <gtest/gtest.h>

namespace {

class KartoviaAppTest : public ::testing::Test
{
protected:
    void SetUp() override { MXAppSettings() = CMXAppSettings(); }
    void TearDown() override
    {
        // This also runs after tests that never called Start(), so ExitInstance has to accept an
        // application that was not started. The settings are reset only once it is done.
        m_app.ExitInstance();
        MXAppSettings() = CMXAppSettings();
    }

    // Starts the application with the arguments; every opened file is recorded.
    bool Start(const std::vector<std::string>& arguments, bool openResult = true)
    {
        // The table path is copied at the moment of the call. That shows whether the settings had
        // been read before the file was opened, which could not be told afterwards.
        m_app.SetDocumentOpener([this, openResult](const std::string& path, bool bPrint) {
            m_opened.push_back({path, bPrint, MXAppSettings().ZRMTablePath});
            return openResult;
        });
        return m_app.InitInstance(arguments);
    }

    QList<QKeySequence> Keys(std::uint16_t id)
    {
        // An empty list stands both for an id without an action and for an action without keys.
        QAction* action = m_app.ShortcutManager()->Action(id);
        return action ? action->shortcuts() : QList<QKeySequence>();
    }

    struct Opened
    {
        std::string path;
        bool print;
        std::string zrmTableAtOpen;
    };
    // The profile and the prompts are declared before the application and are therefore destroyed
    // after it.
    CTestProfile m_profile;
    CMXScriptedPrompts m_prompts;
    CKartoviaApp m_app;
    std::vector<Opened> m_opened;
};

TEST_F(KartoviaAppTest, StartsWithTheDefaultsOnAnEmptyProfile)
{
    ASSERT_TRUE(Start({}));
    QMainWindow* window = m_app.MainWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8("Kartovia 1.0 (공개버전)"));
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->acceptDrops());
    EXPECT_EQ(MXProfile::GetProfileString("", "classname"), "QMainWindow");
    EXPECT_TRUE(m_opened.empty());
    EXPECT_TRUE(m_prompts.Shown().empty());
    EXPECT_NE(m_app.CommonUtil(), nullptr);
    EXPECT_DOUBLE_EQ(MXAppSettings().Join_Warning_Tolerance, 0.05);
    EXPECT_EQ(Keys(30111), QList<QKeySequence>{QKeySequence("Ctrl+D")});
    EXPECT_EQ(Keys(33193), QList<QKeySequence>{QKeySequence("Ctrl+Esc")});
    EXPECT_EQ(Keys(32981), QList<QKeySequence>{QKeySequence("F1")});
    EXPECT_TRUE(Keys(30801).isEmpty());
}

TEST_F(KartoviaAppTest, StoredKeysFunctionKeysAndPlacementAreRestored)
{
    // The stored text names a command, not an id: this one leads to 30111, which gets F5 beside
    // its default Ctrl+D. The text stored for F6 matches no command, and that key stays unbound.
    MXProfile::WriteProfileString("Application", "RegF5", "편집_객체 삭제");
    MXProfile::WriteProfileString("Application", "RegF6", "편집_없는 명령");
    // The operator gave "면적 계산" Alt+A and took Ctrl+O from "열기".
    MXProfile::WriteProfileString("", "Keyboard", "30801=17/65;57601=");
    {
        // The inner block ends this window before the application starts, so its size can reach
        // the new main window only through the profile.
        QMainWindow placed;
        placed.setGeometry(120, 140, 800, 500);
        MXSaveWindowPlacement(&placed);
    }
    ASSERT_TRUE(Start({}));
    EXPECT_EQ(Keys(30111), (QList<QKeySequence>{QKeySequence("Ctrl+D"), QKeySequence("F5")}));
    EXPECT_EQ(m_app.AcceleratorManager().FindCommandOfKey(0x01, 0x75), 0); // F6 names no command
    EXPECT_EQ(Keys(30801), QList<QKeySequence>{QKeySequence("Alt+A")});
    EXPECT_TRUE(Keys(57601).isEmpty());
    EXPECT_EQ(m_app.MainWindow()->size(), QSize(800, 500));

    // Keys bound from now on fire the command.
    int fired = 0;
    QObject::connect(m_app.ShortcutManager(), &CMXShortcutManager::CommandTriggered, [&](int id) { fired = id; });
    m_app.ShortcutManager()->Action(30111)->trigger();
    EXPECT_EQ(fired, 30111);
}

TEST_F(KartoviaAppTest, CommandLineDecidesWhatIsOpenedAndWhetherTheProgramRuns)
{
    MXProfile::WriteProfileString("Application", "ZRMTablePath", "/tables/import.tbl");
    struct Case
    {
        std::vector<std::string> arguments;
        bool runs;
        std::vector<std::string> prompts;
        std::string opened; // empty: nothing opened
        bool print;
    } cases[] = {
        {{"/version"}, false, {g_szCommandLineVersion}, "", false},
        {{"/?"}, false, {g_szCommandLineUsage}, "", false},
        {{"/help", "a.zrm"}, false, {g_szCommandLineUsage}, "", false},
        {{"/ref", "map.zrm"}, true, {}, "map.zrm", false},
        {{"/home/kim/maps/a.kvs"}, true, {}, "/home/kim/maps/a.kvs", false},
        // Printing a file ends the program once the file is printed.
        {{"/print", "/scale:5000", "C:\\maps\\a", "b.zrm"}, false, {}, "C:\\maps\\a b.zrm", true},
    };
    for (const Case& c : cases) {
        const std::string line = MXJoinCommandLine(c.arguments);
        m_opened.clear();
        m_prompts.Clear();
        // Each case gets fresh settings and an application of its own; otherwise the print mode or
        // the table path of one row could satisfy the checks of another.
        MXAppSettings() = CMXAppSettings();
        CKartoviaApp app;
        app.SetDocumentOpener([this](const std::string& path, bool bPrint) {
            m_opened.push_back({path, bPrint, MXAppSettings().ZRMTablePath});
            return true;
        });
        EXPECT_EQ(app.InitInstance(c.arguments), c.runs) << line;
        EXPECT_EQ(m_prompts.ShownTexts(), c.prompts) << line;
        if (c.opened.empty()) {
            EXPECT_TRUE(m_opened.empty()) << line;
        } else {
            ASSERT_EQ(m_opened.size(), 1u) << line;
            EXPECT_EQ(m_opened[0].path, c.opened);
            EXPECT_EQ(m_opened[0].print, c.print);
            // The settings are read before the map.
            EXPECT_EQ(m_opened[0].zrmTableAtOpen, "/tables/import.tbl");
        }
        EXPECT_EQ(MXAppSettings().m_bPrintMode, c.print) << line;
        app.ExitInstance();
    }
    // Only the print row gives a scale; /scale:5000 ends up in the profile, which the loop does
    // not clear.
    EXPECT_EQ(MXProfile::GetProfileInt("PrintConfiguration", "Scale", 0), 5000);
}

TEST_F(KartoviaAppTest, AFileThatCannotBeOpenedKeepsTheProgramRunningAndNoWindowEndsIt)
{
    // The opener has reported why; the program stays open, without a map.
    EXPECT_TRUE(Start({"a.zrm"}, false));
    ASSERT_EQ(m_opened.size(), 1u);
    ASSERT_NE(m_app.MainWindow(), nullptr);
    EXPECT_TRUE(m_app.MainWindow()->isVisible());

    CKartoviaApp noWindow;
    // A factory that yields no window is the failure that makes InitInstance return false, in
    // contrast to the failed open above.
    noWindow.SetMainWindowFactory([] { return nullptr; });
    EXPECT_FALSE(noWindow.InitInstance({}));
}

TEST_F(KartoviaAppTest, DialogPositionIsKeptUnderTheWindowTitle)
{
    QWidget dialog;
    dialog.setWindowTitle("Images");
    dialog.move(10, 10);
    CKartoviaApp::RestoreDialogPosition(&dialog); // nothing stored: stays
    EXPECT_EQ(dialog.pos(), QPoint(10, 10));
    // The key is the window title followed by X or Y, so a dialog titled "Images" finds "ImagesX"
    // and "ImagesY".
    MXProfile::WriteProfileInt("DialogPosition", "ImagesX", 200);
    MXProfile::WriteProfileInt("DialogPosition", "ImagesY", 150);
    CKartoviaApp::RestoreDialogPosition(&dialog);
    EXPECT_EQ(dialog.pos(), QPoint(200, 150));
}

TEST_F(KartoviaAppTest, UnreadablePlacementIsIgnored)
{
    MXProfile::WriteProfileString("Window", "Placement", "not base64 !!");
    QMainWindow window;
    EXPECT_FALSE(MXRestoreWindowPlacement(&window));
    // Four base64 characters carry just three bytes: the text can be decoded but is no window
    // placement, so this is refused at a later step than the text above.
    MXProfile::WriteProfileString("Window", "Placement", "AAAA");
    EXPECT_FALSE(MXRestoreWindowPlacement(&window));
}

} // namespace
