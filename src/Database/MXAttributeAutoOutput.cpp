/*
 * Turns stored attribute values into text or symbol entities on an output layer, either for a
 * whole source layer in one batch or for one picked entity by two clicks. SetSourceLayer comes
 * first, because both ways read the table name and field list it prepares. Both then get the
 * output layer from OutputLayer, read the checked fields by position, join the text values into
 * one string and place a separate symbol for each symbol field whose value is mapped. Entities
 * that the engine accepts are gathered in a list, which becomes a single undo record at the end.
 */
#include "Database/MXAttributeAutoOutput.h"

#include "Database/MXDBEngine.h"
#include "GeoProcess/MXGeometry.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXCursorList.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPoint.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXSymbol.h"
#include "Vector/Data/MXSymbolEntity.h"
#include "Vector/Data/MXText.h"
#include "Vector/Draw/MXViewCodes.h"
#include "Vector/Engine/MXLinkedEntities.h"
#include "Vector/Engine/MXUndoManager.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <memory>

namespace {

constexpr char MSG_NO_OUTPUT_NAME[] = "Extract할 System Layer를 넣어주십시요";
constexpr char MSG_NO_TEXT_STYLE[] = "추출된 텍스트를 화면에 보이기 위한 Text Style 이 없습니다. Text Style을 "
                                     "추가하신후에 다시 시도하십시요.";
// The two same-layer messages belong to the two callers of OutputLayer: this one to the batch, the
// next to the clicks.
constexpr char MSG_BATCH_SAME_LAYER[] = "입력 Layer와 다른 이름의 Output System Layer를 지정하여 주십시요.";
constexpr char MSG_CLICK_SAME_LAYER[] = "Extract할 다른 System Layer를 지정하여 주십시요.";
constexpr char MSG_NO_FIELD[] = "Extract할 필드를 선택하여 주십시요.";
constexpr char MSG_OTHER_LAYER[] = "서로 다른 System Layer입니다!";
constexpr char MSG_NO_FIXED_SYMBOL[] = "심볼을 선택하여 주십시요!";
constexpr std::uint8_t kLeftBottom = 0x88;

// Blanks inside the text stay. A text of blanks alone gives an empty string, which the callers
// treat as no name. For "  A_T \n" first is 2 and last is 4, so three characters are kept.
std::string Trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// The text comes back without an insertion point or extent. The caller must set the point and then
// call UpdateMBR with the same style before adding it to the engine.
std::unique_ptr<CMXText> MakeTextOutput(const std::string& value, const CMXSystemLayer& outputLayer,
                                        const CMXTextStyle& style)
{
    auto text = std::make_unique<CMXText>();
    text->SetText(value.c_str());
    text->m_crLineColor = outputLayer.m_crLineColor;
    text->m_nLineType = outputLayer.m_nLineType;
    text->m_nLayerId = outputLayer.m_nLayerId;
    text->SetAlignment(kLeftBottom);
    text->m_nAngle = 0;
    text->m_nTextStyleId = style.m_nTextStyleId;
    return text;
}

} // namespace

void CMXAttributeAutoOutput::SetSourceLayer(CMXSystemLayer* layer, bool bKeepOutputName)
{
    // A null layer clears the table name, so LoadFields then leaves the field list empty; the
    // output name stays as it was. The table name must be set before LoadFields, which reads it.
    m_pSourceLayer = layer;
    m_strLayerGroupName = layer && layer->m_pUserLayer ? layer->m_pUserLayer->m_pszName : std::string();
    if (layer && !bKeepOutputName)
        m_strOutputLayerName = layer->m_pszName + "_T";
    LoadFields();
}

void CMXAttributeAutoOutput::LoadFields()
{
    m_fields.clear();
    if (!m_pDBEngine || m_strLayerGroupName.empty())
        return;
    const std::int16_t nCount = m_pDBEngine->GetFieldCount(m_strLayerGroupName);
    const std::unique_ptr<MXStringArray> names = m_pDBEngine->GetFieldNames(m_strLayerGroupName);
    if (nCount < 0 || !names)
        return;
    // The position in m_fields is later passed to GetValueByIndex as the field index, so the list
    // must keep the order of the table and must not be sorted or filtered.
    for (const std::string& name : *names)
        m_fields.push_back({name, false, false});
}

