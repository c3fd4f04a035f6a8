// The view's file and edit commands driven as the operator does: importing files into
// the active data set, the references command, undo and redo; the file dialog and the
// questions are answered by scripts.
#include "../TempFolderTest.h"
#include "../Vector/EngineTestSupport.h"
#include "../Vector/SeedFileTestSupport.h"
#include "Control/MXDialogUtil.h"
#include "Control/MXFileDialog.h"
#include "Database/MXDBEngine.h"
#include "Database/MXOdbcStore.h"
#include "Dialog/MXReferenceDlg.h"
#include "DuringMergeSupport.h"
#include "FileIO/CAD/MXDxfWriter.h"
#include "FileIO/ZRM/MXImportExportZRM.h"
#include "Platform/FrameServices.h"
#include "Platform/Prompt.h"
#include "Vector/Engine/MXMapFileSet.h"
#include "Vector/Engine/MXUndoManager.h"
#include "app/KartoviaDoc.h"
#include "view/KartoviaView.h"
#include "view/MXViewHost.h"

#include "../ImageEngine/RasterFixtures.h"
#include "ImageEngine/MXImgEngine.h"

#include <QApplication>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <shapefil.h>
#include <thread>
#include <vector>

namespace {

class FilesHost : public IMXViewHost
{
public:
    CMXReferenceDlg* ReferenceDialog() override { return &m_references; }
    void UpdateLayerControls(CMXVectorEngine*) override { ++m_nLayerUpdates; }
    CMXImgEngine* ImageEngine() override { return &m_images; }
    CMXReferenceDlg m_references;
    CMXImgEngine m_images;
    int m_nLayerUpdates = 0;
};

constexpr int kImport = 30003;
constexpr int kReference = 32970;
constexpr int kUndo = 57643;
constexpr int kRedo = 57644;

class ViewFiles : public CTempFolderTest
{
protected:
    ViewFiles() : CTempFolderTest("kv_viewfiles_") {}
    void SetUp() override
    {
        CTempFolderTest::SetUp();
        m_previousFolder = std::filesystem::current_path();
        std::filesystem::current_path(m_dir);
        m_pActive = new CMXVectorEngine;
        CMXUserLayer* group = AddGroup(*m_pActive, "g");
        m_nLayer = AddLayer(*m_pActive, *group, "l")->m_nLayerId;
        m_pActive->m_pszFilePath = Path("active.kvs");
        m_doc.GetMapFileSet().Add(m_pActive);
        m_doc.GetMapFileSet().m_nActiveId = m_pActive->m_nDataSetId;
        m_pActive->m_mxPriorityList.m_mxViewWindow = CMXMBR(0, 0, 200, 100);
        m_view = std::make_unique<CKartoviaView>(&m_doc, &m_host);
        m_view->resize(200, 100);
        m_host.m_references.m_fnSend = [](int, std::uintptr_t, std::intptr_t) -> std::intptr_t { return 1; };
    }
    void TearDown() override
    {
        m_view.reset();
        std::filesystem::current_path(m_previousFolder);
        CTempFolderTest::TearDown();
    }
    std::string Path(const char* name) const { return (m_dir / name).string(); }
    // A seed file with one point in layer "l" of group "g".
    void WriteMap(const char* name, double x, double y)
    {
        CMXVectorEngine dataSet;
        CMXUserLayer* group = AddGroup(dataSet, "g");
        dataSet.AddEntity(MakePoint(AddLayer(dataSet, *group, "l")->m_nLayerId, x, y));
        ASSERT_TRUE(WriteSeedFileAt(dataSet, Path(name)));
    }
    bool Enabled(int id)
    {
        bool bEnabled = false;
        bool bChecked = true;
        EXPECT_TRUE(m_view->OnUpdateCommand(id, bEnabled, bChecked));
        EXPECT_FALSE(bChecked);
        return bEnabled;
    }

