#pragma once
// The dialog "Relink": chooses the layer group into which layers are moved.
#include <QDialog>

class CMXIndexLayerListCtrl;
class CMXUserLayer;
class CMXVectorEngine;

class CMXRelinkDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CMXRelinkDlg(QWidget* parent = nullptr);

    CMXVectorEngine* m_pVectorEngine = nullptr;
    // The result on MX_IDOK.
    CMXUserLayer* m_pUserLayer = nullptr;

    int DoModal();
    void OnInitDialog();
    void OnOK();
    CMXIndexLayerListCtrl& List() const { return *m_wndList; }

private:
    CMXIndexLayerListCtrl* m_wndList = nullptr;
};
