/*
 * Tests how DXF drawings, and one broken DWG, are imported into a vector data set. Small helpers
 * compose a drawing as text, group by group; the fixture writes it to a temporary folder, runs the
 * import and keeps the messages shown; the tests then read layers, entities, symbols and styles
 * back out of the target. Some tests let GDAL's DXF driver read the same drawing, or feed in the
 * output of the program's own DXF writer, and compare. One prompt object serves all cases of a
 * test, so it must be cleared before each case that checks messages.
 */
#include "FileIO/CAD/MXCadImport.h"

#include "DxfTestDataSet.h"
#include "FileIO/CAD/MXAciColor.h"
#include "FileIO/CAD/MXDxfWriter.h"
#include "Platform/Encoding.h"
#include "Platform/FrameServices.h"
#include "Platform/MXAppSettings.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Engine/MXFormatHandlers.h"

#include "../../TempFolderTest.h"

#include <cpl_conv.h>
#include <gdal.h>
#include <ogr_api.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace {

using GroupList = std::vector<std::pair<int, std::string>>;

std::string Groups(const GroupList& groups)
{
    std::string text;
    for (const auto& [code, value] : groups)
        text += std::to_string(code) + "\n" + value + "\n";
    return text;
}

// A negative colour marks a layer that is off: -3 is colour 3, switched off.
std::string Layer(const std::string& name, int colour)
{
    return Groups({{0, "LAYER"}, {2, name}, {70, "0"}, {62, std::to_string(colour)}, {6, "CONTINUOUS"}});
}

// The base point is the origin, so a block's coordinates reach its symbol without a shift.
std::string Block(const std::string& name, const std::string& entities, int flags = 0)
{
    return Groups({{0, "BLOCK"}, {8, "0"}, {2, name}, {70, std::to_string(flags)}, {10, "0"}, {20, "0"}, {30, "0"}}) +
           entities + Groups({{0, "ENDBLK"}, {8, "0"}});
}

