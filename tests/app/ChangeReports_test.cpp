// What the result window says after a tool or check changed the map: the name of the
// tool that ran and the counts of what it added, changed and removed, with the error
// circles of a check counted as marks of their own.
#include "../Vector/PickTestSupport.h"
#include "CommandWindowLines.h"
#include "Control/MXDialogUtil.h"
#include "ProgramTestSupport.h"
#include "Utility/ui/MXCleanupDlgs.h"
#include "Utility/ui/MXMakePolygonDlg.h"
#include "view/KartoviaView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <functional>

namespace {

// Runs tools through the program as an operator does. The helpers find dialog controls, select
// layer rows, count error circles and cut the result window's text down to the lines one tool
// printed.
class ChangeReports : public ProgramTest
{
protected:
    CMXSystemLayer* Layer(const char* name) const { return Active()->FindSystemLayerByName(name); }
    // A wrong id is reported with its number through EXPECT_NE, since ASSERT_NE cannot be used in
    // a function that returns a value; the caller still gets the null.
    template <class T = QWidget> static T* Control(QWidget* dialog, int id)
    {
        T* control = MXFindControl<T>(dialog, id);
        EXPECT_NE(control, nullptr) << id;
        return control;
    }
    static void SelectRow(QTreeWidget* list, const char* name)
    {
        // Every top-level row is set, not just the match, so an earlier selection of another layer
        // is dropped. A name that is not listed leaves no top-level row selected.
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            list->topLevelItem(i)->setSelected(list->topLevelItem(i)->text(0) == QString::fromUtf8(name));
    }
    // Gives 0 for a layer that does not exist.
    int CirclesOn(const char* layerName) const
    {
        const CMXSystemLayer* layer = Layer(layerName);
        int nCount = 0;
        if (layer)
            for (const CMXEntity* entity : layer->m_mxEntityList)
                nCount += entity->GetType() == MX_ENTITY_CIRCLE ? 1 : 0;
        return nCount;
    }
    // The lines the result window got since the mark.
    QStringList LinesSince(int nMark) const
    {
        // Empty lines are dropped here just as they are when the mark is counted; otherwise the
        // two would not line up. With a mark of 3 and five lines now, the last two are returned.
        return PrintedCommandLines(*m_pFrame).split('\n', Qt::SkipEmptyParts).mid(nMark);
    }
};

} // namespace

