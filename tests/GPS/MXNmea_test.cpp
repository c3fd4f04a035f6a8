/*
 * Checks the reading of GGA position sentences at two levels. MXParseGga takes one sentence and
 * answers with a fault or a fix. CMXNmeaReader takes bytes in whatever portions they come, puts
 * the lines together, appends the fixes to the caller's list and counts refused sentences by
 * fault. The last test makes sure that input without line ends does not keep later sentences from
 * being read.
 */
#include "GPS/MXNmea.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

constexpr const char* kSeoul = "$GPGGA,123519,3731.5000,N,12659.7000,E,1,08,0.9,45.4,M,46.9,M,,*7D";
constexpr const char* kSouthWest = "$GPGGA,123520,3328.8000,S,07036.6000,W,2,07,1.1,520.0,M,0.0,M,,*7F";
// The checksum is right and the quality field after the empty coordinates is 0, so the answer has
// to be NoFix and not Malformed.
constexpr const char* kNoFix = "$GPGGA,123521,,,,,0,00,,,M,,M,,*60";
constexpr const char* kSeveralSystems = "$GNGGA,123522,3731.5000,N,12659.7000,E,1,12,0.7,-3.5,M,0.0,M,,*4B";

TEST(Nmea, GgaSentencesAreReadCheckedAndRefused)
{
    struct Case
    {
        std::string sentence;
        MXNmeaFault fault;
        // Longitude comes first here, although the sentence gives latitude first. The numbers are
        // compared only when the fault is None. South and west are negative: 07036.6000,W is -(70
        // + 36.6 / 60) = -70.61.
        double longitude, latitude, altitude;
    };
    const Case cases[] = {
        {kSeoul, MXNmeaFault::None, 126.995, 37.525, 45.4},
        {kSouthWest, MXNmeaFault::None, -(70 + 36.6 / 60), -(33 + 28.8 / 60), 520.0},
        {kSeveralSystems, MXNmeaFault::None, 126.995, 37.525, -3.5},
        // Without a checksum the sentence is read as it stands.
        {"$GPGGA,123519,3731.5000,N,12659.7000,E,1,08,0.9,45.4,M,46.9,M,,", MXNmeaFault::None, 126.995, 37.525, 45.4},
        {"$GPGGA,123519,3731.5000,N,12659.7000,E,1,08,0.9,45.4,M,46.9,M,,*7C", MXNmeaFault::BadChecksum, 0, 0, 0},
        {"$GPGGA,123519,3731.5000,N,12659.7000,E,1,08,0.9,45.4,M,46.9,M,,*7", MXNmeaFault::BadChecksum, 0, 0, 0},
        {"$GPGGA,123519,3731.5000,N,12659.7000,E,1,08,0.9,45.4,M,46.9,M,,*ZZ", MXNmeaFault::BadChecksum, 0, 0, 0},
        // A flipped digit is caught by the checksum.
        {"$GPGGA,123519,3731.5000,N,12659.7001,E,1,08,0.9,45.4,M,46.9,M,,*7D", MXNmeaFault::BadChecksum, 0, 0, 0},
        {kNoFix, MXNmeaFault::NoFix, 0, 0, 0},
        {"$GPRMC,123519,A,3731.5000,N,12659.7000,E,022.4,084.4,230394,003.1,W", MXNmeaFault::OtherSentence, 0, 0, 0},
        {"$GPGGA,123519,3731.5000,N,12659.7000", MXNmeaFault::Malformed, 0, 0, 0},
        {"$GPGGA,123519,3761.0000,N,12659.7000,E,1,08,0.9,45.4,M,46.9,M,,", MXNmeaFault::Malformed, 0, 0, 0},
        {"$GPGGA,123519,3731.5000,X,12659.7000,E,1,08,0.9,45.4,M,46.9,M,,", MXNmeaFault::Malformed, 0, 0, 0},
        {"$GPGGA,123519,37a1.5000,N,12659.7000,E,1,08,0.9,45.4,M,46.9,M,,", MXNmeaFault::Malformed, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sentence);
        MXGpsFix fix;
        ASSERT_EQ(MXParseGga(c.sentence, fix), c.fault);
        if (c.fault != MXNmeaFault::None)
            continue;
        EXPECT_NEAR(fix.dLongitude, c.longitude, 1e-12);
        EXPECT_NEAR(fix.dLatitude, c.latitude, 1e-12);
        EXPECT_DOUBLE_EQ(fix.dAltitude, c.altitude);
    }
}

