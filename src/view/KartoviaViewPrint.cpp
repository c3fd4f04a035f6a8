// The map view's printing: the print, direct print, preview and print setup commands and
// the one page they print. The page is drawn by a renderer of the job's own into the
// printer: the view's pictures, windows and renderer stay as they are.
#include "Control/MXDialogUtil.h"
#include "ImageEngine/MXImgEngine.h"
#include "ImageEngine/SDM.h"
#include "ImageEngine/ui/MXImageDrawer.h"
#include "Platform/MXAppSettings.h"
#include "Platform/Prompt.h"
#include "Utility/ui/MXPrintDlg.h"
#include "Vector/Data/MXVertexList.h"
#include "Vector/Draw/ui/MXPainterDC.h"
#include "Vector/Engine/MXMapFileSet.h"
#include "Vector/Engine/MXVectorEngine.h"
#include "Vector/Engine/MXViewSettings.h"
#include "app/KartoviaDoc.h"
#include "view/KartoviaView.h"
#include "view/MXDEMRenderer.h"
#include "view/MXViewHost.h"

#include <QAbstractPrintDialog>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <algorithm>
#include <cmath>

namespace {

constexpr int MX_ID_FILE_PRINT_SETUP = 57606;
constexpr int MX_ID_FILE_PRINT = 57607;
constexpr int MX_ID_FILE_PRINT_DIRECT = 57608;
constexpr int MX_ID_FILE_PRINT_PREVIEW = 57609;

// The border and frame line, in device units.
constexpr int kFramePenWidth = 15;
// The elevation layer and the images are printed as a picture of this resolution.
constexpr double kRasterDpi = 200.0;
// ... of at most this many pixels (a larger sheet gets a coarser picture).
constexpr double kRasterMaxPixels = 48.0 * 1024 * 1024;
// Title and comment: 12-point "굴림".
constexpr double kCaptionPoints = 12.0;

// The page is drawn with the colours meant for a white background.
class CWhitePage
{
public:
    CWhitePage() : m_bWasWhite(MXIsWhiteBackground()) { MXSetWhiteBackground(true); }
    ~CWhitePage() { MXSetWhiteBackground(m_bWasWhite); }
    CWhitePage(const CWhitePage&) = delete;
    CWhitePage& operator=(const CWhitePage&) = delete;

private:
    bool m_bWasWhite;
};

bool IsEmptyWindow(const CMXMBR& window)
{
    return !(window.m_vtMin.x <= window.m_vtMax.x && window.m_vtMin.y <= window.m_vtMax.y);
}

QRect ToQRect(const MXPrintRect& r)
{
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

// The text centred in the band, both ways.
void DrawCentred(CMXPainterDC& dc, const CMXFont& font, const QRect& band, const std::string& text)
{
    if (text.empty() || band.height() <= 0)
        return;
    const QSize size = dc.GetTextExtent(font, text);
    dc.TextOut(
        font, QPoint(band.left() + (band.width() - size.width()) / 2, band.top() + (band.height() - size.height()) / 2),
        text);
}

} // namespace

bool CKartoviaView::OnPrintCommand(int id)
{
    switch (id) {
    case MX_ID_FILE_PRINT:
        OnFilePrint();
        return true;
    case MX_ID_FILE_PRINT_DIRECT:
        OnFilePrintDirect();
        return true;
    case MX_ID_FILE_PRINT_PREVIEW:
        OnFilePrintPreview();
        return true;
    case MX_ID_FILE_PRINT_SETUP: {
        QPageSetupDialog setup(&MXApplicationPrinter(), this);
        setup.exec();
        return true;
    }
    default:
        return false;
    }
}

bool CKartoviaView::OnUpdatePrintCommand(int id, bool& bEnabled, bool& bChecked)
{
    switch (id) {
    case MX_ID_FILE_PRINT:
    case MX_ID_FILE_PRINT_DIRECT:
    case MX_ID_FILE_PRINT_PREVIEW:
        bEnabled = m_pDoc && m_pDoc->GetActiveVectorEngine();
        bChecked = false;
        return true;
    case MX_ID_FILE_PRINT_SETUP:
        bEnabled = true;
        bChecked = false;
        return true;
    default:
        return false;
    }
}

CMXMBR CKartoviaView::PrintWindow()
{
    CMXVectorEngine* active = m_pDoc ? m_pDoc->GetActiveVectorEngine() : nullptr;
    if (!active)
        return CMXMBR();
    const CMXMBR window = active->m_mxPriorityList.m_mxViewWindow;
    if (window.GetWidth() > 0.0 && window.GetHeight() > 0.0)
        return window;
    // A map not shown yet (a print from the command line) prints whole, as it would be
    // shown first; a window without room prints what the view shows.
    if (IsEmptyWindow(window))
        return WholeMapWindow();
    return FittedActiveWindow();
}

MXPrintLayoutRecord CKartoviaView::LayoutForPrinter(const QPrinter& printer)
{
    MXPrintSettings settings;
    settings.Load();
    const MXPrintLayoutRecord layout = MXLayoutAtScale(settings, MXPageOfPrinter(printer), PrintWindow(),
                                                       m_pDoc ? m_pDoc->GetActiveVectorEngine() : nullptr);
    m_nPrintScale = settings.m_nScale;
    return layout;
}

void CKartoviaView::OnFilePrint()
{
    CMXVectorEngine* active = m_pDoc ? m_pDoc->GetActiveVectorEngine() : nullptr;
    if (!active)
        return;
    CMXMapFileSet& fileSet = m_pDoc->GetMapFileSet();
    QPrinter& printer = MXApplicationPrinter();
    const int nDataSets = fileSet.GetCount();
    int nResult = 0;
    bool bPreview = false;
    {
        CPrintDlg dialog(printer, this);
        dialog.m_pVectorEngine = active;
        dialog.m_mbrWorld = PrintWindow();
        dialog.m_pMapFileSet = &fileSet;
        dialog.m_pPrintInfo = &m_printInfo;
        nResult = dialog.DoModal();
        bPreview = dialog.m_bPreviewAsked;
        m_nPrintScale = dialog.m_settings.m_nScale;
    }
    // A sheet frame loaded or unloaded in the dialog is part of the map now.
    if (fileSet.GetCount() != nDataSets) {
        MarkStale();
        Invalidate();
        Host().RedrawIndex();
    }
    if (bPreview) {
        QMetaObject::invokeMethod(
            this, [this] { OnCommand(MX_ID_FILE_PRINT_PREVIEW); }, Qt::QueuedConnection);
        return;
    }
    if (nResult != MX_IDOK)
        return;
    QPrintDialog system(&printer, this);
    system.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    system.setMinMax(1, 1);
    if (system.exec() != QDialog::Accepted)
        return;
    // The printer or its paper may have changed in the system's dialog: the page is laid
    // out again on the printer chosen, with the settings just confirmed.
    m_printInfo = LayoutForPrinter(printer);
    if (!OnPrint(printer, m_printInfo))
        MXMessageBox("인쇄할 수 없습니다: 프린터(또는 파일)를 열 수 없습니다.");
}

void CKartoviaView::OnFilePrintDirect()
{
    if (!m_pDoc || !m_pDoc->GetActiveVectorEngine())
        return;
    QPrinter& printer = MXApplicationPrinter();
    if (printer.outputFormat() == QPrinter::PdfFormat && printer.outputFileName().isEmpty()) {
        MXMessageBox("인쇄할 프린터가 없습니다.");
        return;
    }
    m_printInfo = LayoutForPrinter(printer);
    if (!OnPrint(printer, m_printInfo))
        MXMessageBox("인쇄할 수 없습니다: 프린터(또는 파일)를 열 수 없습니다.");
}

void CKartoviaView::OnFilePrintPreview()
{
    if (!m_pDoc || !m_pDoc->GetActiveVectorEngine())
        return;
    QPrintPreviewDialog preview(&MXApplicationPrinter(), this);
    // Each page the preview asks for, also after a change of paper, is laid out on the
    // printer it is drawn for.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* printer) {
        m_printInfo = LayoutForPrinter(*printer);
        OnPrint(*printer, m_printInfo);
    });
    preview.exec();
}

