// The view's line network: building the network of a user layer, the display that marks
// the lines at a clicked line's start and end over the map, and the network order tool
// that shows and reverses line directions.
#include "Platform/MXAppSettings.h"
#include "Platform/Prompt.h"
#include "Utility/MXNetworkInfo.h"
#include "Utility/MXNetworkViewTool.h"
#include "Utility/ui/MXNetworkDlgs.h"
#include "Vector/Data/MXEntityTypes.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Draw/ui/MXPainterDC.h"
#include "Vector/Edit/MXSelect.h"
#include "Vector/Edit/MXTool.h"
#include "Vector/Engine/MXVectorEngine.h"
#include "app/KartoviaDoc.h"
#include "view/KartoviaView.h"
#include "view/MXViewHost.h"

namespace {

// Builds the line network of a chosen user layer into m_networkInfo and lets two tools work on it.
// The create command fills the records and installs the display tool; the view command needs those
// records and installs the order tool. Both tools act on a left click only once the selection is
// complete, and take the clicked lines from its list. The display tool only holds the marks:
// DrawNetworkMarks fetches them from the tool slot at each drawing, so without that tool nothing
// is marked.
constexpr int MX_ID_CREATE_NETWORK = 33052;
constexpr int MX_ID_VIEW_NETWORK = 33053;

bool SelectionComplete(const CMXSelect& select)
{
    // Both end states count, so a click while picking is still under way changes neither the marks
    // nor the line order.
    return select.m_nSelectState == MX_SELECT_DONE || select.m_nSelectState == MX_SELECT_PICKED;
}

// The display as the view's tool of its network display mode.
class CNetworkDisplayTool : public CMXTool
{
public:
    short OnLButtonDown(const CMXVertex&, CMXSelect& select, std::uint8_t) override
    {
        if (!SelectionComplete(select))
            return MX_TOOL_DONE;
        m_display.Highlight(select.m_listSelected, select.m_nSelectState);
        return MX_TOOL_REDRAW;
    }
    short OnRButtonDown(const CMXVertex&, CMXSelect&, std::uint8_t) override
    {
        m_display.Reset();
        return MX_TOOL_DONE;
    }
    CMXNetworkDisplay m_display;
};

// The network order tool in the view's tool slot; its layer leaves the map with it.
class CNetworkOrderTool : public CMXTool
{
public:
    ~CNetworkOrderTool() override { m_order.RemoveLayer(); }
    short OnLButtonDown(const CMXVertex&, CMXSelect& select, std::uint8_t) override
    {
        if (!SelectionComplete(select))
            return MX_TOOL_DONE;
        m_order.OnClick(select.m_listSelected);
        return MX_TOOL_CHANGED;
    }
    short OnRButtonDown(const CMXVertex&, CMXSelect& select, std::uint8_t) override
    {
        // With a line still picked, the right click does not reach the order tool.
        if (select.m_nSelectState == MX_SELECT_PICKED)
            return MX_TOOL_DONE;
        return m_order.OnRightClick() ? MX_TOOL_CHANGED : MX_TOOL_DONE;
    }
    CMXNetworkViewTool m_order;
};

} // namespace

