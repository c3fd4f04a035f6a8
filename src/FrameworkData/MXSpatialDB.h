#pragma once
// The client of the framework database (PostgreSQL with PostGIS; docs/framework-database.md
// describes the schema). The process has one connection, one current UGID and one
// hpolygon-store flag; every CMXSpatialDB object acts on them, so dialogs and tools may
// each own one. Construction and destruction never touch the connection.
//
// Statements carry every value as a bound parameter; table and class names are looked up
// in the server's catalogue and quoted before they enter a statement, so a name that is
// not a class of the database is refused, never executed. Reading holds no transaction
// open: each read ends its own at once, so an idle program holds no lock. The first
// write opens a transaction; the writes stay in it until CommitTransaction or
// AbortTransaction, and a write the server refuses is undone on its own without
// spoiling the others.
#include "Platform/MXOperationProgress.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

class CMXEntity;
class CMXLine;
class CMXMBR;
class CMXPolygon;
class CMXVectorEngine;
class CMXVertex;
struct MXFrameworkClass;

// Geometry type codes of the framework tables.
enum MXFrameworkGeometryType
{
    MX_FWD_POINT = 29,
    MX_FWD_POLYLINE = 32,
    MX_FWD_POLYGON = 33,
    MX_FWD_HPOLYGON = 35
};

// Why a row of a geometry table gave no entity.
enum class MXFrameworkSkip
{
    NullGeometry,  // no geometry (NULL)
    Empty,         // EMPTY
    MultiPart,     // multi-part or a collection
    Curved,        // arcs
    ZOrM,          // a third or fourth dimension
    BadCoordinate, // NaN, infinite or beyond MX_COORDINATE_LIMIT
    OtherKind,     // not the kind the selection reads (a line in the area table)
    Unreadable,    // text the client cannot read
    Count
};

// What the selections read since the report was last reset: the rows made into
// entities, the rows skipped by reason, and the server's text of every statement that
// failed. A bad row is skipped and counted; it never ends the reading.
struct MXFrameworkReadReport
{
    long nRead = 0;
    std::array<long, static_cast<std::size_t>(MXFrameworkSkip::Count)> skipped{};
    std::vector<std::string> errors;

    long SkippedCount() const;
    void Skip(MXFrameworkSkip reason) { ++skipped[static_cast<std::size_t>(reason)]; }
    // For the operator: what was read, what was skipped and why, and the server's errors.
    std::string Summary() const;
};
// The operator's name of a reason ("빈 도형(EMPTY)", ...).
const char* MXFrameworkSkipName(MXFrameworkSkip reason);

// The window shown while the server keeps the operator waiting (past half a second)
// and no progress window of the command watches the wait: its Cancel stops the
// statement, and a server that answers not even that is given up within three seconds.
// The window side installs it; without one (tests, batch runs) a wait ends at its time
// limit only.
using MXFrameworkWaitWindowFactory = std::function<std::unique_ptr<IMXOperationProgress>()>;
void MXSetFrameworkWaitWindow(MXFrameworkWaitWindowFactory factory);

class CMXSpatialDB
{
public:
    CMXSpatialDB() = default;
    virtual ~CMXSpatialDB() = default;

    // --- connection --------------------------------------------------------------
    // Keeps the user name and password in memory for the coming connections; the server
    // checks them at Restart. False for an empty user name. The password is never logged
    // or written anywhere and is wiped at Shutdown.
    bool Login(const std::string& user, const std::string& password);
    // Opens the connection on the database (the host and port of the settings, or
    // libpq's environment: PGHOST, PGPORT or a service file) and checks that it holds
    // PostGIS and the framework tables. On failure the server's text, or what the
    // database lacks, is shown in a message box and the previous connection, if any,
    // stays as it was. On success the hpolygon-store flag follows 면객체.boundary's
    // declared type.
    bool Restart(std::string database);
    // Closes the connection (an open transaction is rolled back) and forgets the login.
    bool Shutdown();
    // Whether the connection is open and alive: one the server has ended counts as closed.
    static bool IsConnected();
    // The server's text of the last refused statement or connection.
    static std::string LastError();
    // The report of the selections (see MXFrameworkReadReport).
    static void ResetReadReport();
    static const MXFrameworkReadReport& GetReadReport();

