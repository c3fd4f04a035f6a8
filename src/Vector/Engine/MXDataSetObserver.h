#pragma once
// Windows that show an entity or a layer of a data set (the entity-information pane,
// the attribute input dialog) register here. The data set tells them before an entity
// or a layer leaves it, so that none of them goes on showing an object that is going
// away. Without registered observers nothing happens.
class CMXVectorEngine;

class IMXDataSetObserver
{
public:
    virtual ~IMXDataSetObserver() = default;
    // Forget every entity and layer shown (the pane clears itself, the attribute dialog
    // clears its fields and hides).
    virtual void OnObjectsLeaving() = 0;
    // A whole data set is about to be freed (a reference removed, the map closed): with
    // it go its layers, its entities and its attribute engine. An observer that keeps
    // anything of it forgets it here; by default it forgets whatever it shows.
    virtual void OnDataSetLeaving(CMXVectorEngine&) { OnObjectsLeaving(); }
    // The data set's attribute store moved with the map (Save As into another format,
    // Export): its engine, the same object, now reads and writes the store the map names.
    // An observer showing rows read from the old store shows them again from the new one.
    virtual void OnStoreMoved(CMXVectorEngine&) {}
    // The data set's store is about to move with the map: an observer holding something the
    // operator gave for it and not yet written (a value typed into a dialog) writes it now
    // or asks, so that nothing given is dropped without a word.
    virtual void OnStoreMoving(CMXVectorEngine&) {}
};

// The caller keeps ownership and removes the observer before destroying it.
void MXAddDataSetObserver(IMXDataSetObserver* observer);
void MXRemoveDataSetObserver(IMXDataSetObserver* observer);
// Tells every registered observer, in registration order.
void MXNotifyObjectsLeaving();
// Tells every registered observer, in registration order, that the data set is about to
// be freed; it is still whole while they are told. Every entity of it counts as leaving.
void MXNotifyDataSetLeaving(CMXVectorEngine& dataSet);
// Tells every registered observer, in registration order, that the data set's store is
// about to move, and that it moved.
void MXNotifyStoreMoving(CMXVectorEngine& dataSet);
void MXNotifyStoreMoved(CMXVectorEngine& dataSet);
// How often objects were about to leave so far: a holder of picks that saw another
// count when it last looked re-checks them (MXLinkedEntities.h) before using them.
unsigned MXObjectsLeavingCount();
