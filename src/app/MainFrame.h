#pragma once
// The program's main window: the menu bar (one menu without a map, another while a
// map is open), nine toolbars, the status bar with its progress pane, four docking
// panes (index window, layer pane, entity information, command and result window),
// the map windows (CChildFrame) in its centre and the modeless tool dialogs that live
// as long as the frame. It is the frame services of the data core (progress, status
// text, command window) and the receiver of the service messages of other windows.
//
// Later subsystems plug in without touching the frame: a pane's window comes from the
// factory registered with SetPaneFactory (a stand-in until then), each modeless tool
// dialog from the factory registered with RegisterModelessDialog, and the map view
// from CChildFrame::SetViewFactory. Commands go to the active map window's view first
// (when it is an IMXCommandTarget), then to the child frame, then to the frame.
#include "Platform/FrameServices.h"
#include "Platform/UserMessages.h"

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CChildFrame;
class CEstProgressCtrl;
class CMXShortcutManager;
class CMXSystemLayer;
class CXTPActiveLayerToolBar;
class QAction;
class QDockWidget;
class QLabel;
class QMdiArea;
class QMenu;
class QToolBar;

// A window that answers commands: the map view implements it.
class IMXCommandTarget
{
public:
    virtual ~IMXCommandTarget() = default;
    // true when the command was handled.
    virtual bool OnCommand(int id) = 0;
    // true when the target decides the command's state; it then sets both flags.
    virtual bool OnUpdateCommand(int id, bool& bEnabled, bool& bChecked) = 0;
};

// Bits of the panes' options (the default is MX_PANE_MENU_BUTTON).
enum MXPaneOption : int
{
    MX_PANE_NO_CLOSE_BUTTON = 1,
    MX_PANE_NO_HIDE_BUTTON = 2,
    MX_PANE_MENU_BUTTON = 16,
};

class CMainFrame : public QMainWindow, public IMXFrameServices, public IMXUserMessageTarget
{
    Q_OBJECT
public:
    using PaneFactory = std::function<QWidget*(CMainFrame& frame)>;
    // pParent is the frame, or nullptr for the dialogs that have no parent.
    using DialogFactory = std::function<QWidget*(CMainFrame& frame, QWidget* pParent)>;

    // The window of a pane, made when the pane is first shown (nullptr: the stand-in).
    static void SetPaneFactory(int nPaneId, PaneFactory factory);
    // A modeless tool dialog by its resource id (nullptr: none). Frames made afterwards
    // create it after their bars and panes, hidden, in the frame's fixed order.
    static void RegisterModelessDialog(int nResourceId, DialogFactory factory);
    // Resource ids of the frame's modeless dialogs, in creation order.
    static std::vector<int> ModelessDialogIds();

    // Qt style and palette of each skin file name; the frame looks skins up here.
    struct SkinStyle
    {
        std::string styleKey;
        unsigned int accent; // 0xRRGGBB of the highlight colour
    };
    static std::map<std::string, SkinStyle>& SkinStyles();

    explicit CMainFrame(QWidget* pParent = nullptr);
    ~CMainFrame() override;

    // Frame services.
    void SetProgressRange(int lower, int upper) override;
    void SetProgressPos(int position) override;
    void SetProgressStep(int step) override;
    void StepProgress() override;
    void SetStatusText(const std::string& text) override;
    // Kind 0 is printed after " :", kind 1 after "[Error] ", other kinds as they are.
    void AddCommandMessage(const std::string& text, int kind) override;

    // Service messages. Strings travel as a pointer to NUL-terminated UTF-8 text, which
    // is copied before the call returns.
    std::intptr_t HandleUserMessage(int id, std::uintptr_t wParam, std::intptr_t lParam) override;

    // Runs a command of a menu, a toolbar or a key.
    void OnCommand(int id);
    // Runs a command of the frame itself, past the map window; false when the frame has
    // no such command.
    bool OnFrameCommand(int id);
    // Brings the check marks and enabled states of the commands up to date.
    void UpdateCommandUI();
    // The one action of a command, shared by the menus and the toolbars.
    QAction* CommandAction(int id) const;
    // Keys of the accelerator store run the frame's commands.
    void AttachShortcutManager(CMXShortcutManager* pShortcuts);

