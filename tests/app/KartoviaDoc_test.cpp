/*
 * Opens, saves and undoes maps through the document class and checks the layers, entities,
 * messages and files that result. The fixture puts its own reader in place for "zrm"; it ignores
 * the file and builds a fixed sheet, so a test of that format needs only a file that exists.
 * Format handlers and settings are shared by the whole process, and a handler that captures a
 * test's variables has to be removed before these go. Each successful open replaces the document
 * of the frame, so document and data set are fetched again afterwards.
 */
#include "app/KartoviaDoc.h"

#include "Control/MXFileDialog.h"
#include "Database/MXDBEngine.h"
#include "DocumentTestSupport.h"
#include "Vector/Data/MXPriorityTable.h"
#include "Vector/Data/MXSymbol.h"
#include "Vector/Data/MXSymbolEntity.h"
#include "Vector/Engine/MXFormatHandlers.h"
#include "Vector/Engine/MXUndoManager.h"
#include "app/ChildFrame.h"

#include <QString>

namespace {

// The ZRM reader of these tests: group "sheet" with layers "C", "D" and "E" and one
// point on "C". It counts its calls.
class KartoviaDocTest : public DocumentTest
{
protected:
    KartoviaDocTest()
    {
        MXSetFormatHandler(MXFormatOperation::Read, "zrm",
                           [this](CMXVectorEngine& dataSet, CMXDBEngine*, const std::string&) {
                               // The count shows whether an open got as far as this reader. Seed
                               // files, new maps and refused files must leave it at 0.
                               ++m_nReads;
                               CMXUserLayer* group = AddGroup(dataSet, "sheet");
                               CMXSystemLayer* c = AddLayer(dataSet, *group, "C");
                               AddLayer(dataSet, *group, "D");
                               AddLayer(dataSet, *group, "E");
                               dataSet.AddEntity(MakePoint(c->m_nLayerId, 10, 20));
                               return static_cast<int>(MX_RESULT_SUCCESS);
                           });
    }
    // The installed reader holds a pointer to this fixture, so it is taken out before the members
    // are destroyed.
    ~KartoviaDocTest() override { MXSetFormatHandler(MXFormatOperation::Read, "zrm", nullptr); }

    // Opens the path as the frame's document in the open mode.
    bool Open(const std::string& path, int nOpenMode)
    {
        // Mode 2 reads the file; mode 1 makes a new map under that name from the seed file of the
        // settings.
        m_frame.m_nOpenMode = nOpenMode;
        return m_frame.OpenDocumentFile(path);
    }
    CMXVectorEngine* Active() const
    {
        return m_frame.GetOpenDocument() ? m_frame.GetOpenDocument()->GetActiveVectorEngine() : nullptr;
    }

