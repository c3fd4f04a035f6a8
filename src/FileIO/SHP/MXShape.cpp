#include "FileIO/SHP/MXShape.h"

#include "Database/MXDBEngine.h"
#include "FileIO/SHP/MXShapeProgress.h"
#include "FileIO/SHP/MXShapefileSet.h"
#include "Platform/Encoding.h"
#include "Platform/MXAppSettings.h"
#include "Platform/MXCommonUtil.h"
#include "Platform/MXPathUtil.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXArc.h"
#include "Vector/Data/MXCircle.h"
#include "Vector/Data/MXEllipse.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPoint.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXSymbolEntity.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXText.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Data/MXVertexList.h"
#include "Vector/Engine/MXFormatHandlers.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>

namespace {

constexpr char MSG_OPEN_FAILED[] = "'%s'파일을 여는데 실패했습니다.";
constexpr char MSG_UNREADABLE_TYPE[] = "읽을수 없는 타입의 Shape 파일입니다.";

std::string Format(const char* pattern, const std::string& value)
{
    std::string text = pattern;
    const std::size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, value);
    return text;
}

// The part of the path after its last separator.
std::string FileNameOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file name between the last separator and the last '.'.
std::string TitleOf(const std::string& path)
{
    const std::string name = FileNameOf(path);
    const std::size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string LowerAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The message for a refused shape type; the bare file name goes into it.
std::string RefusedTypeMessage(int nType, const std::string& path)
{
    const char* pattern = nullptr;
    switch (nType) {
    case MX_SHAPE_MULTIPOINT:
        pattern = "Multi Point 타입의 Shape 파일(%s)은 지원하지 않습니다.";
        break;
    case MX_SHAPE_MULTIPOINTZ:
        pattern = "Multi Point(Z) 타입의 Shape 파일(%s)은 지원하지 않습니다.";
        break;
    case MX_SHAPE_MULTIPOINTM:
        pattern = "Multi Point(M) 타입의 Shape 파일(%s)은 지원하지 않습니다.";
        break;
    case MX_SHAPE_MULTIPATCH:
        pattern = "Multi Patch 타입의 Shape 파일(%s)은 지원하지 않습니다.";
        break;
    default:
        return std::string(MSG_UNREADABLE_TYPE) + " (" + FileNameOf(path) + ")";
    }
    return Format(pattern, FileNameOf(path));
}

bool IsImportedType(int nType)
{
    switch (nType) {
    case MX_SHAPE_POINT:
    case MX_SHAPE_ARC:
    case MX_SHAPE_POLYGON:
    case MX_SHAPE_POINTZ:
    case MX_SHAPE_ARCZ:
    case MX_SHAPE_POLYGONZ:
        return true;
    default:
        return false;
    }
}

// Owns a shape object read from a file.
struct ShapeObjectDeleter
{
    void operator()(SHPObject* object) const { SHPDestroyObject(object); }
};
using ShapeObject = std::unique_ptr<SHPObject, ShapeObjectDeleter>;

// Vertex range [first, last) of a part of a shape.
std::pair<int, int> PartRange(const SHPObject& shape, int nPart)
{
    const int first = shape.panPartStart ? shape.panPartStart[nPart] : 0;
    const int last = nPart + 1 < shape.nParts ? shape.panPartStart[nPart + 1] : shape.nVertices;
    return {std::max(first, 0), std::min(last, shape.nVertices)};
}

// The entity a shape record becomes, or null for a record that makes none.
std::unique_ptr<CMXEntity> EntityOfShape(const SHPObject& shape, const CMXVectorEngine& dataSet, short nLayerId)
{
    const bool bZ =
        shape.nSHPType == MX_SHAPE_POINTZ || shape.nSHPType == MX_SHAPE_ARCZ || shape.nSHPType == MX_SHAPE_POLYGONZ;
    const auto z = [&](int i) { return bZ && shape.padfZ ? shape.padfZ[i] : 0.0; };
    std::unique_ptr<CMXEntity> entity;
    switch (shape.nSHPType) {
    case MX_SHAPE_POINT:
    case MX_SHAPE_POINTZ: {
        if (shape.nVertices < 1)
            return nullptr;
        auto point = std::make_unique<CMXPoint>();
        point->m_vtPoint = CMXVertex(shape.padfX[0], shape.padfY[0], z(0));
        entity = std::move(point);
        break;
    }
    case MX_SHAPE_ARC:
    case MX_SHAPE_ARCZ: {
        if (shape.nVertices < 1)
            return nullptr;
        auto line = std::make_unique<CMXLine>();
        for (int i = 0; i < shape.nVertices; ++i)
            line->AddVertex(shape.padfX[i], shape.padfY[i], z(i));
        entity = std::move(line);
        break;
    }
    case MX_SHAPE_POLYGON:
    case MX_SHAPE_POLYGONZ: {
        auto polygon = std::make_unique<CMXPolygon>();
        const int nParts = std::max(shape.nParts, 1);
        for (int nPart = 0; nPart < nParts; ++nPart) {
            const auto [first, last] = PartRange(shape, nPart);
            if (first >= last)
                continue;
            auto ring = std::make_unique<CMXVertexList>();
            for (int i = first; i < last; ++i)
                ring->AddXYZ(shape.padfX[i], shape.padfY[i], z(i));
            // Every ring is closed: an open part gets its first vertex once more.
            if (shape.padfX[last - 1] != shape.padfX[first] || shape.padfY[last - 1] != shape.padfY[first])
                ring->AddXYZ(shape.padfX[first], shape.padfY[first], z(first));
            polygon->m_ringList.push_back(std::move(ring));
        }
        if (polygon->m_ringList.empty())
            return nullptr;
        entity = std::move(polygon);
        break;
    }
    default:
        return nullptr;
    }
    entity->m_nLayerId = nLayerId;
    entity->SetByLayer(true);
    entity->m_crLineColor = dataSet.m_crLineColor;
    if (entity->GetType() != MX_ENTITY_POINT) {
        entity->m_nLineType = dataSet.m_nLineType;
        entity->m_nLineWidth = dataSet.m_nLineWidth;
    }
    entity->UpdateMBR();
    return entity;
}

// The system layer of the name, made (with its user layer when that is missing too)
// in the data set's current drawing attributes.
CMXSystemLayer* LayerForImport(CMXVectorEngine& dataSet, const std::string& name)
{
    CMXSystemLayer* system = dataSet.FindSystemLayerByName(name.c_str());
    if (system)
        return system;
    CMXUserLayer* user = dataSet.FindUserLayerByName(name.c_str());
    if (!user) {
        auto made = std::make_unique<CMXUserLayer>();
        made->SetName(name.c_str());
        made->m_crLineColor = dataSet.m_crLineColor;
        made->m_crFillColor = dataSet.m_crFillColor;
        made->m_nLineType = dataSet.m_nLineType;
        made->m_nLineWidth = dataSet.m_nLineWidth;
        if (dataSet.AddUserLayer(made.get()) != 1)
            return nullptr;
        user = made.release();
    }
    auto layer = std::make_unique<CMXSystemLayer>();
    layer->SetName(name.c_str());
    layer->SetByLayer(true);
    layer->SetFillPolygon(true);
    layer->m_crLineColor = dataSet.m_crLineColor;
    layer->m_crFillColor = dataSet.m_crFillColor;
    layer->m_nLineType = dataSet.m_nLineType;
    layer->m_nLineWidth = dataSet.m_nLineWidth;
    layer->m_pUserLayer = user;
    layer->m_nUserLayerId = user->m_nLayerId;
    if (dataSet.AddSystemLayer(layer.get()) != 1)
        return nullptr;
    return layer.release();
}

// The file's type for the first entity written to it: the kind's type, its Z form when
// the entity passes the Z test.
int FileTypeFor(const CMXEntity& entity)
{
    const int nType = MXShapeTypeOfEntity(entity);
    return nType != 0 && MXShapeEntityHasZ(entity) ? nType + 10 : nType;
}

int BaseTypeOf(int nFileType)
{
    return nFileType > 10 && nFileType < 20 ? nFileType - 10 : nFileType;
}

const char* KindSuffix(int nEntityType)
{
    switch (nEntityType) {
    case MX_ENTITY_POINT:
        return "_point";
    case MX_ENTITY_LINE:
        return "_line";
    case MX_ENTITY_POLYGON:
        return "_polygon";
    case MX_ENTITY_SYMBOL:
        return "_insert";
    case MX_ENTITY_TEXT:
        return "_text";
    case MX_ENTITY_CIRCLE:
        return "_circle";
    case MX_ENTITY_ELLIPSE:
        return "_ellipse";
    case MX_ENTITY_ARC:
        return "_arc";
    default:
        return nullptr;
    }
}

} // namespace

