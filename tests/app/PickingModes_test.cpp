// The Tools menu's picking choices as the operator uses them on the map: the selection
// shapes and fence predicates decide which entities a pick takes, the editing tools work
// on what the fence took, each snap mode snaps to its own point, and a command that picks
// with a shape of its own gives the operator's shape back when it ends.
#include "Control/MXDialogUtil.h"
#include "Control/MXFileDialog.h"
#include "ProgramTestSupport.h"
#include "Vector/Data/MXPoint.h"
#include "Vector/Edit/MXSelect.h"
#include "Vector/Edit/MXSnap.h"

#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

class PickingModes : public ProgramTest
{
protected:
    PickingModes()
    {
        EXPECT_TRUE(WriteSeedFile({MakeProgramMap(m_dir / "a.kvs")}));
        Start({Path("a.kvs")});
    }

    // The fixture's entities by what they are: "P" the height points, "L1" the line along
    // y = 50, "L2" the line along x = 60, "G" the square, "S" the treasure's symbol.
    static std::string NameOf(const CMXEntity* entity)
    {
        switch (entity->GetType()) {
        case MX_ENTITY_POINT:
            return "P";
        case MX_ENTITY_LINE: {
            const CMXVertexList& v = static_cast<const CMXLine*>(entity)->m_mxVertices;
            return v.m_arrVertex[0].y == v.m_arrVertex[1].y ? "L1" : "L2";
        }
        case MX_ENTITY_POLYGON:
            return "G";
        case MX_ENTITY_SYMBOL:
            return "S";
        default:
            return "?";
        }
    }
    // What the last pick took, sorted; the entities a clip fence cuts for the clip modes.
    std::string Picked() const
    {
        const CMXSelect& select = Document()->GetSelect();
        std::vector<std::string> names;
        if (select.m_nFenceMode >= 5) {
            for (const CMXSelectionRecord* record : select.m_listClip)
                if (const auto* clip = dynamic_cast<const CMXClipRecord*>(record))
                    names.push_back(NameOf(clip->m_pEntity));
        } else {
            for (const CMXEntity* entity : select.m_listSelected)
                names.push_back(NameOf(entity));
        }
        std::sort(names.begin(), names.end());
        std::string text;
        for (const std::string& name : names)
            text += (text.empty() ? "" : " ") + name;
        return text;
    }
    // The vertices of the active data set's lines, as "x,y x,y", sorted.
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        for (CMXUserLayer* group : Active()->m_mxUserLayerList)
            for (CMXSystemLayer* layer : group->m_mxSystemLayerList)
                for (const CMXEntity* entity : layer->m_mxEntityList) {
                    if (entity->GetType() != MX_ENTITY_LINE)
                        continue;
                    // Either direction of a line reads the same.
                    std::ostringstream forward, backward;
                    const CMXVertexList& v = static_cast<const CMXLine*>(entity)->m_mxVertices;
                    for (int i = 0; i < v.m_nCount; ++i) {
                        const CMXVertex& a = v.m_arrVertex[i];
                        const CMXVertex& b = v.m_arrVertex[v.m_nCount - 1 - i];
                        // Clicks land on whole pixels: the map units are rounded.
                        forward << (i ? " " : "") << std::lround(a.x) << "," << std::lround(a.y);
                        backward << (i ? " " : "") << std::lround(b.x) << "," << std::lround(b.y);
                    }
                    lines.push_back(std::min(forward.str(), backward.str()));
                }
        std::sort(lines.begin(), lines.end());
        return lines;
    }
    CMXEntity* FindByName(const std::string& name) const
    {
        for (CMXUserLayer* group : Active()->m_mxUserLayerList)
            for (CMXSystemLayer* layer : group->m_mxSystemLayerList)
                for (CMXEntity* entity : layer->m_mxEntityList)
                    if (NameOf(entity) == name)
                        return entity;
        return nullptr;
    }
};