TEST(Nmea, ReaderAssemblesSentencesFromPiecesAndBursts)
{
    const std::string seoul = std::string(kSeoul) + "\r\n";
    const std::string burst = "garbage before\r\n$GPGSV,3,1,11*70\r\n" + seoul + std::string(kNoFix) + "\r\n" +
                              std::string(kSouthWest) + "\r\n";
    struct Case
    {
        const char* name;
        // An empty list stands for feeding the Seoul sentence one byte at a time.
        std::vector<std::string> pieces;
        int nFixes;
    };
    // The split after 20 characters leaves 3731.5 at the end, which already looks like a complete
    // number, so nothing may be read before the line ends. In the cut-off case the $ of the next
    // sentence discards the unfinished one.
    const Case cases[] = {
        {"whole", {seoul}, 1},
        {"split in the middle of a number", {seoul.substr(0, 20), seoul.substr(20)}, 1},
        {"byte by byte", {}, 1},
        {"split between CR and LF", {seoul.substr(0, seoul.size() - 1), "\n"}, 1},
        // Every sentence of a burst counts, other sentence types and the no-fix one do not.
        {"burst", {burst}, 2},
        {"cut off by the next sentence", {std::string(kSeoul).substr(0, 30), seoul}, 1},
        {"no line end yet", {kSeoul}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMXNmeaReader reader;
        std::vector<MXGpsFix> fixes;
        if (c.pieces.empty())
            for (char ch : seoul)
                reader.Feed(&ch, 1, fixes);
        for (const std::string& piece : c.pieces)
            reader.Feed(piece.data(), piece.size(), fixes);
        ASSERT_EQ(static_cast<int>(fixes.size()), c.nFixes);
        if (c.nFixes > 0) {
            EXPECT_NEAR(fixes[0].dLatitude, 37.525, 1e-12);
        }
    }
    CMXNmeaReader reader;
    std::vector<MXGpsFix> fixes;
    reader.Feed(burst.data(), burst.size(), fixes);
    ASSERT_EQ(fixes.size(), 2u);
    // Fixes keep the order of their sentences, so the second is the south-western one.
    EXPECT_LT(fixes[1].dLongitude, 0);
    EXPECT_EQ(reader.Rejected(MXNmeaFault::NoFix), 1);
}

TEST(Nmea, ReaderBufferStaysBoundedOnEndlessInput)
{
    CMXNmeaReader reader;
    std::vector<MXGpsFix> fixes;
    // A line noise without line ends: the reader drops it and still reads what follows.
    const std::string noise = "$GPGGA," + std::string(100000, '7');
    reader.Feed(noise.data(), noise.size(), fixes);
    const std::string seoul = std::string(kSeoul) + "\r\n";
    // No line end separates the noise from this sentence; its $ alone starts a new one, and the
    // dropped noise is not counted as malformed.
    reader.Feed(seoul.data(), seoul.size(), fixes);
    EXPECT_EQ(fixes.size(), 1u);
    EXPECT_EQ(reader.Rejected(MXNmeaFault::Malformed), 0);
    // The prefix of 7 characters and kMaxLine + 10 digits exceed the limit by 17. This time a line
    // end follows, and the line is counted as malformed once.
    const std::string longLine = "$GPGGA," + std::string(CMXNmeaReader::kMaxLine + 10, '1') + "\r\n";
    reader.Feed(longLine.data(), longLine.size(), fixes);
    EXPECT_EQ(reader.Rejected(MXNmeaFault::Malformed), 1);
    // Feed adds to the list without clearing it, so the earlier fix is still there.
    EXPECT_EQ(fixes.size(), 1u);
}

} // namespace
