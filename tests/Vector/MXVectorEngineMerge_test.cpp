#include "../TempFolderTest.h"
#include "Database/MXDBEngine.h"
#include "Database/MXOdbcStore.h"
#include "EngineTestSupport.h"
#include "Platform/FrameServices.h"
#include "Platform/Prompt.h"
#include "SeedFileTestSupport.h"
#include "Vector/Data/MXLineStyleElement.h"
#include "Vector/Data/MXRecordReader.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXSymbolEntity.h"
#include "Vector/Data/MXText.h"
#include "Vector/Engine/MXMergeProgress.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

CMXTextStyle* AddStyle(CMXVectorEngine& dataSet, const char* pszFont, double dSize)
{
    auto* style = new CMXTextStyle;
    style->SetFontName(pszFont);
    style->SetStyleName(pszFont);
    style->m_dHeight = dSize;
    style->m_dWidth = dSize;
    dataSet.AddTextStyle(style);
    return style;
}

CMXText* MakeText(short nLayerId, short nStyleId, const char* pszText)
{
    auto* text = new CMXText;
    text->m_nLayerId = nLayerId;
    text->m_nTextStyleId = nStyleId;
    text->m_vtInsertion = CMXVertex(1, 1, 0);
    text->SetText(pszText);
    return text;
}

CMXSymbolEntity* MakePlacedSymbol(short nLayerId, short nSymbolId)
{
    auto* placed = new CMXSymbolEntity;
    placed->m_nLayerId = nLayerId;
    placed->m_nSymbolId = nSymbolId;
    return placed;
}

CMXSymbol* AddSymbol(CMXVectorEngine& dataSet, const char* pszName)
{
    auto* symbol = new CMXSymbol;
    symbol->SetName(pszName);
    dataSet.AddSymbol(symbol);
    return symbol;
}

std::string ValueOf(CMXDBEngine& engine, const std::string& table, int nId, const std::string& field)
{
    std::int16_t nFound = 0;
    const std::string value = engine.GetValueByName(nFound, table, nId, field);
    return nFound ? value : std::string("<none>");
}

class VectorEngineMerge : public CTempFolderTest
{
protected:
    VectorEngineMerge() : CTempFolderTest("kartovia_merge_") {}

    void SetUp() override
    {
        CTempFolderTest::SetUp();
        // The import log is written in the current folder.
        m_previousFolder = fs::current_path();
        fs::current_path(m_dir);
        MakeTarget();
    }
    void TearDown() override
    {
        m_target.reset();
        m_engine.Close();
        fs::current_path(m_previousFolder);
        CTempFolderTest::TearDown();
    }

    // The data set merged into: group B holds "road", one text style ("Gulim" 2), the
    // symbol TREE, one point with its row in table B.
    void MakeTarget()
    {
        m_target = std::make_unique<CMXVectorEngine>();
        m_target->m_pszFilePath = (m_dir / "target.kvs").string();
        CMXUserLayer* group = AddGroup(*m_target, "B");
        m_nTargetRoad = AddLayer(*m_target, *group, "road")->m_nLayerId;
        AddStyle(*m_target, "Gulim", 2.0);
        AddSymbol(*m_target, "spare");
        m_nTargetTree = AddSymbol(*m_target, "TREE")->m_nSymbolId;
        m_target->AddEntity(MakePoint(m_nTargetRoad, 100, 100));
        const std::string store = (m_dir / "target.mdb").string();
        ASSERT_TRUE(CMXOdbcStore::CreateEmptyStore(store));
        m_engine.m_nKind = MX_DBKIND_ACCESS;
        ASSERT_EQ(m_engine.Open(store, MX_DRIVER_ACCESS, false), 1);
        ASSERT_EQ(m_engine.CreateTable("B", {"ID", "KIND"}, {"long", "string"}), 1);
        ASSERT_EQ(m_engine.InsertRecord("B", 0, {"", "own"}), 1);
        m_target->SetDescription((store + ";" + MX_DRIVER_ACCESS).c_str());
    }

