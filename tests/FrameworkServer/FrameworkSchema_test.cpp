// The schema file as an administrator loads it (psql -f): every class indexed on ufid and
// setof_ugid, and the Korean names intact in a database of another encoding.
#include "FrameworkServerTest.h"

#include <cstdlib>
#include <string>

using namespace FrameworkServerTest;

namespace {

class FrameworkSchema : public CFrameworkDatabaseTest
{
};

TEST_F(FrameworkSchema, EveryClassIsIndexedOnUfidAndSetofUgid)
{
    // The tables with a setof_ugid column: framework_object, the categories, the classes
    // and the image classes; each must have its own index on both columns (indexes are
    // not inherited).
    CAdminConnection admin(m_hpolygonDb);
    const auto indexed = [](const char* column) {
        return std::string("EXISTS (SELECT 1 FROM pg_index i JOIN pg_attribute a ON a.attrelid = i.indrelid AND "
                           "a.attnum = i.indkey[0] WHERE i.indrelid = c.oid AND a.attname = '") +
               column + "')";
    };
    const auto unindexed = admin.Query(
        "SELECT c.relname FROM pg_class c WHERE c.relkind = 'r' AND c.relnamespace = 'public'::regnamespace AND "
        "EXISTS (SELECT 1 FROM pg_attribute a WHERE a.attrelid = c.oid AND a.attname = 'setof_ugid') AND NOT (" +
        indexed("ufid") + " AND " + indexed("setof_ugid") + ") ORDER BY 1");
    EXPECT_EQ(unindexed, std::vector<std::string>{});
    EXPECT_EQ(admin.Value("SELECT count(*) FROM pg_class c WHERE c.relkind = 'r' AND EXISTS (SELECT 1 FROM "
                          "pg_attribute a WHERE a.attrelid = c.oid AND a.attname = 'setof_ugid')"),
              "12");
}

TEST_F(FrameworkSchema, LoadsIntoAnEucKrDatabaseWithItsNamesIntact)
{
    CAdminConnection admin("postgres");
    const std::string database = "t" + std::to_string(::getpid()) + "_euckr";
    ASSERT_EQ(admin.Query("CREATE DATABASE \"" + database +
                          "\" ENCODING 'EUC_KR' LC_COLLATE 'C' LC_CTYPE 'C' TEMPLATE template0"),
              std::vector<std::string>{});
    m_databases.push_back(database);
    // psql as an administrator runs it, without saying which encoding the file has.
    const std::string command = "env -u PGCLIENTENCODING PGUSER=" + std::string(kAdminUser) + " PGPASSFILE='" +
                                CredentialsPath() + "' psql -X -q -v ON_ERROR_STOP=1 -d " + database + " -f '" +
                                KARTOVIA_FRAMEWORK_SCHEMA + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);

    CMXSpatialDB db;
    ASSERT_TRUE(db.Login(kAdminUser, AdminPassword()));
    ASSERT_TRUE(db.Restart(database)) << CMXSpatialDB::LastError();
    EXPECT_EQ(db.GetSubClassNames("교통"), (std::vector<std::string>{"도로경계", "도로중심선"}));
    EXPECT_TRUE(db.InsertNameKindRecord("도로경계", "U1", 1, "한강대로", "왕복"));
    ASSERT_TRUE(db.CommitTransaction());
    EXPECT_EQ(CAdminConnection(database).Value("SELECT name || kind FROM \"도로경계\""), "한강대로왕복");
}

} // namespace