    CMainFrame m_frame;
    int m_nReads = 0;
};

TEST_F(KartoviaDocTest, OpensByExtensionOrMakesTheNewMapFromTheSeed)
{
    ASSERT_TRUE(WriteSeedFile({MakeRoads(m_dir / "MAP.KVS", {{1, 2}})}));
    ASSERT_TRUE(WriteSeedFile({MakeRoads(m_dir / "seed.kvs", {{5, 5}})}));
    std::ofstream(Path("plain")) << "not a map";
    std::ofstream(Path("c.dxf")) << "not a drawing";
    std::ofstream(Path("bad.kvs")) << "not a seed file";
    std::ofstream(Path("b.Zrm")) << "read by the test's reader";
    // The files for new maps exist but are empty. Opening them in mode 1 must therefore take the
    // layers from the seed, and finding content in new.kvs later proves that it was written.
    std::ofstream(Path("new.zrm")) << "";
    std::ofstream(Path("new.kvs")) << "";
    std::ofstream(Path("new2.zrm")) << "";
    const std::string seed = Path("seed.kvs");
    const std::string noSeed = Path("missing-seed.kvs");
    const std::string seedMessage = "Seed 파일이 없습니다.\n기본 파일을 생성합니다.";
    const std::string badSeed = Path("bad.kvs");
    // The text in bad.kvs, "not a seed file", is 15 bytes long while the identifier needs 20, so
    // reading ends at offset 0. Another text in that file would change the number in this message.
    const std::string kBadSeed =
        " 파일을 읽는데 실패하였습니다.\n식별자: 파일이 15바이트뿐이라 20바이트의 식별자가 없습니다 (오프셋 0바이트)";
    const std::string kNotMapFormat = "지도 파일이 아닙니다. 열 수 있는 형식: zrm, zrb, kvs, zrd, dxf, dwg, dgn, shp";

    const struct
    {
        const char* name;
        int nOpenMode;
        // Null leaves the setting without a value, which is not the same as a path to a file that
        // is missing: the latter brings up the seed message.
        const std::string* seedPath;
        bool bOpens;
        std::vector<std::string> layers;
        int nEntities;
        int nReads;
        std::vector<std::string> messages;
        const char* activeLayer;
    } cases[] = {
        // The extension is compared ignoring case; a seed file keeps its entities.
        {"MAP.KVS", 2, nullptr, true, {"roads/A", "roads/B"}, 1, 0, {}, "A"},
        {"b.Zrm", 2, nullptr, true, {"sheet/C", "sheet/D", "sheet/E"}, 1, 1, {}, "C"},
        // A file that is no map format, and a failed import that read nothing, are
        // refused with the file and the reason; the open map stays.
        {"plain", 2, nullptr, false, {}, 0, 0, {Path("plain") + "\n" + kNotMapFormat}, nullptr},
        {"c.dxf",
         2,
         nullptr,
         false,
         {},
         0,
         0,
         {Path("c.dxf") + " 파일을 불러오는데 실패하였습니다.\n읽을 수 있는 레코드가 하나도 없습니다."},
         nullptr},
        // A new map takes the seed's layers, not the file's content, and no entity.
        {"new.zrm", 1, &seed, true, {"roads/A", "roads/B"}, 0, 0, {}, "A"},
        {"new.kvs", 1, &noSeed, true, {"default/0"}, 0, 0, {seedMessage}, "0"},
        // A seed file that is refused is named with what is wrong and where.
        {"bad.kvs", 2, nullptr, false, {}, 0, 0, {Path("bad.kvs") + kBadSeed}, nullptr},
        {"new2.zrm", 1, &badSeed, true, {"default/0"}, 0, 0, {badSeed + kBadSeed + "\n기본 파일을 생성합니다."}, "0"},
        {"gone.kvs", 2, nullptr, false, {}, 0, 0, {Path("gone.kvs") + "\n파일이 없습니다."}, nullptr},
    };
    // The path of the last map that opened. The rows depend on their order through it: a refused
    // row expects the map of an earlier row to be still open, so the first row has to succeed.
    std::string openPath;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_prompts.Clear();
        m_nReads = 0;
        if (c.seedPath)
            MXAppSettings().SeedFilePath = *c.seedPath;
        else
            MXAppSettings().SeedFilePath.reset();
        const std::string path = Path(c.name);
        EXPECT_EQ(Open(path, c.nOpenMode), c.bOpens);
        // A refused drawing is told once: by the DXF reader when one is installed (its
        // own reason, with the file), else by the document.
        const std::vector<std::string> shown = m_prompts.ShownTexts();
        // Whether a DXF reader is installed depends on what is linked into the test program, so
        // both ways of refusing are accepted. Only the file name is compared when the reader
        // speaks, since its wording is its own.
        if (MXDocumentExtension(c.name) == "dxf" && MXHasFormatHandler(MXFormatOperation::Read, "dxf")) {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_NE(shown[0].find(path), std::string::npos) << shown[0];
        } else {
            EXPECT_EQ(shown, c.messages);
        }
        EXPECT_EQ(m_nReads, c.nReads);
        if (!c.bOpens) {
            // The map that was open stays open.
            ASSERT_NE(m_frame.GetOpenDocument(), nullptr);
            EXPECT_EQ(m_frame.GetOpenDocument()->GetPathName(), openPath);
            EXPECT_EQ(m_frame.ChildFrameCount(), 1);
            continue;
        }
        openPath = path;
        CKartoviaDoc* document = m_frame.GetOpenDocument();
        ASSERT_NE(document, nullptr);
        EXPECT_EQ(m_frame.ChildFrameCount(), 1);
        EXPECT_EQ(m_frame.GetActiveDocument(), document);
        EXPECT_EQ(document->GetPathName(), path);
        EXPECT_EQ(MXProfile::GetProfileString("Application", "RecentFile"), path);
        CMXVectorEngine* active = Active();
        ASSERT_NE(active, nullptr);
        EXPECT_EQ(active->m_pszFilePath, path);
        EXPECT_EQ(LayerNames(*active), c.layers);
        EXPECT_EQ(active->GetEntityCount(), c.nEntities);
        // A new map counts as unmodified too, although its layers have just been copied from the
        // seed.
        EXPECT_EQ(active->m_bModified, 0);
        ASSERT_NE(m_frame.GetActiveLayer(), nullptr);
        EXPECT_EQ(m_frame.GetActiveLayer()->m_pszName, c.activeLayer);
        // The frame's active layer and the id stored in the data set are two records of the same
        // choice and must agree after an open.
        EXPECT_EQ(active->m_nActiveLayerId, m_frame.GetActiveLayer()->m_nLayerId);
        EXPECT_EQ(m_frame.GetMapFileSet(), &document->GetMapFileSet());
        if (c.nOpenMode == 1 && MXDocumentExtension(path) == "kvs") { // saved at once under its name
            // Read into a separate data set, so the check looks at the file alone. It was created
            // empty and could not be loaded unless the open had saved the map.
            CMXVectorEngine saved;
            EXPECT_EQ(saved.LoadSeedFile(path), MX_RESULT_SUCCESS);
        }
    }
    // Only one document: each open closed the one before.
    EXPECT_EQ(m_frame.ChildFrameCount(), 1);
    ASSERT_TRUE(Open(Path("MAP.KVS"), 2));
    ASSERT_TRUE(Open(Path("b.Zrm"), 2));
    EXPECT_EQ(m_frame.ChildFrameCount(), 1);
    EXPECT_EQ(m_frame.GetOpenDocument()->GetPathName(), Path("b.Zrm"));
}