    std::filesystem::path m_previousFolder;
    CMXScriptedPrompts m_prompts;
    CKartoviaDoc m_doc;
    FilesHost m_host;
    std::unique_ptr<CKartoviaView> m_view;
    CMXVectorEngine* m_pActive = nullptr;
    short m_nLayer = 0;
};

TEST_F(ViewFiles, ImportIntoAnEmptyMapMergesTheFilesAndShowsTheWholeMap)
{
    WriteMap("a.kvs", 1000, 2000);
    WriteMap("b.kvs", 1100, 2100);
    EXPECT_TRUE(Enabled(kImport));
    CMXScriptedFileChooser chooser;
    chooser.PushPaths({Path("a.kvs"), Path("b.kvs")});
    EXPECT_TRUE(m_view->OnCommand(kImport));
    ASSERT_EQ(chooser.Asked().size(), 1u);
    const MXFileRequest& request = chooser.Asked()[0];
    EXPECT_EQ(request.kind, MXFileRequest::OpenFile);
    EXPECT_EQ(request.title, "Import File");
    EXPECT_EQ(request.defaultExtension, "zrm");
    EXPECT_EQ(request.nameFilters.size(), 6);
    EXPECT_TRUE(request.flags & MX_OFN_ALLOWMULTISELECT);

    EXPECT_EQ(m_pActive->GetEntityCount(), 2);
    EXPECT_EQ(m_pActive->FindEntityById(0)->m_nLayerId, m_nLayer);
    EXPECT_TRUE(m_prompts.ShownTexts().empty());
    EXPECT_EQ(m_host.m_nLayerUpdates, 1);
    // The whole map is shown: the window moved to the imported points.
    const CMXMBR& window = m_pActive->m_mxPriorityList.m_mxViewWindow;
    EXPECT_LE(window.m_vtMin.x, 1000);
    EXPECT_GE(window.m_vtMax.x, 1100);
}

// Presses Cancel on the import's progress window when it is shown.
class CancelOnShow : public QObject
{
public:
    explicit CancelOnShow(bool& bCancelled) : m_bCancelled(bCancelled) {}
    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* window = qobject_cast<QWidget*>(object);
        if (event->type() == QEvent::Show && window && window->objectName() == "355" && !m_bCancelled)
            if (auto* cancel = window->findChild<QPushButton*>("2")) {
                cancel->click();
                m_bCancelled = true;
            }
        return false;
    }

private:
    bool& m_bCancelled;
};

TEST_F(ViewFiles, ImportOfAMapFileRunsInTheProgressWindowAndCancelLeavesTheMapAsItWas)
{
    // A map large enough that reading it outlasts the window's first look at it.
    {
        CMXVectorEngine big;
        const short nLayer = AddLayer(big, *AddGroup(big, "g"), "l")->m_nLayerId;
        for (int i = 0; i < 40000; ++i)
            big.AddEntity(MakePoint(nLayer, i % 200, i / 200));
        ASSERT_TRUE(WriteSeedFileAt(big, Path("big.kvs")));
    }
    m_pActive->AddEntity(MakePoint(m_nLayer, 5, 5));
    m_pActive->m_bModified = 0;
    // The operator presses the window's Cancel button as soon as it appears: the click is
    // taken when the window is shown, before the merge starts reading, so the merge always
    // sees it (a watch on a timer raced a merge that had finished before the first look).
    bool bCancelled = false;
    CancelOnShow canceller(bCancelled);
    qApp->installEventFilter(&canceller);
    CMXScriptedFileChooser chooser;
    chooser.PushPaths({Path("big.kvs")});
    EXPECT_TRUE(m_view->OnCommand(kImport));
    qApp->removeEventFilter(&canceller);
    EXPECT_TRUE(bCancelled);
    // Cancel stopped the merge after the reading phase: nothing of the file came in.
    EXPECT_EQ(m_pActive->GetEntityCount(), 1);
    EXPECT_EQ(m_pActive->m_nNextEntityId, 1u);
    EXPECT_FALSE(m_pActive->m_bModified);
    EXPECT_TRUE(m_prompts.ShownTexts().empty());

    // Left to run, the same import brings every point.
    chooser.PushPaths({Path("big.kvs")});
    EXPECT_TRUE(m_view->OnCommand(kImport));
    EXPECT_EQ(m_pActive->GetEntityCount(), 40001);
    EXPECT_TRUE(m_pActive->m_bModified);
    EXPECT_TRUE(m_prompts.ShownTexts().empty());
}

