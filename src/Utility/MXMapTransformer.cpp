/*
 * Copies a vector data set into another one with its positions converted, and carries the
 * attribute records along when both attribute engines are given. Symbols, line styles and text
 * styles go first, which fills the maps from source numbers to destination numbers; the entity
 * walk then relies on those maps for layers and entities alike. For an entity, its layer is found
 * or made, its geometry is converted on a clone, its references are renumbered, and its record
 * follows once the insertion has succeeded. SetContext has to come first, since without a
 * transformation object set positions are refused. Refused positions, left-out entities and
 * refused records do not stop the walk but are counted in members.
 */
#include "Utility/MXMapTransformer.h"

#include "Database/MXDBEngine.h"
#include "Database/MXValueFit.h"
#include "Platform/MXOperationProgress.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXArc.h"
#include "Vector/Data/MXCircle.h"
#include "Vector/Data/MXEllipse.h"
#include "Vector/Data/MXEntityTypes.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXLineStyleElement.h"
#include "Vector/Data/MXPoint.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXSymbol.h"
#include "Vector/Data/MXSymbolEntity.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXText.h"
#include "Vector/Data/MXTextCompare.h"
#include "Vector/Data/MXTextStyle.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Data/MXUserLineStyle.h"
#include "Vector/Data/MXUserStyleLine.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// The progress window moves on, and Cancel is looked at, once per this many entities.
constexpr int kEntitiesPerStep = 100;

// A number that is not in the map comes back unchanged, so a reference to a definition that was
// not copied keeps its source number.
template <typename Number> Number Translated(const std::map<int, int>& map, Number nNumber)
{
    const auto it = map.find(nNumber);
    return it == map.end() ? nNumber : static_cast<Number>(it->second);
}

// A position the data set never placed (-DBL_MAX) stays unset.
bool IsSet(double x, double y)
{
    // One unset coordinate is enough to make the whole position unset. The exact comparison is
    // intended, as the marker is stored and not calculated.
    return x != -DBL_MAX && y != -DBL_MAX;
}

std::string ToUpperAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

} // namespace

// The three pointers are borrowed, so they are dropped here and not deleted.
CMXMapTransformer::~CMXMapTransformer()
{
    m_pTransformation = nullptr;
    m_pMapFileSet = nullptr;
    m_pEngines = nullptr;
}

void CMXMapTransformer::SetContext(ITransformation* transformation, CMXMapFileSet* mapFileSet,
                                   CMXDBEngineArray* engines)
{
    m_pTransformation = transformation;
    m_pMapFileSet = mapFileSet;
    m_pEngines = engines;
    // The cached output code belongs to the previous transformation object and must be asked for
    // again.
    m_nOutputCoord = 0;
}

// The outputs receive the input position first and the converted one only on success, so a failed
// call gives back the position it was given. The inputs are taken by value, which lets
// TransformVertex pass the same variables as input and output.
bool CMXMapTransformer::Transform2D(double x, double y, double& outX, double& outY)
{
    outX = x;
    outY = y;
    if (!m_pTransformation)
        return false;
    double tx = x;
    double ty = y;
    if (m_pTransformation->Transformation2D(x, y, &tx, &ty) != S_OK)
        return false;
    outX = tx;
    outY = ty;
    return true;
}

// Converts a position in place. An unset position counts as handled and returns true; a refused
// one keeps its source coordinates and raises m_nRefused, which is how the caller learns that the
// copy is not wholly converted.
bool CMXMapTransformer::TransformVertex(double& x, double& y)
{
    if (!IsSet(x, y))
        return true;
    if (Transform2D(x, y, x, y))
        return true;
    ++m_nRefused;
    return false;
}