    // While one lives, every statement that keeps the server busy keeps the progress
    // window alive and answers its Cancel: the server is asked to stop the statement
    // (over a connection of the program's own, never blocking), and a server that does
    // not answer within three seconds is given up (the connection closed). The statement then fails as cancelled, so
    // the work it belongs to stops (a write is rolled back whole). Scopes nest; a null window changes nothing.
    class CCancelScope
    {
    public:
        explicit CCancelScope(IMXOperationProgress* pProgress);
        ~CCancelScope();
        CCancelScope(const CCancelScope&) = delete;
        CCancelScope& operator=(const CCancelScope&) = delete;
        // Whether the operator pressed Cancel while a statement was waiting.
        static bool Cancelled();

    private:
        IMXOperationProgress* m_pPrevious;
        bool m_bPreviousStop;
    };

    // Process-wide values shared by every framework command.
    static bool IsHPolygonStore();
    static int GetCurrentUGID();
    static void SetCurrentUGID(int nUGID);
    static std::string GetConnectedDatabaseName();
    static void SetConnectedDatabaseName(const std::string& name);

    // --- transactions and the UGID counter ----------------------------------------
    // Each ends the open transaction, if any (the next write opens a new one); false when
    // not connected or the server refuses (a refused commit rolls back).
    bool CommitTransaction();
    bool AbortTransaction();
    // Runs one statement built by the caller from constant text (values go in params as
    // $1, $2 ...), then commits the open transaction. False when the server refuses the
    // statement (it alone is undone; the rest of the transaction is still committed).
    bool ExecuteAndCommit(const std::string& statement, const std::vector<std::string>& params = {});
    // framework_info's soid, read with the row locked until the transaction ends, so that
    // two writers never hand out the same UGID. On failure 0 and *pSucceeded false.
    int GetMaxSoid(bool* pSucceeded = nullptr);
    bool SetFrameworkSoid(int nValue);
    // soid := the largest UGID of the three geometry tables (0 when they are empty).
    bool ResetFrameworkSoid();
    // True when no row of the table has the UFID ('/' is removed from the table name).
    // A table that is not in the catalogue or a refused statement gives false with
    // *pFailed set, never "free".
    bool IsUFIDFree(const std::string& ufid, const std::string& table, bool* pFailed = nullptr);

    // --- class catalogue ---------------------------------------------------------
    std::string GetSuperClassName(const std::string& className);
    // Direct subclasses in the order they were made; empty for an unknown class.
    std::vector<std::string> GetSubClassNames(const std::string& className);
    std::vector<std::string> GetAttributeNames(const std::string& className);

    // --- writing -----------------------------------------------------------------
    // The current UGID is the new row's ugid. Coordinates are rounded to the decimal
    // places of "Setting_DecimalPlace" on a copy; the entity is never changed. Each
    // returns whether the row was written.
    bool InsertPolyline(int nType, const std::string& table, const std::string& className, const CMXLine& line,
                        const std::string& ufid);
    bool InsertPolylineObject(int nType, const std::string& table, const std::string& className, const CMXLine& line,
                              const std::string& ufid);
    // The outer ring only.
    bool InsertPolygon(int nType, const std::string& table, const std::string& className, const CMXPolygon& polygon,
                       const std::string& ufid);
    // Every ring: the first is the outer one, the others holes.
    bool InsertHPolygon(int nType, const std::string& table, const std::string& className, const CMXPolygon& polygon,
                        const std::string& ufid);
    // entity is a CMXPoint, or a CMXSymbolEntity when bSymbol (its insertion point).
    bool InsertPoint(int nType, const std::string& table, const std::string& className, const CMXEntity& entity,
                     const std::string& ufid, bool bSymbol);

    // Replace the geometry of the first row with the UFID; false when there is none, or
    // when the row has changed since pReadAs (the feature as the map had it) saw it: the
    // row's version must be the one read or written with that very entity (a later
    // reading of the row into another entity changes nothing of it), or, for an entity
    // never read from the row, its geometry must still be pReadAs's, within half a unit
    // of the last decimal place written. LastError stays empty on those two paths, so a
    // caller tells them from a refused statement. The row's new version is kept for the
    // entity written; an insert keeps its row's version for its entity likewise.
    bool UpdatePoint(int nType, const std::string& table, const CMXEntity& entity, const std::string& ufid,
                     bool bSymbol, const CMXEntity* pReadAs = nullptr);
    bool UpdatePolyline(int nType, const std::string& table, const CMXLine& line, const std::string& ufid,
                        const CMXEntity* pReadAs = nullptr);
    // Type 33 takes a polygon of one ring only; type 35 (hpolygon store) writes every ring.
    bool UpdatePolygon(int nType, const std::string& table, const CMXPolygon& polygon, const std::string& ufid,
                       const CMXEntity* pReadAs = nullptr);
    // Deletes the geometry row with the UFID under the same test as the updates; false
    // when no row was deleted (none, changed, or a refused statement).
    // *pClassName: the class the deleted row named.
    bool DeleteGeometryRow(const std::string& table, const std::string& ufid, const CMXEntity* pReadAs = nullptr,
                           std::string* pClassName = nullptr);

