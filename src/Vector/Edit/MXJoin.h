#pragma once
// The join engine: lines that meet end to end become one line, polygons that share
// boundary become one polygon, and (for two map sheets) the pieces of set A that meet
// the pieces of set B at the sheet edge are joined pairwise. Its callers fill the
// lists, run the passes and commit: every commit is one undo step with, under the
// attribute base, the attribute change records of every joined entity.
//
// End points and vertices meet when their plan distance is at most the join tolerance
// (the setting "Join_Tol"; the distance equal to it still meets).
//
// Ownership: the lists borrow the entities of the data set. The joined entities a run
// makes belong to the engine until the commit hands them to the data set; Reset frees
// those that were never committed.
#include "Vector/Data/MXCursorList.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CMXDBEngine;
class CMXEntity;
class CMXLine;
class CMXPolygon;
class CMXSystemLayer;
class CMXUndoManager;
class CMXVectorEngine;
class CMXVertexList;

// What decides whether two entities may be joined.
enum MXJoinBase : int
{
    MX_JOIN_BY_TERRAIN = 0,   // geometry only; the result goes to the target layer
    MX_JOIN_BY_LAYER = 1,     // the same system layer
    MX_JOIN_BY_ATTRIBUTE = 2, // the same attribute values
};

// Operation code of the undo records of a join that keeps its sources.
constexpr short MX_OPERATION_JOIN_KEEPING_SOURCES = 91;

// The framework database's attribute values of a feature, for the attribute base.
class IMXFrameworkAttributeReader
{
public:
    virtual ~IMXFrameworkAttributeReader() = default;
    // Whether a framework database is connected to read from.
    virtual bool IsConnected() = 0;
    // Appends the feature's values; the count appended (0 or less: none).
    virtual int ReadFeatureAttributes(const CMXEntity& entity, std::vector<std::string>& values) = 0;
};
// The framework client installs its reader where the program starts. The join takes it
// (the main frame's framework handle) only while a framework database is connected:
// MXFrameworkAttributeReader is null otherwise, and always when none is installed, and
// the attribute base then compares the attribute store's records.
void MXSetFrameworkAttributeReader(IMXFrameworkAttributeReader* reader);
IMXFrameworkAttributeReader* MXFrameworkAttributeReader();

// What the join needs of an attribute store. The store belongs to the database side,
// which installs this; without it the attribute base compares nothing and records
// nothing.
class IMXJoinAttributeStore
{
public:
    virtual ~IMXJoinAttributeStore() = default;
    // The table's field names in store order; empty for no table.
    virtual std::vector<std::string> GetFieldNames(CMXDBEngine& engine, const std::string& table) = 0;
    // Whether the table's first field holds the entity id (a field of the operator's
    // otherwise, compared like any other).
    virtual bool HasKeyField(CMXDBEngine& engine, const std::string& table) = 0;
    // The value of the field of the entity's record; false when the record is missing.
    virtual bool GetValue(CMXDBEngine& engine, const std::string& table, int nId, int nField, std::string& value) = 0;
    // The values of the entity's oldest attribute change record; false when it has none.
    virtual bool GetHistoryValues(CMXDBEngine& engine, int nId, std::vector<std::string>& values) = 0;
    virtual void AddChangeRecord(CMXDBEngine& engine, int nEntityId, int nSecondId, const std::string& table,
                                 short nOperation, const std::vector<std::string>& values) = 0;
};
void MXSetJoinAttributeStore(IMXJoinAttributeStore* store);
IMXJoinAttributeStore* MXJoinAttributeStore();

// One end of a line of the line join (item 2k the start of line k, 2k + 1 its end).
struct MXLineJoinItem
{
    std::int32_t prev = -1;
    std::int32_t next = -1;
    CMXLine* line = nullptr;
    std::int16_t kind = 3; // 3 start, 4 end, 0 taken into a chain
    double x = 0.0;
    double y = 0.0;
    std::int16_t reversed = 0;
    std::int16_t conflict = 0;
};

class CMXJoin
{
public:
    CMXJoin();
    virtual ~CMXJoin();
    CMXJoin(const CMXJoin&) = delete;
    CMXJoin& operator=(const CMXJoin&) = delete;

