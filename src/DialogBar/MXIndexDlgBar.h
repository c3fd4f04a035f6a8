#pragma once
// The index bar "작게보기": a small overview of everything the open document holds,
// fitted into the bar, with the part the map view shows outlined in green. Clicks and
// drags on it pan the map view, zoom it in or out about the clicked point, or set its
// window from two clicks; the right button chooses among these and opens the choice of
// the layers the overview draws.
//
// The overview is drawn once into the bar's own surface with its own renderer and kept;
// ordinary repaints only copy it and draw the outline again. It is drawn anew after a
// resize, a background change, a change of the overview's layers, whenever a caller
// asks for it (RequestRedraw with bRebuild), and on any redraw request once what is
// loaded (data sets, elevation model, raster images) spans another extent than the drawn
// one.
#include "Vector/Data/MXVertex.h"
#include "Vector/Data/MXVertexList.h"
#include "Vector/Draw/MXDraw.h"
#include "Vector/Draw/MXViewCodes.h"
#include "Vector/Draw/ui/MXDibSurface.h"
#include "app/MainFrame.h"

#include <QMenu>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <functional>

class CMXImgEngine;
class CMXMapFileSet;
class CSDM;

// Commands of the bar's right-button menu.
enum MXIndexCommand : int
{
    MX_ID_INDEX_ZOOM_IN = 33085,
    MX_ID_INDEX_ZOOM_OUT = 33086,
    MX_ID_INDEX_ZOOM_PAN = 33087,
    MX_ID_INDEX_ZOOM_WINDOW = 33088,
    MX_ID_INDEX_LAYER_ON_OFF = 33103,
};

class CMXIndexDlgBar : public QWidget, public IMXFrameClient
{
    Q_OBJECT
public:
    // Chooses the layers the overview draws, modally, for the file set's data sets.
    using LayerViewDialog = std::function<void(QWidget* pParent, CMXMapFileSet& fileSet)>;
    // The one dialog the command "Layer On/Off" opens; while none is installed the
    // command is disabled.
    static void SetLayerViewDialog(LayerViewDialog dialog);

    explicit CMXIndexDlgBar(QWidget* pParent = nullptr);
    ~CMXIndexDlgBar() override;

    // What the bar needs of the frame: whether a document is open (without one the bar is
    // grey and has no menu) and how to make the map view draw its map again after the
    // bar changed the view windows. Both are optional.
    std::function<bool()> m_fnIsDocumentOpen;
    std::function<void()> m_fnRefreshView;

    void SetMapFileSet(CMXMapFileSet* pMapFileSet);
    CMXMapFileSet* GetMapFileSet() const { return m_pMapFileSet; }
    // The frame's elevation model (not owned; null: none): while a model is loaded its
    // extent is part of the overview's.
    void SetElevationModel(const CSDM* pModel) { m_pElevationModel = pModel; }
    // The frame's raster images (not owned; null: none): the extents of the loaded images
    // are part of the overview's.
    void SetImageEngine(const CMXImgEngine* pImages) { m_pImageEngine = pImages; }

    // The background setting changed: the overview is drawn again.
    void SetWhiteBackground(int bWhite);
    // With bRebuild the overview is drawn again; otherwise only the outline moves.
    void RequestRedraw(int bRebuild);
    // Repaints the bar when it is shown.
    void InvalidateIfShown(bool bErase);
    // The rectangle widened in one direction to the bar's aspect ratio, its centre kept.
    // A rectangle without width or height is first given the other side's size (1 for a
    // single point), so that the ratio is defined.
    CMXMBR FitToClientAspect(CMXMBR rect) const;
    static CMXMBR FitToAspect(CMXMBR rect, int nWidth, int nHeight);

    // Runs a command of the right-button menu.
    bool OnCommand(int id);
    int GetZoomMode() const { return m_nZoomMode; }
    bool IsCornerSet() const { return m_bCornerSet != 0; }
    // The menu the last right-button release showed; null when it showed none.
    QMenu* ContextMenu() const { return m_pMenu.data(); }
    // How often the overview was drawn anew, for tests and the benchmark.
    int RebuildCount() const { return m_nRebuildCount; }
    // Draws the overview into the surface now when it must be drawn again.
    void RebuildIfDirty();
    const CMXDibSurface& Surface() const { return m_dibSurface; }
    const CMXDraw& Renderer() const { return m_draw; }

    // IMXFrameClient
    void OnMapFileSetChanged(CMXMapFileSet* pMapFileSet) override { SetMapFileSet(pMapFileSet); }
    void OnIndexRedraw(bool bRebuild) override { RequestRedraw(bRebuild ? 1 : 0); }
    // The overview drew the leaving data set: it is drawn again without it at the next
    // paint, which comes after the data set is gone.
    void OnDataSetLeaving(CMXVectorEngine*) override { RequestRedraw(1); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    bool IsDocumentOpen() const;
    // A merge writes into the map on another thread.
    bool IsMapHeld() const;
    bool HasDataSets() const;
    bool IsInsideClient(QPoint point) const;
    std::uint32_t BackgroundColor() const;
    // The union of the data sets' extents, the loaded elevation model's and the raster
    // images'.
    CMXMBR WholeExtent() const;
    // Whether what is loaded spans another extent than the overview drawn.
    bool ExtentMoved() const;
    void Rebuild();
    void OnLButtonDown(QPoint point);
    void OnRButtonUp(QPoint point);
    // Recentres the active view window on the point; the others move along.
    void PanTo(const CMXVertex& point);
    void ZoomAbout(const CMXVertex& point, bool bIn);
    void ZoomToCorners(const CMXVertex& second);
    void ViewWindowsChanged();
    void ShowMenu(QPoint point);

    CMXMapFileSet* m_pMapFileSet = nullptr;
    const CSDM* m_pElevationModel = nullptr;
    const CMXImgEngine* m_pImageEngine = nullptr;
    // The whole extent the overview was last drawn for: when what is loaded has another,
    // the next paint draws it anew.
    CMXMBR m_mbrDrawnExtent;
    int m_nZoomMode = MX_ZOOM_PAN;
    bool m_bButtonDown = false;
    CMXVertexList m_listOutline;
    CMXDibSurface m_dibSurface;
    CMXDraw m_draw;
    int m_bCornerSet = 0;
    CMXVertex m_vtFirstCorner;
    QPoint m_ptDrag;
    QPoint m_ptAnchor;
    // The device mapping of the last drawn overview; clicks convert through it.
    bool m_bMapped = false;
    int m_nRebuildCount = 0;
    QPointer<QMenu> m_pMenu;
};