TEST_F(ChangeReports, EachToolIsNamedWithItsCountsAndCheckCirclesAreMarks)
{
    // The expected line is returned by run, not stored beside it, because some counts are known
    // only after the tool has drawn its circles.
    const struct Case
    {
        const char* name;
        // Drives the program; returns the line expected in the result window.
        std::function<std::string()> run;
        // A line that must not appear.
        const char* unexpected;
    } cases[] = {
        {"polyline",
         [this] {
             Choose(30404);
             for (const auto& [x, y] : {std::pair{20.0, 20.0}, {40.0, 30.0}, {60.0, 20.0}})
                 Click(x, y);
             // Three left clicks give the points and the right click ends the line, so one object
             // is reported, not three.
             Click(60, 20, Qt::RightButton);
             QCoreApplication::processEvents();
             return std::string("선형 객체 - 객체 1개 추가하였습니다.");
         },
         "사각형(Fill)"},
        {"duplicate check with circles",
         [this] {
             AddPointAt(*Active(), 10, 10, Layer("A")->m_nLayerId);
             CModalDialogCloser closer;
             // The answer is set before the command is chosen, because a modal dialog holds up
             // Choose until it closes; the reject at the end lets it return.
             closer.Answer([](QWidget* dialog) {
                 Control<QCheckBox>(dialog, CMXDuplicateCheckDlg::IDC_MARK_CIRCLE)->setChecked(true);
                 Control<QPushButton>(dialog, CMXDuplicateCheckDlg::IDC_CHECK)->click();
                 qobject_cast<QDialog*>(dialog)->reject();
             });
             Choose(30808);
             QCoreApplication::processEvents();
             return "중첩검사 - 오류 표시 " + std::to_string(CirclesOn("DupplicateEntity")) + "개를 추가하였습니다.";
         },
         "편집 - 객체"},
        {"make polygon marks free ends",
         [this] {
             Choose(30807);
             auto* dialog = dynamic_cast<CMXMakePolygonDlg*>(m_pFrame->ModelessDialog(CMXMakePolygonDlg::IDD));
             EXPECT_NE(dialog, nullptr);
             // The two crossing lines leave free ends: the operator has them marked.
             dialog->m_fnAskFreeEnds = [](const std::string&) { return false; };
             Control<QRadioButton>(dialog, CMXMakePolygonDlg::IDC_SYSTEM_LAYERS)->click();
             SelectRow(Control<QTreeWidget>(dialog, CMXMakePolygonDlg::IDC_AVAILABLE), "B");
             Control<QPushButton>(dialog, CMXMakePolygonDlg::IDC_ADD)->click();
             auto* target = Control<QComboBox>(dialog, CMXMakePolygonDlg::IDC_TARGET);
             // findText gives -1 when "A" is not offered, which would clear the choice.
             target->setCurrentIndex(target->findText("A"));
             Control<QPushButton>(dialog, CMXMakePolygonDlg::IDC_MAKE)->click();
             QCoreApplication::processEvents();
             // Circles are summed over the system layers of every group, so the total equals the
             // number of marks only while the map holds no other circles.
             int nCircles = 0;
             for (const CMXUserLayer* group : Active()->m_mxUserLayerList)
                 for (const CMXSystemLayer* layer : group->m_mxSystemLayerList)
                     nCircles += CirclesOn(layer->m_pszName.c_str());
             // Without this, a run that marked nothing could pass by expecting a count of 0.
             EXPECT_GT(nCircles, 0);
             return "면 생성 - 오류 표시 " + std::to_string(nCircles) + "개를 추가하였습니다.";
         },
         "면 생성 - 객체"},
        {"intersection check splits two lines",
         [this] {
             Choose(30804);
             QWidget* dialog = m_pFrame->ModelessDialog(246);
             Control<QCheckBox>(dialog, 1147)->click();
             SelectRow(Control<QTreeWidget>(dialog, 1145), "B");
             Control<QPushButton>(dialog, 1142)->click();
             Control<QLineEdit>(dialog, 1346)->setText("0.005");
             Control<QRadioButton>(dialog, 1092)->click();
             Control<QPushButton>(dialog, 1140)->click();
             QCoreApplication::processEvents();
             // Two crossing lines become four pieces: two stay in the existing objects, counted as
             // changed, and two are new, counted as added.
             return std::string("교차점 검사 - 객체 2개 추가, 2개 변경하였습니다.");
         },
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The map is written anew and the program started for each case, so objects and circles
        // from one tool cannot alter the counts of the next.
        ASSERT_TRUE(WriteSeedFile({MakeProgramMap(m_dir / "a.kvs")}));
        ASSERT_NE(Start({Path("a.kvs")}), nullptr);
        m_pFrame->show();
        // Taken after the start and before the tool runs, so lines printed while opening the map
        // are not searched.
        const int nMark = static_cast<int>(PrintedCommandLines(*m_pFrame).split('\n', Qt::SkipEmptyParts).size());
        const std::string expected = c.run();
        const QStringList said = LinesSince(nMark);
        // The list is searched for a whole line, so a differing count or extra text fails; the
        // unexpected text below is matched as part of a line.
        EXPECT_TRUE(said.contains(" :" + QString::fromStdString(expected))) << said.join('\n').toStdString();
        if (c.unexpected) {
            for (const QString& line : said)
                EXPECT_FALSE(line.contains(QString::fromUtf8(c.unexpected))) << line.toStdString();
        }
        // Information is never tagged as an error.
        for (const QString& line : said)
            if (line.contains("하였습니다") && !line.contains("실패")) {
                EXPECT_FALSE(line.startsWith("[Error]")) << line.toStdString();
            }
        Stop();
    }
}
