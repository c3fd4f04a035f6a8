// Printing as the operator does it: File > Print with the print dialog and the system's
// print dialog, the preview, and a map printed from the command line, each into a PDF
// file that poppler's pdftoppm turns back into a picture to be looked at.
#include "Control/MXDialogUtil.h"
#include "Control/MXFileDialog.h"
#include "ImageEngine/MXImgEngine.h"
#include "ImageEngine/MXLegendTable.h"
#include "ImageEngine/SDM.h"
#include "ProgramTestSupport.h"
#include "Utility/ui/MXPrintDlg.h"
#include "Vector/Draw/MXDraw.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>

namespace {

// The page is rendered back at this resolution; the printer draws at 1200 dpi.
constexpr int kRenderDpi = 60;

class Printing : public ProgramTest
{
protected:
    Printing()
    {
        EXPECT_TRUE(WriteSeedFile({MakeProgramMap(m_dir / "a.kvs")}));
        QPrinter& printer = MXApplicationPrinter();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(Path("page.pdf")));
        printer.setPageSize(QPageSize(QPageSize::Letter));
        printer.setPageOrientation(QPageLayout::Portrait);
        printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    }

    // The printed page as a picture.
    QImage RenderedPage()
    {
        QProcess pdftoppm;
        pdftoppm.start("pdftoppm", {"-r", QString::number(kRenderDpi), "-png", "-singlefile",
                                    QString::fromStdString(Path("page.pdf")), QString::fromStdString(Path("page"))});
        EXPECT_TRUE(pdftoppm.waitForFinished(60000));
        EXPECT_EQ(pdftoppm.exitCode(), 0) << pdftoppm.readAllStandardError().toStdString();
        return QImage(QString::fromStdString(Path("page.png"))).convertToFormat(QImage::Format_RGB32);
    }
    // A printer pixel in the rendered picture.
    static QPoint Rendered(int x, int y) { return QPoint(x * kRenderDpi / 1200, y * kRenderDpi / 1200); }
    // Where a map point was printed, by the layout of the last job.
    QPoint Printed(double x, double y) const
    {
        const MXPrintLayoutRecord& layout = View()->m_printInfo;
        CMXDraw draw;
        draw.SetViewport(layout.rcMap.left, layout.rcMap.top, layout.rcMap.right, layout.rcMap.bottom);
        draw.SetWorldWindow(
            CKartoviaView::FitToRect(layout.mbrWindow, QRect(QPoint(layout.rcMap.left, layout.rcMap.top),
                                                             QPoint(layout.rcMap.right - 1, layout.rcMap.bottom - 1))));
        const QPoint p = draw.WorldToDevice(CMXVertex(x, y, 0));
        return Rendered(p.x(), p.y());
    }
    // Something is printed within a pixel of the point.
    static bool Inked(const QImage& page, QPoint p)
    {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (page.rect().contains(p + QPoint(dx, dy)) && qGray(page.pixel(p + QPoint(dx, dy))) < 200)
                    return true;
        return false;
    }
    // The printed pixels of a rectangle of the picture.
    static int InkIn(const QImage& page, const QRect& area)
    {
        int n = 0;
        for (int y = std::max(0, area.top()); y <= std::min(page.height() - 1, area.bottom()); ++y)
            for (int x = std::max(0, area.left()); x <= std::min(page.width() - 1, area.right()); ++x)
                n += qGray(page.pixel(x, y)) < 200 ? 1 : 0;
        return n;
    }
    // The print dialog's OK, after the operator's changes, then the system's dialog.
    void AnswerPrint(CModalDialogCloser& dialogs, std::function<void(CPrintDlg&)> change = nullptr)
    {
        dialogs.Answer([change](QWidget* window) {
            auto* dialog = dynamic_cast<CPrintDlg*>(window);
            ASSERT_NE(dialog, nullptr);
            if (change)
                change(*dialog);
            MXFindControl<QAbstractButton>(dialog, MX_IDOK)->click();
        });
        dialogs.Answer([](QWidget* window) {
            ASSERT_NE(qobject_cast<QPrintDialog*>(window), nullptr);
            static_cast<QDialog*>(window)->accept();
        });
    }
};

