#pragma once
// The map view: shows the open document's data sets, zooms and pans them, and turns the
// operator's mouse and keys into calls on the running tool.
//
// Drawing goes through three pictures. The back surface holds the rendered map and its
// dirty flag decides whether the map is rendered again; the front surface is a copy of
// it with the selection highlight; the client picture is the front surface plus the
// overlays (tool feedback, pick shape, snap mark) and is what the window shows. Rubber
// bands are drawn in XOR straight onto the client picture while the mouse moves, so a
// repaint that only recomposes the pictures never renders the map.
//
// Which part of the map is shown is not the view's: every data set keeps its own view
// window (beside its layer priority list); zooming and panning change them all together
// and record the previous windows in the view history.
#include "Platform/UserMessages.h"
#include "Utility/MXNetworkInfo.h"
#include "Utility/MXPrintLayout.h"
#include "Vector/Data/MXMBR.h"
#include "Vector/Draw/MXDraw.h"
#include "Vector/Draw/MXViewCodes.h"
#include "Vector/Draw/ui/MXDibSurface.h"
#include "Vector/Engine/MXViewHistory.h"
#include "app/KartoviaDoc.h"
#include "app/MainFrame.h"
#include "view/MXDEMRenderer.h"

#include <QCursor>
#include <QImage>
#include <QWidget>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CKartoviaDoc;
class CMXAttributeAutoOutputDlg;
class CMXDBEngine;
class CMXEntity;
class CMXGpsReceiverDlg;
class CMXLinkedEntities;
class CMXMergeProgress;
class IMXHeldEntities;
class CMXImageDrawer;
class CMXMailslotServer;
struct MXMailslotCommand;
class CMXPainterDC;
class CMXSystemLayer;
class CMXTool;
class CMXUndoManager;
class CMXUndoRecord;
class CMXVectorEngine;
struct MXDataSetEntry;
class QPaintDevice;
class QPainter;
class QPrinter;
class IMXEntityInfoPane;
class IMXViewHost;

// The view's tool slots: one per tool family; an empty slot means the tool does not run.
enum class MXToolSlot : int
{
    Creation,
    CutFill,
    Edit,
    Modify,
    Vertex,
    ChangeEntity,
    ChangeText,
    ChangeHeight,
    ContourInterpolation,
    MakePolygon,
    HolePolygon,
    Angle,
    Distance,
    Area,
    LineClosing,
    Vectorizer,
    FeatureInfo,
    NetworkView,
    NetworkDisplay,
    AttributeInput,
    AttributeCopy,
    Classification,
    Simplification,
    Smoothing,
    Reduce,
    Separate,
    SingleLength,
    MultiLength,
    AreaRefine,
    ContourMerge,
    SymbolMerge,
    Aggregation,
    AcreEdit,
    Count,
};

