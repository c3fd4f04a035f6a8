#pragma once
// The attribute update dialog: in one table of a store, every record whose source
// field holds the current value gets the new value in the target field (see
// MXAttributeUpdate for the statement and its bound values).
#include <QDialog>
#include <string>

class CMXDBEngine;
class CMXVectorEngine;
class QComboBox;
class QLineEdit;
class QListWidget;

class CMXAttributeUpdateDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CMXAttributeUpdateDlg(QWidget* parent = nullptr);
    ~CMXAttributeUpdateDlg() override;

    void SetDataSet(CMXVectorEngine* dataSet, CMXDBEngine* engine)
    {
        m_pVectorEngine = dataSet;
        m_pEngine = engine;
    }
    void OnInitDialog();
    int DoModal();
    void OnTableChanged();
    // ">>": builds and runs the update.
    void OnUpdate();

    std::string m_strCurrentValue;
    std::string m_strDatabaseSource;
    std::string m_strNewValue;
    std::string m_strTableName;
    std::string m_strSourceField;
    std::string m_strTargetField;

private:
    void UpdateData(bool bSaveAndValidate);

    CMXVectorEngine* m_pVectorEngine = nullptr;
    CMXDBEngine* m_pEngine = nullptr;
    QLineEdit* m_pSource = nullptr;
    QComboBox* m_pTable = nullptr;
    QListWidget* m_pSourceList = nullptr;
    QListWidget* m_pTargetList = nullptr;
    QLineEdit* m_pCurrent = nullptr;
    QLineEdit* m_pNew = nullptr;
};