TEST_F(Printing, PageShowsTheMapItsBorderTitleAndCommentWhereTheLayoutPutsThem)
{
    ASSERT_NE(Start({Path("a.kvs")}), nullptr);
    CKartoviaView* view = View();
    view->OnDraw();
    const QImage screen = view->ClientImage().copy();
    const int nRenders = view->RenderCount();
    const CMXMBR window = Active()->m_mxPriorityList.m_mxViewWindow;

    CModalDialogCloser dialogs;
    AnswerPrint(dialogs, [](CPrintDlg& dialog) {
        MXFindControl<QAbstractButton>(&dialog, CPrintDlg::IDC_USE_TITLE)->click();
        MXFindControl<QLineEdit>(&dialog, CPrintDlg::IDC_TITLE)->setText("시험 도엽 TITLE");
        MXFindControl<QAbstractButton>(&dialog, CPrintDlg::IDC_USE_COMMENT)->click();
        MXFindControl<QLineEdit>(&dialog, CPrintDlg::IDC_COMMENT)->setText("COMMENT 주석");
    });
    Choose(57607);
    ASSERT_EQ(dialogs.Seen().size(), 2) << dialogs.Seen().join(", ").toStdString();
    ASSERT_TRUE(fs::exists(Path("page.pdf")));
    const QImage page = RenderedPage();
    ASSERT_EQ(page.size(), QSize(510, 660));

    // The border is the band's rectangle, inside the margins even for a window as wide as
    // the page; the title lies between it and the map, the comment below the map, both
    // centred; nothing is printed outside the border.
    const MXPrintLayoutRecord& layout = view->m_printInfo;
    const QPoint topLeft = Rendered(layout.rcInner.left, layout.rcInner.top);
    const QPoint bottomRight = Rendered(layout.rcInner.right, layout.rcInner.bottom);
    const QPoint mapTop = Rendered(layout.rcMap.left, layout.rcMap.top);
    const QPoint mapBottom = Rendered(layout.rcMap.right, layout.rcMap.bottom);
    const int middle = (topLeft.x() + bottomRight.x()) / 2;
    EXPECT_TRUE(Inked(page, {middle, topLeft.y()}));
    EXPECT_TRUE(Inked(page, {middle, bottomRight.y()}));
    EXPECT_TRUE(Inked(page, {topLeft.x(), (topLeft.y() + bottomRight.y()) / 2}));
    EXPECT_TRUE(Inked(page, {bottomRight.x(), (topLeft.y() + bottomRight.y()) / 2}));
    EXPECT_GT(topLeft.x(), 0);
    EXPECT_LT(bottomRight.x(), page.width() - 1);
    EXPECT_EQ(InkIn(page, QRect(QPoint(0, 0), QPoint(page.width() - 1, topLeft.y() - 2))), 0);
    EXPECT_EQ(InkIn(page, QRect(QPoint(0, bottomRight.y() + 2), QPoint(page.width() - 1, page.height() - 1))), 0);
    const QRect titleBand(QPoint(topLeft.x() + 3, topLeft.y() + 2), QPoint(bottomRight.x() - 3, mapTop.y() - 2));
    const QRect commentBand(QPoint(topLeft.x() + 3, mapBottom.y() + 2),
                            QPoint(bottomRight.x() - 3, bottomRight.y() - 2));
    for (const QRect& band : {titleBand, commentBand}) {
        const int left = InkIn(page, QRect(band.left(), band.top(), middle - band.left(), band.height()));
        const int right = InkIn(page, QRect(middle, band.top(), band.right() - middle, band.height()));
        EXPECT_GT(left, 10);
        EXPECT_GT(right, 10);
        EXPECT_LT(std::abs(left - right), (left + right) / 2);
        EXPECT_EQ(InkIn(page, QRect(band.left(), band.top(), 40, band.height())), 0);
    }
    // The map: the two crossing lines, the square's side; empty ground stays white.
    for (const auto& [x, y] : {std::pair{40.0, 50.0}, {60.0, 30.0}, {100.0, 40.0}, {140.0, 30.0}})
        EXPECT_TRUE(Inked(page, Printed(x, y))) << x << " " << y;
    EXPECT_FALSE(Inked(page, Printed(30, 70)));
    EXPECT_FALSE(Inked(page, Printed(120, 40)));

    // The screen kept its map, windows and pictures: nothing was rendered again.
    EXPECT_EQ(view->RenderCount(), nRenders);
    const CMXMBR after = Active()->m_mxPriorityList.m_mxViewWindow;
    EXPECT_EQ(after.m_vtMin.x, window.m_vtMin.x);
    EXPECT_EQ(after.m_vtMax.y, window.m_vtMax.y);
    view->OnDraw();
    EXPECT_EQ(view->ClientImage(), screen);
    EXPECT_FALSE(MXAppSettings().m_bWhiteBackground);
}

