// The check tools as the operator reaches them from the 측정 menu: the intersection check
// dialog (chosen layers or picked entities, split or new vertices, and the validity test
// of the same entities), the over- and undershoot check, and line closing; every change
// of the map is one undo step.
#include "Control/MXDialogUtil.h"
#include "ProgramTestSupport.h"
#include "Vector/Data/MXCircle.h"
#include "Vector/Edit/MXSelect.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <algorithm>
#include <sstream>

namespace {

constexpr int kIntersectionCheck = 30804;
constexpr int kUnderOverCheck = 30805;
constexpr int kLineClosing = 33074;
constexpr int kUndo = 57643;
constexpr int kRedo = 57644;

// The program map (layer "B": the line along y = 50 from x 20 to 80, the line along
// x = 60 from y 20 to 80 and a square) as a seed file, opened on the command line.
class CheckTools : public ProgramTest
{
protected:
    CheckTools()
    {
        EXPECT_TRUE(WriteSeedFile({MakeProgramMap(m_dir / "a.kvs")}));
        Start({Path("a.kvs")});
    }

    CMXSystemLayer* Layer(const char* name) const { return Active()->FindSystemLayerByName(name); }
    // The lines of a layer as "x,y x,y ...", sorted.
    std::vector<std::string> Lines(const char* layerName) const
    {
        std::vector<std::string> lines;
        for (const CMXEntity* entity : Layer(layerName)->m_mxEntityList) {
            if (entity->GetType() != MX_ENTITY_LINE)
                continue;
            std::ostringstream text;
            const CMXVertexList& v = static_cast<const CMXLine*>(entity)->m_mxVertices;
            for (int i = 0; i < v.m_nCount; ++i)
                text << (i ? " " : "") << v.m_arrVertex[i].x << "," << v.m_arrVertex[i].y;
            lines.push_back(text.str());
        }
        std::sort(lines.begin(), lines.end());
        return lines;
    }
    CMXEntity* AddLine(const char* layerName, std::initializer_list<std::pair<double, double>> vertices)
    {
        auto* line = new CMXLine;
        line->m_nLayerId = Layer(layerName)->m_nLayerId;
        for (const auto& [x, y] : vertices)
            line->m_mxVertices.AddXYZ(x, y, 0);
        Active()->AddEntity(line);
        return line;
    }
    QWidget* Dialog(int nId) const { return m_pFrame->ModelessDialog(nId); }
    template <class T> T* Control(QWidget* dialog, int nId) const
    {
        T* control = MXFindControl<T>(dialog, nId);
        EXPECT_NE(control, nullptr) << nId;
        return control;
    }
    void Press(QWidget* dialog, int nId)
    {
        Control<QPushButton>(dialog, nId)->click();
        QCoreApplication::processEvents();
    }
    // Selects the rows of the list with these names, and only them.
    void SelectRows(QWidget* dialog, int nList, std::initializer_list<const char*> names)
    {
        auto* list = Control<QTreeWidget>(dialog, nList);
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = list->topLevelItem(i);
            item->setSelected(std::any_of(names.begin(), names.end(),
                                          [&](const char* name) { return item->text(0) == QString::fromUtf8(name); }));
        }
    }
    // Ctrl+clicks on each point, then a plain click that hands the picks to the tool.
    void Pick(std::initializer_list<std::pair<double, double>> points, std::pair<double, double> done)
    {
        for (const auto& [x, y] : points)
            QTest::mouseClick(View(), Qt::LeftButton, Qt::ControlModifier, Device(x, y));
        Click(done.first, done.second);
    }
};

const std::vector<std::string> kCrossing = {"20,50 80,50", "60,20 60,80"};

} // namespace

