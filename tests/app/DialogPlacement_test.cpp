// Where the modeless dialogs open as the operator meets them: beside the map, not over the
// middle of it, and, once the operator has moved one, where it was put, for the rest of the
// session and in the next one.
#include "Control/MXDialogUtil.h"
#include "Control/MXOperationProgressDlg.h"
#include "Dialog/MXReferenceDlg.h"
#include "Dialog/MXSymbolSettingDlg.h"
#include "Platform/Prompt.h"
#include "ProgramTestSupport.h"
#include "Vector/Draw/MXViewCodes.h"
#include "app/MXShortcutManager.h"
#include "general/ui/MXClassifyResultDlg.h"

#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTimer>
#include <QToolBar>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>

namespace {

class DialogPlacement : public ProgramTest
{
protected:
    static constexpr int kSymbolLibrary = 30904;
    static constexpr int kSymbolInput = 30413;
    static constexpr int kAngle = 30803;
    static constexpr int kClassification = 33072;
    static constexpr int kSelect = MX_ID_SELECT;

    DialogPlacement() { EXPECT_TRUE(WriteSeedFile({MakeProgramMap(m_dir / "a.kvs")})); }

    void StartProgram()
    {
        ASSERT_NE(Start({Path("a.kvs")}), nullptr);
        m_pFrame->show();
        QCoreApplication::processEvents();
    }
    QPoint MapCentre() const { return View()->mapToGlobal(View()->rect().center()); }
    QRect MapArea() const { return QRect(View()->mapToGlobal(QPoint(0, 0)), View()->size()); }
    // A spot on the map, that far from its top-left corner: where the operator drags a dialog
    // (the keeper keeps dialogs off the menu bar and the toolbars above the map).
    QPoint OnTheMap(const QPoint& offset) const { return MapArea().topLeft() + offset; }
    // Where the operator drags the window to see all of it: the spot moved as little as it
    // takes for the window's frame to lie on the screen.
    static QPoint Whole(const QWidget* window, const QPoint& corner)
    {
        const QRect screen = window->screen()->availableGeometry();
        const QSize size = window->frameGeometry().size();
        return QPoint(std::min(corner.x(), screen.right() + 1 - size.width()),
                      std::min(corner.y(), screen.bottom() + 1 - size.height()));
    }

    // The operator drags the window by its title bar once it is up: the window system moves it.
    static void DragTo(QWidget* window, const QPoint& corner)
    {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        window->windowHandle()->setFramePosition(corner);
        QCoreApplication::processEvents();
        ASSERT_EQ(window->pos(), corner);
    }

    // Classifies the rectangle around the map's lines into part.zrm: the result dialog opens.
    void Classify(CModalDialogCloser& dialogs, CMXScriptedFileChooser& files)
    {
        dialogs.Answer([](QWidget* type) { MXFindControl<QPushButton>(type, 1403)->click(); });
        Choose(kClassification);
        Click(10, 10);
        Click(90, 90);
        m_prompts.Push(MXPromptAnswer::Yes); // no attribute store: the graphics alone
        files.PushPath(Path("part.zrm"));
        Click(50, 50);
    }
};

struct ShownByCommand
{
    const char* name;
    int nDialog;
    // Shows the dialog as the operator does.
    std::function<void()> show;
};

} // namespace

