#pragma once
// The frame's modeless tool dialogs, registered by the subsystems that build them: each
// under its resource id, with a factory the frame calls when it is made (after its bars
// and panes, hidden, in the frame's fixed order). A factory reaches the frame and the
// open document only through the interfaces below, never through the frame's classes.
#include <functional>
#include <vector>

class CMXImgEngine;
class CMXSelect;
class QWidget;

// The open map document as the dialogs see it.
class IMXMapDocument
{
public:
    virtual ~IMXMapDocument() = default;
    virtual CMXSelect& GetSelect() = 0;
    // The document's map views, in the order they were made.
    virtual std::vector<QWidget*> Views() const = 0;
};

// What the frame gives the dialogs it makes.
class IMXDialogFrame
{
public:
    virtual ~IMXDialogFrame() = default;
    // The active map window's view; null without a map window.
    virtual QWidget* ActiveMapView() const = 0;
    // The active map window's document; null without a map window.
    virtual IMXMapDocument* ActiveMapDocument() const = 0;
    // The program's raster image engine: the images shown under the maps.
    virtual CMXImgEngine& ImgEngine() const = 0;
};

// pParent is the frame, the dialog's owner.
using MXDialogFactory = std::function<QWidget*(IMXDialogFrame& frame, QWidget* pParent)>;

// Registers the dialog of the resource id; an empty factory removes it. Frames made
// afterwards create it.
void MXRegisterModelessDialog(int nResourceId, MXDialogFactory factory);
// The factory registered under the resource id; null when there is none.
const MXDialogFactory* MXFindModelessDialog(int nResourceId);