class CKartoviaView : public QWidget,
                      public IMXUserMessageTarget,
                      public IMXCommandTarget,
                      public IMXDocumentView,
                      public IMXUndoWatcher
{
    Q_OBJECT
public:
    // The document and the host are borrowed; a null host gives the view one that does
    // nothing.
    explicit CKartoviaView(CKartoviaDoc* pDoc, IMXViewHost* pHost = nullptr, QWidget* pParent = nullptr);
    ~CKartoviaView() override;

    CKartoviaDoc* GetDocument() const { return m_pDoc; }
    void SetDocument(CKartoviaDoc* pDoc);
    void SetHost(IMXViewHost* pHost);
    // The view keeps the host and uses it.
    void AdoptHost(std::unique_ptr<IMXViewHost> host);

    // Ends any tool, sets the selection to point picking in the active data set and
    // renders the map again. A further window of a map already open only renders it: the
    // picks and tools under way in the other windows go on.
    void OnInitialUpdate();
    // A map was opened into the document: the old view history no longer applies.
    void OnDocumentOpened(CKartoviaDoc& document) override;
    // The document goes before the view: the view lets go of it (LetGoOfDocument).
    void OnDocumentGone(CKartoviaDoc& document) override;

    // ---- Painting ----
    // Renders the map when the back surface is dirty, then composes the front surface
    // and the client picture.
    void OnDraw();
    // The window widened in one direction to the aspect ratio of the client rectangle
    // or of the given one; its centre stays.
    CMXMBR FitToClient(const CMXMBR& window) const;
    static CMXMBR FitToRect(const CMXMBR& window, const QRect& rect);
    // The map must be rendered again: the data changed.
    void MarkStale();
    // The map must be rendered again where the entities of the undo records noted since
    // the last render are or were; the whole of it when one of them could not tell.
    void MarkEntitiesChanged();
    // The entities the record takes out of their layers and puts in (a step forward: as
    // recorded or redone; back: undone) are noted for the next render and the layers' grids.
    // False when the record changes nothing the map shows.
    bool NoteEntitiesMoved(const CMXUndoRecord& record, bool bForward);
    // Every window of the map follows the edit history, wherever the edit was made: what
    // came and went is drawn again, and its grids let go of what left the layers.
    void OnRecordAdded(const CMXUndoRecord& record) override;
    void OnRecordStepped(const CMXUndoRecord& record, bool bForward, bool bExact) override;
    // Recompose and show (the window's repaint with erasing).
    void Invalidate();
    const QImage& ClientImage() const { return m_imgClient; }
    // How often the map was rendered (completely or in strips after a pan) and how often
    // the pictures were composed; for the tests and the benchmark.
    int RenderCount() const { return m_nRenderCount; }
    int ComposeCount() const { return m_nComposeCount; }
    int InvalidateCount() const { return m_nInvalidateCount; }
    // Renders that shifted the picture and drew only the strips that came into sight.
    int ShiftedRenderCount() const { return m_nShiftedRenderCount; }
    // Renders that drew again only the parts of the picture an edit, undo or redo reached.
    int PartialRenderCount() const { return m_nPartialRenderCount; }

    // ---- Zoom, pan and view history ----
    void ZoomAt(const CMXVertex& point);
    void ResetZoomGesture() { m_bZoomFirstPoint = 0; }
    void ZoomAll();
    // The window becomes the rectangle, the view history keeping the one before.
    void ZoomToWindow(const CMXMBR& window);
    void PreviousView();
    // The map point under a client point with the windows as they are now.
    CMXVertex ClientToWorld(QPoint point);

    // ---- Mouse and keys (the window's events call these; tests may too) ----
    void OnLButtonDown(Qt::KeyboardModifiers modifiers, QPoint point, Qt::MouseButtons buttons);
    void OnRButtonDown(Qt::KeyboardModifiers modifiers, QPoint point, Qt::MouseButtons buttons);
    void OnMouseMove(QPoint point);
    void OnLButtonUp(QPoint point);
    void OnLButtonDblClk(Qt::KeyboardModifiers modifiers, QPoint point);
    void OnMButtonDown(QPoint point);
    void OnMButtonUp(QPoint point);
    void OnMouseWheel(int nDelta);
    void OnChar(int nChar);
    // The left-click action at a map point: snapping, zoom, picking, then the tool.
    void DispatchClick(const CMXVertex& point, bool bCtrl, bool bTyped);
    // The cursor resource of the current mode (0: the standard arrow).
    int CursorResource() const;

    // ---- Tools ----
    CMXTool* Tool(MXToolSlot slot) const { return m_tools[std::size_t(slot)].get(); }
    void SetTool(MXToolSlot slot, std::unique_ptr<CMXTool> tool);
    // The slot of the tool that receives the mode's events; MXToolSlot::Count for none.
    static MXToolSlot SlotOfMode(short nMode);
    // Ends whatever tool runs: its object is deleted, its dialogs closed, mode 255.
    void EndCurrentTool();
    // While the framework database is connected: asks, and sends the edit history to it.
    void SendEditsToFramework();
    // The Feature Information dialog's Update, while the feature-information tool is on.
    void OnFeatureInfoUpdate();

    // The layer configuration dialog for the document's data sets; the layer controls
    // and the map follow it afterwards.
    void OnLayerSetting();
    // Shapefile folder import (33031) and export (33032).
    void OnShapeImport();
    void OnShapeExport();
    // The framework database commands (connect, extract); false for any other id.
    bool OnFrameworkCommand(int id);
    // The generalisation tool commands (KartoviaViewGeneral.cpp); false for any other id.
    bool OnGeneralisationCommand(int id);
    bool OnUpdateGeneralisationCommand(int id, bool& bEnabled, bool& bChecked);
    // The cut/fill tool's commands (hatch strip, slopes) and the contour interpolation
    // (KartoviaViewCutFill.cpp); false for any other id.
    bool OnCutFillContourCommand(int id);
    bool OnUpdateCutFillContourCommand(int id, bool& bEnabled, bool& bChecked);
    // The cut/fill dialog chose fill (0) or cut (1): the running cut/fill tool switches.
    std::intptr_t OnStartCutFill(std::intptr_t nKind);
    // The attribute tools: input, search, copy and UFID creation (KartoviaViewAttributes.cpp);
    // false for any other id.
    bool OnAttributeToolCommand(int id);
    bool OnUpdateAttributeToolCommand(int id, bool& bEnabled, bool& bChecked);
    std::intptr_t OnAttributeToolMessage(int id, std::uintptr_t wParam, std::intptr_t lParam);
    // The attribute auto output (mode 4259, its modeless dialog) and auto insertion.
    void OnAttributeAutoOutput();
    void OnAttributeAutoOutputClosed();
    void EndAttributeAutoOutput();
    void AutoOutputClick(const CMXVertex& point);
    void AutoOutputRightClick();
    void OnAttributeAutoInsert();
    CMXAttributeAutoOutputDlg* AttributeAutoOutputDialog() const { return m_pAutoOutputDlg; }
    // Raster line tracing and the map-sheet, label and export files
    // (KartoviaViewVectorize.cpp, KartoviaViewSheets.cpp); false for any other id.
    bool OnAddOnCommand(int id);
    bool OnUpdateAddOnCommand(int id, bool& bEnabled, bool& bChecked);
    std::intptr_t OnVectorizeMessage(int id);
    // Moves the tracing step bar to the lower left corner of the view.
    void PlaceStepBar();

    // ---- The drawing channel for outside programs (KartoviaViewMailslot.cpp) ----
    // Listens at the path (the per-user default when empty); false when it cannot.
    bool OpenMailslot(const QString& path = QString());
    QString MailslotPath() const;
    // Performs one command of the channel as the operator's clicks would. While another
    // thread writes into the map, or while a prompt or a tool call of the view is under way
    // (a message box of the running tool), the command waits, and runs after it in
    // arrival order.
    void OnMailslotCommand(const MXMailslotCommand& command);
    // While another thread writes into the map (a merge, started from any window of
    // it): nothing else may read or change it.
    bool IsMapHeld() const;
    // While the map is held the operator's click or key does nothing but say why: true.
    bool RefuseInputWhileHeld();
    // Work that arrived while the map was held, or while the operator was being asked, and
    // waits for it (channel commands, GPS positions).
    int HeldWorkCount() const { return static_cast<int>(m_heldWork.size()); }
    // Runs the work that waited, in arrival order, unless it must wait again.
    void RunHeldWork();
    std::uint16_t m_nMailslotCode = 0;
    CMXVertex m_vtPolygonFirst;
    std::uint8_t m_bMailslotFigureDone = 0;
    // The images, warping and table warping commands (KartoviaViewWarping.cpp); false for
    // any other id.
    bool OnWarpingCommand(int id);
    bool OnUpdateWarpingCommand(int id, bool& bEnabled, bool& bChecked);
    // Polygon making, the duplicate check, the polygon filter, short lines, the layer
    // composition and the crossing entities (KartoviaViewCleanup.cpp); false for any other id.
    bool OnCleanupCommand(int id);
    bool OnUpdateCleanupCommand(int id, bool& bEnabled, bool& bChecked);
    void OnMakePolygon();
    // The polygon-making dialog's "제작": the tool runs on the picked lines or the chosen layers.
    std::intptr_t OnRunMakePolygon();
    // Entities left the map since the tools last looked (an undo, a layer's deletion, a
    // dialog's run): the running tool and the selection drop what of theirs is gone,
    // before anything reads it.
    void RecheckHeldEntities();
    // The tool's own changes need no re-check.
    void NoteToolChanges();
    // A data set of the document is about to be freed: the tool started on it ends with
    // a line in the result window saying why; picks of its entities are dropped.
    void OnDataSetLeaving(CMXVectorEngine& dataSet) override;
    void OnCrossEntity(bool bMake);
    // The line network (KartoviaViewNetwork.cpp): building it, its display and the
    // network order tool; false for any other id.
    bool OnNetworkCommand(int id);
    bool OnUpdateNetworkCommand(int id, bool& bEnabled, bool& bChecked);
    // The display of the network display mode; null in other modes.
    const CMXNetworkDisplay* NetworkDisplay() const;
    // The network of the last build, kept until the next one.
    CMXNetworkInfo m_networkInfo;
    // The vertex, change and hole-polygon commands and their dialogs' messages
    // (KartoviaViewChange.cpp); false (0) for any other id.
    bool OnChangeToolCommand(int id);
    bool OnUpdateChangeToolCommand(int id, bool& bEnabled, bool& bChecked);
    std::intptr_t OnChangeToolMessage(int id, std::uintptr_t wParam, std::intptr_t lParam);

    // The colour popups of the active-layer toolbar and the layer colour
    // (KartoviaViewColors.cpp); false for any other id.
    bool OnColorCommand(int id);
    bool OnUpdateColorCommand(int id, bool& bEnabled, bool& bChecked);

    // ---- Printing (KartoviaViewPrint.cpp) ----
    // The print, direct print, preview and print setup commands; false for any other id.
    bool OnPrintCommand(int id);
    bool OnUpdatePrintCommand(int id, bool& bEnabled, bool& bChecked);
    // Lays the page out on the printer with the stored print settings and the window of
    // the active data set, as the preview and the direct print do.
    MXPrintLayoutRecord LayoutForPrinter(const QPrinter& printer);
    // Draws the one page of the job into the printer (or any device of its resolution);
    // false when the device cannot be painted on. The view's own pictures, windows and
    // renderer are not touched.
    bool OnPrint(QPaintDevice& device, const MXPrintLayoutRecord& layout);
    // The layout of the last print job and its scale denominator.
    MXPrintLayoutRecord m_printInfo;
    int m_nPrintScale = 0;

    // Frame commands and messages. A command that starts a tool has it say in the
    // result window what it expects next; what a command changed is told there too.
    bool OnCommand(int id) override;
    bool OnUpdateCommand(int id, bool& bEnabled, bool& bChecked) override;
    std::intptr_t HandleUserMessage(int id, std::uintptr_t wParam, std::intptr_t lParam) override;

    short m_nMode = MX_MODE_NONE;
    // The auto output's dialog while mode 4259 runs (a child of the view).
    CMXAttributeAutoOutputDlg* m_pAutoOutputDlg = nullptr;
    int m_nZoomMode = MX_ZOOM_NONE;
    short m_bZoomFirstPoint = 0;
    CMXVertex m_vtZoomFirst;
    CMXVertex m_vtClick;
    CMXVertex m_vtRubber;
    CMXVertex m_vtBoxFirst;
    int m_nBoxClicks = 0;
    QPoint m_ptLastDown{-1, -1};
    bool m_bMiddlePan = false;
    bool m_bCaptured = false;
    // The left button's press reached the view and its release has not yet: the window
    // system sends the second press of a double click before the double click itself.
    bool m_bLeftPressDispatched = false;
    CMXDibSurface m_dibBack;
    CMXDibSurface m_dibFront;
    CMXDibSurface m_dibSpare;
    CMXDraw m_draw;
    CMXViewHistory m_viewHistory;
    // Draws the frame's elevation model under the vectors.
    CMXDEMRenderer m_demRenderer;

protected:
    // A window closed while its map stays open: what was started in it ends with it.
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    class ClientDC;

    // The commands themselves (OnCommand adds what is said about them).
    bool DispatchCommand(int id);
    // The view's one command table: each group of commands with its update rule (none:
    // always enabled). Commands and their update rules are found through it alone.
    struct CommandGroup
    {
        bool (CKartoviaView::*pfnCommand)(int);
        bool (CKartoviaView::*pfnUpdate)(int, bool&, bool&);
    };
    static const std::vector<CommandGroup>& CommandGroups();
    // The view's own group: zooming, the input and edit tools, the database, layer, style
    // and symbol commands.
    bool OnViewCommand(int id);
    bool OnUpdateViewCommand(int id, bool& bEnabled, bool& bChecked);
    // Result-window texts (KartoviaViewPrompts.cpp): the name of a tool by its mode, the
    // frame's numbered prompts, the running tool's prompt, and the changes the undo
    // history recorded since the last report.
    static std::string ToolName(short nMode);
    void ShowPrompt(int nPrompt);
    void ShowToolPrompt();
    // A line of the command's own in the result window; the tool's prompt does not follow.
    void SayCommandLine(const std::string& text, bool bError = false);
    void WatchChanges();
    void StopWatchingChanges();
    // Stops pointing into the document while it is still whole: the history, the snap
    // and the selection forget the view, its tools (which hold objects of the map) go,
    // and the document no longer counts the view among its own.
    void LetGoOfDocument();
    // The selection's pick goes on in this window: its band and outline are drawn through
    // this view's renderer from now on, and the window that drew them before is painted
    // again without them. The document's selection.
    CMXSelect& SelectDrawnHere();
    // Paints again the other window of the map that draws the pick, if any (its band goes).
    void RepaintPickWindow();
    // This window no longer draws the document's pick (it closes or lets go of the map).
    void ReleasePick();
    // Adds the record's changes to those the next report tells.
    void CountChanges(const CMXUndoRecord& record);
    // Whether this window tells what an edit changed: the one whose command or tool made
    // it; for an edit made outside every window's command and tool, the active window of
    // the map (or its first), so that each edit is told once.
    bool ReportsChanges() const;
    bool IsMakingChanges() const { return m_nRunningCommand != 0 || m_nToolCalls > 0; }
    void ReportChanges();
    void ReportSelectionForGeneralisation();
    void ReportDroppedSelection(int nCount);
    // In the delete mode, with a selection made: what the next click and the right button
    // do. Nothing in other modes.
    void ReportPendingDelete();
    // The tools' and dialogs' holders of picked entities, the selection and the snap:
    // whether any of them holds something, and dropping what is no longer linked.
    std::vector<IMXHeldEntities*> PickHolders() const;
    bool HoldsPicks() const;
    void DropUnlinkedPicks(const CMXLinkedEntities& linked);
    void EndToolOfLeavingDataSet(const std::string& file);
    static bool IsGeneralisationMode(short nMode)
    {
        return nMode >= MX_MODE_CLASSIFICATION && nMode <= MX_MODE_ACRE_EDIT && nMode != MX_MODE_ENHANCEMENT;
    }
    // The name the change report gives the tool or command that is making a change.
    std::string ChangingToolName() const;
    // The running tool's name in the result window.
    std::string RunningToolName() const;
    struct PendingChange
    {
        std::string toolName;
        int nAdded = 0;
        int nChanged = 0;
        int nDeleted = 0;
        // Error circles a check put on the map: marks, not the tool's own entities.
        int nMarks = 0;
    };
    // In the order the tools first changed something.
    std::vector<PendingChange> m_pendingChanges;
    // The command being dispatched (0 outside one).
    int m_nRunningCommand = 0;
    bool m_bReportQueued = false;
    CMXUndoManager* m_pWatchedUndo = nullptr;
    int m_nPromptCount = 0;
    int m_nToolEndCount = 0;
    // The selection shape the operator had chosen before a command took its own; given
    // back when that command's tool ends.
    std::optional<int> m_nShapeToGiveBack;

    IMXViewHost& Host() const { return *m_pHost; }
    // The renderer's window and viewport from the active data set's window, fitted.
    bool SyncTransform();
    // The map file set's whole extent with a fiftieth of room on each side.
    CMXMBR WholeMapWindow();
    // The active data set's window fitted to the client, kept at least 0.001 wide and high.
    CMXMBR FittedActiveWindow() const;
    std::vector<CMXVectorEngine*> DataSets() const;
    CMXViewStep CurrentStep() const;
    void PushHistory();
    // After a zoom or pan: render again, redraw the index bar, tell the tool.
    void WindowChanged();
    void SetToolRepainted();
    void PanTo(QPoint point);
    void SnapGesture(QPoint point);
    // A point pick at the map point; false when it ended in a multi-pick (state 3).
    bool PointPick(const CMXVertex& point, bool bCtrl);
    void ToolClick(const CMXVertex& point, bool bTyped);
    void ToolRightClick(const CMXVertex& point);
    // bRecorded: the tool's changes all went through undo records (noted as they came).
    void ApplyActions(int nActions, bool bRecorded = false);
    void EndToolOfMode(short nMode);
    void OnSelectCommand();
    // The Tools menu's selection shape, fence and snap mode commands
    // (KartoviaViewSelectModes.cpp); false for any other id.
    bool OnSelectModeCommand(int id);
    bool OnUpdateSelectModeCommand(int id, bool& bEnabled, bool& bChecked);
    // Makes the tool the one of the mode and starts picking with the shape.
    void StartGeneralisationTool(short nMode, int nShape, std::unique_ptr<CMXTool> tool);
    // Picks with the command's own shape until its tool ends; the operator's shape then
    // comes back.
    void TakeSelectShape(int nShape);
    // Classification, filtering, the refinements and the text merge (KartoviaViewRefine).
    bool OnRefinementCommand(int id);
    void StartClassification();
    void RunFiltering();
    void RunTextMerge();
    void RunRefineRoadRiver();
    // Auto Refine and Enhancement restyle the active data set at once (KartoviaViewRestyle).
    bool OnRestyleCommand(int id);
    // The input commands: the entity input tool in the command's mode, with its dialog.
    void OnInputCommand(int id);
    // The circle dialog chose the other kind (0 by centre, 1 by three points).
    void SetCircleKind(std::intptr_t nKind);
    // The edit commands (KartoviaViewEdit.cpp): the entity edit tool in the command's
    // mode with its option dialog; the rotate dialog's kind switches the rotate mode.
    static short EditModeOfCommand(int id);
    void OnEditCommand(int id);
    // Extend, trim, break and explode: the modify tool in the mode, picking by point.
    void OnModifyCommand(short nMode);
    void SetRotateKind(std::intptr_t nKind);
    // The join command: the join dialog takes the picks of the active data set.
    void OnJoinCommand();
    // Entity information: picks show the entity in the entity-information pane.
    void OnEntityInfoCommand();
    void EntityInfoClick();
    void EntityInfoRightClick();
    // Shows the entity in the pane with its data set's attribute engine.
    void ShowEntityInfo(IMXEntityInfoPane& pane, CMXEntity* pEntity);
    void OnDatabaseConnect();
    void OnDatabaseDisconnect();
    // Writes an exchange copy of the active data set in the format the operator picks.
    void OnFileExport();
    // The file and edit commands of KartoviaViewFiles.cpp: references, import, undo and
    // redo. False for any other id.
    bool OnFileCommand(int id);
    bool OnUpdateFileCommand(int id, bool& bEnabled, bool& bChecked);
    void OnReference();
    void OnFileImport();
    // What became of one file of the Import command.
    enum class ImportResult
    {
        Imported,
        ImportedInPart, // a file read only in part, merged as the operator chose
        Failed,         // the reason has been shown; the next file is taken
        Cancelled,      // by the operator: nothing changed; the next file is taken
        Stop,           // the operator declined: no further file is taken
        EndAtOnce,      // the command ends without updating the layer controls
    };
    // Imports one file into the active data set by its extension.
    ImportResult ImportOneFile(const std::string& path);
    // Runs a merge into the active data set (`merge`, on a worker thread) while the
    // view's progress window shows its phase and percentage and offers Cancel, and the
    // whole map is held. A failure has its reason shown; a cancelled merge changes
    // nothing; a Cancel that comes once the merge has kept what it read is told so. A
    // file read only in part is merged only when the operator says so.
    ImportResult MergeWithProgress(const std::string& path, const std::function<int(CMXMergeProgress&)>& merge);
    // Failed: the reason has been shown; EndAtOnce: the operator declined to go on
    // without a database.
    ImportResult ImportZrb(const std::string& path);
    // A TIF file of the Import command: added to the frame's raster images. False when
    // it was not added (the reason shown or said).
    bool ImportImage(const std::string& path);
    void OnEditUndo(bool bRedo);
    // The schema, table-field and attribute update commands (KartoviaViewSchema.cpp).
    void OnSchemaFile();
    void OnSchemaView();
    // The schema dialog over the stores of the document's data sets.
    void OnSchemaManage();
    // Ends the tool and lists every data set for a dialog over the stores; false, after
    // the warning, while no store is connected.
    bool TakeStoreEntries(std::vector<MXDataSetEntry>& entries);
    void OnTableField();
    void OnAttributeUpdate();
    CMXDBEngine* ActiveDBEngine() const;
    // The attribute tools (KartoviaViewAttributes.cpp).
    void StartAttributeInput();
    void OnAttributeSearch();
    void OnAttributeCopy();
    void OnUfidCreate();
    // Symbols, text styles and user line types.
    void OnSymbolSetting();
    void OnTextStyle();
    void OnUserLineStyle();
    // Elevation: the 3D view tool, the model built from the data set, and the model
    // drawn into the picture's rectangle.
    void On3DView();
    void View3DClick(const CMXVertex& point);
    void OnMakeDEM();
    // The 3D Viewer over the active layer and the map's window.
    void OnViewer3D();
    CMXSystemLayer* ActiveLayer() const;
    void DrawElevation(QImage& image, const QRect& area);
    std::intptr_t OnStartSymbolPick();
    void SymbolPickClick(const CMXVertex& point);
    void ShowCoordinates(const CMXVertex& point);
    void UpdateCursor();

    // Rendering: the whole map, or the picture shifted and only the uncovered strips.
    void RenderMap(CMXPainterDC& dc, const CMXMBR& fitted);
    // Moves the back picture by the pixels the window moved, when it only moved by whole
    // pixels; the strips that came into sight are returned. False: render everything.
    bool RenderShifted(const CMXMBR& fitted, std::vector<QRect>& strips);
    void RenderStrip(CMXPainterDC& dc, const QRect& strip);
    // Only the parts of the picture the noted changes reach, on the picture of the same window.
    void RenderChanged(CMXPainterDC& dc, const CMXMBR& fitted);
    // The host's raster images under the map, inside the area of the back picture.
    void DrawImages(const QRect& area);
    void DrawOverlays(CMXPainterDC& dc);
    // The lines the network display marks, in their colours over the map.
    void DrawNetworkMarks(CMXPainterDC& dc);
    void HighlightEntity(CMXEntity* pEntity);
    void DrawRubberRect(const CMXVertex& a, const CMXVertex& b);
    // Raster line tracing (KartoviaViewVectorize.cpp).
    void OnVectorize();
    void VectorizeClick(const CMXVertex& point);
    // The trace the vectorizer filed becomes a line of the active data set, one undo step.
    void AddTracedLine();
    void DrawVectorizeFeedback(CMXPainterDC& dc);
    // Printing (KartoviaViewPrint.cpp).
    void OnFilePrint();
    void OnFilePrintDirect();
    void OnFilePrintPreview();
    // The part of the map a print starts from: the active data set's window.
    CMXMBR PrintWindow();
    // The elevation layer and the raster images of the page, under the map.
    void DrawPrintRaster(QPainter& painter, const QRect& sheet, const QRect& map, const CMXMBR& sheetWindow,
                         double dDpiX, double dDpiY);
    // Moves the windows of every data set so that the point is in the middle of the view;
    // the view history is not touched.
    void CentreMapOn(const CMXVertex& point);
    // The map-sheet, label and export file commands (KartoviaViewSheets.cpp).
    bool OnSheetCommand(int id);
    // The map transformation commands and the GPS receiver (KartoviaViewTransform.cpp);
    // false for any other id.
    bool OnTransformCommand(int id);
    void OnTransformMap();
    void OnReceiveGps();
    // A position the GPS dialog stores: a point (and the id as a text) in the GPS data set;
    // it waits as a channel command does.
    void StoreGpsPosition(int nId, double x, double y);
    void AddGpsPosition(int nId, double x, double y);
    // Outside input (the channel, the GPS receiver) waits while the map is held, a prompt
    // is open or a tool call is under way.
    bool OutsideInputWaits() const;
    // Queues the work when outside input must wait (or earlier work still waits): true.
    bool HoldOutsideInput(std::function<void()> work);
    // Looks again shortly whether the waiting work may run.
    void ScheduleHeldWork();
    void PerformMailslotCommand(const MXMailslotCommand& command);
    // The Q/A result navigator (KartoviaViewQA.cpp); false for any other id.
    bool OnQACommand(int id);
    // The navigator's requests: the view to an entity (or only a repaint), an entity
    // deleted with undo.
    std::intptr_t OnQAMessage(int id, std::uintptr_t wParam, std::intptr_t lParam);
    // The measuring commands (KartoviaViewMeasure.cpp); false for any other id.
    bool OnMeasureCommand(int id);
    bool OnUpdateMeasureCommand(int id, bool& bEnabled, bool& bChecked);
    // Shows a modeless result dialog beside the view's centre, where the operator's
    // target lies (a measured point, the error the navigator zoomed to), never over it.
    void ShowBesideTarget(QWidget* dialog);
    QWidget* ShowMeasureDialog(int nResourceId);
    // The area dialog chose the rectangle (0) or the polygon (1): the area tool starts over.
    void SetAreaKind(std::intptr_t nKind);
    // The intersection check, the over- and undershoot and closure checks and line closing
    // (KartoviaViewChecks.cpp); false for any other id.
    bool OnCheckToolCommand(int id);
    bool OnUpdateCheckToolCommand(int id, bool& bEnabled, bool& bChecked);
    void OnIntersectionCheck();
    void OnLineClosing();
    // The line-closing dialog's "실행": the tool closes the picked lines or those of the
    // chosen layers.
    std::intptr_t OnRunLineClosing();
    // The symbol named like the text with its height label (the channel's codes 60 and 61).
    void PlaceLabelledSymbol(const CMXVertex& point, const std::string& name, bool bByActiveLayer);

    CKartoviaDoc* m_pDoc = nullptr;
    IMXViewHost* m_pHost = nullptr;
    std::unique_ptr<IMXViewHost> m_pDefaultHost;
    std::unique_ptr<IMXViewHost> m_pOwnedHost;
    std::array<std::unique_ptr<CMXTool>, std::size_t(MXToolSlot::Count)> m_tools;
    // The count of objects leaving the map when the tools last looked.
    unsigned m_nLeavingSeen = 0;
    // The active data set when the running tool was started (compared only): the tool
    // works on it, and ends when it leaves the map.
    const CMXVectorEngine* m_pToolDataSet = nullptr;
    // The menu text of the command that started it, as a name.
    std::string m_strToolCommand;
    // Tool calls and dialog runs under way (a prompt inside one lets the view paint).
    int m_nToolCalls = 0;
    QImage m_imgClient;
    bool m_bComposeNeeded = true;
    // While another thread changes the map (IsMapHeld), paints show the last picture and
    // draw nothing anew, commands and the operator's input are refused and outside input
    // waits in m_heldWork.
    std::deque<std::function<void()>> m_heldWork;
    bool m_bHeldWorkScheduled = false;
    bool m_bRunningHeldWork = false;
    // Set by every change but the window's: the next render draws the whole map.
    bool m_bFullRenderNeeded = true;
    // The window the back surface was last rendered with.
    CMXMBR m_mbrRendered;
    // World rectangles of the entities that came or went since the last render, and
    // whether a change could not say where it lies (the next render is then whole).
    std::vector<CMXDraw::DrawnArea> m_damage;
    bool m_bDamageUnknown = false;
    // Undo records noted so far: a tool call that adds none changed nothing through them.
    int m_nRecordsNoted = 0;
    int m_nPartialRenderCount = 0;
    int m_nRenderCount = 0;
    int m_nComposeCount = 0;
    int m_nInvalidateCount = 0;
    int m_nShiftedRenderCount = 0;
    QCursor m_prevCursor;
    std::unique_ptr<CMXImageDrawer> m_pImageDrawer;
    std::unique_ptr<CMXMailslotServer> m_pMailslot;
    // The GPS receiver dialog (a child of the view, made on first use) and the data set
    // its positions go to.
    CMXGpsReceiverDlg* m_pGpsDlg = nullptr;
    short m_nGpsDataSetId = -1;
};
