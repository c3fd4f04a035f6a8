// The edits of a shapefile map's .dbf held in memory over the operator's file, and the
// journal beside the map that keeps them through a crash: what the store reads is the file
// with its edits, the file itself is never written, and the edits a killed program left are
// offered at the next open of the map (taken back, given up, or the map left unopened),
// never while another program holds them.
#include "../TempFolderTest.h"
#include "Database/MXDBEngine.h"
#include "Database/MXDbaseEdits.h"
#include "FileIO/SHP/MXShapeFormat.h"
#include "Platform/MXFileGroupCommit.h"
#include "Platform/MXPathUtil.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Engine/MXMapFileSet.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <gdal.h>
#include <gtest/gtest.h>
#include <ogr_api.h>
#include <shapefil.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Three points whose NAME is "a", "b", "c".
void WritePoints(const std::string& shpPath)
{
    SHPHandle shp = SHPCreate(shpPath.c_str(), SHPT_POINT);
    DBFHandle dbf = DBFCreateEx(MXReplaceExtension(shpPath, "dbf").c_str(), "UTF-8");
    DBFAddField(dbf, "NAME", FTString, 12, 0);
    for (int i = 0; i < 3; ++i) {
        double x = i;
        double y = i;
        SHPObject* point = SHPCreateSimpleObject(SHPT_POINT, 1, &x, &y, nullptr);
        SHPWriteObject(shp, -1, point);
        SHPDestroyObject(point);
        DBFWriteStringAttribute(dbf, i, 0, std::string(1, char('a' + i)).c_str());
    }
    SHPClose(shp);
    DBFClose(dbf);
}

// The NAME values of a .dbf as GDAL reads them.
std::vector<std::string> NamesByGdal(const std::string& shpPath)
{
    GDALAllRegister();
    std::vector<std::string> names;
    GDALDatasetH file = GDALOpenEx(shpPath.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr);
    if (!file)
        return {"<unreadable>"};
    OGRLayerH layer = GDALDatasetGetLayer(file, 0);
    OGR_L_ResetReading(layer);
    while (OGRFeatureH feature = OGR_L_GetNextFeature(layer)) {
        names.push_back(OGR_F_GetFieldAsString(feature, 0));
        OGR_F_Destroy(feature);
    }
    GDALClose(file);
    return names;
}

// A map opened in a file set, as the program opens it.
struct COpenedMap
{
    ~COpenedMap()
    {
        for (int i = 0; i < engines.GetSize(); ++i)
            delete engines.GetAt(i);
    }
    bool Open(const std::string& path) { return set.OpenFile(path, &engines, true) == 1 && set.GetActive(); }
    CMXDBEngine* Engine() { return engines.FindByDataSetId(set.GetActive()->m_nDataSetId); }
    std::string Name(int nId)
    {
        std::int16_t nFound = 0;
        return Engine()->GetValueByIndex(nFound, "points", nId, 0);
    }
    CMXMapFileSet set;
    CMXDBEngineArray engines;
};

// Another program that opens the map, changes a row and waits; killed, it leaves its
// journal as a crash does.
class CEditingProgram
{
public:
    CEditingProgram(const std::string& map, int nId, const std::string& name)
    {
        int fromChild[2];
        int toChild[2];
        if (::pipe(fromChild) != 0 || ::pipe(toChild) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(fromChild[0]);
            ::close(toChild[1]);
            auto* opened = new COpenedMap;
            char reply = 'x';
            if (opened->Open(map) && opened->Engine()->UpdateValue("points", "NAME", name, nId) == 1)
                reply = 'e';
            [[maybe_unused]] ssize_t n = ::write(fromChild[1], &reply, 1);
            char command = 0;
            n = ::read(toChild[0], &command, 1);
            ::_exit(0);
        }
        ::close(fromChild[1]);
        ::close(toChild[0]);
        m_nTo = toChild[1];
        char reply = 0;
        m_bEdited = ::read(fromChild[0], &reply, 1) == 1 && reply == 'e';
        ::close(fromChild[0]);
    }
    ~CEditingProgram() { Kill(); }
    bool Edited() const { return m_bEdited; }
    void Kill()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        m_pid = -1;
        if (m_nTo >= 0)
            ::close(m_nTo);
        m_nTo = -1;
    }

private:
    pid_t m_pid = -1;
    int m_nTo = -1;
    bool m_bEdited = false;
};

class DbaseEdits : public CTempFolderTest
{
protected:
    DbaseEdits() : CTempFolderTest("kartovia_edits_") {}
    // The folder is made by the base's SetUp: the map is written into it after.
    void SetUp() override
    {
        CTempFolderTest::SetUp();
        MXInstallShapefileHandlers();
        WritePoints(Path("points.shp"));
    }
    std::string Path(const std::string& name) const { return (m_dir / name).string(); }
    std::string Journal() const { return CMXDbaseEdits::JournalOf(Path("points.dbf")); }

