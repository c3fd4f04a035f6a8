// An elevation grid opened from the File menu, or a model built by DEM Create, is drawn in
// the colours of the legend table: the program's own legend while the operator has chosen
// none, which the settings let the operator pick or edit.
#include "Control/MXDialogUtil.h"
#include "Control/MXFileDialog.h"
#include "Dialog/MXLegendEditorDlg.h"
#include "ImageEngine/MXLegendTable.h"
#include "ImageEngine/SDM.h"
#include "ProgramTestSupport.h"
#include "Vector/Draw/MXViewCodes.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <set>

namespace {

class ElevationGridOpen : public ProgramTest
{
protected:
    ElevationGridOpen()
    {
        EXPECT_TRUE(WriteSeedFile({MakeProgramMap(m_dir / "a.kvs")}));
        // Heights 10 in the west half of the map, 150 in the east half.
        std::ofstream(Path("heights.sdm")) << "ncols 4\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 50\n"
                                              "10 10 150 150\n10 10 150 150\n";
    }
    static QRgb Rgb(std::uint32_t cr) { return qRgb(cr & 0xFF, (cr >> 8) & 0xFF, (cr >> 16) & 0xFF); }
    QRgb PixelAt(double x, double y) const
    {
        View()->OnDraw();
        return View()->ClientImage().pixel(View()->m_draw.WorldToDevice(CMXVertex(x, y, 0)));
    }
};

TEST_F(ElevationGridOpen, TheGridIsDrawnInTheColoursOfTheProgramsOwnLegend)
{
    MXProfile::WriteProfileString("Application", "DEMViewType", "MX_DEM_LEGEND");
    ASSERT_NE(Start({Path("a.kvs")}), nullptr);
    CMXScriptedFileChooser files;
    files.PushPath(Path("heights.sdm"));
    Choose(57601);
    // The elevation filter is offered.
    ASSERT_EQ(files.Asked().size(), 1u);
    EXPECT_TRUE(files.Asked()[0].nameFilters.join(' ').contains("*.sdm"));
    EXPECT_TRUE(m_prompts.ShownTexts().empty());
    ASSERT_EQ(m_pFrame->ElevationModel().m_bLoaded, 1);
    // The map stays open; the grid lies under it.
    EXPECT_EQ(Active()->m_pszFilePath, Path("a.kvs"));

    CMXLegendTable reference;
    ASSERT_EQ(reference.Load(MXReferenceLegendTablePath()), 1);
    EXPECT_EQ(PixelAt(30, 20), Rgb(reference.ColorOf(10)));
    EXPECT_EQ(PixelAt(160, 40), Rgb(reference.ColorOf(150)));
    EXPECT_NE(reference.ColorOf(10), reference.ColorOf(150));
}

TEST_F(ElevationGridOpen, AModelBuiltByDEMCreateIsDrawnInSeveralLegendColoursNotWhite)
{
    MXProfile::WriteProfileString("Application", "DEMViewType", "MX_DEM_LEGEND");
    ASSERT_NE(Start({Path("a.kvs")}), nullptr);
    // The map's points carry heights 12 to 55: the DEM spans three of the legend's classes.
    Choose(MX_ID_MAKE_DEM);
    ASSERT_EQ(m_pFrame->ElevationModel().m_bLoaded, 1);

    CMXLegendTable reference;
    ASSERT_EQ(reference.Load(MXReferenceLegendTablePath()), 1);
    std::set<QRgb> legendColours;
    for (int i = 0; i < reference.GetCount(); ++i)
        legendColours.insert(Rgb(reference.GetColor(i)));
    // Inside the heights' outline, clear of the map's lines and square.
    const std::pair<double, double> samples[] = {{30, 25}, {35, 75}, {90, 30}, {90, 75}, {165, 30}, {165, 75}};
    std::set<QRgb> seen;
    for (const auto& [x, y] : samples) {
        const QRgb pixel = PixelAt(x, y);
        EXPECT_TRUE(legendColours.contains(pixel)) << x << "," << y << ": " << std::hex << pixel;
        seen.insert(pixel);
    }
    EXPECT_FALSE(seen.contains(qRgb(255, 255, 255)));
    EXPECT_GE(seen.size(), 2u);
}

TEST_F(ElevationGridOpen, TheSettingsChooseAndEditTheLegendAndKeepTheChoice)
{
    ASSERT_NE(Start({Path("a.kvs")}), nullptr);
    CMXLegendTable mine;
    mine.Add(CMXLegendItem(0, 100, "low", 0x0000FF));
    mine.Add(CMXLegendItem(100, 500, "high", 0x00FF00));
    ASSERT_EQ(mine.Save(Path("mine.tbl")), 1);

    // Path page: "..." picks the table, the legend editor opens on it, OK keeps both.
    CMXScriptedFileChooser files;
    files.PushPath(Path("mine.tbl"));
    CModalDialogCloser dialogs;
    int nEditorClasses = -1;
    bool bDemChoiceShown = false;
    dialogs.Answer([&](QWidget* sheet) {
        auto* tabs = sheet->findChild<QTabWidget*>();
        bDemChoiceShown = MXFindControl<QRadioButton>(sheet, 1073)->isVisibleTo(sheet);
        tabs->setCurrentIndex(1);
        MXFindControl<QPushButton>(sheet, 1270)->click();
        MXFindControl<QPushButton>(sheet, 1271)->click();
        qobject_cast<QDialog*>(sheet)->accept();
    });
    dialogs.Answer([&](QWidget* editor) {
        nEditorClasses = static_cast<int>(qobject_cast<CMXLegendEditorDlg*>(editor)->RangeList().size());
        qobject_cast<QDialog*>(editor)->accept();
    });
    Choose(30901);
    QTRY_COMPARE(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(bDemChoiceShown);
    EXPECT_EQ(nEditorClasses, 2);
    ASSERT_TRUE(MXAppSettings().LegendTablePath.has_value());
    EXPECT_EQ(*MXAppSettings().LegendTablePath, Path("mine.tbl"));

    // After a restart the grid takes the operator's table.
    Stop();
    MXAppSettings().LegendTablePath.reset();
    ASSERT_NE(Start({Path("a.kvs")}), nullptr);
    files.PushPath(Path("heights.sdm"));
    Choose(57601);
    EXPECT_EQ(m_pFrame->ElevationLegend().GetCount(), 2);
    EXPECT_EQ(m_pFrame->ElevationLegend().GetColor(1), 0x00FF00u);
}

} // namespace
