// Writing, updating and deleting features, attribute rows and images.
#include "FrameworkData/MXFrameworkSession.h"
#include "FrameworkData/MXSpatialDB.h"
#include "Platform/MXAppSettings.h"
#include "Platform/MXCommonUtil.h"
#include "Platform/MXOperationProgress.h"
#include "Vector/Data/MXEntity.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPoint.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXSymbolEntity.h"
#include "Vector/Data/MXSystemLayer.h"

#include <libpq-fe.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <unordered_map>

namespace {

CMXFrameworkSession& Session()
{
    return CMXFrameworkSession::Instance();
}

// Geometry text of the server (well-known text) from coordinates rounded to the
// decimal-place setting and printed with that many decimals. Rounding works on copies.
class CoordinateText
{
public:
    CoordinateText() : m_nPlaces(std::clamp(MXAppSettings().Setting_DecimalPlace, 0, 10)) {}
    // Every digit of the coordinates as they are, for comparing with a stored row.
    static CoordinateText Exact()
    {
        CoordinateText text;
        text.m_bExact = true;
        return text;
    }

    // "x y"; false for a coordinate that is not a number.
    bool Append(std::string& text, const CMXVertex& vertex) const
    {
        return AppendNumber(text, vertex.x) && (text += ' ', AppendNumber(text, vertex.y));
    }

    // "x y,x y,..."; false for an empty list or a coordinate that is not a number.
    bool AppendList(std::string& text, const CMXVertexList& list) const
    {
        if (list.m_nCount <= 0 || !list.m_arrVertex)
            return false;
        for (int i = 0; i < list.m_nCount; ++i) {
            if (i > 0)
                text += ',';
            if (!Append(text, list.m_arrVertex[i]))
                return false;
        }
        return true;
    }

private:
    bool AppendNumber(std::string& text, double value) const
    {
        if (!std::isfinite(value))
            return false;
        char buffer[400];
        if (!m_bExact) {
            // The digits printf's "%.Nf" gives, without its cost: a send prints every
            // coordinate of every feature.
            CMXCommonUtil::RoundToDecimalPlace(value, m_nPlaces);
            const auto [end, error] =
                std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, m_nPlaces);
            if (error != std::errc())
                return false;
            text.append(buffer, end);
            return true;
        }
        const int length = std::snprintf(buffer, sizeof buffer, "%.17g", value);
        if (length <= 0 || length >= static_cast<int>(sizeof buffer))
            return false;
        text.append(buffer, static_cast<size_t>(length));
        return true;
    }

    int m_nPlaces;
    bool m_bExact = false;
};

std::optional<std::string> PointText(const CMXEntity& entity, bool bSymbol,
                                     const CoordinateText& coordinates = CoordinateText())
{
    const CMXVertex* vertex = nullptr;
    if (bSymbol && entity.GetType() == MX_ENTITY_SYMBOL)
        vertex = &static_cast<const CMXSymbolEntity&>(entity).m_vtInsertion;
    else if (!bSymbol && entity.GetType() == MX_ENTITY_POINT)
        vertex = &static_cast<const CMXPoint&>(entity).m_vtPoint;
    std::string text = "POINT(";
    if (!vertex || !coordinates.Append(text, *vertex))
        return std::nullopt;
    return text + ")";
}

// A line of one vertex is kept as such: the server's text parser wants two, so the
// point is handed over alone and made into a line by the statement.
struct LineValue
{
    std::string text;
    bool bSingleVertex = false;
};

std::optional<LineValue> LineText(const CMXLine& line, const CoordinateText& coordinates = CoordinateText())
{
    LineValue value;
    value.bSingleVertex = line.m_mxVertices.m_nCount == 1;
    value.text = value.bSingleVertex ? "POINT(" : "LINESTRING(";
    if (!coordinates.AppendList(value.text, line.m_mxVertices))
        return std::nullopt;
    value.text += ')';
    return value;
}

std::string LineExpression(const LineValue& value, const char* param)
{
    const std::string geometry = std::string("ST_GeomFromText(") + param + ")";
    return value.bSingleVertex ? "ST_MakeLine(ARRAY[" + geometry + "])" : geometry;
}

// "POLYGON((outer),(hole),...)" of the first nRings rings.
std::optional<std::string> PolygonText(const CMXPolygon& polygon, int nRings,
                                       const CoordinateText& coordinates = CoordinateText())
{
    if (nRings <= 0 || polygon.GetRingCount() < nRings)
        return std::nullopt;
    std::string text = "POLYGON(";
    for (int i = 0; i < nRings; ++i) {
        text += i > 0 ? ",(" : "(";
        if (!coordinates.AppendList(text, *polygon.GetRing(i)))
            return std::nullopt;
        text += ')';
    }
    return text + ")";
}

bool Refuse(const std::string& what, const std::string& why)
{
    Session().RecordError(what, why);
    return false;
}

// A class not found: on a connection the server has ended, that is what is said.
bool NoSuchClass(const std::string& name)
{
    return Refuse(name, Session().IsConnected() ? std::string("no such class") : Session().Unreachable(std::string()));
}

// The new row's version is noted for the entity written, so that a later change of the
// new feature finds the row as it was written.
bool InsertGeometryRow(const std::string& table, const char* column, const std::string& expression,
                       const std::string& className, const std::string& geometry, const std::string& ufid,
                       const CMXEntity& written)
{
    const auto found = Session().FindClass(table);
    if (!found)
        return NoSuchClass(table);
    const CMXPgResult result =
        Session().RunWrite("INSERT INTO " + found->quoted + " (ugid, ufid, class_name, " + column +
                               ") VALUES ($1, $2, $3, " + expression + ") RETURNING xmin::text AS version",
                           {std::to_string(CMXSpatialDB::GetCurrentUGID()), ufid, className, geometry});
    if (!result || result.RowCount() != 1)
        return false;
    if (const auto version = result.Integer(0, "version"))
        Session().NoteRowVersion(&written, table, ufid, static_cast<std::uint32_t>(*version));
    return true;
}

// The geometry of the entity as the stored row should still have it, every digit
// kept: the rings the store keeps (all in an hpolygon store, the outer one otherwise).
std::optional<std::string> ReadAsText(const CMXEntity& entity)
{
    const CoordinateText exact = CoordinateText::Exact();
    switch (entity.GetType()) {
    case MX_ENTITY_POINT:
        return PointText(entity, false, exact);
    case MX_ENTITY_SYMBOL:
        return PointText(entity, true, exact);
    case MX_ENTITY_LINE:
        if (const auto value = LineText(static_cast<const CMXLine&>(entity), exact))
            return value->text;
        return std::nullopt;
    case MX_ENTITY_POLYGON: {
        const auto& polygon = static_cast<const CMXPolygon&>(entity);
        return PolygonText(polygon, CMXSpatialDB::IsHPolygonStore() ? polygon.GetRingCount() : 1, exact);
    }
    default:
        return std::nullopt;
    }
}

// How far a stored vertex may lie from the one the entity has and still be the same: half
// a unit of the last decimal place written.
std::string MatchTolerance()
{
    const int nPlaces = std::clamp(MXAppSettings().Setting_DecimalPlace, 0, 10);
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", 0.5 * std::pow(10.0, -nPlaces) + 1e-9);
    return text;
}

// Whether the stored geometry (column) is still the one read (readAs, an expression):
// as many vertices, each within the tolerance (an expression).
std::string AsReadTest(const std::string& column, const std::string& readAs, const std::string& tolerance)
{
    return "ST_NPoints(" + column + ") = ST_NPoints(" + readAs + ") AND ST_FrechetDistance(" + column + ", " + readAs +
           ") <= " + tolerance;
}

// The condition that finds the feature's row only while it is as the entity pReadAs saw
// it: by the row's version when that entity was read from the row or written to it, else
// by its geometry, vertex for vertex within half a unit of the last decimal place
// written. Without either, the row need only exist. Its values are appended to params.
std::string UnchangedRow(const std::string& table, const char* column, const std::string& ufid,
                         const CMXEntity* pReadAs, std::vector<std::string>& params)
{
    const auto place = [&params] { return "$" + std::to_string(params.size()); };
    params.push_back(ufid);
    std::string condition = "ufid = " + place();
    if (const auto version = Session().RowVersion(pReadAs, table, ufid)) {
        params.push_back(std::to_string(*version));
        return condition + " AND xmin = " + place() + "::xid";
    }
    const auto text = pReadAs ? ReadAsText(*pReadAs) : std::nullopt;
    if (!text)
        return condition;
    params.push_back(*text);
    const std::string readAs = "ST_GeomFromText(" + place() + ")";
    params.push_back(MatchTolerance());
    return condition + " AND " + AsReadTest(column, readAs, place() + "::float8");
}