    // The merged file: group A holds "road" (which the target has in B), group C holds
    // "river". Styles: "Dotum" 3 (new) and "Gulim" 2 (the target's); symbols Well (new,
    // with a text of the Gulim style inside) and Tree (the target's TREE); a user line
    // style placing Well. Rows in tables A (NAME) and C (DEPTH).
    fs::path MakeSeedSource()
    {
        CMXVectorEngine source;
        CMXUserLayer* a = AddGroup(source, "A");
        CMXUserLayer* c = AddGroup(source, "C");
        const short nRoad = AddLayer(source, *a, "road")->m_nLayerId;
        const short nRiver = AddLayer(source, *c, "river")->m_nLayerId;
        AddStyle(source, "Dotum", 3.0);
        const short nGulim = AddStyle(source, "Gulim", 2.0)->m_nTextStyleId;
        CMXSymbol* well = AddSymbol(source, "Well");
        well->AddEntity(MakeText(0, nGulim, "w"));
        const short nTree = AddSymbol(source, "Tree")->m_nSymbolId;
        auto* style = new CMXUserLineStyle;
        style->SetName("wells");
        auto* element = new CMXLineStyleSymbol;
        element->m_nSymbolId = well->m_nSymbolId;
        style->AddElement(element);
        source.AddUserLineStyle(style);
        source.AddEntity(MakePoint(nRoad, 10, 20));        // id 0
        source.AddEntity(MakeText(nRoad, nGulim, "name")); // id 1
        source.AddEntity(MakePlacedSymbol(nRiver, nTree)); // id 2
        EXPECT_TRUE(WriteSeedFileAt(source, (m_dir / "source.kvs").string()));
        CMXOdbcStore rows;
        EXPECT_TRUE(CMXOdbcStore::CreateEmptyStore((m_dir / "source.mdb").string()));
        EXPECT_EQ(rows.Open((m_dir / "source.mdb").string()), 1);
        EXPECT_EQ(rows.CreateTable("A", {"ID", "NAME"}, {"long", "string"}), 1);
        EXPECT_EQ(rows.InsertRecord("A", 0, {"", "first"}), 1);
        EXPECT_EQ(rows.InsertRecord("A", 1, {"", "second"}), 1);
        EXPECT_EQ(rows.CreateTable("C", {"ID", "DEPTH"}, {"long", "double"}), 1);
        EXPECT_EQ(rows.InsertRecord("C", 2, {"", "4.5"}), 1);
        return m_dir / "source.kvs";
    }

    // The target anew, with a new store.
    void RemakeTarget()
    {
        m_target.reset();
        m_engine.Close();
        fs::remove(m_dir / "target.mdb");
        fs::remove(m_dir / "ImportLog.txt");
        MakeTarget();
    }
    // The target's seed-file bytes and its store's rows of every table: equal when the
    // two data sets and stores hold the same.
    std::string Contents()
    {
        const std::string path = (m_dir / "contents.kvs").string();
        EXPECT_TRUE(WriteSeedFileAt(*m_target, path));
        std::string contents = ReadFile(path);
        const auto tables = m_engine.GetTableNames();
        for (const std::string& table : tables ? *tables : MXStringArray()) {
            contents += "\n" + table + ":";
            for (int nId = 0; nId < 10; ++nId)
                for (const char* field : {"KIND", "NAME", "DEPTH"})
                    contents += " " + ValueOf(m_engine, table, nId, field);
        }
        return contents;
    }

    fs::path m_previousFolder;
    std::unique_ptr<CMXVectorEngine> m_target;
    CMXDBEngine m_engine;
    CMXScriptedPrompts m_prompts;
    short m_nTargetRoad = 0;
    short m_nTargetTree = 0;
};

