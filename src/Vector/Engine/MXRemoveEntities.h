#pragma once
// Removing many entities at once. A list unlinks one entity by walking to it, so taking
// thousands out of a long layer one by one costs the square of its length; these walk
// each list once and do what the single removals would have done one after another: the
// entities that stay keep their order, nothing is freed. When anything was removed, the
// list's shared cursor stands at its end.
#include "Vector/Data/MXCursorList.h"

#include <unordered_map>
#include <unordered_set>
#include <vector>

class CMXVectorEngine;

// For each id, its first `count` items go, as that many RemoveById calls would take them.
// The counts are used up: what is left in them was not found.
void MXRemoveByIdCounts(CMXCursorList& list, std::unordered_map<int, int>& counts);
// Every occurrence of every pointer of the set goes, as Remove would take them.
void MXRemoveEach(CMXCursorList& list, const std::unordered_set<CMXEntity*>& entities);
// What CMXVectorEngine::RemoveEntity does for each entity in turn (the first entity with
// its id leaves its layer). An entity linked in its layer is unlinked where the layer
// keeps it, so k entities cost k steps whatever the layer's length; only the others (an
// entity not linked there, a copy standing for one by its id) make a walk of each layer
// they name, once. Null entities and those without a layer are passed over.
void MXRemoveEntities(CMXVectorEngine& dataSet, const std::vector<CMXEntity*>& entities);
