/*
 * Exercises the set of open maps, CMXMapFileSet, with files in a temporary folder that is private
 * to each test. The usual path is to build a data set in memory, hand it to a set, run one
 * operation, then check the bytes on disk with the small readers at the top as well as the state
 * of the set. Questions to the operator are answered from a script, so an answer has to be pushed
 * before the call that asks for it. Format handlers and the Access reader stay installed beyond a
 * single set, so a test that installs one clears it again, mostly before its last checks. Tests
 * that provoke a write failure lower a limit of the whole process and must raise it before they go
 * on.
 */
#include "Database/MXDBConnect.h"
#include "Database/MXDBEngine.h"
#include "Database/MXOdbcStore.h"
#include "EngineTestSupport.h"
#include "FileIO/MXDataCore.h"
#include "Platform/FrameServices.h"
#include "Platform/MXPathUtil.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXRecordReader.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Engine/MXDataSetObserver.h"
#include "Vector/Engine/MXFileLock.h"
#include "Vector/Engine/MXFormatHandlers.h"
#include "Vector/Engine/MXMapFileSet.h"
#include "Vector/Engine/MXMapImageExport.h"
#include "Vector/Engine/MXUndoManager.h"

#include <gdal.h>
#include <gtest/gtest.h>
#include <ogr_api.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <sys/resource.h>

namespace fs = std::filesystem;

