// The map view's measuring commands: angle, distance and area, each a tool with its
// result dialog from the main frame.
#include "Control/MXDialogPlacement.h"
#include "Utility/MXMeasureTools.h"
#include "Vector/Edit/MXSelect.h"
#include "view/KartoviaView.h"
#include "view/MXViewHost.h"

#include <QWidget>

namespace {

// Starts one of three measuring tools on the map view and shows its result dialog beside the view.
// Each tool is begun on the view's m_draw, given its dialog's result interface and then moved into
// its own tool slot. m_nMode records which measurement runs: the check marks are derived from it,
// and for areas it also tells the figure kind. The area kind can be switched while that tool stays
// in its slot.
constexpr int MX_ID_MEASURE_AREA = 30801;
constexpr int MX_ID_MEASURE_DISTANCE = 30802;
constexpr int MX_ID_MEASURE_ANGLE = 30803;

constexpr int kAreaDialog = 243;
constexpr int kDistanceDialog = 244;
constexpr int kAngleDialog = 245;

} // namespace

QWidget* CKartoviaView::ShowMeasureDialog(int nResourceId)
{
    QWidget* dialog = Host().ModelessDialog(nResourceId);
    ShowBesideTarget(dialog);
    return dialog;
}

void CKartoviaView::ShowBesideTarget(QWidget* dialog)
{
    // Placement is in screen coordinates: a view at (100, 50) of 800 x 600 gives that area and the
    // target point (499, 349).
    const QRect area(mapToGlobal(QPoint(0, 0)), size());
    MXShowBeside(dialog, area, mapToGlobal(rect().center()));
}

bool CKartoviaView::OnMeasureCommand(int id)
{
    if (id != MX_ID_MEASURE_AREA && id != MX_ID_MEASURE_DISTANCE && id != MX_ID_MEASURE_ANGLE)
        return false;
    // Ends the running tool even when there is no document; the id still counts as handled.
    EndCurrentTool();
    if (!m_pDoc)
        return true;
    // The clicks measure; nothing is picked meanwhile.
    CMXSelect& select = m_pDoc->GetSelect();
    select.Reset();
    select.SetShape(&m_draw, 1);
    if (id == MX_ID_MEASURE_ANGLE) {
        auto tool = std::make_unique<CMXAngleTool>();
        tool->Begin(&m_draw);
        // The dialog is set before the move below, which leaves the local pointer empty. A dialog
        // without this interface gives the tool null.
        tool->SetDialog(dynamic_cast<IMXAngleResult*>(Host().ModelessDialog(kAngleDialog)));
        m_nMode = MX_MODE_ANGLE;
        SetTool(MXToolSlot::Angle, std::move(tool));
        ShowMeasureDialog(kAngleDialog);
    } else if (id == MX_ID_MEASURE_DISTANCE) {
        auto tool = std::make_unique<CMXDistanceTool>();
        tool->Begin(&m_draw);
        tool->SetDialog(dynamic_cast<IMXDistanceResult*>(Host().ModelessDialog(kDistanceDialog)));
        m_nMode = MX_MODE_DISTANCE;
        SetTool(MXToolSlot::Distance, std::move(tool));
        ShowMeasureDialog(kDistanceDialog);
    } else {
        auto* dialog = dynamic_cast<IMXAreaResult*>(Host().ModelessDialog(kAreaDialog));
        // Chosen before Begin, which takes the mode. Without a dialog, or with a kind other than
        // 1, the area is a rectangle.
        m_nMode = dialog && dialog->GetKind() == 1 ? MX_MODE_AREA_POLYGON : MX_MODE_AREA_RECTANGLE;
        auto tool = std::make_unique<CMXAreaTool>();
        tool->Begin(&m_draw, m_nMode);
        tool->SetDialog(dialog);
        SetTool(MXToolSlot::Area, std::move(tool));
        ShowMeasureDialog(kAreaDialog);
    }
    Invalidate();
    UpdateCursor();
    return true;
}

bool CKartoviaView::OnUpdateMeasureCommand(int id, bool& bEnabled, bool& bChecked)
{
    switch (id) {
    case MX_ID_MEASURE_AREA:
        bChecked = m_nMode == MX_MODE_AREA_RECTANGLE || m_nMode == MX_MODE_AREA_POLYGON;
        break;
    case MX_ID_MEASURE_DISTANCE:
        bChecked = m_nMode == MX_MODE_DISTANCE;
        break;
    case MX_ID_MEASURE_ANGLE:
        bChecked = m_nMode == MX_MODE_ANGLE;
        break;
    default:
        return false;
    }
    bEnabled = m_pDoc != nullptr;
    return true;
}

void CKartoviaView::SetAreaKind(std::intptr_t nKind)
{
    // Null unless an area tool is in the slot; then, as for a kind other than 0 or 1, the mode
    // stays unchanged.
    auto* area = dynamic_cast<CMXAreaTool*>(Tool(MXToolSlot::Area));
    if (!area || (nKind != 0 && nKind != 1))
        return;
    // A figure half drawn in the other kind is dropped.
    m_nMode = nKind == 1 ? MX_MODE_AREA_POLYGON : MX_MODE_AREA_RECTANGLE;
    area->Begin(&m_draw, m_nMode);
    Invalidate();
}