const char* GeometryColumn(const std::string& table)
{
    if (table == "점객체")
        return "location";
    if (table == "선객체")
        return "path";
    return "boundary";
}

// Replaces the geometry of the feature's row, when it is unchanged (UnchangedRow).
bool UpdateGeometryRow(const std::string& table, const char* column, const std::string& expression,
                       const std::string& geometry, const std::string& ufid, const CMXEntity* pReadAs,
                       const CMXEntity& written)
{
    const auto found = Session().FindClass(table);
    if (!found)
        return NoSuchClass(table);
    std::vector<std::string> params{geometry};
    const std::string condition = UnchangedRow(table, column, ufid, pReadAs, params);
    const CMXPgResult result = Session().RunWrite("UPDATE " + found->quoted + " SET " + column + " = " + expression +
                                                      " WHERE ctid = (SELECT ctid FROM " + found->quoted + " WHERE " +
                                                      condition + " LIMIT 1) RETURNING xmin::text AS version",
                                                  params);
    if (!result || result.RowCount() != 1)
        return false;
    if (const auto version = result.Integer(0, "version"))
        Session().NoteRowVersion(&written, table, ufid, static_cast<std::uint32_t>(*version));
    return true;
}

// Single quotes doubled, for the readable statements of the refused-line log.
std::string Quoted(const std::string& text)
{
    std::string quoted = "'";
    for (const char c : text) {
        quoted += c;
        if (c == '\'')
            quoted += '\'';
    }
    return quoted + "'";
}

// Attribute row of a framework class: setof_ugid, ufid, name and the class's own columns
// (constant names) with their values.
bool InsertAttributeRow(const std::string& className, const std::string& ufid, int nSetOfUGID, const std::string& name,
                        const std::vector<std::pair<const char*, std::string>>& columns)
{
    const auto found = Session().FindClass(className);
    if (!found)
        return NoSuchClass(className);
    std::string names = "setof_ugid, ufid, name";
    std::string placeholders = "$1, $2, $3";
    std::vector<std::string> values{std::to_string(nSetOfUGID), ufid, name};
    for (const auto& [column, value] : columns) {
        names += std::string(", ") + column;
        values.push_back(value);
        placeholders += ", $" + std::to_string(values.size());
    }
    const CMXPgResult result =
        Session().RunWrite("INSERT INTO " + found->quoted + " (" + names + ") VALUES (" + placeholders + ")", values);
    return result && result.AffectedRows() == 1;
}

// Deletes the rows the condition selects, a batch at a time, so that the operator can
// stop between batches; adds the rows dropped to *pCount. False on cancel or a refused
// statement.
bool DeleteInBatches(const std::string& from, const std::string& condition, const std::vector<std::string>& params,
                     IMXOperationProgress* pProgress, bool bStep, long* pCount = nullptr)
{
    const std::string statement =
        "DELETE FROM " + from + " WHERE ctid = ANY(ARRAY(SELECT ctid FROM " + from + condition + " LIMIT 5000))";
    for (;;) {
        const CMXPgResult result = Session().RunWrite(statement, params);
        if (!result)
            return false;
        const long deleted = result.AffectedRows();
        if (deleted == 0)
            return true;
        if (pCount)
            *pCount += deleted;
        if (pProgress && bStep)
            pProgress->OffsetPos(static_cast<int>(deleted));
        if (pProgress && pProgress->CheckCancelButton())
            return false;
    }
}

// An image class keeps its files as large objects: a row and its object go together,
// so no image is left behind without a row to reach it.
bool IsImageClass(CMXSpatialDB& db, const std::string& className)
{
    for (const std::string& column : db.GetAttributeNames(className))
        if (column == "filename")
            return true;
    return false;
}

bool DeleteImages(const MXFrameworkClass& images, IMXOperationProgress* pProgress, long* pCount)
{
    // An object that no longer exists is passed over rather than failing the batch.
    const std::string statement =
        "WITH gone AS (DELETE FROM " + images.quoted + " WHERE ctid = ANY(ARRAY(SELECT ctid FROM " + images.quoted +
        " LIMIT 500)) RETURNING filename) SELECT count(*) AS n, count(CASE WHEN EXISTS (SELECT 1 FROM "
        "pg_catalog.pg_largeobject_metadata m WHERE m.oid = gone.filename) THEN lo_unlink(gone.filename) END) "
        "AS unlinked FROM gone";
    for (;;) {
        const CMXPgResult result = Session().RunWrite(statement);
        if (!result)
            return false;
        const long deleted = static_cast<long>(result.Integer(0, "n").value_or(0));
        if (deleted == 0)
            return true;
        *pCount += deleted;
        if (pProgress) {
            pProgress->OffsetPos(static_cast<int>(deleted));
            if (pProgress->CheckCancelButton())
                return false;
        }
    }
}

} // namespace

bool CMXSpatialDB::InsertPolyline(int nType, const std::string& table, const std::string& className,
                                  const CMXLine& line, const std::string& ufid)
{
    const auto value = LineText(line);
    if (nType == MX_FWD_POLYLINE && value &&
        InsertGeometryRow(table, "path", LineExpression(*value, "$4"), className, value->text, ufid, line))
        return true;
    // The refused lines are kept for the operator, one readable statement a line.
    MXAppendFrameworkLog("err_polyline.txt", "insert into " + table + " (ugid, ufid, class_name, path) values (" +
                                                 std::to_string(GetCurrentUGID()) + ", " + Quoted(ufid) + ", " +
                                                 Quoted(className) + ", " +
                                                 (value ? Quoted(value->text) : std::string("NULL")) + ")");
    return false;
}

bool CMXSpatialDB::InsertPolylineObject(int nType, const std::string& table, const std::string& className,
                                        const CMXLine& line, const std::string& ufid)
{
    const auto value = LineText(line);
    return nType == MX_FWD_POLYLINE && value &&
           InsertGeometryRow(table, "path", LineExpression(*value, "$4"), className, value->text, ufid, line);
}

bool CMXSpatialDB::InsertPolygon(int nType, const std::string& table, const std::string& className,
                                 const CMXPolygon& polygon, const std::string& ufid)
{
    const auto text = PolygonText(polygon, 1);
    return nType == MX_FWD_POLYGON && text &&
           InsertGeometryRow(table, "boundary", "ST_GeomFromText($4)", className, *text, ufid, polygon);
}

bool CMXSpatialDB::InsertHPolygon(int nType, const std::string& table, const std::string& className,
                                  const CMXPolygon& polygon, const std::string& ufid)
{
    const auto text = PolygonText(polygon, polygon.GetRingCount());
    return nType == MX_FWD_HPOLYGON && text &&
           InsertGeometryRow(table, "boundary", "ST_GeomFromText($4)", className, *text, ufid, polygon);
}

bool CMXSpatialDB::InsertPoint(int nType, const std::string& table, const std::string& className,
                               const CMXEntity& entity, const std::string& ufid, bool bSymbol)
{
    const auto text = PointText(entity, bSymbol);
    return nType == MX_FWD_POINT && text &&
           InsertGeometryRow(table, "location", "ST_GeomFromText($4)", className, *text, ufid, entity);
}

bool CMXSpatialDB::UpdatePoint(int nType, const std::string& table, const CMXEntity& entity, const std::string& ufid,
                               bool bSymbol, const CMXEntity* pReadAs)
{
    const auto text = PointText(entity, bSymbol);
    return nType == MX_FWD_POINT && text &&
           UpdateGeometryRow(table, "location", "ST_GeomFromText($1)", *text, ufid, pReadAs, entity);
}

bool CMXSpatialDB::UpdatePolyline(int nType, const std::string& table, const CMXLine& line, const std::string& ufid,
                                  const CMXEntity* pReadAs)
{
    const auto value = LineText(line);
    return nType == MX_FWD_POLYLINE && value &&
           UpdateGeometryRow(table, "path", LineExpression(*value, "$1"), value->text, ufid, pReadAs, line);
}

