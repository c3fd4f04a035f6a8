#pragma once
// The attribute side of the edit history. The attribute change history of each data set
// steps back and forward with the document's Undo and Redo, and the values a command
// writes on the operator's behalf are one step of the history: Undo gives the store back
// what it held (a dBase record's bytes; the written fields' values of a table's rows, by
// field, and the widths of the fields the writes widened), Redo writes the values again.
// A row that work no step records changed since keeps what it holds, and the operator is
// told which.
#include "Vector/Engine/MXUndoManager.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CMXDBEngine;
class CMXDBEngineArray;
struct MXStoredWrite;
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

// The one way every command writes attribute values into a store. A value is stored
// whole, its field widened where the store can do that without loss (the tables in
// memory), or its row is refused before any of its fields is written, with the value
// named (MXMisfitMessage); nothing is cut. What the writes changed becomes one step of
// the edit history when the writer commits (or ends).
class CMXAttributeWriter
{
public:
    // pEngines: where the step finds the data set's engine when it is undone (null: the
    // engine itself). pHistory: null, nothing is recorded. nOperation: the command's
    // view mode code.
    CMXAttributeWriter(CMXDBEngine& engine, const CMXDBEngineArray* pEngines, CMXUndoManager* pHistory,
                       short nOperation);
    ~CMXAttributeWriter();
    CMXAttributeWriter(const CMXAttributeWriter&) = delete;
    CMXAttributeWriter& operator=(const CMXAttributeWriter&) = delete;

    // The entity's row in the table takes the values of the named fields (named as the
    // store names them, ignoring case); every other field keeps its value, and a row made
    // for the entity holds nothing else. 1 when the row holds the values (written, or held
    // already: pbChanged tells), 0 when refused: misfit names the value that does not fit,
    // or, with no misfit, GetMissingField the field the table does not have.
    int WriteFields(const std::string& table, int nId, const std::vector<std::string>& fields,
                    const std::vector<std::string>& values, MXValueMisfit& misfit, bool* pbChanged = nullptr);
    // Every field of the table, in store order (element 0 the id where the table has an
    // id field: a row is always the entity's own).
    int WriteRow(const std::string& table, int nId, const std::vector<std::string>& values, MXValueMisfit& misfit,
                 bool* pbChanged = nullptr);
    // Adds a field to the table, or refuses it before anything changes with the reason.
    int AddField(const std::string& table, const std::string& field, const std::string& type, std::string& reason);
    // The field the last refused write named that the table does not have.
    const std::string& GetMissingField() const { return m_strMissingField; }
    // Whether anything was changed since the last commit.
    bool HasChanges() const { return !m_steps.empty(); }
    // What was changed since the last commit becomes one step of the edit history.
    void Commit();
    // A change no step could take back was made beside the writer's (values dropped with
    // a field): nothing it changed is recorded, then or later.
    void DiscardHistory();

    class CStep;
    class CRowsKept;

private:
    // The table's field names, read once per table.
    const std::vector<std::string>* FieldNames(const std::string& table);
    // The type of the table's field at the index, read once per table.
    const std::string& FieldType(const std::string& table, int nField);
    std::vector<std::string> NamesOf(const std::string& table, const std::vector<int>& fields);
    int WriteIndexes(const std::string& table, int nId, const std::vector<int>& fields,
                     const std::vector<std::string>& values, MXValueMisfit& misfit, bool* pbChanged);
    // An ODBC database: the row read once before and once after the write.
    int WriteOdbcRow(const std::string& table, int nId, const std::vector<int>& fields,
                     const std::vector<std::string>& values, bool& bHadRow, std::vector<std::string>& before,
                     std::vector<std::string>& after);
    // Any other store, value by value.
    int WriteValueByValue(const std::string& table, int nId, const std::vector<int>& fields,
                          const std::vector<std::string>& values, MXValueMisfit& misfit, bool& bHadRow,
                          std::vector<std::string>& before, std::vector<std::string>& after);
    // The last step when it takes the write (takes), else a new one (make).
    template <class Step, class Takes, class Make> Step& StepFor(Takes takes, Make make);

    CMXDBEngine& m_engine;
    const CMXDBEngineArray* m_pEngines;
    CMXUndoManager* m_pHistory;
    short m_nOperation;
    std::map<std::string, std::vector<std::string>> m_names;
    std::map<std::string, std::vector<std::string>> m_types;
    // The fields last written by name, and their indexes.
    std::string m_strLastTable;
    std::vector<std::string> m_lastFields;
    std::vector<int> m_lastIndexes;
    // How the table last written keeps its rows.
    enum class Store
    {
        DbaseFile,
        InMemory,
        ValueByValue
    };
    std::string m_strStoreTable;
    Store m_nStore = Store::ValueByValue;
    // What the last write into a table in memory changed (its room kept between writes).
    std::unique_ptr<MXStoredWrite> m_pStored;
    std::vector<std::unique_ptr<CStep>> m_steps;
    std::string m_strMissingField;
};

// The values (in the order of the table's fields, element 0 the id where the table has
// an id field) written as the entity's row through a writer, as one step of the history.
// 1 written, 0 refused (misfit names why); pbChanged: whether the row changed.
int MXWriteAttributeRow(CMXDBEngine& engine, const CMXDBEngineArray& engines, CMXUndoManager* pHistory,
                        const std::string& table, int nId, const std::vector<std::string>& values,
                        MXValueMisfit& misfit, bool* pbChanged = nullptr);
