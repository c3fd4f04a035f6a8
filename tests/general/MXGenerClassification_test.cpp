// Classification into a new map file: by table and by selection (clipped parts too),
// with layers, re-bound symbols and texts, the default layer of a table run and the
// attribute rows under the new ids, each written file read back; a run that stops
// leaves an existing target as it was.
#include "../TempFolderTest.h"
#include "../Vector/EngineTestSupport.h"

#include "Database/MXDBEngine.h"
#include "Database/MXOdbcStore.h"
#include "FileIO/ZRM/MXImportExportZRM.h"
#include "FileIO/ZRM/Translator/ZrmAttributeTable.h"
#include "Platform/FrameServices.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXSymbolEntity.h"
#include "Vector/Data/MXText.h"
#include "Vector/Edit/MXSelect.h"
#include "Vector/Engine/MXFileLock.h"
#include "Vector/Engine/MXMapFileSet.h"
#include "general/MXGenerClassification.h"
#include "general/MXGenerTableDialogs.h"
#include "general/MXLayerRuleTable.h"

#include <algorithm>
#include <optional>

namespace {

// Answers the command's dialogs from fields that a test sets beforehand, and records what was
// asked. A field left unset or empty plays the user who cancels.
class ScriptedTables : public IMXGenerTableDialogs
{
public:
    bool AskRuleTable(short nMode, std::vector<std::string>& rows) override
    {
        // Recorded before the cancel check, so the asked mode is known even when no table is
        // given.
        m_nAskedMode = nMode;
        if (!m_rows)
            return false;
        rows = *m_rows;
        return true;
    }
    bool AskSavePath(const std::string&, const std::string& filter, std::string& path) override
    {
        // One entry per question, in order. The path argument is left as it was when the script
        // has no path.
        m_filters.push_back(filter);
        if (m_path.empty())
            return false;
        path = m_path;
        return true;
    }
    short AskClassifySelectType() override { return MX_CLASSIFY_CANCEL; }