int MXShapeTypeOfEntity(const CMXEntity& entity)
{
    switch (entity.GetType()) {
    case MX_ENTITY_POINT:
    case MX_ENTITY_SYMBOL:
    case MX_ENTITY_TEXT:
        return MX_SHAPE_POINT;
    case MX_ENTITY_LINE:
    case MX_ENTITY_CIRCLE:
    case MX_ENTITY_ELLIPSE:
    case MX_ENTITY_ARC:
        return MX_SHAPE_ARC;
    case MX_ENTITY_POLYGON:
        return MX_SHAPE_POLYGON;
    default:
        return MX_SHAPE_NULL;
    }
}

bool MXShapeEntityHasZ(const CMXEntity& entity)
{
    switch (entity.GetType()) {
    case MX_ENTITY_POINT:
        return static_cast<const CMXPoint&>(entity).m_vtPoint.z != 0.0;
    case MX_ENTITY_LINE: {
        const auto& line = static_cast<const CMXLine&>(entity);
        return line.m_mxVertices.m_nCount > 0 && line.m_mxVertices.m_arrVertex[0].z != 0.0;
    }
    case MX_ENTITY_POLYGON: {
        const auto& polygon = static_cast<const CMXPolygon&>(entity);
        const CMXVertexList* ring = polygon.m_ringList.empty() ? nullptr : polygon.m_ringList.front().get();
        return ring && ring->m_nCount > 0 && ring->m_arrVertex[0].z != 0.0;
    }
    case MX_ENTITY_SYMBOL:
        return static_cast<const CMXSymbolEntity&>(entity).m_vtInsertion.z != 0.0;
    case MX_ENTITY_TEXT:
        return static_cast<const CMXText&>(entity).m_vtInsertion.z != 0.0;
    default:
        return false;
    }
}

