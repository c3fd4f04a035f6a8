#pragma once
// The "Warping" dialog: control points picked in the map view (source points "원점" and
// target points "목표점", pair i being source i with target i) warp either the active
// raster image, into its temporary copy, or the vector data of the data set it was
// given. The map view hands it its clicks in the warping mode (it answers as a tool) and
// has it draw the points as numbered crosses. Modeless, made hidden with the main frame.
//
// A vector warp is one step of the document's history; Undo and Redo of the dialog step
// back and forth over that same step while it is the newest one.
#include "Control/MXFrameClient.h"
#include "Control/MXToolDialogWindow.h"
#include "Dialog/MXInputDialogSupport.h"
#include "GeoProcess/MXPoint2D.h"
#include "GeoProcess/MXWarping.h"
#include "ImageEngine/MXImageWarp.h"
#include "Vector/Edit/MXTool.h"

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class CMXImgEngine;
class CMXUndoManager;
class CMXUndoRecord;
class CMXVectorEngine;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;

// Dialog 263 "와핑 좌표 수정": one pair's coordinates, only the side being edited open.
class CMXWarpPointDlg : public QDialog
{
public:
    enum
    {
        IDD = 263,
        IDC_SOURCE_X = 1037,
        IDC_SOURCE_Y = 1009,
        IDC_TARGET_X = 1010,
        IDC_TARGET_Y = 1011,
    };
    // The four texts as the list shows them; bSourceSide opens the source edits.
    CMXWarpPointDlg(const QString texts[4], bool bSourceSide, QWidget* parent = nullptr);
    QLineEdit* Edit(int nIndex) const { return m_edits[nIndex]; }

private:
    QLineEdit* m_edits[4] = {};
};

class CMXWarpingDlg : public QDialog, public CMXTool, public IMXToolDialogWindow, public IMXFrameClient
{
public:
    enum
    {
        IDD = 282,
        IDC_IMAGE = 1073,
        IDC_VECTOR = 1074,
        IDC_LIST = 1008,
        IDC_AFFINE = 1096,
        IDC_PROJECTIVE = 1097,
        IDC_CONFORMAL = 1098,
        IDC_PSEUDO_AFFINE = 1099,
        IDC_UNDO = 1029,
        IDC_REDO = 1030,
        IDC_EDIT_SOURCE = 1335,
        IDC_EDIT_TARGET = 1336,
        IDC_DELETE = 1333,
        IDC_MODIFY = 1334,
        IDC_WARP = 1332,
        IDC_CLOSE = 2,
    };
    explicit CMXWarpingDlg(QWidget* parent = nullptr);
    ~CMXWarpingDlg() override;

    // The frame's image engine, the data set a vector warp changes and the document's
    // history (all borrowed; null: none).
    void SetImgEngine(CMXImgEngine* pEngine) { m_pImgEngine = pEngine; }
    void SetDataSet(CMXVectorEngine* pDataSet) { m_pDataSet = pDataSet; }
    void SetUndoManager(CMXUndoManager* pUndoManager);

    bool AddSourcePoint(double x, double y);
    // Refused (with a message) before any source point and beyond the source count.
    bool AddTargetPoint(double x, double y);
    void ToggleEditMode();
    void ClearPoints();
    void ClearPointsAndRedraw();

    void OnDelete();
    void OnModify();
    void OnWarp();
    void OnUndo();
    void OnRedo();
    void OnClose();

    const std::vector<CMXPoint2D>& SourcePoints() const { return m_arrSource; }
    const std::vector<CMXPoint2D>& TargetPoints() const { return m_arrTarget; }
    // 0 source points, 1 target points.
    int EditMode() const { return m_nEditMode; }
    QTreeWidget* List() const { return m_wndList; }

    // Clicks of the view in the warping mode.
    short OnLButtonDown(const CMXVertex& vtPoint, CMXSelect& select, std::uint8_t byFlag) override;
    short OnRButtonDown(const CMXVertex& vtPoint, CMXSelect& select, std::uint8_t byFlag) override;
    // The numbered crosses, through m_pDraw (on a painter device context).
    void DrawFeedback() override;
    void OnToolEnded(MXDialogAction action) override;
    // The data set it warps leaves the map: nothing of it is kept, not even the record
    // of its last warp.
    void OnDataSetLeaving(CMXVectorEngine* pDataSet) override;

    // Where the dialog's messages go (tests record them).
    MXViewMessageSender m_fnSend;
    // Runs the coordinate dialog; tests replace it to answer.
    std::function<bool(CMXWarpPointDlg&)> m_fnRunPointDialog;

    void accept() override {}
    void reject() override { OnClose(); }

private:
    void FillList();
    void UpdateButtons();
    void UpdateUndoButtons();
    std::vector<int> SelectedRows() const;
    int ChosenModel() const;
    // Why the fit of the points in m_warping failed: the pairs its model needs, targets
    // missing, or points that do not determine it.
    std::string FitRefusal() const;
    void SendRedraw();
    void WarpImage();
    void WarpVectors();

    std::vector<CMXPoint2D> m_arrSource;
    std::vector<CMXPoint2D> m_arrTarget;
    CMXImageWarp m_imageWarp;
    CMXWarping m_warping;
    CMXImgEngine* m_pImgEngine = nullptr;
    CMXVectorEngine* m_pDataSet = nullptr;
    // The record of the last vector warp, for Undo and Redo while it is the newest.
    const CMXUndoRecord* m_pWarpRecord = nullptr;
    int m_nEditMode = 0;
    int m_nSelectedRow = -1;

    QTreeWidget* m_wndList = nullptr;
    QRadioButton* m_rdoImage = nullptr;
    QRadioButton* m_rdoVector = nullptr;
    QRadioButton* m_rdoModels[4] = {};
    QRadioButton* m_rdoEditSource = nullptr;
    QRadioButton* m_rdoEditTarget = nullptr;
    QPushButton* m_btnUndo = nullptr;
    QPushButton* m_btnRedo = nullptr;
    QPushButton* m_btnDelete = nullptr;
    QPushButton* m_btnModify = nullptr;
};

// Registers the Images and Warping dialogs with the main frame.
void MXInstallImageDialogs();
