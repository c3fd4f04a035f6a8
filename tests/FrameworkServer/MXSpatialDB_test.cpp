/*
 * Exercises CMXSpatialDB against a running PostgreSQL server with PostGIS and checks what arrived
 * through a separate CAdminConnection. The connection, the current UGID, the boundary kind and the
 * last error are static state of CMXSpatialDB, so a local db object works on the connection that
 * the fixture's Connect opened. A write takes its UGID from SetCurrentUGID, called beforehand, and
 * stays in an open transaction until CommitTransaction. The admin connection therefore sees new
 * rows only after the commit. Two kinds of store are used, one with single-ring boundaries and one
 * that also keeps holes.
 */
#include "FrameworkServerTest.h"

#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPoint.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXSymbolEntity.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

using namespace FrameworkServerTest;

namespace {

// The height of 7 is deliberately not zero: the expected texts are two-dimensional, so it must be
// missing in the database yet still be there in the entity after a write.
CMXPoint MakePoint(double x, double y)
{
    CMXPoint point;
    point.m_vtPoint = CMXVertex(x, y, 7.0);
    return point;
}

CMXLine MakeLine(std::initializer_list<std::pair<double, double>> vertices)
{
    CMXLine line;
    for (const auto& [x, y] : vertices)
        line.AddVertex(x, y, 1.0);
    return line;
}

// Does not close the ring: the caller repeats the first vertex at the end. The test of an open
// ring depends on this.
std::unique_ptr<CMXVertexList> Ring(std::initializer_list<std::pair<double, double>> vertices)
{
    auto ring = std::make_unique<CMXVertexList>();
    for (const auto& [x, y] : vertices)
        ring->AddXYZ(x, y, 0.0);
    return ring;
}

// A square with a square hole; rings closed.
CMXPolygon SquareWithHole()
{
    CMXPolygon polygon;
    // The outer ring comes first, and a single-ring store keeps just that one. The side of 10.004
    // shows the rounding: it becomes 10 at two decimals and stays 10.004 at five.
    polygon.m_ringList.push_back(Ring({{0, 0}, {10.004, 0}, {10.004, 10}, {0, 10}, {0, 0}}));
    polygon.m_ringList.push_back(Ring({{2, 2}, {3, 2}, {3, 3}, {2, 3}, {2, 2}}));
    return polygon;
}

// Binary mode keeps the bytes unchanged, which both the CRLF line ends of the logs and the image
// comparison need. A file that cannot be opened gives an empty string.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// XDG_STATE_HOME must be set before the call, because a std::string cannot be built from the null
// pointer getenv would return.
std::string LogText(const char* name)
{
    return ReadFile(std::string(std::getenv("XDG_STATE_HOME")) + "/Kartovia/" + name);
}

} // namespace

class MXSpatialDBConnection : public CFrameworkDatabaseTest
{
};

TEST_F(MXSpatialDBConnection, WrongPasswordIsRefusedWithServerTextAndNeverLogged)
{
    CMXSpatialDB db;
    // Login succeeds even with a wrong password: it contacts no server, and the refusal comes only
    // when Restart opens the connection.
    ASSERT_TRUE(db.Login(kClientUser, "wrong secret 1234"));
    EXPECT_FALSE(db.Restart(m_hpolygonDb));
    EXPECT_FALSE(CMXSpatialDB::IsConnected());
    ASSERT_EQ(m_prompts.Shown().size(), 1u);
    EXPECT_NE(m_prompts.Shown()[0].text.find("password authentication failed"), std::string::npos);
    EXPECT_EQ(LogText("errlog.txt").find("wrong secret 1234"), std::string::npos);

    ASSERT_TRUE(db.Login(kClientUser, ClientPassword()));
    EXPECT_TRUE(db.Restart(m_hpolygonDb));
    EXPECT_TRUE(CMXSpatialDB::IsConnected());
    EXPECT_TRUE(db.Shutdown());
    EXPECT_FALSE(CMXSpatialDB::IsConnected());
    // A second Shutdown reports false because no connection is left to close.
    EXPECT_FALSE(db.Shutdown());
    EXPECT_FALSE(db.Login("", "x"));
}

TEST_F(MXSpatialDBConnection, RestartFollowsTheBoundaryTypeAndAFailedOneKeepsTheConnection)
{
    CMXSpatialDB db;
    ASSERT_TRUE(Connect(m_hpolygonDb));
    EXPECT_TRUE(CMXSpatialDB::IsHPolygonStore());
    // A second database without a new login or a shutdown.
    ASSERT_TRUE(db.Restart(m_polygonDb));
    EXPECT_FALSE(CMXSpatialDB::IsHPolygonStore());
    ASSERT_TRUE(db.Restart(m_hpolygonDb));
    EXPECT_TRUE(CMXSpatialDB::IsHPolygonStore());

    // The refused name must disturb neither the open connection nor the boundary kind found for
    // it, so the new connection may replace the old one only after it has proved usable.
    EXPECT_FALSE(db.Restart("no_such_database"));
    EXPECT_TRUE(CMXSpatialDB::IsConnected());
    EXPECT_TRUE(CMXSpatialDB::IsHPolygonStore());
    bool bOk = false;
    // Runs a real query, which shows more than IsConnected does: the kept connection still
    // answers.
    db.GetMaxSoid(&bOk);
    EXPECT_TRUE(bOk) << "the previous connection must still work";
}