bool CMXSpatialDB::UpdatePolygon(int nType, const std::string& table, const CMXPolygon& polygon,
                                 const std::string& ufid, const CMXEntity* pReadAs)
{
    std::optional<std::string> text;
    if (nType == MX_FWD_POLYGON && polygon.GetRingCount() == 1)
        text = PolygonText(polygon, 1);
    else if (nType == MX_FWD_HPOLYGON)
        text = PolygonText(polygon, polygon.GetRingCount());
    return text && UpdateGeometryRow(table, "boundary", "ST_GeomFromText($1)", *text, ufid, pReadAs, polygon);
}

namespace {

std::string ArrayLiteral(const std::vector<std::string>& elements)
{
    return MXFrameworkTextArray(elements);
}

// A text array literal written element by element, each quoted as MXFrameworkTextArray
// quotes it: a batch's values go straight into the statement's parameter.
class CArrayLiteral
{
public:
    void Add(std::string_view element)
    {
        m_text += m_text.size() > 1 ? ",\"" : "\"";
        std::size_t from = 0;
        for (std::size_t at = element.find_first_of("\"\\"); at != std::string_view::npos;
             at = element.find_first_of("\"\\", at + 1)) {
            m_text.append(element.substr(from, at - from));
            m_text += '\\';
            from = at;
        }
        m_text.append(element.substr(from));
        m_text += '"';
    }
    void Add(long long value)
    {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        Add(std::string_view(digits, static_cast<std::size_t>(end - digits)));
    }
    // Room for the elements to come, so that a long literal is not copied as it grows.
    void Reserve(std::size_t nElements, std::size_t nElementBytes)
    {
        m_text.reserve(m_text.size() + nElements * (nElementBytes + 3) + 1);
    }
    std::string Take()
    {
        m_text += '}';
        std::string text = std::move(m_text);
        m_text = "{";
        return text;
    }

private:
    std::string m_text = "{";
};

// The geometry table, its column and the text of the entity's geometry as the single
// writes give it; nullopt for what cannot be written in a batch (a line of one vertex
// goes the single way).
struct GeometryValue
{
    const char* table;
    const char* column;
    std::string text;
};

std::optional<GeometryValue> BatchGeometry(const CMXEntity& entity)
{
    switch (entity.GetType()) {
    case MX_ENTITY_POINT:
        if (const auto text = PointText(entity, false))
            return GeometryValue{"점객체", "location", *text};
        return std::nullopt;
    case MX_ENTITY_SYMBOL:
        if (const auto text = PointText(entity, true))
            return GeometryValue{"점객체", "location", *text};
        return std::nullopt;
    case MX_ENTITY_LINE: {
        const auto value = LineText(static_cast<const CMXLine&>(entity));
        if (value && !value->bSingleVertex)
            return GeometryValue{"선객체", "path", value->text};
        return std::nullopt;
    }
    case MX_ENTITY_POLYGON: {
        const auto& polygon = static_cast<const CMXPolygon&>(entity);
        const bool bHPolygon = CMXSpatialDB::IsHPolygonStore();
        if (!bHPolygon && polygon.GetRingCount() != 1)
            return std::nullopt;
        if (const auto text = PolygonText(polygon, bHPolygon ? polygon.GetRingCount() : 1))
            return GeometryValue{"면객체", "boundary", *text};
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

// Rows per statement: large enough that a round trip is shared by many rows, small
// enough that one statement's text stays modest.
constexpr std::size_t kBatchRows = 2000;

} // namespace

namespace {

// A value in COPY's text form: backslash, tab, newline and carriage return escaped.
void AppendCopyValue(std::string& rows, std::string_view value)
{
    constexpr const char* kSpecial = "\\\t\n\r";
    std::size_t from = 0;
    for (std::size_t at = value.find_first_of(kSpecial); at != std::string_view::npos;
         at = value.find_first_of(kSpecial, at + 1)) {
        rows.append(value.substr(from, at - from));
        rows += value[at] == '\\' ? "\\\\" : value[at] == '\t' ? "\\t" : value[at] == '\n' ? "\\n" : "\\r";
        from = at + 1;
    }
    rows.append(value.substr(from));
}

// Rows a COPY carries: the server reads them as they come, with no statement to plan and
// no array to take apart, so that a send costs about what psql's COPY of the rows does.
constexpr std::size_t kCopyRows = 50000;

// The rows of a batch by their UFIDs (views of the callers' texts, which outlive it).
using RowOfUfid = std::unordered_map<std::string_view, std::size_t>;

// Reads what a batch statement returned (ufid and the row's new version): each returned
// row counts as written, and the entity entityOf gives for it (none: nothing noted)
// keeps that version.
template <class EntityOf>
void TakeReturnedRows(const CMXPgResult& result, const RowOfUfid& rowOfUfid, const std::string& table,
                      std::vector<CMXSpatialDB::BatchOutcome>& outcomes, EntityOf entityOf)
{
    const int nUfid = result.FieldNumber("ufid");
    const int nVersion = result.FieldNumber("version");
    Session().ExpectRowVersions(static_cast<std::size_t>(result.RowCount()));
    for (int r = 0; r < result.RowCount(); ++r) {
        const auto at = rowOfUfid.find(result.ViewAt(r, nUfid));
        if (at == rowOfUfid.end())
            continue;
        outcomes[at->second] = CMXSpatialDB::BatchOutcome::Written;
        const CMXEntity* entity = entityOf(at->second);
        if (!entity || nVersion < 0)
            continue;
        const std::string_view text = result.ViewAt(r, nVersion);
        std::uint32_t version = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), version);
        if (!text.empty() && error == std::errc() && end == text.data() + text.size())
            Session().NoteRowVersion(entity, table, std::string(at->first), version);
    }
}

// How a batch finds a row only while it is as its reader saw it, as the single writes
// do: by the version the reader kept, else (a row read before a reconnect, or known from
// the map only) by the geometry it read, vertex for vertex.
struct AsRead
{
    std::optional<std::uint32_t> version;
    std::string geometry;
};

// nullopt when the row has neither (the single way then only asks that it exists).
std::optional<AsRead> AsReadOf(const CMXEntity* pReadAs, const std::string& table, const std::string& ufid)
{
    AsRead asRead;
    asRead.version = Session().RowVersion(pReadAs, table, ufid);
    if (asRead.version)
        return asRead;
    const auto text = pReadAs ? ReadAsText(*pReadAs) : std::nullopt;
    if (!text)
        return std::nullopt;
    asRead.geometry = *text;
    return asRead;
}

// The condition on a stored row (its geometry column) given the version (an xid
// expression, null when not known) and the geometry read (a text expression).
std::string StillAsRead(const std::string& column, const std::string& version, const std::string& readAs,
                        const std::string& tolerance)
{
    return "CASE WHEN " + version + " IS NOT NULL THEN t.xmin = " + version + " ELSE " +
           AsReadTest(column, "ST_GeomFromText(" + readAs + ")", tolerance) + " END";
}

// The version and the geometry read as array elements (empty: none).
void AddAsRead(CArrayLiteral& versions, CArrayLiteral& geometries, const AsRead& asRead)
{
    if (asRead.version)
        versions.Add(static_cast<long long>(*asRead.version));
    else
        versions.Add(std::string_view());
    geometries.Add(asRead.geometry);
}

// ... and as two COPY values (\N: none).
void AppendAsRead(std::string& rows, const AsRead& asRead, char* digits, std::size_t nDigits)
{
    if (asRead.version)
        rows.append(digits, std::to_chars(digits, digits + nDigits, *asRead.version).ptr);
    else
        rows += "\\N";
    rows += '\t';
    if (asRead.version)
        rows += "\\N";
    else
        AppendCopyValue(rows, asRead.geometry);
}

// The entries of one table, a batch at a time: fn(first, last) for each slice.
template <class Entries, class Fn> bool ForEachBatch(const Entries& entries, Fn&& fn)
{
    for (std::size_t start = 0; start < entries.size(); start += kBatchRows)
        if (!fn(start, std::min(entries.size(), start + kBatchRows)))
            return false;
    return true;
}

} // namespace

namespace {

// The feature of a new row as the operator knows it: its layer (the class without one),
// its UFID and the entity's number.
std::string FeatureNamed(const CMXSpatialDB::NewRow& row)
{
    const CMXEntity* entity = row.entity;
    const std::string layer = entity && entity->m_pSystemLayer ? entity->m_pSystemLayer->m_pszName : row.className;
    return MXFrameworkShownText(layer) + " " + MXFrameworkShownText(row.ufid) +
           (entity ? " (객체 " + std::to_string(entity->m_nId) + ")" : std::string());
}

} // namespace

bool CMXSpatialDB::InsertGeometryRows(const std::vector<NewRow>& rows, std::vector<BatchOutcome>& outcomes,
                                      bool bKeepVersions)
{
    outcomes.assign(rows.size(), BatchOutcome::Single);
    // A value the database cannot hold never reaches the COPY text, where a NUL would end
    // it and other bytes refuse the whole COPY unnamed: the feature is named first.
    for (const NewRow& row : rows) {
        std::string why = Session().Unstorable(row.ufid);
        if (why.empty() && !(why = Session().Unstorable(row.className)).empty())
            why = "분류 '" + MXFrameworkShownText(row.className) + "'에 " + why;
        else if (!why.empty())
            why = "UFID에 " + why;
        if (!why.empty())
            return Refuse(row.className, FeatureNamed(row) + ": " + why);
    }
    // Rows by geometry table, in their order.
    std::map<std::string, std::vector<std::pair<std::size_t, GeometryValue>>> byTable;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].entity)
            if (auto value = BatchGeometry(*rows[i].entity))
                byTable[value->table].emplace_back(i, std::move(*value));
    for (const auto& group : byTable) {
        const auto& table = group.first;
        const auto& entries = group.second;
        const auto found = Session().FindClass(table);
        if (!found)
            return NoSuchClass(table);
        const char* column = entries.front().second.column;
        // The rows go by COPY; the version they got is read from the first of them (every
        // row of one COPY has the same).
        const std::string copy = "COPY " + found->quoted + " (ugid, ufid, class_name, " + column + ") FROM STDIN";
        const std::string versionOf = "SELECT xmin::text AS version FROM " + found->quoted + " WHERE ugid = ";
        std::size_t nNext = 0;
        bool bNoCopy = false;
        std::string copyRows;
        while (nNext < entries.size()) {
            const std::size_t start = nNext;
            const std::size_t end = std::min(entries.size(), start + kCopyRows);
            copyRows.clear();
            copyRows.reserve((end - start) *
                             (entries[start].second.text.size() + rows[entries[start].first].ufid.size() +
                              rows[entries[start].first].className.size() + 24));
            char digits[24];
            for (std::size_t k = start; k < end; ++k) {
                const NewRow& row = rows[entries[k].first];
                copyRows.append(digits, std::to_chars(digits, digits + sizeof digits, row.nUGID).ptr);
                copyRows += '\t';
                AppendCopyValue(copyRows, row.ufid);
                copyRows += '\t';
                AppendCopyValue(copyRows, row.className);
                copyRows += '\t';
                AppendCopyValue(copyRows, entries[k].second.text);
                copyRows += '\n';
            }
            // The first row, found by its UGID and UFID; should another row carry both, the
            // newest version is this COPY's.
            const NewRow& first = rows[entries[start].first];
            std::string then;
            if (bKeepVersions) {
                char* ufid = PQescapeLiteral(Session().Connection(), first.ufid.c_str(), first.ufid.size());
                if (!ufid)
                    return Refuse(table, "UFID \"" + first.ufid + "\" cannot be quoted");
                then = versionOf + std::to_string(first.nUGID) + " AND ufid = " + ufid +
                       " ORDER BY pg_catalog.age(xmin) LIMIT 1";
                PQfreemem(ufid);
            }
            CMXPgResult version;
            const auto nCopied = Session().CopyWrite(copy, copyRows, then, version, &bNoCopy, [&](long nLine) {
                const std::size_t k = start + static_cast<std::size_t>(nLine) - 1;
                return k < end ? FeatureNamed(rows[entries[k].first]) : std::string(table);
            });
            if (bNoCopy)
                break;
            if (!nCopied)
                return false;
            if (*nCopied != static_cast<long>(end - start))
                return Refuse(table, "the server took " + std::to_string(*nCopied) + " of " +
                                         std::to_string(end - start) + " rows");
            std::optional<std::uint32_t> nVersion;
            if (const std::string_view text = version.ViewAt(0, version.FieldNumber("version")); !text.empty()) {
                std::uint32_t value = 0;
                const auto [at, error] = std::from_chars(text.data(), text.data() + text.size(), value);
                if (error == std::errc() && at == text.data() + text.size())
                    nVersion = value;
            }
            if (nVersion)
                Session().ExpectRowVersions(end - start);
            for (std::size_t k = start; k < end; ++k) {
                outcomes[entries[k].first] = BatchOutcome::Written;
                if (nVersion)
                    Session().NoteRowVersion(rows[entries[k].first].entity, table, rows[entries[k].first].ufid,
                                             *nVersion);
            }
            nNext = end;
        }
        if (nNext == entries.size())
            continue;
        // A table the server takes no COPY into (row security): a statement a batch.
        const std::string statement =
            "INSERT INTO " + found->quoted + " (ugid, ufid, class_name, " + column +
            ") SELECT v.ugid, v.ufid, v.class_name, ST_GeomFromText(v.geometry) FROM unnest($1::int4[], $2::text[], "
            "$3::text[], $4::text[]) AS v(ugid, ufid, class_name, geometry) RETURNING ufid, xmin::text AS version";
        CArrayLiteral ugids, ufids, classes, geometries;
        RowOfUfid rowOfUfid;
        const std::vector<std::pair<std::size_t, GeometryValue>> left(
            entries.begin() + static_cast<std::ptrdiff_t>(nNext), entries.end());
        const bool bDone = ForEachBatch(left, [&](std::size_t start, std::size_t end) {
            rowOfUfid.clear();
            rowOfUfid.reserve(end - start);
            const NewRow& first = rows[left[start].first];
            ugids.Reserve(end - start, 10);
            ufids.Reserve(end - start, first.ufid.size());
            classes.Reserve(end - start, first.className.size());
            geometries.Reserve(end - start, left[start].second.text.size() + 8);
            for (std::size_t k = start; k < end; ++k) {
                const NewRow& row = rows[left[k].first];
                ugids.Add(row.nUGID);
                ufids.Add(row.ufid);
                classes.Add(row.className);
                geometries.Add(left[k].second.text);
                rowOfUfid[row.ufid] = left[k].first;
            }
            const CMXPgResult result =
                Session().RunWrite(statement, {ugids.Take(), ufids.Take(), classes.Take(), geometries.Take()});
            if (!result || result.RowCount() != static_cast<int>(end - start))
                return false;
            TakeReturnedRows(result, rowOfUfid, table, outcomes,
                             [&](std::size_t i) { return bKeepVersions ? rows[i].entity : nullptr; });
            return true;
        });
        if (!bDone)
            return false;
    }
    return true;
}

