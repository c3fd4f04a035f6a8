/*
 * Runs the database reads of CMXSpatialDB against a real PostGIS database and checks which
 * features arrive in a CMXVectorEngine. Both fixtures write their rows over an administrator
 * connection first and only then open the client connection, which the CMXSpatialDB objects use
 * without being handed it. A test then selects into a data set that already has its default layer
 * and compares the UFIDs, layers, rings or attribute values found there with the known rows. The
 * second fixture stores rows that cannot become entities and checks the read report, which is
 * shared by the whole class and so is reset before it is measured.
 */
#include "FrameworkServerTest.h"

#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXMBR.h"
#include "Vector/Data/MXPoint.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <cmath>
#include <functional>
#include <set>

using namespace FrameworkServerTest;

namespace {

// Flattens the groups, layers and entities into one set, so a comparison ignores layer and reading
// order. A feature added twice shows only once here, so a test that cares about duplicates must
// also look at the entity count.
std::set<std::string> Ufids(const CMXVectorEngine& dataSet)
{
    std::set<std::string> ufids;
    for (const CMXUserLayer* group : dataSet.m_mxUserLayerList)
        for (const CMXSystemLayer* layer : group->m_mxSystemLayerList)
            for (const CMXEntity* entity : layer->m_mxEntityList)
                ufids.insert(entity->m_strUFID);
    return ufids;
}

// Gives the first entity with this UFID in group, layer and entity order, or null if there is
// none. The data set keeps ownership. A caller that dereferences the result at once relies on the
// feature having been read just before.
const CMXEntity* FindByUfid(const CMXVectorEngine& dataSet, const std::string& ufid)
{
    for (const CMXUserLayer* group : dataSet.m_mxUserLayerList)
        for (const CMXSystemLayer* layer : group->m_mxSystemLayerList)
            for (const CMXEntity* entity : layer->m_mxEntityList)
                if (entity->m_strUFID == ufid)
                    return entity;
    return nullptr;
}

// Builds the argument of the rectangle selections. SelectAreasNearLine takes the same type but
// treats the two corners as the ends of a segment, so there Rect(1400, 1005, 1500, 1005) is a
// horizontal line and not an empty rectangle.
CMXMBR Rect(double x1, double y1, double x2, double y2)
{
    CMXMBR rect;
    rect.SetRect(x1, y1, x2, y2);
    return rect;
}

} // namespace

// Known features around the rectangle (0,0)-(100,100), written by the administrator.
class MXSpatialDBRead : public CFrameworkDatabaseTest
{
protected:
    // A failed ASSERT here only leaves SetUp, but googletest then skips the test body, so no test
    // runs on half-written rows.
    void SetUp() override
    {
        CFrameworkDatabaseTest::SetUp();
        CAdminConnection admin(m_hpolygonDb);
        ASSERT_TRUE(admin.IsOk());
        // UGIDs run from 1 to 10 across the three geometry tables, and an attribute row points
        // back to its feature through setof_ugid. Only 1, 3, 4 and 5 have an attribute row; the
        // tests rely on L-CROSS having none. The third column is the class, and several expected
        // results depend on the exact spelling of classes and UFIDs, such as the single underscore
        // in A_HOLE.
        const char* rows[] = {
            "INSERT INTO \"면객체\" VALUES (1, 'A-IN', '도로경계', "
            "ST_GeomFromText('POLYGON((10 10,20 10,20 20,10 20,10 10))'))",
            "INSERT INTO \"면객체\" VALUES (2, 'A-OVER', '건물경계', "
            "ST_GeomFromText('POLYGON((90 90,110 90,110 110,90 110,90 90))'))",
            "INSERT INTO \"면객체\" VALUES (3, 'A-FAR', '도로경계', "
            "ST_GeomFromText('POLYGON((1000 1000,1010 1000,1010 1010,1000 1010,1000 1000))'))",
            "INSERT INTO \"면객체\" VALUES (4, 'A_HOLE', '건물경계', ST_GeomFromText('POLYGON((30 30,60 30,60 60,30 "
            "60,30 "
            "30),(35 35,40 35,40 40,35 40,35 35),(50 50,55 50,55 55,50 55,50 50))'))",
            "INSERT INTO \"선객체\" VALUES (5, 'L-IN', '도로중심선', ST_GeomFromText('LINESTRING(10 50,20 50)'))",
            "INSERT INTO \"선객체\" VALUES (6, 'L-CROSS', '도로중심선', ST_GeomFromText('LINESTRING(50 -10,50 10)'))",
            "INSERT INTO \"선객체\" VALUES (7, 'L-OUT', 'Road', ST_GeomFromText('LINESTRING(500 500,600 600)'))",
            "INSERT INTO \"점객체\" VALUES (8, 'P-IN', '기준점', ST_GeomFromText('POINT(5 5)'))",
            "INSERT INTO \"점객체\" VALUES (9, 'P-EDGE', '기준점', ST_GeomFromText('POINT(100 50)'))",
            "INSERT INTO \"점객체\" VALUES (10, 'P-OUT', '기준점', ST_GeomFromText('POINT(200 200)'))",
            "INSERT INTO \"도로경계\" (setof_ugid, ufid, name, kind) VALUES (1, 'A-IN', 'a', '1'), (3, 'A-FAR', 'b', "
            "'2')",
            "INSERT INTO \"도로중심선\" (setof_ugid, ufid, name, kind, num) VALUES (5, 'L-IN', 'a', 'k', NULL)",
            "INSERT INTO \"건물경계\" (setof_ugid, ufid, name, val) VALUES (4, 'A_HOLE', 'h', 2.5)",
        };
        // An INSERT without RETURNING gives no rows, so anything that comes back is taken as the
        // error text and printed.
        for (const char* row : rows) {
            const auto result = admin.Query(row);
            ASSERT_TRUE(result.empty()) << result.front();
        }
        // The client connects after the rows are written, so the tests start from finished data.
        ASSERT_TRUE(Connect(m_hpolygonDb));
        // Selections that put features on the active layer need one to exist, so each data set in
        // these tests gets this call before its first read.
        m_dataSet.EnsureDefaultLayer();
    }

