// The drawing channel in the map view: each command of an outside program is performed with
// the ordinary input tools, as if the operator had clicked.
#include "Control/MXDialogUtil.h"
#include "Platform/Prompt.h"
#include "Platform/UserMessages.h"
#include "Vector/Data/MXSymbol.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXTextCompare.h"
#include "Vector/Data/MXTextStyle.h"
#include "Vector/Edit/MXCreateEntity.h"
#include "Vector/Edit/MXInputOptions.h"
#include "Vector/Engine/MXMapFileSet.h"
#include "Vector/Engine/MXVectorEngine.h"
#include "app/KartoviaDoc.h"
#include "view/KartoviaView.h"
#include "view/MXMailslotChannel.h"

#include <QPoint>
#include <QTimer>

#include <cstdio>

namespace {

constexpr int MX_ID_INPUT_POINT = 30401;
constexpr int MX_ID_INPUT_POLYLINE = 30404;
constexpr int MX_ID_INPUT_POLYGON = 30407;
constexpr int MX_ID_INPUT_TEXT = 30412;
constexpr int MX_ID_INPUT_SYMBOL = 30413;
constexpr int MX_ID_EDIT_DELETE = 30111;
// How soon outside input that waits for a prompt or a tool call looks again, in ms.
constexpr int kHeldWorkRetryMs = 20;

// The symbol the channel names, with the symbol dialog's angle and scale when there is one.
class ChosenSymbol : public IMXSymbolInputOptions
{
public:
    ChosenSymbol(int nSymbol, IMXSymbolInputOptions* pDialog) : m_nSymbol(nSymbol), m_pDialog(pDialog) {}
    int GetSelectedSymbol() override { return m_nSymbol; }
    double GetAngle() override { return m_pDialog ? m_pDialog->GetAngle() : 0.0; }
    double GetScaleX() override { return m_pDialog ? m_pDialog->GetScaleX() : 1.0; }
    double GetScaleY() override { return m_pDialog ? m_pDialog->GetScaleY() : 1.0; }

private:
    int m_nSymbol;
    IMXSymbolInputOptions* m_pDialog;
};

// The height label's text in its style, with the text dialog's alignment when there is one.
class ChosenText : public IMXTextInputOptions
{
public:
    ChosenText(int nStyle, std::string text, IMXTextInputOptions* pDialog)
        : m_nStyle(nStyle), m_text(std::move(text)), m_pDialog(pDialog)
    {}
    int GetTextStyle() override { return m_nStyle; }
    std::string GetText() override { return m_text; }
    std::uint8_t GetAlignment() override { return m_pDialog ? m_pDialog->GetAlignment() : 0; }
    double GetAngle() override { return 0.0; }
    void ClearText() override {}

private:
    int m_nStyle;
    std::string m_text;
    IMXTextInputOptions* m_pDialog;
};

// The active layer of the data set, told to the frame so that the drawing attributes, the
// active-layer toolbar and the layer pane follow.
void MakeLayerActive(CMXVectorEngine& dataSet, CMXSystemLayer& layer)
{
    dataSet.m_nActiveLayerId = layer.m_nLayerId;
    if (auto* frame = dynamic_cast<IMXUserMessageTarget*>(MXMainWindow()))
        frame->HandleUserMessage(UWM_MX_SET_DRAW_ATTRIBUTE, 15, reinterpret_cast<std::intptr_t>(&layer));
}

CMXTextStyle* SystemTextStyle(CMXVectorEngine& dataSet, double dSize)
{
    if (CMXTextStyle* style = dataSet.FindTextStyleByName("SYSTEM"))
        return style;
    auto* style = new CMXTextStyle;
    style->SetStyleName("SYSTEM");
    style->SetFontName("SYSTEM");
    style->m_dWidth = dSize;
    style->m_dHeight = dSize;
    dataSet.AddTextStyle(style);
    return style;
}

} // namespace

QString CKartoviaView::MailslotPath() const
{
    return m_pMailslot ? m_pMailslot->Path() : QString();
}

