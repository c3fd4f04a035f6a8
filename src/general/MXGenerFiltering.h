#pragma once
// "&Filtering (삭제).." deletes whole layers from a data set: the operator picks or edits
// a Gener Filter table, and every layer group (kind U) or layer (kind S) it lists is
// deleted with its entities. The active layer and the layer group holding it are
// refused. A run is one step of the edit history: Undo brings back every layer it
// deleted, and the edits waiting in the history for the attribute tables stay there.
#include <string>
#include <vector>

class CMXUndoManager;
class CMXUserLayerList;
class CMXVectorEngine;
class IMXGenerTableDialogs;

class CMXGenerFiltering
{
public:
    CMXGenerFiltering() = default;
    virtual ~CMXGenerFiltering() = default;
    CMXGenerFiltering(const CMXGenerFiltering&) = delete;
    CMXGenerFiltering& operator=(const CMXGenerFiltering&) = delete;

    void SetVectorEngine(CMXVectorEngine* pVectorEngine) { m_pVectorEngine = pVectorEngine; }
    // Asks for the table (mode MX_RULE_TABLE_FILTER); Cancel does nothing. Returns the
    // number of layers deleted.
    int Run();
    // Deletes the layers of the rows in order (the work after OK). A row without ';' or
    // with nothing after its last ';' stops the run with a message; the rows before it
    // stay done.
    int DeleteLayers(const std::vector<std::string>& rows);
    // Keeps the data set's layer groups for the layer panes; true when the panes should
    // be refreshed (the data set still has a layer group).
    bool RefreshLayerControls();

    CMXVectorEngine* m_pVectorEngine = nullptr;
    CMXUserLayerList* m_pUserLayerList = nullptr;
    // The document's edit history (not owned), which records the run; none: the layers
    // are deleted for good.
    CMXUndoManager* m_pUndoManager = nullptr;
    // The dialogs to ask; null: the installed ones.
    IMXGenerTableDialogs* m_pDialogs = nullptr;
};
