#pragma once
// What the vertex, change and hole-polygon tools share when they put their results into
// a data set. An edited copy takes the place of its entity under the entity's id: the
// copy goes in first, and only when the data set took it is the entity unlinked (it then
// lives on in the undo record the tool writes). A copy the data set refuses (its layer,
// symbol or text style missing) is deleted with an error line in the command window, and
// the entity stays where it was, so an edit never loses an entity.
#include <memory>

class CMXEntity;
class CMXVectorEngine;

// True when the entity is linked in the data set as the first entity with its id in its
// layer: the one an unlink by id takes. An entity that undo took out, or one of another
// data set, is not.
bool MXIsLinkedInDataSet(const CMXVectorEngine& dataSet, const CMXEntity& entity);

// Puts the copy in the entity's place; returns the copy as linked (owned by the data
// set), or null when the entity is not linked there or the copy was refused.
CMXEntity* MXPutEditedCopy(CMXVectorEngine& dataSet, CMXEntity& entity, std::unique_ptr<CMXEntity> copy);

// Adds a new entity with a new id; null (entity deleted, error line) when refused.
CMXEntity* MXAddMadeEntity(CMXVectorEngine& dataSet, std::unique_ptr<CMXEntity> entity);
