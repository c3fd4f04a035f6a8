#pragma once
// "C&lassification (분류).." writes part of the active data set into a new map file:
// the entities the operator selects (Run), or the layer groups and layers a CF table
// lists (RunByTable). The new file gets the chosen entities with their layers, every
// symbol definition and text style of the source (placed symbols and texts re-bound by
// symbol name and by font), and, when both sides have an attribute store, the tables
// of the copied layer groups with the rows of the copied entities under their new ids.
// The active data set is never changed and no undo step is recorded.
//
// The new map and its store are built in a folder beside the target and moved over the
// target only once everything is written: a run that stops part-way leaves an existing
// target as it was.
#include "general/MXGenerCommand.h"

#include <functional>
#include <string>
#include <vector>

class CMXDBEngineArray;
class IMXGenerTableDialogs;

// One layer of the file a classification wrote: its name, its layer group's, how many
// entities the layer of that name holds in the active data set and how many the file
// received.
struct MXClassifyLayerCount
{
    std::string layer;
    std::string group;
    int nSourceCount = 0;
    int nWrittenCount = 0;
};

class CMXGenerClassification : public CMXGenerCommand
{
public:
    void Init(CMXMapFileSet* pMapFileSet, CMXDBEngineArray* pDBEngines);

    // Classification of the completed selection (clipped parts with Clip Inside).
    // Not in selection state 3: MX_TOOL_CHANGED at once (the view ends the tool);
    // nothing selected, or no store and the operator declines: MX_TOOL_NONE;
    // otherwise MX_TOOL_CHANGED.
    short Run(CMXSelect* pSelect) override;
    // Classification by a CF table, asked for at once.
    short RunByTable();

    // The entities that could not be put into the new data set in the last run (a
    // placed symbol or text whose definition could not be re-bound, or one the new
    // data set refused); they are reported in the command window and left out.
    int m_nSkipped = 0;
    // The file the last run wrote and its layers in the file's order; empty when the
    // last run wrote nothing.
    std::string m_strWrittenPath;
    std::vector<MXClassifyLayerCount> m_arrLayerCounts;
    // Told after each run that wrote a file (none by default): the window shows the result.
    std::function<void(const CMXGenerClassification&)> m_fnFinished;

    CMXDBEngineArray* m_pDBEngines = nullptr;
    // The table and file questions; null: the installed ones.
    IMXGenerTableDialogs* m_pTableDialogs = nullptr;

    // The selection method of Clip Inside.
    static constexpr int kClipInside = 5;

private:
    IMXGenerTableDialogs& TableDialogs() const;
    CMXDBEngine* SourceEngine(const CMXVectorEngine& source) const;
};
