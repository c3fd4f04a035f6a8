#pragma once
// The intersection check ("교차점 검사"): runs the intersection utility on the lines and
// polygons of chosen layers, or on the entities picked in the map, with a tolerance and
// one of two results: each crossing becomes a vertex of the lines, or the lines are split
// at their crossings. The same source, tested with "유효성 검사", has its invalid lines and
// polygons marked and written to an error file.
//
// The view's command makes the dialog and ending the tool destroys it; while it lives it
// is the tool that receives the map's clicks in the intersection-check mode.
#include "Control/MXFrameClient.h"
#include "Control/MXToolDialogWindow.h"
#include "Dialog/MXInputDialogSupport.h"
#include "Utility/MXUtilityIntersection.h"
#include "Vector/Edit/MXTool.h"

#include <QDialog>

class CMXCursorList;
class CMXDBEngine;
class CMXLayerChooserBox;
class CMXUndoManager;
class CMXVectorEngine;
class QCheckBox;
class QLineEdit;
class QRadioButton;

class CMXIntersectionCheckDlg : public QDialog, public CMXTool, public IMXToolDialogWindow, public IMXFrameClient
{
public:
    enum
    {
        IDD = 246,
        IDC_RUN = 1140,
        IDC_ADD = 1142,
        IDC_CHOSEN = 1143,
        IDC_REMOVE = 1144,
        IDC_LAYERS = 1145,
        IDC_SELECTION_MODE = 1147,
        IDC_VALIDATE = 1148,
        IDC_TOLERANCE = 1346,
        IDC_INSERT_VERTICES = 1096,
        IDC_SPLIT_LINES = 1092,
    };

    explicit CMXIntersectionCheckDlg(QWidget* pParent = nullptr);
    ~CMXIntersectionCheckDlg() override;

    // The data set examined, the document's undo manager and the data set's attribute
    // engine (may be null).
    void SetContext(CMXVectorEngine* pDataSet, CMXUndoManager* pUndoManager, CMXDBEngine* pDBEngine);
    // Selection mode on (lists and their buttons disabled), the layer list filled, the
    // last position restored.
    void OnInitDialog();
    // Empties both lists and lists every system layer of the data set.
    void FillLayerList();

    // The selection has selected something: from two entities on, its lines and polygons
    // become the utility's source (MX_TOOL_DONE); fewer are not taken (MX_TOOL_NONE).
    short OnSelect(const CMXCursorList& selected);
    // Empties the utility's source.
    short OnRightClick();
    // "실 행": runs the utility on the picked entities or on the chosen layers.
    void OnExecute();
    // "유효성 검사": tests the same source for geometric validity.
    void OnValidate();
    void OnSelectionMode();

    // CMXTool: the view's clicks in the intersection-check mode.
    short OnLButtonDown(const CMXVertex& vtPoint, CMXSelect& select, std::uint8_t byFlag) override;
    short OnRButtonDown(const CMXVertex& vtPoint, CMXSelect& select, std::uint8_t byFlag) override;
    void OnToolEnded(MXDialogAction action) override;
    // Esc and the close box end the tool, which destroys the dialog.
    void reject() override;
    // The data set examined leaves the map: its engine, its layers in the lists and the
    // picked entities are forgotten.
    void OnDataSetLeaving(CMXVectorEngine* pDataSet) override;

    MXViewMessageSender m_fnSend;
    CMXUtilityIntersection m_utility;
    int m_bSelectionMode = 1;
    float m_fTolerance = 0.005f;
    // 0: each crossing becomes a vertex; 1: the lines are split.
    int m_nResultKind = 0;

private:
    // Reads the controls; false (after the message) when the tolerance is no number of 0
    // or more.
    bool ReadControls();
    // In layer mode the utility's source becomes the chosen layers' lines and polygons.
    // False (after the message) when there is nothing to examine.
    bool PrepareSource();

    CMXVectorEngine* m_pDataSet = nullptr;
    CMXDBEngine* m_pAttributeEngine = nullptr;
    CMXLayerChooserBox* m_wndLayerBox = nullptr;
    QCheckBox* m_wndSelectionMode = nullptr;
    QLineEdit* m_wndTolerance = nullptr;
    QRadioButton* m_wndInsert = nullptr;
    QRadioButton* m_wndSplit = nullptr;
};
