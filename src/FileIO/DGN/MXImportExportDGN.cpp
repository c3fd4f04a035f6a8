#include "FileIO/DGN/MXImportExportDGN.h"

#include "FileIO/DGN/MXDgnLibrary.h"
#include "FileIO/DGN/MXDgnPlacement.h"
#include "Platform/Encoding.h"
#include "Platform/FrameServices.h"
#include "Vector/Data/MXArc.h"
#include "Vector/Data/MXCircle.h"
#include "Vector/Data/MXEllipse.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXSymbol.h"
#include "Vector/Data/MXSymbolEntity.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXText.h"
#include "Vector/Data/MXTextStyle.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <cpl_error.h>

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unistd.h>

CMXImportExportDGN::CMXImportExportDGN() = default;

CMXImportExportDGN::~CMXImportExportDGN() = default;

bool CMXImportExportDGN::IsAvailable()
{
#ifdef KARTOVIA_HAVE_DGNLIB
    return true;
#else
    return false;
#endif
}

#ifdef KARTOVIA_HAVE_DGNLIB

namespace {

constexpr const char* kTextFont = "굴림";
constexpr int kExportFontId = 85;
constexpr int kMaxPieceVertices = 101;
constexpr int kFirstLevel = 1;
constexpr int kLastLevel = 63;

std::string Upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// GDAL's own error lines would go to the terminal; the exchange reports in its words.
class CQuietGdalErrors
{
public:
    CQuietGdalErrors() { CPLPushErrorHandler(CPLQuietErrorHandler); }
    ~CQuietGdalErrors() { CPLPopErrorHandler(); }
    CQuietGdalErrors(const CQuietGdalErrors&) = delete;
    CQuietGdalErrors& operator=(const CQuietGdalErrors&) = delete;
};

std::uint8_t AlignmentOfJustification(int nJustification)
{
    switch (nJustification) {
    case 0:
        return 0x82;
    case 1:
        return 0x84;
    case 6:
        return 0x42;
    case 7:
        return 0x44;
    case 8:
        return 0x48;
    case 12:
        return 0x22;
    case 13:
        return 0x24;
    case 14:
        return 0x28;
    default:
        return 0x88;
    }
}

int JustificationOfAlignment(std::uint8_t byAlignment)
{
    const int nRow = (byAlignment & MX_TEXT_ALIGN_TOP) ? 0 : (byAlignment & MX_TEXT_ALIGN_V_CENTER) ? 1 : 2;
    if (byAlignment & MX_TEXT_ALIGN_LEFT)
        return nRow;
    if (byAlignment & MX_TEXT_ALIGN_H_CENTER)
        return 6 + nRow;
    return 12 + nRow;
}

// The status bar's progress in percent, moved only when the percentage changes.
class CPercentProgress
{
public:
    explicit CPercentProgress(long long nTotal) : m_nTotal(nTotal)
    {
        MXFrameServices().SetProgressRange(0, 100);
        MXFrameServices().SetProgressPos(0);
    }
    ~CPercentProgress() { MXFrameServices().SetProgressPos(0); }
    CPercentProgress(const CPercentProgress&) = delete;
    CPercentProgress& operator=(const CPercentProgress&) = delete;

    void Reach(long long nDone)
    {
        if (m_nTotal <= 0)
            return;
        const int nPercent = static_cast<int>(std::clamp(nDone * 100 / m_nTotal, 0LL, 100LL));
        if (nPercent != m_nPercent) {
            m_nPercent = nPercent;
            MXFrameServices().SetProgressPos(nPercent);
        }
    }

private:
    long long m_nTotal;
    int m_nPercent = 0;
};

// Whole degrees into 0..359.
int NormalDegrees(double dDegrees)
{
    int n = static_cast<int>(dDegrees) % 360;
    return n < 0 ? n + 360 : n;
}

// Beside the target, in its folder, so that the rename cannot cross file systems.
std::string WorkingPathBeside(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return folder + "." + name + "." + std::to_string(getpid()) + ".part";
}

} // namespace

std::uint32_t CMXImportExportDGN::LookupColour(int nIndex) const
{
    nIndex = std::clamp(nIndex, 0, 255);
    if (m_pColorTable)
        return (*m_pColorTable)[static_cast<std::size_t>(nIndex)];
    int r = 0, g = 0, b = 0;
    // Without a colour table read from the file the library answers from its default one.
    if (m_hDGN == nullptr || !DGNLookupColor(m_hDGN, nIndex, &r, &g, &b))
        return 0;
    return static_cast<std::uint32_t>(r) | (static_cast<std::uint32_t>(g) << 8) | (static_cast<std::uint32_t>(b) << 16);
}

