// Reading framework features into a data set, listings of UFIDs and attribute values.
#include "FrameworkData/MXFrameworkSession.h"
#include "FrameworkData/MXSpatialDB.h"
#include "Platform/MXOperationProgress.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXMBR.h"
#include "Vector/Data/MXPoint.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXReadReport.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <strings.h>

namespace {

CMXFrameworkSession& Session()
{
    return CMXFrameworkSession::Instance();
}

// The server's type oids of the values ReadFeatureAttributes reads.
constexpr unsigned int kFloat4Oid = 700;
constexpr unsigned int kFloat8Oid = 701;
constexpr unsigned int kTextOid = 25;
constexpr unsigned int kVarcharOid = 1043;
constexpr unsigned int kBpcharOid = 1042;

// One geometry table as the selections see it.
struct GeometryTable
{
    const char* name;
    const char* column;
};
constexpr GeometryTable kAreas{"면객체", "boundary"};
constexpr GeometryTable kLines{"선객체", "path"};
constexpr GeometryTable kPoints{"점객체", "location"};

enum class Shape
{
    Any,
    Point,
    Line,
    Area
};

enum class LayerChoice
{
    Active,
    ByClass,
    ByClassFrame
};

std::string Number(const char* format, double value)
{
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

// Rectangle parameters $first .. $first+3 from min x, min y, max x, max y.
std::vector<std::string> RectangleParams(const CMXMBR& rect, const char* format)
{
    return {Number(format, rect.m_vtMin.x), Number(format, rect.m_vtMin.y), Number(format, rect.m_vtMax.x),
            Number(format, rect.m_vtMax.y)};
}

std::string Envelope(int nFirst)
{
    const auto p = [nFirst](int i) { return "$" + std::to_string(nFirst + i) + "::float8"; };
    return "ST_MakeEnvelope(" + p(0) + ", " + p(1) + ", " + p(2) + ", " + p(3) + ")";
}

std::string Segment(int nFirst)
{
    const auto p = [nFirst](int i) { return "$" + std::to_string(nFirst + i) + "::float8"; };
    return "ST_MakeLine(ST_MakePoint(" + p(0) + ", " + p(1) + "), ST_MakePoint(" + p(2) + ", " + p(3) + "))";
}

// The rings of well-known text: every innermost parenthesised list of "x y" pairs, in
// order. POINT(1 2) gives one ring of one vertex; EMPTY gives none. Nullopt for text
// that is not such lists of number pairs.
std::optional<std::vector<std::vector<CMXVertex>>> ParseRings(const std::string& wkt)
{
    std::vector<std::vector<CMXVertex>> rings;
    size_t pos = 0;
    while ((pos = wkt.find('(', pos)) != std::string::npos) {
        ++pos;
        if (pos < wkt.size() && wkt[pos] == '(')
            continue;
        const size_t end = wkt.find(')', pos);
        if (end == std::string::npos)
            return std::nullopt;
        std::vector<CMXVertex> ring;
        const char* cursor = wkt.c_str() + pos;
        const char* stop = wkt.c_str() + end;
        while (cursor < stop) {
            char* after = nullptr;
            const double x = std::strtod(cursor, &after);
            if (after == cursor || after > stop)
                return std::nullopt;
            cursor = after;
            const double y = std::strtod(cursor, &after);
            if (after == cursor || after > stop)
                return std::nullopt;
            cursor = after;
            ring.emplace_back(x, y, 0.0);
            while (cursor < stop && *cursor == ' ')
                ++cursor;
            if (cursor < stop && *cursor != ',')
                return std::nullopt;
            if (cursor < stop)
                ++cursor;
        }
        rings.push_back(std::move(ring));
        pos = end + 1;
    }
    return rings;
}

// The kind of entity a geometry type of the server gives; Shape::Any for the types the
// client cannot make an entity of, with the reason in *pSkip.
Shape ShapeOfType(const std::string& type, MXFrameworkSkip* pSkip)
{
    if (type == "ST_Point")
        return Shape::Point;
    if (type == "ST_LineString")
        return Shape::Line;
    if (type == "ST_Polygon")
        return Shape::Area;
    if (type == "ST_CircularString" || type == "ST_CompoundCurve" || type == "ST_CurvePolygon" ||
        type == "ST_MultiCurve" || type == "ST_MultiSurface")
        *pSkip = MXFrameworkSkip::Curved;
    else if (type == "ST_MultiPoint" || type == "ST_MultiLineString" || type == "ST_MultiPolygon" ||
             type == "ST_GeometryCollection")
        *pSkip = MXFrameworkSkip::MultiPart;
    else
        *pSkip = MXFrameworkSkip::OtherKind;
    return Shape::Any;
}

// The rings of a row whose geometry can become an entity of the shape asked for
// (Shape::Any takes each by its own kind), with the kind in *pShape; otherwise nullopt
// and the reason in *pSkip.
std::optional<std::vector<std::vector<CMXVertex>>> RowRings(const CMXPgResult& rows, int nRow, Shape shape,
                                                            Shape* pShape, MXFrameworkSkip* pSkip)
{
    if (rows.IsNull(nRow, "kind")) {
        *pSkip = MXFrameworkSkip::NullGeometry;
        return std::nullopt;
    }
    if (rows.Text(nRow, "empty") == "t") {
        *pSkip = MXFrameworkSkip::Empty;
        return std::nullopt;
    }
    const Shape actual = ShapeOfType(rows.Text(nRow, "kind"), pSkip);
    if (actual == Shape::Any)
        return std::nullopt;
    if (rows.Text(nRow, "zm") != "0") {
        *pSkip = MXFrameworkSkip::ZOrM;
        return std::nullopt;
    }
    if (shape != Shape::Any && shape != actual) {
        *pSkip = MXFrameworkSkip::OtherKind;
        return std::nullopt;
    }
    auto rings = ParseRings(rows.Text(nRow, "wkt"));
    const bool bOneVertex = actual == Shape::Point;
    if (!rings || rings->empty() || (bOneVertex && (rings->size() != 1 || rings->front().size() != 1)) ||
        (actual == Shape::Line && rings->size() != 1)) {
        *pSkip = MXFrameworkSkip::Unreadable;
        return std::nullopt;
    }
    for (const auto& ring : *rings) {
        if (ring.empty()) {
            *pSkip = MXFrameworkSkip::Unreadable;
            return std::nullopt;
        }
        for (const CMXVertex& vertex : ring)
            if (!MXIsUsableCoordinate(vertex.x) || !MXIsUsableCoordinate(vertex.y)) {
                *pSkip = MXFrameworkSkip::BadCoordinate;
                return std::nullopt;
            }
    }
    *pShape = actual;
    return rings;
}

// The system layer named after the class: found by its exact name, or made (with its
// user layer, found or made likewise) under the user layer named like the class.
short ClassLayer(CMXVectorEngine& dataSet, const std::string& className, bool bFrame)
{
    const std::string layerName = bFrame ? className + "_FRAME" : className;
    if (CMXSystemLayer* found = MXFrameworkSystemLayerNamed(dataSet, layerName))
        return found->m_nLayerId;
    CMXUserLayer* group = MXFrameworkUserLayerNamed(dataSet, className);
    if (!group) {
        auto made = std::make_unique<CMXUserLayer>();
        made->SetName(className.c_str());
        made->SetDescription(className.c_str());
        if (dataSet.AddUserLayer(made.get()) < 0)
            return -1;
        group = made.release();
    }
    auto layer = std::make_unique<CMXSystemLayer>();
    layer->SetName(layerName.c_str());
    layer->SetDescription(layerName.c_str());
    layer->m_nUserLayerId = group->m_nLayerId;
    if (dataSet.AddSystemLayer(layer.get()) < 0)
        return -1;
    return layer.release()->m_nLayerId;
}

// Makes the entity of one row and adds it, or counts the row as skipped; either way the
// row is in the read report. The row's version is noted for later updates.
void AddRow(CMXVectorEngine& dataSet, const CMXPgResult& rows, int nRow, const char* table, Shape shape,
            LayerChoice layerChoice)
{
    MXFrameworkReadReport& report = Session().m_readReport;
    Shape actual = Shape::Any;
    MXFrameworkSkip skip = MXFrameworkSkip::Unreadable;
    const auto rings = RowRings(rows, nRow, shape, &actual, &skip);
    if (!rings) {
        report.Skip(skip);
        return;
    }
    std::unique_ptr<CMXEntity> entity;
    if (actual == Shape::Point) {
        auto point = std::make_unique<CMXPoint>();
        point->m_vtPoint = (*rings)[0][0];
        entity = std::move(point);
    } else if (actual == Shape::Line) {
        auto line = std::make_unique<CMXLine>();
        for (const CMXVertex& vertex : (*rings)[0])
            line->AddVertex(vertex.x, vertex.y, 0.0);
        entity = std::move(line);
    } else {
        auto polygon = std::make_unique<CMXPolygon>();
        for (const auto& ring : *rings) {
            auto list = std::make_unique<CMXVertexList>();
            for (const CMXVertex& vertex : ring)
                list->AddVertex(vertex);
            polygon->m_ringList.push_back(std::move(list));
        }
        entity = std::move(polygon);
    }
    entity->m_strUFID = rows.Text(nRow, "ufid");
    entity->m_crLineColor = dataSet.m_crLineColor;
    entity->m_nLineType = dataSet.m_nLineType;
    entity->m_nLineWidth = dataSet.m_nLineWidth;
    entity->SetByLayer(true);
    entity->m_nLayerId = layerChoice == LayerChoice::Active ? dataSet.m_nActiveLayerId
                                                            : ClassLayer(dataSet, rows.Text(nRow, "class_name"),
                                                                         layerChoice == LayerChoice::ByClassFrame);
    entity->UpdateMBR();
    // The data set refuses an entity only for want of its layer.
    if (dataSet.AddEntity(entity.get()) < 0) {
        report.Skip(MXFrameworkSkip::Unreadable);
        return;
    }
    if (const auto version = rows.Integer(nRow, "version"))
        Session().NoteRowVersion(entity.get(), table, entity->m_strUFID, static_cast<std::uint32_t>(*version));
    entity.release();
    ++report.nRead;
}

// A selection's statement failed: the server's text goes to the read report.
bool Failed()
{
    Session().m_readReport.errors.push_back(Session().m_lastError);
    return false;
}

// The select list every selection reads: UFID, class, geometry kind and text.
std::string SelectList(const std::string& quotedTable, const char* column)
{
    const std::string geometry = quotedTable + "." + column;
    return "SELECT " + quotedTable + ".ufid AS ufid, " + quotedTable + ".class_name AS class_name, " + quotedTable +
           ".xmin::text AS version, ST_GeometryType(" + geometry + ") AS kind, ST_Zmflag(" + geometry +
           ") AS zm, ST_IsEmpty(" + geometry + ") AS empty, ST_AsText(" + geometry + ") AS wkt";
}

// Runs "SELECT ... FROM table WHERE <condition>" and adds its rows; rows of another shape
// are skipped and counted.
bool SelectSingle(CMXVectorEngine* pDataSet, const GeometryTable& table, Shape shape, LayerChoice layerChoice,
                  const std::string& condition, const std::vector<std::string>& params)
{
    if (!pDataSet)
        return false;
    const auto found = Session().FindClass(table.name);
    if (!found)
        return Failed();
    const CMXPgResult rows = Session().Run(SelectList(found->quoted, table.column) + " FROM " + found->quoted +
                                               " WHERE " + condition + " ORDER BY " + found->quoted + ".ugid",
                                           params);
    if (!rows)
        return Failed();
    for (int i = 0; i < rows.RowCount(); ++i)
        AddRow(*pDataSet, rows, i, table.name, shape, layerChoice);
    return true;
}

std::string Geometry(const GeometryTable& table)
{
    return table.column;
}

// The literal-substring test of a UFID against parameter $n.
std::string UfidContains(const std::string& column, int nParam)
{
    return "strpos(" + column + ", $" + std::to_string(nParam) + ") > 0";
}

bool SelectCrossing(CMXVectorEngine* pDataSet, const GeometryTable& table, Shape shape, LayerChoice layerChoice,
                    double x1, double y1, double x2, double y2)
{
    return SelectSingle(pDataSet, table, shape, layerChoice, "ST_Crosses(" + Segment(1) + ", " + Geometry(table) + ")",
                        {Number("%.2f", x1), Number("%.2f", y1), Number("%.2f", x2), Number("%.2f", y2)});
}

// The three geometry tables in reading order.
constexpr GeometryTable kAllTables[] = {kAreas, kLines, kPoints};

// Runs one statement per table and adds each row by its own kind.
bool SelectJoined(CMXVectorEngine* pDataSet, const std::string& attributeQuery, const std::string& attributeClass,
                  const CMXMBR* pRect, IMXOperationProgress* pProgress)
{
    // From the first statement on, while the server works, the progress window stays alive and its Cancel stops the
    // statement.
    const CMXSpatialDB::CCancelScope watchCancel(pProgress);
    if (!pDataSet)
        return false;
    const auto attribute = Session().FindClass(attributeClass);
    if (!attribute) {
        if (Session().IsConnected())
            Session().RecordError(attributeClass, "no such class: " + attributeClass);
        return Failed();
    }
    const std::string condition = MXFrameworkQueryCondition(attributeQuery);
    // The condition goes to the server as typed; it must stand on its own, so that a
    // bracket, a quote or a comment in it cannot reach into the statement around it.
    if (const std::string why = MXFrameworkConditionProblem(condition); !why.empty()) {
        Session().RecordError(condition, why);
        return Failed();
    }
    // Whatever session state the condition leaves behind (a session lock) is released
    // after it; settings it changed are undone with its read-only transaction.
    struct ResetAfter
    {
        ~ResetAfter()
        {
            if (Session().IsConnected())
                Session().Run("SELECT pg_catalog.pg_advisory_unlock_all()");
        }
    } resetAfter;

    for (const GeometryTable& table : kAllTables) {
        const auto found = Session().FindClass(table.name);
        if (!found)
            return Failed();
        const std::string geometry = found->quoted + "." + table.column;
        // Each feature with a row of the class that meets the condition, once. The
        // condition is bracketed inside its own subquery, so that an "or" in it cannot
        // reach past the class or the rectangle.
        std::string statement = SelectList(found->quoted, table.column) + " FROM " + found->quoted +
                                " WHERE EXISTS (SELECT 1 FROM " + attribute->quoted + " WHERE " + attribute->quoted +
                                ".ufid = " + found->quoted + ".ufid";
        if (!condition.empty())
            statement += " AND (" + condition + "\n)";
        statement += ")";
        std::vector<std::string> params;
        if (pRect) {
            statement += " AND ST_Intersects(" + Envelope(1) + ", " + geometry + ")";
            params = RectangleParams(*pRect, "%.2f");
        }
        statement += " ORDER BY " + found->quoted + ".ugid";
        if (pProgress)
            MXBeginProgress(*pProgress, "기본지리정보(Framework) DBMS에서 객체를 읽고 있습니다...", 0, 1);
        const CMXPgResult rows = Session().RunReadOnly(statement, params);
        if (!rows) {
            if (pProgress)
                pProgress->DestroyWindow();
            return Failed();
        }
        if (rows.RowCount() == 0) {
            if (pProgress)
                pProgress->DestroyWindow();
            continue;
        }
        if (pProgress)
            pProgress->SetRange(0, rows.RowCount());
        for (int i = 0; i < rows.RowCount(); ++i) {
            AddRow(*pDataSet, rows, i, table.name, Shape::Any, LayerChoice::ByClass);
            if (pProgress) {
                pProgress->OffsetPos(1);
                if (pProgress->CheckCancelButton())
                    break;
            }
        }
        if (pProgress)
            pProgress->DestroyWindow();
    }
    return true;
}

} // namespace

CMXSystemLayer* MXFrameworkSystemLayerNamed(const CMXVectorEngine& dataSet, const std::string& name)
{
    for (CMXUserLayer* group : dataSet.m_mxUserLayerList)
        if (group)
            for (CMXSystemLayer* layer : group->m_mxSystemLayerList)
                if (layer && layer->m_pszName == name)
                    return layer;
    return nullptr;
}

CMXUserLayer* MXFrameworkUserLayerNamed(const CMXVectorEngine& dataSet, const std::string& name)
{
    for (CMXUserLayer* group : dataSet.m_mxUserLayerList)
        if (group && group->m_pszName == name)
            return group;
    return nullptr;
}

bool CMXSpatialDB::SelectAreasInRectangle(CMXVectorEngine* pDataSet, const CMXMBR& rect)
{
    return SelectSingle(pDataSet, kAreas, Shape::Area, LayerChoice::ByClass,
                        "ST_Intersects(" + Envelope(1) + ", " + Geometry(kAreas) + ")", RectangleParams(rect, "%.2f"));
}

bool CMXSpatialDB::SelectAreasCrossingLine(CMXVectorEngine* pDataSet, double x1, double y1, double x2, double y2)
{
    return SelectCrossing(pDataSet, kAreas, Shape::Area, LayerChoice::ByClass, x1, y1, x2, y2);
}

bool CMXSpatialDB::SelectFrameAreasCrossingLine(CMXVectorEngine* pDataSet, double x1, double y1, double x2, double y2)
{
    return SelectCrossing(pDataSet, kAreas, Shape::Area, LayerChoice::ByClassFrame, x1, y1, x2, y2);
}

bool CMXSpatialDB::SelectAreasNearLine(CMXVectorEngine* pDataSet, const CMXMBR& segment)
{
    return SelectSingle(pDataSet, kAreas, Shape::Area, LayerChoice::ByClass,
                        "ST_DWithin(" + Geometry(kAreas) + ", " + Segment(1) + ", 500)",
                        RectangleParams(segment, "%.4f"));
}

bool CMXSpatialDB::SelectAreasByUFID(CMXVectorEngine* pDataSet, const std::string& text)
{
    return SelectSingle(pDataSet, kAreas, Shape::Area, LayerChoice::ByClass, UfidContains("ufid", 1), {text});
}

bool CMXSpatialDB::SelectLinesInRectangle(CMXVectorEngine* pDataSet, const CMXMBR& rect)
{
    return SelectSingle(pDataSet, kLines, Shape::Line, LayerChoice::ByClass,
                        "ST_Intersects(" + Envelope(1) + ", " + Geometry(kLines) + ")", RectangleParams(rect, "%.2f"));
}

bool CMXSpatialDB::SelectLinesCrossingLineUnion(CMXVectorEngine* pDataSet, double x1, double y1, double x2, double y2)
{
    // Both halves of the union test the same segment: one statement, each line once.
    return SelectCrossing(pDataSet, kLines, Shape::Line, LayerChoice::ByClass, x1, y1, x2, y2);
}

bool CMXSpatialDB::SelectLinesCrossingLine(CMXVectorEngine* pDataSet, double x1, double y1, double x2, double y2)
{
    return SelectCrossing(pDataSet, kLines, Shape::Line, LayerChoice::ByClass, x1, y1, x2, y2);
}

bool CMXSpatialDB::SelectFrameLinesCrossingLine(CMXVectorEngine* pDataSet, double x1, double y1, double x2, double y2)
{
    return SelectCrossing(pDataSet, kLines, Shape::Line, LayerChoice::ByClassFrame, x1, y1, x2, y2);
}

bool CMXSpatialDB::SelectLinesByUFID(CMXVectorEngine* pDataSet, const std::string& text)
{
    return SelectSingle(pDataSet, kLines, Shape::Line, LayerChoice::ByClass, UfidContains("ufid", 1), {text});
}

bool CMXSpatialDB::SelectPointsInRectangle(CMXVectorEngine* pDataSet, const CMXMBR& rect)
{
    return SelectSingle(pDataSet, kPoints, Shape::Point, LayerChoice::ByClass,
                        "ST_Intersects(" + Envelope(1) + ", " + Geometry(kPoints) + ")", RectangleParams(rect, "%.2f"));
}

bool CMXSpatialDB::SelectPointsByUFID(CMXVectorEngine* pDataSet, const std::string& text)
{
    return SelectSingle(pDataSet, kPoints, Shape::Point, LayerChoice::ByClass, UfidContains("ufid", 1), {text});
}

bool CMXSpatialDB::SelectFeaturesByClass(const std::string& className, CMXVectorEngine* pDataSet,
                                         const std::string& ufidPart)
{
    if (!pDataSet)
        return false;
    // The name as it is: "_" and "%" are characters of a class name, not wildcards.
    std::string condition = "class_name = $1";
    std::vector<std::string> params{className};
    if (!ufidPart.empty()) {
        condition += " AND " + UfidContains("ufid", 2);
        params.push_back(ufidPart);
    }
    for (const GeometryTable& table : kAllTables) {
        SelectSingle(pDataSet, table, Shape::Any, LayerChoice::Active, condition, params);
        // A Cancel, or a connection given up, ends the class: the tables after it would
        // only add "not connected" to the report.
        if (Session().m_bStopWanted || !Session().Connection())
            break;
    }
    return true;
}

bool CMXSpatialDB::SelectFeaturesInRectangle(const std::string& className, CMXVectorEngine* pDataSet,
                                             const std::string& ufidPart, const CMXVertex& minVertex,
                                             const CMXVertex& maxVertex)
{
    if (!pDataSet)
        return false;
    CMXMBR rect;
    rect.SetFromVertices(minVertex, maxVertex);
    for (const GeometryTable& table : kAllTables) {
        std::string condition = "class_name = $1";
        std::vector<std::string> params{className};
        if (!ufidPart.empty()) {
            condition += " AND " + UfidContains("ufid", 2);
            params.push_back(ufidPart);
        }
        condition += " AND ST_Contains(" + Envelope(static_cast<int>(params.size()) + 1) + ", " + Geometry(table) + ")";
        for (std::string& value : RectangleParams(rect, "%.4f"))
            params.push_back(std::move(value));
        SelectSingle(pDataSet, table, Shape::Any, LayerChoice::Active, condition, params);
        if (Session().m_bStopWanted || !Session().Connection())
            break;
    }
    return true;
}

bool CMXSpatialDB::SelectJoinedFeatures(CMXVectorEngine* pDataSet, const std::string& attributeQuery,
                                        const std::string& attributeClass, IMXOperationProgress* pProgress)
{
    return SelectJoined(pDataSet, attributeQuery, attributeClass, nullptr, pProgress);
}

bool CMXSpatialDB::SelectJoinedFeaturesInRectangle(CMXVectorEngine* pDataSet, const std::string& attributeQuery,
                                                   const CMXMBR& rect, const std::string& attributeClass,
                                                   IMXOperationProgress* pProgress)
{
    return SelectJoined(pDataSet, attributeQuery, attributeClass, &rect, pProgress);
}

std::vector<std::string> CMXSpatialDB::GetUFIDs(const std::string& table)
{
    std::vector<std::string> ufids;
    const auto found = Session().FindClass(table);
    if (!found)
        return ufids;
    // Physical order is what the server hands back first; ctid keeps it stable.
    const CMXPgResult rows = Session().Run("SELECT ufid FROM " + found->quoted + " ORDER BY ctid");
    for (int i = 0; i < rows.RowCount(); ++i)
        ufids.push_back(rows.Text(i, "ufid"));
    return ufids;
}

int CMXSpatialDB::GetUFIDPrefixes(const std::string& table, std::vector<std::string>& prefixes)
{
    const auto found = Session().FindClass(table);
    if (!found)
        return -1;
    const CMXPgResult rows =
        Session().Run("SELECT DISTINCT substring(ufid FROM 1 FOR 13) AS prefix FROM " + found->quoted + " ORDER BY 1");
    if (!rows)
        return -1;
    for (int i = 0; i < rows.RowCount(); ++i)
        prefixes.push_back(rows.Text(i, "prefix"));
    return rows.RowCount();
}

int CMXSpatialDB::ReadFeatureAttributes(const CMXEntity& entity, std::vector<std::string>& values)
{
    const CMXSystemLayer* layer = entity.m_pSystemLayer;
    if (!layer || !layer->m_pUserLayer)
        return 0;
    const auto table = Session().FindClass(layer->m_pszName);
    if (!table)
        return 0;
    // The columns of the class in catalogue order: the first four are the ones every
    // framework class inherits (setof_ugid, ufid, created, modified).
    const std::vector<std::string> attributes = GetAttributeNames(layer->m_pUserLayer->m_pszName);
    const CMXPgResult rows =
        Session().Run("SELECT * FROM " + table->quoted + " WHERE ufid = $1 LIMIT 1", {entity.m_strUFID});
    if (!rows)
        return 0;
    if (rows.RowCount() == 0)
        return -1;
    int nCount = 0;
    const int nFields = std::min(rows.FieldCount(), static_cast<int>(attributes.size()));
    for (int i = 4; i < nFields; ++i) {
        const unsigned int type = rows.FieldType(i);
        if (rows.IsNullAt(0, i)) {
            values.emplace_back();
        } else if (type == kFloat4Oid || type == kFloat8Oid) {
            values.push_back(Number("%.2f", std::strtod(rows.TextAt(0, i).c_str(), nullptr)));
        } else if (type == kTextOid || type == kVarcharOid || type == kBpcharOid) {
            values.push_back(rows.TextAt(0, i));
        } else {
            continue;
        }
        ++nCount;
    }
    return nCount;
}

namespace {

// Walks SQL text and calls visit(position, depth) for each character outside string
// literals, quoted identifiers, dollar-quoted strings and comments, with the bracket
// depth there. The text of a problem (an unclosed literal, an unbalanced bracket) or
// empty.
template <typename Visit> std::string WalkSql(const std::string& text, Visit&& visit)
{
    int depth = 0;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\'' || c == '"') {
            // A doubled quote is the quote itself; E'' strings may escape with a backslash.
            const bool bEscapes = c == '\'' && i > 0 && (text[i - 1] == 'E' || text[i - 1] == 'e');
            size_t j = i + 1;
            for (;; ++j) {
                if (j >= text.size())
                    return c == '"' ? "따옴표(\")가 닫히지 않았습니다" : "따옴표(')가 닫히지 않았습니다";
                if (bEscapes && text[j] == '\\') {
                    ++j;
                    continue;
                }
                if (text[j] == c) {
                    if (j + 1 < text.size() && text[j + 1] == c) {
                        ++j;
                        continue;
                    }
                    break;
                }
            }
            i = j + 1;
            continue;
        }
        if (c == '-' && i + 1 < text.size() && text[i + 1] == '-') {
            const size_t end = text.find('\n', i);
            i = end == std::string::npos ? text.size() : end + 1;
            continue;
        }
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            const size_t end = text.find("*/", i + 2);
            if (end == std::string::npos)
                return "주석(/*)이 닫히지 않았습니다";
            i = end + 2;
            continue;
        }
        if (c == '$') {
            size_t j = i + 1;
            while (j < text.size() && (std::isalnum(static_cast<unsigned char>(text[j])) || text[j] == '_' ||
                                       (static_cast<unsigned char>(text[j]) & 0x80)))
                ++j;
            const bool bTag = j < text.size() && text[j] == '$' &&
                              (j == i + 1 || !std::isdigit(static_cast<unsigned char>(text[i + 1])));
            if (bTag) {
                const std::string tag = text.substr(i, j - i + 1);
                const size_t end = text.find(tag, j + 1);
                if (end == std::string::npos)
                    return "달러 따옴표($...$)가 닫히지 않았습니다";
                i = end + tag.size();
                continue;
            }
        }
        if (c == '(')
            ++depth;
        if (c == ')' && --depth < 0)
            return "닫는 괄호가 여는 괄호보다 많습니다";
        visit(i, depth);
        ++i;
    }
    return depth == 0 ? std::string() : "괄호가 닫히지 않았습니다";
}

