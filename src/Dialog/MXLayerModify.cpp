#include "Dialog/MXLayerModify.h"

#include "Control/MXDialogUtil.h"
#include "Dialog/MXSystemLayerDlg.h"
#include "Dialog/MXUserLayerDlg.h"
#include "Platform/Prompt.h"
#include "Vector/MXSystemLayer.h"
#include "Vector/MXUserLayer.h"
#include "Vector/MXVectorEngine.h"

#include <cstdlib>
#include <string>

namespace {

// The several-items form's component text: "?" keeps the item's own component.
std::uint32_t MergeComponent(std::uint32_t color, int nShift, const std::string& text)
{
    if (text == "?")
        return color;
    const auto component = static_cast<std::uint32_t>(std::atoi(text.c_str()) & 0xFF);
    return (color & ~(0xFFu << nShift)) | (component << nShift);
}

std::uint32_t MergeColor(std::uint32_t color, const std::string& red, const std::string& green, const std::string& blue)
{
    return MergeComponent(MergeComponent(MergeComponent(color, 0, red), 8, green), 16, blue);
}

} // namespace

bool MXModifyUserLayers(QWidget* parent, CMXVectorEngine* dataSet, const std::vector<CMXUserLayer*>& groups)
{
    if (groups.empty() || !dataSet) {
        MXMessageBox("레이어 그룹을 선택해 주십시오.");
        return false;
    }
    CMXUserLayerDlg dialog(parent);
    dialog.m_pVectorEngine = dataSet;
    dialog.m_bModify = 1;
    if (groups.size() == 1) {
        CMXUserLayer* group = groups.front();
        dialog.m_strName = dialog.m_strPrevName = group->m_pszName;
        dialog.m_strDescription = group->m_pszDescription;
        CMXLayerDlgBase::SetColorTexts(group->m_crLineColor, dialog.m_strLineRed, dialog.m_strLineGreen,
                                       dialog.m_strLineBlue);
        CMXLayerDlgBase::SetColorTexts(group->m_crFillColor, dialog.m_strFillRed, dialog.m_strFillGreen,
                                       dialog.m_strFillBlue);
        dialog.m_nLineType = group->m_nLineType;
        dialog.m_nWidth = group->m_nLineWidth - 1;
        if (dialog.DoModal() == MX_IDOK) {
            group->SetName(dialog.m_strName.c_str());
            group->SetDescription(dialog.m_strDescription.empty() ? nullptr : dialog.m_strDescription.c_str());
            group->m_crLineColor = dialog.LineColor();
            group->m_crFillColor = dialog.FillColor();
            group->m_nLineType = dialog.m_nLineType;
            group->m_nLineWidth = dialog.m_nWidth + 1;
            dataSet->SetModified();
            return true;
        }
    } else {
        dialog.m_bMultiple = 1;
        dialog.m_strLineRed = dialog.m_strLineGreen = dialog.m_strLineBlue = "?";
        dialog.m_strFillRed = dialog.m_strFillGreen = dialog.m_strFillBlue = "?";
        if (dialog.DoModal() == MX_IDOK) {
            for (CMXUserLayer* group : groups) {
                group->m_crLineColor =
                    MergeColor(group->m_crLineColor, dialog.m_strLineRed, dialog.m_strLineGreen, dialog.m_strLineBlue);
                group->m_crFillColor =
                    MergeColor(group->m_crFillColor, dialog.m_strFillRed, dialog.m_strFillGreen, dialog.m_strFillBlue);
                if (dialog.m_nLineType > 0)
                    group->m_nLineType = dialog.m_nLineType - 1;
                if (dialog.m_nWidth > 0)
                    group->m_nLineWidth = dialog.m_nWidth;
            }
            dataSet->SetModified();
            return true;
        }
    }
    return false;
}

bool MXModifySystemLayers(QWidget* parent, CMXVectorEngine* dataSet, const std::vector<CMXSystemLayer*>& layers)
{
    if (layers.empty() || !dataSet) {
        MXMessageBox("레이어를 선택해 주십시오.");
        return false;
    }
    CMXSystemLayerDlg dialog(parent);
    dialog.m_pVectorEngine = dataSet;
    dialog.m_bModify = 1;
    if (layers.size() == 1) {
        CMXSystemLayer* layer = layers.front();
        dialog.m_strName = dialog.m_strPrevName = layer->m_pszName;
        dialog.m_pPreselectGroup = layer->m_pUserLayer;
        dialog.m_strDescription = layer->m_pszDescription;
        CMXLayerDlgBase::SetColorTexts(layer->m_crLineColor, dialog.m_strLineRed, dialog.m_strLineGreen,
                                       dialog.m_strLineBlue);
        CMXLayerDlgBase::SetColorTexts(layer->m_crFillColor, dialog.m_strFillRed, dialog.m_strFillGreen,
                                       dialog.m_strFillBlue);
        dialog.m_nLineType = layer->m_nLineType;
        dialog.m_nWidth = layer->m_nLineWidth - 1;
        dialog.m_nByLayer = layer->IsByLayer() ? 1 : 0;
        dialog.m_nFill = layer->IsFillPolygon() ? 1 : 0;
        if (dialog.DoModal() == MX_IDOK) {
            layer->SetName(dialog.m_strName.c_str());
            layer->SetDescription(dialog.m_strDescription.empty() ? nullptr : dialog.m_strDescription.c_str());
            layer->m_crLineColor = dialog.LineColor();
            layer->m_crFillColor = dialog.FillColor();
            layer->m_nLineType = dialog.m_nLineType;
            layer->m_nLineWidth = dialog.m_nWidth + 1;
            layer->SetByLayer(dialog.m_nByLayer == 1);
            layer->SetFillPolygon(dialog.m_nFill == 1);
            dataSet->SetModified();
            return true;
        }
    } else {
        dialog.m_bMultiple = 1;
        dialog.m_strLineRed = dialog.m_strLineGreen = dialog.m_strLineBlue = "?";
        dialog.m_strFillRed = dialog.m_strFillGreen = dialog.m_strFillBlue = "?";
        if (dialog.DoModal() == MX_IDOK) {
            for (CMXSystemLayer* layer : layers) {
                layer->m_crLineColor =
                    MergeColor(layer->m_crLineColor, dialog.m_strLineRed, dialog.m_strLineGreen, dialog.m_strLineBlue);
                layer->m_crFillColor =
                    MergeColor(layer->m_crFillColor, dialog.m_strFillRed, dialog.m_strFillGreen, dialog.m_strFillBlue);
                if (dialog.m_nLineType > 0)
                    layer->m_nLineType = dialog.m_nLineType - 1;
                if (dialog.m_nWidth > 0)
                    layer->m_nLineWidth = dialog.m_nWidth;
                if (dialog.m_nByLayer != 2)
                    layer->SetByLayer(dialog.m_nByLayer == 1);
                if (dialog.m_nFill != 2)
                    layer->SetFillPolygon(dialog.m_nFill == 1);
            }
            dataSet->SetModified();
            return true;
        }
    }
    return false;
}