TEST_F(CheckTools, IntersectionCheckSplitsTheChosenLayersInOneUndoStep)
{
    ASSERT_NE(m_pFrame, nullptr);
    ASSERT_EQ(Lines("B"), kCrossing);
    Choose(kIntersectionCheck);
    QWidget* dialog = Dialog(246);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    m_pFrame->UpdateCommandUI();
    EXPECT_TRUE(m_pFrame->CommandAction(kIntersectionCheck)->isChecked());

    // Layer mode: the lists work once selection mode is off.
    auto* layers = Control<QTreeWidget>(dialog, 1145);
    EXPECT_FALSE(layers->isEnabled());
    Control<QCheckBox>(dialog, 1147)->click();
    EXPECT_TRUE(layers->isEnabled());
    Press(dialog, 1142);
    SelectRows(dialog, 1145, {"B"});
    Press(dialog, 1142);
    Press(dialog, 1142);
    EXPECT_EQ(m_prompts.ShownTexts(), (std::vector<std::string>{"삽입할 Layer를 선택하여 주십시오.",
                                                                "선택하신 Layer가 이미 삽입되어 있습니다."}));
    EXPECT_EQ(Control<QTreeWidget>(dialog, 1143)->topLevelItemCount(), 1);
    m_prompts.Clear();
    Control<QLineEdit>(dialog, 1346)->setText("-1");
    Press(dialog, 1140);
    EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{"유효한 숫자를 입력하여 주십시요!"});
    EXPECT_EQ(Lines("B"), kCrossing);

    // Split: the two lines are cut at their crossing, as the utility cuts them; the
    // square beside them stays whole.
    m_prompts.Clear();
    Control<QLineEdit>(dialog, 1346)->setText("0.005");
    Control<QRadioButton>(dialog, 1092)->click();
    Press(dialog, 1140);
    EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{"Intersection Complete\n선 2개를 4개로 나누었습니다."});
    EXPECT_EQ(m_prompts.Shown().back().icon, MXPromptIcon::Information);
    const std::vector<std::string> split = {"20,50 60,50", "60,20 60,50", "60,50 60,80", "60,50 80,50"};
    EXPECT_EQ(Lines("B"), split);
    EXPECT_EQ(Active()->GetEntityCount(), 5 + 4 + 1 + 1);

    Choose(kUndo);
    EXPECT_EQ(Lines("B"), kCrossing);
    Choose(kRedo);
    EXPECT_EQ(Lines("B"), split);

    // Closing the dialog ends the tool.
    dialog->close();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Dialog(246), nullptr);
    EXPECT_EQ(View()->m_nMode, MX_MODE_NONE);
}

TEST_F(CheckTools, IntersectionCheckGivesPickedLinesAVertexAtTheirCrossing)
{
    ASSERT_NE(m_pFrame, nullptr);
    Choose(kIntersectionCheck);
    QWidget* dialog = Dialog(246);
    ASSERT_NE(dialog, nullptr);

    // A right click drops what was picked.
    Pick({{30, 50}, {60, 30}}, {170, 10});
    Click(170, 10, Qt::RightButton);
    Press(dialog, 1140);
    EXPECT_EQ(m_prompts.ShownTexts(),
              std::vector<std::string>{"명령을 수행할 개체가 존재하지 않습니다. 개체를 선택한 후에 다시 눌러주세요."});
    EXPECT_EQ(Lines("B"), kCrossing);

    m_prompts.Clear();
    Pick({{30, 50}, {60, 30}}, {170, 10});
    Press(dialog, 1140);
    EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{"Intersection Complete\n선 2개에 교차점을 넣었습니다."});
    EXPECT_EQ(Lines("B"), (std::vector<std::string>{"20,50 60,50 80,50", "60,20 60,50 60,80"}));
    Choose(kUndo);
    EXPECT_EQ(Lines("B"), kCrossing);
}

TEST_F(CheckTools, ValidityTestMarksABowTieAndWritesTheErrorFileBesideTheMap)
{
    ASSERT_NE(m_pFrame, nullptr);
    auto* bowTie = new CMXPolygon;
    bowTie->m_nLayerId = Layer("B")->m_nLayerId;
    auto ring = std::make_unique<CMXVertexList>();
    for (const auto& [x, y] : {std::pair{150.0, 10.0}, {170.0, 30.0}, {170.0, 10.0}, {150.0, 30.0}, {150.0, 10.0}})
        ring->AddXYZ(x, y, 0);
    bowTie->m_ringList.push_back(std::move(ring));
    Active()->AddEntity(bowTie);

    Choose(kIntersectionCheck);
    QWidget* dialog = Dialog(246);
    ASSERT_NE(dialog, nullptr);
    Control<QCheckBox>(dialog, 1147)->click();
    SelectRows(dialog, 1145, {"B"});
    Press(dialog, 1142);
    Press(dialog, 1148);

    const CMXSystemLayer* marks = Active()->FindUserLayerByName("QA_Error")->FindSystemLayerByName("NotValid");
    ASSERT_NE(marks, nullptr);
    ASSERT_EQ(marks->m_mxEntityList.GetCount(), 1);
    EXPECT_EQ(static_cast<const CMXCircle*>(marks->m_mxEntityList.GetAt(0))->m_vtCentre, CMXVertex(160, 20, 0));
    const std::string err = ReadFile(m_dir / "a.err");
    EXPECT_EQ(err.rfind("## Mirox V2.0 1/5,000 Facilities Err File ##\r\n", 0), 0u);
    EXPECT_NE(err.find("(B)    160.0000 20.0000 0.0000\r\n"), std::string::npos);
    // The lines and the square are valid and stay as they were.
    EXPECT_EQ(Lines("B"), kCrossing);
    EXPECT_FALSE(Document()->GetUndoManager().CanUndo());
}

