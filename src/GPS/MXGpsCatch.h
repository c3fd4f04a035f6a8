#pragma once
// Reads a GPS receiver on a serial port: a thread of its own reads the port, assembles
// the NMEA sentences and hands every position to the owner's handler. The handler runs
// on the reader's thread and must not wait for the window's thread (the window posts
// the position to itself); Close therefore never waits on anything but the reader, which
// looks at its stop flag at least every tenth of a second.
//
// The serial ports are numbered as the operator knows them (COM1 to COM8); which device
// a number opens is a setting (profile section "GPS", value "Port<n>"), by default the
// n-th serial device of the system (/dev/ttyS<n-1>).
#include "GPS/MXNmea.h"

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <string>

class QThread;

constexpr unsigned MX_GPS_PORT_FIRST = 1;
constexpr unsigned MX_GPS_PORT_LAST = 8;

// The device of the port number, from the setting or by default.
std::string MXGpsDevicePath(unsigned nPort);
// Stores the device of the port number.
void MXSetGpsDevicePath(unsigned nPort, const std::string& device);

class CGpsCatch
{
public:
    using PositionHandler = std::function<void(const MXGpsFix&)>;

    CGpsCatch();
    // Closes the port.
    ~CGpsCatch();
    CGpsCatch(const CGpsCatch&) = delete;
    CGpsCatch& operator=(const CGpsCatch&) = delete;

    // Receives every position, on the reader's thread. Set before Open.
    void SetPositionHandler(PositionHandler handler) { m_handler = std::move(handler); }

    // Opens the device of the port number (8 data bits, no parity, one stop bit, no flow
    // control, DTR raised) at the baud rate and starts reading. False, with the reason
    // in ErrorText, when the port is already open or cannot be opened.
    bool Open(unsigned nPort, int nBaudRate);
    bool OpenDevice(const std::string& device, int nBaudRate);
    // Stops the reader and closes the port; nothing when it is not open.
    void Close();
    bool IsOpen() const { return m_pThread != nullptr; }

    const std::string& ErrorText() const { return m_strError; }
    // Positions handed over and sentences refused since Open.
    int Positions() const { return m_nPositions.load(); }
    int Refused() const { return m_nRefused.load(); }

private:
    void Run(std::string device, int nBaudRate, std::promise<std::string> opened);

    PositionHandler m_handler;
    std::unique_ptr<QThread> m_pThread;
    std::atomic<bool> m_bRunning{false};
    std::atomic<int> m_nPositions{0};
    std::atomic<int> m_nRefused{0};
    std::string m_strError;
};