namespace {

// Binary mode keeps every byte, so two results can be compared as file contents. A path that
// cannot be opened gives an empty string, not an error; only a comparison with non-empty text
// therefore also proves that the file exists.
std::string ReadAll(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Replaces whatever the file held. The stream is a temporary, so it is flushed and closed when the
// statement ends and the next line of a test can already read the bytes. The length comes from the
// string, so embedded NUL bytes are written too.
void WriteText(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// A data set with two layers and a point, at the path.
CMXVectorEngine* MakeDataSet(const fs::path& path)
{
    // The raw pointer is meant to go straight to CMXMapFileSet::Add; the tests never delete it
    // themselves after that. A test that still needs the object takes it back from the set with
    // GetActive, GetAt or FindById.
    auto* dataSet = new CMXVectorEngine;
    CMXUserLayer* group = AddGroup(*dataSet, "roads");
    AddLayer(*dataSet, *group, "A");
    AddLayer(*dataSet, *group, "B");
    // The point lies on layer 0 at x 5, y 7. It is the first entity, so later lookups find it
    // under id 0, and adding it leaves the data set marked as modified, which the autosave test
    // relies on.
    dataSet->AddEntity(MakePoint(0, 5, 7));
    // Only the path is set; no file is written here. Tests may therefore check that a map's file
    // does not exist until it is saved.
    dataSet->m_pszFilePath = path.string();
    return dataSet;
}

// What follows the data-set part of a seed file.
struct SeedTail
{
    // Stays false on every early return, so a test has to check it before it trusts the other
    // fields, which may be filled only in part.
    bool ok = false;
    std::vector<std::pair<std::string, int>> references;
    // A count of -1 cannot be mistaken for one read from a well-formed file, where even a map
    // without references counts 1.
    std::int32_t nCount = -1;
    std::string activePath;
    std::vector<short> priority;
};

// Reads in the order of the file: the data-set part, the number of references, a path and a flag
// byte for each, the number of data sets, the active path and the layer priority. The reader only
// moves forward, so leaving out or swapping one read would shift all that follow.
SeedTail ReadTail(const fs::path& path)
{
    SeedTail tail;
    CMXRecordReader reader;
    // This data set is thrown away. It is needed because reading the seed part into it is what
    // moves the reader to the start of the tail.
    CMXVectorEngine dataSet;
    if (reader.Open(path.string()) != MX_RESULT_SUCCESS || dataSet.ReadSeed(reader) != MX_RESULT_SUCCESS)
        return tail;
    std::int32_t nReferences = 0;
    if (!reader.ReadInt32(nReferences))
        return tail;
    // A count of zero runs no round and leaves the list empty, which is the normal case for a map
    // saved alone.
    for (std::int32_t i = 0; i < nReferences; ++i) {
        std::string name;
        std::uint8_t byFlag = 0;
        if (!reader.ReadCountedString(name) || !reader.ReadByte(byFlag))
            return tail;
        tail.references.emplace_back(name, byFlag);
    }
    CMXLayerPriorityList list;
    if (!reader.ReadInt32(tail.nCount) || !reader.ReadCountedString(tail.activePath) ||
        list.Read(reader) != MX_RESULT_SUCCESS)
        return tail;
    tail.priority.assign(list.begin(), list.end());
    // Having read every field is not enough: one byte left over also makes the tail not ok, so a
    // writer that appends something unexpected is noticed.
    tail.ok = reader.GetRemains() == 0;
    return tail;
}

// Gives each test its own folder. The folder is removed in the destructor, which runs after the
// test body, so sets and engines that are locals of the body are already destroyed by then.
class MapFileSet : public ::testing::Test
{
protected:
    MapFileSet()
    {
        // The process id keeps test programs that run at the same time apart, and the test name
        // does the same for tests within one process.
        m_dir =
            fs::temp_directory_path() / ("kartovia_fileset_" + std::to_string(::getpid()) + "_" +
                                         std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // A run that was killed never reached the destructor, and process ids come round again, so
        // a folder of the same name may still hold old files. They would upset the tests that
        // check that a file is absent.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    ~MapFileSet() override { fs::remove_all(m_dir); }
    fs::path m_dir;
};

// Separates the number of a data set from its position. With 0, 1 and 2 added and 1 removed, the
// next one gets 3, not the free 1; the set then holds 0, 2, 3, so position 2 is number 3 and
// position 3 is past the end.
TEST_F(MapFileSet, NumbersAreNeverReusedUntilRemoveAllAndPathsMatchIgnoringCase)
{
    CMXMapFileSet set;
    for (int i = 0; i < 3; ++i)
        set.Add(MakeDataSet(m_dir / ("m" + std::to_string(i) + ".kvs")));
    set.RemoveById(1);
    auto* added = MakeDataSet(m_dir / "late.kvs");
    set.Add(added);
    EXPECT_EQ(added->m_nDataSetId, 3);
    EXPECT_EQ(set.GetCount(), 3);
    EXPECT_EQ(set.FindById(1), nullptr);
    EXPECT_EQ(set.GetAt(2), added);
    EXPECT_EQ(set.GetAt(3), nullptr);
    std::string upper = added->m_pszFilePath;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // No file exists under either spelling, as none of these maps was saved, so the match has to
    // come from comparing the path text.
    EXPECT_EQ(set.FindByPath(upper), added);
    set.RemoveAll();
    auto* fresh = MakeDataSet(m_dir / "fresh.kvs");
    // After RemoveAll the numbering starts again at 0, and the first data set added to the empty
    // set becomes the active one.
    set.Add(fresh);
    EXPECT_EQ(fresh->m_nDataSetId, 0);
    EXPECT_EQ(set.GetActive(), fresh);
}

// Builds the undo order A0, B0, A1, moves A1 to the redo list and then removes B. What must remain
// is A0 to undo and A1 to redo, so the removal has to pick records out of the middle of the
// history and not clear it.
TEST_F(MapFileSet, RemovingADataSetFirstDropsItsOwnRecordsAndKeepsTheOthers)
{
    CMXMapFileSet set;
    CMXUndoManager history;
    // The two objects are linked in both directions: the history reaches the data sets through the
    // set, and the set reaches the history when a data set is removed.
    history.m_pMapFileSet = &set;
    set.m_pUndoManager = &history;
    set.Add(MakeDataSet(m_dir / "a.kvs"));
    set.Add(MakeDataSet(m_dir / "b.kvs"));
    // A second point in A, with id 1, so that A has one deletion before B's and one after it.
    set.FindById(0)->AddEntity(MakePoint(0, 1, 1));
    // Deletions in A with one in B between them.
    const auto deleteOne = [&](short nDataSetId, int nEntityId) {
        // AddRecord is given no data set number, so the set is first switched to the data set that
        // the deletion belongs to.
        set.m_nActiveId = nDataSetId;
        CMXVectorEngine* dataSet = set.FindById(nDataSetId);
        CMXEntity* point = dataSet->FindEntityById(nEntityId);
        dataSet->RemoveEntity(point); // the history owns it now
        CMXCursorList removed;
        removed.AddTail(point);
        history.AddRecord(MX_UNDO_DELETED, &removed, 0);
        return point;
    };
    CMXEntity* inA = deleteOne(0, 0);
    deleteOne(1, 0);
    deleteOne(0, 1);
    // Takes back the newest deletion, A's entity 1, so that the redo list is not empty when B is
    // removed and both lists are put to the test.
    history.Undo();
    set.RemoveById(1);
    // B's record is gone with its entity (freed once: ASan watches); A's stay in order.
    ASSERT_EQ(history.GetUndoList().size(), 1u);
    ASSERT_EQ(history.GetRedoList().size(), 1u);
    history.Undo();
    // The pointer is compared, not just the id: undo has to put back the very object that was
    // removed, not a copy.
    EXPECT_EQ(set.FindById(0)->FindEntityById(0), inA);
    history.Redo();
    // Two redos are possible because the undo above added A0 to the A1 already waiting. With both
    // points deleted again A is empty.
    history.Redo();
    EXPECT_EQ(set.FindById(0)->GetEntityCount(), 0);
}

// Notes each data set announced as leaving, read while it is told: the sanitizer build
// catches one that was freed before.
class LeavingWatch : public IMXDataSetObserver
{
public:
    // The object's own address is registered, so it must stay where it is for its whole life, and
    // the destructor must take it out again before the address becomes invalid.
    LeavingWatch() { MXAddDataSetObserver(this); }
    ~LeavingWatch() override { MXRemoveDataSetObserver(this); }
    // A copy would not be registered itself, yet its destructor would still ask for its removal,
    // so copying and assigning are ruled out.
    LeavingWatch(const LeavingWatch&) = delete;
    LeavingWatch& operator=(const LeavingWatch&) = delete;
    void OnObjectsLeaving() override {}
    void OnDataSetLeaving(CMXVectorEngine& dataSet) override
    {
        // Writes the file name and the number of entities, such as "b.kvs:2". Both are read from
        // the data set during the call, so the announcement has to come before its entities are
        // released.
        m_told.push_back(fs::path(dataSet.m_pszFilePath).filename().string() + ":" +
                         std::to_string(dataSet.GetEntityCount()));
    }
    std::vector<std::string> m_told;
};

TEST_F(MapFileSet, EveryWayADataSetLeavesTheSetAnnouncesItWhileItIsWhole)
{
    // Declared outside the block below so that it outlives the set; otherwise the announcement
    // made by the set's destructor would go unheard.
    LeavingWatch watch;
    // The counter is shared by the whole process and earlier tests may have raised it, so only the
    // difference from this value is checked.
    const unsigned nCount = MXObjectsLeavingCount();
    {
        CMXMapFileSet set;
        set.Add(MakeDataSet(m_dir / "a.kvs"));
        set.Add(MakeDataSet(m_dir / "b.kvs"));
        set.Add(MakeDataSet(m_dir / "c.kvs"));
        set.FindById(1)->AddEntity(MakePoint(0, 1, 1));
        set.RemoveById(1);
        // No data set has the number 7; removing it must announce nothing, which the unchanged
        // list in the next line shows.
        set.RemoveById(7);
        EXPECT_EQ(watch.m_told, (std::vector<std::string>{"b.kvs:2"}));
        set.RemoveAll();
        EXPECT_EQ(watch.m_told, (std::vector<std::string>{"b.kvs:2", "a.kvs:1", "c.kvs:1"}));
        set.Add(MakeDataSet(m_dir / "d.kvs"));
        // A reference that cannot be read is dropped from the set the same way.
        auto* missing = new CMXVectorEngine;
        missing->m_pszFilePath = (m_dir / "missing.kvs").string();
        set.Add(missing);
        EXPECT_EQ(set.LoadReference(missing->m_pszFilePath), MX_RESULT_FAILURE);
        EXPECT_EQ(watch.m_told.back(), "missing.kvs:0");
    }
    // The set went out of scope with d.kvs still in it, so its destructor must announce as well.
    // Together with b, a, c and the missing reference that makes five.
    EXPECT_EQ(watch.m_told.back(), "d.kvs:1");
    EXPECT_EQ(watch.m_told.size(), 5u);
    // Their entities count as leaving: holders of picks look again.
    EXPECT_EQ(MXObjectsLeavingCount(), nCount + 5);
}

// The set holds one data set before the import, so the new ones must be numbered 1 to 3 and each
// engine must carry the number of its own data set. Numbers taken from the position in the folder
// would be 0 to 2 and would collide with the data set already there.
TEST_F(MapFileSet, AShapeFolderGivesEveryDataSetAndItsEngineTheirOwnNumber)
{
    // Three shapefiles with their .dbf, written by GDAL, into a set that already holds
    // a data set.
    GDALAllRegister();
    GDALDriverH driver = GDALGetDriverByName("ESRI Shapefile");
    ASSERT_NE(driver, nullptr);
    for (const char* name : {"a", "b", "c"}) {
        const std::string path = (m_dir / (std::string(name) + ".shp")).string();
        GDALDatasetH file = GDALCreate(driver, path.c_str(), 0, 0, 0, GDT_Unknown, nullptr);
        ASSERT_NE(file, nullptr);
        OGRLayerH layer = GDALDatasetCreateLayer(file, name, nullptr, wkbPoint, nullptr);
        OGRFieldDefnH field = OGR_Fld_Create("NAME", OFTString);
        OGR_L_CreateField(layer, field, 1);
        // OGR copies the field definition into the layer, so the caller still owns this one and
        // has to destroy it.
        OGR_Fld_Destroy(field);
        OGRFeatureH feature = OGR_F_Create(OGR_L_GetLayerDefn(layer));
        OGR_F_SetFieldString(feature, 0, name);
        OGRGeometryH point = OGR_G_CreateGeometry(wkbPoint);
        OGR_G_SetPoint_2D(point, 0, 1, 2);
        // The "Directly" form hands the point over to the feature, so it is freed with the feature
        // and must not be destroyed here.
        OGR_F_SetGeometryDirectly(feature, point);
        EXPECT_EQ(OGR_L_CreateFeature(layer, feature), OGRERR_NONE);
        OGR_F_Destroy(feature);
        // Closing flushes the .shp and .dbf files to disk; without it the import could find them
        // incomplete.
        GDALClose(file);
    }
    CMXScriptedPrompts prompts;
    CMXMapFileSet set;
    set.Add(new CMXVectorEngine);
    CMXDBEngineArray engines;
    ASSERT_EQ(set.ImportShapeFolder(m_dir.string(), &engines), MX_RESULT_SUCCESS);
    ASSERT_EQ(set.GetCount(), 4);
    ASSERT_EQ(engines.GetSize(), 3);
    std::set<short> numbers;
    for (int i = 0; i < engines.GetSize(); ++i) {
        CMXDBEngine* engine = engines.GetAt(i);
        // Position 0 is the data set that was there before, so engine i belongs to position i + 1.
        const CMXVectorEngine* dataSet = set.GetAt(static_cast<short>(i + 1));
        EXPECT_EQ(engine->m_nDataSetId, dataSet->m_nDataSetId);
        EXPECT_EQ(engines.FindByDataSetId(dataSet->m_nDataSetId), engine);
        numbers.insert(engine->m_nDataSetId);
    }
    // A std::set drops duplicates, so two engines with the same number would leave fewer than
    // three elements and fail here.
    EXPECT_EQ(numbers, (std::set<short>{1, 2, 3}));
    for (int i = 0; i < engines.GetSize(); ++i) {
        engines.GetAt(i)->Close();
        // The array does not take the engines off the test's hands; each is closed and deleted
        // here.
        delete engines.GetAt(i);
    }
    // The streamed text is evaluated only when the check fails, that is when the list has an
    // element, so front() is not called on an empty list.
    EXPECT_TRUE(prompts.Shown().empty()) << prompts.ShownTexts().front();
}

TEST_F(MapFileSet, SeedSaveWritesReferenceSectionAndTrailer)
{
    CMXMapFileSet set;
    for (const char* name : {"main.kvs", "r1.kvs", "r2.kvs"})
        set.Add(MakeDataSet(m_dir / name));
    // The flag byte after each reference path holds its visibility: r1 is expected with 1 and r2,
    // hidden here, with 0.
    set.GetAt(2)->m_bVisible = 0;
    ASSERT_EQ(set.SaveActive(true), MX_RESULT_SUCCESS);
    const SeedTail tail = ReadTail(m_dir / "main.kvs");
    ASSERT_TRUE(tail.ok);
    ASSERT_EQ(tail.references.size(), 2u);
    EXPECT_EQ(tail.references[0], std::make_pair((m_dir / "r1.kvs").string(), 1));
    EXPECT_EQ(tail.references[1], std::make_pair((m_dir / "r2.kvs").string(), 0));
    // The count includes the active map, which is not in the reference list: two references plus
    // main.kvs make 3.
    EXPECT_EQ(tail.nCount, 3);
    EXPECT_EQ(tail.activePath, (m_dir / "main.kvs").string());
    // Layer ids in priority order. B, added last, has id 1 and comes before A with id 0.
    EXPECT_EQ(tail.priority, (std::vector<short>{1, 0}));
    EXPECT_EQ(set.GetActive()->m_bModified, 0);

    // A set of one: no references, a trailer counting 1.
    CMXMapFileSet single;
    single.Add(MakeDataSet(m_dir / "one.kvs"));
    ASSERT_EQ(single.SaveActive(false), MX_RESULT_SUCCESS);
    const SeedTail alone = ReadTail(m_dir / "one.kvs");
    ASSERT_TRUE(alone.ok);
    EXPECT_TRUE(alone.references.empty());
    EXPECT_EQ(alone.nCount, 1);
}

TEST_F(MapFileSet, OpensReferencesAndDropsAMissingOneWithAMessage)
{
    {
        CMXMapFileSet writer;
        writer.Add(MakeDataSet(m_dir / "main.kvs"));
        writer.Add(MakeDataSet(m_dir / "gone.kvs"));
        writer.Add(MakeDataSet(m_dir / "ref.kvs"));
        // Saving the active map writes main.kvs only. It names both references, but neither has a
        // file yet; ref.kvs is written below and gone.kvs never is.
        ASSERT_EQ(writer.SaveActive(false), MX_RESULT_SUCCESS);
        writer.MoveFirst();
        writer.GetNext();
        CMXVectorEngine* reference = writer.GetNext();
        // The third GetNext after MoveFirst returns ref.kvs, as the set was filled with main,
        // gone, ref in that order.
        reference = writer.GetNext();
        // The list is left with layer 1 only, where a fresh data set has {1, 0}. After reopening,
        // {0, 1} is expected: layer 0 is back and stands in front, which also shows that the order
        // was not taken from main.kvs.
        reference->m_mxPriorityList.RemoveAll();
        reference->m_mxPriorityList.AddTail(1); // its own trailer: B first
        ASSERT_EQ(writer.SaveSeedFileOf(reference, false), MX_RESULT_SUCCESS);
    }
    // Collects the error messages of the frame, which is where the dropped reference is reported;
    // it has to exist before the set opens the map.
    CMXFrameServicesRecorder frame;
    CMXMapFileSet set;
    ASSERT_EQ(set.OpenSeedWithReferences((m_dir / "main.kvs").string(), nullptr, false), MX_RESULT_SUCCESS);
    // A missing reference does not make the opening fail. The result is success with two of the
    // three data sets and one error that names the file.
    ASSERT_EQ(set.GetCount(), 2);
    EXPECT_EQ(set.GetActive()->m_pszFilePath, (m_dir / "main.kvs").string());
    EXPECT_EQ(set.GetActive()->GetEntityCount(), 1);
    CMXVectorEngine* reference = set.FindByPath((m_dir / "ref.kvs").string());
    ASSERT_NE(reference, nullptr);
    EXPECT_EQ(reference->m_nDataSetId, 2); // 1 went with the missing file
    EXPECT_EQ(std::vector<short>(reference->m_mxPriorityList.begin(), reference->m_mxPriorityList.end()),
              (std::vector<short>{0, 1}));
    ASSERT_EQ(frame.Errors().size(), 1u);
    EXPECT_NE(frame.Errors()[0].find("gone.kvs 파일을 읽는데 실패하였습니다."), std::string::npos);

    // Skipping references reads past them.
    CMXMapFileSet skipped;
    ASSERT_EQ(skipped.OpenSeedWithReferences((m_dir / "main.kvs").string(), nullptr, true), MX_RESULT_SUCCESS);
    // Only the active map is in the set, although the file still lists two references.
    EXPECT_EQ(skipped.GetCount(), 1);
    EXPECT_EQ(CMXMapFileSet().OpenSeedWithReferences((m_dir / "none.kvs").string(), nullptr, false), MX_RESULT_FAILURE);
}

TEST_F(MapFileSet, FailedSaveLeavesTheOldFileAndKeepsTheModifiedFlag)
{
    CMXMapFileSet set;
    set.Add(MakeDataSet(m_dir / "a.kvs"));
    ASSERT_EQ(set.SaveActive(false), MX_RESULT_SUCCESS);
    const std::string before = ReadAll(m_dir / "a.kvs");
    CMXVectorEngine* active = set.GetActive();
    // The 200 extra points make the new seed file larger than the saved one, so it cannot fit
    // under the limit set below.
    for (int i = 0; i < 200; ++i)
        active->AddEntity(MakePoint(0, i, i));
    ASSERT_EQ(active->m_bModified, 1);

    // A full disk: writes beyond a small size fail.
    CMXScriptedPrompts prompts;
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    // Going over the file size limit raises SIGXFSZ, which ends the process by default. Ignored,
    // it lets the write fail with an error that the code under test can see.
    auto* previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tiny = old;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again without special rights.
    tiny.rlim_cur = static_cast<rlim_t>(before.size());
    setrlimit(RLIMIT_FSIZE, &tiny);
    const int nResult = set.SaveActive(false);
    const int nAutosave = set.Autosave();
    // The limit holds for every file this process writes, so it is lifted before the checks, whose
    // own reports might be written to a file too.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);

    EXPECT_EQ(nResult, MX_RESULT_FAILURE);
    EXPECT_EQ(nAutosave, MX_RESULT_FAILURE);
    // The old bytes must survive a failed write, so a save must not start by truncating the map's
    // own file.
    EXPECT_EQ(ReadAll(m_dir / "a.kvs"), before);
    EXPECT_EQ(active->m_bModified, 1);
    // Two calls failed but only one prompt is expected, so the operator is not shown a message for
    // each of them.
    ASSERT_EQ(prompts.Shown().size(), 1u);
    EXPECT_EQ(prompts.Shown()[0].text, "경로와 파일 이름이 올바른지 열려진 파일이 있는지 확인하여 주십시오!!");
    // No left-over working file (the hold of the open map aside).
    for (const auto& entry : fs::directory_iterator(m_dir))
        EXPECT_TRUE(entry.path().filename() == "a.kvs" ||
                    entry.path() == CMXFileLock::LockFileOf((m_dir / "a.kvs").string()))
            << entry.path();
}

TEST_F(MapFileSet, ReadOnlyTargetAsksBeforeSaving)
{
    CMXMapFileSet set;
    set.Add(MakeDataSet(m_dir / "a.kvs"));
    const fs::path path = m_dir / "a.kvs";
    // The text is no valid seed file, so finding it unchanged after the refusal shows that nothing
    // was written, and ReadTail succeeding later shows that it was replaced.
    WriteText(path, "old");
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read);
    CMXScriptedPrompts prompts;
    // Answers are used up in the order they were pushed, so this one serves the save below and the
    // Yes further down the next one.
    prompts.Push(MXPromptAnswer::No);
    EXPECT_EQ(set.SaveActiveWithDatabase(nullptr, false), MX_RESULT_CANCELLED);
    EXPECT_EQ(ReadAll(path), "old");
    ASSERT_EQ(prompts.Shown().size(), 1u);
    EXPECT_EQ(prompts.Shown()[0].caption, "저장경고");
    EXPECT_EQ(prompts.Shown()[0].text, path.string() + "파일이 읽기전용입니다.\n저장하시겠습니까?");
    EXPECT_EQ(prompts.Shown()[0].buttons, MXPromptButtons::YesNo);

    prompts.Push(MXPromptAnswer::Yes);
    EXPECT_EQ(set.SaveActive(false), MX_RESULT_SUCCESS);
    EXPECT_TRUE(ReadTail(path).ok);
}

// A file imported into the map only in part is not the map's own: an unedited map saved
// under its name would still lose what reading left out of it, so the operator is asked.
TEST_F(MapFileSet, SaveAsOverAnotherFileReadInPartAsksEvenUnedited)
{
    CMXMapFileSet set;
    set.Add(MakeDataSet(m_dir / "a.kvs"));
    CMXVectorEngine& map = *set.GetActive();
    const fs::path imported = m_dir / "b.kvs";
    WriteText(imported, "imported in part");
    // The key is the path of the file read in part and the value tells what was left out. That
    // value has to appear in the question.
    map.m_filesReadInPart[imported.string()] = "레코드 3개";
    // An unmodified map rules out unsaved edits as the reason for the question.
    map.m_bModified = 0;
    CMXScriptedPrompts prompts;
    prompts.Push(MXPromptAnswer::No);
    EXPECT_NE(set.SaveActiveAs(imported.string(), nullptr, MX_SEED_VERSION_CURRENT), MX_RESULT_SUCCESS);
    ASSERT_EQ(prompts.Shown().size(), 1u);
    EXPECT_NE(prompts.Shown()[0].text.find("레코드 3개"), std::string::npos) << prompts.Shown()[0].text;
    EXPECT_EQ(ReadAll(imported), "imported in part");
    // After a refusal the map keeps its old path; had it changed already, the next plain save
    // would go to the other file.
    EXPECT_EQ(map.m_pszFilePath, (m_dir / "a.kvs").string());
}

// Whatever the format of the map, the backup is a seed file beside it with the extension .kvk:
// c.DXF gives c.kvk. It has to be readable down to its trailer.
TEST_F(MapFileSet, AutosaveWritesACompleteSeedFileForEveryFormat)
{
    for (const char* name : {"a.kvs", "b.zrm", "c.DXF"}) {
        SCOPED_TRACE(name);
        CMXMapFileSet set;
        set.Add(MakeDataSet(m_dir / name));
        ASSERT_EQ(set.GetActive()->m_bModified, 1);
        ASSERT_EQ(set.Autosave(), MX_RESULT_SUCCESS);
        const fs::path backup = m_dir / (fs::path(name).stem().string() + ".kvk");
        const SeedTail tail = ReadTail(backup);
        EXPECT_TRUE(tail.ok);
        EXPECT_EQ(tail.nCount, 1);
        // A backup is no save. The flag has to stay set, or the operator could close the map
        // without being asked about the edits.
        EXPECT_EQ(set.GetActive()->m_bModified, 1);
        EXPECT_FALSE(fs::exists(m_dir / name)); // the map itself is not touched
    }
}

// The store a.mdb has a working copy a.dbk with newer edits. Saving as new/b.kvs has to carry the
// edits into both new files, take the old working copy away and leave the old store as it was.
TEST_F(MapFileSet, SaveAsMovesTheStoreAndItsWorkingCopyOnlyForTheSavedDataSet)
{
    fs::create_directories(m_dir / "new");
    CMXMapFileSet set;
    set.Add(MakeDataSet(m_dir / "a.kvs"));
    set.Add(MakeDataSet(m_dir / "r.kvs"));
    ASSERT_TRUE(CMXOdbcStore::CreateEmptyStore((m_dir / "a.mdb").string()));
    ASSERT_TRUE(CMXOdbcStore::CreateEmptyStore((m_dir / "a.dbk").string()));
    {
        CMXOdbcStore working;
        ASSERT_EQ(working.Open((m_dir / "a.dbk").string()), 1);
        // The extra table makes the working copy differ from the store; with two equal files the
        // test could not tell which one was copied. The block closes the store before its bytes
        // are read.
        ASSERT_EQ(working.CreateTable("Edited", {"ID"}, {"long"}), 1);
    }
    const std::string store = ReadAll(m_dir / "a.mdb");
    const std::string edited = ReadAll(m_dir / "a.dbk");
    CMXDBEngineArray engines;
    auto* engine = new CMXDBEngine;
    engine->m_strPath = (m_dir / "a.mdb").string();
    engine->m_strDriver = MX_DRIVER_ACCESS;
    engine->m_nDataSetId = 0;
    auto* other = new CMXDBEngine;
    other->m_nDataSetId = 1;
    // Both engines are in the array, but only the one with number 0 belongs to the map being
    // saved. The other must still be the same object afterwards.
    engines.Add(engine);
    engines.Add(other);
    CMXFrameServicesRecorder frame;

    const fs::path target = m_dir / "new" / "b.kvs";
    ASSERT_EQ(set.SaveActiveAs(target.string(), &engines, MX_SEED_VERSION_CURRENT), MX_RESULT_SUCCESS);
    EXPECT_EQ(set.GetActive()->m_pszFilePath, target.string());
    EXPECT_EQ(ReadTail(target).activePath, target.string());
    // The new store gets the content of the working copy, not that of a.mdb, so edits not yet
    // saved to the old store are not lost.
    EXPECT_EQ(ReadAll(m_dir / "new" / "b.mdb"), edited);
    EXPECT_EQ(ReadAll(m_dir / "new" / "b.dbk"), edited);
    EXPECT_FALSE(fs::exists(m_dir / "a.dbk"));
    EXPECT_EQ(ReadAll(m_dir / "a.mdb"), store);
    EXPECT_EQ(set.GetActive()->m_pszDescription, (m_dir / "new" / "b.mdb").string() + ";" + MX_DRIVER_ACCESS);
    ASSERT_EQ(engines.GetSize(), 2);
    EXPECT_EQ(engines.FindByDataSetId(1), other);
    // The engine is looked up again by number, and the one found is checked and deleted; the
    // earlier pointer is not used after the save.
    CMXDBEngine* moved = engines.FindByDataSetId(0);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->m_strPath, (m_dir / "new" / "b.mdb").string());
    delete moved;
    delete other;
}

TEST_F(MapFileSet, KindZeroStoreIsCreatedBoundEditedAndSavedBack)
{
    CMXMapFileSet set;
    set.Add(MakeDataSet(m_dir / "a.kvs"));
    CMXVectorEngine* dataSet = set.GetActive();
    // The caller owns the engine that CreateDatabaseEngine returns. Its path is derived from the
    // map's: a.kvs gives a.mdb.
    std::unique_ptr<CMXDBEngine> engine(dataSet->CreateDatabaseEngine());
    ASSERT_NE(engine, nullptr);
    const std::string store = (m_dir / "a.mdb").string();
    ASSERT_EQ(engine->m_strPath, store);
    ASSERT_EQ(dataSet->CreateEmptyDatabase(engine.get()), MX_RESULT_SUCCESS);
    EXPECT_EQ(CMXOdbcStore::DetectFormat(store), MXStoreFormat::Sqlite);
    EXPECT_EQ(dataSet->CreateEmptyDatabase(engine.get()), MX_RESULT_FAILURE); // never over an existing store
    {
        CMXOdbcStore rows;
        ASSERT_EQ(rows.Open(store), 1) << rows.GetLastError();
        ASSERT_EQ(rows.CreateTable("Road", {"ID", "NAME"}, {"long", "string"}), 1);
        ASSERT_EQ(rows.InsertRecord("Road", 7, {"", "old"}), 1);
    }
    // Opens the file afresh for each call, so the result is what is on disk and not what the
    // engine holds. A file that cannot be opened gives "<closed>", which cannot be taken for a
    // missing value.
    auto valueIn = [](const std::string& path) {
        CMXOdbcStore rows;
        std::int16_t nFound = 0;
        return rows.Open(path) ? rows.GetValueByName(nFound, "Road", 7, "NAME") : std::string("<closed>");
    };

    // Edits go to the working copy; the store keeps its rows until the map is saved.
    ASSERT_TRUE(dataSet->ConnectAccessDatabase(engine.get(), false));
    // The engine goes on naming the store although its edits go to the working copy; the save
    // relies on this path to know where to write back.
    EXPECT_EQ(engine->m_strPath, store);
    EXPECT_EQ(dataSet->m_pszDescription, store + ";" + MX_DRIVER_ACCESS);
    ASSERT_EQ(engine->UpdateValue("Road", "NAME", "new", 7), 1);
    EXPECT_EQ(valueIn(store), "old");
    ASSERT_EQ(set.SaveActiveWithDatabase(engine.get(), false), MX_RESULT_SUCCESS);
    EXPECT_EQ(valueIn(store), "new");
    // The working copy is still there after the save, so the engine can stay open and take further
    // edits.
    EXPECT_EQ(valueIn((m_dir / "a.dbk").string()), "new");
    EXPECT_TRUE(ReadTail(m_dir / "a.kvs").ok);
    EXPECT_TRUE(engine->IsOpen());
    EXPECT_EQ(engine->m_strPath, store); // so that the next save writes back again

    // A map save that fails (full disk) leaves the map byte-identical and the store unwritten.
    const std::string before = ReadAll(m_dir / "a.kvs");
    for (int i = 0; i < 200; ++i)
        dataSet->AddEntity(MakePoint(0, i, i));
    // An edit waiting in the working copy. As the map save below fails, it must not reach the
    // store, or map and attributes would no longer match.
    ASSERT_EQ(engine->UpdateValue("Road", "NAME", "later", 7), 1);
    CMXScriptedPrompts prompts;
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    auto* previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tiny = old;
    // The limit is the size of the map as last saved, which the map with 200 more points exceeds.
    tiny.rlim_cur = static_cast<rlim_t>(before.size());
    setrlimit(RLIMIT_FSIZE, &tiny);
    const int nResult = set.SaveActiveWithDatabase(engine.get(), false);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(nResult, MX_RESULT_FAILURE);
    EXPECT_EQ(ReadAll(m_dir / "a.kvs"), before);
    EXPECT_EQ(valueIn(store), "new");
    engine->Close();
}

TEST_F(MapFileSet, AccessStoreIsEditedInASqliteCopyAndSavedAsANewStoreWhenTaken)
{
    // No Jet file can be made here: a stand-in reader turns the Jet-signed file into
    // the rows a driver would read from it.
    const std::string jet = std::string("\0\1\0\0Standard Jet DB\0", 20) + std::string(100, 'x');
    WriteText(m_dir / "a.mdb", jet);
    CMXMapFileSet set;
    set.Add(MakeDataSet(m_dir / "a.kvs"));
    CMXVectorEngine* dataSet = set.GetActive();
    std::unique_ptr<CMXDBEngine> engine(dataSet->CreateDatabaseEngine());
    ASSERT_NE(engine, nullptr);
    EXPECT_FALSE(dataSet->ConnectAccessDatabase(engine.get(), false)); // the driver cannot read it
    EXPECT_FALSE(fs::exists(m_dir / "a.dbk"));                         // and no byte copy is left

    // The reader gets the path of the Access file, the path of the SQLite file it has to make, and
    // a string for an error. It ignores the first and writes one fixed row, and its result tells
    // whether all steps worked.
    MXSetAccessReader([](const std::string&, const std::string& sqlitePath, std::string&) {
        CMXOdbcStore rows;
        return CMXOdbcStore::CreateEmptyStore(sqlitePath) && rows.Open(sqlitePath) &&
               rows.CreateTable("Road", {"ID", "NAME"}, {"long", "string"}) &&
               rows.InsertRecord("Road", 7, {"", "old"});
    });
    const bool bConnected = dataSet->ConnectAccessDatabase(engine.get(), false);
    // Cleared before the result is checked: ASSERT leaves the test at once and would otherwise
    // keep the reader installed for the tests that follow.
    MXSetAccessReader(nullptr);
    ASSERT_TRUE(bConnected);
    EXPECT_EQ(CMXOdbcStore::DetectFormat((m_dir / "a.dbk").string()), MXStoreFormat::Sqlite);
    ASSERT_EQ(engine->UpdateValue("Road", "NAME", "new", 7), 1);

    // Declined: the map is saved, the attributes are not, and the save says so.
    CMXScriptedPrompts prompts;
    prompts.Push(MXPromptAnswer::No);
    EXPECT_EQ(set.SaveActiveWithDatabase(engine.get(), false), MX_RESULT_FAILURE);
    EXPECT_FALSE(fs::exists(m_dir / "a_sqlite.mdb"));
    // After a refusal the binding still points to the Access file, so the next save asks again.
    EXPECT_EQ(engine->m_strPath, (m_dir / "a.mdb").string());

    // Taken: the new store holds the edits and becomes the binding, also in the saved map.
    prompts.Push(MXPromptAnswer::Yes);
    ASSERT_EQ(set.SaveActiveWithDatabase(engine.get(), false), MX_RESULT_SUCCESS);
    // The new store is placed beside the Access file with "_sqlite" added to the name: a.mdb gives
    // a_sqlite.mdb.
    const std::string newStore = (m_dir / "a_sqlite.mdb").string();
    EXPECT_EQ(engine->m_strPath, newStore);
    EXPECT_EQ(dataSet->m_pszDescription, newStore + ";" + MX_DRIVER_ACCESS);
    EXPECT_TRUE(engine->IsOpen());
    ASSERT_EQ(engine->UpdateValue("Road", "NAME", "newer", 7), 1); // the engine writes its own working copy
    {
        CMXOdbcStore rows;
        std::int16_t nFound = 0;
        ASSERT_EQ(rows.Open(newStore), 1);
        // The edit to "newer" came after the save, so the new store must still say "new"; anything
        // else would mean that the engine writes to the store directly.
        EXPECT_EQ(rows.GetValueByName(nFound, "Road", 7, "NAME"), "new");
    }
    // The Access file is compared byte for byte: in neither round may the save write to it.
    EXPECT_EQ(ReadAll(m_dir / "a.mdb"), jet);
    CMXRecordReader reader;
    CMXVectorEngine saved;
    ASSERT_EQ(reader.Open((m_dir / "a.kvs").string()), MX_RESULT_SUCCESS);
    ASSERT_EQ(saved.ReadSeed(reader), MX_RESULT_SUCCESS);
    // The description holds the binding. It has to be the new one in the file too, or reopening
    // the map would lead back to the Access file.
    EXPECT_EQ(saved.m_pszDescription, dataSet->m_pszDescription);
    engine->Close();

    // The next binding takes the new store, although the Access file is still there.
    CMXDBEngine again;
    // No reader is installed now, so binding to the Access file would fail as it did at the start;
    // success already depends on the new store being chosen.
    ASSERT_TRUE(dataSet->ConnectAccessDatabase(&again, false));
    EXPECT_EQ(again.m_strPath, newStore);
    std::int16_t nFound = 0;
    EXPECT_EQ(again.GetValueByName(nFound, "Road", 7, "NAME"), "new");
}

TEST_F(MapFileSet, SaveAsNeverWritesOverAnAccessFileAtTheNewStorePath)
{
    const std::string jet = std::string("\0\1\0\0Standard Jet DB\0", 20) + std::string(100, 'x');
    fs::create_directories(m_dir / "new");
    WriteText(m_dir / "new" / "b.mdb", jet);
    const std::string oldStore = (m_dir / "a.mdb").string();
    // Both answers must end in a successful save that leaves the Access file alone. With No the
    // engine stays on the old store, with Yes it moves to b_sqlite.mdb in the new folder.
    for (const MXPromptAnswer answer : {MXPromptAnswer::No, MXPromptAnswer::Yes}) {
        SCOPED_TRACE(static_cast<int>(answer));
        CMXMapFileSet set;
        set.Add(MakeDataSet(m_dir / "a.kvs"));
        CMXVectorEngine* dataSet = set.GetActive();
        // The previous round left its store behind, so it is removed and each round starts from an
        // empty one.
        fs::remove(oldStore);
        ASSERT_TRUE(CMXOdbcStore::CreateEmptyStore(oldStore));
        CMXDBEngineArray engines;
        auto* engine = new CMXDBEngine;
        engines.Add(engine);
        ASSERT_TRUE(dataSet->ConnectAccessDatabase(engine, false));
        // The table exists only through this engine, so finding it again after the save shows that
        // the bound store has the edits whichever answer was given.
        ASSERT_EQ(engine->CreateTable("Road", {"ID"}, {"long"}), 1);

        CMXScriptedPrompts prompts;
        prompts.Push(answer);
        ASSERT_EQ(set.SaveActiveAs((m_dir / "new" / "b.kvs").string(), &engines, MX_SEED_VERSION_CURRENT),
                  MX_RESULT_SUCCESS);
        // One question per save: neither a silent choice nor a second prompt is accepted.
        EXPECT_EQ(prompts.Shown().size(), 1u);
        EXPECT_EQ(ReadAll(m_dir / "new" / "b.mdb"), jet);
        CMXDBEngine* bound = engines.FindByDataSetId(0);
        ASSERT_NE(bound, nullptr);
        const std::string expected =
            answer == MXPromptAnswer::Yes ? (m_dir / "new" / "b_sqlite.mdb").string() : oldStore;
        EXPECT_EQ(bound->m_strPath, expected);
        EXPECT_EQ(dataSet->m_pszDescription, expected + ";" + MX_DRIVER_ACCESS);
        EXPECT_EQ(bound->TableExists("Road"), 1);
        delete bound;
    }
}

TEST_F(MapFileSet, CompanionsAreFoundWhateverTheCaseOfTheirExtension)
{
    // Only the name matters, so an empty file will do. The map is called Roads.zrm, and on a
    // case-sensitive file system a plain lookup of "Roads.zra" would miss this one.
    WriteText(m_dir / "Roads.ZRA", "");
    CMXVectorEngine dataSet;
    dataSet.m_pszFilePath = (m_dir / "Roads.zrm").string();
    std::unique_ptr<CMXDBEngine> engine(dataSet.CreateDatabaseEngine());
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->m_strPath, (m_dir / "Roads.ZRA").string());
    EXPECT_EQ(engine->m_nKind, MX_DBKIND_ZRA);
    // Only a dot in the last part of the path starts an extension. The one in the folder "a.b"
    // must not be taken for it, or the result would be "/x/a.mdb".
    EXPECT_EQ(MXReplaceExtension("/x/a.b/roads", "mdb"), "/x/a.b/roads.mdb");
    // A path that already has the working copy's extension has no working copy of its own; the
    // empty string says so.
    EXPECT_EQ(MXWorkingCopyOf("/x/a.dbk"), "");
    dataSet.m_pszFilePath = "/x/a.dgn";
    EXPECT_EQ(dataSet.CreateDatabaseEngine(), nullptr);

    // An empty store is made only where none is.
    WriteText(m_dir / "kept.dbf", "rows");
    CMXDBEngine dbase;
    dbase.m_nKind = MX_DBKIND_DBASE;
    EXPECT_EQ(dataSet.CreateEmptyDatabaseAt(&dbase, (m_dir / "kept.dbf").string()), MX_RESULT_FAILURE);
    EXPECT_EQ(ReadAll(m_dir / "kept.dbf"), "rows");
    EXPECT_EQ(dataSet.CreateEmptyDatabaseAt(&dbase, (m_dir / "new.dbf").string()), MX_RESULT_SUCCESS);
    // The folder "no" does not exist and is not created on the way, so the call fails.
    EXPECT_EQ(dataSet.CreateEmptyDatabaseAt(&dbase, (m_dir / "no" / "x.dbf").string()), MX_RESULT_FAILURE);
}

TEST_F(MapFileSet, DispatchByExtension)
{
    // Handlers that record what they were asked, for the ZRM text form; DXF goes through
    // the built-in reader and writer, DGN through the DGN exchange; the other formats have
    // none yet.
    std::vector<std::string> calls;
    // The handlers write nothing and only note the path, with "+db" when an engine was passed.
    // They hold a reference to the local list, so they must be taken out before this test returns.
    auto recorder = [&calls](CMXVectorEngine&, CMXDBEngine* engine, const std::string& path) {
        calls.push_back(path + (engine ? "+db" : ""));
        return static_cast<int>(MX_RESULT_SUCCESS);
    };
    for (auto operation : {MXFormatOperation::Read, MXFormatOperation::Write, MXFormatOperation::Export})
        MXSetFormatHandler(operation, "ZRM", recorder);
    WriteText(m_dir / "m.kvs", "");
    {
        CMXMapFileSet seed;
        seed.Add(MakeDataSet(m_dir / "m.kvs"));
        ASSERT_EQ(seed.SaveActive(false), MX_RESULT_SUCCESS);
    }
    // The upper-case name is a real copy with a point in it, so opening it shows both that the
    // extension is matched in any case and that the file itself is read.
    fs::copy_file(m_dir / "m.kvs", m_dir / "U.KVS");

    enum class Op
    {
        Open,
        Export,
        Save,
        SaveAs
    };
    // One row of the table: the operation, the file name, the expected result, how often the
    // handler is called and what the operator sees. A row without a message demands that nothing
    // is shown, even when the operation fails.
    struct Case
    {
        Op op;
        std::string name;
        int nResult;
        int nCalls;      // handler calls
        const char* msg; // part of the message shown, or null for none
    };
    const Case cases[] = {
        {Op::Open, "m.kvs", MX_RESULT_SUCCESS, 0, nullptr},
        {Op::Open, "U.KVS", MX_RESULT_SUCCESS, 0, nullptr},
        {Op::Open, "missing.zrd", MX_RESULT_FAILURE, 0, nullptr},
        {Op::Open, "a.zrm", MX_RESULT_SUCCESS, 1, nullptr},
        {Op::Open, "a.ZRM", MX_RESULT_SUCCESS, 1, nullptr},
        {Op::Open, "a.Dxf", MX_RESULT_FAILURE, 0, "파일 읽기 오류 ["},
        {Op::Open, "a.DGN", MX_RESULT_FAILURE, 0, "DGN(v7) 파일이 아니거나"}, // the DGN exchange: no such file
        {Op::Open, "a.txt", MX_RESULT_FAILURE, 0, "지원하지 않는 확장자 입니다."},
        {Op::Export, "x.KVS", MX_RESULT_FAILURE, 0, "지원하지 않는 저장 포맷입니다."},
        {Op::Export, "x.DXF", MX_RESULT_SUCCESS, 0, nullptr},
        {Op::Export, "x.dgn", MX_RESULT_FAILURE, 0, nullptr}, // no seed.dgn beside the test program
        {Op::Export, "x.zrm", MX_RESULT_SUCCESS, 1, "No Database, Do you continue?"},
        {Op::Export, "x.tif", MX_RESULT_FAILURE, 0, nullptr},
        {Op::Save, "s.ZRM", MX_RESULT_SUCCESS, 1, nullptr},
        {Op::Save, "s.shp", MX_RESULT_FAILURE, 0, nullptr},
        {Op::Save, "s.dxf", MX_RESULT_SUCCESS, 0, nullptr},
        {Op::Save, "s.xyz", MX_RESULT_FAILURE, 0, nullptr},
        {Op::SaveAs, "t.zrm", MX_RESULT_SUCCESS, 1, nullptr},
        {Op::SaveAs, "t.txt", MX_RESULT_FAILURE, 0, "저장 실패 : 지원하지 않는 확장자입니다."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        CMXScriptedPrompts prompts;
        // Serves the one row that asks a question, the export to x.zrm without a database. The
        // object is made anew for each row, so neither an unused answer nor a message carries
        // over.
        prompts.Push(MXPromptAnswer::Ok);
        const std::string path = (m_dir / c.name).string();
        int nResult = 0;
        if (c.op == Op::Open) {
            CMXVectorEngine dataSet;
            nResult = dataSet.OpenByExtension(path, nullptr);
            if (nResult == MX_RESULT_SUCCESS && MXPathExtension(path) == "kvs") {
                EXPECT_EQ(dataSet.GetEntityCount(), 1); // the file given was read
            }
        } else if (c.op == Op::Export) {
            CMXVectorEngine dataSet;
            nResult = dataSet.ExportByExtension(path, nullptr);
        } else {
            CMXMapFileSet set;
            // For a plain save the map already has the path under test; for a save under a new
            // name it starts as t.zrm and the path is given in the call.
            set.Add(MakeDataSet(c.op == Op::Save ? path : (m_dir / "t.zrm").string()));
            nResult = c.op == Op::Save ? set.SaveActive(false) : set.SaveActiveAs(path, nullptr, 0);
            if (c.op == Op::SaveAs && nResult == MX_RESULT_SUCCESS) {
                EXPECT_EQ(set.GetActive()->m_pszFilePath, path);
            }
        }
        EXPECT_EQ(nResult, c.nResult);
        EXPECT_EQ(static_cast<int>(calls.size()), c.nCalls);
        if (c.msg) {
            // Must be an ASSERT, as the next line takes the first element and would read past an
            // empty list.
            ASSERT_FALSE(prompts.Shown().empty());
            EXPECT_NE(prompts.Shown()[0].text.find(c.msg), std::string::npos) << prompts.Shown()[0].text;
        } else {
            EXPECT_TRUE(prompts.Shown().empty());
        }
    }
    for (auto operation : {MXFormatOperation::Read, MXFormatOperation::Write, MXFormatOperation::Export})
        MXSetFormatHandler(operation, "zrm", nullptr);
}

TEST_F(MapFileSet, SeedFileOfAReferenceInBothFormsCarriesTheActiveTrailerAndLeavesTheStore)
{
    CMXMapFileSet set;
    set.Add(MakeDataSet(m_dir / "main.kvs"));
    set.Add(MakeDataSet(m_dir / "ref.kvs"));
    WriteText(m_dir / "ref.mdb", "store");
    CMXDBEngine engine;
    engine.m_strPath = (m_dir / "ref.mdb").string();
    // Without a data set there is nothing to write, so the call has to report a failure and not
    // crash.
    EXPECT_EQ(set.SaveSeedFileOf(nullptr, &engine, false), MX_RESULT_FAILURE);
    // Runs both overloads, first without and then with a database engine; they have to produce the
    // same trailer.
    for (int nForm = 0; nForm < 2; ++nForm) {
        SCOPED_TRACE(nForm);
        // Removes the file of the first round, so the second cannot pass by reading what the first
        // one wrote.
        fs::remove(m_dir / "ref.kvs");
        const int nResult =
            nForm == 0 ? set.SaveSeedFileOf(set.GetAt(1), false) : set.SaveSeedFileOf(set.GetAt(1), &engine, false);
        ASSERT_EQ(nResult, MX_RESULT_SUCCESS);
        const SeedTail tail = ReadTail(m_dir / "ref.kvs");
        ASSERT_TRUE(tail.ok);
        EXPECT_TRUE(tail.references.empty());
        // The trailer describes the whole set, not the file: it counts 2 and names main.kvs as
        // active, while the reference list of ref.kvs is empty.
        EXPECT_EQ(tail.nCount, 2);
        EXPECT_EQ(tail.activePath, (m_dir / "main.kvs").string());
    }
    EXPECT_EQ(ReadAll(m_dir / "ref.mdb"), "store");
}

TEST_F(MapFileSet, CadAndDgnExportsGoThroughTheInstalledExchangeOrFailWithAMessage)
{
    CMXVectorEngine dataSet;
    const std::string path = (m_dir / "x.out").string();
    struct Case
    {
        const char* name;
        std::function<int()> run;
        const char* extension;
        MXFormatOptions expected;
        // Without an installed handler: the built-in one's message (null: it writes).
        const char* defaultMessage;
    };
    // ExportDwg and ExportCadDrawing share the extension "dwg" and differ only in the file type in
    // their options, 0 against 1. The handler must get the options unchanged to tell them apart.
    const Case cases[] = {
        {"ExportDwg",
         [&] { return dataSet.ExportDwg(path); },
         "dwg",
         {0, "", ""},
         "DWG 파일로 내보내는 기능은 이 플랫폼에서 제공되지 않습니다"},
        {"ExportCadDrawing", [&] { return dataSet.ExportCadDrawing(path); }, "dwg", {1, "", ""}, nullptr},
        {"ExportDgn",
         [&] { return dataSet.ExportDgn(path, "/p/seed.dgn", "/t/level.tbl"); },
         "dgn",
         {0, "/p/seed.dgn", "/t/level.tbl"},
         "형식을 처리하는 기능이 아직 없습니다: "},
    };
    // Each case runs twice: first with what is built in, then with a handler that only records.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            CMXScriptedPrompts prompts;
            // The cases share one output path, so the file of an earlier case has to go before its
            // absence can be checked.
            fs::remove(path);
            if (std::string(c.extension) == "dgn") {
                // DGN has its exchange built in: without the seed file it fails and says so in
                // the command window.
                EXPECT_EQ(c.run(), MX_RESULT_FAILURE);
                EXPECT_TRUE(prompts.Shown().empty());
            } else if (c.defaultMessage) {
                EXPECT_EQ(c.run(), MX_RESULT_FAILURE);
                ASSERT_EQ(prompts.Shown().size(), 1u);
                EXPECT_NE(prompts.Shown()[0].text.find(std::string(c.defaultMessage)), std::string::npos);
                EXPECT_NE(prompts.Shown()[0].text.find(path), std::string::npos);
                EXPECT_FALSE(fs::exists(path));
            } else {
                // The exchange's DXF file type goes through the DXF writer.
                EXPECT_EQ(c.run(), MX_RESULT_SUCCESS);
                EXPECT_TRUE(prompts.Shown().empty());
                // Searching backwards from position 0 can only match at the start, so this asks
                // whether the file begins with a DXF section.
                EXPECT_EQ(ReadAll(path).rfind("  0\nSECTION\n", 0), 0u);
            }
        }
        std::vector<MXFormatOptions> seen;
        MXSetFormatHandlerWithOptions(
            MXFormatOperation::Export, c.extension,
            [&](CMXVectorEngine& target, CMXDBEngine*, const std::string& to, const MXFormatOptions& options) {
                EXPECT_EQ(&target, &dataSet);
                EXPECT_EQ(to, path);
                seen.push_back(options);
                return static_cast<int>(MX_RESULT_SUCCESS);
            });
        EXPECT_EQ(c.run(), MX_RESULT_SUCCESS);
        // Clearing brings the built-in exchange back and does not leave the extension without one:
        // the second "dwg" case, which runs after this, needs it for its first half. It comes
        // before the ASSERT below, since the handler refers to locals of this round.
        MXSetFormatHandlerWithOptions(MXFormatOperation::Export, c.extension, nullptr);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].nCadFileType, c.expected.nCadFileType);
        EXPECT_EQ(seen[0].seedFilePath, c.expected.seedFilePath);
        EXPECT_EQ(seen[0].levelTablePath, c.expected.levelTablePath);
    }
}