bool CMXSpatialDB::UpdateGeometryRows(const std::vector<ChangedRow>& rows, std::vector<BatchOutcome>& outcomes)
{
    outcomes.assign(rows.size(), BatchOutcome::Single);
    struct Entry
    {
        std::size_t index;
        GeometryValue value;
        AsRead asRead;
    };
    std::map<std::string, std::vector<Entry>> byTable;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (!rows[i].entity)
            continue;
        auto value = BatchGeometry(*rows[i].entity);
        if (!value)
            continue;
        auto asRead = AsReadOf(rows[i].pReadAs, value->table, rows[i].ufid);
        if (!asRead)
            continue;
        byTable[value->table].push_back({i, std::move(*value), std::move(*asRead)});
        outcomes[i] = BatchOutcome::Missed;
    }
    for (const auto& group : byTable) {
        const auto& table = group.first;
        const auto& entries = group.second;
        const auto found = Session().FindClass(table);
        if (!found)
            return NoSuchClass(table);
        const std::string column = entries.front().value.column;
        // More rows than one statement carries go by COPY into a temporary table that one
        // UPDATE joins, as psql's COPY and UPDATE would: one plan, one pass over the rows
        // and two round trips, whatever their number. The row is found by UFID and the
        // version its reader saw; one a user changed since has another version and is
        // left alone. A login that may make no temporary table sends them in batches.
        if (entries.size() > kBatchRows && Session().MayMakeTemporaryTables()) {
            std::string copyRows;
            copyRows.reserve(entries.size() *
                             (rows[entries.front().index].ufid.size() + entries.front().value.text.size() + 16));
            RowOfUfid rowOfUfid;
            rowOfUfid.reserve(entries.size());
            char digits[16];
            for (const Entry& entry : entries) {
                const ChangedRow& row = rows[entry.index];
                AppendCopyValue(copyRows, row.ufid);
                copyRows += '\t';
                AppendCopyValue(copyRows, entry.value.text);
                copyRows += '\t';
                AppendAsRead(copyRows, entry.asRead, digits, sizeof digits);
                copyRows += '\n';
                rowOfUfid[row.ufid] = entry.index;
            }
            CMXPgResult result;
            bool bNoCopy = false;
            const auto nCopied = Session().CopyWrite(
                "COPY pg_temp.kartovia_moved (ufid, geometry, version, read_as) FROM STDIN", copyRows,
                "UPDATE " + found->quoted + " AS t SET " + column +
                    " = ST_GeomFromText(v.geometry) FROM pg_temp.kartovia_moved AS v WHERE t.ufid = v.ufid AND " +
                    StillAsRead("t." + column, "v.version", "v.read_as", MatchTolerance()) +
                    " RETURNING t.ufid, t.xmin::text AS version; DROP TABLE pg_temp.kartovia_moved",
                result, &bNoCopy,
                [&](long nLine) {
                    const std::size_t k = static_cast<std::size_t>(nLine) - 1;
                    return k < entries.size()
                               ? MXFrameworkShownText(table) + " " + MXFrameworkShownText(rows[entries[k].index].ufid)
                               : std::string(table);
                },
                "CREATE TEMPORARY TABLE kartovia_moved (ufid text, geometry text, version xid, read_as text) ON "
                "COMMIT DROP");
            if (nCopied) {
                TakeReturnedRows(result, rowOfUfid, table, outcomes, [&](std::size_t i) { return rows[i].entity; });
                continue;
            }
            if (!bNoCopy)
                return false;
        }
        // The UFIDs bound the index scan as well: joined alone, the server reads the UFID
        // index from its start up to the batch's rows, every batch again, so that a send of
        // many batches grew with the square of its rows.
        const std::string statement =
            "UPDATE " + found->quoted + " AS t SET " + column +
            " = ST_GeomFromText(v.geometry) FROM unnest($1::text[], $2::text[], $3::text[], $4::text[]) AS v(ufid, "
            "geometry, version, read_as) WHERE t.ufid = ANY($1::text[]) AND t.ufid = v.ufid AND " +
            StillAsRead("t." + column, "NULLIF(v.version, '')::xid", "NULLIF(v.read_as, '')", "$5::float8") +
            " RETURNING t.ufid, t.xmin::text AS version";
        CArrayLiteral ufids, geometries, versions, readAs;
        RowOfUfid rowOfUfid;
        const std::string tolerance = MatchTolerance();
        const bool bDone = ForEachBatch(entries, [&](std::size_t start, std::size_t end) {
            rowOfUfid.clear();
            rowOfUfid.reserve(end - start);
            ufids.Reserve(end - start, rows[entries[start].index].ufid.size());
            geometries.Reserve(end - start, entries[start].value.text.size() + 8);
            versions.Reserve(end - start, 10);
            for (std::size_t k = start; k < end; ++k) {
                const ChangedRow& row = rows[entries[k].index];
                ufids.Add(row.ufid);
                geometries.Add(entries[k].value.text);
                AddAsRead(versions, readAs, entries[k].asRead);
                rowOfUfid[row.ufid] = entries[k].index;
            }
            const CMXPgResult result = Session().RunWrite(
                statement, {ufids.Take(), geometries.Take(), versions.Take(), readAs.Take(), tolerance});
            if (!result)
                return false;
            TakeReturnedRows(result, rowOfUfid, table, outcomes, [&](std::size_t i) { return rows[i].entity; });
            return true;
        });
        if (!bDone)
            return false;
    }
    return true;
}

