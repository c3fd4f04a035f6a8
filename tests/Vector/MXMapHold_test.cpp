// One program at a time writes a map. A second copy of the program that opens a map
// another holds is told who holds it (user, computer, process) and opens it read-only: its
// Save, Save All and autosave write nothing there, its Save As writes under another name.
// Before any save the map's files are checked against how they stood when read: a change
// made since by someone else is named and written over only when the operator says so. The
// hold dies with its program, so a killed program blocks no one.
#include "../TempFolderTest.h"
#include "AnotherProgram.h"
#include "Database/MXDBEngine.h"
#include "Database/MXOdbcStore.h"
#include "EngineTestSupport.h"
#include "FileIO/SHP/MXShapeFormat.h"
#include "Platform/MXPathUtil.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Engine/MXFileLock.h"
#include "Vector/Engine/MXMapFileSet.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <gtest/gtest.h>
#include <shapefil.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <pwd.h>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// One row of the parameter table. WriteMap picks its writer by the map name, FilesOfMap reads the
// listed files, and the tests join the names to the temp folder, so the names here carry no
// folder.
struct MapKind
{
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // or underscores.
    const char* name;
    // The map file and the files beside it that make up the map.
    const char* map;
    // The files compared byte for byte before and after a refused save. Side files such as the
    // store's working copy are left out on purpose; the tests check those separately.
    std::vector<const char*> files;
    // The name Save As writes to.
    const char* other;
};

// A new row also needs its own branch in WriteMap, since a map name not matched there falls
// through to the seed map writer and yields roads.kvs.
const MapKind kMapKinds[] = {
    {"Shapefile", "roads.shp", {"roads.shp", "roads.shx", "roads.dbf"}, "copy.shp"},
    {"ZrmText", "roads.zrm", {"roads.zrm", "roads.zra"}, "copy.zrm"},
    {"ZrmBinary", "two_layers.zrb", {"two_layers.zrb", "two_layers.zrn"}, "copy.zrb"},
    {"SeedWithStore", "roads.kvs", {"roads.kvs", "roads.mdb"}, "copy.kvs"},
};