TEST_F(MXSpatialDBConnection, ADatabaseWithoutTheFrameworkSchemaIsRefusedNamingWhatIsMissing)
{
    CAdminConnection admin("postgres");
    // A database of nothing at all, and framework databases that lack a table or a column.
    const std::string bare = "t" + std::to_string(::getpid()) + "_bare";
    // template0 holds only what PostgreSQL itself ships, so this database has neither PostGIS nor
    // a framework table. The process id in its name keeps test processes running side by side
    // apart.
    ASSERT_EQ(admin.Query("CREATE DATABASE \"" + bare + "\" TEMPLATE template0"), std::vector<std::string>{});
    m_databases.push_back(bare);
    const std::string noPoints = NewDatabase(admin, "framework_hpolygon");
    ASSERT_EQ(CAdminConnection(noPoints).Query("DROP TABLE \"점객체\""), std::vector<std::string>{});
    const std::string noUfid = NewDatabase(admin, "framework_hpolygon");
    ASSERT_EQ(CAdminConnection(noUfid).Query("ALTER TABLE \"선객체\" DROP COLUMN ufid"), std::vector<std::string>{});
    // One refused database with the words its message must contain and those it must not. The
    // second list keeps the report exact: a missing table is named as a table without listing its
    // columns, and a missing column does not make its table count as missing.
    struct Case
    {
        std::string database;
        std::vector<std::string> named;
        std::vector<std::string> notNamed;
    };
    const Case cases[] = {
        {bare, {"PostGIS", "framework_info 테이블", "점객체 테이블", "선객체 테이블", "면객체 테이블"}, {"열"}},
        {noPoints, {"점객체 테이블"}, {"PostGIS", "선객체", "framework_info"}},
        {noUfid, {"선객체.ufid 열"}, {"PostGIS", "테이블", "선객체.path"}},
    };
    CMXSpatialDB db;
    // Starts from the single-ring store, while the two damaged databases are made from the store
    // with holes. If a refused Restart took over their boundary kind, IsHPolygonStore would turn
    // true below.
    ASSERT_TRUE(Connect(m_polygonDb));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.database);
        // Forgets the message of the previous case, so that the count of one below applies to this
        // case alone.
        m_prompts.Clear();
        EXPECT_FALSE(db.Restart(c.database));
        ASSERT_EQ(m_prompts.ShownTexts().size(), 1u);
        const std::string text = m_prompts.ShownTexts()[0];
        EXPECT_NE(text.find("기본지리정보(Framework) 데이터베이스가 아닙니다"), std::string::npos) << text;
        for (const std::string& part : c.named)
            EXPECT_NE(text.find(part), std::string::npos) << text;
        for (const std::string& part : c.notNamed)
            EXPECT_EQ(text.find(part), std::string::npos) << text;
        // The framework database connected before stays connected.
        EXPECT_TRUE(CMXSpatialDB::IsConnected());
        EXPECT_FALSE(CMXSpatialDB::IsHPolygonStore());
    }
}

TEST_F(MXSpatialDBConnection, ReadingHoldsNoTransactionAndWritingEndsItsOwn)
{
    CMXSpatialDB db;
    ASSERT_TRUE(Connect(m_hpolygonDb));
    CAdminConnection admin(m_hpolygonDb);
    // Asks the server what the client's session is doing. The application name separates it from
    // the admin session, which is connected to the same database. "idle" means no transaction is
    // open, "idle in transaction" that one is waiting for its end.
    const auto state = [&] {
        return admin.Value("SELECT state FROM pg_stat_activity WHERE datname = $1 AND application_name = "
                           "'Kartovia 2.2'",
                           {m_hpolygonDb});
    };
    EXPECT_EQ(state(), "idle");
    CMXVectorEngine dataSet;
    dataSet.EnsureDefaultLayer();
    EXPECT_TRUE(db.SelectFeaturesByClass("%", &dataSet, ""));
    EXPECT_EQ(db.GetSubClassNames("교통").size(), 2u);
    // This query finds no rows; an empty result must end its transaction just as a full one does.
    EXPECT_TRUE(db.SelectJoinedFeatures(&dataSet, "select * from 도로경계 where name = 'x'", "도로경계"));
    EXPECT_EQ(state(), "idle");
    // A write opens the transaction, the commit ends it; nothing begins the next.
    CMXSpatialDB::SetCurrentUGID(1);
    ASSERT_TRUE(db.InsertPoint(MX_FWD_POINT, "점객체", "기준점", MakePoint(1, 2), "P1", false));
    EXPECT_EQ(state(), "idle in transaction");
    ASSERT_TRUE(db.CommitTransaction());
    EXPECT_EQ(state(), "idle");
    EXPECT_EQ(admin.Value("SELECT count(*) FROM \"점객체\""), "1");
    // The administrator's schema change is not blocked by the idle client.
    admin.Query("SET lock_timeout = '2s'");
    // ALTER TABLE needs an exclusive lock, which conflicts even with the lock a mere reader holds
    // until its transaction ends. With the timeout of two seconds a blocked change fails instead
    // of hanging the test.
    EXPECT_EQ(admin.Query("ALTER TABLE \"점객체\" ADD COLUMN note text"), std::vector<std::string>{});
}