CMXShape::CMXShape() : m_nDecimalPlace(MXAppSettings().Setting_DecimalPlace) {}

CMXShape::~CMXShape()
{
    CloseAttributeFile();
    if (m_hSHP)
        SHPClose(m_hSHP);
}

std::string CMXShape::SafeFileName(const std::string& layerName)
{
    std::string name = layerName;
    for (char& c : name)
        if (c == '/' || c == '\\' || c == ':' || (static_cast<unsigned char>(c) < 0x20))
            c = '_';
    if (name.find_first_not_of('.') == std::string::npos)
        name = std::string(name.size() + 1, '_');
    return name;
}

std::string CMXShape::TableNameOf(const std::string& path)
{
    std::string name = FileNameOf(path.size() > 4 ? path.substr(0, path.size() - 4) : std::string());
    const std::size_t underscore = name.find_last_of('_');
    if (underscore != std::string::npos) {
        const std::string suffix = name.substr(underscore);
        for (const int nType : {1, 2, 3, 4, 5, 6, 7, 8})
            if (suffix == KindSuffix(nType))
                return name.substr(0, underscore);
    }
    return name;
}

// ---- Import ----

int CMXShape::Import(const std::string& path)
{
    if (!m_pVectorEngine)
        return 0;
    SHPHandle hSHP = SHPOpen(path.c_str(), "rb");
    if (!hSHP) {
        MXMessageBox(Format(MSG_OPEN_FAILED, path), std::string(), MXPromptIcon::Warning);
        return 0;
    }
    int nRecords = 0;
    int nType = 0;
    SHPGetInfo(hSHP, &nRecords, &nType, nullptr, nullptr);
    // A refused type is told before any layer is made: the data set stays as it was.
    if (!IsImportedType(nType)) {
        SHPClose(hSHP);
        MXMessageBox(RefusedTypeMessage(nType, path), std::string(), MXPromptIcon::Warning);
        return 0;
    }
    std::string name = TitleOf(path);
    for (char& c : name)
        if (c == '-')
            c = '_';
    CMXSystemLayer* layer = LayerForImport(*m_pVectorEngine, name);
    if (!layer) {
        SHPClose(hSHP);
        return 0;
    }
    // Into a data set of its own, an entity's id is its record number, which is how
    // the dBase store beside the file finds its row, also after a null record.
    const bool bIdIsRecord = m_pVectorEngine->m_nNextEntityId == 0;
    std::vector<std::pair<int, int>> recordIds;
    CMXShapeProgress progress;
    progress.Start(path + " 파일을 읽어옵니다.", nRecords);
    for (int i = 0; i < nRecords; ++i) {
        ShapeObject shape(SHPReadObject(hSHP, i));
        if (!shape || shape->nSHPType == MX_SHAPE_NULL)
            continue;
        std::unique_ptr<CMXEntity> entity = EntityOfShape(*shape, *m_pVectorEngine, layer->m_nLayerId);
        if (!entity)
            continue;
        if (bIdIsRecord)
            m_pVectorEngine->m_nNextEntityId = static_cast<std::uint32_t>(i);
        if (m_pVectorEngine->AddEntity(entity.get()) == 1)
            recordIds.emplace_back(i, entity.release()->m_nId);
        progress.Item();
    }
    progress.Finish();
    SHPClose(hSHP);
    ImportRows(path, name, recordIds);
    CloseAttributeFile();
    return 1;
}