// ---- Import ----

int CMXImportExportDGN::Import(const std::string& path, const std::string&)
{
    m_strError.clear();
    if (m_pVectorEngine == nullptr)
        return MX_RESULT_FAILURE;
    CQuietGdalErrors quiet;
    DGNHandle hDGN = DGNOpen(path.c_str(), 0);
    if (hDGN == nullptr) {
        m_strError = path + ": DGN(v7) 파일이 아니거나 읽을 수 없는 파일입니다.";
        return MX_RESULT_FAILURE;
    }
    m_hDGN = hDGN;
    DGNSetSpatialFilter(hDGN, 0.0, 0.0, 0.0, 0.0);
    m_nDimension = DGNGetDimension(hDGN) == 3 ? 3 : 2;
    std::vector<CMXSymbolEntity*> placed;
    int nElements = 0;
    std::error_code error;
    const auto nFileSize = std::filesystem::file_size(path, error);
    CPercentProgress progress(error ? 0 : static_cast<long long>(nFileSize));
    while (DGNElemCore* element = DGNReadElement(hDGN)) {
        ++nElements;
        progress.Reach(element->offset);
        CMXSymbolEntity* before = m_pPlacedSymbol;
        ConvertElement(element);
        if (m_pPlacedSymbol != before && m_pPlacedSymbol != nullptr)
            placed.push_back(m_pPlacedSymbol);
        DGNFreeElement(hDGN, element);
    }
    DGNClose(hDGN);
    m_hDGN = nullptr;
    // Every design file begins with its control block: a file without one element is
    // damaged (nothing was added to the data set then).
    if (nElements == 0) {
        m_strError = path + ": DGN 파일이 손상되어 읽을 수 있는 요소가 없습니다.";
        return MX_RESULT_FAILURE;
    }
    // A cell's drawing is complete only after its components: its extent is known now.
    for (CMXSymbolEntity* symbol : placed) {
        const CMXSymbol* definition = m_pVectorEngine->FindSymbolById(static_cast<std::uint16_t>(symbol->m_nSymbolId));
        if (definition == nullptr || definition->m_mxEntityList.GetCount() == 0)
            continue;
        symbol->UpdateMBR(*definition);
        if (CMXSystemLayer* layer = symbol->m_pSystemLayer) {
            layer->m_mxMBR.Union(symbol->m_mxMBR);
            if (layer->m_pUserLayer)
                layer->m_pUserLayer->m_mxMBR.Union(symbol->m_mxMBR);
        }
    }
    return MX_RESULT_SUCCESS;
}

void CMXImportExportDGN::ConvertElement(DGNElemCore* element)
{
    // The bytes of a cell header's span that are still to come: the elements read in it
    // are the cell's components.
    m_bInCell = m_nCellBytesLeft > 0;
    if (m_bInCell)
        m_nCellBytesLeft -= std::max(element->size, 1);
    if (element->deleted)
        return;
    char name[32];
    std::snprintf(name, sizeof name, "LEVEL_%d", element->level);
    CMXSystemLayer* layer = m_pVectorEngine->FindSystemLayerByName(name);
    switch (element->stype) {
    case DGNST_MULTIPOINT:
        ConvertMultiPoint(element, layer);
        break;
    case DGNST_COLORTABLE:
        ReadColourTable(element);
        break;
    case DGNST_TCB:
        m_nDimension = DGNGetDimension(m_hDGN) == 3 ? 3 : 2;
        break;
    case DGNST_ARC:
        ConvertArc(element, layer);
        break;
    case DGNST_TEXT:
        ConvertText(element, layer);
        break;
    case DGNST_COMPLEX_HEADER:
        ConvertComplexHeader(element, layer);
        break;
    case DGNST_CELL_HEADER:
        ConvertCellHeader(element);
        break;
    default:
        break;
    }
}

void CMXImportExportDGN::ReadColourTable(DGNElemCore* element)
{
    if (m_pColorTable)
        return;
    const auto* table = reinterpret_cast<const DGNElemColorTable*>(element);
    m_pColorTable = std::make_unique<std::array<std::uint32_t, 256>>();
    for (std::size_t i = 0; i < 256; ++i) {
        const unsigned char* rgb = table->color_info[i];
        (*m_pColorTable)[i] = static_cast<std::uint32_t>(rgb[0]) | (static_cast<std::uint32_t>(rgb[1]) << 8) |
                              (static_cast<std::uint32_t>(rgb[2]) << 16);
    }
}