TEST_F(MXSpatialDBConnection, AConnectionTheServerEndedIsNoticedAndOpenedAnew)
{
    CMXSpatialDB db;
    ASSERT_TRUE(Connect(m_hpolygonDb));
    ASSERT_TRUE(TerminateClientSession(m_hpolygonDb));
    // The client has sent nothing since the server ended the session, so IsConnected must find the
    // loss itself rather than report a remembered state.
    EXPECT_FALSE(CMXSpatialDB::IsConnected());
    EXPECT_TRUE(db.Restart(m_hpolygonDb));
    EXPECT_TRUE(CMXSpatialDB::IsConnected());
}

TEST_F(MXSpatialDBConnection, TheTestServerLetsNoOneInWithoutThisStartsPasswords)
{
    namespace fs = std::filesystem;
    const fs::perms folder = fs::status(KARTOVIA_FRAMEWORK_SERVER_DIR).permissions();
    // The server directory is also the host of the connections below, which libpq takes as the
    // folder of a Unix socket. No permission bit for group or others may be set: 0700 passes, 0750
    // fails.
    EXPECT_EQ(folder & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
    const fs::perms credentials = fs::status(CredentialsPath()).permissions();
    EXPECT_EQ(credentials & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
    ASSERT_FALSE(AdminPassword().empty());
    EXPECT_NE(AdminPassword(), "kartovia-test-only");

    // Without the password file (and without a password) neither login gets in.
    for (const char* user : {kAdminUser, kClientUser}) {
        SCOPED_TRACE(user);
        // The two arrays run in parallel and end with a null pointer. The passfile that does not
        // exist keeps libpq from picking up a password from the user's own password file.
        const char* keywords[] = {"host", "port", "dbname", "user", "passfile", nullptr};
        const char* values[] = {KARTOVIA_FRAMEWORK_SERVER_DIR, "5432", "postgres", user, "/nonexistent", nullptr};
        PGconn* conn = PQconnectdbParams(keywords, values, 0);
        EXPECT_NE(PQstatus(conn), CONNECTION_OK);
        // libpq gives this text when the server asks for a password and there is none to send. It
        // tells a real demand for a password from a connection that failed for another reason.
        EXPECT_NE(std::string(PQerrorMessage(conn)).find("no password supplied"), std::string::npos)
            << PQerrorMessage(conn);
        // A failed connection must be released too, and only after its error message has been
        // read, since the text belongs to it.
        PQfinish(conn);
    }
}

TEST_F(MXSpatialDBConnection, CounterAndCatalogue)
{
    CMXSpatialDB db;
    ASSERT_TRUE(Connect(m_hpolygonDb));
    // A negative counter is a valid value, so callers must judge success by the flag and not by
    // the sign of the result.
    ASSERT_TRUE(db.SetFrameworkSoid(-7));
    bool bOk = false;
    EXPECT_EQ(db.GetMaxSoid(&bOk), -7);
    EXPECT_TRUE(bOk);

    // The higher UGID is written first and into another table than the lower one. The reset must
    // therefore look for the highest across the tables: 41, not the 12 written last.
    CMXSpatialDB::SetCurrentUGID(41);
    ASSERT_TRUE(db.InsertPoint(MX_FWD_POINT, "점객체", "기준점", MakePoint(1, 2), "P1", false));
    CMXSpatialDB::SetCurrentUGID(12);
    ASSERT_TRUE(db.InsertPolyline(MX_FWD_POLYLINE, "선객체", "도로중심선", MakeLine({{0, 0}, {1, 1}}), "L1"));
    ASSERT_TRUE(db.ResetFrameworkSoid());
    EXPECT_EQ(db.GetMaxSoid(), 41);

    // The slash in the table name is dropped before the lookup, so this asks the same table as the
    // plain name.
    EXPECT_FALSE(db.IsUFIDFree("P1", "점/객체"));
    bool bFailed = true;
    EXPECT_TRUE(db.IsUFIDFree("P2", "점객체", &bFailed));
    EXPECT_FALSE(bFailed);
    // A lookup that fails also answers "not free"; only the flag tells it from a UFID that is
    // really taken. A caller that ignores the flag still does not hand out an unchecked UFID.
    EXPECT_FALSE(db.IsUFIDFree("P2", "없는표", &bFailed));
    EXPECT_TRUE(bFailed);

    EXPECT_EQ(db.GetSuperClassName("도로경계"), "교통");
    EXPECT_EQ(db.GetSuperClassName("framework_object"), "");
    EXPECT_EQ(db.GetSubClassNames("교통"), (std::vector<std::string>{"도로경계", "도로중심선"}));
    EXPECT_TRUE(db.GetSubClassNames("도로경계").empty());
    EXPECT_EQ(db.GetAttributeNames("기준점"),
              (std::vector<std::string>{"setof_ugid", "ufid", "created", "modified", "name", "coord"}));
    EXPECT_TRUE(db.GetAttributeNames("없는표").empty());
}

TEST_F(MXSpatialDBConnection, FailuresAreReportedNotTakenAsFree)
{
    CMXSpatialDB db;
    bool bOk = true;
    bool bFailed = false;
    // Nothing is connected yet. The result 0 could also be a real counter value, so the flag has
    // to carry the failure.
    EXPECT_EQ(db.GetMaxSoid(&bOk), 0);
    EXPECT_FALSE(bOk);
    EXPECT_FALSE(db.IsUFIDFree("X", "점객체", &bFailed));
    EXPECT_TRUE(bFailed);

    ASSERT_TRUE(Connect(m_hpolygonDb));
    CAdminConnection admin(m_hpolygonDb);
    // With its only row gone the query itself still succeeds, but the missing counter must count
    // as a failure and not as zero.
    admin.Query("DELETE FROM framework_info");
    db.AbortTransaction(); // a fresh snapshot
    EXPECT_EQ(db.GetMaxSoid(&bOk), 0);
    EXPECT_FALSE(bOk);
}

class MXSpatialDBWrite : public CFrameworkDatabaseTest
{
};

TEST_F(MXSpatialDBWrite, GeometryRoundTripsWithDecimalRounding)
{
    struct Case
    {
        int places;
        const char* point;
        const char* line;
        const char* area;
    };
    // The values are chosen to show the rounding. At no decimals 2.5 becomes 3, so halves go away
    // from zero, and -2.495009 becomes -2. At two decimals 1.006 becomes 1.01 and -2.495009
    // becomes -2.5. At five only the last becomes shorter, to -2.49501.
    const Case cases[] = {
        {0, "POINT(1 -2)", "LINESTRING(1 -2,2 3)", "POLYGON((0 0,10 0,10 10,0 10,0 0),(2 2,3 2,3 3,2 3,2 2))"},
        {2, "POINT(1.01 -2.5)", "LINESTRING(1.01 -2.5,2 2.5)",
         "POLYGON((0 0,10 0,10 10,0 10,0 0),(2 2,3 2,3 3,2 3,2 2))"},
        {5, "POINT(1.006 -2.49501)", "LINESTRING(1.006 -2.49501,2 2.5)",
         "POLYGON((0 0,10.004 0,10.004 10,0 10,0 0),(2 2,3 2,3 3,2 3,2 2))"},
    };
    CMXSpatialDB db;
    ASSERT_TRUE(Connect(m_hpolygonDb));
    CAdminConnection admin(m_hpolygonDb);
    // Runs on through the cases, because they share one database and a table refuses a UGID it
    // already holds. The first case uses 101 to 103.
    int ugid = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.places);
        // The setting is global and is applied when a row is written, so it has to be set before
        // the inserts.
        MXAppSettings().SetDecimalPlace(c.places);
        const std::string ufid = "U" + std::to_string(c.places);
        CMXPoint point = MakePoint(1.006, -2.495009);
        CMXLine line = MakeLine({{1.006, -2.495009}, {2, 2.5}});
        const CMXPolygon area = SquareWithHole();
        CMXSpatialDB::SetCurrentUGID(++ugid);
        ASSERT_TRUE(db.InsertPoint(MX_FWD_POINT, "점객체", "기준점", point, ufid, false));
        CMXSpatialDB::SetCurrentUGID(++ugid);
        ASSERT_TRUE(db.InsertPolyline(MX_FWD_POLYLINE, "선객체", "도로중심선", line, ufid));
        CMXSpatialDB::SetCurrentUGID(++ugid);
        ASSERT_TRUE(db.InsertHPolygon(MX_FWD_HPOLYGON, "면객체", "건물경계", area, ufid));
        ASSERT_TRUE(db.CommitTransaction());
        // The map entities keep their own coordinates.
        EXPECT_EQ(point.m_vtPoint, CMXVertex(1.006, -2.495009, 7.0));
        EXPECT_EQ(line.m_mxVertices.m_arrVertex[0], CMXVertex(1.006, -2.495009, 1.0));

        EXPECT_EQ(admin.Value("SELECT ST_AsText(location) FROM \"점객체\" WHERE ufid = $1", {ufid}), c.point);
        EXPECT_EQ(admin.Value("SELECT ST_AsText(path) FROM \"선객체\" WHERE ufid = $1", {ufid}), c.line);
        EXPECT_EQ(admin.Value("SELECT ST_AsText(boundary) FROM \"면객체\" WHERE ufid = $1", {ufid}), c.area);
        // The area is written last in each round, so ugid still holds its number here: 103, then
        // 106, then 109.
        EXPECT_EQ(admin.Value("SELECT ugid || ' ' || class_name FROM \"면객체\" WHERE ufid = $1", {ufid}),
                  std::to_string(ugid) + " 건물경계");
    }
}

