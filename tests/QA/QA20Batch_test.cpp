// Batches of map sheets written to files: error files per sheet, sheets that cannot be
// read, Cancel, and the edge matching with neighbouring sheets.
#include "../TempFolderTest.h"
#include "QA20Sheet.h"

#include "Platform/FrameServices.h"
#include "Platform/Prompt.h"
#include "QA/QAErrorCode.h"
#include "Vector/Data/MXRecordReader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace {

namespace fs = std::filesystem;

// Presses Cancel at the first look after a status containing the text was shown.
class CancelDuring : public IMXOperationProgress
{
public:
    explicit CancelDuring(std::string text) : m_text(std::move(text)) {}
    void Create(const std::string&) override { ++m_nCreated; }
    void SetStatus(const std::string& status) override
    {
        m_bArmed = m_bArmed || status.find(m_text) != std::string::npos;
    }
    void SetRange(int, int) override {}
    void SetStep(int) override {}
    void StepIt() override {}
    void OffsetPos(int) override {}
    bool CheckCancelButton() override { return m_bArmed; }
    void DestroyWindow() override { ++m_nDestroyed; }

    int m_nCreated = 0;
    int m_nDestroyed = 0;

private:
    std::string m_text;
    bool m_bArmed = false;
};

class QA20BatchTest : public CTempFolderTest
{
protected:
    QA20BatchTest() : CTempFolderTest("kartovia_qa20_batch_") {}
    void SetUp() override
    {
        CTempFolderTest::SetUp();
        MXAppSettings().Join_Tol = 0.5;
        for (const auto& [name, nClass] : std::vector<std::pair<const char*, short>>{
                 {"H001", 11}, {"D", 35}, {"E", 36}, {"F", 17}, {"G", 17}, {"2119", 54}})
            GraphicRow(name, nClass);
    }

    void GraphicRow(const std::string& name, short nClass)
    {
        auto row = std::make_unique<CQAGraphicRecord>();
        row->m_strLayerName = name;
        row->m_nClass = nClass;
        m_graphic.Add(std::move(row));
    }

    // A sheet file with its store, its frame from (x0, 0) to (x0 + 1000, 1000) and what
    // the builder adds; its path.
    std::string MakeSheet(const std::string& name, const std::function<void(CQA20Sheet&)>& build, double x0 = 0)
    {
        CQA20Sheet sheet(m_dir, name);
        sheet.AddFrame(x0, 0, x0 + 1000, 1000);
        build(sheet);
        sheet.Save();
        return sheet.Path();
    }
    // A sheet where a line leaves its unit (one error), or one without errors.
    std::string MakeUnitSheet(const std::string& name, bool bWithError)
    {
        return MakeSheet(name, [&](CQA20Sheet& sheet) {
            sheet.AddPolygon(sheet.Layer("units", "D", -1), {CQA20Sheet::Square(100, 100, 300, 300)});
            sheet.AddLine(sheet.Layer("lines", "E", -1), {{200, 200, 0}, {bWithError ? 400.0 : 250.0, 200, 0}});
        });
    }
    void Row(const std::string& target, const std::array<std::string, 4>& references = {"*", "*", "*", "*"})
    {
        auto row = std::make_unique<CQACommandRecord>();
        row->m_strTarget = target;
        row->m_arrReference = references;
        m_commands.Add(std::move(row));
    }
    short RunBatch(IMXOperationProgress* progress = nullptr, IQA20Document* document = nullptr, short nScaleCode = 2)
    {
        CQA20Main engine;
        engine.SetUp(nScaleCode, &m_commands, &m_index, &m_graphic, 1, &m_attributes);
        engine.SetProgress(progress);
        engine.SetDocument(document);
        return engine.Run();
    }

    static bool Exists(const std::string& path) { return fs::exists(path); }
    // The user layers of the map file as read back.
    static std::vector<std::string> GroupsOf(const std::string& path)
    {
        CMXVectorEngine dataSet;
        CMXRecordReader reader;
        EXPECT_EQ(reader.Open(path), 1);
        EXPECT_EQ(dataSet.ReadSeed(reader), 1);
        std::vector<std::string> groups;
        for (const CMXUserLayer* group : dataSet.m_mxUserLayerList)
            groups.push_back(group->m_pszName);
        return groups;
    }