int CMXMapTransformer::OutputCoordinateCode()
{
    // Zero stands for "not asked yet", so the object is normally asked once per run and not for
    // each placed symbol. An output code that is itself 0 is just asked for again.
    if (m_nOutputCoord == 0 && m_pTransformation) {
        int nInEllipsoid = 0, nInCoord = 0, nOutEllipsoid = 0, nOutCoord = 0;
        m_pTransformation->TransTypeInfo(&nInEllipsoid, &nInCoord, &nOutEllipsoid, &nOutCoord);
        m_nOutputCoord = nOutCoord;
    }
    return m_nOutputCoord;
}

// The range test relies on the entity types being numbered from point to user style line. Other
// types give null, which leaves the entity out of the map, or the part out of its symbol.
std::unique_ptr<CMXEntity> CMXMapTransformer::CloneEntity(const CMXEntity& entity)
{
    if (entity.GetType() < MX_ENTITY_POINT || entity.GetType() > MX_ENTITY_USER_STYLE_LINE)
        return nullptr;
    return entity.Clone();
}

// The drawing is copied without conversion, because a symbol definition lives in its own
// coordinates and its placements carry the map position. References inside the drawing still hold
// source numbers when this returns; CopySymbolsAndTextStyles translates them at its end.
std::unique_ptr<CMXSymbol> CMXMapTransformer::CloneSymbol(const CMXSymbol& symbol)
{
    auto copy = std::make_unique<CMXSymbol>();
    copy->m_vtOrigin = symbol.m_vtOrigin;
    copy->SetName(symbol.m_pszName.c_str());
    copy->SetDescription(symbol.m_pszDescription.c_str());
    for (const CMXEntity* element : symbol.m_mxEntityList)
        if (element)
            if (std::unique_ptr<CMXEntity> part = CloneEntity(*element)) {
                part->m_nId = element->m_nId;
                copy->AddEntity(part.release());
            }
    // Set after the parts are added, so the copy ends with the source's box whatever adding them
    // did to it.
    copy->m_mxMBR = symbol.m_mxMBR;
    return copy;
}

// Text sizes are scaled by the length that one unit along x has after conversion. If (0, 0)
// becomes (200000, 500000) and (1, 0) becomes (200000.9996, 500000), s is 0.9996 and a height of
// 2.5 becomes 2.499. Transform2D is called directly, so a refusal here is not counted as a refused
// map position.
std::unique_ptr<CMXTextStyle> CMXMapTransformer::TransformTextStyle(const CMXTextStyle& style)
{
    double ax = 0, ay = 0, bx = 1, by = 0;
    // A refused origin leaves the size as it is rather than making it 0 or 1.
    double s = 1.0;
    if (Transform2D(0.0, 0.0, ax, ay) && Transform2D(1.0, 0.0, bx, by))
        s = std::hypot(bx - ax, by - ay);
    auto copy = std::make_unique<CMXTextStyle>();
    copy->SetFontName(style.m_pszFontName.c_str());
    copy->SetStyleName(style.m_pszStyleName.c_str());
    copy->m_dHeight = style.m_dHeight * s;
    copy->m_dWidth = style.m_dWidth * s;
    return copy;
}