bool CMXAttributeAutoOutput::OutputPointOf(const CMXEntity& source, CMXVertex& point)
{
    switch (source.GetType()) {
    case MX_ENTITY_POINT:
        point = static_cast<const CMXPoint&>(source).m_vtPoint;
        return true;
    case MX_ENTITY_LINE: {
        const CMXVertexList& vertices = static_cast<const CMXLine&>(source).m_mxVertices;
        const int nCount = vertices.m_nCount;
        if (nCount <= 0)
            return false;
        // The vertex is taken by count, not by distance along the line: 5 vertices give index 2, 2
        // vertices give index 1 (the end), and a single vertex gives index 0.
        point = vertices.m_arrVertex[nCount / 2];
        return true;
    }
    case MX_ENTITY_POLYGON: {
        const auto& polygon = static_cast<const CMXPolygon&>(source);
        if (polygon.GetRingCount() == 0)
            return false;
        point = MXRingCentroid(polygon.GetRing(0));
        return true;
    }
    case MX_ENTITY_SYMBOL:
        point = static_cast<const CMXSymbolEntity&>(source).m_vtInsertion;
        return true;
    default:
        return false;
    }
}

int CMXAttributeAutoOutput::PlaceOutputEntity(const CMXEntity& source, CMXEntity& output)
{
    CMXVertex point;
    if (!OutputPointOf(source, point))
        return 0;
    // The height of the source is dropped here, so that outputs lie at z 0 whatever the source
    // holds, as they do for a click.
    const CMXVertex placed(point.x, point.y, 0.0);
    if (output.GetType() == MX_ENTITY_SYMBOL)
        static_cast<CMXSymbolEntity&>(output).m_vtInsertion = placed;
    else if (output.GetType() == MX_ENTITY_TEXT)
        static_cast<CMXText&>(output).m_vtInsertion = placed;
    else
        return 0;
    return 1;
}

std::string CMXAttributeAutoOutput::TrimToOneDecimal(const std::string& value)
{
    const std::size_t dot = value.find('.');
    if (dot == std::string::npos)
        return value;
    // The value is cut, not rounded: "12.38" has its dot at 2 and keeps 4 characters, "12.3". The
    // minimum covers a value ending in its dot, so "7." stays "7.". The test is on text alone, so
    // any value with a dot is cut, numeric or not.
    return value.substr(0, std::min(value.size(), dot + 2));
}

bool CMXAttributeAutoOutput::AnyFieldChecked() const
{
    for (const MXAutoOutputField& field : m_fields)
        if (field.m_bChecked)
            return true;
    return false;
}

CMXSystemLayer* CMXAttributeAutoOutput::OutputLayer(const char* pszSameLayerMessage)
{
    // The trimmed name is written back to the member, so the lookup, a newly made layer and later
    // runs all use the same spelling.
    m_strOutputLayerName = Trimmed(m_strOutputLayerName);
    if (m_strOutputLayerName.empty()) {
        MXMessageBox(MSG_NO_OUTPUT_NAME);
        return nullptr;
    }
    CMXSystemLayer* layer = m_pVectorEngine->FindSystemLayerByName(m_strOutputLayerName.c_str());
    // The comparison is by layer, not by name, so a name that differs from the source's only in
    // case is refused too.
    if (layer && layer == m_pSourceLayer) {
        MXMessageBox(pszSameLayerMessage);
        return nullptr;
    }
    if (layer)
        return layer;
    layer = new CMXSystemLayer;
    layer->SetName(m_strOutputLayerName.c_str());
    layer->m_nUserLayerId = m_pSourceLayer->m_nUserLayerId;
    layer->SetByLayer(false);
    // The engine takes the new layer over only when it reports success; until then it belongs to
    // this method and is deleted on failure.
    if (m_pVectorEngine->AddSystemLayer(layer) != MX_RESULT_SUCCESS) {
        delete layer;
        return nullptr;
    }
    return layer;
}

// The caller owns the returned entity and must still give it an insertion point and an extent.
// Colour and line type come from the source layer, while the layer id is the output layer's; text
// outputs take all three from the output layer.
CMXEntity* CMXAttributeAutoOutput::MakeSymbolOutput(const CMXSymbol& symbol, const CMXSystemLayer& outputLayer) const
{
    auto* output = new CMXSymbolEntity;
    output->m_nSymbolId = symbol.m_nSymbolId;
    output->SetByLayer(true);
    output->m_dScaleX = 1.0;
    output->m_dScaleY = 1.0;
    output->m_nRotation = 0;
    output->m_crLineColor = m_pSourceLayer->m_crLineColor;
    output->m_nLineType = m_pSourceLayer->m_nLineType;
    output->m_nLayerId = outputLayer.m_nLayerId;
    return output;
}

