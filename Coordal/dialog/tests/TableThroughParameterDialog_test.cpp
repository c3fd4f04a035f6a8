// The coordinate table dialog converting through the real library, set up in the
// real parameter dialog, checked against PROJ for the same set-up.
#include "Dialog/MXTableTransformDlg.h"
#include "MXTransformationDlg.h"

#include "Control/MXDialogUtil.h"
#include "Control/MXFileDialog.h"
#include "Platform/Profile.h"
#include "Platform/Prompt.h"
#include "Utility/MXTransformationClient.h"

#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>
#include <proj.h>
#include <string>

namespace {

constexpr double TOLERANCE_METRES = 0.002;

// The operator's part: from a fresh profile (Bessel TM to GRS80 TM on the central
// belt, 1/5,000 model) the output ellipsoid is changed away and back, which puts the
// Bessel to GRS80 parameters into the dialog; then OK.
int OperatorSetsUpBesselToGrs80(MXCoordalDialogValues* values)
{
    CMXTransformationDlg dialog(*values);
    auto* output = MXFindControl<QComboBox>(&dialog, 1078);
    output->setCurrentIndex(output->findText("WGS84(1984)"));
    output->setCurrentIndex(output->findText("GRS80(1980)"));
    MXFindControl<QPushButton>(&dialog, 1)->click();
    return dialog.result() == QDialog::Accepted ? 1 : 2;
}

std::string Tmerc(double originLongitude, const char* ellipsoid)
{
    char text[200];
    std::snprintf(text, sizeof text, "+proj=tmerc +lat_0=38 +lon_0=%.17g +k=1 +x_0=200000 +y_0=500000 +ellps=%s",
                  originLongitude, ellipsoid);
    return text;
}

TEST(TableThroughParameterDialog, ConvertedTableMatchesProj)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    MXProfile::SetStoragePath((dir.path() + "/profile.ini").toStdString());
    CMXScriptedPrompts prompts;
    std::string error;
    ASSERT_TRUE(CMXTransformationClient::RegisterServer(COORDAL_LIBRARY_PATH, &error)) << error;
    CMXTransformationClient::SetParameterDialogHandler(&OperatorSetsUpBesselToGrs80);

    // Points over the central belt, 20 km apart.
    std::string table = "Transformation Table\r\nName X Y";
    std::vector<std::pair<double, double>> points;
    for (double x = 140000; x <= 260000; x += 20000)
        for (double y = 380000; y <= 620000; y += 20000) {
            points.emplace_back(x, y);
            table += "\r\nP" + std::to_string(points.size()) + " " + std::to_string(x) + " " + std::to_string(y);
        }
    const QString input = dir.path() + "/points.tbl";
    {
        QFile file(input);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(table.c_str());
    }
    CMXTableTransformDlg dialog;
    {
        CMXScriptedFileChooser chooser;
        chooser.PushPath(input.toStdString());
        MXFindControl<QPushButton>(&dialog, 1518)->click();
    }
    MXFindControl<QPushButton>(&dialog, 1515)->click();
    const std::vector<MXTablePoint> output = dialog.OutputPoints();
    ASSERT_EQ(output.size(), points.size());
    EXPECT_TRUE(prompts.ShownTexts().empty());
    EXPECT_EQ(MXProfile::GetProfileString("Coordal", "Trans_Param_1"), "-145.907");

    // PROJ: the Bessel belt counted from a meridian 10.405" further east, the shift about
    // the fixed rotation centre of the 1/5,000 model.
    const std::string pipeline =
        "+proj=pipeline +step +inv " + Tmerc(127 + 10.405 / 3600, "bessel") +
        " +step +proj=cart +ellps=bessel +step +proj=molobadekas +x=-145.907 +y=505.034 +z=685.756 +rx=-1.162 "
        "+ry=2.347 +rz=1.592 +s=6.342 +px=-3159521.31 +py=4068151.32 +pz=3748113.85 "
        "+convention=coordinate_frame +step +inv +proj=cart +ellps=GRS80 +step " +
        Tmerc(127, "GRS80");
    PJ_CONTEXT* context = proj_context_create();
    PJ* proj = proj_create(context, pipeline.c_str());
    ASSERT_NE(proj, nullptr);
    for (std::size_t i = 0; i < points.size(); ++i) {
        const PJ_COORD reference = proj_trans(proj, PJ_FWD, proj_coord(points[i].first, points[i].second, 0, 0));
        EXPECT_NEAR(std::stod(output[i].x), reference.enu.e, TOLERANCE_METRES) << output[i].name;
        EXPECT_NEAR(std::stod(output[i].y), reference.enu.n, TOLERANCE_METRES) << output[i].name;
    }
    proj_destroy(proj);
    proj_context_destroy(context);

    CMXTransformationClient::SetParameterDialogHandler(nullptr);
    CMXTransformationClient::UnregisterServer();
    MXProfile::SetStoragePath((dir.path() + "/closed.ini").toStdString());
}

} // namespace