TEST_F(DialogPlacement, ToolDialogsOpenBesideTheMapAndComeBackWhereTheOperatorMovedThem)
{
    CModalDialogCloser dialogs;
    CMXScriptedFileChooser files;
    const auto choose = [this](int id) {
        return [this, id] {
            Choose(kSelect);
            Choose(id);
        };
    };
    const ShownByCommand cases[] = {
        {"symbol settings", CMXSymbolSettingDlg::IDD, choose(kSymbolLibrary)},
        {"symbol input", 137, choose(kSymbolInput)},
        {"result navigator", 268,
         [this] {
             // Reached by its key alone (Shift+N).
             Choose(kSelect);
             m_pApp->ShortcutManager()->Action(33045)->trigger();
             QCoreApplication::processEvents();
         }},
        {"angle", 245, choose(kAngle)},
        {"classification result", CMXClassifyResultDlg::IDD,
         [&] {
             Choose(kSelect);
             Classify(dialogs, files);
         }},
    };
    StartProgram();
    QPoint moved = OnTheMap(QPoint(20, 30));
    for (const ShownByCommand& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget* dialog = m_pFrame->ModelessDialog(c.nDialog);
        ASSERT_NE(dialog, nullptr);
        c.show();
        ASSERT_TRUE(dialog->isVisible());
        EXPECT_FALSE(dialog->frameGeometry().contains(MapCentre())) << "opened over the middle of the map";
        EXPECT_TRUE(MapArea().intersects(dialog->frameGeometry())) << "opened away from the map";

        moved += QPoint(15, 10);
        const QPoint to = Whole(dialog, moved);
        DragTo(dialog, to);
        dialog->hide();
        c.show();
        ASSERT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->pos(), to) << "did not come back where the operator put it";
        dialog->hide();
    }

    // The next session opens each where the operator left it, sized to its contents as before.
    const std::vector<QRect> left = [&] {
        std::vector<QRect> places;
        for (const ShownByCommand& c : cases)
            places.push_back(m_pFrame->ModelessDialog(c.nDialog)->geometry());
        return places;
    }();
    StartProgram();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        cases[i].show();
        EXPECT_EQ(m_pFrame->ModelessDialog(cases[i].nDialog)->geometry(), left[i]);
    }
}

TEST_F(DialogPlacement, SymbolSettingsStaysWhereMovedThroughAPickAndTheSymbolsNaming)
{
    StartProgram();
    Choose(kSymbolLibrary);
    QWidget* library = m_pFrame->ModelessDialog(CMXSymbolSettingDlg::IDD);
    ASSERT_TRUE(library->isVisible());
    const QPoint moved = Whole(library, OnTheMap(QPoint(33, 44)));
    DragTo(library, moved);
    // Add: the dialog makes way for the pick, and comes back once the symbol has its name.
    MXFindControl<QPushButton>(library, CMXSymbolSettingDlg::IDC_ADD)->click();
    EXPECT_FALSE(library->isVisible());
    CModalDialogCloser dialogs;
    dialogs.Answer([](QWidget* name) {
        MXFindControl<QLineEdit>(name, CMXSymbolNameDlg::IDC_NAME)->setText("cross");
        static_cast<QDialog*>(name)->accept();
    });
    QTest::mouseClick(View(), Qt::LeftButton, Qt::ControlModifier, Device(20, 50));
    Click(40, 60);
    std::string name = "cross";
    ASSERT_NE(Active()->FindSymbolByName(name), nullptr);
    ASSERT_TRUE(library->isVisible());
    EXPECT_EQ(library->pos(), moved);
}

TEST_F(DialogPlacement, ProgressWindowsOpenBesideTheMapAndWhereTheOperatorLastMovedOne)
{
    StartProgram();
    CMXOperationProgressDlg progress(View());
    progress.SetCaption("Import");
    progress.Create("파일을 읽고 있습니다.");
    ASSERT_TRUE(progress.Dialog()->isVisible());
    EXPECT_FALSE(progress.Dialog()->frameGeometry().contains(MapCentre()));
    const QPoint moved = Whole(progress.Dialog(), OnTheMap(QPoint(70, 80)));
    DragTo(progress.Dialog(), moved);
    progress.DestroyWindow();
    // A later long command's window of that caption opens where this one was left.
    progress.Create("파일을 읽고 있습니다.");
    EXPECT_EQ(progress.Dialog()->pos(), moved);
    progress.DestroyWindow();
}