TEST_F(KartoviaDocTest, SeedViewIsTheUnionWidenedByAFiftieth)
{
    ASSERT_TRUE(WriteSeedFile({MakeRoads(m_dir / "a.kvs", {{100, 200}, {600, 700}})}));
    ASSERT_TRUE(WriteSeedFile({MakeRoads(m_dir / "empty.kvs", {})}));
    const struct
    {
        // The view is the extent of the entities, moved out on each side by a fiftieth of its
        // size. For a.kvs the width is 600 - 100 = 500, which gives a margin of 10 and a left edge
        // of 90. The start extent of 1000 gives 20 and so -20 to 1020.
        const char* name;
        double left, bottom, right, top;
    } cases[] = {{"a.kvs", 90, 190, 610, 710},
                 // No entity: the start extent (0,0)-(1000,1000) is widened.
                 {"empty.kvs", -20, -20, 1020, 1020}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Open(Path(c.name), 2));
        const CMXMBR& view = Active()->m_mxPriorityList.m_mxViewWindow;
        EXPECT_DOUBLE_EQ(view.m_vtMin.x, c.left);
        EXPECT_DOUBLE_EQ(view.m_vtMin.y, c.bottom);
        EXPECT_DOUBLE_EQ(view.m_vtMax.x, c.right);
        EXPECT_DOUBLE_EQ(view.m_vtMax.y, c.top);
    }
}

