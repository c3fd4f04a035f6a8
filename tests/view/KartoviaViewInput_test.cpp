// The entity input tool as the operator drives it through the map view: the input
// commands, scripted clicks, right clicks and mouse moves, the entities each mode builds,
// their undo steps and attribute records, and the input the tool refuses.
#include "../Vector/EngineTestSupport.h"
#include "Database/MXDBConnect.h"
#include "Database/MXDBEngine.h"
#include "Platform/FrameServices.h"
#include "Platform/MXAppSettings.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXArc.h"
#include "Vector/Data/MXCircle.h"
#include "Vector/Data/MXEllipse.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPoint.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXSymbolEntity.h"
#include "Vector/Data/MXText.h"
#include "Vector/Edit/MXCreateEntity.h"
#include "Vector/Engine/MXUndoManager.h"
#include "Vector/Engine/MXViewSettings.h"
#include "app/KartoviaDoc.h"
#include "view/KartoviaView.h"
#include "view/MXViewHost.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <unistd.h>

namespace {

// The options a test sets directly in the fields, while the creation tool reads them through the
// virtual getters. The defaults mean a circle by its centre with the radius taken from the clicks;
// m_dRadius is only meant to count once m_bSetRadius is true.
struct FakeCircleOptions : IMXCircleInputOptions
{
    int GetCircleKind() override { return m_nKind; }
    bool IsSetRadius() override { return m_bSetRadius; }
    double GetRadius() override { return m_dRadius; }
    int m_nKind = MX_CIRCLE_BY_CENTRE;
    bool m_bSetRadius = false;
    double m_dRadius = 1.0;
};

// The default of -1 selects no symbol, which the refusal cases rely on: with a symbol in the data
// set but this value untouched, a click is answered with a message instead of an entity.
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

// ClearText counts its calls besides emptying the text, so a test can tell one right click from
// none or from a repeated clearing.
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

// Answers the view with pointers to its own members instead of real dialogs. A test may therefore
// change a field while the tool is running, and the next placement can see the new value.
class InputHost : public IMXViewHost
{
public:
    IMXCircleInputOptions* ShowCircleInput() override { return &m_circle; }
    IMXSymbolInputOptions* ShowSymbolInput(CMXVectorEngine*) override { return &m_symbol; }
    IMXTextInputOptions* ShowTextInput(CMXVectorEngine*) override { return &m_text; }
    // Zero goes with the geometry cases, which expect a new entity that is not by layer and
    // carries the data set's own colour, width and line type.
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
    // The view gets pointers to the document and the host, so both are declared before it.
    // OnInitialUpdate comes last, when the active data set, its view window and the widget size
    // are already in place.
    ViewInput() : m_view(&m_doc, &m_host)
    {
        MXSetWhiteBackground(true);
        MXAppSettings().m_bFrameworkConnected = false;
        // The document's file set receives this data set below; the fixture keeps the pointer for
        // its tests and does not delete it.
        m_pDataSet = new CMXVectorEngine;
        CMXUserLayer* group = AddGroup(*m_pDataSet, "g");
        m_pLayer = AddLayer(*m_pDataSet, *group, "l");
        m_pDataSet->m_nActiveLayerId = m_pLayer->m_nLayerId;
        // Three recognisable values that EachModeBuildsItsGeometryFromTheClicks looks for again on
        // every entity it builds.
        m_pDataSet->m_crLineColor = 0x123456;
        m_pDataSet->m_nLineWidth = 3;
        m_pDataSet->m_nLineType = 2;
        m_doc.GetMapFileSet().Add(m_pDataSet);
        m_doc.GetMapFileSet().m_nActiveId = m_pDataSet->m_nDataSetId;
        m_pDataSet->m_mxPriorityList.m_mxViewWindow = CMXMBR(0, 0, 200, 100);
        m_view.resize(200, 100);
        m_view.OnInitialUpdate();
    }
    // Ends the tool while the host and its option objects still exist. The members go after this
    // body, in reverse order of declaration, so the view is destroyed before the host and the
    // document.
    ~ViewInput() override { m_view.EndCurrentTool(); }

