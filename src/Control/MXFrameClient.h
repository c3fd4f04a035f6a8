#pragma once
// What the frame tells its panes and modeless tool dialogs about the open map. A pane
// or dialog implements the calls that concern it (the layer pane, the index bar, the
// References dialog, the symbol dialogs, the dialogs with layer lists, the command
// window, the entity-information pane); the others do nothing. What a data set that
// leaves takes with it every client says itself: a client that forgot would keep
// pointers into freed memory.

class CMXMapFileSet;
class CMXUserLayerList;
class CMXVectorEngine;
class CMXVertex;

class IMXFrameClient
{
public:
    virtual ~IMXFrameClient() = default;
    // The document registered its map file set; null when the document closed.
    virtual void OnMapFileSetChanged(CMXMapFileSet*) {}
    // A data set is about to leave the map and be freed (a reference removed, the map
    // closed); it is still whole. Whoever keeps it, its attribute engine, or a layer,
    // symbol or entity of it forgets them here, and says why where the operator waits
    // on it. Every frame-kept pane and dialog is told, one by one, by the frame.
    virtual void OnDataSetLeaving(CMXVectorEngine*) = 0;
    // The layer pane rebuilds itself from a data set's layer groups.
    virtual void RebuildLayers(const CMXUserLayerList*) {}
    // The dialogs with layer lists refill them from a data set's layer groups.
    virtual void RefillLayerLists(const CMXUserLayerList*) {}
    // A drawing attribute (kind as MXDrawAttributeFlag) of the data set changed.
    virtual void OnDrawAttributeChanged(CMXVectorEngine*, int) {}
    // The symbol dialogs take the data set's symbols.
    virtual void OnSymbolsChanged(CMXVectorEngine*) {}
    virtual void OnDataSetActivated(CMXVectorEngine*) {}
    // The document's contents are going: image lists and the layer grid empty.
    virtual void OnDocumentCleared() {}
    virtual void OnIndexRedraw(bool) {}
    // The command window's last point.
    virtual void OnLastPoint(const CMXVertex&) {}
    virtual void OnResetEntityInfo() {}
};
