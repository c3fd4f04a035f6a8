/*
 * Draws a small overview of the whole map and lets mouse clicks in it zoom or pan the data sets'
 * view windows. Rebuild draws the map into an off-screen surface and leaves the world-to-device
 * mapping in m_draw; paintEvent copies that surface, then draws the active data set's window and
 * the zoom band over it. Clicks go back through the same mapping, so they count only after a
 * rebuild has set m_bMapped, and they end in ViewWindowsChanged. The surface's dirty flag keeps
 * the costly redraw of the map apart from the cheap repaint of the outline.
 */
#include "DialogBar/MXIndexDlgBar.h"

#include "ImageEngine/MXImgEngine.h"
#include "ImageEngine/SDM.h"
#include "Platform/MXAppSettings.h"
#include "Vector/Draw/ui/MXPainterDC.h"
#include "Vector/Engine/MXMapFileSet.h"
#include "Vector/Engine/MXVectorEngine.h"
#include "Vector/Engine/MXViewSettings.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cfloat>
#include <vector>

namespace {

constexpr std::uint32_t kGray = 0xC0C0C0;
constexpr std::uint32_t kGreen = 0x00FF00;

// One dialog callback shared by all bars, created on first use. While it is empty, the menu entry
// is disabled and OnCommand refuses the command.
CMXIndexDlgBar::LayerViewDialog& InstalledLayerViewDialog()
{
    static CMXIndexDlgBar::LayerViewDialog dialog;
    return dialog;
}

// The negated test also counts a window with NaN coordinates as empty. A window of zero width or
// height is not empty, which is why FitToAspect has to handle that case.
bool IsEmptyWindow(const CMXMBR& window)
{
    return !(window.m_vtMin.x <= window.m_vtMax.x && window.m_vtMin.y <= window.m_vtMax.y);
}

// Returns a reference, so the zoom and pan methods change the data set's view window in place.
CMXMBR& WindowOf(CMXVectorEngine& dataSet)
{
    return dataSet.m_mxPriorityList.m_mxViewWindow;
}

// Leaves out null slots, so callers can dereference each entry. The pointers are borrowed from the
// file set.
std::vector<CMXVectorEngine*> DataSetsOf(CMXMapFileSet& fileSet)
{
    std::vector<CMXVectorEngine*> dataSets;
    for (CMXVectorEngine* dataSet : fileSet.m_dataSets)
        if (dataSet)
            dataSets.push_back(dataSet);
    return dataSets;
}

} // namespace

void CMXIndexDlgBar::SetLayerViewDialog(LayerViewDialog dialog)
{
    InstalledLayerViewDialog() = std::move(dialog);
}

// The first corner's start value is not tested anywhere here; m_bCornerSet tells whether a corner
// has been picked.
CMXIndexDlgBar::CMXIndexDlgBar(QWidget* pParent) : QWidget(pParent), m_vtFirstCorner(-DBL_MAX, -DBL_MAX, 0.0)
{
    setObjectName("163");
    setWindowTitle("Index");
    // Qt does not erase an opaque widget before a paint, so paintEvent has to fill the background
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(20, 20);
    resize(100, 100);
}

CMXIndexDlgBar::~CMXIndexDlgBar() = default;

void CMXIndexDlgBar::SetMapFileSet(CMXMapFileSet* pMapFileSet)
{
    m_pMapFileSet = pMapFileSet;
    m_bCornerSet = 0;
    // The mapping in m_draw still belongs to the previous map, so clicks are ignored until Rebuild
    // has set a new one.
    m_bMapped = false;
    m_dibSurface.SetDirty(1);
    InvalidateIfShown(true);
}

void CMXIndexDlgBar::SetWhiteBackground(int)
{
    // The colour is always read from the application's setting, which is set already.
    m_dibSurface.SetDirty(1);
    InvalidateIfShown(true);
}

// Only the low byte of bRebuild counts: 0x100 alone does not force a rebuild. The order of the
// conditions matters, since IsMapHeld must cut the test short before ExtentMoved reads the
// extents.
void CMXIndexDlgBar::RequestRedraw(int bRebuild)
{
    // What is loaded is compared here, when a command has changed it, not on every paint:
    // a paint may come while a merge still writes the map on its worker.
    // While a merge writes, the extents are not read: the overview is simply rebuilt
    // once the merge has ended.
    if ((bRebuild & 0xFF) || IsMapHeld() || (IsDocumentOpen() && HasDataSets() && ExtentMoved()))
        m_dibSurface.SetDirty(1);
    InvalidateIfShown(false);
}