TEST_F(KartoviaDocTest, StartLayerFallsBackToTheFirstLayerAndTheDefaultLayer)
{
    // A stored active layer that is gone, behind an empty first group.
    auto* dataSet = new CMXVectorEngine;
    AddGroup(*dataSet, "empty");
    CMXUserLayer* group = AddGroup(*dataSet, "roads");
    AddLayer(*dataSet, *group, "A");
    // No layer has this id, so the start layer must be searched for. The search has to pass over
    // the group "empty" and end at "A", not at the default layer that the open adds.
    dataSet->m_nActiveLayerId = 77;
    dataSet->m_pszFilePath = Path("gap.kvs");
    ASSERT_TRUE(WriteSeedFile({dataSet}));
    // A group without any layer at all.
    auto* bare = new CMXVectorEngine;
    AddGroup(*bare, "only");
    bare->m_pszFilePath = Path("bare.kvs");
    ASSERT_TRUE(WriteSeedFile({bare}));

    ASSERT_TRUE(Open(Path("gap.kvs"), 2));
    // LayerNames lists layers with their group, so a group without layers leaves no trace in the
    // list.
    EXPECT_EQ(LayerNames(*Active()), (std::vector<std::string>{"roads/A", "default/0"}));
    EXPECT_EQ(m_frame.GetActiveLayer()->m_pszName, "A");

    ASSERT_TRUE(Open(Path("bare.kvs"), 2));
    // Here the added default layer is the only one and so becomes the active layer. Both repairs
    // happen without a message.
    EXPECT_EQ(LayerNames(*Active()), std::vector<std::string>{"default/0"});
    EXPECT_EQ(m_frame.GetActiveLayer()->m_pszName, "0");
    EXPECT_TRUE(m_prompts.Shown().empty());
}

