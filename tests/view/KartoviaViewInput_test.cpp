// The entity input tool as the operator drives it through the map view: the input
// commands, scripted clicks, right clicks and mouse moves, the entities each mode builds,
// their undo steps and attribute records, and the input the tool refuses.
#include "../Vector/EngineTestSupport.h"
#include "Database/MXDBConnect.h"
#include "Database/MXDBEngine.h"
#include "Platform/FrameServices.h"
#include "Platform/Prompt.h"
#include "Utility/MXAppSettings.h"
#include "Vector/Edit/MXCreateEntity.h"
#include "Vector/MXArc.h"
#include "Vector/MXCircle.h"
#include "Vector/MXEllipse.h"
#include "Vector/MXLine.h"
#include "Vector/MXPoint.h"
#include "Vector/MXPolygon.h"
#include "Vector/MXSymbolEntity.h"
#include "Vector/MXText.h"
#include "Vector/MXUndoManager.h"
#include "Vector/MXViewSettings.h"
#include "app/KartoviaDoc.h"
#include "view/KartoviaView.h"
#include "view/MXViewHost.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <unistd.h>

namespace {

struct FakeCircleOptions : IMXCircleInputOptions
{
    int GetCircleKind() override { return m_nKind; }
    bool IsSetRadius() override { return m_bSetRadius; }
    double GetRadius() override { return m_dRadius; }
    int m_nKind = MX_CIRCLE_BY_CENTRE;
    bool m_bSetRadius = false;
    double m_dRadius = 1.0;
};

struct FakeSymbolOptions : IMXSymbolInputOptions
{
    int GetSelectedSymbol() override { return m_nSymbol; }
    double GetAngle() override { return m_dAngle; }
    double GetScaleX() override { return m_dScaleX; }
    double GetScaleY() override { return m_dScaleY; }
    int m_nSymbol = -1;
    double m_dAngle = 0;
    double m_dScaleX = 1;
    double m_dScaleY = 1;
};

struct FakeTextOptions : IMXTextInputOptions
{
    int GetTextStyle() override { return m_nStyle; }
    std::string GetText() override { return m_strText; }
    std::uint8_t GetAlignment() override { return m_byAlignment; }
    double GetAngle() override { return m_dAngle; }
    void ClearText() override
    {
        m_strText.clear();
        ++m_nCleared;
    }
    int m_nStyle = -1;
    std::string m_strText;
    std::uint8_t m_byAlignment = 0x88;
    double m_dAngle = 0;
    int m_nCleared = 0;
};

class InputHost : public IMXViewHost
{
public:
    IMXCircleInputOptions* ShowCircleInput() override { return &m_circle; }
    IMXSymbolInputOptions* ShowSymbolInput(CMXVectorEngine*) override { return &m_symbol; }
    IMXTextInputOptions* ShowTextInput(CMXVectorEngine*) override { return &m_text; }
    std::uint8_t IsByLayer() override { return 0; }
    FakeCircleOptions m_circle;
    FakeSymbolOptions m_symbol;
    FakeTextOptions m_text;
};

// A document of one empty data set (layer group "g", layer "l" active) in a view of
// 200 x 100 pixels showing (0, 0)-(200, 100).
class ViewInput : public ::testing::Test
{
public:
    ViewInput() : m_view(&m_doc, &m_host)
    {
        MXSetWhiteBackground(true);
        MXAppSettings().m_bFrameworkConnected = false;
        m_pDataSet = new CMXVectorEngine;
        CMXUserLayer* group = AddGroup(*m_pDataSet, "g");
        m_pLayer = AddLayer(*m_pDataSet, *group, "l");
        m_pDataSet->m_nActiveLayerId = m_pLayer->m_nLayerId;
        m_pDataSet->m_crLineColor = 0x123456;
        m_pDataSet->m_nLineWidth = 3;
        m_pDataSet->m_nLineType = 2;
        m_doc.GetMapFileSet().Add(m_pDataSet);
        m_doc.GetMapFileSet().m_nActiveId = m_pDataSet->m_nDataSetId;
        m_pDataSet->m_mxPriorityList.m_mxViewWindow = CMXMBR(0, 0, 200, 100);
        m_view.resize(200, 100);
        m_view.OnInitialUpdate();
    }
    ~ViewInput() override { m_view.EndCurrentTool(); }