// The order matters: line styles may contain symbols, so the symbol map must be filled before
// them, and symbol drawings may use line styles and text styles, so their references are
// translated last. Run this before TransformEntities, which reads all three maps.
void CMXMapTransformer::CopySymbolsAndTextStyles(CMXVectorEngine* destination, CMXVectorEngine* source)
{
    m_symbols.clear();
    m_textStyles.clear();
    m_lineStyles.clear();
    if (!destination || !source)
        return;
    std::vector<CMXSymbol*> copies;
    for (const CMXSymbol* symbol : source->m_mxSymbolList) {
        if (!symbol)
            continue;
        std::unique_ptr<CMXSymbol> copy = CloneSymbol(*symbol);
        CMXSymbol* added = copy.get();
        // The raw pointer is kept because release() gives up ownership. A refused definition is
        // deleted here, which relies on the engine leaving it to the caller; the same pattern is
        // used for line styles, text styles and layers below.
        if (destination->AddSymbol(copy.release()) != MX_RESULT_SUCCESS) {
            delete added;
            continue;
        }
        // Read after the definition was added, when it carries its number in the destination. If
        // source symbol 7 is number 3 there, the entry is 7 to 3.
        m_symbols[symbol->m_nSymbolId] = added->m_nSymbolId;
        copies.push_back(added);
    }
    // Line styles keep their patterns as drawn, as symbol definitions keep their drawings.
    for (const CMXUserLineStyle* style : source->m_mxUserLineStyleList) {
        if (!style)
            continue;
        auto copy = std::make_unique<CMXUserLineStyle>();
        copy->m_vtOrigin = style->m_vtOrigin;
        copy->m_dPatternLength = style->m_dPatternLength;
        copy->SetName(style->m_pszName.c_str());
        copy->SetDescription(style->m_pszDescription.c_str());
        for (const CMXLineStyleElement* element : style->m_mxElementList) {
            if (!element)
                continue;
            std::unique_ptr<CMXLineStyleElement> part = element->Clone();
            // A symbol element names its symbol by number, so it needs the destination's number as
            // a placed symbol does.
            if (part->GetKind() == MX_ELEMENT_SYMBOL) {
                auto& placed = static_cast<CMXLineStyleSymbol&>(*part);
                placed.m_nSymbolId = Translated(m_symbols, placed.m_nSymbolId);
            }
            copy->m_mxElementList.AddKeepingId(part.release());
        }
        CMXUserLineStyle* added = copy.get();
        if (destination->AddUserLineStyle(copy.release()) != MX_RESULT_SUCCESS) {
            delete added;
            continue;
        }
        m_lineStyles[style->m_nLineStyleId] = added->m_nLineStyleId;
    }
    for (int i = 0; i < source->m_mxTextStyleList.GetCount(); ++i) {
        const CMXTextStyle* style = source->m_mxTextStyleList.GetAt(i);
        if (!style)
            continue;
        std::unique_ptr<CMXTextStyle> copy = TransformTextStyle(*style);
        CMXTextStyle* added = copy.get();
        if (destination->AddTextStyle(copy.release()) != MX_RESULT_SUCCESS) {
            delete added;
            continue;
        }
        m_textStyles[style->m_nTextStyleId] = added->m_nTextStyleId;
    }
    // Placed symbols and texts inside the drawings refer to definitions by number too.
    for (CMXSymbol* copy : copies)
        for (CMXEntity* part : copy->m_mxEntityList)
            if (part)
                TranslateNumbers(*part);
}

// Numbers below MX_FIRST_USER_LINE_STYLE are not defined by the data set and pass through without
// a look-up.
int CMXMapTransformer::TranslateLineType(int nLineType) const
{
    return nLineType >= MX_FIRST_USER_LINE_STYLE ? Translated(m_lineStyles, nLineType) : nLineType;
}

// Call this once per copy, after the maps are complete. A second call would translate numbers that
// are already translated: with entries 1 to 2 and 2 to 3, a reference to 1 would end as 3.
void CMXMapTransformer::TranslateNumbers(CMXEntity& entity) const
{
    switch (entity.GetType()) {
    case MX_ENTITY_SYMBOL: {
        auto& placed = static_cast<CMXSymbolEntity&>(entity);
        placed.m_nSymbolId = Translated(m_symbols, placed.m_nSymbolId);
        break;
    }
    case MX_ENTITY_TEXT: {
        auto& text = static_cast<CMXText&>(entity);
        text.m_nTextStyleId = Translated(m_textStyles, text.m_nTextStyleId);
        // A style pointer taken over by the clone would belong to the source data set, so the copy
        // is left with the number alone.
        text.m_pTextStyle = nullptr;
        break;
    }
    case MX_ENTITY_USER_STYLE_LINE: {
        auto& line = static_cast<CMXUserStyleLine&>(entity);
        line.m_nLineStyleId = static_cast<std::int16_t>(TranslateLineType(line.m_nLineStyleId));
        break;
    }
    default:
        break;
    }
    entity.m_nLineType = TranslateLineType(entity.m_nLineType);
}

