#pragma once
// What the map view needs of the windows around it: the status bar, the index bar, the
// command window, the active-layer toolbar and the modeless tool dialogs that the main
// frame owns. The view talks to them only through this interface, so that it can run
// with the real frame, with a recorder in tests, or with nothing (the defaults do nothing).
#include "Control/MXToolDialogWindow.h"

#include <cstdint>
#include <string>

class CMXAttributeInputForm;
class IMXFWDFeatureInfoView;
class CMXCursorList;
class CMXLegendTable;
class CSDM;
class CMXDBEngine;
class CMXDBEngineArray;
class CMXReferenceDlg;
class CMXMapFileSet;
class IMXCircleInputOptions;
class IMXLineCloseOptions;
class IMXMakePolygonOptions;
class IMXSymbolInputOptions;
class IMXTextInputOptions;
class IMXDistanceOptions;
class IMXResizeOptions;
class IMXRotateOptions;
class IMXChangeHeightOptions;
class IMXChangeEntityInfoOptions;
class IMXChangeTextOptions;
class IMXCutFillOptions;
class IMXContourAutoOptions;
class CMXEntity;
class CMXImgEngine;
class CMXTool;
class CMXUndoManager;
class CMXVectorEngine;
class CMXVertex;
class CXTPActiveLayerToolBar;
class QWidget;

// The entity-information pane as the map view's entity-information mode drives it: the
// entities found at a picked point are handed over, the first is shown and the others
// follow on right clicks.
class IMXEntityInfoPane
{
public:
    virtual ~IMXEntityInfoPane() = default;
    // Empties the pane and its pending entities.
    virtual void Reset() = 0;
    // Every candidate after the first becomes pending.
    virtual void SetSelection(const CMXCursorList& candidates) = 0;
    // The next pending entity (null at the end); the caller counts it off the pending count.
    virtual CMXEntity* GetNextPending() = 0;
    virtual int& PendingCount() = 0;
    // The entity's data set and the document's attribute engines.
    virtual void SetAttributeContext(CMXVectorEngine* pDataSet, CMXDBEngineArray* pEngines) = 0;
    // Fills the pane for the entity; 0 (and no change) for a null entity.
    virtual int ShowEntity(CMXEntity* pEntity) = 0;
    // The entity shown; null when the pane is empty.
    virtual CMXEntity* ShownEntity() const = 0;
};

// The command window's input side, which the view feeds with points and typed keys.
class IMXCommandInput
{
public:
    virtual ~IMXCommandInput() = default;
    virtual void SetLastPoint(const CMXVertex& point) = 0;
    virtual bool IsInputEmpty() const = 0;
    virtual void TypeChar(int nChar) = 0;
};

class IMXViewHost
{
public:
    virtual ~IMXViewHost() = default;

    // Status-bar pane 0.
    virtual void SetStatusText(const std::string& text);
    // The index bar draws its overview again without rebuilding it.
    virtual void RedrawIndex();
    // The index bar draws its overview anew: the map's contents changed.
    virtual void RebuildIndex();
    // The command window's last point, origin of its relative coordinates.
    virtual void SetLastPoint(const CMXVertex& point);
    // True when the command window's input line holds no text.
    virtual bool IsCommandInputEmpty();
    // A typed character for the command window's input line.
    virtual void ForwardChar(int nChar);
    // The active layer's by-layer flag of the active-layer toolbar.
    virtual std::uint8_t IsByLayer();
    virtual void ToolDialog(MXToolDialog dialog, MXDialogAction action);
    // The frame's dialogs that take map clicks themselves (join, intersection check)
    // answer them as a tool; null while the mode's dialog is not there.
    virtual CMXTool* DialogTool(short nMode);
    // Makes the join dialog for the data set, its attribute engine (may be null) and the
    // undo manager, fills its target layers and shows it; false when there is none.
    virtual bool ShowJoinDialog(CMXVectorEngine* pDataSet, CMXDBEngine* pDBEngine, CMXUndoManager* pUndoManager);
    // Makes the intersection check dialog for the data set, the undo manager and the data
    // set's attribute engine (may be null), fills its layer list and shows it; false when
    // there is none.
    virtual bool ShowIntersectionCheck(CMXVectorEngine* pDataSet, CMXUndoManager* pUndoManager, CMXDBEngine* pDBEngine);
    // Fills the line-closing dialog's layer list from the data set and shows it; null
    // while there is none.
    virtual IMXLineCloseOptions* ShowLineClosing(CMXVectorEngine* pDataSet);
    // Ending the network view removes its temporary "NETWORK" layer and refreshes the
    // layer controls.
    virtual void RemoveNetworkLayer();
    // The main window's title shows the active data set and its attribute store.
    virtual void UpdateTitle();
    // The open map's changes may have changed: the mark of unsaved changes follows.
    virtual void UpdateModifiedMark();
    // Writes the document's edit records to the framework database.
    virtual void ApplyFrameworkEdits();
    // Whether the framework database connection is still alive (the server may have ended
    // it since the operator connected).
    virtual bool IsFrameworkConnectionAlive();
    // The frame's Feature Information dialog; null while there is none.
    virtual IMXFWDFeatureInfoView* FeatureInfoDialog();
    // The entity-information pane, made when needed; with bBringForward its docking pane
    // is shown in front. Null while there is none.
    virtual IMXEntityInfoPane* EntityInfoPane(bool bBringForward);
    // One of the frame's fixed command-window prompts.
    virtual void ShowCommandPrompt(int nPrompt);

