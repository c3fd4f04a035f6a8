// The commands that stand in no menu are bound to function keys in the keyboard
// settings (Tools > 환경 설정, page 시스템), and after a restart of the program the keys
// run them.
#include "Control/MXColorChooser.h"
#include "Control/MXDialogUtil.h"
#include "Dialog/MXMenuSelectDlg.h"
#include "ProgramTestSupport.h"
#include "Vector/Draw/MXViewCodes.h"
#include "app/MXCommandsNotBuilt.h"
#include "app/MXFrameLayout.h"

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QWindow>
#include <span>

namespace {

// The function key, the command, its group and name in the command chooser, and what
// the command shows when it runs: the title of its dialog, or nothing when it starts a
// tool (the mode) or changes the map.
struct KeyCase
{
    int nKey;
    int id;
    const char* group;
    const char* name;
    const char* dialog;
    short nMode;
};
const KeyCase kCases[] = {
    {2, 33124, "일반화", "Refine Road/River", "Refine Road/River", MX_MODE_NONE},
    {3, 33126, "일반화", "Polygon to Line", "Polygon to Line", MX_MODE_DIALOG_SHOWN},
    {4, 33128, "일반화", "Refine Acre", "Refine Acre", MX_MODE_NONE},
    {5, 33130, "일반화", "성절토 띠 표현", nullptr, MX_MODE_CUTFILL_LINE},
    {6, 33131, "일반화", "성절토 표현", nullptr, MX_MODE_CUTFILL_FILL},
    {7, 33132, "일반화", "Auto Refine", "Auto Refine", MX_MODE_NONE},
    {8, 33158, "입력", "문화재 주기 생성", nullptr, MX_MODE_NONE},
    {9, 32983, "도구", "Layer Color", nullptr, MX_MODE_NONE},
};

int FunctionKeyButton(int n)
{
    return n == 1 ? 1029 : 1030 + n;
}

class CommandKeys : public ProgramTest
{
protected:
    CommandKeys() { EXPECT_TRUE(WriteSeedFile({MakeProgramMap(m_dir / "a.kvs")})); }

    // In the settings sheet: the function key's button, then in the command chooser the
    // group, the command and OK; the sheet is closed with Cancel (keys are kept at once).
    void BindInSettings(CModalDialogCloser& dialogs, const KeyCase& c)
    {
        dialogs.Answer([n = c.nKey](QWidget* sheet) {
            sheet->findChild<QTabWidget*>()->setCurrentIndex(0);
            MXFindControl<QPushButton>(sheet, FunctionKeyButton(n))->click();
            qobject_cast<QDialog*>(sheet)->reject();
        });
        dialogs.Answer([c](QWidget* chooser) {
            MXFindControl<QComboBox>(chooser, 1360)->setCurrentText(QString::fromUtf8(c.group));
            auto* list = MXFindControl<QListWidget>(chooser, 1008);
            const QList<QListWidgetItem*> found = list->findItems(QString::fromUtf8(c.name), Qt::MatchExactly);
            if (found.size() == 1)
                list->setCurrentItem(found[0]);
            MXFindControl<QPushButton>(chooser, 1)->click();
            if (chooser->isVisible())
                qobject_cast<QDialog*>(chooser)->reject(); // not offered: the test fails below
        });
        Choose(30901);
        QTRY_COMPARE(QApplication::activeModalWidget(), nullptr);
    }
};

TEST_F(CommandKeys, FunctionKeysBoundInTheSettingsRunTheirCommandsAfterARestart)
{
    {
        // The settings sheet works on the program's own application object.
        ASSERT_NE(Start({Path("a.kvs")}, &MXApp()), nullptr);
        CModalDialogCloser dialogs;
        for (const KeyCase& c : kCases) {
            SCOPED_TRACE(c.name);
            BindInSettings(dialogs, c);
            EXPECT_EQ(MXApp().AcceleratorManager().FindCommandOfKey(MX_FVIRTKEY, MX_VK_F1 + c.nKey - 1), c.id);
        }
        Stop();
    }

    // The program starts again and reads its keys from the profile.
    ASSERT_NE(Start({Path("a.kvs")}), nullptr);
    CModalDialogCloser dialogs;
    CMXScriptedColorChooser colors;
    colors.Push(0x0000FF);
    for (const KeyCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // The keys reach the main window when it is the active one, as after a dialog closed.
        m_pFrame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_pFrame));
        const qsizetype nSeen = dialogs.Seen().size();
        const int nEntities = Active()->GetEntityCount();
        QTest::keyClick(m_pFrame, Qt::Key(Qt::Key_F1 + c.nKey - 1));
        QTRY_COMPARE(QApplication::activeModalWidget(), nullptr);
        EXPECT_EQ(View()->m_nMode, c.nMode);
        if (c.dialog) {
            ASSERT_EQ(dialogs.Seen().size(), nSeen + 1);
            EXPECT_TRUE(dialogs.Seen().back().endsWith(QString::fromUtf8(c.dialog)))
                << dialogs.Seen().back().toStdString();
        } else {
            EXPECT_EQ(dialogs.Seen().size(), nSeen);
        }
        if (c.id == 33158) {
            // The treasure's symbol got its label on a layer of its own.
            EXPECT_EQ(Active()->GetEntityCount(), nEntities + 1);
            EXPECT_NE(Active()->FindSystemLayerByName("국보_T3"), nullptr);
        }
        if (c.id == 32983) {
            EXPECT_EQ(colors.Asked().size(), 1u);
            EXPECT_EQ(Active()->m_crLineColor, 0x0000FFu);
        }
        Choose(MX_ID_SELECT);
    }
}

