/*
 * Checks the entity information pane against an in-memory data set: the property grid, the
 * position list and the attribute list. The fixture builds one group, one layer and one point.
 * Most tests hand the pane its data set with SetAttributeContext, call ShowEntity, and then read
 * the widgets back as plain text. Others check that the pane lets go of its entity when that
 * entity leaves the data set or the document goes away. The last test has no fixture: it drives
 * the pane through mouse clicks on a real view, with a small host class handing the pane to that
 * view.
 */
#include "../Vector/EngineTestSupport.h"
#include "Control/MXPropertyGrid.h"
#include "Database/MXDBEngine.h"
#include "Database/MXOdbcStore.h"
#include "Platform/MXAppSettings.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Engine/MXViewSettings.h"
#include "Xtreme/XTPEntityInfoDlg.h"
#include "app/KartoviaDoc.h"
#include "view/KartoviaView.h"

#include <QApplication>
#include <QClipboard>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// The grid's rows as "caption=value" lines, children indented by two blanks.
std::vector<std::string> GridRows(const CMXPropertyGrid& grid)
{
    std::vector<std::string> rows;
    // Held in a std::function captured by reference so that the lambda can call itself. The walk
    // is depth first with each parent before its children, so the rows come out in the order the
    // grid displays them.
    std::function<void(QTreeWidgetItem*, const std::string&)> walk = [&](QTreeWidgetItem* item,
                                                                         const std::string& indent) {
        rows.push_back(indent + CMXPropertyGrid::Caption(item).toStdString() + "=" +
                       CMXPropertyGrid::ValueText(item).toStdString());
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i), indent + "  ");
    };
    for (int i = 0; i < grid.topLevelItemCount(); ++i)
        walk(grid.topLevelItem(i), "");
    return rows;
}

// Expected colours pass through the grid's own formatter, so the tests check which colour was
// chosen and not how it is spelled.
std::string Colour(std::uint32_t cr)
{
    return CMXPropertyGrid::ColorText(cr).toStdString();
}

// A data set with group "Road" (line 0x0000FF, fill 0x00FF00) holding layer
// "center" (line 0xFF0000, fill 0x00FFFF, width 2), and a 2-decimal setting.
class EntityInfoTest : public ::testing::Test
{
protected:
    EntityInfoTest()
    {
        // The setting is shared with other tests, so its value is kept before being overwritten
        // and the destructor puts it back.
        m_nKeptPlaces = MXAppSettings().Setting_DecimalPlace;
        MXAppSettings().Setting_DecimalPlace = 2;
        m_group = AddGroup(m_dataSet, "Road");
        m_group->m_crLineColor = 0x0000FF;
        m_group->m_crFillColor = 0x00FF00;
        m_layer = AddLayer(m_dataSet, *m_group, "center");
        m_layer->m_crLineColor = 0xFF0000;
        m_layer->m_crFillColor = 0x00FFFF;
        m_layer->m_nLineWidth = 2;
        m_point = MakePoint(m_layer->m_nLayerId, 1, 2);
        // Differs from the layer's and the group's line colours, so a row showing it proves that
        // the point's own colour was used.
        m_point->m_crLineColor = 0x123456;
        EXPECT_EQ(m_dataSet.AddEntity(m_point), 1);
    }
    ~EntityInfoTest() override { MXAppSettings().Setting_DecimalPlace = m_nKeptPlaces; }

    // Despite the name, the ring is a closed triangle: corners (0,0), (4,0) and (4,4), with the
    // first repeated at the end. The ring list is cleared first so that the polygon has exactly
    // this one ring, and the bounds are updated once the vertices are in.
    CMXPolygon* AddSquare()
    {
        auto* polygon = new CMXPolygon;
        polygon->m_nLayerId = m_layer->m_nLayerId;
        polygon->m_ringList.clear();
        auto ring = std::make_unique<CMXVertexList>();
        for (auto [x, y] : {std::pair{0.0, 0.0}, {4.0, 0.0}, {4.0, 4.0}, {0.0, 0.0}})
            ring->AddXYZ(x, y, 0);
        polygon->m_ringList.push_back(std::move(ring));
        polygon->UpdateMBR();
        EXPECT_EQ(m_dataSet.AddEntity(polygon), 1);
        return polygon;
    }

