#pragma once
// Layer edits of the layer panels that need more than one data-set call: deleting a
// layer or a group together with its entities, moving a layer to another group, the
// colour table of the groups, and the overview switch carried by name to every data set.
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CMXMapFileSet;
class CMXUndoSnapshot;
class CMXSystemLayer;
class CMXUndoManager;
class CMXUserLayer;
class CMXVectorEngine;

// Deletes the layer with its entities, as one step of the edit history when one is given
// (Undo brings layer and entities back), for good otherwise. The active layer is refused
// by the data set before any entity is touched. MX_RESULT_SUCCESS / FAILURE.
int MXDeleteSystemLayerWithEntities(CMXVectorEngine& dataSet, CMXSystemLayer* layer, CMXUndoManager* history);
// Deletes the group with its layers and entities, as above; the group holding the active
// layer is refused by the data set.
int MXDeleteUserLayerWithEntities(CMXVectorEngine& dataSet, CMXUserLayer* group, CMXUndoManager* history);

// Moves the layer into the other group of its data set. It keeps its place in the
// priority list, so it is drawn as before. MX_RESULT_FAILURE when the layer or the
// group does not belong to the data set; nothing changes then.
int MXRelinkSystemLayer(CMXVectorEngine& dataSet, CMXSystemLayer* layer, CMXUserLayer* group);
// What an undo step of moves to other groups keeps: each layer (by number) with the group
// it left (by number). Exchanged, every layer goes back to that group, and again to the
// one it came from.
std::unique_ptr<CMXUndoSnapshot> MXRelinkUndo(std::vector<std::pair<short, short>> layerGroups);

// Colours the groups named in a colour table file (records "name red green blue",
// white space between; reading stops at the first incomplete record): line and fill
// colour from the low 8 bits of each number. Returns the number of records that named
// a group, or -1 when the file cannot be opened.
int MXApplyColorTable(CMXVectorEngine& dataSet, const std::string& path);

// Sets the layer's overview switch, and that of the layer with the same name (any
// letter case) in every other data set of the set.
void MXSetIndexView(CMXMapFileSet* fileSet, CMXSystemLayer& layer, int bIndexView);