    // Unset means cancelled, while a set but empty list would be a confirmed table without rows.
    // The rows are copied out, so one script serves several runs.
    std::optional<std::vector<std::string>> m_rows;
    std::string m_path;
    std::vector<std::string> m_filters;
    short m_nAskedMode = 0;
};

CMXLine* MakeLine(short nLayer, std::initializer_list<CMXVertex> vertices)
{
    auto* line = new CMXLine;
    line->m_nLayerId = nLayer;
    for (const CMXVertex& v : vertices)
        line->m_mxVertices.AddXYZ(v.x, v.y, v.z);
    // The box is computed once all vertices are in, since they are added straight to the vertex
    // list.
    line->UpdateMBR();
    return line;
}

// What a written map holds, read back: "layer/group:type@x" per entity, symbols by name.
struct MapContents
{
    // An entry is group, layer and type number, as in "Road/RoadA:2" for a line. The list of ids
    // runs parallel to it: ids[i] belongs to entities[i], and the tests use it to look up
    // attribute rows.
    std::vector<std::string> entities;
    std::vector<int> ids;
};

// One source map with two groups, Road (RoadA, RoadB) and Bldg (House), five entities on them and
// an attribute engine bound to the map. Tests script the tables, run the command and read the
// written file into a fresh engine, so that they judge the file and not the state in memory.
class GenerClassification : public CTempFolderTest
{
protected:
    GenerClassification() : CTempFolderTest("kartovia_classify_")
    {
        m_pSource = new CMXVectorEngine();
        m_sets.Add(m_pSource);
        CMXUserLayer* road = AddGroup(*m_pSource, "Road");
        m_pRoadA = AddLayer(*m_pSource, *road, "RoadA");
        m_pRoadA->m_crLineColor = 0x123456;
        m_pRoadA->m_nLineWidth = 3;
        m_pRoadB = AddLayer(*m_pSource, *road, "RoadB");
        CMXUserLayer* bldg = AddGroup(*m_pSource, "Bldg");
        m_pHouse = AddLayer(*m_pSource, *bldg, "House");

        // The name "tree" is there twice, so a symbol placed by id and one found again by name can
        // differ; the table test depends on that.
        for (const char* name : {"bush", "tree", "tree"}) {
            auto* symbol = new CMXSymbol;
            symbol->SetName(name);
            symbol->AddEntity(MakePoint(0, 0, 0));
            m_pSource->AddSymbol(symbol);
        }
        // Both styles share the font and differ in size, so only the size can lead a copied text
        // to the right one.
        for (double dHeight : {1.0, 2.5}) {
            auto* style = new CMXTextStyle;
            style->m_pszFontName = "굴림";
            style->m_pszStyleName = "s" + std::to_string(dHeight);
            style->m_dHeight = dHeight;
            style->m_dWidth = dHeight;
            m_pSource->AddTextStyle(style);
        }
        m_pPoint = MakePoint(m_pRoadA->m_nLayerId, 1, 1);
        m_pSource->AddEntity(m_pPoint);
        m_pLine = MakeLine(m_pRoadA->m_nLayerId, {{0, 0, 0}, {10, 0, 0}});
        m_pSource->AddEntity(m_pLine);
        m_pSource->AddEntity(MakePoint(m_pRoadB->m_nLayerId, 2, 2));
        auto* placed = new CMXSymbolEntity;
        placed->m_nLayerId = m_pHouse->m_nLayerId;
        placed->m_nSymbolId = 2; // the second "tree"
        placed->m_vtInsertion = CMXVertex(5, 5, 0);
        m_pSource->AddEntity(placed);
        m_pPlaced = placed;
        auto* text = new CMXText;
        text->m_nLayerId = m_pHouse->m_nLayerId;
        text->m_nTextStyleId = 1; // height 2.5
        text->m_vtInsertion = CMXVertex(6, 6, 0);
        text->SetText("집");
        text->ExtendMBRByInsertionPoint();
        m_pSource->AddEntity(text);
        m_pText = text;

        // The engine is set up by hand, without a file behind it. The data set id is what ties it
        // to the source map.
        m_engine.m_nKind = MX_DBKIND_ZRA;
        m_engine.m_nDataSetId = m_pSource->m_nDataSetId;
        m_engine.m_bOpen = 1;
        m_engines.Add(&m_engine);
        m_engine.CreateTable("Road", {"ID", "NAME"}, {"long", "string"});
        m_engine.CreateTable("Bldg", {"ID", "USE"}, {"long", "string"});
        // Rows are stored under the id of their entity, and the value for the ID column itself is
        // left empty. The RoadB point and the text get no row on purpose, so that a copy without
        // attributes is covered too.
        m_engine.InsertRecord("Road", m_pPoint->m_nId, {"", "국도"});
        m_engine.InsertRecord("Road", m_pLine->m_nId, {"", "지방도"});
        m_engine.InsertRecord("Bldg", m_pPlaced->m_nId, {"", "house"});

        m_command.Init(&m_sets, &m_engines);
        m_command.m_pTableDialogs = &m_tables;
    }

    std::string Path(const char* name) const { return (m_dir / name).string(); }

    // Reads the map back (ZRM with its attribute file; others without).
    MapContents ReadBack(const std::string& path, CMXVectorEngine& back, CMXDBEngine* engine)
    {
        MapContents contents;
        if (engine) {
            // A ZRM pair with its tables read into the engine.
            engine->m_nKind = MX_DBKIND_ZRA;
            CMXImportExportZRM reader;
            reader.m_pVectorEngine = &back;
            reader.m_pDBEngine = engine;
            EXPECT_TRUE(reader.ReadZrm(path));
        } else {
            EXPECT_EQ(back.OpenByExtension(path, nullptr), MX_RESULT_SUCCESS);
        }
        // Walks groups, layers and entities in the order the file gave them. The expected lists
        // and the indexes into ids rest on this order.
        for (const CMXUserLayer* group : back.m_mxUserLayerList)
            for (const CMXSystemLayer* layer : group->m_mxSystemLayerList)
                for (const CMXEntity* entity : layer->m_mxEntityList) {
                    contents.entities.push_back(group->m_pszName + "/" + layer->m_pszName + ":" +
                                                std::to_string(entity->GetType()));
                    contents.ids.push_back(entity->m_nId);
                }
        return contents;
    }