// The sections follow in DXF's order: header, tables, blocks, entities. Several tests look for the
// $ACADVER pair and insert further header variables in front of it, so the pair has to stay as it
// is. A layer that an entity names need not be in the table; most drawings here use layer L
// without declaring it.
std::string Drawing(const std::string& entities, const std::string& blocks = "", const std::string& layers = "",
                    const std::string& version = "AC1015")
{
    return Groups({{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, version}, {0, "ENDSEC"}}) +
           Groups({{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LAYER"}, {70, "1"}}) + layers +
           Groups({{0, "ENDTAB"}, {0, "ENDSEC"}, {0, "SECTION"}, {2, "BLOCKS"}}) + blocks +
           Groups({{0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}}) + entities + Groups({{0, "ENDSEC"}, {0, "EOF"}});
}

// The codes of one point lie ten apart, so first = 11 gives 11, 21 and 31. std::to_string prints
// six decimals: 5 goes out as 5.000000, a spelling the damaged-value test searches for, and finer
// digits are lost.
std::string Xyz(int first, double x, double y, double z)
{
    return Groups({{first, std::to_string(x)}, {first + 10, std::to_string(y)}, {first + 20, std::to_string(z)}});
}

// Both ends are given in full, z included; kind sends the same groups out under another entity
// name, such as 3DLINE.
std::string Line(double x1, double y1, double z1, double x2, double y2, double z2, const char* kind = "LINE")
{
    return Groups({{0, kind}, {8, "L"}}) + Xyz(10, x1, y1, z1) + Xyz(11, x2, y2, z2);
}

// Each vertex is a record of its own with its own flags, and SEQEND ends the run. On the POLYLINE,
// flag 1 means closed, 8 a 3D polyline and 64 a polyface mesh. On a VERTEX, 16 marks a spline
// frame point, 32 a 3D vertex, 192 a mesh corner and 128 alone a mesh face.
std::string Polyline(int flags, const std::vector<std::pair<CMXVertex, int>>& vertices)
{
    std::string text = Groups({{0, "POLYLINE"}, {8, "L"}, {66, "1"}, {70, std::to_string(flags)}});
    for (const auto& [at, vertexFlags] : vertices)
        text +=
            Groups({{0, "VERTEX"}, {8, "L"}}) + Xyz(10, at.x, at.y, at.z) + Groups({{70, std::to_string(vertexFlags)}});
    return text + Groups({{0, "SEQEND"}, {8, "L"}});
}

// Here the vertices are groups inside one record. They have x and y only and share the one
// elevation in group 38.
std::string LwPolyline(int flags, double elevation, const std::vector<std::pair<double, double>>& points)
{
    std::string text = Groups({{0, "LWPOLYLINE"},
                               {8, "L"},
                               {90, std::to_string(points.size())},
                               {70, std::to_string(flags)},
                               {38, std::to_string(elevation)}});
    for (const auto& [x, y] : points)
        text += Groups({{10, std::to_string(x)}, {20, std::to_string(y)}});
    return text;
}

// The text stands at (1, 2). The width factor multiplies the height, so 2.5 with 0.8 should give a
// style width of 2.0.
std::string Text(double height, double widthFactor, const std::string& value, double rotation = 0)
{
    return Groups({{0, "TEXT"}, {8, "L"}}) + Xyz(10, 1, 2, 0) +
           Groups({{40, std::to_string(height)},
                   {41, std::to_string(widthFactor)},
                   {1, value},
                   {50, std::to_string(rotation)}});
}

std::string Circle(double x, double y, double r, const char* layer = "L")
{
    return Groups({{0, "CIRCLE"}, {8, layer}}) + Xyz(10, x, y, 0) + Groups({{40, std::to_string(r)}});
}

// The placement is fixed: at (5, 6), scaled 2 by 3 and turned by 90.7 degrees, which the import
// rounds to 91.
std::string Insert(const std::string& block, const char* layer = "L")
{
    return Groups({{0, "INSERT"}, {8, layer}, {2, block}}) + Xyz(10, 5, 6, 0) +
           Groups({{41, "2"}, {42, "3"}, {50, "90.7"}});
}

// The entities of the data set's layers in layer order.
std::vector<CMXEntity*> Entities(const CMXVectorEngine& dataSet)
{
    // The pointers belong to the data set and are dead once it goes. The order is that of groups
    // and layers, so a drawing that uses several layers can come back in another order than its
    // file has.
    std::vector<CMXEntity*> all;
    for (CMXUserLayer* group : dataSet.m_mxUserLayerList)
        for (CMXSystemLayer* layer : group->m_mxSystemLayerList)
            for (CMXEntity* entity : layer->m_mxEntityList)
                all.push_back(entity);
    return all;
}

std::vector<CMXVertex> Vertices(const CMXEntity* entity)
{
    // An entity that is no line gives an empty list, so comparing the result with expected
    // vertices checks the entity's kind as well.
    const auto* line = dynamic_cast<const CMXLine*>(entity);
    if (line == nullptr)
        return {};
    return {line->m_mxVertices.m_arrVertex, line->m_mxVertices.m_arrVertex + line->m_mxVertices.m_nCount};
}

// Imported block names are held in lower case, yet the tests ask for the same block as "outer" and
// as "OUTER"; both have to find it.
CMXSymbol* SymbolNamed(CMXVectorEngine& dataSet, std::string name)
{
    return dataSet.FindSymbolByName(name);
}

// A map with something in it, to show what an import adds and what it leaves.
void BuildTarget(CMXVectorEngine& target)
{
    // The group "roads", the layer "road", the style of size 9 and the symbol "tree" each meet a
    // counterpart in the merge test's drawing. Changing a name or size here changes what that test
    // proves.
    CMXUserLayer* group = dxftest::AddGroup(target, "roads", 0x0000FF);
    CMXSystemLayer* road = dxftest::AddLayer(target, *group, "road", 0x00FF00, true);
    dxftest::AddLayer(target, *group, "0", 0xFFFFFF, true);
    auto* style = new CMXTextStyle;
    style->SetFontName("굴림");
    style->SetStyleName("0");
    style->m_dHeight = 9.0;
    style->m_dWidth = 9.0;
    target.AddTextStyle(style);
    auto* symbol = new CMXSymbol;
    symbol->SetName("tree");
    symbol->AddEntity(dxftest::MakeCircle(0, {0, 0, 0}, 1.0));
    target.AddSymbol(symbol);
    target.AddEntity(dxftest::MakePoint(road->m_nLayerId, {1, 1, 0}));
}

// What a failed import must leave as it was.
struct Census
{
    int entities, userLayers, symbols, styles;
    std::uint32_t nextEntity;
    // The next entity id is compared too. An import that added entities and took them out again
    // would match in its counts but not in the ids it used up.
    bool operator==(const Census& o) const
    {
        return entities == o.entities && userLayers == o.userLayers && symbols == o.symbols && styles == o.styles &&
               nextEntity == o.nextEntity;
    }
};

// The values fill Census by position, so their order has to follow its fields; the four counts are
// all int, and a swap would still compile.
Census Count(const CMXVectorEngine& dataSet)
{
    return {dataSet.GetEntityCount(), dataSet.m_mxUserLayerList.GetCount(), dataSet.m_mxSymbolList.GetCount(),
            dataSet.m_mxTextStyleList.GetCount(), dataSet.m_nNextEntityId};
}

} // namespace

// Gives each test a temporary folder, a known decimal setting and an object that keeps the
// messages the import would show an operator.
class MXCadImport : public CTempFolderTest
{
protected:
    MXCadImport() : CTempFolderTest("kv_dxfi_") {}
    void SetUp() override
    {
        CTempFolderTest::SetUp();
        m_nPlaces = MXAppSettings().Setting_DecimalPlace;
        // The setting is held by the application and outlives the test, so the old value is saved
        // first and put back in TearDown.
        MXAppSettings().SetDecimalPlace(5);
    }
    void TearDown() override
    {
        MXAppSettings().SetDecimalPlace(m_nPlaces);
        CTempFolderTest::TearDown();
    }

    std::string Path(const char* name) const { return (m_dir / name).string(); }

    // Each call overwrites the same in.dxf, so a test that still needs an earlier drawing has to
    // use a file of its own. An empty table means that no layer table is used.
    int Import(CMXVectorEngine& target, const std::string& text, const std::string& table = "")
    {
        WriteFile(Path("in.dxf"), text);
        return MXImportDxf(target, Path("in.dxf"), table);
    }

    CMXScriptedPrompts m_prompts;
    int m_nPlaces = 5;
};

// One drawing per conversion rule, imported into an empty map.
TEST_F(MXCadImport, ConvertsEachDrawingEntityByItsRule)
{
    // One row holds the parts of a drawing and the check of the map it gives. A failed ASSERT
    // inside check leaves only that lambda, so the remaining rows still run.
    struct Case
    {
        const char* name;
        std::string entities;
        std::string blocks;
        std::string layers;
        std::function<void(CMXVectorEngine&)> check;
        // The one message the import shows, if any: what it left out.
        std::string report = std::string();
    };
    const std::vector<Case> cases = {
        {"LINE and 3DLINE keep z in model space and in a block",
         Line(1, 2, 5, 3, 4, 5) + Line(1, 2, 5, 3, 4, 6, "3DLINE") + Insert("B"), Block("B", Line(0, 0, 5, 1, 1, 5)),
         "",
         [](CMXVectorEngine& d) {
             // The placed block counts as an entity, so the two lines make three with it.
             const auto all = Entities(d);
             ASSERT_EQ(all.size(), 3u);
             EXPECT_EQ(Vertices(all[0]), (std::vector<CMXVertex>{{1, 2, 5}, {3, 4, 5}}));
             EXPECT_EQ(Vertices(all[1]), (std::vector<CMXVertex>{{1, 2, 5}, {3, 4, 6}}));
             CMXSymbol* symbol = SymbolNamed(d, "b");
             ASSERT_NE(symbol, nullptr);
             EXPECT_EQ(Vertices(symbol->m_mxEntityList.GetAt(0))[0].z, 5.0);
         }},
        {"a whole ELLIPSE whose major axis points along -y is turned 270",
         Groups({{0, "ELLIPSE"}, {8, "L"}}) + Xyz(10, 0, 0, 0) + Xyz(11, 0, -4, 0) + Groups({{40, "0.25"}}), "", "",
         [](CMXVectorEngine& d) {
             const auto all = Entities(d);
             ASSERT_EQ(all.size(), 1u);
             const auto* down = dynamic_cast<const CMXEllipse*>(all[0]);
             ASSERT_NE(down, nullptr);
             // The major axis is given as an end point relative to the centre: (0, -4) has length
             // 4 and points to 270 degrees. The ratio 0.25 makes the other radius 1.
             EXPECT_EQ(down->m_nRotation, 270);
             EXPECT_EQ(down->m_dRadiusX, 4.0);
             EXPECT_EQ(down->m_dRadiusY, 1.0);
         }},
        {"TEXT sizes give styles of font 굴림 named by their number; a byte 1 ends the text; angles round",
         Text(2.5, 0.8, "AB\x01" "CD", 45.7) + Text(2.5, 0.8, "second") + Text(2.50001, 0.8, "third"), "", "",
         [](CMXVectorEngine& d) {
             // Three texts give two styles: the first two share a height of 2.5 and a width of
             // 2.0, while 2.50001 is different enough for a style of its own.
             ASSERT_EQ(d.m_mxTextStyleList.GetCount(), 2);
             const CMXTextStyle* first = d.m_mxTextStyleList.GetAt(0);
             EXPECT_EQ(first->m_pszFontName, "굴림");
             EXPECT_EQ(first->m_dWidth, 2.0);
             EXPECT_EQ(first->m_dHeight, 2.5);
             EXPECT_EQ(first->m_pszStyleName, std::to_string(first->m_nTextStyleId));
             EXPECT_EQ(d.m_mxTextStyleList.GetAt(1)->m_dHeight, 2.50001);
             const auto all = Entities(d);
             ASSERT_EQ(all.size(), 3u);
             const auto* text = dynamic_cast<const CMXText*>(all[0]);
             ASSERT_NE(text, nullptr);
             // In the drawing above, the literal is broken after \x01 because C and D are hex
             // digits and would otherwise become part of the escape.
             EXPECT_EQ(text->m_pszText, "AB");
             EXPECT_EQ(text->m_nAngle, 46);
             EXPECT_EQ(text->m_nTextStyleId, first->m_nTextStyleId);
             EXPECT_EQ(dynamic_cast<const CMXText*>(all[1])->m_nTextStyleId, first->m_nTextStyleId);
         }},
        {"closed POLYLINE ending on its start gets no extra vertex; a closed LWPOLYLINE always does",
         Polyline(1, {{{0, 0, 1}, 0}, {{1, 0, 1}, 0}, {{1, 1, 1}, 0}, {{0, 0, 1}, 0}}) +
             Polyline(1, {{{0, 0, 0}, 0}, {{1, 0, 0}, 0}, {{5, 5, 0}, 16}}) +
             LwPolyline(1, 2.5, {{0, 0}, {1.234567, 0}, {1, 1}, {0, 0}}),
         "", "",
         [](CMXVectorEngine& d) {
             const auto all = Entities(d);
             ASSERT_EQ(all.size(), 3u);
             // The fourth vertex already equals the first, so the closed flag adds nothing here.
             EXPECT_EQ(Vertices(all[0]).size(), 4u);
             // The spline frame point is left out; closing adds the start.
             EXPECT_EQ(Vertices(all[1]), (std::vector<CMXVertex>{{0, 0, 0}, {1, 0, 0}, {0, 0, 0}}));
             // The LWPOLYLINE repeats its start too, and still gets it a second time: four
             // vertices become five. In model space 1.234567 is rounded to 1.2346.
             EXPECT_EQ(Vertices(all[2]),
                       (std::vector<CMXVertex>{{0, 0, 2.5}, {1.2346, 0, 2.5}, {1, 1, 2.5}, {0, 0, 2.5}, {0, 0, 2.5}}));
         }},
        {"inside a block a closed POLYLINE always closes and LWPOLYLINE keeps its elevation unrounded",
         Insert("B"),
         Block("B", Polyline(1, {{{0, 0, 0}, 0}, {{1, 0, 0}, 0}, {{0, 0, 0}, 0}}) +
                        LwPolyline(0, 2.5, {{0, 0}, {1.234567, 0}})),
         "",
         [](CMXVectorEngine& d) {
             CMXSymbol* symbol = SymbolNamed(d, "b");
             ASSERT_NE(symbol, nullptr);
             ASSERT_EQ(symbol->m_mxEntityList.GetCount(), 2);
             // Three vertices, the last equal to the first, become four. The same shape in model
             // space would stay at three.
             EXPECT_EQ(Vertices(symbol->m_mxEntityList.GetAt(0)).size(), 4u);
             // Coordinates inside a block are not rounded: 1.234567 stays whole, where model space
             // gives 1.2346.
             EXPECT_EQ(Vertices(symbol->m_mxEntityList.GetAt(1)),
                       (std::vector<CMXVertex>{{0, 0, 2.5}, {1.234567, 0, 2.5}}));
         }},
        {"a polyface mesh whose face records name no vertices draws no line through its vertex list",
         Polyline(64, {{{0, 0, 0}, 192}, {{1, 0, 0}, 192}, {{1, 1, 0}, 192}, {{0, 0, 0}, 128}, {{0, 0, 0}, 128}}) +
             Line(0, 0, 0, 5, 5, 0),
         "", "",
         [](CMXVectorEngine& d) {
             // The records flagged 192 are corners and those flagged 128 are faces. With no corner
             // numbers in the faces there is nothing to draw, and only the LINE remains.
             const auto all = Entities(d);
             ASSERT_EQ(all.size(), 1u);
             EXPECT_EQ(Vertices(all[0]), (std::vector<CMXVertex>{{0, 0, 0}, {5, 5, 0}}));
         }},
        {"'*' blocks lose the star; an INSERT in other case finds nothing; empty blocks leave no symbol",
         Insert("*U12") + Insert("tree"),
         Block("*U12", Circle(0, 0, 1)) + Block("Tree", Circle(0, 0, 2)) +
             Block("Skipped", Groups({{0, "MTEXT"}, {8, "0"}, {1, "x"}, {0, "HATCH"}, {8, "0"}})),
         "",
         [](CMXVectorEngine& d) {
             // The two symbols are u12 and tree. "Skipped" holds only an MTEXT and a HATCH,
             // neither of which gives a shape, so no symbol is made of it.
             EXPECT_EQ(d.m_mxSymbolList.GetCount(), 2);
             EXPECT_EQ(SymbolNamed(d, "skipped"), nullptr);
             CMXSymbol* u12 = SymbolNamed(d, "u12");
             ASSERT_NE(u12, nullptr);
             EXPECT_EQ(u12->m_pszName, "u12");
             const auto all = Entities(d);
             // The INSERT of "tree" does not match the block "Tree", so only the one of *U12 is
             // placed; the other is the one INSERT the message counts.
             ASSERT_EQ(all.size(), 1u);
             const auto* insert = dynamic_cast<const CMXSymbolEntity*>(all[0]);
             ASSERT_NE(insert, nullptr);
             EXPECT_EQ(insert->m_nSymbolId, u12->m_nSymbolId);
             EXPECT_EQ(insert->m_dScaleX, 2.0);
             EXPECT_EQ(insert->m_dScaleY, 3.0);
             EXPECT_EQ(insert->m_nRotation, 91);
         },
         "INSERT 1개는 가져오지 않았습니다."},
        {"SPLINE of two control points keeps them; of more it follows its control points",
         Groups({{0, "SPLINE"}, {8, "L"}, {70, "8"}, {40, "0"}, {40, "1"}}) + Xyz(10, 0, 0, 0) + Xyz(10, 4, 0, 0) +
             Groups({{0, "SPLINE"}, {8, "L"}, {70, "4"}}) + Xyz(10, 0, 0, 0) + Groups({{41, "1"}}) +
             Xyz(10, 10, 10, 0) + Groups({{41, "1"}}) + Xyz(10, 20, 0, 0) + Xyz(11, 30, 10, 0),
         "", "",
         [](CMXVectorEngine& d) {
             const auto all = Entities(d);
             ASSERT_EQ(all.size(), 2u);
             EXPECT_EQ(Vertices(all[0]), (std::vector<CMXVertex>{{0, 0, 0}, {4, 0, 0}}));
             // The second spline names three control points and a fit point. More than four
             // vertices therefore means a stroked curve and not the given points joined up.
             EXPECT_GT(Vertices(all[1]).size(), 4u);
         }},
        {"SOLID becomes a ring of corners 1, 2, 4, 3, 1",
         Groups({{0, "SOLID"}, {8, "L"}}) + Xyz(10, 0, 0, 0) + Xyz(11, 1, 0, 0) + Xyz(12, 0, 1, 0) +
             Xyz(13, 1, 1, 0),
         "", "",
         [](CMXVectorEngine& d) {
             const auto all = Entities(d);
             ASSERT_EQ(all.size(), 1u);
             const auto* polygon = dynamic_cast<const CMXPolygon*>(all[0]);
             ASSERT_NE(polygon, nullptr);
             // A SOLID lists its corners in zigzag order. Taken as they stand, the edges (1, 0) to
             // (0, 1) and (1, 1) to (0, 0) would cross, so the fourth corner has to come before
             // the third.
             const CMXVertexList* ring = polygon->GetRing(0);
             EXPECT_EQ(std::vector<CMXVertex>(ring->m_arrVertex, ring->m_arrVertex + ring->m_nCount),
                       (std::vector<CMXVertex>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}}));
         }},
        {"paper space follows model space; a layer that is off is red",
         Groups({{0, "POINT"}, {8, "OFF"}, {67, "1"}}) + Xyz(10, 9, 9, 0) + Groups({{0, "POINT"}, {8, "OFF"}}) +
             Xyz(10, 1, 1, 0),
         "", Layer("OFF", -3),
         [](CMXVectorEngine& d) {
             const auto all = Entities(d);
             ASSERT_EQ(all.size(), 2u);
             // The paper-space point at 9 is first in the file and still comes in second.
             EXPECT_EQ(dynamic_cast<const CMXPoint*>(all[0])->m_vtPoint.x, 1.0);
             EXPECT_EQ(dynamic_cast<const CMXPoint*>(all[1])->m_vtPoint.x, 9.0);
             const CMXSystemLayer* layer = d.FindSystemLayerByName("OFF");
             ASSERT_NE(layer, nullptr);
             // The layer's colour is -3, and the result is red, not the colour of index 3.
             EXPECT_EQ(layer->m_crLineColor, MXMakeRgb(255, 0, 0));
             // The entity has a blue of its own but is marked by-layer, so the two are checked
             // separately.
             EXPECT_EQ(all[0]->m_crLineColor, 0x00FF0000u);
             EXPECT_TRUE(all[0]->IsByLayer());
         }},
    };
    // Each case gets a fresh map, and the messages are cleared so that one case's report cannot
    // satisfy the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMXVectorEngine target;
        m_prompts.Clear();
        ASSERT_EQ(Import(target, Drawing(c.entities, c.blocks, c.layers)), MX_RESULT_SUCCESS);
        if (c.report.empty()) {
            EXPECT_TRUE(m_prompts.Shown().empty());
        } else {
            ASSERT_EQ(m_prompts.ShownTexts().size(), 1u);
            // The message may hold more than the part under test, so it is searched and not
            // compared whole.
            EXPECT_NE(m_prompts.ShownTexts()[0].find(c.report), std::string::npos) << m_prompts.ShownTexts()[0];
        }
        c.check(target);
    }
}