// The active map is written with its reference list, other.kvs as a seed file without references,
// and z.zrm through the handler for its format.
TEST_F(MapFileSet, SaveAllSavesEachDataSetByItsOwnFormat)
{
    std::vector<std::string> calls;
    MXSetFormatHandler(MXFormatOperation::Write, "zrm",
                       [&calls](CMXVectorEngine&, CMXDBEngine*, const std::string& path) {
                           calls.push_back(path);
                           return static_cast<int>(MX_RESULT_SUCCESS);
                       });
    CMXMapFileSet set;
    set.Add(MakeDataSet(m_dir / "main.kvs"));
    set.Add(MakeDataSet(m_dir / "other.kvs"));
    set.Add(MakeDataSet(m_dir / "z.zrm"));
    EXPECT_EQ(set.SaveAll(false), MX_RESULT_SUCCESS);
    // Taken out before the checks because the handler holds a reference to the local list.
    MXSetFormatHandler(MXFormatOperation::Write, "zrm", nullptr);
    EXPECT_EQ(calls, std::vector<std::string>{(m_dir / "z.zrm").string()});
    // The references of the active map include z.zrm, although that one is not a seed file.
    EXPECT_EQ(ReadTail(m_dir / "main.kvs").references.size(), 2u);
    const SeedTail other = ReadTail(m_dir / "other.kvs");
    EXPECT_TRUE(other.ok);
    EXPECT_TRUE(other.references.empty());
    EXPECT_EQ(other.activePath, (m_dir / "main.kvs").string());
    // The handler only notes the path, so a file of that name could only come from the seed
    // writer.
    EXPECT_FALSE(fs::exists(m_dir / "z.zrm")); // no seed bytes in the ZRM file
}

