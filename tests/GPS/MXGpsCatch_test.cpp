/*
 * Runs the GPS reader against a pseudo-terminal instead of a serial port, so the test decides
 * which bytes arrive and when. The fixture registers the terminal's device as port 3, and the
 * reader's handler puts each fix into a list that the test polls, with one mutex guarding it. The
 * tests follow the reader through opening, receiving, closing under load and opening again, and
 * through a port that cannot be opened.
 */
#include "GPS/MXGpsCatch.h"

#include "Platform/Profile.h"

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <mutex>
#include <pty.h>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr const char* kSeoul = "$GPGGA,123519,3731.5000,N,12659.7000,E,1,08,0.9,45.4,M,46.9,M,,*7D\r\n";

// A pseudo-terminal pair: the reader opens the device side as it would a serial port,
// the test writes the receiver's bytes into the other side.
class PseudoTerminal
{
public:
    PseudoTerminal()
    {
        char name[256] = {};
        if (openpty(&m_master, &m_device, name, nullptr, nullptr) == 0)
            m_name = name;
        // Raw bytes both ways, as a receiver's line carries them.
        termios settings{};
        if (m_device >= 0 && tcgetattr(m_device, &settings) == 0) {
            // In its default mode the terminal would echo the bytes back and translate line ends.
            cfmakeraw(&settings);
            tcsetattr(m_device, TCSANOW, &settings);
        }
    }
    ~PseudoTerminal()
    {
        if (m_master >= 0)
            close(m_master);
        if (m_device >= 0)
            close(m_device);
    }
    const std::string& DevicePath() const { return m_name; }
    // A short write fails as well, but the assertion leaves only Send; the calling test goes on.
    void Send(const std::string& bytes) const
    {
        ASSERT_EQ(write(m_master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

private:
    int m_master = -1;
    int m_device = -1;
    std::string m_name;
};

class GpsCatchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_profile = std::filesystem::temp_directory_path() / ("kartovia-gps-" + std::to_string(getpid()) + ".ini");
        // Set before the port path, so the test's settings go to a file of its own, which TearDown
        // deletes.
        MXProfile::SetStoragePath(m_profile.string());
        ASSERT_FALSE(m_pty.DevicePath().empty());
        MXSetGpsDevicePath(3, m_pty.DevicePath());
        m_reader.SetPositionHandler([this](const MXGpsFix& fix) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_fixes.push_back(fix);
        });
    }
    void TearDown() override
    {
        // The handler uses m_mutex and m_fixes, which are declared after m_reader and so destroyed
        // before it. Closing here ends the callbacks while both still exist.
        m_reader.Close();
        std::filesystem::remove(m_profile);
    }
    // Polls every 10 ms until nCount fixes are there or 10 s have passed, and returns the number
    // held then, which is below nCount after a timeout. The lock is released before each sleep so
    // that the handler can add. WaitForFixes(0) returns at once and serves as a locked read of the
    // count.
    std::size_t WaitForFixes(std::size_t nCount)
    {
        const auto end = std::chrono::steady_clock::now() + 10s;
        for (;;) {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (m_fixes.size() >= nCount || std::chrono::steady_clock::now() > end)
                    return m_fixes.size();
            }
            std::this_thread::sleep_for(10ms);
        }
    }

    std::filesystem::path m_profile;
    PseudoTerminal m_pty;
    CGpsCatch m_reader;
    std::mutex m_mutex;
    std::vector<MXGpsFix> m_fixes;
};

TEST_F(GpsCatchTest, ReadsPositionsFromTheConfiguredPortAndStopsPromptly)
{
    EXPECT_EQ(MXGpsDevicePath(3), m_pty.DevicePath());
    // Port 5 was given no path, so it gets the default, whose numbering starts at zero.
    EXPECT_EQ(MXGpsDevicePath(5), "/dev/ttyS4");
    ASSERT_TRUE(m_reader.Open(3, 4800)) << m_reader.ErrorText();
    EXPECT_TRUE(m_reader.IsOpen());
    EXPECT_FALSE(m_reader.Open(3, 4800)); // already receiving

    // A sentence in two writes, then one with a wrong checksum, then a good one.
    const std::string seoul = kSeoul;
    m_pty.Send(seoul.substr(0, 25));
    std::this_thread::sleep_for(50ms);
    m_pty.Send(seoul.substr(25));
    m_pty.Send("$GPGGA,123519,3731.5000,N,12659.7000,E,1,08,0.9,45.4,M,46.9,M,,*00\r\n");
    m_pty.Send("$GPGGA,123520,3731.6000,N,12659.7000,E,1,08,0.9,45.4,M,46.9,M,,\r\n");
    ASSERT_EQ(WaitForFixes(2), 2u);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Degrees and minutes are written together: 3731.5000 is 37 + 31.5 / 60 = 37.525.
        EXPECT_NEAR(m_fixes[0].dLatitude, 37.525, 1e-12);
        EXPECT_NEAR(m_fixes[0].dLongitude, 126.995, 1e-12);
        EXPECT_NEAR(m_fixes[1].dLatitude, 37 + 31.6 / 60, 1e-12);
    }
    EXPECT_EQ(m_reader.Positions(), 2);
    EXPECT_EQ(m_reader.Refused(), 1);

    // Close returns at once even while the receiver keeps sending.
    std::atomic<bool> bSending{true};
    // Up to the join, the test body uses no ASSERT: returning early would destroy a joinable
    // thread, which ends the program.
    std::thread sender([&] {
        while (bSending) {
            m_pty.Send(seoul);
            std::this_thread::sleep_for(5ms);
        }
    });
    std::this_thread::sleep_for(100ms);
    const auto start = std::chrono::steady_clock::now();
    m_reader.Close();
    const auto took = std::chrono::steady_clock::now() - start;
    bSending = false;
    sender.join();
    EXPECT_FALSE(m_reader.IsOpen());
    EXPECT_LT(took, 2s);
    const std::size_t nAfterClose = WaitForFixes(0);
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(WaitForFixes(0), nAfterClose); // nothing comes after Close
    m_reader.Close();                        // a second Close does nothing

    // Opened anew, the reader reads again.
    ASSERT_TRUE(m_reader.Open(3, 9600)) << m_reader.ErrorText();
    m_pty.Send(seoul);
    // Only growth is required, since sentences sent around the time of Close may still be waiting
    // in the terminal.
    EXPECT_GT(WaitForFixes(nAfterClose + 1), nAfterClose);
}

TEST_F(GpsCatchTest, PortThatCannotBeOpenedIsReportedWithItsDevice)
{
    MXSetGpsDevicePath(4, "/nonexistent/ttyGPS");
    EXPECT_FALSE(m_reader.Open(4, 4800));
    EXPECT_FALSE(m_reader.IsOpen());
    EXPECT_NE(m_reader.ErrorText().find("/nonexistent/ttyGPS"), std::string::npos);
}

} // namespace
