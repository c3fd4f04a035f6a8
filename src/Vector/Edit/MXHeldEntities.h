#pragma once
// A tool or tool dialog that keeps picked entities while it waits for the operator. An
// undo, a layer's deletion or another tool's run may take some of them out of the map
// meanwhile (and a save may free them); the map view asks such a holder to drop them
// before anything reads them.
class CMXLinkedEntities;

class IMXHeldEntities
{
public:
    virtual ~IMXHeldEntities() = default;
    // Forgets what is no longer linked, or starts the step over. True when anything was
    // dropped (the view then has the operator pick again).
    virtual bool DropUnlinked(const CMXLinkedEntities& linked) = 0;
};