TEST_F(VectorEngineMerge, SeedFileBringsLayersStylesSymbolsEntitiesAndRows)
{
    const fs::path file = MakeSeedSource();
    ASSERT_EQ(m_target->MergeSeedFile(file.string(), &m_engine), MX_RESULT_SUCCESS);

    // Layers by name: road stays in B (logged), C and river are made.
    ASSERT_NE(m_target->FindUserLayerByName("A"), nullptr);
    const CMXSystemLayer* river = m_target->FindSystemLayerByName("river");
    ASSERT_NE(river, nullptr);
    EXPECT_EQ(m_target->FindUserLayerById(river->m_nUserLayerId)->m_pszName, "C");
    EXPECT_EQ(ReadFile((m_dir / "ImportLog.txt").string()), "road : B --> A\n");

    // Styles and symbols: only what had no match is added, numbers translated inside.
    EXPECT_EQ(m_target->m_mxTextStyleList.GetCount(), 2);
    const short nGulim = m_target->FindTextStyleByFont("Gulim", 2.0, 2.0)->m_nTextStyleId;
    std::string wellName = "Well";
    const CMXSymbol* well = m_target->FindSymbolByName(wellName);
    ASSERT_NE(well, nullptr);
    EXPECT_EQ(m_target->m_mxSymbolList.GetCount(), 3);
    ASSERT_EQ(well->m_mxEntityList.GetCount(), 1);
    EXPECT_EQ(static_cast<const CMXText*>(well->m_mxEntityList.GetAt(0))->m_nTextStyleId, nGulim);
    std::string styleName = "wells";
    const CMXUserLineStyle* wells = m_target->FindUserLineStyleByName(styleName);
    ASSERT_NE(wells, nullptr);
    EXPECT_EQ(static_cast<const CMXLineStyleSymbol*>(wells->m_mxElementList.GetAt(0))->m_nSymbolId, well->m_nSymbolId);

    // Entities with new ids in the layers of their names, rows under the new ids.
    EXPECT_EQ(m_target->GetEntityCount(), 4);
    const CMXEntity* point = m_target->FindEntityById(1);
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->m_nLayerId, m_nTargetRoad);
    EXPECT_EQ(static_cast<const CMXText*>(m_target->FindEntityById(2))->m_nTextStyleId, nGulim);
    const auto* placed = static_cast<const CMXSymbolEntity*>(m_target->FindEntityById(3));
    EXPECT_EQ(placed->m_nSymbolId, m_nTargetTree);
    EXPECT_EQ(placed->m_nLayerId, river->m_nLayerId);
    EXPECT_EQ(ValueOf(m_engine, "A", 1, "NAME"), "first");
    EXPECT_EQ(ValueOf(m_engine, "A", 2, "NAME"), "second");
    EXPECT_EQ(ValueOf(m_engine, "C", 3, "DEPTH").substr(0, 3), "4.5");
    EXPECT_EQ(ValueOf(m_engine, "B", 0, "KIND"), "own");
    EXPECT_TRUE(m_prompts.Shown().empty());

    // A second merge adds the entities again, nothing else.
    ASSERT_EQ(m_target->MergeSeedFile(file.string(), &m_engine), MX_RESULT_SUCCESS);
    EXPECT_EQ(m_target->GetEntityCount(), 7);
    EXPECT_EQ(m_target->m_mxTextStyleList.GetCount(), 2);
    EXPECT_EQ(m_target->m_mxSymbolList.GetCount(), 3);
    EXPECT_EQ(m_target->m_mxUserLineStyleList.GetCount(), 1);
    EXPECT_EQ(m_target->m_mxUserLayerList.GetCount(), 3);
    EXPECT_EQ(ValueOf(m_engine, "A", 4, "NAME"), "first");
    EXPECT_EQ(ReadFile((m_dir / "ImportLog.txt").string()), "road : B --> A\nroad : B --> A\n");
}

TEST_F(VectorEngineMerge, EmptyTargetTakesTheExtentOfTheFile)
{
    const fs::path file = MakeSeedSource();
    CMXVectorEngine empty;
    CMXUserLayer* group = AddGroup(empty, "B");
    AddLayer(empty, *group, "road");
    empty.m_mxMBR = CMXMBR(-1000, -1000, 1000, 1000);
    ASSERT_EQ(empty.MergeSeedFile(file.string(), nullptr), MX_RESULT_SUCCESS);
    EXPECT_EQ(empty.GetEntityCount(), 3);
    EXPECT_GT(empty.m_mxMBR.m_vtMin.x, -1000);
    EXPECT_LT(empty.m_mxMBR.m_vtMax.x, 1000);
}