bool CKartoviaView::OpenMailslot(const QString& path)
{
    m_pMailslot =
        std::make_unique<CMXMailslotServer>([this](const MXMailslotCommand& command) { OnMailslotCommand(command); });
    if (m_pMailslot->Listen(path.isEmpty() ? CMXMailslotServer::DefaultPath() : path))
        return true;
    m_pMailslot.reset();
    return false;
}

void CKartoviaView::OnMailslotCommand(const MXMailslotCommand& command)
{
    if (!HoldOutsideInput([this, command] { PerformMailslotCommand(command); }))
        PerformMailslotCommand(command);
}

void CKartoviaView::PerformMailslotCommand(const MXMailslotCommand& command)
{
    m_nMailslotCode = command.nCode;
    CMXVectorEngine* active = m_pDoc ? m_pDoc->GetActiveVectorEngine() : nullptr;
    const CMXVertex& v = command.vertex;
    switch (command.nCode) {
    case 26:
        OnCommand(MX_ID_INPUT_POINT);
        break;
    case 27:
        OnCommand(MX_ID_INPUT_POINT);
        DispatchClick(v, false, true);
        m_bMailslotFigureDone = 1;
        break;
    case 28:
        OnCommand(MX_ID_INPUT_POLYLINE);
        break;
    case 29:
        if (m_bMailslotFigureDone) {
            OnCommand(MX_ID_INPUT_POLYLINE);
            m_bMailslotFigureDone = 0;
        }
        DispatchClick(v, false, true);
        break;
    case 45: {
        if (m_bMailslotFigureDone) {
            OnCommand(MX_ID_INPUT_POLYGON);
            m_vtPolygonFirst = v;
            m_bMailslotFigureDone = 0;
        }
        // The input tool closes a polygon by itself on a click at its first vertex: the
        // next vertex then starts a new figure.
        const int nBefore = active ? active->GetEntityCount() : 0;
        DispatchClick(v, false, true);
        if (active && active->GetEntityCount() > nBefore)
            m_bMailslotFigureDone = 1;
        break;
    }
    case 30:
    case 47:
        OnRButtonDown({}, QPoint(0, 0), Qt::RightButton);
        Invalidate();
        m_bMailslotFigureDone = 1;
        break;
    case 46:
        DispatchClick(m_vtPolygonFirst, false, true);
        Invalidate();
        m_bMailslotFigureDone = 1;
        break;
    case 31:
        EndCurrentTool();
        OnCommand(MX_ID_EDIT_DELETE);
        m_bMailslotFigureDone = 1;
        break;
    case 58: {
        if (!active)
            break;
        CMXSystemLayer* layer = active->FindSystemLayerByName(command.text.c_str());
        if (!layer) {
            MXMessageBox("[" + command.text + "] 시스템 레이어가 존재하지 않습니다");
            break;
        }
        MakeLayerActive(*active, *layer);
        break;
    }
    case 59:
        if (!active)
            break;
        active->m_mxPriorityList.m_mxViewWindow = command.rect;
        MarkStale();
        Invalidate();
        break;
    case 60:
        PlaceLabelledSymbol(v, std::string(), true);
        break;
    case 61:
        PlaceLabelledSymbol(v, command.text, false);
        break;
    case 62:
        DispatchClick(v, false, true);
        m_bMailslotFigureDone = 1;
        break;
    case 74:
        OnCommand(MX_ID_EDIT_DELETE);
        break;
    default:
        break;
    }
}

bool CKartoviaView::OutsideInputWaits() const
{
    // A prompt's own event loop lets outside input in while the operator is being asked
    // something; a tool call under way (whose prompt or progress runs events) is in the
    // middle of its change.
    return IsMapHeld() || m_nToolCalls > 0 || MXPromptsOpen() > 0;
}

bool CKartoviaView::HoldOutsideInput(std::function<void()> work)
{
    // Work that came earlier and still waits goes first.
    if (!OutsideInputWaits() && m_heldWork.empty())
        return false;
    m_heldWork.push_back(std::move(work));
    ScheduleHeldWork();
    return true;
}

