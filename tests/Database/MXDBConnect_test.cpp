/*
 * Connects, saves back and disconnects attribute stores on real files in the fixture's folder. A
 * connect leaves the chosen file alone and opens a working copy named with .dbk, so edits reach
 * the chosen file only through a save-back. Engines are registered in an array under a data set
 * id, which must be free for a connect and is freed again by a disconnect. The refusal tests
 * compare file contents before and after, because a refused or failed call must leave the target
 * as it was.
 */
#include "Database/MXDBConnect.h"
#include "Database/MXDBEngine.h"
#include "Database/MXOdbcStore.h"
#include "DatabaseTestSupport.h"
#include "Platform/MXPathUtil.h"
#include "Platform/Prompt.h"
#include "Vector/Engine/MXFormatHandlers.h"

#include <gtest/gtest.h>
#include <shapefil.h>

namespace {

using Strings = MXStringArray;

// Scripted prompts stand in for the user, and the array holds the engines that the connects
// register.
class DBConnectTest : public DatabaseFileTest
{
protected:
    void TearDown() override
    {
        // The loop ends because a successful disconnect takes the engine out of the array, so
        // index 0 is a new one each time round. It runs before the base teardown so that no store
        // is still connected by then.
        while (m_engines.GetSize() > 0)
            MXDisconnectStore(m_engines, m_engines.GetAt(0)->m_nDataSetId);
        DatabaseFileTest::TearDown();
    }

