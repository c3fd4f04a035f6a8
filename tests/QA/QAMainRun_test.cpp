/*
 * Runs the facility check over seed files in a temporary folder and looks at what it leaves on
 * disk and tells the user. A command row names a target map and its neighbours; for a sheet with
 * errors, Run writes an .err file and saves the map with circles marking them. Several tests
 * compare a map before and after to show that a clean, cancelled or unreadable sheet is not
 * rewritten. The engine works through pointers to the fixture's tables, so rows added after its
 * SetUp count in the next Run. The last test needs no files and calls RunCheck on a sheet in
 * memory.
 */
#include "../TempFolderTest.h"
#include "../Utility/ScriptedProgress.h"
#include "FacilityTestSupport.h"

#include "Platform/FrameServices.h"
#include "Platform/Prompt.h"
#include "QA/QAErrorCode.h"
#include "Vector/Data/MXRecordReader.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace facility;

namespace {

// The reference list after the data-set part of a seed file, as (path, shown) pairs.
std::vector<std::pair<std::string, int>> ReferencesOf(const std::string& path)
{
    // An unreadable file gives an empty list and a list that breaks off gives the entries read so
    // far, so either one fails the comparison in the test.
    std::vector<std::pair<std::string, int>> references;
    CMXRecordReader reader;
    CMXVectorEngine dataSet;
    std::int32_t nCount = 0;
    // The data set has to be read first, even though it is not used: the reference count follows
    // directly behind it in the file.
    if (reader.Open(path) != MX_RESULT_SUCCESS || dataSet.ReadSeed(reader) != MX_RESULT_SUCCESS ||
        !reader.ReadInt32(nCount))
        return references;
    for (std::int32_t i = 0; i < nCount; ++i) {
        std::string name;
        std::uint8_t byShown = 0;
        if (!reader.ReadCountedString(name) || !reader.ReadByte(byShown))
            break;
        references.emplace_back(name, byShown);
    }
    return references;
}

// Presses Cancel at the first poll once the status names the stage of the row.
class CancelAtStage : public CScriptedProgress
{
public:
    explicit CancelAtStage(std::string stage) : m_stage(std::move(stage)) {}
    // The whole status text must match, including the file name and the row count, so a test can
    // pick one stage of one row.
    void SetStatus(const std::string& status) override
    {
        CScriptedProgress::SetStatus(status);
        // Once armed it stays armed, so Cancel is still reported if the status has moved on by the
        // time of the next poll.
        m_bArmed = m_bArmed || status == m_stage;
    }
    bool CheckCancelButton() override { return m_bArmed; }

private:
    std::string m_stage;
    bool m_bArmed = false;
};

} // namespace

// Fixture for complete runs: one sheet index, a small class table and an engine set up for the
// underground kind. Tests that need another kind or outline source call m_engine.SetUp again.
class QAMainRun : public CTempFolderTest
{
protected:
    QAMainRun() : CTempFolderTest("kartovia_qa_facilities_") {}

    std::string Path(const std::string& name) const { return (m_dir / name).string(); }

    // A row for the target with the sheet index 1 and the given neighbours.
    void AddRow(const std::string& target, std::array<std::string, 4> references = {"*", "*", "*", "*"})
    {
        auto row = std::make_unique<CQACommandRecord>();
        row->m_strTarget = target;
        row->m_nIndex = 1;
        row->m_arrReference = std::move(references);
        // The table takes ownership of the row, so a test that wants to change it later has to go
        // through m_commands.GetAt.
        m_commands.Add(std::move(row));
    }

    // A sheet with a point on a layer the class table does not list (error 11) and a
    // line on another (error 6), and a clean line on a listed layer.
    static CMXVectorEngine* FaultySheet()
    {
        auto* dataSet = new CMXVectorEngine;
        Sheet sheet(*dataSet);
        sheet.Line("LINE", {{10, 10, 0}, {20, 10, 0}});
        sheet.Point("POINT", {30, 40, 0});
        sheet.Line("UNLISTED", {{50, 60, 0}, {60, 60, 0}});
        return dataSet;
    }
    static CMXVectorEngine* CleanSheet()
    {
        auto* dataSet = new CMXVectorEngine;
        Sheet(*dataSet).Line("LINE", {{10, 10, 0}, {20, 10, 0}});
        return dataSet;
    }