    // --- writing many features at once --------------------------------------------
    // What became of one row of a batch: left to the single writes (a geometry the batch
    // does not take: a line of one vertex, a polygon the store cannot hold, no vertex or
    // a coordinate that is not a number; for an update also a reader with neither a
    // version nor a geometry), written, or missed (a row not found as it was read: another
    // user changed or deleted it, or the database passed over it).
    enum class BatchOutcome
    {
        Single,
        Written,
        Missed
    };
    // The geometry rows of many new features in few statements, each row as InsertPoint,
    // InsertPolyline or InsertPolygon/InsertHPolygon (by the store) writes it, its version
    // kept for its entity. False when the server refused a statement (its rows are undone
    // with it and stay single, as do the rows of the statements not tried after it; the
    // rows of the statements before it stay written), and, before anything is sent, when
    // a row's UFID or class holds what the database cannot store (the feature named in
    // LastError).
    struct NewRow
    {
        const CMXEntity* entity = nullptr; // a point, a line or a polygon
        std::string className;
        std::string ufid;
        int nUGID = 0;
    };
    // bKeepVersions false: the entities are not kept (a map file read for the insert
    // only), so no version is noted for them.
    bool InsertGeometryRows(const std::vector<NewRow>& rows, std::vector<BatchOutcome>& outcomes,
                            bool bKeepVersions = true);
    // New geometry for many rows in few statements, each row only while it is as pReadAs
    // saw it, by the same test as the single writes: its version when pReadAs was read from
    // or written to the row on this connection, else its geometry vertex for vertex. The
    // new version is kept for the entity. False when the server refused a statement.
    struct ChangedRow
    {
        const CMXEntity* entity = nullptr; // the new geometry: a point, a line or a polygon
        const CMXEntity* pReadAs = nullptr;
        std::string ufid;
    };
    bool UpdateGeometryRows(const std::vector<ChangedRow>& rows, std::vector<BatchOutcome>& outcomes);
    // Deletes many geometry rows in few statements, each only while it is as pReadAs saw
    // it (the test of UpdateGeometryRows; written: deleted; missed: not found so; single:
    // neither version nor geometry known, left to DeleteGeometryRow).
    // False when the server refused a statement.
    struct RemovedRow
    {
        const CMXEntity* pReadAs = nullptr;
        std::string table; // 점객체, 선객체 or 면객체
        std::string ufid;
    };
    // *pClassNames: for each row deleted, the class it named (empty for the others).
    bool DeleteGeometryRows(const std::vector<RemovedRow>& rows, std::vector<BatchOutcome>& outcomes,
                            std::vector<std::string>* pClassNames = nullptr);
    // What became of rows a write did not find as they were read, asked in one statement:
    // whether a row of the UFID is still in its table, and whether it is still as pReadAs
    // saw it (then nobody changed it: the database itself passed over the write, a
    // trigger or a rule). False when the server refused.
    struct RowState
    {
        bool bRemains = false;
        bool bAsRead = false;
    };
    bool StateOfRows(const std::vector<RemovedRow>& rows, std::vector<RowState>& states);
    // Deletes the attribute rows of the class with these UFIDs, in few statements.
    bool DeleteClassRows(const std::string& className, const std::vector<std::string>& ufids);
    // Which of the UFIDs rows of the class hold already (into *pTaken), asked at once.
    // False when the server refused.
    bool FindTakenUfids(const MXFrameworkClass& found, const std::vector<std::string>& ufids,
                        std::set<std::string>* pTaken);
    // Deletes the attribute rows of deleted features (their geometry rows are gone): in
    // each feature's own classes (the class its geometry row named, its layer's class)
    // unless a geometry that remains with the same UFID names that class, and in every
    // other class that holds a row with the UFID only when no geometry carries it any
    // more. So no attribute row outlives its geometry, and another feature sharing the
    // UFID keeps its own. False when the server refused.
    struct RemovedFeatureRows
    {
        std::string ufid;
        std::vector<std::string> classNames;
    };
    bool DeleteAttributeRowsOf(const std::vector<RemovedFeatureRows>& features);
    // New attribute rows of a class, each a copy of the first row of its source UFID
    // (numbers and texts; other columns take their defaults) with its own UFID and UGID;
    // a source without a row gives none.
    struct CopiedRow
    {
        std::string sourceUFID;
        std::string ufid;
        int nUGID = 0;
    };
    bool CopyAttributeRows(const std::string& className, const std::vector<CopiedRow>& rows);
    // Many InsertClassRow at once, in few statements; the same checks of the class and
    // its columns, and nothing written of a group of rows the server refuses.
    struct ClassRow
    {
        int nSetOfUGID = 0;
        std::string ufid;
        std::vector<std::pair<std::string, std::optional<std::string>>> columns;
    };
    bool InsertClassRows(const std::string& className, const std::vector<ClassRow>& rows);