// Compares exactly with the extent stored by the last Rebuild. WholeExtent dereferences the file
// set, so HasDataSets must have been checked first.
bool CMXIndexDlgBar::ExtentMoved() const
{
    const CMXMBR extent = WholeExtent();
    return extent.m_vtMin != m_mbrDrawnExtent.m_vtMin || extent.m_vtMax != m_mbrDrawnExtent.m_vtMax;
}

void CMXIndexDlgBar::InvalidateIfShown(bool)
{
    // Qt paints the whole widget from the surface, so erasing or not makes no difference.
    if (isVisible())
        update();
}

// The callback, when set, decides alone and may report an open document without a file set;
// callers therefore test HasDataSets as well.
bool CMXIndexDlgBar::IsDocumentOpen() const
{
    return m_fnIsDocumentOpen ? m_fnIsDocumentOpen() : m_pMapFileSet != nullptr;
}

bool CMXIndexDlgBar::IsMapHeld() const
{
    return m_pMapFileSet && m_pMapFileSet->IsWriteHeld();
}

bool CMXIndexDlgBar::HasDataSets() const
{
    return m_pMapFileSet && m_pMapFileSet->GetCount() > 0;
}

// Row 0 and column 0 count as outside: in a bar 100 pixels wide, x runs from 1 to 99.
bool CMXIndexDlgBar::IsInsideClient(QPoint point) const
{
    return point.x() > 0 && point.y() > 0 && point.x() < width() && point.y() < height();
}

std::uint32_t CMXIndexDlgBar::BackgroundColor() const
{
    return MXIsWhiteBackground() ? 0xFFFFFF : 0x000000;
}

// Widens the shorter direction about the centre until the rectangle has the client's proportions,
// so nothing is cut off. A 100 x 100 rectangle in a 200 x 100 client gives rc 0.5 and rr 1, so pad
// is 50 on the left and right and the result is 200 x 100. An empty rectangle or a client without
// area returns the input unchanged.
CMXMBR CMXIndexDlgBar::FitToAspect(CMXMBR rect, int nWidth, int nHeight)
{
    if (IsEmptyWindow(rect) || nWidth <= 0 || nHeight <= 0)
        return rect;
    // A single point becomes a 1 x 1 square, and a vertical line of length 10 a 10 x 10 square,
    // which keeps the divisions below away from zero.
    double w = rect.GetWidth();
    double h = rect.GetHeight();
    // A point or a straight line along an axis has no aspect ratio of its own.
    if (w <= 0.0 && h <= 0.0)
        w = h = 1.0;
    else if (w <= 0.0)
        w = h;
    else if (h <= 0.0)
        h = w;
    const double cx = rect.m_vtMin.x + rect.GetWidth() / 2.0;
    const double cy = rect.m_vtMin.y + rect.GetHeight() / 2.0;
    rect.m_vtMin.x = cx - w / 2.0;
    rect.m_vtMax.x = cx + w / 2.0;
    rect.m_vtMin.y = cy - h / 2.0;
    rect.m_vtMax.y = cy + h / 2.0;
    const double rc = static_cast<double>(nHeight) / nWidth;
    const double rr = h / w;
    if (rc > rr) {
        const double pad = (rc * w - h) / 2.0;
        rect.m_vtMin.y -= pad;
        rect.m_vtMax.y += pad;
    } else if (rc < rr) {
        const double pad = (h / rc - w) / 2.0;
        rect.m_vtMin.x -= pad;
        rect.m_vtMax.x += pad;
    }
    return rect;
}

CMXMBR CMXIndexDlgBar::FitToClientAspect(CMXMBR rect) const
{
    return FitToAspect(rect, width(), height());
}

CMXMBR CMXIndexDlgBar::WholeExtent() const
{
    CMXMBR extent;
    for (CMXVectorEngine* dataSet : m_pMapFileSet->m_dataSets)
        if (dataSet && !IsEmptyWindow(dataSet->m_mxMBR))
            extent.Union(dataSet->m_mxMBR);
    if (m_pElevationModel && m_pElevationModel->m_bLoaded && !IsEmptyWindow(m_pElevationModel->GetMBR()))
        extent.Union(m_pElevationModel->GetMBR());
    // The extents the images were placed by (the image drawing uses the same), without
    // reading the files again.
    if (m_pImageEngine)
        for (const CMXImage* image : m_pImageEngine->m_arrImage)
            if (image && !IsEmptyWindow(image->m_mbrExtent))
                extent.Union(image->m_mbrExtent);
    return extent;
}

