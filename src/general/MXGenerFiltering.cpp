/*
 * Deletes the layers and layer groups named by the rows of a rule table. Run gets the rows from
 * the dialogs and passes them to DeleteLayers, which splits each into a name and a kind letter,
 * looks the name up in the data set and removes the match through one CMXRemovalStep shared by the
 * whole loop. SetVectorEngine must come first, since without a data set nothing is deleted.
 */
#include "general/MXGenerFiltering.h"

#include "Platform/FrameServices.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXRemovalStep.h"
#include "Vector/Engine/MXVectorEngine.h"
#include "general/MXGenerTableDialogs.h"
#include "general/MXLayerRuleTable.h"

namespace {

std::string Format(const char* pszPattern, const std::string& value)
{
    std::string text = pszPattern;
    const std::size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, value);
    return text;
}

} // namespace

int CMXGenerFiltering::Run()
{
    IMXGenerTableDialogs& dialogs = m_pDialogs ? *m_pDialogs : MXGenerTableDialogs();
    std::vector<std::string> rows;
    if (!dialogs.AskRuleTable(MX_RULE_TABLE_FILTER, rows))
        return 0;
    return DeleteLayers(rows);
}

int CMXGenerFiltering::DeleteLayers(const std::vector<std::string>& rows)
{
    if (!m_pVectorEngine)
        return 0;
    if (rows.empty()) {
        MXMessageBox("삭제할 Layer가 없습니다.");
        return 0;
    }
    CMXVectorEngine& dataSet = *m_pVectorEngine;
    // The whole run is one step of the edit history, also when a bad row stops it.
    CMXRemovalStep removal(dataSet, m_pUndoManager);
    int nDeleted = 0;
    for (const std::string& row : rows) {
        // Splitting at the last ';' lets a name contain one: "A;B;S" gives name "A;B" and kind
        // 'S'. "ROAD;" has its ';' at 4 and size 5, so 4 + 1 >= 5 stops the run.
        const std::size_t semicolon = row.rfind(';');
        if (semicolon == std::string::npos || semicolon + 1 >= row.size()) {
            MXMessageBox(Format("'%s' 부분에 오류가 있어 더 이상 진행할 수 없습니다.", row));
            return nDeleted;
        }
        const std::string name = row.substr(0, semicolon);
        const char kind = row[semicolon + 1];
        // Only the first character after the ';' counts, and anything other than S or s is treated
        // as a layer group, not just U.
        if (kind == 'S' || kind == 's') {
            CMXSystemLayer* layer = dataSet.FindSystemLayerByName(name.c_str());
            // A name the data set does not hold is passed over without a message and is not
            // counted.
            if (!layer)
                continue;
            if (layer->m_nLayerId == dataSet.m_nActiveLayerId) {
                // Refused with the data set's own message; the layer keeps its entities.
                dataSet.DeleteSystemLayer(layer);
                continue;
            }
            if (removal.RemoveSystemLayer(layer) == MX_RESULT_SUCCESS) {
                ++nDeleted;
                MXFrameServices().AddCommandMessage(Format("%s Layer 삭제하였습니다. ", name), MX_COMMAND_INFO);
            }
            continue;
        }
        CMXUserLayer* userLayer = dataSet.FindUserLayerByName(name.c_str());
        if (!userLayer)
            continue;
        // The active layer is looked up again for each group row and compared by group id; when no
        // active layer is found, no group is refused.
        const CMXSystemLayer* active = dataSet.FindSystemLayerById(dataSet.m_nActiveLayerId);
        if (active && active->m_nUserLayerId == userLayer->m_nLayerId) {
            MXFrameServices().AddCommandMessage(
                Format("%s User Layer는 Active Layer를 포함하고 있어 지울 수 없습니다.", userLayer->m_pszName),
                MX_COMMAND_ERROR);
            continue;
        }
        if (removal.RemoveUserLayer(userLayer) == MX_RESULT_SUCCESS) {
            ++nDeleted;
            // The message takes the name from the row, so userLayer is not touched after its
            // removal.
            MXFrameServices().AddCommandMessage(Format("%s User Layer 삭제하였습니다. ", name), MX_COMMAND_INFO);
        }
    }
    MXFrameServices().AddCommandMessage("Layer 삭제를 완료하였습니다.", MX_COMMAND_INFO);
    return nDeleted;
}

bool CMXGenerFiltering::RefreshLayerControls()
{
    if (!m_pVectorEngine)
        return false;
    // This points at the data set's own list, not a copy, so it must be refreshed when another
    // data set is bound.
    m_pUserLayerList = &m_pVectorEngine->m_mxUserLayerList;
    return m_pUserLayerList->GetCount() > 0;
}
