// The measuring commands of the running program: each tool with its result dialog, the
// points given by typed coordinates or mouse clicks, and the figure under way drawn over
// the map picture without touching it.
#include "CommandWindowLines.h"
#include "Control/MXDialogUtil.h"
#include "ProgramTestSupport.h"
#include "Utility/ui/MXCommandEdit.h"
#include "Utility/ui/MXMeasureDlgs.h"
#include "app/MXFrameLayout.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QTreeWidget>

namespace {

class Measuring : public ProgramTest
{
protected:
    Measuring()
    {
        EXPECT_TRUE(WriteSeedFile({MakeProgramMap(m_dir / "a.kvs")}));
        Start({Path("a.kvs")});
        m_pFrame->show();
    }
    // Points given exactly, through the command window.
    void Points(std::initializer_list<const char*> lines)
    {
        auto* edit = m_pFrame->EnsurePaneWindow(MX_PANE_COMMAND)->findChild<CMXCommandEdit*>("1009");
        for (const char* line : lines) {
            QTest::keyClicks(edit, QString::fromLatin1(line));
            QTest::keyClick(edit, Qt::Key_Return);
        }
    }
    QWidget* Dialog(int id) const { return m_pFrame->ModelessDialog(id); }
    QString Field(int dialog, int id) const { return MXFindControl<QLineEdit>(Dialog(dialog), id)->text(); }
};

TEST_F(Measuring, AngleDistanceAndAreaOfKnownShapes)
{
    Choose(30803);
    EXPECT_EQ(View()->m_nMode, MX_MODE_ANGLE);
    EXPECT_TRUE(Dialog(CMXAngleDlg::IDD)->isVisible());
    Points({"XY 10,0", "XY 0,0", "XY 0,10"});
    EXPECT_EQ(Field(CMXAngleDlg::IDD, CMXAngleDlg::IDC_VALUE), "90");

    // Another tool hides the angle dialog, which keeps its value.
    Choose(30802);
    EXPECT_FALSE(Dialog(CMXAngleDlg::IDD)->isVisible());
    EXPECT_EQ(Field(CMXAngleDlg::IDD, CMXAngleDlg::IDC_VALUE), "90");
    Points({"XY 0,0", "XY 3,4", "XY 3,10"});
    auto* rows = MXFindControl<QTreeWidget>(Dialog(CMXDistanceDlg::IDD), CMXDistanceDlg::IDC_DISTANCES);
    ASSERT_EQ(rows->topLevelItemCount(), 2);
    EXPECT_EQ(rows->topLevelItem(0)->text(0), "5.0000000000");
    EXPECT_EQ(rows->topLevelItem(1)->text(0), "6.0000000000");
    EXPECT_EQ(Field(CMXDistanceDlg::IDD, CMXDistanceDlg::IDC_CURRENT), "6");
    EXPECT_EQ(Field(CMXDistanceDlg::IDD, CMXDistanceDlg::IDC_TOTAL), "11");
    Click(100, 50, Qt::RightButton);
    EXPECT_EQ(rows->topLevelItemCount(), 0);
    EXPECT_EQ(Field(CMXDistanceDlg::IDD, CMXDistanceDlg::IDC_TOTAL), "0");

    Choose(30801);
    EXPECT_EQ(View()->m_nMode, MX_MODE_AREA_RECTANGLE);
    Points({"XY 0,0", "XY -4,5"});
    EXPECT_EQ(Field(CMXAreaDlg::IDD, CMXAreaDlg::IDC_VALUE), "20");
    // The polygon kind: a click within the closing distance of the first point closes it.
    MXFindControl<QRadioButton>(Dialog(CMXAreaDlg::IDD), CMXAreaDlg::IDC_POLYGON)->click();
    EXPECT_EQ(View()->m_nMode, MX_MODE_AREA_POLYGON);
    Points({"XY 20,20", "XY 120,20", "XY 20,80", "XY 20.1,20.1"});
    EXPECT_EQ(Field(CMXAreaDlg::IDD, CMXAreaDlg::IDC_VALUE), "3000");
    // A bow tie cannot be measured and leaves the value shown.
    Points({"XY 20,20", "XY 120,80", "XY 120,20", "XY 20,80", "XY 20,20"});
    EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{"면적을 계산할수 없습니다."});
    EXPECT_EQ(Field(CMXAreaDlg::IDD, CMXAreaDlg::IDC_VALUE), "3000");