    // Shared by the steps of one test. Selections add to what the data set already holds, so tests
    // that compare exact sets over several reads use a fresh data set for each.
    CMXVectorEngine m_dataSet;
    CMXSpatialDB m_db;
};

TEST_F(MXSpatialDBRead, PredicatesSelectTheKnownFeatures)
{
    using Select = std::function<bool(CMXSpatialDB&, CMXVectorEngine*)>;
    // One selection and the UFIDs it must bring, no more and no fewer. An empty set means that the
    // call succeeds and finds nothing.
    struct Case
    {
        const char* what;
        Select select;
        std::set<std::string> expected;
    };
    // The numbers sit on the borders between predicates. A-OVER spans 90 to 110 and so overlaps
    // the rectangle without being inside it, and P-EDGE lies exactly on x = 100. The segment x =
    // 15 from -5 to 25 passes right through A-IN, which spans 10 to 20, while (12,12)-(18,18)
    // never meets its boundary. A-FAR ends at x = 1010, 390 from the segment starting at 1400, so
    // it is within 500. As LIKE patterns, "_" would match any area and "도로%" two classes.
    const Case cases[] = {
        {"areas overlapping or inside the rectangle",
         [](CMXSpatialDB& db, CMXVectorEngine* ds) { return db.SelectAreasInRectangle(ds, Rect(0, 0, 100, 100)); },
         {"A-IN", "A-OVER", "A_HOLE"}},
        {"lines crossing or inside the rectangle",
         [](CMXSpatialDB& db, CMXVectorEngine* ds) { return db.SelectLinesInRectangle(ds, Rect(0, 0, 100, 100)); },
         {"L-IN", "L-CROSS"}},
        {"points in the rectangle, its edge included",
         [](CMXSpatialDB& db, CMXVectorEngine* ds) { return db.SelectPointsInRectangle(ds, Rect(0, 0, 100, 100)); },
         {"P-IN", "P-EDGE"}},
        {"areas crossed by a segment (one inside it only is not crossed)",
         [](CMXSpatialDB& db, CMXVectorEngine* ds) { return db.SelectAreasCrossingLine(ds, 15, -5, 15, 25); },
         {"A-IN"}},
        {"segment wholly inside an area",
         [](CMXSpatialDB& db, CMXVectorEngine* ds) { return db.SelectAreasCrossingLine(ds, 12, 12, 18, 18); },
         {}},
        {"lines crossed by a segment",
         [](CMXSpatialDB& db, CMXVectorEngine* ds) { return db.SelectLinesCrossingLine(ds, 40, 5, 60, 5); },
         {"L-CROSS"}},
        {"areas within 500 of a segment",
         [](CMXSpatialDB& db, CMXVectorEngine* ds) { return db.SelectAreasNearLine(ds, Rect(1400, 1005, 1500, 1005)); },
         {"A-FAR"}},
        {"UFID text is literal, not a pattern",
         [](CMXSpatialDB& db, CMXVectorEngine* ds) { return db.SelectAreasByUFID(ds, "_"); },
         {"A_HOLE"}},
        {"UFID text anywhere in the UFID",
         [](CMXSpatialDB& db, CMXVectorEngine* ds) { return db.SelectLinesByUFID(ds, "-C"); },
         {"L-CROSS"}},
        {"features of a class wholly inside a rectangle",
         [](CMXSpatialDB& db, CMXVectorEngine* ds) {
             // Here the feature must lie wholly inside: A_HOLE spans 30 to 60 and stays, while
             // A-OVER has the same class but reaches 110 and drops out.
             return db.SelectFeaturesInRectangle("건물경계", ds, "", CMXVertex(0, 0, 0), CMXVertex(100, 100, 0));
         },
         {"A_HOLE"}},
        {"a class over the three tables",
         [](CMXSpatialDB& db, CMXVectorEngine* ds) { return db.SelectFeaturesByClass("도로중심선", ds, ""); },
         {"L-IN", "L-CROSS"}},
        {"a class with a UFID part",
         [](CMXSpatialDB& db, CMXVectorEngine* ds) { return db.SelectFeaturesByClass("도로경계", ds, "IN"); },
         {"A-IN"}},
        {"a class name is no pattern",
         [](CMXSpatialDB& db, CMXVectorEngine* ds) { return db.SelectFeaturesByClass("도로%", ds, ""); },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new data set for each case keeps features of earlier cases out of the comparison.
        CMXVectorEngine dataSet;
        dataSet.EnsureDefaultLayer();
        EXPECT_TRUE(c.select(m_db, &dataSet));
        EXPECT_EQ(Ufids(dataSet), c.expected);
        // The set hides a feature that was added twice; the count does not.
        EXPECT_EQ(dataSet.GetEntityCount(), static_cast<int>(c.expected.size()));
    }
}

TEST_F(MXSpatialDBRead, ClassLayersAreReusedAndMade)
{
    // An existing layer of the class, named exactly so, is reused; one named in another
    // case is another layer and is left alone.
    auto group = std::make_unique<CMXUserLayer>();
    group->SetName("roads");
    // The unique_ptr lets go only after the add has succeeded, so a failed ASSERT still frees the
    // group, and afterwards the data set owns it. The layers below follow the same order.
    ASSERT_GE(m_dataSet.AddUserLayer(group.get()), 0);
    const short nGroup = group.release()->m_nLayerId;
    std::vector<const CMXSystemLayer*> layers;
    // "ROAD" is added before "Road", so a search that ignored case would meet the wrong layer
    // first and the checks on layers[0] and road would fail.
    for (const char* name : {"ROAD", "Road"}) {
        auto layer = std::make_unique<CMXSystemLayer>();
        layer->SetName(name);
        layer->m_nUserLayerId = nGroup;
        ASSERT_GE(m_dataSet.AddSystemLayer(layer.get()), 0);
        layers.push_back(layer.release());
    }
    const CMXSystemLayer* road = layers[1];

    // The rectangle is wide enough to take in L-OUT at 500 to 600 together with the other two
    // lines, so one read covers both a class that has a layer and one that has none.
    ASSERT_TRUE(m_db.SelectLinesInRectangle(&m_dataSet, Rect(-1000, -1000, 1000, 1000)));
    ASSERT_TRUE(m_db.SelectFrameAreasCrossingLine(&m_dataSet, 15, -5, 15, 25));
    EXPECT_EQ(FindByUfid(m_dataSet, "L-OUT")->m_pSystemLayer, road);
    EXPECT_EQ(layers[0]->m_mxEntityList.GetCount(), 0);
    // No layer exists for this class, so the read makes a layer and a group, both named after the
    // class. L-CROSS, of the same class, must land on that same layer and not on a second one.
    const CMXSystemLayer* centre = FindByUfid(m_dataSet, "L-IN")->m_pSystemLayer;
    EXPECT_EQ(centre->m_pszName, "도로중심선");
    EXPECT_EQ(centre->m_pUserLayer->m_pszName, "도로중심선");
    EXPECT_EQ(FindByUfid(m_dataSet, "L-CROSS")->m_pSystemLayer, centre);
    // A frame selection puts its features on a layer with _FRAME added to the class name, while
    // the group keeps the plain class name.
    const CMXSystemLayer* frame = FindByUfid(m_dataSet, "A-IN")->m_pSystemLayer;
    EXPECT_EQ(frame->m_pszName, "도로경계_FRAME");
    EXPECT_EQ(frame->m_pUserLayer->m_pszName, "도로경계");
    EXPECT_TRUE(FindByUfid(m_dataSet, "L-IN")->IsByLayer());

    // The active-layer members put everything on the active layer.
    CMXVectorEngine active;
    active.EnsureDefaultLayer();
    // The five classes cover the ten rows of the fixture: 2 in 도로경계, 2 in 건물경계, 2 in 도로중심선, 1 in
    // Road and 3 in 기준점. The reads add up in one data set, which gives the 10 below.
    for (const char* className : {"도로경계", "건물경계", "도로중심선", "Road", "기준점"})
        ASSERT_TRUE(m_db.SelectFeaturesByClass(className, &active, ""));
    EXPECT_EQ(active.GetEntityCount(), 10);
    EXPECT_EQ(FindByUfid(active, "P-IN")->m_nLayerId, active.m_nActiveLayerId);
}

TEST_F(MXSpatialDBRead, AreaWithHolesBecomesRingsInOrder)
{
    // The stored polygon has an outer ring and two holes, which must become rings 0, 1 and 2 in
    // the stored order.
    ASSERT_TRUE(m_db.SelectAreasByUFID(&m_dataSet, "A_HOLE"));
    const auto* polygon = dynamic_cast<const CMXPolygon*>(FindByUfid(m_dataSet, "A_HOLE"));
    ASSERT_NE(polygon, nullptr);
    ASSERT_EQ(polygon->GetRingCount(), 3);
    // The second vertex, not the first, shows that the ring keeps its stored direction: read
    // backwards, index 1 would be (30, 60). The two-dimensional source gives z = 0.
    EXPECT_EQ(polygon->m_ringList[0]->m_arrVertex[1], CMXVertex(60, 30, 0));
    EXPECT_EQ(polygon->m_ringList[1]->m_arrVertex[0], CMXVertex(35, 35, 0));
    EXPECT_EQ(polygon->m_ringList[2]->m_arrVertex[0], CMXVertex(50, 50, 0));
    // A square hole has four corners, and the closing vertex that repeats the first one is kept,
    // which makes 5.
    EXPECT_EQ(polygon->m_ringList[2]->m_nCount, 5);
}

TEST_F(MXSpatialDBRead, TypedQueriesReadButNeverChangeData)
{
    // The rewrite replaces the select list with the UFID column of the class and leaves the
    // condition untouched; the table name is handed back separately because the selections take it
    // as their own argument.
    const MXFrameworkTypedQuery typed = MXRewriteFrameworkQuery("select * from 도로경계 where name = 'a'");
    EXPECT_EQ(typed.table, "도로경계");
    EXPECT_EQ(typed.statement, "select 도로경계.UFID from 도로경계 where name = 'a'");
    // The condition is the text after WHERE, without the keyword. A statement with no WHERE gives
    // an empty text.
    EXPECT_EQ(MXFrameworkQueryCondition(typed.statement), "name = 'a'");
    EXPECT_EQ(MXFrameworkQueryCondition("select * from 도로경계"), "");

    ASSERT_TRUE(m_db.SelectJoinedFeatures(&m_dataSet, typed.statement, typed.table));
    EXPECT_EQ(Ufids(m_dataSet), (std::set<std::string>{"A-IN"}));
    EXPECT_EQ(FindByUfid(m_dataSet, "A-IN")->m_pSystemLayer->m_pszName, "도로경계");
    CMXVectorEngine inRect;
    inRect.EnsureDefaultLayer();
    // The condition holds for both attribute rows, 'a' and 'b', so only the rectangle decides:
    // A-FAR at 1000 to 1010 is inside and A-IN at 10 to 20 is not.
    ASSERT_TRUE(m_db.SelectJoinedFeaturesInRectangle(&inRect, "select 도로경계.UFID from 도로경계 where name <> ''",
                                                     Rect(900, 900, 2000, 2000), "도로경계"));
    EXPECT_EQ(Ufids(inRect), (std::set<std::string>{"A-FAR"}));

    // Operator text that tries to write: a second statement, a writing function, a
    // typed DELETE and UPDATE (only their condition is used, as a SELECT).
    CMXVectorEngine scratch;
    scratch.EnsureDefaultLayer();
    EXPECT_FALSE(m_db.SelectJoinedFeatures(&scratch, "select * from 도로경계 where name = 'a'; delete from 도로경계",
                                           "도로경계"));
    // If this function took effect it would leave a large object numbered 4242, which the count on
    // pg_largeobject_metadata further down looks for.
    EXPECT_FALSE(m_db.SelectJoinedFeatures(&scratch, "select * from 도로경계 where lo_create(4242) > 0", "도로경계"));
    EXPECT_FALSE(m_db.SelectJoinedFeatures(&scratch,
                                           "select * from 도로경계 where name = 'a' and "
                                           "(select count(*) from (delete from 도로경계 returning 1) d) > 0",
                                           "도로경계"));
    // Succeeds because only name = 'b' is taken from it and used to select; the row itself must
    // still be there at the end.
    EXPECT_TRUE(m_db.SelectJoinedFeatures(&scratch, "delete from 도로경계 where name = 'b'", "도로경계"));
    EXPECT_TRUE(m_db.SelectJoinedFeatures(&scratch, "update 도로경계 set name = 'z' where name = 'a'", "도로경계"));
    EXPECT_FALSE(m_db.SelectJoinedFeatures(&scratch, "select * from 없는표 where 1 = 1", "없는표"));

    // The transaction is still writable afterwards, and nothing was changed.
    CMXPoint point;
    point.m_vtPoint = CMXVertex(1, 1, 0);
    // The inserted point needs a UGID that no row has yet; the fixture uses 1 to 10.
    CMXSpatialDB::SetCurrentUGID(99);
    // PostgreSQL refuses further statements in a transaction after an error until it is rolled
    // back, at least to a savepoint. This insert therefore also shows that the refused queries
    // above did not leave the transaction in that state.
    EXPECT_TRUE(m_db.InsertPoint(MX_FWD_POINT, "점객체", "기준점", point, "P-NEW", false));
    // The administrator connection is another session and sees only committed data, so the commit
    // must come before the checks. It would also make any change slipped in by the typed queries
    // visible.
    ASSERT_TRUE(m_db.CommitTransaction());
    CAdminConnection admin(m_hpolygonDb);
    // Had the DELETE run, A-FAR would be missing, and had the UPDATE run, A-IN would show z.
    EXPECT_EQ(admin.Value("SELECT string_agg(ufid || ':' || name, ',' ORDER BY ufid) FROM \"도로경계\""),
              "A-FAR:b,A-IN:a");
    EXPECT_EQ(admin.Value("SELECT count(*) FROM pg_largeobject_metadata WHERE oid = 4242"), "0");
    // Three points from the fixture and the new one.
    EXPECT_EQ(admin.Value("SELECT count(*) FROM \"점객체\""), "4");
}

TEST_F(MXSpatialDBRead, ClassesAreMatchedByTheirExactName)
{
    CAdminConnection admin(m_hpolygonDb);
    // As a LIKE pattern "a_b" would also match "a;b" and "axb", and "%" would match every class.
    // Each name must bring only its own point, C0 to C3.
    const std::vector<std::string> classes{"a_b", "a;b", "axb", "%"};
    // UGIDs start at 30 to stay clear of the fixture's 1 to 10. The class is bound as a parameter,
    // so its special characters reach the table unchanged.
    for (size_t i = 0; i < classes.size(); ++i)
        ASSERT_EQ(admin.Query("INSERT INTO \"점객체\" VALUES ($1, $2, $3, ST_GeomFromText('POINT(1 1)'))",
                              {std::to_string(30 + i), "C" + std::to_string(i), classes[i]}),
                  std::vector<std::string>{});
    for (size_t i = 0; i < classes.size(); ++i) {
        CMXVectorEngine dataSet;
        dataSet.EnsureDefaultLayer();
        ASSERT_TRUE(m_db.SelectFeaturesByClass(classes[i], &dataSet, ""));
        EXPECT_EQ(Ufids(dataSet), std::set<std::string>{"C" + std::to_string(i)}) << classes[i];
    }
}

TEST_F(MXSpatialDBRead, TypedConditionsGiveWhatTheServerGivesForThemAndLeaveNoState)
{
    CAdminConnection admin(m_hpolygonDb);
    // Puts an asterisk into the data, so a rewrite that replaced the * of the select list inside a
    // literal as well would lose this row.
    ASSERT_EQ(admin.Query("UPDATE \"도로경계\" SET name = 'a*b' WHERE ufid = 'A-FAR'"), std::vector<std::string>{});
    // Each text tries to mislead the rewrite or the query around it. "1=1) or (1=1" is an error on
    // its own but would become valid if simply placed between parentheses, so it must be refused.
    // In the sixth, the word where and the doubled quotes belong to one literal, and only kind =
    // '2' matches, giving A-FAR. In the seventh, 2 * 2 = 4 also selects A-FAR, and its * is a
    // multiplication.
    const char* conditions[] = {
        "name = 'a*b'",
        "name = $$a*b$$",
        "1=1) or (1=1",
        "name = 'a' or name = 'x'",
        "UFID = 'A-IN'",
        "name = 'it''s where'' or ufid = ''' or kind = '2'",
        "kind::int * 2 = 4",
        "name = 'a') --",
        "name = 'a' /* ) or (1=1",
        "name = 'a'; select 1",
    };
    for (const char* condition : conditions) {
        SCOPED_TRACE(condition);
        // What the server gives for the condition on the class alone; an error there is
        // a refusal here.
        const std::string expected = admin.Value(
            std::string("SELECT coalesce(string_agg(ufid, ',' ORDER BY ufid), '') FROM \"도로경계\" WHERE ") +
            condition);
        // The condition takes the full route of typed text: first the rewrite, then the selection
        // with the statement and table it returned.
        const MXFrameworkTypedQuery typed =
            MXRewriteFrameworkQuery(std::string("select * from 도로경계 where ") + condition);
        EXPECT_EQ(typed.table, "도로경계");
        CMXVectorEngine dataSet;
        dataSet.EnsureDefaultLayer();
        const bool bRead = m_db.SelectJoinedFeatures(&dataSet, typed.statement, typed.table);
        // For a refused statement the administrator's result starts with ERROR. The client must
        // then report failure and leave the data set empty, not keep some of the rows.
        if (expected.rfind("ERROR", 0) == 0) {
            EXPECT_FALSE(bRead);
            EXPECT_TRUE(Ufids(dataSet).empty());
            continue;
        }
        ASSERT_TRUE(bRead) << CMXSpatialDB::LastError();
        std::string got;
        // Joins the sorted set with commas, the same form that string_agg gives on the server, so
        // the two texts can be compared directly.
        for (const std::string& ufid : Ufids(dataSet))
            got += (got.empty() ? "" : ",") + ufid;
        EXPECT_EQ(got, expected);
    }

    // A session lock and a setting taken by a condition do not outlive its query.
    CMXVectorEngine dataSet;
    dataSet.EnsureDefaultLayer();
    // pg_try_advisory_lock takes a lock that belongs to the session and survives the end of a
    // transaction, and the false in set_config makes the new search_path last for the session too.
    // set_config returns the new value, so the comparison with '' holds and A-IN is still
    // selected.
    ASSERT_TRUE(m_db.SelectJoinedFeatures(&dataSet,
                                          "select * from 도로경계 where pg_try_advisory_lock(7707) and "
                                          "set_config('search_path', 'nowhere', false) <> '' and name = 'a'",
                                          "도로경계"))
        << CMXSpatialDB::LastError();
    EXPECT_EQ(Ufids(dataSet), std::set<std::string>{"A-IN"});
    // pg_locks lists the locks of all sessions, so the administrator connection would see one
    // still held by the client.
    EXPECT_EQ(admin.Value("SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND objid = 7707"), "0");
    CMXVectorEngine after;
    after.EnsureDefaultLayer();
    // With search_path still set to nowhere, table and PostGIS names without a schema would not be
    // found, so a normal read shows that the setting is gone.
    ASSERT_TRUE(m_db.SelectPointsInRectangle(&after, Rect(0, 0, 100, 100))) << CMXSpatialDB::LastError();
    EXPECT_EQ(Ufids(after), (std::set<std::string>{"P-IN", "P-EDGE"}));
}

TEST_F(MXSpatialDBRead, ListingsAndFeatureAttributes)
{
    // The list comes in the order the rows were written; sorted by name, A-FAR would be first.
    EXPECT_EQ(m_db.GetUFIDs("도로경계"), (std::vector<std::string>{"A-IN", "A-FAR"}));
    EXPECT_TRUE(m_db.GetUFIDs("없는표").empty());
    std::vector<std::string> prefixes{"kept"};
    // Adds to the caller's list without clearing it and returns the number added: 1 entry before
    // and 4 areas make 5.
    EXPECT_EQ(m_db.GetUFIDPrefixes("면객체", prefixes), 4);
    EXPECT_EQ(prefixes.front(), "kept");
    EXPECT_EQ(prefixes.size(), 5u);
    // An unknown table gives -1, which keeps a failure apart from a table with no rows.
    EXPECT_EQ(m_db.GetUFIDPrefixes("없는표", prefixes), -1);

    // A class of six attributes, the fifth text and the sixth an integer.
    CAdminConnection admin(m_hpolygonDb);
    ASSERT_TRUE(admin.Query("CREATE TABLE \"시험\" (name text, cnt integer) INHERITS (\"건물\")").empty());
    // The administrator owns the new table, so the role of the client needs its own grant to read
    // it.
    ASSERT_TRUE(admin.Query("GRANT ALL ON \"시험\" TO fwd_operator").empty());
    ASSERT_TRUE(admin.Query("INSERT INTO \"시험\" (setof_ugid, ufid, name, cnt) VALUES (1, 'T1', 't', 7)").empty());

    // ReadFeatureAttributes works from an entity, so the features must be on the map before their
    // attributes can be asked for.
    ASSERT_TRUE(m_db.SelectAreasInRectangle(&m_dataSet, Rect(0, 0, 100, 100)));
    ASSERT_TRUE(m_db.SelectLinesInRectangle(&m_dataSet, Rect(0, 0, 100, 100)));
    struct Case
    {
        const char* ufid;
        int count;
        std::vector<std::string> values;
    };
    // The returned count equals the number of values. 2.5 comes back as text with two decimals.
    // L-IN has a null num, which still takes its place, so the count is 3. A feature without an
    // attribute row gives -1 and an empty list.
    const Case cases[] = {
        {"A_HOLE", 2, {"h", "2.50"}}, // text and real
        {"L-IN", 3, {"a", "k", ""}},  // a null counts as an empty text
        {"L-CROSS", -1, {}},          // no attribute row
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ufid);
        std::vector<std::string> values;
        EXPECT_EQ(m_db.ReadFeatureAttributes(*FindByUfid(m_dataSet, c.ufid), values), c.count);
        EXPECT_EQ(values, c.values);
    }

    // Builds by hand what a read would have made: a group and a layer named after the class. The
    // point below carries little more than its UFID and layer, so the layer is what ties it to the
    // class.
    auto group = std::make_unique<CMXUserLayer>();
    group->SetName("시험");
    ASSERT_GE(m_dataSet.AddUserLayer(group.get()), 0);
    auto layer = std::make_unique<CMXSystemLayer>();
    layer->SetName("시험");
    layer->m_nUserLayerId = group.release()->m_nLayerId;
    ASSERT_GE(m_dataSet.AddSystemLayer(layer.get()), 0);
    auto* point = new CMXPoint;
    point->m_strUFID = "T1";
    point->m_nLayerId = layer.release()->m_nLayerId;
    ASSERT_GE(m_dataSet.AddEntity(point), 0);
    std::vector<std::string> values;
    // The text attribute comes back, but the integer one is neither listed nor counted, which
    // makes 1 and not 2.
    EXPECT_EQ(m_db.ReadFeatureAttributes(*point, values), 1);
    EXPECT_EQ(values, (std::vector<std::string>{"t"}));
}

