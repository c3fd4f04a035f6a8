#pragma once
// The attribute side of merging another map file into a data set: reading the file's
// store, adding its tables and fields to the data set's store and copying rows under
// the entities' new ids. Reached by the data set through its store link.
#include <string>

class CMXDBEngine;

// A new engine on the store as it is (no working copy); null when it does not open.
CMXDBEngine* MXOpenStoreToRead(const std::string& path, const std::string& driver);
// Adds the source's tables and fields that the target lacks, after checking every name
// and type; false with the message and nothing added when one cannot be made.
bool MXMergeStoreTables(CMXDBEngine& source, CMXDBEngine& target, std::string& message);
// The source row of the entity, field by field by name, as a new row of the target
// table under the new id; false when the source has no such row or it cannot be added.
bool MXCopyStoreRow(CMXDBEngine& source, const std::string& sourceTable, CMXDBEngine& target,
                    const std::string& targetTable, int nSourceId, int nNewId);
