/*
 * Checks the 3D view at two levels: the matrix work of CMX3DScene by plain numbers, then the
 * dialog as a user drives it. The scene tests send a point through Rotation, Ortho and Project and
 * compare where it lands in the view. The dialog test hands over a selection and an extent, calls
 * OnInitDialog before show, then clicks radio buttons and compares the angle fields, the model
 * view matrix and grabbed pixels. Its steps build on each other, so their order matters.
 */
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Edit/MXSelect.h"
#include "view/MX3DScene.h"
#include "view/MX3DViewDlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>

namespace {

QImage Picture(QWidget* widget)
{
    // RGB32 pixels read back with alpha 255, just as qRgb builds its values, so HasColour can
    // compare whole pixels.
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

bool HasColour(const QImage& image, QRgb colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == colour)
                return true;
    return false;
}

} // namespace

TEST(MX3DScene, PaddingKeepsTheExtentCentredAndGuardsEmptySides)
{
    struct Case
    {
        CMXMBR extent;
        double w, h;
        CMXMBR padded;
    };
    // The short side grows about its middle until the extent has the view's ratio: 100 x 10 in a
    // square view needs height 100 about y = 5, hence -45 to 55. An extent that fits already, one
    // of zero width and a view of zero height come back unchanged.
    for (const Case& c : {Case{CMXMBR(0, 0, 100, 10), 100, 100, CMXMBR(0, -45, 100, 55)},
                          Case{CMXMBR(0, 0, 10, 100), 200, 100, CMXMBR(-95, 0, 105, 100)},
                          Case{CMXMBR(0, 0, 20, 10), 200, 100, CMXMBR(0, 0, 20, 10)},
                          Case{CMXMBR(5, 0, 5, 10), 200, 100, CMXMBR(5, 0, 5, 10)},
                          Case{CMXMBR(0, 0, 20, 10), 200, 0, CMXMBR(0, 0, 20, 10)}}) {
        const CMXMBR p = CMX3DScene::PadToAspect(c.extent, c.w, c.h);
        EXPECT_EQ(p.m_vtMin, c.padded.m_vtMin);
        EXPECT_EQ(p.m_vtMax, c.padded.m_vtMax);
    }
}

TEST(MX3DScene, DirectionsGiveTheirAnglesAndTurnAboutTheCentre)
{
    const MX3DAngles expected[8] = {{0, 0, 0},    {180, 0, 0},  {270, 90, 0},  {270, 0, 0},
                                    {90, 180, 0}, {315, 0, 45}, {315, 0, 315}, {0, 0, 0}};
    for (int d = 0; d < 8; ++d)
        EXPECT_EQ(CMX3DScene::AnglesOf(d), expected[d]) << d;

    const CMX3DScene::Matrix projection = CMX3DScene::Ortho(0, 100, 0, 100, -100000, 100000);
    double px = 0.0, py = 0.0;
    // Top: the identity; Bottom mirrors y about the centre (50, 50).
    CMX3DScene::Project(projection, CMX3DScene::Rotation(CMX3DScene::Top, {}, 50, 50), 10, 20, 0, 100, 100, px, py);
    EXPECT_NEAR(px, 10, 1e-9);
    // View y counts down from the top, so world y 20 in a view 100 high lands at 100 - 20 = 80.
    // Bottom first turns 20 into 80, which lands at 20.
    EXPECT_NEAR(py, 80, 1e-9);
    CMX3DScene::Project(projection, CMX3DScene::Rotation(CMX3DScene::Bottom, {}, 50, 50), 10, 20, 0, 100, 100, px, py);
    EXPECT_NEAR(px, 10, 1e-9);
    EXPECT_NEAR(py, 20, 1e-9);
    // Front: heights rise up the view.
    CMX3DScene::Project(projection, CMX3DScene::Rotation(CMX3DScene::Front, {}, 50, 50), 50, 50, 30, 100, 100, px, py);
    EXPECT_NEAR(py, 20, 1e-9);
}

TEST(MX3DViewDlg, DrawsPointsAndLinesAndFollowsTheDirectionButtons)
{
    auto* line = new CMXLine;
    line->AddVertex(0, 50, 0);
    line->AddVertex(100, 50, 0);
    // The low byte is red: 0x00FFFF has red and green full and blue zero, which is qRgb(255, 255,
    // 0) in the picture.
    line->m_crLineColor = 0x00FFFF; // yellow, drawn by its own colour
    line->SetByLayer(false);
    // A polygon without rings goes through the drawing too and must not disturb it.
    auto* polygon = new CMXPolygon;
    CMXSelect select;
    select.m_listSelected.AddTail(line);
    select.m_listSelected.AddTail(polygon);

    CMX3DViewDlg dialog;
    dialog.m_pSelect = &select;
    dialog.m_mbrExtent = CMXMBR(0, 0, 100, 100);
    dialog.OnInitDialog();
    dialog.show();
    QApplication::processEvents();
    EXPECT_TRUE(HasColour(Picture(dialog.View()), qRgb(255, 255, 0)));
    EXPECT_TRUE(HasColour(Picture(dialog.Axes()), qRgb(255, 0, 0)));

    QLineEdit* const edits[3] = {dialog.findChild<QLineEdit*>("1204"), dialog.findChild<QLineEdit*>("1205"),
                                 dialog.findChild<QLineEdit*>("1206")};
    auto texts = [&] { return edits[0]->text() + "," + edits[1]->text() + "," + edits[2]->text(); };
    dialog.findChild<QRadioButton*>("1074")->click();
    EXPECT_EQ(texts(), "270,90,0");
    EXPECT_FALSE(edits[0]->isEnabled());
    dialog.findChild<QRadioButton*>("1352")->click();
    EXPECT_EQ(texts(), "315,0,315");
    const CMX3DScene::Matrix before = dialog.View()->m_modelView;

    // Custom enables the fields and keeps the view until an angle is typed.
    dialog.findChild<QRadioButton*>("1353")->click();
    EXPECT_TRUE(edits[0]->isEnabled());
    EXPECT_EQ(dialog.View()->m_modelView, before);
    edits[2]->setText("abc"); // not a whole number: the view stays
    EXPECT_EQ(dialog.View()->m_modelView, before);
    // The middle field still holds 0 from the last direction, so zeros in the other two make all
    // three angles 0 and the rotation the identity.
    edits[0]->setText("0");
    edits[2]->setText("0");
    EXPECT_EQ(dialog.View()->m_modelView, CMX3DScene::Identity());

    // Enlarging: the large view grows, the axes keep their size at the right edge.
    const QSize view = dialog.View()->size(), axes = dialog.Axes()->size();
    // Measured from the left edge of the axes to the right edge of the dialog. With the axes' size
    // unchanged, an equal gap means they moved along with the right edge.
    const int gap = dialog.width() - dialog.Axes()->mapTo(&dialog, QPoint(0, 0)).x();
    dialog.resize(dialog.width() + 200, dialog.height() + 100);
    QApplication::processEvents();
    EXPECT_EQ(dialog.View()->width(), view.width() + 200);
    EXPECT_GT(dialog.View()->height(), view.height());
    EXPECT_EQ(dialog.Axes()->size(), axes);
    EXPECT_EQ(dialog.width() - dialog.Axes()->mapTo(&dialog, QPoint(0, 0)).x(), gap);
    // The selection only borrows the two entities; the test owns them and deletes them once the
    // last check is done.
    delete line;
    delete polygon;
}