    // Closing the dialog ends the tool; its value is reset.
    Dialog(CMXAreaDlg::IDD)->close();
    EXPECT_EQ(View()->m_nMode, MX_MODE_NONE);
    EXPECT_EQ(Field(CMXAreaDlg::IDD, CMXAreaDlg::IDC_VALUE), "0");
}

TEST_F(Measuring, RubberBandIsDrawnOverTheMapPictureAndSwitchingKindsDropsIt)
{
    Choose(30801);
    Click(20, 20);
    const int nRenders = View()->RenderCount();
    const QImage map = View()->ClientImage().copy();
    const QPoint corner = Device(20, 20);
    const QPoint first = Device(50, 75);
    QTest::mouseMove(View(), first);
    QCoreApplication::processEvents();
    View()->repaint();
    // The contrast pen (white on the black background) draws the rectangle's edges.
    const QRgb white = qRgb(255, 255, 255);
    EXPECT_EQ(View()->ClientImage().pixel(corner.x(), first.y()), white);
    EXPECT_EQ(View()->ClientImage().pixel(first.x(), corner.y()), white);
    QTest::mouseMove(View(), Device(40, 40));
    QCoreApplication::processEvents();
    View()->repaint();
    // The earlier rectangle is gone without a trace; the map was not drawn again.
    EXPECT_EQ(View()->ClientImage().pixel(corner.x(), first.y()), map.pixel(corner.x(), first.y()));
    EXPECT_EQ(View()->RenderCount(), nRenders);

    MXFindControl<QRadioButton>(Dialog(CMXAreaDlg::IDD), CMXAreaDlg::IDC_POLYGON)->click();
    const auto* area = dynamic_cast<CMXAreaTool*>(View()->Tool(MXToolSlot::Area));
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->Points().GetCount(), 0);
    EXPECT_EQ(area->m_nMode, MX_MODE_AREA_POLYGON);
}

} // namespace

TEST_F(Measuring, AngleClickedInThePromptsOrderMeasuresTheCorner)
{
    // The prompt names the vertex second, as the tool takes it.
    const int nMark = static_cast<int>(PrintedCommandLines(*m_pFrame).split('\n', Qt::SkipEmptyParts).size());
    Choose(30803);
    const QString said = PrintedCommandLines(*m_pFrame).split('\n', Qt::SkipEmptyParts).mid(nMark).join('\n');
    EXPECT_TRUE(
        said.contains(QString::fromUtf8("한 변의 끝점, 각의 꼭지점, 다른 변의 끝점을 차례로 클릭하여 주십시요.")))
        << said.toStdString();
    // A right angle at (60, 50) between the two lines of the map, clicked end, vertex, end.
    Click(60, 80);
    Click(60, 50);
    Click(80, 50);
    EXPECT_EQ(Field(CMXAngleDlg::IDD, CMXAngleDlg::IDC_VALUE), "90");
}

TEST_F(Measuring, ResultDialogsOpenBesideTheViewCentreAndStayWhereTheOperatorMovedThem)
{
    const struct
    {
        int nCommand;
        int nDialog;
    } tools[] = {{30803, CMXAngleDlg::IDD}, {30802, CMXDistanceDlg::IDD}, {30801, CMXAreaDlg::IDD}};
    for (const auto& tool : tools) {
        SCOPED_TRACE(tool.nCommand);
        Choose(tool.nCommand);
        QWidget* dialog = Dialog(tool.nDialog);
        ASSERT_TRUE(dialog->isVisible());
        const QPoint centre = View()->mapToGlobal(View()->rect().center());
        EXPECT_FALSE(dialog->frameGeometry().contains(centre)) << "the first click lands on the map";
    }
    // Moved by the operator, the distance dialog comes back where it was put.
    Choose(30802);
    const QPoint moved = View()->mapToGlobal(QPoint(13, 17));
    Dialog(CMXDistanceDlg::IDD)->move(moved);
    Choose(30803);
    EXPECT_FALSE(Dialog(CMXDistanceDlg::IDD)->isVisible());
    Choose(30802);
    EXPECT_EQ(Dialog(CMXDistanceDlg::IDD)->pos(), moved);
}
