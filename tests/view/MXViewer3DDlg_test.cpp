// The 3D Viewer drawn with OpenGL into its window's framebuffer, and turned by the mouse.
// These tests need a display with OpenGL: the ordinary run (offscreen platform) skips
// them, and the test "OpenGLWindowsOnVirtualDisplay" runs them on a virtual X display
// of their own with Mesa's software renderer.
#include "../Vector/EngineTestSupport.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPoint.h"
#include "view/MXViewer3DDlg.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace {

constexpr QRgb kBlue = 0xFF0000FF;
constexpr QRgb kGreen = 0xFF00FF00;
constexpr QRgb kRed = 0xFFFF0000;

class Viewer3D : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!CMXOpenGLWnd::IsAvailable())
            GTEST_SKIP() << "no OpenGL on this display";
        CMXUserLayer* group = AddGroup(m_dataSet, "g");
        m_pLayer = AddLayer(m_dataSet, *group, "lines");
        // A green diagonal over the box and a red point off it, in their own colours.
        auto* line = new CMXLine;
        line->m_nLayerId = m_pLayer->m_nLayerId;
        line->AddVertex(1000, 2000, 0);
        line->AddVertex(1100, 2100, 0);
        line->SetByLayer(false);
        line->m_crLineColor = 0x00FF00;
        line->UpdateMBR();
        m_dataSet.AddEntity(line);
        CMXPoint* point = MakePoint(m_pLayer->m_nLayerId, 1080, 2020);
        point->SetByLayer(false);
        point->m_crLineColor = 0x0000FF;
        m_dataSet.AddEntity(point);
    }
    // The dialog shown with the layer over the box on a blue background.
    std::unique_ptr<CMXViewer3DDlg> Open()
    {
        auto dialog = std::make_unique<CMXViewer3DDlg>();
        dialog->SetLayer(m_pLayer, CMXMBR(1000, 2000, 1100, 2100));
        dialog->SetBackgroundColor(0xFF0000);
        dialog->resize(300, 300);
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        return dialog;
    }
    static QImage Frame(CMXViewer3DDlg& dialog)
    {
        return dialog.Preview()->grabFramebuffer().convertToFormat(QImage::Format_ARGB32);
    }
    // Whether the colour is within a few pixels of the place (fractions of the picture).
    static bool Near(const QImage& image, double fx, double fy, QRgb colour)
    {
        const int cx = int(fx * (image.width() - 1)), cy = int(fy * (image.height() - 1));
        for (int y = cy - 3; y <= cy + 3; ++y)
            for (int x = cx - 3; x <= cx + 3; ++x)
                if (image.valid(x, y) && image.pixel(x, y) == colour)
                    return true;
        return false;
    }
    // A drag with the button held, in steps as the mouse reports it.
    static void Drag(QWidget* widget, Qt::MouseButton button, QPoint from, QPoint by, int nSteps = 20)
    {
        QTest::mousePress(widget, button, {}, from);
        for (int i = 1; i <= nSteps; ++i) {
            const QPointF at = QPointF(from) + QPointF(by) * (double(i) / nSteps);
            QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, button, {});
            QCoreApplication::sendEvent(widget, &move);
        }
        QTest::mouseRelease(widget, button, {}, from + by);
    }

    CMXVectorEngine m_dataSet;
    CMXSystemLayer* m_pLayer = nullptr;
};

TEST_F(Viewer3D, DrawsTheLayerOverTheBoxFromAbove)
{
    auto dialog = Open();
    CMXGLPreviewWnd* preview = dialog->Preview();
    EXPECT_EQ(preview->m_fDistance, 10.0f);
    EXPECT_EQ(preview->m_fRotationX, 0.0f);
    const QImage image = Frame(*dialog);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.pixel(2, 2), kBlue);
    // The diagonal runs from the lower left to the upper right; the point lies right, low.
    EXPECT_TRUE(Near(image, 0.5, 0.5, kGreen));
    EXPECT_TRUE(Near(image, 0.1, 0.9, kGreen));
    EXPECT_TRUE(Near(image, 0.8, 0.8, kRed));
    EXPECT_FALSE(Near(image, 0.1, 0.1, kGreen));
}

TEST_F(Viewer3D, LeftDragTurnsTheLayerAboutTheBoxCentre)
{
    auto dialog = Open();
    CMXGLPreviewWnd* preview = dialog->Preview();
    const QPoint middle(preview->width() / 2, preview->height() / 2);
    // 180 pixels right turn the map a quarter about the vertical: the diagonal is seen
    // edge on, as an upright line through the middle.
    Drag(preview, Qt::LeftButton, middle, QPoint(180, 0));
    EXPECT_FLOAT_EQ(preview->m_fRotationY, 90.0f);
    const QImage turned = Frame(*dialog);
    EXPECT_TRUE(Near(turned, 0.5, 0.2, kGreen));
    EXPECT_TRUE(Near(turned, 0.5, 0.8, kGreen));
    EXPECT_FALSE(Near(turned, 0.1, 0.9, kGreen));
    // Beyond 360 degrees the turn starts again from nothing.
    Drag(preview, Qt::LeftButton, middle, QPoint(560, 0), 1);
    EXPECT_EQ(preview->m_fRotationY, 0.0f);
    // The middle button moves, the right button brings the scene nearer.
    Drag(preview, Qt::MiddleButton, middle, QPoint(20, 10));
    EXPECT_FLOAT_EQ(preview->m_fPanX, 1.0f);
    EXPECT_FLOAT_EQ(preview->m_fPanY, -0.5f);
    Drag(preview, Qt::RightButton, middle, QPoint(0, 50));
    EXPECT_FLOAT_EQ(preview->m_fDistance, 5.0f);
    EXPECT_FALSE(Frame(*dialog).isNull());
}

} // namespace
