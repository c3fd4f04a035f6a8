#pragma once
// The modal dialog "UFID 생성": the management operation code, the map number code and
// the condition code of the identifiers, and whether the "UFID" field of every table
// is made again first. OK gives every entity of the data set its identifier
// (MXCreateUfids) and tells how many were written and what could not be.
#include "Database/MXUfid.h"

#include <QDialog>

#include <string>

class CMXDBEngine;
class CMXVectorEngine;
class QCheckBox;
class QLineEdit;
class QRadioButton;

class CMXUFIDCreateDlg : public QDialog
{
    Q_OBJECT
public:
    enum
    {
        IDD = 312,
        IDC_OPERATION_CODE = 1004,
        IDC_MAP_NUMBER = 1003,
        IDC_CREATE_FIELD = 1075,
        IDC_ENTITY_ID = 1150,
        IDC_INTERNAL_ID = 1391,
    };

    explicit CMXUFIDCreateDlg(QWidget* parent = nullptr);

    void SetDataSet(CMXDBEngine* engine, CMXVectorEngine* dataSet)
    {
        m_pEngine = engine;
        m_pVectorEngine = dataSet;
    }
    // The document's engines and edit history: the run becomes a step Undo takes back.
    void SetHistory(const CMXDBEngineArray* engines, CMXUndoManager* history)
    {
        m_pEngines = engines;
        m_pHistory = history;
    }
    void OnInitDialog();
    int DoModal();
    void OnOK();
    static int ComputeCheckDigit(const std::string& bytes) { return MXComputeUfidCheckDigit(bytes); }

    std::string m_strUFID;
    CMXDBEngine* m_pEngine = nullptr;
    CMXVectorEngine* m_pVectorEngine = nullptr;
    std::string m_strManagementCode;
    std::string m_strTableName;
    std::string m_strMapNumber;
    int m_bCreateField = 0;
    int m_nCondition = 0;
    // What the last run did (for the caller and the tests).
    MXUfidOutcome m_outcome;
    const CMXDBEngineArray* m_pEngines = nullptr;
    CMXUndoManager* m_pHistory = nullptr;

protected:
    void accept() override { OnOK(); }

private:
    void UpdateData(bool bSaveAndValidate);

    QLineEdit* m_pOperationCode = nullptr;
    QLineEdit* m_pMapNumber = nullptr;
    QCheckBox* m_pCreateField = nullptr;
    QRadioButton* m_pEntityId = nullptr;
    QRadioButton* m_pInternalId = nullptr;
};
