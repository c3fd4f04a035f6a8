#pragma once
// The over- and undershoot check ("기준선 오류 검사"): the operator picks the layers whose
// line ends are examined, the kinds of finding, the limit and the error layer; "검사"
// runs the check and marks the findings with circles.
#include "Utility/MXUnderOverCheck.h"

#include <QDialog>

class CMXLayerChoiceList;
class CMXSelect;
class CMXVectorEngine;
class QCheckBox;
class QLineEdit;

class CMXUnderOverCheckDlg : public QDialog
{
public:
    enum
    {
        IDD = 247,
        IDC_LAYERS = 1034,
        IDC_UNDER_SHOOT = 1035,
        IDC_OVER_SHOOT = 1075,
        IDC_ERROR_LAYER = 1234,
        IDC_CHECK = 1235,
        IDC_LIMIT = 1236,
        IDC_CLOSE = 2,
    };

    explicit CMXUnderOverCheckDlg(QWidget* pParent = nullptr);
    ~CMXUnderOverCheckDlg() override;

    // Set by the caller before the dialog runs.
    CMXSelect* m_pSelect = nullptr;
    CMXVectorEngine* m_pVectorEngine = nullptr;

    // Fills the layer list from the data set and restores the last position.
    void OnInitDialog();
    // "검사".
    void OnCheck();
    void done(int nResult) override;

    CMXUnderOverCheck m_check;

private:
    // Reads the controls; false (after the message) when the limit is no positive number.
    bool ReadControls();

    CMXLayerChoiceList* m_wndLayers = nullptr;
    QCheckBox* m_wndOverShoot = nullptr;
    QCheckBox* m_wndUnderShoot = nullptr;
    QLineEdit* m_wndLimit = nullptr;
    QLineEdit* m_wndErrorLayer = nullptr;
};
