/*
 * Drives the GPS receiver dialog through its controls, with a pseudo-terminal in place of the
 * serial device. NMEA bytes written to the master end are read by the dialog from the port mapped
 * to the device end, converted to map coordinates and handed to a store handler, which records
 * them and adds them to a map. Reception is asynchronous, so tests pump the Qt event loop until a
 * result appears. The error tests replace the conversion library or the port path with one that
 * does not exist, and the last test opens the dialog from the view.
 */
#include "Utility/ui/MXGpsReceiverDlg.h"

#include "../../Vector/EngineTestSupport.h"
#include "Control/MXDialogUtil.h"
#include "GPS/MXGpsCatch.h"
#include "GPS/MXGpsTarget.h"
#include "Platform/Profile.h"
#include "Platform/Prompt.h"
#include "Utility/MXGpsConversion.h"
#include "Vector/Data/MXPoint.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXText.h"
#include "Vector/Engine/MXVectorEngine.h"
#include "app/KartoviaDoc.h"
#include "view/KartoviaView.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <tuple>
#include <vector>

namespace {

// Latitude 3731.5000 means 37 degrees 31.5 minutes, so 37 + 31.5 / 60 = 37.525; longitude
// 12659.7000 gives 126 + 59.7 / 60 = 126.995. The first test feeds these degrees to its own
// conversion for comparison.
constexpr const char* kSeoul = "$GPGGA,123519,3731.5000,N,12659.7000,E,1,08,0.9,45.4,M,46.9,M,,*7D\r\n";

class GpsReceiverDlgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        MXProfile::SetStoragePath((m_dir.path() + "/profile.ini").toStdString());
        char name[256] = {};
        ASSERT_EQ(openpty(&m_master, &m_device, name, nullptr, nullptr), 0);
        termios settings{};
        ASSERT_EQ(tcgetattr(m_device, &settings), 0);
        // A terminal starts in line mode with echo and CR/LF translation. Raw mode lets the
        // sentence reach the reader byte for byte and keeps it from being echoed back to the
        // master.
        cfmakeraw(&settings);
        tcsetattr(m_device, TCSANOW, &settings);
        // Port 2 now stands for the pseudo-terminal; Prepare selects the same number in the
        // dialog, and the two must agree.
        MXSetGpsDevicePath(2, name);
        std::string error;
        ASSERT_TRUE(CMXTransformationClient::RegisterServer(COORDAL_LIBRARY_PATH, &error)) << error;
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown even when SetUp stopped at a failed assertion. A descriptor
        // still at -1 then makes close fail without touching another file.
        close(m_master);
        close(m_device);
        MXProfile::SetStoragePath((m_dir.path() + "/closed.ini").toStdString());
    }
    void Send(const std::string& bytes) const
    {
        // A failed ASSERT here leaves Send, not the calling test, which goes on to its own checks.
        ASSERT_EQ(write(m_master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // Lets the dialog's thread take the positions the reader posts until the test holds.
    template <typename Test> bool ProcessUntil(Test test)
    {
        QElapsedTimer timer;
        timer.start();
        // The 10 second limit keeps a lost position from hanging the run. The 20 ms is a cap on
        // one pass, not a wait: processEvents returns as soon as nothing is pending.
        while (!test() && timer.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        // Asked once more, so a position that arrived in the last pass before the time limit still
        // counts.
        return test();
    }
    // The dialog set to the pseudo-terminal's port, its positions stored in the data set.
    void Prepare(CMXGpsReceiverDlg& dialog)
    {
        dialog.SetStoreHandler([this](int nId, double x, double y) {
            m_stored.emplace_back(nId, x, y);
            MXAddGpsPosition(m_dataSet, nId, x, y);
        });
        MXFindControl<QSpinBox>(&dialog, CMXGpsReceiverDlg::IDC_PORT)->setValue(2);
        dialog.show();
    }

    QTemporaryDir m_dir;
    int m_master = -1;
    // Held open for the whole test, so the terminal keeps a device end while the dialog closes and
    // reopens the port.
    int m_device = -1;
    CMXScriptedPrompts m_prompts;
    CMXVectorEngine m_dataSet;
    std::vector<std::tuple<int, double, double>> m_stored;
};

TEST_F(GpsReceiverDlgTest, ReceivedPositionsAreShownAutoSavedAndStoredWithIds)
{
    CMXGpsReceiverDlg dialog;
    Prepare(dialog);
    EXPECT_TRUE(m_prompts.Shown().empty());
    auto* receive = MXFindControl<QPushButton>(&dialog, CMXGpsReceiverDlg::IDC_RECEIVE);
    auto* save = MXFindControl<QPushButton>(&dialog, CMXGpsReceiverDlg::IDC_SAVE);
    auto* autoSave = MXFindControl<QCheckBox>(&dialog, CMXGpsReceiverDlg::IDC_AUTO_SAVE);
    auto* baud = MXFindControl<QComboBox>(&dialog, CMXGpsReceiverDlg::IDC_BAUD);
    EXPECT_EQ(baud->count(), 2);
    EXPECT_EQ(baud->currentData().toInt(), 4800);
    // Nothing can be saved before reception starts; both controls are enabled by the receive
    // button.
    EXPECT_FALSE(save->isEnabled());
    EXPECT_FALSE(autoSave->isEnabled());

    receive->click();
    ASSERT_TRUE(dialog.IsReceiving()) << (m_prompts.ShownTexts().empty() ? "" : m_prompts.ShownTexts()[0]);
    EXPECT_EQ(receive->text(), "멈춤");
    EXPECT_TRUE(save->isEnabled());
    // Must be on before the sentence is sent, since it is what makes the first position reach the
    // handler without a click on save.
    autoSave->setChecked(true);

    Send(kSeoul);
    ASSERT_TRUE(ProcessUntil([&] { return !m_stored.empty(); }));
    // WGS84 37.525 N 126.995 E on the GRS80 TM central belt: 442 m west of its meridian
    // and 52.7 km south of 38 N.
    CMXGpsConversion conversion;
    ASSERT_TRUE(conversion.Create());
    double x = 0, y = 0;
    ASSERT_TRUE(conversion.Convert(126.995, 37.525, x, y));
    // With a false origin of 200000, 500000 the figures are 200000 - 442 = 199558 and 500000 -
    // 52721 = 447279. The 6 m tolerance is for these rounded values; the stored position must
    // equal the computed one.
    EXPECT_NEAR(x, 199558.0, 6.0);
    EXPECT_NEAR(y, 447279.0, 6.0);
    EXPECT_EQ(std::get<0>(m_stored[0]), MX_GPS_NO_ID);
    EXPECT_DOUBLE_EQ(std::get<1>(m_stored[0]), x);
    EXPECT_DOUBLE_EQ(std::get<2>(m_stored[0]), y);
    EXPECT_DOUBLE_EQ(dialog.GetX(), x);
    EXPECT_EQ(MXFindControl<QLineEdit>(&dialog, CMXGpsReceiverDlg::IDC_X)->text(), QString::number(x, 'f', 3));

    // "저장" stores the shown id and then shows the next.
    auto* id = MXFindControl<QSpinBox>(&dialog, CMXGpsReceiverDlg::IDC_POSITION_ID);
    id->setValue(7);
    // Off again, so the click on save accounts for the second stored entry and no further sentence
    // is needed for it.
    autoSave->setChecked(false);
    save->click();
    ASSERT_EQ(m_stored.size(), 2u);
    EXPECT_EQ(std::get<0>(m_stored[1]), 7);
    EXPECT_EQ(id->value(), 8);
    // From 8, twenty steps down would be -12, which the spin box holds at its minimum.
    id->stepBy(-20);
    EXPECT_EQ(id->value(), 0); // never below 0

    // The map got an unnumbered point and a numbered one with its id as a text.
    const CMXSystemLayer* points = m_dataSet.FindSystemLayerByName(MX_GPS_POINT_LAYER);
    const CMXSystemLayer* ids = m_dataSet.FindSystemLayerByName(MX_GPS_ID_LAYER);
    ASSERT_NE(points, nullptr);
    ASSERT_NE(ids, nullptr);
    EXPECT_EQ(points->m_mxEntityList.GetCount(), 2);
    ASSERT_EQ(ids->m_mxEntityList.GetCount(), 1);
    const auto* text = dynamic_cast<const CMXText*>(ids->m_mxEntityList.GetAt(0));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->m_pszText, "7");
    EXPECT_DOUBLE_EQ(text->m_vtInsertion.x, x);

    // "멈춤" stops; positions still sent are not taken; "수신" opens the port anew.
    receive->click();
    EXPECT_FALSE(dialog.IsReceiving());
    EXPECT_EQ(receive->text(), "수신");
    // Stopping clears the check mark as well as disabling the box, so the next reception does not
    // start by storing positions unasked.
    EXPECT_FALSE(autoSave->isChecked());
    EXPECT_FALSE(autoSave->isEnabled());
    receive->click();
    ASSERT_TRUE(dialog.IsReceiving());
    // "닫기" stops and hides.
    MXFindControl<QPushButton>(&dialog, MX_IDOK)->click();
    EXPECT_FALSE(dialog.IsReceiving());
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(m_prompts.Shown().empty());
}

TEST_F(GpsReceiverDlgTest, MissingTransformationIsToldOnceNotPerPosition)
{
    CMXTransformationClient::UnregisterServer();
    // Has to happen before the dialog is built, because the message expected below is already
    // shown by its constructor. SetUp registers the library again for the next test.
    MXProfile::WriteProfileString("InprocServer32", CLSID_Transformation, m_dir.path().toStdString() + "/none.so");
    CMXGpsReceiverDlg dialog;
    ASSERT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{"프로그램 실행에 필요한 요소를 사용 할 수 없습니다."});
    Prepare(dialog);
    // Drops the constructor's message, so the count at the end covers reception alone.
    m_prompts.Clear();
    MXFindControl<QPushButton>(&dialog, CMXGpsReceiverDlg::IDC_RECEIVE)->click();
    ASSERT_TRUE(dialog.IsReceiving());
    MXFindControl<QCheckBox>(&dialog, CMXGpsReceiverDlg::IDC_AUTO_SAVE)->setChecked(true);
    for (int i = 0; i < 3; ++i)
        Send(kSeoul);
    // The result is not checked here: if no prompt comes in time, the count of one below fails.
    ProcessUntil([&] { return !m_prompts.Shown().empty(); });
    QElapsedTimer timer;
    timer.start();
    // Keeps taking events after the first prompt, giving the remaining sentences time to raise a
    // second one if the dialog warned per position.
    while (timer.elapsed() < 1500)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(m_prompts.Shown().size(), 1u);
    EXPECT_TRUE(m_stored.empty());
    dialog.reject();
    EXPECT_FALSE(dialog.IsReceiving());
}

TEST_F(GpsReceiverDlgTest, PortThatCannotBeOpenedLeavesTheButton)
{
    // The path lies in the test's own directory, where no such file is made, so opening port 5
    // fails on any machine.
    MXSetGpsDevicePath(5, m_dir.path().toStdString() + "/no-such-port");
    CMXGpsReceiverDlg dialog;
    dialog.show();
    MXFindControl<QSpinBox>(&dialog, CMXGpsReceiverDlg::IDC_PORT)->setValue(5);
    auto* receive = MXFindControl<QPushButton>(&dialog, CMXGpsReceiverDlg::IDC_RECEIVE);
    receive->click();
    EXPECT_FALSE(dialog.IsReceiving());
    EXPECT_EQ(receive->text(), "수신");
    ASSERT_EQ(m_prompts.Shown().size(), 1u);
    // rfind with position 0 matches only at the start, so this checks the beginning of the message
    // and leaves the rest of its text free.
    EXPECT_EQ(m_prompts.ShownTexts()[0].rfind("GPS에 연결할 수 없습니다.", 0), 0u);
    // The port number stays between 1 and 8.
    auto* port = MXFindControl<QSpinBox>(&dialog, CMXGpsReceiverDlg::IDC_PORT);
    port->setValue(12);
    EXPECT_EQ(port->value(), 8);
}

} // namespace