    // Index 1, which AddRow puts in each row, is the square from (0, 0) to (100, 100). The last
    // argument, 0, takes the outline from this table; 1 would take it from a frame drawn in the
    // map.
    void SetUp() override
    {
        CTempFolderTest::SetUp();
        auto row = std::make_unique<CQAIndexRecord>();
        row->m_nIndex = 1;
        row->m_arrX = {0, 100, 100, 0};
        row->m_arrY = {0, 0, 100, 100};
        m_index.Add(std::move(row));
        FillClasses(m_classes, {{"LINE", QA_LM_L}, {"VALVE", QA_LM_Q}, {"PIPE", QA_LM_K}});
        m_engine.SetUp(QA_FACILITY_UNDERGROUND, &m_commands, &m_index, &m_classes, 0);
    }

    CMXScriptedPrompts m_prompts;
    CMXFrameServicesRecorder m_frame;
    ToleranceScope m_tolerances;
    CQACommandList m_commands;
    CQAIndexList m_index;
    CQAGraphicList m_classes;
    // Declared after the tables it points to, so that it is destroyed before them.
    CQAMain m_engine;
};

TEST_F(QAMainRun, ErrorFileOfEachKind)
{
    // The kinds differ only in the heading of the error file, and the water kind has none. The
    // texts are compared exactly, spaces and spelling included.
    const std::vector<std::pair<short, std::string>> kinds = {
        {QA_FACILITY_UNDERGROUND, "## Mirox V2.0 UnderGround Facilities Err File ##\r\n\r\n"},
        {QA_FACILITY_5000, "## Mirox V2.0 1/5,000 Facilities Err File ##\r\n\r\n"},
        {QA_FACILITY_1000, "## Mirox V2.0 1/1,000 Facilities Err File ##\r\n\r\n"},
        {QA_FACILITY_NEW_ADDRESS, "## Mirox V2.0 New Address Facilities Err File ##\r\n\r\n"},
        {QA_FACILITY_ELECTRONIC, "## Mirox V2.0 UnderGround Elertonic Facilities Err File ##\r\n\r\n"},
        {QA_FACILITY_VISUAL, "## Mirox V2.0 Visual Assurance Facilities Err File ##\r\n\r\n"},
        {QA_FACILITY_WATER, ""},
    };
    for (const auto& [nKind, header] : kinds) {
        // Each kind gets its own map, as a run saves its circles into the file it has checked.
        const std::string map = Path("kind" + std::to_string(nKind) + ".kvs");
        ASSERT_TRUE(WriteSeedFile(FaultySheet(), map));
        // Without this, the rows of the earlier kinds would be checked again under the new one.
        m_commands.RemoveAll();
        AddRow(map);
        m_engine.SetUp(nKind, &m_commands, &m_index, &m_classes, 0);
        m_engine.Run();
        // The sheet holds the entities 0 to 2, so the two circles get the ids 3 and 4. The text
        // ends right after the total, with no line break.
        EXPECT_EQ(ReadFile(Path("kind" + std::to_string(nKind) + ".err")),
                  header + "     Error Type         CircleID EntityID(Layer)        x           y           z\r\n"
                           "------------------------------------------------------------------------------------\r\n"
                           "USELES ENTITY                  3        1(POINT)    30.0000 40.0000 0.0000\r\n"
                           "LAYER MISS                     4        2(UNLISTED)    50.0000 60.0000 0.0000\r\n"
                           "------------------------------------------------------------------------------------\r\n"
                           "TOTAL       2 Found Error")
            << "kind " << nKind;
    }

    // A kind without a check run finds nothing: no file, the map as it was.
    const std::string map = Path("kind9.kvs");
    ASSERT_TRUE(WriteSeedFile(FaultySheet(), map));
    const std::string before = ReadFile(map);
    m_commands.RemoveAll();
    AddRow(map);
    // The number 9 is not among the kinds above. Run still goes through the row without an error
    // message, but nothing is found, and so nothing is written.
    m_engine.SetUp(9, &m_commands, &m_index, &m_classes, 0);
    m_engine.Run();
    EXPECT_FALSE(std::filesystem::exists(Path("kind9.err")));
    EXPECT_EQ(ReadFile(map), before);
    EXPECT_TRUE(m_frame.Errors().empty());
}

