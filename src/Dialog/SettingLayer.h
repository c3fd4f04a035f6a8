#pragma once
// The layer configuration dialog "레이어 구성": for one data set of the open map, its
// layer groups and the layers of the selected group, with adding, changing, deleting,
// switching on and off, moving layers to another group, by-layer for everything, group
// colours from the colour table file, the drawing-priority dialog and a search by layer
// name. Every change goes into the data set at once; the caller redraws afterwards.
#include <QDialog>
#include <memory>
#include <string>

class CMXDBEngineArray;
class CMXEnterKeyEdit;
class CMXLayerSettingList;
class CMXMapFileSet;
class CMXUndoManager;
class CMXVectorEngine;
class IMXUserMessageTarget;
class QComboBox;
class QLineEdit;
class QMenu;

class CSettingLayer : public QDialog
{
    Q_OBJECT
public:
    explicit CSettingLayer(QWidget* parent = nullptr);

    // Set by the caller before DoModal.
    CMXMapFileSet* m_pMapFileSet = nullptr;
    // Receives the layer-controls message after deletions; null: none is sent.
    IMXUserMessageTarget* m_pFrame = nullptr;
    // The edit history: deletions, changes of groups and layers and moves to another
    // group are steps of it.
    CMXUndoManager* m_pUndoManager = nullptr;
    // The data sets' stores, whose tables follow their groups' names and whose rows
    // follow layers moved to another group; null: no store.
    const CMXDBEngineArray* m_pDBEngines = nullptr;
    // Set whenever the dialog made another layer active; read by the caller.
    int m_bActiveLayerChanged = 0;

    int DoModal();
    void OnInitDialog();

    // The controls' handlers (the buttons by their ids).
    void OnSelchangeDataSet();
    void OnClickGroupList();
    void OnAddGroup();
    void OnModifyGroup();
    void OnDeleteGroup(bool bFromMenu = false);
    void OnColorTable();
    void OnAddLayer();
    void OnModifyLayer();
    void OnDeleteLayer();
    void OnRelink();
    void OnByLayer();
    void OnActivate();
    void OnPriority();
    void OnFind();
    // The lists' context menus; their actions run OnListCommand.
    std::unique_ptr<QMenu> GroupContextMenu();
    std::unique_ptr<QMenu> LayerContextMenu();
    void OnListCommand(int id);

    CMXVectorEngine* ChosenDataSet() const;
    CMXLayerSettingList& GroupList() const { return *m_wndGroupList; }
    CMXLayerSettingList& LayerList() const { return *m_wndLayerList; }

private:
    void ShowActiveLayerName(bool bFallBackToFirst);
    void Repaint();
    void SendLayerControls();
    void SwitchSelected(bool bGroups, int bOn);
    void DeleteSelectedLayers(bool bTellFrame);

    CMXEnterKeyEdit* m_wndSearch = nullptr;
    QComboBox* m_wndDataSet = nullptr;
    CMXLayerSettingList* m_wndLayerList = nullptr;
    CMXLayerSettingList* m_wndGroupList = nullptr;
    QLineEdit* m_wndActiveLayer = nullptr;
    std::string m_strActiveLayer;
    std::string m_strSearch;
};
