#include "FileIO/CAD/MXImportExportCAD.h"

#include "FileIO/CAD/MXAciColor.h"
#include "FileIO/CAD/MXDwgSource.h"
#include "Platform/FrameServices.h"
#include "Platform/MXAppSettings.h"
#include "Platform/MXCommonUtil.h"
#include "Vector/Data/MXArc.h"
#include "Vector/Data/MXLine.h"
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
// Table entries of an external reference (group 70 bit 16) are another drawing's.
constexpr int kExternalEntry = 16;
// Block flags of an external reference (bit 4) and of its dependants (bit 16).
constexpr int kExternalBlock = 4 | 16;
// Blocks placed in blocks deeper than this are not followed (a chain that deep is
// damage, and each level is a call).
constexpr int kMaxBlockDepth = 64;
// The shapes one block may gather from the blocks placed in it: nesting multiplies.
constexpr std::size_t kMaxBlockShapes = 1000000;
// The most cells of an array insert that are placed; a larger array is damage or a
// drawing no map holds.
constexpr long long kMaxArrayCells = 65536;
// Damaged records described one by one in the report; the rest are counted.
constexpr std::size_t kDescribedDamage = 10;
constexpr double kPi = 3.14159265358979323846;

// The nearest whole degrees (held to the range of int); CAD programs store 90 degrees
// as 89.9999999, which is meant as 90, not 89.
int NearestDegrees(double dDegrees)
{
    const double whole = std::floor(dDegrees + 0.5);
    if (!(whole > INT_MIN))
        return INT_MIN;
    if (!(whole < INT_MAX))
        return INT_MAX;
    return static_cast<int>(whole);
}

// Records that draw nothing themselves and are not worth a word when left out: table
// records of a block's frame, polyline parts, view windows, attribute templates.
bool IsSilentKind(const std::string& kind)
{
    return kind == "BLOCK" || kind == "ENDBLK" || kind == "SEQEND" || kind == "VERTEX" || kind == "VIEWPORT" ||
           kind == "ATTDEF";
}

// A text the drawing marks invisible (group 60) is not drawn by CAD either: it stays out
// of the map and the import report names how many.
constexpr const char* kHiddenText = "보이지 않는 TEXT";