    CMXScriptedPrompts m_prompts;
    CMXDBEngineArray m_engines;
};

TEST_F(DBConnectTest, WorkingCopyNamesAndTypeTexts)
{
    EXPECT_EQ(MXWorkingCopyOf("/maps/a.mdb"), "/maps/a.dbk");
    // The extension is matched without regard to case, and the new one is lower case.
    EXPECT_EQ(MXWorkingCopyOf("/maps/a.MDB"), "/maps/a.dbk");
    EXPECT_EQ(MXStorageKindOfType("Microsoft Access Driver (*.mdb)"), MX_DBKIND_ACCESS);
    EXPECT_EQ(MXStorageKindOfType("Database Type Zra (*.zra)"), MX_DBKIND_ZRA);
    EXPECT_EQ(MXStorageKindOfType("Driver do Microsoft dBase (*.dbf)"), MX_DBKIND_DBASE);
    // Type texts are compared with case, so this spelling is unknown and gives -1.
    EXPECT_EQ(MXStorageKindOfType("microsoft access driver (*.mdb)"), -1);
}

TEST_F(DBConnectTest, ConnectEditSaveBackDisconnect)
{
    const std::string chosen = Path("attr.mdb");
    CMXDBEngine* engine = nullptr;
    // attr.mdb does not exist yet, so the connect makes an empty store and tells the user to
    // create a schema first.
    ASSERT_EQ(MXConnectStore(m_engines, 3, chosen, MX_DRIVER_ACCESS, &engine), MXConnectStatus::CreatedEmpty);
    EXPECT_EQ(m_prompts.ShownTexts(), (std::vector<std::string>{"스키마를 생성한 후에 데이터베이스를 사용하십시오."}));
    ASSERT_NE(engine, nullptr);
    // The engine reports the chosen path, not that of the working copy it edits.
    EXPECT_EQ(engine->m_strPath, chosen);
    EXPECT_EQ(engine->m_strDriver, MX_DRIVER_ACCESS);
    EXPECT_EQ(m_engines.FindByDataSetId(3), engine);
    EXPECT_EQ(MXConnectStore(m_engines, 3, chosen, MX_DRIVER_ACCESS), MXConnectStatus::AlreadyConnected);

    // Edits go to the working copy; the chosen file changes only on save-back.
    ASSERT_EQ(engine->CreateTable("Road", {"ID", "NAME"}, {"long", "string"}), 1);
    // The first value is left empty because the id comes from the second argument: the row reads
    // back as "1", "O'Neil". The apostrophe would break an SQL text that did not quote it
    // properly.
    ASSERT_EQ(engine->InsertRecord("Road", 1, {"", "O'Neil"}), 1);
    EXPECT_EQ(engine->GetTableNames()->size(), 1u);
    {
        // The block ends this second store object before the save-back replaces the file.
        CMXOdbcStore original;
        ASSERT_EQ(original.Open(chosen), 1);
        EXPECT_TRUE(original.GetTableNames()->empty());
    }
    ASSERT_EQ(MXSaveBackStore(MXWorkingCopyOf(chosen), chosen), MXSaveBackStatus::Saved);
    EXPECT_EQ(ReadFile(chosen), ReadFile(MXWorkingCopyOf(chosen)));
    EXPECT_FALSE(std::filesystem::exists(chosen + ".kvtmp"));
    ASSERT_EQ(MXDisconnectStore(m_engines, 3), 1);
    EXPECT_EQ(m_engines.FindByDataSetId(3), nullptr);
    EXPECT_EQ(MXDisconnectStore(m_engines, 3), 0);

    // A second connect works on a fresh copy of the saved file.
    WriteFile(MXWorkingCopyOf(chosen), "stale");
    // The working copy now holds the text "stale", which is no database. The connect can succeed
    // and return the saved row only if that copy was overwritten from the chosen file.
    ASSERT_EQ(MXConnectStore(m_engines, 4, chosen, MX_DRIVER_ACCESS, &engine), MXConnectStatus::Connected);
    EXPECT_EQ(*engine->GetRecordValues("Road", 1, 2), (Strings{"1", "O'Neil"}));
}

TEST_F(DBConnectTest, FailedConnectAndRefusedSaveLeaveFilesUntouched)
{
    const std::string junk = Path("junk.mdb");
    const std::string bytes = "not a database at all";
    WriteFile(junk, bytes);
    std::string message;
    EXPECT_EQ(MXConnectStore(m_engines, 1, junk, MX_DRIVER_ACCESS, nullptr, &message), MXConnectStatus::OpenFailed);
    EXPECT_NE(message.find(junk), std::string::npos);
    EXPECT_EQ(ReadFile(junk), bytes);
    // A failed connect registers no engine, so data set 1 stays free.
    EXPECT_EQ(m_engines.GetSize(), 0);

    // A Jet file is never written over, nor is a file that is no store.
    const std::string jet = std::string("\0\1\0\0Standard Jet DB\0", 20) + std::string(100, 'x');
    WriteFile(Path("old.mdb"), jet);
    ASSERT_TRUE(CMXOdbcStore::CreateEmptyStore(Path("work.dbk")));
    EXPECT_EQ(MXSaveBackStore(Path("work.dbk"), Path("old.mdb")), MXSaveBackStatus::RefusedAccessFile);
    EXPECT_EQ(MXSaveBackStore(Path("work.dbk"), junk), MXSaveBackStatus::RefusedForeignFile);
    EXPECT_EQ(ReadFile(Path("old.mdb")), jet);
    EXPECT_EQ(ReadFile(junk), bytes);
    // A fake Jet file that the driver cannot read fails the connect without a change.
    EXPECT_EQ(MXConnectStore(m_engines, 2, Path("old.mdb"), MX_DRIVER_ACCESS), MXConnectStatus::OpenFailed);
    EXPECT_EQ(ReadFile(Path("old.mdb")), jet);
}

TEST_F(DBConnectTest, RefusedAccessSaveOffersANewSqliteStoreBesideIt)
{
    // The length 20 is passed because zero bytes would end a C string early: four bytes, the
    // fifteen characters of the name and a closing zero.
    const std::string jet = std::string("\0\1\0\0Standard Jet DB\0", 20) + std::string(100, 'x');
    const std::string access = Path("old.mdb");
    WriteFile(access, jet);
    const std::string working = Path("old.dbk");
    {
        ASSERT_TRUE(CMXOdbcStore::CreateEmptyStore(working));
        CMXOdbcStore rows;
        ASSERT_EQ(rows.Open(working), 1);
        ASSERT_EQ(rows.CreateTable("Road", {"ID", "NAME"}, {"long", "string"}), 1);
        ASSERT_EQ(rows.InsertRecord("Road", 4, {"", "kept"}), 1);
    }
    // Counts the folder's entries; old.mdb and old.dbk make 2, so a third would be a store written
    // in spite of the refusal.
    auto filesInFolder = [this] {
        return std::distance(std::filesystem::directory_iterator(m_dir), std::filesystem::directory_iterator());
    };
    std::string newStore;

    // Declined: nothing is written anywhere.
    m_prompts.Push(MXPromptAnswer::No);
    EXPECT_EQ(MXSaveBackOrOfferNewStore(working, access, newStore), MXSaveBackStatus::RefusedAccessFile);
    EXPECT_TRUE(newStore.empty());
    ASSERT_EQ(m_prompts.Shown().size(), 1u);
    EXPECT_EQ(m_prompts.Shown()[0].buttons, MXPromptButtons::YesNo);
    EXPECT_NE(m_prompts.Shown()[0].text.find(access), std::string::npos);
    EXPECT_EQ(filesInFolder(), 2);

    // Taken: a new SQLite store with the rows, under a name no file had; the Access
    // file is never touched.
    for (const char* expected : {"old_sqlite.mdb", "old_sqlite2.mdb"}) {
        // The answer has to be queued before the call that asks for it.
        m_prompts.Push(MXPromptAnswer::Yes);
        ASSERT_EQ(MXSaveBackOrOfferNewStore(working, access, newStore), MXSaveBackStatus::Saved);
        // The first pass finds old_sqlite.mdb free. The second finds it taken and moves on to
        // old_sqlite2.mdb.
        EXPECT_EQ(newStore, Path(expected));
        CMXOdbcStore rows;
        ASSERT_EQ(rows.Open(newStore), 1);
        EXPECT_FALSE(rows.IsReadOnly());
        EXPECT_EQ(*rows.GetRecordValues("Road", 4, 2), (Strings{"4", "kept"}));
    }
    EXPECT_EQ(ReadFile(access), jet);

    // A SQLite target is written back in place, with no question.
    m_prompts.Clear();
    // The path is copied because newStore is also the output argument, which comes back empty when
    // the target itself was written.
    const std::string sqliteTarget = newStore;
    EXPECT_EQ(MXSaveBackOrOfferNewStore(working, sqliteTarget, newStore), MXSaveBackStatus::Saved);
    EXPECT_TRUE(newStore.empty());
    EXPECT_TRUE(m_prompts.Shown().empty());
}

TEST_F(DBConnectTest, EngineDispatchesToTheDbaseFile)
{
    const std::string dbf = Path("roads.dbf");
    // The file starts without fields; CreateTable below adds ID and NAME to it.
    DBFHandle h = DBFCreate(dbf.c_str());
    ASSERT_NE(h, nullptr);
    DBFClose(h);
    CMXDBEngine* engine = nullptr;
    // The failed connect must not use up id 1, which the next line takes.
    EXPECT_EQ(MXConnectStore(m_engines, 1, Path("none.dbf"), MX_DRIVER_DBASE), MXConnectStatus::OpenFailed);
    ASSERT_EQ(MXConnectStore(m_engines, 1, dbf, MX_DRIVER_DBASE, &engine), MXConnectStatus::Connected);
    ASSERT_EQ(engine->CreateTable("roads", {"ID", "NAME"}, {"long", "string"}), 1);
    ASSERT_EQ(engine->InsertEmptyRecord("roads", 0), 1);
    ASSERT_EQ(engine->UpdateValue("roads", "NAME", "a", 0), 1);
    // The empty record's number holds no value (never 0).
    EXPECT_EQ(*engine->GetRecordValues("roads", 0, 2), (Strings{"", "a"}));
    // A full path is accepted as a table name besides the plain "roads".
    EXPECT_EQ(engine->TableExists(dbf), 1);
    EXPECT_EQ(engine->GetTableCount(), 1);
    EXPECT_EQ(engine->CopyRecord("roads", 1, 0), 0);
}

} // namespace