    CMXScriptedPrompts m_prompts;
    CMXVectorEngine m_dataSet;
    CMXUserLayer* m_group = nullptr;
    CMXSystemLayer* m_layer = nullptr;
    CMXPoint* m_point = nullptr;
    // Declared after the data set, so it is destroyed first and the data set outlives the pane
    // that refers to it.
    CXTPEntityInfoDlg m_pane;
    int m_nKeptPlaces = 5;
};

// The point lies at (1,2), so its maximum and minimum bounds coincide. Width and colour are the
// layer's, not the point's 0x123456, because By Layer is TRUE. A point gets no fill row.
TEST_F(EntityInfoTest, GraphicGridShowsLayerStyleColoursAndBounds)
{
    m_pane.SetAttributeContext(&m_dataSet, nullptr);
    EXPECT_EQ(m_pane.ShowEntity(nullptr), 0);
    ASSERT_EQ(m_pane.ShowEntity(m_point), 1);
    EXPECT_EQ(
        GridRows(m_pane.Grid()),
        (std::vector<std::string>{"Graphic [Entity ID : " + std::to_string(m_point->m_nId) + "]=", "  레이어=center",
                                  "  By Layer=TRUE", "  선 종류=Solid", "  선 두께=2", "  선 색상=" + Colour(0xFF0000),
                                  "  MBR=", "    Max_X=1.00", "    Max_Y=2.00", "    Min_X=1.00", "    Min_Y=2.00"}));
    EXPECT_EQ(m_pane.TableName(), "Road");
    EXPECT_EQ(m_pane.LayerName(), "center");
}

// The line colour is the entity's own unless its flag is set; then it is the layer's, or the
// group's if the layer's flag is set too. The fill colour ignores the entity's flag: in the third
// case the line stays 0x101010 while the fill is the group's 0x00FF00. A fill row needs both a
// polygon and a layer that fills.
TEST_F(EntityInfoTest, ColourItemsFollowTheByLayerFlagsAndFillPolygon)
{
    CMXPolygon* polygon = AddSquare();
    polygon->m_crLineColor = 0x101010;
    struct Case
    {
        bool bPolygon, bFillLayer, bEntityByLayer, bLayerByGroup;
        std::vector<std::string> colours; // "선 색상" then "면 색상" when shown
    } cases[] = {
        {true, true, true, true, {Colour(0x0000FF), Colour(0x00FF00)}},
        {true, true, true, false, {Colour(0xFF0000), Colour(0x00FFFF)}},
        {true, true, false, true, {Colour(0x101010), Colour(0x00FF00)}},
        {true, true, false, false, {Colour(0x101010), Colour(0x00FFFF)}},
        {true, false, true, false, {Colour(0xFF0000)}},
        {false, true, true, true, {Colour(0x0000FF)}},
        {false, false, false, true, {Colour(0x123456)}},
    };
    m_pane.SetAttributeContext(&m_dataSet, nullptr);
    for (const Case& c : cases) {
        CMXEntity* entity = c.bPolygon ? static_cast<CMXEntity*>(polygon) : m_point;
        m_layer->SetFillPolygon(c.bFillLayer);
        m_layer->SetByLayer(c.bLayerByGroup);
        entity->SetByLayer(c.bEntityByLayer);
        // Shown again for each case, since the flags were changed after the previous grid was
        // built.
        m_pane.ShowEntity(entity);
        std::vector<std::string> colours;
        // The prefix must match from the first character, two blanks included, which picks the
        // direct children of the heading.
        for (const std::string& row : GridRows(m_pane.Grid()))
            if (row.rfind("  선 색상=", 0) == 0 || row.rfind("  면 색상=", 0) == 0)
                colours.push_back(row.substr(row.find('=') + 1));
        EXPECT_EQ(colours, c.colours) << c.bPolygon << c.bFillLayer << c.bEntityByLayer << c.bLayerByGroup;
    }
}