    CQA20SettingsGuard m_settings;
    CMXScriptedPrompts m_prompts;
    CMXFrameServicesRecorder m_frame;
    CQAGraphicList m_graphic;
    CQAAttributeList m_attributes;
    CQAIndexList m_index;
    CQACommandList m_commands;
};

TEST_F(QA20BatchTest, EachSheetWithErrorsGetsItsErrorFileAndMarksCleanAndUnreadableSheetsAreLeftAlone)
{
    // The first sheet names a map shown beside it and draws its lines under its units.
    const std::string beside = MakeUnitSheet("beside", false);
    const std::string a = MakeSheet("a", [&](CQA20Sheet& sheet) {
        sheet.AddPolygon(sheet.Layer("units", "D", -1), {CQA20Sheet::Square(100, 100, 300, 300)});
        sheet.AddLine(sheet.Layer("lines", "E", -1), {{200, 200, 0}, {400, 200, 0}});
        sheet.AddReference(beside);
        sheet.DataSet().ApplyPriorityNames({"D", "E"});
    });
    const std::string b = MakeUnitSheet("b", false);
    const std::string c = MakeUnitSheet("c", true);
    const std::string missing = (m_dir / "missing.kvs").string();
    const std::string damaged = (m_dir / "damaged.kvs").string();
    WriteFile(damaged, "not a seed file");
    Row(a);
    Row(missing);
    Row(b);
    Row(damaged);
    Row(c, {"*", (m_dir / "gone.kvs").string(), "*", "*"});
    const std::string bBytes = ReadFile(b);
    const std::string cBytes = ReadFile(c);

    // The open document is closed for the batch and opened again afterwards.
    CQA20Sheet open(m_dir / "open", "open");
    open.Save();
    CQA20TestDocument document(&open);
    m_prompts.Push(MXPromptAnswer::Ok);
    EXPECT_EQ(RunBatch(nullptr, &document), 1);
    EXPECT_EQ(document.m_nCloses, 1);
    EXPECT_EQ(document.m_reopened, std::vector<std::string>{open.Path()});

    EXPECT_EQ(QAErrorLines(QAErrorFilePath(a)),
              std::vector<std::string>{"OUTBOUNDARY                    3        2(E)    200.0000 200.0000 0.0000"});
    EXPECT_EQ(GroupsOf(a), (std::vector<std::string>{"frame", "units", "lines", "QA_Error"}));
    // Saved with its marks, it keeps its references and its layer priority.
    {
        CMXVectorEngine dataSet;
        CMXRecordReader reader;
        ASSERT_EQ(reader.Open(a), 1);
        ASSERT_EQ(dataSet.ReadSeed(reader), 1);
        std::int32_t nReferences = 0;
        std::string reference;
        std::uint8_t byVisible = 1;
        ASSERT_TRUE(reader.ReadInt32(nReferences) && reader.ReadCountedString(reference) && reader.ReadByte(byVisible));
        EXPECT_EQ(nReferences, 1);
        EXPECT_EQ(reference, beside);
        EXPECT_EQ(byVisible, 0);
    }
    CMXMapFileSet saved;
    ASSERT_EQ(saved.OpenSeedWithReferences(a, nullptr, true), 1);
    std::vector<std::string> order;
    for (short nLayer : saved.GetActive()->m_mxPriorityList) {
        const CMXSystemLayer* layer = saved.GetActive()->FindSystemLayerById(nLayer);
        if (layer->m_pUserLayer->m_pszName != QA_ERROR_GROUP_NAME)
            order.push_back(layer->m_pszName);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"D", "E", "H001"}));
    EXPECT_FALSE(Exists(QAErrorFilePath(b)));
    EXPECT_EQ(ReadFile(b), bBytes) << "a clean sheet is not saved";
    // A row whose neighbour cannot be read is not checked.
    EXPECT_FALSE(Exists(QAErrorFilePath(c)));
    EXPECT_EQ(ReadFile(c), cBytes);

    const std::vector<std::string> errors = m_frame.Errors();
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[0], missing + ": 파일이 없습니다.");
    EXPECT_EQ(errors[1].rfind(damaged + ": 지도 파일이 아니거나 손상되었습니다.", 0), 0u) << errors[1];
    EXPECT_EQ(errors[2], (m_dir / "gone.kvs").string() + ": 파일이 없습니다.");
    EXPECT_TRUE(m_prompts.ShownTexts().size() == 1 &&
                m_prompts.ShownTexts()[0].rfind("파일단위검수(Q/A)를 위해 현재파일을 닫습니다.", 0) == 0);
}