int CMXAttributeAutoOutput::Output(const std::function<bool(int, int)>& progress)
{
    // The source layer may have been deleted since it was chosen.
    if (!m_pVectorEngine || !MXIsLayerOf(*m_pVectorEngine, m_pSourceLayer))
        return 0;
    if (Trimmed(m_strOutputLayerName).empty()) {
        MXMessageBox(MSG_NO_OUTPUT_NAME);
        return 0;
    }
    if (!m_pTextStyle) {
        MXMessageBox(MSG_NO_TEXT_STYLE);
        return 0;
    }
    // OutputLayer may add a layer to the data set, so this call is more than a lookup.
    CMXSystemLayer* outputLayer = OutputLayer(MSG_BATCH_SAME_LAYER);
    if (!outputLayer)
        return 0;
    if (m_bFixedSymbol && !m_pFixedSymbol) {
        MXMessageBox(MSG_NO_FIXED_SYMBOL);
        return 0;
    }
    if (!m_bFixedSymbol && !AnyFieldChecked()) {
        MXMessageBox(MSG_NO_FIELD);
        return 0;
    }
    const CMXSymbol* fixedSymbol = m_pFixedSymbol;
    // Everything one run places is one undo step, as a click's output is.
    CMXCursorList added;
    // Places one output, computes its extent from the new position and hands it to the engine. The
    // pointer is released only after AddEntity succeeds; an output that cannot be placed or is
    // refused is freed here and does not reach the undo list.
    auto addPlaced = [&](std::unique_ptr<CMXEntity> output, const CMXEntity& source) {
        if (!PlaceOutputEntity(source, *output))
            return;
        if (output->GetType() == MX_ENTITY_SYMBOL) {
            // The extent of a symbol depends on its definition, which is looked up again by id
            // because the lambda receives only the finished entity.
            const auto* symbol =
                m_pVectorEngine->FindSymbolById(std::uint16_t(static_cast<CMXSymbolEntity&>(*output).m_nSymbolId));
            if (symbol)
                static_cast<CMXSymbolEntity&>(*output).UpdateMBR(*symbol);
        } else {
            static_cast<CMXText&>(*output).UpdateMBR(m_pTextStyle);
        }
        if (m_pVectorEngine->AddEntity(output.get()) == MX_RESULT_SUCCESS)
            added.AddTail(output.release());
    };

    // The new outputs join the layer list while it is read: take the sources first.
    std::vector<CMXEntity*> sources(m_pSourceLayer->m_mxEntityList.begin(), m_pSourceLayer->m_mxEntityList.end());
    const int nTotal = static_cast<int>(sources.size());
    int nDone = 0;
    for (CMXEntity* source : sources) {
        if (m_bFixedSymbol) {
            addPlaced(std::unique_ptr<CMXEntity>(MakeSymbolOutput(*fixedSymbol, *outputLayer)), *source);
        } else {
            std::string text;
            // Text fields are appended in field order with nothing between them, so the values
            // "12" and "A" become one text "12A". Symbol fields are placed at once, each at the
            // same point of the source. A value that is not found, or has no symbol in the map, is
            // skipped without a message.
            for (std::size_t row = 0; row < m_fields.size(); ++row) {
                if (!m_fields[row].m_bChecked || !m_pDBEngine)
                    continue;
                std::int16_t nFound = 0;
                const std::string value =
                    m_pDBEngine->GetValueByIndex(nFound, m_strLayerGroupName, source->m_nId, std::int16_t(row));
                if (nFound == 0)
                    continue;
                if (!m_fields[row].m_bSymbol) {
                    text += value;
                    continue;
                }
                if (const CMXSymbol* symbol = m_map.FindSymbol(value))
                    addPlaced(std::unique_ptr<CMXEntity>(MakeSymbolOutput(*symbol, *outputLayer)), *source);
            }
            if (!text.empty()) {
                outputLayer->SetByLayer(true);
                addPlaced(MakeTextOutput(text, *outputLayer, *m_pTextStyle), *source);
            }
        }
        ++nDone;
        // The callback runs after the outputs of the entity are placed, with done counting from 1
        // to the total. A stop keeps what has been placed so far, and the undo record below still
        // covers it.
        if (progress && !progress(nDone, nTotal))
            break;
    }
    if (added.GetCount() > 0 && m_pUndoManager)
        m_pUndoManager->AddRecord(MX_UNDO_ADDED, &added, MX_MODE_ATTRIBUTE_AUTO_OUTPUT);
    m_pVectorEngine->SetModified();
    return 1;
}