TEST_F(QAMainRun, SavedMapKeepsItsReferenceListAndGetsErrorCircles)
{
    // One entry is shown and one is not, and one name is not ASCII, so a save that lost the flag
    // or garbled the name would be noticed. Neither path is a neighbour in the command row.
    const std::vector<std::pair<std::string, std::uint8_t>> references = {{"d:\\maps\\east.kvs", 1},
                                                                          {"이웃 도엽.kvs", 0}};
    ASSERT_TRUE(WriteSeedFile(FaultySheet(), Path("sheet.kvs"), references));
    AddRow(Path("sheet.kvs"));
    m_engine.Run();
    EXPECT_EQ(ReferencesOf(Path("sheet.kvs")),
              (std::vector<std::pair<std::string, int>>{{"d:\\maps\\east.kvs", 1}, {"이웃 도엽.kvs", 0}}));

    // The marks are circles on the error layers, sized by their code.
    CMXMapFileSet reopened;
    // The map is opened again from disk, so the marks looked at below are the saved ones and not
    // those in the engine's memory.
    ASSERT_EQ(reopened.OpenSeedWithReferences(Path("sheet.kvs"), nullptr, true), MX_RESULT_SUCCESS);
    CMXVectorEngine* map = reopened.GetActive();
    ASSERT_NE(map->FindUserLayerByName("QA_Error"), nullptr);
    std::map<std::string, std::vector<double>> radii;
    for (const char* pszLayer : {"QAErr_UselessEntity", "QAErr_LayerMiss"}) {
        const CMXSystemLayer* layer = map->FindSystemLayerByName(pszLayer);
        ASSERT_NE(layer, nullptr) << pszLayer;
        for (const CMXEntity* mark : layer->m_mxEntityList) {
            // The type is checked before the cast in the next line, which would be invalid for any
            // other kind of entity.
            ASSERT_EQ(mark->GetType(), MX_ENTITY_CIRCLE);
            radii[pszLayer].push_back(static_cast<const CMXCircle*>(mark)->m_dRadius);
        }
    }
    EXPECT_EQ(radii,
              (std::map<std::string, std::vector<double>>{{"QAErr_UselessEntity", {4.0}}, {"QAErr_LayerMiss", {4.0}}}));

    // A second run does not take the marks of the first for map data.
    std::filesystem::remove(Path("sheet.err"));
    m_engine.Run();
    EXPECT_NE(ReadFile(Path("sheet.err")).find("TOTAL       2 Found Error"), std::string::npos);
}

TEST_F(QAMainRun, MarksOfEachCodeOnTheirOwnLayerAndRadius)
{
    // No file is needed here: the map goes straight into the engine's file set, where
    // CreateErrCircle draws the marks.
    auto* map = new CMXVectorEngine;
    m_engine.m_mapFileSet.Add(map);
    for (const short nCode :
         {QA_ERR_Z_VALUE_AMBIGUOUS, QA_ERR_PIPE_CON_MISS, QA_ERR_DIST_LABEL, QA_ERR_BUILD_RANGE_INTERSECTED})
        m_engine.AddErrorAt(nCode, nullptr, CMXVertex(nCode, nCode, 7));
    ASSERT_EQ(m_engine.CreateErrCircle(), 1);
    const std::vector<std::pair<const char*, double>> expected = {{"QAErr_ZValueAmbiguous", 2.0},
                                                                  {"QAErr_PipeConMiss", 2.0},
                                                                  {"QAErr_DistLableErr", 4.0},
                                                                  {"QAErr_BuildRangeIntersacted", 4.0}};
    for (const auto& [pszLayer, dRadius] : expected) {
        const CMXSystemLayer* layer = map->FindSystemLayerByName(pszLayer);
        ASSERT_NE(layer, nullptr) << pszLayer;
        // Exactly one circle per layer proves that the four codes do not share layers; it also
        // makes taking the first list element below valid.
        ASSERT_EQ(layer->m_mxEntityList.GetCount(), 1);
        const auto* circle = static_cast<const CMXCircle*>(*layer->m_mxEntityList.begin());
        ASSERT_EQ(circle->GetType(), MX_ENTITY_CIRCLE);
        EXPECT_EQ(circle->m_dRadius, dRadius) << pszLayer;
        EXPECT_EQ(circle->m_vtCentre.z, 0.0);
        EXPECT_TRUE(circle->IsByLayer());
    }
}