TEST_F(MXSpatialDBWrite, OuterRingOnlySingleVertexLinesAndSymbols)
{
    CMXSpatialDB db;
    ASSERT_TRUE(Connect(m_polygonDb));
    CAdminConnection admin(m_polygonDb);
    MXAppSettings().SetDecimalPlace(2);
    CMXSpatialDB::SetCurrentUGID(1);
    // The polygon has a hole, but inserting into the single-ring store succeeds and keeps the
    // outer ring alone.
    ASSERT_TRUE(db.InsertPolygon(MX_FWD_POLYGON, "면객체", "건물경계", SquareWithHole(), "A"));
    CMXSpatialDB::SetCurrentUGID(2);
    // A line of one vertex is stored as it is, neither refused nor extended to two points.
    ASSERT_TRUE(db.InsertPolyline(MX_FWD_POLYLINE, "선객체", "도로중심선", MakeLine({{4, 5}}), "L"));
    CMXSymbolEntity symbol;
    // The stored position of a symbol is its insertion point. The last argument of InsertPoint
    // announces a symbol, and it must agree with the real type of the entity.
    symbol.m_vtInsertion = CMXVertex(8, 9, 0);
    CMXSpatialDB::SetCurrentUGID(3);
    ASSERT_TRUE(db.InsertPoint(MX_FWD_POINT, "점객체", "기준점", symbol, "S", true));
    // A point entity handed over as a symbol is refused, not misread.
    EXPECT_FALSE(db.InsertPoint(MX_FWD_POINT, "점객체", "기준점", MakePoint(1, 1), "S2", true));
    ASSERT_TRUE(db.CommitTransaction());
    EXPECT_EQ(admin.Value("SELECT ST_AsText(boundary) FROM \"면객체\""), "POLYGON((0 0,10 0,10 10,0 10,0 0))");
    EXPECT_EQ(admin.Value("SELECT ST_AsText(path) FROM \"선객체\""), "LINESTRING(4 5)");
    EXPECT_EQ(admin.Value("SELECT ST_AsText(location) FROM \"점객체\""), "POINT(8 9)");
}