    CMXMapFileSet m_sets;
    CMXVectorEngine* m_pSource = nullptr;
    CMXSystemLayer* m_pRoadA = nullptr;
    CMXSystemLayer* m_pRoadB = nullptr;
    CMXSystemLayer* m_pHouse = nullptr;
    CMXEntity* m_pPoint = nullptr;
    CMXEntity* m_pLine = nullptr;
    CMXEntity* m_pPlaced = nullptr;
    CMXEntity* m_pText = nullptr;
    CMXDBEngine m_engine;
    CMXDBEngineArray m_engines;
    ScriptedTables m_tables;
    CMXGenerClassification m_command;
    CMXScriptedPrompts m_prompts;
    CMXFrameServicesRecorder m_frame;
};

TEST_F(GenerClassification, TableRunCopiesGroupsAndLayersWithDefaultLayerRebindingAndRows)
{
    // A seed file keeps groups, symbols and styles as they are; its rows go to the store beside it.
    const std::string target = Path("out.kvs");
    // U names a group with all its layers and S names a single layer; case and surrounding blanks
    // do not matter. The last three rows have an unknown kind, a group that does not exist and no
    // separator. They add nothing, and neither the prompts nor the skipped count mention them.
    m_tables.m_rows = std::vector<std::string>{"road;u", "  House ; s ", "RoadA;S", "bogus;X", "Missing;U", "x"};
    m_tables.m_path = target;
    int nFinished = 0;
    m_command.m_fnFinished = [&nFinished](const CMXGenerClassification&) { ++nFinished; };
    EXPECT_EQ(m_command.RunByTable(), MX_TOOL_CHANGED);
    EXPECT_EQ(m_tables.m_nAskedMode, MX_RULE_TABLE_CF);
    // The result: the file and each of its layers holding entities, with both counts.
    EXPECT_EQ(nFinished, 1);
    EXPECT_EQ(m_command.m_strWrittenPath, target);
    std::vector<std::string> counts;
    for (const MXClassifyLayerCount& count : m_command.m_arrLayerCounts)
        counts.push_back(count.layer + "/" + count.group + " " + std::to_string(count.nSourceCount) + " " +
                         std::to_string(count.nWrittenCount));
    // RoadA holds 2 entities but 4 are written, because the group row and the layer row each copy
    // it. Both rows feed one count entry.
    EXPECT_EQ(counts, (std::vector<std::string>{"RoadA/Road 2 4", "RoadB/Road 1 1", "House/Bldg 2 2"}));
    EXPECT_EQ(m_tables.m_filters,
              (std::vector<std::string>{"ZRM Files(*.zrm)|*.zrm|DXF Files(*.dxf)|*.dxf|DGN Files(*.dgn)|*.dgn|"}));
    EXPECT_TRUE(m_prompts.Shown().empty());
    EXPECT_EQ(m_command.m_nSkipped, 0);

    CMXVectorEngine back;
    const MapContents contents = ReadBack(target, back, nullptr);
    // RoadA twice: once for its group's row, once for its own.
    EXPECT_EQ(contents.entities,
              (std::vector<std::string>{"Road/RoadA:1", "Road/RoadA:2", "Road/RoadA:1", "Road/RoadA:2", "Road/RoadB:1",
                                        "Bldg/House:4", "Bldg/House:5"}));
    // The default group with its layer "0" is added by a table run; the selection test checks that
    // it is absent there.
    ASSERT_NE(back.FindUserLayerByName("default"), nullptr);
    EXPECT_NE(back.FindSystemLayerByName("0"), nullptr);
    const CMXSystemLayer* roadA = back.FindSystemLayerByName("RoadA");
    ASSERT_NE(roadA, nullptr);
    EXPECT_EQ(roadA->m_crLineColor, 0x123456u);
    EXPECT_EQ(roadA->m_nLineWidth, 3);

    // The placed symbol names the first "tree", the text the style of its font and size.
    const CMXSystemLayer* house = back.FindSystemLayerByName("House");
    ASSERT_NE(house, nullptr);
    // House keeps its source order, the placed symbol first and the text second, which is what the
    // two casts rely on.
    auto it = house->m_mxEntityList.begin();
    const auto* placed = static_cast<const CMXSymbolEntity*>(*it++);
    const auto* text = static_cast<const CMXText*>(*it);
    // The source entity points at id 2, the second "tree". Symbols are matched by name and the
    // first match wins, hence 1.
    EXPECT_EQ(placed->m_nSymbolId, 1);
    ASSERT_NE(back.FindSymbolById(1), nullptr);
    EXPECT_EQ(back.FindSymbolById(1)->m_pszName, "tree");
    const CMXTextStyle* style = back.FindTextStyleById(text->m_nTextStyleId);
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->m_dHeight, 2.5);

