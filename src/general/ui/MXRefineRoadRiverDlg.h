#pragma once
// "Refine Road/River": asks for the base and the target layer group and runs the road and
// river clean-up on "Execute", as often as the operator likes, until "Close".
#include <QDialog>

#include <string>

class CMXUndoManager;
class CMXVectorEngine;
class QLineEdit;

class CMXRefineRoadRiverDlg : public QDialog
{
public:
    enum
    {
        IDD = 345,
        IDC_BASE_LAYER = 1470,
        IDC_TARGET_LAYER = 1006,
        IDC_EXECUTE = 1481,
        IDC_CLOSE = 2
    };

    explicit CMXRefineRoadRiverDlg(QWidget* pParent = nullptr);

    // Set by the caller before the dialog runs; not owned.
    CMXVectorEngine* m_pVectorEngine = nullptr;
    CMXUndoManager* m_pUndoManager = nullptr;
    std::string m_strBaseLayer = "A001";
    std::string m_strTargetLayer = "F001";

    // MX_IDCANCEL when closed.
    int DoModal();
    // "Execute".
    void OnExecute();

private:
    QLineEdit* m_wndBaseLayer = nullptr;
    QLineEdit* m_wndTargetLayer = nullptr;
};