void CMXShape::ImportRows(const std::string& path, const std::string& table,
                          const std::vector<std::pair<int, int>>& recordIds)
{
    const std::string dbfPath = MXFindCompanion(path, "dbf");
    // A dBase store on that very file already holds the rows.
    if (!m_pDBEngine || recordIds.empty() ||
        (m_pDBEngine->m_nKind == MX_DBKIND_DBASE && m_pDBEngine->m_strPath == dbfPath) || !OpenAttributeFile(dbfPath))
        return;
    if (!m_pDBEngine->TableExists(table)) {
        MXStringArray names{"ID"};
        MXStringArray types{"long"};
        for (int i = 0; i < m_nFieldCount; ++i) {
            char name[XBASE_FLDNAME_LEN_READ + 1] = {};
            int nDecimals = 0;
            const DBFFieldType type = DBFGetFieldInfo(m_hDBF, i, name, nullptr, &nDecimals);
            names.push_back(CMXEncoding::FromCp949(name));
            types.emplace_back(type == FTString ? "string" : type == FTDouble ? "double" : "long");
        }
        if (!m_pDBEngine->CreateTable(table, names, types)) {
            CloseAttributeFile();
            return;
        }
    }
    for (const auto& [nRecord, nId] : recordIds)
        ImportAttributeRecord(table, nRecord, nId);
    CloseAttributeFile();
}

// ---- Shape writers ----

bool CMXShape::WriteParts(SHPHandle hSHP, int nType, const std::vector<const CMXVertexList*>& parts) const
{
    const bool bZ = nType == MX_SHAPE_POINTZ || nType == MX_SHAPE_ARCZ || nType == MX_SHAPE_POLYGONZ;
    const bool bPolygon = nType == MX_SHAPE_POLYGON || nType == MX_SHAPE_POLYGONZ;
    std::vector<double> x;
    std::vector<double> y;
    std::vector<double> z;
    std::vector<int> starts;
    for (const CMXVertexList* part : parts) {
        starts.push_back(static_cast<int>(x.size()));
        for (int i = 0; i < part->m_nCount; ++i) {
            CMXVertex v = part->m_arrVertex[i];
            CMXCommonUtil::RoundToDecimalPlace(v.x, m_nDecimalPlace);
            CMXCommonUtil::RoundToDecimalPlace(v.y, m_nDecimalPlace);
            CMXCommonUtil::RoundToDecimalPlace(v.z, m_nDecimalPlace);
            x.push_back(v.x);
            y.push_back(v.y);
            z.push_back(v.z);
        }
        // Shapefile rings are closed: an open ring gets its first vertex once more.
        const std::size_t first = static_cast<std::size_t>(starts.back());
        if (bPolygon && x.size() > first + 1 && (x.back() != x[first] || y.back() != y[first])) {
            x.push_back(x[first]);
            y.push_back(y[first]);
            z.push_back(z[first]);
        }
    }
    SHPObject* object =
        SHPCreateObject(nType, -1, static_cast<int>(starts.size()), starts.data(), nullptr, static_cast<int>(x.size()),
                        x.data(), y.data(), bZ ? z.data() : nullptr, nullptr);
    if (!object)
        return false;
    // Readers tell outer rings from holes by their direction: outer rings clockwise.
    if (bPolygon)
        SHPRewindObject(hSHP, object);
    const int nWritten = SHPWriteObject(hSHP, -1, object);
    SHPDestroyObject(object);
    return nWritten >= 0;
}