bool CMXSpatialDB::DeleteGeometryRows(const std::vector<RemovedRow>& rows, std::vector<BatchOutcome>& outcomes,
                                      std::vector<std::string>* pClassNames)
{
    outcomes.assign(rows.size(), BatchOutcome::Single);
    if (pClassNames)
        pClassNames->assign(rows.size(), std::string());
    std::map<std::string, std::vector<std::pair<std::size_t, AsRead>>> byTable;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        auto asRead = AsReadOf(rows[i].pReadAs, rows[i].table, rows[i].ufid);
        if (!asRead)
            continue;
        byTable[rows[i].table].emplace_back(i, std::move(*asRead));
        outcomes[i] = BatchOutcome::Missed;
    }
    for (const auto& group : byTable) {
        const auto& table = group.first;
        const auto& entries = group.second;
        const auto found = Session().FindClass(table);
        if (!found)
            return NoSuchClass(table);
        // As the moves: only a row still at the version its reader saw is deleted, and
        // the UFIDs bound the index scan.
        const std::string statement =
            "DELETE FROM " + found->quoted +
            " AS t USING unnest($1::text[], $2::text[], $3::text[]) AS v(ufid, version, read_as) WHERE t.ufid = "
            "ANY($1::text[]) AND t.ufid = v.ufid AND " +
            StillAsRead("t." + std::string(GeometryColumn(table)), "NULLIF(v.version, '')::xid",
                        "NULLIF(v.read_as, '')", "$4::float8") +
            " RETURNING t.ufid, t.class_name";
        CArrayLiteral ufids, versions, readAs;
        RowOfUfid rowOfUfid;
        const std::string tolerance = MatchTolerance();
        const bool bDone = ForEachBatch(entries, [&](std::size_t start, std::size_t end) {
            rowOfUfid.clear();
            rowOfUfid.reserve(end - start);
            ufids.Reserve(end - start, rows[entries[start].first].ufid.size());
            versions.Reserve(end - start, 10);
            for (std::size_t k = start; k < end; ++k) {
                ufids.Add(rows[entries[k].first].ufid);
                AddAsRead(versions, readAs, entries[k].second);
                rowOfUfid[rows[entries[k].first].ufid] = entries[k].first;
            }
            const CMXPgResult result =
                Session().RunWrite(statement, {ufids.Take(), versions.Take(), readAs.Take(), tolerance});
            if (!result)
                return false;
            TakeReturnedRows(result, rowOfUfid, table, outcomes,
                             [](std::size_t) -> const CMXEntity* { return nullptr; });
            // The class each deleted row named: its attribute row is there.
            for (int r = 0; pClassNames && r < result.RowCount(); ++r)
                if (const auto at = rowOfUfid.find(result.Text(r, "ufid")); at != rowOfUfid.end())
                    (*pClassNames)[at->second] = result.Text(r, "class_name");
            return true;
        });
        if (!bDone)
            return false;
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (outcomes[i] != BatchOutcome::Written)
            continue;
        Session().NoteRowVersion(rows[i].pReadAs, rows[i].table, rows[i].ufid, std::nullopt);
        Session().NoteDeletedRow(rows[i].table, rows[i].ufid);
    }
    return true;
}

bool CMXSpatialDB::StateOfRows(const std::vector<RemovedRow>& rows, std::vector<RowState>& states)
{
    states.assign(rows.size(), RowState());
    if (rows.empty())
        return true;
    std::map<std::string, std::vector<std::size_t>> byTable;
    for (std::size_t i = 0; i < rows.size(); ++i)
        byTable[rows[i].table].push_back(i);
    std::string statement;
    std::vector<std::string> params{MatchTolerance()};
    std::vector<const std::vector<std::size_t>*> tables;
    for (const auto& [table, indices] : byTable) {
        CArrayLiteral ufids, versions, readAs;
        for (const std::size_t i : indices) {
            ufids.Add(rows[i].ufid);
            AddAsRead(versions, readAs, AsReadOf(rows[i].pReadAs, table, rows[i].ufid).value_or(AsRead()));
        }
        const std::string first = "$" + std::to_string(params.size() + 1);
        params.insert(params.end(), {ufids.Take(), versions.Take(), readAs.Take()});
        // The program's own three table names: quoted as they are.
        statement += std::string(statement.empty() ? "" : " UNION ALL ") + "SELECT " + std::to_string(tables.size()) +
                     " AS part, v.n, bool_or(t.ufid IS NOT NULL) AS remains, coalesce(bool_or(" +
                     StillAsRead("t." + std::string(GeometryColumn(table)), "NULLIF(v.version, '')::xid",
                                 "NULLIF(v.read_as, '')", "$1::float8") +
                     "), false) AS as_read FROM unnest(" + first + "::text[], $" + std::to_string(params.size() - 1) +
                     "::text[], $" + std::to_string(params.size()) +
                     "::text[]) WITH ORDINALITY AS v(ufid, version, read_as, n) LEFT JOIN \"" + table +
                     "\" AS t ON t.ufid = v.ufid GROUP BY v.n";
        tables.push_back(&indices);
    }
    const CMXPgResult result = Session().Run(statement, params);
    if (!result)
        return false;
    for (int r = 0; r < result.RowCount(); ++r) {
        const auto part = result.Integer(r, "part");
        const auto n = result.Integer(r, "n");
        if (!part || !n || *part < 0 || static_cast<std::size_t>(*part) >= tables.size() || *n < 1 ||
            static_cast<std::size_t>(*n) > tables[*part]->size())
            continue;
        RowState& state = states[(*tables[*part])[*n - 1]];
        state.bRemains = result.Text(r, "remains") == "t";
        state.bAsRead = result.Text(r, "as_read") == "t";
    }
    return true;
}

