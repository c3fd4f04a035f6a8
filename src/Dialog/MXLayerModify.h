#pragma once
// "Modify..." of layer groups and layers, shared by the layer configuration dialog and the
// layer bar: one item opens the group or layer dialog with its values, several items open
// it in its several-items form, where "?" and an untouched choice keep each item's own.
#include <vector>

class CMXDBEngineArray;
class CMXLayerDlgBase;
class CMXUndoManager;
class CMXSystemLayer;
class CMXUserLayer;
class CMXVectorEngine;
class QWidget;

// Where a change of one item finds the data set's store (a new name takes the group's
// table with it) and the edit history (the change is one step of it); null: none.
struct MXLayerModifyStores
{
    const CMXDBEngineArray* pEngines = nullptr;
    CMXUndoManager* pHistory = nullptr;
};

// True when OK changed the items (the data set is then marked modified). Nothing chosen
// shows "레이어 그룹을 선택해 주십시오." / "레이어를 선택해 주십시오.". A new name whose
// table the store cannot give it is refused with the reason, and nothing changes.
bool MXModifyUserLayers(QWidget* parent, CMXVectorEngine* dataSet, const std::vector<CMXUserLayer*>& groups,
                        const MXLayerModifyStores& stores = {});
bool MXModifySystemLayers(QWidget* parent, CMXVectorEngine* dataSet, const std::vector<CMXSystemLayer*>& layers,
                          const MXLayerModifyStores& stores = {});

// A new or changed item takes the values every group and layer has (name, description,
// colours, line type and width) from the dialog.
void MXTakeLayerValues(const CMXLayerDlgBase& dialog, CMXUserLayer& group);
void MXTakeLayerValues(const CMXLayerDlgBase& dialog, CMXSystemLayer& layer);
