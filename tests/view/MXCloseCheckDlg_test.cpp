// The closure check as the operator runs it: layers picked in the list, "검사", circles on
// the error layer and the count in the command window.
#include "../Vector/EngineTestSupport.h"
#include "Control/MXProgressDlg.h"
#include "Platform/FrameServices.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXCircle.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Edit/MXSelect.h"
#include "view/MXCloseCheckDlg.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// The layer id and the bounding box are set before AddEntity, so the data set receives a finished
// line. The tests never delete it themselves.
CMXLine* AddLine(CMXVectorEngine& dataSet, const CMXSystemLayer& layer, const std::vector<CMXVertex>& vertices)
{
    auto* line = new CMXLine;
    for (const CMXVertex& v : vertices)
        line->AddVertex(v.x, v.y, v.z);
    line->m_nLayerId = layer.m_nLayerId;
    line->UpdateMBR();
    EXPECT_EQ(dataSet.AddEntity(line), MX_RESULT_SUCCESS);
    return line;
}

// Each inner list becomes one ring, in the given order: the outer ring first, then the holes. A
// ring is stored as given and is not closed here, which lets a test pass an open one.
void AddPolygon(CMXVectorEngine& dataSet, const CMXSystemLayer& layer, const std::vector<std::vector<CMXVertex>>& rings)
{
    auto* polygon = new CMXPolygon;
    for (const auto& ring : rings) {
        auto list = std::make_unique<CMXVertexList>();
        for (const CMXVertex& v : ring)
            list->AddVertex(v);
        polygon->m_ringList.push_back(std::move(list));
    }
    polygon->m_nLayerId = layer.m_nLayerId;
    static_cast<CMXEntity&>(*polygon).UpdateMBR();
    EXPECT_EQ(dataSet.AddEntity(polygon), MX_RESULT_SUCCESS);
}

// A new fixture is built for each test, so layers, circles and recorded messages never carry over
// from one test to the next.
class CloseCheck : public ::testing::Test
{
public:
    CloseCheck()
    {
        CMXUserLayer* group = AddGroup(m_dataSet, "g");
        m_pLines = AddLayer(m_dataSet, *group, "lines");
        m_pAreas = AddLayer(m_dataSet, *group, "areas");
        m_pOther = AddLayer(m_dataSet, *group, "other");
        // The descriptions run against the names: sorting these two layers by description would
        // give the opposite order to sorting them by name.
        m_pAreas->SetDescription("b");
        m_pLines->SetDescription("a");
        // Switched off on purpose: the first test expects the check to switch a picked layer on.
        m_pLines->m_bOn = 0;
        // Closed within the tolerance although z differs; open by 1e-5 in y; a point-like
        // line of one vertex is closed.
        AddLine(m_dataSet, *m_pLines, {{0, 0, 0}, {5, 5, 0}, {5e-7, 0, 9}});
        // The gap of 1e-5 counts as open while the 5e-7 of the line before counts as closed, so
        // the tolerance must lie between the two.
        AddLine(m_dataSet, *m_pLines, {{10, 10, 0}, {20, 10, 0}, {10, 10.00001, 0}});
        // An outer ring that closes and a hole that does not.
        AddPolygon(m_dataSet, *m_pAreas,
                   {{{0, 0, 0}, {50, 0, 0}, {50, 50, 0}, {0, 0, 0}}, {{1, 1, 0}, {2, 1, 0}, {2, 2, 0}, {1.5, 1, 0}}});
        AddLine(m_dataSet, *m_pOther, {{0, 0, 0}, {1, 1, 0}, {0, 0, 0}});
        // The pointers are set before OnInitDialog, which fills the layer list from the data set.
        m_dialog.m_pSelect = &m_select;
        m_dialog.m_pVectorEngine = &m_dataSet;
        m_dialog.OnInitDialog();
    }
    QTreeWidget* List() const { return m_dialog.findChild<QTreeWidget*>("1034"); }
    void Pick(std::initializer_list<const char*> names)
    {
        for (int i = 0; i < List()->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = List()->topLevelItem(i);
            // Every row is set to either selected or not, so a new call replaces the earlier pick
            // instead of adding to it.
            item->setSelected(std::find_if(names.begin(), names.end(), [&](const char* n) {
                                  return item->text(0) == QString::fromUtf8(n);
                              }) != names.end());
        }
    }
    void Check() { m_dialog.findChild<QPushButton*>("1235")->click(); }
    // The cast is unchecked, so ask only for layers that hold nothing but circles. A layer that
    // does not exist gives an empty result, the same as a layer without entities.
    std::vector<CMXCircle*> Circles(const char* layerName) const
    {
        std::vector<CMXCircle*> circles;
        if (CMXSystemLayer* layer = m_dataSet.FindSystemLayerByName(layerName))
            for (CMXEntity* entity : layer->m_mxEntityList)
                circles.push_back(static_cast<CMXCircle*>(entity));
        return circles;
    }
    // Counts instead of searching, so that a second group of the same name would show.
    int Groups(const char* name) const
    {
        int n = 0;
        for (CMXUserLayer* group : m_dataSet.m_mxUserLayerList)
            n += group->m_pszName == name;
        return n;
    }