TEST_F(VectorEngineMerge, ZrmFileBringsItsZraRows)
{
    const std::string header =
        "<LAYER_START>\n$LAYER_ID\n1\n$END\n$LAYER_NAME\n\"A\"\n$END\n<HEADER>\n$VERSION\n1\n$END\n";
    WriteFile((m_dir / "source.zrm").string(),
              header + "$GEOMETRIC_METADATA\nMASK(POINT)\nDIM(2)\nBOUND(0.0, 0.0, 10.0, 10.0)\n$END\n<END>\n<DATA>\n"
                       "$RECORD 7\nPOINT\n1 2\n$RECORD 8\nPOINT\n3 4\n<END>\n");
    WriteFile((m_dir / "source.zra").string(), header + "$ASPATIAL_FIELD_DEF\nATTRIB(\"ID\",NUMERIC, 9, 0, TRUE)\n"
                                                        "ATTRIB(\"NAME\",STRING, 256, 0, TRUE)\n$END\n<END>\n<DATA>\n"
                                                        "$RECORD 7\n7, \"seven\"\n$RECORD 8\n8, \"eight\"\n<END>\n");
    ASSERT_EQ(m_target->MergeZrmFile((m_dir / "source.zrm").string(), &m_engine), MX_RESULT_SUCCESS)
        << (m_prompts.ShownTexts().empty() ? "" : m_prompts.ShownTexts().front());
    EXPECT_EQ(m_target->GetEntityCount(), 3);
    ASSERT_NE(m_target->FindUserLayerByName("A"), nullptr);
    EXPECT_EQ(ValueOf(m_engine, "A", 1, "NAME"), "seven");
    EXPECT_EQ(ValueOf(m_engine, "A", 2, "NAME"), "eight");
}

// The merge window follows a ZRM map's reading: its line names the file whole, with its
// extension (a map and its attribute file share a name), and its bar, the reading's share
// of the merge's, never goes back, though the reader sets its own back to 0 once done.
TEST_F(VectorEngineMerge, ZrmReadingNamesItsFileWholeAndItsBarNeverGoesBack)
{
    std::string map = "<LAYER_START>\n$LAYER_ID\n1\n$END\n$LAYER_NAME\n\"A\"\n$END\n<HEADER>\n$VERSION\n1\n$END\n"
                      "$GEOMETRIC_METADATA\nMASK(POINT)\nDIM(2)\nBOUND(0.0, 0.0, 100.0, 100.0)\n$END\n<END>\n<DATA>\n";
    for (int i = 1; i <= 200; ++i)
        map += "$RECORD " + std::to_string(i) + "\nPOINT\n" + std::to_string(i % 100) + " 2\n";
    const std::string path = (m_dir / "source.zrm").string();
    WriteFile(path, map + "<END>\n<LAYER_END>\n");
    CMXMergeProgress progress;
    std::vector<std::string> statuses;
    std::vector<int> percents;
    progress.m_fnChanged = [&percents](const std::string&, int nPercent) { percents.push_back(nPercent); };
    CMXWorkerFrameServices services([&statuses](const std::string& text) { statuses.push_back(text); },
                                    [&progress](int nPercent) { progress.SetReadingPercent(nPercent); });
    {
        const CMXThreadFrameServicesScope frame(services);
        ASSERT_EQ(m_target->MergeByReader([&] { return m_target->MergeZrmFile(path, nullptr); }, progress),
                  MX_RESULT_SUCCESS);
    }
    EXPECT_NE(std::find(statuses.begin(), statuses.end(), path + " 파일을 읽어옵니다."), statuses.end());
    EXPECT_GT(std::count_if(percents.begin(), percents.end(), [](int n) { return n > 0; }), 0);
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_EQ(m_target->GetEntityCount(), 201);
}

