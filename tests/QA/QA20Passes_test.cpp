// One small sheet per pass, checked as the open document; each test holds the error file
// the run must write.
#include "../TempFolderTest.h"
#include "QA20Sheet.h"

#include "Platform/Prompt.h"
#include "QA/QAErrorCode.h"
#include "Vector/Data/MXPoint.h"

#include <gtest/gtest.h>

namespace {

// Each test fills the sheet and then calls Check, which makes a fresh engine. A test may therefore
// call Check twice, with other settings or another scale code, on the same data.
class QA20PassesTest : public CTempFolderTest
{
protected:
    QA20PassesTest() : CTempFolderTest("kartovia_qa20_passes_") {}
    void SetUp() override
    {
        CTempFolderTest::SetUp();
        m_sheet = std::make_unique<CQA20Sheet>(m_dir, "sheet");
        // The frame spans x 0 to 2000 and y 0 to 1000. Test geometry stays within it unless a
        // frame error is wanted.
        m_sheet->AddFrame(0, 0, 2000, 1000);
        MXAppSettings().Join_Tol = 0.5;
    }
    void TearDown() override
    {
        // Released before the base class tears down the folder that the sheet was built on.
        m_sheet.reset();
        CTempFolderTest::TearDown();
    }

    // Checks the sheet as the open document; the error lines and the total of its file.
    std::vector<std::string> Check(short nScaleCode)
    {
        CQA20Main engine;
        m_sheet->SetUp(engine, nScaleCode);
        CQA20TestDocument document(m_sheet.get());
        engine.SetDocument(&document);
        // The result 0 says nothing about errors found; Run also returns 0 when it declines to
        // check.
        EXPECT_EQ(engine.Run(), 0);
        EXPECT_EQ(document.m_nLayerUpdates, 1);
        std::vector<std::string> lines = QAErrorLines(m_sheet->ErrorFilePath());
        const std::vector<std::string> all = QAFileLines(m_sheet->ErrorFilePath());
        // The last line of the file is the total. The test for an empty file keeps back() from
        // being called on an empty vector.
        if (!all.empty())
            lines.push_back(all.back());
        return lines;
    }

