#include "FileIO/CAD/MXImportExportCAD.h"

#include "FileIO/CAD/MXAciColor.h"
#include "FileIO/CAD/MXDwgSource.h"
#include "FileIO/CAD/MXSpline.h"
#include "GeoProcess/MXGeometry.h"
#include "Platform/FrameServices.h"
#include "Platform/MXAppSettings.h"
#include "Platform/MXCommonUtil.h"
#include "Vector/Data/MXArc.h"
#include "Vector/Data/MXCircle.h"
#include "Vector/Data/MXEllipse.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPoint.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXSymbol.h"
#include "Vector/Data/MXSymbolEntity.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXText.h"
#include "Vector/Data/MXTextStyle.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>

namespace {

constexpr const char* kTextFont = "굴림";
// Windows RGB blue: the own colour of imported entities (drawn by layer).
constexpr std::uint32_t kImportedEntityColor = 0x00FF0000;
// Fill colour of imported layers: green.
constexpr std::uint32_t kImportedLayerFill = 0x00FF00;
// The flatness the spline smoothing is run with, in map units.
constexpr double kSplineTolerance = 0.2617;
// Places the light-weight polyline vertices of model space are rounded to.
constexpr int kLwPolylinePlaces = 4;
// Table entries of an external reference (group 70 bit 16) are another drawing's.
constexpr int kExternalEntry = 16;
// Block flags of an external reference (bit 4) and of its dependants (bit 16).
constexpr int kExternalBlock = 4 | 16;
// DXF polyline flags: closed, polygon mesh, mesh closed in N; and the vertex flags.
constexpr int kPolylineClosed = 1 | 16 | 32;
constexpr int kLwPolylineClosed = 1;
constexpr int kVertexSplineFrame = 16;
constexpr int kVertexPolyface = 128;
constexpr int kVertexMeshPoint = 64;

// Whole degrees, truncated toward zero (held to the range of int).
int TruncateDegrees(double dDegrees)
{
    const double whole = std::trunc(dDegrees);
    if (!(whole > INT_MIN))
        return INT_MIN;
    if (!(whole < INT_MAX))
        return INT_MAX;
    return static_cast<int>(whole);
}

double Round(double value, int nPlaces)
{
    CMXCommonUtil::RoundToDecimalPlace(value, nPlaces);
    return value;
}

bool EndsWithNoCase(const std::string& text, const char* pszEnd)
{
    const std::size_t n = std::char_traits<char>::length(pszEnd);
    return text.size() >= n && MXLowerAscii(text.substr(text.size() - n)) == pszEnd;
}

// What every model-space entity gets: drawn by its layer, on that layer.
void SetModelDefaults(CMXEntity& entity, const CMXSystemLayer& layer)
{
    entity.SetByLayer(true);
    entity.m_nLayerId = layer.m_nLayerId;
    entity.m_crLineColor = kImportedEntityColor;
    entity.m_nLineType = 0;
    entity.m_nLineWidth = 1;
}

} // namespace

std::string MXLowerAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    return text;
}

std::size_t CMXImportExportCAD::SizeHash::operator()(const std::pair<double, double>& size) const
{
    const std::hash<double> hash;
    return hash(size.first) * 31 + hash(size.second);
}

CMXImportExportCAD::CMXImportExportCAD() = default;
CMXImportExportCAD::~CMXImportExportCAD() = default;

std::uint32_t CMXImportExportCAD::ColorFromIndex(int nIndex)
{
    return MXImportAciToColor(nIndex);
}

double CMXImportExportCAD::RadiansToDegrees(double dValue)
{
    return dValue * 180.0 / (4.0 * std::atan(1.0));
}

double CMXImportExportCAD::DegreesToRadians(double dValue)
{
    return 4.0 * std::atan(1.0) * dValue / 180.0;
}

bool CMXImportExportCAD::OpenDrawing(const std::string& path, std::string& error)
{
    m_nDecimalPlaces = std::clamp(MXAppSettings().Setting_DecimalPlace, 0, 10);
    m_bDwg = EndsWithNoCase(path, "dwg");
    std::string why;
    bool bOpened = false;
    if (m_bDwg) {
        bOpened = MXReadDwgThroughGdal(path, m_dwgLayers, m_dwgEntities, why);
    } else {
        m_pReader = std::make_unique<CMXDxfReader>();
        bOpened = m_pReader->Open(path, why);
    }
    if (!bOpened) {
        m_pReader.reset();
        error = "파일 읽기 오류 [" + why + "]";
        return false;
    }
    return true;
}