    CMXScriptedPrompts m_prompts;
};

} // namespace

TEST_F(DbaseEdits, StoreReadsItsEditsOverTheFileAndNeverWritesTheFile)
{
    const std::string file = ReadFile(Path("points.dbf"));
    COpenedMap map;
    ASSERT_TRUE(map.Open(Path("points.shp")));
    const CMXDbaseEdits* edits = map.Engine()->DbaseEdits();
    ASSERT_NE(edits, nullptr);
    EXPECT_EQ(map.Engine()->DbaseFile(), edits->Name());
    EXPECT_FALSE(fs::exists(fs::path(edits->Name()).parent_path())) << "a name, no folder";
    EXPECT_EQ(map.Engine()->UpdateValue("points", "NAME", "bb", 1), 1);
    // A new row goes after the file's last record.
    EXPECT_EQ(map.Engine()->InsertEmptyRecord("points", 7), 1);
    EXPECT_EQ(map.Engine()->DbaseRecordOf(7), 3);
    EXPECT_EQ(map.Name(0), "a");
    EXPECT_EQ(map.Name(1), "bb");
    EXPECT_EQ(ReadFile(Path("points.dbf")), file) << "the operator's file waits for Save";
    EXPECT_LE(edits->HeldBytes(), 2 * CMXDbaseEdits::kPageSize);
    EXPECT_TRUE(fs::exists(Journal())) << "the edits are kept beside the map";
}

TEST_F(DbaseEdits, JournalIsRemovedWhenTheEditsAreGivenUpOrSaved)
{
    {
        COpenedMap map;
        ASSERT_TRUE(map.Open(Path("points.shp")));
        ASSERT_EQ(map.Engine()->UpdateValue("points", "NAME", "x", 0), 1);
        ASSERT_TRUE(fs::exists(Journal()));
    }
    EXPECT_FALSE(fs::exists(Journal())) << "closed without saving";
    COpenedMap map;
    ASSERT_TRUE(map.Open(Path("points.shp")));
    ASSERT_EQ(map.Engine()->UpdateValue("points", "NAME", "y", 2), 1);
    map.set.GetActive()->SetModified();
    ASSERT_EQ(map.set.SaveActiveWithDatabase(map.Engine(), true), MX_RESULT_SUCCESS);
    EXPECT_EQ(NamesByGdal(Path("points.shp")), (std::vector<std::string>{"a", "b", "y"}));
    EXPECT_FALSE(fs::exists(Journal())) << "saved";
    // The save's own write is not taken for another program's change at the next save.
    ASSERT_EQ(map.Engine()->UpdateValue("points", "NAME", "z", 0), 1);
    m_prompts.Clear();
    ASSERT_EQ(map.set.SaveActiveWithDatabase(map.Engine(), true), MX_RESULT_SUCCESS);
    EXPECT_TRUE(m_prompts.ShownTexts().empty());
    EXPECT_EQ(NamesByGdal(Path("points.shp")), (std::vector<std::string>{"z", "b", "y"}));
}

