// SetParameterDialog: the host's dialog fills the values, the object applies them.
#include "CoordalTestSupport.h"
#include "MXTransformation.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Drives CMXTransformation::SetParameterDialog with a scripted function in place of a real dialog.
// A test fills g_dialog with the answer and values to give, calls SetParameterDialog, then checks
// the return code, the recorded messages and the coordinates the object now produces. The handlers
// are plain functions, so they share state with the tests through g_dialog and this list; the
// fixture resets both and installs the handlers before each test.
std::vector<std::string>& Messages()
{
    static std::vector<std::string> messages;
    return messages;
}

void RecordMessage(const char* text, const char* /*caption*/)
{
    Messages().push_back(text);
}

// What the scripted dialog answers, and what it found when it was called.
struct MXScriptedDialog
{
    // The tests use 1 to accept the dialog and 2 to cancel it.
    int answer = 1;
    MXCoordalDialogValues values;
    std::string info, dx, dy; // read through the library when set
    // Changes only when the script calls the reader: 0 after a successful read, -1 after a failed
    // one.
    int readResult = 0;
    int calls = 0;
};
MXScriptedDialog g_dialog;

int ScriptedDialog(MXCoordalDialogValues* v)
{
    ++g_dialog.calls;
    EXPECT_NE(v->pGridX, nullptr);
    EXPECT_NE(v->ReadDistortionFiles, nullptr);
    // The library supplies the grid pointers and the reader in the same structure that the script
    // overwrites as a whole. They are saved first and restored before the reader runs, since the
    // reader is handed this structure.
    double* gridX = v->pGridX;
    double* gridY = v->pGridY;
    auto reader = v->ReadDistortionFiles;
    *v = g_dialog.values;
    v->pGridX = gridX;
    v->pGridY = gridY;
    v->ReadDistortionFiles = reader;
    if (!g_dialog.info.empty())
        g_dialog.readResult = reader(v, g_dialog.info.c_str(), g_dialog.dx.c_str(), g_dialog.dy.c_str());
    return g_dialog.answer;
}

// Describes the same belt on both sides, so only the ellipsoid and the datum shift make the output
// differ from the input. The meridian is the nominal 127; the 10.405" Bessel offset is not
// included.
MXCoordalDialogValues CentralBelt(int inEllipsoid, int outEllipsoid, const MXShiftSetup& shift, int model)
{
    MXCoordalDialogValues v;
    v.nInEllipsoidType = inEllipsoid;
    v.nInCoordType = MX_COORD_TM;
    v.dInOriginLongitude = 127;
    v.dInOriginLatitude = 38;
    v.dInAddX = 200000;
    v.dInAddY = 500000;
    v.dInScale = 1;
    v.nOutEllipsoidType = outEllipsoid;
    v.nOutCoordType = MX_COORD_TM;
    v.dOutOriginLongitude = 127;
    v.dOutOriginLatitude = 38;
    v.dOutAddX = 200000;
    v.dOutAddY = 500000;
    v.dOutScale = 1;
    v.dDeltaX = shift.dX;
    v.dDeltaY = shift.dY;
    v.dDeltaZ = shift.dZ;
    v.dOmegaX = shift.rX;
    v.dOmegaY = shift.rY;
    v.dOmegaZ = shift.rZ;
    v.dScaleCorrect = shift.s;
    v.nModelScaleType = model;
    return v;
}

class SetParameterDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Messages().clear();
        g_dialog = MXScriptedDialog();
        CoordalSetMessageHandler(&RecordMessage);
        CoordalSetParameterDialogHandler(&ScriptedDialog);
        // mkdtemp writes the generated name into its argument, so this must be a modifiable array
        // and not a string literal.
        char pattern[] = "/tmp/coordal_dialog_XXXXXX";
        m_folder = mkdtemp(pattern);
    }
    void TearDown() override
    {
        // The handlers are global to the library, so they are removed here to keep them from
        // acting in tests outside this fixture.
        CoordalSetParameterDialogHandler(nullptr);
        CoordalSetMessageHandler(nullptr);
        std::filesystem::remove_all(m_folder);
    }
    std::string Write(const std::string& name, const std::string& text)
    {
        const std::string path = m_folder + "/" + name;
        // Binary mode keeps the \r\n line ends exactly as given. The temporary stream is closed at
        // the end of the statement, so the file is complete before its path is returned.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    CMXTransformation m_t;
    std::string m_folder;
};