    // Rows under the new ids, in the tables of the copied groups.
    CMXDBEngine store;
    ASSERT_EQ(store.Open(Path("out.mdb"), MX_DRIVER_ACCESS, false), 1);
    const auto row = [&](const char* table, int nId) {
        const auto values = store.GetRecordValues(table, nId, store.GetFieldCount(table));
        return values && values->size() >= 2 ? values->back() : std::string("<none>");
    };
    // Ids 0 and 1 are the first copies of RoadA's point and line, 2 and 3 the second copies, 4 the
    // RoadB point and 5 the symbol. The line's row is therefore expected twice, under two
    // different ids.
    EXPECT_EQ(row("Road", contents.ids[0]), "국도");
    EXPECT_EQ(row("Road", contents.ids[1]), "지방도");
    EXPECT_EQ(row("Road", contents.ids[3]), "지방도");
    EXPECT_EQ(row("Bldg", contents.ids[5]), "house");
    EXPECT_EQ(row("Road", contents.ids[4]), "<none>");
    store.Close();
    // No working folder is left beside the target (the hold on the written map aside).
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(m_dir))
        if (entry.path() != CMXFileLock::LockFileOf(Path("out.kvs")))
            files.push_back(entry.path().filename().string());
    // A directory iterator gives entries in no fixed order, so the names are sorted before they
    // are compared.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"out.kvs", "out.mdb"}));
}

TEST_F(GenerClassification, SelectionRunCopiesClippedPartsWithTheRowsOfTheirEntities)
{
    const std::string target = Path("sel.zrm");
    m_tables.m_path = target;
    CMXSelect select;
    select.m_nSelectState = MX_SELECT_DONE;
    // In this mode the command copies the selected parts held in the clip records and passes over
    // the list of whole entities.
    select.m_nFenceMode = CMXGenerClassification::kClipInside;
    auto* clip = new CMXClipRecord;
    clip->m_pEntity = m_pLine;
    CMXLine* part = MakeLine(m_pRoadA->m_nLayerId, {{2, 0, 0}, {4, 0, 0}});
    // The part shares the id of the line it was cut from, and the row expected in the written
    // table is the one stored under that id.
    part->m_nId = m_pLine->m_nId;
    clip->m_listSelectedPart.AddTail(part);
    select.m_listClip.Add(clip);
    select.m_listSelected.AddTail(m_pPoint); // not what Clip Inside copies

    EXPECT_EQ(m_command.Run(&select), MX_TOOL_CHANGED);
    // A selection run offers ZRM alone, where a table run also offers DXF and DGN.
    EXPECT_EQ(m_tables.m_filters, (std::vector<std::string>{"ZRM Files(*.zrm)|*.zrm||"}));
    CMXVectorEngine back;
    CMXDBEngine engine;
    const MapContents contents = ReadBack(target, back, &engine);
    // A ZRM pair names its layers in capitals.
    EXPECT_EQ(contents.entities, (std::vector<std::string>{"ROADA/ROADA:2"}));
    EXPECT_EQ(back.FindUserLayerByName("default"), nullptr);
    const auto* line = static_cast<const CMXLine*>(*back.FindSystemLayerByName("RoadA")->m_mxEntityList.begin());
    // The clipped part starts at x = 2; a 0 here would mean that the whole line had been copied.
    EXPECT_EQ(line->m_mxVertices.m_arrVertex[0].x, 2.0);
    const auto values = engine.GetRecordValues("ROAD", contents.ids[0], 2);
    ASSERT_TRUE(values && values->size() == 2);
    EXPECT_EQ(values->back(), "지방도");

    // Whole entities otherwise, in selection order; the state and count rules first.
    select.m_nFenceMode = 1;
    select.m_listSelected.RemoveAll();
    select.m_listSelected.AddTail(m_pText);
    select.m_listSelected.AddTail(m_pPoint);
    EXPECT_EQ(m_command.Run(&select), MX_TOOL_CHANGED);
    CMXVectorEngine again;
    // The text was selected first, so HOUSE comes before ROADA although the source map has them
    // the other way round. The file replaces the one from the clipped run.
    EXPECT_EQ(ReadBack(target, again, nullptr).entities, (std::vector<std::string>{"HOUSE/HOUSE:5", "ROADA/ROADA:1"}));
    select.m_nSelectState = MX_SELECT_PICKED;
    EXPECT_EQ(m_command.Run(&select), MX_TOOL_CHANGED);
    select.m_nSelectState = MX_SELECT_DONE;
    select.m_listSelected.RemoveAll();
    // An empty selection in the done state gives NONE, in contrast to the picked state just above.
    EXPECT_EQ(m_command.Run(&select), MX_TOOL_NONE);
}