CMXSystemLayer* CMXImportExportCAD::AddLayer(const std::string& name, int nColorIndex, CMXVectorEngine* dataSet)
{
    CMXUserLayer* group = dataSet->m_mxUserLayerList.GetAt(0);
    if (group == nullptr)
        return nullptr;
    auto* layer = new CMXSystemLayer;
    layer->m_crLineColor = ColorFromIndex(nColorIndex);
    layer->SetByLayer(false);
    layer->SetFillPolygon(true);
    layer->SetName(name.c_str());
    layer->m_crFillColor = kImportedLayerFill;
    layer->m_nLineType = 0;
    layer->m_nLineWidth = 1;
    layer->m_nUserLayerId = group->m_nLayerId;
    if (dataSet->AddSystemLayer(layer) != MX_RESULT_SUCCESS) {
        delete layer;
        return nullptr;
    }
    m_layersByName.emplace(MXLowerAscii(name), layer);
    return layer;
}

bool CMXImportExportCAD::ReadLayers(CMXVectorEngine* dataSet)
{
    const std::vector<MXDxfLayerEntry>& layers = m_pReader ? m_pReader->Layers() : m_dwgLayers;
    for (const MXDxfLayerEntry& entry : layers)
        if ((entry.flags & kExternalEntry) == 0 && m_layersByName.count(MXLowerAscii(entry.name)) == 0)
            AddLayer(entry.name, entry.colour, dataSet);
    return true;
}

CMXSystemLayer* CMXImportExportCAD::LayerFor(const std::string& name, CMXVectorEngine* dataSet)
{
    const auto found = m_layersByName.find(MXLowerAscii(name));
    if (found != m_layersByName.end())
        return found->second;
    // Drawings often use layers their table does not list (layer "0" above all): such a
    // layer is made with the default colour, so that no entity is lost.
    return AddLayer(name, 7, dataSet);
}

CMXSymbol* CMXImportExportCAD::FindSymbol(const std::string& name) const
{
    const auto found = m_symbolsByName.find(name);
    return found == m_symbolsByName.end() ? nullptr : found->second;
}

bool CMXImportExportCAD::ReadBlocks(CMXVectorEngine* dataSet)
{
    if (!m_pReader)
        return true;
    const auto symbolName = [](const std::string& name) {
        return !name.empty() && name[0] == '*' ? name.substr(1) : name;
    };
    const auto kept = [](const MXDxfBlock& block) {
        return (block.flags & kExternalBlock) == 0 && !block.name.empty();
    };
    for (const MXDxfBlock& block : m_pReader->Blocks()) {
        if (!kept(block))
            continue;
        auto* symbol = new CMXSymbol;
        symbol->SetName(symbolName(block.name).c_str());
        symbol->m_vtOrigin = CMXVertex(0, 0, 0);
        dataSet->AddSymbol(symbol);
        m_symbolsByName.emplace(symbol->m_pszName, symbol);
    }
    for (const MXDxfBlock& block : m_pReader->Blocks()) {
        if (!kept(block))
            continue;
        CMXSymbol* symbol = FindSymbol(symbolName(block.name));
        if (symbol == nullptr)
            continue;
        for (const MXDxfEntity& entity : block.entities)
            ConvertBlockEntity(entity, symbol, dataSet);
        // A polyline that its block does not end is lost with the block.
        m_pPendingLine.reset();
    }
    // Blocks of nothing the program draws leave no symbol.
    std::vector<CMXSymbol*> empty;
    for (CMXSymbol* symbol : dataSet->m_mxSymbolList)
        if (symbol->m_mxEntityList.GetCount() == 0)
            empty.push_back(symbol);
    for (CMXSymbol* symbol : empty) {
        const auto found = m_symbolsByName.find(symbol->m_pszName);
        if (found != m_symbolsByName.end() && found->second == symbol)
            m_symbolsByName.erase(found);
        dataSet->RemoveSymbol(symbol);
        delete symbol;
    }
    return true;
}

