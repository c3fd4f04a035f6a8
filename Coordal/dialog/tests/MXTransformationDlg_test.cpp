#include "MXTransformationDlg.h"

#include "Control/MXDialogUtil.h"
#include "Control/MXFileDialog.h"
#include "Platform/Profile.h"
#include "Platform/Prompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Globals, because the reader is handed over as a plain function pointer and can carry no state of
// its own. SetUp resets them.
int g_nReads = 0;
int g_nReadResult = 0;
// Counts each call, failed ones included. On success it leaves 4 and 5 in the counts, so a test
// can see that what the reader writes arrives in the caller's values.
int FakeReader(MXCoordalDialogValues* values, const char*, const char*, const char*)
{
    ++g_nReads;
    if (g_nReadResult == 0) {
        values->nCountX = 4;
        values->nCountY = 5;
    }
    return g_nReadResult;
}

// Holds the profile folder and the values, and offers helpers that read or set controls by id.
class TransformationDlgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The file does not exist yet in the fresh folder, so a dialog opened first in a test sees
        // the defaults of an empty profile.
        MXProfile::SetStoragePath((m_dir.path() + "/profile.ini").toStdString());
        m_values.ReadDistortionFiles = &FakeReader;
        g_nReads = 0;
        g_nReadResult = 0;
    }
    // Moves the profile off this test's file while the folder still exists; m_dir is removed with
    // the fixture, after TearDown.
    void TearDown() override { MXProfile::SetStoragePath((m_dir.path() + "/closed.ini").toStdString()); }

    // Reports a missing control with its id. EXPECT is used because ASSERT cannot leave a function
    // that returns a value, so the null pointer is still returned.
    template <class T = QWidget> static T* Control(const QWidget& dialog, int id)
    {
        T* control = MXFindControl<T>(&dialog, id);
        EXPECT_NE(control, nullptr) << id;
        return control;
    }
    static QString Text(const QWidget& dialog, int id) { return Control<QLineEdit>(dialog, id)->text(); }
    static QString Selected(const QWidget& dialog, int id) { return Control<QComboBox>(dialog, id)->currentText(); }
    // Picks an entry by its text, as the operator would. Setting an index that is already current
    // emits no signal, so a handler runs only on a real change.
    static void Select(const QWidget& dialog, int id, const char* text)
    {
        auto* list = Control<QComboBox>(dialog, id);
        const int index = list->findText(QString::fromUtf8(text));
        ASSERT_GE(index, 0) << text;
        list->setCurrentIndex(index);
    }
    static bool Enabled(const QWidget& dialog, int id) { return Control(dialog, id)->isEnabled(); }
    // The seven texts in the order ΔX, ΔY, ΔZ, Rx, Ry, Rz, scale.
    static std::vector<QString> Parameters(const QWidget& dialog)
    {
        std::vector<QString> texts;
        for (int id = 1083; id <= 1089; ++id)
            texts.push_back(Text(dialog, id));
        return texts;
    }
    static std::vector<bool> ParametersEnabled(const QWidget& dialog)
    {
        std::vector<bool> enabled;
        for (int id = 1083; id <= 1089; ++id)
            enabled.push_back(Enabled(dialog, id));
        return enabled;
    }
    // Latitude, longitude, X, Y and scale of a side, and whether the four origin edits are writable.
    static std::vector<QString> Origin(const QWidget& dialog, bool bInput)
    {
        // The rows are input and output, in the order latitude, longitude, X, Y, scale. The ids do
        // not run in parallel on the two sides.
        const int ids[2][5] = {{1494, 1008, 1495, 1004, 1006}, {1003, 1009, 1005, 1100, 1007}};
        std::vector<QString> texts;
        for (int id : ids[bInput ? 0 : 1])
            texts.push_back(Text(dialog, id));
        // The latitude edit answers for the four, since ShowOriginValues sets their read-only
        // state in one loop.
        texts.push_back(Control<QLineEdit>(dialog, ids[bInput ? 0 : 1][0])->isReadOnly() ? "read-only" : "writable");
        return texts;
    }

    QTemporaryDir m_dir;
    // Declared in the fixture so that it outlives the dialogs, which keep a reference to it. An
    // accepted dialog changes it for the next one in the same test.
    MXCoordalDialogValues m_values;
};