// When the rebuild has to wait, the dirty flag stays set, so a later paint makes up for it.
void CMXIndexDlgBar::RebuildIfDirty()
{
    // A new size needs a new overview; a resize event that keeps the size does not.
    if (m_dibSurface.GetWidth() != width() || m_dibSurface.GetHeight() != height())
        m_dibSurface.SetDirty(1);
    // The overview drawn before stays up while a merge writes the extents and entity
    // lists a rebuild would read.
    if (!IsDocumentOpen() || !HasDataSets() || IsMapHeld())
        return;
    if (m_dibSurface.IsDirty())
        Rebuild();
}

void CMXIndexDlgBar::Rebuild()
{
    const int w = width();
    const int h = height();
    // If the surface cannot be created, it stays dirty and the next paint tries again.
    if (w <= 0 || h <= 0 || !m_dibSurface.Create(w, h, 24))
        return;
    CMXPainterDC dc(&m_dibSurface.GetImage());
    dc.Painter().fillRect(QRect(0, 0, w, h), MXColorFromRef(BackgroundColor()));
    const CMXMBR extent = WholeExtent();
    // Stored before the fit to the client's proportions, because ExtentMoved compares it with the
    // unfitted extent.
    m_mbrDrawnExtent = extent;
    m_bMapped = !IsEmptyWindow(extent);
    if (m_bMapped) {
        m_draw.m_pDC = &dc;
        m_draw.SetViewport(0, 0, w, h);
        m_draw.SetWorldWindow(FitToClientAspect(extent));
        m_draw.m_crBackground = BackgroundColor();
        m_draw.DrawOverviewDataSets(DataSetsOf(*m_pMapFileSet), m_pMapFileSet->GetActive());
        // dc is local, so the pointer must not outlive this block. The viewport and world window
        // stay in m_draw for DeviceToWorld and for the outline in paintEvent.
        m_draw.m_pDC = nullptr;
    }
    m_dibSurface.SetDirty(0);
    ++m_nRebuildCount;
}

void CMXIndexDlgBar::paintEvent(QPaintEvent*)
{
    const QRect client = rect();
    if (client.isEmpty())
        return;
    if (!IsDocumentOpen() || !HasDataSets()) {
        QPainter painter(this);
        painter.fillRect(client, MXColorFromRef(IsDocumentOpen() ? BackgroundColor() : kGray));
        return;
    }
    // The outline is held in world coordinates and taken afresh at each paint, so a moved view
    // window needs only a repaint, not a rebuild.
    CMXVectorEngine* active = m_pMapFileSet->GetActive();
    if (active)
        m_listOutline.SetRectangle(WindowOf(*active));
    else
        m_listOutline.RemoveAll();
    // Must come before the outline is drawn, since a rebuild changes the mapping that places it.
    RebuildIfDirty();
    if (!m_dibSurface.HasBitmap())
        return;
    CMXPainterDC dc(this);
    // An overview kept from before a resize covers only part of the bar.
    if (m_dibSurface.GetImage().size() != client.size())
        dc.Painter().fillRect(client, MXColorFromRef(BackgroundColor()));
    dc.Painter().drawImage(QPoint(0, 0), m_dibSurface.GetImage());
    // Without an active data set the outline was emptied above, so the count test stops before
    // active is dereferenced.
    if (m_bMapped && m_listOutline.m_nCount > 1 && !IsEmptyWindow(WindowOf(*active))) {
        m_draw.m_pDC = &dc;
        dc.SetPen(CMXPen{MX_PS_SOLID, 2, kGreen, false});
        m_draw.DrawPolyline(m_listOutline, false);
        m_draw.m_pDC = nullptr;
    }
    // The rubber band of a window zoom, inverting what lies under it.
    if (m_nZoomMode == MX_ZOOM_WINDOW && m_bCornerSet) {
        dc.SetRasterOp(MXRasterOp::Xor);
        dc.SetPen(CMXPen{MX_PS_SOLID, 1, 0xFFFFFF, false});
        // The first point is repeated to close the band. With the anchor at (10,10) and the drag
        // point at (60,40) it runs (60,40), (60,10), (10,10), (10,40), (60,40).
        const QPoint band[] = {m_ptDrag, QPoint(m_ptDrag.x(), m_ptAnchor.y()), m_ptAnchor,
                               QPoint(m_ptAnchor.x(), m_ptDrag.y()), m_ptDrag};
        dc.Polyline(band, 5);
    }
}

// Only asks for a paint; RebuildIfDirty notices the new size there.
void CMXIndexDlgBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    update();
}

// ---------------------------------------------------------------- mouse

void CMXIndexDlgBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonDown(event->position().toPoint());
    QWidget::mousePressEvent(event);
}

// A window zoom takes two clicks: the first stores a corner and returns without touching the view,
// the second applies the window. The other modes act at once.
void CMXIndexDlgBar::OnLButtonDown(QPoint point)
{
    m_bButtonDown = true;
    if (!IsDocumentOpen() || !HasDataSets() || !m_bMapped || IsMapHeld() || !IsInsideClient(point))
        return;
    // Both points start equal, so the band begins with no size. The zoom itself uses
    // m_vtFirstCorner, which is in world coordinates and so still holds if the mapping changes
    // between the clicks.
    m_ptDrag = m_ptAnchor = point;
    const CMXVertex p = m_draw.DeviceToWorld(point);
    switch (m_nZoomMode) {
    case MX_ZOOM_IN:
    case MX_ZOOM_OUT:
        ZoomAbout(p, m_nZoomMode == MX_ZOOM_IN);
        break;
    case MX_ZOOM_PAN:
        PanTo(p);
        break;
    case MX_ZOOM_WINDOW:
        if (!m_bCornerSet) {
            m_vtFirstCorner = p;
            m_bCornerSet = 1;
            return;
        }
        ZoomToCorners(p);
        break;
    default:
        return;
    }
    ViewWindowsChanged();
}

// Centres each non-empty window on the point and scales it. With a zoom rate of 25, a window 200
// wide becomes 150 on zooming in and 250 on zooming out.
void CMXIndexDlgBar::ZoomAbout(const CMXVertex& point, bool bIn)
{
    const double rate = MXAppSettings().m_nZoomRate / 100.0;
    const double factor = bIn ? 1.0 - rate : 1.0 + rate;
    for (CMXVectorEngine* dataSet : DataSetsOf(*m_pMapFileSet)) {
        CMXMBR& window = WindowOf(*dataSet);
        if (IsEmptyWindow(window))
            continue;
        const double w = window.GetWidth() * factor;
        const double h = window.GetHeight() * factor;
        // Emptied first, because ExtendXY only grows a box and the old window would otherwise
        // remain part of it. The size must be taken before this.
        window.SetEmpty();
        window.ExtendXY(point.x - w / 2, point.y - h / 2);
        window.ExtendXY(point.x + w / 2, point.y + h / 2);
    }
}

// Shifts all non-empty windows by the same amount, measured from the active one, so their offsets
// to each other are kept. With the active centre at (50,50) and a click at (80,40), each moves by
// (30,-10).
void CMXIndexDlgBar::PanTo(const CMXVertex& point)
{
    CMXVectorEngine* active = m_pMapFileSet->GetActive();
    if (!active || IsEmptyWindow(WindowOf(*active)))
        return;
    const CMXVertex c = WindowOf(*active).GetCentre();
    const double dx = point.x - c.x;
    const double dy = point.y - c.y;
    for (CMXVectorEngine* dataSet : DataSetsOf(*m_pMapFileSet)) {
        CMXMBR& window = WindowOf(*dataSet);
        if (IsEmptyWindow(window))
            continue;
        window.m_vtMin.x += dx;
        window.m_vtMax.x += dx;
        window.m_vtMin.y += dy;
        window.m_vtMax.y += dy;
    }
}

// All data sets get the same window, including those whose window was empty. The corners may come
// in either order, since ExtendXY sorts out minimum and maximum.
void CMXIndexDlgBar::ZoomToCorners(const CMXVertex& second)
{
    for (CMXVectorEngine* dataSet : DataSetsOf(*m_pMapFileSet)) {
        CMXMBR& window = WindowOf(*dataSet);
        window.SetEmpty();
        window.ExtendXY(m_vtFirstCorner.x, m_vtFirstCorner.y);
        window.ExtendXY(second.x, second.y);
    }
    m_bCornerSet = 0;
}

// The surface is not marked dirty: the map in the overview is unchanged and only the outline
// moves.
void CMXIndexDlgBar::ViewWindowsChanged()
{
    if (m_fnRefreshView)
        m_fnRefreshView();
    InvalidateIfShown(true);
}

void CMXIndexDlgBar::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (!IsInsideClient(point)) {
        // Leaving the client ends a pan drag; coming back with the button still held does not
        // resume it, as only a new press sets the flag.
        m_bButtonDown = false;
    } else if (m_nZoomMode == MX_ZOOM_WINDOW && m_bCornerSet) {
        m_ptDrag = point;
        update();
    } else if (m_nZoomMode == MX_ZOOM_PAN && m_bButtonDown && HasDataSets() && m_bMapped &&
               (event->buttons() & Qt::LeftButton)) {
        // The map view follows the drag continuously.
        PanTo(m_draw.DeviceToWorld(point));
        ViewWindowsChanged();
    }
    QWidget::mouseMoveEvent(event);
}

