#pragma once
// The dialog "Index Layer View": which layers of the active data set the index bar draws
// in its overview, switched by layer, by group or all at once; each switch reaches the
// layers of the same name in the other data sets.
#include <QDialog>

class CMXIndexLayerListCtrl;
class CMXMapFileSet;

class CMXIndexLayerViewDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CMXIndexLayerViewDlg(QWidget* parent = nullptr);

    CMXMapFileSet* m_pMapFileSet = nullptr;

    int DoModal();
    void OnInitDialog();
    // The layer list from the group selection (exactly one group selected).
    void OnClickGroupList();
    void OnAllOn() { SwitchAll(1); }
    void OnAllOff() { SwitchAll(0); }
    CMXIndexLayerListCtrl& GroupList() const { return *m_wndGroupList; }
    CMXIndexLayerListCtrl& LayerList() const { return *m_wndLayerList; }

private:
    void SwitchAll(int bOn);
    void Repaint();

    CMXIndexLayerListCtrl* m_wndLayerList = nullptr;
    CMXIndexLayerListCtrl* m_wndGroupList = nullptr;
};
