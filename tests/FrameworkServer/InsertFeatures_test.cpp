/*
 * Runs the insertion of map features against a real test database and reads the result back over a
 * separate administrator connection. The fixture builds a five-entity map, an attribute store and
 * a parsed table that ties layer A001 to a class; InsertDataSet or InsertFiles then writes
 * geometry and attribute rows and returns a report. UGIDs are drawn from the counter soid, set to
 * 100 before the insert, so expected numbers follow from the map's order. The tests cover
 * cancelling, lost connections, refused rows and layer names that differ in case.
 */
#include "FrameworkServerTest.h"
#include "LoopbackServers.h"

#include "../Vector/EngineTestSupport.h"
#include "Database/MXDBEngine.h"
#include "Database/MXOdbcStore.h"
#include "FrameworkData/MXFWDInsertFeatures.h"
#include "FrameworkData/MXFrameworkSession.h"
#include "Platform/Encoding.h"
#include "Platform/Profile.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXSymbolEntity.h"
#include "Vector/Data/MXText.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

using namespace FrameworkServerTest;

namespace {

// Cancels at the nth question.
class CCancelAt : public IMXOperationProgress
{
public:
    // With 0 the operation is never cancelled, because the count is raised before the comparison
    // and so starts at 1. The comparison is for equality, so questions after the nth are answered
    // with false again.
    explicit CCancelAt(int nAt) : m_nAt(nAt) {}
    void Create(const std::string&) override {}
    void SetRange(int, int nUpper) override { m_nUpper = nUpper; }
    void SetStep(int) override {}
    void StepIt() override { ++m_nSteps; }
    void OffsetPos(int nDelta) override { m_nSteps += nDelta; }
    bool CheckCancelButton() override { return ++m_nAsked == m_nAt; }
    void DestroyWindow() override {}
    int m_nAt;
    int m_nAsked = 0;
    int m_nSteps = 0;
    // Stays -1 until SetRange is called, which tells a range that was not set from a range of 0.
    int m_nUpper = -1;
};

void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// The caller closes the ring by repeating its first vertex; nothing is added here.
std::unique_ptr<CMXVertexList> Ring(std::initializer_list<std::pair<double, double>> vertices)
{
    auto ring = std::make_unique<CMXVertexList>();
    for (const auto& [x, y] : vertices)
        ring->AddXYZ(x, y, 0.0);
    return ring;
}

class InsertFeatures : public CFrameworkDatabaseTest
{
protected:
    void SetUp() override
    {
        CFrameworkDatabaseTest::SetUp();
        // The process id and the test name keep the folders of tests running at the same time
        // apart. What an earlier run with the same name left behind is removed first, so the store
        // is created in an empty folder.
        m_folder =
            std::filesystem::temp_directory_path() / ("kartovia_fwdins_" + std::to_string(::getpid()) + "_" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        ASSERT_TRUE(Connect(m_hpolygonDb));
        m_admin = std::make_unique<CAdminConnection>(m_hpolygonDb);
        // The next UGID is 101. The expected UGIDs and counter values in the tests are counted
        // from this 100.
        m_admin->Query("UPDATE framework_info SET soid = 100");

        // Map 37608.kvs: layer group A001 with a point, a line, a text, a polygon with a
        // hole and a symbol, in that order.
        m_data.m_pszFilePath = (m_folder / "37608.kvs").string();
        CMXUserLayer* group = AddGroup(m_data, "A001");
        CMXSystemLayer* layer = AddLayer(m_data, *group, "A001");
        const short nLayer = layer->m_nLayerId;
        // Appended as they are: the text and the symbol need no style or definition here.
        int nNextId = 1;
        // Puts the entity straight into the layer's list and does by hand what that needs: layer
        // id, running entity id and back pointer. The ids become 1 for the point, 2 for the line,
        // 3 for the text, 4 for the polygon and 5 for the symbol, and the UGIDs follow the same
        // order.
        const auto append = [&](CMXEntity* entity) {
            entity->m_nLayerId = nLayer;
            entity->m_nId = nNextId++;
            entity->m_pSystemLayer = layer;
            layer->m_mxEntityList.AddTail(entity);
        };
        AddGroup(m_data, "Z999");
        m_point = MakePoint(nLayer, 1, 2);
        append(m_point);
        auto* line = new CMXLine;
        line->m_nLayerId = nLayer;
        line->AddVertex(0, 0, 0);
        line->AddVertex(5, 5, 0);
        line->UpdateMBR();
        m_line = line;
        append(line);
        auto* text = new CMXText;
        text->m_nLayerId = nLayer;
        append(text);
        auto* polygon = new CMXPolygon;
        polygon->m_nLayerId = nLayer;
        // An outer ring of 10 by 10 and, as the second entry of the list, the hole. Both repeat
        // their first vertex at the end.
        polygon->m_ringList.push_back(Ring({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}));
        polygon->m_ringList.push_back(Ring({{2, 2}, {3, 2}, {3, 3}, {2, 3}, {2, 2}}));
        polygon->UpdateMBR();
        append(polygon);
        auto* symbol = new CMXSymbolEntity;
        symbol->m_nLayerId = nLayer;
        symbol->m_vtInsertion = CMXVertex(8, 9, 0);
        symbol->UpdateMBR();
        append(symbol);

        const std::string store = (m_folder / "37608.mdb").string();
        ASSERT_TRUE(CMXOdbcStore::CreateEmptyStore(store));
        m_engine.m_nKind = MX_DBKIND_ACCESS;
        ASSERT_EQ(m_engine.Open(store, MX_DRIVER_ACCESS, false), 1);
        ASSERT_EQ(m_engine.CreateTable("A001", {"ID", "NAME", "KIND", "UFID"}, {"long", "string", "string", "string"}),
                  1);
        // The point gets a name but no UFID or KIND, the line a UFID and a KIND but no name, and
        // the polygon and the symbol get no record. This gives the tests a stored and a composed
        // UFID as well as values that must arrive as NULL.
        ASSERT_EQ(m_engine.InsertEmptyRecord("A001", m_point->m_nId), 1);
        ASSERT_EQ(m_engine.UpdateValue("A001", "NAME", "O'Brien", m_point->m_nId), 1);
        ASSERT_EQ(m_engine.InsertEmptyRecord("A001", m_line->m_nId), 1);
        ASSERT_EQ(m_engine.UpdateValue("A001", "UFID", "STORED-UFID", m_line->m_nId), 1);
        ASSERT_EQ(m_engine.UpdateValue("A001", "KIND", "고속", m_line->m_nId), 1);

        // An entry is a layer name in brackets, a caption and a class, followed by lines that pair
        // a column of the store with a column of the class. The text is turned into CP949 because
        // the table is read in that encoding. The return value is the number of entries.
        ASSERT_EQ(
            MXFWDParseInsertTable(std::string(MX_FWD_INSERT_TABLE_HEADER) + "\nheadings\n" +
                                      CMXEncoding::ToCp949("[A001] 교통 도로경계\nNAME=name\nKIND=kind\nUFID=ufid\n"),
                                  m_insert.m_arrEntry),
            1);
        m_insert.m_pDataSet = &m_data;
        m_insert.m_pAttributeEngine = &m_engine;
        m_insert.m_arrRow.push_back({MXFWDInsertRowKind::Layer, "교통", "A001", group});
    }

    // The store file lies in m_folder, so the engine is closed before the folder is removed. The
    // administrator connection is given up before the base class takes down its part.
    void TearDown() override
    {
        m_admin.reset();
        m_engine.Close();
        CFrameworkDatabaseTest::TearDown();
        std::filesystem::remove_all(m_folder);
    }

    std::filesystem::path m_folder;
    std::unique_ptr<CAdminConnection> m_admin;
    CMXVectorEngine m_data;
    CMXDBEngine m_engine;
    CMXFWDInsertFeatures m_insert;
    // Point to entities held in m_data's layer list. The tests use them for the ids under which
    // attributes are stored and failures are reported.
    CMXEntity* m_point = nullptr;
    CMXEntity* m_line = nullptr;
};

TEST_F(InsertFeatures, ActiveMapBecomesRowsWithUGIDGapsNullsAndQuotes)
{
    // 0 is a question number that is never reached, so this progress counts without cancelling.
    CCancelAt progress(0);
    const MXFWDInsertReport report = m_insert.InsertDataSet(&progress);
    // The point, the line, the polygon and the symbol are written; the text is visited and stepped
    // over, which is why the progress still reaches 5.
    EXPECT_EQ(report.nWritten, 4);
    EXPECT_EQ(report.nVisited, 5);
    EXPECT_FALSE(report.bCancelled);
    EXPECT_TRUE(report.failures.empty()) << report.failures.front();
    EXPECT_EQ(progress.m_nUpper, 5);
    EXPECT_EQ(progress.m_nSteps, 5);

    // The text took UGID 103 and wrote nothing; the counter is stored.
    EXPECT_EQ(m_admin->Value("SELECT soid FROM framework_info"), "105");
    EXPECT_EQ(m_admin->Value("SELECT string_agg(ugid::text, ',' ORDER BY ugid) FROM (SELECT ugid FROM \"점객체\" UNION "
                             "ALL SELECT ugid FROM \"선객체\" UNION ALL SELECT ugid FROM \"면객체\") AS rows"),
              "101,102,104,105");
    EXPECT_EQ(m_admin->Value("SELECT ST_NumInteriorRings(boundary) FROM \"면객체\""), "1");
    EXPECT_EQ(m_admin->Value("SELECT count(*) FROM \"도로경계\""), "4");
    EXPECT_EQ(m_admin->Value("SELECT name FROM \"도로경계\" WHERE setof_ugid = 101"), "O'Brien");
    EXPECT_EQ(m_admin->Value("SELECT kind FROM \"도로경계\" WHERE setof_ugid = 101"), "NULL");
    // UGID 104 is the polygon, which has no record in the store. Its attribute row is written all
    // the same, with NULL for the mapped column.
    EXPECT_EQ(m_admin->Value("SELECT name FROM \"도로경계\" WHERE setof_ugid = 104"), "NULL");
    // The stored UFID is used as it is, for the geometry row and the attribute row.
    EXPECT_EQ(m_admin->Value("SELECT ufid FROM \"선객체\""), "STORED-UFID");
    EXPECT_EQ(m_admin->Value("SELECT kind FROM \"도로경계\" WHERE ufid = 'STORED-UFID'"), "고속");
    // The point has no stored UFID, so one is composed. The first 18 characters hold the sheet
    // 37608 and the layer A001; of the other 16 only the number is checked, through the total of
    // 34.
    const std::string composed = m_admin->Value("SELECT ufid FROM \"점객체\" WHERE ugid = 101");
    EXPECT_EQ(composed.substr(0, 18), "1000000037608A0011");
    EXPECT_EQ(composed.size(), 34u);
    EXPECT_EQ(m_admin->Value("SELECT class_name FROM \"면객체\""), "도로경계");
}

TEST_F(InsertFeatures, CancelKeepsWhatWasWrittenAndTheCounter)
{
    // The second question comes when the point and the line have been taken: both stay in the
    // database and the counter moves from 100 to 102, so a later insert cannot hand out their
    // UGIDs again.
    CCancelAt progress(2);
    const MXFWDInsertReport report = m_insert.InsertDataSet(&progress);
    EXPECT_TRUE(report.bCancelled);
    EXPECT_EQ(report.nWritten, 2);
    EXPECT_EQ(m_admin->Value("SELECT soid FROM framework_info"), "102");
    EXPECT_EQ(m_admin->Value("SELECT count(*) FROM \"도로경계\""), "2");
}

TEST_F(InsertFeatures, ACommitLeftUnansweredIsToldAsUnconfirmedAndSettledLater)
{
    // The COMMIT waits at a gate the test holds while the path to the server goes deaf: the
    // client gives the connection up not knowing what became of the rows.
    ASSERT_EQ(m_admin->Query("CREATE FUNCTION wait_at_gate() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN PERFORM "
                             "pg_advisory_xact_lock_shared(1); RETURN NULL; END$$"),
              std::vector<std::string>{});
    // A deferred constraint trigger runs at COMMIT and not at the INSERT. The rows are thus
    // accepted first, and it is the COMMIT itself that waits for the lock.
    ASSERT_EQ(m_admin->Query("CREATE CONSTRAINT TRIGGER wait_at_gate AFTER INSERT ON \"점객체\" DEFERRABLE INITIALLY "
                             "DEFERRED FOR EACH ROW EXECUTE FUNCTION wait_at_gate()"),
              std::vector<std::string>{});
    // The lock belongs to the session that took it, so the gate needs a connection of its own.
    // m_admin stays free to watch the waiting backend.
    CAdminConnection gate(m_hpolygonDb);
    ASSERT_EQ(gate.Value("SELECT pg_advisory_lock(1)"), "");
    CDarkeningPath path;
    MXSetFrameworkServerSetting({"127.0.0.1", path.Port(), "prefer", "127.0.0.1:" + path.Port()});
    // A failed ASSERT returns from the test at once; the destructor puts the server setting back
    // in that case too. It is declared after path, so the setting no longer names the port when
    // path is destroyed.
    struct Restore
    {
        ~Restore() { MXSetFrameworkServerSetting({}); }
    } restore;
    // Connects again so that the session runs through path. The connection made in SetUp went to
    // the server by the earlier setting.
    ASSERT_TRUE(Connect(m_hpolygonDb)) << CMXSpatialDB::LastError();
    // Read while the connection is alive, since the client gives it up later. The id singles out
    // this backend in pg_stat_activity.
    const std::string pid = std::to_string(PQbackendPID(CMXFrameworkSession::Instance().Connection()));
    MXFWDInsertReport report;
    {
        // The callback returns false until the backend is seen waiting for an advisory lock. Just
        // the deferred trigger makes it wait for one here, so the COMMIT has reached the server by
        // then. Cutting the path earlier would lose an ordinary statement, whose outcome is not in
        // doubt.
        CWaitWindowScope window([&] {
            if (m_admin->Value("SELECT wait_event FROM pg_stat_activity WHERE pid = " + pid) != "advisory")
                return false;
            path.GoDeaf();
            return true;
        });
        report = m_insert.InsertDataSet(nullptr);
        // Proves that the wait was really reached and cancelled. Without it the test could pass on
        // a failure from some earlier step.
        ASSERT_TRUE(window.Cancel().pressedAt.has_value());
    }
    // Said as what it is: not a refusal, an outcome that cannot be confirmed yet.
    EXPECT_EQ(report.nWritten, 0);
    ASSERT_EQ(report.failures.size(), 1u);
    // rfind with position 0 compares at the start of the string alone, so a result of 0 means that
    // the message begins with this text. The other tests use the same form.
    EXPECT_EQ(report.failures[0].rfind("DBMS에 저장되었는지 확인할 수 없습니다: ", 0), 0u) << report.failures[0];
    EXPECT_EQ(report.failures[0].find("저장할 수 없습니다"), std::string::npos) << report.failures[0];
    // The server stores it; the next connection by that route says so, naming the map.
    EXPECT_EQ(gate.Value("SELECT pg_advisory_unlock(1)"), "t");
    // Gives the backend up to 200 times 25 ms, 5 seconds, to finish the COMMIT and end. Connecting
    // sooner could find the outcome still open.
    for (int i = 0; i < 200 && m_admin->Value("SELECT count(*) FROM pg_stat_activity WHERE pid = " + pid) != "0"; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    path.Hear();
    // Clears the earlier messages, so that the one counted below comes from the new connection.
    m_prompts.Clear();
    ASSERT_TRUE(Connect(m_hpolygonDb)) << CMXSpatialDB::LastError();
    ASSERT_EQ(m_prompts.ShownTexts().size(), 1u);
    EXPECT_NE(m_prompts.ShownTexts()[0].find("Insert Features(37608.kvs)의 반영(COMMIT)은"), std::string::npos)
        << m_prompts.ShownTexts()[0];
    EXPECT_NE(m_prompts.ShownTexts()[0].find("저장되었습니다"), std::string::npos) << m_prompts.ShownTexts()[0];
    EXPECT_EQ(m_admin->Value("SELECT count(*) FROM \"도로경계\""), "4");
}

// Every geometry row has the attribute row of its class and UFID, and every attribute
// row its geometry row: the count of features that break that.
std::string Unpaired(CAdminConnection& admin)
{
    // The FULL JOIN keeps rows without a partner from either side, and the WHERE counts just
    // those. UGID, UFID and class must agree together. The class of an attribute row is read from
    // tableoid, as framework_object is the parent table and its rows lie in the class tables. The
    // count comes back as text, so a sound database gives \"0\".
    return admin.Value(
        "SELECT count(*) FROM (SELECT ugid, ufid, class_name FROM \"점객체\" UNION ALL SELECT ugid, ufid, class_name "
        "FROM \"선객체\" UNION ALL SELECT ugid, ufid, class_name FROM \"면객체\") g FULL JOIN (SELECT o.setof_ugid, "
        "o.ufid, c.relname::text AS class FROM framework_object o JOIN pg_class c ON c.oid = o.tableoid) a ON "
        "a.setof_ugid = g.ugid AND a.ufid = g.ufid AND a.class = g.class_name WHERE g.ugid IS NULL OR a.ufid IS NULL");
}

TEST_F(InsertFeatures, ALayerWhoseClassOrColumnTheDatabaseLacksIsRefusedBeforeAnythingIsSent)
{
    // A second layer B001 (one line at x = 50) whose entry is sound goes in all the same.
    CMXUserLayer* other = AddGroup(m_data, "B001");
    auto* line = new CMXLine;
    line->m_nLayerId = AddLayer(m_data, *other, "B001")->m_nLayerId;
    line->AddVertex(50, 0, 0);
    line->AddVertex(55, 5, 0);
    line->UpdateMBR();
    m_data.AddEntity(line);
    // Placed ahead of the A001 entry in the table, while the A001 row stands first in m_arrRow.
    // The refusal of A001 is thus met before B001 is inserted and must not end the run.
    const std::string good = CMXEncoding::ToCp949("[B001] 교통 도로경계\nNAME=name\n");
    const struct
    {
        const char* what;
        std::string entry; // the bytes of the A001 entry as the file holds them
        std::vector<std::string> told;
    } cases[] = {
        {"a class the database lacks",
         CMXEncoding::ToCp949("[A001] 교통 nosuchcls\nNAME=name\n"),
         {"'nosuchcls'", "DBMS에 없습니다"}},
        // The table saved in UTF-8: its Korean class name reads as other characters.
        {"a class name in UTF-8", "[A001] ROADS 도로경계\nNAME=name\n", {"UTF-8", "'도로경계'"}},
        {"a column the class lacks",
         CMXEncoding::ToCp949("[A001] 교통 도로경계\nNAME=\"name\"); drop table x;--\n"),
         {"'도로경계'", "'\"name\");'"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Empties the geometry and attribute tables and sets the counter back, so that the counts
        // below belong to one case alone.
        m_admin->Query("TRUNCATE \"점객체\", \"선객체\", \"면객체\"");
        m_admin->Query("DELETE FROM framework_object");
        m_admin->Query("UPDATE framework_info SET soid = 100");
        CMXFWDInsertFeatures insert;
        ASSERT_EQ(
            MXFWDParseInsertTable(std::string(MX_FWD_INSERT_TABLE_HEADER) + "\n\n" + good + c.entry, insert.m_arrEntry),
            2);
        insert.m_pDataSet = &m_data;
        insert.m_pAttributeEngine = &m_engine;
        insert.m_arrRow = {{MXFWDInsertRowKind::Layer, "교통", "A001", MXFrameworkUserLayerNamed(m_data, "A001")},
                           {MXFWDInsertRowKind::Layer, "교통", "B001", other}};
        const MXFWDInsertReport report = insert.InsertDataSet(nullptr);
        // The four features of A001 (its text is no feature) are counted as not written,
        // in one line; B001's line is written.
        EXPECT_EQ(report.nWritten, 1);
        EXPECT_EQ(report.nNotWritten, 4);
        ASSERT_EQ(report.failures.size(), 1u);
        // The layer is refused as a whole, so the report has one line with the number of features
        // in place of four lines with entity ids.
        EXPECT_EQ(report.failures[0].rfind("A001 (4 개체): ", 0), 0u) << report.failures[0];
        for (const std::string& part : c.told)
            EXPECT_NE(report.failures[0].find(part), std::string::npos) << report.failures[0];
        // x = 50 is found on the B001 line alone; A001's line starts at 0. The value shows which
        // of the two was stored.
        EXPECT_EQ(m_admin->Value("SELECT string_agg(class_name || ' ' || ST_XMin(path)::int, ',') FROM \"선객체\""),
                  "도로경계 50");
        EXPECT_EQ(m_admin->Value("SELECT count(*) FROM \"점객체\""), "0");
        EXPECT_EQ(m_admin->Value("SELECT count(*) FROM \"면객체\""), "0");
        EXPECT_EQ(m_admin->Value("SELECT count(*) FROM framework_object"), "1");
        EXPECT_EQ(Unpaired(*m_admin), "0");
    }
}

TEST_F(InsertFeatures, AFeatureWhoseAttributeRowIsRefusedLeavesNoGeometryRow)
{
    // The server refuses the attribute row of the point (name O'Brien): the point goes
    // neither way, the other features both ways, among thousands sent in batches.
    CMXSystemLayer* layer = m_data.FindSystemLayerByName("A001");
    ASSERT_NE(layer, nullptr);
    // The ids start at 10, clear of the fixture's 1 to 5. The points have no record in the store
    // and thus a NULL name.
    constexpr int kPoints = 3000;
    for (int i = 0; i < kPoints; ++i) {
        CMXEntity* point = MakePoint(layer->m_nLayerId, 1000 + i, 1);
        point->m_nId = 10 + i;
        point->m_pSystemLayer = layer;
        layer->m_mxEntityList.AddTail(point);
    }
    // A CHECK fails when its condition is false and lets NULL through, so of the features sent
    // just the point named O'Brien is refused. Its geometry row is acceptable by itself and has to
    // be withdrawn together with the attribute row.
    ASSERT_EQ(m_admin->Query("ALTER TABLE \"도로경계\" ADD CONSTRAINT no_obrien CHECK (name <> 'O''Brien')"),
              std::vector<std::string>{});
    const MXFWDInsertReport report = m_insert.InsertDataSet(nullptr);
    // Line, polygon and symbol plus the 3000 points. The table of points holds 3001 rows, as the
    // symbol is stored there too.
    EXPECT_EQ(report.nWritten, 3 + kPoints);
    EXPECT_EQ(report.nNotWritten, 1);
    ASSERT_EQ(report.failures.size(), 1u);
    EXPECT_EQ(report.failures[0].rfind("A001 " + std::to_string(m_point->m_nId) + ": ", 0), 0u) << report.failures[0];
    EXPECT_NE(report.failures[0].find("no_obrien"), std::string::npos) << report.failures[0];
    EXPECT_EQ(m_admin->Value("SELECT count(*) FROM \"점객체\" WHERE ugid = 101"), "0");
    EXPECT_EQ(m_admin->Value("SELECT count(*) FROM \"점객체\""), std::to_string(1 + kPoints));
    EXPECT_EQ(m_admin->Value("SELECT count(*) FROM \"도로경계\""), std::to_string(3 + kPoints));
    EXPECT_EQ(Unpaired(*m_admin), "0");
    // The features keep their UGIDs in the map's order and the counter is stored.
    EXPECT_EQ(m_admin->Value("SELECT ugid FROM \"점객체\" WHERE ST_X(location) = 2999"), std::to_string(105 + 2000));
    EXPECT_EQ(m_admin->Value("SELECT soid FROM framework_info"), std::to_string(105 + kPoints));
}

TEST_F(InsertFeatures, AValueTheDatabaseCannotHoldIsNamedBeforeItsFeatureIsSentAndTheRestGoIn)
{
    // The line's stored UFID and the point's name hold CP949 bytes (a map-only source):
    // each feature is named with why, nothing of it is sent, and the other features go in.
    const std::string cp949 = "ABCD55555555\xB5\xB5" + std::string(20, '5');
    // The literal is split because a hex escape takes in as many hex digits as follow: without the
    // break the B of Brien would become part of \\xE8.
    const std::string name = "O'\xB1\xE8"
                             "Brien";
    ASSERT_EQ(m_engine.UpdateValue("A001", "UFID", cp949, m_line->m_nId), 1);
    ASSERT_EQ(m_engine.UpdateValue("A001", "NAME", name, m_point->m_nId), 1);
    std::int16_t nFound = 0;
    // Checks that the store hands the bytes back unchanged. If it converted them, the insert would
    // see valid text and the refusals below would not be put to the test.
    ASSERT_EQ(m_engine.GetValueByName(nFound, "A001", m_line->m_nId, "UFID"), cp949);
    ASSERT_EQ(m_engine.GetValueByName(nFound, "A001", m_point->m_nId, "NAME"), name);

    const MXFWDInsertReport report = m_insert.InsertDataSet(nullptr);
    EXPECT_EQ(report.nWritten, 2);
    EXPECT_EQ(report.nNotWritten, 2);
    ASSERT_EQ(report.failures.size(), 2u);
    // The report stays readable: bytes that are not UTF-8 are written as \\x escapes inside the
    // quoted value and listed again in brackets. The failures come in the map's order, the point
    // before the line.
    EXPECT_EQ(report.failures[0].rfind("A001 " + std::to_string(m_point->m_nId) +
                                           ": 열 'name'의 값 'O'\\xB1\\xE8Brien'에 "
                                           "UTF-8이 아닌 바이트(0xB1 0xE8)",
                                       0),
              0u)
        << report.failures[0];
    EXPECT_EQ(report.failures[1].rfind("A001 " + std::to_string(m_line->m_nId) + ": UFID 'ABCD55555555\\xB5\\xB5" +
                                           std::string(20, '5') + "'에 UTF-8이 아닌 바이트(0xB5 0xB5)",
                                       0),
              0u)
        << report.failures[1];
    // Neither feature reached the server; the other two did, both ways.
    EXPECT_EQ(m_admin->Value("SELECT count(*) FROM \"점객체\""), "1");
    EXPECT_EQ(m_admin->Value("SELECT count(*) FROM \"선객체\""), "0");
    EXPECT_EQ(m_admin->Value("SELECT count(*) FROM \"면객체\""), "1");
    EXPECT_EQ(m_admin->Value("SELECT count(*) FROM \"도로경계\""), "2");
    EXPECT_EQ(m_admin->Value("SELECT count(*) FROM \"도로경계\" WHERE name LIKE 'O%'"), "0");
    EXPECT_EQ(Unpaired(*m_admin), "0");
}

TEST_F(InsertFeatures, NotConnectedWritesNothing)
{
    // Called on a temporary object, yet it ends the connection the insert would use, so that state
    // is shared and not held by the object. m_admin has its own connection and can still read the
    // counter.
    CMXSpatialDB().Shutdown();
    const MXFWDInsertReport report = m_insert.InsertDataSet(nullptr);
    EXPECT_TRUE(report.bStopped);
    ASSERT_EQ(m_prompts.ShownTexts().size(), 1u);
    EXPECT_EQ(m_prompts.ShownTexts().front(), "DBMS에 접근할 수 없습니다.\n");
    EXPECT_EQ(m_admin->Value("SELECT soid FROM framework_info"), "100");
}

// A file that cannot be read is skipped; one read only in part (a layer the file ends in)
// is named with what was not read and inserted not at all: its part would pass for the
// whole sheet. The whole one goes in.
TEST_F(InsertFeatures, FileListSkipsUnreadableFilesAndRestoresTheDataSet)
{
    const std::string header =
        "<LAYER_START>\n$LAYER_ID\n1\n$END\n$LAYER_NAME\n\"A001\"\n$END\n<HEADER>\n$VERSION\n1\n$END\n";
    const std::string points = header + "$GEOMETRIC_METADATA\nMASK(POINT)\nDIM(2)\nBOUND(0.0, 0.0, 10.0, 10.0)\n"
                                        "$END\n<END>\n<DATA>\n$RECORD 7\nPOINT\n1 2\n$RECORD 8\nPOINT\n3 4\n<END>\n";
    const std::string rows = header + "$ASPATIAL_FIELD_DEF\nATTRIB(\"ID\",NUMERIC, 9, 0, TRUE)\n"
                                      "ATTRIB(\"NAME\",STRING, 256, 0, TRUE)\n$END\n<END>\n<DATA>\n"
                                      "$RECORD 7\n7, \"seven\"\n$RECORD 8\n8, \"eight\"\n<END>\n";
    const std::string map = (m_folder / "37700.zrm").string();
    WriteText(map, points + "<LAYER_END>\n");
    // The attributes lie beside the map under the same stem, with .zra for .zrm. Their rows belong
    // to the points by the record numbers 7 and 8.
    WriteText((m_folder / "37700.zra").string(), rows + "<LAYER_END>\n");
    const std::string cut = (m_folder / "37701.zrm").string();
    WriteText(cut, points);
    WriteText((m_folder / "37701.zra").string(), rows + "<LAYER_END>\n");
    const std::string broken = (m_folder / "broken.zrm").string();
    WriteText(broken, "garbage");
    // An image row has no layer and carries the path of its file, so the last member is null.
    m_insert.m_arrRow.push_back({MXFWDInsertRowKind::Image, "위성및항공영상", map, nullptr});

    CCancelAt progress(0);
    // The broken and the cut file stand before the whole one, so the result also shows that
    // neither of them ends the run.
    const MXFWDInsertReport report = m_insert.InsertFiles({broken, cut, map}, &progress);
    EXPECT_EQ(report.skippedFiles, std::vector<std::string>{broken});
    ASSERT_EQ(report.partlyReadFiles.size(), 1u);
    EXPECT_EQ(report.partlyReadFiles[0].first, cut);
    EXPECT_EQ(report.partlyReadFiles[0].second.rfind("줄 25부터 파일 끝까지", 0), 0u)
        << report.partlyReadFiles[0].second;
    EXPECT_EQ(report.nWritten, 3) // two points and the "image" row
        << (m_prompts.ShownTexts().empty() ? std::string() : m_prompts.ShownTexts().front())
        << (report.failures.empty() ? std::string() : report.failures.front());
    // Two points and the image. The five entities of m_data take no part, even though the layer
    // row points to a group of that map: the layer is taken from the file being read.
    EXPECT_EQ(progress.m_nSteps, 3);
    // While files are inserted, their data takes the place of the map and its store. Both pointers
    // must be back afterwards, or a following InsertDataSet would work on something other than the
    // open map.
    EXPECT_EQ(m_insert.m_pDataSet, &m_data);
    EXPECT_EQ(m_insert.m_pAttributeEngine, &m_engine);
    EXPECT_EQ(m_admin->Value("SELECT string_agg(name, ',' ORDER BY name) FROM \"도로경계\""), "eight,seven");
    EXPECT_EQ(m_admin->Value("SELECT soid FROM framework_info"), "103");
    EXPECT_EQ(m_admin->Value("SELECT substr(name, 1, 18) FROM \"위성및항공영상\""), "1000000037700I0011");
}

TEST_F(InsertFeatures, ThousandsOfFeaturesGoInBatchesAndARefusedOneIsNamedAlone)
{
    // 4,500 more points after the five features; the server refuses the one at x = 7777.
    CMXSystemLayer* layer = m_data.FindSystemLayerByName("A001");
    ASSERT_NE(layer, nullptr);
    constexpr int kPoints = 4500;
    int nRefusedId = 0;
    for (int i = 0; i < kPoints; ++i) {
        // The other points have x from 0 to 4499 and the fixture's point and symbol 1 and 8, so
        // 7777 occurs once.
        CMXEntity* point = MakePoint(layer->m_nLayerId, i == 3000 ? 7777 : i, 1);
        point->m_nId = 10 + i;
        point->m_pSystemLayer = layer;
        layer->m_mxEntityList.AddTail(point);
        if (i == 3000)
            nRefusedId = point->m_nId;
    }
    ASSERT_EQ(m_admin->Query("ALTER TABLE \"점객체\" ADD CONSTRAINT not_7777 CHECK (ST_X(location) <> 7777)"),
              std::vector<std::string>{});

    const MXFWDInsertReport report = m_insert.InsertDataSet(nullptr);
    EXPECT_EQ(report.nVisited, 5 + kPoints);
    // Four fixture features and 4499 of the 4500 points. The one bad row must not take the rest of
    // its batch with it.
    EXPECT_EQ(report.nWritten, 4 + kPoints - 1);
    ASSERT_EQ(report.failures.size(), 1u);
    EXPECT_EQ(report.failures.front().rfind("A001 " + std::to_string(nRefusedId) + ": ", 0), 0u)
        << report.failures.front();
    EXPECT_NE(report.failures.front().find("not_7777"), std::string::npos) << report.failures.front();
    // Every written feature has its attribute row under its own UGID, in the map's order.
    EXPECT_EQ(m_admin->Value("SELECT count(*) FROM \"점객체\""), std::to_string(2 + kPoints - 1));
    // Counts the attribute rows that have a geometry row. For points the UFID has to match as
    // well, so a pair mixed up when the batch is sent again would lower the count.
    EXPECT_EQ(m_admin->Value("SELECT count(*) FROM \"도로경계\" a WHERE EXISTS (SELECT 1 FROM \"점객체\" g WHERE "
                             "g.ugid = a.setof_ugid AND g.ufid = a.ufid) OR EXISTS (SELECT 1 FROM \"선객체\" g WHERE "
                             "g.ugid = a.setof_ugid) OR EXISTS (SELECT 1 FROM \"면객체\" g WHERE g.ugid = "
                             "a.setof_ugid)"),
              std::to_string(4 + kPoints - 1));
    EXPECT_EQ(m_admin->Value("SELECT count(*) FROM \"도로경계\""), std::to_string(4 + kPoints - 1));
    // Point i has UGID 106 + i, so x = 2999 has 3105 and x = 3001 has 3107. The refused point
    // keeps 3106 to itself, and its neighbours are not moved up.
    EXPECT_EQ(m_admin->Value("SELECT ugid FROM \"점객체\" WHERE ST_X(location) = 2999"), std::to_string(105 + 3000));
    EXPECT_EQ(m_admin->Value("SELECT ugid FROM \"점객체\" WHERE ST_X(location) = 3001"), std::to_string(105 + 3002));
    EXPECT_EQ(m_admin->Value("SELECT soid FROM framework_info"), std::to_string(105 + kPoints));
    EXPECT_EQ(m_admin->Value("SELECT name FROM \"도로경계\" WHERE setof_ugid = 101"), "O'Brien");
}

TEST_F(InsertFeatures, AnInsertTheCounterHoldsUpIsCancelledFromItsWindow)
{
    // Set high so that the lock timeout does not end the wait before the cancel does. The new
    // connection below is made after the value is written, so the session is opened with it in
    // place.
    MXProfile::WriteProfileInt("Framework", "LockTimeout", 120);
    struct Restore
    {
        ~Restore() { MXProfile::RemoveProfileValue("Framework", "LockTimeout"); }
    } restore;
    ASSERT_TRUE(Connect(m_hpolygonDb));
    CAdminConnection other(m_hpolygonDb);
    other.Query("BEGIN");
    // Holds the row of the counter in an open transaction. The insert needs that row for its UGIDs
    // and waits before it has sent a feature.
    other.Query("SELECT soid FROM framework_info FOR UPDATE");
    // No feature gets through, so the five questions are put while the insert waits. The progress
    // must therefore go on being asked during the wait.
    CCancelAt progress(5);
    const auto start = std::chrono::steady_clock::now();
    const MXFWDInsertReport report = m_insert.InsertDataSet(&progress);
    // Measured before the ROLLBACK: the insert came back while the lock was still held, so it was
    // the cancel that ended it.
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 10.0);
    other.Query("ROLLBACK");
    EXPECT_TRUE(report.bCancelled);
    EXPECT_EQ(report.nWritten, 0);
    ASSERT_EQ(m_prompts.ShownTexts().size(), 1u);
    EXPECT_NE(m_prompts.ShownTexts().front().find("취소"), std::string::npos);
    EXPECT_EQ(m_admin->Value("SELECT count(*) FROM \"점객체\""), "0");
    EXPECT_EQ(m_admin->Value("SELECT soid FROM framework_info"), "100");
}

TEST_F(InsertFeatures, LayersThatDifferInCaseGoEachToTheClassOfItsOwnEntry)
{
    // Quoted names keep their case in PostgreSQL, so these are two tables. As children of 교통 they
    // take over its columns. The administrator creates them, hence the GRANT for the user the
    // client connects as.
    for (const std::string& statement : {std::string("CREATE TABLE \"aXb\" (name text) INHERITS (\"교통\")"),
                                         std::string("CREATE TABLE \"axb\" (name text) INHERITS (\"교통\")"),
                                         std::string("GRANT ALL ON \"aXb\", \"axb\" TO ") + kClientUser})
        ASSERT_EQ(m_admin->Query(statement), std::vector<std::string>{}) << statement;
    // A map of three layers, one line each at x = 0, 100 and 200: aXb1 and axb1 have
    // entries spelled as they are; AXB1 has none, and two that differ in case only.
    CMXVectorEngine data;
    data.m_pszFilePath = (m_folder / "37608.kvs").string();
    const struct
    {
        const char* name;
        double x;
    } layers[] = {{"aXb1", 0}, {"axb1", 100}, {"AXB1", 200}};
    for (const auto& layer : layers) {
        CMXUserLayer* group = AddGroup(data, layer.name);
        auto* line = new CMXLine;
        line->m_nLayerId = AddLayer(data, *group, layer.name)->m_nLayerId;
        line->AddVertex(layer.x, 0, 0);
        line->AddVertex(layer.x + 5, 5, 0);
        line->UpdateMBR();
        data.AddEntity(line);
    }
    const struct
    {
        const char* what;
        const char* table;
    } cases[] = {
        {"the aXb1 entry first", "[aXb1] 교통 aXb\n[axb1] 교통 axb\n"},
        {"the axb1 entry first", "[axb1] 교통 axb\n[aXb1] 교통 aXb\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the rows of the previous case. The counter runs on, which does no harm as no UGID
        // is checked here.
        for (const char* table : {"선객체", "aXb", "axb"})
            ASSERT_EQ(m_admin->Query(std::string("DELETE FROM \"") + table + "\""), std::vector<std::string>{});
        CMXFWDInsertFeatures insert;
        ASSERT_EQ(MXFWDParseInsertTable(std::string(MX_FWD_INSERT_TABLE_HEADER) + "\nheadings\n" +
                                            CMXEncoding::ToCp949(c.table),
                                        insert.m_arrEntry),
                  2);
        insert.m_pDataSet = &data;
        insert.m_pAttributeEngine = &m_engine;
        for (const auto& layer : layers)
            insert.m_arrRow.push_back(
                {MXFWDInsertRowKind::Layer, "교통", layer.name, MXFrameworkUserLayerNamed(data, layer.name)});
        const MXFWDInsertReport report = insert.InsertDataSet(nullptr);
        // aXb1 and axb1 find entries spelled as they are. AXB1 matches both when case is set
        // aside, so there is no telling which is meant and its line is refused.
        EXPECT_EQ(report.nWritten, 2);
        // Each line in the class of its own layer's entry, geometry and attribute row.
        EXPECT_EQ(m_admin->Value("SELECT string_agg(class_name || ' ' || ST_XMin(path)::int, ',' ORDER BY "
                                 "ST_XMin(path)) FROM \"선객체\""),
                  "aXb 0,axb 100");
        // ONLY leaves out tables that inherit from the class. The join by UFID leads from the
        // attribute row to its line, whose x tells which layer it came from.
        for (const auto& [className, x] : {std::pair{"aXb", "0"}, std::pair{"axb", "100"}})
            EXPECT_EQ(m_admin->Value(std::string("SELECT string_agg(ST_XMin(l.path)::int::text, ',') FROM ONLY \"") +
                                     className + "\" a JOIN \"선객체\" l ON l.ufid = a.ufid"),
                      x)
                << className;
        // The layer whose entry cannot be told is named, with why.
        ASSERT_EQ(report.failures.size(), 1u);
        EXPECT_EQ(report.failures[0].rfind("AXB1 ", 0), 0u) << report.failures[0];
        EXPECT_NE(report.failures[0].find("대소문자만 다른"), std::string::npos) << report.failures[0];
    }
}

TEST_F(InsertFeatures, AnEntryAnotherLayerSpellsExactlyIsNotLentToALayerDifferingInCase)
{
    for (const std::string& statement : {std::string("CREATE TABLE \"aXb\" (name text) INHERITS (\"교통\")"),
                                         std::string("GRANT ALL ON \"aXb\" TO ") + kClientUser})
        ASSERT_EQ(m_admin->Query(statement), std::vector<std::string>{}) << statement;
    const struct
    {
        const char* what;
        const char* entry;                // the layer the table names
        std::vector<const char*> layers;  // one line each, at x = 0, 100, ...
        std::string written;              // "class x" of the lines stored
        std::vector<const char*> refused; // the layers refused, in their order
        const char* why;                  // what a refusal says
    } cases[] = {
        {"aXb1 and axb1: the entry is aXb1's",
         "aXb1",
         {"aXb1", "axb1"},
         "aXb 0",
         {"axb1"},
         "대소문자만 다른 항목(aXb1)"},
        {"axb1 and aXb1: the order does not matter",
         "aXb1",
         {"axb1", "aXb1"},
         "aXb 100",
         {"axb1"},
         "대소문자만 다른 항목(aXb1)"},
        // With no layer spelled as the entry, a table written in another case still serves.
        {"axb1 alone", "aXb1", {"axb1"}, "aXb 0", {}, nullptr},
        // ... one layer: an entry that two layers would take is neither's.
        {"AXB1 with aXb1 and axb1: neither layer's",
         "AXB1",
         {"aXb1", "axb1"},
         "NULL",
         {"aXb1", "axb1"},
         "대소문자만 다른 Layer 여럿(aXb1, axb1)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both tables are emptied together, so geometry and attribute rows of the previous case
        // cannot be counted as unpaired in this one.
        ASSERT_EQ(m_admin->Query("TRUNCATE \"선객체\", \"aXb\""), std::vector<std::string>{});
        CMXVectorEngine data;
        data.m_pszFilePath = (m_folder / "37608.kvs").string();
        CMXFWDInsertFeatures insert;
        double x = 0;
        for (const char* name : c.layers) {
            CMXUserLayer* group = AddGroup(data, name);
            auto* line = new CMXLine;
            line->m_nLayerId = AddLayer(data, *group, name)->m_nLayerId;
            line->AddVertex(x, 0, 0);
            line->AddVertex(x + 5, 5, 0);
            line->UpdateMBR();
            data.AddEntity(line);
            insert.m_arrRow.push_back({MXFWDInsertRowKind::Layer, "교통", name, group});
            x += 100;
        }
        ASSERT_EQ(
            MXFWDParseInsertTable(std::string(MX_FWD_INSERT_TABLE_HEADER) + "\nheadings\n" +
                                      CMXEncoding::ToCp949("[" + std::string(c.entry) + "] 교통 aXb\nNAME=name\n"),
                                  insert.m_arrEntry),
            1);
        insert.m_pDataSet = &data;
        insert.m_pAttributeEngine = &m_engine;
        // Adding the layer in the dialog's way tells the operator at once.
        std::string caption;
        std::string why;
        // Asks for axb1 in each case. The expectation below holds because axb1 is among the
        // refused layers wherever there are any; a new case that refuses another layer alone would
        // need a different check.
        const std::string found = insert.FindClassForLayer(MXFrameworkUserLayerNamed(data, "axb1"), caption, &why);
        EXPECT_EQ(found, c.refused.empty() ? "aXb" : "");
        const MXFWDInsertReport report = insert.InsertDataSet(nullptr);
        EXPECT_EQ(m_admin->Value("SELECT string_agg(class_name || ' ' || ST_XMin(path)::int, ',' ORDER BY "
                                 "ST_XMin(path)) FROM \"선객체\""),
                  c.written);
        // One for the first three cases (2 - 1, 2 - 1 and 1 - 0) and none for the last (2 - 2).
        const int nWritten = static_cast<int>(c.layers.size() - c.refused.size());
        EXPECT_EQ(m_admin->Value("SELECT count(*) FROM \"aXb\""), std::to_string(nWritten));
        EXPECT_EQ(Unpaired(*m_admin), "0");
        EXPECT_EQ(report.nWritten, nWritten);
        // Leaves before the checks of the reason, because c.why is null when no layer is refused
        // and must not be passed to find.
        if (c.refused.empty()) {
            EXPECT_TRUE(report.failures.empty()) << report.failures.front();
            continue;
        }
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
        EXPECT_EQ(report.nNotWritten, static_cast<int>(c.refused.size()));
        ASSERT_EQ(report.failures.size(), c.refused.size());
        // Failures are expected in the order of the rows, which is the order in which the case
        // lists its refused layers.
        for (std::size_t i = 0; i < c.refused.size(); ++i) {
            EXPECT_EQ(report.failures[i].rfind(std::string(c.refused[i]) + " ", 0), 0u) << report.failures[i];
            EXPECT_NE(report.failures[i].find(c.why), std::string::npos) << report.failures[i];
        }
    }
}

} // namespace