void CMXImportExportDGN::ConvertMultiPoint(DGNElemCore* element, CMXSystemLayer* layer)
{
    if (element->type != DGNT_LINE && element->type != DGNT_LINE_STRING && element->type != DGNT_SHAPE)
        return;
    const auto* multi = reinterpret_cast<const DGNElemMultiPoint*>(element);
    const DGNPoint* vertices = multi->vertices;
    const int nCount = multi->num_vertices;
    if (nCount < 1)
        return;
    auto z = [this](const DGNPoint& point) { return m_nDimension == 3 ? point.z : 0.0; };
    if (element->complex &&
        (m_nComplexType == DGNT_COMPLEX_CHAIN_HEADER || m_nComplexType == DGNT_COMPLEX_SHAPE_HEADER)) {
        if (m_pComplexLine == nullptr)
            return;
        CMXVertexList& list = m_pComplexLine->m_mxVertices;
        for (int i = 0; i < nCount; ++i) {
            const CMXVertex vertex(vertices[i].x, vertices[i].y, z(vertices[i]));
            // Consecutive components share their joint; it is kept once.
            if (i == 0 && list.m_nCount > 0 && list.m_arrVertex[list.m_nCount - 1] == vertex)
                continue;
            list.AddVertex(vertex);
        }
        m_pComplexLine->UpdateMBR();
        if (CMXSystemLayer* owner = m_pComplexLine->m_pSystemLayer) {
            owner->m_mxMBR.Union(m_pComplexLine->m_mxMBR);
            if (owner->m_pUserLayer)
                owner->m_pUserLayer->m_mxMBR.Union(m_pComplexLine->m_mxMBR);
        }
        return;
    }
    if (element->complex && !m_bBuildingSymbol)
        return;
    auto line = std::make_unique<CMXLine>();
    for (int i = 0; i < nCount; ++i)
        line->m_mxVertices.AddXYZ(vertices[i].x, vertices[i].y, z(vertices[i]));
    if (element->type == DGNT_SHAPE &&
        (vertices[nCount - 1].x != vertices[0].x || vertices[nCount - 1].y != vertices[0].y))
        line->m_mxVertices.AddXYZ(vertices[0].x, vertices[0].y, z(vertices[0]));
    line->UpdateMBR();
    AddConverted(std::move(line), element, layer);
}

void CMXImportExportDGN::ConvertArc(DGNElemCore* element, CMXSystemLayer* layer)
{
    if (element->complex && !m_bBuildingSymbol)
        return;
    const auto* arc = reinterpret_cast<const DGNElemArc*>(element);
    if (!std::isfinite(arc->startang) || !std::isfinite(arc->sweepang) || !std::isfinite(arc->rotation))
        return;
    if (arc->startang == 0.0 && arc->sweepang == 360.0) {
        auto ellipse = std::make_unique<CMXEllipse>();
        ellipse->m_dRadiusX = arc->primary_axis;
        ellipse->m_dRadiusY = arc->secondary_axis;
        ellipse->m_nRotation = static_cast<int>(arc->rotation);
        ellipse->m_vtCentre.Set(arc->origin.x, arc->origin.y, 0.0);
        ellipse->UpdateMBR();
        AddConverted(std::move(ellipse), element, layer);
        return;
    }
    auto entity = std::make_unique<CMXArc>();
    entity->m_dRadiusX = arc->primary_axis;
    entity->m_dRadiusY = arc->secondary_axis;
    entity->m_nRotation = m_nDimension == 2 ? static_cast<int>(arc->rotation) : 0;
    // An arc runs counter-clockwise from its start to its end angle; a negative sweep
    // runs clockwise, which is the same arc from the sweep's end back to its start.
    if (arc->sweepang >= 0.0) {
        entity->m_nStartAngle = static_cast<int>(arc->startang);
        entity->m_nEndAngle = static_cast<int>(arc->startang + arc->sweepang);
    } else {
        entity->m_nStartAngle = NormalDegrees(arc->startang + arc->sweepang);
        entity->m_nEndAngle = NormalDegrees(arc->startang);
    }
    entity->m_vtCentre.Set(arc->origin.x, arc->origin.y, 0.0);
    entity->UpdateMBR();
    AddConverted(std::move(entity), element, layer);
}