// Checks the defaults that LoadSide and LoadProfile fall back on: positions 0 and 2 for the
// ellipsoids, 1 for coordinate system and origin, 2 for the model and 3 for the parameter kind.
TEST_F(TransformationDlgTest, EmptyProfileOpensOnTheCentralBeltsFromBesselToGrs80)
{
    CMXTransformationDlg dialog(m_values);
    EXPECT_EQ(dialog.windowTitle(), "좌표변환 (Map)");
    EXPECT_EQ(Selected(dialog, 1077), "Bessel(1841)");
    EXPECT_EQ(Selected(dialog, 1227), "TM 좌표계");
    EXPECT_EQ(Selected(dialog, 1431), "127(중부원점)");
    EXPECT_EQ(Origin(dialog, true), (std::vector<QString>{"38.0", "127.0", "200000", "500000", "1.0000", "read-only"}));
    EXPECT_EQ(Selected(dialog, 1078), "GRS80(1980)");
    EXPECT_EQ(Selected(dialog, 1226), "127(중부원점)");
    EXPECT_EQ(Origin(dialog, false),
              (std::vector<QString>{"38.0", "127.0", "200000", "500000", "1.0000", "read-only"}));
    EXPECT_EQ(Selected(dialog, 1015), "Moldensky(1/5,000)");
    EXPECT_EQ(Selected(dialog, 1020), "7 Parameter");
    // The first use opens on the model's shift for these ellipsoids, which it can run,
    // each number with the digits it carries.
    EXPECT_EQ(Parameters(dialog),
              (std::vector<QString>{"-145.907", "505.034", "685.756", "-1.162", "2.347", "1.592", "1.000006342"}));
    EXPECT_EQ(Control<QLineEdit>(dialog, 1089)->cursorPosition(), 0) << "the field shows the number's start";
    // The default 1/5,000 model shows its numbers but locks them, even though the parameter kind
    // stands on seven.
    EXPECT_EQ(ParametersEnabled(dialog), std::vector<bool>(7, false));
    // TM on both sides with Bessel to GRS80 and the 1/5,000 model is the one case that opens both
    // distortion boxes, and it keeps the grid files locked.
    for (int id : {1081, 1082}) {
        EXPECT_TRUE(Enabled(dialog, id));
        EXPECT_FALSE(Control<QCheckBox>(dialog, id)->isChecked());
    }
    for (int id : {207, 205, 206, 209, 210, 211})
        EXPECT_FALSE(Enabled(dialog, id)) << id;
    // isHidden tells whether the box itself was hidden. isVisible would be false for any control
    // here, as the dialog is never shown.
    EXPECT_TRUE(Control(dialog, 1075)->isHidden());
}

