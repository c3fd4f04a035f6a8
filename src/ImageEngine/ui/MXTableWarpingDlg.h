#pragma once
// "벡터 테이블 와핑(임시 기능)": warps the whole data set piecewise by the control-point
// pairs of a warping table file. Modal; one dialog per use of the command.
#include "GeoProcess/MXDelaunay.h"

#include <QDialog>

class CMXUndoManager;
class CMXVectorEngine;
class QLineEdit;

class CMXTableWarpingDlg : public QDialog
{
public:
    enum
    {
        IDD = 382,
        IDC_PATH = 1573,
        IDC_BROWSE = 1572,
        IDC_WARP = 1,
        IDC_CANCEL = 2,
    };
    explicit CMXTableWarpingDlg(QWidget* parent = nullptr);

    // The data set "와핑(&W)" warps and the history the warp goes into (borrowed).
    void SetDataSet(CMXVectorEngine* pDataSet) { m_pDataSet = pDataSet; }
    void SetUndoManager(CMXUndoManager* pUndoManager) { m_pUndoManager = pUndoManager; }

    void OnBrowse();
    // Reads the table and warps; the dialog closes with OK only when the data set was
    // warped. A table that cannot be read or gives no triangle is reported and the
    // dialog stays open.
    void OnOK();
    QLineEdit* PathEdit() const { return m_editPath; }

    void accept() override { OnOK(); }

private:
    CMXVectorEngine* m_pDataSet = nullptr;
    CMXUndoManager* m_pUndoManager = nullptr;
    CMXDelaunay m_mapping;
    QLineEdit* m_editPath = nullptr;
};