    CQA20SettingsGuard m_settings;
    CMXScriptedPrompts m_prompts;
    std::unique_ptr<CQA20Sheet> m_sheet;
};

TEST_F(QA20PassesTest, OutBoundary)
{
    CMXSystemLayer* units = m_sheet->Layer("units", "D", 35);
    CMXSystemLayer* lines = m_sheet->Layer("lines", "E", 36);
    m_sheet->AddPolygon(units, {CQA20Sheet::Square(100, 100, 300, 300)});
    m_sheet->AddPolygon(units, {CQA20Sheet::Square(300, 100, 500, 300)});
    // The line starts in the first unit at x 200, passes through the second at 400 and ends
    // outside both at 600. Its error is placed at its first vertex.
    m_sheet->AddLine(lines, {{200, 200, 0}, {400, 200, 0}, {600, 200, 0}}); // leaves through two units: one error
    m_sheet->AddLine(lines, {{150, 150, 0}, {250, 150, 0}});
    // Class 34 may lie over two class-33 areas, not leave one into nothing.
    CMXSystemLayer* blocks = m_sheet->Layer("blocks", "A", 33);
    CMXSystemLayer* parts = m_sheet->Layer("parts", "I", 34);
    m_sheet->AddPolygon(blocks, {CQA20Sheet::Square(700, 100, 900, 300)});
    m_sheet->AddPolygon(blocks, {CQA20Sheet::Square(900, 100, 1100, 300)});
    // Spans x 850 to 950 and so straddles the shared edge of the two blocks at 900, which is
    // allowed. The next part reaches y 350 where the block ends at 300, and is reported at its
    // lower left corner.
    m_sheet->AddPolygon(parts, {CQA20Sheet::Square(850, 150, 950, 250)});
    m_sheet->AddPolygon(parts, {CQA20Sheet::Square(800, 250, 850, 350)});
    EXPECT_EQ(Check(2), (std::vector<std::string>{
                            "OUTBOUNDARY                    9        3(E)    200.0000 200.0000 0.0000",
                            "OUTBOUNDARY                   10        8(I)    800.0000 250.0000 0.0000",
                            "TOTAL       2 Found Error",
                        }));
    const std::vector<std::string> file = QAFileLines(m_sheet->ErrorFilePath());
    // Stops the test before file[3] is read from a file that is too short.
    ASSERT_GE(file.size(), 4u);
    EXPECT_EQ(file[0], "## Mirox V2.0 1/5,000 Facilities Err File ##");
    EXPECT_EQ(file[1], "");
    EXPECT_EQ(file[3], std::string(84, '-'));
    // The marks are in the checked map, on the layers of their codes under "QA_Error".
    const CMXSystemLayer* marks = m_sheet->DataSet().FindSystemLayerByName("QAErr_OutBoundary");
    ASSERT_NE(marks, nullptr);
    // One mark per error line, so this count must follow the total above.
    EXPECT_EQ(marks->m_mxEntityList.GetCount(), 2);
    EXPECT_EQ(marks->m_pUserLayer->m_pszName, "QA_Error");
}

TEST_F(QA20PassesTest, NodeMiss)
{
    m_sheet->Fields("roads", {"도로구분"});
    CMXSystemLayer* blocks = m_sheet->Layer("blocks", "A", 33);
    CMXSystemLayer* roads = m_sheet->Layer("roads", "F", 17);
    CMXSystemLayer* parts = m_sheet->Layer("parts", "I", 34);
    m_sheet->AddPolygon(blocks, {CQA20Sheet::Square(100, 100, 300, 300)});
    m_sheet->AddPolygon(parts, {CQA20Sheet::Square(100, 190, 110, 210)}); // covers the left crossing
    // Crosses the block edge at x 100 and x 300. The part covers (100, 200), which leaves the
    // single error at (300, 200).
    m_sheet->AddLine(roads, {{50, 200, 0}, {350, 200, 0}}, {{"도로구분", "대로"}});
    // The part covers neither crossing of this road, so it is the value "소로" that keeps it from
    // being reported.
    m_sheet->AddLine(roads, {{50, 250, 0}, {350, 250, 0}}, {{"도로구분", "소로"}});
    EXPECT_EQ(Check(2), (std::vector<std::string>{
                            "NODE MISS                      5        3((null))    300.0000 200.0000 0.0000",
                            "TOTAL       1 Found Error",
                        }));
}

TEST_F(QA20PassesTest, CrossRoad)
{
    CMXSystemLayer* blocks = m_sheet->Layer("blocks", "A", 33);
    CMXSystemLayer* roads = m_sheet->Layer("roads", "F", 17);
    CMXSystemLayer* crossings = m_sheet->Layer("crossings", "Q", 47);
    m_sheet->AddPolygon(blocks, {CQA20Sheet::Square(100, 100, 300, 300)});
    // The first element names its type, which lets the compiler deduce the list; the remaining
    // ones can then be bare braces. The four roads become entities 2 to 5, and the errors name the
    // last two.
    for (const CMXVertex& end : {CMXVertex(200, 150, 0), {250, 200, 0}, {200, 250, 0}, {150, 200, 0}})
        m_sheet->AddLine(roads, {{200, 200, 0}, end});
    // A crossroad whose box misses the junction polygon's by 0.001 marks nothing.
    m_sheet->AddPolygon(crossings, {CQA20Sheet::Square(100.001, 100, 300, 300)});
    EXPECT_EQ(Check(3), (std::vector<std::string>{
                            "CROSS ROAD                     7        4(F)    200.0000 200.0000 0.0000",
                            "CROSS ROAD                     8        5(F)    200.0000 200.0000 0.0000",
                            "CROSS ROAD                     9        6(Q)    100.0010 100.0000 0.0000",
                            "TOTAL       3 Found Error",
                        }));
}

TEST_F(QA20PassesTest, Duplicates)
{
    m_sheet->Fields("lines", {"명칭"});
    CMXSystemLayer* lines = m_sheet->Layer("lines", "L", 1);
    CMXSystemLayer* points = m_sheet->Layer("points", "P", 48);
    m_sheet->AddLine(lines, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, {{"명칭", "가"}});
    m_sheet->AddLine(lines, {{10, 10, 0}, {10, 0, 0}, {0, 0, 0}}, {{"명칭", "가"}}); // reversed, other UFID
    m_sheet->AddLine(lines, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, {{"명칭", "나"}});
    const auto point = [&](double x) {
        auto* p = new CMXPoint;
        p->m_vtPoint = CMXVertex(x, 50, 0);
        return m_sheet->Add(points, p);
    };
    point(100);
    // A gap of 0.0009 still makes a duplicate, while the 0.001 between the next two points does
    // not. These values sit on either side of the limit, so keep them exact.
    point(100.0009);
    point(200);
    point(200.001);
    // Rows tell copies apart only where both have one: copies without a row on either
    // side, or on one side, are duplicates (their missing rows are errors of their own).
    const auto line = [&](double x, bool bRecord) {
        // Built by hand instead of through AddLine so that bRecord can leave out the attribute
        // row.
        auto* copy = new CMXLine;
        copy->m_mxVertices = ListOf({{x, 300, 0}, {x + 10, 300, 0}});
        m_sheet->Add(lines, copy, {{"명칭", "가"}}, bRecord);
    };
    line(300, false);
    line(300, false);
    line(400, true);
    line(400, false);
    EXPECT_EQ(Check(2), (std::vector<std::string>{
                            "ENTITY DUPLICATED             12        1(L)    0.0000 0.0000 0.0000",
                            "UFID NONE                     13        8(L)    300.0000 300.0000 0.0000",
                            "ENTITY DUPLICATED             14        8(L)    300.0000 300.0000 0.0000",
                            "UFID NONE                     15        9(L)    300.0000 300.0000 0.0000",
                            "ENTITY DUPLICATED             16       10(L)    400.0000 300.0000 0.0000",
                            "UFID NONE                     17       11(L)    400.0000 300.0000 0.0000",
                            "ENTITY DUPLICATED             18        4(P)    100.0000 50.0000 0.0000",
                            "TOTAL       7 Found Error",
                        }));
}

TEST_F(QA20PassesTest, AdministrativeBoundaries)
{
    m_sheet->Fields("admin", {"구분", "명칭"});
    // Lists the kinds of area the name check knows. The name of an area must end in its kind, so
    // "부산광역시" passes for "광역시" and "부산광역" does not.
    m_sheet->AttributeRow("admin", "구분", QA_ATTRIBUTE_ADMIN,
                          std::vector<std::string>{"행정구역", "특별시", "광역시", "도", "시", "구", "군", "동", "읍"});
    CMXSystemLayer* layer = m_sheet->Layer("admin", "J", 19);
    m_sheet->AddPolygon(layer, {CQA20Sheet::Square(100, 100, 500, 500)}, {{"구분", "광역시"}, {"명칭", "부산광역시"}});
    m_sheet->AddPolygon(layer, {CQA20Sheet::Square(600, 100, 700, 200)}, {{"구분", "광역시"}, {"명칭", "부산광역"}});
    // An empty kind is an error whatever the name says.
    m_sheet->AddPolygon(layer, {CQA20Sheet::Square(600, 300, 700, 400)}, {{"구분", ""}, {"명칭", "무명"}});
    // "마을" is not in the list of kinds, and the area is left alone even though its name does not
    // end in it.
    m_sheet->AddPolygon(layer, {CQA20Sheet::Square(600, 500, 700, 600)}, {{"구분", "마을"}, {"명칭", "x"}});
    m_sheet->AddPolygon(layer, {CQA20Sheet::Square(200, 200, 300, 300)}, {{"구분", "동"}, {"명칭", "대연동"}});
    // Runs from x 450 to 550 and so leaves the enclosing city area, which ends at 500. The area
    // before it lies wholly inside and passes.
    m_sheet->AddPolygon(layer, {CQA20Sheet::Square(450, 200, 550, 300)}, {{"구분", "동"}, {"명칭", "남천동"}});
    EXPECT_EQ(Check(2), (std::vector<std::string>{
                            "ADMIN ERROR                    7        2(J)    600.0000 100.0000 0.0000",
                            "ADMIN ERROR                    8        3(J)    600.0000 300.0000 0.0000",
                            "OUTBOUNDARY                    9        6(J)    450.0000 200.0000 0.0000",
                            "TOTAL       3 Found Error",
                        }));
}

TEST_F(QA20PassesTest, ComplexCondition)
{
    m_sheet->Fields("complexes", {"code"});
    m_sheet->Fields("parts", {"CODE", "명칭", "구분", "용도", "주기", "도엽번호"});
    CMXSystemLayer* complexes = m_sheet->Layer("complexes", "%", 56);
    CMXSystemLayer* parts = m_sheet->Layer("parts", "$", 57);
    // Values shared by all parts, so that the parts differ only in code, name and place and no
    // error can come from one of these fields being blank.
    const QAValues filled{{"구분", "a"}, {"용도", "b"}, {"주기", "c"}, {"도엽번호", "37612"}};
    const auto part = [&](double x0, double y0, const std::string& code, const std::string& name) {
        QAValues values = filled;
        values["CODE"] = code;
        values["명칭"] = name;
        m_sheet->AddPolygon(parts, {CQA20Sheet::Square(x0, y0, x0 + 10, y0 + 10)}, values);
    };
    m_sheet->AddPolygon(complexes, {CQA20Sheet::Square(100, 100, 200, 200)}, {{"code", "X1"}});
    // The first two parts carry the code of their complex but two different names, and both are
    // reported. The third is reported because X2 is not the code X1 around it.
    part(110, 110, "X1", "가");
    part(130, 110, "X1", "나");
    part(150, 110, "X2", "가");
    // This complex has no code and is itself reported; the part with an empty code inside it gives
    // no error of its own.
    m_sheet->AddPolygon(complexes, {CQA20Sheet::Square(300, 100, 400, 200)});
    part(310, 110, "", "다");
    m_sheet->AddPolygon(complexes, {CQA20Sheet::Square(500, 100, 600, 200)}, {{"code", "X3"}});
    // The passing case: one part, one name and the same code as its complex.
    part(510, 110, "X3", "라");
    EXPECT_EQ(Check(2), (std::vector<std::string>{
                            "COMPLEX CONDITION MISS         9        4($)    150.0000 110.0000 0.0000",
                            "COMPLEX CONDITION MISS        10        2($)    110.0000 110.0000 0.0000",
                            "COMPLEX CONDITION MISS        11        3($)    130.0000 110.0000 0.0000",
                            "NONE BOUNDARY CODE            12        5(%)    300.0000 100.0000 0.0000",
                            "TOTAL       4 Found Error",
                        }));
}

// Flow is judged where river lines touch: one must end where the other starts. A join between
// differently named rivers also needs a connection point, and a connection point needs rivers that
// join there.
TEST_F(QA20PassesTest, RiverFlowAndConnectionPoints)
{
    m_sheet->Fields("rivers", {"명칭"});
    CMXSystemLayer* rivers = m_sheet->Layer("rivers", "W", 54);
    CMXSystemLayer* points = m_sheet->Layer("points", "S", 55);
    const auto river = [&](const std::string& name, std::vector<CMXVertex> v) {
        return m_sheet->AddLine(rivers, v, {{"명칭", name}});
    };
    // One river drawn head to tail with its middle line reversed.
    river("가", {{0, 500, 0}, {100, 500, 0}});
    // At x 100 two lines end and at x 200 two lines start, so each joint gives an error for both
    // of its lines, four in all.
    river("가", {{200, 500, 0}, {100, 500, 0}});
    river("가", {{200, 500, 0}, {300, 500, 0}});
    // Two rivers crossing in their middles.
    river("다", {{500, 400, 0}, {500, 600, 0}});
    river("라", {{400, 500, 0}, {600, 500, 0}});
    // Two rivers meeting end to end without a connection point.
    river("마", {{700, 500, 0}, {800, 500, 0}});
    river("바", {{800, 500, 0}, {900, 500, 0}});
    // A junction of three rivers at a connection point.
    river("사", {{950, 500, 0}, {1000, 500, 0}});
    river("아", {{1000, 500, 0}, {1050, 550, 0}});
    river("자", {{1000, 500, 0}, {1050, 450, 0}});
    m_sheet->AddSymbol(points, {1000, 500, 0});
    // A connection point at a river's end, and one in the middle of a river.
    river("차", {{1100, 500, 0}, {1200, 500, 0}});
    m_sheet->AddSymbol(points, {1200, 500, 0});
    // The point falls on the middle vertex. River 14 gets a flow error and point 15 a connection
    // error, both at x 1350.
    river("카", {{1300, 500, 0}, {1350, 500, 0}, {1400, 500, 0}});
    m_sheet->AddSymbol(points, {1350, 500, 0});
    // A river line of one vertex is reported at every connection point.
    river("타", {{1500, 500, 0}});
    EXPECT_EQ(Check(2), (std::vector<std::string>{
                            "RIVER FLOW MISS               17        1((null))    100.0000 500.0000 0.0000",
                            "RIVER FLOW MISS               18        2((null))    100.0000 500.0000 0.0000",
                            "RIVER FLOW MISS               19        3((null))    200.0000 500.0000 0.0000",
                            "RIVER FLOW MISS               20        2((null))    200.0000 500.0000 0.0000",
                            "RIVER FLOW MISS               21        4((null))    500.0000 500.0000 0.0000",
                            "RIVER FLOW MISS               22        5((null))    500.0000 500.0000 0.0000",
                            "RIVER FLOW MISS               23        5((null))    500.0000 500.0000 0.0000",
                            "RIVER FLOW MISS               24        4((null))    500.0000 500.0000 0.0000",
                            "RIVER CONNECT POINT MISS       25       -1((null))    800.0000 500.0000 0.0000",
                            "LAYER MISS                    26       16(W)    1500.0000 500.0000 0.0000",
                            "LAYER MISS                    27       16(W)    1500.0000 500.0000 0.0000",
                            "RIVER CONNECT POINT MISS       28       13((null))    1200.0000 500.0000 0.0000",
                            "RIVER FLOW MISS               29       14((null))    1350.0000 500.0000 0.0000",
                            "LAYER MISS                    30       16(W)    1500.0000 500.0000 0.0000",
                            "RIVER CONNECT POINT MISS       31       15((null))    1350.0000 500.0000 0.0000",
                            "TOTAL      15 Found Error",
                        }));
}

TEST_F(QA20PassesTest, BridgeNamesOneAcreAndHoles)
{
    m_sheet->Fields("bridges", {"하천명"});
    m_sheet->Fields("streams", {"명칭", "형태"});
    CMXSystemLayer* bridges = m_sheet->Layer("bridges", "N", 45);
    CMXSystemLayer* streams = m_sheet->Layer("streams", "H", 41);
    m_sheet->AddLine(streams, {{100, 100, 0}, {100, 300, 0}}, {{"명칭", "낙동강"}});
    m_sheet->AddLine(streams, {{150, 100, 0}, {150, 300, 0}}, {{"명칭", "남강"}});
    // Covers both streams, at x 100 and x 150, but names just the first. The error is for the
    // bridge, at (150, 195), where the unnamed stream meets its lower edge.
    m_sheet->AddPolygon(bridges, {CQA20Sheet::Square(90, 195, 160, 205)}, {{"하천명", "낙동강"}});
    // No stream passes under this bridge, so its name is not held against it.
    m_sheet->AddPolygon(bridges, {CQA20Sheet::Square(300, 195, 320, 205)}, {{"하천명", "없음"}});

    CMXSystemLayer* parcels = m_sheet->Layer("parcels", "U", 38);
    CMXSystemLayer* lots = m_sheet->Layer("lots", "T", 37);
    m_sheet->AddPolygon(parcels, {{{500, 100, 0}, {600, 100, 0}, {600, 200, 0}, {500, 200, 0}, {500, 100, 0}}});
    // Pairs a lot with a parcel of the same outline. A corner 0.00009 off still counts as the same
    // and is reported; the 0.0003 of the pair below does not. The limit lies between the two
    // values.
    m_sheet->AddPolygon(lots, {{{500, 100, 0}, {600.00009, 100, 0}, {600, 200, 0}, {500, 200, 0}, {500, 100, 0}}});
    m_sheet->AddPolygon(parcels, {CQA20Sheet::Square(700, 100, 800, 200)});
    m_sheet->AddPolygon(lots, {{{700, 100, 0}, {800.0003, 100, 0}, {800, 200, 0}, {700, 200, 0}, {700, 100, 0}}});

    CMXSystemLayer* blocks = m_sheet->Layer("blocks", "A", 33);
    // The second square is a hole in the first, and its error is placed at the corner of the hole,
    // not of the block.
    m_sheet->AddPolygon(blocks, {CQA20Sheet::Square(1000, 100, 1200, 300), CQA20Sheet::Square(1050, 150, 1100, 200)});
    EXPECT_EQ(Check(2), (std::vector<std::string>{
                            "HOLE POLYGON                  10        9(A)    1050.0000 150.0000 0.0000",
                            "ONE ACRE                      11        6(T)    500.0000 100.0000 0.0000",
                            "BRIDGE NAME                   12        3((null))    150.0000 195.0000 0.0000",
                            "TOTAL       3 Found Error",
                        }));
}

TEST_F(QA20PassesTest, SelfEntityStageChecksEachLayerAgainstTheListsOfItsClass)
{
    CMXSystemLayer* blocks = m_sheet->Layer("blocks", "A", 33);
    CMXSystemLayer* bridges = m_sheet->Layer("bridges", "N", 45);
    CMXSystemLayer* parts = m_sheet->Layer("parts", "I", 34);
    CMXSystemLayer* walls = m_sheet->Layer("walls", "X", 43);
    CMXSystemLayer* yards = m_sheet->Layer("yards", "K", 42);
    m_sheet->AddPolygon(blocks, {CQA20Sheet::Square(100, 100, 300, 300)});
    m_sheet->AddPolygon(bridges, {CQA20Sheet::Square(100, 190, 110, 210)}); // covers (100, 200)
    m_sheet->AddPolygon(parts, {CQA20Sheet::Square(290, 240, 300, 260)});   // covers (300, 250)
    // Class-43 lines may cross a block only where a bridge or a block part covers the
    // crossing; a class-43 line over a class-42 area marks the area at each crossing.
    m_sheet->AddLine(walls, {{50, 200, 0}, {350, 200, 0}});
    // The mirror of the wall above: here the part covers the right crossing at x 300 and the left
    // one at x 100 stays open. Together the two walls show that a bridge and a part each excuse
    // only the crossing they cover.
    m_sheet->AddLine(walls, {{50, 250, 0}, {350, 250, 0}});
    m_sheet->AddPolygon(yards, {CQA20Sheet::Square(500, 100, 600, 300)});
    // Crosses the yard at x 500 and x 600. Both errors name the yard, entity 6, and not the wall.
    m_sheet->AddLine(walls, {{450, 200, 0}, {650, 200, 0}});
    EXPECT_EQ(Check(2), (std::vector<std::string>{
                            "SELF ENTITY                    8        6((null))    600.0000 200.0000 0.0000",
                            "SELF ENTITY                    9        6((null))    500.0000 200.0000 0.0000",
                            "SELF ENTITY                   10        4((null))    300.0000 200.0000 0.0000",
                            "SELF ENTITY                   11        5((null))    100.0000 250.0000 0.0000",
                            "TOTAL       4 Found Error",
                        }));
}

TEST_F(QA20PassesTest, TheWalkChecksLayersByTheirClass)
{
    m_sheet->Layer("plain", "NOTLISTED", -1);
    m_sheet->AddLine(m_sheet->Layer("plain", "NOTLISTED", -1), {{10, 10, 0}, {20, 10, 0}});
    CMXSystemLayer* skipped = m_sheet->Layer("plain", "SKIP", QA_CLASS_NOT_CHECKED);
    // A tiny area with a blank UFID, which would give the checks something to report; its class
    // keeps it out, and no line for it is expected.
    m_sheet->AddPolygon(skipped, {CQA20Sheet::Square(10, 10, 10.01, 10.01)}, {{"UFID", ""}});
    CMXSystemLayer* contours = m_sheet->Layer("contours", "C", 32);
    m_sheet->AddLine(contours, {{100, 100, 0}, {200, 100, 0}});
    // Marks of an earlier run are not checked.
    CMXUserLayer* marks = new CMXUserLayer;
    marks->SetName(QA_ERROR_GROUP_NAME);
    m_sheet->DataSet().AddUserLayer(marks);
    auto* old = new CMXSystemLayer;
    // Ties the layer to the error group, which is how the earlier mark is recognised as one.
    old->m_nUserLayerId = marks->m_nLayerId;
    old->SetName("QAErr_OverShoot");
    m_sheet->DataSet().AddSystemLayer(old);
    auto* mark = new CMXLine;
    mark->m_mxVertices = ListOf({{1, 1, 0}, {2, 2, 0}});
    // Without an attribute row an ordinary line would get a UFID error, so a mark that slipped
    // into the checks would show up in the expected codes.
    m_sheet->Add(old, mark, {}, false);

    // Open contour ends are errors at 1/5,000 only; a contour class without a CON row is noted.
    const std::vector<std::string> at5000 = Check(2);
    std::vector<std::string> codes;
    // Codes hold single spaces ("CON BREAK") and are padded with at least two, so cutting at the
    // first double space leaves the bare code.
    for (const std::string& line : at5000)
        codes.push_back(line.substr(0, line.find("  ")));
    EXPECT_EQ(codes, (std::vector<std::string>{"Attribute Table에 CON관련 정의가 존재하지 않습니다.", "LAYER MISS",
                                               "CON BREAK", "CON BREAK", "TOTAL"}));
    codes.clear();
    // The same sheet is checked again after the first run has left its own marks in the map. They
    // add no errors, and the file holds the lines of this run alone.
    for (const std::string& line : Check(3))
        codes.push_back(line.substr(0, line.find("  ")));
    EXPECT_EQ(codes,
              (std::vector<std::string>{"Attribute Table에 CON관련 정의가 존재하지 않습니다.", "LAYER MISS", "TOTAL"}));
}

TEST_F(QA20PassesTest, LandInformationModeLeavesOutFrameAreaAndHoleChecks)
{
    CMXSystemLayer* blocks = m_sheet->Layer("blocks", "A", 33);
    // Over the left edge (two corners) and short of it (two), with a hole; and a small one.
    m_sheet->AddPolygon(blocks, {CQA20Sheet::Square(-5, 100, 0.05, 100.5), CQA20Sheet::Square(-4, 100.1, -3, 100.2)});
    // An area of 0.1 by 0.1, for the small area check.
    m_sheet->AddPolygon(blocks, {CQA20Sheet::Square(500, 500, 500.1, 500.1)});
    MXAppSettings().QA5000Over_Tol = 1;
    MXAppSettings().QA5000Under_Tol = 1;
    // The KLIS entry runs in land-information mode whatever the application-wide value.
    MXAppSettings().m_nQAOption = 0;
    std::vector<std::string> codes;
    for (const std::string& line : Check(34))
        codes.push_back(line.substr(0, line.find("  ")));
    // A run that finds nothing still writes its file, with the total as the closing line.
    EXPECT_EQ(codes, std::vector<std::string>{"TOTAL"});

    MXAppSettings().m_nQAOption = 1;
    codes.clear();
    // The same two polygons now give every error left out above. The corners are met
    // counter-clockwise from the lower left: -5 over, 0.05 short, 0.05 short, -5 over. Being 5
    // outside with a tolerance of 1 is still an overshoot.
    for (const std::string& line : Check(2))
        codes.push_back(line.substr(0, line.find("  ")));
    EXPECT_EQ(codes, (std::vector<std::string>{"OVER SHOOT", "UNDER SHOOT", "UNDER SHOOT", "OVER SHOOT", "SMALL AREA",
                                               "HOLE POLYGON", "TOTAL"}));
}

TEST_F(QA20PassesTest, LinesWithoutVerticesAreReportedOrSkippedNeverRead)
{
    m_sheet->Fields("rivers", {"명칭"});
    CMXSystemLayer* rivers = m_sheet->Layer("rivers", "W", 54);
    CMXSystemLayer* roads = m_sheet->Layer("roads", "F", 17);
    CMXSystemLayer* points = m_sheet->Layer("points", "S", 55);
    auto* empty = new CMXLine;
    m_sheet->Add(rivers, empty, {{"명칭", "가"}});
    m_sheet->AddLine(rivers, {{0, 500, 0}, {100, 500, 0}}, {{"명칭", "가"}});
    m_sheet->AddLine(rivers, {{100, 500, 0}, {200, 500, 0}}, {{"명칭", "나"}});
    // A road without vertices is passed over without an error, unlike the empty river.
    m_sheet->Add(roads, new CMXLine);
    m_sheet->AddSymbol(points, {100, 500, 0});
    const std::vector<std::string> lines = Check(3);
    // Just one error and the total; the size is asserted before lines[0] is read.
    ASSERT_EQ(lines.size(), 2u);
    // Where the empty line was met: at the connection point.
    EXPECT_EQ(lines[0], "LAYER MISS                     6        1((null))    100.0000 500.0000 0.0000");
}

TEST_F(QA20PassesTest, NamesFromTheTablesReachTheStoreOnlyAsItsOwnNames)
{
    m_sheet->Fields("admin", {"구분", "명칭"});
    // The quote inside the name would end a quoted SQL identifier if the name were pasted into a
    // statement, and the DROP TABLE after it would run on its own.
    const std::string hostile = "admin\"; DROP TABLE \"admin\"; --";
    m_sheet->AttributeRow(hostile, "구분", QA_ATTRIBUTE_ADMIN, std::vector<std::string>{"x", "시"});
    m_sheet->AttributeRow("admin", "명칭\" FROM \"admin\"; DELETE FROM \"admin\"; --", QA_ATTRIBUTE_FIX);
    CMXSystemLayer* layer = m_sheet->Layer("admin", "J", 19);
    // The kind "시" and the name "가시" agree, so the ADMIN ERROR expected below can come only from
    // the kind not being read.
    m_sheet->AddPolygon(layer, {CQA20Sheet::Square(100, 100, 200, 200)}, {{"구분", "시"}, {"명칭", "가시"}});
    std::vector<std::string> codes;
    for (const std::string& line : Check(2))
        codes.push_back(line.substr(0, line.find("  ")));
    // The kind cannot be read (no such table); the FIX field is missing from the table.
    EXPECT_EQ(codes, (std::vector<std::string>{"ATTRIBUTE FIX", "ADMIN ERROR", "TOTAL"}));
    EXPECT_EQ(m_sheet->Store().TableExists("admin"), 1);
    // The table and its single row must outlive the run. A DROP or DELETE taken from the names
    // would fail one of these two checks.
    EXPECT_EQ(m_sheet->Store().GetRecordCount("admin"), 1);
}

TEST_F(QA20PassesTest, AnOpenDocumentWithoutItsAttributeStoreIsNotChecked)
{
    m_sheet->AddLine(m_sheet->Layer("lines", "L", 3), {{0, 0, 0}, {1, 1, 0}});
    CQA20Main engine;
    m_sheet->SetUp(engine, 2);
    CQA20TestDocument document(m_sheet.get());
    document.m_bNoDatabase = true;
    engine.SetDocument(&document);
    EXPECT_EQ(engine.Run(), 0);
    EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{"DataBase가 연결되어 있지 않습니다."});
    // The run must stop before it leaves a trace: no error file, and no error group in the map.
    EXPECT_FALSE(std::filesystem::exists(m_sheet->ErrorFilePath()));
    EXPECT_EQ(m_sheet->DataSet().FindUserLayerByName(QA_ERROR_GROUP_NAME), nullptr);

    // Without any open document nothing is checked and nothing is asked.
    CQA20TestDocument none;
    engine.SetDocument(&none);
    m_prompts.Clear();
    EXPECT_EQ(engine.Run(), 0);
    EXPECT_TRUE(m_prompts.Shown().empty());
}

} // namespace