// Answers prompts like the scripted responder and notes the thread of each, as a message
// box would be opened on it.
class ThreadNotingPrompts : public CMXScriptedPrompts
{
public:
    MXPromptAnswer Answer(const MXPromptRequest& request) override
    {
        m_threads.push_back(std::this_thread::get_id());
        return CMXScriptedPrompts::Answer(request);
    }
    std::vector<std::thread::id> m_threads;
};

TEST_F(ViewFiles, ImportWhoseStoreHasAFieldOfNoKnownTypeSaysSoFromTheWindowThread)
{
    ThreadNotingPrompts prompts;
    // The active map's store, and a map file whose store has a table of a field type the
    // merge cannot make.
    ASSERT_TRUE(CMXOdbcStore::CreateEmptyStore(Path("active.mdb")));
    auto* engine = new CMXDBEngine;
    engine->m_nKind = MX_DBKIND_ACCESS;
    ASSERT_EQ(engine->Open(Path("active.mdb"), MX_DRIVER_ACCESS, false), 1);
    engine->m_nDataSetId = m_pActive->m_nDataSetId;
    m_doc.GetDBEngines().Add(engine);
    WriteMap("odd.kvs", 10, 20);
    {
        CMXOdbcStore rows;
        ASSERT_TRUE(CMXOdbcStore::CreateEmptyStore(Path("odd.mdb")));
        ASSERT_EQ(rows.Open(Path("odd.mdb")), 1);
        ASSERT_EQ(rows.ExecuteSQL("CREATE TABLE \"Z\" (ID INTEGER, ODD BLOB)"), 1);
    }
    m_pActive->m_bModified = 0;
    CMXScriptedFileChooser chooser;
    chooser.PushPaths({Path("odd.kvs")});
    m_view->OnCommand(kImport);

    EXPECT_EQ(prompts.ShownTexts(),
              (std::vector<std::string>{"필드 타입 오류!!!", "Z 테이블 또는 ODD 필드가 존재하지 않습니다."}));
    for (const std::thread::id& thread : prompts.m_threads)
        EXPECT_EQ(thread, std::this_thread::get_id());
    EXPECT_EQ(m_pActive->GetEntityCount(), 0);
    EXPECT_FALSE(m_pActive->m_bModified);
}

TEST_F(ViewFiles, ImportStopsAtAnUnsupportedFileAndRefusesTheMapsOwnFile)
{
    m_pActive->AddEntity(MakePoint(m_nLayer, 5, 5));
    WriteMap("a.kvs", 10, 10);
    WriteMap("c.kvs", 20, 20);
    CMXScriptedFileChooser chooser;
    chooser.PushPaths({Path("a.kvs"), Path("ACTIVE.kvs"), Path("b.xyz"), Path("c.kvs")});
    m_view->OnCommand(kImport);
    EXPECT_EQ(
        m_prompts.ShownTexts(),
        (std::vector<std::string>{Path("ACTIVE.kvs") + " 파일을 가져올 수 없습니다.\n열려 있는 지도 자신의 파일입니다.",
                                  "지원하지 않는 형식의 파일입니다"}));
    // a.kvs merged; c.kvs, after the unsupported file, not; the window is kept.
    EXPECT_EQ(m_pActive->GetEntityCount(), 2);
    EXPECT_EQ(m_host.m_nLayerUpdates, 0);
    const CMXMBR& window = m_pActive->m_mxPriorityList.m_mxViewWindow;
    EXPECT_EQ(window.m_vtMin.x, 0);
    EXPECT_EQ(window.m_vtMax.x, 200);
}