// Works on a clone, so the source entity is not changed. Null means that the type is not handled;
// a refused position does not give null, the copy is returned with that position unconverted and
// the refusal counted.
std::unique_ptr<CMXEntity> CMXMapTransformer::TransformGeometry(const CMXEntity& entity)
{
    std::unique_ptr<CMXEntity> copy = CloneEntity(entity);
    if (!copy)
        return nullptr;
    const auto vertices = [this](CMXVertexList& list) {
        for (int i = 0; i < list.m_nCount; ++i)
            TransformVertex(list.m_arrVertex[i].x, list.m_arrVertex[i].y);
    };
    switch (copy->GetType()) {
    case MX_ENTITY_POINT: {
        auto& point = static_cast<CMXPoint&>(*copy);
        TransformVertex(point.m_vtPoint.x, point.m_vtPoint.y);
        break;
    }
    case MX_ENTITY_LINE:
        vertices(static_cast<CMXLine&>(*copy).m_mxVertices);
        break;
    case MX_ENTITY_POLYGON:
        for (auto& ring : static_cast<CMXPolygon&>(*copy).m_ringList)
            if (ring)
                vertices(*ring);
        break;
    case MX_ENTITY_SYMBOL: {
        auto& placed = static_cast<CMXSymbolEntity&>(*copy);
        const CMXVertex insertion = placed.m_vtInsertion;
        TransformVertex(placed.m_vtInsertion.x, placed.m_vtInsertion.y);
        // Into longitude and latitude a symbol drawn in metres is scaled down by the
        // distances its box spans there.
        // A placement without a real box (its symbol draws nothing) keeps its scales.
        const CMXMBR& box = entity.m_mxMBR;
        // An empty box has its minimum above its maximum or a corner at DBL_MAX, and no distance
        // can be taken from it.
        const bool bHasBox = box.m_vtMin.x <= box.m_vtMax.x && box.m_vtMin.y <= box.m_vtMax.y &&
                             std::fabs(box.m_vtMin.x) < DBL_MAX && std::fabs(box.m_vtMin.y) < DBL_MAX;
        if (OutputCoordinateCode() == MX_COORD_GEOGRAPHIC && IsSet(insertion.x, insertion.y) && bHasBox) {
            double cx = box.m_vtMin.x;
            double cy = box.m_vtMin.y;
            // The box is the source entity's, so its corner is still in source coordinates and is
            // converted here. The scales are replaced by the distances from the insertion point:
            // an insertion at (127.002, 37.503) and a corner at (127.000, 37.500) give 0.002 and
            // 0.003. A refused corner leaves the scales alone and counts as a refused position.
            if (TransformVertex(cx, cy)) {
                placed.m_dScaleX = std::fabs(placed.m_vtInsertion.x - cx);
                placed.m_dScaleY = std::fabs(placed.m_vtInsertion.y - cy);
            }
        }
        break;
    }
    case MX_ENTITY_TEXT: {
        auto& text = static_cast<CMXText&>(*copy);
        TransformVertex(text.m_vtInsertion.x, text.m_vtInsertion.y);
        break;
    }
    case MX_ENTITY_CIRCLE: {
        auto& circle = static_cast<CMXCircle&>(*copy);
        TransformVertex(circle.m_vtCentre.x, circle.m_vtCentre.y);
        break;
    }
    case MX_ENTITY_ELLIPSE: {
        auto& ellipse = static_cast<CMXEllipse&>(*copy);
        TransformVertex(ellipse.m_vtCentre.x, ellipse.m_vtCentre.y);
        break;
    }
    case MX_ENTITY_ARC: {
        auto& arc = static_cast<CMXArc&>(*copy);
        TransformVertex(arc.m_vtCentre.x, arc.m_vtCentre.y);
        break;
    }
    case MX_ENTITY_USER_STYLE_LINE: {
        // Moved as a line is, with the point it carries.
        auto& line = static_cast<CMXUserStyleLine&>(*copy);
        vertices(line.m_mxVertices);
        TransformVertex(line.m_vtPoint.x, line.m_vtPoint.y);
        break;
    }
    default:
        return nullptr;
    }
    // A text's or placed symbol's full box follows from its style or symbol when it joins
    // a data set; until then it is its insertion point.
    if (copy->GetType() == MX_ENTITY_TEXT || copy->GetType() == MX_ENTITY_SYMBOL)
        copy->m_mxMBR.SetEmpty();
    // The clone came with the source's box, which no longer fits the moved coordinates.
    copy->UpdateMBR();
    return copy;
}