TEST_F(EntityInfoTest, PositionListStripesAndDoubleClickCopiesTheText)
{
    m_pane.SetAttributeContext(&m_dataSet, nullptr);
    m_pane.ShowEntity(m_point);
    QListWidget& list = m_pane.PositionList();
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.item(0)->text(), "Data Type : Point");
    EXPECT_EQ(list.item(1)->text(), "1.00   2.00   0.00");
    EXPECT_EQ(list.item(0)->background().color(), QColor(255, 235, 90));
    EXPECT_EQ(list.item(1)->background().color(), QColor(Qt::white));
    // The copied text holds every row, each ended by CR LF, the last one too.
    m_pane.OnDblclkPositionList();
    EXPECT_EQ(QApplication::clipboard()->text(), "Data Type : Point\r\n1.00   2.00   0.00\r\n");
    EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{"객체의 위치정보가 클립보드에 저장되었습니다."});

    // Reset empties the pane but keeps the text until the next entity.
    m_pane.Reset();
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(m_pane.ShownEntity(), nullptr);
    EXPECT_EQ(m_pane.PositionText(), "Data Type : Point\r\n1.00   2.00   0.00\r\n");
    EXPECT_EQ(GridRows(m_pane.Grid()), std::vector<std::string>{"Default="});
}

TEST_F(EntityInfoTest, AttributesComeFromTheDataSetsStoreOrTheListIsDisabled)
{
    QTemporaryDir dir;
    const std::string path = (dir.path() + "/attr.mdb").toStdString();
    ASSERT_TRUE(CMXOdbcStore::CreateEmptyStore(path));
    auto* engine = new CMXDBEngine;
    engine->m_nKind = MX_DBKIND_ACCESS;
    // The data set's id ties the engine to it; the table is then found by the group's name and the
    // record by the entity's id.
    engine->m_nDataSetId = m_dataSet.m_nDataSetId;
    ASSERT_EQ(engine->Open(path, MX_DRIVER_ACCESS, false), 1);
    ASSERT_EQ(engine->CreateTable("Road", {"ID", "NAME"}, {"long", "string"}), 1);
    ASSERT_EQ(engine->InsertRecord("Road", m_point->m_nId, {"", "국도"}), 1);
    CMXDBEngineArray engines;
    engines.Add(engine);

    m_pane.SetAttributeContext(&m_dataSet, &engines);
    EXPECT_TRUE(m_pane.m_bHasAttributes);
    m_pane.ShowEntity(m_point);
    QTreeWidget& list = m_pane.AttributeList();
    ASSERT_EQ(list.topLevelItemCount(), 2);
    EXPECT_EQ(list.topLevelItem(1)->text(0), "NAME");
    EXPECT_EQ(list.topLevelItem(1)->text(1), "string");
    EXPECT_EQ(list.topLevelItem(1)->text(2), "국도");
    EXPECT_TRUE(list.isEnabled());

    // The table name follows the group's name, so renaming the group points the query at a table
    // that does not exist.
    m_group->SetName("Missing");
    m_pane.ShowEntity(m_point);
    EXPECT_EQ(list.topLevelItemCount(), 0);
    EXPECT_FALSE(list.isEnabled()) << "a failed query leaves the list empty and disabled";

    // Detaches the pane from the engines before the engine is closed and deleted below.
    m_pane.SetAttributeContext(&m_dataSet, nullptr);
    EXPECT_FALSE(m_pane.m_bHasAttributes);
    m_pane.ShowEntity(m_point);
    EXPECT_FALSE(list.isEnabled());
    engine->Close();
    delete engine;
}

TEST_F(EntityInfoTest, RemovingTheShownEntityFromItsDataSetEmptiesThePane)
{
    m_pane.SetAttributeContext(&m_dataSet, nullptr);
    m_pane.ShowEntity(m_point);
    // The test never tells the pane about the removal; the pane has to drop its pointer by itself
    // before the point is deleted. A removed entity no longer belongs to the data set, so the test
    // deletes it.
    ASSERT_EQ(m_dataSet.RemoveEntity(m_point), 1);
    EXPECT_EQ(m_pane.ShownEntity(), nullptr);
    delete m_point;
}

