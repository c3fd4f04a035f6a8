/*
 * Drives the table conversion dialog through its buttons and edit fields, from a point file on
 * disk to a converted file read back with MXPointTable. Prompts, the file chooser and the
 * parameter dialog are scripted, so a click on convert or OK runs to its end without an operator.
 * The fixture registers the transformation library and keeps files and profile in a temporary
 * folder. The set-up and the parameter answer live in two globals, which SetUp resets for each
 * test and which a test may change until it clicks convert.
 */
#include "Dialog/MXTableTransformDlg.h"

#include "Control/EstProgressCtrl.h"
#include "Control/MXDialogUtil.h"
#include "Control/MXFileDialog.h"
#include "Control/MXProgressDlg.h"
#include "Platform/Encoding.h"
#include "Platform/Profile.h"
#include "Platform/Prompt.h"
#include "Utility/MXTransformationClient.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The parameter dialog, scripted: answers OK with a set-up (or Cancel).
MXCoordalDialogValues g_setup;
// Result of the scripted dialog: 1 accepts the set-up, 2 stands for Cancel.
int g_nDialogAnswer = 1;
int ScriptedParameterDialog(MXCoordalDialogValues* values)
{
    // The caller's grid pointers and file reader are put aside because assigning g_setup
    // overwrites the whole structure; the converter needs its own values back afterwards.
    double* gridX = values->pGridX;
    double* gridY = values->pGridY;
    auto reader = values->ReadDistortionFiles;
    *values = g_setup;
    values->pGridX = gridX;
    values->pGridY = gridY;
    values->ReadDistortionFiles = reader;
    return g_nDialogAnswer;
}

// Input and output get the same system, so the conversion must give back the coordinates it was
// fed and a test can predict its output from the table alone.
MXCoordalDialogValues SameTmBelt()
{
    MXCoordalDialogValues v;
    v.nInEllipsoidType = v.nOutEllipsoidType = MX_ELLIPSOID_GRS80;
    v.nInCoordType = v.nOutCoordType = MX_COORD_TM;
    v.dInOriginLongitude = v.dOutOriginLongitude = 127;
    v.dInOriginLatitude = v.dOutOriginLatitude = 38;
    v.dInAddX = v.dOutAddX = 200000;
    v.dInAddY = v.dOutAddY = 600000;
    v.nModelScaleType = MX_MODEL_5000;
    return v;
}

// Returns void because ASSERT_TRUE leaves the function with a plain return. The file is not opened
// in text mode, so \r\n reaches the disk unchanged, and it is closed at the end of the scope,
// before a dialog reads it.
void WriteBytes(const QString& path, const std::string& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

class TableTransformDlgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The storage path is set first, so that whatever later calls write through the profile
        // lands in the temporary folder.
        MXProfile::SetStoragePath((m_dir.path() + "/profile.ini").toStdString());
        std::string error;
        ASSERT_TRUE(CMXTransformationClient::RegisterServer(COORDAL_LIBRARY_PATH, &error)) << error;
        CMXTransformationClient::SetParameterDialogHandler(&ScriptedParameterDialog);
        g_setup = SameTmBelt();
        g_nDialogAnswer = 1;
    }
    void TearDown() override
    {
        // The handler is static state of the client and would otherwise stay installed for
        // whichever test runs next.
        CMXTransformationClient::SetParameterDialogHandler(nullptr);
        MXProfile::SetStoragePath((m_dir.path() + "/closed.ini").toStdString());
    }
    QString Path(const char* name) const { return m_dir.path() + "/" + name; }

    // A table of n points on a 10 m grid.
    QString WriteTable(int n)
    {
        // Point i lies in column i % 100 and row i / 100: i = 123 gives x = 200230.25 and y =
        // 550010.5. Lines are started with \r\n rather than ended with it, so the last point has
        // no line end.
        std::string text = "## Kartovia Transformation Table ##\r\nName\tX\tY";
        for (int i = 0; i < n; ++i)
            text += "\r\nP" + std::to_string(i) + "\t" + std::to_string(200000 + 10 * (i % 100)) + ".25\t" +
                    std::to_string(550000 + 10 * (i / 100)) + ".5";
        const QString path = Path("points.tbl");
        WriteBytes(path, text);
        return path;
    }
    void Load(CMXTableTransformDlg& dialog, const QString& path)
    {
        // The chooser has to live while the click runs; click() returns once the dialog has taken
        // the path and read the file.
        CMXScriptedFileChooser chooser;
        chooser.PushPath(path.toStdString());
        MXFindControl<QPushButton>(&dialog, 1518)->click();
    }

    QTemporaryDir m_dir;
    CMXScriptedPrompts m_prompts;
};

