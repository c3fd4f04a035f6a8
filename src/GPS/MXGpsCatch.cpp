/*
 * Reads NMEA data from a serial port on a thread of its own and hands each position to m_handler.
 * Open turns a port number into a device path, and OpenDevice starts the thread and waits until
 * Run reports through a promise whether the port opened. Run then reads until Close clears
 * m_bRunning or the port fails. Close has to follow in both cases, since it waits for the thread
 * and releases it.
 */
#include "GPS/MXGpsCatch.h"

#include "Platform/Profile.h"

#include <QSerialPort>
#include <QThread>

#include <utility>
#include <vector>

namespace {

constexpr const char* kSection = "GPS";
// How long the reader waits for bytes before it looks at its stop flag again.
constexpr int kWaitMilliseconds = 100;

std::string PortKey(unsigned nPort)
{
    return "Port" + std::to_string(nPort);
}

} // namespace

std::string MXGpsDevicePath(unsigned nPort)
{
    // Port numbers count from 1 and device numbers from 0, so port 3 gives /dev/ttyS2; port 0 is
    // treated like port 1 instead of wrapping below zero.
    const std::string fallback = "/dev/ttyS" + std::to_string(nPort > 0 ? nPort - 1 : 0);
    const std::string device = MXProfile::GetProfileString(kSection, PortKey(nPort), fallback);
    return device.empty() ? fallback : device;
}

void MXSetGpsDevicePath(unsigned nPort, const std::string& device)
{
    MXProfile::WriteProfileString(kSection, PortKey(nPort), device);
}

CGpsCatch::CGpsCatch() = default;

CGpsCatch::~CGpsCatch()
{
    Close();
}

bool CGpsCatch::Open(unsigned nPort, int nBaudRate)
{
    return OpenDevice(MXGpsDevicePath(nPort), nBaudRate);
}

bool CGpsCatch::OpenDevice(const std::string& device, int nBaudRate)
{
    if (IsOpen()) {
        m_strError = device + ": 이미 수신 중입니다.";
        return false;
    }
    m_strError.clear();
    m_nPositions = 0;
    m_nRefused = 0;
    // Set before the thread starts, or the loop in Run could end before its first read.
    m_bRunning = true;
    std::promise<std::string> opened;
    std::future<std::string> result = opened.get_future();
    // The port lives on the reader's thread from opening to closing.
    m_pThread.reset(QThread::create([this, device, nBaudRate, promise = std::move(opened)]() mutable {
        Run(device, nBaudRate, std::move(promise));
    }));
    m_pThread->start();
    // Blocks until Run has set the promise, which it does once on either path. An empty text means
    // success.
    m_strError = result.get();
    if (m_strError.empty())
        return true;
    Close();
    return false;
}

void CGpsCatch::Close()
{
    if (!m_pThread)
        return;
    // The flag is cleared before the wait. Run sees it after at most one waiting period plus the
    // time spent in the handler.
    m_bRunning = false;
    m_pThread->wait();
    m_pThread.reset();
}

void CGpsCatch::Run(std::string device, int nBaudRate, std::promise<std::string> opened)
{
    QSerialPort port;
    port.setPortName(QString::fromStdString(device));
    const bool bOpen = port.open(QIODevice::ReadOnly) && port.setBaudRate(nBaudRate) &&
                       port.setDataBits(QSerialPort::Data8) && port.setParity(QSerialPort::NoParity) &&
                       port.setStopBits(QSerialPort::OneStop) && port.setFlowControl(QSerialPort::NoFlowControl);
    if (!bOpen) {
        const std::string reason = port.errorString().toStdString();
        opened.set_value(device + ": " + (reason.empty() ? std::string("열 수 없습니다.") : reason));
        return;
    }
    // Some receivers send only while the terminal is ready; a line without the signal
    // (a pseudo-terminal) reads as well without it.
    port.setDataTerminalReady(true);
    port.clear(QSerialPort::AllDirections);
    port.clearError();
    opened.set_value(std::string());

    // One reader serves the whole opening, since a read can end in the middle of a sentence.
    CMXNmeaReader reader;
    std::vector<MXGpsFix> fixes;
    while (m_bRunning) {
        if (!port.waitForReadyRead(kWaitMilliseconds)) {
            // A port that went away (a receiver unplugged) ends the reading.
            if (port.error() != QSerialPort::NoError && port.error() != QSerialPort::TimeoutError)
                break;
            port.clearError();
            continue;
        }
        const QByteArray bytes = port.readAll();
        // Emptied so that the loop below does not pass on positions of the previous read again.
        fixes.clear();
        reader.Feed(bytes.constData(), static_cast<std::size_t>(bytes.size()), fixes);
        m_nRefused = reader.Rejected(MXNmeaFault::BadChecksum) + reader.Rejected(MXNmeaFault::Malformed) +
                     reader.Rejected(MXNmeaFault::NoFix);
        for (const MXGpsFix& fix : fixes) {
            ++m_nPositions;
            // Runs on the reader's thread, so the handler must not call Close(), which waits for
            // that same thread.
            if (m_handler)
                m_handler(fix);
        }
    }
    port.setDataTerminalReady(false);
    port.close();
}