TEST_F(ViewFiles, ZrbWithoutDatabaseCancelledEndsTheCommand)
{
    std::filesystem::copy_file(std::string(KARTOVIA_TEST_DATA_DIR) + "/zrm/two_layers.zrb", Path("x.zrb"));
    CMXScriptedFileChooser chooser;
    chooser.PushPaths({Path("x.zrb")});
    m_prompts.Push(MXPromptAnswer::Cancel);
    m_view->OnCommand(kImport);
    EXPECT_EQ(m_prompts.ShownTexts(),
              (std::vector<std::string>{"데이터베이스가 존재하지 않습니다. 계속 진행하시겠습니까?",
                                        Path("x.zrb") + " 파일 불러오기를 취소하였습니다."}));
    EXPECT_EQ(m_host.m_nLayerUpdates, 0);
    EXPECT_EQ(m_doc.GetDBEngines().GetSize(), 0);
}

TEST_F(ViewFiles, ReferenceCommandShowsTheListAndKeepsTheTool)
{
    m_view->m_nMode = MX_MODE_POINT;
    EXPECT_TRUE(Enabled(kReference));
    EXPECT_TRUE(m_view->OnCommand(kReference));
    EXPECT_TRUE(m_host.m_references.isVisible());
    auto* list = MXFindControl<QTreeWidget>(&m_host.m_references, CMXReferenceDlg::IDC_LIST);
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(2), "Active");
    EXPECT_EQ(m_view->m_nMode, MX_MODE_POINT);
    m_host.m_references.hide();
}

// A map file of the format of its extension: points on layer "ROAD", which the open map
// does not have (a shapefile comes in as the layer of its name, with its rows).
void WriteBigMap(const std::string& path, int nPoints)
{
    const std::string extension = path.substr(path.rfind('.') + 1);
    if (extension == "shp") {
        SHPHandle hSHP = SHPCreate(path.c_str(), SHPT_POINT);
        DBFHandle hDBF = DBFCreate((path.substr(0, path.size() - 3) + "dbf").c_str());
        ASSERT_TRUE(hSHP && hDBF);
        DBFAddField(hDBF, "NAME", FTString, 10, 0);
        for (int i = 0; i < nPoints; ++i) {
            double x = 1000 + i % 200;
            double y = 2000 + i / 200;
            SHPObject* point = SHPCreateSimpleObject(SHPT_POINT, 1, &x, &y, nullptr);
            SHPWriteObject(hSHP, -1, point);
            SHPDestroyObject(point);
            DBFWriteStringAttribute(hDBF, i, 0, "road");
        }
        SHPClose(hSHP);
        DBFClose(hDBF);
        return;
    }
    CMXVectorEngine dataSet;
    const short nLayer = AddLayer(dataSet, *AddGroup(dataSet, "ROAD"), "ROAD")->m_nLayerId;
    for (int i = 0; i < nPoints; ++i)
        dataSet.AddEntity(MakePoint(nLayer, 1000 + i % 200, 2000 + i / 200));
    if (extension == "kvs") {
        ASSERT_TRUE(WriteSeedFileAt(dataSet, path));
    } else if (extension == "dxf") {
        CMXDxfWriter writer;
        writer.m_pVectorEngine = &dataSet;
        ASSERT_EQ(writer.Write(path), MX_RESULT_SUCCESS);
    } else {
        CMXImportExportZRM bridge;
        bridge.m_pVectorEngine = &dataSet;
        ASSERT_TRUE(bridge.WriteZrm(path, 2));
    }
}