    CMXVertex World(int x, int y) { return m_view.ClientToWorld(QPoint(x, y)); }
    void Click(int x, int y) { m_view.OnLButtonDown({}, QPoint(x, y), Qt::LeftButton); }
    void RightClick(int x, int y = 50) { m_view.OnRButtonDown({}, QPoint(x, y), Qt::RightButton); }
    void Move(int x, int y) { m_view.OnMouseMove(QPoint(x, y)); }
    // A point typed in the command window: it may carry a height.
    void Typed(double x, double y, double z)
    {
        const CMXVertex point(x, y, z);
        m_view.HandleUserMessage(UWM_MX_TYPED_POINT, reinterpret_cast<std::uintptr_t>(&point), 0);
    }
    // Runs a script of "L x y" (click), "M x y" (move), "R" (right click), "B" (Backspace)
    // and "T x y z" (a typed map point).
    void Run(const std::string& script)
    {
        std::istringstream in(script);
        std::string op;
        while (in >> op) {
            int x = 0;
            int y = 0;
            if (op == "L" || op == "M")
                in >> x >> y;
            if (op == "T") {
                double dX = 0;
                double dY = 0;
                double dZ = 0;
                in >> dX >> dY >> dZ;
                Typed(dX, dY, dZ);
            } else if (op == "L")
                Click(x, y);
            else if (op == "M")
                Move(x, y);
            else if (op == "R")
                RightClick(x);
            else if (op == "B")
                m_view.OnChar(8);
        }
    }
    std::vector<CMXEntity*> Entities() const
    {
        return {m_pLayer->m_mxEntityList.begin(), m_pLayer->m_mxEntityList.end()};
    }
    CMXEntity* Only() const
    {
        const std::vector<CMXEntity*> entities = Entities();
        EXPECT_EQ(entities.size(), 1u);
        return entities.size() == 1 ? entities.front() : nullptr;
    }
    const CMXUndoManager& Undo() { return m_doc.GetUndoManager(); }

    CMXScriptedPrompts m_prompts;
    CMXFrameServicesRecorder m_services;
    CKartoviaDoc m_doc;
    InputHost m_host;
    CKartoviaView m_view;
    CMXVectorEngine* m_pDataSet = nullptr;
    CMXSystemLayer* m_pLayer = nullptr;
};

void ExpectVertex(const CMXVertex& v, const CMXVertex& expected)
{
    EXPECT_NEAR(v.x, expected.x, 1e-9);
    EXPECT_NEAR(v.y, expected.y, 1e-9);
    EXPECT_NEAR(v.z, expected.z, 1e-9);
}

void ExpectVertices(const CMXVertexList& list, const std::vector<CMXVertex>& expected)
{
    ASSERT_EQ(list.GetCount(), int(expected.size()));
    for (int i = 0; i < list.GetCount(); ++i)
        ExpectVertex(list.m_arrVertex[i], expected[std::size_t(i)]);
}

struct GeometryCase
{
    const char* name;
    int nCommand;
    std::function<void(ViewInput&)> prepare;
    std::string script;
    int nType;
    short nOperation;
    std::function<void(ViewInput&, CMXEntity&)> check;
};

} // namespace