// The layer's number is not copied, as it belongs to the source data set. The line type is
// translated, so the line styles must have been copied before.
void CMXMapTransformer::CopyUserLayerAttributes(CMXUserLayer& to, const CMXUserLayer& from) const
{
    to.m_crLineColor = from.m_crLineColor;
    to.m_crFillColor = from.m_crFillColor;
    to.m_nLineType = TranslateLineType(from.m_nLineType);
    to.m_nLineWidth = from.m_nLineWidth;
    to.SetDescription(from.m_pszDescription.c_str());
    to.SetName(from.m_pszName.c_str());
}

void CMXMapTransformer::CopySystemLayerAttributes(CMXSystemLayer& to, const CMXSystemLayer& from) const
{
    to.m_bIndexView = from.m_bIndexView;
    to.m_bOn = from.m_bOn;
    to.m_byFlags = from.m_byFlags;
    to.m_crLineColor = from.m_crLineColor;
    to.m_crFillColor = from.m_crFillColor;
    to.m_nLineType = TranslateLineType(from.m_nLineType);
    to.m_nLineWidth = from.m_nLineWidth;
    to.SetDescription(from.m_pszDescription.c_str());
    to.SetName(from.m_pszName.c_str());
}

// Layers are matched by name over the whole destination, and a missing one is made, with its
// group, when the first entity needs it; layers without entities are therefore not created here. A
// layer found by name may sit in a group with another name than the source's, a case CopyRecord
// has to deal with. Null makes the caller leave the entity out.
CMXSystemLayer* CMXMapTransformer::DestinationLayer(const CMXEntity& entity, CMXVectorEngine& destination)
{
    const CMXSystemLayer* sourceLayer = entity.m_pSystemLayer;
    if (!sourceLayer)
        return nullptr;
    if (CMXSystemLayer* found = destination.FindSystemLayerByName(sourceLayer->m_pszName.c_str()))
        return found;
    const CMXUserLayer* sourceGroup = sourceLayer->m_pUserLayer;
    if (!sourceGroup)
        return nullptr;
    CMXUserLayer* group = destination.FindUserLayerByName(sourceGroup->m_pszName.c_str());
    if (!group) {
        auto made = std::make_unique<CMXUserLayer>();
        CopyUserLayerAttributes(*made, *sourceGroup);
        group = made.get();
        if (destination.AddUserLayer(made.release()) != MX_RESULT_SUCCESS) {
            delete group;
            return nullptr;
        }
    }
    auto layer = std::make_unique<CMXSystemLayer>();
    CopySystemLayerAttributes(*layer, *sourceLayer);
    // The source's group number means nothing in the destination, so the layer is tied to the
    // group found or made above, before it is added.
    layer->m_nUserLayerId = group->m_nLayerId;
    CMXSystemLayer* added = layer.get();
    if (destination.AddSystemLayer(layer.release()) != MX_RESULT_SUCCESS) {
        delete added;
        return nullptr;
    }
    return added;
}