namespace {

// What the operator did with a dialog in the first session, and where it opens in the next.
struct SessionCase
{
    const char* name;
    // Stored in the profile before the first session (an earlier version's entry).
    std::optional<QPoint> storedBefore;
    bool bShown;
    // From the map's top-left corner.
    std::optional<QPoint> movedTo;
    // Still open when the program exits.
    bool bLeftOpen;
    // Where it opens in the second session, from the map's top-left corner; none: beside the map.
    std::optional<QPoint> opensAt;
};

struct ToolDialog
{
    const char* name;
    int nDialog;
    int nCommand;
};

class DialogPlacementAcrossSessions : public DialogPlacement
{
protected:
    void Show(const ToolDialog& tool)
    {
        Choose(kSelect);
        Choose(tool.nCommand);
        ASSERT_TRUE(m_pFrame->ModelessDialog(tool.nDialog)->isVisible());
    }
    void ForgetPosition(const QString& title)
    {
        for (const char* axis : {"X", "Y"})
            MXProfile::RemoveProfileValue("DialogPosition", (title + axis).toStdString());
    }
    void ExpectBesideTheMap(const QWidget* dialog)
    {
        EXPECT_FALSE(dialog->frameGeometry().contains(MapCentre())) << "opened over the middle of the map";
        // On the map or right beside it (a main window smaller than the screen leaves room
        // beside it).
        constexpr int kBeside = 16;
        EXPECT_TRUE(MapArea().adjusted(-kBeside, -kBeside, kBeside, kBeside).intersects(dialog->frameGeometry()))
            << "opened away from the map";
    }
};

} // namespace

TEST_F(DialogPlacementAcrossSessions, ADialogOpensWhereTheOperatorLeftItElseBesideTheMap)
{
    const ToolDialog tools[] = {{"symbol input", 137, kSymbolInput}, {"angle", 245, kAngle}};
    const SessionCase cases[] = {
        {"never shown", std::nullopt, false, std::nullopt, false, std::nullopt},
        {"shown, left where it opened", std::nullopt, true, std::nullopt, false, std::nullopt},
        {"shown and moved", std::nullopt, true, QPoint(45, 55), false, QPoint(45, 55)},
        {"moved and open at exit", std::nullopt, true, QPoint(65, 35), true, QPoint(65, 35)},
        {"(0, 0) from an earlier version, never shown", QPoint(0, 0), false, std::nullopt, false, std::nullopt},
        {"(0, 0) from an earlier version, shown", QPoint(0, 0), true, std::nullopt, false, std::nullopt},
    };
    for (const ToolDialog& tool : tools) {
        for (const SessionCase& c : cases) {
            SCOPED_TRACE(std::string(tool.name) + ": " + c.name);
            StartProgram();
            QWidget* dialog = m_pFrame->ModelessDialog(tool.nDialog);
            ASSERT_NE(dialog, nullptr);
            const QString title = dialog->windowTitle();
            ForgetPosition(title);
            if (c.storedBefore) {
                MXProfile::WriteProfileInt("DialogPosition", (title + "X").toStdString(), c.storedBefore->x());
                MXProfile::WriteProfileInt("DialogPosition", (title + "Y").toStdString(), c.storedBefore->y());
            }
            if (c.bShown)
                Show(tool);
            if (c.movedTo)
                DragTo(dialog, Whole(dialog, OnTheMap(*c.movedTo)));
            if (!c.bLeftOpen)
                dialog->hide();
            Stop();

            StartProgram();
            dialog = m_pFrame->ModelessDialog(tool.nDialog);
            EXPECT_EQ(MXProfile::HasProfileValue("DialogPosition", (title + "X").toStdString()),
                      c.opensAt || c.storedBefore)
                << "a position stored that nobody chose";
            Show(tool);
            if (c.opensAt) {
                EXPECT_EQ(dialog->pos(), Whole(dialog, OnTheMap(*c.opensAt)));
            } else {
                ExpectBesideTheMap(dialog);
            }
            Stop();
        }
    }
}

