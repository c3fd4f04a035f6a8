#include "DialogBar/MXUtilityWindows.h"

#include "Platform/UserMessages.h"
#include "Utility/ui/MXCommandDlgBar.h"
#include "Utility/ui/MXMeasureDlgs.h"
#include "app/ChildFrame.h"
#include "app/MXFrameLayout.h"
#include "app/MXPanePlaceholder.h"
#include "app/MainFrame.h"
#include "view/KartoviaView.h"
#include "view/MXViewHost.h"

namespace {

// The command window as the frame and the map views see it: the frame prints its
// messages into it and tells it the last point; the view passes it typed characters
// and the point of each click; its commands click in the frame's active map view.
class CMXCommandPane : public CMXCommandDlgBar,
                       public IMXCommandWindow,
                       public IMXCommandInput,
                       public IMXFrameClient,
                       private IMXCommandView
{
public:
    explicit CMXCommandPane(CMainFrame& frame) : m_frame(frame) { Edit()->SetView(this); }

    void PrintMessage(const std::string& text) override { CMXCommandDlgBar::PrintMessage(text); }
    void SetLastPoint(const CMXVertex& point) override { CMXCommandDlgBar::SetLastPoint(point); }
    bool IsInputEmpty() const override { return CMXCommandDlgBar::IsInputEmpty(); }
    void TypeChar(int nChar) override { OnChar(nChar); }
    void OnLastPoint(const CMXVertex& point) override { CMXCommandDlgBar::SetLastPoint(point); }
    // The window keeps text and a point, nothing of any data set.
    void OnDataSetLeaving(CMXVectorEngine*) override {}

private:
    CKartoviaView* ActiveView() const
    {
        CChildFrame* child = m_frame.ActiveChildFrame();
        return child ? qobject_cast<CKartoviaView*>(child->View()) : nullptr;
    }
    bool HasActiveView() override { return ActiveView() != nullptr; }
    CMXVertex ViewCentre() override
    {
        CKartoviaView* view = ActiveView();
        return view->ClientToWorld(QPoint(view->width() / 2, view->height() / 2));
    }
    void SendClick(const CMXVertex& point) override
    {
        if (CKartoviaView* view = ActiveView()) {
            view->Invalidate();
            CMXVertex click = point;
            view->HandleUserMessage(UWM_MX_TYPED_POINT, reinterpret_cast<std::uintptr_t>(&click), 0);
        }
    }
    void InvalidateView() override
    {
        if (CKartoviaView* view = ActiveView())
            view->Invalidate();
    }

    CMainFrame& m_frame;
};

} // namespace

void MXInstallUtilityWindows()
{
    CMainFrame::SetPaneFactory(MX_PANE_COMMAND,
                               [](CMainFrame& frame) -> QWidget* { return new CMXCommandPane(frame); });
    CMainFrame::RegisterModelessDialog(
        CMXAngleDlg::IDD, [](CMainFrame&, QWidget* pParent) -> QWidget* { return new CMXAngleDlg(pParent); });
    CMainFrame::RegisterModelessDialog(
        CMXDistanceDlg::IDD, [](CMainFrame&, QWidget* pParent) -> QWidget* { return new CMXDistanceDlg(pParent); });
    CMainFrame::RegisterModelessDialog(
        CMXAreaDlg::IDD, [](CMainFrame&, QWidget* pParent) -> QWidget* { return new CMXAreaDlg(pParent); });
}