TEST_F(EntityInfoTest, WithoutDocumentThePaneIsGreyAndEmpty)
{
    m_pane.SetAttributeContext(&m_dataSet, nullptr);
    m_pane.ShowEntity(m_point);
    // A null file set stands for no open document: the whole pane is disabled, not just its
    // attribute list.
    m_pane.OnMapFileSetChanged(nullptr);
    EXPECT_FALSE(m_pane.isEnabled());
    EXPECT_EQ(m_pane.ShownEntity(), nullptr);
}

// The map view's entity-information mode drives the pane.
class PaneHost : public IMXViewHost
{
public:
    explicit PaneHost(CXTPEntityInfoDlg& pane) : m_pane(pane) {}
    // Returns the same pane whatever the argument. The host only holds a reference, so the pane
    // must outlive it.
    IMXEntityInfoPane* EntityInfoPane(bool) override { return &m_pane; }

private:
    CXTPEntityInfoDlg& m_pane;
};

TEST(EntityInfoMode, ThreeCandidatesOneLeftThenTwoRightClicksThenEmpty)
{
    MXSetWhiteBackground(true);
    CKartoviaDoc doc;
    auto* dataSet = new CMXVectorEngine;
    CMXUserLayer* group = AddGroup(*dataSet, "g");
    CMXSystemLayer* layer = AddLayer(*dataSet, *group, "l");
    std::vector<CMXEntity*> lines;
    // Three identical lines, so one click finds all of them at the same distance.
    for (double y : {50.0, 50.0, 50.0}) {
        auto* line = new CMXLine;
        line->m_nLayerId = layer->m_nLayerId;
        line->AddVertex(0, y, 0);
        line->AddVertex(200, y, 0);
        line->UpdateMBR();
        dataSet->AddEntity(line);
        lines.push_back(line);
    }
    doc.GetMapFileSet().Add(dataSet);
    // The window measures 200 by 100, as does the widget below, so one pixel is one map unit and
    // pixel (100,50) falls on the lines at y 50.
    dataSet->m_mxPriorityList.m_mxViewWindow = CMXMBR(0, 0, 200, 100);
    CXTPEntityInfoDlg pane;
    PaneHost host(pane);
    // Declared after the document, the pane and the host, so the view is destroyed before the
    // objects it was given.
    CKartoviaView view(&doc, &host);
    view.resize(200, 100);
    ASSERT_TRUE(view.OnCommand(MX_ID_ENTITY_INFO));
    EXPECT_EQ(view.m_nMode, MX_MODE_ENTITY_INFO);

    view.OnLButtonDown({}, QPoint(100, 50), Qt::LeftButton);
    ASSERT_NE(pane.ShownEntity(), nullptr);
    // Of three candidates one is shown and two wait. Each right click shows the next, taking the
    // count from 2 to 1 to 0, and a further one empties the pane.
    EXPECT_EQ(pane.m_nPending, 2);
    std::vector<CMXEntity*> shown{pane.ShownEntity()};
    view.OnRButtonDown({}, QPoint(100, 50), Qt::RightButton);
    shown.push_back(pane.ShownEntity());
    view.OnRButtonDown({}, QPoint(100, 50), Qt::RightButton);
    shown.push_back(pane.ShownEntity());
    EXPECT_EQ(pane.m_nPending, 0);
    // The order in which candidates appear is not part of the check, so both lists are sorted by
    // pointer. A line shown twice would leave another out and fail the comparison.
    std::sort(shown.begin(), shown.end());
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(shown, lines) << "each candidate shown once";
    view.OnRButtonDown({}, QPoint(100, 50), Qt::RightButton);
    EXPECT_EQ(pane.ShownEntity(), nullptr);

    // A click on nothing empties the pane as well.
    view.OnLButtonDown({}, QPoint(100, 50), Qt::LeftButton);
    ASSERT_NE(pane.ShownEntity(), nullptr);
    // Pixel (10,10) is 40 units away from the lines, too far to pick one.
    view.OnLButtonDown({}, QPoint(10, 10), Qt::LeftButton);
    EXPECT_EQ(pane.ShownEntity(), nullptr);
    doc.GetSelect().Reset();
}

} // namespace