TEST_F(QAMainRun, SheetWithoutErrorsIsNeitherReportedNorSaved)
{
    ASSERT_TRUE(WriteSeedFile(CleanSheet(), Path("clean.kvs")));
    // An old error file is put in place to show that a run without errors neither overwrites nor
    // deletes it.
    WriteFile(Path("clean.err"), "an earlier run's file");
    const std::string before = ReadFile(Path("clean.kvs"));
    AddRow(Path("clean.kvs"));
    m_engine.Run();
    EXPECT_EQ(ReadFile(Path("clean.kvs")), before);
    EXPECT_EQ(ReadFile(Path("clean.err")), "an earlier run's file");
}

TEST_F(QAMainRun, RowsWhoseFilesCannotBeReadAreNamedInTheCommandWindow)
{
    ASSERT_TRUE(WriteSeedFile(FaultySheet(), Path("good.kvs")));
    // A copy cut inside its reference list: the list's count promises more than is there.
    ASSERT_TRUE(WriteSeedFile(FaultySheet(), Path("cut.kvs"), {{"far away neighbour.kvs", 1}}));
    const std::string whole = ReadFile(Path("cut.kvs"));
    // Finds where the reference list begins by reading the data set and asking for the offset. The
    // inner block ends the reader before the file is written again.
    std::size_t nDataSetPart = 0;
    {
        CMXRecordReader reader;
        CMXVectorEngine dataSet;
        ASSERT_EQ(reader.Open(Path("cut.kvs")), MX_RESULT_SUCCESS);
        ASSERT_EQ(dataSet.ReadSeed(reader), MX_RESULT_SUCCESS);
        nDataSetPart = reader.GetOffset();
    }
    // Keeps the data set, the 4 bytes of the count and 10 bytes more. The count still says 1, but
    // the 22 characters of the name cannot fit into those 10 bytes.
    WriteFile(Path("cut.kvs"), whole.substr(0, nDataSetPart + 4 + 10));
    const std::string cut = ReadFile(Path("cut.kvs"));
    WriteFile(Path("text.kvs"), "not a seed file");

    AddRow(Path("missing.kvs"));
    AddRow(Path("cut.kvs"));
    AddRow(Path("text.kvs"));
    // The target of this row is good, but its right-hand neighbour does not exist. The row is
    // refused, and the message names the neighbour's path, not the target's.
    AddRow(Path("good.kvs"), {"*", Path("gone.kvs"), "*", "*"});
    AddRow("  " + Path("good.kvs") + " ");
    m_engine.Run();

    // Rows are counted from 1 in the messages, and a refused row does not stop the ones after it:
    // four messages appear and the fifth row is still checked.
    EXPECT_EQ(m_frame.Errors(),
              (std::vector<std::string>{
                  "1번째 행을 검수하지 못했습니다: " + Path("missing.kvs") +
                      " 파일을 열 수 없습니다 (없거나 읽을 수 없거나 비어 있습니다).",
                  "2번째 행을 검수하지 못했습니다: " + Path("cut.kvs") + " 파일의 참조 파일 목록이 손상되었습니다.",
                  "3번째 행을 검수하지 못했습니다: " + Path("text.kvs") +
                      " 파일이 Seed 파일(.kvs)이 아니거나 손상되었습니다.",
                  "4번째 행을 검수하지 못했습니다: " + Path("gone.kvs") +
                      " 파일을 열 수 없습니다 (없거나 읽을 수 없거나 비어 있습니다).",
              }));
    EXPECT_EQ(ReadFile(Path("cut.kvs")), cut);
    EXPECT_FALSE(std::filesystem::exists(Path("cut.err")));
    // The last row, its path padded with blanks, was checked.
    EXPECT_NE(ReadFile(Path("good.err")).find("TOTAL       2 Found Error"), std::string::npos);
    EXPECT_TRUE(m_prompts.ShownTexts().empty());
}