void CMXImportExportDGN::ConvertText(DGNElemCore* element, CMXSystemLayer* layer)
{
    if (element->complex && !m_bBuildingSymbol)
        return;
    const auto* source = reinterpret_cast<const DGNElemText*>(element);
    auto whole = [](double dValue) {
        const double d = std::isfinite(dValue) ? std::trunc(dValue) : 0.0;
        return d == 0.0 ? 1.0 : d;
    };
    const double dWidth = whole(source->length_mult);
    const double dHeight = whole(source->height_mult);
    CMXTextStyle* style = m_pVectorEngine->FindTextStyleByFont(kTextFont, dHeight, dWidth);
    if (style == nullptr) {
        auto made = std::make_unique<CMXTextStyle>();
        made->SetFontName(kTextFont);
        made->m_dWidth = dWidth;
        made->m_dHeight = dHeight;
        made->SetStyleName(("DGN_TEXT" + std::to_string(source->font_id)).c_str());
        if (m_pVectorEngine->AddTextStyle(made.get()) != MX_RESULT_SUCCESS)
            return;
        style = made.release();
    }
    auto text = std::make_unique<CMXText>();
    const char* string = source->string;
    text->SetText(CMXEncoding::FromCp949(string).c_str());
    text->m_nTextStyleId = style->m_nTextStyleId;
    text->m_vtInsertion.Set(source->origin.x, source->origin.y, 0.0);
    text->m_nAngle = std::isfinite(source->rotation) ? static_cast<int>(source->rotation) : 0;
    text->SetAlignment(AlignmentOfJustification(source->justification));
    AddConverted(std::move(text), element, layer);
}

void CMXImportExportDGN::ConvertComplexHeader(DGNElemCore* element, CMXSystemLayer* layer)
{
    if (element->type != DGNT_COMPLEX_CHAIN_HEADER && element->type != DGNT_COMPLEX_SHAPE_HEADER)
        return;
    // A chain inside a cell: its components join the symbol's drawing one by one.
    if (m_bInCell)
        return;
    if (layer == nullptr)
        layer = GetLevelLayer(std::to_string(element->level), element);
    if (layer == nullptr)
        return;
    auto line = std::make_unique<CMXLine>();
    line->m_nLayerId = layer->m_nLayerId;
    m_pComplexLine = nullptr;
    m_nComplexType = element->type;
    if (m_pVectorEngine->AddEntity(line.get()) == MX_RESULT_SUCCESS)
        m_pComplexLine = line.release();
}

void CMXImportExportDGN::ConvertCellHeader(DGNElemCore* element)
{
    m_bBuildingSymbol = false;
    m_nComplexType = DGNT_CELL_HEADER;
    m_pPlacedSymbol = nullptr;
    m_pSymbol = nullptr;
    const auto* cell = reinterpret_cast<const DGNElemCellHeader*>(element);
    // The cell spans its header's words and totlength words after the first 19.
    m_nCellBytesLeft = std::max(0, 2 * (cell->totlength + 19) - element->size);
    auto placed = std::make_unique<CMXSymbolEntity>();
    placed->m_vtInsertion.Set(cell->origin.x, cell->origin.y, m_nDimension == 3 ? cell->origin.z : 0.0);
    auto scale = [](double d) { return std::isfinite(d) && d != 0.0 ? d : 1.0; };
    placed->m_dScaleX = scale(cell->xscale);
    placed->m_dScaleY = scale(cell->yscale);
    // The file keeps a cell's turn in a matrix, which gives 29.99998 for 30 degrees: the
    // nearest whole degree is meant, not the one below.
    placed->m_nRotation = std::isfinite(cell->rotation) ? static_cast<int>(std::lround(cell->rotation)) : 0;

    std::string name(cell->name, strnlen(cell->name, sizeof cell->name));
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    std::string key = name;
    CMXSymbol* symbol = m_pVectorEngine->FindSymbolByName(key);
    if (symbol == nullptr) {
        auto made = std::make_unique<CMXSymbol>();
        made->SetName(key.c_str());
        made->m_vtOrigin.Set(0.0, 0.0, 0.0);
        if (m_pVectorEngine->AddSymbol(made.get()) != MX_RESULT_SUCCESS)
            return;
        symbol = made.release();
        m_bBuildingSymbol = true;
    }
    CMXSystemLayer* layer = key.empty() ? nullptr : m_pVectorEngine->FindSystemLayerByName(key.c_str());
    if (layer == nullptr)
        layer = GetLevelLayer(key.empty() ? std::to_string(element->level) : key, element);
    if (layer == nullptr)
        return;
    placed->m_nSymbolId = symbol->m_nSymbolId;
    placed->m_nLayerId = layer->m_nLayerId;
    m_pSymbol = symbol;
    if (m_pVectorEngine->AddEntity(placed.get()) == MX_RESULT_SUCCESS)
        m_pPlacedSymbol = placed.release();
    else
        m_bBuildingSymbol = false;
}