TEST_F(SetParameterDialogTest, AcceptedDialogConfiguresTheObjectAndCancelLeavesIt)
{
    g_dialog.values = CentralBelt(1, 4, BESSEL_TO_GRS80, MX_MODEL_5000);
    ASSERT_EQ(m_t.SetParameterDialog(), S_OK);
    double x = 0, y = 0;
    ASSERT_EQ(m_t.Transformation2D(200000, 500000, &x, &y), S_OK);
    EXPECT_NEAR(x, 200068.818, 0.001);
    EXPECT_NEAR(y, 500304.799, 0.001);

    // Cancel: S_FALSE, no message, the earlier set-up still converts.
    g_dialog.values = CentralBelt(4, 1, GRS80_TO_BESSEL, MX_MODEL_5000);
    // The values offered now are for the opposite direction, so applying them despite the cancel
    // would change the converted result.
    g_dialog.answer = 2;
    EXPECT_EQ(m_t.SetParameterDialog(), S_FALSE);
    double x2 = 0, y2 = 0;
    ASSERT_EQ(m_t.Transformation2D(200000, 500000, &x2, &y2), S_OK);
    // Exact equality is intended: an untouched set-up repeats the same arithmetic on the same
    // input.
    EXPECT_EQ(x2, x);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(SetParameterDialogTest, RefusedSetUpOrNoDialogIsReported)
{
    g_dialog.values = CentralBelt(1, 4, BESSEL_TO_GRS80, MX_MODEL_5000);
    g_dialog.values.dOutScale = 0; // a projection cannot divide by it
    EXPECT_EQ(m_t.SetParameterDialog(), S_FALSE);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], "변환이 필요없는 구성이거나 지원하지 않는 구성입니다.");

    CoordalSetParameterDialogHandler(nullptr);
    // Drops the message from the refused set-up, so the count below covers only the missing
    // dialog.
    Messages().clear();
    EXPECT_EQ(m_t.SetParameterDialog(), S_FALSE);
    EXPECT_EQ(Messages().size(), 1u);
}

TEST_F(SetParameterDialogTest, UserGridFromTheDialogFilesIsApplied)
{
    // 2 × 3 cells of 0.5° whose north-west corner is 38.5° N, 126.5° E: every point
    // of the central belt near the origin falls in it.
    const std::string info =
        Write("info.dat", "[Distortion Info]\r\nNX=2\r\nNY=3\r\nNXE=38.5\r\nNYS=126.5\r\nInterval=0.5\r\n");
    // Every node holds the same value, so interpolation gives 0.25 in x and -0.5 in y wherever the
    // point falls in a cell.
    const std::string dx = Write("dx.txt", "2 3\n0.25 0.25 0.25\n0.25 0.25 0.25\n");
    const std::string dy = Write("dy.txt", "2 3\n-0.5 -0.5 -0.5\n-0.5 -0.5 -0.5\n");

    // A baseline with the same shift and model but no grid; subtracting it leaves only the grid's
    // contribution.
    CMXTransformation plain;
    ASSERT_EQ(Configure(plain, Belt(1, 127), Belt(4, 127), BESSEL_TO_GRS80, MX_MODEL_1000), S_OK);
    double plainX = 0, plainY = 0;
    ASSERT_EQ(plain.Transformation2D(200000, 480000, &plainX, &plainY), S_OK);

    g_dialog.values = CentralBelt(1, 4, BESSEL_TO_GRS80, MX_MODEL_1000);
    g_dialog.values.bOutInterCorrect = 1;
    g_dialog.info = info;
    g_dialog.dx = dx;
    g_dialog.dy = dy;
    ASSERT_EQ(m_t.SetParameterDialog(), S_OK);
    EXPECT_EQ(g_dialog.readResult, 0);
    double x = 0, y = 0;
    ASSERT_EQ(m_t.Transformation2D(200000, 480000, &x, &y), S_OK);
    EXPECT_NEAR(x - plainX, 0.25, 1e-9);
    EXPECT_NEAR(y - plainY, -0.5, 1e-9);

    // A file that cannot be read is reported by the reader and answers -1.
    g_dialog.dy = m_folder + "/missing.txt";
    EXPECT_EQ(m_t.SetParameterDialog(), S_FALSE); // no grid was read: the set-up is refused
    EXPECT_EQ(g_dialog.readResult, -1);
    // The reader runs inside the dialog, before the set-up is judged, so its message comes first.
    EXPECT_EQ(Messages().front(), "파일을 여는데 실패하였습니다.");
}

} // namespace