void CMXIndexDlgBar::mouseReleaseEvent(QMouseEvent* event)
{
    m_bButtonDown = false;
    if (event->button() == Qt::RightButton)
        OnRButtonUp(event->position().toPoint());
    QWidget::mouseReleaseEvent(event);
}

void CMXIndexDlgBar::OnRButtonUp(QPoint point)
{
    // An earlier menu deletes itself on closing, so its pointer is dropped before anything else.
    m_pMenu = nullptr;
    if (m_nZoomMode == MX_ZOOM_WINDOW && m_bCornerSet) {
        // The window zoom is cancelled and its band goes with the next paint.
        m_bCornerSet = 0;
        update();
        return;
    }
    if (IsDocumentOpen())
        ShowMenu(point);
}

// popup returns at once, so the menu lives on the heap and is freed by WA_DeleteOnClose. The
// chosen action arrives later through OnCommand.
void CMXIndexDlgBar::ShowMenu(QPoint point)
{
    auto* menu = new QMenu(this);
    menu->setObjectName("296");
    menu->setAttribute(Qt::WA_DeleteOnClose);
    static const struct
    {
        int id;
        const char* text;
        int mode;
    } kItems[] = {{MX_ID_INDEX_ZOOM_IN, "Zoom In", MX_ZOOM_IN},
                  {MX_ID_INDEX_ZOOM_OUT, "Zoom Out", MX_ZOOM_OUT},
                  {MX_ID_INDEX_ZOOM_PAN, "Zoom Pan", MX_ZOOM_PAN},
                  {MX_ID_INDEX_ZOOM_WINDOW, "Zoom Win", MX_ZOOM_WINDOW}};
    for (const auto& item : kItems) {
        QAction* action = menu->addAction(item.text);
        action->setObjectName(QString::number(item.id));
        action->setCheckable(true);
        action->setChecked(m_nZoomMode == item.mode);
        connect(action, &QAction::triggered, this, [this, id = item.id] { OnCommand(id); });
    }
    menu->addSeparator();
    QAction* layers = menu->addAction("Layer On/Off");
    layers->setObjectName(QString::number(MX_ID_INDEX_LAYER_ON_OFF));
    layers->setEnabled(static_cast<bool>(InstalledLayerViewDialog()));
    connect(layers, &QAction::triggered, this, [this] { OnCommand(MX_ID_INDEX_LAYER_ON_OFF); });
    m_pMenu = menu;
    menu->popup(mapToGlobal(point));
}

void CMXIndexDlgBar::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The event is swallowed because QWidget's handler would call mousePressEvent, and a double
    // click would then zoom or pan a second time.
    if (m_pMapFileSet && IsInsideClient(event->position().toPoint()))
        return;
    QWidget::mouseDoubleClickEvent(event);
}

void CMXIndexDlgBar::wheelEvent(QWheelEvent* event)
{
    // The wheel does nothing to the map view from here.
    event->ignore();
}

// ---------------------------------------------------------------- commands

bool CMXIndexDlgBar::OnCommand(int id)
{
    switch (id) {
    case MX_ID_INDEX_ZOOM_IN:
    case MX_ID_INDEX_ZOOM_OUT:
    case MX_ID_INDEX_ZOOM_PAN:
    case MX_ID_INDEX_ZOOM_WINDOW: {
        static constexpr int kModes[] = {MX_ZOOM_IN, MX_ZOOM_OUT, MX_ZOOM_PAN, MX_ZOOM_WINDOW};
        // The four command ids must be consecutive and in the order of kModes, because their
        // distance from the first is the index.
        m_nZoomMode = kModes[id - MX_ID_INDEX_ZOOM_IN];
        // A corner picked earlier is dropped, so a window zoom chosen again starts with its first
        // click.
        m_bCornerSet = 0;
        return true;
    }
    case MX_ID_INDEX_LAYER_ON_OFF:
        if (!m_pMapFileSet || !InstalledLayerViewDialog())
            return false;
        InstalledLayerViewDialog()(this, *m_pMapFileSet);
        // The overview is drawn again with the new choice; the map view is not affected.
        m_dibSurface.SetDirty(1);
        InvalidateIfShown(true);
        return true;
    default:
        return false;
    }
}