TEST_F(MXSpatialDBWrite, HostileTextsAreStoredVerbatimAndUnknownTablesRefused)
{
    CMXSpatialDB db;
    ASSERT_TRUE(Connect(m_hpolygonDb));
    CAdminConnection admin(m_hpolygonDb);
    // The quote would end a string literal if the text were pasted into the statement. It must
    // come back unchanged, and the table it names must survive.
    const std::string ufid = "x'); DROP TABLE \"점객체\";--";
    const std::string className = "도로'경계; \\ \"중심\"";
    CMXSpatialDB::SetCurrentUGID(5);
    ASSERT_TRUE(db.InsertPoint(MX_FWD_POINT, "점객체", className, MakePoint(1, 1), ufid, false));
    // The record functions take the UGID as an argument, not from SetCurrentUGID, and it ends up
    // in setof_ugid.
    ASSERT_TRUE(db.InsertNameKindRecord("기준점", ufid, 5, "이름'; --", "삼각점"));
    ASSERT_TRUE(db.InsertParcelRecord("도로중심선", "R", 6, "길", "소로", "3"));
    ASSERT_TRUE(db.InsertParcelObject("필지", "F", 7, "땅", "대", "12-3"));
    // 12.5 has an exact float representation, so the text read back shows no rounding digits.
    ASSERT_TRUE(db.InsertNameValueRecord("건물경계", "B", 8, "높이", 12.5f));
    // PostgreSQL accepts no parameter in place of a table name, so the name needs a check of its
    // own. The refusal must leave the rows written before it ready to commit.
    EXPECT_FALSE(
        db.InsertPoint(MX_FWD_POINT, "점객체\"; DROP TABLE framework_info; --", "c", MakePoint(1, 1), "Z", false));
    ASSERT_TRUE(db.CommitTransaction());

    EXPECT_EQ(admin.Value("SELECT class_name FROM \"점객체\" WHERE ufid = $1", {ufid}), className);
    EXPECT_EQ(admin.Value("SELECT name || '|' || coord FROM \"기준점\" WHERE ufid = $1", {ufid}), "이름'; --|삼각점");
    EXPECT_EQ(admin.Value("SELECT kind || '|' || num FROM \"도로중심선\" WHERE setof_ugid = 6"), "소로|3");
    EXPECT_EQ(admin.Value("SELECT jimok || '|' || jibun FROM \"필지\" WHERE setof_ugid = 7"), "대|12-3");
    EXPECT_EQ(admin.Value("SELECT val FROM \"건물경계\" WHERE setof_ugid = 8"), "12.5");
    EXPECT_EQ(admin.Value("SELECT count(*) FROM framework_info"), "1");
    EXPECT_FALSE(db.IsUFIDFree(ufid, "점객체"));
}

