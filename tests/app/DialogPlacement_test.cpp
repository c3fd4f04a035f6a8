// Where the modeless dialogs open as the operator meets them: beside the map, not over the
// middle of it, and, once the operator has moved one, where it was put, for the rest of the
// session and in the next one.
#include "Control/MXDialogUtil.h"
#include "Control/MXOperationProgressDlg.h"
#include "Dialog/MXSymbolSettingDlg.h"
#include "ProgramTestSupport.h"
#include "Vector/Draw/MXViewCodes.h"
#include "app/MXShortcutManager.h"
#include "general/ui/MXClassifyResultDlg.h"

#include <QLineEdit>
#include <QPushButton>
#include <QWindow>

#include <functional>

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

    // The operator drags the window by its title bar: the window system moves it.
    static void DragTo(QWidget* window, const QPoint& corner)
    {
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
    QPoint moved(20, 30);
    for (const ShownByCommand& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget* dialog = m_pFrame->ModelessDialog(c.nDialog);
        ASSERT_NE(dialog, nullptr);
        c.show();
        ASSERT_TRUE(dialog->isVisible());
        EXPECT_FALSE(dialog->frameGeometry().contains(MapCentre())) << "opened over the middle of the map";
        EXPECT_TRUE(MapArea().intersects(dialog->frameGeometry())) << "opened away from the map";

        moved += QPoint(15, 10);
        DragTo(dialog, moved);
        dialog->hide();
        c.show();
        ASSERT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->pos(), moved) << "did not come back where the operator put it";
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
    DragTo(library, QPoint(33, 44));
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
    EXPECT_EQ(library->pos(), QPoint(33, 44));
}

TEST_F(DialogPlacement, ProgressWindowsOpenBesideTheMapAndWhereTheOperatorLastMovedOne)
{
    StartProgram();
    CMXOperationProgressDlg progress(View());
    progress.SetCaption("Import");
    progress.Create("파일을 읽고 있습니다.");
    ASSERT_TRUE(progress.Dialog()->isVisible());
    EXPECT_FALSE(progress.Dialog()->frameGeometry().contains(MapCentre()));
    DragTo(progress.Dialog(), QPoint(70, 80));
    progress.DestroyWindow();
    // A later long command's window of that caption opens where this one was left.
    progress.Create("파일을 읽고 있습니다.");
    EXPECT_EQ(progress.Dialog()->pos(), QPoint(70, 80));
    progress.DestroyWindow();
}