TEST_F(TableTransformDlgTest, ConvertsEveryPointAndSavesAReadableTable)
{
    CMXTableTransformDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), "좌표변환 (Table)");
    EXPECT_FALSE(MXFindControl(&dialog, 1515)->isEnabled());
    Load(dialog, WriteTable(3));
    ASSERT_EQ(dialog.InputPoints().size(), 3u);
    EXPECT_TRUE(MXFindControl(&dialog, 1515)->isEnabled());

    // The same system on both sides: every point keeps its values, formatted "%11.6f".
    MXFindControl<QPushButton>(&dialog, 1515)->click();
    const std::vector<MXTablePoint> output = dialog.OutputPoints();
    ASSERT_EQ(output.size(), 3u);
    // P1 has x = 200000 + 10 * 1 + .25. The text is 13 characters long, more than the 11 of the
    // format, so no leading blanks appear.
    EXPECT_EQ(output[1].name, "P1");
    EXPECT_EQ(output[1].x, "200010.250000");
    EXPECT_EQ(output[1].y, "550000.500000");

    MXFindControl<QLineEdit>(&dialog, 1005)->setText(Path("out.tbl"));
    dialog.show();
    MXFindControl<QPushButton>(&dialog, 1)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    std::vector<MXTablePoint> saved;
    ASSERT_EQ(MXPointTable::Read(Path("out.tbl").toStdString(), saved), MXPointTable::ReadResult::Ok);
    ASSERT_EQ(saved.size(), 3u);
    EXPECT_EQ(saved[2].y, "550000.500000");

    // A second dialog reads the saved table as its input.
    CMXTableTransformDlg again;
    Load(again, Path("out.tbl"));
    EXPECT_EQ(again.InputPoints().size(), 3u);
}

TEST_F(TableTransformDlgTest, WrongFilesCancelledSetUpsAndMissingLibrary)
{
    CMXTableTransformDlg dialog;
    // The first line lacks the words "Transformation Table", which the accepted files in these
    // tests carry.
    WriteBytes(Path("wrong.tbl"), "P1 1 2\r\n");
    Load(dialog, Path("wrong.tbl"));
    EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{"올바른 Table File이 아닙니다!."});
    EXPECT_TRUE(MXFindControl<QLineEdit>(&dialog, 1517)->text().isEmpty());

    Load(dialog, WriteTable(2));
    g_nDialogAnswer = 2;
    // Drops the wrong-file message, so the empty list below proves that cancelling the parameters
    // shows no prompt of its own.
    m_prompts.Clear();
    MXFindControl<QPushButton>(&dialog, 1515)->click();
    EXPECT_TRUE(dialog.OutputPoints().empty());
    EXPECT_TRUE(m_prompts.ShownTexts().empty());

    // The library path now names a file that does not exist. The scripted answer is still 2, which
    // shows nothing by itself, so the single message comes from the failed start of the library.
    CMXTransformationClient::UnregisterServer();
    MXProfile::WriteProfileString("InprocServer32", CLSID_Transformation, Path("none.so").toStdString());
    MXFindControl<QPushButton>(&dialog, 1515)->click();
    EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{"프로그램 실행에 필요한 요소를 초기화 할 수 없습니다."});
}