bool CMXSpatialDB::FindTakenUfids(const MXFrameworkClass& found, const std::vector<std::string>& ufids,
                                  std::set<std::string>* pTaken)
{
    const auto take = [pTaken](const CMXPgResult& taken) {
        for (int r = 0; r < taken.RowCount(); ++r)
            pTaken->insert(taken.Text(r, "ufid"));
    };
    const std::string query = "SELECT t.ufid FROM " + found.quoted + " AS t JOIN ";
    // Many go by COPY into a temporary table: the server reads COPY's lines several times
    // faster than the elements of an array literal. A login that may make no temporary
    // table sends the array.
    if (ufids.size() > kBatchRows && Session().MayMakeTemporaryTables()) {
        std::string lines;
        lines.reserve(ufids.size() * (ufids.front().size() + 1));
        for (const std::string& ufid : ufids) {
            AppendCopyValue(lines, ufid);
            lines += '\n';
        }
        CMXPgResult taken;
        bool bNoCopy = false;
        const auto nCopied = Session().CopyWrite(
            "COPY pg_temp.kartovia_new_ufids (ufid) FROM STDIN", lines,
            query + "pg_temp.kartovia_new_ufids AS c ON t.ufid = c.ufid; DROP TABLE pg_temp.kartovia_new_ufids", taken,
            &bNoCopy, {}, "CREATE TEMPORARY TABLE kartovia_new_ufids (ufid text) ON COMMIT DROP");
        if (nCopied && *nCopied == static_cast<long>(ufids.size())) {
            take(taken);
            return true;
        }
        if (nCopied)
            return Refuse(found.quoted, "the server took " + std::to_string(*nCopied) + " of " +
                                            std::to_string(ufids.size()) + " UFIDs");
        if (!bNoCopy)
            return false;
    }
    // Joined, not compared with = ANY: the server would weigh every element of the list
    // while planning. A source's prefix may hold any character: the literal quotes each.
    const CMXPgResult taken =
        Session().Run(query + "unnest($1::text[]) AS c(ufid) ON t.ufid = c.ufid", {MXFrameworkTextArray(ufids)});
    if (!taken)
        return false;
    take(taken);
    return true;
}

bool CMXSpatialDB::DeleteClassRows(const std::string& className, const std::vector<std::string>& ufids)
{
    const auto found = Session().FindClass(className);
    if (!found)
        return NoSuchClass(className);
    const std::string statement = "DELETE FROM " + found->quoted + " WHERE ufid = ANY($1::text[])";
    return ForEachBatch(ufids, [&](std::size_t start, std::size_t end) {
        return static_cast<bool>(Session().RunWrite(
            statement, {ArrayLiteral(std::vector<std::string>(ufids.begin() + static_cast<std::ptrdiff_t>(start),
                                                              ufids.begin() + static_cast<std::ptrdiff_t>(end)))}));
    });
}

bool MXFrameworkCopiesColumnType(unsigned int oid)
{
    switch (oid) {
    case 20:   // int8
    case 21:   // int2
    case 23:   // int4
    case 700:  // float4
    case 701:  // float8
    case 1700: // numeric
    case 25:   // text
    case 1042: // bpchar
    case 1043: // varchar
        return true;
    default:
        return false;
    }
}

namespace {

// The column as the catalogue spells it, for a name written in any case; null when the
// class has no such column.
const std::string* SpelledColumn(const std::vector<std::string>& columns, const std::string& wanted)
{
    const auto found = std::find_if(columns.begin(), columns.end(), [&wanted](const std::string& name) {
        return name.size() == wanted.size() && std::equal(name.begin(), name.end(), wanted.begin(), [](char a, char b) {
                   const auto lower = [](char c) {
                       return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
                   };
                   return lower(a) == lower(b);
               });
    });
    return found == columns.end() ? nullptr : &*found;
}

// A JSON string of the text (quotes, backslashes and control characters escaped).
void AppendJsonString(std::string& json, const std::string& text)
{
    json += '"';
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            json += '\\';
            json += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            json += escaped;
        } else {
            json += c;
        }
    }
    json += '"';
}

} // namespace

bool CMXSpatialDB::CopyAttributeRows(const std::string& className, const std::vector<CopiedRow>& rows)
{
    if (rows.empty())
        return true;
    const auto found = Session().FindClass(className);
    if (!found)
        return NoSuchClass(className);
    const CMXPgResult columns =
        Session().Run("SELECT quote_ident(attname) AS name, atttypid::int8 AS type FROM pg_catalog.pg_attribute WHERE "
                      "attrelid = $1::oid AND attnum > 0 AND NOT attisdropped AND attname NOT IN ('setof_ugid', "
                      "'ufid') ORDER BY attnum",
                      {std::to_string(found->oid)});
    if (!columns)
        return false;
    std::string names = "setof_ugid, ufid";
    std::string values = "v.ugid, v.ufid";
    for (int i = 0; i < columns.RowCount(); ++i) {
        if (!MXFrameworkCopiesColumnType(static_cast<unsigned int>(columns.Integer(i, "type").value_or(0))))
            continue;
        names += ", " + columns.Text(i, "name");
        values += ", s." + columns.Text(i, "name");
    }
    // Each new row takes the values of its source's first row, as the single copy does;
    // a source without a row gives none.
    const std::string statement = "INSERT INTO " + found->quoted + " (" + names + ") SELECT " + values +
                                  " FROM unnest($1::text[], $2::text[], $3::int4[]) AS v(source, ufid, ugid) "
                                  "CROSS JOIN LATERAL (SELECT * FROM " +
                                  found->quoted + " AS c WHERE c.ufid = v.source LIMIT 1) AS s";
    return ForEachBatch(rows, [&](std::size_t start, std::size_t end) {
        std::vector<std::string> sources, ufids, ugids;
        for (std::size_t k = start; k < end; ++k) {
            sources.push_back(rows[k].sourceUFID);
            ufids.push_back(rows[k].ufid);
            ugids.push_back(std::to_string(rows[k].nUGID));
        }
        return static_cast<bool>(
            Session().RunWrite(statement, {ArrayLiteral(sources), ArrayLiteral(ufids), ArrayLiteral(ugids)}));
    });
}

