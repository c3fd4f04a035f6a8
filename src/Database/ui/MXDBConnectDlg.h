#pragma once
// The two dialogs with which the operator binds an attribute store to a loaded data set
// and unbinds it. The connect dialog collects the choice and hands it to its connector
// (MXConnectStore does the work), staying open while that fails; the disconnect
// dialog unbinds the chosen rows itself.
#include <QDialog>
#include <functional>
#include <string>
#include <vector>

class CMXDBEngineArray;
class CMXVectorEngine;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QTreeWidget;

// One loaded data set as the dialogs see it: its number and its data set (not owned).
struct MXDataSetEntry
{
    short m_nId = 0;
    CMXVectorEngine* m_pDataSet = nullptr;
};

// The part of a path after its last folder separator.
std::string MXFileNameOfPath(const std::string& path);
// Fills the combo with one line per data set: its store description, or its map file when
// it has no store; the first line is chosen, without signalling the change.
void MXFillDataSetCombo(QComboBox& combo, const std::vector<MXDataSetEntry>& dataSets);

class CMXDBConnectDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CMXDBConnectDlg(QWidget* parent = nullptr);

    // The loaded data sets in list order and the number of the active one; set before
    // the dialog runs.
    void SetDataSets(const std::vector<MXDataSetEntry>& dataSets, short nActiveId);
    void OnInitDialog();
    int DoModal();

    void OnCurrentFile();
    void OnReferenceFile();
    void OnBrowse();
    void OnOK();

    // Makes the connection when OK is pressed; false with the reason keeps the dialog
    // open, showing the reason. Without it OK only collects the choice.
    using Connector = std::function<bool(CMXDBConnectDlg& dialog, std::string& reason)>;
    void SetConnector(Connector connector) { m_fnConnect = std::move(connector); }

    std::string m_strDatabasePath;
    std::string m_strTypeText;
    std::string m_strCurrentFile;
    int m_nFileChoice = 0;
    std::string m_strReferenceFile;

private:
    void UpdateData(bool bSaveAndValidate);

    std::vector<MXDataSetEntry> m_arrDataSets;
    short m_nActiveId = 0;
    Connector m_fnConnect;
    QComboBox* m_pType = nullptr;
    QLineEdit* m_pPath = nullptr;
    QLineEdit* m_pCurrent = nullptr;
    QComboBox* m_pReference = nullptr;
    QRadioButton* m_pCurrentRadio = nullptr;
    QRadioButton* m_pReferenceRadio = nullptr;
};

class CMXDBDisconnectDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CMXDBDisconnectDlg(QWidget* parent = nullptr);

    void SetDataSets(const std::vector<MXDataSetEntry>& dataSets, CMXDBEngineArray* engines);
    void OnInitDialog();
    int DoModal();
    void ListDataSets();
    void OnDisconnect();

private:
    std::vector<MXDataSetEntry> m_arrDataSets;
    CMXDBEngineArray* m_pEngines = nullptr;
    QTreeWidget* m_pList = nullptr;
};
