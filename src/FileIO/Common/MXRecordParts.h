#pragma once
// The records a list of entities makes in a file that keeps multi-part records (a
// shapefile, a ZRM map): each entity alone, except that the further parts of a multi-part
// record go back into the record of their first part. Parts are told by the row they
// share: in a dBase store the record that holds it (lines or polygons), in any other
// store, or without one, the entity id (lines: the parts of a ZRM record share its id).
#include <utility>
#include <vector>

class CMXDBEngine;
class CMXEntity;

// The first part (the entity holding the row, or else the first met) and the further ones.
using MXRecordParts = std::pair<CMXEntity*, std::vector<CMXEntity*>>;

std::vector<MXRecordParts> MXGroupRecordParts(const std::vector<CMXEntity*>& entities, const CMXDBEngine* engine);
