#pragma once
// The map view's host inside the program: the main frame's status bar, index bar,
// command window, active-layer toolbar and modeless tool dialogs (found by their
// resource ids in the frame's dialog registry).
#include "view/MXViewHost.h"

class CMainFrame;
class QWidget;

class CMXFrameViewHost : public IMXViewHost
{
public:
    // The frame outlives the host (the view, which owns it, lives in one of its windows).
    explicit CMXFrameViewHost(CMainFrame& frame) : m_frame(frame) {}

    void SetStatusText(const std::string& text) override;
    void RedrawIndex() override;
    void RebuildIndex() override;
    void SetLastPoint(const CMXVertex& point) override;
    bool IsCommandInputEmpty() override;
    void ForwardChar(int nChar) override;
    std::uint8_t IsByLayer() override;
    void ToolDialog(MXToolDialog dialog, MXDialogAction action) override;
    CMXTool* DialogTool(short nMode) override;
    bool ShowJoinDialog(CMXVectorEngine* pDataSet, CMXDBEngine* pDBEngine, CMXUndoManager* pUndoManager) override;
    bool ShowIntersectionCheck(CMXVectorEngine* pDataSet, CMXUndoManager* pUndoManager,
                               CMXDBEngine* pDBEngine) override;
    IMXLineCloseOptions* ShowLineClosing(CMXVectorEngine* pDataSet) override;
    void UpdateTitle() override;
    void UpdateModifiedMark() override;
    void ApplyFrameworkEdits() override;
    IMXFWDFeatureInfoView* FeatureInfoDialog() override;
    IMXEntityInfoPane* EntityInfoPane(bool bBringForward) override;
    void ShowCommandPrompt(int nPrompt) override;
    void ShowSymbolLibrary(CMXVectorEngine* pDataSet) override;
    short CreateSymbol(const CMXVertex& point, CMXCursorList& entities) override;
    CXTPActiveLayerToolBar* ActiveLayerToolBar() override;
    CMXImgEngine* ImageEngine() override;
    QWidget* ModelessDialog(int nResourceId) override;
    IMXCircleInputOptions* ShowCircleInput() override;
    IMXDistanceOptions* ShowDistanceSetting(bool bCopy) override;
    IMXRotateOptions* ShowRotate() override;
    IMXResizeOptions* ShowResize() override;
    IMXChangeHeightOptions* ShowChangeHeight() override;
    IMXChangeEntityInfoOptions* ShowChangeEntityInfo(CMXVectorEngine* pDataSet) override;
    IMXChangeTextOptions* ShowChangeText(CMXVectorEngine* pDataSet) override;
    void ShowHolePolygon() override;
    IMXMakePolygonOptions* ShowMakePolygon(CMXVectorEngine* pDataSet, CMXUndoManager* pUndoManager) override;
    void ShowNetworkOrder() override;
    IMXCutFillOptions* ShowCutFill() override;
    IMXContourAutoOptions* ShowContourAuto() override;
    IMXSymbolInputOptions* ShowSymbolInput(CMXVectorEngine* pDataSet) override;
    IMXTextInputOptions* ShowTextInput(CMXVectorEngine* pDataSet) override;
    CMXReferenceDlg* ReferenceDialog() override;
    void UpdateLayerControls(CMXVectorEngine* pDataSet) override;
    CMXAttributeInputForm* AttributeInputForm() override;
    bool ShowAttributeSearch(CMXMapFileSet* pMapFileSet, CMXDBEngineArray* pEngines) override;
    CSDM* ElevationModel() override;
    const CMXLegendTable* ElevationLegend() override;
    bool LoadElevationLegend() override;

    // The frame's resource id of a tool dialog; 0 for the panes and the dialogs that
    // have no id yet.
    static int ResourceId(MXToolDialog dialog);

private:
    IMXCommandInput* CommandInput() const;

    CMainFrame& m_frame;
};

// Makes every new map window show a map view of the window's document, hosted by the
// window's main frame.
void MXInstallMapView();
