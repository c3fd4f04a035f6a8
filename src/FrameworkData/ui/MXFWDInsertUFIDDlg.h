#pragma once
// "Insert UFID From Index": the operator names the layer of the map-sheet frames and the
// managing organisation's code; every framework feature inside each frame gets a UFID
// made of that code, the frame's sheet code (its "도엽코드" attribute), its class code
// and its UGID.
#include "FrameworkData/MXFWDInsertUFID.h"

#include <QDialog>
#include <string>

class CMXDBEngine;
class CMXUndoManager;
class CMXVectorEngine;
class QLineEdit;

class CMXFWDInsertUFIDDlg : public QDialog, public CMXFWDInsertUFID
{
    Q_OBJECT
public:
    enum
    {
        IDD = 350
    };

    explicit CMXFWDInsertUFIDDlg(QWidget* parent = nullptr);

    void SetDataSet(CMXVectorEngine* pDataSet) { m_pDataSet = pDataSet; }
    void SetUndoManager(CMXUndoManager* pUndo) { m_pUndoManager = pUndo; }
    void SetAttributeEngine(CMXDBEngine* pEngine) { m_pAttributeEngine = pEngine; }

    void OnInitDialog();
    int DoModal();
    // "Execute".
    void OnOK();

    std::string m_strBoundaryLayer = "index5000";

private:
    CMXVectorEngine* m_pDataSet = nullptr;
    CMXUndoManager* m_pUndoManager = nullptr;
    CMXDBEngine* m_pAttributeEngine = nullptr;
    QLineEdit* m_pOrganisation = nullptr;
    QLineEdit* m_pLayer = nullptr;
};