TEST_F(VectorEngineMerge, FailedMergeLeavesTargetAndStoreAsTheyWere)
{
    const fs::path file = MakeSeedSource();
    const struct
    {
        const char* name;
        std::function<std::string()> prepare;
    } cases[] = {
        {"own file", [this] { return m_target->m_pszFilePath; }},
        {"own file, other case", [this] { return (m_dir / "TARGET.KVS").string(); }},
        {"damaged seed file",
         [this] {
             WriteFile((m_dir / "bad.kvs").string(), ReadFile((m_dir / "source.kvs").string()).substr(0, 60));
             return (m_dir / "bad.kvs").string();
         }},
        {"a field of the file's store without a type",
         [&file] {
             CMXOdbcStore rows;
             EXPECT_EQ(rows.Open((file.parent_path() / "source.mdb").string()), 1);
             EXPECT_EQ(rows.ExecuteSQL("CREATE TABLE \"Z\" (ID INTEGER, ODD BLOB)"), 1);
             return file.string();
         }},
        {"unreadable zrm",
         [this] {
             WriteFile((m_dir / "bad.zrm").string(), "garbage");
             return (m_dir / "bad.zrm").string();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = c.prepare();
        const bool bZrm = path.size() > 4 && path.substr(path.size() - 4) == ".zrm";
        const int nResult = bZrm ? m_target->MergeZrmFile(path, &m_engine) : m_target->MergeSeedFile(path, &m_engine);
        EXPECT_EQ(nResult, MX_RESULT_FAILURE);
        EXPECT_EQ(m_target->GetEntityCount(), 1);
        EXPECT_EQ(m_target->m_mxUserLayerList.GetCount(), 1);
        EXPECT_EQ(m_target->m_mxSymbolList.GetCount(), 2);
        EXPECT_EQ(m_target->m_mxTextStyleList.GetCount(), 1);
        const auto tables = m_engine.GetTableNames();
        ASSERT_NE(tables, nullptr);
        EXPECT_EQ(*tables, MXStringArray{"B"});
    }
    EXPECT_FALSE(fs::exists(m_dir / "ImportLog.txt"));
    EXPECT_EQ(m_prompts.ShownTexts().back(), "Z 테이블 또는 ODD 필드가 존재하지 않습니다.");
}

TEST_F(VectorEngineMerge, MergeWithProgressReportsItsPhasesAndMakesTheSameMap)
{
    const fs::path file = MakeSeedSource();
    ASSERT_EQ(m_target->MergeSeedFile(file.string(), &m_engine), MX_RESULT_SUCCESS);
    const std::string plain = Contents();
    const std::string plainLog = ReadFile((m_dir / "ImportLog.txt").string());

    RemakeTarget();
    CMXMergeProgress progress;
    std::vector<std::pair<std::string, int>> reports;
    progress.m_fnChanged = [&reports](const std::string& status, int nPercent) {
        if (reports.empty() || reports.back() != std::pair(status, nPercent))
            reports.emplace_back(status, nPercent);
    };
    ASSERT_EQ(m_target->MergeSeedFileWithProgress(file.string(), progress, &m_engine), MX_RESULT_SUCCESS);
    EXPECT_EQ(Contents(), plain);
    EXPECT_EQ(ReadFile((m_dir / "ImportLog.txt").string()), plainLog);
    // The reading takes the first half, by the bytes read. The file's 2 symbols, 2 text
    // styles and 1 user line style weigh one each, its 2 layer groups one and one for each
    // of their entities (2 and 1): each item starts at the share of those done before it.
    const std::vector<std::pair<std::string, int>> expected = {
        {"파일을 읽고 있습니다.", 0},
        {"파일을 읽고 있습니다.", 50},
        {"DB를 읽고 있습니다.", 50},
        {"Symbol을 읽고 있습니다.", 50},
        {"Symbol을 읽고 있습니다.", 55},
        {"Style을 읽고 있습니다.", 55},
        {"Style을 읽고 있습니다.", 60},
        {"Style을 읽고 있습니다.", 65},
        {"User Line Style을 읽고 있습니다.", 65},
        {"User Line Style을 읽고 있습니다.", 70},
        {"레이어 그룹을 읽고 있습니다.", 70},
        {"레이어 그룹을 읽고 있습니다.", 75},
        {"레이어 그룹을 읽고 있습니다.", 90},
        {"레이어 그룹을 읽고 있습니다.", 100},
    };
    EXPECT_EQ(reports, expected);
    EXPECT_TRUE(m_prompts.Shown().empty());
}

TEST_F(VectorEngineMerge, ReadingMovesThePercentageWithTheBytesRead)
{
    // A file of a few windows of the reader.
    {
        CMXVectorEngine big;
        const short nLayer = AddLayer(big, *AddGroup(big, "g"), "l")->m_nLayerId;
        for (int i = 0; i < 30000; ++i)
            big.AddEntity(MakePoint(nLayer, i % 100, i / 100));
        ASSERT_TRUE(WriteSeedFileAt(big, (m_dir / "big.kvs").string()));
    }
    CMXMergeProgress progress;
    CMXRecordReader reader;
    ASSERT_EQ(reader.Open((m_dir / "big.kvs").string()), MX_RESULT_SUCCESS);
    const std::uint64_t nSize = reader.GetSize();
    progress.StartReading(nSize);
    reader.CountBytesReadInto(progress.BytesReadCounter());
    // The percentage follows the bytes as the records are read, up to the reading's share.
    std::vector<int> seen{progress.GetPercent()};
    std::int32_t nValue = 0;
    while (reader.ReadInt32(nValue))
        if (progress.GetPercent() != seen.back())
            seen.push_back(progress.GetPercent());
    EXPECT_EQ(seen.front(), 0);
    EXPECT_EQ(seen.back(), CMXMergeProgress::kReadShare);
    EXPECT_GE(seen.size(), 4u);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(progress.BytesReadCounter()->load(), nSize);
    // Once the reading is over, the bar stays where the reading took it until the merge's
    // own percentage moves it on.
    progress.EndReading();
    EXPECT_EQ(progress.GetPercent(), CMXMergeProgress::kReadShare);
    progress.SetPercent(70);
    EXPECT_EQ(progress.GetPercent(), 70);

    // A reader's own bar is the reading's share of the merge's, and a reader that sets its
    // bar back to 0 once it is done does not take the merge's back.
    CMXMergeProgress readers;
    readers.SetPercent(0);
    std::vector<int> shown;
    for (int nReader : {0, 40, 100, 0}) {
        readers.SetReadingPercent(nReader);
        shown.push_back(readers.GetPercent());
    }
    EXPECT_EQ(shown, (std::vector<int>{0, 20, CMXMergeProgress::kReadShare, CMXMergeProgress::kReadShare}));

    // A merge of the file ends its reading at the reading's share, and then moves on
    // while the one group's entities are copied.
    CMXMergeProgress merge;
    std::vector<int> percents;
    merge.m_fnChanged = [&percents](const std::string&, int nPercent) { percents.push_back(nPercent); };
    ASSERT_EQ(m_target->MergeSeedFileWithProgress((m_dir / "big.kvs").string(), merge, nullptr), MX_RESULT_SUCCESS);
    EXPECT_NE(std::find(percents.begin(), percents.end(), CMXMergeProgress::kReadShare), percents.end());
    EXPECT_GE(std::count_if(percents.begin(), percents.end(),
                            [](int n) { return n > CMXMergeProgress::kReadShare && n < 100; }),
              10);
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_EQ(percents.back(), 100);
}

TEST_F(VectorEngineMerge, CancelledOrFailedMergeWithProgressLeavesTargetAndStoreAsTheyWere)
{
    const fs::path file = MakeSeedSource();
    const std::string before = Contents();
    // Cancel pressed when the merge reports this phase and percentage.
    const struct
    {
        const char* status;
        int nPercent;
    } cancels[] = {
        {"파일을 읽고 있습니다.", 0},
        {"DB를 읽고 있습니다.", 50},
        {"Symbol을 읽고 있습니다.", 55},
        {"Style을 읽고 있습니다.", 65},
        {"User Line Style을 읽고 있습니다.", 70},
        {"레이어 그룹을 읽고 있습니다.", 90},
    };
    for (const auto& c : cancels) {
        SCOPED_TRACE(std::string(c.status) + " " + std::to_string(c.nPercent));
        CMXMergeProgress progress;
        progress.m_fnChanged = [&](const std::string& status, int nPercent) {
            if (status == c.status && nPercent == c.nPercent)
                progress.Cancel();
        };
        EXPECT_EQ(m_target->MergeSeedFileWithProgress(file.string(), progress, &m_engine), MX_RESULT_FAILURE);
        EXPECT_TRUE(progress.IsCancelled());
        EXPECT_EQ(Contents(), before);
        // The next entity still gets the next id, as if no merge had started.
        EXPECT_EQ(m_target->m_nNextEntityId, 1u);
    }
    // Nor is the layer that group A's merge logged before the cancel left in the log.
    EXPECT_FALSE(fs::exists(m_dir / "ImportLog.txt"));
    // A table of the file's store that cannot be made here stops the merge after the
    // entities were copied: they are taken out again.
    CMXOdbcStore rows;
    ASSERT_EQ(rows.Open((m_dir / "source.mdb").string()), 1);
    ASSERT_EQ(rows.ExecuteSQL("CREATE TABLE \"Z\" (ID INTEGER, ODD BLOB)"), 1);
    rows.Close();
    CMXMergeProgress progress;
    EXPECT_EQ(m_target->MergeSeedFileWithProgress(file.string(), progress, &m_engine), MX_RESULT_FAILURE);
    EXPECT_EQ(Contents(), before);
    EXPECT_EQ(progress.GetFailure(), "Z 테이블 또는 ODD 필드가 존재하지 않습니다.");
    // Once cancelled nothing is left behind that a later merge would trip over.
    CMXMergeProgress again;
    ASSERT_EQ(m_target->MergeSeedFileWithProgress(file.string(), again, nullptr), MX_RESULT_SUCCESS);
    EXPECT_EQ(m_target->GetEntityCount(), 4);
}

TEST_F(VectorEngineMerge, CancelStopsTheReadingOfTheFileAndReachesTheMergeAfterItsLastItem)
{
    // A file of several parts of the reader's.
    {
        CMXVectorEngine big;
        const short nLayer = AddLayer(big, *AddGroup(big, "g"), "l")->m_nLayerId;
        for (int i = 0; i < 30000; ++i)
            big.AddEntity(MakePoint(nLayer, i % 100, i / 100));
        ASSERT_TRUE(WriteSeedFileAt(big, (m_dir / "big.kvs").string()));
    }
    const std::uint64_t nSize = fs::file_size(m_dir / "big.kvs");
    const std::string before = Contents();
    const std::uint32_t nNextId = m_target->m_nNextEntityId;
    // Cancel pressed while the file is read (after its first part), or once every item is
    // written and the merge would keep them.
    class CCancelAt : public IMXMergeWatch
    {
    public:
        CCancelAt(bool bWhileReading, CMXMergeProgress& progress) : m_bWhileReading(bWhileReading), m_progress(progress)
        {
            MXSetMergeWatch(this);
        }
        ~CCancelAt() override { MXSetMergeWatch(nullptr); }
        void OnReading() override
        {
            if (m_bWhileReading)
                m_progress.Cancel();
        }
        void OnFirstItemWritten() override { ++m_nWritten; }
        void OnItemsWritten() override
        {
            if (!m_bWhileReading)
                m_progress.Cancel();
        }
        int m_nWritten = 0;

    private:
        bool m_bWhileReading;
        CMXMergeProgress& m_progress;
    };
    for (const bool bWhileReading : {true, false}) {
        SCOPED_TRACE(bWhileReading ? "while reading" : "after the last item");
        CMXMergeProgress progress;
        CCancelAt watch(bWhileReading, progress);
        EXPECT_EQ(m_target->MergeSeedFileWithProgress((m_dir / "big.kvs").string(), progress, nullptr),
                  MX_RESULT_FAILURE);
        EXPECT_TRUE(progress.IsCancelled());
        EXPECT_EQ(Contents(), before);
        EXPECT_EQ(m_target->m_nNextEntityId, nNextId);
        EXPECT_TRUE(progress.GetHeldPrompts().empty());
        if (bWhileReading) {
            // The reading stopped at the part after the first: most of the file is unread.
            EXPECT_LT(progress.BytesReadCounter()->load(), nSize / 2);
            EXPECT_EQ(watch.m_nWritten, 0);
        } else {
            // The whole file (a few bytes are read twice).
            EXPECT_GE(progress.BytesReadCounter()->load(), nSize);
            EXPECT_EQ(watch.m_nWritten, 1);
        }
    }
}

TEST_F(VectorEngineMerge, FieldTypeTroubleOnTheMergingThreadIsHeldForTheWindowThread)
{
    const fs::path file = MakeSeedSource();
    const std::string before = Contents();
    CMXOdbcStore rows;
    ASSERT_EQ(rows.Open((m_dir / "source.mdb").string()), 1);
    ASSERT_EQ(rows.ExecuteSQL("CREATE TABLE \"Z\" (ID INTEGER, ODD BLOB)"), 1);
    rows.Close();
    // On a worker, as the map window runs it: the store's complaint reaches no message
    // box there, it comes back with the merge's own failure.
    CMXMergeProgress progress;
    int nResult = 0;
    std::thread worker([&] { nResult = m_target->MergeSeedFileWithProgress(file.string(), progress, &m_engine); });
    worker.join();
    EXPECT_EQ(nResult, MX_RESULT_FAILURE);
    EXPECT_TRUE(m_prompts.Shown().empty());
    const std::vector<MXPromptRequest> held = progress.GetHeldPrompts();
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0].text, "필드 타입 오류!!!");
    EXPECT_EQ(progress.GetFailure(), "Z 테이블 또는 ODD 필드가 존재하지 않습니다.");
    EXPECT_EQ(Contents(), before);
    EXPECT_FALSE(fs::exists(m_dir / "ImportLog.txt"));
    // The plain merge, on the window thread, shows both in that order.
    EXPECT_EQ(m_target->MergeSeedFile(file.string(), &m_engine), MX_RESULT_FAILURE);
    EXPECT_EQ(m_prompts.ShownTexts(),
              (std::vector<std::string>{"필드 타입 오류!!!", "Z 테이블 또는 ODD 필드가 존재하지 않습니다."}));
}