namespace {

CMXVertexList ListOf(const CMXVertex& vertex)
{
    CMXVertexList list;
    list.AddVertex(vertex);
    return list;
}

std::vector<const CMXVertexList*> RingsOf(const CMXPolygon& polygon)
{
    std::vector<const CMXVertexList*> rings;
    for (const auto& ring : polygon.m_ringList)
        if (ring)
            rings.push_back(ring.get());
    return rings;
}

} // namespace

bool CMXShape::WritePoint(SHPHandle hSHP, CMXVertex vertex) const
{
    const CMXVertexList list = ListOf(vertex);
    return WriteParts(hSHP, MX_SHAPE_POINT, {&list});
}

bool CMXShape::WritePointZ(SHPHandle hSHP, CMXVertex vertex) const
{
    const CMXVertexList list = ListOf(vertex);
    return WriteParts(hSHP, MX_SHAPE_POINTZ, {&list});
}

bool CMXShape::WriteArc(SHPHandle hSHP, CMXVertexList vertices) const
{
    return WriteParts(hSHP, MX_SHAPE_ARC, {&vertices});
}

bool CMXShape::WriteArcZ(SHPHandle hSHP, CMXVertexList vertices) const
{
    return WriteParts(hSHP, MX_SHAPE_ARCZ, {&vertices});
}

bool CMXShape::WritePolygon(SHPHandle hSHP, const CMXPolygon& polygon) const
{
    return WriteParts(hSHP, MX_SHAPE_POLYGON, RingsOf(polygon));
}

bool CMXShape::WritePolygonZ(SHPHandle hSHP, const CMXPolygon& polygon) const
{
    return WriteParts(hSHP, MX_SHAPE_POLYGONZ, RingsOf(polygon));
}

bool CMXShape::WriteEntity(SHPHandle hSHP, int nFileType, const CMXEntity& entity) const
{
    if (MXShapeTypeOfEntity(entity) == MX_SHAPE_NULL || MXShapeTypeOfEntity(entity) != BaseTypeOf(nFileType))
        return false;
    const bool bZ = nFileType != BaseTypeOf(nFileType);
    switch (entity.GetType()) {
    case MX_ENTITY_POINT: {
        const CMXVertex& v = static_cast<const CMXPoint&>(entity).m_vtPoint;
        return bZ ? WritePointZ(hSHP, v) : WritePoint(hSHP, v);
    }
    case MX_ENTITY_SYMBOL: {
        const CMXVertex& v = static_cast<const CMXSymbolEntity&>(entity).m_vtInsertion;
        return bZ ? WritePointZ(hSHP, v) : WritePoint(hSHP, v);
    }
    case MX_ENTITY_TEXT: {
        const CMXVertex& v = static_cast<const CMXText&>(entity).m_vtInsertion;
        return bZ ? WritePointZ(hSHP, v) : WritePoint(hSHP, v);
    }
    case MX_ENTITY_LINE: {
        const CMXVertexList& list = static_cast<const CMXLine&>(entity).m_mxVertices;
        return bZ ? WriteArcZ(hSHP, list) : WriteArc(hSHP, list);
    }
    case MX_ENTITY_POLYGON: {
        const auto& polygon = static_cast<const CMXPolygon&>(entity);
        return bZ ? WritePolygonZ(hSHP, polygon) : WritePolygon(hSHP, polygon);
    }
    case MX_ENTITY_CIRCLE:
    case MX_ENTITY_ELLIPSE:
    case MX_ENTITY_ARC: {
        CMXVertexList outline;
        if (entity.GetType() == MX_ENTITY_CIRCLE)
            MXVertexListSetCircle(outline, static_cast<const CMXCircle&>(entity));
        else if (entity.GetType() == MX_ENTITY_ELLIPSE)
            MXVertexListSetEllipse(outline, static_cast<const CMXEllipse&>(entity));
        else
            MXVertexListAddArc(outline, static_cast<const CMXArc&>(entity));
        // A curve has no height of its own: a Z file gets it at z 0.
        for (int i = 0; i < outline.m_nCount; ++i)
            outline.m_arrVertex[i].z = 0.0;
        return bZ ? WriteArcZ(hSHP, outline) : WriteArc(hSHP, outline);
    }
    default:
        return false;
    }
}