TEST_F(DbaseEdits, EditsOfAKilledProgramAreOfferedAndTakenBackGivenUpOrLeft)
{
    const struct
    {
        const char* what;
        MXPromptAnswer answer;
        bool bOpens;
        std::string name;
        bool bJournalAfter;
    } cases[] = {
        {"taken back", MXPromptAnswer::Yes, true, "killed", true},
        {"given up", MXPromptAnswer::No, true, "b", false},
        {"map left unopened", MXPromptAnswer::Cancel, false, "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(Journal());
        {
            CEditingProgram other(Path("points.shp"), 1, "killed");
            ASSERT_TRUE(other.Edited());
            ASSERT_TRUE(fs::exists(Journal()));
            // While that program runs its journal is its own: not offered, not removed.
            COpenedMap reader;
            m_prompts.Clear();
            ASSERT_TRUE(reader.Open(Path("points.shp")));
            EXPECT_EQ(reader.Name(1), "b");
            for (const std::string& text : m_prompts.ShownTexts())
                EXPECT_EQ(text.find(Journal()), std::string::npos) << text;
            EXPECT_TRUE(fs::exists(Journal()));
            other.Kill();
        }
        ASSERT_TRUE(fs::exists(Journal())) << "left by the killed program";
        m_prompts.Clear();
        m_prompts.Push(c.answer);
        COpenedMap map;
        EXPECT_EQ(map.Open(Path("points.shp")), c.bOpens);
        // A map left unopened says so after the question, naming the journal.
        ASSERT_EQ(m_prompts.Shown().size(), c.bOpens ? 1u : 2u);
        if (!c.bOpens)
            EXPECT_NE(m_prompts.Shown()[1].text.find(Journal() + ": "), std::string::npos) << m_prompts.Shown()[1].text;
        const MXPromptRequest& asked = m_prompts.Shown()[0];
        EXPECT_NE(asked.text.find(Journal()), std::string::npos) << asked.text;
        EXPECT_EQ(asked.batchAnswer, MXPromptAnswer::Cancel);
        EXPECT_EQ(asked.defaultButton, MXPromptAnswer::Yes);
        EXPECT_EQ(fs::exists(Journal()), c.bJournalAfter);
        if (!c.bOpens)
            continue;
        EXPECT_EQ(map.Name(1), c.name);
        EXPECT_EQ(map.Engine()->m_bDbaseEditsRestored, c.answer == MXPromptAnswer::Yes);
        map.set.GetActive()->SetModified();
        ASSERT_EQ(map.set.SaveActiveWithDatabase(map.Engine(), true), MX_RESULT_SUCCESS);
        EXPECT_EQ(NamesByGdal(Path("points.shp")), (std::vector<std::string>{"a", c.name, "c"}));
        EXPECT_FALSE(fs::exists(Journal()));
        WritePoints(Path("points.shp"));
    }
}

TEST_F(DbaseEdits, JournalCutShortOrMadeOverAnotherFileIsNeverApplied)
{
    {
        CEditingProgram other(Path("points.shp"), 0, "first");
        ASSERT_TRUE(other.Edited());
        other.Kill();
    }
    const std::string whole = ReadFile(Journal());
    // A batch cut short (the program killed while writing it) is passed over: nothing whole
    // is left to offer, and the operator may remove it.
    std::ofstream(Journal(), std::ios::binary | std::ios::trunc) << whole.substr(0, whole.size() - 3);
    m_prompts.Clear();
    m_prompts.Push(MXPromptAnswer::No);
    {
        COpenedMap map;
        ASSERT_TRUE(map.Open(Path("points.shp")));
        EXPECT_EQ(map.Name(0), "a");
        ASSERT_EQ(m_prompts.Shown().size(), 1u);
        EXPECT_NE(m_prompts.Shown()[0].text.find("손상"), std::string::npos);
        EXPECT_EQ(m_prompts.Shown()[0].defaultButton, MXPromptAnswer::No);
    }
    EXPECT_TRUE(fs::exists(Journal())) << "kept as the operator said";
    // The file changed since the journal was written: its pages belong to another file.
    std::ofstream(Journal(), std::ios::binary | std::ios::trunc) << whole;
    WritePoints(Path("points.shp"));
    fs::last_write_time(Path("points.dbf"), fs::last_write_time(Path("points.dbf")) + std::chrono::seconds(5));
    m_prompts.Clear();
    m_prompts.Push(MXPromptAnswer::Yes);
    COpenedMap map;
    ASSERT_TRUE(map.Open(Path("points.shp")));
    EXPECT_EQ(map.Name(0), "a");
    ASSERT_EQ(m_prompts.Shown().size(), 1u);
    EXPECT_NE(m_prompts.Shown()[0].text.find("바뀌어"), std::string::npos);
    EXPECT_FALSE(fs::exists(Journal())) << "removed as the operator said";
}

// A program killed while its save moved the map's files: the next open finds the files of
// before the save, whole (not a .shp beside another save's .dbf), and offers the edits the
// save was writing.
TEST_F(DbaseEdits, ASaveKilledHalfWayIsUndoneAtTheNextOpenAndItsEditsOffered)
{
    const pid_t child = ::fork();
    if (child == 0) {
        auto* map = new COpenedMap;
        if (!map->Open(Path("points.shp")) || map->Engine()->UpdateValue("points", "NAME", "edited", 1) != 1)
            ::_exit(1);
        map->set.GetActive()->SetModified();
        // Killed once the new .shx is in place and the old .shp set aside.
        CMXFileGroupCommit::SetStepHook([](int nSteps) {
            if (nSteps == 3)
                ::_exit(9);
        });
        map->set.SaveActiveWithDatabase(map->Engine(), true);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 9);
    ASSERT_FALSE(fs::exists(Path("points.shp"))) << "the kill came half-way";
    m_prompts.Clear();
    m_prompts.Push(MXPromptAnswer::Yes);
    COpenedMap map;
    ASSERT_TRUE(map.Open(Path("points.shp")));
    EXPECT_EQ(NamesByGdal(Path("points.shp")), (std::vector<std::string>{"a", "b", "c"}));
    ASSERT_EQ(m_prompts.Shown().size(), 1u);
    EXPECT_NE(m_prompts.Shown()[0].text.find(Journal()), std::string::npos);
    EXPECT_EQ(map.Name(1), "edited");
    for (const auto& entry : fs::directory_iterator(m_dir)) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name.find(".kvold") == std::string::npos && name.find(".kvcommit") == std::string::npos &&
                    name.find(".kvsaving") == std::string::npos)
            << name;
    }
    map.set.GetActive()->SetModified();
    ASSERT_EQ(map.set.SaveActiveWithDatabase(map.Engine(), true), MX_RESULT_SUCCESS);
    EXPECT_EQ(NamesByGdal(Path("points.shp")), (std::vector<std::string>{"a", "edited", "c"}));
}