TEST_F(CheckTools, UnderOverCheckMarksTheEndsOfTheChosenLayerAndSwitchesItOn)
{
    ASSERT_NE(m_pFrame, nullptr);
    // On layer "A", which is off: one line stops 0.005 short of the line along y = 50, one
    // runs 0.005 past it.
    AddLine("A", {{40, 80}, {40, 50.005}});
    AddLine("A", {{70, 80}, {70, 49.995}});
    Layer("A")->m_bOn = 0;

    CModalDialogCloser closer;
    closer.Answer([this](QWidget* dialog) {
        SelectRows(dialog, 1034, {"A"});
        Press(dialog, 1235);
        qobject_cast<QDialog*>(dialog)->reject();
    });
    // The progress window that may show meanwhile is left to run.
    closer.Answer([](QWidget*) {});
    Choose(kUnderOverCheck);

    ASSERT_FALSE(closer.Seen().isEmpty());
    EXPECT_EQ(closer.Seen().front(), "QDialog 기준선 오류 검사");
    EXPECT_EQ(Layer("A")->m_bOn, 1);
    const CMXUserLayer* group = Active()->FindUserLayerByName("Error");
    ASSERT_NE(group, nullptr);
    const CMXSystemLayer* errors = group->FindSystemLayerByName("UnderOverErr");
    ASSERT_NE(errors, nullptr);
    std::vector<CMXVertex> centres;
    for (const CMXEntity* entity : errors->m_mxEntityList)
        centres.push_back(static_cast<const CMXCircle*>(entity)->m_vtCentre);
    EXPECT_EQ(centres, (std::vector<CMXVertex>{{40, 50.005, 0}, {70, 49.995, 0}}));
}

TEST_F(CheckTools, LineClosingClosesTheChosenLayersLinesInOneUndoStep)
{
    ASSERT_NE(m_pFrame, nullptr);
    CMXEntity* open = AddLine("A", {{10, 10}, {30, 10}, {30, 30}});
    AddLine("A", {{50, 10}, {60, 10}});
    const int nId = open->m_nId;

    Choose(kLineClosing);
    QWidget* dialog = Dialog(9154);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    m_pFrame->UpdateCommandUI();
    EXPECT_TRUE(m_pFrame->CommandAction(kLineClosing)->isChecked());
    Control<QCheckBox>(dialog, 1326)->click();
    SelectRows(dialog, 1327, {"A"});
    Press(dialog, 1329);
    Press(dialog, 1331);

    EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{"Line Close Complete\n선 1개를 폐합하였습니다."});
    EXPECT_EQ(Lines("A"), (std::vector<std::string>{"10,10 30,10 30,30 10,10", "50,10 60,10"}));
    EXPECT_EQ(Active()->FindEntityById(nId)->GetType(), MX_ENTITY_LINE);
    Choose(kUndo);
    EXPECT_EQ(Lines("A"), (std::vector<std::string>{"10,10 30,10 30,30", "50,10 60,10"}));
    EXPECT_EQ(Active()->FindEntityById(nId), open);
    Choose(kRedo);
    EXPECT_EQ(Lines("A"), (std::vector<std::string>{"10,10 30,10 30,30 10,10", "50,10 60,10"}));
}

TEST_F(CheckTools, LineClosingClosesPickedLines)
{
    ASSERT_NE(m_pFrame, nullptr);
    AddLine("B", {{150, 10}, {190, 10}, {190, 40}});
    Choose(kLineClosing);
    QWidget* dialog = Dialog(9154);
    ASSERT_NE(dialog, nullptr);
    Pick({{30, 50}, {170, 10}}, {100, 90});
    Press(dialog, 1331);

    EXPECT_EQ(Lines("B"), (std::vector<std::string>{"150,10 190,10 190,40 150,10", "20,50 80,50", "60,20 60,80"}));
    EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{"Line Close Complete\n선 1개를 폐합하였습니다."});
}