TEST_F(QA20BatchTest, CancelDuringASheetLeavesThatSheetAndTheRestAsTheyWere)
{
    const std::string a = MakeUnitSheet("a", true);
    const std::string b = MakeUnitSheet("b", true);
    const std::string c = MakeUnitSheet("c", true);
    for (const std::string& path : {a, b, c})
        Row(path);
    const std::string bBytes = ReadFile(b);
    const std::string cBytes = ReadFile(c);
    CancelDuring progress("b.kvs (2/3)");
    EXPECT_EQ(RunBatch(&progress), 1);
    EXPECT_EQ(progress.m_nCreated, 1);
    EXPECT_EQ(progress.m_nDestroyed, 1);
    EXPECT_TRUE(Exists(QAErrorFilePath(a)));
    for (const auto& [path, bytes] : {std::pair{b, bBytes}, std::pair{c, cBytes}}) {
        EXPECT_FALSE(Exists(QAErrorFilePath(path))) << path;
        EXPECT_EQ(ReadFile(path), bytes) << path;
    }
}

TEST_F(QA20BatchTest, DecliningToCloseTheOpenDocumentChecksNothing)
{
    const std::string a = MakeUnitSheet("a", true);
    Row(a);
    CQA20Sheet open(m_dir / "open", "open");
    CQA20TestDocument document(&open);
    m_prompts.Push(MXPromptAnswer::Cancel);
    EXPECT_EQ(RunBatch(nullptr, &document), 0);
    EXPECT_EQ(document.m_nCloses, 0);
    EXPECT_FALSE(Exists(QAErrorFilePath(a)));

    // A document that stays open (its changes kept) stops the batch as well.
    document.m_bRefuseClose = true;
    m_prompts.Push(MXPromptAnswer::Ok);
    EXPECT_EQ(RunBatch(nullptr, &document), 0);
    EXPECT_EQ(document.m_nCloses, 1);
    EXPECT_FALSE(Exists(QAErrorFilePath(a)));
}