TEST_F(VectorEngineMerge, LayerPairAndStandardCodeOrder)
{
    CMXSystemLayer* first = m_target->AddLayerPair("12", 2, 3, 0xFF);
    CMXSystemLayer* second = m_target->AddLayerPair("12", 1, 1, 0xFF00);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->m_nUserLayerId, second->m_nUserLayerId);
    EXPECT_NE(first->m_nLayerId, second->m_nLayerId);
    EXPECT_TRUE(first->IsByLayer());
    EXPECT_EQ(first->m_nLineType, 2);
    EXPECT_EQ(m_target->FindUserLayerById(first->m_nUserLayerId)->m_crFillColor, 0xFFu);
    AddGroup(*m_target, "5");
    AddGroup(*m_target, "59");
    EXPECT_EQ(m_target->FindUserLayerByOrdinal(0)->m_pszName, "5");
    EXPECT_EQ(m_target->FindUserLayerByOrdinal(1)->m_pszName, "12");
    EXPECT_EQ(m_target->FindUserLayerByOrdinal(102)->m_pszName, "59");
    EXPECT_EQ(m_target->FindUserLayerByOrdinal(2), nullptr); // "98" does not exist
    EXPECT_EQ(m_target->FindUserLayerByOrdinal(103), nullptr);
    EXPECT_EQ(m_target->FindUserLayerByOrdinal(-1), nullptr);
}