// Decides once per destination table whether records can go into it and remembers the answer, so a
// warning is not repeated for each entity. The key is in upper case, which makes "Road" and "ROAD"
// one table.
CMXMapTransformer::TableState CMXMapTransformer::EnsureTable(const std::string& sourceTable,
                                                             const std::string& destinationTable,
                                                             CMXDBEngine& sourceEngine, CMXDBEngine& destinationEngine)
{
    const std::string key = ToUpperAscii(destinationTable);
    const auto known = m_tables.find(key);
    if (known != m_tables.end())
        return known->second;
    // A reference into the map: whatever is assigned before a return is what later calls find. It
    // starts as None, which stays when the source table has no fields.
    TableState& state = m_tables[key];
    state = TableState::None;
    if (sourceEngine.GetFieldCount(sourceTable) <= 0)
        return state;
    const std::unique_ptr<MXStringArray> names = sourceEngine.GetFieldNames(sourceTable);
    if (!names || names->empty())
        return state;
    // A table that is already there is used as it stands; no field types are read for it.
    if (destinationEngine.TableExists(destinationTable)) {
        state = TableState::Ready;
        return state;
    }
    MXStringArray types;
    for (const std::string& name : *names) {
        std::string type = sourceEngine.GetFieldType(sourceTable, name);
        if (type.empty()) {
            // Told once; the layer's entities are copied, its records are not.
            MXMessageBox(sourceTable + " 테이블 또는 " + name + " 필드가 존재하지 않습니다.\n" + sourceTable +
                             " 테이블의 속성은 옮기지 않습니다.",
                         std::string(), MXPromptIcon::Warning);
            state = TableState::Skipped;
            return state;
        }
        types.push_back(std::move(type));
    }
    if (!destinationEngine.CreateTable(destinationTable, *names, types)) {
        MXMessageBox(destinationTable + " 테이블을 만들 수 없습니다.\n" + sourceTable +
                         " 테이블의 속성은 옮기지 않습니다.",
                     std::string(), MXPromptIcon::Warning);
        state = TableState::Skipped;
        return state;
    }
    state = TableState::Ready;
    return state;
}

void CMXMapTransformer::CopyRecord(const CMXEntity& entity, const std::string& sourceTable,
                                   const std::string& destinationTable, CMXDBEngine& sourceEngine,
                                   CMXDBEngine& destinationEngine)
{
    if (EnsureTable(sourceTable, destinationTable, sourceEngine, destinationEngine) != TableState::Ready)
        return;
    const std::unique_ptr<MXStringArray> names = sourceEngine.GetFieldNames(sourceTable);
    if (!names)
        return;
    // A record goes into a table of another name only when that table has the same fields.
    if (!MXSameTextIgnoringCase(sourceTable, destinationTable)) {
        const std::unique_ptr<MXStringArray> fields = destinationEngine.GetFieldNames(destinationTable);
        if (!fields || fields->size() != names->size() ||
            !std::equal(names->begin(), names->end(), fields->begin(),
                        [](const std::string& a, const std::string& b) { return MXSameTextIgnoringCase(a, b); }))
            return;
    }
    const std::unique_ptr<MXStringArray> values =
        sourceEngine.GetRecordValues(sourceTable, entity.m_nId, static_cast<std::int16_t>(names->size()));
    if (!values)
        return;
    // The "ID" field holds the entity id; it is written plainly whatever its old form.
    for (std::size_t i = std::min(names->size(), values->size()); i-- > 0;)
        if (MXSameTextIgnoringCase((*names)[i], "ID")) {
            (*values)[i] = std::to_string(entity.m_nId);
            break;
        }
    // A record the destination cannot hold whole is refused, never cut: counted and named.
    MXValueMisfit misfit;
    if (destinationEngine.InsertRecord(destinationTable, entity.m_nId, *values, misfit)) {
        ++m_nRecords;
    } else {
        ++m_nRefusedRecords;
        // Later refusals are counted but do not replace the first message. Without a misfit to
        // describe, the message names the table and the entity. The entity itself stays in the new
        // map.
        if (m_strFirstRefusal.empty())
            m_strFirstRefusal = misfit ? MXMisfitMessage(destinationTable, misfit)
                                       : destinationTable + " 테이블에 객체 " + std::to_string(entity.m_nId) +
                                             "의 속성을 넣지 못했습니다.";
    }
}