void CKartoviaView::ScheduleHeldWork()
{
    if (m_bHeldWorkScheduled)
        return;
    m_bHeldWorkScheduled = true;
    // A merge calls RunHeldWork when it ends; a prompt or a tool call is looked at again
    // shortly, until it is over.
    QTimer::singleShot(kHeldWorkRetryMs, this, [this] {
        m_bHeldWorkScheduled = false;
        if (m_heldWork.empty())
            return;
        if (OutsideInputWaits())
            ScheduleHeldWork();
        else
            RunHeldWork();
    });
}

void CKartoviaView::RunHeldWork()
{
    // Work that asks the operator something lets the retry in: the loop below goes on
    // once it has returned.
    if (m_bRunningHeldWork)
        return;
    m_bRunningHeldWork = true;
    while (!OutsideInputWaits() && !m_heldWork.empty()) {
        const std::function<void()> work = std::move(m_heldWork.front());
        m_heldWork.pop_front();
        work();
    }
    m_bRunningHeldWork = false;
    if (!m_heldWork.empty())
        ScheduleHeldWork();
}

void CKartoviaView::PlaceLabelledSymbol(const CMXVertex& point, const std::string& requested, bool bByActiveLayer)
{
    OnCommand(MX_ID_INPUT_SYMBOL);
    CMXVectorEngine* active = m_pDoc ? m_pDoc->GetActiveVectorEngine() : nullptr;
    auto* input = dynamic_cast<CMXCreateEntity*>(Tool(MXToolSlot::Creation));
    if (!active || !input)
        return;
    CMXSystemLayer* activeLayer = active->FindSystemLayerById(active->m_nActiveLayerId);
    const std::string activeName = activeLayer ? activeLayer->m_pszName : std::string();
    std::string key = bByActiveLayer ? activeName : requested;
    CMXSymbol* symbol = key.empty() ? nullptr : active->FindSymbolByName(key);
    if (!symbol && bByActiveLayer) {
        EndCurrentTool();
        return;
    }
    IMXSymbolInputOptions* dialog = input->m_pSymbolDlg;
    ChosenSymbol chosen(symbol ? symbol->m_nSymbolId : -1, dialog);
    if (symbol)
        input->m_pSymbolDlg = &chosen;
    DispatchClick(point, false, true);
    if (Tool(MXToolSlot::Creation) == input)
        input->m_pSymbolDlg = dialog;

    // Spot heights of these layers are labelled with their height.
    const bool bSpotHeight = MXSameTextIgnoringCase(activeName, "ca002");
    const bool bBenchMark = bByActiveLayer && MXSameTextIgnoringCase(activeName, "7217");
    if (!bSpotHeight && !bBenchMark)
        return;
    const char* labelName = bSpotHeight ? "CA0021" : "7132";
    const double dSize = bSpotHeight ? 2.0 : 5.0;
    CMXSystemLayer* labelLayer = active->FindSystemLayerByName(labelName);
    if (!labelLayer) {
        MXMessageBox(std::string("[") + labelName + "] 시스템 레이어가 존재하지 않습니다");
        return;
    }
    MakeLayerActive(*active, *labelLayer);
    CMXTextStyle* style = SystemTextStyle(*active, dSize);
    OnCommand(MX_ID_INPUT_TEXT);
    if (auto* text = dynamic_cast<CMXCreateEntity*>(Tool(MXToolSlot::Creation))) {
        char height[64];
        std::snprintf(height, sizeof height, "%.1f", point.z);
        IMXTextInputOptions* textDialog = text->m_pTextDlg;
        ChosenText label(style->m_nTextStyleId, height, textDialog);
        text->m_pTextDlg = &label;
        DispatchClick(CMXVertex(point.x + 1, point.y + 1, point.z), false, false);
        if (Tool(MXToolSlot::Creation) == text)
            text->m_pTextDlg = textDialog;
    }
    if (activeLayer)
        MakeLayerActive(*active, *activeLayer);
}