TEST_F(MapFileSet, ZrmMapsGoThroughTheBridgeAndExportTakesTheNewPath)
{
    // Both forms are written and read back, and the single point has to survive the round trip.
    for (const char* name : {"w.zrm", "w.ZRB"}) {
        SCOPED_TRACE(name);
        CMXMapFileSet set;
        set.Add(MakeDataSet(m_dir / name));
        ASSERT_EQ(set.SaveActive(false), MX_RESULT_SUCCESS);
        EXPECT_EQ(set.GetActive()->m_bModified, 0);
        CMXVectorEngine back;
        ASSERT_EQ(back.OpenByExtension((m_dir / name).string(), nullptr), MX_RESULT_SUCCESS);
        EXPECT_EQ(back.GetEntityCount(), 1);
    }

    CMXMapFileSet set;
    set.Add(MakeDataSet(m_dir / "a.kvs"));
    CMXScriptedPrompts prompts;
    // An unknown extension fails without a prompt, unlike the image format below, which is known
    // but cannot be produced here.
    EXPECT_EQ(set.ExportActive((m_dir / "e.abc").string(), nullptr), MX_RESULT_FAILURE);
    EXPECT_TRUE(prompts.Shown().empty());
    EXPECT_EQ(set.ExportActive((m_dir / "e.tif").string(), nullptr), MX_RESULT_FAILURE);
    ASSERT_EQ(prompts.Shown().size(), 1u);
    // The data core alone cannot draw the map: the image export says so, naming the file.
    EXPECT_NE(prompts.Shown()[0].text.find((m_dir / "e.tif").string()), std::string::npos);
    // Without the image engine's exporter the set says that the format is not handled.
    MXSetMapImageExporter(nullptr);
    EXPECT_EQ(set.ExportActive((m_dir / "e.tif").string(), nullptr), MX_RESULT_FAILURE);
    ASSERT_EQ(prompts.Shown().size(), 2u);
    EXPECT_NE(prompts.Shown()[1].text.find("TIF 형식을"), std::string::npos);
    MXInstallDataCore();
    EXPECT_EQ(set.ExportActive((m_dir / "e.zrm").string(), nullptr), MX_RESULT_SUCCESS);
    // A successful export also moves the map to the new path, so the next plain save would write
    // e.zrm and no longer a.kvs. The failed exports before it left no such change to undo.
    EXPECT_EQ(set.GetActive()->m_pszFilePath, (m_dir / "e.zrm").string());
    EXPECT_TRUE(fs::exists(m_dir / "e.zrm"));
}