TEST_F(ViewInput, EachModeBuildsItsGeometryFromTheClicks)
{
    auto world = [this](int x, int y) { return World(x, y); };
    auto flat = [this](int x, int y) {
        CMXVertex v = World(x, y);
        v.z = 0;
        return v;
    };
    const GeometryCase cases[] = {
        {"point", 30401, nullptr, "L 10 20 R M 30 30", MX_ENTITY_POINT, 15,
         [&](ViewInput&, CMXEntity& e) { ExpectVertex(static_cast<CMXPoint&>(e).m_vtPoint, world(10, 20)); }},
        {"line", 30402, nullptr, "L 10 10 M 40 40 L 60 40", MX_ENTITY_LINE, 1,
         [&](ViewInput&, CMXEntity& e) {
             ExpectVertices(static_cast<CMXLine&>(e).m_mxVertices, {world(10, 10), world(60, 40)});
         }},
        {"line string, Backspace drops the last vertex", 30404, nullptr, "L 10 10 L 50 10 L 90 90 B L 50 50 M 70 70 R",
         MX_ENTITY_LINE, 6,
         [&](ViewInput&, CMXEntity& e) {
             ExpectVertices(static_cast<CMXLine&>(e).m_mxVertices, {world(10, 10), world(50, 10), world(50, 50)});
         }},
        {"rectangle: only the clicked corner keeps its height", 30403, nullptr, "T 0 0 0 M 5 5 T 10 5 2",
         MX_ENTITY_LINE, 3,
         [](ViewInput&, CMXEntity& e) {
             ExpectVertices(static_cast<CMXLine&>(e).m_mxVertices,
                            {{0, 0, 0}, {10, 0, 0}, {10, 5, 2}, {0, 5, 0}, {0, 0, 0}});
         }},
        {"rectangle polygon: every ring vertex takes the second height", 30406, nullptr, "T 0 0 0 T 10 5 2",
         MX_ENTITY_POLYGON, 6,
         [](ViewInput&, CMXEntity& e) {
             ExpectVertices(*static_cast<CMXPolygon&>(e).GetRing(0),
                            {{0, 0, 2}, {10, 0, 2}, {10, 5, 2}, {0, 5, 2}, {0, 0, 2}});
         }},
        {"polygon closes within 10 pixels of the first vertex, not before three", 30407, nullptr,
         "L 10 10 L 15 15 L 100 80 L 100 10 M 30 30 L 18 18", MX_ENTITY_POLYGON, 5,
         [&](ViewInput&, CMXEntity& e) {
             ExpectVertices(*static_cast<CMXPolygon&>(e).GetRing(0),
                            {flat(10, 10), flat(15, 15), flat(100, 80), flat(100, 10), flat(10, 10)});
         }},
        {"orthogonal line string: snaps, ignores a near click, turns square", 30405, nullptr,
         "L 20 80 L 21 81 L 21 30 M 60 60 L 60 35 R", MX_ENTITY_LINE, 6,
         [&](ViewInput&, CMXEntity& e) {
             const CMXVertex first = world(20, 80);
             const CMXVertex second(first.x, World(21, 30).y, 0);
             ExpectVertices(static_cast<CMXLine&>(e).m_mxVertices, {first, second, {World(60, 35).x, second.y, 0}});
         }},
        {"orthogonal polygon closes only within 4 pixels", 30408, nullptr,
         "L 20 80 L 20 30 L 80 35 L 82 75 L 25 78 L 21 79", MX_ENTITY_POLYGON, 7,
         [&](ViewInput&, CMXEntity& e) {
             const CMXVertex a = flat(20, 80);
             const CMXVertex b = flat(20, 30);
             const CMXVertex c(World(80, 0).x, b.y, 0);
             const CMXVertex d(c.x, World(0, 75).y, 0);
             const CMXVertex f(World(25, 0).x, d.y, 0);
             // The click 5 pixels off the first vertex added a vertex; the next one
             // turns square once more and then closes on the first vertex.
             const CMXVertex g(f.x, World(0, 79).y, 0);
             ExpectVertices(*static_cast<CMXPolygon&>(e).GetRing(0), {a, b, c, d, f, g, a});
         }},
        {"circle by centre: 2D distance", 30409, nullptr, "L 50 50 M 70 70 L 80 10", MX_ENTITY_CIRCLE, 8,
         [&](ViewInput&, CMXEntity& e) {
             auto& circle = static_cast<CMXCircle&>(e);
             ExpectVertex(circle.m_vtCentre, world(50, 50));
             EXPECT_NEAR(circle.m_dRadius, std::hypot(30.0, 40.0), 1e-9);
         }},
        {"circle by centre with the dialog's radius", 30409,
         [](ViewInput& t) {
             t.m_host.m_circle.m_bSetRadius = true;
             t.m_host.m_circle.m_dRadius = 2.5;
         },
         "L 50 50 L 150 10", MX_ENTITY_CIRCLE, 8,
         [](ViewInput&, CMXEntity& e) { EXPECT_DOUBLE_EQ(static_cast<CMXCircle&>(e).m_dRadius, 2.5); }},
        {"circle through three points", 30409, [](ViewInput& t) { t.m_host.m_circle.m_nKind = 1; },
         "L 10 50 L 50 10 M 70 20 L 90 50", MX_ENTITY_CIRCLE, 9,
         [&](ViewInput&, CMXEntity& e) {
             auto& circle = static_cast<CMXCircle&>(e);
             ExpectVertex(circle.m_vtCentre, flat(50, 50));
             EXPECT_NEAR(circle.m_dRadius, 40, 1e-9);
         }},
        {"ellipse with the axis straight up", 30410, nullptr, "L 100 50 M 100 30 L 100 20 M 120 40 L 130 70",
         MX_ENTITY_ELLIPSE, 11,
         [&](ViewInput&, CMXEntity& e) {
             auto& ellipse = static_cast<CMXEllipse&>(e);
             ExpectVertex(ellipse.m_vtCentre, world(100, 50));
             EXPECT_EQ(ellipse.m_nRotation, 90);
             EXPECT_NEAR(ellipse.m_dRadiusX, 30, 1e-9);
             EXPECT_NEAR(ellipse.m_dRadiusY, 30, 1e-9);
         }},
        {"ellipse with the axis up and left", 30410, nullptr, "L 100 50 L 70 20 L 100 50", MX_ENTITY_ELLIPSE, 11,
         [](ViewInput&, CMXEntity& e) {
             auto& ellipse = static_cast<CMXEllipse&>(e);
             EXPECT_EQ(ellipse.m_nRotation, -45);
             EXPECT_NEAR(ellipse.m_dRadiusY, 0, 1e-9);
         }},
        {"arc: a counter-clockwise quarter", 30411, nullptr, "L 100 50 L 110 50 M 105 45 L 100 30", MX_ENTITY_ARC, 12,
         [&](ViewInput&, CMXEntity& e) {
             auto& arc = static_cast<CMXArc&>(e);
             ExpectVertex(arc.m_vtCentre, flat(100, 50));
             EXPECT_EQ(arc.m_nStartAngle, 0);
             EXPECT_EQ(arc.m_nEndAngle, 90);
             EXPECT_NEAR(arc.m_dRadiusX, 10, 1e-9);
             EXPECT_EQ(arc.m_nRotation, 0);
         }},
        {"arc wrapping through 360", 30411, nullptr, "L 100 50 L 100 40 L 110 50", MX_ENTITY_ARC, 12,
         [](ViewInput&, CMXEntity& e) {
             auto& arc = static_cast<CMXArc&>(e);
             EXPECT_EQ(arc.m_nStartAngle, 90);
             EXPECT_EQ(arc.m_nEndAngle, 0);
         }},
    };
    for (const GeometryCase& c : cases) {
        SCOPED_TRACE(c.name);
        ViewInput* t = this;
        for (CMXEntity* e : Entities())
            m_pDataSet->RemoveEntity(e), delete e;
        m_doc.GetUndoManager().Clear();
        m_host.m_circle = FakeCircleOptions();
        if (c.prepare)
            c.prepare(*t);
        ASSERT_TRUE(m_view.OnCommand(c.nCommand));
        Run(c.script);
        CMXEntity* entity = Only();
        ASSERT_NE(entity, nullptr);
        EXPECT_EQ(entity->GetType(), c.nType);
        EXPECT_EQ(entity->m_crLineColor, 0x123456u);
        EXPECT_EQ(entity->m_nLineWidth, 3);
        EXPECT_EQ(entity->m_nLineType, 2);
        EXPECT_FALSE(entity->IsByLayer());
        c.check(*t, *entity);
        ASSERT_EQ(Undo().GetUndoList().size(), 1u);
        EXPECT_EQ(Undo().GetUndoList()[0]->m_nKind, MX_UNDO_ADDED);
        EXPECT_EQ(Undo().GetUndoList()[0]->m_nOperation, c.nOperation);
        m_view.EndCurrentTool();
    }
    EXPECT_TRUE(m_prompts.ShownTexts().empty());
}
