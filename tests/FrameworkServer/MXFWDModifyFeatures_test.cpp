#include "FrameworkServerTest.h"

#include "../Vector/EngineTestSupport.h"

#include "FrameworkData/MXFWDModifyFeatures.h"
#include "FrameworkData/MXFrameworkSession.h"
#include "Platform/MXOperationProgress.h"
#include "Platform/Profile.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXMBR.h"
#include "Vector/Data/MXPoint.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Engine/MXMapFileSet.h"
#include "Vector/Engine/MXUndoManager.h"

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <tuple>

using namespace FrameworkServerTest;

namespace {

// A framework feature already in the database: a road line of class 도로경계.
const std::string kSource = "ABCD" + std::string(30, '5');
const std::string kGone = "GONE" + std::string(30, '1');

std::string ReadLog(const char* name)
{
    std::ifstream in(std::string(std::getenv("XDG_STATE_HOME")) + "/Kartovia/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Data set 2 with the user layer 교통 and its system layers 도로경계 and 도로경계_FRAME,
// its edits recorded in an undo manager; the database holds two features of 도로경계
// (kSource with its attribute row, kGone), lying where Line() puts them with the shifts 0
// and 7, and the UGID counter stands at 2.
class MXFWDModifyFeatures : public CFrameworkDatabaseTest
{
protected:
    void SetUp() override
    {
        CFrameworkDatabaseTest::SetUp();
        m_data.m_nDataSetId = 2;
        CMXUserLayer* group = AddGroup(m_data, "교통");
        m_nRoad = AddLayer(m_data, *group, "도로경계")->m_nLayerId;
        m_nRoadFrame = AddLayer(m_data, *group, "도로경계_FRAME")->m_nLayerId;
        m_sets.m_dataSets[2] = &m_data;
        m_sets.m_nActiveId = 2;
        m_undo.m_pMapFileSet = &m_sets;

        CAdminConnection admin(m_hpolygonDb);
        for (const auto& [ugid, ufid, wkt] :
             {std::tuple{1, kSource, "LINESTRING(0 0, 5 5)"}, std::tuple{2, kGone, "LINESTRING(7 0, 12 5)"}})
            ASSERT_EQ(admin.Query("INSERT INTO \"선객체\" VALUES ($1, $2, '도로경계', ST_GeomFromText($3))",
                                  {std::to_string(ugid), ufid, wkt}),
                      std::vector<std::string>{});
        ASSERT_EQ(admin.Query("INSERT INTO \"도로경계\" (setof_ugid, ufid, name, kind) VALUES (1, $1, 'O''Brien', "
                              "'forbidden'), (2, $2, 'gone', 'x')",
                              {kSource, kGone}),
                  std::vector<std::string>{});
        admin.Query("UPDATE framework_info SET soid = 2");
        ASSERT_TRUE(Connect(m_hpolygonDb));
    }

    CMXLine* Line(short nLayer, const std::string& ufid, double dShift)
    {
        auto* line = new CMXLine;
        line->m_nLayerId = nLayer;
        line->AddVertex(dShift, 0, 0);
        line->AddVertex(dShift + 5, 5, 0);
        line->m_strUFID = ufid;
        m_data.AddEntity(line);
        return line;
    }
    CMXEntity* Point(short nLayer, double x, double y)
    {
        CMXPoint* point = MakePoint(nLayer, x, y);
        m_data.AddEntity(point);
        return point;
    }
    CMXEntity* Unlink(CMXEntity* entity)
    {
        m_data.RemoveEntity(entity);
        return entity;
    }
    // The entities of the map whose UFID begins with the prefix (read from the database).
    std::vector<CMXEntity*> InMap(const std::string& prefix)
    {
        std::vector<CMXEntity*> found;
        for (const CMXSystemLayer* layer : m_data.FindUserLayerByName("교통")->m_mxSystemLayerList)
            for (CMXEntity* entity : layer->m_mxEntityList)
                if (entity->m_strUFID.rfind(prefix, 0) == 0)
                    found.push_back(entity);
        return found;
    }
    static void Fill(CMXCursorList& list, std::initializer_list<CMXEntity*> entities)
    {
        for (CMXEntity* entity : entities)
            list.AddTail(entity);
    }
    void Added(std::initializer_list<CMXEntity*> after, short nOperation,
               std::initializer_list<CMXEntity*> sources = {})
    {
        CMXCursorList made, from;
        Fill(made, after);
        Fill(from, sources);
        m_undo.AddRecord(MX_UNDO_ADDED, &made, nOperation, &from);
    }
    void Grouped(std::initializer_list<CMXEntity*> before, std::initializer_list<CMXEntity*> after, short nOperation)
    {
        CMXCursorList old, made;
        Fill(old, before);
        Fill(made, after);
        m_undo.AddModifyRecord(&old, &made, nOperation);
    }
    void Deleted(std::initializer_list<CMXEntity*> before)
    {
        CMXCursorList old;
        Fill(old, before);
        m_undo.AddRecord(MX_UNDO_DELETED, &old, 54);
    }

    CMXVectorEngine m_data;
    TestDataSetDirectory m_sets;
    CMXUndoManager m_undo;
    short m_nRoad = 0;
    short m_nRoadFrame = 0;
};

TEST_F(MXFWDModifyFeatures, EditsOfEveryKindReachTheDatabaseInOneCommit)
{
    // A new point, a copy of the source feature, the source moved, a join of two lines
    // of the frame layer whose first source is the source feature, and a deletion.
    CMXEntity* point = Point(m_nRoad, 3, 4);
    Added({point}, 15);
    CMXEntity* source = Line(m_nRoad, kSource, 0);
    CMXEntity* copy = Line(m_nRoad, "", 100);
    Added({copy}, 0x1030, {source});
    CMXEntity* moved = Line(m_nRoad, kSource, 50);
    Grouped({Unlink(source)}, {moved}, 51);
    CMXEntity* other = Line(m_nRoadFrame, kGone, 7);
    CMXEntity* joined = Line(m_nRoadFrame, "", 9);
    Grouped({Unlink(moved), Unlink(other), nullptr}, {joined, nullptr}, 84);
    CMXEntity* short_ = Line(m_nRoad, "short", 1);
    Deleted({Unlink(short_)});

    // The deletion of an entity with a UFID of the wrong length cannot be sent: the rest
    // is committed and leaves the history, the deletion stays in it and is named.
    EXPECT_FALSE(MXFWDApplyEditRecords(m_undo));
    ASSERT_EQ(m_undo.GetUndoList().size(), 1u);
    EXPECT_EQ(m_undo.GetUndoList()[0]->m_nOperation, 54);
    EXPECT_EQ(m_undo.GetUndoList()[0]->m_mxBeforeList.GetCount(), 1);
    ASSERT_EQ(m_prompts.Shown().size(), 1u);
    EXPECT_NE(m_prompts.Shown()[0].text.find("\"short\" (객체 " + std::to_string(short_->m_nId) +
                                             ", UFID 5자): 지운 객체의 UFID가 34자가 아닙니다"),
              std::string::npos)
        << m_prompts.Shown()[0].text;
    EXPECT_NE(m_prompts.Shown()[0].text.find("편집 내역에 그대로 남아"), std::string::npos)
        << m_prompts.Shown()[0].text;

    CAdminConnection admin(m_hpolygonDb);
    // The point: 18 zeros, a serial and a check digit; a geometry row and no attribute row.
    ASSERT_EQ(point->m_strUFID.size(), MX_UFID_LENGTH);
    EXPECT_EQ(point->m_strUFID.substr(0, 18), std::string(18, '0'));
    EXPECT_EQ(admin.Value("SELECT ugid || ' ' || class_name || ' ' || ST_AsText(location) FROM \"점객체\" "
                          "WHERE ufid = $1",
                          {point->m_strUFID}),
              "3 도로경계 POINT(3 4)");
    EXPECT_EQ(admin.Value("SELECT count(*) FROM \"도로경계\" WHERE ufid = $1", {point->m_strUFID}), "0");
    // The copy keeps the source's prefix and its attribute row, quote and all.
    EXPECT_EQ(copy->m_strUFID.substr(0, 18), kSource.substr(0, 18));
    EXPECT_EQ(admin.Value("SELECT setof_ugid || ' ' || name FROM \"도로경계\" WHERE ufid = $1", {copy->m_strUFID}),
              "4 O'Brien");
    // The join made one feature from the group's first source; both sources are gone.
    EXPECT_EQ(joined->m_strUFID.substr(0, 18), kSource.substr(0, 18));
    EXPECT_EQ(admin.Value("SELECT setof_ugid || ' ' || name FROM \"도로경계\" WHERE ufid = $1", {joined->m_strUFID}),
              "5 O'Brien");
    for (const std::string& ufid : {kSource, kGone}) {
        EXPECT_EQ(admin.Value("SELECT count(*) FROM \"선객체\" WHERE ufid = $1", {ufid}), "0");
        EXPECT_EQ(admin.Value("SELECT count(*) FROM \"도로경계\" WHERE ufid = $1", {ufid}), "0");
    }
    EXPECT_EQ(admin.Value("SELECT soid FROM framework_info"), "5");
    EXPECT_NE(ReadLog("errlog.txt").find("\"short\""), std::string::npos);
}

TEST_F(MXFWDModifyFeatures, MoveUpdatesTheGeometryRowOnly)
{
    CMXEntity* source = Line(m_nRoad, kSource, 0);
    CMXEntity* moved = Line(m_nRoad, kSource, 50);
    Grouped({Unlink(source)}, {moved}, 51);
    ASSERT_TRUE(MXFWDApplyEditRecords(m_undo));
    CAdminConnection admin(m_hpolygonDb);
    EXPECT_EQ(admin.Value("SELECT ST_AsText(path) FROM \"선객체\" WHERE ufid = $1", {kSource}),
              "LINESTRING(50 0,55 5)");
    EXPECT_EQ(admin.Value("SELECT name FROM \"도로경계\" WHERE ufid = $1", {kSource}), "O'Brien");
}

TEST_F(MXFWDModifyFeatures, ARefusedStatementRollsEverythingBackAndKeepsTheHistory)
{
    // The copy of the source row is refused by the server; the point made before it in the
    // same run must not stay either.
    CAdminConnection admin(m_hpolygonDb);
    ASSERT_EQ(admin.Query("ALTER TABLE \"도로경계\" ADD CONSTRAINT no_copies CHECK (kind <> 'forbidden') NOT VALID"),
              std::vector<std::string>{});
    CMXEntity* point = Point(m_nRoad, 3, 4);
    Added({point}, 15);
    CMXEntity* source = Line(m_nRoad, kSource, 0);
    CMXEntity* copy = Line(m_nRoad, "", 100);
    Added({copy}, 0x1030, {source});

    EXPECT_FALSE(MXFWDApplyEditRecords(m_undo));
    EXPECT_TRUE(m_undo.CanUndo());
    ASSERT_EQ(m_prompts.Shown().size(), 1u);
    EXPECT_NE(m_prompts.Shown()[0].text.find("no_copies"), std::string::npos) << m_prompts.Shown()[0].text;
    EXPECT_EQ(point->m_strUFID, "");
    EXPECT_EQ(copy->m_strUFID, "");
    EXPECT_EQ(admin.Value("SELECT count(*) FROM \"점객체\""), "0");
    EXPECT_EQ(admin.Value("SELECT count(*) FROM \"선객체\""), "2");
    EXPECT_EQ(admin.Value("SELECT soid FROM framework_info"), "2");

    // Once the cause is gone the same history goes through.
    admin.Query("ALTER TABLE \"도로경계\" DROP CONSTRAINT no_copies");
    EXPECT_TRUE(MXFWDApplyEditRecords(m_undo));
    EXPECT_EQ(admin.Value("SELECT count(*) FROM \"점객체\""), "1");
    EXPECT_EQ(admin.Value("SELECT soid FROM framework_info"), "4");
}

TEST_F(MXFWDModifyFeatures, EmptyHistoryAndGeometryLookup)
{
    EXPECT_TRUE(MXFWDApplyEditRecords(m_undo));
    EXPECT_EQ(GetUFID(1, 2), kSource);
    EXPECT_EQ(GetUFID(1, 1), "");
    EXPECT_EQ(GetUFID(1, 4), "");
    EXPECT_FALSE(DeleteRecord("", "도로경계", 2));
    EXPECT_TRUE(DeleteRecord("NONE" + std::string(30, '0'), "도로경계", 2));
}

TEST_F(MXFWDModifyFeatures, AChangedPolygonWithHolesInAPolygonStoreIsNamedNotLost)
{
    // A polygon store keeps outer rings only; the edit cannot be written as it is.
    CAdminConnection admin(m_polygonDb);
    const std::string ufid = "AREA" + std::string(30, '7');
    ASSERT_EQ(admin.Query("INSERT INTO \"면객체\" VALUES (1, $1, '도로경계', "
                          "ST_GeomFromText('POLYGON((0 0,10 0,10 10,0 10,0 0))'))",
                          {ufid}),
              std::vector<std::string>{});
    ASSERT_TRUE(Connect(m_polygonDb));
    auto* holed = new CMXPolygon;
    holed->m_nLayerId = m_nRoad;
    for (const double size : {10.0, 5.0}) {
        auto ring = std::make_unique<CMXVertexList>();
        for (const auto& [x, y] : {std::pair{0.0, 0.0}, {size, 0.0}, {size, size}, {0.0, size}, {0.0, 0.0}})
            ring->AddVertex(CMXVertex(x + (size < 10 ? 2 : 0), y + (size < 10 ? 2 : 0), 0));
        holed->m_ringList.push_back(std::move(ring));
    }
    holed->m_strUFID = ufid;
    m_data.AddEntity(holed);
    CMXCursorList old, made;
    made.AddTail(holed);
    m_undo.AddModifyRecord(&old, &made, 88);

    EXPECT_FALSE(MXFWDApplyEditRecords(m_undo));
    ASSERT_EQ(m_prompts.Shown().size(), 1u);
    EXPECT_NE(m_prompts.Shown()[0].text.find(ufid), std::string::npos);
    EXPECT_EQ(admin.Value("SELECT ST_AsText(boundary) FROM \"면객체\""), "POLYGON((0 0,10 0,10 10,0 10,0 0))");
}

// Two operators at one feature: this program (the client under test) and another
// session (the administrator's connection) that acts between this program's reading and
// its sending of an edit.
enum class Other
{
    Nothing,
    MovesIt,
    DeletesIt,
    RenamesIt,    // changes its attribute row only
    MovesAnother, // changes a different feature
};
enum class Edit
{
    Move,
    Delete
};

struct TwoSessionsCase
{
    Other other;
    Edit edit;
    bool bExtracted;
    // Empty: the edit is written; else the reason named with the feature.
    const char* refusal;
};

class TwoSessions : public MXFWDModifyFeatures, public ::testing::WithParamInterface<TwoSessionsCase>
{
protected:
    // The feature as this program has it: read from the database, or only known from
    // the map (a map file saved earlier).
    CMXEntity* Feature(bool bExtracted)
    {
        if (!bExtracted)
            return Line(m_nRoad, kSource, 0);
        CMXSpatialDB db;
        EXPECT_TRUE(db.SelectLinesByUFID(&m_data, kSource));
        const std::vector<CMXEntity*> found = InMap(kSource);
        return found.empty() ? nullptr : found.front();
    }
    void OtherSession(Other action)
    {
        CAdminConnection other(m_hpolygonDb);
        const std::vector<std::string> source{kSource};
        std::vector<std::string> done;
        switch (action) {
        case Other::Nothing:
            return;
        case Other::MovesIt:
            done = other.Query("UPDATE \"선객체\" SET path = 'LINESTRING(100 100,200 200)' WHERE ufid = $1", source);
            break;
        case Other::DeletesIt:
            done = other.Query("WITH g AS (DELETE FROM \"선객체\" WHERE ufid = $1) DELETE FROM \"도로경계\" "
                               "WHERE ufid = $1",
                               source);
            break;
        case Other::RenamesIt:
            done = other.Query("UPDATE \"도로경계\" SET name = 'renamed' WHERE ufid = $1", source);
            break;
        case Other::MovesAnother:
            done = other.Query("UPDATE \"선객체\" SET path = 'LINESTRING(1 1,2 2)' WHERE ufid = $1", {kGone});
            break;
        }
        ASSERT_EQ(done, std::vector<std::string>{});
    }
};

std::string TwoSessionsName(const ::testing::TestParamInfo<TwoSessionsCase>& info)
{
    const char* others[] = {"OtherDoesNothing", "OtherMovesIt", "OtherDeletesIt", "OtherRenamesIt",
                            "OtherMovesAnother"};
    return std::string(others[static_cast<int>(info.param.other)]) +
           (info.param.edit == Edit::Move ? "_ThisMoves" : "_ThisDeletes") +
           (info.param.bExtracted ? "_Read" : "_FromMap");
}

TEST_P(TwoSessions, NoEditIsLostWithoutTheOperatorBeingTold)
{
    const TwoSessionsCase& c = GetParam();
    CMXEntity* feature = Feature(c.bExtracted);
    ASSERT_NE(feature, nullptr);
    OtherSession(c.other);
    CAdminConnection admin(m_hpolygonDb);
    const std::string pathBefore = admin.Value("SELECT ST_AsText(path) FROM \"선객체\" WHERE ufid = $1", {kSource});
    if (c.edit == Edit::Move)
        Grouped({Unlink(feature)}, {Line(m_nRoad, kSource, 50)}, 51);
    else
        Deleted({Unlink(feature)});

    const bool bApplied = MXFWDApplyEditRecords(m_undo);
    // Sending holds no transaction open afterwards, either way.
    EXPECT_EQ(admin.Value("SELECT state FROM pg_stat_activity WHERE datname = $1 AND application_name = 'Kartovia 2.2'",
                          {m_hpolygonDb}),
              "idle");
    const std::string path = admin.Value("SELECT ST_AsText(path) FROM \"선객체\" WHERE ufid = $1", {kSource});
    if (std::string(c.refusal).empty()) {
        EXPECT_TRUE(bApplied);
        EXPECT_FALSE(m_undo.CanUndo());
        EXPECT_TRUE(m_prompts.Shown().empty());
        EXPECT_EQ(path, c.edit == Edit::Move ? "LINESTRING(50 0,55 5)" : "(no row)");
        // What the entities of the cleared history saw goes with them: only the moved
        // feature on the map keeps the version it was written with.
        EXPECT_EQ(CMXFrameworkSession::Instance().KeptRowVersions(), c.edit == Edit::Move ? 1u : 0u);
        if (c.other == Other::RenamesIt) {
            EXPECT_EQ(admin.Value("SELECT name FROM \"도로경계\" WHERE ufid = $1", {kSource}), "renamed");
        }
        return;
    }
    // Nothing of this run was written, the history stays, the feature is named.
    EXPECT_FALSE(bApplied);
    EXPECT_TRUE(m_undo.CanUndo());
    EXPECT_EQ(path, pathBefore);
    ASSERT_EQ(m_prompts.Shown().size(), 1u);
    EXPECT_NE(m_prompts.Shown()[0].text.find(kSource + ": " + c.refusal), std::string::npos)
        << m_prompts.Shown()[0].text;

    // Reading the area again, as often as the operator likes, never lets the stale edit
    // through: the version belongs to the entity the edit was made on.
    for (int i = 0; i < 2; ++i) {
        CMXSpatialDB db;
        ASSERT_TRUE(db.SelectLinesByUFID(&m_data, kSource));
        m_prompts.Clear();
        EXPECT_FALSE(MXFWDApplyEditRecords(m_undo));
        EXPECT_TRUE(m_undo.CanUndo());
        EXPECT_EQ(admin.Value("SELECT ST_AsText(path) FROM \"선객체\" WHERE ufid = $1", {kSource}), pathBefore);
        EXPECT_EQ(m_prompts.Shown().size(), 1u);
    }
    if (c.other != Other::MovesIt)
        return;
    // The way out the message names: undo, take the feature as it is now, edit again.
    m_undo.Undo();
    CMXEntity* fresh = nullptr;
    for (const CMXSystemLayer* layer : m_data.FindUserLayerByName("교통")->m_mxSystemLayerList)
        for (CMXEntity* entity : layer->m_mxEntityList)
            if (entity->m_strUFID == kSource && entity->m_mxMBR.m_vtMin.x == 100)
                fresh = entity;
    ASSERT_NE(fresh, nullptr);
    Grouped({Unlink(fresh)}, {Line(m_nRoad, kSource, 50)}, 51);
    m_prompts.Clear();
    // The stale record was undone, so only the fresh edit is in the history.
    EXPECT_TRUE(MXFWDApplyEditRecords(m_undo)) << (m_prompts.Shown().empty() ? "" : m_prompts.Shown()[0].text);
    EXPECT_EQ(admin.Value("SELECT ST_AsText(path) FROM \"선객체\" WHERE ufid = $1", {kSource}),
              "LINESTRING(50 0,55 5)");
}

INSTANTIATE_TEST_SUITE_P(
    OtherSessionThenThisEdit, TwoSessions,
    ::testing::Values(TwoSessionsCase{Other::Nothing, Edit::Move, true, ""},
                      TwoSessionsCase{Other::MovesIt, Edit::Move, true, "다른 사용자가 바꾸었습니다"},
                      TwoSessionsCase{Other::DeletesIt, Edit::Move, true, "다른 사용자가 지웠습니다"},
                      TwoSessionsCase{Other::MovesIt, Edit::Delete, true, "다른 사용자가 바꾸었습니다"},
                      TwoSessionsCase{Other::DeletesIt, Edit::Delete, true, "다른 사용자가 지웠습니다"},
                      TwoSessionsCase{Other::RenamesIt, Edit::Move, true, ""},
                      TwoSessionsCase{Other::MovesAnother, Edit::Delete, true, ""},
                      // The feature known from the map only: its geometry is the test.
                      TwoSessionsCase{Other::Nothing, Edit::Move, false, ""},
                      TwoSessionsCase{Other::MovesIt, Edit::Move, false, "다른 사용자가 바꾸었습니다"},
                      TwoSessionsCase{Other::DeletesIt, Edit::Delete, false, "다른 사용자가 지웠습니다"},
                      TwoSessionsCase{Other::Nothing, Edit::Delete, false, ""}),
    TwoSessionsName);

// 2,500 lines of 도로경계 (UFIDs "BULK" and digits, UGIDs 11..2510) with attribute rows,
// read into the map; the counter stands at 3000. One send copies the source feature
// 2,100 times (attribute row and all) and deletes every bulk line: more rows than one
// statement of a batch takes.
class BulkSend : public MXFWDModifyFeatures
{
protected:
    static constexpr int kLines = 2500;
    static constexpr int kCopies = 2100;

    void SetUp() override
    {
        MXFWDModifyFeatures::SetUp();
        CAdminConnection admin(m_hpolygonDb);
        for (const char* statement :
             {"INSERT INTO \"선객체\" SELECT 10 + n, 'BULK' || lpad(n::text, 30, '0'), '도로경계', "
              "ST_MakeLine(ST_MakePoint(n, 0), ST_MakePoint(n, 1)) FROM generate_series(1, 2500) n",
              "INSERT INTO \"도로경계\" (setof_ugid, ufid, name) SELECT 10 + n, 'BULK' || lpad(n::text, 30, '0'), "
              "'bulk' FROM generate_series(1, 2500) n",
              "UPDATE framework_info SET soid = 3000"})
            ASSERT_EQ(admin.Query(statement), std::vector<std::string>{});
        CMXSpatialDB db;
        ASSERT_TRUE(db.SelectLinesByUFID(&m_data, "BULK"));
        const std::vector<CMXEntity*> bulk = InMap("BULK");
        ASSERT_EQ(bulk.size(), static_cast<std::size_t>(kLines));

        CMXCursorList made, sources;
        for (int i = 0; i < kCopies; ++i) {
            m_copies.push_back(Line(m_nRoad, "", 100 + i));
            made.AddTail(m_copies.back());
            sources.AddTail(Line(m_nRoad, kSource, 0));
        }
        m_undo.AddRecord(MX_UNDO_ADDED, &made, 0x1030, &sources);
        CMXCursorList removed;
        for (CMXEntity* entity : bulk)
            removed.AddTail(Unlink(entity));
        m_undo.AddRecord(MX_UNDO_DELETED, &removed, 54);
    }

    std::string Count(const std::string& query) { return CAdminConnection(m_hpolygonDb).Value(query, {kSource}); }
    void ExpectEverythingSent();

    std::vector<CMXEntity*> m_copies;
};

constexpr char kCopiedRows[] = "SELECT count(*) FROM \"선객체\" g JOIN \"도로경계\" a ON a.ufid = g.ufid AND "
                               "a.setof_ugid = g.ugid WHERE a.name = 'O''Brien' AND g.ufid <> $1 AND "
                               "left(g.ufid, 18) = left($1, 18)";
constexpr char kBulkRows[] = "SELECT (SELECT count(*) FROM \"선객체\" WHERE ufid LIKE 'BULK%' AND $1 <> '') || ' ' || "
                             "(SELECT count(*) FROM \"도로경계\" WHERE ufid LIKE 'BULK%')";

TEST_F(BulkSend, ThousandsOfCopiesAndDeletesGoInOneSend)
{
    ExpectEverythingSent();
}

// A login that may make no temporary table: the new UFIDs are checked another way.
std::size_t ServerLogSize()
{
    return static_cast<std::size_t>(
        std::filesystem::file_size(std::string(KARTOVIA_FRAMEWORK_SERVER_DIR) + "/server.log"));
}

std::string ServerLogFrom(std::size_t nOffset)
{
    std::ifstream in(std::string(KARTOVIA_FRAMEWORK_SERVER_DIR) + "/server.log", std::ios::binary);
    in.seekg(static_cast<std::streamoff>(nOffset));
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(BulkSend, ThousandsOfCopiesGoInOneSendForALoginWithoutTemporaryTables)
{
    ASSERT_EQ(CAdminConnection(m_hpolygonDb).Query("REVOKE TEMPORARY ON DATABASE \"" + m_hpolygonDb + "\" FROM PUBLIC"),
              std::vector<std::string>{});
    // The privilege is asked, never tried: the server's log gains no refusal.
    const std::size_t nLogBefore = ServerLogSize();
    ExpectEverythingSent();
    EXPECT_EQ(ServerLogFrom(nLogBefore).find("permission denied to create temporary tables"), std::string::npos);
}

void BulkSend::ExpectEverythingSent()
{
    ASSERT_TRUE(MXFWDApplyEditRecords(m_undo)) << (m_prompts.Shown().empty() ? "" : m_prompts.Shown()[0].text);
    EXPECT_EQ(Count(kBulkRows), "0 0");
    // Every copy has its geometry row and its copied attribute row under one UGID.
    EXPECT_EQ(Count(kCopiedRows), std::to_string(kCopies));
    EXPECT_EQ(Count("SELECT soid || left($1, 0) FROM framework_info"), std::to_string(3000 + kCopies));
    for (const CMXEntity* copy : m_copies)
        ASSERT_EQ(MXFWDUfidLength(copy->m_strUFID), MX_UFID_LENGTH);
    EXPECT_EQ(CMXFrameworkSession::Instance().KeptRowVersions(), static_cast<std::size_t>(kCopies));
}

TEST_F(BulkSend, OneFeatureAnotherUserMovedStopsTheWholeSendAndIsNamed)
{
    const std::string moved = "BULK" + std::string(26, '0') + "1234";
    CAdminConnection other(m_hpolygonDb);
    ASSERT_EQ(other.Query("UPDATE \"선객체\" SET path = 'LINESTRING(9 9,8 8)' WHERE ufid = $1", {moved}),
              std::vector<std::string>{});

    EXPECT_FALSE(MXFWDApplyEditRecords(m_undo));
    EXPECT_TRUE(m_undo.CanUndo());
    ASSERT_EQ(m_prompts.Shown().size(), 1u);
    EXPECT_NE(m_prompts.Shown()[0].text.find(moved + ": 다른 사용자가 바꾸었습니다"), std::string::npos)
        << m_prompts.Shown()[0].text;
    // Only that one is named, and nothing of the send stays.
    EXPECT_EQ(m_prompts.Shown()[0].text.find("외 "), std::string::npos) << m_prompts.Shown()[0].text;
    EXPECT_EQ(Count(kBulkRows), "2500 2500");
    EXPECT_EQ(Count(kCopiedRows), "0");
    EXPECT_EQ(Count("SELECT soid || left($1, 0) FROM framework_info"), "3000");
    EXPECT_EQ(m_copies.front()->m_strUFID, "");
}

TEST_F(MXFWDModifyFeatures, ASendTheServerHoldsUpIsCancelledWholeAndKeepsTheHistory)
{
    // Long enough that only Cancel ends the wait.
    MXProfile::WriteProfileInt("Framework", "LockTimeout", 120);
    struct Restore
    {
        ~Restore() { MXProfile::RemoveProfileValue("Framework", "LockTimeout"); }
    } restore;
    class CCancelling : public CMXNoProgress
    {
    public:
        bool CheckCancelButton() override { return ++m_nAsked > 5; }
        int m_nAsked = 0;
    };
    CAdminConnection admin(m_hpolygonDb);
    CMXEntity* point = Point(m_nRoad, 3, 4);
    Added({point}, 15);
    for (const bool bStopBackend : {false, true}) {
        SCOPED_TRACE(bStopBackend ? "a backend stopped mid-send" : "the counter held by another operator");
        ASSERT_TRUE(Connect(m_hpolygonDb));
        const std::string pid =
            CAdminConnection("postgres")
                .Value("SELECT pid FROM pg_stat_activity WHERE datname = $1 AND application_name = 'Kartovia 2.2'",
                       {m_hpolygonDb});
        CAdminConnection other(m_hpolygonDb);
        if (bStopBackend) {
            ASSERT_EQ(::kill(std::stoi(pid), SIGSTOP), 0);
        } else {
            other.Query("BEGIN");
            other.Query("SELECT soid FROM framework_info FOR UPDATE");
        }
        m_prompts.Clear();
        CCancelling progress;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(MXFWDApplyEditRecords(m_undo, {}, &progress));
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 10.0);
        if (bStopBackend)
            ::kill(std::stoi(pid), SIGCONT);
        else
            other.Query("ROLLBACK");
        EXPECT_GT(progress.m_nAsked, 5);
        EXPECT_TRUE(m_undo.CanUndo());
        EXPECT_EQ(point->m_strUFID, "");
        ASSERT_EQ(m_prompts.Shown().size(), 1u);
        EXPECT_NE(m_prompts.Shown()[0].text.find("취소"), std::string::npos) << m_prompts.Shown()[0].text;
        EXPECT_EQ(admin.Value("SELECT count(*) FROM \"점객체\""), "0");
        EXPECT_EQ(admin.Value("SELECT soid FROM framework_info"), "2");
    }
    // Once the server answers again, the same history goes through.
    ASSERT_TRUE(Connect(m_hpolygonDb));
    m_prompts.Clear();
    EXPECT_TRUE(MXFWDApplyEditRecords(m_undo));
    EXPECT_EQ(admin.Value("SELECT count(*) FROM \"점객체\""), "1");
}

TEST_F(MXFWDModifyFeatures, ClosingTheMapForgetsWhatItsEntitiesSawOfTheRows)
{
    CMXSpatialDB db;
    ASSERT_TRUE(db.SelectLinesByUFID(&m_data, kSource.substr(0, 10)));
    const std::vector<CMXEntity*> found = InMap(kSource);
    ASSERT_EQ(found.size(), 1u);
    CMXEntity* read = found.front();
    // An edit record keeps the entity as it was read; the map keeps its moved copy.
    Grouped({Unlink(read)}, {Line(m_nRoad, kSource, 50)}, 51);
    EXPECT_EQ(CMXFrameworkSession::Instance().KeptRowVersions(), 1u);
    CMXMapFileSet maps;
    maps.m_dataSets.push_back(&m_data);
    MXFWDForgetRowVersions(maps, m_undo);
    maps.m_dataSets.clear();
    EXPECT_EQ(CMXFrameworkSession::Instance().KeptRowVersions(), 0u);
}

TEST_F(MXFWDModifyFeatures, OneFeaturePerRecordCostsNoMoreStatementsThanOneRecordOfMany)
{
    // Drawing tools record one feature per record: the statements a send takes do not
    // grow with the features, whichever way they were recorded.
    enum class Edit
    {
        Create,
        Move,
        Delete
    };
    CAdminConnection admin(m_hpolygonDb);
    int nPrefix = 0;
    const auto send = [&](Edit edit, int nFeatures, bool bOnePerRecord) -> std::size_t {
        // Connected anew, so that every send looks its classes up alike.
        EXPECT_TRUE(Connect(m_hpolygonDb));
        // Features to move or delete are in the database and read from it.
        std::vector<CMXEntity*> read;
        if (edit != Edit::Create) {
            const std::string prefix = "P" + std::to_string(++nPrefix) + "X";
            EXPECT_EQ(
                admin.Query("INSERT INTO \"점객체\" SELECT 100000 * $2::int + n, $1 || lpad(n::text, 34 - "
                            "length($1), '0'), '도로경계', ST_MakePoint(n, $2::int) FROM generate_series(1, $3::int) n",
                            {prefix, std::to_string(nPrefix), std::to_string(nFeatures)}),
                std::vector<std::string>{});
            EXPECT_TRUE(CMXSpatialDB().SelectPointsByUFID(&m_data, prefix));
            read = InMap(prefix);
            EXPECT_EQ(read.size(), static_cast<std::size_t>(nFeatures));
        }
        CMXCursorList before, after;
        const auto record = [&] {
            if (edit == Edit::Create)
                m_undo.AddRecord(MX_UNDO_ADDED, &after, 15);
            else if (edit == Edit::Move)
                m_undo.AddModifyRecord(&before, &after, 51);
            else
                m_undo.AddRecord(MX_UNDO_DELETED, &before, 54);
            before.RemoveAll();
            after.RemoveAll();
        };
        for (int i = 0; i < nFeatures; ++i) {
            if (edit == Edit::Create) {
                after.AddTail(Point(m_nRoad, i, -nFeatures));
            } else {
                before.AddTail(Unlink(read[static_cast<std::size_t>(i)]));
                if (edit == Edit::Move) {
                    CMXEntity* moved = Point(m_nRoad, i + 0.5, 0.5);
                    moved->m_strUFID = read[static_cast<std::size_t>(i)]->m_strUFID;
                    after.AddTail(moved);
                }
            }
            if (bOnePerRecord)
                record();
        }
        if (!bOnePerRecord)
            record();
        const std::size_t nBefore = CMXFrameworkSession::Instance().RoundTrips();
        EXPECT_TRUE(MXFWDApplyEditRecords(m_undo)) << (m_prompts.Shown().empty() ? "" : m_prompts.Shown()[0].text);
        return CMXFrameworkSession::Instance().RoundTrips() - nBefore;
    };
    for (const Edit edit : {Edit::Create, Edit::Move, Edit::Delete}) {
        SCOPED_TRACE(static_cast<int>(edit));
        const std::size_t nFew = send(edit, 20, true);
        const std::size_t nMany = send(edit, 600, true);
        const std::size_t nOneRecord = send(edit, 600, false);
        EXPECT_EQ(nMany, nFew);
        EXPECT_EQ(nMany, nOneRecord);
        EXPECT_LE(nMany, 10u);
    }
    // Every edit arrived: 1,220 new points, the moved ones where they were moved to, the
    // deleted ones gone.
    EXPECT_EQ(admin.Value("SELECT count(*) FROM \"점객체\" WHERE ufid LIKE '000000000000000000%'"), "1220");
    EXPECT_EQ(admin.Value("SELECT count(*) FROM \"점객체\" WHERE ST_X(location) - floor(ST_X(location)) = 0.5"),
              "1220");
    EXPECT_EQ(admin.Value("SELECT count(*) FROM \"점객체\""), "2440");
}

TEST_F(MXFWDModifyFeatures, AClassAndALayerThatDifferInCaseNeverMeetAndNoAttributeRowOutlivesItsGeometry)
{
    CAdminConnection admin(m_hpolygonDb);
    const std::string upper = "UPPER" + std::string(29, '1');
    const std::string lower = "LOWER" + std::string(29, '2');
    const std::string mapOnly = "MAPON" + std::string(29, '3');
    for (const std::string& statement :
         {std::string("CREATE TABLE \"aXb\" (name text) INHERITS (\"교통\")"),
          std::string("CREATE TABLE \"axb\" (name text) INHERITS (\"교통\")"),
          std::string("GRANT ALL ON \"aXb\", \"axb\" TO ") + kClientUser,
          "INSERT INTO \"면객체\" VALUES (101, '" + upper +
              "', 'aXb', 'POLYGON((1000 1000,1010 1000,1010 1010,1000 "
              "1000))'), (102, '" +
              lower + "', 'axb', 'POLYGON((1020 1000,1030 1000,1030 1010,1020 1000))'), (103, '" + mapOnly +
              "', 'aXb', 'POLYGON((0 0,1 0,1 1,0 0))')",
          "INSERT INTO \"aXb\" (setof_ugid, ufid, name) VALUES (101, '" + upper + "', 'u'), (103, '" + mapOnly +
              "', 'm')",
          "INSERT INTO \"axb\" (setof_ugid, ufid, name) VALUES (102, '" + lower + "', 'l')"})
        ASSERT_EQ(admin.Query(statement), std::vector<std::string>{}) << statement;
    // The map has a layer axb already.
    const short nLower = AddLayer(m_data, *m_data.FindUserLayerByName("교통"), "axb")->m_nLayerId;
    ASSERT_TRUE(Connect(m_hpolygonDb));
    CMXMBR rect;
    rect.SetFromVertices(CMXVertex(990, 990, 0), CMXVertex(1040, 1020, 0));
    ASSERT_TRUE(CMXSpatialDB().SelectAreasInRectangle(&m_data, rect));
    CMXEntity* upperArea = nullptr;
    for (const CMXUserLayer* group : m_data.m_mxUserLayerList)
        for (const CMXSystemLayer* layer : group->m_mxSystemLayerList)
            for (CMXEntity* entity : layer->m_mxEntityList) {
                if (entity->m_strUFID == upper)
                    upperArea = entity;
                if (entity->m_strUFID == lower) {
                    EXPECT_EQ(layer->m_nLayerId, nLower);
                }
            }
    ASSERT_NE(upperArea, nullptr);
    EXPECT_EQ(upperArea->m_pSystemLayer->m_pszName, "aXb");
    EXPECT_EQ(upperArea->m_pSystemLayer->m_pUserLayer->m_pszName, "aXb");

    // The aXb feature deleted, and a feature of class aXb that the map knows on its
    // layer axb only (not read from the database): each goes whole, the axb one stays.
    auto* known = new CMXPolygon;
    auto ring = std::make_unique<CMXVertexList>();
    for (const auto& [x, y] : {std::pair{0.0, 0.0}, {1.0, 0.0}, {1.0, 1.0}, {0.0, 0.0}})
        ring->AddVertex(CMXVertex(x, y, 0));
    known->m_ringList.push_back(std::move(ring));
    known->m_nLayerId = nLower;
    known->m_strUFID = mapOnly;
    m_data.AddEntity(known);
    Deleted({Unlink(upperArea), Unlink(known)});
    ASSERT_TRUE(MXFWDApplyEditRecords(m_undo)) << (m_prompts.Shown().empty() ? "" : m_prompts.Shown()[0].text);
    EXPECT_EQ(admin.Value("SELECT string_agg(ufid, ',' ORDER BY ufid) FROM \"면객체\" WHERE ugid > 100"), lower);
    EXPECT_EQ(admin.Value("SELECT string_agg(ufid, ',' ORDER BY ufid) FROM framework_object WHERE ufid LIKE "
                          "'UPPER%' OR ufid LIKE 'LOWER%' OR ufid LIKE 'MAPON%'"),
              lower);
}

TEST_F(MXFWDModifyFeatures, ALockAnotherOperatorHoldsIsNamedWithTheFeatureAndTheOperator)
{
    MXProfile::WriteProfileInt("Framework", "LockTimeout", 1);
    ASSERT_TRUE(Connect(m_hpolygonDb));
    MXProfile::RemoveProfileValue("Framework", "LockTimeout");
    ASSERT_TRUE(CMXSpatialDB().SelectLinesByUFID(&m_data, kSource));
    const std::vector<CMXEntity*> found = InMap(kSource);
    ASSERT_EQ(found.size(), 1u);
    CMXEntity* read = found.front();
    Grouped({Unlink(read)}, {Line(m_nRoad, kSource, 50)}, 51);
    // Another operator has the row in an open transaction of theirs: locked as psql would,
    // or changed in a savepoint as another Kartovia client does (the row then names a
    // subtransaction).
    const struct
    {
        const char* what;
        std::vector<std::string> statements;
    } holders[] = {
        {"a row locked in the holder's transaction", {"SELECT 1 FROM \"선객체\" WHERE ufid = $1 FOR UPDATE"}},
        {"a row changed in a savepoint of the holder",
         {"SAVEPOINT kartovia_step", "UPDATE \"선객체\" SET class_name = class_name WHERE ufid = $1",
          "RELEASE SAVEPOINT kartovia_step"}},
    };
    // A database copied from the same template has its tables under the same oids: a
    // session writing there, in a transaction begun before the holder's, holds no lock here.
    CAdminConnection admin("postgres");
    const std::string twin = NewDatabase(admin, "framework_hpolygon");
    const std::string tableOid = "SELECT '\"선객체\"'::regclass::oid";
    ASSERT_EQ(CAdminConnection(twin).Value(tableOid), CAdminConnection(m_hpolygonDb).Value(tableOid));
    for (const auto& h : holders) {
        SCOPED_TRACE(h.what);
        CAdminConnection elsewhere(twin);
        elsewhere.Query("BEGIN");
        ASSERT_EQ(elsewhere.Query("INSERT INTO \"선객체\" VALUES (98, 'ELSEWHERE', '도로경계', "
                                  "ST_GeomFromText('LINESTRING(90 0, 95 5)'))"),
                  std::vector<std::string>{});
        CAdminConnection other(m_hpolygonDb);
        other.Query("SET application_name = 'Kartovia 2.2 (other)'");
        other.Query("BEGIN");
        for (const std::string& statement : h.statements) {
            const auto rows =
                other.Query(statement, statement.find("$1") != std::string::npos ? std::vector<std::string>{kSource}
                                                                                 : std::vector<std::string>{});
            ASSERT_TRUE(rows.empty() || rows.front() == "1") << statement << ": " << rows.front();
        }
        // Beside the holder, another session writes the table in a transaction begun later.
        CAdminConnection bystander(m_hpolygonDb);
        bystander.Query("BEGIN");
        ASSERT_EQ(bystander.Query("INSERT INTO \"선객체\" VALUES (99, 'BYSTANDER', '도로경계', "
                                  "ST_GeomFromText('LINESTRING(90 0, 95 5)'))"),
                  std::vector<std::string>{});
        m_prompts.Clear();
        EXPECT_FALSE(MXFWDApplyEditRecords(m_undo));
        ASSERT_EQ(m_prompts.Shown().size(), 1u);
        const std::string& said = m_prompts.Shown()[0].text;
        EXPECT_NE(said.find("선객체 " + kSource), std::string::npos) << said;
        EXPECT_NE(said.find(std::string("다른 사용자(") + kAdminUser + ", Kartovia 2.2 (other)"), std::string::npos)
            << said;
        EXPECT_NE(said.find("lock timeout"), std::string::npos) << said;
        other.Query("ROLLBACK");
        bystander.Query("ROLLBACK");
    }
    // Once they are done, the same history goes through.
    m_prompts.Clear();
    EXPECT_TRUE(MXFWDApplyEditRecords(m_undo)) << (m_prompts.Shown().empty() ? "" : m_prompts.Shown()[0].text);
    EXPECT_EQ(CAdminConnection(m_hpolygonDb).Value("SELECT ST_AsText(path) FROM \"선객체\" WHERE ufid = $1", {kSource}),
              "LINESTRING(50 0,55 5)");
}

TEST_F(MXFWDModifyFeatures, ACopyOfAFeatureDrawnJustBeforeGoesInTheSameSend)
{
    // The drawn point waits to go with others; its copy needs its UFID first.
    CMXEntity* drawn = Point(m_nRoad, 3, 4);
    Added({drawn}, 15);
    CMXEntity* copy = Point(m_nRoad, 13, 4);
    Added({copy}, 0x1030, {drawn});
    EXPECT_TRUE(MXFWDApplyEditRecords(m_undo)) << (m_prompts.Shown().empty() ? "" : m_prompts.Shown()[0].text);
    EXPECT_EQ(copy->m_strUFID.substr(0, 18), drawn->m_strUFID.substr(0, 18));
    EXPECT_EQ(CAdminConnection(m_hpolygonDb).Value("SELECT count(*) FROM \"점객체\""), "2");
}

TEST_F(MXFWDModifyFeatures, ANewFeatureIsStoredWholeAndMovedByItsVersionWithOrWithoutRowSecurity)
{
    // A source whose UFID prefix holds every character the rows' text forms escape (tab,
    // backslash, line ends, quotes, braces, commas), with its attribute row.
    const std::string odd = std::string("T\tB\\C\nD\"E,F{G}H\r 9") + "1234567890123456";
    ASSERT_EQ(MXFWDUfidLength(odd), MX_UFID_LENGTH);
    CAdminConnection admin(m_hpolygonDb);
    ASSERT_EQ(admin.Query("INSERT INTO \"선객체\" VALUES (99, $1, '도로경계', 'LINESTRING(0 9,1 9)')", {odd}),
              std::vector<std::string>{});
    ASSERT_EQ(admin.Query("INSERT INTO \"도로경계\" (setof_ugid, ufid, name) VALUES (99, $1, 'odd')", {odd}),
              std::vector<std::string>{});
    // A table under row security takes no COPY: its new rows go another way.
    for (const bool bRowSecurity : {false, true}) {
        SCOPED_TRACE(bRowSecurity);
        if (bRowSecurity) {
            for (const char* statement : {"ALTER TABLE \"선객체\" ENABLE ROW LEVEL SECURITY",
                                          "CREATE POLICY anyone ON \"선객체\" USING (true) WITH CHECK (true)"})
                ASSERT_EQ(admin.Query(statement), std::vector<std::string>{});
        }
        const double dShift = bRowSecurity ? 40 : 20;
        CMXEntity* copy = Line(m_nRoad, "", dShift);
        Added({copy}, 0x1030, {Line(m_nRoad, odd, 0)});
        const std::size_t nKept = CMXFrameworkSession::Instance().KeptRowVersions();
        ASSERT_TRUE(MXFWDApplyEditRecords(m_undo)) << (m_prompts.Shown().empty() ? "" : m_prompts.Shown()[0].text);
        ASSERT_EQ(copy->m_strUFID.substr(0, 18), odd.substr(0, 18));
        EXPECT_EQ(CMXFrameworkSession::Instance().KeptRowVersions(), nKept + 1);
        const std::string stored =
            "SELECT count(*) FROM \"선객체\" g JOIN \"도로경계\" a ON a.ufid = g.ufid AND a.setof_ugid = g.ugid "
            "WHERE g.ufid = $1 AND a.name = 'odd' AND ST_AsText(g.path) = $2";
        const std::string line = "LINESTRING(" + std::to_string(static_cast<int>(dShift)) + " 0," +
                                 std::to_string(static_cast<int>(dShift) + 5) + " 5)";
        EXPECT_EQ(admin.Value(stored, {copy->m_strUFID, line}), "1");
        // The version the new row was written with finds it for the next send's move (a
        // wrong one would name the feature as changed by another user).
        CMXEntity* moved = Line(m_nRoad, copy->m_strUFID, dShift + 1);
        Grouped({Unlink(copy)}, {moved}, 51);
        ASSERT_TRUE(MXFWDApplyEditRecords(m_undo)) << (m_prompts.Shown().empty() ? "" : m_prompts.Shown()[0].text);
        const std::string movedLine = "LINESTRING(" + std::to_string(static_cast<int>(dShift) + 1) + " 0," +
                                      std::to_string(static_cast<int>(dShift) + 6) + " 5)";
        EXPECT_EQ(admin.Value(stored, {moved->m_strUFID, movedLine}), "1");
        EXPECT_TRUE(m_prompts.Shown().empty());
        EXPECT_EQ(CMXSpatialDB::LastError(), "");
    }
}

TEST_F(MXFWDModifyFeatures, DeletingAPointLeavesALineOfAnotherClassWithTheSameUfidAndItsRow)
{
    // kSource is the UFID of the road line (도로경계) and, here, of a point of class 기준점.
    CAdminConnection admin(m_hpolygonDb);
    const short nSurvey = AddLayer(m_data, *AddGroup(m_data, "측량"), "기준점")->m_nLayerId;
    const struct
    {
        const char* what;
        bool bRead;   // read from the database (else known from the map only)
        bool bOnRoad; // the map's point lies on the road layer (the line's class)
    } cases[] = {
        {"a point read from the database", true, false},
        {"a point the map knows on its own class's layer", false, false},
        {"a point the map knows on the line's class's layer", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string& statement :
             {std::string("DELETE FROM \"점객체\""), std::string("DELETE FROM \"기준점\""),
              "INSERT INTO \"점객체\" VALUES (11, '" + kSource + "', '기준점', ST_GeomFromText('POINT(3 4)'))",
              "INSERT INTO \"기준점\" (setof_ugid, ufid, name) VALUES (11, '" + kSource + "', 'mark')"})
            ASSERT_EQ(admin.Query(statement), std::vector<std::string>{}) << statement;
        CMXEntity* point = nullptr;
        if (c.bRead) {
            ASSERT_TRUE(CMXSpatialDB().SelectPointsByUFID(&m_data, kSource));
            for (const CMXUserLayer* group : m_data.m_mxUserLayerList)
                for (const CMXSystemLayer* layer : group->m_mxSystemLayerList)
                    for (CMXEntity* entity : layer->m_mxEntityList)
                        if (entity->m_strUFID == kSource && entity->GetType() == MX_ENTITY_POINT)
                            point = entity;
            ASSERT_NE(point, nullptr);
        } else {
            point = Point(c.bOnRoad ? m_nRoad : nSurvey, 3, 4);
            point->m_strUFID = kSource;
        }
        Deleted({Unlink(point)});
        m_prompts.Clear();
        ASSERT_TRUE(MXFWDApplyEditRecords(m_undo)) << (m_prompts.Shown().empty() ? "" : m_prompts.Shown()[0].text);
        EXPECT_EQ(admin.Value("SELECT count(*) FROM \"점객체\""), "0");
        EXPECT_EQ(admin.Value("SELECT count(*) FROM \"기준점\""), "0");
        // The line and its attribute row stay as they were.
        EXPECT_EQ(admin.Value("SELECT ST_AsText(path) FROM \"선객체\" WHERE ufid = $1", {kSource}),
                  "LINESTRING(0 0,5 5)");
        EXPECT_EQ(admin.Value("SELECT name FROM \"도로경계\" WHERE ufid = $1", {kSource}), "O'Brien");
    }
    // Once no geometry carries the UFID, a row of it left in any class goes with the last.
    ASSERT_EQ(admin.Query("INSERT INTO \"기준점\" (setof_ugid, ufid, name) VALUES (11, '" + kSource + "', 'left')"),
              std::vector<std::string>{});
    ASSERT_TRUE(CMXSpatialDB().SelectLinesByUFID(&m_data, kSource));
    const std::vector<CMXEntity*> lines = InMap(kSource);
    ASSERT_EQ(lines.size(), 1u);
    Deleted({Unlink(lines.front())});
    ASSERT_TRUE(MXFWDApplyEditRecords(m_undo)) << (m_prompts.Shown().empty() ? "" : m_prompts.Shown()[0].text);
    EXPECT_EQ(admin.Value("SELECT count(*) FROM framework_object WHERE ufid = $1", {kSource}), "0");
}

TEST_F(MXFWDModifyFeatures, MovesOfMoreRowsThanABatchReachEachRowOnceAndKeepTheirVersions)
{
    // 4,500 points (three statements' worth) are moved twice, the second time by the
    // versions the first send kept; ten other points stay as they were. So first for a
    // login that may make no temporary table, then for one that may.
    constexpr int kMoved = 4500;
    CAdminConnection admin(m_hpolygonDb);
    ASSERT_EQ(admin.Query("INSERT INTO \"점객체\" SELECT 200000 + n, 'UT' || lpad(n::text, 32, '0'), '도로경계', "
                          "ST_MakePoint(n, 0) FROM generate_series(1, 10) n"),
              std::vector<std::string>{});
    const std::string untouched =
        admin.Value("SELECT string_agg(ugid || ufid || ST_AsText(location) || xmin, ',' ORDER BY ugid) FROM "
                    "\"점객체\" WHERE ufid LIKE 'UT%'");
    // The round trips of each login's sends: a temporary table takes all rows at once.
    std::size_t nRoundTrips[2] = {0, 0};
    for (const bool bTemporaryTables : {false, true}) {
        SCOPED_TRACE(bTemporaryTables ? "temporary tables" : "no temporary tables");
        const std::string prefix = bTemporaryTables ? "MW" : "MV";
        const std::string firstUgid = bTemporaryTables ? "300000" : "100000";
        ASSERT_EQ(admin.Query(std::string(bTemporaryTables ? "GRANT" : "REVOKE") + " TEMPORARY ON DATABASE \"" +
                              m_hpolygonDb + (bTemporaryTables ? "\" TO PUBLIC" : "\" FROM PUBLIC")),
                  std::vector<std::string>{});
        // The privilege is asked once a connection.
        ASSERT_TRUE(Connect(m_hpolygonDb));
        ASSERT_EQ(admin.Query("INSERT INTO \"점객체\" SELECT $2::int + n, $1 || lpad(n::text, 32, '0'), '도로경계', "
                              "ST_MakePoint(n, 0) FROM generate_series(1, 4500) n",
                              {prefix, firstUgid}),
                  std::vector<std::string>{});
        ASSERT_TRUE(CMXSpatialDB().SelectPointsByUFID(&m_data, prefix));
        std::vector<CMXEntity*> current = InMap(prefix);
        ASSERT_EQ(current.size(), static_cast<std::size_t>(kMoved));
        for (const double dShift : {0.5, 1.0}) {
            SCOPED_TRACE(dShift);
            CMXCursorList before, after;
            std::vector<CMXEntity*> moved;
            for (CMXEntity* entity : current) {
                const double x = std::floor(static_cast<const CMXPoint*>(entity)->m_vtPoint.x);
                CMXEntity* point = Point(m_nRoad, x + dShift, dShift);
                point->m_strUFID = entity->m_strUFID;
                before.AddTail(Unlink(entity));
                after.AddTail(point);
                moved.push_back(point);
            }
            m_undo.AddModifyRecord(&before, &after, 51);
            const std::size_t nBefore = CMXFrameworkSession::Instance().RoundTrips();
            ASSERT_TRUE(MXFWDApplyEditRecords(m_undo)) << (m_prompts.Shown().empty() ? "" : m_prompts.Shown()[0].text);
            nRoundTrips[bTemporaryTables] += CMXFrameworkSession::Instance().RoundTrips() - nBefore;
            // Every moved row once where it was moved to, under its own UGID and UFID.
            EXPECT_EQ(admin.Value("SELECT count(*) FROM \"점객체\" WHERE ufid LIKE $2 || '%' AND ugid = $3::int + "
                                  "right(ufid, 32)::int AND ST_X(location) = right(ufid, 32)::int + $1::float8 AND "
                                  "ST_Y(location) = $1::float8",
                                  {std::to_string(dShift), prefix, firstUgid}),
                      std::to_string(kMoved));
            EXPECT_EQ(admin.Value("SELECT count(*) FROM \"점객체\" WHERE ufid LIKE $1 || '%'", {prefix}),
                      std::to_string(kMoved));
            EXPECT_EQ(admin.Value("SELECT string_agg(ugid || ufid || ST_AsText(location) || xmin, ',' ORDER BY ugid) "
                                  "FROM \"점객체\" WHERE ufid LIKE 'UT%'"),
                      untouched);
            current = moved;
        }
    }
    EXPECT_LT(nRoundTrips[1], nRoundTrips[0]);
}

TEST_F(MXFWDModifyFeatures, ThousandsOfFeaturesAnotherUserChangedFirstAreNamedInAFewRoundTrips)
{
    // 5,000 points read; another user then moves four in five of them and deletes the fifth.
    // This operator's moves (or deletes) of them all are refused, each feature named, and
    // what became of them is asked in one statement, not one per feature.
    constexpr int kPoints = 5000;
    CAdminConnection admin(m_hpolygonDb);
    ASSERT_EQ(admin.Query("INSERT INTO \"점객체\" SELECT 100000 + n, 'CF' || lpad(n::text, 32, '0'), '도로경계', "
                          "ST_MakePoint(n, 0) FROM generate_series(1, 5000) n"),
              std::vector<std::string>{});
    for (const bool bDelete : {false, true}) {
        SCOPED_TRACE(bDelete ? "deletes" : "moves");
        ASSERT_TRUE(CMXSpatialDB().SelectPointsByUFID(&m_data, "CF"));
        const std::vector<CMXEntity*> read = InMap("CF");
        ASSERT_EQ(read.size(), static_cast<std::size_t>(kPoints));
        CMXCursorList before, after;
        std::vector<CMXEntity*> moved;
        for (CMXEntity* entity : read) {
            if (!bDelete) {
                CMXEntity* point = Point(m_nRoad, static_cast<const CMXPoint*>(entity)->m_vtPoint.x, 3);
                point->m_strUFID = entity->m_strUFID;
                after.AddTail(point);
                moved.push_back(point);
            }
            before.AddTail(Unlink(entity));
        }
        if (bDelete)
            m_undo.AddRecord(MX_UNDO_DELETED, &before, 54);
        else
            m_undo.AddModifyRecord(&before, &after, 51);
        ASSERT_EQ(admin.Query("UPDATE \"점객체\" SET location = ST_MakePoint(ST_X(location), 9) WHERE ufid LIKE 'CF%' "
                              "AND right(ufid, 32)::int % 5 <> 0"),
                  std::vector<std::string>{});
        ASSERT_EQ(admin.Query("DELETE FROM \"점객체\" WHERE ufid LIKE 'CF%' AND right(ufid, 32)::int % 5 = 0"),
                  std::vector<std::string>{});
        const std::string rows = admin.Value("SELECT string_agg(ufid || ST_AsText(location) || xmin, ',' ORDER BY "
                                             "ufid) FROM \"점객체\" WHERE ufid LIKE 'CF%'");
        m_prompts.Clear();
        const std::size_t nBefore = CMXFrameworkSession::Instance().RoundTrips();
        EXPECT_FALSE(MXFWDApplyEditRecords(m_undo));
        const std::size_t nRoundTrips = CMXFrameworkSession::Instance().RoundTrips() - nBefore;
        EXPECT_LE(nRoundTrips, 15u);
        ASSERT_EQ(m_prompts.Shown().size(), 1u);
        const std::string& told = m_prompts.Shown()[0].text;
        const auto named = [](int n) {
            return "CF" + std::string(32 - std::to_string(n).size(), '0') + std::to_string(n);
        };
        EXPECT_NE(told.find(named(1) + ": 다른 사용자가 바꾸었습니다"), std::string::npos) << told;
        EXPECT_NE(told.find(named(5) + ": 다른 사용자가 지웠습니다"), std::string::npos) << told;
        EXPECT_NE(told.find("... 외 " + std::to_string(kPoints - 20) + "개"), std::string::npos) << told;
        // Nothing of the send stays, and the history with it.
        EXPECT_TRUE(m_undo.CanUndo());
        EXPECT_EQ(admin.Value("SELECT string_agg(ufid || ST_AsText(location) || xmin, ',' ORDER BY ufid) FROM "
                              "\"점객체\" WHERE ufid LIKE 'CF%'"),
                  rows);
        m_undo.Clear();
        for (CMXEntity* point : moved)
            delete Unlink(point);
        ASSERT_EQ(admin.Query("DELETE FROM \"점객체\" WHERE ufid LIKE 'CF%'"), std::vector<std::string>{});
        ASSERT_EQ(admin.Query("INSERT INTO \"점객체\" SELECT 100000 + n, 'CF' || lpad(n::text, 32, '0'), '도로경계', "
                              "ST_MakePoint(n, 0) FROM generate_series(1, 5000) n"),
                  std::vector<std::string>{});
    }
}

TEST_F(MXFWDModifyFeatures, AValueTheDatabaseCannotHoldRefusesTheSendBeforeAnythingIsSent)
{
    // 34 bytes whose two bytes in the middle are CP949 ("도" of a map-only source), and a
    // UFID with a NUL in it.
    const std::string cp949 = "ABCD55555555\xB5\xB5" + std::string(20, '5');
    const std::string nul = "ABCD5555555555" + std::string(1, '\0') + std::string(19, '5');
    enum class Edit
    {
        Move,
        Delete,
        Copy
    };
    const struct
    {
        const char* what;
        Edit edit;
        std::string ufid;
        const char* named; // the feature as the message names it
        const char* why;
    } cases[] = {
        {"a move of a feature with a CP949 UFID", Edit::Move, cp949, "도로경계 ABCD55555555\\xB5\\xB5",
         "UTF-8이 아닌 바이트(0xB5 0xB5)"},
        {"a delete of a feature with a NUL in its UFID", Edit::Delete, nul, "도로경계 ABCD5555555555\\0", "NUL 문자"},
        {"a copy of a feature with a CP949 UFID", Edit::Copy, cp949, "도로경계 ABCD55555555\\xB5\\xB5",
         "UTF-8이 아닌 바이트(0xB5 0xB5)"},
        {"a copy of a feature with a NUL in its UFID", Edit::Copy, nul, "도로경계 ABCD5555555555\\0", "NUL 문자"},
    };
    CAdminConnection admin(m_hpolygonDb);
    const std::string rows = "SELECT (SELECT count(*) FROM \"점객체\") || ' ' || (SELECT count(*) FROM \"선객체\") || "
                             "' ' || (SELECT soid FROM framework_info)";
    const std::string before = admin.Value(rows);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new point first: it goes no more than the rest.
        CMXEntity* drawn = Point(m_nRoad, 1, 1);
        Added({drawn}, 15);
        CMXLine* feature = Line(m_nRoad, c.ufid, 20);
        if (c.edit == Edit::Move)
            Grouped({Unlink(feature)}, {Line(m_nRoad, c.ufid, 30)}, 51);
        else if (c.edit == Edit::Delete)
            Deleted({Unlink(feature)});
        else
            Added({Line(m_nRoad, "", 40)}, 0x1030, {feature});
        m_prompts.Clear();
        const std::size_t nBefore = CMXFrameworkSession::Instance().RoundTrips();
        EXPECT_FALSE(MXFWDApplyEditRecords(m_undo));
        EXPECT_EQ(CMXFrameworkSession::Instance().RoundTrips(), nBefore);
        ASSERT_EQ(m_prompts.Shown().size(), 1u);
        const std::string& told = m_prompts.Shown()[0].text;
        EXPECT_NE(told.find(c.named), std::string::npos) << told;
        EXPECT_NE(told.find(c.why), std::string::npos) << told;
        EXPECT_NE(told.find("아무것도 보내지 않았습니다"), std::string::npos) << told;
        EXPECT_TRUE(m_undo.CanUndo());
        EXPECT_EQ(drawn->m_strUFID, "");
        EXPECT_EQ(admin.Value(rows), before);
        m_undo.Clear();
    }
}

TEST_F(MXFWDModifyFeatures, AStatementTimeOutInsideTheCopyNamesTheFeatureInKorean)
{
    // The server's own statement limit (one second) runs out while the COPY of new points
    // waits on the seventh, held by a trigger.
    CAdminConnection admin(m_hpolygonDb);
    for (const char* statement :
         {"CREATE FUNCTION hold_seventh() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN IF ST_X(NEW.location) = 7 "
          "THEN PERFORM pg_sleep(30); END IF; RETURN NEW; END$$",
          "CREATE TRIGGER hold_seventh BEFORE INSERT ON \"점객체\" FOR EACH ROW EXECUTE FUNCTION hold_seventh()"})
        ASSERT_EQ(admin.Query(statement), std::vector<std::string>{}) << statement;
    MXProfile::WriteProfileInt("Framework", "StatementTimeout", 1);
    struct Restore
    {
        ~Restore() { MXProfile::RemoveProfileValue("Framework", "StatementTimeout"); }
    } restore;
    ASSERT_TRUE(Connect(m_hpolygonDb));
    std::vector<CMXEntity*> points;
    for (int x = 0; x < 10; ++x)
        points.push_back(Point(m_nRoad, x, 1));
    for (CMXEntity* point : points)
        Added({point}, 15);
    m_prompts.Clear();
    EXPECT_FALSE(MXFWDApplyEditRecords(m_undo));
    ASSERT_EQ(m_prompts.Shown().size(), 1u);
    const std::string& told = m_prompts.Shown()[0].text;
    // The feature the server was at, by its layer and number, and why in Korean; never the
    // server's COPY line with its data.
    EXPECT_NE(told.find("도로경계 " + std::string(18, '0')), std::string::npos) << told;
    EXPECT_NE(told.find("(객체 " + std::to_string(points[7]->m_nId) + ")"), std::string::npos) << told;
    EXPECT_NE(told.find("서버의 문장 제한 시간(1초"), std::string::npos) << told;
    for (const char* raw : {"CONTEXT", "COPY", "line 8", "POINT("})
        EXPECT_EQ(told.find(raw), std::string::npos) << raw << " in " << told;
    // Nothing stored; the history kept, the new points without the UFIDs they were sent with.
    EXPECT_EQ(admin.Value("SELECT count(*) FROM \"점객체\""), "0");
    EXPECT_EQ(admin.Value("SELECT soid FROM framework_info"), "2");
    EXPECT_TRUE(m_undo.CanUndo());
    for (const CMXEntity* point : points)
        EXPECT_EQ(point->m_strUFID, "");
}

// The UFID of the nth of a run of test points: the prefix and n padded to 34 characters.
std::string Numbered(const std::string& prefix, int n)
{
    const std::string digits = std::to_string(n);
    return prefix + std::string(MX_UFID_LENGTH - prefix.size() - digits.size(), '0') + digits;
}

TEST_F(MXFWDModifyFeatures, AfterAReconnectThousandsOfMovesAndDeletesGoInAFewRoundTrips)
{
    // 5,000 points read, then a reconnect (which forgets every row version): their moves,
    // and then their deletes, are matched by the geometry read, in a few statements
    // whatever their number; three that another user moved meanwhile are named, and
    // asked about once. For a login that may make temporary tables, then one that may not.
    constexpr int kPoints = 5000;
    constexpr std::size_t kFewRoundTrips = 20;
    CAdminConnection admin(m_hpolygonDb);
    const std::vector<std::string> others{Numbered("RC", 7), Numbered("RC", 2500), Numbered("RC", 4999)};
    const auto countAt = [&](const char* y) {
        return admin.Value("SELECT count(*) FROM \"점객체\" WHERE ufid LIKE 'RC%' AND ST_Y(location) = $1::float8 AND "
                           "ST_X(location) = right(ufid, 32)::int + 0.25",
                           {y});
    };
    const auto send = [&](bool bStored) {
        m_prompts.Clear();
        const std::size_t nBefore = CMXFrameworkSession::Instance().RoundTrips();
        EXPECT_EQ(MXFWDApplyEditRecords(m_undo), bStored)
            << (m_prompts.Shown().empty() ? "" : m_prompts.Shown()[0].text);
        return CMXFrameworkSession::Instance().RoundTrips() - nBefore;
    };
    for (const bool bTemporaryTables : {true, false}) {
        SCOPED_TRACE(bTemporaryTables ? "temporary tables" : "no temporary tables");
        ASSERT_EQ(admin.Query(std::string(bTemporaryTables ? "GRANT" : "REVOKE") + " TEMPORARY ON DATABASE \"" +
                              m_hpolygonDb + (bTemporaryTables ? "\" TO PUBLIC" : "\" FROM PUBLIC")),
                  std::vector<std::string>{});
        ASSERT_EQ(admin.Query("INSERT INTO \"점객체\" SELECT 100000 + n, 'RC' || lpad(n::text, 32, '0'), '도로경계', "
                              "ST_MakePoint(n + 0.25, 0) FROM generate_series(1, 5000) n"),
                  std::vector<std::string>{});
        ASSERT_TRUE(CMXSpatialDB().SelectPointsByUFID(&m_data, "RC"));
        const std::vector<CMXEntity*> read = InMap("RC");
        ASSERT_EQ(read.size(), static_cast<std::size_t>(kPoints));
        CMXCursorList before, after;
        std::vector<CMXEntity*> moved;
        for (CMXEntity* entity : read) {
            CMXEntity* point = Point(m_nRoad, static_cast<const CMXPoint*>(entity)->m_vtPoint.x, 3);
            point->m_strUFID = entity->m_strUFID;
            after.AddTail(point);
            moved.push_back(point);
            before.AddTail(Unlink(entity));
        }
        m_undo.AddModifyRecord(&before, &after, 51);

        ASSERT_TRUE(Connect(m_hpolygonDb));
        ASSERT_EQ(admin.Query("UPDATE \"점객체\" SET location = ST_MakePoint(ST_X(location), 9) WHERE ufid = "
                              "ANY($1::text[])",
                              {MXFrameworkTextArray(others)}),
                  std::vector<std::string>{});
        EXPECT_LE(send(false), kFewRoundTrips);
        ASSERT_EQ(m_prompts.Shown().size(), 1u);
        const std::string told = m_prompts.Shown()[0].text;
        for (const std::string& ufid : others)
            EXPECT_NE(told.find(ufid + ": 다른 사용자가 바꾸었습니다"), std::string::npos) << told;
        EXPECT_EQ(told.find("외 "), std::string::npos) << told;
        EXPECT_EQ(countAt("3"), "0");
        EXPECT_TRUE(m_undo.CanUndo());

        // Put back as they were, the three match what was read again: all goes.
        ASSERT_EQ(admin.Query("UPDATE \"점객체\" SET location = ST_MakePoint(ST_X(location), 0) WHERE ufid = "
                              "ANY($1::text[])",
                              {MXFrameworkTextArray(others)}),
                  std::vector<std::string>{});
        ASSERT_TRUE(Connect(m_hpolygonDb));
        EXPECT_LE(send(true), kFewRoundTrips);
        EXPECT_EQ(countAt("3"), std::to_string(kPoints));

        CMXCursorList removed;
        for (CMXEntity* point : moved)
            removed.AddTail(Unlink(point));
        m_undo.AddRecord(MX_UNDO_DELETED, &removed, 54);
        ASSERT_TRUE(Connect(m_hpolygonDb));
        EXPECT_LE(send(true), kFewRoundTrips);
        EXPECT_EQ(admin.Value("SELECT count(*) FROM \"점객체\" WHERE ufid LIKE 'RC%'"), "0");
    }
}

TEST_F(MXFWDModifyFeatures, ASendAfterTheServerEndedTheConnectionSaysSoAndKeepsTheHistory)
{
    // A point drawn and the road moved; then the server ends the session, and the send is
    // the first to find out.
    ASSERT_TRUE(CMXSpatialDB().SelectLinesByUFID(&m_data, kSource));
    const std::vector<CMXEntity*> lines = InMap(kSource);
    ASSERT_EQ(lines.size(), 1u);
    Added({Point(m_nRoad, 1, 1)}, 15);
    Grouped({Unlink(lines.front())}, {Line(m_nRoad, kSource, 50)}, 51);
    CAdminConnection admin(m_hpolygonDb);
    const std::string rows = "SELECT (SELECT count(*) FROM \"점객체\") || ' ' || (SELECT ST_AsText(path) FROM "
                             "\"선객체\" WHERE ufid = $1)";
    ASSERT_EQ(admin.Value(rows, {kSource}), "0 LINESTRING(0 0,5 5)");
    ASSERT_EQ(CAdminConnection("postgres")
                  .Value("SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity "
                         "WHERE datname = $1 AND application_name = 'Kartovia 2.2'",
                         {m_hpolygonDb}),
              "1");
    ::usleep(300000);

    EXPECT_FALSE(MXFWDApplyEditRecords(m_undo));
    ASSERT_EQ(m_prompts.Shown().size(), 1u);
    const std::string& told = m_prompts.Shown()[0].text;
    EXPECT_NE(told.find("연결이 끊어졌습니다"), std::string::npos) << told;
    EXPECT_NE(told.find("편집 내역은 그대로 남아 있습니다"), std::string::npos) << told;
    EXPECT_EQ(told.find("no such class"), std::string::npos) << told;
    EXPECT_TRUE(m_undo.CanUndo());
    EXPECT_EQ(admin.Value(rows, {kSource}), "0 LINESTRING(0 0,5 5)");

    // Connected again, the same history goes whole.
    ASSERT_TRUE(Connect(m_hpolygonDb));
    m_prompts.Clear();
    EXPECT_TRUE(MXFWDApplyEditRecords(m_undo)) << (m_prompts.Shown().empty() ? "" : m_prompts.Shown()[0].text);
    EXPECT_EQ(admin.Value(rows, {kSource}), "1 LINESTRING(50 0,55 5)");
}

TEST_F(MXFWDModifyFeatures, AConstraintRefusingOneOfThousandsOfMovesNamesThatFeature)
{
    // 5,000 points moved, one of them where a CHECK constraint of the database refuses it:
    // the refusal names the feature the server's detail shows, nothing is stored and the
    // history stays. Through the temporary table and through the arrays.
    CAdminConnection admin(m_hpolygonDb);
    ASSERT_EQ(admin.Query("ALTER TABLE \"점객체\" ADD CONSTRAINT below_hundred CHECK (ST_Y(location) < 100)"),
              std::vector<std::string>{});
    ASSERT_EQ(admin.Query("INSERT INTO \"점객체\" SELECT 100000 + n, 'CK' || lpad(n::text, 32, '0'), '도로경계', "
                          "ST_MakePoint(n, 0) FROM generate_series(1, 5000) n"),
              std::vector<std::string>{});
    const std::string refused = Numbered("CK", 3210);
    for (const bool bTemporaryTables : {true, false}) {
        SCOPED_TRACE(bTemporaryTables ? "temporary tables" : "no temporary tables");
        ASSERT_EQ(admin.Query(std::string(bTemporaryTables ? "GRANT" : "REVOKE") + " TEMPORARY ON DATABASE \"" +
                              m_hpolygonDb + (bTemporaryTables ? "\" TO PUBLIC" : "\" FROM PUBLIC")),
                  std::vector<std::string>{});
        ASSERT_TRUE(Connect(m_hpolygonDb));
        ASSERT_TRUE(CMXSpatialDB().SelectPointsByUFID(&m_data, "CK"));
        const std::vector<CMXEntity*> read = InMap("CK");
        ASSERT_EQ(read.size(), 5000u);
        CMXCursorList before, after;
        for (CMXEntity* entity : read) {
            CMXEntity* point = Point(m_nRoad, static_cast<const CMXPoint*>(entity)->m_vtPoint.x,
                                     entity->m_strUFID == refused ? 500 : 3);
            point->m_strUFID = entity->m_strUFID;
            after.AddTail(point);
            before.AddTail(Unlink(entity));
        }
        m_undo.AddModifyRecord(&before, &after, 51);
        m_prompts.Clear();
        EXPECT_FALSE(MXFWDApplyEditRecords(m_undo));
        ASSERT_EQ(m_prompts.Shown().size(), 1u);
        const std::string& told = m_prompts.Shown()[0].text;
        EXPECT_NE(told.find("UFID " + refused + ": 데이터베이스의 제약 조건에 맞지 않아"), std::string::npos) << told;
        EXPECT_NE(told.find("편집 내역은 그대로 남아 있습니다"), std::string::npos) << told;
        EXPECT_EQ(told.find("POINT"), std::string::npos) << told;
        EXPECT_TRUE(m_undo.CanUndo());
        EXPECT_EQ(admin.Value("SELECT count(*) FROM \"점객체\" WHERE ufid LIKE 'CK%' AND ST_Y(location) = 0"), "5000");
        m_undo.Clear();
        for (CMXEntity* entity : InMap("CK"))
            delete Unlink(entity);
    }
}

TEST_F(MXFWDModifyFeatures, AMoveATriggerPassesOverIsToldAsTheDatabasesAndGoesOnceTheTriggerIsGone)
{
    // A BEFORE UPDATE trigger that skips the road's row (returns NULL): nobody changed it,
    // so that is not said; the history stays and the move goes once the trigger is gone.
    // The road read from the database (its version), and known from the map only (its
    // geometry).
    CAdminConnection admin(m_hpolygonDb);
    for (const bool bRead : {true, false}) {
        SCOPED_TRACE(bRead ? "read" : "from the map");
        for (const std::string& statement :
             {std::string("CREATE FUNCTION skip_road() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN IF OLD.ufid = '") +
                  kSource + "' THEN RETURN NULL; END IF; RETURN NEW; END$$",
              std::string("CREATE TRIGGER skip_road BEFORE UPDATE ON \"선객체\" FOR EACH ROW EXECUTE FUNCTION "
                          "skip_road()")})
            ASSERT_EQ(admin.Query(statement), std::vector<std::string>{}) << statement;
        CMXEntity* road = nullptr;
        if (bRead) {
            ASSERT_TRUE(CMXSpatialDB().SelectLinesByUFID(&m_data, kSource));
            ASSERT_EQ(InMap(kSource).size(), 1u);
            road = InMap(kSource).front();
        } else {
            road = Line(m_nRoad, kSource, 0);
        }
        Grouped({Unlink(road)}, {Line(m_nRoad, kSource, 50)}, 51);
        m_prompts.Clear();
        EXPECT_FALSE(MXFWDApplyEditRecords(m_undo));
        ASSERT_EQ(m_prompts.Shown().size(), 1u);
        const std::string& told = m_prompts.Shown()[0].text;
        EXPECT_NE(told.find(kSource + ": 데이터베이스가 이 변경을 건너뛰었습니다"), std::string::npos) << told;
        EXPECT_EQ(told.find("다른 사용자가 먼저"), std::string::npos) << told;
        EXPECT_EQ(told.find("다시 보내도 반영되지 않습니다"), std::string::npos) << told;
        EXPECT_TRUE(m_undo.CanUndo());
        EXPECT_EQ(admin.Value("SELECT ST_AsText(path) FROM \"선객체\" WHERE ufid = $1", {kSource}),
                  "LINESTRING(0 0,5 5)");

        ASSERT_EQ(admin.Query("DROP FUNCTION skip_road() CASCADE"), std::vector<std::string>{});
        m_prompts.Clear();
        EXPECT_TRUE(MXFWDApplyEditRecords(m_undo)) << (m_prompts.Shown().empty() ? "" : m_prompts.Shown()[0].text);
        EXPECT_EQ(admin.Value("SELECT ST_AsText(path) FROM \"선객체\" WHERE ufid = $1", {kSource}),
                  "LINESTRING(50 0,55 5)");
        ASSERT_EQ(admin.Query("UPDATE \"선객체\" SET path = 'LINESTRING(0 0,5 5)' WHERE ufid = $1", {kSource}),
                  std::vector<std::string>{});
        for (CMXEntity* entity : InMap(kSource))
            delete Unlink(entity);
    }
}

} // namespace