    // Deletes the rows of every framework class of the categories and their geometry
    // rows; a category that is an image class itself loses its images (rows and files).
    // *pDeleted: the features dropped (geometry rows and images). False when the operator
    // cancels (rows already deleted stay deleted in the open transaction: the caller
    // aborts) or a statement fails. Nothing is committed.
    bool DeleteFeatures(const std::vector<std::string>& categories, IMXOperationProgress* pProgress = nullptr,
                        long* pDeleted = nullptr);

    // Attribute rows of a framework class.
    bool InsertNameKindRecord(const std::string& className, const std::string& ufid, int nSetOfUGID,
                              const std::string& name, const std::string& kind);
    bool InsertNameKindObject(const std::string& className, const std::string& ufid, int nSetOfUGID,
                              const std::string& name, const std::string& kind);
    bool InsertParcelRecord(const std::string& className, const std::string& ufid, int nSetOfUGID,
                            const std::string& name, const std::string& value1, const std::string& value2);
    bool InsertParcelObject(const std::string& className, const std::string& ufid, int nSetOfUGID,
                            const std::string& name, const std::string& value1, const std::string& value2);
    bool InsertNameValueRecord(const std::string& className, const std::string& ufid, int nSetOfUGID,
                               const std::string& name, float fValue);
    bool InsertNameValueObject(const std::string& className, const std::string& ufid, int nSetOfUGID,
                               const std::string& name, float fValue);

    // An attribute row of a framework class: setof_ugid, ufid and the named columns, a
    // column without value as NULL. The class and every column must be in the database's
    // catalogue (columns compared without regard to the case of A-Z, as unquoted names
    // are); otherwise nothing is written and the reason is kept for LastError.
    bool InsertClassRow(const std::string& className, int nSetOfUGID, const std::string& ufid,
                        const std::vector<std::pair<std::string, std::optional<std::string>>>& columns);

    // --- images ------------------------------------------------------------------
    // Stores the file (read by this program, not by the server) as a large object in a
    // new row of the image class.
    bool InsertImage(const std::string& table, const std::string& imageName, int nImageId,
                     const std::string& imagePath);
    // The largest image id of the class; -1 when it has none or cannot be read.
    int GetLastImageId(const std::string& table);
    // Writes each image of id 0 .. GetLastImageId to prefix + "_" + id + ".tif" on this
    // machine; returns the number of files written.
    int ExportImage(const std::string& table, const std::string& prefix);

    // --- reading features into a data set ------------------------------------------
    // Each row becomes a new entity added to the data set: a point, a line or a polygon
    // (rings in the server's order, the outer first) carrying the row's UFID and the data
    // set's current line colour, type and width, drawn by layer. "By class" members put
    // it on the system layer named after the row's class (+ "_FRAME" for the frame
    // members), found in any case or made under the user layer of that name; the others
    // on the data set's active system layer. False when the statement fails (the
    // server's text goes into the read report). A row whose geometry cannot become an
    // entity of the member's kind (NULL, EMPTY, multi-part, curved, 3-D, a coordinate
    // that is not finite or too large, another kind) is skipped and counted in the read
    // report by its reason; the rows after it are still read. Each row read notes its
    // version (see the updates).
    //
    // The geometric tests, by PostGIS predicate: "in rectangle" for areas and lines is
    // ST_Intersects (the rectangle overlaps or contains the feature); for points
    // ST_Intersects as well (a point on the rectangle's edge is in); "crossing" is
    // ST_Crosses with the segment; "near" is ST_DWithin 500.
    bool SelectAreasInRectangle(CMXVectorEngine* pDataSet, const CMXMBR& rect);
    bool SelectAreasCrossingLine(CMXVectorEngine* pDataSet, double x1, double y1, double x2, double y2);
    bool SelectFrameAreasCrossingLine(CMXVectorEngine* pDataSet, double x1, double y1, double x2, double y2);
    // The rectangle's corners are the segment's ends.
    bool SelectAreasNearLine(CMXVectorEngine* pDataSet, const CMXMBR& segment);
    // Rows whose UFID contains the text (literally: % and _ are no wildcards).
    bool SelectAreasByUFID(CMXVectorEngine* pDataSet, const std::string& text);
    bool SelectLinesInRectangle(CMXVectorEngine* pDataSet, const CMXMBR& rect);
    // Each crossing line once.
    bool SelectLinesCrossingLineUnion(CMXVectorEngine* pDataSet, double x1, double y1, double x2, double y2);
    bool SelectLinesCrossingLine(CMXVectorEngine* pDataSet, double x1, double y1, double x2, double y2);
    bool SelectFrameLinesCrossingLine(CMXVectorEngine* pDataSet, double x1, double y1, double x2, double y2);
    bool SelectLinesByUFID(CMXVectorEngine* pDataSet, const std::string& text);
    bool SelectPointsInRectangle(CMXVectorEngine* pDataSet, const CMXMBR& rect);
    bool SelectPointsByUFID(CMXVectorEngine* pDataSet, const std::string& text);

