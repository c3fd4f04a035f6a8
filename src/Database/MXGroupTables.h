#pragma once
// A map's rows belong to its entities, not to the names of its layers. A layer group's
// table in the store is found by the group's name, so the table takes the group's new
// name with it when the group is renamed, and entities that move to another group take
// their rows into that group's table, field by field by name. Both are steps of the edit
// history: Undo gives back the old name with its table, and the rows where they were.
#include "Vector/Data/MXLayerSettings.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class CMXDBEngine;
class CMXDBEngineArray;
class CMXSystemLayer;
class CMXUndoManager;
class CMXUndoSnapshot;
class CMXUserLayer;
class CMXVectorEngine;

// One entity whose row goes from its old group's table into its new group's.
struct MXRowMove
{
    int nId = 0;
    std::string fromTable;
    std::string toTable;
};

class CMXGroupTables
{
public:
    // pEngines: where an undo step finds the data set's store again (it may be rebound
    // meanwhile; null: the engine itself).
    CMXGroupTables(CMXDBEngine& engine, const CMXDBEngineArray* pEngines);

    // The store's table of the group as the map writers find it: the group's name, else
    // its upper-case ZRM form. Empty when the store has none.
    static std::string TableOf(CMXDBEngine* engine, const std::string& groupName);
    // Whether two groups keep their rows in different tables (a dBase file's own table
    // holds the rows of every group of its map).
    bool SeparateTables(const std::string& fromTable, const std::string& toTable) const;

    // Why the group's table cannot follow it to the new name, in the operator's words
    // (another table of the name in any case, a store that cannot rename its tables);
    // empty when it can, or when the group has no table.
    std::string CheckRename(const std::string& groupName, const std::string& newName);
    // Renames the group's table (after CheckRename); true when there was none.
    // reason: the store's message when it refused.
    bool RenameTable(const std::string& groupName, const std::string& newName, std::string& reason);

    // The fields of the from-table (as it names them) that the to-table has no field of
    // the name for (ignoring case): their values cannot move with a row.
    std::vector<std::string> FieldsMissingIn(const std::string& fromTable, const std::string& toTable);

    // Moves each row into its new table, field by field by name (a field the new table
    // lacks is left behind; one the old row lacks keeps what the new table held), and
    // deletes it from the old one. The returned stand-in gives back both tables' rows of
    // the entities when exchanged (by Undo and again by Redo). Null when nothing moved.
    std::unique_ptr<CMXUndoSnapshot> CarryRows(const std::vector<MXRowMove>& moves, short nDataSetId);

private:
    CMXDBEngine& m_engine;
    const CMXDBEngineArray* m_pEngines;
};

// The rows of entities that move to other groups of a data set, gathered before the move
// and carried after it: a target group without a table gets one laid out as the first
// table whose rows go to it.
class CMXRowCarrier
{
public:
    CMXRowCarrier(const CMXVectorEngine& dataSet, const CMXDBEngineArray* pEngines);

    // The entity leaves the group for the other (nothing when they keep their rows in
    // one table).
    void Add(int nId, const CMXUserLayer* from, const CMXUserLayer* to);
    bool IsEmpty() const { return m_moves.empty(); }
    // Before the move: when a target's table lacks fields of a row going to it, the
    // operator is told which (what: the move, in the operator's words) and chooses between
    // the move without those values and no move at all, which Enter offers. False: no move.
    bool ConfirmMissingFields(const std::string& what);
    // After the move: the rows go to their new tables. The stand-in gives them back where
    // they were when exchanged; null when no row moved.
    std::unique_ptr<CMXUndoSnapshot> Carry();

private:
    struct GroupMove
    {
        int nId;
        std::string fromTable;
        std::string toGroup;
    };
    CMXDBEngine* m_pEngine = nullptr;
    const CMXDBEngineArray* m_pEngines;
    short m_nDataSetId;
    std::vector<GroupMove> m_moves;
};

// Undo and Redo exchange every stand-in of the list, in its order.
std::unique_ptr<CMXUndoSnapshot> MXJoinSnapshots(std::vector<std::unique_ptr<CMXUndoSnapshot>> snapshots);

// Gives the group the settings as one step of the edit history (none without pHistory);
// a new name takes the group's table with it, and the group's only layer when that bears
// the group's name (a layer of a ZRM or shapefile map, where layer and group are one
// thing). False, with the reason shown, when the table cannot take the name: then nothing
// changes.
bool MXApplyGroupSettings(CMXVectorEngine& dataSet, CMXUserLayer& group, const MXLayerSettings& settings,
                          const CMXDBEngineArray* pEngines, CMXUndoManager* pHistory);
// The same for a layer. A layer that is its group's only layer and bears the group's name
// (a layer of a ZRM or shapefile map, where layer and group are one thing) takes the
// group's name, and so its table, with its own.
bool MXApplyLayerSettings(CMXVectorEngine& dataSet, CMXSystemLayer& layer, const MXLayerSettings& settings,
                          const CMXDBEngineArray* pEngines, CMXUndoManager* pHistory);
