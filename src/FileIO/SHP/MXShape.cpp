#include "FileIO/SHP/MXShape.h"

#include "Database/MXDBEngine.h"
#include "Database/MXDbaseCodePage.h"
#include "Database/MXDbaseEdits.h"
#include "Database/MXDbaseReadHold.h"
#include "Database/MXDbaseSideTables.h"
#include "Database/MXShapelibReadAhead.h"
#include "Database/MXValueFit.h"
#include "FileIO/Common/MXExportLosses.h"
#include "FileIO/Common/MXLayerSettingLosses.h"
#include "FileIO/Common/MXRecordParts.h"
#include "FileIO/SHP/MXShapeProgress.h"
#include "FileIO/SHP/MXShapefileSet.h"
#include "FileIO/ZRM/Translator/ZrmNames.h"
#include "Platform/Encoding.h"
#include "Platform/FrameServices.h"
#include "Platform/MXAppSettings.h"
#include "Platform/MXCancel.h"
#include "Platform/MXCommonUtil.h"
#include "Platform/MXPathUtil.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXArc.h"
#include "Vector/Data/MXCircle.h"
#include "Vector/Data/MXEllipse.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPoint.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXReadReport.h"
#include "Vector/Data/MXSymbolEntity.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXText.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Data/MXVertexList.h"
#include "Vector/Engine/MXFormatHandlers.h"
#include "Vector/Engine/MXReplacingFile.h"
#include "Vector/Engine/MXShapelessRecords.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <system_error>