TEST_F(MapFileSet, OpenFileAddsTheMapAndSetsEveryDisplayWindow)
{
    {
        CMXMapFileSet writer;
        writer.Add(MakeDataSet(m_dir / "a.kvs"));
        ASSERT_EQ(writer.SaveActive(false), MX_RESULT_SUCCESS);
        // Changing the path is enough to change the format: the next save picks its writer by the
        // extension, so one data set gives both input files.
        writer.GetActive()->m_pszFilePath = (m_dir / "b.zrm").string();
        ASSERT_EQ(writer.SaveActive(false), MX_RESULT_SUCCESS);
    }
    CMXMapFileSet set;
    // OpenFile answers 1 or 0, not with a result code as the save functions do.
    ASSERT_EQ(set.OpenFile((m_dir / "a.kvs").string(), nullptr, false), 1);
    ASSERT_EQ(set.OpenFile((m_dir / "b.zrm").string(), nullptr, false), 1);
    EXPECT_EQ(set.GetCount(), 2);
    EXPECT_EQ(set.GetAt(1)->GetEntityCount(), 1);
    CMXScriptedPrompts prompts;
    EXPECT_EQ(set.OpenFile((m_dir / "c.txt").string(), nullptr, false), 0);
    EXPECT_EQ(set.OpenFile((m_dir / "gone.kvs").string(), nullptr, false), 0);
    ASSERT_EQ(prompts.Shown().size(), 2u);
    EXPECT_EQ(prompts.Shown()[0].text, "지원하지 않는 확장자 입니다.");
    EXPECT_EQ(prompts.Shown()[1].text,
              (m_dir / "gone.kvs").string() +
                  " 파일을 읽는데 실패하였습니다.\n파일이 없거나 비어 있거나 읽을 수 없습니다.");
    // The two failed openings must not leave an empty data set behind.
    EXPECT_EQ(set.GetCount(), 2);
}

