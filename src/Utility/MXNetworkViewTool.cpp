/*
 * Draws direction texts on a system layer of its own and turns picked lines round in two clicks.
 * Init builds the layer and has to succeed before texts can be written, because AddText goes
 * through GetLayer, which needs the id Init stores. OnClick and OnRightClick share m_nMarkState: 0
 * waits for a line to mark, 1 for the click that reverses. The two mark ids tie MarkEnds to
 * RemoveMarks, while RemoveLayer takes down layer, texts and state together.
 */
#include "Utility/MXNetworkViewTool.h"

#include "Utility/MXNetworkInfo.h"
#include "Vector/Data/MXEntityTypes.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXText.h"
#include "Vector/Data/MXTextStyle.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXUndoManager.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <memory>
#include <vector>

CMXNetworkViewTool::~CMXNetworkViewTool() = default;

int CMXNetworkViewTool::Init(CMXVectorEngine* pDataSet, CMXNetworkInfo* pNetworkInfo, CMXUndoManager* pUndoManager)
{
    // State and layer id are reset before the first check, so after a failed Init GetLayer gives
    // null and AddText returns 0.
    m_nMarkState = 0;
    m_nStartMark = m_nEndMark = 0;
    m_pDataSet = pDataSet;
    m_pNetworkInfo = pNetworkInfo;
    m_pUndoManager = pUndoManager;
    m_nLayerId = -1;
    // A missing undo manager is accepted; OnClick then destroys the replaced lines itself.
    if (!pDataSet || !pNetworkInfo)
        return 0;
    const CMXUserLayer* group = pDataSet->FindUserLayerByName(pNetworkInfo->GetLayerName().c_str());
    if (!group)
        return 0;
    auto layer = std::make_unique<CMXSystemLayer>();
    layer->SetName(kLayerName);
    layer->SetDescription(kLayerName);
    layer->m_crLineColor = 0;
    layer->m_nLineType = 1;
    layer->m_nLineWidth = 1;
    layer->m_nUserLayerId = group->m_nLayerId;
    if (pDataSet->AddSystemLayer(layer.get()) != MX_RESULT_SUCCESS)
        return 0;
    // Once the add has succeeded the data set holds the layer, so the unique_ptr must let go of
    // it; on the failing path above it still frees the layer.
    m_nLayerId = layer.release()->m_nLayerId;
    // Text style 1; a data set without it writes with its first style.
    m_nTextStyleId = 1;
    if (!pDataSet->FindTextStyleById(1) && pDataSet->m_mxTextStyleList.GetCount() > 0)
        m_nTextStyleId = pDataSet->m_mxTextStyleList.GetAt(0)->m_nTextStyleId;
    for (int i = 0; i < pNetworkInfo->GetRecordCount(); ++i) {
        const CMXNetworkRecord& record = *pNetworkInfo->GetRecord(i);
        AddText("s", record.m_dStartX, record.m_dStartY, kStartColor, kStartAlignment);
        AddText("e", record.m_dEndX, record.m_dEndY, kEndColor, kEndAlignment);
    }
    return 1;
}

CMXSystemLayer* CMXNetworkViewTool::GetLayer() const
{
    // The layer is looked up by id on each call, so the tool keeps no pointer that could outlive
    // it.
    return m_pDataSet && m_nLayerId >= 0 ? m_pDataSet->FindSystemLayerById(m_nLayerId) : nullptr;
}

int CMXNetworkViewTool::AddText(const char* pszText, double dX, double dY, std::uint32_t crColor,
                                std::uint8_t byAlignment)
{
    const CMXSystemLayer* layer = GetLayer();
    if (!layer)
        return 0;
    auto text = std::make_unique<CMXText>();
    text->m_pszText = pszText;
    text->m_vtInsertion = CMXVertex(dX, dY, 0.0);
    text->m_nTextStyleId = m_nTextStyleId;
    text->m_nAngle = 0;
    text->m_byAlignment = byAlignment;
    text->m_crLineColor = crColor;
    text->m_nLineType = 1;
    text->m_nLineWidth = 1;
    text->SetByLayer(false);
    text->m_nLayerId = layer->m_nLayerId;
    text->CMXEntity::UpdateMBR();
    // A refused text is freed by the unique_ptr, and the 0 returned is also the value that means
    // "no mark" in the mark ids.
    if (m_pDataSet->AddEntity(text.get()) != MX_RESULT_SUCCESS)
        return 0;
    return text.release()->m_nId;
}

