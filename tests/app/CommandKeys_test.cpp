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
#include <QTabWidget>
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