    // The menu shown: MX_IDR_MAINFRAME (128) or MX_IDR_KARTOVIATYPE (314).
    int CurrentMenuId() const { return m_nMenuId; }
    QToolBar* ToolBar(int nBarId) const;
    QDockWidget* Pane(int nPaneId) const;
    // The pane's window; nullptr until the pane has been shown once.
    QWidget* PaneWindow(int nPaneId) const;
    // Makes the pane's window when it has none yet (the pane's first showing).
    QWidget* EnsurePaneWindow(int nPaneId);
    CEstProgressCtrl* ProgressCtrl() const { return m_wndProgress; }
    QLabel* StatusPane(int nId) const;
    CXTPActiveLayerToolBar& ActiveLayerToolBar() const { return *m_pActiveLayerToolBar; }
    QWidget* ModelessDialog(int nResourceId) const;
    void HideModelessDialogs();

    // Pane commands: toggling a pane shows a hidden pane and hides a shown one.
    void TogglePane(int nPaneId);
    bool IsPaneShown(int nPaneId) const;
    void TogglePaneOption(int nOption);
    int PaneOptions() const { return m_nPaneOptions; }
    void ToggleMaximizeButton();
    bool IsMaximizeButtonShown() const { return m_bShowMaximize; }

    // Applies the skin of the file name; a missing one is reported and "Vista.cjstyles"
    // is tried once in its place. false when no skin could be applied.
    bool LoadSkin(const std::string& fileName);
    int SkinIndex() const { return m_nSkinIndex; }

    // Bar layout, visibility and pane options, all under profile section "CommandBars".
    void SaveCommandBarState() const;
    bool LoadCommandBarState();

    // Map windows. The document side creates one per document; the count keeps the
    // menu and the active-layer toolbar in step.
    CChildFrame* CreateChildFrame();
    CChildFrame* ActiveChildFrame() const;
    int ChildFrameCount() const { return m_nChildCount; }
    void OnChildFrameCreated();
    void OnChildFrameClosed();
    void EnableActiveLayerToolBar(bool bEnable);

    // Loading an elevation grid into the frame's elevation model; false while the
    // elevation model is not part of the program.
    bool OpenElevationGrid(const std::string& path);

    // 1: the next document open creates a new map; anything else opens the file.
    int m_nOpenMode = 0;
    // Set when the operator cancelled a close question.
    bool m_bCloseRefused = false;
    // Set when the operator agreed to close the whole application.
    bool m_bClosingApplication = false;
    CMXSystemLayer* m_pActiveLayer = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateStatusBar();
    void CreateMenus();
    QMenu* BuildMenu(const char* title, const struct MXMenuEntry* entries, std::size_t count);
    QAction* MakeAction(int id, const char* text);
    void ShowMenu(int nMenuId);
    void CreateToolBars();
    QWidget* CreateActiveLayerControl(int id, QToolBar* bar);
    void CreatePanes();
    void ApplyPaneOptions();
    void CreateModelessDialogs();
    bool HandleFrameCommand(int id);
    bool ApplySkin(const std::string& fileName);

    std::unique_ptr<CXTPActiveLayerToolBar> m_pActiveLayerToolBar;
    QMdiArea* m_pMdiArea = nullptr;
    CEstProgressCtrl* m_wndProgress = nullptr;
    std::map<int, QLabel*> m_mapStatusPane;
    std::map<int, QAction*> m_mapAction;
    std::map<int, std::vector<QMenu*>> m_mapMenus;
    std::map<int, QToolBar*> m_mapToolBar;
    std::map<int, QDockWidget*> m_mapPane;
    std::map<int, QPointer<QWidget>> m_mapDialog;
    int m_nMenuId = 0;
    int m_nPaneOptions = MX_PANE_MENU_BUTTON;
    bool m_bShowMaximize = true;
    int m_nSkinIndex = 1;
    int m_nChildCount = 0;
    std::string m_strTitle;
};
