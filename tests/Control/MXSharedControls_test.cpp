// The small shared controls: font list, table name dialog, colour list and the dialog helpers.
#include "../app/UiTestSupport.h"
#include "Control/MXColorListCtrl.h"
#include "Control/MXDialogUtil.h"
#include "Control/MXFontComboBox.h"
#include "Control/MXTableNameDlg.h"

#include <QApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(MXFontComboBox, KeepsTheChosenFaceWhenFontsChange)
{
    const QStringList families = QFontDatabase::families(QFontDatabase::Latin);
    // The test picks index 1, so it needs at least two families.
    ASSERT_GE(families.size(), 2);
    CMXFontComboBox combo;
    combo.FillFontList();
    EXPECT_EQ(combo.count(), families.size());
    // Filling the list selects nothing by itself.
    EXPECT_EQ(combo.currentIndex(), -1);

    combo.setCurrentIndex(1);
    EXPECT_EQ(combo.GetFace(), families[1]);
    // Raised by hand to make the box refill; the choice has to be found again by name.
    emit qGuiApp->fontDatabaseChanged(); // fonts installed or removed
    EXPECT_EQ(combo.count(), families.size());
    EXPECT_EQ(combo.currentText(), families[1]);

    // A face that is not installed has no entry to select, yet it is remembered and still returned
    // after a refill.
    combo.SetFace("No Such Face");
    combo.FillFontList();
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_EQ(combo.GetFace(), "No Such Face");
}

TEST(MXFontComboBox, LooksRaisedOnlyWhileHotOrFocused)
{
    QWidget host;
    CMXFontComboBox combo(&host);
    QLineEdit other(&host);
    combo.move(0, 50); // away from the pointer's starting place

    host.show();
    QApplication::setActiveWindow(&host);
    // Focus takes effect only in an active window, so the focus checks have to wait for this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    other.setFocus();
    EXPECT_FALSE(combo.IsDrawnHot());
    // Enter and leave are sent by hand, so the real pointer plays no part. Each of the two
    // conditions is then dropped in turn, and the look goes flat once both are gone.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(&combo, &enter);
    EXPECT_TRUE(combo.IsDrawnHot());
    combo.setFocus();
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&combo, &leave);
    EXPECT_TRUE(combo.IsDrawnHot()); // still focused
    other.setFocus();
    EXPECT_FALSE(combo.IsDrawnHot());
}

TEST(MXTableNameDlg, AsksForANameUnderTheCallersCaption)
{
    for (const bool confirm : {true, false}) {
        CMXTableNameDlg dialog;
        dialog.SetCaption("Table 추가");
        // Works in both directions: it fills the edit when the dialog opens and takes the edited
        // text back on OK. After Escape it still holds "old".
        dialog.m_strName = "old";
        QString shownTitle;
        QString shownName;
        // DoModal blocks in its own event loop, so the timer, started beforehand, fires inside it
        // and acts as the operator. What it sees is stored and compared after the dialog has
        // closed.
        QTimer::singleShot(0, [&] {
            shownTitle = dialog.windowTitle();
            auto* edit = MXFindControl<QLineEdit>(&dialog, CMXTableNameDlg::IDC_NAME);
            shownName = edit->text();
            edit->setText("도로");
            if (confirm)
                QTest::mouseClick(MXFindControl<QPushButton>(&dialog, MX_IDOK), Qt::LeftButton);
            else
                QTest::keyClick(&dialog, Qt::Key_Escape);
        });
        EXPECT_EQ(dialog.DoModal(), confirm ? MX_IDOK : MX_IDCANCEL);
        EXPECT_EQ(shownTitle, "Table 추가");
        EXPECT_EQ(shownName, "old");
        EXPECT_EQ(dialog.m_strName, confirm ? "도로" : "old");
        EXPECT_EQ(MXFindControl<QPushButton>(&dialog, MX_IDOK)->text(), "확인");
    }
}