void CMXImportExportDGN::AddConverted(std::unique_ptr<CMXEntity> entity, DGNElemCore* element, CMXSystemLayer* layer)
{
    if (element->complex) {
        if (!m_bBuildingSymbol || m_pSymbol == nullptr || m_pPlacedSymbol == nullptr)
            return;
        MXDgnPlacement placement;
        placement.insertion = m_pPlacedSymbol->m_vtInsertion;
        placement.insertion.z = 0.0;
        placement.dScaleX = m_pPlacedSymbol->m_dScaleX;
        placement.dScaleY = m_pPlacedSymbol->m_dScaleY;
        placement.nRotation = m_pPlacedSymbol->m_nRotation;
        MXDgnTransformEntity(*entity, placement, true);
        m_pSymbol->AddEntity(entity.release());
        return;
    }
    if (layer == nullptr)
        layer = GetLevelLayer(std::to_string(element->level), element);
    if (layer == nullptr)
        return;
    entity->m_nLayerId = layer->m_nLayerId;
    if (m_pVectorEngine->AddEntity(entity.get()) == MX_RESULT_SUCCESS)
        entity.release();
}

CMXSystemLayer* CMXImportExportDGN::GetLevelLayer(const std::string& text, DGNElemCore* element)
{
    const std::string name = Upper("LEVEL_" + text);
    if (CMXSystemLayer* layer = m_pVectorEngine->FindSystemLayerByName(name.c_str()))
        return layer;
    const std::uint32_t colour = LookupColour(element->color);
    CMXUserLayer* user = m_pVectorEngine->FindUserLayerByName(name.c_str());
    if (user == nullptr) {
        auto made = std::make_unique<CMXUserLayer>();
        made->m_crLineColor = colour;
        made->m_crFillColor = colour;
        made->m_nLineType = element->style;
        made->m_nLineWidth = element->weight;
        made->SetName(name.c_str());
        made->SetDescription(name.c_str());
        if (m_pVectorEngine->AddUserLayer(made.get()) != MX_RESULT_SUCCESS)
            return nullptr;
        user = made.release();
    }
    auto layer = std::make_unique<CMXSystemLayer>();
    layer->m_crLineColor = colour;
    layer->m_crFillColor = colour;
    layer->m_nLineType = element->style;
    layer->m_nLineWidth = element->weight;
    layer->m_nUserLayerId = user->m_nLayerId;
    layer->SetFillPolygon(false);
    layer->SetByLayer(true);
    layer->SetName(name.c_str());
    layer->SetDescription(name.c_str());
    if (m_pVectorEngine->AddSystemLayer(layer.get()) != MX_RESULT_SUCCESS)
        return nullptr;
    return layer.release();
}

// ---- Export ----

int CMXImportExportDGN::Export(const std::string& path, const std::string& seedFilePath,
                               const std::string& levelTablePath)
{
    m_strError.clear();
    m_arrNotice.clear();
    m_bWriteFailed = false;
    if (m_pVectorEngine == nullptr)
        return MX_RESULT_FAILURE;
    m_bUseLevelTable = !levelTablePath.empty() && m_levelTable.Load(levelTablePath) == 1;
    const std::string working = WorkingPathBeside(path);
    CQuietGdalErrors quiet;
    DGNHandle hDGN = DGNCreate(working.c_str(), seedFilePath.c_str(), DGNCF_USE_SEED_UNITS | DGNCF_USE_SEED_ORIGIN, 0.0,
                               0.0, 0.0, 0, 0, "", "");
    if (hDGN == nullptr) {
        std::remove(working.c_str());
        m_strError = path + ": 시드 파일(" + seedFilePath + ")로 DGN 파일을 만들 수 없습니다.";
        return MX_RESULT_FAILURE;
    }
    m_hDGN = hDGN;
    CollectUsedLevels();
    CPercentProgress progress(m_pVectorEngine->GetEntityCount());
    long long nDone = 0;
    for (CMXUserLayer* user : m_pVectorEngine->m_mxUserLayerList) {
        for (CMXSystemLayer* layer : user->m_mxSystemLayerList) {
            ExportSystemLayer(*layer);
            nDone += layer->m_mxEntityList.GetCount();
            progress.Reach(nDone);
        }
    }
    DGNClose(hDGN);
    m_hDGN = nullptr;
    if (m_bWriteFailed || std::rename(working.c_str(), path.c_str()) != 0) {
        std::remove(working.c_str());
        m_strError = path + ": DGN 파일을 쓰지 못했습니다.";
        return MX_RESULT_FAILURE;
    }
    return MX_RESULT_SUCCESS;
}

