#pragma once
// Picked entities wait in a tool's list until the operator runs the tool; an undo or a
// deletion in between may have taken some of them out of the map (and the history may
// have freed them). Before a run, such entries are dropped by their addresses alone.
class CMXCursorList;
class CMXVectorEngine;

// Keeps only the list's entities that are linked in a layer of the data set, in order.
void MXKeepLinkedEntities(const CMXVectorEngine& dataSet, CMXCursorList& list);
