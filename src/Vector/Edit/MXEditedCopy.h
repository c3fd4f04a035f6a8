#pragma once
// What the vertex, change and hole-polygon tools share when they put their results into
// a data set. An edited copy takes the place of its entity under the entity's id: the
// copy goes in first, and only when the data set took it is the entity unlinked (it then
// lives on in the undo record the tool writes). A copy the data set refuses (its layer,
// symbol or text style missing) is deleted with an error line in the command window, and
// the entity stays where it was, so an edit never loses an entity.
#include <memory>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

class CMXEntity;
class CMXSystemLayer;
class CMXVectorEngine;

// True when the entity is linked in the data set as the first entity with its id in its
// layer: the one an unlink by id takes. An entity that undo took out, or one of another
// data set, is not.
bool MXIsLinkedInDataSet(const CMXVectorEngine& dataSet, const CMXEntity& entity);

// Whether putting the copy in the entity's place would change nothing: the copy is of
// the entity's type, layer and style and holds the same geometry and values.
bool MXIsUnchangedCopy(const CMXEntity& entity, const CMXEntity& copy);

// Puts the copy in the entity's place; returns the copy as linked (owned by the data
// set), or null when the entity is not linked there or the copy was refused.
CMXEntity* MXPutEditedCopy(CMXVectorEngine& dataSet, CMXEntity& entity, std::unique_ptr<CMXEntity> copy);

// Adds a new entity with a new id; null (entity deleted, error line) when refused.
CMXEntity* MXAddMadeEntity(CMXVectorEngine& dataSet, std::unique_ptr<CMXEntity> entity);

// MXPutEditedCopy for every entity of a selection, the same entities replaced, refused
// and reported in the same order, in time linear in the selection: whether an entity is
// linked is looked up in an index of its layer (made once, on its first use), and the
// replaced entities are unlinked together when the batch is done (Finish, or when it
// goes). An entity put once in the batch counts as unlinked for the rest of it, and the
// next entity with its id in its layer (ids are unique but for such a pair) as the first.
class CMXEditedCopies
{
public:
    explicit CMXEditedCopies(CMXVectorEngine& dataSet) : m_dataSet(dataSet) {}
    ~CMXEditedCopies() { Finish(); }
    CMXEditedCopies(const CMXEditedCopies&) = delete;
    CMXEditedCopies& operator=(const CMXEditedCopies&) = delete;

    CMXEntity* Put(CMXEntity& entity, std::unique_ptr<CMXEntity> copy);
    // Unlinks the entities replaced so far.
    void Finish();

private:
    bool IsLinked(const CMXEntity& entity);

    CMXVectorEngine& m_dataSet;
    // For each layer looked into: the first entity of each id in its list.
    std::unordered_map<const CMXSystemLayer*, std::unordered_map<int, const CMXEntity*>> m_firstById;
    std::unordered_set<const CMXEntity*> m_put;
    // Layers and ids whose first entity was put: their first is looked for in the list.
    std::set<std::pair<const CMXSystemLayer*, int>> m_putIds;
    std::vector<CMXEntity*> m_replaced;
};