// Each case starts from the default set-up, Bessel to GRS80 on TM with the 1/5,000 model, makes
// one or two choices and compares the locks and, where given, the parameters.
TEST_F(TransformationDlgTest, EnableAndPresetRules)
{
    const std::vector<QString> besselToGrs80 = {"-145.907", "505.034", "685.756",    "-1.162",
                                                "2.347",    "1.592",   "1.000006342"};
    const struct Case
    {
        const char* name;
        std::function<void(QWidget&)> act;
        std::vector<QString> parameters; // empty: not checked
        std::vector<bool> parametersEnabled;
        // The state of the model and kind lists, which are locked together, the parameter file
        // button, and the input and output distortion boxes.
        bool modelEnabled, loadEnabled, inBox, outBox;
    } cases[] = {
        {"WGS84 output with the 1/5,000 model",
         [](QWidget& d) { Select(d, 1078, "WGS84(1984)"); },
         {"-144.778", "503.702", "684.67", "0", "0", "0", "1"},
         std::vector<bool>(7, false),
         true,
         false,
         false,
         false},
        {"user-defined model takes the Bessel to GRS80 preset and opens all seven",
         [](QWidget& d) { Select(d, 1015, "Moldensky(User define)"); }, besselToGrs80, std::vector<bool>(7, true), true,
         true, false, true},
        {"three parameters",
         [](QWidget& d) {
             Select(d, 1015, "Moldensky(User define)");
             // The kind decides which edits open, not what they show: the preset is written to all
             // seven again, so the locked rotations still read -1.162, 2.347 and 1.592.
             Select(d, 1020, "3 Parameter");
         },
         besselToGrs80,
         {true, true, true, false, false, false, false},
         true,
         true,
         false,
         true},
        {"four parameters: translations and scale",
         [](QWidget& d) {
             Select(d, 1015, "Moldensky(User define)");
             // The scale is the last edit, so the open ones are not adjacent: the first three and
             // the seventh.
             Select(d, 1020, "4 Parameter");
         },
         {},
         {true, true, true, false, false, false, true},
         true,
         true,
         false,
         true},
        {"six parameters",
         [](QWidget& d) {
             Select(d, 1015, "Moldensky(User define)");
             // The reverse of the four-parameter case: the rotations open and the scale stays
             // locked.
             Select(d, 1020, "6 Parameter");
         },
         {},
         {true, true, true, true, true, true, false},
         true,
         true,
         false,
         true},
        {"1/1,000 model locks the parameters", [](QWidget& d) { Select(d, 1015, "Moldensky(1/1,000)"); }, besselToGrs80,
         std::vector<bool>(7, false), true, false, false, true},
        {"Bessel to WGS84 with the user model",
         [](QWidget& d) {
             Select(d, 1015, "Moldensky(User define)");
             // With a model other than 1/5,000 this pair takes the full seven-parameter shift,
             // where the first case got the plain translation. WGS84 also closes both distortion
             // boxes, which need Bessel and GRS80.
             Select(d, 1078, "WGS84(1984)");
         },
         {"-145.873751", "503.347515", "684.741892", "-1.161703177", "2.346569628", "1.591898159", "1.00000634236068"},
         std::vector<bool>(7, true),
         true,
         true,
         false,
         false},
        {"equal ellipsoids lock the datum group with a null shift",
         [](QWidget& d) { Select(d, 1078, "Bessel(1841)"); },
         {"0", "0", "0", "0", "0", "0", "1"},
         std::vector<bool>(7, false),
         false,
         false,
         false,
         false},
        {"UTM output: no distortion correction",
         [](QWidget& d) { Select(d, 1228, "UTM 좌표계"); },
         {},
         std::vector<bool>(7, false),
         true,
         false,
         false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new dialog for each case; none is accepted, so the profile stays empty and the cases
        // do not affect one another.
        CMXTransformationDlg dialog(m_values);
        c.act(dialog);
        if (!c.parameters.empty()) {
            EXPECT_EQ(Parameters(dialog), c.parameters);
        }
        EXPECT_EQ(ParametersEnabled(dialog), c.parametersEnabled);
        EXPECT_EQ(Enabled(dialog, 1015), c.modelEnabled);
        EXPECT_EQ(Enabled(dialog, 1020), c.modelEnabled);
        EXPECT_EQ(Enabled(dialog, 212), c.loadEnabled);
        EXPECT_EQ(Enabled(dialog, 1081), c.inBox);
        EXPECT_EQ(Enabled(dialog, 1082), c.outBox);
    }
}

// Follows the origin list and its edits through changes of coordinate system, then opens a second
// dialog on a stored position that does not fit.
TEST_F(TransformationDlgTest, OriginListsFollowTheCoordinateSystem)
{
    CMXTransformationDlg dialog(m_values);
    Select(dialog, 1431, "사용자 정의");
    EXPECT_EQ(Origin(dialog, true), (std::vector<QString>{"38.0", "128.0", "400000", "600000", "0.9999", "writable"}));
    // The user-defined entry survives a change of coordinate system.
    Select(dialog, 1227, "UTM 좌표계");
    // The code of the user-defined entry is the same in each table, but its numbers belong to the
    // new system: the TM values 38, 128 and 0.9999 give way to 0, 129 and 0.9996.
    EXPECT_EQ(Selected(dialog, 1431), "사용자 정의");
    EXPECT_EQ(Origin(dialog, true), (std::vector<QString>{"0.0", "129.0", "500000", "0", "0.9996", "writable"}));
    // A named origin does not: the first entry is taken.
    Select(dialog, 1228, "UTM 좌표계");
    // The output stood on 127, code 258, which the UTM table does not contain.
    EXPECT_EQ(Selected(dialog, 1226), "51 Zone(123)");
    EXPECT_EQ(Origin(dialog, false), (std::vector<QString>{"0.0", "123.0", "500000", "0", "0.9996", "read-only"}));
    // Geographic coordinates have no origin.
    Select(dialog, 1227, "경위도 좌표계");
    EXPECT_EQ(Control<QComboBox>(dialog, 1431)->count(), 0);
    EXPECT_FALSE(Enabled(dialog, 1431));
    // With no entry selected the edits show the neutral values and cannot be written.
    EXPECT_EQ(Origin(dialog, true), (std::vector<QString>{"0.0", "0.0", "0", "0", "1.0000", "read-only"}));

    // A stored position beyond the end of its list leaves the first entry.
    MXProfile::WriteProfileString("Coordal", "Input_Coordinate", "2");
    // Position 2 is UTM, whose list has three origins, so 5 lies beyond its end.
    MXProfile::WriteProfileString("Coordal", "Input_Origin", "5");
    CMXTransformationDlg reopened(m_values);
    EXPECT_EQ(Selected(reopened, 1431), "51 Zone(123)");
}

// Sets up a user-defined output origin and grid files, accepts, and checks the returned values,
// the saved keys and a dialog opened again on them.
TEST_F(TransformationDlgTest, OkPassesTheValuesAndSavesTheKeys)
{
    {
        CMXTransformationDlg dialog(m_values);
        // With this model the output distortion box governs the grid files; the default model
        // would keep them locked.
        Select(dialog, 1015, "Moldensky(User define)");
        Select(dialog, 1226, "사용자 정의");
        Control<QLineEdit>(dialog, 1003)->setText("37.5");
        Control<QLineEdit>(dialog, 1009)->setText("127.25");
        Control<QLineEdit>(dialog, 1005)->setText("300000");
        Control<QLineEdit>(dialog, 1100)->setText("700000");
        Control<QLineEdit>(dialog, 1007)->setText("0.99995");
        // click() rather than setChecked, because the dialog listens to clicked; that handler
        // opens the path edits.
        Control<QCheckBox>(dialog, 1082)->click();
        EXPECT_TRUE(Enabled(dialog, 207));
        Control<QLineEdit>(dialog, 207)->setText("/grid/info.dat");
        Control<QLineEdit>(dialog, 205)->setText("/grid/dx.txt");
        Control<QLineEdit>(dialog, 206)->setText("/grid/dy.txt");
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    const MXCoordalDialogValues& v = m_values;
    EXPECT_EQ(g_nReads, 1);
    // Doubles are compared exactly: the edits hold short decimals, and parsing them gives the same
    // values as the literals. The type fields are the item codes, 1 for Bessel and 258 for TM.
    EXPECT_EQ((std::vector<double>{double(v.nInEllipsoidType), double(v.nInCoordType), v.dInOriginLongitude,
                                   v.dInOriginLatitude, v.dInAddX, v.dInAddY, v.dInScale, double(v.bInCorrected)}),
              (std::vector<double>{1, 258, 127, 38, 200000, 500000, 1, 0}));
    EXPECT_EQ((std::vector<double>{double(v.nOutEllipsoidType), double(v.nOutCoordType), v.dOutOriginLongitude,
                                   v.dOutOriginLatitude, v.dOutAddX, v.dOutAddY, v.dOutScale, double(v.bOutCorrect)}),
              (std::vector<double>{4, 258, 127.25, 37.5, 300000, 700000, 0.99995, 0}));
    EXPECT_EQ((std::vector<double>{v.dDeltaX, v.dDeltaY, v.dDeltaZ, v.dOmegaX, v.dOmegaY, v.dOmegaZ, v.dScaleCorrect}),
              (std::vector<double>{-145.907, 505.034, 685.756, -1.162, 2.347, 1.592, 1.000006342}));
    EXPECT_EQ(v.bInInterCorrect, 0);
    EXPECT_EQ(v.bOutInterCorrect, 1);
    EXPECT_EQ(v.nModelScaleType, 1);
    EXPECT_EQ(v.nCountX, 4); // what the reader found

    // Lists are saved as positions, so GRS80 is "2" here though its code above is 4, and the
    // user-defined origin is "5", the last of the six TM rows.
    const std::vector<std::pair<const char*, const char*>> saved = {{"Input_Ellipsoid", "0"},
                                                                    {"Input_Coordinate", "1"},
                                                                    {"Input_Scale", "1.0000"},
                                                                    {"Input_Origin", "1"},
                                                                    {"Input_Interpolation", "0"},
                                                                    {"Input_10405", "0"},
                                                                    {"Output_Ellipsoid", "2"},
                                                                    {"Output_Coordinate", "1"},
                                                                    {"Output_Scale", "0.99995"},
                                                                    {"Output_Origin", "5"},
                                                                    {"Output_Interpolation", "1"},
                                                                    {"Output_10405", "0"},
                                                                    {"Trans_Model_Type", "0"},
                                                                    {"Trans_Param_Type", "3"},
                                                                    {"Trans_Param_1", "-145.907"},
                                                                    {"Trans_Param_7", "1.000006342"},
                                                                    {"Trans_InterpolInfo", "/grid/info.dat"},
                                                                    {"Trans_InterpolDX", "/grid/dx.txt"},
                                                                    {"Trans_InterpolDY", "/grid/dy.txt"}};
    for (const auto& [key, value] : saved)
        EXPECT_EQ(MXProfile::GetProfileString("Coordal", key), value) << key;

    // Opened again, the dialog shows the choice (the origin's own values replace its edits).
    CMXTransformationDlg reopened(m_values);
    EXPECT_EQ(Selected(reopened, 1015), "Moldensky(User define)");
    EXPECT_EQ(Selected(reopened, 1226), "사용자 정의");
    // The tick survives because the rules wait until both sides and the model are loaded.
    EXPECT_TRUE(Control<QCheckBox>(reopened, 1082)->isChecked());
    EXPECT_EQ(Text(reopened, 207), "/grid/info.dat");
    // A stored first parameter keeps LoadProfile from writing the preset.
    EXPECT_EQ(Parameters(reopened)[0], "-145.907");
}

// A failing reader must leave the dialog open and the profile and values untouched; Cancel
// afterwards must save nothing either.
TEST_F(TransformationDlgTest, OkIsRefusedWhileAGridFileCannotBeReadAndCancelSavesNothing)
{
    g_nReadResult = -1;
    CMXTransformationDlg dialog(m_values);
    // Shown without blocking, so that isVisible can tell a refused OK from one that closed the
    // dialog.
    dialog.show();
    Select(dialog, 1015, "Moldensky(1/1,000)");
    Control<QCheckBox>(dialog, 1082)->click();
    // Goes through the button box and so also checks that its accepted signal reaches the
    // overridden accept().
    Control<QPushButton>(dialog, 1)->click();
    EXPECT_EQ(g_nReads, 1);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(MXProfile::HasProfileValue("Coordal", "Trans_Model_Type"));

    Control<QPushButton>(dialog, 2)->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(MXProfile::HasProfileValue("Coordal", "Trans_Model_Type"));
    // Still the initial value, as accept() had been filling a copy.
    EXPECT_EQ(m_values.nModelScaleType, 0);

    // Without the distortion box the grid files are not read.
    CMXTransformationDlg plain(m_values);
    // The reader would still fail, but with the output box unticked it is not called: the count
    // stays at 1 and the default model's code, 4, is passed on.
    plain.accept();
    EXPECT_EQ(plain.result(), QDialog::Accepted);
    EXPECT_EQ(g_nReads, 1);
    EXPECT_EQ(m_values.nModelScaleType, 4);
}

// Loads parameter files through the scripted chooser and then tries a path that does not exist.
TEST_F(TransformationDlgTest, ParameterFileFillsTheSevenEdits)
{
    const QString path = m_dir.path() + "/params.txt";
    // The first text mixes spaces, a tab and a line end and has two numbers too many, which are
    // ignored. In the second the 7 has no separator behind it, so the scale keeps the preset's
    // 1.000006342.
    const struct
    {
        const char* text;
        std::vector<QString> expected;
    } cases[] = {
        {"1.5  2\t3\r\n4 5 6 1.000001 9 9\n", {"1.5", "2", "3", "4", "5", "6", "1.000001"}},
        // Text after the last separator is no number.
        {"1 2 3 4 5 6 7", {"1", "2", "3", "4", "5", "6", "1.000006342"}},
    };
    for (const auto& c : cases) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.text);
        file.close();
        CMXTransformationDlg dialog(m_values);
        // The button is disabled under the default model, and click() does nothing on a disabled
        // button.
        Select(dialog, 1015, "Moldensky(User define)");
        CMXScriptedFileChooser chooser;
        // The answer must be queued before the click, which opens the chooser and waits for its
        // result.
        chooser.PushPath(path.toStdString());
        Control<QPushButton>(dialog, 212)->click();
        EXPECT_EQ(Parameters(dialog), c.expected);
        ASSERT_EQ(chooser.Asked().size(), 1u);
        EXPECT_EQ(chooser.Asked()[0].nameFilters, QStringList{"Parameter File(*.txt)"});
    }
    CMXScriptedPrompts prompts;
    CMXScriptedFileChooser chooser;
    // No such file was written, so opening it fails and the handler shows its message.
    chooser.PushPath((m_dir.path() + "/missing.txt").toStdString());
    CMXTransformationDlg dialog(m_values);
    Select(dialog, 1015, "Moldensky(User define)");
    Control<QPushButton>(dialog, 212)->click();
    EXPECT_EQ(prompts.ShownTexts(), std::vector<std::string>{"파일을 여는데 실패하였습니다."});
}

// The click counter lives outside the dialog, so three double-clicks in each of two dialogs make
// up the six that are needed.
TEST_F(TransformationDlgTest, SixthRightDoubleClickShowsTheVersion)
{
    CMXScriptedPrompts prompts;
    for (int opening = 0; opening < 2; ++opening) {
        CMXTransformationDlg dialog(m_values);
        dialog.show();
        for (int i = 0; i < 3; ++i)
            QTest::mouseDClick(&dialog, Qt::RightButton, Qt::NoModifier, QPoint(2, 2));
    }
    EXPECT_EQ(prompts.ShownTexts(), std::vector<std::string>{"Coordal v1.0 build 2.3.30.1"});
    // One box for six double-clicks: the first five show nothing.
    ASSERT_EQ(prompts.Shown().size(), 1u);
    EXPECT_EQ(prompts.Shown()[0].caption, "Quorvane");
}

} // namespace
