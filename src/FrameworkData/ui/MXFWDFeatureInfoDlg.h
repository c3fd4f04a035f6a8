#pragma once
// The modeless "Feature Information" dialog: the framework class, class name, UGID and
// UFID of the feature the feature-information tool shows, and its attribute values in a
// grid whose second column the operator edits. "Update" asks the active view to write
// the values back. Made hidden with the main frame; shown by the tool.
#include "Dialog/MXInputDialogSupport.h"
#include "FrameworkData/MXFWDFeatureInfoTool.h"

#include <QDialog>

class CGridCtrl;
class QLineEdit;

class CMXFWDFeatureInfoDlg : public QDialog, public IMXFWDFeatureInfoView
{
public:
    enum
    {
        IDD = 279,
        IDC_CLASS_NAME = 1003,
        IDC_FRAMEWORK_CLASS = 1319,
        IDC_UGID = 1007,
        IDC_UFID = 1006,
        IDC_GRID = 1544,
        IDC_UPDATE = 1320
    };
    explicit CMXFWDFeatureInfoDlg(QWidget* parent = nullptr);
    ~CMXFWDFeatureInfoDlg() override;

    void FillGrid();
    // Copies column 1 of every grid row into the values.
    void ReadGridValues();
    void OnUpdate();

    // IMXFWDFeatureInfoView
    void Clear() override;
    void ShowFeature(const MXFWDFeatureInfo& info) override;
    void HideDialog() override { hide(); }
    void ActivateDialog() override;
    MXFWDFeatureInfo ShownFeature() override;
    void TakeWrittenRow(const MXFWDFeatureInfo& info) override;

    MXViewMessageSender m_fnSend;
    MXFWDFeatureInfo m_info;
    CGridCtrl* m_wndGrid = nullptr;

private:
    QLineEdit* m_wndClassName = nullptr;
    QLineEdit* m_wndFrameworkClass = nullptr;
    QLineEdit* m_wndUGID = nullptr;
    QLineEdit* m_wndUFID = nullptr;
};

void MXInstallFeatureInfoDialog();