    // Over the three geometry tables (areas, lines, points), onto the active layer. The
    // class is matched by its exact name ("_" and "%" are no wildcards); an empty UFID
    // part adds no UFID condition. A table
    // whose statement fails gives no rows; true at the end.
    bool SelectFeaturesByClass(const std::string& className, CMXVectorEngine* pDataSet, const std::string& ufidPart);
    // The class by name, the features wholly inside the rectangle (ST_Contains).
    bool SelectFeaturesInRectangle(const std::string& className, CMXVectorEngine* pDataSet, const std::string& ufidPart,
                                   const CMXVertex& minVertex, const CMXVertex& maxVertex);
    // The operator's attribute query: the rows of each geometry table joined by UFID with
    // the attribute class under the condition after the query's "where" (nothing when it
    // has none). The condition is the operator's own SQL: it runs as part of one SELECT
    // in a read-only step of the transaction, so it can read but never change data. By
    // class. False at once when a table's statement fails; Cancel in the progress stops
    // that table's rows only.
    bool SelectJoinedFeatures(CMXVectorEngine* pDataSet, const std::string& attributeQuery,
                              const std::string& attributeClass, IMXOperationProgress* pProgress = nullptr);
    // As above, limited to the rectangle (ST_Intersects for areas and lines, points in it).
    bool SelectJoinedFeaturesInRectangle(CMXVectorEngine* pDataSet, const std::string& attributeQuery,
                                         const CMXMBR& rect, const std::string& attributeClass,
                                         IMXOperationProgress* pProgress = nullptr);

    // --- listings and attributes ------------------------------------------------------
    // The UFIDs of the class in row order; empty when the statement fails.
    std::vector<std::string> GetUFIDs(const std::string& table);
    // Appends the distinct first 13 characters of the class's UFIDs; the row count, or
    // -1 when the statement fails.
    int GetUFIDPrefixes(const std::string& table, std::vector<std::string>& prefixes);
    // Appends the feature's attribute values from the class named like its system layer,
    // skipping the class's four leading attributes: null as "", real as "%.2f", text as
    // is; integers and other types are skipped. The count appended; -1 when no row has
    // the feature's UFID, 0 when the statement fails.
    int ReadFeatureAttributes(const CMXEntity& entity, std::vector<std::string>& values);
};

// The layers of a data set named exactly so (letter case counts): framework classes and
// the map's layers meet by their exact names only, so that the class aXb never lands on
// the layer axb. Null when there is none.
class CMXSystemLayer;
class CMXUserLayer;
CMXSystemLayer* MXFrameworkSystemLayerNamed(const CMXVectorEngine& dataSet, const std::string& name);
CMXUserLayer* MXFrameworkUserLayerNamed(const CMXVectorEngine& dataSet, const std::string& name);

// The operator's typed query of the extraction: the attribute class it names (the word
// after its first "from" outside literals; without one, from its fifth character) and the
// query rewritten so that it selects that class's UFIDs ("*" and the word UFID become
// class + ".UFID"; string literals, quoted names and comments are left as typed).
struct MXFrameworkTypedQuery
{
    std::string table;
    std::string statement;
};
MXFrameworkTypedQuery MXRewriteFrameworkQuery(const std::string& query);
// The condition of an attribute query: the text after its first "where" outside literals
// and comments (not at its very start) and the character after it; empty without one.
std::string MXFrameworkQueryCondition(const std::string& query);
// Why the condition cannot stand on its own inside a statement (an unclosed literal or
// comment, unbalanced brackets, a second statement), for the operator; empty when it can.
std::string MXFrameworkConditionProblem(const std::string& condition);