// Receive GPS opened on an untouched map and closed again: the map still needs no saving,
// and no layer for positions was made before any position was stored.
TEST_F(GpsReceiverDlgTest, OpenedAndClosedItLeavesTheMapUnmodified)
{
    CKartoviaDoc doc;
    auto* dataSet = new CMXVectorEngine;
    AddLayer(*dataSet, *AddGroup(*dataSet, "g"), "road");
    doc.GetMapFileSet().Add(dataSet);
    doc.GetMapFileSet().m_nActiveId = dataSet->m_nDataSetId;
    // Cleared after the layer is added, so that the final IsModified check reflects the dialog and
    // not the building of the map.
    dataSet->m_bModified = 0;
    CKartoviaView view(&doc);
    view.resize(200, 100);
    ASSERT_TRUE(view.OnCommand(33153));
    // The dialog is found as a child of the view and is still visible after OnCommand has
    // returned, so the command does not block until it is closed.
    auto* dialog = view.findChild<CMXGpsReceiverDlg*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    MXFindControl<QPushButton>(dialog, 1)->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(dataSet->FindSystemLayerByName(MX_GPS_POINT_LAYER), nullptr);
    EXPECT_EQ(dataSet->FindTextStyleByName(MX_GPS_ID_STYLE), nullptr);
}
