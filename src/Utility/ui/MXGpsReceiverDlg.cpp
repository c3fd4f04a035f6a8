/*
 * Receives positions from a serial GPS reader, converts them to plane coordinates and hands them
 * to the owner's store handler. OnReceive opens the reader, whose thread only posts fixes;
 * OnGpsPosition takes them on the dialog's thread, so the members and widgets need no lock. The
 * reader in m_pReader decides whether a reception is running, and StopReceiving brings the buttons
 * back to the idle state. Closing only hides the dialog, so it can be shown again and starts from
 * zero coordinates.
 */
#include "Utility/ui/MXGpsReceiverDlg.h"

#include "Control/MXDialogUtil.h"
#include "GPS/MXGpsCatch.h"
#include "GPS/MXGpsTarget.h"
#include "Platform/Prompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

constexpr char kReceive[] = "수신";
constexpr char kStop[] = "멈춤";
constexpr char kNoComponents[] = "프로그램 실행에 필요한 요소를 사용 할 수 없습니다.";

} // namespace

CMXGpsReceiverDlg::CMXGpsReceiverDlg(QWidget* pParent) : QDialog(pParent)
{
    setObjectName(QString::number(IDD));
    setWindowTitle(QStringLiteral("GPS Receiver"));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    auto* line = new QGridLayout;
    line->addWidget(new QLabel(QStringLiteral("COM포트"), this), 0, 0);
    m_wndPort = MXSetControlId(new QSpinBox(this), IDC_PORT);
    m_wndPort->setRange(MX_GPS_PORT_FIRST, MX_GPS_PORT_LAST);
    m_wndPort->setValue(1);
    line->addWidget(m_wndPort, 0, 1);
    m_wndDevice = MXSetControlId(new QLabel(this), IDC_DEVICE);
    line->addWidget(m_wndDevice, 0, 2);
    line->addWidget(new QLabel(QStringLiteral("전송속도"), this), 1, 0);
    m_wndBaud = MXSetControlId(new QComboBox(this), IDC_BAUD);
    // The speed is kept as item data, which OnReceive passes to the reader; the text is only for
    // display.
    m_wndBaud->addItem(QStringLiteral("4800"), 4800);
    m_wndBaud->addItem(QStringLiteral("9600"), 9600);
    m_wndBaud->setCurrentIndex(0);
    line->addWidget(m_wndBaud, 1, 1);
    layout->addLayout(line);

    auto* position = new QGroupBox(QStringLiteral("현재 위치(GRS80 TM 중부원점)"), this);
    auto* grid = new QGridLayout(position);
    grid->addWidget(new QLabel(QStringLiteral("Position ID"), position), 0, 0);
    m_wndPositionId = MXSetControlId(new QSpinBox(position), IDC_POSITION_ID);
    m_wndPositionId->setRange(0, 999999999);
    m_wndPositionId->setValue(1);
    grid->addWidget(m_wndPositionId, 0, 1);
    const auto coordinate = [position](int id) {
        auto* edit = MXSetControlId(new QLineEdit(position), id);
        edit->setReadOnly(true);
        return edit;
    };
    grid->addWidget(new QLabel(QStringLiteral("X (West-East)"), position), 1, 0);
    grid->addWidget(m_wndX = coordinate(IDC_X), 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Y (South-North)"), position), 2, 0);
    grid->addWidget(m_wndY = coordinate(IDC_Y), 2, 1);
    m_wndAutoSave = MXSetControlId(new QCheckBox(QStringLiteral("수신 좌표 자동저장"), position), IDC_AUTO_SAVE);
    grid->addWidget(m_wndAutoSave, 3, 0, 1, 2);
    layout->addWidget(position);

    auto* buttons = new QHBoxLayout;
    m_wndReceive = MXSetControlId(new QPushButton(QString::fromUtf8(kReceive), this), IDC_RECEIVE);
    m_wndSave = MXSetControlId(new QPushButton(QStringLiteral("저장"), this), IDC_SAVE);
    auto* close = MXSetControlId(new QPushButton(QStringLiteral("닫기"), this), MX_IDOK);
    for (QPushButton* button : {m_wndReceive, m_wndSave, close}) {
        // With no default button, Enter in one of the fields cannot start, store or close by
        // accident.
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    connect(m_wndReceive, &QPushButton::clicked, this, [this] { OnReceive(); });
    connect(m_wndSave, &QPushButton::clicked, this, [this] { OnSave(); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_wndPort, &QSpinBox::valueChanged, this, [this] { ShowDevice(); });

    // Saving becomes possible only once a port has been opened.
    m_wndSave->setEnabled(false);
    m_wndAutoSave->setEnabled(false);
    // The port was set before the signal was connected, so the device name is filled in here for
    // the first time.
    ShowDevice();
    ShowValues();
    // A failure does not prevent the dialog from opening; OnGpsPosition reports it again if a
    // position cannot be converted.
    if (!m_conversion.Create())
        MXMessageBox(kNoComponents, std::string(), MXPromptIcon::Warning);
}

CMXGpsReceiverDlg::~CMXGpsReceiverDlg()
{
    // The reader stops before anything it hands positions to goes.
    m_pReader.reset();
}

bool CMXGpsReceiverDlg::IsReceiving() const
{
    // Both are needed: a reader can be held whose port is not open.
    return m_pReader && m_pReader->IsOpen();
}

int CMXGpsReceiverDlg::GetPositionId() const
{
    return m_wndPositionId->value();
}

void CMXGpsReceiverDlg::ShowDevice()
{
    m_wndDevice->setText(QString::fromStdString(MXGpsDevicePath(static_cast<unsigned>(m_wndPort->value()))));
}

void CMXGpsReceiverDlg::ShowValues()
{
    // Rounding affects only the display: 200000.12345 is shown as 200000.123, while the members
    // keep the full value for the store handler.
    m_wndX->setText(QString::number(m_dX, 'f', 3));
    m_wndY->setText(QString::number(m_dY, 'f', 3));
}

void CMXGpsReceiverDlg::showEvent(QShowEvent* event)
{
    m_dX = 0.0;
    m_dY = 0.0;
    // Coordinates from an earlier showing must not be saved as if they were new.
    m_bHavePosition = false;
    ShowDevice();
    ShowValues();
    QDialog::showEvent(event);
}

void CMXGpsReceiverDlg::StopReceiving()
{
    // Resetting an empty pointer does nothing, so closing the dialog may call this with no
    // reception running.
    m_pReader.reset();
    m_wndReceive->setText(QString::fromUtf8(kReceive));
    m_wndSave->setEnabled(false);
    // Auto-save has to be ticked anew for the next reception.
    m_wndAutoSave->setChecked(false);
    m_wndAutoSave->setEnabled(false);
}

void CMXGpsReceiverDlg::OnReceive()
{
    if (IsReceiving()) {
        StopReceiving();
        ShowValues();
        return;
    }
    // A reader that is held but no longer open goes first, before a new one is made.
    m_pReader.reset();
    auto reader = std::make_unique<CGpsCatch>();
    // The reader's thread posts each position to the dialog and goes on at once; posts
    // still queued when the dialog goes are dropped with it.
    reader->SetPositionHandler([this](const MXGpsFix& fix) {
        // The fix is captured by value, since the posted call runs after the handler has returned.
        QMetaObject::invokeMethod(
            this, [this, fix] { OnGpsPosition(fix); }, Qt::QueuedConnection);
    });
    const unsigned nPort = static_cast<unsigned>(m_wndPort->value());
    // The reader stays local until the port is open, so a failure leaves IsReceiving false while
    // the error text can still be read from it.
    if (!reader->Open(nPort, m_wndBaud->currentData().toInt())) {
        MXMessageBox("GPS에 연결할 수 없습니다.\n" + reader->ErrorText(), std::string(), MXPromptIcon::Warning);
        ShowValues();
        return;
    }
    m_pReader = std::move(reader);
    // Both flags belong to one reception: saving waits for its first position, and a conversion
    // failure may be reported again.
    m_bHavePosition = false;
    m_bToldUnconverted = false;
    m_wndReceive->setText(QString::fromUtf8(kStop));
    m_wndSave->setEnabled(true);
    m_wndAutoSave->setEnabled(true);
    ShowValues();
}

void CMXGpsReceiverDlg::OnSave()
{
    // The button is enabled as soon as the port opens, which may be before a position arrives;
    // without this check 0, 0 would be stored.
    if (!m_bHavePosition) {
        MXMessageBox("아직 수신한 위치가 없습니다.", std::string(), MXPromptIcon::Information);
        return;
    }
    // Calling an empty std::function would throw, and an owner need not have set a handler.
    if (m_store)
        m_store(GetPositionId(), m_dX, m_dY);
    // The next save gets the next number, 1 then 2; the spin box holds the value at its maximum of
    // 999999999.
    m_wndPositionId->setValue(GetPositionId() + 1);
    ShowValues();
}

void CMXGpsReceiverDlg::OnGpsPosition(const MXGpsFix& fix)
{
    // A position that comes after "멈춤" was already on its way: it is not taken.
    if (!IsReceiving())
        return;
    double x = 0.0;
    double y = 0.0;
    if (!m_conversion.Convert(fix.dLongitude, fix.dLatitude, x, y)) {
        // Told once per reception, not once per position.
        if (!m_bToldUnconverted) {
            // Set before the message is shown: if the box runs an event loop, further queued
            // positions can arrive here and would each open another.
            m_bToldUnconverted = true;
            MXMessageBox(m_conversion.IsReady()
                             ? "수신한 위치를 변환할 수 없습니다. (경도 " + std::to_string(fix.dLongitude) + ", 위도 " +
                                   std::to_string(fix.dLatitude) + ")"
                             : std::string(kNoComponents) + "\n수신한 위치를 평면좌표로 변환할 수 없습니다.",
                         std::string(), MXPromptIcon::Warning);
        }
        // The last converted position stays in place and can still be saved.
        return;
    }
    m_dX = x;
    m_dY = y;
    m_bHavePosition = true;
    // Automatic points carry no number, so the Position ID stays free for the save button.
    if (m_wndAutoSave->isChecked() && m_store)
        m_store(MX_GPS_NO_ID, m_dX, m_dY);
    ShowValues();
}

void CMXGpsReceiverDlg::accept()
{
    // The base class accept is not called, so the dialog sends no accepted or finished signal;
    // only its result is set.
    StopReceiving();
    ShowValues();
    hide();
    setResult(QDialog::Accepted);
}

void CMXGpsReceiverDlg::reject()
{
    // Escape and the window's close button come here, and reception ends just as with the close
    // button of the dialog.
    StopReceiving();
    ShowValues();
    hide();
    setResult(QDialog::Rejected);
}
