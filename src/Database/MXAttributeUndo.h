#pragma once
// The attribute side of the edit history. The attribute change history of each data set
// steps back and forward with the document's Undo and Redo, and an attribute row the
// operator writes is one step of the history: Undo puts the old values back in the store
// (or takes away the row the write made), Redo writes the new ones again.
#include "Vector/Engine/MXUndoManager.h"

#include <string>
#include <vector>

class CMXDBEngine;
class CMXDBEngineArray;
struct MXValueMisfit;

// Steps the change history of the data set's attribute engine with the edit history.
class CMXAttributeHistoryFollower : public IMXUndoFollower
{
public:
    explicit CMXAttributeHistoryFollower(const CMXDBEngineArray& engines) : m_engines(engines) {}

    int Mark(short nDataSetId) override;
    int StepBack(short nDataSetId, int nMark) override;
    void StepForward(short nDataSetId, int nSteps) override;

private:
    const CMXDBEngineArray& m_engines;
};

// Writes the values (in the order of the names, element 0 the id where the table has an
// id field) as the row of the entity in the table (CMXDBEngine::WriteEntityRow): its row
// is updated, or made when it has none; a value its field cannot hold is named in misfit
// and nothing is written. With a history the write is recorded as one step for the data
// set, which finds its engine in the array when it is undone or redone. The engine's
// result (1 written, 0 not); nothing is recorded when the write failed or changed
// nothing, which pbChanged tells.
int MXWriteAttributeRow(CMXDBEngine& engine, const CMXDBEngineArray& engines, CMXUndoManager* pHistory,
                        short nDataSetId, const std::string& table, int nId, const std::vector<std::string>& names,
                        const std::vector<std::string>& types, const std::vector<std::string>& values,
                        MXValueMisfit& misfit, bool* pbChanged = nullptr);