bool CMXImportExportCAD::ReadEntities(CMXVectorEngine* dataSet)
{
    const auto convert = [this, dataSet](const MXDxfEntity& entity) { ConvertEntity(entity, dataSet); };
    bool bRead = true;
    if (m_pReader) {
        bRead = m_pReader->ReadEntities(convert, m_strError);
    } else {
        for (const MXDxfEntity& entity : m_dwgEntities)
            convert(entity);
    }
    m_pPendingLine.reset();
    if (!bRead)
        return false;
    m_nEntityCount = dataSet->GetEntityCount();
    if (m_nEntityCount < MX_CAD_PROGRESS_LIMIT) {
        IMXFrameServices& frame = MXFrameServices();
        frame.SetProgressRange(0, m_nEntityCount);
        frame.SetProgressPos(0);
        frame.SetProgressStep(1);
    }
    return true;
}

CMXTextStyle* CMXImportExportCAD::TextStyleFor(double dHeight, double dWidth, CMXVectorEngine* dataSet)
{
    const auto found = m_stylesBySize.find({dHeight, dWidth});
    if (found != m_stylesBySize.end())
        return found->second;
    auto* style = new CMXTextStyle;
    style->m_dWidth = dWidth;
    style->m_dHeight = dHeight;
    style->SetFontName(kTextFont);
    // Named by its number; a name in use gets a counter after it (7, 70, 71, ...).
    const std::string number = std::to_string(dataSet->GetNextTextStyleId());
    std::string name = number;
    for (int counter = 0; m_styleNames.count(MXLowerAscii(name)) != 0; ++counter)
        name = number + std::to_string(counter);
    style->SetStyleName(name.c_str());
    dataSet->AddTextStyle(style);
    m_styleNames.insert(MXLowerAscii(name));
    m_stylesBySize.emplace(std::make_pair(dHeight, dWidth), style);
    return style;
}

CMXEntity* CMXImportExportCAD::MakeText(const MXDxfEntity& entity, CMXVectorEngine* dataSet)
{
    auto* text = new CMXText;
    text->m_vtInsertion = entity.point[0];
    const double dHeight = Round(entity.real[0] * 1.0, m_nDecimalPlaces);
    const double dWidth = Round(dHeight * entity.real[1], m_nDecimalPlaces);
    CMXTextStyle* style = TextStyleFor(dHeight, dWidth, dataSet);
    text->m_nTextStyleId = style->m_nTextStyleId;
    text->m_pTextStyle = style;
    text->m_nAngle = TruncateDegrees(entity.angle[0]);
    text->SetText(entity.text.c_str());
    text->SetAlignment(MX_TEXT_ALIGN_LEFT | MX_TEXT_ALIGN_BOTTOM);
    text->SetByLayer(true);
    text->m_crLineColor = kImportedEntityColor;
    return text;
}

CMXLine* CMXImportExportCAD::TakePolylineRecord(const MXDxfEntity& entity, bool bInBlock)
{
    if (entity.kind == "POLYLINE") {
        m_pPendingLine = std::make_unique<CMXLine>();
        m_bPendingClosed = (entity.flags & kPolylineClosed) != 0;
        return nullptr;
    }
    if (!m_pPendingLine)
        return nullptr;
    CMXVertexList& vertices = m_pPendingLine->m_mxVertices;
    if (entity.kind == "VERTEX") {
        const int flags = entity.flags;
        if (flags == kVertexSplineFrame)
            return nullptr;
        const CMXVertex& at = entity.point[0];
        if ((flags & kVertexPolyface) != 0 && (flags & kVertexMeshPoint) == 0) {
            // A face record of a polyface mesh: the first vertex again.
            if (vertices.GetCount() > 0) {
                const CMXVertex first = vertices.m_arrVertex[0];
                vertices.AddVertex(first);
            }
        } else {
            vertices.AddXYZ(at.x, at.y, at.z);
        }
        return nullptr;
    }
    // SEQEND. Inside a block a closed polyline always gets its first vertex again.
    const int n = vertices.GetCount();
    if (m_bPendingClosed && n > 0 && (bInBlock || !(vertices.m_arrVertex[0] == vertices.m_arrVertex[n - 1]))) {
        const CMXVertex first = vertices.m_arrVertex[0];
        vertices.AddVertex(first);
    }
    return m_pPendingLine.release();
}