bool IsWordCharacter(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || (static_cast<unsigned char>(c) & 0x80);
}

// Whether the word starts at pos in the text, as a word of its own (case ignored unless
// bExactCase).
bool WordAt(const std::string& text, size_t pos, const char* word, bool bExactCase = false)
{
    const size_t length = std::strlen(word);
    if (pos + length > text.size() || (bExactCase ? std::strncmp(text.c_str() + pos, word, length)
                                                  : strncasecmp(text.c_str() + pos, word, length)) != 0)
        return false;
    return (pos == 0 || !IsWordCharacter(text[pos - 1])) &&
           (pos + length == text.size() || !IsWordCharacter(text[pos + length]));
}

} // namespace

std::string MXFrameworkConditionProblem(const std::string& condition)
{
    bool bSemicolon = false;
    std::string why = WalkSql(condition, [&](size_t pos, int) { bSemicolon |= condition[pos] == ';'; });
    if (why.empty() && bSemicolon)
        why = "조건에는 문장 하나만 쓸 수 있습니다(;)";
    return why;
}

MXFrameworkTypedQuery MXRewriteFrameworkQuery(const std::string& query)
{
    MXFrameworkTypedQuery typed;
    // The class: the word after the first "from" outside literals; without one, from the
    // fifth character.
    size_t start = std::string::npos;
    WalkSql(query, [&](size_t pos, int) {
        if (start == std::string::npos && WordAt(query, pos, "from"))
            start = pos + 5;
    });
    if (start == std::string::npos)
        start = std::min<size_t>(4, query.size());
    start = std::min(start, query.size());
    const size_t end = query.find(' ', start);
    typed.table = query.substr(start, end == std::string::npos ? std::string::npos : end - start);

    // "*" of the select list and the word UFID become the class's UFID column, outside
    // literals only (a "*" of the condition multiplies).
    std::vector<std::pair<size_t, size_t>> replaced;
    WalkSql(query, [&](size_t pos, int) {
        if (query[pos] == '*' && pos < start)
            replaced.emplace_back(pos, 1);
        else if (WordAt(query, pos, "UFID", true) && (pos == 0 || query[pos - 1] != '.'))
            replaced.emplace_back(pos, 4);
    });
    std::string rewritten;
    size_t pos = 0;
    for (const auto& [at, length] : replaced) {
        if (at < pos)
            continue;
        rewritten += query.substr(pos, at - pos) + typed.table + ".UFID";
        pos = at + length;
    }
    rewritten += query.substr(pos);
    typed.statement = rewritten;
    return typed;
}

std::string MXFrameworkQueryCondition(const std::string& query)
{
    // The first "where" outside literals and comments, not at the very start.
    size_t where = std::string::npos;
    WalkSql(query, [&](size_t pos, int) {
        if (where == std::string::npos && pos >= 1 && WordAt(query, pos, "where"))
            where = pos;
    });
    if (where == std::string::npos)
        return std::string();
    return query.substr(std::min(query.size(), where + 6));
}