TEST_F(DialogPlacementAcrossSessions, APositionKeptFromAScreenThatIsGoneComesBackOntoTheMapsScreen)
{
    const ToolDialog tool{"symbol input", 137, kSymbolInput};
    // Right of and below the one screen there is: a second screen the operator had before.
    const QPoint positions[] = {QPoint(5000, 120), QPoint(100, 4000), QPoint(-3000, -2000)};
    for (const QPoint& stored : positions) {
        SCOPED_TRACE(stored.x());
        StartProgram();
        QWidget* dialog = m_pFrame->ModelessDialog(tool.nDialog);
        const QString title = dialog->windowTitle();
        MXProfile::WriteProfileInt("DialogPosition", (title + "X").toStdString(), stored.x());
        MXProfile::WriteProfileInt("DialogPosition", (title + "Y").toStdString(), stored.y());
        Show(tool);
        const QRect screen = m_pFrame->screen()->availableGeometry();
        // It lies on the screen, give or take the frame the window system draws around a
        // dialog, which is not known before the dialog is first shown.
        constexpr int kFrame = 8;
        EXPECT_TRUE(screen.adjusted(-kFrame, -kFrame, kFrame, kFrame).contains(dialog->frameGeometry()))
            << "restored off the screen";
        // The side it was kept on is kept.
        if (stored.x() > screen.right()) {
            EXPECT_GE(dialog->frameGeometry().right(), screen.right() - kFrame);
        }
        if (stored.y() > screen.bottom()) {
            EXPECT_GE(dialog->frameGeometry().bottom(), screen.bottom() - kFrame);
        }
        Stop();
    }
}

TEST_F(DialogPlacementAcrossSessions, AQuestionNeverMovedOpensBesideTheMapWhereverItIsAndAMovedOneWhereItWasLeft)
{
    // 중첩 검사 runs modal over the map; the main window lies elsewhere in each session, as on
    // another screen size.
    constexpr int kDuplicateCheck = 30808;
    constexpr int kClose = 2;
    const QString title = QStringLiteral("중첩 검사");
    const auto stored = [&] { return MXProfile::HasProfileValue("DialogPosition", (title + "X").toStdString()); };
    const auto session = [&](const QRect& frame, const std::function<void(QWidget*)>& act) {
        SCOPED_TRACE(frame.width());
        StartProgram();
        m_pFrame->setGeometry(frame);
        QCoreApplication::processEvents();
        CModalDialogCloser dialogs;
        bool bShown = false;
        dialogs.Answer([&](QWidget* dialog) {
            bShown = dialog->windowTitle() == title;
            act(dialog);
            MXFindControl<QPushButton>(dialog, kClose)->click();
        });
        Choose(kSelect);
        Choose(kDuplicateCheck);
        QTRY_COMPARE(QApplication::activeModalWidget(), nullptr);
        EXPECT_TRUE(bShown);
        Stop();
    };
    const QRect wide(0, 0, 780, 580);
    const QRect small(70, 60, 700, 520);

    session(wide, [&](QWidget* dialog) { ExpectBesideTheMap(dialog); });
    EXPECT_FALSE(stored()) << "a position stored that nobody chose";
    session(small, [&](QWidget* dialog) {
        ExpectBesideTheMap(dialog);
        DragTo(dialog, QPoint(30, 300));
    });
    EXPECT_TRUE(stored());
    session(wide, [&](QWidget* dialog) { EXPECT_EQ(dialog->pos(), QPoint(30, 300)); });
}

namespace {

// A window manager that moves every dialog a little as it maps it (as one keeps frames on
// the screen or places some windows its own way): the program learns of the move before
// the window is first drawn, as it does from a real one.
class CWindowManagerNudge : public QObject
{
public:
    CWindowManagerNudge() { QCoreApplication::instance()->installEventFilter(this); }
    ~CWindowManagerNudge() override { QCoreApplication::instance()->removeEventFilter(this); }
    bool Nudged(const QWidget* window) const { return m_nudged.contains(window->windowHandle()); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A window is shown before its platform window is: the move reaches the program first.
        if (event->type() == QEvent::Show && watched->isWindowType()) {
            auto* window = static_cast<QWindow*>(watched);
            if (window->transientParent()) {
                window->setFramePosition(window->framePosition() + QPoint(-3, 5));
                m_nudged.append(window);
            }
        }
        return false;
    }

private:
    QList<QPointer<QWindow>> m_nudged;
};

// The same cases run again on the screen sizes operators have (1024 x 768, 1600 x 1000):
// KARTOVIA_TEST_SCREEN names the size the run was started with.
class DialogPlacementOnThisScreen : public DialogPlacementAcrossSessions
{
protected:
    static constexpr int kLayerSettings = 30902; // 레이어 구성, Ctrl+L
    static constexpr int kReferences = 32970;