TEST_F(GenerClassification, WithoutStoreAsksAndWritesGraphicsOnlyToEachFormat)
{
    CMXDBEngineArray none;
    // An engine array without entries stands for a map that has no attribute store, which makes
    // the command ask before it writes.
    m_command.Init(&m_sets, &none);
    m_tables.m_rows = std::vector<std::string>{"Road;U"};

    m_prompts.Push(MXPromptAnswer::No);
    m_tables.m_path = Path("no.zrm");
    EXPECT_EQ(m_command.RunByTable(), MX_TOOL_NONE);
    EXPECT_FALSE(std::filesystem::exists(Path("no.zrm")));

    for (const char* name : {"g.zrm", "g.dxf", "g.kvs"}) {
        SCOPED_TRACE(name);
        // The question comes up on each run, so each pass needs its own answer.
        m_prompts.Push(MXPromptAnswer::Yes);
        m_tables.m_path = Path(name);
        m_command.RunByTable();
        CMXVectorEngine back;
        // Three entities: the point and the line of RoadA and the point of RoadB. The layer lookup
        // that follows ignores case, so it also finds the capital name in the ZRM file.
        EXPECT_EQ(ReadBack(Path(name), back, nullptr).entities.size(), 3u);
        EXPECT_NE(back.FindSystemLayerByName("RoadB"), nullptr);
    }
    EXPECT_EQ(m_prompts.ShownTexts()[0], "DB가 존재하지 않습니다. Graphic만 저장하시겠습니까?");
}

TEST_F(GenerClassification, FailedRunsLeaveAnExistingTargetByteIdentical)
{
    const std::string target = Path("keep.zrm");
    WriteFile(target, "old map");
    // A ZRM map is a pair of files, so both halves must survive a run that stops.
    WriteFile(Path("keep.zra"), "old attributes");

    // A field without a type ends the table run before anything is saved: a store column
    // of a kind the attribute engine has no type for.
    CMXDBEngine store;
    store.m_nKind = MX_DBKIND_ACCESS;
    store.m_nDataSetId = m_pSource->m_nDataSetId;
    ASSERT_TRUE(CMXOdbcStore::CreateEmptyStore(Path("source.mdb")));
    ASSERT_EQ(store.Open(Path("source.mdb"), MX_DRIVER_ACCESS, false), 1);
    ASSERT_EQ(store.CreateTable("Road", {"ID", "NAME"}, {"long", "string"}), 1);
    ASSERT_EQ(store.ExecuteSQL("CREATE TABLE Bldg2 (ID INTEGER, WHEN_BUILT BLOB)"), 1);
    CMXDBEngineArray stores;
    stores.Add(&store);
    m_command.Init(&m_sets, &stores);
    // The group bears the name of the store's table, because that is how a group finds its
    // attributes. It needs a layer so that there is something to copy.
    CMXUserLayer* group = AddGroup(*m_pSource, "Bldg2");
    AddLayer(*m_pSource, *group, "Shed");
    // The first row is good and the second stops the run, so the failure comes when part of the
    // work has already been done. The target must still be untouched.
    m_tables.m_rows = std::vector<std::string>{"Road;U", "Bldg2;U"};
    m_tables.m_path = target;
    int nFinished = 0;
    m_command.m_fnFinished = [&nFinished](const CMXGenerClassification&) { ++nFinished; };
    EXPECT_EQ(m_command.RunByTable(), MX_TOOL_NONE);
    EXPECT_EQ(
        m_prompts.ShownTexts(),
        (std::vector<std::string>{"필드 타입 오류!!!", "Bldg2 테이블 또는 WHEN_BUILT 필드가 존재하지 않습니다."}));
    // Back to the fixture's engine before the local store is closed, so that the DGN run below
    // does not work on it. Removing source.mdb keeps the final file count to the targets.
    m_command.Init(&m_sets, &m_engines);
    store.Close();
    std::filesystem::remove(Path("source.mdb"));

    // A DGN target that cannot be written (no seed file here) is reported, never emptied.
    WriteFile(Path("keep.dgn"), "old drawing");
    m_prompts.Clear();
    m_tables.m_rows = std::vector<std::string>{"Road;U"};
    m_tables.m_path = Path("keep.dgn");
    m_command.RunByTable();
    // Only the last message is compared, as others may come before it.
    EXPECT_EQ(m_prompts.ShownTexts().back(), Path("keep.dgn") + " 파일을 저장할 수 없습니다.");

    // Nothing written, no result to show.
    EXPECT_EQ(nFinished, 0);
    EXPECT_TRUE(m_command.m_strWrittenPath.empty());
    EXPECT_TRUE(m_command.m_arrLayerCounts.empty());
    EXPECT_EQ(ReadFile(target), "old map");
    EXPECT_EQ(ReadFile(Path("keep.zra")), "old attributes");
    EXPECT_EQ(ReadFile(Path("keep.dgn")), "old drawing");
    int nFiles = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(m_dir))
        ++nFiles;
    // Exactly the two halves of the ZRM pair and the DGN file: neither run leaves a working file
    // behind.
    EXPECT_EQ(nFiles, 3);
}