bool CKartoviaView::OnNetworkCommand(int id)
{
    if (id == MX_ID_CREATE_NETWORK) {
        EndCurrentTool();
        // Checked after the current tool has ended, so a refused or cancelled create still leaves
        // the view without that tool.
        if (!MXAppSettings().m_bFrameworkConnected) {
            MXMessageBox("기본지리정보(Framework) DBMS를 연결하여 주십시오.");
            return true;
        }
        CMXVectorEngine* active = m_pDoc ? m_pDoc->GetActiveVectorEngine() : nullptr;
        if (!active)
            return true;
        CMXCreateNetworkDlg dialog(this);
        dialog.SetUserLayerList(&active->m_mxUserLayerList);
        if (dialog.exec() != QDialog::Accepted)
            return true;
        // The earlier network is dropped only now: cancelling the dialog keeps its records for the
        // view command.
        m_networkInfo.Clear();
        m_networkInfo.m_pUserLayerList = &active->m_mxUserLayerList;
        m_networkInfo.Build(dialog.m_strChosen);
        // A layer that yields no records installs no tool, and the view command then reports that
        // there is no network.
        if (m_networkInfo.GetRecordCount() == 0)
            return true;
        auto tool = std::make_unique<CNetworkDisplayTool>();
        // The display gets pointers to the view's record and the document's selection, so both
        // must stay alive as long as it uses them.
        tool->m_display.Attach(active, &m_networkInfo, &m_pDoc->GetSelect());
        SetTool(MXToolSlot::NetworkDisplay, std::move(tool));
        m_nMode = MX_MODE_NETWORK_DISPLAY;
        CMXSelect& select = m_pDoc->GetSelect();
        select.SetAllFiles(true);
        select.SetShape(&m_draw, 1);
        select.Restart();
        UpdateCursor();
        return true;
    }
    if (id == MX_ID_VIEW_NETWORK) {
        // Tested before EndCurrentTool, unlike the create command's checks, so a refusal leaves
        // the running tool alone.
        if (m_networkInfo.GetRecordCount() == 0) {
            MXMessageBox("It dose not have Network Information.", "Warning!!");
            return true;
        }
        EndCurrentTool();
        CMXVectorEngine* active = m_pDoc ? m_pDoc->GetActiveVectorEngine() : nullptr;
        if (!active)
            return true;
        auto tool = std::make_unique<CNetworkOrderTool>();
        // On failure the tool is destroyed on return, and its destructor calls RemoveLayer even
        // though Init did not succeed.
        if (!tool->m_order.Init(active, &m_networkInfo, &m_pDoc->GetUndoManager()))
            return true;
        SetTool(MXToolSlot::NetworkView, std::move(tool));
        // The order tool brings a layer of its own, so the layer controls and the map picture are
        // brought up to date.
        Host().UpdateLayerControls(active);
        MarkStale();
        Invalidate();
        m_nMode = MX_MODE_NETWORK_VIEW;
        Host().ShowNetworkOrder();
        CMXSelect& select = m_pDoc->GetSelect();
        select.SetAllFiles(false);
        // Picking is not a complete state, so left clicks do nothing in the order tool until the
        // selection has moved on.
        select.m_nSelectState = MX_SELECT_PICKING;
        UpdateCursor();
        return true;
    }
    return false;
}

bool CKartoviaView::OnUpdateNetworkCommand(int id, bool& bEnabled, bool& bChecked)
{
    if (id != MX_ID_CREATE_NETWORK && id != MX_ID_VIEW_NETWORK)
        return false;
    // The view command is enabled even without a network; the missing records are reported when it
    // is chosen.
    bEnabled = m_pDoc && m_pDoc->GetActiveVectorEngine();
    bChecked = (id == MX_ID_CREATE_NETWORK && m_nMode == MX_MODE_NETWORK_DISPLAY) ||
               (id == MX_ID_VIEW_NETWORK && m_nMode == MX_MODE_NETWORK_VIEW);
    return true;
}

const CMXNetworkDisplay* CKartoviaView::NetworkDisplay() const
{
    const auto* tool = dynamic_cast<const CNetworkDisplayTool*>(Tool(MXToolSlot::NetworkDisplay));
    return tool ? &tool->m_display : nullptr;
}

void CKartoviaView::DrawNetworkMarks(CMXPainterDC& dc)
{
    const CMXNetworkDisplay* display = NetworkDisplay();
    CMXVectorEngine* active = m_pDoc ? m_pDoc->GetActiveVectorEngine() : nullptr;
    if (!display || !active)
        return;
    const CMXPen previous = dc.GetPen();
    for (const CMXNetworkDisplay::Mark& mark : display->GetMarks()) {
        // Marks hold entity ids, looked up afresh at each drawing, so a line deleted since the
        // click is skipped. The type test is what makes the cast to CMXLine below valid.
        const CMXEntity* entity = active->FindEntityById(mark.nId);
        if (!entity || entity->GetType() != MX_ENTITY_LINE)
            continue;
        dc.SetPen(CMXPen{MX_PS_SOLID, 3, mark.crColor, false});
        // The pen is set on dc but the line goes through m_draw, so m_draw must be drawing into
        // this same dc for the mark's colour to show.
        m_draw.DrawPolyline(static_cast<const CMXLine*>(entity)->m_mxVertices, false);
    }
    dc.SetPen(previous);
}