TEST_F(QAMainRun, SheetsWithoutAnOutlineArePassedOverNamingTheirFile)
{
    ASSERT_TRUE(WriteSeedFile(FaultySheet(), Path("frameless.kvs")));
    ASSERT_TRUE(WriteSeedFile(FaultySheet(), Path("unindexed.kvs")));
    AddRow(Path("frameless.kvs"));
    AddRow(Path("unindexed.kvs"));
    // Only index 1 is in the table, so this row has no outline there. In the first run, which
    // looks for a drawn frame, the number makes no difference.
    m_commands.GetAt(1)->m_nIndex = 2;
    // From the frame drawn in the map: the first sheet has none.
    FillClasses(m_classes, {{"FRAME", QA_LM_Z}});
    // With the frame as the source both sheets fail, which gives the first two messages. The
    // second run, with the index table as the source, adds one for the second sheet.
    m_engine.SetUp(QA_FACILITY_UNDERGROUND, &m_commands, &m_index, &m_classes, 1);
    m_engine.Run();
    // From the index table: the second sheet's number is not in it.
    m_engine.SetUp(QA_FACILITY_UNDERGROUND, &m_commands, &m_index, &m_classes, 0);
    m_engine.Run();
    // Each message ends with the path of its sheet, since the user could not tell otherwise which
    // row of a longer list was passed over.
    EXPECT_EQ(m_prompts.ShownTexts(),
              (std::vector<std::string>{
                  "현재 검수중인 파일에 도곽이 존재하지 않아 현재 파일의 검수를 수행할 수 없습니다.!\n" +
                      Path("frameless.kvs"),
                  "현재 검수중인 파일에 도곽이 존재하지 않아 현재 파일의 검수를 수행할 수 없습니다.!\n" +
                      Path("unindexed.kvs"),
                  "현재 검수중인 파일에 Index를 추출하는데 실패하였습니다.\r\n 도곽레이어에 도곽외 다른 개체가 "
                  "존재하는지 확인하여주십시요!\n" +
                      Path("unindexed.kvs")}));
    EXPECT_FALSE(std::filesystem::exists(Path("unindexed.err")));
    // The first sheet, found in the index table, was checked on the second run.
    EXPECT_TRUE(std::filesystem::exists(Path("frameless.err")));
}

TEST_F(QAMainRun, CancelStopsTheSheetUnderCheck)
{
    ASSERT_TRUE(WriteSeedFile(FaultySheet(), Path("first.kvs")));
    ASSERT_TRUE(WriteSeedFile(FaultySheet(), Path("second.kvs")));
    const std::string second = ReadFile(Path("second.kvs"));
    AddRow(Path("first.kvs"));
    AddRow(Path("second.kvs"));
    // The first sheet comes again as the third row, so that a row remains after the cancelled one
    // and Cancel has something left to stop.
    AddRow(Path("first.kvs"));
    // Run puts the file name and the row number in front of the stage, here row 2 of 3, so the
    // first row passes the same stage without being cancelled.
    CancelAtStage progress("second.kvs (2/3) - Q/A - Active File");
    m_engine.SetProgress(&progress);
    m_engine.Run();
    EXPECT_TRUE(m_engine.IsCancelled());
    EXPECT_TRUE(std::filesystem::exists(Path("first.err")));
    // The sheet was cancelled during its check, so it gets no error file, and its map must stay as
    // it was.
    EXPECT_FALSE(std::filesystem::exists(Path("second.err")));
    EXPECT_EQ(ReadFile(Path("second.kvs")), second);
    EXPECT_FALSE(progress.m_bShown);
    // The first sheet was checked once: its error file names no error of a second pass.
    EXPECT_NE(ReadFile(Path("first.err")).find("TOTAL       2 Found Error"), std::string::npos);
    // The progress object is local and dies before the fixture's engine, so the engine must not
    // keep a pointer to it.
    m_engine.SetProgress(nullptr);
}