// The rows of the copied entities keep every digit of a whole number of 10 to 18 digits
// and every date, in a ZRM map's tables and in a seed file's store, as each reads back.
TEST_F(GenerClassification, TableRunCopiesWideWholeNumbersAndDatesWhole)
{
    CMXUserLayer* parcel = AddGroup(*m_pSource, "Parcel");
    CMXSystemLayer* lot = AddLayer(*m_pSource, *parcel, "Lot");
    ASSERT_EQ(m_engine.CreateTable("Parcel", {"ID", "CODE", "DAY"}, {"long", "long", "date"}), 1);
    const std::string digits = "918273645546372819";
    std::vector<std::pair<std::string, std::string>> rows;
    // For n = 10 the row is 9182736455 with 2000-02-21, for n = 11 it is -91827364554 with
    // 2000-03-22. The shortest code is already too large for 32 bits, and from 16 digits on the
    // codes pass 2^53, where a double no longer holds every whole number. Days stay within 20 to
    // 28 and months within 01 to 09, so each date is valid.
    for (std::size_t n = 10; n <= 18; ++n) {
        CMXPoint* point = MakePoint(lot->m_nLayerId, static_cast<double>(n), 1);
        ASSERT_EQ(m_pSource->AddEntity(point), MX_RESULT_SUCCESS);
        const std::string code = (n % 2 ? "-" : "") + digits.substr(0, n);
        const std::string day = "2000-0" + std::to_string(n % 9 + 1) + "-2" + std::to_string(n % 9);
        ASSERT_EQ(m_engine.InsertRecord("Parcel", point->m_nId, {"", code, day}), 1);
        rows.emplace_back(code, day);
    }
    for (const char* name : {"wide.zrm", "wide.kvs"}) {
        SCOPED_TRACE(name);
        m_tables.m_rows = std::vector<std::string>{"Parcel;U"};
        m_tables.m_path = Path(name);
        ASSERT_EQ(m_command.RunByTable(), MX_TOOL_CHANGED);
        EXPECT_TRUE(m_prompts.Shown().empty());
        // The message after << is evaluated only when the check fails, so front() is not called on
        // an empty list.
        EXPECT_TRUE(m_frame.Errors().empty()) << m_frame.Errors().front();
        CMXVectorEngine back;
        CMXDBEngine zra;
        CMXDBEngine store;
        const bool bZrm = std::string(name) == "wide.zrm";
        const MapContents contents = ReadBack(Path(name), back, bZrm ? &zra : nullptr);
        if (!bZrm) {
            ASSERT_EQ(store.Open(Path("wide.mdb"), MX_DRIVER_ACCESS, false), 1);
        }
        // The same checks run on either source: the tables read with the ZRM pair, or the store
        // opened beside the seed file.
        CMXDBEngine& engine = bZrm ? zra : store;
        ASSERT_EQ(contents.ids.size(), rows.size());
        // The points were added to one layer in order of n, and the copy keeps that order, so
        // index i pairs a written id with its expected row.
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const auto values = engine.GetRecordValues(bZrm ? "PARCEL" : "Parcel", contents.ids[i], 3);
            ASSERT_TRUE(values && values->size() == 3u) << i;
            std::string code = (*values)[1];
            // Leading blanks are stripped because only the digits and the sign matter here. If the
            // value were all blanks, find_first_not_of would return npos and the whole string
            // would be erased, which then fails the comparison.
            code.erase(0, code.find_first_not_of(' '));
            EXPECT_EQ(code, rows[i].first) << i;
            EXPECT_EQ((*values)[2], rows[i].second) << i;
        }
        store.Close();
    }
}

} // namespace
