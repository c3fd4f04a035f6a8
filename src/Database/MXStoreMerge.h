#pragma once
// The attribute side of merging another map file into a data set: reading the file's
// store, adding its tables and fields to the data set's store and copying rows under
// the entities' new ids. Reached by the data set through its store link.
#include <string>
#include <utility>
#include <vector>

class CMXDBEngine;
struct MXStoreRowCopy;

// A new engine on the store as it is (no working copy); null when it does not open.
CMXDBEngine* MXOpenStoreToRead(const std::string& path, const std::string& driver);
// Readies the target for the source's tables and the rows to copy: every value of every
// row is checked against the field it goes to before anything changes. The tables the
// target lacks are made as the source lays them out (widths and decimals), the fields it
// lacks added, and fields too narrow for a value widened, where the target keeps its
// tables in memory; one line per change of a table the target had goes to `notes`. A
// value the target cannot hold whole (the fields of a shapefile map's own .dbf are never
// changed by a merge), a name or a type that cannot be used: false with the message
// (table, field and value) and the target unchanged.
bool MXMergeStoreTables(CMXDBEngine& source, CMXDBEngine& target, const std::vector<MXStoreRowCopy>& rows,
                        std::string& message, std::vector<std::string>& notes);
// The rows of a map's entities (table and entity id each) moved into a new database store
// (kind 0) that holds no table yet: every table of the source is made there as it is laid
// out, and each entity's row written whole under its id (a made entity whose store names
// the row it takes, RowSourceOf, takes that row). False with the message (table, field or
// entity) when a table or a row cannot be made; the target is then not to be used.
bool MXCopyMapRowsIntoNewStore(CMXDBEngine& source, CMXDBEngine& target,
                               const std::vector<std::pair<std::string, int>>& entities, std::string& message);
// The source row of the entity, field by field by name, as a new row of the target
// table under the new id, every value whole; false when the source has no such row or
// it cannot be added.
bool MXCopyStoreRow(CMXDBEngine& source, const std::string& sourceTable, CMXDBEngine& target,
                    const std::string& targetTable, int nSourceId, int nNewId);