// Every layer's rectangle, each group's and each data set's are those of what they hold,
// on a map large enough that its layers are walked by several threads (and on a small
// one, walked on the calling thread). Empty layers stay empty; the count is every entity.
TEST_F(MapFileSet, RecalcExtentsUnitesEveryLayerOfSmallAndLargeMaps)
{
    for (const int nPerLayer : {3, 12000}) {
        SCOPED_TRACE(nPerLayer);
        CMXMapFileSet set;
        for (int d = 0; d < 2; ++d) {
            auto* dataSet = new CMXVectorEngine;
            for (int g = 0; g < 3; ++g) {
                CMXUserLayer* group = AddGroup(*dataSet, ("group" + std::to_string(g)).c_str());
                for (int l = 0; l < 3; ++l) {
                    CMXSystemLayer* layer = AddLayer(*dataSet, *group, ("layer" + std::to_string(l)).c_str());
                    if (l == 2)
                        continue; // left empty
                    for (int i = 0; i < nPerLayer; ++i)
                        dataSet->AddEntity(MakePoint(layer->m_nLayerId, 100 * d + 10 * g + l + i % 7, -i % 5 - g));
                }
            }
            // Stale rectangles, as an edit without a recalculation leaves them.
            dataSet->m_mxMBR.SetRect(-1e6, -1e6, 1e6, 1e6);
            for (CMXUserLayer* group : dataSet->m_mxUserLayerList)
                for (CMXSystemLayer* layer : group->m_mxSystemLayerList)
                    layer->m_mxMBR.SetRect(-5, -5, 5, 5);
            set.Add(dataSet);
        }
        // Two data sets with three groups of two filled layers each: 12 times the points per
        // layer, so 36 for the small map and 144000 for the large one.
        EXPECT_EQ(set.RecalcExtents(), 2 * 3 * 2 * nPerLayer);
        for (int d = 0; d < 2; ++d) {
            CMXVectorEngine* dataSet = set.GetAt(d);
            int g = 0;
            for (CMXUserLayer* group : dataSet->m_mxUserLayerList) {
                int l = 0;
                for (CMXSystemLayer* layer : group->m_mxSystemLayerList) {
                    const CMXMBR& r = layer->m_mxMBR;
                    if (l == 2) {
                        // Empty means that the minimum is greater than the maximum. A rectangle of
                        // zeros would count as a point at the origin and pull the united rectangle
                        // towards it.
                        EXPECT_GT(r.m_vtMin.x, r.m_vtMax.x) << "an empty layer has an empty rectangle";
                    } else {
                        EXPECT_EQ(r.m_vtMin.x, 100 * d + 10 * g + l);
                        EXPECT_EQ(r.m_vtMax.x, 100 * d + 10 * g + l + std::min(nPerLayer - 1, 6));
                        EXPECT_EQ(r.m_vtMax.y, -g);
                        EXPECT_EQ(r.m_vtMin.y, -std::min(nPerLayer - 1, 4) - g);
                    }
                    ++l;
                }
                EXPECT_EQ(group->m_mxMBR.m_vtMin.x, 100 * d + 10 * g);
                // The group's left edge comes from its first layer and the right edge from its
                // second, which is shifted by 1. For the large map, data set 1 and group 2, that
                // is 120 to 127.
                EXPECT_EQ(group->m_mxMBR.m_vtMax.x, 100 * d + 10 * g + 1 + std::min(nPerLayer - 1, 6));
                ++g;
            }
            EXPECT_EQ(dataSet->m_mxMBR.m_vtMin.x, 100 * d);
            EXPECT_EQ(dataSet->m_mxMBR.m_vtMax.y, 0);
        }
        EXPECT_EQ(set.m_mxUnionMBR.m_vtMin.x, 0);
        // The right edge comes from data set 1, group 2, layer 1: 100 + 20 + 1 plus the largest
        // offset, so 123 for the small map and 127 for the large one.
        EXPECT_EQ(set.m_mxUnionMBR.m_vtMax.x, 100 + 20 + 1 + std::min(nPerLayer - 1, 6));
    }
}

} // namespace