TEST_F(TableTransformDlgTest, RefusedPointsAreMarkedAndNotSaved)
{
    // Geographic input: longitudes of 360 or more are refused.
    g_setup.nInCoordType = MX_COORD_GEOGRAPHIC;
    g_setup.nInEllipsoidType = MX_ELLIPSOID_BESSEL;
    g_setup.dDeltaX = -145.907;
    g_setup.dScaleCorrect = 1;
    // Blanks separate the fields here, while WriteTable uses tabs; both are read. B has a
    // longitude of 400 and is the one to be refused.
    WriteBytes(Path("geo.tbl"), "Transformation Table\r\nName X Y\r\nA 127.1 37.5\r\nB 400 37.5\r\nC 127.2 37.6");
    CMXTableTransformDlg dialog;
    Load(dialog, Path("geo.tbl"));
    MXFindControl<QPushButton>(&dialog, 1515)->click();
    const std::vector<MXTablePoint> output = dialog.OutputPoints();
    // The refused point keeps its place in the output, so rows still match the input by index.
    ASSERT_EQ(output.size(), 3u);
    EXPECT_EQ(dialog.RefusedCount(), 1);
    EXPECT_EQ(output[1].x, "변환 불가");
    EXPECT_NE(output[0].x, "127.100000"); // converted into TM metres
    EXPECT_EQ(m_prompts.ShownTexts().size(), 1u);

    MXFindControl<QLineEdit>(&dialog, 1005)->setText(Path("geo-out.tbl"));
    dialog.accept();
    std::vector<MXTablePoint> saved;
    ASSERT_EQ(MXPointTable::Read(Path("geo-out.tbl").toStdString(), saved), MXPointTable::ReadResult::Ok);
    // The save skips B, which moves C from index 2 to index 1.
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[1].name, "C");
}

TEST_F(TableTransformDlgTest, CancelledProgressKeepsTheConvertedRowsAndOkSavesThem)
{
    CMXTableTransformDlg dialog;
    // The table must be large enough for the timer to fire while the conversion is still running.
    Load(dialog, WriteTable(20000));
    // The operator cancels once some points are converted.
    QTimer operatorHand;
    operatorHand.setInterval(2);
    // The click below blocks until the conversion ends, so the cancel has to come from a timer
    // served while the progress dialog is up.
    QObject::connect(&operatorHand, &QTimer::timeout, [&operatorHand] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* progress = dynamic_cast<CMXProgressDlg*>(widget);
                progress && progress->isVisible() && progress->ProgressCtrl()->GetPos() > 10) {
                progress->reject();
                operatorHand.stop();
            }
    });
    operatorHand.start();
    MXFindControl<QPushButton>(&dialog, 1515)->click();
    const std::vector<MXTablePoint> output = dialog.OutputPoints();
    EXPECT_GT(output.size(), 0u);
    EXPECT_LT(output.size(), 20000u);
    // The names must run on without a gap from P0: what remains is the beginning of the table.
    for (std::size_t i = 0; i < output.size(); ++i)
        ASSERT_EQ(output[i].name, "P" + std::to_string(i));

    // OK with no output path: the operator declines, nothing is written, the dialog closes.
    m_prompts.Push(MXPromptAnswer::Cancel);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{"변환된 좌표값을 저장 하시겠습니까?"});

    // Or agrees and picks a file: just the converted rows are saved.
    CMXScriptedFileChooser chooser;
    chooser.PushPath(Path("partial.tbl").toStdString());
    m_prompts.Push(MXPromptAnswer::Ok);
    dialog.accept();
    std::vector<MXTablePoint> saved;
    ASSERT_EQ(MXPointTable::Read(Path("partial.tbl").toStdString(), saved), MXPointTable::ReadResult::Ok);
    EXPECT_EQ(saved.size(), output.size());
}

TEST_F(TableTransformDlgTest, FailedSaveKeepsTheDialogOpen)
{
    CMXTableTransformDlg dialog;
    Load(dialog, WriteTable(2));
    MXFindControl<QPushButton>(&dialog, 1515)->click();
    // The dialog must be shown first, or the visibility checks would say nothing about whether OK
    // closed it.
    dialog.show();
    MXFindControl<QLineEdit>(&dialog, 1005)->setText(Path("no-such-folder/out.tbl"));
    MXFindControl<QPushButton>(&dialog, 1)->click();
    EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{"저장에 실패하였습니다."});
    EXPECT_TRUE(dialog.isVisible());
    // The converted points survive the failed save, so a new path is enough to try again without
    // converting anew.
    EXPECT_EQ(dialog.OutputPoints().size(), 2u);

    MXFindControl<QLineEdit>(&dialog, 1005)->setText(Path("out.tbl"));
    MXFindControl<QPushButton>(&dialog, 1)->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(QFile::exists(Path("out.tbl")));
}

} // namespace