// 성절토 표현 stays in front of the main window it belongs to while the slope is drawn on
// the map, and the keys go on to their commands wherever the keyboard is: in the map, in
// the window after a click on its radios, and after it closed.
TEST_F(CommandKeys, TheCutFillWindowStaysInFrontAndTheKeysGoOnToTheirCommands)
{
    const KeyCase& cutFill = kCases[4];
    const KeyCase& autoRefine = kCases[5];
    ASSERT_EQ(cutFill.id, 33131);
    ASSERT_EQ(autoRefine.id, 33132);
    {
        ASSERT_NE(Start({Path("a.kvs")}, &MXApp()), nullptr);
        CModalDialogCloser dialogs;
        BindInSettings(dialogs, cutFill);
        BindInSettings(dialogs, autoRefine);
        Stop();
    }
    ASSERT_NE(Start({Path("a.kvs")}), nullptr);
    m_pFrame->show();
    m_pFrame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_pFrame));
    CModalDialogCloser dialogs;
    QWidget* window = m_pFrame->ModelessDialog(347);
    ASSERT_NE(window, nullptr);
    // A key as the operator types it: to the widget with the keyboard focus, whichever
    // window that is in. When a dialog it opened closes, the window system gives the keys
    // to the window that had them last and is still shown; here that is asked for.
    std::vector<QPointer<QWindow>> focusOrder{m_pFrame->windowHandle()};
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, m_pFrame, [&focusOrder](QWindow* window) {
        if (window)
            focusOrder.emplace_back(window);
    });
    const auto press = [&focusOrder](int key, Qt::KeyboardModifiers modifiers = {}) {
        QCoreApplication::processEvents();
        QWidget* keys = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
        ASSERT_NE(keys, nullptr);
        QTest::keyClick(keys, Qt::Key(key), modifiers);
        QTRY_COMPARE(QApplication::activeModalWidget(), nullptr);
        QCoreApplication::processEvents();
        for (auto it = focusOrder.rbegin(); !QApplication::activeWindow() && it != focusOrder.rend(); ++it)
            if (*it && (*it)->isVisible()) {
                (*it)->requestActivate();
                QCoreApplication::processEvents();
            }
    };
    const auto openIt = [&] {
        press(Qt::Key_F1 + cutFill.nKey - 1);
        ASSERT_TRUE(window->isVisible());
        EXPECT_EQ(View()->m_nMode, MX_MODE_CUTFILL_FILL);
    };

    // Owned by the main window: the window system keeps it in front of it, also after a
    // click on the map.
    openIt();
    EXPECT_EQ(window->windowHandle()->transientParent(), m_pFrame->windowHandle());
    Click(50, 50);
    EXPECT_TRUE(window->isVisible());
    press(Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(View()->m_nMode, MX_MODE_DELETE);

    // The operator clicks into it (the keys are in it now), then closes it with Esc or
    // chooses cut in it.
    enum class Then
    {
        Close,
        Cut
    };
    for (const Then then : {Then::Close, Then::Cut}) {
        SCOPED_TRACE(then == Then::Cut ? "after 절토" : "after Esc");
        openIt();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        if (then == Then::Cut) {
            auto* cut = MXFindControl<QRadioButton>(window, 1475);
            QTest::mouseClick(cut, Qt::LeftButton, {}, QPoint(cut->height() / 2, cut->height() / 2)); // on its circle
            EXPECT_EQ(View()->m_nMode, MX_MODE_CUTFILL_CUT);
            ASSERT_TRUE(window->isVisible());
        } else {
            press(Qt::Key_Escape);
            EXPECT_FALSE(window->isVisible());
            EXPECT_EQ(View()->m_nMode, MX_MODE_NONE);
        }
        const qsizetype nSeen = dialogs.Seen().size();
        press(Qt::Key_F1 + autoRefine.nKey - 1);
        ASSERT_EQ(dialogs.Seen().size(), nSeen + 1);
        EXPECT_TRUE(dialogs.Seen().back().endsWith(QString::fromUtf8(autoRefine.dialog)))
            << dialogs.Seen().back().toStdString();
        press(Qt::Key_D, Qt::ControlModifier);
        EXPECT_EQ(View()->m_nMode, MX_MODE_DELETE);
    }
}