void CMXNetworkViewTool::RemoveMarks()
{
    for (int* pId : {&m_nStartMark, &m_nEndMark}) {
        // The text is destroyed only after its removal succeeded, since until then the data set
        // still holds it. The id drops to 0 either way.
        if (*pId > 0)
            if (CMXEntity* mark = m_pDataSet->FindEntityById(*pId);
                mark && m_pDataSet->RemoveEntity(mark) == MX_RESULT_SUCCESS)
                MXDestroyEntity(mark);
        *pId = 0;
    }
}

void CMXNetworkViewTool::MarkEnds(double dStartX, double dStartY, double dEndX, double dEndY)
{
    if (!m_pDataSet)
        return;
    RemoveMarks();
    m_nStartMark = AddText("S", dStartX, dStartY, kMarkColor, kStartAlignment);
    m_nEndMark = AddText("E", dEndX, dEndY, kMarkColor, kEndAlignment);
}

bool CMXNetworkViewTool::OnClick(const CMXCursorList& picked)
{
    if (!m_pDataSet || !m_pNetworkInfo)
        return false;
    if (m_nMarkState == 0) {
        // Record ids are texts, so entity 42 is looked up as "42". MarkEnds replaces the former
        // marks, so with several hits the last one in the list keeps them.
        for (const CMXEntity* entity : picked)
            if (const CMXNetworkRecord* record =
                    entity ? m_pNetworkInfo->FindRecordById(std::to_string(entity->m_nId)) : nullptr)
                MarkEnds(record->m_dStartX, record->m_dStartY, record->m_dEndX, record->m_dEndY);
        m_nMarkState = 1;
        return true;
    }
    CMXCursorList before, after;
    for (CMXEntity* entity : picked) {
        if (!entity || entity->GetType() != MX_ENTITY_LINE)
            continue;
        auto* line = static_cast<CMXLine*>(entity);
        // A copy keeps id, UFID and style; only the vertices run the other way.
        std::unique_ptr<CMXEntity> copy = line->Clone();
        auto* reversed = static_cast<CMXLine*>(copy.get());
        CMXVertexList& vertices = reversed->m_mxVertices;
        // With 4 vertices 0 swaps with 3 and 1 with 2; an odd middle vertex stays where it is.
        for (int i = 0, j = vertices.m_nCount - 1; i < j; ++i, --j)
            std::swap(vertices.m_arrVertex[i], vertices.m_arrVertex[j]);
        reversed->m_nId = line->m_nId;
        // Getting the old line back means success. Otherwise the copy is freed at the end of this
        // pass and the line enters neither list.
        if (m_pDataSet->ReplaceEntity(line, reversed) != line)
            continue;
        // The data set now holds the copy, which also keeps the vertices reference valid for
        // MarkEnds below.
        copy.release();
        before.AddTail(line);
        after.AddTail(reversed);
        if (vertices.m_nCount > 0)
            MarkEnds(vertices.m_arrVertex[0].x, vertices.m_arrVertex[0].y,
                     vertices.m_arrVertex[vertices.m_nCount - 1].x, vertices.m_arrVertex[vertices.m_nCount - 1].y);
    }
    if (after.GetCount() > 0) {
        // With an undo manager the old lines must stay alive for the history; without one they are
        // already out of the map and are freed here.
        if (m_pUndoManager)
            m_pUndoManager->AddModifyRecord(&before, &after, kOperation);
        else
            for (CMXEntity* old : before)
                MXDestroyEntity(old);
    }
    m_nMarkState = 0;
    return true;
}

bool CMXNetworkViewTool::OnRightClick()
{
    if (m_nMarkState != 1)
        return false;
    // Read before RemoveMarks, which sets both ids to 0.
    const bool bMarked = m_nStartMark > 0 && m_nEndMark > 0;
    if (bMarked)
        RemoveMarks();
    m_nMarkState = 0;
    return bMarked;
}

bool CMXNetworkViewTool::RemoveLayer()
{
    CMXSystemLayer* layer = GetLayer();
    if (!layer)
        return false;
    // A copy of the pointers, because removing an entity may change the list being walked.
    const std::vector<CMXEntity*> entities(layer->m_mxEntityList.begin(), layer->m_mxEntityList.end());
    for (CMXEntity* entity : entities)
        if (entity && m_pDataSet->RemoveEntity(entity) == MX_RESULT_SUCCESS)
            MXDestroyEntity(entity);
    m_pDataSet->DeleteSystemLayer(layer);
    m_nLayerId = -1;
    // The marks were texts of this layer, so their ids are cleared without RemoveMarks.
    m_nStartMark = m_nEndMark = 0;
    m_nMarkState = 0;
    return true;
}