TEST_F(Printing, CommandLinePrintUsesTheStoredScaleAndDrawsTheSheetFrame)
{
    // 1:1,000 with the frame 10 mm (10 m) off the map on every side and no border.
    MXProfile::WriteProfileInt("PrintConfiguration", "UseBoundary", 0);
    for (const char* key : {"FrameTop", "FrameLeft", "FrameRight", "FrameBottom"})
        MXProfile::WriteProfileInt("PrintConfiguration", key, 10);
    ASSERT_TRUE(WriteSeedFile({MakeProgramMap(m_dir / "a.zrm")}));
    CKartoviaApp app;
    MXConnectMainFrame(app);
    EXPECT_FALSE(app.InitInstance({"/print", "/scale:1000", Path("a.zrm")}));
    ASSERT_TRUE(fs::exists(Path("page.pdf")));
    EXPECT_EQ(MXProfile::GetProfileInt("PrintConfiguration", "Scale", 0), 1000);
    const QImage page = RenderedPage();
    app.ExitInstance();
    // The map's extent (10, 5) to (190, 90) grown by 10 m: the outline runs through
    // (0, -5) and (200, 100); at 1:1,000 a map unit is a millimetre on paper, so the map
    // is drawn 200 mm wide about the page's centre.
    const int cx = page.width() / 2;
    const int cy = page.height() / 2;
    const double mmToPixel = kRenderDpi / 25.4;
    auto at = [&](double x, double y) {
        // The window is centred on the screen's window, itself centred on the map's extent.
        return QPoint(int(std::lround(cx + (x - 100) * mmToPixel)), int(std::lround(cy - (y - 47.5) * mmToPixel)));
    };
    for (const auto& [x, y] : {std::pair{100.0, -5.0}, {100.0, 100.0}, {0.0, 47.5}, {200.0, 47.5}})
        EXPECT_TRUE(Inked(page, at(x, y))) << x << " " << y;
    // Lines of the map at their 1:1,000 places.
    EXPECT_TRUE(Inked(page, at(40, 50)));
    EXPECT_TRUE(Inked(page, at(60, 30)));
    EXPECT_FALSE(Inked(page, at(30, 70)));
}

TEST_F(Printing, PreviewButtonOpensThePreviewOfTheSamePage)
{
    ASSERT_NE(Start({Path("a.kvs")}), nullptr);
    CModalDialogCloser dialogs;
    dialogs.Answer([](QWidget* window) {
        auto* dialog = dynamic_cast<CPrintDlg*>(window);
        ASSERT_NE(dialog, nullptr);
        MXFindControl<QLineEdit>(dialog, CPrintDlg::IDC_SCALE)->setText("2500");
        MXFindControl<QAbstractButton>(dialog, CPrintDlg::IDC_PREVIEW_BUTTON)->click();
    });
    dialogs.Answer([](QWidget* window) {
        ASSERT_NE(qobject_cast<QPrintPreviewDialog*>(window), nullptr);
        // The preview drew its one page when it was shown.
        auto* preview = window->findChild<QPrintPreviewWidget*>();
        ASSERT_NE(preview, nullptr);
        EXPECT_EQ(preview->pageCount(), 1);
        static_cast<QDialog*>(window)->reject();
    });
    Choose(57607);
    for (int i = 0; i < 50 && dialogs.Seen().size() < 2; ++i)
        QTest::qWait(20);
    ASSERT_EQ(dialogs.Seen().size(), 2);
    EXPECT_EQ(View()->m_nPrintScale, 2500);
    EXPECT_GT(View()->m_printInfo.rcMap.Width(), 0);
    // Nothing went to the printer.
    EXPECT_FALSE(fs::exists(Path("page.pdf")));
}

TEST_F(Printing, ElevationAndImagesArePrintedUnderTheMap)
{
    MXProfile::WriteProfileString("Application", "DEMViewType", "MX_DEM_LEGEND");
    // Heights 10 in the west half of the map, 150 in the east half; a blue image of
    // half-unit pixels over (70, 62) to (90, 82).
    std::ofstream(Path("heights.sdm")) << "ncols 4\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 50\n"
                                          "10 10 150 150\n10 10 150 150\n";
    RasterFixture blue;
    blue.nWidth = blue.nHeight = 40;
    blue.nBands = 3;
    blue.bNorthUp = true;
    blue.aTransform = {70, 0.5, 0, 82, 0, -0.5};
    blue.pixel = [](int b, int, int) { return b == 2 ? 255 : 0; };
    ASSERT_TRUE(WriteRasterFixture(Path("blue.tif"), blue));
    ASSERT_NE(Start({Path("a.kvs")}), nullptr);
    CMXScriptedFileChooser files;
    files.PushPath(Path("heights.sdm"));
    Choose(57601);
    ASSERT_EQ(m_pFrame->ElevationModel().m_bLoaded, 1);
    ASSERT_EQ(m_pFrame->ImgEngine().AddImage(Path("blue.tif")), 1);

    CModalDialogCloser dialogs;
    AnswerPrint(dialogs);
    Choose(57607);
    const QImage page = RenderedPage();
    CMXLegendTable legend;
    ASSERT_EQ(legend.Load(MXReferenceLegendTablePath()), 1);
    auto near = [](QRgb a, std::uint32_t cr) {
        return std::abs(qRed(a) - int(cr & 0xFF)) < 40 && std::abs(qGreen(a) - int((cr >> 8) & 0xFF)) < 40 &&
               std::abs(qBlue(a) - int((cr >> 16) & 0xFF)) < 40;
    };
    EXPECT_TRUE(near(page.pixel(Printed(30, 20)), legend.ColorOf(10)));
    EXPECT_TRUE(near(page.pixel(Printed(160, 40)), legend.ColorOf(150)));
    // On paper images are laid over what lies under them in their own colours.
    EXPECT_TRUE(near(page.pixel(Printed(80, 72)), 0xFF0000));
    // The vectors lie on top.
    EXPECT_TRUE(Inked(page, Printed(60, 30)));
}

} // namespace