// Drawings as other CAD programs write them: entities in their own plane, bulges,
// blocks in blocks, exact arcs, splines, partial ellipses, and what cannot come in.
TEST_F(MXCadImport, BringsOtherProgramsDrawingsInWhereTheyBelong)
{
    constexpr double kPi = 3.14159265358979323846;
    // Unlike LwPolyline above, each vertex has a bulge in group 42, the tangent of a quarter of
    // the angle its arc spans: 0 is a straight edge and 1 a half circle. extra goes before the
    // vertices and brings the elevation and the extrusion direction.
    const auto lwPolyline = [](const std::vector<std::array<double, 3>>& vertices, int flags,
                               const std::string& extra) {
        std::string text =
            Groups({{0, "LWPOLYLINE"}, {8, "L"}, {90, std::to_string(vertices.size())}, {70, std::to_string(flags)}}) +
            extra;
        for (const auto& [x, y, bulge] : vertices)
            text += Groups({{10, std::to_string(x)}, {20, std::to_string(y)}, {42, std::to_string(bulge)}});
        return text;
    };
    // The tolerance holds for each axis on its own, not for the distance between the points.
    const auto near = [](const CMXVertex& a, const CMXVertex& b, double tolerance) {
        return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance &&
               std::fabs(a.z - b.z) <= tolerance;
    };
    // The shoelace sum runs over neighbouring pairs and adds none from the last vertex back to the
    // first, so the ring must repeat its start. Testing i + 1 < size() also keeps an empty ring
    // from wrapping round the unsigned size.
    const auto area = [](const std::vector<CMXVertex>& ring) {
        double twice = 0.0;
        for (std::size_t i = 0; i + 1 < ring.size(); ++i)
            twice += ring[i].x * ring[i + 1].y - ring[i + 1].x * ring[i].y;
        return std::fabs(twice) / 2.0;
    };
    // The centre is the origin, so a vertex's distance from the centre is simply the length of its
    // coordinates.
    const auto arc = [](double r, double start, double end) {
        return Groups({{0, "ARC"}, {8, "L"}}) + Xyz(10, 0, 0, 0) +
               Groups({{40, std::to_string(r)}, {50, std::to_string(start)}, {51, std::to_string(end)}});
    };
    struct Case
    {
        // Here a row holds a whole drawing, so that it can change the header too, and check gets
        // the message shown, or an empty string if there was none.
        const char* name;
        std::string drawing;
        std::function<void(CMXVectorEngine&, const std::string& report)> check;
    };
    const std::vector<Case> cases = {
        {"an LWPOLYLINE drawn from below (extrusion 0,0,-1) is mirrored into the world",
         Drawing(lwPolyline({{10, 0, 0}, {20, 0, 0}, {20, 10, 0}}, 0,
                            Groups({{38, "5"}, {210, "0"}, {220, "0"}, {230, "-1"}}))),
         [](CMXVectorEngine& d, const std::string&) {
             const auto all = Entities(d);
             ASSERT_EQ(all.size(), 1u);
             // By DXF's axis rule an extrusion of (0, 0, -1) reverses x and z and leaves y alone,
             // so (10, 0) at elevation 5 becomes (-10, 0, -5).
             EXPECT_EQ(Vertices(all[0]), (std::vector<CMXVertex>{{-10, 0, -5}, {-20, 0, -5}, {-20, 10, -5}}));
         }},
        {"a closed LWPOLYLINE with a bulge keeps its area (a square and a half circle)",
         Drawing(lwPolyline({{0, 0, 0}, {20, 0, 0}, {20, 20, 1}, {0, 20, 0}}, 1, "")),
         [&](CMXVectorEngine& d, const std::string&) {
             const auto all = Entities(d);
             ASSERT_EQ(all.size(), 1u);
             const std::vector<CMXVertex> ring = Vertices(all[0]);
             // The square has 20 * 20 = 400 and the half circle of radius 10 about 157.1. Chords
             // cut a little off the arc, so a thousandth of the total, about 0.56, is allowed.
             EXPECT_NEAR(area(ring), 400.0 + kPi * 100.0 / 2.0, (400.0 + kPi * 50.0) * 0.001);
             // The half circle bulges out, up to y = 30, and the ends stay the drawing's.
             double top = 0.0;
             for (const CMXVertex& v : ring)
                 top = std::max(top, v.y);
             EXPECT_NEAR(top, 30.0, 0.01);
             EXPECT_EQ(ring.front(), ring.back());
             // The vertex after the bulge must itself be in the ring, so that the arc joins the
             // next edge without a gap.
             EXPECT_TRUE(std::find(ring.begin(), ring.end(), CMXVertex(0, 20, 0)) != ring.end());
         }},
        {"a block placed in a block, and a block holding only an INSERT, draw their inner blocks",
         Drawing(Groups({{0, "INSERT"}, {8, "L"}, {2, "ONLY"}}) + Xyz(10, 1000, 0, 0),
                 Block("INNER", Line(0, 0, 0, 1, 0, 0)) +
                     Block("OUTER", Groups({{0, "INSERT"}, {8, "0"}, {2, "INNER"}}) + Xyz(10, 10, 0, 0) +
                                        Groups({{41, "2"}, {42, "2"}, {50, "90"}})) +
                     Block("ONLY", Groups({{0, "INSERT"}, {8, "0"}, {2, "OUTER"}}) + Xyz(10, 100, 0, 0))),
         [&](CMXVectorEngine& d, const std::string& report) {
             EXPECT_EQ(report, "");
             CMXSymbol* only = SymbolNamed(d, "only");
             ASSERT_NE(only, nullptr);
             ASSERT_EQ(only->m_mxEntityList.GetCount(), 1);
             // The nested placements are multiplied out into one line. INNER's (0, 0) to (1, 0),
             // doubled and turned by 90 degrees, is (0, 0) to (0, 2); moved by 10 and then by 100
             // it runs from (110, 0) to (110, 2).
             const std::vector<CMXVertex> line = Vertices(only->m_mxEntityList.GetAt(0));
             ASSERT_EQ(line.size(), 2u);
             EXPECT_TRUE(near(line[0], {110, 0, 0}, 1e-9) && near(line[1], {110, 2, 0}, 1e-9));
             ASSERT_NE(SymbolNamed(d, "outer"), nullptr);
             const auto all = Entities(d);
             ASSERT_EQ(all.size(), 1u);
             const auto* insert = dynamic_cast<const CMXSymbolEntity*>(all[0]);
             ASSERT_NE(insert, nullptr);
             // Only the nesting inside blocks is dissolved. The INSERT in model space stays a
             // placed symbol, at its own point.
             EXPECT_EQ(insert->m_nSymbolId, only->m_nSymbolId);
             EXPECT_EQ(insert->m_vtInsertion, CMXVertex(1000, 0, 0));
         }},
        {"a mirrored INSERT (x scale -1) comes in as its drawing, mirrored",
         Drawing(Groups({{0, "INSERT"}, {8, "L"}, {2, "B"}}) + Xyz(10, 50, 0, 0) + Groups({{41, "-1"}}),
                 Block("B", Line(1, 0, 0, 3, 2, 0))),
         [](CMXVectorEngine& d, const std::string&) {
             const auto all = Entities(d);
             ASSERT_EQ(all.size(), 1u);
             // Each x becomes 50 - x, so 1 goes to 49 and 3 to 47. The block arrives as a line of
             // its own and not as a placed symbol with a negative scale.
             EXPECT_EQ(Vertices(all[0]), (std::vector<CMXVertex>{{49, 0, 0}, {47, 2, 0}}));
         }},
        {"arcs keep their ends: whole degrees where they hold them, else a stroked line",
         Drawing(arc(2, 10.2, 10.9) + arc(5000, 10.4, 20.6) + arc(2000, 45.1, 45.4)),
         [&](CMXVectorEngine& d, const std::string&) {
             const auto all = Entities(d);
             ASSERT_EQ(all.size(), 3u);
             const auto* small = dynamic_cast<const CMXArc*>(all[0]);
             // Going to whole degrees moves an end by 0.2 degrees at most, which at radius 2 is
             // less than 0.01 units, so this one may stay an arc.
             ASSERT_NE(small, nullptr);
             EXPECT_EQ(small->m_nStartAngle, 10);
             EXPECT_EQ(small->m_nEndAngle, 11);
             for (std::size_t k = 1; k < 3; ++k) {
                 // At radius 5000, taking 10.4 degrees as 10 would move the end by about 35 units.
                 // The arc of radius 2000 runs from 45.1 to 45.4 degrees, and both ends would
                 // round to 45 and leave nothing of it. So both come in as lines.
                 const double r = k == 1 ? 5000 : 2000;
                 const double from = (k == 1 ? 10.4 : 45.1) * kPi / 180;
                 const double to = (k == 1 ? 20.6 : 45.4) * kPi / 180;
                 const std::vector<CMXVertex> line = Vertices(all[k]);
                 ASSERT_GE(line.size(), 2u);
                 EXPECT_TRUE(near(line.front(), {r * std::cos(from), r * std::sin(from), 0}, 1e-6));
                 EXPECT_TRUE(near(line.back(), {r * std::cos(to), r * std::sin(to), 0}, 1e-6));
                 // Every chord stays within the tolerance of the circle.
                 for (std::size_t i = 0; i + 1 < line.size(); ++i) {
                     // A chord is farthest from its circle at its middle, so r less the middle's
                     // distance from the centre is the largest gap along that segment.
                     const double middle = std::hypot((line[i].x + line[i + 1].x) / 2, (line[i].y + line[i + 1].y) / 2);
                     EXPECT_NEAR(std::hypot(line[i].x, line[i].y), r, 1e-6);
                     EXPECT_LE(r - middle, 0.2617);
                 }
             }
         }},
        {"a partial ELLIPSE stays partial: an exact quarter as an arc, a large odd part as a line",
         Drawing(Groups({{0, "ELLIPSE"}, {8, "L"}}) + Xyz(10, 0, 0, 0) + Xyz(11, 10, 0, 0) +
                 Groups({{40, "0.5"}, {41, "0"}, {42, std::to_string(kPi / 2)}}) + Groups({{0, "ELLIPSE"}, {8, "L"}}) +
                 Xyz(10, 0, 0, 0) + Xyz(11, 1000, 0, 0) + Groups({{40, "0.5"}, {41, "0.3"}, {42, "2.0"}})),
         [&](CMXVectorEngine& d, const std::string&) {
             const auto all = Entities(d);
             ASSERT_EQ(all.size(), 2u);
             const auto* quarter = dynamic_cast<const CMXArc*>(all[0]);
             ASSERT_NE(quarter, nullptr);
             EXPECT_EQ(quarter->m_dRadiusX, 10.0);
             EXPECT_EQ(quarter->m_dRadiusY, 5.0);
             EXPECT_EQ(quarter->m_nStartAngle, 0);
             // The drawing gives the end as 1.570796, a hair less than a quarter turn, and it must
             // still count as 90 whole degrees.
             EXPECT_EQ(quarter->m_nEndAngle, 90);
             const std::vector<CMXVertex> part = Vertices(all[1]);
             ASSERT_GE(part.size(), 2u);
             // Groups 41 and 42 are ellipse parameters and not angles seen from the centre, so
             // each axis is scaled on its own: 1000 times the cosine and 500 times the sine.
             EXPECT_TRUE(near(part.front(), {1000 * std::cos(0.3), 500 * std::sin(0.3), 0}, 1e-6));
             EXPECT_TRUE(near(part.back(), {1000 * std::cos(2.0), 500 * std::sin(2.0), 0}, 1e-6));
         }},
        {"a closed SPLINE follows its control points and knots and closes",
         Drawing(Groups({{0, "SPLINE"}, {8, "L"}, {70, "1"}, {71, "3"}}) +
                 Groups({{40, "0"},
                         {40, "0"},
                         {40, "0"},
                         {40, "0"},
                         {40, "0.5"},
                         {40, "1"},
                         {40, "1"},
                         {40, "1"},
                         {40, "1"}}) +
                 Xyz(10, 0, 0, 0) + Xyz(10, 10, -5, 0) + Xyz(10, 20, 5, 0) + Xyz(10, 10, 15, 0) + Xyz(10, 0, 0, 0) +
                 Xyz(11, 99, 99, 0)),
         [&](CMXVectorEngine& d, const std::string&) {
             const auto all = Entities(d);
             ASSERT_EQ(all.size(), 1u);
             const std::vector<CMXVertex> curve = Vertices(all[0]);
             // Nine knots fit five control points of degree three: 5 + 3 + 1. Four equal knots at
             // either end pin the curve to the outer control points, both at (0, 0), and the rest
             // of it cannot leave the hull of the control points.
             ASSERT_GT(curve.size(), 5u);
             EXPECT_TRUE(near(curve.front(), {0, 0, 0}, 1e-9) && near(curve.back(), {0, 0, 0}, 1e-9));
             // Inside the control polygon's box, never at the fit point.
             for (const CMXVertex& v : curve)
                 EXPECT_TRUE(v.x >= -1e-9 && v.x <= 20 && v.y >= -5 && v.y <= 15) << v.x << " " << v.y;
         }},
        {"a SPLINE of fit points only passes through them",
         Drawing(Groups({{0, "SPLINE"}, {8, "L"}, {70, "8"}, {71, "3"}}) + Xyz(11, 0, 0, 0) + Xyz(11, 10, 10, 0) +
                 Xyz(11, 20, 0, 0) + Xyz(11, 30, 10, 0)),
         [&](CMXVectorEngine& d, const std::string&) {
             const auto all = Entities(d);
             ASSERT_EQ(all.size(), 1u);
             const std::vector<CMXVertex> curve = Vertices(all[0]);
             // These are the two inner fit points; the outer ones are checked below as the ends of
             // the curve.
             for (const CMXVertex& fit : {CMXVertex(10, 10, 0), CMXVertex(20, 0, 0)}) {
                 // The distance from the fit point to the stroked curve.
                 double nearest = 1e9;
                 for (std::size_t i = 0; i + 1 < curve.size(); ++i) {
                     const CMXVertex a = curve[i], b = curve[i + 1];
                     const double length2 = (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y);
                     // Projects the fit point on the segment and keeps the foot between its ends.
                     // Two equal neighbours have no length to divide by, so t is 0 and the
                     // distance is taken to that vertex.
                     const double t = std::clamp(
                         length2 > 0 ? ((fit.x - a.x) * (b.x - a.x) + (fit.y - a.y) * (b.y - a.y)) / length2 : 0.0, 0.0,
                         1.0);
                     nearest =
                         std::min(nearest, std::hypot(a.x + t * (b.x - a.x) - fit.x, a.y + t * (b.y - a.y) - fit.y));
                 }
                 EXPECT_LT(nearest, 0.2617);
             }
             EXPECT_TRUE(near(curve.front(), {0, 0, 0}, 1e-9) && near(curve.back(), {30, 10, 0}, 1e-9));
         }},
        {"a CIRCLE and a TEXT in their own plane land where the world has them",
         Drawing(Groups({{0, "CIRCLE"}, {8, "L"}}) + Xyz(10, 10, 20, 3) +
                 Groups({{40, "2"}, {210, "0"}, {220, "0"}, {230, "-1"}}) + Groups({{0, "TEXT"}, {8, "L"}}) +
                 Xyz(10, 5, 6, 0) + Groups({{40, "2"}, {1, "T"}, {50, "30"}, {210, "0"}, {220, "0"}, {230, "-1"}})),
         [](CMXVectorEngine& d, const std::string&) {
             const auto all = Entities(d);
             ASSERT_EQ(all.size(), 2u);
             const auto* circle = dynamic_cast<const CMXCircle*>(all[0]);
             ASSERT_NE(circle, nullptr);
             // The same reversal of x and z as for the polyline drawn from below.
             EXPECT_EQ(circle->m_vtCentre, CMXVertex(-10, 20, -3));
             const auto* text = dynamic_cast<const CMXText*>(all[1]);
             ASSERT_NE(text, nullptr);
             EXPECT_EQ(text->m_vtInsertion, CMXVertex(-5, 6, 0));
             // Reversing x turns a direction of 30 degrees into 180 - 30 = 150.
             EXPECT_EQ(text->m_nAngle, 150);
         }},
        {"a drawing ending in an empty SECTION reads",
         [] {
             std::string text = Drawing(Line(0, 0, 0, 1, 1, 0));
             // Replacing no characters makes this an insertion in front of the final EOF: a
             // section without a name that ends at once, then one opened and followed directly by
             // EOF.
             text.replace(text.rfind("0\nEOF"), 0, "0\nSECTION\n0\nENDSEC\n0\nSECTION\n");
             return text;
         }(),
         [](CMXVectorEngine& d, const std::string&) { EXPECT_EQ(Entities(d).size(), 1u); }},
        {"an ANSI_1252 drawing decodes its Latin-1 bytes",
         [] {
             std::string text = Drawing(Text(1, 1, "Caf\xE9 \xC4"));
             // The code page goes in ahead of the version, so the reader cannot count on meeting
             // $ACADVER first.
             text.replace(text.find("9\n$ACADVER"), 0, "9\n$DWGCODEPAGE\n3\nANSI_1252\n");
             return text;
         }(),
         [](CMXVectorEngine& d, const std::string&) {
             const auto all = Entities(d);
             ASSERT_EQ(all.size(), 1u);
             // In code page 1252 the bytes 0xE9 and 0xC4 are é and Ä; the map holds them as UTF-8.
             EXPECT_EQ(dynamic_cast<const CMXText*>(all[0])->m_pszText, "Café Ä");
         }},
        {"MTEXT and DIMENSION are counted and named once",
         Drawing(Line(0, 0, 0, 1, 1, 0) + Groups({{0, "MTEXT"}, {8, "L"}, {1, "a"}}) +
                 Groups({{0, "MTEXT"}, {8, "L"}, {1, "b"}}) + Groups({{0, "DIMENSION"}, {8, "L"}}) +
                 Groups({{0, "VIEWPORT"}, {8, "L"}})),
         [](CMXVectorEngine& d, const std::string& report) {
             EXPECT_EQ(Entities(d).size(), 1u);
             // Each kind is named once with its count, MTEXT with 2, while the VIEWPORT is passed
             // over without a word.
             EXPECT_NE(report.find("MTEXT 2개, DIMENSION 1개는 가져오지 않았습니다."), std::string::npos) << report;
             EXPECT_EQ(report.find("VIEWPORT"), std::string::npos);
         }},
        {"a TEXT marked invisible stays out of the map and is named",
         Drawing(Text(1, 1, "seen") + Groups({{0, "TEXT"}, {8, "L"}}) + Xyz(10, 2, 2, 0) +
                 Groups({{40, "2"}, {1, "hidden"}, {60, "1"}}) + Groups({{0, "TEXT"}, {8, "L"}}) + Xyz(10, 3, 3, 0) +
                 Groups({{40, "2"}, {1, "shown"}, {60, "0"}})),
         [](CMXVectorEngine& d, const std::string& report) {
             const auto all = Entities(d);
             // Group 60 with 1 hides an entity. The third text has the group with 0 and must come
             // in like the first, which has none.
             ASSERT_EQ(all.size(), 2u);
             for (const CMXEntity* entity : all)
                 EXPECT_NE(dynamic_cast<const CMXText*>(entity)->m_pszText, "hidden");
             EXPECT_NE(report.find("보이지 않는 TEXT 1개는 가져오지 않았습니다."), std::string::npos) << report;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMXVectorEngine target;
        m_prompts.Clear();
        ASSERT_EQ(Import(target, c.drawing), MX_RESULT_SUCCESS);
        // The one message of an import is what it left out.
        ASSERT_LE(m_prompts.ShownTexts().size(), 1u);
        const std::string report = m_prompts.ShownTexts().empty() ? "" : m_prompts.ShownTexts()[0];
        c.check(target, report);
    }
}

// A value that is not wholly a finite number within 1e12 costs its record, not the file.
TEST_F(MXCadImport, DamagedCoordinateRefusesItsRecordAndTheRestReads)
{
    // The rows fall into three reasons with a message each: text that is not wholly a number, a
    // value that is not finite, where 1e999 counts because it overflows a double, and a finite
    // value beyond 1e12.
    const struct
    {
        const char* value;
        const char* why;
    } cases[] = {
        {"46x7521.21000", "숫자가 아닌 값"},
        {"7521.2 4", "숫자가 아닌 값"},
        {"12.5.3", "숫자가 아닌 값"},
        {"-", "숫자가 아닌 값"},
        {"nan", "유한한 수가 아닌 값"},
        {"-inf", "유한한 수가 아닌 값"},
        {"1e999", "유한한 수가 아닌 값"},
        {"1e300", "허용 범위(±1e12)를 벗어난 값"},
        {"-2e12", "허용 범위(±1e12)를 벗어난 값"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const std::string bad = c.value;
        // Three records get the bad value: a LINE here, the polyline's second vertex and the LINE
        // in the block. Good shapes stand around them to show that reading goes on.
        const std::string entities = Line(0, 0, 0, 1, 1, 0) +
                                     Groups({{0, "LINE"}, {8, "L"}, {10, bad}, {20, "1"}, {11, "2"}, {21, "2"}}) +
                                     Polyline(0, {{{0, 0, 0}, 0}, {{5, 5, 0}, 0}}) + Circle(1, 1, 1) + Insert("B");
        std::string blockLine = Groups({{0, "LINE"}, {8, "0"}, {10, "0"}, {20, bad}, {11, "1"}, {21, "1"}});
        // The insert also has x = 5, but it comes after the polyline, so the search below meets
        // the polyline's vertex first. The 11 characters replaced are the group code 10, its line
        // end and 5.000000.
        std::string text = Drawing(entities, Block("B", blockLine + Circle(0, 0, 1)));
        // The polyline's second vertex is damaged too: the whole polyline goes.
        text.replace(text.find("10\n5.000000"), 11, "10\n" + bad);
        CMXVectorEngine target;
        BuildTarget(target);
        const Census before = Count(target);
        m_prompts.Clear();
        ASSERT_EQ(Import(target, text), MX_RESULT_SUCCESS);
        EXPECT_EQ(target.GetEntityCount(), before.entities + 3); // the good line, the circle, the insert
        // The block loses its LINE and keeps its circle, which is enough for a symbol that the
        // insert can place.
        EXPECT_EQ(SymbolNamed(target, "b")->m_mxEntityList.GetCount(), 1);
        ASSERT_EQ(m_prompts.ShownTexts().size(), 1u);
        const std::string shown = m_prompts.ShownTexts()[0];
        EXPECT_NE(shown.find(Path("in.dxf")), std::string::npos) << shown;
        // The polyline counts as one record, although the bad value sits in one of its vertices.
        EXPECT_NE(shown.find("레코드 3개"), std::string::npos) << shown;
        EXPECT_NE(shown.find(c.why), std::string::npos) << shown;
        // The line of the damaged value: its group code is on the line before.
        const std::size_t at = text.find("\n10\n" + bad + "\n");
        ASSERT_NE(at, std::string::npos);
        // Counts the line ends up to and including the one after the group code, which ends four
        // characters past at, and adds one for the value's own line. The block's bad value comes
        // earlier in the text but is in group 20, so the search passes over it.
        const auto line = std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at) + 4, '\n') + 1;
        EXPECT_NE(shown.find("줄 " + std::to_string(line) + ", LINE (그룹 10)"), std::string::npos) << shown;
    }
}

TEST_F(MXCadImport, TextFollowsTheDrawingsCodePage)
{
    const std::string korean = "도로";
    struct Case
    {
        const char* version;
        std::string codePage;
        std::string bytes;
    };
    // The version can overrule the code page: an AC1024 drawing is UTF-8 even where it names
    // ANSI_1252, while the AC1009 one, which names none, is read as CP949. In the last row the
    // text is plain ASCII, and \U+B3C4 is an escape for the character 도.
    const std::vector<Case> cases = {
        {"AC1015", "ANSI_949", CMXEncoding::ToCp949(korean)},
        {"AC1009", "", CMXEncoding::ToCp949(korean)},
        {"AC1015", "UTF-8", korean},
        {"AC1024", "ANSI_1252", korean},
        {"AC1015", "ANSI_1252", "\\U+B3C4\\U+B85C"},
    };
    for (const Case& c : cases) {
        // Both members joined here start from a plain pointer, so the brackets make the
        // std::string first.
        SCOPED_TRACE(c.version + (" " + c.codePage));
        std::string text = Drawing(Text(1, 1, c.bytes), "", "", c.version);
        if (!c.codePage.empty())
            text.replace(text.find("9\n$ACADVER"), 0, "9\n$DWGCODEPAGE\n3\n" + c.codePage + "\n");
        CMXVectorEngine target;
        ASSERT_EQ(Import(target, text), MX_RESULT_SUCCESS);
        const auto all = Entities(target);
        ASSERT_EQ(all.size(), 1u);
        EXPECT_EQ(dynamic_cast<const CMXText*>(all[0])->m_pszText, korean);
    }
}

TEST_F(MXCadImport, ReadsDrawingsWithAnyLineEnd)
{
    const std::string lf = Drawing(Circle(1, 2, 3) + Text(1, 1, "  padded "));
    // A CR and LF pair, a lone CR, and the pair reversed. A lone LF is what the other tests write.
    for (const char* end : {"\r\n", "\r", "\n\r"}) {
        SCOPED_TRACE(end);
        std::string text;
        for (char c : lf)
            text += c == '\n' ? std::string(end) : std::string(1, c);
        CMXVectorEngine target;
        // The blank lines after EOF must not be taken for one more group.
        ASSERT_EQ(Import(target, text + "\n\n"), MX_RESULT_SUCCESS);
        const auto all = Entities(target);
        ASSERT_EQ(all.size(), 2u);
        EXPECT_EQ(dynamic_cast<const CMXCircle*>(all[0])->m_vtCentre, CMXVertex(1, 2, 0));
        // The spaces at both ends belong to the value, so splitting the file into lines must not
        // trim them.
        EXPECT_EQ(dynamic_cast<const CMXText*>(all[1])->m_pszText, "  padded ");
    }
}

// GDAL's own DXF driver reads the same drawing: the same coordinates and texts.
TEST_F(MXCadImport, AgreesWithGdalsDxfDriver)
{
    // The drawing keeps to shapes whose points both readers return without stroking a curve, so
    // that the point lists can be compared as they are. The closed LWPOLYLINE has four points on
    // either side, its start repeated.
    const std::string entities = Line(1, 2, 0, 3, 4, 0) + LwPolyline(1, 0, {{0, 0}, {10, 0}, {10, 5}}) +
                                 Polyline(8, {{{5, 5, 1}, 32}, {{6, 7, 2}, 32}, {{8, 9, 3}, 32}}) +
                                 Groups({{0, "POINT"}, {8, "P"}}) + Xyz(10, 7, 8, 9) + Text(2, 1, "label");
    const std::string path = Path("oracle.dxf");
    WriteFile(path, Drawing(entities, "", Layer("L", 1) + Layer("P", 3)));
    CMXVectorEngine target;
    ASSERT_EQ(MXImportDxf(target, path, ""), MX_RESULT_SUCCESS);

    std::vector<std::vector<std::pair<double, double>>> ours;
    std::vector<std::string> ourTexts;
    for (const CMXEntity* entity : Entities(target)) {
        // One branch at most adds points for an entity, because Vertices is empty for a point or a
        // text.
        std::vector<std::pair<double, double>> points;
        if (const auto* point = dynamic_cast<const CMXPoint*>(entity))
            points.emplace_back(point->m_vtPoint.x, point->m_vtPoint.y);
        if (const auto* text = dynamic_cast<const CMXText*>(entity)) {
            points.emplace_back(text->m_vtInsertion.x, text->m_vtInsertion.y);
            ourTexts.push_back(text->m_pszText);
        }
        for (const CMXVertex& v : Vertices(entity))
            points.emplace_back(v.x, v.y);
        ours.push_back(points);
    }

    // GDAL opens nothing until its drivers are registered. Naming DXF as the one allowed driver
    // keeps another from answering for the file.
    GDALAllRegister();
    const char* const drivers[] = {"DXF", nullptr};
    GDALDatasetH dataset = GDALOpenEx(path.c_str(), GDAL_OF_VECTOR, drivers, nullptr, nullptr);
    ASSERT_NE(dataset, nullptr);
    OGRLayerH layer = GDALDatasetGetLayer(dataset, 0);
    std::vector<std::vector<std::pair<double, double>>> theirs;
    std::vector<std::string> theirTexts;
    // Each feature belongs to the caller and has to be destroyed, while its geometry is only lent
    // by it. The points are therefore copied before OGR_F_Destroy.
    while (OGRFeatureH feature = OGR_L_GetNextFeature(layer)) {
        OGRGeometryH geometry = OGR_F_GetGeometryRef(feature);
        std::vector<std::pair<double, double>> points;
        for (int i = 0; i < OGR_G_GetPointCount(geometry); ++i)
            points.emplace_back(OGR_G_GetX(geometry, i), OGR_G_GetY(geometry, i));
        theirs.push_back(points);
        const int textField = OGR_F_GetFieldIndex(feature, "Text");
        // Features of a layer share their fields, so shapes have a Text field as well, and it is
        // empty for them.
        if (std::string(OGR_F_GetFieldAsString(feature, textField)) != "")
            theirTexts.push_back(OGR_F_GetFieldAsString(feature, textField));
        OGR_F_Destroy(feature);
    }
    GDALClose(dataset);
    // The drawing order is the layers' here and the file's in GDAL; compare as sets.
    std::sort(ours.begin(), ours.end());
    std::sort(theirs.begin(), theirs.end());
    // The coordinates are small whole numbers, which survive the text form, so they can be
    // compared exactly.
    EXPECT_EQ(ours, theirs);
    EXPECT_EQ(ourTexts, theirTexts);
}

// The anchor of a label in GDAL's style string ("p:7" top left), as our alignment byte.
std::uint8_t AlignmentOfAnchor(const std::string& style)
{
    // A style without an anchor counts as 1, bottom left. Anchors go three to a row from the
    // bottom up: 7 gives (7 - 1) / 3 = row 2 and column 0, top left. The baseline row has no
    // alignment of its own here, so 11 becomes bottom centre.
    const std::size_t at = style.find("p:");
    const int anchor = at == std::string::npos ? 1 : std::atoi(style.c_str() + at + 2);
    const int row = (anchor - 1) / 3; // 0 bottom, 1 middle, 2 top, 3 baseline
    const int column = (anchor - 1) % 3;
    const std::uint8_t vertical = row == 1   ? MX_TEXT_ALIGN_V_CENTER
                                  : row == 2 ? MX_TEXT_ALIGN_TOP
                                             : MX_TEXT_ALIGN_BOTTOM;
    const std::uint8_t horizontal = column == 1   ? MX_TEXT_ALIGN_H_CENTER
                                    : column == 2 ? MX_TEXT_ALIGN_RIGHT
                                                  : MX_TEXT_ALIGN_LEFT;
    return static_cast<std::uint8_t>(vertical | horizontal);
}

// A style string's offset ("dx:4g"), 0 when it has none.
double StyleOffset(const std::string& style, const char* key)
{
    // The key includes its colon, and atof stops at the unit letter, so "dx:4g" gives 4.
    const std::size_t at = style.find(key);
    return at == std::string::npos ? 0.0 : std::atof(style.c_str() + at + std::strlen(key));
}

// Justified texts and an array insert of two columns and three rows, against GDAL's
// reading of the same drawing: each text at its justification point with its alignment,
// each cell of the array a placed symbol where GDAL places the block.
TEST_F(MXCadImport, TextJustificationAndArrayInsertsAgreeWithGdal)
{
    // horizontal and vertical go out as groups 72 and 73. Only the plain left, baseline text of
    // the first row has no second point.
    const struct
    {
        int horizontal, vertical;
        bool bSecondPoint;
        bool bStandsAtFirst; // aligned and fit texts run from the first point on
    } cases[] = {{0, 0, false, true}, {1, 0, true, false}, {2, 0, true, false}, {0, 1, true, false},
                 {0, 2, true, false}, {0, 3, true, false}, {1, 2, true, false}, {2, 3, true, false},
                 {4, 0, true, false}, {3, 0, true, true},  {5, 0, true, true}};
    std::string entities;
    for (const auto& c : cases) {
        // The text spells out its own case, "t12" for horizontal 1 and vertical 2. The pairs must
        // stay unique, since the name is how a text is matched between the two readers.
        const std::string name = "t" + std::to_string(c.horizontal) + std::to_string(c.vertical);
        entities += Groups({{0, "TEXT"}, {8, "L"}}) + Xyz(10, 1, 2, 0) +
                    Groups({{40, "2"}, {1, name}, {72, std::to_string(c.horizontal)}}) +
                    (c.bSecondPoint ? Xyz(11, 5, 6, 0) : "") + Groups({{73, std::to_string(c.vertical)}});
    }
    const std::string block = Block("CELL", Groups({{0, "POINT"}, {8, "0"}}) + Xyz(10, 0, 0, 0));
    // Two columns 5 apart and three rows 7 apart. The grid turns with the insert, so the cell of
    // the second column lies 5 units off along 30 degrees, at about (104.330127, 22.5).
    entities += Groups({{0, "INSERT"}, {8, "L"}, {2, "CELL"}}) + Xyz(10, 100, 20, 0) +
                Groups({{50, "30"}, {70, "2"}, {71, "3"}, {44, "5"}, {45, "7"}});
    const std::string path = Path("justified.dxf");
    WriteFile(path, Drawing(entities, block, Layer("L", 1)));
    CMXVectorEngine target;
    ASSERT_EQ(MXImportDxf(target, path, ""), MX_RESULT_SUCCESS);
    std::map<std::string, const CMXText*> ourTexts;
    std::vector<std::pair<double, double>> ourCells;
    for (const CMXEntity* entity : Entities(target)) {
        if (const auto* text = dynamic_cast<const CMXText*>(entity))
            ourTexts[text->m_pszText] = text;
        // Both sides are rounded to six decimals. Sines and cosines worked out in another order
        // can differ in the last digits, which would upset the sorting and the exact comparison.
        if (const auto* insert = dynamic_cast<const CMXSymbolEntity*>(entity))
            ourCells.emplace_back(std::round(insert->m_vtInsertion.x * 1e6) / 1e6,
                                  std::round(insert->m_vtInsertion.y * 1e6) / 1e6);
    }

    GDALAllRegister();
    const char* const drivers[] = {"DXF", nullptr};
    GDALDatasetH dataset = GDALOpenEx(path.c_str(), GDAL_OF_VECTOR, drivers, nullptr, nullptr);
    ASSERT_NE(dataset, nullptr);
    OGRLayerH layer = GDALDatasetGetLayer(dataset, 0);
    std::vector<std::pair<double, double>> theirCells;
    int nTexts = 0;
    while (OGRFeatureH feature = OGR_L_GetNextFeature(layer)) {
        OGRGeometryH geometry = OGR_F_GetGeometryRef(feature);
        const double x = OGR_G_GetX(geometry, 0);
        const double y = OGR_G_GetY(geometry, 0);
        // Text and style are copied into strings here because GDAL's pointers are not valid after
        // the feature is destroyed; the style may also be null.
        const std::string name = OGR_F_GetFieldAsString(feature, OGR_F_GetFieldIndex(feature, "Text"));
        const std::string style = OGR_F_GetStyleString(feature) ? OGR_F_GetStyleString(feature) : "";
        OGR_F_Destroy(feature);
        // In this drawing a feature without a text is a cell of the array.
        if (name.empty()) {
            theirCells.emplace_back(std::round(x * 1e6) / 1e6, std::round(y * 1e6) / 1e6);
            continue;
        }
        SCOPED_TRACE(name + " " + style);
        ++nTexts;
        const auto& c =
            cases[std::find_if(std::begin(cases), std::end(cases),
                               [&](const auto& each) {
                                   return "t" + std::to_string(each.horizontal) + std::to_string(each.vertical) == name;
                               }) -
                  std::begin(cases)];
        ASSERT_EQ(ourTexts.count(name), 1u);
        const CMXText& ours = *ourTexts[name];
        EXPECT_EQ(ours.m_byAlignment, AlignmentOfAnchor(style));
        // GDAL keeps the first point and gives the second as an offset of the label.
        const double dx = c.bStandsAtFirst ? 0.0 : StyleOffset(style, "dx:");
        const double dy = c.bStandsAtFirst ? 0.0 : StyleOffset(style, "dy:");
        // For a text justified at (5, 6), GDAL gives the point (1, 2) and an offset of 4 on each
        // axis, which together are our insertion point.
        EXPECT_DOUBLE_EQ(ours.m_vtInsertion.x, x + dx);
        EXPECT_DOUBLE_EQ(ours.m_vtInsertion.y, y + dy);
    }
    GDALClose(dataset);
    // Without this count, a reading that returned no texts would pass, as the loop would have
    // compared nothing.
    EXPECT_EQ(nTexts, static_cast<int>(std::size(cases)));
    ASSERT_EQ(theirCells.size(), 6u);
    std::sort(ourCells.begin(), ourCells.end());
    std::sort(theirCells.begin(), theirCells.end());
    EXPECT_EQ(ourCells, theirCells);
}

// An array insert inside a block places every cell in the symbol, where GDAL places
// them; an array of too many cells places its first and says how many it left out.
TEST_F(MXCadImport, ArrayInsertInsideABlockPlacesEveryCell)
{
    // The point stands 1 off the block's origin, so each cell's content has to turn along with the
    // grid: the first lands at about (100.866025, 20.5).
    const std::string cell = Block("CELL", Groups({{0, "POINT"}, {8, "0"}}) + Xyz(10, 1, 0, 0));
    // Gives an outer block whose insert repeats CELL in a grid of the given size, turned by 30
    // degrees.
    const auto outer = [&](int nColumns, int nRows) {
        return Block(
            "OUTER",
            Groups({{0, "INSERT"}, {8, "0"}, {2, "CELL"}}) + Xyz(10, 100, 20, 0) +
                Groups(
                    {{50, "30"}, {70, std::to_string(nColumns)}, {71, std::to_string(nRows)}, {44, "5"}, {45, "7"}}));
    };
    const std::string placed = Groups({{0, "INSERT"}, {8, "L"}, {2, "OUTER"}}) + Xyz(10, 0, 0, 0);
    const std::string path = Path("array.dxf");
    WriteFile(path, Drawing(placed, cell + outer(2, 3), Layer("L", 1)));
    CMXVectorEngine target;
    ASSERT_EQ(MXImportDxf(target, path, ""), MX_RESULT_SUCCESS);
    EXPECT_TRUE(m_prompts.ShownTexts().empty());
    CMXSymbol* symbol = SymbolNamed(target, "OUTER");
    ASSERT_NE(symbol, nullptr);
    // The nested insert is dissolved, so the symbol holds the points themselves. OUTER is placed
    // at the origin without scale or rotation, so its own coordinates can be compared with GDAL's
    // world coordinates.
    std::vector<std::pair<double, double>> ours;
    for (const CMXEntity* entity : symbol->m_mxEntityList)
        if (const auto* point = dynamic_cast<const CMXPoint*>(entity))
            ours.emplace_back(std::round(point->m_vtPoint.x * 1e6) / 1e6, std::round(point->m_vtPoint.y * 1e6) / 1e6);

    GDALAllRegister();
    const char* const drivers[] = {"DXF", nullptr};
    GDALDatasetH dataset = GDALOpenEx(path.c_str(), GDAL_OF_VECTOR, drivers, nullptr, nullptr);
    ASSERT_NE(dataset, nullptr);
    std::vector<std::pair<double, double>> theirs;
    OGRLayerH layer = GDALDatasetGetLayer(dataset, 0);
    // GDAL gives the placed block as one feature whose geometry gathers its points.
    const std::function<void(OGRGeometryH)> collect = [&](OGRGeometryH geometry) {
        // A collection has parts and no points of its own, and a point has no parts, so one of the
        // two loops does the work at each level. std::function is what lets the lambda call
        // itself.
        for (int i = 0; i < OGR_G_GetGeometryCount(geometry); ++i)
            collect(OGR_G_GetGeometryRef(geometry, i));
        for (int i = 0; i < OGR_G_GetPointCount(geometry); ++i)
            theirs.emplace_back(std::round(OGR_G_GetX(geometry, i) * 1e6) / 1e6,
                                std::round(OGR_G_GetY(geometry, i) * 1e6) / 1e6);
    };
    while (OGRFeatureH feature = OGR_L_GetNextFeature(layer)) {
        collect(OGR_F_GetGeometryRef(feature));
        OGR_F_Destroy(feature);
    }
    GDALClose(dataset);
    ASSERT_EQ(theirs.size(), 6u);
    std::sort(ours.begin(), ours.end());
    std::sort(theirs.begin(), theirs.end());
    EXPECT_EQ(ours, theirs);

    m_prompts.Clear();
    // A grid of 300 by 300 has 90000 cells. One is placed, and the message has to name the other
    // 89999.
    WriteFile(path, Drawing(placed, cell + outer(300, 300), Layer("L", 1)));
    CMXVectorEngine large;
    ASSERT_EQ(MXImportDxf(large, path, ""), MX_RESULT_SUCCESS);
    ASSERT_NE(SymbolNamed(large, "OUTER"), nullptr);
    EXPECT_EQ(SymbolNamed(large, "OUTER")->m_mxEntityList.GetCount(), 1);
    ASSERT_EQ(m_prompts.ShownTexts().size(), 1u);
    EXPECT_NE(m_prompts.ShownTexts()[0].find("블록 OUTER: 블록 CELL의 배열 삽입(300 x 300)은 칸이 너무 많아 첫 칸만 "
                                             "가져오고 나머지 89999칸은 가져오지 않았습니다."),
              std::string::npos)
        << m_prompts.ShownTexts()[0];
}

// A text of no height takes the drawing's default text height, 2.5 when it names none.
TEST_F(MXCadImport, TextOfNoHeightTakesTheDrawingsTextSize)
{
    // The first row adds no header variable and so meets the fallback of 2.5; the second inserts a
    // $TEXTSIZE of 3.5. The height of 0 in group 40 is what sends the import there.
    for (const auto& [header, height] : {std::pair<std::string, double>{"", 2.5}, {"9\n$TEXTSIZE\n40\n3.5\n", 3.5}}) {
        SCOPED_TRACE(height);
        std::string text = Drawing(Groups({{0, "TEXT"}, {8, "L"}}) + Xyz(10, 1, 2, 0) + Groups({{40, "0"}, {1, "z"}}));
        text.replace(text.find("9\n$ACADVER"), 0, header);
        CMXVectorEngine target;
        ASSERT_EQ(Import(target, text), MX_RESULT_SUCCESS);
        const auto all = Entities(target);
        ASSERT_EQ(all.size(), 1u);
        const auto* made = dynamic_cast<const CMXText*>(all[0]);
        ASSERT_NE(made, nullptr);
        // The size is held by the style and not by the text, so the style has to be looked up
        // through the text.
        EXPECT_EQ(target.FindTextStyleById(made->m_nTextStyleId)->m_dHeight, height);
    }
}

// A byte that is no character of the drawing's code page is kept and written back.
TEST_F(MXCadImport, BytesOfNoCharacterAreKeptAndWrittenBackUnchanged)
{
    // Each row holds a byte that means nothing in its encoding: 0xFF occurs nowhere in UTF-8, 0xC3
    // needs a continuation byte that b is not, 0x81 is unassigned in code page 1252, and 0xFF
    // starts no character in CP949. The literals are split before b because b is a hex digit and
    // would join the escape.
    const struct
    {
        const char* codePage;
        const char* version;
        std::string bytes;
    } cases[] = {
        {"UTF-8", "AC1015",
         "a\xFF"
         "b"},
        {"", "AC1024",
         "a\xC3"
         "b"},
        {"ANSI_1252", "AC1015",
         "a\x81"
         "b"},
        {"", "AC1015",
         "a\xFF"
         "b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.codePage) + " " + c.version);
        std::string text = Drawing(Text(1, 1, c.bytes), "", "", c.version);
        if (*c.codePage)
            text.replace(text.find("9\n$ACADVER"), 0, std::string("9\n$DWGCODEPAGE\n3\n") + c.codePage + "\n");
        CMXVectorEngine target;
        ASSERT_EQ(Import(target, text), MX_RESULT_SUCCESS);
        const auto all = Entities(target);
        ASSERT_EQ(all.size(), 1u);
        const std::string kept = dynamic_cast<const CMXText*>(all[0])->m_pszText;
        // EF BF BD is the replacement character in UTF-8. Once it stood in the text, the original
        // byte could not be brought back.
        EXPECT_EQ(kept.find("\xEF\xBF\xBD"), std::string::npos);
        EXPECT_EQ(CMXEncoding::ToCp949(kept), c.bytes);
        CMXDxfWriter writer;
        writer.m_pVectorEngine = &target;
        ASSERT_EQ(writer.Write(Path("back.dxf")), MX_RESULT_SUCCESS);
        // The line ends on both sides make sure that the bytes are a whole value in the file and
        // not part of a longer one.
        EXPECT_NE(ReadFile(Path("back.dxf")).find("\n" + c.bytes + "\n"), std::string::npos);
    }
}

// What the program's own DXF writer puts out comes back with its geometry and texts.
TEST_F(MXCadImport, ReadsBackWhatTheDxfWriterWrote)
{
    CMXVectorEngine source;
    dxftest::Build(source);
    CMXDxfWriter writer;
    writer.m_pVectorEngine = &source;
    ASSERT_EQ(writer.Write(Path("out.dxf")), MX_RESULT_SUCCESS);
    CMXVectorEngine target;
    ASSERT_EQ(MXImportDxf(target, Path("out.dxf"), ""), MX_RESULT_SUCCESS);

    // Types are gathered by layer name, in the order the entities stand on each layer, so a shape
    // that changed its layer or its place shows up.
    std::map<std::string, std::vector<int>> typesByLayer;
    for (CMXUserLayer* group : target.m_mxUserLayerList)
        for (CMXSystemLayer* layer : group->m_mxSystemLayerList)
            for (CMXEntity* entity : layer->m_mxEntityList)
                typesByLayer[layer->m_pszName].push_back(entity->GetType());
    // Polygon rings come back as lines; the user-style line and the dangling placed
    // symbol were never written.
    const std::map<std::string, std::vector<int>> expected = {
        {"ROAD_A", {MX_ENTITY_POINT, MX_ENTITY_LINE}},
        {"건물", {MX_ENTITY_LINE, MX_ENTITY_LINE, MX_ENTITY_SYMBOL, MX_ENTITY_TEXT}},
        {"RIVER", {MX_ENTITY_TEXT, MX_ENTITY_CIRCLE, MX_ENTITY_ARC, MX_ENTITY_ARC}},
    };
    // The space in "ROAD A" has come back as an underscore, and the polygon on 건물 has become two
    // lines, one for each ring.
    EXPECT_EQ(typesByLayer, expected);

    const auto all = Entities(target);
    // The indexes below rest on this order: two entities on ROAD_A, four on 건물 and four on RIVER.
    // So 4 is the placed symbol, 5 the Korean text, 7 the circle and 8 the arc across zero.
    ASSERT_EQ(all.size(), 10u);
    EXPECT_EQ(dynamic_cast<const CMXPoint*>(all[0])->m_vtPoint, CMXVertex(1, 2, 3));
    EXPECT_EQ(Vertices(all[1]), (std::vector<CMXVertex>{{0, 0, 0}, {10, 0, 0.5}}));
    EXPECT_EQ(Vertices(all[3]), (std::vector<CMXVertex>{{2, 1, 0}, {8, 1, 0}, {8, 7, 0}, {2, 1, 0}}));
    const auto* insert = dynamic_cast<const CMXSymbolEntity*>(all[4]);
    ASSERT_NE(insert, nullptr);
    // The symbol is found through the id the insert holds, which also proves that the two still
    // belong together in the new map.
    CMXSymbol* symbol = target.FindSymbolById(static_cast<std::uint16_t>(insert->m_nSymbolId));
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(symbol->m_pszName, "my_sym");
    // Points are not written into blocks.
    EXPECT_EQ(symbol->m_mxEntityList.GetCount(), 2);
    EXPECT_EQ(insert->m_vtInsertion, CMXVertex(5, 5, 0));
    EXPECT_EQ(insert->m_nRotation, 90);
    const auto* korean = dynamic_cast<const CMXText*>(all[5]);
    ASSERT_NE(korean, nullptr);
    // The carriage return and the line feed each came back as a space, hence the two in a row.
    EXPECT_EQ(korean->m_pszText, "도로 1  길");
    EXPECT_EQ(korean->m_vtInsertion, CMXVertex(3, 4, 0));
    EXPECT_EQ(korean->m_nAngle, 30);
    const auto* circle = dynamic_cast<const CMXCircle*>(all[7]);
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->m_vtCentre, CMXVertex(20, 20, 0));
    EXPECT_EQ(circle->m_dRadius, 2.5);
    const auto* arc = dynamic_cast<const CMXArc*>(all[8]);
    ASSERT_NE(arc, nullptr);
    EXPECT_EQ(arc->m_nStartAngle, 350);
    EXPECT_EQ(arc->m_nEndAngle, 10);
}

// Damaged or unreadable drawings give a message naming the file and leave the map whole.
TEST_F(MXCadImport, FailedImportLeavesTheMapUnchanged)
{
    const std::string good = Drawing(Line(0, 0, 0, 1, 1, 0) + Circle(1, 1, 1));
    std::string badCode = good;
    // With no blocks in the drawing, the first match is the LINE's start point; its group code 10
    // becomes 1x and the value after it stays whole.
    badCode.replace(badCode.find("10\n0.0"), 2, "1x");
    // The 7 characters are CIRCLE and its line end, so the text stops right after the entity's
    // name, with no ENDSEC or EOF.
    const std::string truncated = good.substr(0, good.find("CIRCLE\n") + 7);
    const std::string nothingToImport = Drawing(Groups({{0, "MTEXT"}, {8, "L"}, {1, "x"}}));
    // The binary header is given with its length of 22 because it ends in a zero byte, at which a
    // string made from the bare literal would stop.
    const struct
    {
        const char* name;
        std::string bytes;
        const char* expect;
    } cases[] = {
        {"a group code that is no number", badCode, "그룹 코드가 숫자가 아닙니다"},
        {"a drawing of nothing the program imports", nothingToImport, "MTEXT 1개는 가져오지 않았습니다"},
        {"a section cut short", truncated, "섹션이 끝나지 않았습니다"},
        {"a group code without its value", "0\nSECTION\n2\nENTITIES\n0", "값이 없습니다"},
        {"binary DXF", std::string("AutoCAD Binary DXF\r\n\x1a\0", 22), "이진 DXF"},
        {"not a drawing at all", "hello\n", "그룹 코드가 숫자가 아닙니다"},
        {"an empty file", "", "DXF 파일이 아닙니다"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CMXVectorEngine target;
        // The map has content, so a failed import that emptied it would be noticed as well as one
        // that added to it.
        BuildTarget(target);
        const Census before = Count(target);
        m_prompts.Clear();
        EXPECT_EQ(Import(target, c.bytes), MX_RESULT_FAILURE);
        EXPECT_TRUE(Count(target) == before);
        ASSERT_EQ(m_prompts.ShownTexts().size(), 1u);
        const std::string shown = m_prompts.ShownTexts()[0];
        EXPECT_NE(shown.find(c.expect), std::string::npos) << shown;
        EXPECT_NE(shown.find("in.dxf"), std::string::npos) << shown;
    }
    // A missing file and a DWG file GDAL cannot read say so the same way.
    CMXVectorEngine target;
    BuildTarget(target);
    const Census before = Count(target);
    // Both files are tried on the same target, since the first failure has to leave it as it was
    // for the second.
    for (const char* name : {"missing.dxf", "broken.DWG"}) {
        SCOPED_TRACE(name);
        // Only the DWG is written; missing.dxf stays absent.
        if (std::string(name) == "broken.DWG")
            WriteFile(Path(name), "AC1015 but not really a drawing");
        m_prompts.Clear();
        const int nResult = std::string(name) == "broken.DWG" ? MXImportDwg(target, Path(name), "")
                                                              : MXImportDxf(target, Path(name), "");
        EXPECT_EQ(nResult, MX_RESULT_FAILURE);
        EXPECT_TRUE(Count(target) == before);
        ASSERT_EQ(m_prompts.ShownTexts().size(), 1u);
        // rfind with position 0 can match only at the very start, so this checks how the message
        // begins.
        EXPECT_EQ(m_prompts.ShownTexts()[0].rfind("파일 읽기 오류 [", 0), 0u) << m_prompts.ShownTexts()[0];
    }
}

// The merge: symbols by name, text styles by font and size, layers by name.
TEST_F(MXCadImport, MergeRenumbersSymbolsStylesAndLayers)
{
    CMXVectorEngine target;
    BuildTarget(target);
    // Taken before the import, to show afterwards that the insert of TREE points to the symbol the
    // map already had.
    const std::uint16_t treeId = static_cast<std::uint16_t>(target.m_mxSymbolList.GetAt(0)->m_nSymbolId);
    const std::string entities = Insert("TREE", "ROAD") + Insert("NEWSYM", "ROAD") + Text(9, 1, "same size") +
                                 Text(3, 1, "new size") + Circle(0, 0, 1, "ROADS") + Circle(0, 0, 2, "WATER");
    const std::string blocks = Block("TREE", Circle(0, 0, 5)) + Block("NEWSYM", Text(3, 1, "in symbol"));
    ASSERT_EQ(Import(target, Drawing(entities, blocks)), MX_RESULT_SUCCESS);

    // TREE differs from "tree" only in case: not copied, its inserts use the target's.
    ASSERT_EQ(target.m_mxSymbolList.GetCount(), 2);
    // Still one circle: the shapes of the drawing's TREE were not added to the symbol either.
    EXPECT_EQ(target.m_mxSymbolList.GetAt(0)->m_mxEntityList.GetCount(), 1);
    CMXSymbol* newSymbol = target.m_mxSymbolList.GetAt(1);
    EXPECT_EQ(newSymbol->m_pszName, "newsym");

    // Size 9 exists in the target; size 3 is new, and its name "0" is taken.
    ASSERT_EQ(target.m_mxTextStyleList.GetCount(), 2);
    const CMXTextStyle* added = target.m_mxTextStyleList.GetAt(1);
    EXPECT_EQ(added->m_dHeight, 3.0);
    EXPECT_EQ(added->m_pszStyleName, std::to_string(added->m_nTextStyleId));
    // The text inside the copied symbol names the target's style.
    const auto* symbolText = dynamic_cast<const CMXText*>(newSymbol->m_mxEntityList.GetAt(0));
    ASSERT_NE(symbolText, nullptr);
    // The text came with a style number of the drawing. Left unchanged, it could name another
    // style in this map.
    EXPECT_EQ(symbolText->m_nTextStyleId, added->m_nTextStyleId);

    // ROAD goes into the existing "road"; WATER, L and ROADS are new layers, ROADS in
    // the existing group "roads", the others in new groups of their names.
    const CMXSystemLayer* road = target.FindSystemLayerByName("road");
    // The point the map had from the start, then the two inserts in the drawing's order, which the
    // indexes below rely on.
    ASSERT_EQ(road->m_mxEntityList.GetCount(), 3);
    const auto* treeInsert = dynamic_cast<const CMXSymbolEntity*>(road->m_mxEntityList.GetAt(1));
    ASSERT_NE(treeInsert, nullptr);
    EXPECT_EQ(static_cast<std::uint16_t>(treeInsert->m_nSymbolId), treeId);
    EXPECT_EQ(dynamic_cast<const CMXSymbolEntity*>(road->m_mxEntityList.GetAt(2))->m_nSymbolId, newSymbol->m_nSymbolId);
    const CMXSystemLayer* roads = target.FindSystemLayerByName("ROADS");
    ASSERT_NE(roads, nullptr);
    EXPECT_EQ(roads->m_pUserLayer->m_pszName, "roads");
    EXPECT_TRUE(roads->IsByLayer());
    const CMXSystemLayer* water = target.FindSystemLayerByName("WATER");
    ASSERT_NE(water, nullptr);
    EXPECT_EQ(water->m_pUserLayer->m_pszName, "WATER");
    // One entity from before and six from the drawing: two inserts, two texts and two circles.
    EXPECT_EQ(target.GetEntityCount(), 7);
}

TEST_F(MXCadImport, LayerTableMapsLayersAndDropsUnmappedOnesWithoutLayerZero)
{
    // A line of the table pairs a layer of the map with a layer of the drawing, so STREET goes
    // into road.
    WriteFile(Path("layers.tbl"), "road;STREET\n");
    const std::string drawing = Drawing(Circle(0, 0, 1, "STREET") + Circle(0, 0, 2, "OTHER"));
    CMXVectorEngine withZero;
    BuildTarget(withZero);
    ASSERT_EQ(Import(withZero, drawing, Path("layers.tbl")), MX_RESULT_SUCCESS);
    // road has its own point and the circle from STREET. OTHER is not in the table and goes to
    // layer "0", and no layer is created for it.
    EXPECT_EQ(withZero.FindSystemLayerByName("road")->m_mxEntityList.GetCount(), 2);
    EXPECT_EQ(withZero.FindSystemLayerByName("0")->m_mxEntityList.GetCount(), 1);
    EXPECT_EQ(withZero.FindSystemLayerByName("OTHER"), nullptr);

    CMXVectorEngine withoutZero;
    CMXUserLayer* group = dxftest::AddGroup(withoutZero, "g", 0);
    dxftest::AddLayer(withoutZero, *group, "road", 0, true);
    ASSERT_EQ(Import(withoutZero, drawing, Path("layers.tbl")), MX_RESULT_SUCCESS);
    // This map has no layer "0" to catch the circle on OTHER, so only the one from STREET comes
    // in. The import still counts as a success.
    EXPECT_EQ(withoutZero.GetEntityCount(), 1);
}

TEST_F(MXCadImport, ProgressIsShownOnlyBelowSixteenBits)
{
    // One count on either side of 32768, the first number that a signed 16-bit range cannot hold.
    for (const int count : {100, 40000}) {
        SCOPED_TRACE(count);
        std::string entities;
        for (int i = 0; i < count; ++i)
            entities += Groups({{0, "POINT"}, {8, "L"}, {10, std::to_string(i)}, {20, "0"}});
        CMXFrameServicesRecorder frame;
        // No count of entities can be -1, so the value shows afterwards whether a progress range
        // was set at all.
        frame.m_nUpper = -1;
        CMXVectorEngine target;
        ASSERT_EQ(Import(target, Drawing(entities)), MX_RESULT_SUCCESS);
        EXPECT_EQ(target.GetEntityCount(), count);
        EXPECT_EQ(frame.m_nUpper, count < 32768 ? count : -1);
        EXPECT_EQ(frame.m_nStepCount, count < 32768 ? count : 0);
        EXPECT_EQ(frame.m_nPosition, 0);
    }
}

// Opening a drawing as a map and exporting a DWG go through the installed handlers.
TEST_F(MXCadImport, FormatHandlersReadDrawingsAndRefuseDwgExport)
{
    WriteFile(Path("map.DXF"), Drawing(Circle(1, 1, 1)));
    CMXVectorEngine dataSet;
    // The format is named in lower case while the file ends in .DXF, so the spelling of the
    // extension must not matter.
    EXPECT_EQ(MXRunFormatHandler(MXFormatOperation::Read, "dxf", dataSet, nullptr, Path("map.DXF")), MX_RESULT_SUCCESS);
    EXPECT_EQ(dataSet.GetEntityCount(), 1);

    m_prompts.Clear();
    // The refusal has three parts: a failure as the result, no file left on the disk and one
    // message that names DWG.
    EXPECT_EQ(dataSet.ExportDwg(Path("out.dwg")), MX_RESULT_FAILURE);
    EXPECT_FALSE(std::filesystem::exists(Path("out.dwg")));
    ASSERT_EQ(m_prompts.ShownTexts().size(), 1u);
    EXPECT_NE(m_prompts.ShownTexts()[0].find("DWG"), std::string::npos);
}

// Blocks placed twice in each other twenty levels deep would expand to two million
// shapes: the tree as a whole stops at its limit, the drawing still comes in and the
// operator is told where the blocks were cut. The import's limit is lowered here so
// that the cut comes after a thousand shapes; the same tree meets the operator's
// limit the same way.
TEST_F(MXCadImport, DeeplyNestedBlocksStopAtOneLimitForTheWholeTree)
{
    std::string blocks = Block("B0", Line(0, 0, 0, 1, 1, 0));
    // Each level places the one below it twice, so level n expands to 2 to the power n lines: 2
    // for B1, 1024 for B10 and 1048576 for B20.
    for (int level = 1; level <= 20; ++level) {
        const std::string inner = "B" + std::to_string(level - 1);
        blocks += Block("B" + std::to_string(level), Insert(inner) + Insert(inner));
    }
    // Written here and not through the fixture's Import, which has no parameter for the limit.
    WriteFile(Path("in.dxf"), Drawing(Insert("B20") + Line(0, 0, 0, 5, 5, 0), blocks));
    constexpr std::size_t kLimit = 1000;
    // Stops the build if the usual limit ever drops to this one or below, as the test would then
    // no longer lower it.
    static_assert(kLimit < MX_CAD_MAX_EXPANDED_SHAPES);
    CMXVectorEngine dataSet;
    ASSERT_EQ(MXImportDxf(dataSet, Path("in.dxf"), std::string(), kLimit), MX_RESULT_SUCCESS);
    // The line; the outer blocks, cut before they got a shape, leave no symbol to place.
    EXPECT_EQ(dataSet.GetEntityCount(), 1);
    std::size_t nShapes = 0;
    for (const CMXSymbol* symbol : dataSet.m_mxSymbolList)
        nShapes += static_cast<std::size_t>(symbol->m_mxEntityList.GetCount());
    // B0's own line and the thousand shapes the placements gathered.
    EXPECT_LE(nShapes, kLimit + 1);
    // An import that gave up on all nested blocks would keep to the upper bound too, so a lower
    // one is needed. Levels B1 to B8 alone come to 2 + 4 + ... + 256 = 510 shapes.
    EXPECT_GT(nShapes, kLimit / 2);
    ASSERT_EQ(m_prompts.ShownTexts().size(), 1u);
    EXPECT_NE(m_prompts.ShownTexts()[0].find("1000개를 넘으므로"), std::string::npos) << m_prompts.ShownTexts()[0];
}

// A polyface mesh comes in as its faces, each a closed outline of its corners, not as
// one line through the mesh's vertex list.
TEST_F(MXCadImport, PolyfaceMeshComesInAsItsFaces)
{
    // Flag 64 makes the POLYLINE a polyface mesh; groups 71 and 72 announce its five corners and
    // two faces.
    std::string mesh =
        Groups({{0, "POLYLINE"}, {8, "L"}, {66, "1"}, {70, "64"}, {71, "5"}, {72, "2"}}) + Xyz(10, 0, 0, 0);
    const double corners[5][3] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 1}, {0, 10, 1}, {20, 0, 2}};
    for (const auto& c : corners)
        mesh += Groups({{0, "VERTEX"}, {8, "L"}}) + Xyz(10, c[0], c[1], c[2]) + Groups({{70, "192"}});
    // A four-cornered face with an invisible edge, and a three-cornered one.
    mesh += Groups({{0, "VERTEX"}, {8, "L"}}) + Xyz(10, 0, 0, 0) +
            Groups({{70, "128"}, {71, "1"}, {72, "2"}, {73, "-3"}, {74, "4"}});
    // Faces number the corners from 1, and a minus sign only hides an edge, so the -3 above is
    // still corner 3. This face of 2, 5 and 3 is (10, 0, 0), (20, 0, 2) and (10, 10, 1).
    mesh +=
        Groups({{0, "VERTEX"}, {8, "L"}}) + Xyz(10, 0, 0, 0) + Groups({{70, "128"}, {71, "2"}, {72, "5"}, {73, "3"}});
    mesh += Groups({{0, "SEQEND"}, {8, "L"}});
    CMXVectorEngine dataSet;
    ASSERT_EQ(Import(dataSet, Drawing(mesh)), MX_RESULT_SUCCESS);
    const std::vector<CMXEntity*> faces = Entities(dataSet);
    ASSERT_EQ(faces.size(), 2u);
    std::vector<std::vector<CMXVertex>> outlines;
    for (CMXEntity* face : faces) {
        ASSERT_EQ(face->GetType(), MX_ENTITY_LINE);
        // The static cast rests on the type check just above it.
        const CMXVertexList& list = static_cast<CMXLine*>(face)->m_mxVertices;
        outlines.emplace_back(list.m_arrVertex, list.m_arrVertex + list.m_nCount);
    }
    // Each outline returns to its first corner, so four corners give five vertices and three give
    // four. The hidden edge is drawn like the others.
    EXPECT_EQ(outlines[0], (std::vector<CMXVertex>{{0, 0, 0}, {10, 0, 0}, {10, 10, 1}, {0, 10, 1}, {0, 0, 0}}));
    EXPECT_EQ(outlines[1], (std::vector<CMXVertex>{{10, 0, 0}, {20, 0, 2}, {10, 10, 1}, {10, 0, 0}}));
}