    void SetUp() override
    {
        DialogPlacementAcrossSessions::SetUp();
        const QSize size = QGuiApplication::primaryScreen()->size();
        if (const char* expected = std::getenv("KARTOVIA_TEST_SCREEN")) {
            ASSERT_EQ(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()), QLatin1String(expected));
        }
    }

    // The main window's title bar, menu bar and toolbars, on the screen.
    std::vector<QRect> Bars() const
    {
        const QRect frame = m_pFrame->frameGeometry();
        std::vector<QRect> bars{QRect(frame.topLeft(), QPoint(frame.right(), m_pFrame->geometry().top() - 1))};
        const auto onScreen = [](const QWidget* widget) {
            return QRect(widget->mapToGlobal(QPoint()), widget->size());
        };
        bars.push_back(onScreen(m_pFrame->menuBar()));
        for (const QToolBar* bar : m_pFrame->findChildren<QToolBar*>(Qt::FindDirectChildrenOnly))
            if (bar->isVisible() && m_pFrame->toolBarArea(bar) == Qt::TopToolBarArea)
                bars.push_back(onScreen(bar));
        return bars;
    }
    void ExpectOnTheScreenOffTheBars(const QWidget* window) const
    {
        const QRect frame = window->frameGeometry();
        EXPECT_TRUE(window->screen()->availableGeometry().contains(frame)) << "off the screen";
        for (const QRect& bar : Bars())
            EXPECT_FALSE(frame.intersects(bar)) << "over the main window's bars";
    }
    // Shows, as the operator does, 레이어 구성 (modal), 기호 설정, References and the file
    // dialog of its Add, symbol input and angle (the last), hands each to look while it is
    // up and closes it unmoved.
    void TourTheDialogs(const std::function<void(QWidget*)>& look)
    {
        CModalDialogCloser dialogs;
        dialogs.Answer([&](QWidget* layers) {
            look(layers);
            MXFindControl<QPushButton>(layers, MX_IDOK)->click(); // Close
        });
        Choose(kSelect);
        Choose(kLayerSettings);
        QTRY_COMPARE(QApplication::activeModalWidget(), nullptr);

        Choose(kSymbolLibrary);
        QWidget* library = m_pFrame->ModelessDialog(CMXSymbolSettingDlg::IDD);
        ASSERT_TRUE(library->isVisible());
        look(library);
        library->close();

        Choose(kReferences);
        QWidget* references = m_pFrame->ModelessDialog(CMXReferenceDlg::IDD);
        ASSERT_TRUE(references->isVisible());
        look(references);
        dialogs.Answer([&](QWidget* files) {
            look(files);
            static_cast<QDialog*>(files)->reject();
        });
        MXFindControl<QPushButton>(references, CMXReferenceDlg::IDC_ADD)->click();
        QTRY_COMPARE(QApplication::activeModalWidget(), nullptr);
        MXFindControl<QPushButton>(references, CMXReferenceDlg::IDC_CLOSE)->click();
        EXPECT_FALSE(references->isVisible());

        for (const ToolDialog& tool :
             {ToolDialog{"symbol input", 137, kSymbolInput}, ToolDialog{"angle", 245, kAngle}}) {
            Show(tool);
            QWidget* dialog = m_pFrame->ModelessDialog(tool.nDialog);
            look(dialog);
            dialog->close();
        }
        EXPECT_EQ(dialogs.Seen().size(), 2) << "레이어 구성 and the file dialog";
    }
    // Every key of the profile's section of dialog positions.
    static QStringList StoredPositions()
    {
        MXProfile::Flush();
        QSettings profile(QString::fromStdString(MXProfile::StoragePath()), QSettings::IniFormat);
        profile.beginGroup(QStringLiteral("DialogPosition"));
        return profile.childKeys();
    }
};

} // namespace