bool CKartoviaView::OnPrint(QPaintDevice& device, const MXPrintLayoutRecord& layout)
{
    CMXVectorEngine* active = m_pDoc ? m_pDoc->GetActiveVectorEngine() : nullptr;
    if (!active)
        return false;
    MXPrintSettings settings;
    settings.Load();
    const CWhitePage white;
    CMXPainterDC dc(&device);
    QPainter& painter = dc.Painter();
    if (!painter.isActive())
        return false;
    const QRect sheet = ToQRect(layout.rcInner);
    const QRect map = ToQRect(layout.rcMap);
    const double dpiX = device.logicalDpiX();
    const double dpiY = device.logicalDpiY();

    CMXDraw draw;
    draw.m_pDC = &dc;
    draw.m_nLogPixelsX = int(dpiX);
    draw.m_nLogPixelsY = int(dpiY);
    draw.m_crBackground = 0xFFFFFF;
    draw.SetViewport(layout.rcMap.left, layout.rcMap.top, layout.rcMap.right, layout.rcMap.bottom);
    draw.SetWorldWindow(FitToRect(layout.mbrWindow, map));
    // What lies in the band around the map is printed too, up to the border.
    const CMXVertex a = draw.DeviceToWorld(sheet.topLeft());
    const CMXVertex b = draw.DeviceToWorld(sheet.bottomRight() + QPoint(1, 1));
    const CMXMBR sheetWindow(a.x, a.y, b.x, b.y);

    DrawPrintRaster(painter, sheet, map, sheetWindow, dpiX, dpiY);
    dc.SetBkColor(0xFFFFFF);
    painter.setClipRect(sheet);
    draw.SetCullWindow(sheetWindow);
    draw.DrawDataSets(DataSets(), active);
    draw.SetCullWindow(CMXMBR());
    painter.setClipping(false);

    dc.SetPen(CMXPen{MX_PS_SOLID, kFramePenWidth, 0x000000, false});
    dc.SetBrush(CMXBrush());
    if (settings.m_bUseBoundary) {
        const QPoint corners[5] = {sheet.topLeft(), sheet.topRight(), sheet.bottomRight(), sheet.bottomLeft(),
                                   sheet.topLeft()};
        dc.Polyline(corners, 5);
    } else if (settings.m_bUseFrame) {
        const CMXMBR frame = MXFrameOutline(*active, settings, m_nPrintScale);
        CMXVertexList outline;
        outline.AddXYZ(frame.m_vtMin.x, frame.m_vtMin.y, 0.0);
        outline.AddXYZ(frame.m_vtMax.x, frame.m_vtMin.y, 0.0);
        outline.AddXYZ(frame.m_vtMax.x, frame.m_vtMax.y, 0.0);
        outline.AddXYZ(frame.m_vtMin.x, frame.m_vtMax.y, 0.0);
        outline.AddXYZ(frame.m_vtMin.x, frame.m_vtMin.y, 0.0);
        draw.DrawPolyline(outline, false);
    }

    dc.SetBkTransparent(true);
    dc.SetTextColor(0x000000);
    CMXFont font;
    font.strFace = "굴림";
    font.nHeight = int(std::lround(kCaptionPoints * dpiY / 72.0));
    font.nWeight = 400;
    if (settings.m_bUseTitle)
        DrawCentred(dc, font, QRect(QPoint(sheet.left(), sheet.top()), QPoint(sheet.right(), map.top() - 1)),
                    settings.m_strTitleString);
    if (settings.m_bUseComment)
        DrawCentred(dc, font, QRect(QPoint(sheet.left(), map.bottom() + 1), QPoint(sheet.right(), sheet.bottom())),
                    settings.m_strCommentString);
    return true;
}