void CMXImportExportDGN::ExportSystemLayer(CMXSystemLayer& layer)
{
    m_pLevelRow = m_bUseLevelTable ? m_levelTable.FindByName(layer.m_pszName) : nullptr;
    for (CMXEntity* entity : layer.m_mxEntityList)
        if (entity != nullptr)
            ExportEntity(*entity);
}

void CMXImportExportDGN::ExportEntity(CMXEntity& entity)
{
    SetElementSymbology(entity);
    switch (entity.GetType()) {
    case MX_ENTITY_SYMBOL:
        ExportPlacedSymbol(static_cast<CMXSymbolEntity&>(entity));
        break;
    case MX_ENTITY_LINE:
    case MX_ENTITY_POLYGON:
    case MX_ENTITY_TEXT:
    case MX_ENTITY_CIRCLE:
    case MX_ENTITY_ELLIPSE:
    case MX_ENTITY_ARC:
        ExportShape(entity, nullptr);
        break;
    default:
        break;
    }
}

void CMXImportExportDGN::CollectUsedLevels()
{
    m_arrLevelUsed.fill(false);
    m_mapMovedLevel.clear();
    for (CMXUserLayer* user : m_pVectorEngine->m_mxUserLayerList) {
        for (CMXSystemLayer* layer : user->m_mxSystemLayerList) {
            const MXDgnLevelRow* row = m_bUseLevelTable ? m_levelTable.FindByName(layer->m_pszName) : nullptr;
            const int nLevel = row != nullptr && row->level >= 0 ? row->level : layer->m_nLayerId;
            if (nLevel >= kFirstLevel && nLevel <= kLastLevel)
                m_arrLevelUsed[static_cast<std::size_t>(nLevel)] = true;
        }
    }
}

int CMXImportExportDGN::ClampLevel(int nLevel, const std::string& layerName)
{
    if (nLevel >= kFirstLevel && nLevel <= kLastLevel)
        return nLevel;
    const auto known = m_mapMovedLevel.find(layerName);
    if (known != m_mapMovedLevel.end())
        return known->second;
    // The lowest level no other layer takes, so that layers stay apart; only when all
    // 63 are taken is the number held to the nearer end.
    int nMoved = std::clamp(nLevel, kFirstLevel, kLastLevel);
    for (int i = kFirstLevel; i <= kLastLevel; ++i) {
        if (!m_arrLevelUsed[static_cast<std::size_t>(i)]) {
            nMoved = i;
            m_arrLevelUsed[static_cast<std::size_t>(i)] = true;
            break;
        }
    }
    m_mapMovedLevel[layerName] = nMoved;
    m_arrNotice.push_back("레이어 " + layerName + "의 레벨 " + std::to_string(nLevel) +
                          "은(는) DGN 레벨 범위(1~63) 밖이므로 레벨 " + std::to_string(nMoved) +
                          "(으)로 내보냈습니다.");
    return nMoved;
}

void CMXImportExportDGN::SetElementSymbology(CMXEntity& entity)
{
    const CMXSystemLayer* layer = entity.m_pSystemLayer;
    const int nLayerNumber = layer ? layer->m_nLayerId : entity.m_nLayerId;
    const std::string layerName = layer ? layer->m_pszName : std::to_string(entity.m_nLayerId);
    // The library's default table (the created file has read no colour table of its own).
    int nColour = 0;
    const std::uint32_t lineColour = layer ? layer->GetEffectiveLineColor() : entity.m_crLineColor;
    for (int i = 0; i < 255; ++i) {
        if (LookupColour(i) == lineColour) {
            nColour = i;
            break;
        }
    }
    m_nLevel = nLayerNumber;
    m_nColor = nColour;
    m_nWeight = entity.m_nLineWidth;
    m_nStyle = entity.m_nLineType;
    // A '*' field of the row (-1) leaves the entity's own value.
    if (m_pLevelRow != nullptr) {
        if (m_pLevelRow->level >= 0)
            m_nLevel = m_pLevelRow->level;
        if (m_pLevelRow->colour >= 0)
            m_nColor = m_pLevelRow->colour;
        if (m_pLevelRow->weight >= 0)
            m_nWeight = m_pLevelRow->weight;
        if (m_pLevelRow->style >= 0)
            m_nStyle = m_pLevelRow->style;
    }
    m_nLevel = ClampLevel(m_nLevel, layerName);
    m_nColor = std::clamp(m_nColor, 0, 255);
    m_nWeight = std::clamp(m_nWeight, 0, 31);
    m_nStyle = std::clamp(m_nStyle, 0, 7);
}