    // ---- The elevation model ----
    // The model drawn under the map and its legend table; null while there is none.
    virtual CSDM* ElevationModel();
    virtual const CMXLegendTable* ElevationLegend();
    // Reads the legend table while it is empty, as for a model opened from a grid file
    // (a table that cannot be read is said); false when it holds no class afterwards.
    virtual bool LoadElevationLegend();

    // ---- Symbols and line types ----
    // Shows the symbol library dialog, first handing it the data set unless that is null.
    virtual void ShowSymbolLibrary(CMXVectorEngine* pDataSet);
    // The picking of a new symbol's entities ended at the point: the symbol library
    // builds the symbol. The tool result code (MX_TOOL_NONE without the library).
    virtual short CreateSymbol(const CMXVertex& point, CMXCursorList& entities);
    // The toolbar that user line types are handed to; null when there is none.
    virtual CXTPActiveLayerToolBar* ActiveLayerToolBar();
    // The raster image engine whose images the view draws under the map; null: none.
    virtual CMXImgEngine* ImageEngine();
    // One of the frame's modeless dialogs by its resource id; null while there is none.
    virtual QWidget* ModelessDialog(int nResourceId);

    // ---- The attribute tools' dialogs ----
    // The attribute input dialog the input tool fills; null while there is none.
    virtual CMXAttributeInputForm* AttributeInputForm();
    // Hands the search dialog the document's file set and engines, refreshes and shows
    // it; false while there is none.
    virtual bool ShowAttributeSearch(CMXMapFileSet* pMapFileSet, CMXDBEngineArray* pEngines);

    // ---- The option dialogs of the entity input tool (null while there is none) ----
    // Shows the circle input dialog.
    virtual IMXCircleInputOptions* ShowCircleInput();
    // Fills the symbol input dialog with the data set's symbols and shows it.
    virtual IMXSymbolInputOptions* ShowSymbolInput(CMXVectorEngine* pDataSet);
    // Fills the text input dialog's style list from the data set and shows it.
    virtual IMXTextInputOptions* ShowTextInput(CMXVectorEngine* pDataSet);

    // ---- The option dialogs of the entity edit tool (null while there is none) ----
    // Shows the distance dialog: a parallel copy starts with 1.0 and "Use Distance" off,
    // a parallel move with 0.0 and the check as it was.
    virtual IMXDistanceOptions* ShowDistanceSetting(bool bCopy);
    virtual IMXRotateOptions* ShowRotate();
    virtual IMXResizeOptions* ShowResize();
    // ---- The dialogs of the change tools and the hole-polygon tool (null: none) ----
    virtual IMXChangeHeightOptions* ShowChangeHeight();
    // Fills the layer list from the data set's layers and shows the dialog.
    virtual IMXChangeEntityInfoOptions* ShowChangeEntityInfo(CMXVectorEngine* pDataSet);
    // Fills the style list from the data set's text styles and shows the dialog.
    virtual IMXChangeTextOptions* ShowChangeText(CMXVectorEngine* pDataSet);
    virtual void ShowHolePolygon();
    // Shows the polygon-making dialog over the data set's layers; null while there is none.
    virtual IMXMakePolygonOptions* ShowMakePolygon(CMXVectorEngine* pDataSet, CMXUndoManager* pUndoManager);
    // Shows the "Build Network Order" dialog of the network order tool.
    virtual void ShowNetworkOrder();
    // ---- The dialogs of the cut/fill and contour interpolation tools (null: none) ----
    virtual IMXCutFillOptions* ShowCutFill();
    virtual IMXContourAutoOptions* ShowContourAuto();
    // ---- Files and references ----
    // The frame's references dialog; null while there is none.
    virtual CMXReferenceDlg* ReferenceDialog();
    // The layer pane, the layer lists and the active-layer toolbar show the data set's
    // layers again.
    virtual void UpdateLayerControls(CMXVectorEngine* pDataSet);
};