// ---- Save and ExportLayer ----

CMXSystemLayer* CMXShape::SingleWrittenLayer(const std::string& path) const
{
    CMXUserLayer* user = m_pVectorEngine->m_mxUserLayerList.GetAt(0);
    CMXSystemLayer* first = user ? user->m_mxSystemLayerList.GetAt(0) : nullptr;
    for (CMXUserLayer* other : m_pVectorEngine->m_mxUserLayerList)
        for (CMXSystemLayer* layer : other->m_mxSystemLayerList)
            if (layer != first && layer->m_mxEntityList.GetCount() > 0) {
                MXMessageBox(path + "\n셰이프 파일에는 첫 레이어 하나만 저장할 수 있습니다. 다른 레이어(" +
                                 layer->m_pszName + ")에 객체가 있어 저장하지 않았습니다.",
                             std::string(), MXPromptIcon::Warning);
                return nullptr;
            }
    static CMXSystemLayer emptyLayer;
    return first ? first : &emptyLayer;
}

std::string CMXShape::TableForLayer(const std::string& userLayerName)
{
    if (!m_pDBEngine)
        return std::string();
    if (m_pDBEngine->m_nKind != MX_DBKIND_DBASE && m_pDBEngine->GetFieldCount(userLayerName) >= 0)
        return userLayerName;
    return TableNameOf(m_pDBEngine->m_strPath);
}

int CMXShape::Save(const std::string& path)
{
    return WriteOneLayer(path, true);
}

int CMXShape::ExportLayer(const std::string& path)
{
    return WriteOneLayer(path, false);
}

int CMXShape::WriteOneLayer(const std::string& path, bool bSave)
{
    if (!m_pVectorEngine)
        return 0;
    CMXSystemLayer* layer = SingleWrittenLayer(path);
    if (!layer)
        return 0;
    // Save rebuilds the .dbf only when rows were deleted or changed; an export always
    // writes one.
    const bool bRows = m_pDBEngine && (!bSave || m_pDBEngine->HasDeleteOrModifyEdits());
    const std::string dbfPath = !bRows  ? std::string()
                                : bSave ? m_pDBEngine->m_strPath
                                        : path.substr(0, path.size() >= 3 ? path.size() - 3 : 0) + "dbf";
    CMXShapefileSet files(path, dbfPath);
    std::string table;
    const TableSchema* schema = nullptr;
    if (bRows) {
        table = TableForLayer(layer->m_pUserLayer ? layer->m_pUserLayer->m_pszName : std::string());
        schema = &SchemaOf(table);
        if (!files.CreateAttributes() || !AddColumns(files.Attributes(), *schema)) {
            MXMessageBox(Format(MSG_OPEN_FAILED, dbfPath), std::string(), MXPromptIcon::Error);
            return 0;
        }
    }
    // The type is fixed by the first entity that writes a shape; an empty layer keeps
    // the type of the file it replaces (a point file when there is none).
    int nType = 0;
    for (CMXEntity* entity : layer->m_mxEntityList)
        if ((nType = FileTypeFor(*entity)) != 0)
            break;
    if (nType == 0) {
        SHPHandle old = SHPOpen(path.c_str(), "rb");
        if (old)
            SHPGetInfo(old, nullptr, &nType, nullptr, nullptr);
        if (old)
            SHPClose(old);
        if (nType == 0)
            nType = MX_SHAPE_POINT;
    }
    if (!files.CreateShapes(nType)) {
        MXMessageBox(Format(MSG_OPEN_FAILED, path), std::string(), MXPromptIcon::Error);
        return 0;
    }
    CMXShapeProgress progress;
    progress.Start(path + " 파일을 저장합니다.", layer->m_mxEntityList.GetCount());
    int nRecord = 0;
    int nSkipped = 0;
    std::vector<CMXEntity*> written;
    for (CMXEntity* entity : layer->m_mxEntityList) {
        if (MXShapeTypeOfEntity(*entity) == MX_SHAPE_NULL)
            continue;
        if (!WriteEntity(files.Shapes(), nType, *entity)) {
            ++nSkipped;
            continue;
        }
        if (bRows)
            WriteRow(files.Attributes(), table, *schema, entity->m_nId, nRecord);
        written.push_back(entity);
        ++nRecord;
        progress.Item();
    }
    progress.Finish();
    if (!files.Commit()) {
        MXMessageBox(path + " 파일을 저장하지 못했습니다. 이전 파일은 그대로 남아 있습니다.", std::string(),
                     MXPromptIcon::Error);
        return 0;
    }
    if (nSkipped > 0)
        MXMessageBox(path + "\n파일의 형식과 다른 객체 " + std::to_string(nSkipped) +
                         "개는 셰이프와 속성을 저장하지 않았습니다.",
                     std::string(), MXPromptIcon::Warning);
    // A rebuilt .dbf holds the rows in the order written: the dBase store finds a row
    // by its record number, so the entities take those numbers as their ids.
    if (bSave && bRows) {
        int nId = 0;
        for (CMXEntity* entity : written)
            entity->m_nId = nId++;
        for (CMXEntity* entity : layer->m_mxEntityList)
            if (std::find(written.begin(), written.end(), entity) == written.end())
                entity->m_nId = nId++;
        m_pVectorEngine->m_nNextEntityId = static_cast<std::uint32_t>(nId);
    }
    return 1;
}