CMXLine* CMXImportExportCAD::MakeLwPolyline(const MXDxfEntity& entity, bool bInBlock)
{
    auto* line = new CMXLine;
    for (const CMXVertex& at : entity.vertices) {
        if (bInBlock)
            line->AddVertex(at.x, at.y, 0.0);
        else
            line->AddVertex(Round(at.x, kLwPolylinePlaces), Round(at.y, kLwPolylinePlaces),
                            Round(entity.elevation, kLwPolylinePlaces));
    }
    if ((entity.flags & kLwPolylineClosed) != 0 && line->m_mxVertices.GetCount() > 0) {
        const CMXVertex first = line->m_mxVertices.m_arrVertex[0];
        line->m_mxVertices.AddVertex(first);
    }
    return line;
}

CMXLine* CMXImportExportCAD::MakeSpline(const MXDxfEntity& entity)
{
    auto* line = new CMXLine;
    for (const CMXVertex& at : entity.vertices)
        line->AddVertex(at.x, at.y, at.z);
    for (const CMXVertex& at : entity.fitPoints)
        line->AddVertex(at.x, at.y, at.z);
    if (MXSmoothSpline(line, kSplineTolerance)) {
        line->m_mxVertices.RemoveAll();
        for (const CMXVertex& at : g_arrSplinePoints)
            line->AddVertex(at.x, at.y, at.z);
        g_arrSplinePoints.clear();
    }
    return line;
}

CMXEntity* CMXImportExportCAD::MakeSimpleEntity(const MXDxfEntity& entity, bool bInBlock, CMXVectorEngine* dataSet)
{
    const std::string& kind = entity.kind;
    // A polyline that no SEQEND ended is lost when the next line begins.
    if (kind == "LINE" || kind == "3DLINE" || kind == "SPLINE" || kind == "POLYLINE" || kind == "LWPOLYLINE")
        m_pPendingLine.reset();
    if (kind == "LINE" || kind == "3DLINE") {
        auto* line = new CMXLine;
        const bool bKeepZ = bInBlock || kind == "3DLINE";
        line->AddVertex(entity.point[0].x, entity.point[0].y, bKeepZ ? entity.point[0].z : 0.0);
        line->AddVertex(entity.point[1].x, entity.point[1].y, bKeepZ ? entity.point[1].z : 0.0);
        return line;
    }
    if (kind == "POINT") {
        auto* point = new CMXPoint;
        point->m_vtPoint = entity.point[0];
        return point;
    }
    if (kind == "CIRCLE") {
        auto* circle = new CMXCircle;
        circle->m_vtCentre = entity.point[0];
        circle->m_dRadius = entity.real[0];
        return circle;
    }
    if (kind == "ARC") {
        const int nStart = TruncateDegrees(entity.angle[0]);
        const int nEnd = TruncateDegrees(entity.angle[1]);
        if (nStart == nEnd)
            return nullptr;
        auto* arc = new CMXArc;
        arc->m_vtCentre = CMXVertex(entity.point[0].x, entity.point[0].y, bInBlock ? entity.point[0].z : 0.0);
        arc->m_dRadiusX = arc->m_dRadiusY = entity.real[0];
        arc->m_nRotation = 0;
        arc->m_nStartAngle = nStart;
        arc->m_nEndAngle = nEnd;
        return arc;
    }
    if (kind == "ELLIPSE") {
        auto* ellipse = new CMXEllipse;
        const CMXVertex& axis = entity.point[1];
        const double dMajor = std::hypot(axis.x, axis.y);
        ellipse->m_vtCentre = entity.point[0];
        ellipse->m_dRadiusX = dMajor;
        ellipse->m_dRadiusY = dMajor * entity.real[0];
        ellipse->m_nRotation = TruncateDegrees(MXDirectionAngleXY(0, 0, axis.x, axis.y) + 0.5);
        return ellipse;
    }
    if (kind == "SOLID") {
        auto* polygon = new CMXPolygon;
        auto ring = std::make_unique<CMXVertexList>();
        // A triangle leaves out its fourth corner, which then is the third.
        const CMXVertex& fourth = entity.hasPoint[3] ? entity.point[3] : entity.point[2];
        for (const CMXVertex* corner :
             {&entity.point[0], &entity.point[1], &fourth, &entity.point[2], &entity.point[0]})
            ring->AddVertex(*corner);
        polygon->m_ringList.push_back(std::move(ring));
        return polygon;
    }
    if (kind == "TEXT")
        return MakeText(entity, dataSet);
    if (kind == "POLYLINE" || kind == "VERTEX" || kind == "SEQEND")
        return TakePolylineRecord(entity, bInBlock);
    if (kind == "LWPOLYLINE")
        return MakeLwPolyline(entity, bInBlock);
    return nullptr;
}

