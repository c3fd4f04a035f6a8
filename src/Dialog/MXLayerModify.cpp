/*
 * Runs the modify dialogs for layer groups and layers and carries values between the items and the
 * dialog's fields. For one item, ShowSharedValues fills the dialog, and on OK SettingsFromDialog
 * builds a settings record that MXApplyGroupSettings or MXApplyLayerSettings applies with the
 * caller's stores. For several items, the dialog starts with "?" colours and MergeSharedValues
 * writes the chosen values into the items in place. MXTakeLayerValues offers callers a direct copy
 * of the shared values into an item.
 */
#include "Dialog/MXLayerModify.h"

#include "Control/MXDialogUtil.h"
#include "Database/MXGroupTables.h"
#include "Dialog/MXSystemLayerDlg.h"
#include "Dialog/MXUserLayerDlg.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <cstdlib>
#include <string>

namespace {

// The several-items form's component text: "?" keeps the item's own component.
std::uint32_t MergeComponent(std::uint32_t color, int nShift, const std::string& text)
{
    if (text == "?")
        return color;
    // Text with no leading number converts to 0, and the mask wraps larger numbers, 256 to 0, so a
    // component cannot spill into its neighbour.
    const auto component = static_cast<std::uint32_t>(std::atoi(text.c_str()) & 0xFF);
    // The component's old byte is cleared before the new one is set, and the other bytes stay.
    // Colour 0x00332211 with shift 8 and text "255" gives 0x0033FF11.
    return (color & ~(0xFFu << nShift)) | (component << nShift);
}

// Red is the low byte, green the next and blue the third; the top byte passes through. The texts
// "?", "16", "?" turn 0x00332211 into 0x00331011.
std::uint32_t MergeColor(std::uint32_t color, const std::string& red, const std::string& green, const std::string& blue)
{
    return MergeComponent(MergeComponent(MergeComponent(color, 0, red), 8, green), 16, blue);
}

// The values every group and layer has: shown in the dialog for one item.
template <class Layer> void ShowSharedValues(CMXLayerDlgBase& dialog, const Layer& item)
{
    dialog.m_strName = dialog.m_strPrevName = item.m_pszName;
    dialog.m_strDescription = item.m_pszDescription;
    CMXLayerDlgBase::SetColorTexts(item.m_crLineColor, dialog.m_strLineRed, dialog.m_strLineGreen,
                                   dialog.m_strLineBlue);
    CMXLayerDlgBase::SetColorTexts(item.m_crFillColor, dialog.m_strFillRed, dialog.m_strFillGreen,
                                   dialog.m_strFillBlue);
    dialog.m_nLineType = item.m_nLineType;
    // The width list counts from 0 and widths from 1, so width 1 is choice 0; TakeSharedValues and
    // SettingsFromDialog add the 1 back.
    dialog.m_nWidth = item.m_nLineWidth - 1;
}

template <class Layer> void TakeSharedValues(const CMXLayerDlgBase& dialog, Layer& item)
{
    item.SetName(dialog.m_strName.c_str());
    // An empty description is passed as null here, while SettingsFromDialog passes it on as an
    // empty string.
    item.SetDescription(dialog.m_strDescription.empty() ? nullptr : dialog.m_strDescription.c_str());
    item.m_crLineColor = dialog.LineColor();
    item.m_crFillColor = dialog.FillColor();
    item.m_nLineType = dialog.m_nLineType;
    item.m_nLineWidth = dialog.m_nWidth + 1;
}

// The several-items form: "?" components and untouched choices keep the item's own.
template <class Layer> void MergeSharedValues(const CMXLayerDlgBase& dialog, Layer& item)
{
    item.m_crLineColor =
        MergeColor(item.m_crLineColor, dialog.m_strLineRed, dialog.m_strLineGreen, dialog.m_strLineBlue);
    item.m_crFillColor =
        MergeColor(item.m_crFillColor, dialog.m_strFillRed, dialog.m_strFillGreen, dialog.m_strFillBlue);
    // Choice 0 means no change in this form and pushes the real choices up by one. Choice 3 is
    // line type 2, and since widths start at 1, it is width 3.
    if (dialog.m_nLineType > 0)
        item.m_nLineType = dialog.m_nLineType - 1;
    if (dialog.m_nWidth > 0)
        item.m_nLineWidth = dialog.m_nWidth;
}

} // namespace