short CMXAttributeAutoOutput::OnMapClick(CMXEntity* entity, double dX, double dY)
{
    // The first click only remembers the entity. A click on nothing leaves the step at 0, so the
    // operator can simply try again, and an entity of another layer sets it back to 0.
    if (m_nClickStep == 0) {
        if (!entity)
            return 0;
        m_nClickStep = 1;
        m_pPickedEntity = entity;
        if (entity->m_pSystemLayer != m_pSourceLayer) {
            MXMessageBox(MSG_OTHER_LAYER);
            m_nClickStep = 0;
            return -1;
        }
        return 0;
    }
    // Each refusal of the second click goes through here, so that the next click starts with a new
    // pick. A null message is used where nothing is to be said or OutputLayer has already dealt
    // with it.
    auto refuse = [this](const char* pszMessage) -> short {
        if (pszMessage)
            MXMessageBox(pszMessage);
        m_nClickStep = 0;
        return -1;
    };
    if (!m_pVectorEngine || !m_pSourceLayer || !m_pPickedEntity)
        return refuse(nullptr);
    // An undo or a layer's deletion since the first click may have taken the picked
    // entity or the source layer out of the map: the operator picks again.
    if (!MXIsLayerOf(*m_pVectorEngine, m_pSourceLayer) || !CMXLinkedEntities(*m_pVectorEngine).Has(m_pPickedEntity))
        return refuse(nullptr);
    CMXSystemLayer* outputLayer = OutputLayer(MSG_CLICK_SAME_LAYER);
    if (!outputLayer)
        return refuse(nullptr);
    if (!AnyFieldChecked())
        return refuse(MSG_NO_FIELD);
    if (!m_pTextStyle)
        return refuse(MSG_NO_TEXT_STYLE);

    // From here on the clicked position is used for all outputs; the entity under the second click
    // plays no part.
    const CMXVertex at(dX, dY, 0.0);
    CMXCursorList added;
    std::string text;
    for (std::size_t row = 0; row < m_fields.size(); ++row) {
        if (!m_fields[row].m_bChecked || !m_pDBEngine)
            continue;
        std::int16_t nFound = 0;
        const std::string value =
            m_pDBEngine->GetValueByIndex(nFound, m_strLayerGroupName, m_pPickedEntity->m_nId, std::int16_t(row));
        if (nFound == 0)
            continue;
        if (!m_fields[row].m_bSymbol) {
            // The one-decimal cut applies to each value before joining: "3.14" and "2.71" give
            // "3.12.7". Symbol fields look up the full value, so the map must hold the uncut text.
            text += m_bOneDecimal ? TrimToOneDecimal(value) : value;
            continue;
        }
        const CMXSymbol* symbol = m_map.FindSymbol(value);
        if (!symbol)
            continue;
        auto* output = static_cast<CMXSymbolEntity*>(MakeSymbolOutput(*symbol, *outputLayer));
        output->m_vtInsertion = at;
        output->UpdateMBR(*symbol);
        // The list receives the symbol only once the engine has accepted it; a refused one still
        // belongs to this method and is deleted.
        if (m_pVectorEngine->AddEntity(output) == MX_RESULT_SUCCESS)
            added.AddTail(output);
        else
            delete output;
    }
    if (!text.empty()) {
        std::unique_ptr<CMXText> output = MakeTextOutput(text, *outputLayer, *m_pTextStyle);
        output->m_vtInsertion = at;
        output->UpdateMBR(m_pTextStyle);
        if (m_pVectorEngine->AddEntity(output.get()) == MX_RESULT_SUCCESS)
            added.AddTail(output.release());
    }
    if (added.GetCount() > 0 && m_pUndoManager)
        m_pUndoManager->AddRecord(MX_UNDO_ADDED, &added, MX_MODE_ATTRIBUTE_AUTO_OUTPUT);
    // A click that found no values or symbols leaves the modified mark alone, yet still ends the
    // pair of clicks.
    if (added.GetCount() > 0)
        m_pVectorEngine->SetModified();
    m_nClickStep = 0;
    return 0;
}