// A ZRM map whose table has a DATE field merges like any other: the field is added to the
// target's table as a date and every row brings its date.
TEST_F(VectorEngineMerge, ZrmFileBringsItsDates)
{
    const std::string header =
        "<LAYER_START>\n$LAYER_ID\n1\n$END\n$LAYER_NAME\n\"B\"\n$END\n<HEADER>\n$VERSION\n1\n$END\n";
    WriteFile((m_dir / "source.zrm").string(),
              header + "$GEOMETRIC_METADATA\nMASK(POINT)\nDIM(2)\nBOUND(0.0, 0.0, 10.0, 10.0)\n$END\n<END>\n<DATA>\n"
                       "$RECORD 7\nPOINT\n1 2\n$RECORD 8\nPOINT\n3 4\n<END>\n");
    WriteFile((m_dir / "source.zra").string(),
              header + "$ASPATIAL_FIELD_DEF\nATTRIB(\"ID\",NUMERIC, 9, 0, TRUE)\nATTRIB(\"KIND\",STRING, 20, 0, TRUE)\n"
                       "ATTRIB(\"BUILT\",DATE, 8, 0, TRUE)\n$END\n<END>\n<DATA>\n"
                       "$RECORD 7\n7, \"seven\", \"20251216\"\n$RECORD 8\n8, \"eight\", \"\"\n<END>\n");
    ASSERT_EQ(m_target->MergeZrmFile((m_dir / "source.zrm").string(), &m_engine), MX_RESULT_SUCCESS)
        << (m_prompts.ShownTexts().empty() ? "" : m_prompts.ShownTexts().front());
    EXPECT_TRUE(m_prompts.ShownTexts().empty());
    EXPECT_EQ(m_engine.GetFieldType("B", "BUILT"), "date");
    EXPECT_EQ(ValueOf(m_engine, "B", 0, "KIND"), "own");
    EXPECT_EQ(ValueOf(m_engine, "B", 1, "KIND"), "seven");
    EXPECT_EQ(ValueOf(m_engine, "B", 1, "BUILT"), "2025-12-16");
    EXPECT_EQ(ValueOf(m_engine, "B", 2, "BUILT"), "");
}

} // namespace
