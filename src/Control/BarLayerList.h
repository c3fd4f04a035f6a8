#pragma once
// One of the two lists of the layer docking bar: the layer groups of the active data set
// (group mode) or the layers of the selected group (layer mode), each row drawn from its
// object - name, description, a box in the line and fill colours, and whether it is
// shown in the map ("On", "Off", or a grey "On" for a partly shown group). The lists
// switch layers on and off (in every loaded data set by name when apply-all is set),
// make a layer active and delete groups and layers from their right-button menus.
#include "Control/MXLayerMenuIds.h"

#include <QTreeWidget>

#include <functional>
#include <vector>

class CMXMapFileSet;
class CMXSystemLayer;
class CMXSystemLayerList;
class CMXUserLayer;
class CMXUserLayerList;
class CMXVectorEngine;
class MXViewOnOffMemento;
class QMenu;

enum MXBarLayerListMode : int
{
    MX_BAR_LIST_LAYERS = 0,
    MX_BAR_LIST_GROUPS = 1,
};

// Commands of the lists' right-button menus.
enum MXBarLayerCommand : int
{
    // Held by no menu: the bar's owner sends it, as it does 33101.
    MX_ID_LAYER_MODIFY = 33100,
    MX_ID_SET_BY_LAYER = 33101,
};

class CBarLayerList : public QTreeWidget
{
    Q_OBJECT
public:
    CBarLayerList(int nMode, QWidget* pParent = nullptr);
    ~CBarLayerList() override;

    // Fills the rows from the shown list (groups or layers), sorted ascending by name.
    void SetUserLayers(CMXUserLayerList* pList);
    void SetSystemLayers(CMXSystemLayerList* pList);
    void Clear();
    // Brings every row's texts and colours up to date with its object.
    void RefreshRows();

    // The sort of a click on the column header: name and description turn between
    // ascending and descending; colour and on/off do not sort.
    void SortByColumn(int nColumn);

    CMXUserLayer* UserLayerAt(int nRow) const;
    CMXSystemLayer* SystemLayerAt(int nRow) const;
    int FindRow(const void* pObject) const;
    std::vector<int> SelectedRows() const;
    // What a cell shows, and whether its text is grey (a partly shown group).
    QString CellText(int nRow, int nColumn) const;
    bool IsCellGray(int nRow, int nColumn) const;

    // Runs a command of the right-button menu on the selected rows.
    bool OnCommand(int id);
    // The menu the last right click showed (null when none), with its items enabled as
    // the selection allows.
    QMenu* BuildMenu();

    int m_nMode;
    int m_bApplyAll = 0;
    int m_bNameSort = 1;
    int m_bDescriptionSort = 0;
    CMXUserLayerList* m_pUserLayers = nullptr;
    CMXSystemLayerList* m_pSystemLayers = nullptr;
    CMXVectorEngine* m_pVectorEngine = nullptr;
    CMXMapFileSet* m_pMapFileSet = nullptr;
    MXViewOnOffMemento* m_pHistory = nullptr;

    // What the bar does after the list changed something: on/off states changed (repaint,
    // map redrawn), groups or layers deleted, the active layer set, a menu about to open.
    std::function<void()> m_fnStatesChanged;
    std::function<void(bool bGroups)> m_fnDeleted;
    std::function<void(CMXSystemLayer*)> m_fnActiveLayerSet;
    std::function<void()> m_fnBeforeMenu;
    // The group and layer dialogs of "Modify...", installed by the bar's owner: true when
    // OK changed the items.
    std::function<bool(CMXVectorEngine*, const std::vector<CMXUserLayer*>&)> m_fnModifyGroups;
    std::function<bool(CMXVectorEngine*, const std::vector<CMXSystemLayer*>&)> m_fnModifyLayers;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void* ObjectAt(int nRow) const;
    void AddRow(void* pObject);
    void Resort();
    // Every on/off change is preceded by a snapshot for the history.
    void RecordState();
    void SwitchGroups(int bOn);
    void SwitchLayers(int bOn);
    void DeleteSelected();
    void SetActive();
    void SetByLayer();
    void ModifySelected();
    int CountShown(const CMXUserLayer& group, int& nLayers) const;
};

// Sets the layer's on flag, and with bApplyAll that of the layer of the same name (any
// case) in every other data set of the file set.
void MXSwitchLayer(CMXSystemLayer& layer, int bOn, bool bApplyAll, CMXMapFileSet* pFileSet);
void MXSwitchGroup(CMXUserLayer& group, int bOn, bool bApplyAll, CMXMapFileSet* pFileSet);