TEST_F(QA20BatchTest, EdgeMatchingWithTheNeighbourSheets)
{
    auto fixRow = std::make_unique<CQAAttributeRecord>();
    fixRow->m_strTable = "roads";
    fixRow->m_strField = "명칭";
    fixRow->m_nKind = QA_ATTRIBUTE_FIX;
    m_attributes.Add(std::move(fixRow));
    const auto road = [](CQA20Sheet& sheet, const char* layer, double x0, double x1, double y, const char* name) {
        sheet.AddLine(sheet.Layer("roads", layer, -1), {{x0, y, 0}, {x1, y, 0}}, {{"명칭", name}});
    };
    const auto buildRoads = [](CQA20Sheet& sheet) { sheet.Fields("roads", {"명칭"}); };
    // This sheet's lines end on its right edge (x 1000).
    const std::string left = MakeSheet("left", [&](CQA20Sheet& sheet) {
        buildRoads(sheet);
        road(sheet, "F", 900, 1000, 50, "가");  // nothing on the other side
        road(sheet, "F", 900, 1000, 100, "가"); // continues alike
        road(sheet, "F", 900, 1000, 200, "나"); // continues with another name
        road(sheet, "F", 900, 1000, 300, "가"); // continues; an extra line ends below it there
        road(sheet, "F", 900, 1000, 500, "가"); // continues on another layer
        sheet.AddLine(sheet.Layer("rivers", "2119", -1), {{900, 600, 0}, {1000, 600, 0}});
    });
    const std::string right = MakeSheet(
        "right",
        [&](CQA20Sheet& sheet) {
            buildRoads(sheet);
            road(sheet, "F", 1000, 1100, 100, "가");
            road(sheet, "F", 1000, 1100, 200, "다");
            road(sheet, "F", 1000, 1100, 250, "가");
            road(sheet, "F", 1000, 1100, 300, "가");
            road(sheet, "G", 1000, 1100, 500, "가");
            // The river on the other side flows towards this one.
            sheet.AddLine(sheet.Layer("rivers", "2119", -1), {{1100, 600, 0}, {1000, 600, 0}});
            road(sheet, "F", 1000, 1100, 800, "가");
        },
        1000);
    // The sheet below has no attribute store.
    const std::string below = MakeSheet("below", [](CQA20Sheet&) {});
    fs::remove(m_dir / "below.mdb");
    Row(left, {below, right, "*", "*"});
    EXPECT_EQ(RunBatch(), 1);
    EXPECT_EQ(QAErrorLines(QAErrorFilePath(left)),
              (std::vector<std::string>{
                  (m_dir / "below.mdb").string() + "을 찾지 못하였습니다.",
                  "EDGE MATCH MISS                7        1((null))    1000.0000 50.0000 0.0000",
                  "REF ATTRIBUTE MISS             8        3(F)    1000.0000 200.0000 0.0000",
                  "EDGE MATCH MISS                9       -1((null))    1000.0000 250.0000 0.0000",
                  "REF LAYER MISS                10        5(F)    1000.0000 500.0000 0.0000",
                  "EDGE MATCH MISS               11       -1((null))    1000.0000 500.0000 0.0000",
                  "REF RIVER FLOW MISS           12        6((null))    1000.0000 600.0000 0.0000",
                  "EDGE MATCH MISS               13       -1((null))    1000.0000 800.0000 0.0000",
              }));
}