// Rows an outside loader may leave in the geometry tables (their columns made plain,
// nullable geometry): in each table a valid row first, then one row of every kind the
// client cannot make an entity of, then a valid row again. Every row is of the class
// 도로경계 and has an attribute row with the name 'x'. The bad rows lie in the rectangle
// (0,0)-(100,100) and across the segment x = 50 where their geometry lets them.
class MXSpatialDBBadRows : public CFrameworkDatabaseTest
{
protected:
    struct Row
    {
        const char* ufid;
        const char* wkt; // null: no geometry
    };
    void SetUp() override
    {
        CFrameworkDatabaseTest::SetUp();
        CAdminConnection admin(m_hpolygonDb);
        // Must come before the inserts: a column tied to one geometry type and marked NOT NULL
        // would refuse most of the rows below.
        for (const char* sql :
             {"ALTER TABLE \"점객체\" ALTER COLUMN location TYPE geometry, ALTER COLUMN location DROP NOT NULL",
              "ALTER TABLE \"선객체\" ALTER COLUMN path TYPE geometry, ALTER COLUMN path DROP NOT NULL",
              "ALTER TABLE \"면객체\" ALTER COLUMN boundary TYPE geometry, ALTER COLUMN boundary DROP NOT NULL"})
            ASSERT_EQ(admin.Query(sql), std::vector<std::string>{});
        // Each table has ten rows: two valid, seven that no selection can use, and one of another
        // kind (P-LINE, L-AREA, A-LINE) that becomes an entity only in selections over the three
        // tables. Those selections can thus make 9 entities from the 30 rows and skip 21.
        const std::pair<const char*, std::vector<Row>> tables[] = {
            {"점객체",
             {{"P-OK-1", "POINT(10 10)"},
              {"P-NULL", nullptr},
              {"P-EMPTY", "POINT EMPTY"},
              {"P-MULTI", "MULTIPOINT((30 30),(40 40))"},
              {"P-CURVE", "CIRCULARSTRING(30 30,35 35,40 30)"},
              {"P-Z", "POINT Z (30 30 1)"},
              {"P-NAN", "POINT(NaN 30)"},
              {"P-HUGE", "POINT(1e13 30)"},
              {"P-LINE", "LINESTRING(30 30,40 40)"},
              {"P-OK-2", "POINT(20 20)"}}},
            {"선객체",
             {{"L-OK-1", "LINESTRING(40 10,60 10)"},
              {"L-NULL", nullptr},
              {"L-EMPTY", "LINESTRING EMPTY"},
              {"L-MULTI", "MULTILINESTRING((40 20,60 20),(40 25,60 25))"},
              {"L-CURVE", "CIRCULARSTRING(40 30,50 35,60 30)"},
              {"L-Z", "LINESTRING Z (40 40 1,60 40 1)"},
              {"L-NAN", "LINESTRING(40 50,NaN 50)"},
              {"L-HUGE", "LINESTRING(40 60,1e13 60)"},
              {"L-AREA", "POLYGON((40 70,60 70,60 75,40 70))"},
              {"L-OK-2", "LINESTRING(40 90,60 90)"}}},
            {"면객체",
             {{"A-OK-1", "POLYGON((40 10,60 10,60 15,40 10))"},
              {"A-NULL", nullptr},
              {"A-EMPTY", "POLYGON EMPTY"},
              {"A-MULTI", "MULTIPOLYGON(((40 20,60 20,60 22,40 20)))"},
              {"A-CURVE", "CURVEPOLYGON(CIRCULARSTRING(40 30,50 35,60 30,50 25,40 30))"},
              {"A-Z", "POLYGON Z ((40 40 1,60 40 1,60 45 1,40 40 1))"},
              {"A-NAN", "POLYGON((40 50,60 50,NaN 55,40 50))"},
              {"A-HUGE", "POLYGON((40 60,1e13 60,60 65,40 60))"},
              {"A-LINE", "LINESTRING(40 70,60 70)"},
              {"A-OK-2", "POLYGON((40 90,60 90,60 95,40 90))"}}},
        };
        int ugid = 0;
        for (const auto& [table, rows] : tables)
            for (const Row& row : rows) {
                const std::string id = std::to_string(++ugid);
                // A table name cannot be a bound parameter, so it is joined into the text. For a
                // row without geometry the statement has no $3, and the parameter list must then
                // hold two values instead of three.
                const std::string insert = std::string("INSERT INTO \"") + table + "\" VALUES ($1, $2, '도로경계', " +
                                           (row.wkt ? "ST_GeomFromText($3))" : "NULL)");
                std::vector<std::string> params{id, row.ufid};
                if (row.wkt)
                    params.emplace_back(row.wkt);
                ASSERT_EQ(admin.Query(insert, params), std::vector<std::string>{}) << row.ufid;
                // Gives the bad rows an attribute row as well, so the joined selections reach them
                // and must skip them too.
                ASSERT_EQ(admin.Query("INSERT INTO \"도로경계\" (setof_ugid, ufid, name) VALUES ($1, $2, 'x')",
                                      {id, row.ufid}),
                          std::vector<std::string>{});
            }
        ASSERT_TRUE(Connect(m_hpolygonDb));
    }
};