// The layer is settled before the geometry, so an entity without a destination layer is not
// converted and adds no refused positions. An entity counts as copied once it is inserted,
// whatever becomes of its record.
void CMXMapTransformer::TransferEntity(const CMXEntity& entity, CMXVectorEngine& source, CMXVectorEngine& destination,
                                       CMXDBEngine* sourceEngine, CMXDBEngine* destinationEngine)
{
    (void)source;
    CMXSystemLayer* layer = DestinationLayer(entity, destination);
    std::unique_ptr<CMXEntity> copy = layer ? TransformGeometry(entity) : nullptr;
    if (!copy) {
        ++m_nLeftOut;
        return;
    }
    // The id is kept because attribute records are read and written under it: the record of entity
    // 512 is stored for 512 in the new table.
    copy->m_nId = entity.m_nId;
    copy->m_nLayerId = layer->m_nLayerId;
    // Has to come before the insertion, which looks for the symbol or text style under its
    // destination number.
    TranslateNumbers(*copy);
    CMXEntity* inserted = copy.release();
    if (destination.InsertEntity(inserted) != MX_RESULT_SUCCESS) {
        // Its symbol or text style is not there: neither it nor its record is copied.
        MXDestroyEntity(inserted);
        ++m_nLeftOut;
        return;
    }
    ++m_nCopied;
    if (!sourceEngine || !destinationEngine)
        return;
    // Attribute tables carry the names of the user layers, not of the system layers, so the record
    // goes from the source group's table to that of the group the copy landed in.
    const CMXUserLayer* sourceGroup = entity.m_pSystemLayer ? entity.m_pSystemLayer->m_pUserLayer : nullptr;
    const CMXUserLayer* group = layer->m_pUserLayer;
    if (sourceGroup && group)
        CopyRecord(entity, sourceGroup->m_pszName, group->m_pszName, *sourceEngine, *destinationEngine);
}

// Returns false for a cancelled run alone; missing data sets give true with nothing copied. After
// a cancel the destination keeps what was copied so far, and it is for the caller to discard it.
bool CMXMapTransformer::TransformEntities(CMXVectorEngine* source, CMXVectorEngine* destination,
                                          CMXDBEngine* sourceEngine, CMXDBEngine* destinationEngine)
{
    if (!source || !destination)
        return true;
    // The remembered table states belong to the attribute engines of an earlier call and may not
    // hold for these.
    m_tables.clear();
    m_nOutputCoord = 0;
    CMXNoProgress noProgress;
    IMXOperationProgress& progress = m_pProgress ? *m_pProgress : noProgress;
    // The range is the number of full steps: 250 entities give 2, reached with the steps after
    // entities 100 and 200.
    MXBeginProgress(progress, "좌표변환을 실행중 입니다.", 0, source->GetEntityCount() / kEntitiesPerStep);
    bool bCancelled = false;
    int nCount = 0;
    int nLargestId = -1;
    for (CMXUserLayer* group : source->m_mxUserLayerList) {
        if (!group || bCancelled)
            continue;
        for (CMXSystemLayer* layer : group->m_mxSystemLayerList) {
            if (!layer || bCancelled)
                continue;
            for (CMXEntity* entity : layer->m_mxEntityList) {
                if (!entity)
                    continue;
                TransferEntity(*entity, *source, *destination, sourceEngine, destinationEngine);
                nLargestId = std::max(nLargestId, entity->m_nId);
                if (++nCount % kEntitiesPerStep == 0) {
                    progress.StepIt();
                    if (progress.CheckCancelButton()) {
                        // The break leaves the innermost loop, and the flag makes the two outer
                        // loops pass over the remaining layers and groups.
                        bCancelled = true;
                        break;
                    }
                }
            }
        }
    }
    progress.DestroyWindow();
    // The copies keep their ids: entities added to the new map later must not take one.
    destination->m_nNextEntityId = std::max<std::uint32_t>(
        {destination->m_nNextEntityId, source->m_nNextEntityId, static_cast<std::uint32_t>(nLargestId + 1)});
    return !bCancelled;
}
