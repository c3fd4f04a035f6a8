#pragma once
// The dialogs of the line network: "Create Network Information" chooses the user layer
// whose lines make the network; "Build Network Order" accompanies the network order tool.
#include "Dialog/MXInputDialogSupport.h"

#include <QDialog>

#include <string>

class CMXUserLayerList;
class QCheckBox;
class QComboBox;
class QRadioButton;

class CMXCreateNetworkDlg : public QDialog
{
public:
    enum
    {
        IDD = 274,
        IDC_LAYER = 1309,
        IDC_INSERT_TO_DBMS = 1035,
        IDC_CREATE = 1,
        IDC_CANCEL = 2,
    };
    explicit CMXCreateNetworkDlg(QWidget* parent = nullptr);
    // Lists "name ( description )" of every user layer and selects the first.
    void SetUserLayerList(const CMXUserLayerList* pList);
    // "Create": the chosen entry becomes the result; nothing chosen keeps the dialog open.
    void OnOK();

    std::string m_strChosen;
    int m_bInsertToDBMS = 0;

private:
    QComboBox* m_wndLayer = nullptr;
    QCheckBox* m_wndInsert = nullptr;
};

class CMXNetworkOrderDlg : public QDialog
{
public:
    enum
    {
        IDD = 9157,
        IDC_INITIAL = 1096,
        IDC_USER_DEFINED = 1097,
        IDC_OK = 1,
    };
    explicit CMXNetworkOrderDlg(QWidget* parent = nullptr);
    ~CMXNetworkOrderDlg() override;
    // With the initial order chosen, the view draws again; the dialog stays.
    void OnOK();
    void accept() override { OnOK(); }
    // Ends the tool and closes.
    void reject() override;

    int m_nChoice = 0;
    MXViewMessageSender m_fnSend;

private:
    QRadioButton* m_wndInitial = nullptr;
    QRadioButton* m_wndUserDefined = nullptr;
};

// Registers the network order dialog with the frame.
void MXInstallNetworkOrderDialog();