// What the operator sees of a map and what a save would write of it.
struct MapState
{
    MapState(const CMXVectorEngine& dataSet, CKartoviaDoc& doc)
        : nNextEntityId(dataSet.m_nNextEntityId), bModified(dataSet.m_bModified),
          nSymbols(dataSet.m_mxSymbolList.GetCount()), nTextStyles(dataSet.m_mxTextStyleList.GetCount()),
          nEngines(doc.GetDBEngines().GetSize()), extent(dataSet.m_mxMBR)
    {
        for (const CMXUserLayer* group : dataSet.m_mxUserLayerList)
            for (const CMXSystemLayer* layer : group->m_mxSystemLayerList) {
                layers.insert(group->m_pszName + "/" + layer->m_pszName);
                for (const CMXEntity* entity : layer->m_mxEntityList)
                    entities.insert(layer->m_pszName + "#" + std::to_string(entity->m_nId));
            }
    }
    bool operator==(const MapState& other) const
    {
        return layers == other.layers && entities == other.entities && nNextEntityId == other.nNextEntityId &&
               bModified == other.bModified && nSymbols == other.nSymbols && nTextStyles == other.nTextStyles &&
               nEngines == other.nEngines && extent.m_vtMin.x == other.extent.m_vtMin.x &&
               extent.m_vtMax.y == other.extent.m_vtMax.y;
    }
    std::set<std::string> layers;
    std::set<std::string> entities;
    std::uint32_t nNextEntityId;
    int bModified;
    int nSymbols;
    int nTextStyles;
    int nEngines;
    CMXMBR extent;
};

bool Said(const CMXFrameServicesRecorder& lines, const std::string& text)
{
    return std::any_of(lines.m_arrCommand.begin(), lines.m_arrCommand.end(),
                       [&text](const auto& line) { return line.text.find(text) != std::string::npos; });
}

// Cancel pressed while the worker reads the file, whatever the format: the map is as it
// was and the result window says so; left to run, the same file comes in whole, so the
// Cancel stopped a reading that had more to read.
TEST_F(ViewFiles, ImportOfEachFormatCancelledWhileItReadsLeavesTheMapAsItWas)
{
    m_pActive->AddEntity(MakePoint(m_nLayer, 5, 5));
    for (const char* extension : {"kvs", "zrm", "zrb", "dxf", "shp"}) {
        SCOPED_TRACE(extension);
        const std::string path = Path("big.") + extension;
        // A shapefile's rows go into a new store one by one: a few are enough, as its
        // reading looks at Cancel before its first record.
        const int nPoints = std::string(extension) == "shp" ? 200 : 20000;
        WriteBigMap(path, nPoints);
        m_pActive->m_bModified = 0;
        const MapState before(*m_pActive, m_doc);
        const int nEntities = m_pActive->GetEntityCount();
        // A binary map into a map without a database is asked about before it is read.
        const bool bAsked =
            std::string(extension) == "zrb" && !m_doc.GetDBEngines().FindByDataSetId(m_pActive->m_nDataSetId);
        CMXFrameServicesRecorder lines;
        {
            CWhileMerging merge(CWhileMerging::Moment::Reading, [] { CWhileMerging::PressCancel(); });
            CMXScriptedFileChooser chooser;
            chooser.PushPaths({path});
            if (bAsked)
                m_prompts.Push(MXPromptAnswer::Ok);
            EXPECT_TRUE(m_view->OnCommand(kImport));
            EXPECT_TRUE(merge.Ran());
        }
        EXPECT_TRUE(MapState(*m_pActive, m_doc) == before);
        EXPECT_EQ(m_prompts.ShownTexts(),
                  bAsked ? std::vector<std::string>{"데이터베이스가 존재하지 않습니다. 계속 진행하시겠습니까?"}
                         : std::vector<std::string>{});
        EXPECT_TRUE(Said(lines, path + " 파일 가져오기를 취소하였습니다. 지도는 그대로입니다."));

        CMXScriptedFileChooser chooser;
        chooser.PushPaths({path});
        if (bAsked)
            m_prompts.Push(MXPromptAnswer::Ok);
        EXPECT_TRUE(m_view->OnCommand(kImport));
        EXPECT_EQ(m_pActive->GetEntityCount(), nEntities + nPoints);
        EXPECT_TRUE(m_pActive->m_bModified);
        m_prompts.Clear();
    }
}

