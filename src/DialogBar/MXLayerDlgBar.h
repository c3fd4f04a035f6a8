#pragma once
// The layer docking bar: the loaded data sets in a combo, the layer groups of the active
// one and the layers of the selected group in two lists, and the switches of the layers'
// visibility in the map - one by one, by group, all at once, in the active data set or in
// every loaded data set by name - with a history of the on/off states (Undo, Redo, and
// named states stored and restored), a search for a layer by name and the choice of the
// active layer.
#include "Dialog/MXLayerModify.h"
#include "app/MainFrame.h"

#include <QWidget>
#include <functional>
#include <memory>

class CBarLayerList;
class CMXMapFileSet;
class CMXSystemLayer;
class CMXVectorEngine;
class MXViewOnOffMemento;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

// Control ids of the bar (each control's objectName).
enum MXLayerBarControl : int
{
    MX_IDC_LAYERBAR_GROUPS = 101,
    MX_IDC_LAYERBAR_LAYERS = 102,
    MX_IDC_LAYERBAR_FIND = 103,
    MX_IDC_LAYERBAR_GO = 104,
    MX_IDC_LAYERBAR_UNDO = 105,
    MX_IDC_LAYERBAR_REDO = 106,
    MX_IDC_LAYERBAR_APPLY_ALL = 1010,
    MX_IDC_LAYERBAR_STATES = 1041,
    MX_IDC_LAYERBAR_FILES = 1042,
    MX_IDC_LAYERBAR_ALL_ON = 1125,
    MX_IDC_LAYERBAR_ALL_OFF = 1126,
    MX_IDC_LAYERBAR_STORE = 1127,
};

class CMXLayerDlgBar : public QWidget, public IMXFrameClient
{
    Q_OBJECT
public:
    explicit CMXLayerDlgBar(QWidget* pParent = nullptr);
    // Writes the column widths back to the profile.
    ~CMXLayerDlgBar() override;

    // What the bar asks of the frame, each optional: redraw the map with a rebuilt
    // picture, the active layer changed, the layer controls must follow the active data
    // set's groups, the active data set changed, the map view restarts its selection.
    std::function<void()> m_fnRedrawMap;
    std::function<void(CMXSystemLayer*)> m_fnActiveLayerChanged;
    std::function<void(CMXVectorEngine*)> m_fnLayersChanged;
    std::function<void(CMXVectorEngine*)> m_fnDataSetActivated;
    std::function<void()> m_fnRestartSelection;
    // The open document's stores and edit history, which a change of a group or layer
    // takes along (its table, its undo step); none: nothing beyond the data set.
    std::function<MXLayerModifyStores()> m_fnStores;

    // A document opened: the file combo, the lists and a new history.
    void Init(CMXMapFileSet* pMapFileSet);
    void FillLists();
    // The document closed: everything empty, the history gone.
    void Reset();
    // Snapshot of every layer's state before a change, for Undo.
    void RecordState();

    // The bar's commands by control id.
    bool OnCommand(int id);
    // Refills the layer list from the group selection.
    void OnGroupSelection();
    // The apply-all check box was clicked.
    void ToggleApplyAll();
    void SelectDataSet(int nIndex);
    void RestoreState(int nIndex);

    CBarLayerList& GroupList() const { return *m_pGroupList; }
    CBarLayerList& LayerList() const { return *m_pLayerList; }
    MXViewOnOffMemento* History() const { return m_pHistory.get(); }
    CMXMapFileSet* GetMapFileSet() const { return m_pMapFileSet; }
    int m_bApplyAll = 0;

    // IMXFrameClient
    void OnMapFileSetChanged(CMXMapFileSet* pMapFileSet) override;
    void OnDataSetActivated(CMXVectorEngine* pDataSet) override;
    void RebuildLayers(const CMXUserLayerList*) override { FillLists(); }
    // The data set's file entry goes, and its layers when the lists show them.
    void OnDataSetLeaving(CMXVectorEngine* pDataSet) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void SwitchAll(int bOn);
    void FindLayer();
    void StoreState();
    void StepHistory(bool bUndo);
    void AfterStatesChanged();
    void AfterDeletion(bool bGroups);
    void UpdateToolTip();
    void LoadColumnWidths();
    void SaveColumnWidths() const;

    QComboBox* m_pFiles;
    QCheckBox* m_pApplyAll;
    CBarLayerList* m_pGroupList;
    CBarLayerList* m_pLayerList;
    QPushButton* m_pAllOn;
    QPushButton* m_pAllOff;
    QPushButton* m_pGo;
    QLineEdit* m_pFind;
    CMXMapFileSet* m_pMapFileSet = nullptr;
    std::unique_ptr<MXViewOnOffMemento> m_pHistory;
    QComboBox* m_pStates;
    QPushButton* m_pStore;
    QPushButton* m_pUndo;
    QPushButton* m_pRedo;
};