bool IsHiddenText(const MXDxfEntity& entity)
{
    return entity.invisible && (entity.kind == "TEXT" || entity.kind == "MTEXT");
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

CMXImportExportCAD::Block* CMXImportExportCAD::FindBlock(const std::string& name)
{
    auto found = m_blocks.find(name);
    // An INSERT of "*U12" finds the block whose symbol dropped the '*'.
    if (found == m_blocks.end() && !name.empty())
        found = m_blocks.find(name.substr(1));
    return found == m_blocks.end() ? nullptr : &found->second;
}

void CMXImportExportCAD::NoteDamaged(const std::string& what)
{
    ++m_nDamaged;
    if (m_damaged.size() < kDescribedDamage)
        m_damaged.push_back(what);
}

void CMXImportExportCAD::CountBlockOmissions(Block& block)
{
    if (block.bCounted)
        return;
    block.bCounted = true;
    for (const auto& [kind, count] : block.notImported)
        m_notImported[kind] += count;
    for (Block* nested : block.nested)
        CountBlockOmissions(*nested);
}

void CMXImportExportCAD::ConvertBlockEntity(const MXDxfEntity& entity, Block& block, CMXDxfShapeBuilder& builder,
                                            int nDepth)
{
    if (!entity.damage.empty()) {
        NoteDamaged(entity.damage);
        if (entity.kind == "POLYLINE" || entity.kind == "VERTEX")
            builder.DiscardPolyline();
        return;
    }
    if (entity.kind == "BLOCK" || entity.kind == "ENDBLK")
        return;
    if (IsHiddenText(entity)) {
        ++block.notImported[kHiddenText];
        return;
    }
    if (entity.kind != "INSERT") {
        const std::size_t nBefore = block.shapes.size();
        if (!builder.Add(entity, block.shapes) && !IsSilentKind(entity.kind))
            ++block.notImported[entity.kind];
        // Shapes in a block carry no layer: the placed symbol gives its own.
        for (std::size_t i = nBefore; i < block.shapes.size(); ++i)
            block.shapes[i].layer.clear();
        return;
    }
    Block* inner = FindBlock(entity.name);
    if (inner == nullptr) {
        ++block.notImported["INSERT"];
        return;
    }
    if (inner->bConverting || nDepth >= kMaxBlockDepth) {
        m_notes.push_back("블록 " + block.source->name + ": 블록 " + inner->source->name +
                          (inner->bConverting ? "이(가) 자기 자신을 포함하므로" : "의 중첩이 너무 깊어") +
                          " 안쪽의 삽입은 가져오지 않았습니다.");
        return;
    }
    ConvertBlock(*inner, nDepth + 1);
    block.nested.push_back(inner);
    // The inner block's drawing goes into this block's, placed as the INSERT says, once
    // for each cell of an array insert.
    ForEachArrayCell(entity, "블록 " + block.source->name, [&](const MXDxfEntity& cell) {
        const MXCadAffine placement =
            MXCadAffine::Placement(inner->base, cell.point[0], cell.Real(1, 1.0), cell.Real(2, 1.0), cell.Real(3, 1.0),
                                   cell.angle[0], cell.extrusion);
        for (const MXCadShape& shape : inner->shapes) {
            if (block.shapes.size() >= kMaxBlockShapes) {
                m_notes.push_back("블록 " + block.source->name + ": 안에 놓인 블록이 너무 많아 일부만 가져왔습니다.");
                return false;
            }
            if (m_nExpandedShapes >= m_nMaxExpandedShapes) {
                if (!m_bExpansionCut)
                    m_notes.push_back("블록 " + block.source->name + ": 블록 안에 블록이 겹겹이 놓여 펼치면 도형이 " +
                                      std::to_string(m_nMaxExpandedShapes) +
                                      "개를 넘으므로, 그 뒤의 안쪽 블록은 가져오지 않았습니다.");
                m_bExpansionCut = true;
                return false;
            }
            ++m_nExpandedShapes;
            block.shapes.push_back(shape);
            block.shapes.back().Transform(placement);
        }
        return true;
    });
}

void CMXImportExportCAD::ConvertBlock(Block& block, int nDepth)
{
    if (block.bConverted || block.bConverting)
        return;
    block.bConverting = true;
    CMXDxfShapeBuilder builder(true);
    for (const MXDxfEntity& entity : block.source->entities)
        ConvertBlockEntity(entity, block, builder, nDepth);
    block.bConverting = false;
    block.bConverted = true;
}

bool CMXImportExportCAD::ReadBlocks(CMXVectorEngine* dataSet)
{
    if (!m_pReader)
        return true;
    const auto symbolName = [](const std::string& name) {
        return !name.empty() && name[0] == '*' ? name.substr(1) : name;
    };
    for (const MXDxfBlock& source : m_pReader->Blocks()) {
        if ((source.flags & kExternalBlock) != 0 || source.name.empty())
            continue;
        // A block whose own record is damaged has no base point to place it by.
        if (!source.entities.empty() && !source.entities.front().damage.empty()) {
            NoteDamaged(source.entities.front().damage);
            continue;
        }
        Block block;
        block.source = &source;
        if (!source.entities.empty())
            block.base = source.entities.front().point[0];
        m_blocks.emplace(symbolName(source.name), std::move(block));
    }
    for (auto& [name, block] : m_blocks)
        ConvertBlock(block, 0);
    // Symbols in the drawing's order; a block of nothing the program draws leaves none.
    for (const MXDxfBlock& source : m_pReader->Blocks()) {
        Block* block = FindBlock(symbolName(source.name));
        if (block == nullptr || block->source != &source || block->symbol != nullptr)
            continue;
        auto symbol = std::make_unique<CMXSymbol>();
        for (const MXCadShape& shape : block->shapes) {
            std::unique_ptr<CMXEntity> made = MakeEntity(shape, dataSet);
            if (!made)
                continue;
            if (made->GetType() != MX_ENTITY_TEXT) {
                made->m_nLineType = 0;
                made->m_nLineWidth = 1;
            }
            CMXEntity* entity = made.release();
            symbol->AddEntity(entity);
            symbol->m_mxMBR.Union(entity->m_mxMBR);
        }
        if (symbol->m_mxEntityList.GetCount() == 0)
            continue;
        symbol->SetName(symbolName(source.name).c_str());
        symbol->m_vtOrigin = block->base;
        block->symbol = symbol.get();
        dataSet->AddSymbol(symbol.release());
    }
    return true;
}

bool CMXImportExportCAD::ReadEntities(CMXVectorEngine* dataSet)
{
    CMXDxfShapeBuilder builder(false);
    const auto convert = [this, dataSet, &builder](const MXDxfEntity& entity) {
        ConvertEntity(entity, builder, dataSet);
    };
    bool bRead = true;
    if (m_pReader) {
        bRead = m_pReader->ReadEntities(convert, m_strError);
    } else {
        for (const MXDxfEntity& entity : m_dwgEntities)
            convert(entity);
    }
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

std::string CMXImportExportCAD::GetOmissionReport() const
{
    std::string report;
    if (!m_notImported.empty()) {
        // The most frequent kind first.
        std::vector<std::pair<std::string, int>> kinds(m_notImported.begin(), m_notImported.end());
        std::stable_sort(kinds.begin(), kinds.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
        for (std::size_t i = 0; i < kinds.size(); ++i)
            report += (i ? ", " : "") + kinds[i].first + " " + std::to_string(kinds[i].second) + "개";
        report += "는 가져오지 않았습니다.";
    }
    if (m_nDamaged > 0) {
        if (!report.empty())
            report += "\n";
        report += "값이 손상된 레코드 " + std::to_string(m_nDamaged) + "개를 가져오지 않았습니다:";
        for (const std::string& what : m_damaged)
            report += "\n  " + what;
        if (m_nDamaged > static_cast<int>(m_damaged.size()))
            report += "\n  ... 외 " + std::to_string(m_nDamaged - static_cast<int>(m_damaged.size())) + "개";
    }
    for (const std::string& note : m_notes)
        report += (report.empty() ? "" : "\n") + note;
    return report;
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

std::unique_ptr<CMXEntity> CMXImportExportCAD::MakeEntity(const MXCadShape& shape, CMXVectorEngine* dataSet)
{
    if (shape.kind != MXCadShapeKind::Text) {
        std::unique_ptr<CMXEntity> made = shape.MakeEntity(MX_CHORD_TOLERANCE);
        // A line without vertices has nothing to show or select.
        if (made && made->GetType() == MX_ENTITY_LINE &&
            static_cast<const CMXLine&>(*made).m_mxVertices.GetCount() == 0)
            return nullptr;
        return made;
    }
    auto text = std::make_unique<CMXText>();
    text->m_vtInsertion = shape.points.empty() ? CMXVertex(0.0, 0.0, 0.0) : shape.points[0];
    // A text of no height takes the drawing's default text height.
    const double dHeight = Round((shape.dHeight > 0.0 ? shape.dHeight
                                  : m_pReader         ? m_pReader->TextSize()
                                                      : 2.5) *
                                     1.0,
                                 m_nDecimalPlaces);
    const double dWidth = Round(dHeight * shape.dWidthFactor, m_nDecimalPlaces);
    CMXTextStyle* style = TextStyleFor(dHeight, dWidth, dataSet);
    text->m_nTextStyleId = style->m_nTextStyleId;
    text->m_pTextStyle = style;
    text->m_nAngle = NearestDegrees(shape.TextAngle());
    text->SetText(shape.text.c_str());
    text->SetAlignment(shape.byAlignment);
    text->SetByLayer(true);
    text->m_crLineColor = kImportedEntityColor;
    return text;
}

void CMXImportExportCAD::AddToLayer(std::unique_ptr<CMXEntity> entity, CMXSystemLayer& layer, CMXVectorEngine* dataSet)
{
    SetModelDefaults(*entity, layer);
    if (dataSet->AddEntity(entity.get()) == MX_RESULT_SUCCESS)
        entity.release();
}

void CMXImportExportCAD::PlaceInsert(const MXDxfEntity& entity, CMXVectorEngine* dataSet)
{
    Block* block = FindBlock(entity.name);
    if (block == nullptr) {
        ++m_notImported["INSERT"];
        return;
    }
    CountBlockOmissions(*block);
    if (block->shapes.empty())
        return;
    CMXSystemLayer* layer = LayerFor(entity.layer, dataSet);
    if (layer == nullptr)
        return;
    const double dScaleX = entity.Real(1, 1.0);
    const double dScaleY = entity.Real(2, 1.0);
    const MXCadAffine placement = MXCadAffine::Placement(block->base, entity.point[0], dScaleX, dScaleY,
                                                         entity.Real(3, 1.0), entity.angle[0], entity.extrusion);
    // A placed symbol turns by whole degrees and scales without mirroring, in the plan.
    const CMXVertex columnX(placement.m[0][0], placement.m[1][0], 0.0);
    const CMXVertex columnY(placement.m[0][1], placement.m[1][1], 0.0);
    const double lengthX = std::hypot(columnX.x, columnX.y);
    const double lengthY = std::hypot(columnY.x, columnY.y);
    const bool bPlain = placement.KeepsPlan() && placement.PlanDeterminant() > 0.0 &&
                        std::fabs(columnX.x * columnY.x + columnX.y * columnY.y) <= 1e-9 * lengthX * lengthY;
    // As the drawing says when it says it plainly; else as the placement works out.
    const bool bAsDrawn = entity.extrusion.x == 0.0 && entity.extrusion.y == 0.0 && entity.extrusion.z > 0.0 &&
                          dScaleX > 0.0 && dScaleY > 0.0;
    const double rotation = bAsDrawn ? entity.angle[0] : std::atan2(columnX.y, columnX.x) * 180.0 / kPi;
    const int nRotation = NearestDegrees(rotation);
    bool bSymbol = bPlain && block->symbol != nullptr;
    if (bSymbol) {
        // The farthest point of the drawing must not move by more than the tolerance.
        const CMXMBR& extent = block->symbol->m_mxMBR;
        double radius = 0.0;
        for (const double x : {extent.m_vtMin.x, extent.m_vtMax.x})
            for (const double y : {extent.m_vtMin.y, extent.m_vtMax.y})
                radius = std::max(radius, std::hypot(x - block->base.x, y - block->base.y));
        radius *= std::max(lengthX, lengthY);
        bSymbol = 2.0 * radius * std::sin(std::fabs(rotation - nRotation) * kPi / 360.0) <= MX_CHORD_TOLERANCE;
    }
    if (bSymbol) {
        auto insert = std::make_unique<CMXSymbolEntity>();
        insert->m_nLayerId = layer->m_nLayerId;
        insert->m_vtInsertion = placement.Apply(block->base);
        insert->m_dScaleX = bAsDrawn ? dScaleX : lengthX;
        insert->m_dScaleY = bAsDrawn ? dScaleY : lengthY;
        insert->m_nRotation = nRotation;
        insert->m_nSymbolId = block->symbol->m_nSymbolId;
        if (dataSet->AddEntity(insert.get()) == MX_RESULT_SUCCESS)
            insert.release();
        return;
    }
    // The block's drawing itself, placed, on the INSERT's layer.
    for (const MXCadShape& shape : block->shapes) {
        MXCadShape placed = shape;
        placed.Transform(placement);
        if (std::unique_ptr<CMXEntity> made = MakeEntity(placed, dataSet))
            AddToLayer(std::move(made), *layer, dataSet);
    }
}

void CMXImportExportCAD::ForEachArrayCell(const MXDxfEntity& entity, const std::string& where,
                                          const std::function<bool(const MXDxfEntity&)>& place)
{
    const long long nColumns = std::max(entity.flags, 1);
    const long long nRows = std::max(entity.integer[0], 1);
    if (nColumns * nRows == 1) {
        place(entity);
        return;
    }
    if (nColumns * nRows > kMaxArrayCells) {
        m_notes.push_back(where + ": 블록 " + entity.name + "의 배열 삽입(" + std::to_string(nColumns) + " x " +
                          std::to_string(nRows) + ")은 칸이 너무 많아 첫 칸만 가져오고 나머지 " +
                          std::to_string(nColumns * nRows - 1) + "칸은 가져오지 않았습니다.");
        place(entity);
        return;
    }
    // The spacing is in the insert's own plane, turned with it and not scaled.
    const double q = entity.angle[0] * kPi / 180.0;
    const double c = std::cos(q);
    const double s = std::sin(q);
    MXDxfEntity cell = entity;
    for (long long row = 0; row < nRows; ++row) {
        for (long long column = 0; column < nColumns; ++column) {
            const double dx = static_cast<double>(column) * entity.Real(4, 0.0);
            const double dy = static_cast<double>(row) * entity.Real(5, 0.0);
            cell.point[0] =
                CMXVertex(entity.point[0].x + c * dx - s * dy, entity.point[0].y + s * dx + c * dy, entity.point[0].z);
            if (!place(cell))
                return;
        }
    }
}

void CMXImportExportCAD::PlaceArrayInsert(const MXDxfEntity& entity, CMXVectorEngine* dataSet)
{
    ForEachArrayCell(entity, "줄 " + std::to_string(entity.line), [&](const MXDxfEntity& cell) {
        PlaceInsert(cell, dataSet);
        return true;
    });
}

bool CMXImportExportCAD::ConvertEntity(const MXDxfEntity& entity, CMXDxfShapeBuilder& builder, CMXVectorEngine* dataSet)
{
    if (!entity.damage.empty()) {
        NoteDamaged(entity.damage);
        if (entity.kind == "POLYLINE" || entity.kind == "VERTEX")
            builder.DiscardPolyline();
        return true;
    }
    if (IsHiddenText(entity)) {
        ++m_notImported[kHiddenText];
        return true;
    }
    if (entity.kind == "INSERT") {
        PlaceArrayInsert(entity, dataSet);
        return true;
    }
    std::vector<MXCadShape> shapes;
    if (!builder.Add(entity, shapes)) {
        if (!IsSilentKind(entity.kind))
            ++m_notImported[entity.kind];
        return true;
    }
    for (const MXCadShape& shape : shapes) {
        std::unique_ptr<CMXEntity> made = MakeEntity(shape, dataSet);
        // The records of a polyline take the layer of its POLYLINE record.
        CMXSystemLayer* layer = made ? LayerFor(shape.layer, dataSet) : nullptr;
        if (layer != nullptr)
            AddToLayer(std::move(made), *layer, dataSet);
    }
    return true;
}