TEST_F(QAMainRun, NewAddressRunUsesItsOwnTolerances)
{
    // Tolerances of another run that would flag the ends below as undershoots.
    MXAppSettings().QA5000Over_Tol = 50;
    MXAppSettings().QA5000Under_Tol = 50;
    const auto sheet = [] {
        // Four line ends: (50, 99.5) lies 0.5 from the top, (20, 98) lies 2 from it, (20, 50) lies
        // 20 from the left side, and (50, 50) lies exactly 50 from each side.
        auto* dataSet = new CMXVectorEngine;
        Sheet lines(*dataSet);
        lines.Line("LINE", {{50, 50, 0}, {50, 99.5, 0}}); // 0.5 short of the top side
        lines.Line("LINE", {{20, 50, 0}, {20, 98, 0}});   // 2 short
        return dataSet;
    };
    ASSERT_TRUE(WriteSeedFile(sheet(), Path("streets.kvs")));
    AddRow(Path("streets.kvs"));
    m_engine.SetUp(QA_FACILITY_5000, &m_commands, &m_index, &m_classes, 0);
    m_engine.Run();
    // With a tolerance of 50, three ends count as undershoots: those at 0.5, 2 and 20. The one at
    // exactly 50 does not.
    EXPECT_NE(ReadFile(Path("streets.err")).find("TOTAL       3 Found Error"), std::string::npos);

    // The first run saved its circles into the map, so the sheet is written anew to give the
    // second run the same input.
    ASSERT_TRUE(WriteSeedFile(sheet(), Path("streets.kvs")));
    m_engine.SetUp(QA_FACILITY_NEW_ADDRESS, &m_commands, &m_index, &m_classes, 0);
    m_engine.Run();
    // The engine holds its own constants although the settings still say 50. They catch the end
    // 0.5 short and let the one 2 short pass, hence a total of 1.
    EXPECT_EQ(m_engine.m_dOverTol, CQAMain::kNewAddressOverTol);
    EXPECT_EQ(m_engine.m_dUnderTol, CQAMain::kNewAddressUnderTol);
    const std::string report = ReadFile(Path("streets.err"));
    EXPECT_NE(report.find("UNDER SHOOT                  "), std::string::npos);
    EXPECT_NE(report.find("TOTAL       1 Found Error"), std::string::npos) << report;
}

TEST(QAMainWalk, LayersEachRunWalksAndWhatItAsksOfThem)
{
    struct Case
    {
        short nKind;
        std::vector<Found> expected;
    };
    // What the 1/1,000 and new address runs report: the point on the skipped layer and the circle
    // on the class # layer, but nothing for the open contour.
    const std::vector<Found> common = {{11, 5, 5}, {11, 10, 10}};
    const std::vector<Case> cases = {
        {QA_FACILITY_UNDERGROUND, {{11, 5, 5}, {11, 10, 10}, {4, 20, 20}, {4, 30, 30}}},
        {QA_FACILITY_5000, {{11, 5, 5}, {11, 10, 10}, {5, 20, 20}, {5, 30, 30}}},
        {QA_FACILITY_1000, common},
        {QA_FACILITY_NEW_ADDRESS, common},
        {QA_FACILITY_ELECTRONIC, {{31, 40, 40}, {31, 50, 40}, {4, 20, 20}, {4, 30, 30}}},
        {QA_FACILITY_VISUAL, {{11, 5, 5}, {11, 10, 10}, {5, 20, 20}, {5, 30, 30}}},
        {QA_FACILITY_WATER, {{11, 10, 10}, {4, 20, 20}, {4, 30, 30}}},
    };
    for (const Case& c : cases) {
        Engine e(c.nKind);
        CQAGraphicList skip;
        FillClasses(skip, {{"SKIPPED", 3}});
        FillClasses(e.m_classes,
                    {{"FRAME", QA_LM_Z}, {"SKIPPED", QA_LM_K}, {"HASH", QA_LM_HASH}, {"CONTOUR", QA_LM_D}});
        e.m_engine.SetSkipLayerTable(&skip);
        // The frame layer is never walked, whatever it holds; the skip layers only by
        // the electronic and water runs; circles of class # are data in the electronic
        // run; open contours are errors at 1/5,000 and in the visual run.
        e.m_sheet.Point("FRAME", {1, 1, 0});
        e.m_sheet.Point("SKIPPED", {5, 5, 0});
        e.m_sheet.Circle("HASH", {10, 10, 0}, 2);
        e.m_sheet.Line("HASH", {{40, 40, 0}, {50, 40, 0}});
        // The ends differ and lie well inside the sheet, so nothing closes or continues this
        // contour. Both have the same height, so the only thing to report is that it is open.
        e.m_sheet.Line("CONTOUR", {{20, 20, 125}, {30, 30, 125}});
        CScriptedProgress progress;
        e.m_engine.SetProgress(&progress);
        // Calls the check directly on the sheet in memory, so no seed file is read or written, and
        // the status carries no file name or row number.
        e.m_engine.RunCheck();
        EXPECT_EQ(e.Errors(), c.expected) << "kind " << c.nKind;
        EXPECT_EQ(progress.m_arrStatus.front(), "Q/A - Active File");
        // The progress object is declared after the engine and is destroyed first, so it is
        // detached before the loop body ends.
        e.m_engine.SetProgress(nullptr);
    }
}