    // The dialog is declared last and so destroyed first, while the selection and data set it
    // points to still exist. Keep it below them.
    CMXScriptedPrompts m_prompts;
    CMXFrameServicesRecorder m_services;
    CMXVectorEngine m_dataSet;
    CMXSelect m_select;
    CMXSystemLayer* m_pLines = nullptr;
    CMXSystemLayer* m_pAreas = nullptr;
    CMXSystemLayer* m_pOther = nullptr;
    CMXCloseCheckDlg m_dialog;
};

} // namespace

TEST_F(CloseCheck, MarksOpenEndsAndHoleRingsOnTheErrorLayer)
{
    ASSERT_EQ(List()->topLevelItemCount(), 3);
    // With no row picked the run ends in a prompt that asks the operator to select the layers to
    // check.
    Check();
    EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{"검사할 레이어를 선택하여 주십시오."});

    Pick({"lines", "areas"});
    Check();
    EXPECT_EQ(m_pLines->m_bOn, 1);
    auto circles = Circles("CloseErr");
    // Of the two lines and two rings checked, one line and the hole are open. Each circle sits on
    // the first vertex of its open ring or line: y is exactly 10.0, not the end's 10.00001, and x
    // is 1.0, not 1.5.
    ASSERT_EQ(circles.size(), 2u);
    EXPECT_EQ(circles[0]->m_vtCentre.x, 10.0);
    EXPECT_EQ(circles[0]->m_vtCentre.y, 10.0);
    EXPECT_EQ(circles[1]->m_vtCentre.x, 1.0);
    EXPECT_EQ(circles[0]->m_dRadius, 4.0);
    ASSERT_EQ(m_services.m_arrCommand.size(), 1u);
    // The text gives the number of closure errors found.
    EXPECT_EQ(m_services.m_arrCommand[0].text, "폐합 오류 발생개수 : 2");
    EXPECT_EQ(m_select.m_nSelectState, MX_SELECT_IDLE);

    // A second run adds its own circles to the same layer; another name makes a second
    // layer in the one "CloseError" group.
    Pick({"lines"});
    Check();
    // Two circles from the first run plus one for the open line make three, while the message
    // counts only the current run.
    EXPECT_EQ(Circles("CloseErr").size(), 3u);
    EXPECT_EQ(m_services.m_arrCommand.back().text, "폐합 오류 발생개수 : 1");
    m_dialog.findChild<QLineEdit*>("1234")->setText("Open2");
    Check();
    EXPECT_EQ(Circles("Open2").size(), 1u);
    EXPECT_EQ(Groups("CloseError"), 1);

    // Layers whose lines all close add nothing and say nothing.
    const std::size_t nLines = m_services.m_arrCommand.size();
    Pick({"other"});
    Check();
    EXPECT_EQ(m_services.m_arrCommand.size(), nLines);
}

TEST_F(CloseCheck, CancelAddsNothing)
{
    Pick({"lines", "areas"});
    // Cancel is pressed as soon as the progress dialog lets events run.
    QMetaObject::invokeMethod(
        qApp,
        [] {
            for (QWidget* window : QApplication::topLevelWidgets())
                if (auto* progress = dynamic_cast<CMXProgressDlg*>(window); progress && progress->isVisible())
                    progress->reject();
        },
        Qt::QueuedConnection);
    Check();
    EXPECT_TRUE(Circles("CloseErr").empty());
    // Neither the layer nor its group may remain, and the selection state stays at picking instead
    // of going idle as after a finished run.
    EXPECT_EQ(Groups("CloseError"), 0);
    EXPECT_TRUE(m_services.m_arrCommand.empty());
    EXPECT_EQ(m_select.m_nSelectState, MX_SELECT_PICKING);
}

TEST_F(CloseCheck, FirstColumnClickSortsDescending)
{
    auto names = [this] {
        std::vector<std::string> n;
        for (int i = 0; i < List()->topLevelItemCount(); ++i)
            n.push_back(List()->topLevelItem(i)->text(0).toStdString());
        return n;
    };
    // The first click sorts from z to a and the next one turns the direction round.
    m_dialog.OnColumnClick(0);
    EXPECT_EQ(names(), (std::vector<std::string>{"other", "lines", "areas"}));
    m_dialog.OnColumnClick(0);
    EXPECT_EQ(names(), (std::vector<std::string>{"areas", "lines", "other"}));
    // The direction is kept for the next opening of the dialog.
    CMXCloseCheckDlg again;
    again.m_pVectorEngine = &m_dataSet;
    again.OnInitDialog();
    // Two clicks have brought the direction back to its start, so this one sorts descending again
    // and "other" comes first.
    again.OnColumnClick(0);
    auto* list = again.findChild<QTreeWidget*>("1034");
    EXPECT_EQ(list->topLevelItem(0)->text(0), "other");
}