bool CMXImportExportCAD::ConvertEntity(const MXDxfEntity& entity, CMXVectorEngine* dataSet)
{
    if (entity.kind == "INSERT") {
        CMXSymbol* symbol = FindSymbol(entity.name);
        if (symbol == nullptr && !entity.name.empty())
            symbol = FindSymbol(entity.name.substr(1));
        CMXSystemLayer* layer = symbol ? LayerFor(entity.layer, dataSet) : nullptr;
        if (layer == nullptr)
            return true;
        auto* insert = new CMXSymbolEntity;
        insert->m_nLayerId = layer->m_nLayerId;
        insert->m_vtInsertion = entity.point[0];
        insert->m_dScaleX = entity.real[1];
        insert->m_dScaleY = entity.real[2];
        insert->m_nRotation = TruncateDegrees(entity.angle[0]);
        insert->m_nSymbolId = symbol->m_nSymbolId;
        if (dataSet->AddEntity(insert) != MX_RESULT_SUCCESS)
            delete insert;
        return true;
    }
    const bool bLineRecord = entity.kind == "POLYLINE" || entity.kind == "VERTEX" || entity.kind == "SEQEND";
    // The records of a polyline take the layer of its POLYLINE record.
    short nPendingLayer = m_pPendingLine ? m_pPendingLine->m_nLayerId : short(0);
    CMXEntity* made = entity.kind == "SPLINE" ? MakeSpline(entity) : MakeSimpleEntity(entity, false, dataSet);
    if (entity.kind == "POLYLINE" && m_pPendingLine) {
        if (CMXSystemLayer* layer = LayerFor(entity.layer, dataSet))
            SetModelDefaults(*m_pPendingLine, *layer);
        else
            m_pPendingLine.reset();
        return true;
    }
    if (made == nullptr)
        return true;
    CMXSystemLayer* layer = bLineRecord ? dataSet->FindSystemLayerById(nPendingLayer) : LayerFor(entity.layer, dataSet);
    auto* line = made->GetType() == MX_ENTITY_LINE ? static_cast<CMXLine*>(made) : nullptr;
    // A line without vertices has nothing to show or select.
    if (layer == nullptr || (line != nullptr && line->m_mxVertices.GetCount() == 0)) {
        delete made;
        return true;
    }
    SetModelDefaults(*made, *layer);
    if (line != nullptr)
        line->ComputeLength();
    if (dataSet->AddEntity(made) != MX_RESULT_SUCCESS)
        delete made;
    return true;
}

bool CMXImportExportCAD::ConvertBlockEntity(const MXDxfEntity& entity, CMXSymbol* symbol, CMXVectorEngine* dataSet)
{
    if (symbol == nullptr)
        return false;
    if (entity.kind == "BLOCK") {
        symbol->m_vtOrigin = entity.point[0];
        return true;
    }
    if (entity.kind == "INSERT" || entity.kind == "SPLINE")
        return true;
    CMXEntity* made = MakeSimpleEntity(entity, true, dataSet);
    if (made == nullptr)
        return true;
    if (made->GetType() == MX_ENTITY_LINE) {
        auto* line = static_cast<CMXLine*>(made);
        if (line->m_mxVertices.GetCount() == 0) {
            delete made;
            return true;
        }
        line->ComputeLength();
    }
    if (made->GetType() != MX_ENTITY_TEXT) {
        made->m_nLineType = 0;
        made->m_nLineWidth = 1;
    }
    symbol->AddEntity(made);
    symbol->m_mxMBR.Union(made->m_mxMBR);
    return true;
}