TEST_F(PickingModes, ShapesAndFencePredicatesPickTheirEntities)
{
    ASSERT_NE(m_pFrame, nullptr);
    using Points = std::vector<std::pair<double, double>>;
    const Points rectangle = {{15, 15}, {120, 85}};
    // A pentagon over the same entities; the last click closes it on its first vertex.
    const Points pentagon = {{15, 15}, {90, 15}, {110, 40}, {90, 85}, {15, 85}, {15, 15}};
    const Points lineString = {{50, 10}, {50, 90}, {120, 40}};
    const struct
    {
        int shape;
        int fence; // 0: the shape's own
        const Points* clicks;
        const char* picked;
    } cases[] = {
        {32990, 0, nullptr, "L1"},
        {32991, 32994, &rectangle, "G L1 L2"},
        {32991, 32995, &rectangle, "L1 L2"},
        {32991, 32996, &rectangle, "G P P P P P S"},
        {32991, 32997, &rectangle, "P P P P P S"},
        {32991, 32998, &rectangle, "G L1 L2"},
        {32991, 32999, &rectangle, "G P P P P P S"},
        {32993, 32994, &pentagon, "G L1 L2"},
        {32993, 32995, &pentagon, "L1 L2"},
        {32993, 32996, &pentagon, "G P P P P P S"},
        {32993, 32997, &pentagon, "P P P P P S"},
        {32993, 32998, &pentagon, "G L1 L2"},
        {32993, 32999, &pentagon, "G P P P P P S"},
        {32992, 0, &lineString, "G L1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.shape) + " " + std::to_string(c.fence));
        Choose(MX_ID_SELECT);
        Choose(c.shape);
        // The fence predicates apply to rectangles and polygons only.
        const bool bFences = c.shape == 32991 || c.shape == 32993;
        EXPECT_EQ(m_pFrame->CommandAction(32995)->isEnabled(), bFences);
        if (c.fence)
            Choose(c.fence);
        EXPECT_TRUE(m_pFrame->CommandAction(c.shape)->isChecked());
        if (!c.clicks) {
            Click(40, 50);
        } else {
            for (const auto& [x, y] : *c.clicks)
                Click(x, y);
            if (c.shape == 32992)
                Click(c.clicks->back().first, c.clicks->back().second, Qt::RightButton);
        }
        EXPECT_EQ(Picked(), c.picked);
    }
    // Back to a point: the fence predicate returns to Overlap Inside.
    Choose(32990);
    EXPECT_EQ(Document()->GetSelect().m_nFenceMode, 1);
    EXPECT_TRUE(m_pFrame->CommandAction(32994)->isChecked());
}

TEST_F(PickingModes, TrimCopyAndMoveWorkOnWhatTheFenceTook)
{
    ASSERT_NE(m_pFrame, nullptr);
    // Trim by line string: the base is L2; the fence crosses L1 right of it.
    Choose(30502);
    Click(60, 30);
    Choose(32992);
    Click(70, 40);
    Click(70, 60);
    Click(70, 60, Qt::RightButton);
    Click(70, 60); // cuts
    Click(5, 95);  // confirms
    EXPECT_EQ(Lines(), (std::vector<std::string>{"20,50 60,50", "60,20 60,80"}));

    // Copy by rectangle with Clip Inside: only the part of L1 inside the fence is copied.
    Choose(30102);
    Choose(32991);
    Choose(32998);
    Click(10, 40);
    Click(50, 60);
    Click(30, 50); // base point
    Click(30, 30); // target
    EXPECT_EQ(Lines(), (std::vector<std::string>{"20,30 50,30", "20,50 60,50", "60,20 60,80"}));

    // Move by polygon with Inside: the symbol moves, the square beside it stays.
    Choose(30107);
    Choose(32993);
    Choose(32995);
    for (const auto& [x, y] : {std::pair{160.0, 62.0}, {180.0, 62.0}, {180.0, 80.0}, {160.0, 80.0}, {160.0, 62.0}})
        Click(x, y);
    Click(170, 70);
    Click(150, 75);
    const auto* symbol = static_cast<const CMXSymbolEntity*>(FindByName("S"));
    ASSERT_NE(symbol, nullptr);
    EXPECT_NEAR(symbol->m_vtInsertion.x, 150, 0.5);
    EXPECT_NEAR(symbol->m_vtInsertion.y, 75, 0.5);
    EXPECT_EQ(Document()->GetUndoManager().GetUndoList().size(), 3u);
}

TEST_F(PickingModes, EachSnapModeSnapsToItsPoint)
{
    ASSERT_NE(m_pFrame, nullptr);
    // The cursor two pixels off L1 near its west end, or off the crossing of L1 and L2.
    const struct
    {
        int command;
        double x, y; // where the operator points
        double snapX, snapY;
    } cases[] = {
        {33010, 25, 50, 20, 50},
        {33011, 25, 50, 50, 50},
        {33012, 25, 50, 25, 50},
        {33030, 60, 50, 60, 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        Choose(c.command);
        EXPECT_TRUE(m_pFrame->CommandAction(c.command)->isChecked());
        Choose(30401); // put in a point
        const QPoint p = Device(c.x, c.y) + QPoint(1, 2);
        // Both buttons together ask for the snap point; the next click takes it.
        QTest::mousePress(View(), Qt::RightButton, {}, p);
        QTest::mousePress(View(), Qt::LeftButton, {}, p);
        QTest::mouseRelease(View(), Qt::LeftButton, {}, p);
        QTest::mouseRelease(View(), Qt::RightButton, {}, p);
        ASSERT_TRUE(Document()->GetSnap().m_bFound);
        Click(5, 95);
        const CMXEntity* last = nullptr;
        for (CMXEntity* entity : Active()->FindSystemLayerById(Active()->m_nActiveLayerId)->m_mxEntityList)
            last = entity;
        ASSERT_NE(last, nullptr);
        ASSERT_EQ(last->GetType(), MX_ENTITY_POINT);
        const CMXVertex& at = static_cast<const CMXPoint*>(last)->m_vtPoint;
        // The near point lies on the line below the cursor, within a pixel.
        const double dTolerance = c.command == 33012 ? 1.0 : 1e-9;
        EXPECT_NEAR(at.x, c.snapX, dTolerance);
        EXPECT_NEAR(at.y, c.snapY, 1e-9);
        Choose(MX_ID_SELECT);
    }
}

} // namespace

TEST_F(PickingModes, ACommandThatPicksByRectangleGivesTheOperatorsShapeBack)
{
    ASSERT_NE(m_pFrame, nullptr);
    constexpr int kPointShape = 32990, kRectangleShape = 32991, kPolygonShape = 32993;
    constexpr int kClassification = 33072, kSimplification = 33070, kDelete = 30111;
    const struct
    {
        const char* name;
        int command;
        int operatorShape;
    } cases[] = {
        {"classification", kClassification, kPointShape},
        {"simplification", kSimplification, kPointShape},
        {"simplification after the polygon shape", kSimplification, kPolygonShape},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Choose(MX_ID_SELECT);
        Choose(c.operatorShape);
        CModalDialogCloser dialogs;
        CMXScriptedFileChooser files;
        if (c.command == kClassification) {
            // Picked entities, written to a file of their own.
            dialogs.Answer([](QWidget* type) { MXFindControl<QPushButton>(type, 1403)->click(); });
            m_prompts.Push(MXPromptAnswer::Yes);
            files.PushPath(Path("part.zrm"));
        }
        Choose(c.command);
        EXPECT_TRUE(m_pFrame->CommandAction(kRectangleShape)->isChecked());
        Click(10, 10);
        Click(90, 90);
        Click(50, 50); // runs the command on what the rectangle took
        if (c.command == kClassification) {
            EXPECT_TRUE(fs::exists(Path("part.zrm")));
        }

        Choose(kDelete);
        EXPECT_FALSE(m_pFrame->CommandAction(kRectangleShape)->isChecked());
        EXPECT_TRUE(m_pFrame->CommandAction(c.operatorShape)->isChecked());
        if (c.operatorShape == kPointShape) {
            Click(30, 50);
            EXPECT_EQ(Picked(), "L1") << "the delete tool's click picked nothing";
        }
        fs::remove(Path("part.zrm"));
    }
}