// ---- Export by kind ----

int CMXShape::ExportByKind(const std::string& folder)
{
    if (!m_pVectorEngine)
        return 0;
    struct OpenSet
    {
        std::unique_ptr<CMXShapefileSet> files;
        std::string table;
        const TableSchema* schema = nullptr;
        int nRecords = 0;
    };
    // Every set stays open through the run; each is new in this run, so an earlier
    // export into the folder is replaced, not appended to.
    std::map<std::string, OpenSet> sets;
    std::string base = folder;
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    int nSkipped = 0;
    for (CMXUserLayer* user : m_pVectorEngine->m_mxUserLayerList) {
        for (CMXSystemLayer* layer : user->m_mxSystemLayerList) {
            for (CMXEntity* entity : layer->m_mxEntityList) {
                const char* suffix = KindSuffix(entity->GetType());
                if (!suffix)
                    continue;
                const std::string fileName = LowerAscii(SafeFileName(user->m_pszName) + suffix);
                auto it = sets.find(fileName);
                if (it == sets.end()) {
                    OpenSet set;
                    const std::string stem = base + "/" + fileName;
                    set.files = std::make_unique<CMXShapefileSet>(stem + ".shp", m_pDBEngine ? stem + ".dbf" : "");
                    if (!set.files->CreateShapes(FileTypeFor(*entity))) {
                        MXMessageBox(Format(MSG_OPEN_FAILED, stem + ".shp"), std::string(), MXPromptIcon::Error);
                        return 0;
                    }
                    if (m_pDBEngine) {
                        set.table = TableForLayer(user->m_pszName);
                        set.schema = &SchemaOf(set.table);
                        if (!set.files->CreateAttributes() || !AddColumns(set.files->Attributes(), *set.schema)) {
                            MXMessageBox(Format(MSG_OPEN_FAILED, stem + ".dbf"), std::string(), MXPromptIcon::Error);
                            return 0;
                        }
                    }
                    it = sets.emplace(fileName, std::move(set)).first;
                }
                OpenSet& set = it->second;
                if (!WriteEntity(set.files->Shapes(), set.files->ShapeType(), *entity)) {
                    ++nSkipped;
                    continue;
                }
                if (set.schema)
                    WriteRow(set.files->Attributes(), set.table, *set.schema, entity->m_nId, set.nRecords);
                ++set.nRecords;
            }
        }
    }
    bool ok = true;
    for (auto& [name, set] : sets)
        if (!set.files->Commit()) {
            ok = false;
            MXMessageBox(set.files->ShapePath() + " 파일을 저장하지 못했습니다.", std::string(), MXPromptIcon::Error);
        }
    if (nSkipped > 0)
        MXMessageBox(folder + "\n파일의 형식과 다른 객체 " + std::to_string(nSkipped) +
                         "개는 셰이프와 속성을 저장하지 않았습니다.",
                     std::string(), MXPromptIcon::Warning);
    return ok ? 1 : 0;
}
