#pragma once
// The position sentences of a GPS receiver that speaks NMEA 0183. The receiver sends
// lines of text ending in CR LF; of these the GGA sentence ("$GPGGA", or "$GNGGA" from a
// receiver of several satellite systems) carries the fix: latitude and longitude as
// degrees and minutes (ddmm.mmmm, dddmm.mmmm) with their hemisphere letters, the fix
// quality and the altitude. A sentence is taken only when its checksum (the two hex
// digits after "*", the XOR of the characters between "$" and "*") is right and the
// receiver reports a fix.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// One position: WGS84 longitude and latitude in degrees (east and north positive) and
// the altitude above the geoid in metres.
struct MXGpsFix
{
    double dLongitude = 0.0;
    double dLatitude = 0.0;
    double dAltitude = 0.0;
};

// Why a line gave no position.
enum class MXNmeaFault
{
    None,
    OtherSentence, // not a GGA sentence
    BadChecksum,   // the checksum does not match, or is not two hex digits
    Malformed,     // a field is missing or no number, or a value is out of range
    NoFix,         // the receiver has no fix (quality 0 or empty)
};

// Reads one sentence (without its line end). A checksum that is there must match; a
// sentence without one is read as it stands.
MXNmeaFault MXParseGga(std::string_view sentence, MXGpsFix& fix);

// A value in degrees and minutes (ddmm.mmmm) in degrees; false when the text is no such
// value (empty, not a number, minutes of 60 or more).
bool MXParseDegreesMinutes(std::string_view text, double& degrees);

// Assembles sentences from the bytes as they come from the port, in pieces of any size,
// and takes the positions out of them. Bytes up to the first "$" of a line are dropped;
// a line longer than any sentence is dropped whole, so the buffer never grows past
// kMaxLine.
class CMXNmeaReader
{
public:
    static constexpr std::size_t kMaxLine = 255;

    // Appends the fixes of every sentence the bytes complete, in order.
    void Feed(const char* data, std::size_t nSize, std::vector<MXGpsFix>& fixes);
    void Reset();

    // Counts since the last Reset.
    int Sentences() const { return m_nSentences; }
    int Rejected(MXNmeaFault fault) const;

private:
    void EndLine(std::vector<MXGpsFix>& fixes);

    std::string m_line;
    bool m_bInSentence = false;
    bool m_bOverlong = false;
    int m_nSentences = 0;
    int m_nBadChecksum = 0;
    int m_nMalformed = 0;
    int m_nNoFix = 0;
};