// The new files of a save killed while it wrote them go at the next open of the map, but
// never while another program holds the map (they may be its save's).
TEST_F(DbaseEdits, NewFilesOfASaveKilledWhileWritingGoAtTheNextOpenUnlessTheMapIsHeld)
{
    {
        CEditingProgram other(Path("points.shp"), 0, "x");
        ASSERT_TRUE(other.Edited());
        for (const char* name : {"points.kvsaving.shp", "points.kvsaving.dbf"})
            std::ofstream(Path(name)) << "half written";
        COpenedMap reader;
        ASSERT_TRUE(reader.Open(Path("points.shp")));
        EXPECT_TRUE(fs::exists(Path("points.kvsaving.shp")));
        EXPECT_TRUE(fs::exists(Path("points.kvsaving.dbf")));
        other.Kill();
    }
    m_prompts.Clear();
    m_prompts.Push(MXPromptAnswer::No);
    COpenedMap map;
    ASSERT_TRUE(map.Open(Path("points.shp")));
    EXPECT_FALSE(fs::exists(Path("points.kvsaving.shp")));
    EXPECT_FALSE(fs::exists(Path("points.kvsaving.dbf")));
    EXPECT_EQ(NamesByGdal(Path("points.shp")), (std::vector<std::string>{"a", "b", "c"}));
}

// The operator's .dbf cut by another program while the map is open: a save that cannot
// read a record says so and reports no success; no record is written as blanks or zeros.
TEST_F(DbaseEdits, ASaveThatCannotReadTheFileUnderItsEditsFailsAndSaysSo)
{
    const struct
    {
        const char* what;
        std::function<bool(CMXDBEngine&)> edit;
    } cases[] = {
        {"a changed row (the file copied whole)",
         [](CMXDBEngine& engine) { return engine.UpdateValue("points", "NAME", "z", 299) == 1; }},
        {"a new row (records copied one by one)",
         [](CMXDBEngine& engine) { return engine.InsertEmptyRecord("points", 700) == 1; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Records over many pages: the edits hold the last ones, the rest is read from the file.
        {
            SHPHandle shp = SHPCreate(Path("points.shp").c_str(), SHPT_POINT);
            DBFHandle dbf = DBFCreateEx(Path("points.dbf").c_str(), "UTF-8");
            DBFAddField(dbf, "NAME", FTString, 12, 0);
            for (int i = 0; i < 300; ++i) {
                double x = i;
                double y = i;
                SHPObject* point = SHPCreateSimpleObject(SHPT_POINT, 1, &x, &y, nullptr);
                SHPWriteObject(shp, -1, point);
                SHPDestroyObject(point);
                DBFWriteStringAttribute(dbf, i, 0, ("n" + std::to_string(i)).c_str());
            }
            SHPClose(shp);
            DBFClose(dbf);
        }
        COpenedMap map;
        ASSERT_TRUE(map.Open(Path("points.shp")));
        ASSERT_TRUE(c.edit(*map.Engine()));
        // Another program cuts the file after its first record.
        {
            DBFHandle dbf = DBFOpen(Path("points.dbf").c_str(), "rb");
            ASSERT_NE(dbf, nullptr);
            const auto nCut = static_cast<std::uintmax_t>(dbf->nHeaderLength + dbf->nRecordLength);
            DBFClose(dbf);
            fs::resize_file(Path("points.dbf"), nCut);
        }
        map.set.GetActive()->SetModified();
        m_prompts.Clear();
        for (int i = 0; i < 4; ++i)
            m_prompts.Push(MXPromptAnswer::Yes);
        EXPECT_NE(map.set.SaveActiveWithDatabase(map.Engine(), true), MX_RESULT_SUCCESS);
        bool bTold = false;
        for (const std::string& text : m_prompts.ShownTexts())
            bTold = bTold || text.find("저장하지 못했습니다") != std::string::npos;
        EXPECT_TRUE(bTold) << ::testing::PrintToString(m_prompts.ShownTexts());
        EXPECT_TRUE(map.set.GetActive()->m_bModified);
    }
}