TEST_F(DialogPlacementOnThisScreen, DialogsOpenedAndClosedUnmovedStoreNothingAndOpenOffTheBars)
{
    StartProgram();
    std::vector<QString> looked;
    TourTheDialogs([&](QWidget* window) {
        SCOPED_TRACE(window->windowTitle().toStdString());
        looked.push_back(window->windowTitle());
        ExpectOnTheScreenOffTheBars(window);
    });
    Stop();
    EXPECT_EQ(looked.size(), 6u);
    EXPECT_EQ(StoredPositions(), QStringList()) << "positions stored that nobody chose";
}

TEST_F(DialogPlacementOnThisScreen, WhereTheWindowManagerPutADialogAsItShowedItIsNotTheOperatorsChoice)
{
    StartProgram();
    auto windowManager = std::make_unique<CWindowManagerNudge>();
    // Shown and closed unmoved: nothing stored.
    QWidget* moved = nullptr;
    TourTheDialogs([&](QWidget* window) {
        SCOPED_TRACE(window->windowTitle().toStdString());
        EXPECT_TRUE(windowManager->Nudged(window)) << "the window manager did not see the window";
        moved = window;
    });
    EXPECT_EQ(StoredPositions(), QStringList()) << "positions stored that nobody chose";
    // The operator moves the last one after it came up: that one position is stored.
    ASSERT_NE(moved, nullptr);
    const QString title = moved->windowTitle();
    const auto angle = ToolDialog{"angle", 245, kAngle};
    Show(angle);
    ASSERT_EQ(m_pFrame->ModelessDialog(angle.nDialog), moved);
    const QPoint corner = Whole(moved, OnTheMap(QPoint(25, 35)));
    DragTo(moved, corner);
    moved->close();
    EXPECT_EQ(StoredPositions(), QStringList({title + "X", title + "Y"}));
    Stop();
    windowManager.reset();
    StartProgram();
    Show(angle);
    EXPECT_EQ(m_pFrame->ModelessDialog(angle.nDialog)->pos(), corner);
}

TEST_F(DialogPlacementOnThisScreen, APositionOverTheBarsOrFromAnotherScreenOpensOnThisScreenOffTheBars)
{
    const ToolDialog tool{"symbol input", 137, kSymbolInput};
    StartProgram();
    const QRect screen = m_pFrame->screen()->availableGeometry();
    const QWidget* menus = m_pFrame->menuBar();
    const int menuBarMiddle = menus->mapToGlobal(menus->rect().center()).y();
    QPoint toolbar;
    for (const QToolBar* bar : m_pFrame->findChildren<QToolBar*>(Qt::FindDirectChildrenOnly))
        if (bar->isVisible() && toolbar.isNull())
            toolbar = bar->mapToGlobal(QPoint(4, 4));
    ASSERT_FALSE(toolbar.isNull());
    Stop();
    const struct
    {
        const char* name;
        QPoint stored;
    } cases[] = {
        {"over the title bar", QPoint(1, 1)},
        {"over the menu bar", QPoint(screen.width() / 3, menuBarMiddle)},
        {"over the toolbars, where an earlier version put a dialog nobody moved", toolbar},
        {"from a wider screen", QPoint(screen.right() - 40, screen.center().y())},
        {"from a taller screen", QPoint(screen.center().x(), screen.bottom() - 30)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartProgram();
        QWidget* dialog = m_pFrame->ModelessDialog(tool.nDialog);
        const QString title = dialog->windowTitle();
        MXProfile::WriteProfileInt("DialogPosition", (title + "X").toStdString(), c.stored.x());
        MXProfile::WriteProfileInt("DialogPosition", (title + "Y").toStdString(), c.stored.y());
        Show(tool);
        ExpectOnTheScreenOffTheBars(dialog);
        Stop();
    }
}

namespace {

// Looks at the screen whenever the program shows a message, then answers as before.
class CAtEachPrompt : public IMXPromptResponder
{
public:
    explicit CAtEachPrompt(std::function<void(const MXPromptRequest&)> look)
        : m_look(std::move(look)), m_previous(MXPromptResponder())
    {
        MXSetPromptResponder(this);
    }
    ~CAtEachPrompt() override { MXSetPromptResponder(m_previous); }
    MXPromptAnswer Answer(const MXPromptRequest& request) override
    {
        m_look(request);
        return m_previous ? m_previous->Answer(request) : request.batchAnswer;
    }

private:
    std::function<void(const MXPromptRequest&)> m_look;
    IMXPromptResponder* m_previous;
};

QWidget* ShownWindowTitled(const QString& title)
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->windowTitle() == title)
            return window;
    return nullptr;
}

} // namespace