TEST_F(KartoviaDocTest, PriorityTableOrdersTheLayersOfAZrmMap)
{
    std::ofstream(Path("a.zrm")) << "read by the test's reader";
    // Turns the layer ids of the priority list into names, in drawing priority order. Each id in
    // the list must belong to a layer of the map, since the result of the search is used
    // unchecked.
    auto orderOf = [this] {
        std::vector<std::string> names;
        for (short nNumber : Active()->m_mxPriorityList)
            names.push_back(Active()->FindSystemLayerById(nNumber)->m_pszName);
        return names;
    };
    ASSERT_TRUE(Open(Path("a.zrm"), 2));
    // Taken before a table is set, this is the order that a refused or missing table must leave in
    // place.
    const std::vector<std::string> readerOrder = orderOf();

    // The first line marks the file as a table. Blank lines and carriage returns do not count as
    // names, and layers that are not listed follow the listed ones: E and C are named, so D comes
    // last.
    std::ofstream(Path("good.tbl")) << "## Priority Table ##\r\nE\r\n\r\nC\r\n";
    std::ofstream(Path("bad.tbl")) << "Layer list\nE\nC\n";
    const struct
    {
        const char* table;
        std::vector<std::string> order;
        std::vector<std::string> messages;
    } cases[] = {{"good.tbl", {"E", "C", "D"}, {}},
                 {"bad.tbl", readerOrder, {"올바른 Table File이 아닙니다!."}},
                 {"none.tbl", readerOrder, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        m_prompts.Clear();
        MXAppSettings().ZRMPriorityTablePath = Path(c.table);
        // The table is applied while a map is opened, so the map is opened again for each row. The
        // reader rebuilds its layers each time, and no order carries over from the row before.
        ASSERT_TRUE(Open(Path("a.zrm"), 2));
        EXPECT_EQ(orderOf(), c.order);
        EXPECT_EQ(m_prompts.ShownTexts(), c.messages);
    }
}

TEST_F(KartoviaDocTest, SaveAsOffersTheFormatOfTheMapAndKeepsTheNewName)
{
    ASSERT_TRUE(WriteSeedFile({MakeRoads(m_dir / "a.kvs", {{1, 1}})}));
    ASSERT_TRUE(Open(Path("a.kvs"), 2));
    CKartoviaDoc* document = m_frame.GetOpenDocument();
    CMXScriptedFileChooser chooser;
    // The first request is cancelled and the second gets a path. The map must keep its name after
    // the first, and both requests are recorded for the checks below.
    chooser.PushCancel();
    chooser.PushPath(Path("b.kvs"));
    document->OnFileSaveAs();
    EXPECT_EQ(Active()->m_pszFilePath, Path("a.kvs"));
    document->OnFileSaveAs();
    ASSERT_EQ(chooser.Asked().size(), 2u);
    const MXFileRequest& request = chooser.Asked().front();
    EXPECT_EQ(request.kind, MXFileRequest::SaveFile);
    EXPECT_EQ(request.defaultExtension, "kvs");
    EXPECT_EQ(request.fileName, "a.kvs");
    EXPECT_EQ(request.nameFilters, MXConvertFileFilter("Map Files(*.kvs)|*.kvs|"));
    EXPECT_EQ(Active()->m_pszFilePath, Path("b.kvs"));
    EXPECT_EQ(document->GetPathName(), Path("b.kvs"));
    CMXVectorEngine reread;
    EXPECT_EQ(reread.LoadSeedFile(Path("b.kvs")), MX_RESULT_SUCCESS);
}

// Save As of a binary ZRM map offers its own type and writes it: the map and its rows are
// whole in the new pair, and the map goes on under the new name.
TEST_F(KartoviaDocTest, SaveAsOfABinaryMapOffersItsTypeAndWritesIt)
{
    // A binary map is a pair of files with the same stem, .zrb and .zrn, so both are copied under
    // the new name.
    for (const char* extension : {"zrb", "zrn"})
        std::filesystem::copy_file(std::string(KARTOVIA_TEST_DATA_DIR) + "/zrm/two_layers." + extension,
                                   Path(std::string("a.") + extension));
    ASSERT_TRUE(Open(Path("a.zrb"), 2));
    CKartoviaDoc* document = m_frame.GetOpenDocument();
    // The entity and table counts are taken before saving, for comparison with what is read back
    // from the new pair.
    const int nEntities = Active()->GetEntityCount();
    ASSERT_GT(nEntities, 0);
    CMXDBEngine* engine = document->GetDBEngines().FindByDataSetId(Active()->m_nDataSetId);
    ASSERT_NE(engine, nullptr);
    const int nTables = engine->GetTableCount();
    m_prompts.Clear();
    CMXScriptedFileChooser chooser;
    chooser.PushPath(Path("b.zrb"));
    EXPECT_TRUE(document->OnFileSaveAs());
    ASSERT_EQ(chooser.Asked().size(), 1u);
    EXPECT_EQ(chooser.Asked()[0].defaultExtension, "zrb");
    EXPECT_EQ(chooser.Asked()[0].nameFilters, MXConvertFileFilter("Map Files(*.zrb)|*.zrb|"));
    EXPECT_TRUE(m_prompts.ShownTexts().empty());
    EXPECT_EQ(document->GetPathName(), Path("b.zrb"));
    EXPECT_EQ(Active()->m_pszFilePath, Path("b.zrb"));

    CMXVectorEngine reread;
    // ImportZrb takes the path from the data set itself, so it is set before the call. The rows go
    // into a separate engine that shares nothing with the open document.
    reread.m_pszFilePath = Path("b.zrb");
    CMXDBEngine rows;
    ASSERT_EQ(reread.ImportZrb(&rows), MX_RESULT_SUCCESS);
    EXPECT_EQ(reread.GetEntityCount(), nEntities);
    EXPECT_EQ(rows.GetTableCount(), nTables);
}

TEST_F(KartoviaDocTest, SavingSymbolShapesToZrmAsksAndOffersTheSeedForm)
{
    std::ofstream(Path("m.zrm")) << "read by the test's reader";
    MXAppSettings().SeedFilePath.reset();
    int nZrmWrites = 0;
    // This writer only counts its calls and creates no file. It refers to a local variable and is
    // therefore removed at the end of the test.
    MXSetFormatHandler(MXFormatOperation::Write, "zrm", [&](CMXVectorEngine&, CMXDBEngine*, const std::string&) {
        ++nZrmWrites;
        return static_cast<int>(MX_RESULT_SUCCESS);
    });
    ASSERT_TRUE(Open(Path("m.zrm"), 2));
    CKartoviaDoc* document = m_frame.GetOpenDocument();
    CMXVectorEngine* map = Active();
    auto* tree = new CMXSymbol;
    tree->SetName("TREE");
    tree->AddEntity(MakePoint(0, 1, 1));
    map->AddSymbol(tree);
    auto* placed = new CMXSymbolEntity;
    // The placed symbol points to its shape by id. The id is read after AddSymbol, so that it is
    // the one under which the map holds the shape.
    placed->m_nSymbolId = tree->m_nSymbolId;
    placed->m_vtInsertion = CMXVertex(3, 3, 0);
    placed->m_nLayerId = map->m_nActiveLayerId;
    ASSERT_EQ(map->AddEntity(placed), MX_RESULT_SUCCESS);
    m_prompts.Clear();

    // Cancel: nothing is written; No: the ZRM map without the shape; Yes: the seed form.
    m_prompts.Push(MXPromptAnswer::Cancel);
    EXPECT_FALSE(document->SaveActive());
    EXPECT_EQ(nZrmWrites, 0);
    m_prompts.Push(MXPromptAnswer::No);
    EXPECT_TRUE(document->SaveActive());
    EXPECT_EQ(nZrmWrites, 1);
    m_prompts.Push(MXPromptAnswer::Yes);
    EXPECT_TRUE(document->SaveActive());
    EXPECT_EQ(nZrmWrites, 1);
    ASSERT_EQ(m_prompts.Shown().size(), 3u);
    EXPECT_NE(m_prompts.Shown()[0].text.find("기호 1개의 모양"), std::string::npos);
    // The seed form is written beside the ZRM map with only the extension changed, and the
    // document goes on under that name.
    EXPECT_EQ(Active()->m_pszFilePath, Path("m.kvs"));
    EXPECT_EQ(document->GetPathName(), Path("m.kvs"));
    CMXVectorEngine reread;
    ASSERT_EQ(reread.LoadSeedFile(Path("m.kvs")), MX_RESULT_SUCCESS);
    std::string name = "TREE";
    const CMXSymbol* kept = reread.FindSymbolByName(name);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->m_mxEntityList.GetCount(), 1);
    MXSetFormatHandler(MXFormatOperation::Write, "zrm", nullptr);
}

