#pragma once
// Picked entities and chosen layers wait in a tool, a dialog or the selection until the
// operator goes on; an undo, a layer's deletion or a save in between may have taken some
// of them out of the map (and the history may have freed them). Such entries are found
// by their addresses alone, never read. MXObjectsLeavingCount tells a holder whether
// anything left the map since it last looked.
#include <vector>

class CMXCursorList;
class CMXEntity;
class CMXMapFileSet;
class CMXSystemLayer;
class CMXVectorEngine;

// The entities linked in a layer of one data set, or of any data set of a map (but the
// one that is leaving it, when one is named), as they are when first asked about: the
// layers are walked only when a question comes (a holder that holds nothing asks none),
// so the object is asked while the layers stand as they were when it was made.
class CMXLinkedEntities
{
public:
    explicit CMXLinkedEntities(const CMXVectorEngine& dataSet);
    explicit CMXLinkedEntities(const CMXMapFileSet& files, const CMXVectorEngine* pLeaving = nullptr);

    bool Has(const CMXEntity* pEntity) const;
    // Whether every entity of the list is linked.
    bool HasAll(const CMXCursorList& list) const;
    // Keeps only the list's linked entities, in order; true when any was dropped.
    bool KeepLinked(CMXCursorList& list) const;

private:
    template <typename Visit> void ForEachLayer(Visit visit) const;

    std::vector<const CMXVectorEngine*> m_dataSets;
    mutable bool m_bWalked = false;
    // Sorted by address.
    mutable std::vector<const CMXEntity*> m_linked;
};

// Keeps only the list's entities that are linked in a layer of the data set, in order.
void MXKeepLinkedEntities(const CMXVectorEngine& dataSet, CMXCursorList& list);
// Whether the layer is one of the data set's system layers.
bool MXIsLayerOf(const CMXVectorEngine& dataSet, const CMXSystemLayer* pLayer);
// Keeps only the data set's system layers of the list, each once, in order.
void MXKeepLinkedLayers(const CMXVectorEngine& dataSet, std::vector<CMXSystemLayer*>& layers);