TEST_F(DialogPlacement, WithoutAMapTheConversionWindowsOpenUnderTheMenuBarOwnedByTheMainWindow)
{
    constexpr int kMultiConvert = 33077;
    ASSERT_NE(Start({}), nullptr);
    m_pFrame->show();
    QCoreApplication::processEvents();
    ASSERT_EQ(View(), nullptr);
    std::ofstream(Path("bad.dxf")) << "no drawing";
    QMenuBar* menus = m_pFrame->menuBar();
    const QRect menuBar(menus->mapToGlobal(QPoint(0, 0)), menus->size());
    ASSERT_FALSE(menuBar.isEmpty());

    // The progress window as it stands while the conversion runs and when the closing
    // message comes (the conversion runs on a worker: the window's events are looked at
    // as they run, not only at the prompts).
    std::optional<QRect> progress;
    QWindow* progressOwner = nullptr;
    QWindow* convertOwner = nullptr;
    const auto lookAtProgress = [&] {
        if (QWidget* window = ShownWindowTitled(QStringLiteral("Multi Import/Export"))) {
            progress = window->frameGeometry();
            progressOwner = window->windowHandle()->transientParent();
        }
    };
    // The closing box comes once the work has ended: the progress window, and its Cancel
    // that could stop nothing any more, are gone by then.
    bool bClosingBox = false;
    bool bProgressAtClosingBox = false;
    CAtEachPrompt look([&](const MXPromptRequest& request) {
        lookAtProgress();
        if (request.text.rfind("작업을", 0) == 0) {
            bClosingBox = true;
            bProgressAtClosingBox = ShownWindowTitled(QStringLiteral("Multi Import/Export")) != nullptr;
        }
    });
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, lookAtProgress);
    watch.start(5);
    CMXScriptedFileChooser files;
    files.PushPath(Path("bad.dxf"));
    CModalDialogCloser dialogs;
    // Compared only: the dialog is gone when its command ends.
    const QWindow* convert = nullptr;
    dialogs.Answer([&](QWidget* dialog) {
        convert = dialog->windowHandle();
        convertOwner = dialog->windowHandle()->transientParent();
        MXFindControl<QPushButton>(dialog, 1340)->click(); // 추가
        MXFindControl<QPushButton>(dialog, 1337)->click(); // 변환
        static_cast<QDialog*>(dialog)->reject();
    });
    Choose(kMultiConvert);
    QTRY_COMPARE(QApplication::activeModalWidget(), nullptr);
    ASSERT_NE(convert, nullptr);
    EXPECT_EQ(convertOwner, m_pFrame->windowHandle());
    ASSERT_TRUE(progress.has_value()) << "no progress window";
    EXPECT_FALSE(progress->intersects(menuBar)) << "opened over the menu bar";
    ASSERT_NE(progressOwner, nullptr) << "owned by no window of the program's";
    EXPECT_EQ(convert, progressOwner);
    EXPECT_TRUE(bClosingBox);
    EXPECT_FALSE(bProgressAtClosingBox) << "the progress window stayed up behind the closing box";
}