// A merge cannot be undone: a Cancel that comes once it has kept what it read changes
// nothing, and the operator hears that the file came in.
TEST_F(ViewFiles, ACancelThatComesAfterTheMergeKeptItsItemsIsToldSo)
{
    WriteBigMap(Path("late.zrm"), 20000);
    {
        CWhileMerging merge(CWhileMerging::Moment::Writing, [] { CWhileMerging::PressCancel(); });
        CMXScriptedFileChooser chooser;
        chooser.PushPaths({Path("late.zrm")});
        EXPECT_TRUE(m_view->OnCommand(kImport));
        EXPECT_TRUE(merge.Ran());
    }
    EXPECT_EQ(m_pActive->GetEntityCount(), 20000);
    EXPECT_EQ(m_prompts.ShownTexts(),
              std::vector<std::string>{
                  Path("late.zrm") + " 파일은 취소하기 전에 이미 모두 가져왔습니다. 가져온 내용은 지도에 남아 있으며, "
                                     "파일 가져오기는 되돌릴 수 없습니다."});
}

// A damaged seed file merged is refused as the same file opened is: the file, what is
// wrong and where (the record and its byte offset); the map stays as it was.
TEST_F(ViewFiles, ADamagedSeedFileMergedIsRefusedWithTheFileTheCauseAndThePlace)
{
    WriteMap("good.kvs", 10, 20);
    std::string whole;
    {
        std::ifstream file(Path("good.kvs"), std::ios::binary);
        whole.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    ASSERT_GT(whole.size(), 40u);
    std::mt19937 random(11);
    std::string noise(whole.size(), '\0');
    for (char& c : noise)
        c = static_cast<char>(random());
    std::string flipped = whole;
    flipped.replace(0, 4, "Niro");
    const struct
    {
        const char* name;
        std::string bytes;
    } cases[] = {{"cut", whole.substr(0, whole.size() / 2)},
                 {"random", noise},
                 {"flipped", flipped},
                 {"short", whole.substr(0, 10)}};
    m_pActive->AddEntity(MakePoint(m_nLayer, 5, 5));
    m_pActive->m_bModified = 0;
    const MapState before(*m_pActive, m_doc);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Path("damaged.kvs");
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
        std::string opened;
        {
            CMXScriptedPrompts prompts;
            CMXMapFileSet set;
            EXPECT_EQ(set.OpenFile(path, nullptr, true), 0);
            ASSERT_EQ(prompts.ShownTexts().size(), 1u);
            opened = prompts.ShownTexts()[0];
        }
        EXPECT_EQ(opened.rfind(path + " 파일을 읽는데 실패하였습니다.\n", 0), 0u) << opened;
        EXPECT_NE(opened.find("(오프셋 "), std::string::npos) << opened;
        m_prompts.Clear();
        CMXScriptedFileChooser chooser;
        chooser.PushPaths({path});
        m_view->OnCommand(kImport);
        EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{opened});
        EXPECT_TRUE(MapState(*m_pActive, m_doc) == before);
    }
}

TEST_F(ViewFiles, UndoAndRedoFollowTheHistory)
{
    EXPECT_FALSE(Enabled(kUndo));
    EXPECT_FALSE(Enabled(kRedo));
    CMXUndoManager& undo = m_doc.GetUndoManager();
    CMXPoint* point = MakePoint(m_nLayer, 5, 5);
    m_pActive->AddEntity(point);
    CMXCursorList added;
    added.AddTail(point);
    undo.AddRecord(MX_UNDO_ADDED, &added, MX_MODE_POINT);
    EXPECT_TRUE(Enabled(kUndo));

    m_view->OnDraw();
    const int nRenders = m_view->RenderCount();
    EXPECT_TRUE(m_view->OnCommand(kUndo));
    m_view->OnDraw();
    EXPECT_GT(m_view->RenderCount(), nRenders);
    EXPECT_EQ(m_pActive->GetEntityCount(), 0);
    EXPECT_FALSE(Enabled(kUndo));
    EXPECT_TRUE(Enabled(kRedo));
    EXPECT_TRUE(m_view->OnCommand(kRedo));
    EXPECT_EQ(m_pActive->GetEntityCount(), 1);
    EXPECT_TRUE(Enabled(kUndo));
    EXPECT_FALSE(Enabled(kRedo));
}

} // namespace

