/*
 * Checks a layer list from insertion to painted pixels: rows go in and are looked up by index,
 * then the viewport is grabbed and sampled to prove the swatch colours.
 */
#include "Control/MXLayerDragListCtrl.h"
#include "Vector/Data/MXSystemLayer.h"

#include <QImage>
#include <gtest/gtest.h>

TEST(MXLayerDragListCtrl, ShowsNameDescriptionAndSwatchAndRefusesDragging)
{
    CMXSystemLayer road;
    road.m_pszName = "도로중심선";
    road.m_pszDescription = "1:5000";
    // Colours carry red in the low byte, so 0x0000FF00 must paint as QColor(0, 255, 0).
    road.m_crFillColor = 0x0000FF00u; // green
    road.m_crLineColor = 0x00FF0000u; // blue
    CMXSystemLayer river;
    river.m_pszName = "하천";
    river.m_crFillColor = 0x000000FFu; // red

    CMXLayerDragListCtrl list;
    list.resize(400, 150);
    for (int column = 0; column < CMXLayerDragListCtrl::COLUMN_COUNT; ++column)
        list.setColumnWidth(column, 120);
    EXPECT_EQ(list.InsertLayer(0, &river), 0);
    // Inserting at 0 again pushes river down to row 1, as the lookups expect.
    EXPECT_EQ(list.InsertLayer(0, &road), 0);
    EXPECT_EQ(list.GetLayer(0), &road);
    EXPECT_EQ(list.GetLayer(1), &river);
    EXPECT_EQ(list.GetLayer(2), nullptr);
    EXPECT_EQ(list.topLevelItem(0)->text(1), "1:5000");
    EXPECT_EQ(list.dragDropMode(), QAbstractItemView::NoDragDrop);
    list.show();

    const QImage image = list.viewport()->grab().toImage();
    const QRect swatch = list.visualRect(list.model()->index(0, CMXLayerDragListCtrl::SWATCH_COLUMN));
    EXPECT_EQ(image.pixelColor(swatch.center()), QColor(0, 255, 0));
    // One pixel inside the left edge lies on the outline.
    EXPECT_EQ(image.pixelColor(swatch.left() + 1, swatch.center().y()), QColor(0, 0, 255));
    EXPECT_EQ(image.pixelColor(list.visualRect(list.model()->index(1, 2)).center()), QColor(255, 0, 0));
}