TEST_F(DialogPlacement, TheClassificationResultStaysInFrontAndTheKeysGoOnToTheMap)
{
    StartProgram();
    CModalDialogCloser dialogs;
    CMXScriptedFileChooser files;
    Choose(kSelect);
    dialogs.Answer([](QWidget* type) { MXFindControl<QPushButton>(type, 1403)->click(); });
    Choose(kClassification);
    QTRY_COMPARE(QApplication::activeModalWidget(), nullptr);
    // The operator picks on the map: the main window is the active one.
    m_pFrame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_pFrame));
    Click(10, 10);
    Click(90, 90);
    m_prompts.Push(MXPromptAnswer::Yes); // no attribute store: the graphics alone
    files.PushPath(Path("part.zrm"));
    Click(50, 50);
    QWidget* result = m_pFrame->ModelessDialog(CMXClassifyResultDlg::IDD);
    ASSERT_TRUE(result->isVisible());
    // Owned by the main window: the window system keeps it in front of it.
    EXPECT_EQ(result->windowHandle()->transientParent(), m_pFrame->windowHandle());

    // Right after 분류하기 the keys go to the map: Ctrl+D starts deleting.
    EXPECT_EQ(QApplication::activeWindow(), m_pFrame);
    QWidget* keys = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    ASSERT_NE(keys, nullptr);
    QTest::keyClick(keys, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(View()->m_nMode, MX_MODE_DELETE);

    // A click on the map leaves it shown, in front of the main window it belongs to.
    Choose(kSelect);
    Click(5, 5);
    EXPECT_TRUE(result->isVisible());
}

TEST_F(DialogPlacementOnThisScreen, EveryDialogModalOrNotOpensBelowTheBarsAndOnTheScreenWhereItFits)
{
    constexpr int kSettings = 30901;     // 환경 설정
    constexpr int kQAConfig = 33137;     // Q/A Configuration
    constexpr int kMultiConvert = 33077; // 다중 포맷 변환
    StartProgram();
    const auto expectPlaced = [this](QWidget* window) {
        SCOPED_TRACE(window->windowTitle().toStdString());
        const QRect frame = window->frameGeometry();
        const QRect screen = window->screen()->availableGeometry();
        int barsBottom = screen.top();
        for (const QRect& bar : Bars())
            barsBottom = std::max(barsBottom, bar.bottom());
        if (frame.height() <= screen.bottom() - barsBottom && frame.width() <= screen.width()) {
            ExpectOnTheScreenOffTheBars(window);
        } else {
            EXPECT_GT(frame.top(), barsBottom) << "over the main window's bars";
        }
    };
    std::vector<QString> looked;
    CModalDialogCloser dialogs;
    dialogs.Inspect([&](QWidget* window) {
        looked.push_back(window->windowTitle());
        expectPlaced(window);
    });
    for (const int nCommand : {kSettings, kQAConfig, kMultiConvert}) {
        SCOPED_TRACE(nCommand);
        Choose(nCommand);
        QTRY_COMPARE(QApplication::activeModalWidget(), nullptr);
    }
    EXPECT_EQ(looked.size(), 3u);

    // A dialog no placement of its own looks after, shown modeless over the map, and a
    // message box of the toolkit's: placed alike.
    QDialog plain(View());
    plain.setWindowTitle(QStringLiteral("plain"));
    plain.resize(420, 360);
    plain.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&plain));
    expectPlaced(&plain);
    plain.hide();
    QMessageBox box(QMessageBox::Warning, QStringLiteral("box"),
                    QStringLiteral("지도 파일을 저장하지 못했습니다. ").repeated(20), QMessageBox::Ok, m_pFrame);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    QCoreApplication::processEvents();
    expectPlaced(&box);
    box.hide();
}
