/*
 * Sorts selected contour lines by elevation into a main and a sub layer and removes those that fit
 * neither interval, while elevation labels are kept or removed by the main interval alone. Refine
 * validates the intervals and both layers before it touches an entity, then walks the selection
 * once. Two local helpers do the changes, one swapping an entity for a copy and one removing it,
 * and both feed the same change. Run leaves the messages to Refine and ignores its result.
 */
#include "general/MXGenerRefinContour.h"

#include "Database/MXDBEngine.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXText.h"
#include "Vector/Edit/MXSelect.h"
#include "Vector/Engine/MXVectorEngine.h"
#include "general/MXGenerRefineDialogs.h"

short CMXGenerRefinContour::Run(CMXSelect* pSelect)
{
    if (const short nResult = CheckSelection(pSelect))
        return nResult;
    MXContourParams params;
    if (!RefineDialogs().AskContour(params))
        return MX_TOOL_CHANGED;
    Refine(pSelect->m_listSelected, params);
    return MX_TOOL_CHANGED;
}

bool CMXGenerRefinContour::Refine(const CMXCursorList& selected, const MXContourParams& params)
{
    CMXVectorEngine* dataSet = ActiveDataSet();
    if (!dataSet)
        return false;
    // Every elevation is divided by both intervals.
    if (params.nMainInterval <= 0 || params.nSubInterval <= 0) {
        MXMessageBox("등고선 간격은 0보다 큰 정수로 적어 주십시오.");
        return false;
    }
    const CMXSystemLayer* mainLayer = dataSet->FindSystemLayerByName(params.strMainLayer.c_str());
    const CMXSystemLayer* subLayer = dataSet->FindSystemLayerByName(params.strSubLayer.c_str());
    if (!mainLayer || !subLayer) {
        // When both layers are missing, the main one is named.
        MXMessageBox("'" + (mainLayer ? params.strSubLayer : params.strMainLayer) + "' 등고선 레이어가 없습니다.");
        return false;
    }
    CMXGenerChange change(*dataSet);
    const CMXDBEngine::CRemovalBatch removals(m_pDBEngine);
    // A copy of the entity in the layer takes its place under its id.
    const auto replace = [&](CMXEntity* entity, short nLayer) {
        std::unique_ptr<CMXEntity> copy = entity->Clone();
        if (!copy)
            return;
        // The copy takes the old id and the target layer before it is inserted, so the data set
        // receives it complete.
        copy->m_nId = entity->m_nId;
        copy->m_nLayerId = nLayer;
        DeleteRecord(*entity);
        // The old entity goes when the run is recorded: it stands before its copy (or
        // before itself, linked again at the end when the copy is refused).
        change.Forget(entity);
        // If the copy is refused, the original is linked again and the copy is destroyed on
        // return.
        if (dataSet->InsertEntity(copy.get()) != MX_RESULT_SUCCESS) {
            dataSet->InsertEntity(entity);
            return;
        }
        change.m_listBefore.AddTail(entity);
        // Releasing the pointer keeps the copy alive beyond this helper, since the data set and
        // the change now refer to it.
        change.m_listAfter.AddTail(copy.release());
    };
    const auto remove = [&](CMXEntity* entity) {
        DeleteRecord(*entity);
        change.Remove(entity);
    };
    for (CMXEntity* entity : selected) {
        if (!entity)
            continue;
        const CMXSystemLayer* layer = dataSet->FindSystemLayerById(entity->m_nLayerId);
        if (!layer)
            continue;
        if (entity->GetType() == MX_ENTITY_LINE) {
            // Lines of other layers are left alone even when their elevation fits no interval.
            if (layer->m_pszName != params.strMainLayer && layer->m_pszName != params.strSubLayer)
                continue;
            const CMXVertexList& vertices = static_cast<CMXLine*>(entity)->m_mxVertices;
            if (vertices.GetCount() < 1)
                continue;
            // The cast drops the fraction, so 109.8 counts as 109. With intervals 50 and 10 that
            // line is removed, while 100 goes to the main layer and 110 to the sub layer.
            const int h = static_cast<int>(vertices.m_arrVertex[0].z);
            // The main interval must be tested first, because 100 is a multiple of both 50 and 10.
            if (h % params.nMainInterval == 0) {
                // A line already in its proper layer is not replaced and so keeps its attribute
                // record.
                if (layer->m_nLayerId != mainLayer->m_nLayerId)
                    replace(entity, mainLayer->m_nLayerId);
            } else if (h % params.nSubInterval != 0) {
                remove(entity);
            } else if (layer->m_nLayerId != subLayer->m_nLayerId) {
                replace(entity, subLayer->m_nLayerId);
            }
        } else if (entity->GetType() == MX_ENTITY_TEXT) {
            if (layer->m_pszName != params.strValueLayer)
                continue;
            const int h = static_cast<int>(static_cast<CMXText*>(entity)->m_vtInsertion.z);
            // A surviving label is replaced even though its layer stays the same, which drops its
            // attribute record.
            if (h % params.nMainInterval == 0)
                replace(entity, layer->m_nLayerId);
            else
                remove(entity);
        }
    }
    change.Record(m_pUndoManager, MX_MODE_CONTOUR_MERGE);
    // True means that the run took place, even if no entity needed a change.
    return true;
}