TEST_F(MXSpatialDBWrite, ARefusedWriteIsLoggedAndSpoilsNothingElse)
{
    CMXSpatialDB db;
    ASSERT_TRUE(Connect(m_hpolygonDb));
    CAdminConnection admin(m_hpolygonDb);
    MXAppSettings().SetDecimalPlace(5);
    CMXSpatialDB::SetCurrentUGID(1);
    ASSERT_TRUE(db.InsertPolyline(MX_FWD_POLYLINE, "선객체", "도로중심선", MakeLine({{0, 0}, {1, 0}}), "L1"));
    // The same UGID again: the server refuses the row.
    EXPECT_FALSE(db.InsertPolyline(MX_FWD_POLYLINE, "선객체", "도로중심선", MakeLine({{5, 5}, {6, 6}}), "L2"));
    // A line without vertices has no geometry to write. It is refused, and the log shows NULL in
    // its place.
    EXPECT_FALSE(db.InsertPolyline(MX_FWD_POLYLINE, "선객체", "도로중심선", CMXLine(), "L3"));
    // An open ring is not an area.
    CMXPolygon open;
    open.m_ringList.push_back(Ring({{0, 0}, {1, 0}, {1, 1}}));
    CMXSpatialDB::SetCurrentUGID(2);
    EXPECT_FALSE(db.InsertHPolygon(MX_FWD_HPOLYGON, "면객체", "건물경계", open, "A1"));
    EXPECT_FALSE(CMXSpatialDB::LastError().empty());
    CMXSpatialDB::SetCurrentUGID(3);
    // An error normally makes PostgreSQL reject all further statements of the transaction. That L1
    // and L4 are committed together shows that a refused write is undone on its own, without
    // losing the rows before or after it.
    ASSERT_TRUE(db.InsertPolyline(MX_FWD_POLYLINE, "선객체", "도로중심선", MakeLine({{2, 2}, {3, 3}}), "L4"));
    ASSERT_TRUE(db.CommitTransaction());
    EXPECT_EQ(admin.Query("SELECT ufid FROM \"선객체\" ORDER BY ugid"), (std::vector<std::string>{"L1", "L4"}));

    const std::string refused = LogText("err_polyline.txt");
    // The log writes the coordinates with the full number of decimals set, here five, and ends the
    // line with CRLF. ST_AsText would drop the trailing zeros.
    EXPECT_NE(refused.find("'L2', '도로중심선', 'LINESTRING(5.00000 5.00000,6.00000 6.00000)')\r\n"), std::string::npos)
        << refused;
    EXPECT_NE(refused.find("'L3', '도로중심선', NULL)\r\n"), std::string::npos);
    EXPECT_EQ(refused.find("L4"), std::string::npos);
}

TEST_F(MXSpatialDBWrite, UpdatesFindTheRowByUFID)
{
    CMXSpatialDB db;
    ASSERT_TRUE(Connect(m_polygonDb));
    CAdminConnection admin(m_polygonDb);
    MXAppSettings().SetDecimalPlace(1);
    CMXSpatialDB::SetCurrentUGID(1);
    ASSERT_TRUE(db.InsertPoint(MX_FWD_POINT, "점객체", "기준점", MakePoint(1, 1), "P", false));
    CMXSpatialDB::SetCurrentUGID(2);
    ASSERT_TRUE(db.InsertPolyline(MX_FWD_POLYLINE, "선객체", "도로중심선", MakeLine({{0, 0}, {1, 1}}), "L"));
    CMXPolygon square;
    // A closed triangle with one ring, so it suits both kinds of store.
    square.m_ringList.push_back(Ring({{0, 0}, {4, 0}, {4, 4}, {0, 0}}));
    CMXSpatialDB::SetCurrentUGID(3);
    ASSERT_TRUE(db.InsertPolygon(MX_FWD_POLYGON, "면객체", "건물경계", square, "A"));

    // With one decimal 2.04 becomes 2 and 3.06 becomes 3.1.
    EXPECT_TRUE(db.UpdatePoint(MX_FWD_POINT, "점객체", MakePoint(2.04, 3.06), "P", false));
    EXPECT_TRUE(db.UpdatePolyline(MX_FWD_POLYLINE, "선객체", MakeLine({{5, 5}, {6, 6}, {7, 5}}), "L"));
    // An update that matches no row is no error for the server, yet it must be reported as false,
    // or the caller would believe the shape was saved.
    EXPECT_FALSE(db.UpdatePolyline(MX_FWD_POLYLINE, "선객체", MakeLine({{5, 5}, {6, 6}}), "none"));
    // Two rings in a polygon store: refused, nothing written.
    EXPECT_FALSE(db.UpdatePolygon(MX_FWD_POLYGON, "면객체", SquareWithHole(), "A"));
    ASSERT_TRUE(db.CommitTransaction());
    EXPECT_EQ(admin.Value("SELECT ST_AsText(location) FROM \"점객체\""), "POINT(2 3.1)");
    EXPECT_EQ(admin.Value("SELECT ST_AsText(path) FROM \"선객체\""), "LINESTRING(5 5,6 6,7 5)");
    EXPECT_EQ(admin.Value("SELECT ST_AsText(boundary) FROM \"면객체\""), "POLYGON((0 0,4 0,4 4,0 0))");

    ASSERT_TRUE(Connect(m_hpolygonDb));
    CAdminConnection hadmin(m_hpolygonDb);
    // UGID 3 can be used again because this is a different database.
    CMXSpatialDB::SetCurrentUGID(3);
    ASSERT_TRUE(db.InsertHPolygon(MX_FWD_HPOLYGON, "면객체", "건물경계", square, "A"));
    EXPECT_TRUE(db.UpdatePolygon(MX_FWD_HPOLYGON, "면객체", SquareWithHole(), "A"));
    ASSERT_TRUE(db.CommitTransaction());
    EXPECT_EQ(hadmin.Value("SELECT ST_NumInteriorRings(boundary) FROM \"면객체\""), "1");
}