TEST_F(QA20BatchTest, EachScaleEntryChecksTheFrameAndTheEdgesAsItsModeSays)
{
    // The application-wide land-information value is 1 and nothing changes it: the entry
    // the operator chose decides.
    MXAppSettings().m_nQAOption = 1;
    for (double CMXAppSettings::*tolerance : {&CMXAppSettings::QA5000Over_Tol, &CMXAppSettings::QA5000Under_Tol,
                                              &CMXAppSettings::QA1000Over_Tol, &CMXAppSettings::QA1000Under_Tol})
        MXAppSettings().*tolerance = 1.0;
    GraphicRow("C", 32);
    // The checked sheet is made afresh for each run (a run saves its marks into it).
    const auto makeLeft = [&] {
        return MakeSheet("left", [](CQA20Sheet& sheet) {
            CMXSystemLayer* roads = sheet.Layer("roads", "F", -1);
            sheet.AddLine(roads, {{500, 500, 0}, {999.5, 500, 0}}); // stops 0.5 short of the frame
            sheet.AddLine(roads, {{900, 700, 0}, {1000, 700, 0}});  // on the shared edge, nothing beyond
            // A contour from frame to frame, continued on the neighbour: no open end.
            sheet.AddLine(sheet.Layer("contours", "C", -1), {{0, 300, 0}, {1000, 300, 0}});
        });
    };
    const std::string left = (m_dir / "left.kvs").string();
    const std::string right = MakeSheet(
        "right",
        [](CQA20Sheet& sheet) {
            sheet.AddLine(sheet.Layer("contours", "C", -1), {{1000, 300, 0}, {1100, 300, 0}});
        },
        1000);
    Row(left, {"*", right, "*", "*"});

    const std::string note = "Attribute Table에 CON관련 정의가 존재하지 않습니다.";
    // On the road that ends on the shared edge (entity 2); the marks follow the 4 entities.
    const std::string edge = "EDGE MATCH MISS                5        2((null))    1000.0000 700.0000 0.0000";
    const std::string edgeAlone = "EDGE MATCH MISS                4        2((null))    1000.0000 700.0000 0.0000";
    struct Case
    {
        short nEntry;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases{
        {2, {note, "UNDER SHOOT", edge}},
        {3, {note, "UNDER SHOOT", edge}},
        // Land-information mode: the frame is not checked, yet its nodes still close the
        // contour and match the edges.
        {34, {note, edgeAlone}},
        {35, {note, edgeAlone}},
    };
    for (const Case& c : cases) {
        for (const fs::path& made : {fs::path(left), m_dir / "left.mdb", fs::path(QAErrorFilePath(left))})
            fs::remove(made);
        makeLeft();
        EXPECT_EQ(RunBatch(nullptr, nullptr, c.nEntry), 1);
        std::vector<std::string> found;
        for (const std::string& line : QAErrorLines(QAErrorFilePath(left)))
            found.push_back(line.rfind("EDGE", 0) == 0 || line == note ? line : line.substr(0, line.find("  ")));
        EXPECT_EQ(found, c.expected) << "entry " << c.nEntry;
    }
}

// Both sheets number their entities alike, so an error that carried a neighbour's entity id
// would name an unrelated entity of the checked sheet: every error below stands on the
// checked sheet's own entity at fault or at the bare position (id -1).
TEST_F(QA20BatchTest, NeighbourRulesRefusePartnersAndErrorsStayOnTheCheckedSheet)
{
    GraphicRow("R", 17);
    const auto build = [](CQA20Sheet& sheet, double x0, bool bRight) {
        const double x1 = x0 + 100;
        sheet.Fields("G001", {"구분"});
        CMXSystemLayer* roads = sheet.Layer("G001", "R", -1);
        CMXSystemLayer* units = sheet.Layer("units", "D", -1);
        CMXSystemLayer* rivers = sheet.Layer("rivers", "2119", -1);
        // The neighbour's ids run one ahead of this sheet's.
        if (bRight)
            sheet.AddLine(roads, {{1500, 950, 0}, {1600, 950, 0}}, {{"구분", "국도"}});
        // National roads of the group "G001" continue only into roads of the same "구분".
        sheet.AddLine(roads, {{x0, 100, 0}, {x1, 100, 0}}, {{"구분", "국도"}});
        sheet.AddLine(roads, {{x0, 200, 0}, {x1, 200, 0}}, {{"구분", bRight ? "지방도" : "국도"}});
        // Areas continue where they share two corners on the edge, not one.
        sheet.AddPolygon(units, {CQA20Sheet::Square(x0, 300, x1, 400)});
        if (bRight)
            sheet.AddPolygon(units, {{{1000, 600, 0}, {1100, 600, 0}, {1100, 700, 0}, {1000, 600, 0}}});
        else
            sheet.AddPolygon(units, {CQA20Sheet::Square(900, 500, 1000, 600)});
        // A river line met by an area of the river layer.
        if (bRight)
            sheet.AddPolygon(rivers, {CQA20Sheet::Square(1000, 800, 1100, 900)});
        else
            sheet.AddLine(rivers, {{900, 800, 0}, {1000, 800, 0}});
    };
    const std::string left = MakeSheet("left", [&](CQA20Sheet& sheet) { build(sheet, 900, false); });
    const std::string right = MakeSheet(
        "right", [&](CQA20Sheet& sheet) { build(sheet, 1000, true); }, 1000);
    Row(left, {"*", right, "*", "*"});
    EXPECT_EQ(RunBatch(), 1);
    EXPECT_EQ(QAErrorLines(QAErrorFilePath(left)),
              (std::vector<std::string>{
                  // "구분" differs: refused, so the checked road has no partner; the neighbour's node is free.
                  "REF LAYER MISS                 6        2(R)    1000.0000 200.0000 0.0000",
                  "EDGE MATCH MISS                7       -1((null))    1000.0000 200.0000 0.0000",
                  // One shared corner: the other corner has no partner, the shared one is refused.
                  "EDGE MATCH MISS                8        4((null))    1000.0000 500.0000 0.0000",
                  "REF LAYER MISS                 9        4(D)    1000.0000 600.0000 0.0000",
                  "EDGE MATCH MISS               10       -1((null))    1000.0000 600.0000 0.0000",
                  // The neighbour's river area is no line: told on this sheet's river line.
                  "LAYER MISS                    11        5((null))    1000.0000 800.0000 0.0000",
                  "EDGE MATCH MISS               12       -1((null))    1000.0000 900.0000 0.0000",
              }));
}

} // namespace