bool CMXSpatialDB::InsertClassRows(const std::string& className, const std::vector<ClassRow>& rows)
{
    if (rows.empty())
        return true;
    CMXFrameworkSession& session = Session();
    const auto found = session.FindClass(className);
    if (!found)
        return NoSuchClass(className);
    auto known = session.m_columns.find(found->oid);
    if (known == session.m_columns.end())
        known = session.m_columns.emplace(found->oid, GetAttributeNames(className)).first;
    // Rows by the columns they name; each group is one statement a batch, its values
    // turned into the class's row type by the server (each column's own input).
    std::map<std::vector<std::string>, std::vector<std::size_t>> byColumns;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        std::vector<std::string> spelledNames;
        for (const auto& column : rows[i].columns) {
            const std::string* spelled = SpelledColumn(known->second, column.first);
            if (!spelled)
                return Refuse(className, "no column \"" + column.first + "\"");
            spelledNames.push_back(*spelled);
        }
        byColumns[spelledNames].push_back(i);
    }
    for (const auto& group : byColumns) {
        const auto& spelledNames = group.first;
        const auto& indices = group.second;
        std::string names = "setof_ugid, ufid";
        for (const std::string& name : spelledNames) {
            char* quoted = PQescapeIdentifier(session.Connection(), name.c_str(), name.size());
            if (!quoted)
                return Refuse(className, "column name \"" + name + "\" cannot be quoted");
            names += std::string(", ") + quoted;
            PQfreemem(quoted);
        }
        const std::string statement = "INSERT INTO " + found->quoted + " (" + names + ") SELECT " + names +
                                      " FROM json_populate_recordset(NULL::" + found->quoted + ", $1::json)";
        const bool bDone = ForEachBatch(indices, [&](std::size_t start, std::size_t end) {
            std::string json = "[";
            for (std::size_t k = start; k < end; ++k) {
                const ClassRow& row = rows[indices[k]];
                json += k > start ? ",{\"setof_ugid\":" : "{\"setof_ugid\":";
                json += std::to_string(row.nSetOfUGID) + ",\"ufid\":";
                AppendJsonString(json, row.ufid);
                for (std::size_t c = 0; c < spelledNames.size(); ++c) {
                    json += ',';
                    AppendJsonString(json, spelledNames[c]);
                    json += ':';
                    if (rows[indices[k]].columns[c].second)
                        AppendJsonString(json, *rows[indices[k]].columns[c].second);
                    else
                        json += "null";
                }
                json += '}';
            }
            json += ']';
            const CMXPgResult result = session.RunWrite(statement, {json});
            return result && result.AffectedRows() == static_cast<long>(end - start);
        });
        if (!bDone)
            return false;
    }
    return true;
}

bool CMXSpatialDB::DeleteGeometryRow(const std::string& table, const std::string& ufid, const CMXEntity* pReadAs,
                                     std::string* pClassName)
{
    const auto found = Session().FindClass(table);
    if (!found)
        return NoSuchClass(table);
    std::vector<std::string> params;
    const std::string condition = UnchangedRow(table, GeometryColumn(table), ufid, pReadAs, params);
    const CMXPgResult result =
        Session().RunWrite("DELETE FROM " + found->quoted + " WHERE " + condition + " RETURNING class_name", params);
    if (!result || result.RowCount() == 0)
        return false;
    if (pClassName)
        *pClassName = result.Text(0, "class_name");
    Session().NoteRowVersion(pReadAs, table, ufid, std::nullopt);
    Session().NoteDeletedRow(table, ufid);
    return true;
}

bool CMXSpatialDB::DeleteAttributeRowsOf(const std::vector<RemovedFeatureRows>& features)
{
    if (features.empty())
        return true;
    std::vector<std::string> ufids;
    std::map<std::string, std::set<std::string>> ownClasses;
    for (const RemovedFeatureRows& feature : features) {
        if (feature.ufid.empty())
            continue;
        if (ownClasses.find(feature.ufid) == ownClasses.end())
            ufids.push_back(feature.ufid);
        for (const std::string& className : feature.classNames)
            if (!className.empty())
                ownClasses[feature.ufid].insert(className);
        ownClasses[feature.ufid];
    }
    if (ufids.empty())
        return true;
    // A UFID may be carried by more than one geometry (a point and a line of another
    // class): the classes of the geometries that remain keep their rows.
    std::map<std::string, std::set<std::string>> remaining;
    {
        const std::string statement =
            "SELECT ufid, class_name FROM \"점객체\" WHERE ufid = ANY($1::text[]) UNION ALL SELECT ufid, class_name "
            "FROM \"선객체\" WHERE ufid = ANY($1::text[]) UNION ALL SELECT ufid, class_name FROM \"면객체\" WHERE "
            "ufid = ANY($1::text[])";
        const bool bRead = ForEachBatch(ufids, [&](std::size_t start, std::size_t end) {
            const CMXPgResult rows = Session().Run(
                statement, {ArrayLiteral(std::vector<std::string>(ufids.begin() + static_cast<std::ptrdiff_t>(start),
                                                                  ufids.begin() + static_cast<std::ptrdiff_t>(end)))});
            for (int r = 0; rows && r < rows.RowCount(); ++r)
                remaining[rows.Text(r, "ufid")].insert(rows.Text(r, "class_name"));
            return static_cast<bool>(rows);
        });
        if (!bRead)
            return false;
    }
    // The rows of a deleted feature: in its own classes (the one its geometry row named and
    // its layer's) unless a remaining geometry names that class too; in any other class
    // (found through framework_object, which every class inherits) only when no geometry
    // carries the UFID any more, so that no attribute row outlives its geometry and none
    // of another feature goes with it.
    std::map<std::string, std::set<std::string>> byClass;
    const auto consider = [&](const std::string& className, const std::string& ufid) {
        const auto left = remaining.find(ufid);
        if (left == remaining.end() || left->second.empty()) {
            byClass[className].insert(ufid);
            return;
        }
        if (ownClasses[ufid].count(className) && !left->second.count(className))
            byClass[className].insert(ufid);
    };
    for (const auto& [ufid, classes] : ownClasses)
        for (const std::string& className : classes)
            consider(className, ufid);
    if (const auto root = Session().FindClass("framework_object")) {
        const CMXPgResult held = Session().Run("SELECT c.relname AS class, o.ufid FROM " + root->quoted +
                                                   " AS o JOIN pg_catalog.pg_class c ON c.oid = o.tableoid WHERE "
                                                   "o.ufid = ANY($1::text[])",
                                               {ArrayLiteral(ufids)});
        if (!held)
            return false;
        for (int r = 0; r < held.RowCount(); ++r)
            consider(held.Text(r, "class"), held.Text(r, "ufid"));
    }
    for (const auto& entry : byClass) {
        const auto found = Session().FindClass(entry.first);
        if (!found) {
            // A class the geometry row names but the database lacks holds no row.
            if (!Session().IsConnected())
                return false;
            continue;
        }
        if (!DeleteClassRows(entry.first, std::vector<std::string>(entry.second.begin(), entry.second.end())))
            return false;
    }
    return true;
}

bool CMXSpatialDB::DeleteFeatures(const std::vector<std::string>& categories, IMXOperationProgress* pProgress,
                                  long* pDeleted)
{
    long nDeleted = 0;
    if (pDeleted)
        *pDeleted = 0;
    bool bCounterRead = false;
    const int nSoid = GetMaxSoid(&bCounterRead);
    if (!bCounterRead)
        return false;
    SetCurrentUGID(nSoid);
    if (pProgress)
        MXBeginProgress(*pProgress, "DBMS에서 데이터를 삭제합니다...", 0, std::max(nSoid, 0));
    const CCancelScope cancel(pProgress);
    bool bDone = true;
    if (nSoid > 0) {
        for (const std::string& category : categories) {
            const std::vector<std::string> classes = GetSubClassNames(category);
            // A category without classes of its own may be an image class itself.
            if (classes.empty() && IsImageClass(*this, category)) {
                const auto images = Session().FindClass(category);
                bDone = images && DeleteImages(*images, pProgress, &nDeleted);
            }
            for (const std::string& className : classes) {
                if (!bDone)
                    break;
                const auto found = Session().FindClass(className);
                bDone = found && DeleteInBatches("ONLY " + found->quoted, "", {}, pProgress, true);
                for (const char* table : {"점객체", "선객체", "면객체"}) {
                    if (!bDone)
                        break;
                    const auto geometry = Session().FindClass(table);
                    bDone = geometry && DeleteInBatches(geometry->quoted, " WHERE class_name = $1", {className},
                                                        pProgress, false, &nDeleted);
                }
            }
            if (!bDone)
                break;
        }
    }
    if (pProgress)
        pProgress->DestroyWindow();
    if (pDeleted)
        *pDeleted = nDeleted;
    return bDone && ResetFrameworkSoid();
}

bool CMXSpatialDB::InsertNameKindRecord(const std::string& className, const std::string& ufid, int nSetOfUGID,
                                        const std::string& name, const std::string& kind)
{
    return InsertAttributeRow(className, ufid, nSetOfUGID, name, {{className == "기준점" ? "coord" : "kind", kind}});
}

bool CMXSpatialDB::InsertNameKindObject(const std::string& className, const std::string& ufid, int nSetOfUGID,
                                        const std::string& name, const std::string& kind)
{
    return InsertNameKindRecord(className, ufid, nSetOfUGID, name, kind);
}