void CKartoviaView::DrawPrintRaster(QPainter& painter, const QRect& sheet, const QRect& map, const CMXMBR& sheetWindow,
                                    double dDpiX, double dDpiY)
{
    CSDM* model = Host().ElevationModel();
    const bool bElevation = model && model->m_pHeights;
    CMXImgEngine* images = Host().ImageEngine();
    const bool bImages = images && images->GetImageCount() > 0;
    if ((!bElevation && !bImages) || sheet.width() <= 0 || sheet.height() <= 0 || dDpiX <= 0 || dDpiY <= 0)
        return;
    double w = sheet.width() * kRasterDpi / dDpiX;
    double h = sheet.height() * kRasterDpi / dDpiY;
    if (w * h > kRasterMaxPixels) {
        const double shrink = std::sqrt(kRasterMaxPixels / (w * h));
        w *= shrink;
        h *= shrink;
    }
    const int width = std::max(1, int(w));
    const int height = std::max(1, int(h));
    QImage raster(width, height, QImage::Format_RGB32);
    raster.fill(Qt::white);
    CMXDraw rasterDraw;
    rasterDraw.SetViewport(0, 0, width, height);
    rasterDraw.SetWorldWindow(FitToRect(sheetWindow, QRect(0, 0, width, height)));
    if (bElevation) {
        // The elevation layer covers the map rectangle only.
        const double sx = double(width) / sheet.width();
        const double sy = double(height) / sheet.height();
        const QRect area(
            QPoint(int((map.left() - sheet.left()) * sx), int((map.top() - sheet.top()) * sy)),
            QPoint(int((map.right() + 1 - sheet.left()) * sx) - 1, int((map.bottom() + 1 - sheet.top()) * sy) - 1));
        CMXDEMRenderer relief;
        relief.m_pDEM = model;
        const CMXLegendTable* legend = Host().ElevationLegend();
        if (MXAppSettings().m_nDEMViewType == 1 && legend)
            relief.DrawLegendCells(raster, rasterDraw, area, *legend);
        else
            relief.DrawRelief(raster, rasterDraw, area);
    }
    if (bImages) {
        CMXImageDrawer drawer;
        // On paper the images show their own colours, never inverted on the white sheet.
        drawer.Draw(*images, raster, rasterDraw, QRect(0, 0, width, height), MXImageCombine::Over);
    }
    painter.drawImage(sheet, raster);
}