TEST_F(MXSpatialDBBadRows, EverySelectSkipsAndCountsBadRowsAndReadsOn)
{
    using Select = std::function<bool(CMXSpatialDB&, CMXVectorEngine*)>;
    // What a selection must read and how many rows it must skip. The skipped count is checked as a
    // range from skipped to skipped + maybeNaN; where maybeNaN is 0 it must match exactly.
    struct Case
    {
        const char* what;
        Select select;
        std::set<std::string> entities;
        // The bad rows the statement returns, each skipped and counted...
        long skipped;
        // ... and the rows with a NaN coordinate, which a geometric test may or may not
        // return (NaN has no place; the server's answer depends on its plan).
        long maybeNaN;
    };
    // In a selection over a single table the row of another kind counts as bad, so only the two
    // valid rows remain.
    const std::set<std::string> points{"P-OK-1", "P-OK-2"};
    const std::set<std::string> lines{"L-OK-1", "L-OK-2"};
    const std::set<std::string> areas{"A-OK-1", "A-OK-2"};
    // The three-table selections make each row by its own kind: a line in the point
    // table is a line.
    const std::set<std::string> all{"P-OK-1", "P-OK-2", "P-LINE", "L-OK-1", "L-OK-2",
                                    "L-AREA", "A-OK-1", "A-OK-2", "A-LINE"};
    const CMXMBR rect = Rect(0, 0, 100, 100);
    // By UFID and by class every bad row comes back: NULL, EMPTY, multi, curve, Z, NaN,
    // 1e13 and another kind. A geometric test never returns NULL and EMPTY; the 1e13
    // point lies outside the rectangle, the 1e13 line and area reach into it but are not
    // inside it.
    const Case cases[] = {
        {"areas in rectangle",
         [&](CMXSpatialDB& db, CMXVectorEngine* ds) { return db.SelectAreasInRectangle(ds, rect); }, areas, 5, 1},
        {"areas crossing",
         [](CMXSpatialDB& db, CMXVectorEngine* ds) { return db.SelectAreasCrossingLine(ds, 50, -10, 50, 110); }, areas,
         5, 1},
        {"frame areas crossing",
         [](CMXSpatialDB& db, CMXVectorEngine* ds) { return db.SelectFrameAreasCrossingLine(ds, 50, -10, 50, 110); },
         areas, 5, 1},
        {"areas near a line",
         [](CMXSpatialDB& db, CMXVectorEngine* ds) { return db.SelectAreasNearLine(ds, Rect(50, -10, 50, 110)); },
         areas, 5, 1},
        {"areas by UFID", [](CMXSpatialDB& db, CMXVectorEngine* ds) { return db.SelectAreasByUFID(ds, "A-"); }, areas,
         8, 0},
        {"lines in rectangle",
         [&](CMXSpatialDB& db, CMXVectorEngine* ds) { return db.SelectLinesInRectangle(ds, rect); }, lines, 5, 1},
        {"lines crossing (union)",
         [](CMXSpatialDB& db, CMXVectorEngine* ds) { return db.SelectLinesCrossingLineUnion(ds, 50, -10, 50, 110); },
         lines, 5, 1},
        {"lines crossing",
         [](CMXSpatialDB& db, CMXVectorEngine* ds) { return db.SelectLinesCrossingLine(ds, 50, -10, 50, 110); }, lines,
         5, 1},
        {"frame lines crossing",
         [](CMXSpatialDB& db, CMXVectorEngine* ds) { return db.SelectFrameLinesCrossingLine(ds, 50, -10, 50, 110); },
         lines, 5, 1},
        {"lines by UFID", [](CMXSpatialDB& db, CMXVectorEngine* ds) { return db.SelectLinesByUFID(ds, "L-"); }, lines,
         8, 0},
        {"points in rectangle",
         [&](CMXSpatialDB& db, CMXVectorEngine* ds) { return db.SelectPointsInRectangle(ds, rect); }, points, 4, 1},
        {"points by UFID", [](CMXSpatialDB& db, CMXVectorEngine* ds) { return db.SelectPointsByUFID(ds, "P-"); },
         points, 8, 0},
        // Over the three tables the other kinds are entities of their own kind.
        {"features by class",
         [](CMXSpatialDB& db, CMXVectorEngine* ds) { return db.SelectFeaturesByClass("도로경계", ds, ""); }, all, 21,
         0},
        {"features of a class in a rectangle",
         [](CMXSpatialDB& db, CMXVectorEngine* ds) {
             // Wholly inside the rectangle are the multi, curve and Z rows of each table, 3 times
             // 3 = 9. The three 1e13 rows reach or lie outside, and the three NaN rows may or may
             // not come back.
             return db.SelectFeaturesInRectangle("도로경계", ds, "", CMXVertex(0, 0, 0), CMXVertex(100, 100, 0));
         },
         all, 9, 3},
        {"joined features",
         [](CMXSpatialDB& db, CMXVectorEngine* ds) {
             // No geometric test here, so the 30 rows all come back: 9 entities and 21 skipped.
             return db.SelectJoinedFeatures(ds, "select 도로경계.UFID from 도로경계 where name = 'x'", "도로경계");
         },
         all, 21, 0},
        {"joined features in a rectangle",
         [&](CMXSpatialDB& db, CMXVectorEngine* ds) {
             // Touching the rectangle is enough here, so the 1e13 line and area count besides the
             // 9 multi, curve and Z rows, which makes 11. The 1e13 point lies outside.
             return db.SelectJoinedFeaturesInRectangle(ds, "select 도로경계.UFID from 도로경계 where name = 'x'", rect,
                                                       "도로경계");
         },
         all, 11, 3},
    };
    CMXSpatialDB db;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMXVectorEngine dataSet;
        dataSet.EnsureDefaultLayer();
        // The report belongs to the class and not to db, so without this reset the counts of the
        // previous case would be mixed into this one.
        CMXSpatialDB::ResetReadReport();
        EXPECT_TRUE(c.select(db, &dataSet));
        // The valid row after the bad ones is read as well.
        EXPECT_EQ(Ufids(dataSet), c.entities);
        const MXFrameworkReadReport& report = CMXSpatialDB::GetReadReport();
        EXPECT_EQ(report.nRead, static_cast<long>(c.entities.size()));
        EXPECT_GE(report.SkippedCount(), c.skipped);
        EXPECT_LE(report.SkippedCount(), c.skipped + c.maybeNaN);
        // A skipped row is not an error: the select still returns true and the error list stays
        // empty.
        EXPECT_TRUE(report.errors.empty());
        // No coordinate that is not a number reached the map.
        for (const CMXUserLayer* group : dataSet.m_mxUserLayerList)
            for (const CMXSystemLayer* layer : group->m_mxSystemLayerList)
                for (const CMXEntity* entity : layer->m_mxEntityList)
                    EXPECT_TRUE(std::isfinite(entity->m_mxMBR.m_vtMin.x) && std::isfinite(entity->m_mxMBR.m_vtMax.y))
                        << entity->m_strUFID;
    }
}