TEST_F(KartoviaDocTest, SavingOneDataSetKeepsTheOtherDataSetsEditsUndoable)
{
    // A document without a frame is enough here: saving and undoing run with no window.
    CKartoviaDoc document(nullptr);
    CMXMapFileSet& set = document.GetMapFileSet();
    CMXUndoManager& undo = document.GetUndoManager();
    CMXVectorEngine* first = MakeRoads(m_dir / "first.kvs", {});
    CMXVectorEngine* second = MakeRoads(m_dir / "second.kvs", {});
    ASSERT_EQ(set.Add(first), MX_RESULT_SUCCESS);
    ASSERT_EQ(set.Add(second), MX_RESULT_SUCCESS);
    // One waiting edit in each data set, each made while its data set was active.
    const auto addPoint = [&](CMXVectorEngine& dataSet, double x) {
        // AddRecord is not told which data set an edit belongs to; the record takes the active
        // one. The active id therefore has to be set before each edit is recorded.
        set.m_nActiveId = dataSet.m_nDataSetId;
        CMXEntity* point = MakePoint(dataSet.FindSystemLayerByName("A")->m_nLayerId, x, x);
        ASSERT_EQ(dataSet.AddEntity(point), MX_RESULT_SUCCESS);
        CMXCursorList made;
        made.AddTail(point);
        undo.AddRecord(MX_UNDO_ADDED, &made, 0);
    };
    // The edit of the first data set lies between the two of the second. Saving the first must
    // take out the middle record and leave the other two in their order.
    addPoint(*second, 5);
    addPoint(*first, 1);
    addPoint(*second, 6);

    // The last edit left the second data set active, and SaveActive writes the active one, so the
    // first is selected again.
    set.m_nActiveId = first->m_nDataSetId;
    ASSERT_TRUE(document.SaveActive());
    EXPECT_FALSE(first->m_bModified);
    ASSERT_EQ(undo.GetUndoList().size(), 2u);
    for (const auto& record : undo.GetUndoList())
        EXPECT_EQ(record->m_nDataSetId, second->m_nDataSetId);

    // Both of the other data set's edits still undo, newest first; the saved one keeps its point.
    const CMXSystemLayer& layer = *second->FindSystemLayerByName("A");
    // The layer of the second data set goes from two points to one and then to none, after which
    // nothing is left to undo. The saved point of the first data set must not be reached.
    undo.Undo();
    EXPECT_EQ(layer.m_mxEntityList.GetCount(), 1);
    undo.Undo();
    EXPECT_EQ(layer.m_mxEntityList.GetCount(), 0);
    EXPECT_FALSE(undo.CanUndo());
    EXPECT_EQ(first->FindSystemLayerByName("A")->m_mxEntityList.GetCount(), 1);
}

} // namespace