    void SetTarget(CMXVectorEngine* pDataSet, CMXDBEngine* pDBEngine, CMXUndoManager* pUndoManager);
    // 1; -1 (as 16 bits) after "DataBase가 연결되어있지 않습니다!" for the attribute base
    // without an attribute store and without a framework reader (the engine is reset).
    short SetMode(int nJoinBase, int bDeleteSources, int bAcreJoin, CMXSystemLayer* pTargetLayer);

    // One chain per joined line of line list A; -1 (16 bits) below two lines.
    short JoinLines();
    // One chain per group of polygons of polygon list A that union into one polygon.
    short JoinPolygons();
    // Commits every chain: the joined entities go into the data set, one undo step
    // records them and, under the attribute base, their attribute records are written.
    // Returns 1.
    int CreateJoinedEntities();
    // Empties the lists and the chains; joined entities never committed are freed.
    void Reset();

    // The join-base test (the first entity's table for the attribute base).
    bool IsAttributeCompatible(const CMXEntity& first, const CMXEntity& second);

    // ---- Two sets: each entity of A joins at most one of B. An entity that meets a
    // second partner dissolves its pairs; all entities involved are appended to the
    // output (once each) for the ordinary join. Both return 1. ----
    int CrossJoinLines(CMXCursorList& output);
    int CrossJoinPolygons(CMXCursorList& output);
    // Matched vertex pairs of the outer rings (closing vertices excluded), i before j;
    // fills the match-index arrays.
    int CountVertexMatches(const CMXPolygon& p, const CMXPolygon& q);
    // From the match-index arrays: the shared vertices run in opposite directions.
    bool HasOppositeDirections(const CMXPolygon& p, const CMXPolygon& q) const;
    // The merged polygon of a and b after their matches were counted; null when none.
    std::unique_ptr<CMXPolygon> MergePolygonPair(const CMXPolygon& a, const CMXPolygon& b);
    static void BuildMergedRing(CMXVertexList& out, const CMXVertexList& p, const CMXVertexList& q, int nStartP,
                                int nEndP, int nStartQ, int nEndQ);
    static void ReverseOuterRing(CMXPolygon& polygon);

    // The union of two polygons when it is one polygon whose area is the two areas'
    // sum (in whole units); null otherwise.
    static std::unique_ptr<CMXPolygon> UnionPolygonPair(const CMXPolygon& u, const CMXPolygon& p);
    // The join tolerance now.
    static double Tolerance();

    int m_nJoinBase = MX_JOIN_BY_TERRAIN;
    int m_bDeleteSources = 0;
    int m_bAcreJoin = 0;
    IMXFrameworkAttributeReader* m_pFramework = nullptr;
    CMXSystemLayer* m_pTargetLayer = nullptr;
    CMXVectorEngine* m_pDataSet = nullptr;
    CMXDBEngine* m_pDBEngine = nullptr;
    CMXUndoManager* m_pUndoManager = nullptr;
    CMXCursorList m_listPolygonA;
    CMXCursorList m_listPolygonB;
    CMXCursorList m_listLineA;
    CMXCursorList m_listLineB;
    // Acre join: copies of the polygons that joined nothing (owned until committed).
    CMXCursorList m_listKept;
    // One list per result: the joined entity first (owned until committed), then its
    // sources in joining order.
    std::vector<std::unique_ptr<CMXCursorList>> m_arrChains;
    std::vector<unsigned> m_arrMatchA;
    std::vector<unsigned> m_arrMatchB;

private:
    // The attribute table (user layer name) of the entity; empty when not found.
    std::string TableOf(const CMXEntity& entity) const;
    // The values of the chain's first source, with the summed area and length and the
    // largest floor count of all its sources.
    std::vector<std::string> ChainValues(CMXDBEngine& engine, const CMXCursorList& chain);
    void RecordChainAttributes(CMXDBEngine& engine, const CMXCursorList& chain);
    // The value of field j of the entity: its record, else its oldest change record.
    bool FieldValue(CMXDBEngine& engine, const std::string& table, const CMXEntity& entity, int nField,
                    std::string& value);
};