// Binary mode keeps the "\r\n" that Lines puts in from being altered on the way to disk.
void WriteText(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// Ends the last line with a line break as well, so {"A", "B"} gives "A\r\nB\r\n".
std::string Lines(std::initializer_list<const char*> lines)
{
    std::string text;
    for (const char* line : lines)
        text += std::string(line) + "\r\n";
    return text;
}

// Writes three lines from x = 0 to x = 10 at y = 0, 1 and 2, with one NAME row for each. SHPCreate
// makes the .shx along with the .shp, which completes the three files of the row.
void WriteShapefileMap(const fs::path& dir)
{
    SHPHandle shp = SHPCreate((dir / "roads.shp").c_str(), SHPT_ARC);
    DBFHandle dbf = DBFCreateEx((dir / "roads.dbf").c_str(), "UTF-8");
    DBFAddField(dbf, "NAME", FTString, 20, 0);
    for (int i = 0; i < 3; ++i) {
        double x[] = {0.0, 10.0};
        double y[] = {double(i), double(i)};
        SHPObject* line = SHPCreateSimpleObject(SHPT_ARC, 2, x, y, nullptr);
        // The -1 appends, so shape i gets number i and pairs with attribute record i written
        // below.
        SHPWriteObject(shp, -1, line);
        SHPDestroyObject(line);
        DBFWriteStringAttribute(dbf, i, 0, ("도로 " + std::to_string(i)).c_str());
    }
    // Both handles are closed before the function returns, because the libraries finish the file
    // headers on closing and the map is opened right afterwards.
    SHPClose(shp);
    DBFClose(dbf);
}

// Two points in one layer. The attribute file repeats the layer id 1, the layer name and the
// record numbers 1 and 2 of the geometry file, so keep the two in step when adding a record.
void WriteZrmTextMap(const fs::path& dir)
{
    WriteText(dir / "roads.zrm", Lines({"<LAYER_START>", "$LAYER_ID",   "1",
                                        "$END",          "$LAYER_NAME", "\"ROAD\"",
                                        "$END",          "<HEADER>",    "$GEOMETRIC_METADATA",
                                        "MASK(POINT)",   "DIM(2)",      "$END",
                                        "<END>",         "<DATA>",      "$RECORD 1",
                                        "POINT",         "10.0 20.0",   "$RECORD 2",
                                        "POINT",         "30.0 40.0",   "<END>",
                                        "<LAYER_END>"}));
    WriteText(dir / "roads.zra", Lines({"<LAYER_START>",
                                        "$LAYER_ID",
                                        "1",
                                        "$END",
                                        "$LAYER_NAME",
                                        "\"ROAD\"",
                                        "$END",
                                        "<HEADER>",
                                        "$VERSION",
                                        "1",
                                        "$END",
                                        "$ASPATIAL_FIELD_DEF",
                                        "ATTRIB(\"ID\",NUMERIC, 9, 0, TRUE)",
                                        "ATTRIB(\"NAME\",STRING, 20, 0, TRUE)",
                                        "$END",
                                        "<END>",
                                        "<DATA>",
                                        "$RECORD 1",
                                        "1, \"Main\"",
                                        "$RECORD 2",
                                        "2, \"Side\"",
                                        "<END>",
                                        "<LAYER_END>"}));
}

// Copies ready-made files, as a binary map is not spelled out here. copy_file throws when the
// source is missing or the target exists, so the folder must not hold these names yet.
void WriteZrmBinaryMap(const fs::path& dir)
{
    for (const char* name : {"two_layers.zrb", "two_layers.zrn"})
        fs::copy_file(fs::path(KARTOVIA_TEST_DATA_DIR) / "zrm" / name, dir / name);
}

// Saves a one-point seed map through a file set of its own, then puts an empty store with the same
// base name beside it. A failed ASSERT leaves this helper but not the test that called it.
void WriteSeedMapWithStore(const fs::path& dir)
{
    auto* dataSet = new CMXVectorEngine;
    CMXUserLayer* group = AddGroup(*dataSet, "roads");
    CMXSystemLayer* layer = AddLayer(*dataSet, *group, "A");
    dataSet->AddEntity(MakePoint(layer->m_nLayerId, 1, 2));
    // Set before the save, since SaveActive is given no path.
    dataSet->m_pszFilePath = (dir / "roads.kvs").string();
    CMXMapFileSet set;
    set.Add(dataSet);
    ASSERT_EQ(set.SaveActive(false), MX_RESULT_SUCCESS);
    ASSERT_TRUE(CMXOdbcStore::CreateEmptyStore((dir / "roads.mdb").string()));
}

void WriteMap(const MapKind& kind, const fs::path& dir)
{
    // A std::string, so that == below compares the characters and not the pointers.
    const std::string map = kind.map;
    if (map == "roads.shp")
        WriteShapefileMap(dir);
    else if (map == "roads.zrm")
        WriteZrmTextMap(dir);
    else if (map == "two_layers.zrb")
        WriteZrmBinaryMap(dir);
    else
        WriteSeedMapWithStore(dir);
}

// Asks for the effective user. Where the system has no entry for it the result is empty, and
// Identity then looks for the bare label.
std::string UserName()
{
    const passwd* entry = ::getpwuid(::geteuid());
    return entry ? entry->pw_name : std::string();
}

std::string HostName()
{
    // Zero-filled and read one byte short, so the name stays terminated even when gethostname cuts
    // off a long one.
    char name[256] = {};
    ::gethostname(name, sizeof name - 1);
    return name;
}

// A map opened in a file set of this program, with its attribute engines.
class COpenMap
{
public:
    // The engines are released here by hand, since the array holds plain pointers. This body runs
    // before the members are destroyed, so m_set and its data sets still exist while the engines
    // close.
    ~COpenMap()
    {
        for (int i = 0; i < m_engines.GetSize(); ++i)
            if (CMXDBEngine* engine = m_engines.GetAt(i)) {
                engine->Close();
                delete engine;
            }
    }
    // Succeeds when OpenFile returns 1 and a data set is active. Being opened read-only counts as
    // success too, so tests of a held map ask HeldElsewhereBy as well.
    bool Open(const std::string& path) { return m_set.OpenFile(path, &m_engines, true) == 1 && Active(); }
    CMXVectorEngine* Active() { return m_set.GetActive(); }
    // Looked up anew at each call by the active data set's id; null when no data set is active.
    CMXDBEngine* Engine() { return Active() ? m_engines.FindByDataSetId(Active()->m_nDataSetId) : nullptr; }
    // Moves the map by (2, 3) so that a save has different coordinates to write, and marks it
    // modified explicitly so that the save has a reason to run.
    void Edit()
    {
        Active()->MoveAll(CMXVertex(2, 3, 0));
        Active()->SetModified();
    }
    int Save() { return m_set.SaveActiveWithDatabase(Engine(), true); }

    CMXMapFileSet m_set;
    CMXDBEngineArray m_engines;
};

// Runs each test once per row of kMapKinds, in a temp folder of its own. The shapefile handlers
// are installed in the constructor, before a test can open the Shapefile row.
class OneWriterPerMap : public CTempFolderTest, public ::testing::WithParamInterface<MapKind>
{
protected:
    OneWriterPerMap() : CTempFolderTest("kartovia_hold_") { MXInstallShapefileHandlers(); }

    std::string Path(const std::string& name) const { return (m_dir / name).string(); }
    // Keyed by file name, so that one == compares the whole map and a failure shows which file
    // differs.
    std::map<std::string, std::string> FilesOfMap(const MapKind& kind) const
    {
        std::map<std::string, std::string> bytes;
        for (const char* name : kind.files)
            bytes[name] = ReadFile(Path(name));
        return bytes;
    }
    // The parts may stand in any order, but each must occur; an empty list of parts is satisfied
    // by any text.
    static bool Says(const std::string& text, const std::vector<std::string>& parts)
    {
        return std::all_of(parts.begin(), parts.end(),
                           [&text](const std::string& part) { return text.find(part) != std::string::npos; });
    }
    // The identity of the other program as its hold names it.
    static std::vector<std::string> Identity(pid_t pid)
    {
        // The labels are Korean for user, computer and process, and must match the wording of the
        // holder text exactly.
        return {"사용자 " + UserName(), "컴퓨터 " + HostName(), "프로세스 " + std::to_string(pid)};
    }

    // Keeps the prompts that were shown and hands out the answers pushed beforehand. The tests
    // clear it before a step so that they count that step's prompts alone.
    CMXScriptedPrompts m_prompts;
};

// Goes through open, save, Save All and autosave against a living holder, then leaves by Save As.
// The same data set is used throughout, so the edit refused under the old name is what gets
// written under the new one.
TEST_P(OneWriterPerMap, SecondProgramIsToldWhoHoldsTheMapAndWritesItOnlyUnderAnotherName)
{
    const MapKind& kind = GetParam();
    WriteMap(kind, m_dir);
    // Must open the map before COpenMap does, or this program would take the hold itself.
    CAnotherProgram holder(Path(kind.map));
    ASSERT_TRUE(holder.Opened());
    // The holder's working copy of a seed map's store.
    const bool bSeed = std::string(kind.map) == "roads.kvs";
    MXFileStamp holderCopy;
    // MXStampFile tells by its result whether the file is there. The stamp is compared twice
    // below, after the second open and after Save As.
    const bool bHolderCopy = MXStampFile(Path("roads.dbk"), holderCopy);
    EXPECT_EQ(bHolderCopy, bSeed);
    // Read after the holder has opened the map, so that nothing the holder does while opening is
    // blamed on the second program.
    const auto before = FilesOfMap(kind);

    COpenMap second;
    ASSERT_TRUE(second.Open(Path(kind.map)));
    ASSERT_EQ(m_prompts.Shown().size(), 1u);
    EXPECT_TRUE(Says(m_prompts.Shown()[0].text, Identity(holder.Pid())));
    EXPECT_TRUE(Says(m_prompts.Shown()[0].text, {Path(kind.map), "읽기 전용"})) << m_prompts.Shown()[0].text;
    EXPECT_FALSE(second.m_set.HeldElsewhereBy(*second.Active()).empty());
    // The holder's working copy of the store is left alone: this program works on one
    // of its own.
    EXPECT_TRUE(!bHolderCopy || MXFileIsAsStamped(holderCopy));
    // The process id goes between base name and extension: process 4711 would work on
    // roads.4711.dbk beside the holder's roads.dbk. Map kinds without a store have no such copy.
    const std::string ownCopy = Path("roads." + std::to_string(::getpid()) + ".dbk");
    EXPECT_EQ(fs::exists(ownCopy), bSeed);

    // A read-only map can still be edited in memory; the refusal comes at the save.
    second.Edit();
    m_prompts.Clear();
    EXPECT_EQ(second.Save(), MX_RESULT_CANCELLED);
    ASSERT_FALSE(m_prompts.Shown().empty());
    // The last prompt is the one checked, as the save may show others before it refuses.
    EXPECT_TRUE(Says(m_prompts.Shown().back().text, Identity(holder.Pid())));
    // The two phrases say that nothing was saved and point to saving under a new name.
    EXPECT_TRUE(Says(m_prompts.Shown().back().text, {"저장하지 않았습니다", "새 이름으로"}));
    EXPECT_NE(second.m_set.SaveAll(true, &second.m_engines), MX_RESULT_SUCCESS);
    EXPECT_EQ(second.m_set.Autosave(), MX_RESULT_CANCELLED);
    // No autosave file with the extension kvk may appear beside the map either; for roads.shp that
    // would be roads.kvk.
    EXPECT_FALSE(fs::exists(MXReplaceExtension(Path(kind.map), "kvk")));
    EXPECT_EQ(FilesOfMap(kind), before);

    // Save As writes under another name, which this program then holds.
    EXPECT_EQ(second.m_set.SaveActiveAs(Path(kind.other), &second.m_engines, MX_SEED_VERSION_CURRENT),
              MX_RESULT_SUCCESS);
    EXPECT_TRUE(fs::exists(Path(kind.other)));
    EXPECT_EQ(FilesOfMap(kind), before);
    EXPECT_TRUE(second.m_set.HeldElsewhereBy(*second.Active()).empty());
    // A second lock object is refused even within the same process, which lets the test read from
    // it who holds the copy.
    CMXFileLock third;
    EXPECT_FALSE(third.Acquire(Path(kind.other)));
    EXPECT_TRUE(Says(third.Holder(), Identity(::getpid())));
    EXPECT_TRUE(!bHolderCopy || MXFileIsAsStamped(holderCopy));
    // Moving to the new name also removes this program's working copy of the old store. For kinds
    // without a store it did not exist to begin with.
    EXPECT_FALSE(fs::exists(ownCopy));
}

// Here the hold is gone by the time of the save, so the refusal must come from comparing the files
// with their state at reading. The order matters: the second program opens first, then the holder
// saves.
TEST_P(OneWriterPerMap, ChangeTheHolderSavedIsNamedBeforeItIsWrittenOver)
{
    const MapKind& kind = GetParam();
    WriteMap(kind, m_dir);
    CAnotherProgram holder(Path(kind.map));
    ASSERT_TRUE(holder.Opened());
    COpenMap second;
    ASSERT_TRUE(second.Open(Path(kind.map)));
    // The holder saves and leaves: the map is free, but its files are no longer the ones
    // the second program read.
    ASSERT_TRUE(holder.SaveAnEditAndLeave());
    // The holder's saved state, which a declined question must leave untouched.
    const auto saved = FilesOfMap(kind);

    second.Edit();
    m_prompts.Clear();
    // No answer was pushed, so the question ends in No and the save reports a cancel.
    EXPECT_EQ(second.Save(), MX_RESULT_CANCELLED);
    ASSERT_EQ(m_prompts.Shown().size(), 1u);
    const MXPromptRequest& question = m_prompts.Shown()[0];
    // Both preset answers are No, so writing over another's change takes a deliberate Yes.
    EXPECT_EQ(question.buttons, MXPromptButtons::YesNo);
    EXPECT_EQ(question.batchAnswer, MXPromptAnswer::No);
    EXPECT_EQ(question.defaultButton, MXPromptAnswer::No);
    // The " (" after the file name tells the entry for the changed file from the map's full path,
    // which ends in the same name.
    EXPECT_TRUE(Says(question.text, {Path(kind.map), std::string(kind.map) + " (", "바꾸었습니다"})) << question.text;
    EXPECT_EQ(FilesOfMap(kind), saved);

    // The cancelled save left the edit pending, so the same edit is saved now with no new change
    // made.
    m_prompts.Push(MXPromptAnswer::Yes);
    EXPECT_EQ(second.Save(), MX_RESULT_SUCCESS);
    EXPECT_NE(ReadFile(Path(kind.map)), saved.at(kind.map));
    // Its own save is no change of someone else's.
    m_prompts.Clear();
    // The state the files are checked against must be renewed by a save. Otherwise this program's
    // own writing would bring up the question again.
    second.Edit();
    EXPECT_EQ(second.Save(), MX_RESULT_SUCCESS);
    EXPECT_TRUE(m_prompts.Shown().empty());
}

// Differs from the test above in that the holder gets no chance to let go of the map itself.
TEST_P(OneWriterPerMap, HoldOfAKilledProgramBlocksNoOne)
{
    const MapKind& kind = GetParam();
    WriteMap(kind, m_dir);
    CAnotherProgram holder(Path(kind.map));
    ASSERT_TRUE(holder.Opened());
    holder.Kill();

    COpenMap next;
    ASSERT_TRUE(next.Open(Path(kind.map)));
    EXPECT_TRUE(m_prompts.Shown().empty());
    EXPECT_TRUE(next.m_set.HeldElsewhereBy(*next.Active()).empty());
    // It holds the map now.
    CMXFileLock further;
    EXPECT_FALSE(further.Acquire(Path(kind.map)));
    EXPECT_TRUE(Says(further.Holder(), Identity(::getpid())));
    next.Edit();
    EXPECT_EQ(next.Save(), MX_RESULT_SUCCESS);
}

// The generator puts the row's name at the end, as in
// Maps/OneWriterPerMap.HoldOfAKilledProgramBlocksNoOne/ZrmText.
INSTANTIATE_TEST_SUITE_P(Maps, OneWriterPerMap, ::testing::ValuesIn(kMapKinds),
                         [](const ::testing::TestParamInfo<MapKind>& info) { return std::string(info.param.name); });

// The same folder and prompts as above but without a parameter, for tests that build their own
// maps.
class ChangedMapFiles : public CTempFolderTest
{
protected:
    ChangedMapFiles() : CTempFolderTest("kartovia_changed_") { MXInstallShapefileHandlers(); }
    std::string Path(const std::string& name) const { return (m_dir / name).string(); }
    CMXScriptedPrompts m_prompts;
};

// A program that takes no hold (a GIS editing the attribute table, a copy from a backup)
// changes one file of the map: the question names that file and no other.
TEST_F(ChangedMapFiles, FileAnotherProgramWroteIsNamedAlone)
{
    struct Case
    {
        const char* map;
        const char* changed;
        const char* untouched;
    };
    for (const Case& each :
         {Case{"roads.shp", "roads.dbf", "roads.shp"}, Case{"roads.zrm", "roads.zra", "roads.zrm"}}) {
        SCOPED_TRACE(each.changed);
        // Each case starts from an empty folder, so the files of one map kind cannot affect the
        // next. The COpenMap of the round before is already gone, being local to the loop body.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        if (std::string(each.map) == "roads.shp")
            WriteShapefileMap(m_dir);
        else
            WriteZrmTextMap(m_dir);
        COpenMap map;
        ASSERT_TRUE(map.Open(Path(each.map)));
        // Written anew beside and renamed over it, as savers do.
        const std::string bytes = ReadFile(Path(each.changed));
        // One more byte makes the size differ, so the change can be noticed even if the two file
        // times are equal.
        WriteFile(Path(each.changed) + ".new", bytes + " ");
        fs::rename(Path(each.changed) + ".new", Path(each.changed));
        const std::string changed = ReadFile(Path(each.changed));

        map.Edit();
        m_prompts.Clear();
        EXPECT_EQ(map.Save(), MX_RESULT_CANCELLED);
        ASSERT_EQ(m_prompts.Shown().size(), 1u);
        const std::string& text = m_prompts.Shown()[0].text;
        EXPECT_NE(text.find(std::string(each.changed) + " (크기 "), std::string::npos) << text;
        // Looks for the name with " (" after it, because for roads.shp the bare name also occurs
        // in the map's path.
        EXPECT_EQ(text.find(std::string(each.untouched) + " ("), std::string::npos) << text;
        EXPECT_EQ(ReadFile(Path(each.changed)), changed);
    }
}

// The references of a seed map follow the same rule: one another program holds opens
// read-only, Save All leaves it as it is unless it was edited here, and then refuses it.
TEST_F(ChangedMapFiles, ReferenceAnotherProgramHoldsIsNotWrittenBySaveAll)
{
    auto* main = new CMXVectorEngine;
    CMXUserLayer* group = AddGroup(*main, "main");
    main->AddEntity(MakePoint(AddLayer(*main, *group, "A")->m_nLayerId, 1, 1));
    main->m_pszFilePath = Path("main.kvs");
    auto* reference = new CMXVectorEngine;
    group = AddGroup(*reference, "ref");
    reference->AddEntity(MakePoint(AddLayer(*reference, *group, "B")->m_nLayerId, 5, 5));
    reference->m_pszFilePath = Path("ref.kvs");
    {
        // Lives in a block of its own so that it is gone before the other program opens ref.kvs.
        // The reference is saved first, since the main map is to list a file that exists.
        CMXMapFileSet writer;
        writer.Add(reference);
        ASSERT_EQ(writer.SaveActive(false), MX_RESULT_SUCCESS);
        // Empties the set so that main, added next, is the data set the following save takes.
        writer.RemoveAll();
        writer.Add(main);
        // An empty data set carrying nothing but the path; it makes main.kvs list ref.kvs as a
        // reference.
        auto* listed = new CMXVectorEngine;
        listed->m_pszFilePath = Path("ref.kvs");
        writer.Add(listed);
        ASSERT_EQ(writer.SaveActive(false), MX_RESULT_SUCCESS);
    }
    CAnotherProgram holder(Path("ref.kvs"));
    ASSERT_TRUE(holder.Opened());
    const std::string referenceBytes = ReadFile(Path("ref.kvs"));

    CMXMapFileSet set;
    ASSERT_EQ(set.OpenFile(Path("main.kvs"), nullptr, false), 1);
    // Opening the main map brings its reference along: index 0 is the main map, index 1 the
    // reference.
    ASSERT_EQ(set.GetCount(), 2);
    CMXVectorEngine* opened = set.GetAt(1);
    // The hold is kept per map, so the reference is held elsewhere while the main map is free.
    EXPECT_NE(set.HeldElsewhereBy(*opened).find("프로세스 " + std::to_string(holder.Pid())), std::string::npos);
    EXPECT_TRUE(set.HeldElsewhereBy(*set.GetActive()).empty());

    set.GetActive()->SetModified();
    // Succeeds although one map is held by another, as the reference has no edit to write.
    EXPECT_EQ(set.SaveAll(true), MX_RESULT_SUCCESS);
    opened->SetModified();
    m_prompts.Clear();
    EXPECT_NE(set.SaveAll(true), MX_RESULT_SUCCESS);
    ASSERT_FALSE(m_prompts.Shown().empty());
    EXPECT_NE(m_prompts.Shown().back().text.find("프로세스 " + std::to_string(holder.Pid())), std::string::npos);
    EXPECT_EQ(ReadFile(Path("ref.kvs")), referenceBytes);
}

} // namespace