TEST_F(MXSpatialDBWrite, TwoClientsNeverHandOutTheSameUGID)
{
    // Each process is one client with its own connection; both count up the one counter
    // at the same time (they start together once both are connected).
    constexpr int kPerClient = 150;
    // Two pipes make a meeting point: the child reports on the first that it is ready and waits on
    // the second, and the parent does the reverse.
    int ready[2];
    int go[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(go), 0);
    const auto run = [&](const char* prefix, bool bChild) {
        CMXSpatialDB db;
        // Connects after the fork, in each process for itself, because two processes cannot share
        // one libpq connection.
        const bool bConnected = Connect(m_hpolygonDb);
        char byte = 'x';
        // The bytes are exchanged even if connecting failed, and the result is checked only
        // afterwards. Otherwise the other process would wait forever in its read.
        if (bChild) {
            (void)!::write(ready[1], &byte, 1);
            (void)!::read(go[0], &byte, 1);
        } else {
            (void)!::read(ready[0], &byte, 1);
            (void)!::write(go[1], &byte, 1);
        }
        if (!bConnected)
            return 1;
        for (int i = 0; i < kPerClient; ++i) {
            bool bOk = false;
            // Reading the counter, inserting and storing the new value form one transaction. The
            // read must keep the other client out until the commit: if both read 10, both would
            // write UGID 11.
            const int soid = db.GetMaxSoid(&bOk);
            CMXSpatialDB::SetCurrentUGID(soid + 1);
            if (!bOk ||
                !db.InsertPoint(MX_FWD_POINT, "점객체", "기준점", MakePoint(i, i), prefix + std::to_string(i), false) ||
                !db.SetFrameworkSoid(soid + 1) || !db.CommitTransaction())
                return 2;
        }
        db.Shutdown();
        return 0;
    };
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // _exit leaves at once, so the child's copy of the test program runs neither the fixture's
    // teardown nor the exit handlers.
    if (child == 0)
        ::_exit(run("B", true));
    EXPECT_EQ(run("A", false), 0);
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    for (const int fd : {ready[0], ready[1], go[0], go[1]})
        ::close(fd);
    // The exit code has a meaning only if the child ended normally. A 1 stands for no connection,
    // a 2 for a failed step in the loop.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    CAdminConnection admin(m_hpolygonDb);
    // Two clients with 150 rows each must give 300 different UGIDs, and the counter must stand at
    // 300 as well: no number is used twice and none is skipped.
    EXPECT_EQ(admin.Value("SELECT count(DISTINCT ugid) FROM \"점객체\""), std::to_string(2 * kPerClient));
    EXPECT_EQ(admin.Value("SELECT soid FROM framework_info"), std::to_string(2 * kPerClient));
}

namespace {

// Cancels at the first check.
class CCancellingProgress : public IMXOperationProgress
{
public:
    void Create(const std::string& status) override { m_status = status; }
    // Keeps the width of the range, not its upper end.
    void SetRange(int nLower, int nUpper) override { m_nUpper = nUpper - nLower; }
    void SetStep(int) override {}
    void StepIt() override { ++m_nSteps; }
    // Progress may be reported in single steps or in jumps; both add to the same count.
    void OffsetPos(int nDelta) override { m_nSteps += nDelta; }
    bool CheckCancelButton() override { return m_bCancel; }
    void DestroyWindow() override { m_bEnded = true; }

    // Cancelling is the default; a test that wants the operation to finish sets this to false
    // first.
    bool m_bCancel = true;
    std::string m_status;
    int m_nUpper = 0;
    int m_nSteps = 0;
    bool m_bEnded = false;
};

} // namespace