namespace {

// How many records are read between two looks at the operator's Cancel.
constexpr int kRecordsPerCancelCheck = 1024;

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

// Why a record that is no null shape cannot be read: a type the format does not have
// (damage), or one whose vertices no entity of a map can hold. Empty when it can be read.
std::string RecordTypeProblem(int nRecordType)
{
    if (IsImportedType(nRecordType))
        return std::string();
    static constexpr int kFormatTypes[] = {1, 3, 5, 8, 11, 13, 15, 18, 21, 23, 25, 28, 31};
    const std::string type = "도형 종류 " + std::to_string(nRecordType);
    if (std::find(std::begin(kFormatTypes), std::end(kFormatTypes), nRecordType) == std::end(kFormatTypes))
        return type + "은(는) 셰이프 파일의 도형 종류가 아닙니다 (레코드가 손상되었습니다)";
    return type + "의 레코드는 지도에 읽을 수 없습니다";
}

// Owns a shape object read from a file.
struct ShapeObjectDeleter
{
    void operator()(SHPObject* object) const { SHPDestroyObject(object); }
};
using ShapeObject = std::unique_ptr<SHPObject, ShapeObjectDeleter>;

bool IsZShape(int nType)
{
    return nType == MX_SHAPE_POINTZ || nType == MX_SHAPE_ARCZ || nType == MX_SHAPE_POLYGONZ;
}

// The entities a shape record becomes: a point; one line per part of an arc (the parts
// of a record are apart, a line through them all would draw a segment the data does not
// have); one polygon with a ring per part. None for a record without vertices.
std::vector<std::unique_ptr<CMXEntity>> EntitiesOfShape(const SHPObject& shape, const CMXVectorEngine& dataSet)
{
    const bool bZ = IsZShape(shape.nSHPType);
    const auto z = [&](int i) { return bZ && shape.padfZ ? shape.padfZ[i] : 0.0; };
    std::vector<std::unique_ptr<CMXEntity>> entities;
    const std::vector<std::pair<int, int>> parts = MXShapePartRanges(shape);
    if (parts.empty())
        return entities;
    switch (shape.nSHPType) {
    case MX_SHAPE_POINT:
    case MX_SHAPE_POINTZ: {
        auto point = std::make_unique<CMXPoint>();
        point->m_vtPoint = CMXVertex(shape.padfX[0], shape.padfY[0], z(0));
        entities.push_back(std::move(point));
        break;
    }
    case MX_SHAPE_ARC:
    case MX_SHAPE_ARCZ:
        for (const auto& [first, last] : parts) {
            auto line = std::make_unique<CMXLine>();
            // One array of the part's size, not one grown vertex by vertex.
            line->m_mxVertices.AllocVertices(last - first);
            for (int i = first; i < last; ++i)
                line->AddVertex(shape.padfX[i], shape.padfY[i], z(i));
            entities.push_back(std::move(line));
        }
        break;
    case MX_SHAPE_POLYGON:
    case MX_SHAPE_POLYGONZ: {
        auto polygon = std::make_unique<CMXPolygon>();
        for (const auto& [first, last] : parts) {
            auto ring = std::make_unique<CMXVertexList>();
            // Every ring is closed: an open part gets its first vertex once more.
            const bool bOpen =
                shape.padfX[last - 1] != shape.padfX[first] || shape.padfY[last - 1] != shape.padfY[first];
            ring->AllocVertices(last - first + (bOpen ? 1 : 0));
            for (int i = first; i < last; ++i)
                ring->AddXYZ(shape.padfX[i], shape.padfY[i], z(i));
            if (bOpen)
                ring->AddXYZ(shape.padfX[first], shape.padfY[first], z(first));
            polygon->m_ringList.push_back(std::move(ring));
        }
        entities.push_back(std::move(polygon));
        break;
    }
    default:
        break;
    }
    for (const auto& entity : entities) {
        entity->SetByLayer(true);
        entity->m_crLineColor = dataSet.m_crLineColor;
        if (entity->GetType() != MX_ENTITY_POINT) {
            entity->m_nLineType = dataSet.m_nLineType;
            entity->m_nLineWidth = dataSet.m_nLineWidth;
        }
        entity->UpdateMBR();
    }
    return entities;
}

// shapelib's hooks without its messages on standard error: the import says itself
// what it could not read.
SAHooks QuietHooks()
{
    SAHooks hooks;
    SASetupDefaultHooks(&hooks);
    hooks.Error = [](const char*) {};
    return hooks;
}

bool FileExists(const std::string& path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

// Why a shapefile does not open.
std::string OpenFailureMessage(const std::string& path)
{
    std::string text = Format(MSG_OPEN_FAILED, path);
    if (!FileExists(path))
        return text;
    if (!FileExists(MXFindCompanion(path, "shx")))
        return text + "\n색인 파일(.shx)이 없습니다.";
    return text + "\n.shp 또는 .shx 파일의 머리부나 색인이 잘렸거나 손상되었습니다.";
}

// What is wrong with the .shx beside a shapefile whose header claims more than the file
// holds (shapelib would first try to read every record it claims); empty when its size
// agrees or there is no .shx (the open then says so).
std::string ShxSizeProblem(const std::string& shpPath)
{
    const std::string shxPath = MXFindCompanion(shpPath, "shx");
    std::error_code error;
    const std::uintmax_t nSize = std::filesystem::file_size(shxPath, error);
    if (error)
        return std::string();
    constexpr std::uintmax_t kHeader = 100;
    std::ifstream in(shxPath, std::ios::binary);
    unsigned char header[28] = {};
    if (nSize < kHeader || !in.read(reinterpret_cast<char*>(header), sizeof header))
        return Format(MSG_OPEN_FAILED, shpPath) + "\n색인 파일(" + FileNameOf(shxPath) + ")이 " +
               std::to_string(nSize) + "바이트로, 100바이트 머리부보다 짧습니다.";
    // The file length in 16-bit words, big-endian, at byte 24.
    const std::uintmax_t nClaimed = 2 * ((std::uintmax_t{header[24]} << 24) | (std::uintmax_t{header[25]} << 16) |
                                         (std::uintmax_t{header[26]} << 8) | std::uintmax_t{header[27]});
    if (nClaimed <= nSize)
        return std::string();
    return Format(MSG_OPEN_FAILED, shpPath) + "\n색인 파일(" + FileNameOf(shxPath) + ")의 머리부는 " +
           std::to_string(nClaimed) + "바이트라고 하지만 파일은 " + std::to_string(nSize) +
           "바이트입니다: 색인이 잘렸거나 손상되었습니다.";
}

// "레코드 1, 4, 9" for the first places of a list (numbers from 1), "..." after them.
std::string RecordList(const std::vector<int>& records)
{
    std::string text;
    constexpr std::size_t kShown = 10;
    for (std::size_t i = 0; i < records.size() && i < kShown; ++i)
        text += (i ? ", " : "레코드 ") + std::to_string(records[i] + 1);
    if (records.size() > kShown)
        text += ", ...";
    return text;
}

// What is wrong with the .dbf beside a shapefile of nShapes records; empty when it is
// sound or absent.
// nExtra: the records of the .dbf beyond the shapes, which no entity stands for.
std::string CheckAttributeFile(const std::string& shpPath, int nShapes, int& nExtra)
{
    nExtra = 0;
    const std::string dbfPath = MXFindCompanion(shpPath, "dbf");
    if (!FileExists(dbfPath))
        return std::string();
    SAHooks hooks = QuietHooks();
    DBFHandle hDBF = DBFOpenLL(dbfPath.c_str(), "rb", &hooks);
    if (!hDBF)
        return "속성 파일(" + FileNameOf(dbfPath) + ")을 읽을 수 없어 속성 없이 읽었습니다.";
    std::string text;
    const int nRecords = DBFGetRecordCount(hDBF);
    std::error_code error;
    const auto size = static_cast<std::uintmax_t>(std::filesystem::file_size(dbfPath, error));
    const std::uintmax_t header = static_cast<std::uintmax_t>(std::max(hDBF->nHeaderLength, 0));
    const std::uintmax_t recordLength = static_cast<std::uintmax_t>(std::max(hDBF->nRecordLength, 1));
    const std::uintmax_t whole = !error && size > header ? (size - header) / recordLength : 0;
    const CMXDbaseCodePage codePage = CMXDbaseCodePage::Of(hDBF);
    DBFClose(hDBF);
    if (whole < static_cast<std::uintmax_t>(nRecords))
        text += "속성 파일(" + FileNameOf(dbfPath) + ")이 잘렸습니다: 레코드 " + std::to_string(nRecords) + "개 중 " +
                std::to_string(whole) + "개만 남아 있어, 나머지 도형은 속성 없이 읽었습니다.\n";
    else if (nRecords < nShapes)
        text += "속성 파일(" + FileNameOf(dbfPath) + ")의 레코드가 도형보다 " + std::to_string(nShapes - nRecords) +
                "개 적습니다: 레코드 " + std::to_string(nRecords + 1) + "부터는 속성이 없습니다.\n";
    else if (nRecords > nShapes) {
        nExtra = nRecords - nShapes;
        text += "속성 파일(" + FileNameOf(dbfPath) + ")의 레코드가 도형보다 " + std::to_string(nExtra) +
                "개 많습니다: 레코드 " + std::to_string(nShapes + 1) + "부터 " + std::to_string(nRecords) +
                "까지는 도형이 없어 지도에 읽지 않았습니다.\n";
    }
    if (!codePage.UnknownDeclaration().empty())
        text += "속성 파일의 인코딩(" + codePage.UnknownDeclaration() + ")을 알 수 없어 CP949로 읽었습니다.\n";
    return text;
}

// The text of the .prj beside a shapefile; empty when there is none.
std::string ReadProjection(const std::string& shpPath)
{
    std::ifstream in(MXFindCompanion(shpPath, "prj"), std::ios::binary);
    if (!in)
        return std::string();
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.pop_back();
    return text;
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

// The attribute engine's .dbf when the engine is a dBase store, whose rows an export
// reads one by one and keeps open for that; empty otherwise.
std::string HeldDbasePath(const CMXDBEngine* engine)
{
    return engine && engine->m_nKind == MX_DBKIND_DBASE ? engine->DbaseFile() : std::string();
}

} // namespace

std::string MXShapeIndexProblem(const std::string& shpPath)
{
    return ShxSizeProblem(shpPath);
}

CMXShape::RowSourceScope::RowSourceScope(CMXShape& shape) : m_shape(shape)
{
    const std::string path = HeldDbasePath(shape.m_pDBEngine);
    if (path.empty() || shape.m_rowSource.hDBF)
        return;
    SAHooks hooks = CMXDbaseEdits::Hooks(CMXShapelibReadAhead::Hooks(QuietHooks()));
    RowSource& source = shape.m_rowSource;
    source.hDBF = DBFOpenLL(path.c_str(), "rb", &hooks);
    if (!source.hDBF)
        return;
    m_bOpened = true;
    source.bCp949 = CMXDbaseCodePage::Of(source.hDBF).Name() == "CP949";
    const char* point = std::localeconv()->decimal_point;
    source.bPointDecimal = point && std::strcmp(point, ".") == 0;
}

CMXShape::RowSourceScope::~RowSourceScope()
{
    if (!m_bOpened)
        return;
    DBFClose(m_shape.m_rowSource.hDBF);
    m_shape.m_rowSource.hDBF = nullptr;
}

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

std::vector<std::pair<int, int>> MXShapePartRanges(const SHPObject& shape)
{
    std::vector<std::pair<int, int>> ranges;
    if (shape.nVertices <= 0 || !shape.padfX || !shape.padfY)
        return ranges;
    if (shape.nParts <= 0 || !shape.panPartStart) {
        ranges.emplace_back(0, shape.nVertices);
        return ranges;
    }
    for (int nPart = 0; nPart < shape.nParts; ++nPart) {
        const int first = std::clamp(shape.panPartStart[nPart], 0, shape.nVertices);
        const int last = nPart + 1 < shape.nParts ? std::clamp(shape.panPartStart[nPart + 1], first, shape.nVertices)
                                                  : shape.nVertices;
        if (first < last)
            ranges.emplace_back(first, last);
    }
    return ranges;
}

bool MXShapeHasUsableCoordinates(const SHPObject& shape)
{
    const bool bZ = IsZShape(shape.nSHPType) && shape.padfZ;
    for (int i = 0; i < shape.nVertices; ++i)
        if (!MXIsUsableCoordinate(shape.padfX[i]) || !MXIsUsableCoordinate(shape.padfY[i]) ||
            (bZ && !MXIsUsableCoordinate(shape.padfZ[i])))
            return false;
    return true;
}

bool MXWriteNullShape(SHPHandle hSHP)
{
    SHPObject* object = SHPCreateSimpleObject(SHPT_NULL, 0, nullptr, nullptr, nullptr);
    if (!object)
        return false;
    const int nWritten = SHPWriteObject(hSHP, -1, object);
    SHPDestroyObject(object);
    return nWritten >= 0;
}

CMXShape::CMXShape()
    : m_nDecimalPlace(MXAppSettings().Setting_DecimalPlace), m_pScratch(std::make_unique<ShapeScratch>())
{}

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
    // The index is checked against its header before shapelib reads what it claims.
    if (const std::string problem = ShxSizeProblem(path); !problem.empty()) {
        MXMessageBox(problem, std::string(), MXPromptIcon::Warning);
        return 0;
    }
    // Records are read one after another: in blocks, not one system call each.
    SAHooks hooks = CMXShapelibReadAhead::Hooks(QuietHooks());
    SHPHandle hSHP = SHPOpenLL(path.c_str(), "rb", &hooks);
    if (!hSHP) {
        MXMessageBox(OpenFailureMessage(path), std::string(), MXPromptIcon::Warning);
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

    // Every record is read before the data set changes, so that a file of which
    // nothing can be read leaves it as it was.
    struct RecordEntities
    {
        int nRecord;
        std::vector<std::unique_ptr<CMXEntity>> entities;
    };
    std::vector<RecordEntities> read;
    std::vector<int> unreadable;
    std::vector<int> badCoordinates;
    std::vector<int> nullShapes;
    // Records of a type that is none, or none a map takes: taken for records without
    // geometry, they would be written back as null shapes.
    std::vector<int> badTypes;
    MXReadReport typeReport;
    typeReport.SetUnit(MXReadReport::Unit::Record);
    CMXShapeProgress progress;
    progress.Start(path + " 파일을 읽어옵니다.", nRecords);
    for (int i = 0; i < nRecords; ++i) {
        // Cancel stops the reading before the data set changes.
        if (i % kRecordsPerCancelCheck == 0 && MXCancelRequested()) {
            progress.Finish();
            SHPClose(hSHP);
            return 0;
        }
        ShapeObject shape(SHPReadObject(hSHP, i));
        if (!shape) {
            unreadable.push_back(i);
            continue;
        }
        if (shape->nSHPType == MX_SHAPE_NULL) {
            nullShapes.push_back(i);
            continue;
        }
        if (const std::string problem = RecordTypeProblem(shape->nSHPType); !problem.empty()) {
            badTypes.push_back(i);
            typeReport.NoteDropped(i + 1, problem);
            continue;
        }
        if (!MXShapeHasUsableCoordinates(*shape)) {
            badCoordinates.push_back(i);
            continue;
        }
        std::vector<std::unique_ptr<CMXEntity>> entities = EntitiesOfShape(*shape, *m_pVectorEngine);
        if (entities.empty()) {
            nullShapes.push_back(i);
            continue;
        }
        read.push_back({i, std::move(entities)});
        progress.Item();
    }
    progress.Finish();
    SHPClose(hSHP);

    std::string damage;
    if (!unreadable.empty())
        damage += "레코드 " + std::to_string(nRecords) + "개 중 " + std::to_string(unreadable.size()) +
                  "개를 읽지 못했습니다: .shp 파일이 잘렸거나 손상되었습니다 (" + RecordList(unreadable) + ").\n";
    if (!badCoordinates.empty())
        damage += "좌표가 수가 아니거나 1e12를 넘는 레코드 " + std::to_string(badCoordinates.size()) +
                  "개를 읽지 않았습니다 (" + RecordList(badCoordinates) + ").\n";
    if (typeReport.IsDamaged())
        damage += typeReport.Summary() + "\n";
    int nExtraRows = 0;
    damage += CheckAttributeFile(path, nRecords, nExtraRows);
    const auto tell = [&](bool bNothingRead) {
        if (damage.empty())
            return;
        damage.pop_back();
        MXMessageBox(path + (bNothingRead ? "\n읽을 수 있는 레코드가 없어 파일을 읽지 않았습니다.\n" : "\n") + damage,
                     std::string(), MXPromptIcon::Warning);
    };
    if (read.empty() && (!unreadable.empty() || !badCoordinates.empty() || !badTypes.empty())) {
        tell(true);
        return 0;
    }

    // A merge asks before it keeps a file read in part (it cannot be undone afterwards);
    // its question says what the warning would.
    std::optional<bool> kept;
    if (!unreadable.empty() || !badCoordinates.empty() || !badTypes.empty()) {
        kept = MXKeepPartRead(path, damage.substr(0, damage.size() - 1));
        if (kept == false)
            return 0;
    }

    std::string name = TitleOf(path);
    for (char& c : name)
        if (c == '-')
            c = '_';
    // Another file of the name of the map's own .dbf: its rows cannot join that file's
    // (they would be written into the operator's file before any save, in fields that
    // need not match), so it comes in as a layer of its own that a save writes beside.
    const std::string dbfOfImport = MXFindCompanion(path, "dbf");
    std::error_code fileError;
    if (m_pDBEngine && m_pDBEngine->m_nKind == MX_DBKIND_DBASE && MXDbaseIsOwnTable(*m_pDBEngine, name) &&
        m_pDBEngine->m_strPath != dbfOfImport && std::filesystem::is_regular_file(dbfOfImport, fileError)) {
        const std::string own = name;
        name += "_2";
        MXMessageBox(path + "\n지도의 레이어 " + own + "와(과) 이름이 같은 다른 파일이므로 레이어 " + name +
                         "(으)로 가져왔습니다.",
                     std::string(), MXPromptIcon::Information);
    }
    CMXSystemLayer* layer = LayerForImport(*m_pVectorEngine, name);
    if (!layer)
        return 0;
    // Into a data set of its own, an entity's id is its record number, which is how
    // the dBase store beside the file finds its row, also after a null record. The
    // further parts of a multi-part record take ids after every record's there; into
    // another data set they take their first part's id, which keys the one row they
    // share (as the parts of a ZRM record do).
    const bool bIdIsRecord = m_pVectorEngine->m_nNextEntityId == 0;
    std::vector<std::pair<int, int>> recordIds;
    std::vector<std::pair<int, std::unique_ptr<CMXEntity>>> furtherParts;
    const auto add = [&](int nRecord, std::unique_ptr<CMXEntity> entity) {
        entity->m_nLayerId = layer->m_nLayerId;
        if (m_pVectorEngine->AddEntity(entity.get()) != 1)
            return false;
        recordIds.emplace_back(nRecord, entity.release()->m_nId);
        return true;
    };
    // A record without geometry keeps its row under an id of its own, taken in record
    // order (its record number in a data set of its own), so that the writers give it
    // back in its place.
    std::size_t nNextShapeless = 0;
    const auto takeShapeless = [&](int nBefore) {
        for (; nNextShapeless < nullShapes.size() && nullShapes[nNextShapeless] < nBefore; ++nNextShapeless) {
            const int nRecord = nullShapes[nNextShapeless];
            const int nId = bIdIsRecord ? nRecord : static_cast<int>(m_pVectorEngine->m_nNextEntityId++);
            MXAddShapelessRecord(*m_pVectorEngine, *layer, nId, nType);
            recordIds.emplace_back(nRecord, nId);
        }
    };
    for (RecordEntities& record : read) {
        takeShapeless(record.nRecord);
        for (std::size_t n = 0; n < record.entities.size(); ++n) {
            if (n > 0 && bIdIsRecord) {
                furtherParts.emplace_back(record.nRecord, std::move(record.entities[n]));
                continue;
            }
            if (n > 0) {
                const std::uint32_t nNext = m_pVectorEngine->m_nNextEntityId;
                m_pVectorEngine->m_nNextEntityId = static_cast<std::uint32_t>(recordIds.back().second);
                record.entities[n]->m_nLayerId = layer->m_nLayerId;
                if (m_pVectorEngine->AddEntity(record.entities[n].get()) == 1)
                    record.entities[n].release();
                m_pVectorEngine->m_nNextEntityId = nNext;
                continue;
            }
            if (bIdIsRecord)
                m_pVectorEngine->m_nNextEntityId = static_cast<std::uint32_t>(record.nRecord);
            if (!add(record.nRecord, std::move(record.entities[n])))
                break;
        }
    }
    takeShapeless(nRecords);
    if (bIdIsRecord)
        m_pVectorEngine->m_nNextEntityId =
            std::max(m_pVectorEngine->m_nNextEntityId, static_cast<std::uint32_t>(nRecords));
    for (auto& [nRecord, entity] : furtherParts)
        add(nRecord, std::move(entity));
    if (!nullShapes.empty())
        MXFrameServices().AddCommandMessage(path + ": 도형이 없는 레코드 " + std::to_string(nullShapes.size()) +
                                                "개 (" + RecordList(nullShapes) +
                                                ")를 속성 행과 함께 읽었습니다. 지도에는 그려지지 않으며 셰이프 "
                                                "파일로 저장하면 빈 도형으로 다시 저장됩니다.",
                                            MX_COMMAND_INFO);

    // Records that no entity stands for would be gone from a file written over this one;
    // a record without geometry is kept by the layer and is no loss.
    std::vector<int> leftOut = unreadable;
    leftOut.insert(leftOut.end(), badCoordinates.begin(), badCoordinates.end());
    leftOut.insert(leftOut.end(), badTypes.begin(), badTypes.end());
    std::sort(leftOut.begin(), leftOut.end());
    std::string lost;
    if (!leftOut.empty())
        lost = "읽지 못한 레코드 " + std::to_string(leftOut.size()) + "개 (" + RecordList(leftOut) + ")와 그 속성 행";
    // Rows of the .dbf beyond the shapes would be gone from a .dbf written to pair with them.
    if (nExtraRows > 0)
        lost += (lost.empty() ? "" : ", ") + std::string("도형이 없는 속성 레코드 ") + std::to_string(nExtraRows) +
                "개 (레코드 " + std::to_string(nRecords + 1) + "-" + std::to_string(nRecords + nExtraRows) + ")";
    if (!lost.empty())
        m_pVectorEngine->m_filesReadInPart[path] = lost;
    if (m_pVectorEngine->m_strCoordinateSystem.empty())
        m_pVectorEngine->m_strCoordinateSystem = ReadProjection(path);
    ImportRows(path, name, recordIds, nRecords);
    CloseAttributeFile();
    if (!kept)
        tell(false);
    return 1;
}

void CMXShape::ImportRows(const std::string& path, const std::string& table,
                          const std::vector<std::pair<int, int>>& recordIds, int nShapeRecords)
{
    const std::string dbfPath = MXFindCompanion(path, "dbf");
    if (!m_pDBEngine)
        return;
    // A dBase store on that very file already holds the rows: an entity whose id is
    // not its record number finds its row through the store's shared-record table, and
    // a row past the shapes is no entity's.
    if (m_pDBEngine->m_nKind == MX_DBKIND_DBASE && m_pDBEngine->m_strPath == dbfPath) {
        // Only a store bound to the file knows its records (one made for a folder import
        // is not).
        if (m_pDBEngine->IsDbaseRecordOfFile(0))
            m_pDBEngine->NoteDbaseRecordsRead(nShapeRecords);
        for (const auto& [nRecord, nId] : recordIds)
            if (nRecord != nId)
                m_pDBEngine->m_dbaseSharedRecords[nId] = nRecord;
        return;
    }
    if (recordIds.empty() || !OpenAttributeFile(dbfPath))
        return;
    if (!m_pDBEngine->TableExists(table)) {
        // The table's own "ID" holds the entity id (a field of the file of that name is
        // renamed below; its layout keeps the file's name for the writers).
        MXStringArray names{"ID"};
        MXStringArray types{"long"};
        const CMXDbaseCodePage codePage = CMXDbaseCodePage::Of(m_hDBF);
        // Tables in memory lay every field out as wide as the file's, so no digit is cut,
        // and keep the file's own layout beside them for the writers; other stores take
        // their own types.
        const bool bInMemory = m_pDBEngine->m_nKind == MX_DBKIND_ZRA || m_pDBEngine->m_nKind == MX_DBKIND_ZRN ||
                               m_pDBEngine->m_nKind == MX_DBKIND_DBASE;
        std::vector<MXFieldLayout> fileLayouts;
        for (int i = 0; i < m_nFieldCount; ++i) {
            char name[XBASE_FLDNAME_LEN_READ + 1] = {};
            MXFieldLayout layout;
            DBFGetFieldInfo(m_hDBF, i, name, &layout.width, &layout.decimals);
            layout.name = codePage.ToUtf8(name);
            const char letter = DBFGetNativeFieldType(m_hDBF, i);
            layout.kind = letter == 'N' || letter == 'F' ? 'N' : letter == 'D' || letter == 'L' ? letter : 'C';
            if (layout.kind != 'N')
                layout.decimals = 0;
            names.push_back(layout.name);
            const std::string width = std::to_string(layout.width);
            if (!bInMemory)
                types.emplace_back(layout.kind != 'N' ? "string" : layout.decimals > 0 ? "double" : "long");
            else if (layout.kind == 'N' && layout.decimals > 0)
                types.push_back("double(" + std::to_string(layout.width + 1) + "," + std::to_string(layout.decimals) +
                                ")");
            else if (layout.kind == 'N')
                types.push_back("long(" + width + ")");
            else
                types.push_back("string(" + width + ")");
            fileLayouts.push_back(layout);
        }
        // The file's own ID beside the entity ids, under a name of its own.
        const std::string renamed = MXRenameFieldsLikeTheKey(table, names);
        if (!renamed.empty())
            MXMessageBox(path + "\n" + renamed, std::string(), MXPromptIcon::Information);
        std::map<std::string, MXFieldLayout> layouts;
        for (std::size_t i = 0; i < fileLayouts.size(); ++i)
            layouts[ZrmElementName(names[i + 1])] = fileLayouts[i];
        // A name the store cannot write refuses the table (never written as another).
        if (const std::string why = m_pDBEngine->CheckFieldNames(table, names); !why.empty()) {
            CloseAttributeFile();
            MXMessageBox(dbfPath + ": 속성 행 " + std::to_string(recordIds.size()) + "개를 가져오지 못했습니다.\n" +
                             why,
                         std::string(), MXPromptIcon::Warning);
            return;
        }
        if (!m_pDBEngine->CreateTable(table, names, types)) {
            CloseAttributeFile();
            return;
        }
        if (bInMemory)
            m_pDBEngine->m_sourceLayouts[ZrmElementName(table)] = std::move(layouts);
    }
    // A row the table cannot hold whole is not stored: the operator is told which, once.
    std::vector<int> refused;
    std::string firstRefusal;
    for (const auto& [nRecord, nId] : recordIds) {
        // Records the .dbf does not hold have been told of with the file.
        MXValueMisfit misfit;
        if (nRecord >= m_nRecordCount || ImportAttributeRecord(table, nRecord, nId, misfit))
            continue;
        refused.push_back(nRecord);
        if (firstRefusal.empty() && misfit)
            firstRefusal = MXMisfitMessage(table, misfit);
    }
    CloseAttributeFile();
    if (!refused.empty())
        MXMessageBox(dbfPath + ": 속성 행 " + std::to_string(refused.size()) + "개 (" + RecordList(refused) +
                         ")를 가져오지 못했습니다." + (firstRefusal.empty() ? "" : "\n" + firstRefusal),
                     std::string(), MXPromptIcon::Warning);
}

// ---- Shape writers ----

bool CMXShape::WriteParts(SHPHandle hSHP, int nType, const std::vector<const CMXVertexList*>& parts) const
{
    const bool bZ = nType == MX_SHAPE_POINTZ || nType == MX_SHAPE_ARCZ || nType == MX_SHAPE_POLYGONZ;
    const bool bPolygon = nType == MX_SHAPE_POLYGON || nType == MX_SHAPE_POLYGONZ;
    const bool bParts = nType == MX_SHAPE_ARC || nType == MX_SHAPE_ARCZ || bPolygon;
    ShapeScratch& scratch = *m_pScratch;
    std::size_t nTotal = 0;
    for (const CMXVertexList* part : parts)
        nTotal += static_cast<std::size_t>(std::max(part->m_nCount, 0)) + (bPolygon ? 1 : 0);
    scratch.x.clear();
    scratch.y.clear();
    scratch.z.clear();
    scratch.starts.clear();
    scratch.x.reserve(nTotal);
    scratch.y.reserve(nTotal);
    scratch.z.reserve(nTotal);
    for (const CMXVertexList* part : parts) {
        scratch.starts.push_back(static_cast<int>(scratch.x.size()));
        for (int i = 0; i < part->m_nCount; ++i) {
            CMXVertex v = part->m_arrVertex[i];
            CMXCommonUtil::RoundToDecimalPlace(v.x, m_nDecimalPlace);
            CMXCommonUtil::RoundToDecimalPlace(v.y, m_nDecimalPlace);
            scratch.x.push_back(v.x);
            scratch.y.push_back(v.y);
            if (bZ) {
                CMXCommonUtil::RoundToDecimalPlace(v.z, m_nDecimalPlace);
                scratch.z.push_back(v.z);
            }
        }
        // Shapefile rings are closed: an open ring gets its first vertex once more.
        const std::size_t first = static_cast<std::size_t>(scratch.starts.back());
        if (bPolygon && scratch.x.size() > first + 1 &&
            (scratch.x.back() != scratch.x[first] || scratch.y.back() != scratch.y[first])) {
            scratch.x.push_back(scratch.x[first]);
            scratch.y.push_back(scratch.y[first]);
            if (bZ)
                scratch.z.push_back(scratch.z[first]);
        }
    }
    // The shape as shapelib's own constructor makes it (every part a ring, no measures,
    // z 0 in a file without heights), over this writer's arrays: no allocation and copy of
    // every coordinate per record.
    const std::size_t nVertices = scratch.x.size();
    if (!bZ)
        scratch.z.assign(nVertices, 0.0);
    scratch.m.assign(nVertices, 0.0);
    SHPObject object;
    std::memset(&object, 0, sizeof object);
    object.nSHPType = nType;
    object.nShapeId = -1;
    if (bParts) {
        if (scratch.starts.empty())
            scratch.starts.push_back(0);
        scratch.starts.front() = 0;
        scratch.types.assign(scratch.starts.size(), SHPP_RING);
        object.nParts = static_cast<int>(scratch.starts.size());
        object.panPartStart = scratch.starts.data();
        object.panPartType = scratch.types.data();
    }
    object.nVertices = static_cast<int>(nVertices);
    if (nVertices > 0) {
        object.padfX = scratch.x.data();
        object.padfY = scratch.y.data();
        object.padfZ = scratch.z.data();
        object.padfM = scratch.m.data();
    }
    SHPComputeExtents(&object);
    // Readers tell outer rings from holes by their direction: outer rings clockwise.
    if (bPolygon)
        SHPRewindObject(hSHP, &object);
    return SHPWriteObject(hSHP, -1, &object) >= 0;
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
        // Straight from the line's own vertices, not a copy of them.
        const CMXVertexList& list = static_cast<const CMXLine&>(entity).m_mxVertices;
        return WriteParts(hSHP, bZ ? MX_SHAPE_ARCZ : MX_SHAPE_ARC, {&list});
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

bool CMXShape::WriteRecord(SHPHandle hSHP, int nFileType, const CMXEntity& entity,
                           const std::vector<CMXEntity*>& furtherParts) const
{
    if (furtherParts.empty())
        return WriteEntity(hSHP, nFileType, entity);
    if (MXShapeTypeOfEntity(entity) != BaseTypeOf(nFileType))
        return false;
    std::vector<const CMXVertexList*> parts;
    const auto add = [&](const CMXEntity& part) {
        if (part.GetType() == MX_ENTITY_LINE)
            parts.push_back(&static_cast<const CMXLine&>(part).m_mxVertices);
        else if (part.GetType() == MX_ENTITY_POLYGON)
            for (const CMXVertexList* ring : RingsOf(static_cast<const CMXPolygon&>(part)))
                parts.push_back(ring);
    };
    add(entity);
    for (const CMXEntity* part : furtherParts)
        add(*part);
    return !parts.empty() && WriteParts(hSHP, nFileType, parts);
}

std::vector<std::pair<CMXEntity*, std::vector<CMXEntity*>>>
CMXShape::GroupRecords(const std::vector<CMXEntity*>& entities) const
{
    return MXGroupRecordParts(entities, m_pDBEngine);
}

std::vector<CMXShape::FileRecord> CMXShape::FileRecords(const std::vector<CMXEntity*>& entities,
                                                        const std::vector<int>& shapelessIds) const
{
    std::vector<FileRecord> records;
    std::size_t nNext = 0;
    for (auto& [entity, further] : GroupRecords(entities)) {
        while (nNext < shapelessIds.size() && entity->m_nId >= 0 && shapelessIds[nNext] < entity->m_nId)
            records.push_back({nullptr, {}, shapelessIds[nNext++]});
        records.push_back({entity, std::move(further), entity->m_nId});
    }
    for (; nNext < shapelessIds.size(); ++nNext)
        records.push_back({nullptr, {}, shapelessIds[nNext]});
    return records;
}

// ---- Save and ExportLayer ----

CMXSystemLayer* CMXShape::FirstWrittenLayer() const
{
    CMXUserLayer* user = m_pVectorEngine->m_mxUserLayerList.GetAt(0);
    CMXSystemLayer* first = user ? user->m_mxSystemLayerList.GetAt(0) : nullptr;
    static CMXSystemLayer emptyLayer;
    return first ? first : &emptyLayer;
}

std::string CMXShape::TableForLayer(const std::string& userLayerName)
{
    if (!m_pDBEngine)
        return std::string();
    if ((m_pDBEngine->m_nKind != MX_DBKIND_DBASE || MXDbaseHasSideTable(*m_pDBEngine, userLayerName)) &&
        m_pDBEngine->GetFieldCount(userLayerName) >= 0)
        return userLayerName;
    return TableNameOf(m_pDBEngine->m_strPath);
}

int CMXShape::Save(const std::string& path)
{
    return SaveLayer(path);
}

namespace {

// The .dbf path beside a .shp path.
std::string DbfPathOf(const std::string& shpPath)
{
    return shpPath.substr(0, shpPath.size() >= 3 ? shpPath.size() - 3 : 0) + "dbf";
}

// The records in record order for a save: by id, so that a file saved again keeps the
// order of its records and new entities follow them; ids that cannot be records
// (negative) come last. No record is kept for an id that nothing holds.
template <class Record> std::vector<Record> InRecordOrder(std::vector<Record> records)
{
    std::stable_sort(records.begin(), records.end(), [](const Record& a, const Record& b) {
        if ((a.nId < 0) != (b.nId < 0))
            return b.nId < 0;
        return a.nId >= 0 && a.nId < b.nId;
    });
    return records;
}

// Moves the written set over the target; false, told, when it could not.
bool CommitOrTell(CMXShapefileSet& files, const std::string& path)
{
    if (files.Commit())
        return true;
    MXMessageBox(path + " 파일을 저장하지 못했습니다. 이전 파일은 그대로 남아 있습니다.", std::string(),
                 MXPromptIcon::Error);
    return false;
}

// Asks, before the files written for the target replace any, whether to go on without
// what they cannot hold: entities a file's shape type cannot take and lines of user line
// styles, kept as records without geometry beside their rows (nAsNull) or left out with
// their rows (nDropped). Declined, nothing is replaced.
bool ConfirmLeftOut(const CMXVectorEngine& dataSet, const std::string& target, int nAsNull, int nDropped)
{
    std::vector<std::string> losses;
    if (nAsNull > 0)
        losses.push_back("파일의 형식과 다른 객체와 사용자 선형 객체 " + std::to_string(nAsNull) +
                         "개는 셰이프 없이 빈 도형과 속성으로 저장됩니다.");
    if (nDropped > 0)
        losses.push_back("파일의 형식과 다른 객체와 사용자 선형 객체 " + std::to_string(nDropped) +
                         "개는 셰이프와 속성을 저장하지 않습니다.");
    for (std::string& setting : MXLayerSettingLosses(dataSet))
        losses.push_back(std::move(setting));
    return MXConfirmExportLosses(dataSet, target, "셰이프", losses);
}

// The bytes of a record of the file that holds a row (not one flagged deleted); null
// when there is no such record.
const char* SourceTuple(DBFHandle hDBF, int nRecord)
{
    if (nRecord < 0 || nRecord >= DBFGetRecordCount(hDBF) || DBFIsRecordDeleted(hDBF, nRecord))
        return nullptr;
    return DBFReadTuple(hDBF, nRecord);
}

// A record of blanks: the row of an entity that the old file has no row for.
void WriteBlankRecord(DBFHandle hDBF, int nRecord)
{
    const std::vector<char> blanks(static_cast<std::size_t>(std::max(hDBF->nRecordLength, 1)), ' ');
    DBFWriteTuple(hDBF, nRecord, const_cast<char*>(blanks.data()));
    DBFMarkRecordDeleted(hDBF, nRecord, 0);
}

} // namespace

int CMXShape::SaveLayer(const std::string& path)
{
    if (!m_pVectorEngine)
        return 0;
    CMXSystemLayer* layer = FirstWrittenLayer();
    std::vector<std::unique_ptr<CMXShapefileSet>> furtherSets;
    int nFurtherSkipped = 0;
    if (!WriteFurtherLayers(layer, path, furtherSets, nFurtherSkipped))
        return 0;
    // The further parts of a multi-part record are written into their first part's
    // record again, as one shape.
    std::vector<CMXEntity*> layerEntities;
    for (CMXEntity* entity : layer->m_mxEntityList)
        layerEntities.push_back(entity);
    const MXShapelessRecords shapeless = MXShapelessRecordsOf(*m_pVectorEngine, *layer);
    const std::vector<FileRecord> byRecord = InRecordOrder(FileRecords(layerEntities, shapeless.ids));
    const int nRecords = static_cast<int>(byRecord.size());
    const std::string dbfPath = DbfPathOf(path);

    // The rows of a dBase store are copied byte for byte from the file it works on (every
    // field kind, the declared code page), record n from the record its entity reads. The
    // .dbf is rewritten only when it would not hold those very records in that order.
    const bool bDbaseStore = m_pDBEngine && m_pDBEngine->m_nKind == MX_DBKIND_DBASE;
    SAHooks hooks = QuietHooks();
    SAHooks sourceHooks = CMXDbaseEdits::Hooks(hooks);
    DBFHandle hSource = bDbaseStore ? DBFOpenLL(m_pDBEngine->DbaseFile().c_str(), "rb", &sourceHooks) : nullptr;
    struct SourceCloser
    {
        DBFHandle h;
        ~SourceCloser()
        {
            if (h)
                DBFClose(h);
        }
    } sourceCloser{hSource};
    bool bRows = false;
    // Every record of the file stays where it is, with the row it holds: the new .dbf is
    // the file as the store reads it, copied whole rather than record by record.
    bool bRowsInPlace = false;
    if (hSource) {
        bool bMoved = false;
        for (int nRecord = 0; nRecord < nRecords && !bMoved; ++nRecord)
            bMoved = m_pDBEngine->DbaseRecordOf(byRecord[static_cast<std::size_t>(nRecord)].nId) != nRecord;
        bRowsInPlace = !bMoved && m_pDBEngine->m_dbaseSharedRecords.empty() && DBFGetRecordCount(hSource) == nRecords &&
                       (nRecords == 0 || m_pDBEngine->IsDbaseRecordOfFile(nRecords - 1));
        bRows = m_pDBEngine->m_strPath != dbfPath || m_pDBEngine->HasDeleteOrModifyEdits() || !bRowsInPlace ||
                !m_pDBEngine->DbaseFileHolds(dbfPath);
    } else if (!bDbaseStore) {
        // Rows kept elsewhere are always written: the .dbf holds them only once saved. A
        // map without any store (read from a .shp without its .dbf) gets a new .dbf.
        bRows = true;
    }
    CMXShapefileSet files(path, bRows ? dbfPath : std::string());
    files.SetProjection(m_pVectorEngine->m_strCoordinateSystem);
    std::string table;
    const TableSchema* schema = nullptr;
    // A .dbf holds at least one field: one made without the store's fields holds each
    // record's number, as other GIS write a layer without fields.
    bool bRecordNumbers = false;
    if (bRows) {
        bool ok = false;
        if (hSource) {
            ok = files.CloneAttributes(hSource);
        } else {
            table = TableForLayer(layer->m_pUserLayer ? layer->m_pUserLayer->m_pszName : std::string());
            schema = &SchemaOf(table);
            std::vector<long> ids;
            for (const FileRecord& record : byRecord)
                ids.push_back(record.nId);
            if (!FitColumnsOrAsk(table, ids, path, {}))
                return 0;
            ok = files.CreateAttributes() && AddColumns(files.Attributes(), *schema);
            bRecordNumbers = ok && DBFGetFieldCount(files.Attributes()) == 0;
            if (bRecordNumbers)
                ok = DBFAddField(files.Attributes(), "FID", FTInteger, 11, 0) >= 0;
        }
        if (!ok) {
            MXMessageBox(Format(MSG_OPEN_FAILED, dbfPath), std::string(), MXPromptIcon::Error);
            return 0;
        }
    }
    // The type is fixed by the first entity that writes a shape; a layer without one
    // keeps the type of the file its records came from or that it replaces (a point
    // file when there is none).
    int nType = 0;
    for (const FileRecord& record : byRecord)
        if (record.entity && (nType = FileTypeFor(*record.entity)) != 0)
            break;
    if (nType == 0)
        nType = shapeless.nShapeType;
    if (nType == 0) {
        if (SHPHandle old = SHPOpenLL(path.c_str(), "rb", &hooks)) {
            SHPGetInfo(old, nullptr, &nType, nullptr, nullptr);
            SHPClose(old);
        }
        if (nType == 0)
            nType = MX_SHAPE_POINT;
    }
    if (!files.CreateShapes(nType)) {
        MXMessageBox(Format(MSG_OPEN_FAILED, path), std::string(), MXPromptIcon::Error);
        return 0;
    }
    CMXShapeProgress progress;
    progress.Start(path + " 파일을 저장합니다.", nRecords);
    int nSkipped = 0;
    std::vector<char> tupleCopy;
    for (int nRecord = 0; nRecord < nRecords; ++nRecord) {
        const FileRecord& record = byRecord[static_cast<std::size_t>(nRecord)];
        // An entity the file cannot hold keeps its row, beside a null shape, as a record
        // without geometry does.
        const bool bWritten = record.entity && WriteRecord(files.Shapes(), nType, *record.entity, record.further);
        if (!bWritten)
            MXWriteNullShape(files.Shapes());
        if (!bWritten && record.entity)
            ++nSkipped;
        if (bRows && hSource && bRowsInPlace) {
            // Copied whole after the shapes.
        } else if (bRows && hSource) {
            const int nFrom = m_pDBEngine->DbaseRecordOf(record.nId);
            const char* tuple = SourceTuple(hSource, nFrom);
            // A record the operator's file had flagged deleted stays deleted beside its shape.
            const bool bDeleted = !tuple && m_pDBEngine->IsDbaseRecordOfFile(nFrom) &&
                                  nFrom < DBFGetRecordCount(hSource) && DBFIsRecordDeleted(hSource, nFrom);
            if (bDeleted)
                tuple = DBFReadTuple(hSource, nFrom);
            // A record the file holds that cannot be read (a disk error, the file cut by
            // another program) stops the save: it is never written as a blank row.
            if (!tuple && !bDeleted && nFrom >= 0 && nFrom < DBFGetRecordCount(hSource) &&
                !DBFIsRecordDeleted(hSource, nFrom)) {
                progress.Finish();
                MXMessageBox(dbfPath + " 파일을 저장하지 못했습니다. 이전 파일은 그대로 남아 있습니다.\n속성 레코드 " +
                                 std::to_string(nFrom + 1) + "을(를) 읽을 수 없습니다.",
                             std::string(), MXPromptIcon::Error);
                return 0;
            }
            // An entity an edit made from another takes its source's row until it has one
            // of its own.
            if (!tuple)
                if (const int nSource = m_pDBEngine->RowSourceOf(record.nId); nSource >= 0)
                    tuple = SourceTuple(hSource, m_pDBEngine->DbaseRecordOf(nSource));
            // A row the old file does not have stays blank beside its shape.
            if (tuple) {
                tupleCopy.assign(tuple, tuple + std::max(hSource->nRecordLength, 0));
                DBFWriteTuple(files.Attributes(), nRecord, tupleCopy.data());
                DBFMarkRecordDeleted(files.Attributes(), nRecord, bDeleted ? 1 : 0);
            } else {
                WriteBlankRecord(files.Attributes(), nRecord);
            }
        } else if (bRecordNumbers) {
            DBFWriteIntegerAttribute(files.Attributes(), nRecord, 0, nRecord);
        } else if (bRows) {
            WriteRow(files.Attributes(), table, *schema, record.nId, nRecord);
        }
        progress.Item();
    }
    progress.Finish();
    if (bRows && hSource && bRowsInPlace) {
        const std::string source = m_pDBEngine->DbaseFile();
        std::uint64_t nSize = 0;
        int nErrno = EIO;
        if (!MXStoreFileSize(source, nSize) ||
            !files.CopyAttributeBytes(
                [&source](std::uint64_t nAt, char* data, std::size_t n) { return MXReadStoreFile(source, nAt, data, n); },
                nSize, nErrno)) {
            MXMessageBox(dbfPath + " 파일을 저장하지 못했습니다. 이전 파일은 그대로 남아 있습니다.\n" +
                             CMXReplacingFile::ErrorText(nErrno),
                         std::string(), MXPromptIcon::Error);
            return 0;
        }
    }
    if (!ConfirmLeftOut(*m_pVectorEngine, path, nSkipped, nFurtherSkipped) || !CommitOrTell(files, path))
        return 0;
    const bool bFurther = CommitFurtherLayers(path, furtherSets);
    // Where each entity's row now lies in the written file, whatever store the rows came
    // from: the save gives it to the store that is bound to that file (BindDbaseFile).
    if (bRows && m_pDBEngine) {
        m_pDBEngine->m_strWrittenDbase = dbfPath;
        m_pDBEngine->m_writtenDbaseRecords = RecordsOfSavedRows(byRecord);
    }
    return bFurther ? 1 : 0;
}

std::map<int, int> CMXShape::RecordsOfSavedRows(const std::vector<FileRecord>& byRecord) const
{
    // Every entity finds its row at the record it was written to, and an entity whose row
    // the file does not hold finds none.
    std::map<int, int> records;
    for (CMXUserLayer* user : m_pVectorEngine->m_mxUserLayerList)
        for (CMXSystemLayer* system : user->m_mxSystemLayerList)
            for (CMXEntity* entity : system->m_mxEntityList)
                records[entity->m_nId] = -1;
    for (int nRecord = 0; nRecord < static_cast<int>(byRecord.size()); ++nRecord) {
        const FileRecord& record = byRecord[static_cast<std::size_t>(nRecord)];
        records[record.nId] = nRecord;
        for (const CMXEntity* part : record.further)
            records[part->m_nId] = nRecord;
    }
    for (auto it = records.begin(); it != records.end();)
        it = it->first == it->second ? records.erase(it) : std::next(it);
    return records;
}

std::unique_ptr<CMXShapefileSet> CMXShape::WriteLayerSet(CMXSystemLayer& layer, const std::string& path, int& nSkipped)
{
    const std::string dbfPath = DbfPathOf(path);
    const MXShapelessRecords shapeless = MXShapelessRecordsOf(*m_pVectorEngine, layer);
    // The type is fixed by the first entity that writes a shape.
    int nType = 0;
    bool bTexts = false;
    for (CMXEntity* entity : layer.m_mxEntityList) {
        if (nType == 0)
            nType = FileTypeFor(*entity);
        bTexts = bTexts || entity->GetType() == MX_ENTITY_TEXT;
    }
    if (nType == 0)
        nType = shapeless.nShapeType;
    if (nType == 0)
        nType = MX_SHAPE_POINT;
    const bool bText = bTexts && BaseTypeOf(nType) == MX_SHAPE_POINT;
    auto files = std::make_unique<CMXShapefileSet>(path, dbfPath);
    files->SetProjection(m_pVectorEngine->m_strCoordinateSystem);
    const std::string table =
        m_pDBEngine ? TableForLayer(layer.m_pUserLayer ? layer.m_pUserLayer->m_pszName : std::string()) : "";
    const TableSchema& schema = SchemaOf(table);
    std::vector<CMXEntity*> entities;
    for (CMXEntity* entity : layer.m_mxEntityList) {
        if (MXShapeTypeOfEntity(*entity) != MX_SHAPE_NULL)
            entities.push_back(entity);
        else
            ++nSkipped;
    }
    const std::vector<FileRecord> records = FileRecords(entities, shapeless.ids);
    const CMXDbaseReadHold hold(HeldDbasePath(m_pDBEngine));
    std::vector<long> ids;
    for (const FileRecord& record : records)
        ids.push_back(record.nId);
    if (!FitColumnsOrAsk(table, ids, path, LeadTextNotes(entities, bText), LeadColumnNames(bText, !schema.bOwnId)))
        return nullptr;
    int nLead = -1;
    if (!files->CreateAttributes() || (nLead = AddLeadColumns(files->Attributes(), bText, !schema.bOwnId)) < 0 ||
        !AddColumns(files->Attributes(), schema, nLead)) {
        MXMessageBox(Format(MSG_OPEN_FAILED, dbfPath), std::string(), MXPromptIcon::Error);
        return nullptr;
    }
    if (!files->CreateShapes(nType)) {
        MXMessageBox(Format(MSG_OPEN_FAILED, path), std::string(), MXPromptIcon::Error);
        return nullptr;
    }
    CMXShapeProgress progress;
    progress.Start(path + " 파일을 저장합니다.", static_cast<int>(records.size()));
    int nRecord = 0;
    {
        const RowSourceScope rows(*this);
        for (const FileRecord& record : records) {
            if (!record.entity) {
                MXWriteNullShape(files->Shapes());
            } else if (!WriteRecord(files->Shapes(), nType, *record.entity, record.further)) {
                nSkipped += 1 + static_cast<int>(record.further.size());
                continue;
            }
            WriteLeadColumns(files->Attributes(), nRecord, record.nId, record.entity, bText, !schema.bOwnId);
            WriteRow(files->Attributes(), table, schema, record.nId, nRecord, nLead);
            ++nRecord;
            progress.Item();
        }
    }
    progress.Finish();
    return files;
}

namespace {

// The files beside each map's path that its saves wrote for its further layers in this
// run: a later save replaces them without asking again.
std::set<std::string>& FilesWrittenBeside(const std::string& mainPath)
{
    static std::map<std::string, std::set<std::string>> written;
    return written[LowerAscii(mainPath)];
}

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

} // namespace

bool CMXShape::WriteFurtherLayers(const CMXSystemLayer* first, const std::string& path,
                                  std::vector<std::unique_ptr<CMXShapefileSet>>& sets, int& nSkipped)
{
    std::set<std::string> taken{LowerAscii(path)};
    const std::set<std::string>& ours = FilesWrittenBeside(path);
    for (CMXUserLayer* user : m_pVectorEngine->m_mxUserLayerList)
        for (CMXSystemLayer* layer : user->m_mxSystemLayerList) {
            if (layer == first ||
                (layer->m_mxEntityList.GetCount() == 0 && MXShapelessRecordsOf(*m_pVectorEngine, *layer).ids.empty()))
                continue;
            // Two layers never share a file, nor one the map's own.
            const std::string stem = FolderOf(path) + SafeFileName(layer->m_pszName);
            std::string target = stem + ".shp";
            for (int n = 2; taken.count(LowerAscii(target)) > 0; ++n)
                target = stem + "_" + std::to_string(n) + ".shp";
            taken.insert(LowerAscii(target));
            std::error_code error;
            // The file the layer was read from, read only in part, holds more than the
            // layer: it is never replaced by the layer.
            if (const std::string leftOut = m_pVectorEngine->ReadInPart(target);
                !leftOut.empty() && std::filesystem::exists(target, error)) {
                MXMessageBox(target + "\n레이어 " + layer->m_pszName +
                                 "을(를) 읽어 온 이 파일은 일부만 읽었으므로 레이어로 바꾸어 쓰지 않습니다 (" +
                                 leftOut +
                                 "이 없어집니다). 지도를 저장하지 않았습니다. 레이어 이름을 바꾸거나 "
                                 "다른 폴더에 다른 이름으로 저장하십시오.",
                             std::string(), MXPromptIcon::Warning);
                sets.clear();
                return false;
            }
            if (std::filesystem::exists(target, error) && ours.count(LowerAscii(target)) == 0 &&
                MXPromptDefaultNo(target + "\n파일이 이미 있습니다. 셰이프 파일에는 레이어 하나만 담기므로 레이어 " +
                                      layer->m_pszName + "의 객체를 이 파일에 저장합니다. 바꾸어 쓰시겠습니까?",
                                  "저장", MXPromptIcon::Question) != MXPromptAnswer::Yes) {
                MXMessageBox(path + "\n레이어 " + layer->m_pszName +
                                 "을(를) 저장할 파일이 없어 지도를 저장하지 않았습니다. 지도의 내용은 그대로 "
                                 "남아 있습니다.",
                             std::string(), MXPromptIcon::Warning);
                sets.clear();
                return false;
            }
            std::unique_ptr<CMXShapefileSet> set = WriteLayerSet(*layer, target, nSkipped);
            if (!set) {
                sets.clear();
                return false;
            }
            sets.push_back(std::move(set));
        }
    return true;
}

bool CMXShape::CommitFurtherLayers(const std::string& path, std::vector<std::unique_ptr<CMXShapefileSet>>& sets)
{
    std::set<std::string>& ours = FilesWrittenBeside(path);
    std::string newFiles;
    bool ok = true;
    for (const auto& set : sets) {
        const std::string target = set->ShapePath();
        if (!CommitOrTell(*set, target)) {
            ok = false;
            continue;
        }
        if (ours.insert(LowerAscii(target)).second)
            newFiles += "\n" + target;
    }
    sets.clear();
    if (!newFiles.empty())
        MXMessageBox(path +
                         "\n셰이프 파일에는 레이어 하나만 담기므로 다른 레이어는 옆의 파일에 저장했습니다:" + newFiles,
                     std::string(), MXPromptIcon::Information);
    return ok;
}

int CMXShape::ExportLayer(const std::string& path)
{
    if (!m_pVectorEngine)
        return 0;
    CMXSystemLayer* layer = FirstWrittenLayer();
    std::vector<std::unique_ptr<CMXShapefileSet>> furtherSets;
    int nSkipped = 0;
    if (!WriteFurtherLayers(layer, path, furtherSets, nSkipped))
        return 0;
    std::unique_ptr<CMXShapefileSet> files = WriteLayerSet(*layer, path, nSkipped);
    if (!files || !ConfirmLeftOut(*m_pVectorEngine, path, 0, nSkipped) || !CommitOrTell(*files, path))
        return 0;
    return CommitFurtherLayers(path, furtherSets) ? 1 : 0;
}

// ---- Export by kind ----

int CMXShape::ExportByKind(const std::string& folder)
{
    m_arrExportedFiles.clear();
    m_arrValueNotes.clear();
    m_bDeclined = false;
    if (!m_pVectorEngine)
        return 0;
    // The entities the waiting edits made are written with their sources' rows.
    if (m_pDBEngine)
        m_pDBEngine->GiveMadeEntitiesTheirRows();
    struct OpenSet
    {
        std::unique_ptr<CMXShapefileSet> files;
        std::string table;
        const TableSchema* schema = nullptr;
        int nRecords = 0;
        bool bText = false;
        int nLead = 0;
        std::vector<CMXEntity*> entities;
        std::vector<int> shapelessIds;
        std::vector<FileRecord> records;
    };
    // Every set stays open through the run; each is new in this run, so an earlier
    // export into the folder is replaced, not appended to.
    std::map<std::string, OpenSet> sets;
    std::string base = folder;
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    int nSkipped = 0;
    // The set of the user layer and kind, made at the first record it takes.
    const auto setFor = [&](const CMXUserLayer& user, const char* suffix, int nFileType, bool bText) -> OpenSet* {
        const std::string fileName = LowerAscii(SafeFileName(user.m_pszName) + suffix);
        auto it = sets.find(fileName);
        if (it != sets.end())
            return &it->second;
        OpenSet set;
        const std::string stem = base + "/" + fileName;
        set.bText = bText;
        set.files = std::make_unique<CMXShapefileSet>(stem + ".shp", stem + ".dbf");
        set.files->SetProjection(m_pVectorEngine->m_strCoordinateSystem);
        if (!set.files->CreateShapes(nFileType)) {
            MXMessageBox(Format(MSG_OPEN_FAILED, stem + ".shp"), std::string(), MXPromptIcon::Error);
            return nullptr;
        }
        // Every set has its .dbf, one record per shape with the entity id, whether or not
        // the layer has a table; its fields are added once its rows are known.
        set.table = m_pDBEngine ? TableForLayer(user.m_pszName) : std::string();
        set.schema = &SchemaOf(set.table);
        return &sets.emplace(fileName, std::move(set)).first->second;
    };
    for (CMXUserLayer* user : m_pVectorEngine->m_mxUserLayerList) {
        for (CMXSystemLayer* layer : user->m_mxSystemLayerList) {
            for (CMXEntity* entity : layer->m_mxEntityList) {
                const char* suffix = KindSuffix(entity->GetType());
                if (!suffix) {
                    ++nSkipped;
                    continue;
                }
                OpenSet* set = setFor(*user, suffix, FileTypeFor(*entity), entity->GetType() == MX_ENTITY_TEXT);
                if (!set)
                    return 0;
                set->entities.push_back(entity);
            }
            // Records without geometry go, as null shapes with their rows, into the set of
            // the kind their file held.
            const MXShapelessRecords shapeless = MXShapelessRecordsOf(*m_pVectorEngine, *layer);
            if (shapeless.ids.empty())
                continue;
            const int nBase = BaseTypeOf(shapeless.nShapeType);
            const int nKind = nBase == MX_SHAPE_ARC       ? MX_ENTITY_LINE
                              : nBase == MX_SHAPE_POLYGON ? MX_ENTITY_POLYGON
                                                          : MX_ENTITY_POINT;
            OpenSet* set = setFor(*user, KindSuffix(nKind),
                                  shapeless.nShapeType != 0 ? shapeless.nShapeType : MX_SHAPE_POINT, false);
            if (!set)
                return 0;
            set->shapelessIds.insert(set->shapelessIds.end(), shapeless.ids.begin(), shapeless.ids.end());
        }
    }
    {
        const CMXDbaseReadHold hold(HeldDbasePath(m_pDBEngine));
        // The fields of every set are as wide as the rows it takes, before any is written;
        // the sets of one table share its widths.
        std::map<std::string, std::vector<long>> tableIds;
        std::vector<std::string> textNotes;
        for (auto& [name, set] : sets) {
            std::sort(set.shapelessIds.begin(), set.shapelessIds.end());
            set.records = FileRecords(set.entities, set.shapelessIds);
            std::vector<long>& ids = tableIds[set.table];
            for (const FileRecord& record : set.records)
                ids.push_back(record.nId);
            for (const std::string& note : LeadTextNotes(set.entities, set.bText))
                textNotes.push_back(note);
        }
        std::vector<std::string> notes;
        for (const auto& [table, ids] : tableIds) {
            if (const std::string why = UnwritableColumnName(table); !why.empty()) {
                MXMessageBox(folder + "\n" + why, std::string(), MXPromptIcon::Warning);
                return 0;
            }
            for (std::string& note : FitColumnsToRows(table, ids))
                notes.push_back(std::move(note));
        }
        notes.insert(notes.end(), textNotes.begin(), textNotes.end());
        // The names each set writes its columns under beside its own lead columns; the
        // sets of one table mostly share them, and each is named once.
        std::set<std::string> named;
        for (const auto& [name, set] : sets)
            for (std::string& note : ColumnNameNotes(set.table, LeadColumnNames(set.bText, !set.schema->bOwnId)))
                if (named.insert(note).second)
                    notes.push_back(std::move(note));
        if (!ConfirmValuesCut(folder, notes))
            return 0;
        for (auto& [name, set] : sets)
            if (!set.files->CreateAttributes() ||
                (set.nLead = AddLeadColumns(set.files->Attributes(), set.bText, !set.schema->bOwnId)) < 0 ||
                !AddColumns(set.files->Attributes(), *set.schema, set.nLead)) {
                MXMessageBox(Format(MSG_OPEN_FAILED,
                                    set.files->ShapePath().substr(0, set.files->ShapePath().size() - 3) + "dbf"),
                             std::string(), MXPromptIcon::Error);
                return 0;
            }
        const RowSourceScope rows(*this);
        for (auto& [name, set] : sets) {
            for (const FileRecord& record : set.records) {
                if (!record.entity) {
                    MXWriteNullShape(set.files->Shapes());
                } else if (!WriteRecord(set.files->Shapes(), set.files->ShapeType(), *record.entity, record.further)) {
                    nSkipped += 1 + static_cast<int>(record.further.size());
                    continue;
                }
                WriteLeadColumns(set.files->Attributes(), set.nRecords, record.nId, record.entity, set.bText,
                                 !set.schema->bOwnId);
                WriteRow(set.files->Attributes(), set.table, *set.schema, record.nId, set.nRecords, set.nLead);
                ++set.nRecords;
            }
        }
    }
    if (!ConfirmLeftOut(*m_pVectorEngine, folder, 0, nSkipped)) {
        m_bDeclined = true;
        return 0;
    }
    bool ok = true;
    for (auto& [name, set] : sets)
        if (set.files->Commit()) {
            m_arrExportedFiles.emplace_back(set.files->ShapePath(), set.nRecords);
        } else {
            ok = false;
            MXMessageBox(set.files->ShapePath() + " 파일을 저장하지 못했습니다.", std::string(), MXPromptIcon::Error);
        }
    return ok ? 1 : 0;
}