TEST_F(ViewFiles, ImportedImagesGoToTheFramesImagesAndTheFirstBecomesActive)
{
    RasterFixture fixture;
    fixture.bNorthUp = true;
    fixture.aTransform = {1000, 2, 0, 2100, 0, -2};
    ASSERT_TRUE(WriteRasterFixture(Path("scan.tif"), fixture));
    ASSERT_TRUE(WriteRasterFixture(Path("second.tif"), fixture));
    std::ofstream(Path("broken.tif")) << "not an image";
    CMXScriptedFileChooser chooser;
    chooser.PushPaths({Path("scan.tif"), Path("broken.tif"), Path("second.tif"), Path("scan.tif")});
    m_view->OnCommand(kImport);
    EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{Path("broken.tif") + " 파일을 표시할 수 없습니다!"});
    ASSERT_EQ(m_host.m_images.GetImageCount(), 2);
    EXPECT_EQ(m_host.m_images.GetActiveImage(), m_host.m_images.GetImage(0));
    const CMXMBR extent = m_host.m_images.GetExtentAt(0);
    EXPECT_DOUBLE_EQ(extent.m_vtMin.x, 1000);
    EXPECT_DOUBLE_EQ(extent.m_vtMax.y, 2100);
}

TEST_F(ViewFiles, WholeMapTakesInTheActiveImages)
{
    // 200 x 100 map units north-east of the map's entities.
    RasterFixture far;
    far.nWidth = 20;
    far.nHeight = 10;
    far.bNorthUp = true;
    far.aTransform = {300, 10, 0, 400, 0, -10};
    ASSERT_TRUE(WriteRasterFixture(Path("far.tif"), far));
    ASSERT_EQ(m_host.m_images.AddImage(Path("far.tif")), 1);
    CMXImage* image = m_host.m_images.GetImage(0);
    const CMXMBR extent = image->ReadExtent();
    EXPECT_NEAR(extent.m_vtMin.x, 300, 10);
    EXPECT_NEAR(extent.m_vtMax.y, 400, 10);
    const auto whole = [this] {
        m_view->OnCommand(MX_ID_VIEW_ZOOM_ALL);
        return m_pActive->m_mxPriorityList.m_mxViewWindow;
    };
    const auto expectWindow = [](const CMXMBR& window, const CMXMBR& e) {
        const double w = e.GetWidth() / 50, h = e.GetHeight() / 50;
        EXPECT_NEAR(window.m_vtMin.x, e.m_vtMin.x - w, 1e-9);
        EXPECT_NEAR(window.m_vtMin.y, e.m_vtMin.y - h, 1e-9);
        EXPECT_NEAR(window.m_vtMax.x, e.m_vtMax.x + w, 1e-9);
        EXPECT_NEAR(window.m_vtMax.y, e.m_vtMax.y + h, 1e-9);
    };
    {
        SCOPED_TRACE("an active image and no entities: the image alone");
        expectWindow(whole(), extent);
    }
    m_pActive->AddEntity(MakePoint(m_nLayer, 0, 0));
    m_pActive->AddEntity(MakePoint(m_nLayer, 100, 50));
    {
        SCOPED_TRACE("entities and an active image: both");
        expectWindow(whole(), CMXMBR(0, 0, extent.m_vtMax.x, extent.m_vtMax.y));
    }
    image->m_bActive = 0;
    {
        SCOPED_TRACE("an image not active: the entities alone");
        expectWindow(whole(), CMXMBR(0, 0, 100, 50));
    }
}