void CMXImportExportDGN::ApplySymbology(DGNElemCore* element)
{
    DGNUpdateElemCore(m_hDGN, element, m_nLevel, 0, m_nColor, m_nWeight, m_nStyle);
}

void CMXImportExportDGN::WriteAndFree(DGNElemCore* element)
{
    if (!DGNWriteElement(m_hDGN, element))
        m_bWriteFailed = true;
    DGNFreeElement(m_hDGN, element);
}

void CMXImportExportDGN::ExportLine(const CMXVertexList& vertices, bool bInCell,
                                    std::vector<DGNElemCore*>* cellElements)
{
    const int nCount = vertices.m_nCount;
    if (nCount < 2 || vertices.m_arrVertex == nullptr)
        return;
    std::vector<DGNElemCore*> pieces;
    const int nPieces = (nCount + 98) / 100;
    for (int k = 0; k < nPieces; ++k) {
        const int nFirst = 100 * k;
        const int nLast = std::min(nFirst + kMaxPieceVertices - 1, nCount - 1);
        std::vector<DGNPoint> points;
        for (int i = nFirst; i <= nLast; ++i) {
            const CMXVertex& v = vertices.m_arrVertex[i];
            points.push_back({v.x, v.y, v.z});
        }
        const int nType = points.size() < 3 ? DGNT_LINE : DGNT_LINE_STRING;
        DGNElemCore* piece = DGNCreateMultiPointElem(m_hDGN, nType, static_cast<int>(points.size()), points.data());
        if (piece == nullptr)
            continue;
        ApplySymbology(piece);
        pieces.push_back(piece);
    }
    if (bInCell) {
        cellElements->insert(cellElements->end(), pieces.begin(), pieces.end());
        return;
    }
    if (pieces.size() > 1) {
        DGNElemCore* header = DGNCreateComplexHeaderFromGroup(m_hDGN, DGNT_COMPLEX_CHAIN_HEADER,
                                                              static_cast<int>(pieces.size()), pieces.data());
        if (header != nullptr) {
            ApplySymbology(header);
            DGNAddShapeFillInfo(m_hDGN, header, 7);
            WriteAndFree(header);
        } else {
            m_bWriteFailed = true;
        }
    }
    for (DGNElemCore* piece : pieces)
        WriteAndFree(piece);
}