TEST_F(MXSpatialDBWrite, DeleteFeaturesByCategoryAndCancel)
{
    CMXSpatialDB db;
    ASSERT_TRUE(Connect(m_hpolygonDb));
    CAdminConnection admin(m_hpolygonDb);
    // Writes the geometry row and the matching record in the class table under one UGID and UFID.
    // A failed ASSERT inside leaves only this lambda, not the test.
    const auto add = [&](int ugid, const char* cls, const char* ufid) {
        CMXSpatialDB::SetCurrentUGID(ugid);
        ASSERT_TRUE(db.InsertPolyline(MX_FWD_POLYLINE, "선객체", cls, MakeLine({{0, 0}, {ugid, 1}}), ufid));
        ASSERT_TRUE(db.InsertNameKindRecord(cls, ufid, ugid, "n", "k"));
    };
    add(1, "도로경계", "R1");
    add(2, "도로중심선", "R2");
    add(3, "도로경계", "R3");
    // Lies outside the deleted category and has the highest UGID, with a gap before it. It must
    // survive and keep the counter at 9.
    add(9, "기준점", "S9");
    ASSERT_TRUE(db.SetFrameworkSoid(9));
    ASSERT_TRUE(db.CommitTransaction());

    CCancellingProgress cancel;
    EXPECT_FALSE(db.DeleteFeatures({"교통"}, &cancel));
    EXPECT_EQ(cancel.m_status, "DBMS에서 데이터를 삭제합니다...");
    // The range comes from the counter, 9, and not from the four rows present.
    EXPECT_EQ(cancel.m_nUpper, 9);
    EXPECT_TRUE(cancel.m_bEnded);
    // A cancelled deletion does not restore anything by itself here: the caller ends it with
    // AbortTransaction, after which all rows are back.
    ASSERT_TRUE(db.AbortTransaction());
    EXPECT_EQ(admin.Value("SELECT count(*) FROM \"선객체\""), "4");
    EXPECT_EQ(admin.Value("SELECT count(*) FROM \"도로경계\""), "2");

    CCancellingProgress progress;
    progress.m_bCancel = false;
    ASSERT_TRUE(db.DeleteFeatures({"교통"}, &progress));
    // Three steps for the three features of the category, although the range spans nine.
    EXPECT_EQ(progress.m_nSteps, 3);
    EXPECT_EQ(CMXSpatialDB::GetCurrentUGID(), 9);
    ASSERT_TRUE(db.CommitTransaction());
    EXPECT_EQ(admin.Query("SELECT ufid FROM \"선객체\""), (std::vector<std::string>{"S9"}));
    EXPECT_EQ(admin.Value("SELECT count(*) FROM \"교통\""), "0");
    EXPECT_EQ(admin.Value("SELECT count(*) FROM \"기준점\""), "1");
    EXPECT_EQ(admin.Value("SELECT soid FROM framework_info"), "9");
}

TEST_F(MXSpatialDBWrite, DeleteFeaturesWithCounterZeroDeletesNothingButRecomputes)
{
    CMXSpatialDB db;
    ASSERT_TRUE(Connect(m_hpolygonDb));
    CAdminConnection admin(m_hpolygonDb);
    CMXSpatialDB::SetCurrentUGID(4);
    ASSERT_TRUE(db.InsertPolyline(MX_FWD_POLYLINE, "선객체", "도로경계", MakeLine({{0, 0}, {1, 1}}), "R"));
    // Sets the counter below the UGID 4 in use. The deletion goes by the counter and so reaches no
    // row, but afterwards the counter is computed from the rows and becomes 4 again.
    ASSERT_TRUE(db.SetFrameworkSoid(0));
    ASSERT_TRUE(db.DeleteFeatures({"교통"}));
    ASSERT_TRUE(db.CommitTransaction());
    EXPECT_EQ(admin.Value("SELECT count(*) FROM \"선객체\""), "1");
    EXPECT_EQ(admin.Value("SELECT soid FROM framework_info"), "4");
}

class MXSpatialDBImage : public CFrameworkDatabaseTest
{
};

TEST_F(MXSpatialDBImage, ImagesRoundTripAsLargeObjectsOnTheClientSide)
{
    const std::filesystem::path folder = std::filesystem::path(std::getenv("XDG_STATE_HOME")) / "images";
    std::filesystem::create_directories(folder);
    // The length is given because the text contains a zero byte, at which the plain constructor
    // would stop.
    std::string bytes("II*\0", 4);
    // 31 is odd, so every run of 256 steps yields each byte value once. Zeros and line ends are
    // thus included, and any conversion on the way would show in the comparison.
    for (int i = 0; i < 70000; ++i)
        bytes += static_cast<char>(i * 31 % 256);
    const std::string source = (folder / "scan.tif").string();
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before InsertImage reads it.
    std::ofstream(source, std::ios::binary) << bytes;

    CMXSpatialDB db;
    ASSERT_TRUE(Connect(m_hpolygonDb));
    // -1 means that there is no image yet, since 0 is itself a valid image number, used just
    // below.
    EXPECT_EQ(db.GetLastImageId("위성및항공영상"), -1);
    ASSERT_TRUE(db.InsertImage("위성및항공영상", "항공'사진", 0, source));
    ASSERT_TRUE(db.InsertImage("위성및항공영상", "위성", 2, source));
    // The missing source file is refused without harming the two images before it, and the last
    // number stays 2.
    EXPECT_FALSE(db.InsertImage("위성및항공영상", "없음", 3, (folder / "missing.tif").string()));
    ASSERT_TRUE(db.CommitTransaction());
    EXPECT_EQ(db.GetLastImageId("위성및항공영상"), 2);

    const std::string prefix = (folder / "out").string();
    // Each image goes to a file named after the prefix and its own number, so the unused number 1
    // leaves a gap. The slash in the table name is ignored here too.
    EXPECT_EQ(db.ExportImage("위성및/항공영상", prefix), 2);
    EXPECT_EQ(ReadFile(prefix + "_0.tif"), bytes);
    EXPECT_EQ(ReadFile(prefix + "_2.tif"), bytes);
    EXPECT_FALSE(std::filesystem::exists(prefix + "_1.tif"));
    EXPECT_EQ(db.ExportImage("위성및항공영상", ""), 0);

    CAdminConnection admin(m_hpolygonDb);
    EXPECT_EQ(admin.Query("SELECT name FROM \"위성및항공영상\" ORDER BY setof_ugid"),
              (std::vector<std::string>{"항공'사진", "위성"}));
}