TEST_F(MXSpatialDBBadRows, TheReportNamesEachReasonAndTheServersError)
{
    CMXSpatialDB db;
    CMXVectorEngine dataSet;
    dataSet.EnsureDefaultLayer();
    CMXSpatialDB::ResetReadReport();
    // Selecting by UFID involves no geometric test, so the ten lines all come back, NULL and EMPTY
    // included: 2 are read and 8 skipped.
    ASSERT_TRUE(db.SelectLinesByUFID(&dataSet, "L-"));
    const MXFrameworkReadReport& report = CMXSpatialDB::GetReadReport();
    // Bad coordinates count 2 because L-NAN and L-HUGE share that reason. With the six single ones
    // this adds up to the 8 skipped rows.
    const std::pair<MXFrameworkSkip, long> reasons[] = {
        {MXFrameworkSkip::NullGeometry, 1}, {MXFrameworkSkip::Empty, 1},      {MXFrameworkSkip::MultiPart, 1},
        {MXFrameworkSkip::Curved, 1},       {MXFrameworkSkip::ZOrM, 1},       {MXFrameworkSkip::BadCoordinate, 2},
        {MXFrameworkSkip::OtherKind, 1},    {MXFrameworkSkip::Unreadable, 0},
    };
    // The enum value is the index into the skipped array, so its order and the array must stay in
    // step.
    for (const auto& [reason, count] : reasons)
        EXPECT_EQ(report.skipped[static_cast<std::size_t>(reason)], count) << MXFrameworkSkipName(reason);
    // The summary names only reasons that occurred, so the zero for Unreadable does not appear.
    // The text is compared whole, so changing the wording or the order of reasons means changing
    // this expectation too.
    EXPECT_EQ(report.Summary(), "객체 2개를 읽었습니다.\n건너뛴 행 8개: 도형 없음(NULL) 1개, 빈 도형(EMPTY) 1개, "
                                "다중 도형(MULTI) 1개, 곡선 도형(CURVE) 1개, 3차원 도형(Z/M) 1개, 잘못된 좌표(NaN, "
                                "무한대, 범위 밖) 2개, 다른 종류의 도형 1개");

    // A statement the server refuses: its own words reach the report.
    CAdminConnection admin(m_hpolygonDb);
    // Takes the read right from the client's role, so the next select fails on the server itself
    // and not on a row.
    ASSERT_EQ(admin.Query("REVOKE SELECT ON \"점객체\" FROM fwd_operator"), std::vector<std::string>{});
    // Clears the skipped rows of the first half, so the error list and the summary below speak
    // only of the refused statement.
    CMXSpatialDB::ResetReadReport();
    EXPECT_FALSE(db.SelectPointsByUFID(&dataSet, "P-"));
    ASSERT_EQ(CMXSpatialDB::GetReadReport().errors.size(), 1u);
    EXPECT_NE(CMXSpatialDB::GetReadReport().Summary().find("permission denied"), std::string::npos)
        << CMXSpatialDB::GetReadReport().Summary();
}