void CMXImportExportDGN::ExportShape(CMXEntity& entity, std::vector<DGNElemCore*>* cellElements)
{
    const bool bInCell = cellElements != nullptr;
    const double dZ0 = 0.0;
    DGNElemCore* element = nullptr;
    switch (entity.GetType()) {
    case MX_ENTITY_LINE:
        ExportLine(static_cast<CMXLine&>(entity).m_mxVertices, bInCell, cellElements);
        return;
    case MX_ENTITY_POLYGON:
        for (const auto& ring : static_cast<CMXPolygon&>(entity).m_ringList)
            if (ring)
                ExportLine(*ring, bInCell, cellElements);
        return;
    case MX_ENTITY_TEXT: {
        auto& text = static_cast<CMXText&>(entity);
        const CMXTextStyle* style = m_pVectorEngine->FindTextStyleById(text.m_nTextStyleId);
        const double dWidth = style ? style->m_dWidth : 1.0;
        const double dHeight = style ? style->m_dHeight : 1.0;
        const std::string string = CMXEncoding::ToCp949(text.m_pszText);
        element = DGNCreateTextElem(m_hDGN, string.c_str(), kExportFontId, JustificationOfAlignment(text.m_byAlignment),
                                    dWidth, dHeight, text.m_nAngle, nullptr, text.m_vtInsertion.x, text.m_vtInsertion.y,
                                    bInCell ? dZ0 : text.m_vtInsertion.z);
        break;
    }
    case MX_ENTITY_CIRCLE: {
        auto& circle = static_cast<CMXCircle&>(entity);
        element = DGNCreateArcElem(m_hDGN, DGNT_ELLIPSE, circle.m_vtCentre.x, circle.m_vtCentre.y,
                                   bInCell ? dZ0 : circle.m_vtCentre.z, circle.m_dRadius, circle.m_dRadius, 0.0, 360.0,
                                   0.0, nullptr);
        break;
    }
    case MX_ENTITY_ELLIPSE: {
        auto& ellipse = static_cast<CMXEllipse&>(entity);
        element = DGNCreateArcElem(m_hDGN, DGNT_ELLIPSE, ellipse.m_vtCentre.x, ellipse.m_vtCentre.y,
                                   bInCell ? dZ0 : ellipse.m_vtCentre.z, ellipse.m_dRadiusX, ellipse.m_dRadiusY, 0.0,
                                   360.0, ellipse.m_nRotation, nullptr);
        break;
    }
    case MX_ENTITY_ARC: {
        auto& arc = static_cast<CMXArc&>(entity);
        // The arc runs counter-clockwise from start to end (through 360 when the end is
        // the smaller; equal angles are the whole ellipse), so the sweep is positive.
        int nSweep = (arc.m_nEndAngle - arc.m_nStartAngle) % 360;
        if (nSweep <= 0)
            nSweep += 360;
        element =
            DGNCreateArcElem(m_hDGN, DGNT_ARC, arc.m_vtCentre.x, arc.m_vtCentre.y, bInCell ? dZ0 : arc.m_vtCentre.z,
                             arc.m_dRadiusX, arc.m_dRadiusY, arc.m_nStartAngle, nSweep, arc.m_nRotation, nullptr);
        break;
    }
    default:
        return;
    }
    if (element == nullptr)
        return;
    ApplySymbology(element);
    if (bInCell)
        cellElements->push_back(element);
    else
        WriteAndFree(element);
}

void CMXImportExportDGN::ExportPlacedSymbol(CMXSymbolEntity& placed)
{
    const CMXSymbol* symbol = m_pVectorEngine->FindSymbolById(static_cast<std::uint16_t>(placed.m_nSymbolId));
    if (symbol == nullptr)
        return;
    MXDgnPlacement placement;
    placement.insertion = placed.m_vtInsertion;
    if (symbol->m_vtOrigin.x != -DBL_MAX)
        placement.origin = symbol->m_vtOrigin;
    placement.dScaleX = placed.m_dScaleX;
    placement.dScaleY = placed.m_dScaleY;
    placement.nRotation = placed.m_nRotation;
    std::vector<DGNElemCore*> elements;
    for (const CMXEntity* component : symbol->m_mxEntityList) {
        if (component == nullptr)
            continue;
        std::unique_ptr<CMXEntity> copy = component->Clone();
        MXDgnTransformEntity(*copy, placement, false);
        ExportShape(*copy, &elements);
    }
    if (elements.empty())
        return;
    // Cell names are six characters of the file's radix-50 alphabet (upper case).
    const std::string name = Upper(symbol->m_pszName).substr(0, 6);
    DGNPoint origin{placed.m_vtInsertion.x, placed.m_vtInsertion.y, placed.m_vtInsertion.z};
    DGNElemCore* header =
        DGNCreateCellHeaderFromGroup(m_hDGN, name.c_str(), 1, nullptr, static_cast<int>(elements.size()),
                                     elements.data(), &origin, placed.m_dScaleX, placed.m_dScaleY, placed.m_nRotation);
    if (header == nullptr) {
        m_bWriteFailed = true;
        for (DGNElemCore* element : elements)
            DGNFreeElement(m_hDGN, element);
        return;
    }
    ApplySymbology(header);
    WriteAndFree(header);
    for (DGNElemCore* element : elements)
        WriteAndFree(element);
}

#else

namespace {

std::string NotAvailableMessage(const std::string& path)
{
    return path + ": 이 프로그램의 GDAL에는 DGN 라이브러리가 없어 DGN 파일을 다룰 수 없습니다.";
}

} // namespace

int CMXImportExportDGN::Import(const std::string& path, const std::string&)
{
    m_strError = NotAvailableMessage(path);
    return MX_RESULT_FAILURE;
}

int CMXImportExportDGN::Export(const std::string& path, const std::string&, const std::string&)
{
    m_strError = NotAvailableMessage(path);
    return MX_RESULT_FAILURE;
}

std::uint32_t CMXImportExportDGN::LookupColour(int) const
{
    return 0;
}

#endif // KARTOVIA_HAVE_DGNLIB