bool CMXSpatialDB::InsertParcelRecord(const std::string& className, const std::string& ufid, int nSetOfUGID,
                                      const std::string& name, const std::string& value1, const std::string& value2)
{
    if (className == "도로중심선")
        return InsertAttributeRow(className, ufid, nSetOfUGID, name, {{"kind", value1}, {"num", value2}});
    return InsertParcelObject(className, ufid, nSetOfUGID, name, value1, value2);
}

bool CMXSpatialDB::InsertParcelObject(const std::string& className, const std::string& ufid, int nSetOfUGID,
                                      const std::string& name, const std::string& value1, const std::string& value2)
{
    return InsertAttributeRow(className, ufid, nSetOfUGID, name, {{"jimok", value1}, {"jibun", value2}});
}

bool CMXSpatialDB::InsertNameValueRecord(const std::string& className, const std::string& ufid, int nSetOfUGID,
                                         const std::string& name, float fValue)
{
    if (!std::isfinite(fValue))
        return Refuse(className, "value is not a number");
    char value[64];
    std::snprintf(value, sizeof value, "%.9g", static_cast<double>(fValue));
    return InsertAttributeRow(className, ufid, nSetOfUGID, name, {{"val", value}});
}

bool CMXSpatialDB::InsertNameValueObject(const std::string& className, const std::string& ufid, int nSetOfUGID,
                                         const std::string& name, float fValue)
{
    return InsertNameValueRecord(className, ufid, nSetOfUGID, name, fValue);
}

bool CMXSpatialDB::InsertClassRow(const std::string& className, int nSetOfUGID, const std::string& ufid,
                                  const std::vector<std::pair<std::string, std::optional<std::string>>>& columns)
{
    CMXFrameworkSession& session = Session();
    const auto found = session.FindClass(className);
    if (!found)
        return NoSuchClass(className);
    auto known = session.m_columns.find(found->oid);
    if (known == session.m_columns.end())
        known = session.m_columns.emplace(found->oid, GetAttributeNames(className)).first;
    std::string names = "setof_ugid, ufid";
    std::string placeholders = "$1, $2";
    std::vector<std::string> values{std::to_string(nSetOfUGID), ufid};
    for (const auto& [column, value] : columns) {
        const std::string* spelled = SpelledColumn(known->second, column);
        if (!spelled)
            return Refuse(className, "no column \"" + column + "\"");
        char* quoted = PQescapeIdentifier(session.Connection(), spelled->c_str(), spelled->size());
        if (!quoted)
            return Refuse(className, "column name \"" + column + "\" cannot be quoted");
        names += std::string(", ") + quoted;
        PQfreemem(quoted);
        if (value) {
            values.push_back(*value);
            placeholders += ", $" + std::to_string(values.size());
        } else {
            placeholders += ", NULL";
        }
    }
    const CMXPgResult result =
        session.RunWrite("INSERT INTO " + found->quoted + " (" + names + ") VALUES (" + placeholders + ")", values);
    return result && result.AffectedRows() == 1;
}

namespace {

// Large objects travel in pieces of this size, each one statement waited for as every
// statement is (bounded, and stopped by Cancel), as hexadecimal text.
constexpr std::size_t kLargeObjectPiece = 256 * 1024;

std::string Hex(const char* bytes, std::size_t nBytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(nBytes * 2);
    for (std::size_t i = 0; i < nBytes; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

// The bytes of hexadecimal text; false for text that is not.
bool FromHex(const std::string& text, std::string& bytes)
{
    const auto value = [](char c) {
        return c >= '0' && c <= '9'   ? c - '0'
               : c >= 'a' && c <= 'f' ? c - 'a' + 10
               : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                      : -1;
    };
    if (text.size() % 2 != 0)
        return false;
    bytes.clear();
    bytes.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = value(text[i]);
        const int low = value(text[i + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes += static_cast<char>(high * 16 + low);
    }
    return true;
}

// Stores the file as a new large object in the open transaction; its oid, or nullopt.
std::optional<std::string> ImportLargeObject(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Session().RecordError("lo_import " + path, "the file cannot be read");
        return std::nullopt;
    }
    const std::string oid = Session().RunWrite("SELECT pg_catalog.lo_create(0)::text AS oid").Text(0, "oid");
    if (oid.empty())
        return std::nullopt;
    std::vector<char> piece(kLargeObjectPiece);
    for (long long offset = 0;;) {
        in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
        const std::size_t nRead = static_cast<std::size_t>(in.gcount());
        if (nRead == 0)
            break;
        if (!Session().RunWrite("SELECT pg_catalog.lo_put($1::oid, $2::int8, decode($3, 'hex'))",
                                {oid, std::to_string(offset), Hex(piece.data(), nRead)}))
            return std::nullopt;
        offset += static_cast<long long>(nRead);
    }
    if (in.bad()) {
        Session().RecordError("lo_import " + path, "the file cannot be read");
        return std::nullopt;
    }
    return oid;
}

// Writes the large object to the file: beside it first, then in its place, so that a
// failed export leaves no half file.
bool ExportLargeObject(const std::string& oid, const std::string& path)
{
    const std::string partial = path + ".part";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        if (!out) {
            Session().RecordError("lo_export " + path, "the file cannot be written");
            return false;
        }
        std::string bytes;
        for (long long offset = 0;; offset += static_cast<long long>(kLargeObjectPiece)) {
            const CMXPgResult piece =
                Session().Run("SELECT encode(pg_catalog.lo_get($1::oid, $2::int8, $3::int4), 'hex') AS data",
                              {oid, std::to_string(offset), std::to_string(kLargeObjectPiece)});
            if (!piece || !FromHex(piece.Text(0, "data"), bytes)) {
                out.close();
                std::remove(partial.c_str());
                return false;
            }
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            if (bytes.size() < kLargeObjectPiece)
                break;
        }
        if (!out.flush()) {
            out.close();
            std::remove(partial.c_str());
            Session().RecordError("lo_export " + path, "the file cannot be written");
            return false;
        }
    }
    if (std::rename(partial.c_str(), path.c_str()) != 0) {
        std::remove(partial.c_str());
        Session().RecordError("lo_export " + path, "the file cannot be written");
        return false;
    }
    return true;
}

} // namespace

bool CMXSpatialDB::InsertImage(const std::string& table, const std::string& imageName, int nImageId,
                               const std::string& imagePath)
{
    CMXFrameworkSession& session = Session();
    const auto found = session.FindClass(table);
    if (!found)
        return NoSuchClass(table);
    if (!session.BeginStep())
        return false;
    // The file is read here and sent over the connection: the server's file system is
    // never involved.
    bool bStored = false;
    if (const auto image = ImportLargeObject(imagePath)) {
        const CMXPgResult result =
            session.RunWrite("INSERT INTO " + found->quoted + " (name, setof_ugid, filename) VALUES ($1, $2, $3)",
                             {imageName, std::to_string(nImageId), *image});
        bStored = result && result.AffectedRows() == 1;
    }
    if (session.IsConnected())
        session.EndStep(bStored);
    return bStored;
}

int CMXSpatialDB::GetLastImageId(const std::string& table)
{
    const auto found = Session().FindClass(table);
    if (!found)
        return -1;
    const auto id = Session().Run("SELECT max(setof_ugid) AS id FROM " + found->quoted).Integer(0, "id");
    return id && *id >= 0 ? static_cast<int>(*id) : -1;
}

int CMXSpatialDB::ExportImage(const std::string& table, const std::string& prefix)
{
    if (prefix.empty())
        return 0;
    std::string name = table;
    name.erase(std::remove(name.begin(), name.end(), '/'), name.end());
    const int nLast = GetLastImageId(name);
    const auto found = Session().FindClass(name);
    if (nLast < 0 || !found)
        return 0;
    CMXFrameworkSession& session = Session();
    const CMXPgResult images =
        session.Run("SELECT DISTINCT ON (setof_ugid) setof_ugid, filename FROM " + found->quoted +
                        " WHERE setof_ugid BETWEEN 0 AND $1 AND filename IS NOT NULL ORDER BY setof_ugid",
                    {std::to_string(nLast)});
    int nWritten = 0;
    for (int i = 0; i < images.RowCount() && session.IsConnected(); ++i) {
        const auto id = images.Integer(i, "setof_ugid");
        const std::string image = images.Text(i, "filename");
        if (!id || image.empty())
            continue;
        nWritten += ExportLargeObject(image, prefix + "_" + std::to_string(*id) + ".tif") ? 1 : 0;
    }
    return nWritten;
}