void MXTakeLayerValues(const CMXLayerDlgBase& dialog, CMXUserLayer& group)
{
    TakeSharedValues(dialog, group);
}

void MXTakeLayerValues(const CMXLayerDlgBase& dialog, CMXSystemLayer& layer)
{
    TakeSharedValues(dialog, layer);
}

namespace {

// The settings the dialog gives one item: what it has, with the dialog's shared values.
template <class Layer> MXLayerSettings SettingsFromDialog(const CMXLayerDlgBase& dialog, const Layer& item)
{
    // Starting from the item's own settings keeps what the shared controls don't cover, such as a
    // layer's flags. The item itself is not touched here.
    MXLayerSettings settings = MXSettingsOf(item);
    settings.name = dialog.m_strName;
    settings.description = dialog.m_strDescription;
    settings.lineColor = dialog.LineColor();
    settings.fillColor = dialog.FillColor();
    settings.lineType = dialog.m_nLineType;
    settings.lineWidth = dialog.m_nWidth + 1;
    return settings;
}

} // namespace

bool MXModifyUserLayers(QWidget* parent, CMXVectorEngine* dataSet, const std::vector<CMXUserLayer*>& groups,
                        const MXLayerModifyStores& stores)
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
        ShowSharedValues(dialog, *group);
        // OK alone is not success: the result is that of the apply step. Cancel drops to the false
        // at the end.
        if (dialog.DoModal() == MX_IDOK)
            return MXApplyGroupSettings(*dataSet, *group, SettingsFromDialog(dialog, *group), stores.pEngines,
                                        stores.pHistory);
    } else {
        dialog.m_bMultiple = 1;
        // Line type and width stay at their initial 0, the no-change choice. Name and description
        // are not merged, so the groups keep theirs.
        dialog.m_strLineRed = dialog.m_strLineGreen = dialog.m_strLineBlue = "?";
        dialog.m_strFillRed = dialog.m_strFillGreen = dialog.m_strFillBlue = "?";
        if (dialog.DoModal() == MX_IDOK) {
            for (CMXUserLayer* group : groups)
                MergeSharedValues(dialog, *group);
            dataSet->SetModified();
            return true;
        }
    }
    return false;
}

bool MXModifySystemLayers(QWidget* parent, CMXVectorEngine* dataSet, const std::vector<CMXSystemLayer*>& layers,
                          const MXLayerModifyStores& stores)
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
        ShowSharedValues(dialog, *layer);
        dialog.m_pPreselectGroup = layer->m_pUserLayer;
        dialog.m_nByLayer = layer->IsByLayer() ? 1 : 0;
        dialog.m_nFill = layer->IsFillPolygon() ? 1 : 0;
        if (dialog.DoModal() == MX_IDOK) {
            MXLayerSettings settings = SettingsFromDialog(dialog, *layer);
            // Sets or clears one bit and leaves the others: flags 5 with bit 4 off gives 1.
            const auto flag = [&settings](std::uint8_t bit, bool bOn) {
                settings.flags = static_cast<std::uint8_t>(bOn ? settings.flags | bit : settings.flags & ~bit);
            };
            flag(MX_LAYER_FLAG_BYLAYER, dialog.m_nByLayer == 1);
            flag(MX_LAYER_FLAG_FILL_POLYGON, dialog.m_nFill == 1);
            return MXApplyLayerSettings(*dataSet, *layer, settings, stores.pEngines, stores.pHistory);
        }
    } else {
        dialog.m_bMultiple = 1;
        dialog.m_strLineRed = dialog.m_strLineGreen = dialog.m_strLineBlue = "?";
        dialog.m_strFillRed = dialog.m_strFillGreen = dialog.m_strFillBlue = "?";
        if (dialog.DoModal() == MX_IDOK) {
            for (CMXSystemLayer* layer : layers) {
                MergeSharedValues(dialog, *layer);
                // 2 leaves each layer's own flag; 1 turns it on, and another value turns it off.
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