    // Expected positions go through the view's own conversion, so the tests need no formula for
    // pixels to map units. Pixel y grows downwards: a click at a smaller y lies higher on the map.
    CMXVertex World(int x, int y) { return m_view.ClientToWorld(QPoint(x, y)); }
    // One point at the origin gives the symbol some content. The command for symbol input asks a
    // question instead of starting when the data set has no symbol, so tests of the running tool
    // add one first.
    CMXSymbol* AddSymbolNamed(const char* name)
    {
        auto* symbol = new CMXSymbol;
        symbol->SetName(name);
        symbol->AddEntity(MakePoint(0, 0, 0));
        m_pDataSet->AddSymbol(symbol);
        return symbol;
    }
    void Click(int x, int y) { m_view.OnLButtonDown({}, QPoint(x, y), Qt::LeftButton); }
    // The default y serves the script's "R", which has no coordinates and so arrives at pixel (0,
    // 50).
    void RightClick(int x, int y = 50) { m_view.OnRButtonDown({}, QPoint(x, y), Qt::RightButton); }
    void Move(int x, int y) { m_view.OnMouseMove(QPoint(x, y)); }
    // A point typed in the command window: it may carry a height.
    void Typed(double x, double y, double z)
    {
        // The message carries the address of this local, so it is valid only until
        // HandleUserMessage returns; the direct call keeps it alive long enough.
        const CMXVertex point(x, y, z);
        m_view.HandleUserMessage(UWM_MX_TYPED_POINT, reinterpret_cast<std::uintptr_t>(&point), 0);
    }
    // Runs a script of "L x y" (click), "M x y" (move), "R" (right click), "B" (Backspace)
    // and "T x y z" (a typed map point).
    void Run(const std::string& script)
    {
        // Tokens are read until the string ends, and an operation's numbers are taken before the
        // next operation. "L 10 10 M 40 40 L 60 40" becomes a click, a move and a click. A word
        // that matches no operation is skipped.
        std::istringstream in(script);
        std::string op;
        while (in >> op) {
            int x = 0;
            int y = 0;
            // Only clicks and moves carry pixel positions. For "R" and "B" nothing may be read
            // here, or the following operation would be swallowed as a number.
            if (op == "L" || op == "M")
                in >> x >> y;
            if (op == "T") {
                // Typed points are map coordinates with a height, so they are read as doubles and
                // bypass the pixel conversion that clicks go through.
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
    // A copy in the order of the layer's list. Callers can remove entities while looping over it,
    // or keep it to compare the same pointers after undo and redo.
    std::vector<CMXEntity*> Entities() const
    {
        return {m_pLayer->m_mxEntityList.begin(), m_pLayer->m_mxEntityList.end()};
    }
    // Uses EXPECT because the ASSERT macros need a function returning void. With no entity or
    // several it records the failure and returns null, so the caller must assert on the result
    // before using it.
    CMXEntity* Only() const
    {
        const std::vector<CMXEntity*> entities = Entities();
        EXPECT_EQ(entities.size(), 1u);
        return entities.size() == 1 ? entities.front() : nullptr;
    }
    const CMXUndoManager& Undo() { return m_doc.GetUndoManager(); }

    // The prompt script and the services recorder are declared first, so they exist before the
    // document and the view are built and outlast both.
    CMXScriptedPrompts m_prompts;
    CMXFrameServicesRecorder m_services;
    CKartoviaDoc m_doc;
    InputHost m_host;
    CKartoviaView m_view;
    CMXVectorEngine* m_pDataSet = nullptr;
    CMXSystemLayer* m_pLayer = nullptr;
};

// Compares the height as well, since several modes differ only in which vertices keep theirs.
void ExpectVertex(const CMXVertex& v, const CMXVertex& expected)
{
    EXPECT_NEAR(v.x, expected.x, 1e-9);
    EXPECT_NEAR(v.y, expected.y, 1e-9);
    EXPECT_NEAR(v.z, expected.z, 1e-9);
}

void ExpectVertices(const CMXVertexList& list, const std::vector<CMXVertex>& expected)
{
    // A wrong count stops here, before the loop could index past the expected list. ASSERT leaves
    // only this helper; the calling test goes on with the failure recorded.
    ASSERT_EQ(list.GetCount(), int(expected.size()));
    for (int i = 0; i < list.GetCount(); ++i)
        ExpectVertex(list.m_arrVertex[i], expected[std::size_t(i)]);
}

// One row of the table: prepare may be null and runs before the command, the script then draws,
// and check looks at the geometry. The operation number alone does not identify a mode, as 6
// stands for both line strings and the rectangle polygon, so the entity type is compared too.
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
    // Same position with height 0. Polygon rings, the three-point circle's centre and the arc's
    // centre are expected at height 0, while points, lines and centre circles are compared with
    // the height the view's conversion gives.
    auto flat = [this](int x, int y) {
        CMXVertex v = World(x, y);
        v.z = 0;
        return v;
    };
    // Moves are mixed into the scripts to show that they leave no vertex or entity behind. The
    // point row adds a right click and a move after its click and still expects exactly one point.
    const GeometryCase cases[] = {
        {"point", 30401, nullptr, "L 10 20 R M 30 30", MX_ENTITY_POINT, 15,
         [&](ViewInput&, CMXEntity& e) { ExpectVertex(static_cast<CMXPoint&>(e).m_vtPoint, world(10, 20)); }},
        {"line", 30402, nullptr, "L 10 10 M 40 40 L 60 40", MX_ENTITY_LINE, 1,
         [&](ViewInput&, CMXEntity& e) {
             // Two clicks complete a line without a right click, and the move to (40, 40) between
             // them is not part of it.
             ExpectVertices(static_cast<CMXLine&>(e).m_mxVertices, {world(10, 10), world(60, 40)});
         }},
        {"line string, Backspace drops the last vertex", 30404, nullptr, "L 10 10 L 50 10 L 90 90 B L 50 50 M 70 70 R",
         MX_ENTITY_LINE, 6,
         [&](ViewInput&, CMXEntity& e) {
             // Backspace removes (90, 90), the third click, and the next click takes its place
             // after (50, 10). The right click ends the line string without adding its own
             // position, so three vertices remain.
             ExpectVertices(static_cast<CMXLine&>(e).m_mxVertices, {world(10, 10), world(50, 10), world(50, 50)});
         }},
        {"rectangle: only the clicked corner keeps its height", 30403, nullptr, "T 0 0 0 M 5 5 T 10 5 2",
         MX_ENTITY_LINE, 3,
         [](ViewInput&, CMXEntity& e) {
             // The two missing corners combine x of one point with y of the other: (0, 0) and (10,
             // 5) give (10, 0) and (0, 5), both at height 0. The fifth vertex repeats the first to
             // close the outline.
             ExpectVertices(static_cast<CMXLine&>(e).m_mxVertices,
                            {{0, 0, 0}, {10, 0, 0}, {10, 5, 2}, {0, 5, 0}, {0, 0, 0}});
         }},
        {"rectangle polygon: every ring vertex takes the second height", 30406, nullptr, "T 0 0 0 T 10 5 2",
         MX_ENTITY_POLYGON, 6,
         [](ViewInput&, CMXEntity& e) {
             // The same two corners as in the rectangle above, but the height 2 of the second
             // point replaces the 0 of the first, even in the closing vertex.
             ExpectVertices(*static_cast<CMXPolygon&>(e).GetRing(0),
                            {{0, 0, 2}, {10, 0, 2}, {10, 5, 2}, {0, 5, 2}, {0, 0, 2}});
         }},
        {"polygon closes within 10 pixels of the first vertex, not before three", 30407, nullptr,
         "L 10 10 L 15 15 L 100 80 L 100 10 M 30 30 L 18 18", MX_ENTITY_POLYGON, 5,
         [&](ViewInput&, CMXEntity& e) {
             // The click at (15, 15) is 5 pixels from the start on each axis, yet it becomes a
             // vertex because the ring has fewer than three. The last click is 8 pixels off on
             // each axis, about 11.3 in a straight line, so the limit of 10 works per axis. The
             // ring ends on the first vertex itself, not on (18, 18).
             ExpectVertices(*static_cast<CMXPolygon&>(e).GetRing(0),
                            {flat(10, 10), flat(15, 15), flat(100, 80), flat(100, 10), flat(10, 10)});
         }},
        {"orthogonal line string: snaps, ignores a near click, turns square", 30405, nullptr,
         "L 20 80 L 21 81 L 21 30 M 60 60 L 60 35 R", MX_ENTITY_LINE, 6,
         [&](ViewInput&, CMXEntity& e) {
             // The click at (21, 81), one pixel off the first on each axis, is ignored. The one at
             // (21, 30) makes a vertical side, so it keeps the first x and gives only its y; the
             // next makes a horizontal side, so (60, 35) gives only its x.
             const CMXVertex first = world(20, 80);
             const CMXVertex second(first.x, World(21, 30).y, 0);
             ExpectVertices(static_cast<CMXLine&>(e).m_mxVertices, {first, second, {World(60, 35).x, second.y, 0}});
         }},
        {"orthogonal polygon closes only within 4 pixels", 30408, nullptr,
         "L 20 80 L 20 30 L 80 35 L 82 75 L 25 78 L 21 79", MX_ENTITY_POLYGON, 7,
         [&](ViewInput&, CMXEntity& e) {
             // Sides alternate between vertical and horizontal, and each click gives one
             // coordinate while the other comes from the vertex before. In pixels the click (80,
             // 35) becomes (80, 30), and (82, 75) becomes (80, 75).
             const CMXVertex a = flat(20, 80);
             const CMXVertex b = flat(20, 30);
             const CMXVertex c(World(80, 0).x, b.y, 0);
             const CMXVertex d(c.x, World(0, 75).y, 0);
             const CMXVertex f(World(25, 0).x, d.y, 0);
             // The click 5 pixels off the first vertex added a vertex; the next one
             // turns square once more and then closes on the first vertex.
             const CMXVertex g(f.x, World(0, 79).y, 0);
             // The last click is one pixel off the start on each axis, so it closes the ring after
             // adding g. The edge from g at pixel (25, 79) back to a at (20, 80) is the one side
             // that is not parallel to an axis.
             ExpectVertices(*static_cast<CMXPolygon&>(e).GetRing(0), {a, b, c, d, f, g, a});
         }},
        {"circle by centre: 2D distance", 30409, nullptr, "L 50 50 M 70 70 L 80 10", MX_ENTITY_CIRCLE, 8,
         [&](ViewInput&, CMXEntity& e) {
             // The second click is 30 pixels across and 40 up from the centre, which gives a
             // radius of 50; the move to (70, 70) has no effect on it.
             auto& circle = static_cast<CMXCircle&>(e);
             ExpectVertex(circle.m_vtCentre, world(50, 50));
             EXPECT_NEAR(circle.m_dRadius, std::hypot(30.0, 40.0), 1e-9);
         }},
        {"circle by centre with the dialog's radius", 30409,
         [](ViewInput& t) {
             // Both clicks together make a single circle. The second one lies about 107.7 from the
             // centre, so a radius of 2.5 can only come from the options.
             t.m_host.m_circle.m_bSetRadius = true;
             t.m_host.m_circle.m_dRadius = 2.5;
         },
         "L 50 50 L 150 10", MX_ENTITY_CIRCLE, 8,
         [](ViewInput&, CMXEntity& e) { EXPECT_DOUBLE_EQ(static_cast<CMXCircle&>(e).m_dRadius, 2.5); }},
        {"circle through three points", 30409, [](ViewInput& t) { t.m_host.m_circle.m_nKind = 1; },
         "L 10 50 L 50 10 M 70 20 L 90 50", MX_ENTITY_CIRCLE, 9,
         [&](ViewInput&, CMXEntity& e) {
             // The three clicks lie left of, above and right of pixel (50, 50), each 40 away, so
             // the centre and radius follow directly.
             auto& circle = static_cast<CMXCircle&>(e);
             ExpectVertex(circle.m_vtCentre, flat(50, 50));
             EXPECT_NEAR(circle.m_dRadius, 40, 1e-9);
         }},
        {"ellipse with the axis straight up", 30410, nullptr, "L 100 50 M 100 30 L 100 20 M 120 40 L 130 70",
         MX_ENTITY_ELLIPSE, 11,
         [&](ViewInput&, CMXEntity& e) {
             // The second click sets the axis: straight up by 30 gives the rotation 90 and the
             // first radius. The third, 30 across and 20 down, counts only with its distance from
             // the axis line, hence 30 and not the direct 36.06.
             auto& ellipse = static_cast<CMXEllipse&>(e);
             ExpectVertex(ellipse.m_vtCentre, world(100, 50));
             EXPECT_EQ(ellipse.m_nRotation, 90);
             EXPECT_NEAR(ellipse.m_dRadiusX, 30, 1e-9);
             EXPECT_NEAR(ellipse.m_dRadiusY, 30, 1e-9);
         }},
        {"ellipse with the axis up and left", 30410, nullptr, "L 100 50 L 70 20 L 100 50", MX_ENTITY_ELLIPSE, 11,
         [](ViewInput&, CMXEntity& e) {
             // Left 30 and up 30 points at 135 degrees, but the axis has no direction, so it is
             // stored as -45. The third click on the centre gives a second radius of 0, which is
             // accepted, unlike a first axis of no length.
             auto& ellipse = static_cast<CMXEllipse&>(e);
             EXPECT_EQ(ellipse.m_nRotation, -45);
             EXPECT_NEAR(ellipse.m_dRadiusY, 0, 1e-9);
         }},
        {"arc: a counter-clockwise quarter", 30411, nullptr, "L 100 50 L 110 50 M 105 45 L 100 30", MX_ENTITY_ARC, 12,
         [&](ViewInput&, CMXEntity& e) {
             // The start click fixes both the radius of 10 and the angle 0. The end click is 20
             // above the centre and gives only its direction, 90, so the radius stays 10.
             auto& arc = static_cast<CMXArc&>(e);
             ExpectVertex(arc.m_vtCentre, flat(100, 50));
             EXPECT_EQ(arc.m_nStartAngle, 0);
             EXPECT_EQ(arc.m_nEndAngle, 90);
             EXPECT_NEAR(arc.m_dRadiusX, 10, 1e-9);
             EXPECT_EQ(arc.m_nRotation, 0);
         }},
        {"arc wrapping through 360", 30411, nullptr, "L 100 50 L 100 40 L 110 50", MX_ENTITY_ARC, 12,
         [](ViewInput&, CMXEntity& e) {
             // The arc runs counter-clockwise from the start, straight up, to the end at the
             // right. The end angle is the smaller one here, and the two are stored as clicked,
             // neither swapped nor raised to 360.
             auto& arc = static_cast<CMXArc&>(e);
             EXPECT_EQ(arc.m_nStartAngle, 90);
             EXPECT_EQ(arc.m_nEndAngle, 0);
         }},
    };
    for (const GeometryCase& c : cases) {
        SCOPED_TRACE(c.name);
        ViewInput* t = this;
        // Each row starts on an empty layer, as Only() accepts a single entity. The entity is
        // taken out of the data set before it is deleted.
        for (CMXEntity* e : Entities())
            m_pDataSet->RemoveEntity(e), delete e;
        // Clearing the undo list lets the size check below count this row's step alone.
        m_doc.GetUndoManager().Clear();
        // Resets what an earlier row prepared; otherwise the fixed radius of 2.5 would carry over
        // into the three-point circle. The row's own preparation has to come after this.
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
        // However many clicks a figure takes, it must end up as one added step, so one undo
        // removes it.
        ASSERT_EQ(Undo().GetUndoList().size(), 1u);
        EXPECT_EQ(Undo().GetUndoList()[0]->m_nKind, MX_UNDO_ADDED);
        EXPECT_EQ(Undo().GetUndoList()[0]->m_nOperation, c.nOperation);
        // Some modes stay active after building an entity, so the tool is ended before the next
        // row deletes that entity and starts its own command.
        m_view.EndCurrentTool();
    }
    // No row may have raised a message: the refusals of the creation tool would show up here.
    EXPECT_TRUE(m_prompts.ShownTexts().empty());
}

namespace {

// Binds a new attribute store with a table for the layer group "g" to the data set.
CMXDBEngine* ConnectStore(CKartoviaDoc& doc, const CMXVectorEngine& dataSet)
{
    // The process id keeps test runs in parallel apart. The directory is emptied first because
    // both tests that connect a store use the same path within one process.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("kartovia_input_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // Stays null if the connection fails, which is why callers assert on the result before using
    // it.
    CMXDBEngine* engine = nullptr;
    MXConnectStore(doc.GetDBEngines(), dataSet.m_nDataSetId, (dir / "attr.mdb").string(), MX_DRIVER_ACCESS, &engine);
    if (engine) {
        // The table is named after the layer group "g", and its three columns determine the shape
        // of the record a new entity gets: the id followed by two empty values.
        EXPECT_EQ(engine->CreateTable("g", {"ID", "NAME", "KIND"}, {"long", "string", "short"}), 1);
    }
    return engine;
}

} // namespace

TEST_F(ViewInput, ALineStringLeavesOneUndoStepAndAnEmptyAttributeRecordAndUndoRedoRestoreIt)
{
    CMXDBEngine* engine = ConnectStore(m_doc, *m_pDataSet);
    ASSERT_NE(engine, nullptr);
    // Counts what connecting and creating the table may already have logged, so the checks below
    // see only what the input adds. It is also the index of the first new record.
    const int nRecords = engine->m_history.GetCount();
    ASSERT_TRUE(m_view.OnCommand(30404));
    Run("L 10 10 L 50 10 L 50 50 R");
    CMXEntity* line = Only();
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(engine->m_history.GetCount(), nRecords + 1);
    const CMXAttributeChangeRecord& record = engine->m_history.GetRecord(nRecords);
    EXPECT_EQ(record.m_nEntityId, line->m_nId);
    EXPECT_EQ(record.m_strTable, "g");
    EXPECT_EQ(record.m_nOpCode, 0x1030);
    // The values follow the column order ID, NAME, KIND. Only the id is known when the entity is
    // made; the other two are left empty for both the text and the number column.
    EXPECT_EQ(record.m_arrValues, (std::vector<std::string>{std::to_string(line->m_nId), "", ""}));
    ASSERT_EQ(Undo().GetUndoList().size(), 1u);
    EXPECT_EQ(Undo().GetUndoList()[0]->m_nOperation, 6);

    // A second entity, then back and forth through both steps.
    ASSERT_TRUE(m_view.OnCommand(30401));
    Run("L 100 50");
    // Kept for the comparison after redo. The vectors hold pointers, so redo has to bring back the
    // same objects in the same order, not equal copies.
    const std::vector<CMXEntity*> both = Entities();
    ASSERT_EQ(both.size(), 2u);
    m_doc.GetUndoManager().Undo();
    // The steps come back in reverse: the first undo removes the point and leaves the line, the
    // second removes the line.
    EXPECT_EQ(Entities(), std::vector<CMXEntity*>{line});
    m_doc.GetUndoManager().Undo();
    EXPECT_TRUE(Entities().empty());
    m_doc.GetUndoManager().Redo();
    m_doc.GetUndoManager().Redo();
    EXPECT_EQ(Entities(), both);
}

TEST_F(ViewInput, RefusedInputLeavesDataSetUndoAndHistoryUnchanged)
{
    CMXDBEngine* engine = ConnectStore(m_doc, *m_pDataSet);
    ASSERT_NE(engine, nullptr);
    // One baseline serves the whole table, since no row may add an attribute record.
    const int nRecords = engine->m_history.GetCount();
    struct RefusalCase
    {
        const char* name;
        int nCommand;
        std::function<void(ViewInput&)> prepare;
        std::string script;
        const char* message; // null: an error line in the command window instead
    };
    // The rows run in order on one data set. The row with symbol 42 needs the "tree" added by the
    // row before, or its command would ask about missing symbols instead of starting. In the
    // self-crossing orthogonal polygon the clicks become pixels (20, 80), (20, 30), (80, 30), (80,
    // 60) and (5, 60), so the last side cuts the first one at (20, 60).
    const RefusalCase cases[] = {
        {"active layer missing", 30401, [](ViewInput& t) { t.m_pDataSet->m_nActiveLayerId = 99; }, "L 10 10", nullptr},
        {"line into a missing layer", 30404, [](ViewInput& t) { t.m_pDataSet->m_nActiveLayerId = 99; },
         "L 10 10 L 50 50 R", nullptr},
        {"rectangle without width", 30403, nullptr, "L 10 10 M 10 40 L 10 60", "사각형을 생성할수가 없습니다."},
        {"rectangle polygon without height", 30406, nullptr, "L 10 10 L 60 10", "폴리곤을 생성할수가 없습니다."},
        {"bow-tie polygon", 30407, nullptr, "L 10 10 L 100 80 L 100 10 L 10 80 L 12 12",
         "폴리곤을 생성할수가 없습니다."},
        {"orthogonal polygon crossing itself", 30408, nullptr, "L 20 80 L 20 30 L 80 35 L 82 60 L 5 62 L 22 79",
         "폴리곤을 생성할수가 없습니다."},
        {"three points on a line", 30409, [](ViewInput& t) { t.m_host.m_circle.m_nKind = 1; },
         "L 10 50 L 50 50 M 70 50 L 90 50", "원을 생성할수가 없습니다."},
        {"circle of no radius", 30409, nullptr, "L 50 50 L 50 50", "원을 생성할수가 없습니다."},
        {"ellipse axis on the centre", 30410, nullptr, "L 50 50 L 50 50", "타원을 생성할수가 없습니다."},
        {"arc start on the centre", 30411, nullptr, "L 50 50 L 50 50", "호를 생성할수가 없습니다."},
        {"arc end on the centre", 30411, nullptr, "L 50 50 L 60 50 M 55 40 L 50 50", "호를 생성할수가 없습니다."},
        {"no symbol selected", 30413, [](ViewInput& t) { t.AddSymbolNamed("tree"); }, "L 50 50",
         "선택되지 않았거나 Symbol이 존재하지 않습니다."},
        {"symbol number not in the data set", 30413, [](ViewInput& t) { t.m_host.m_symbol.m_nSymbol = 42; }, "L 50 50",
         "선택되지 않았거나 Symbol이 존재하지 않습니다."},
        {"text style gone", 30412,
         [](ViewInput& t) {
             // With a style present the text command starts without its question, so the click
             // gets as far as looking up style 7, which the data set does not have.
             t.m_pDataSet->AddTextStyle(new CMXTextStyle);
             t.m_host.m_text.m_nStyle = 7;
         },
         "L 50 50", nullptr},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Two rows replace the active layer with 99, so the real one is remembered here and put
        // back at the end of the loop.
        const short nLayer = m_pDataSet->m_nActiveLayerId;
        if (c.prepare)
            c.prepare(*this);
        // The counters are taken after prepare, because what it adds to the data set is not part
        // of the refused input. A refusal must not even use up an entity id.
        const std::uint32_t nNextId = m_pDataSet->m_nNextEntityId;
        const std::size_t nErrors = m_services.Errors().size();
        const std::size_t nPrompts = m_prompts.ShownTexts().size();
        ASSERT_TRUE(m_view.OnCommand(c.nCommand));
        Run(c.script);
        EXPECT_TRUE(Entities().empty());
        EXPECT_EQ(m_pDataSet->m_nNextEntityId, nNextId);
        EXPECT_FALSE(Undo().CanUndo());
        EXPECT_EQ(engine->m_history.GetCount(), nRecords);
        const std::vector<std::string> shown = m_prompts.ShownTexts();
        if (c.message) {
            // Exactly one message per refusal, whatever the number of clicks; the silent rows in
            // the other branch must show none.
            ASSERT_EQ(shown.size(), nPrompts + 1);
            EXPECT_EQ(shown.back(), c.message);
        } else {
            EXPECT_EQ(shown.size(), nPrompts);
            // Besides the tool's prompt, one error line says why nothing was made.
            EXPECT_EQ(m_services.Errors().size(), nErrors + 1);
            // The error has to be the last entry, after the prompts the tool writes while it runs.
            EXPECT_EQ(m_services.m_arrCommand.back().kind, MX_COMMAND_ERROR);
        }
        m_view.EndCurrentTool();
        m_pDataSet->m_nActiveLayerId = nLayer;
        // Circle and symbol options go back to their defaults for the next row. The text options
        // need no reset, as the only row that changes them is the last.
        m_host.m_circle = FakeCircleOptions();
        m_host.m_symbol = FakeSymbolOptions();
    }
}

TEST_F(ViewInput, DegenerateInputDrawsNoRubberFigure)
{
    m_host.m_circle.m_nKind = 1;
    ASSERT_TRUE(m_view.OnCommand(30409));
    // The two clicks share y 50, so a move to (60, 60) gives a real circle, while a move along y
    // 50 gives three points on a line.
    Run("L 10 50 L 50 50 M 60 60");
    // A deep copy of the pixels, so later drawing cannot change the picture kept for comparison.
    const QImage withCircle = m_view.ClientImage().copy();
    Move(70, 50);
    // The circle through the three points is erased and none is drawn for collinear ones:
    // what is left is the picture without any figure.
    Move(60, 60);
    // Going to the collinear position and back must restore the picture exactly, which fails if a
    // figure is left behind or erased twice.
    EXPECT_EQ(m_view.ClientImage(), withCircle);
    Move(70, 50);
    const QImage collinear = m_view.ClientImage().copy();
    Move(90, 50);
    // Two different collinear positions give the same picture, so nothing on the screen follows
    // the mouse there.
    EXPECT_EQ(m_view.ClientImage(), collinear);
    // Proves that the circle was visible in the first picture; without this the equalities above
    // would also hold for a tool that draws nothing.
    EXPECT_NE(collinear, withCircle);
}

TEST_F(ViewInput, PlacedSymbolsAndTextsTakeTheOptionsValues)
{
    auto* symbol = new CMXSymbol;
    symbol->SetName("tree");
    symbol->AddEntity(MakePoint(0, 0, 0));
    m_pDataSet->AddSymbol(symbol);
    m_host.m_symbol.m_nSymbol = symbol->m_nSymbolId;
    // Chosen to tell cutting off from rounding: 359.9 must be stored as 359, where rounding would
    // give 360.
    m_host.m_symbol.m_dAngle = 359.9;
    m_host.m_symbol.m_dScaleX = 2;
    m_host.m_symbol.m_dScaleY = 3;
    ASSERT_TRUE(m_view.OnCommand(30413));
    EXPECT_EQ(m_view.m_nMode, MX_MODE_SYMBOL);
    Move(20, 20);
    Typed(5, 6, 7);
    // Changed while the tool is running: the second symbol must take the new angle, cut to 12, and
    // the first keeps 359. So the options are read at each placement and not once at the start.
    m_host.m_symbol.m_dAngle = 12.7;
    Click(100, 50);
    // Two placements make two symbols; the move before them makes none.
    ASSERT_EQ(Entities().size(), 2u);
    auto* placed = static_cast<CMXSymbolEntity*>(Entities()[0]);
    ASSERT_EQ(placed->GetType(), MX_ENTITY_SYMBOL);
    EXPECT_EQ(placed->m_nSymbolId, symbol->m_nSymbolId);
    EXPECT_EQ(placed->m_nRotation, 359);
    EXPECT_DOUBLE_EQ(placed->m_dScaleX, 2);
    EXPECT_DOUBLE_EQ(placed->m_dScaleY, 3);
    ExpectVertex(placed->m_vtInsertion, {5, 6, 7});
    EXPECT_EQ(static_cast<CMXSymbolEntity*>(Entities()[1])->m_nRotation, 12);
    EXPECT_EQ(Undo().GetUndoList().back()->m_nOperation, 13);

    // Text: without a style the command asks for the style dialog and starts nothing.
    m_prompts.Push(MXPromptAnswer::No);
    ASSERT_TRUE(m_view.OnCommand(30412));
    EXPECT_EQ(m_view.m_nMode, MX_MODE_NONE);
    ASSERT_FALSE(m_prompts.ShownTexts().empty());
    EXPECT_EQ(m_prompts.ShownTexts().back(),
              "Style이 하나이상 존재해야 Text 입력이 가능합니다.\n\n Style을 추가를 위해 "
              "Text Control을 실행시키시겠습니까?");
    auto* style = new CMXTextStyle;
    style->m_pszStyleName = "A";
    style->m_pszFontName = "굴림체";
    style->m_dWidth = style->m_dHeight = 4;
    m_pDataSet->AddTextStyle(style);
    m_host.m_text.m_nStyle = style->m_nTextStyleId;
    m_host.m_text.m_strText = "도로";
    m_host.m_text.m_byAlignment = 0x44;
    m_host.m_text.m_dAngle = 30.5;
    ASSERT_TRUE(m_view.OnCommand(30412));
    EXPECT_EQ(m_view.m_nMode, MX_MODE_TEXT);
    Move(40, 40);
    // A typed point places the text just like a click, and its height 3 is kept in the insertion
    // point.
    Typed(1, 2, 3);
    ASSERT_EQ(Entities().size(), 3u);
    auto* text = static_cast<CMXText*>(Entities()[2]);
    ASSERT_EQ(text->GetType(), MX_ENTITY_TEXT);
    EXPECT_EQ(text->m_nTextStyleId, style->m_nTextStyleId);
    EXPECT_EQ(text->m_pszText, "도로");
    EXPECT_EQ(text->GetAlignment(), 0x44);
    // Cut off like the symbol's rotation: 30.5 becomes 30.
    EXPECT_EQ(text->m_nAngle, 30);
    ExpectVertex(text->m_vtInsertion, {1, 2, 3});
    EXPECT_EQ(Undo().GetUndoList().back()->m_nOperation, 14);
    // The right button empties the text and the mode goes on.
    RightClick(50);
    EXPECT_EQ(m_host.m_text.m_nCleared, 1);
    EXPECT_EQ(m_view.m_nMode, MX_MODE_TEXT);
    Click(60, 60);
    ASSERT_EQ(Entities().size(), 4u);
    // An empty text is not refused: the click after the clearing still creates an entity with no
    // characters.
    EXPECT_EQ(static_cast<CMXText*>(Entities()[3])->m_pszText, "");
}

TEST_F(ViewInput, TheCircleDialogSwitchesTheKindAndDropsTheClick)
{
    ASSERT_TRUE(m_view.OnCommand(30409));
    EXPECT_EQ(m_view.m_nMode, MX_MODE_CIRCLE);
    Click(50, 50);
    // The pointer is kept across the switch of kind below, which shows that the running tool is
    // changed in place.
    auto* input = dynamic_cast<CMXCreateEntity*>(m_view.Tool(MXToolSlot::Creation));
    ASSERT_NE(input, nullptr);
    EXPECT_NE(input->GetFirstVertex(), nullptr);
    // The last argument is the new kind, 1 for three points, and the result 1 reports the message
    // as handled.
    EXPECT_EQ(m_view.HandleUserMessage(UWM_MX_SET_CIRCLE_KIND, 0, 1), 1);
    EXPECT_EQ(m_view.m_nMode, MX_MODE_CIRCLE_2);
    EXPECT_EQ(input->m_nMode, MX_MODE_CIRCLE_2);
    // The centre already clicked has no meaning for a circle through three points, so it is
    // dropped and the next click counts as the first.
    EXPECT_EQ(input->GetFirstVertex(), nullptr);
    // The link to the options must survive the switch, as the tool goes on reading them.
    EXPECT_EQ(input->m_pCircleDlg, &m_host.m_circle);
    // Another command ends the tool: nothing pending is created.
    Click(10, 50);
    // Two of three points are set at this moment, so a figure is really pending when the next
    // command arrives.
    Click(50, 10);
    ASSERT_TRUE(m_view.OnCommand(30401));
    EXPECT_TRUE(Entities().empty());
    EXPECT_EQ(m_view.Tool(MXToolSlot::Creation)->m_nMode, MX_MODE_POINT);
}

TEST_F(ViewInput, SymbolInputWithoutSymbolsSaysWhereTheyAreMade)
{
    // No: nothing starts; Yes: the symbol settings open, where symbols are made.
    for (const MXPromptAnswer answer : {MXPromptAnswer::No, MXPromptAnswer::Yes}) {
        // Clears the question of the previous round, so that the count of one below belongs to
        // this answer.
        m_prompts.Clear();
        m_prompts.Push(answer);
        ASSERT_TRUE(m_view.OnCommand(30413));
        ASSERT_EQ(m_prompts.ShownTexts().size(), 1u);
        EXPECT_NE(m_prompts.ShownTexts()[0].find("기호 설정"), std::string::npos);
        EXPECT_EQ(m_view.m_nMode, answer == MXPromptAnswer::Yes ? MX_MODE_SYMBOL_LIBRARY : MX_MODE_NONE);
        // Holds for both answers: even after Yes, the mode that opens is not served by a creation
        // tool.
        EXPECT_EQ(m_view.Tool(MXToolSlot::Creation), nullptr);
    }
    // With a symbol the tool starts without a question.
    AddSymbolNamed("tree");
    m_prompts.Clear();
    ASSERT_TRUE(m_view.OnCommand(30413));
    EXPECT_TRUE(m_prompts.ShownTexts().empty());
    EXPECT_EQ(m_view.m_nMode, MX_MODE_SYMBOL);
}