TEST(MXColorListCtrl, DrawsTextsAndTheColourSwatch)
{
    // The list hands back the same record pointers it was given, so the records are declared first
    // and outlive it.
    MXColorListRecord road{7, "Road", "On", "", 0x0000FF00u, "Solid", "2", 0x00FF0000u}; // green, outlined blue
    MXColorListRecord river{8, "River", "", "", 0x000000FFu, "", "", 0x00000000u};
    CMXColorListCtrl list;
    list.setHeaderLabels({"Name", "View", "Fill", "Color", "LineType", "LineWidth"});
    list.resize(600, 200);
    for (int column = 0; column < 6; ++column)
        list.setColumnWidth(column, 90);
    EXPECT_EQ(list.InsertRecord(0, &road), 0);
    // Position 5 is past the end of a list with one row, so the record is appended and the row
    // actually used, 1, is returned.
    EXPECT_EQ(list.InsertRecord(5, &river), 1);
    EXPECT_EQ(list.GetRecord(1), &river);
    EXPECT_EQ(list.topLevelItem(0)->text(4), "Solid");
    list.show();
    // Selecting river also shows that its swatch keeps its own colour on a highlighted row.
    list.setCurrentItem(list.topLevelItem(1));

    const QImage image = list.viewport()->grab().toImage();
    const QRect swatch = list.visualRect(list.model()->index(0, 3));
    EXPECT_EQ(image.pixelColor(swatch.center()), QColor(0, 255, 0));
    EXPECT_EQ(image.pixelColor(swatch.left() + 1, swatch.center().y()), QColor(0, 0, 255));
    EXPECT_EQ(image.pixelColor(list.visualRect(list.model()->index(1, 3)).center()), QColor(255, 0, 0));
    // The selected row is drawn on the highlight colour.
    const QRect selectedCell = list.visualRect(list.model()->index(1, 2));
    EXPECT_EQ(image.pixelColor(selectedCell.center()), list.palette().color(QPalette::Highlight));
}

TEST(MXDialogUtil, KeepsDialogPositionsUnderTheTitle)
{
    CTestProfile profile;
    QWidget dialog;
    dialog.setWindowTitle("Images");
    dialog.move(40, 30);
    MXRestoreDialogPosition(&dialog); // nothing stored: stays
    EXPECT_EQ(dialog.pos(), QPoint(40, 30));

    // The key is the window title followed by X or Y, so dialogs that share a title share a
    // position.
    MXProfile::WriteProfileInt("DialogPosition", "ImagesX", 120);
    MXRestoreDialogPosition(&dialog); // only one coordinate stored
    EXPECT_EQ(dialog.pos(), QPoint(40, 30));

    dialog.move(120, 75);
    MXSaveDialogPosition(&dialog); // never shown: it stands where nobody put it
    // Y is the one to check, because ImagesX was written by hand above.
    EXPECT_FALSE(MXProfile::HasProfileValue("DialogPosition", "ImagesY"));
    dialog.show();
    // Stored by the window's inside, whatever frame the window system draws around it.
    const QPoint inside = dialog.geometry().topLeft();
    MXSaveDialogPosition(&dialog);
    EXPECT_EQ(MXProfile::GetProfileInt("DialogPosition", "ImagesX", -1), inside.x());
    EXPECT_EQ(MXProfile::GetProfileInt("DialogPosition", "ImagesY", -1), inside.y());
    // Moved away first, so the restore has something to undo.
    dialog.move(5, 5);
    const QSize size = dialog.size();
    MXRestoreDialogPosition(&dialog);
    // pos() counts the frame while the stored point does not, so restoring has to allow for the
    // frame to arrive at 120, 75 again.
    EXPECT_EQ(dialog.pos(), QPoint(120, 75));
    EXPECT_EQ(dialog.size(), size);

    // MXSetControlId returns the widget it was given, which lets creation and numbering share one
    // line; the dialog owns the edit as its parent.
    auto* control = MXSetControlId(new QLineEdit(&dialog), 1370);
    EXPECT_EQ(MXFindControl<QLineEdit>(&dialog, 1370), control);
    // Id and type must both match, so the right id with the wrong type gives null, just like an
    // unknown id.
    EXPECT_EQ(MXFindControl<QPushButton>(&dialog, 1370), nullptr);
    EXPECT_EQ(MXFindControl(&dialog, 1371), nullptr);
}

} // namespace
