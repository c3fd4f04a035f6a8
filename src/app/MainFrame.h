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
#include "Control/MXCommandTarget.h"
#include "Control/MXFrameClient.h"
#include "Control/MXModelessDialogs.h"
#include "Platform/FrameServices.h"
#include "Platform/UserMessages.h"
#include "Vector/Engine/MXDataSetObserver.h"
#include "app/MXRecentFileList.h"

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CChildFrame;
class CEstProgressCtrl;
class CKartoviaDoc;
class CMXImgEngine;
class CMXLegendTable;
class CMXMapFileSet;
class CMXShortcutManager;
class CMXSystemLayer;
class CMXUserLayerList;
class CMXVectorEngine;
class CMXVertex;
class CSDM;
class CXTPActiveLayerToolBar;
class QAction;
class QIcon;
class QDockWidget;
class QLabel;
class QMdiArea;
class QMenu;
class QToolBar;

// Bits of the panes' options (the default is MX_PANE_MENU_BUTTON).
enum MXPaneOption : int
{
    MX_PANE_NO_CLOSE_BUTTON = 1,
    MX_PANE_NO_HIDE_BUTTON = 2,
    MX_PANE_MENU_BUTTON = 16,
};

class CMainFrame : public QMainWindow,
                   public IMXFrameServices,
                   public IMXUserMessageTarget,
                   public IMXDialogFrame,
                   public IMXDataSetObserver
{
    Q_OBJECT
public:
    using PaneFactory = std::function<QWidget*(CMainFrame& frame)>;
    // pParent is the frame, the dialog's owner.
    using DialogFactory = std::function<QWidget*(CMainFrame& frame, QWidget* pParent)>;

    // The window of a pane, made when the pane is first shown (nullptr: the stand-in).
    static void SetPaneFactory(int nPaneId, PaneFactory factory);
    // A modeless tool dialog by its resource id (nullptr: none), for the window layer:
    // dialogs below it register through MXRegisterModelessDialog.
    static void RegisterModelessDialog(int nResourceId, DialogFactory factory);
    // Resource ids of the frame's modeless dialogs, in creation order.
    static std::vector<int> ModelessDialogIds();
    // The toolbar picture of a command: its SVG of the program's resources drawn at the
    // bar sizes; a null icon for a command without one.
    static QString CommandIconPath(int id);
    static QIcon CommandIcon(int id);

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
    // The program's raster image engine: the images shown under the maps.
    CMXImgEngine& ImgEngine() const override { return *m_pImgEngine; }
    // The active map window's view and document; null without a map window.
    QWidget* ActiveMapView() const override;
    IMXMapDocument* ActiveMapDocument() const override;
    QWidget* ModelessDialog(int nResourceId) const;
    // A dialog a command made takes the resource id's place (one made earlier is deleted).
    void AdoptModelessDialog(int nResourceId, QWidget* dialog);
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

    // ---- The document ----

    // The one open document; null when none.
    CKartoviaDoc* GetOpenDocument() const { return m_pDocument.get(); }
    // The active map window's document; null without a map window.
    CKartoviaDoc* GetActiveDocument() const;
    // Opens a map file as the one document, in the open mode set beforehand: the open
    // document is closed first (when the operator keeps it, nothing is opened), then
    // the new document gets its map window and reads the file. false when nothing opened.
    bool OpenDocumentFile(const std::string& path);
    // Closes the open document after its close question; pClosing is a map window that
    // is closing by itself. false when the operator kept the document.
    // While a merge writes into the open map (nothing may close it) also false.
    bool CloseAllDocuments(CChildFrame* pClosing = nullptr);
    // True, and the operator hears the merge's message, while a merge writes into the
    // open map: every command, the map's windows and their closing wait for it.
    bool RefuseWhileMerging();
    // Command 33077: the multi-format conversion, with the open map closed meanwhile.
    void OnMultiConvert();

    // The files of the File menus' recent entries (57616 to 57619), read at creation.
    const CMXRecentFileList& RecentFileList() const { return m_recentFileList; }
    // Puts the path on top of the recent files and the menus.
    void AddToRecentFileList(const std::string& path);

    // ---- Services to the document, the view and the other windows ----

    // Layer pane rebuilt; unless nMode is 1, the other layer lists refilled as well.
    void UpdateLayerControls(const CMXUserLayerList* pUserLayers, int nMode);
    // The layer lists of the active-layer toolbar and the tool dialogs (not the layer pane).
    void RefillLayerLists(CMXVectorEngine* pDataSet);
    void SetActiveLayer(CMXSystemLayer* pLayer);
    CMXSystemLayer* GetActiveLayer() const { return m_pActiveLayer; }
    void ClearDocumentControls();
    void UpdateSymbolDialogs(CMXVectorEngine* pDataSet);
    // Registers the document's map file set (null: none) with the panes and the title.
    void SetMapFileSet(CMXMapFileSet* pMapFileSet);
    CMXMapFileSet* GetMapFileSet() const { return m_pMapFileSet; }
    CMXVectorEngine* GetActiveVectorEngine() const;
    // The plain title, or the plain title with the active data set's attribute store.
    void UpdateTitle();
    // Each map window's caption: the file name of its document's active data set.
    void UpdateChildCaptions();
    // The data set's attribute store is open in the document shown.
    bool HasOpenStore(const CMXVectorEngine& dataSet) const;
    bool IsWhiteBackground() const;
    void SetWhiteBackground(bool bWhite);
    // Prints one of the fixed prompts 1 to 8 in the command window.
    void ShowCommandPrompt(int nPrompt);
    void OnDataSetActivated(CMXVectorEngine* pDataSet);
    // The one place that tells the windows of a data set that is about to be freed: the
    // document's map views (their tools and picks), the frame's own layer pointers and
    // every pane and modeless dialog, in that order.
    void OnDataSetLeaving(CMXVectorEngine& dataSet) override;
    // Entities leaving one by one are told to their observers directly.
    void OnObjectsLeaving() override {}
    void RequestIndexRedraw(bool bRebuild);
    // Sets a drawing attribute of the active data set (WM_USER+7); false when refused.
    bool SetDrawAttribute(int nKind, std::intptr_t value);
    // Takes a GPS logging program's log file, chosen by the operator, into the map.
    void ImportGpsLog();
    // The command-window line after the layer pane applied a changed value: the layer's
    // caption and the item's, both as plain text.
    void ReportLayerItemChanged(const std::string& layerCaption, const std::string& itemCaption);
    // Exchanges or negates coordinates of the active data set (operations 0 to 3).
    void TransformCoordinates(int nOperation);

    // ---- Close, autosave and the log file ----

    // The save questions over the open document's data sets: 1 go on, 0 cancel (also
    // when a save the operator asked for failed: the document then stays open).
    int QueryCloseDocument();
    // One tick of the one-second autosave timer.
    void OnTimer();
    void StartAutosaveTimer();
    int AutosaveTicks() const { return m_nTick; }
    // Appends a line to the log file.
    void WriteLog(const std::string& text);
    // The log file: "Log.txt" in the program's folder unless set.
    void SetLogFilePath(const std::string& path) { m_strLogPath = path; }
    std::string LogFilePath() const;
    // Destroys every modeless dialog; the first four keep their screen position.
    void DestroyModelessDialogs();

    // Map windows. The document side creates one per document; the count keeps the
    // menu and the active-layer toolbar in step.
    CChildFrame* CreateChildFrame(CKartoviaDoc* pDocument = nullptr);
    CChildFrame* ActiveChildFrame() const;
    // Every map window, in the order they were made.
    std::vector<CChildFrame*> ChildFrames() const;
    int ChildFrameCount() const { return m_nChildCount; }
    void OnChildFrameCreated();
    void OnChildFrameClosed();
    void EnableActiveLayerToolBar(bool bEnable);

    // Loads an elevation grid into the frame's elevation model (the legend table is
    // read first when it is empty) and redraws the map; false, after a message, when
    // the legend or the grid cannot be had.
    bool OpenElevationGrid(const std::string& path);
    // The elevation model shown under the map and its legend table; the frame keeps
    // both for its lifetime.
    CSDM& ElevationModel() { return *m_pElevationModel; }
    CMXLegendTable& ElevationLegend() { return *m_pElevationLegend; }
    // Reads the legend table while it is empty, from the settings' path or the program's
    // own table; false when it holds no class afterwards.
    bool LoadElevationLegend();

    // 1: the next document open creates a new map; anything else opens the file.
    int m_nOpenMode = 0;
    // Set when the operator cancelled a close question.
    bool m_bCloseRefused = false;
    // Set when the operator agreed to close the whole application.
    bool m_bClosingApplication = false;
    CMXSystemLayer* m_pActiveLayer = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void CreateStatusBar();
    void CreateMenus();
    // The action of a menu entry: the command's action, or one of its own when another
    // menu shows the command under another caption.
    QAction* MenuAction(int id, const char* text);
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
    // The layer pointers of a document that is gone: the frame's and the toolbar's.
    void ForgetDocumentLayers();
    void OnFileNew();
    void OnFileOpen();
    void OnNewWindow();
    void OnSettings();
    // A recent-file entry chosen: opens its file unless it is the open map.
    void OnOpenRecentFile(int id);
    // The recent-file entries of both File menus, or the grayed "Re&cent" while none.
    void UpdateRecentFileMenu();
    // The frame's panes and modeless dialogs that listen to the document.
    std::vector<IMXFrameClient*> Clients() const;
    IMXFrameClient* PaneClient(int nPaneId) const;
    // The first map view of the document, and the active one.
    QWidget* FirstView() const;
    QWidget* ActiveView() const;
    std::intptr_t ForwardToView(QWidget* view, int id, std::uintptr_t wParam, std::intptr_t lParam);

    std::unique_ptr<CXTPActiveLayerToolBar> m_pActiveLayerToolBar;
    std::unique_ptr<CMXImgEngine> m_pImgEngine;
    QMdiArea* m_pMdiArea = nullptr;
    CEstProgressCtrl* m_wndProgress = nullptr;
    std::map<int, QLabel*> m_mapStatusPane;
    std::map<int, QAction*> m_mapAction;
    // Further actions of commands that a second menu shows under a caption of its own.
    std::multimap<int, QAction*> m_twinActions;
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
    std::unique_ptr<CKartoviaDoc> m_pDocument;
    CMXMapFileSet* m_pMapFileSet = nullptr;
    int m_nTimerId = 0;
    int m_nTick = 0;
    std::string m_strLogPath;
    CMXRecentFileList m_recentFileList;
    std::unique_ptr<CSDM> m_pElevationModel;
    std::unique_ptr<CMXLegendTable> m_pElevationLegend;
};