// Whatever a menu or a toolbar offers, the command chooser of the keyboard settings
// offers too, under a group of its own; only commands not built yet are left out.
TEST_F(CommandKeys, EveryBuiltCommandOfTheMenusAndToolbarsCanBeChosenForAKey)
{
    ASSERT_NE(Start({Path("a.kvs")}), nullptr);
    std::vector<int> ids;
    std::function<void(std::span<const MXMenuEntry>)> collect = [&](std::span<const MXMenuEntry> entries) {
        for (const MXMenuEntry& entry : entries) {
            if (entry.id != 0)
                ids.push_back(entry.id);
            collect(entry.children);
        }
    };
    for (const int menu : {MX_IDR_MAINFRAME, MX_IDR_KARTOVIATYPE})
        for (const MXMenuDefinition& definition : MXFrameMenu(menu))
            collect(definition.entries);
    for (const MXToolBarDefinition& bar : MXFrameToolBars())
        if (bar.barId != MX_BAR_ACTIVE_LAYER) // its controls choose values, they run nothing
            ids.insert(ids.end(), bar.buttons.begin(), bar.buttons.end());
    const CMXAcceleratorManager& accelerators = m_pApp->AcceleratorManager();
    CMXMenuSelectDlg chooser(accelerators);
    const auto* groups = MXFindControl<QComboBox>(&chooser, 1360);
    for (const int id : ids) {
        if (id == 0 || MXIsCommandNotBuilt(id))
            continue;
        const CMXAcceleratorManager::Command* command = accelerators.FindCommand(static_cast<std::uint16_t>(id));
        ASSERT_NE(command, nullptr) << id;
        const std::string group = command->name.substr(0, command->name.find('_'));
        EXPECT_GE(groups->findText(QString::fromStdString(group)), 1) << id << " " << command->name;
    }
}

} // namespace
