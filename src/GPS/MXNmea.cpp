/*
 * Turns the raw bytes of a receiver into checked positions. Feed gathers characters from a "$" on
 * in a buffer that lasts between calls, and at a CR or LF EndLine hands the buffer to MXParseGga
 * and counts the outcome. MXParseGga tests sentence type, checksum, field count, fix quality and
 * values in that order. The reader has no lock, so one thread at a time may use it.
 */
#include "GPS/MXNmea.h"

#include <charconv>
#include <cmath>

namespace {

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// A plain decimal number: digits with at most one point, an optional leading sign.
bool ParseNumber(std::string_view text, double& value)
{
    if (text.empty())
        return false;
    // Keeps out forms that from_chars would accept, such as "1e5", "inf" and "nan".
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (!((c >= '0' && c <= '9') || c == '.' || (i == 0 && (c == '-' || c == '+'))))
            return false;
    }
    // from_chars takes a leading minus but not a plus.
    if (text.front() == '+')
        text.remove_prefix(1);
    // The end test catches a second point: "1.2.3" is read as 1.2 and stops short of the end.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

// Keeps empty fields, so every field stays at its fixed index: "a,,b" gives three. The views point
// into the sentence and last no longer than its text.
std::vector<std::string_view> SplitFields(std::string_view body)
{
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = body.find(',', start);
        fields.push_back(body.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (comma == std::string_view::npos)
            return fields;
        start = comma + 1;
    }
}

} // namespace

bool MXParseDegreesMinutes(std::string_view text, double& degrees)
{
    double value = 0.0;
    if (!ParseNumber(text, value) || value < 0.0)
        return false;
    // The hundreds are the degrees: "3730.5" gives 37 and 30.5 minutes, so 37.50833 degrees. The
    // sign comes from the hemisphere letter, which is why a negative value was refused above.
    const double whole = std::floor(value / 100.0);
    const double minutes = value - whole * 100.0;
    if (minutes >= 60.0)
        return false;
    degrees = whole + minutes / 60.0;
    return true;
}

MXNmeaFault MXParseGga(std::string_view sentence, MXGpsFix& fix)
{
    // The two letters after "$" may be anything. The length test comes first because substr throws
    // when it starts past the end.
    if (sentence.size() < 6 || sentence.front() != '$' || sentence.substr(3, 3) != "GGA")
        return MXNmeaFault::OtherSentence;
    std::string_view body = sentence.substr(1);
    const std::size_t star = body.find('*');
    if (star != std::string_view::npos) {
        const std::string_view checksum = body.substr(star + 1);
        body = body.substr(0, star);
        if (checksum.size() != 2 || HexDigit(checksum[0]) < 0 || HexDigit(checksum[1]) < 0)
            return MXNmeaFault::BadChecksum;
        unsigned sum = 0;
        // Without the cast, a byte above 127 could be sign-extended and set bits beyond the two
        // hex digits.
        for (const char c : body)
            sum ^= static_cast<unsigned char>(c);
        if (sum != static_cast<unsigned>(HexDigit(checksum[0]) * 16 + HexDigit(checksum[1])))
            return MXNmeaFault::BadChecksum;
    }
    const std::vector<std::string_view> fields = SplitFields(body);
    // Field 0 is the sentence name and the altitude is field 9, hence at least ten.
    if (fields.size() < 10)
        return MXNmeaFault::Malformed;
    // Quality 0 (or none) is no fix: the other fields then hold nothing to go by.
    const std::string_view quality = fields[6];
    if (quality.empty() || quality == "0")
        return MXNmeaFault::NoFix;
    double latitude = 0.0;
    double longitude = 0.0;
    if (!MXParseDegreesMinutes(fields[2], latitude) || !MXParseDegreesMinutes(fields[4], longitude) ||
        latitude > 90.0 || longitude > 180.0)
        return MXNmeaFault::Malformed;
    if (fields[3] == "S")
        latitude = -latitude;
    else if (fields[3] != "N")
        return MXNmeaFault::Malformed;
    if (fields[5] == "W")
        longitude = -longitude;
    else if (fields[5] != "E")
        return MXNmeaFault::Malformed;
    double altitude = 0.0;
    // An empty altitude counts as 0, while one that is no number refuses the sentence.
    if (!fields[9].empty() && !ParseNumber(fields[9], altitude))
        return MXNmeaFault::Malformed;
    // Written only after every check, so a refused sentence leaves the caller's fix as it was.
    fix.dLatitude = latitude;
    fix.dLongitude = longitude;
    fix.dAltitude = altitude;
    return MXNmeaFault::None;
}

void CMXNmeaReader::Reset()
{
    m_line.clear();
    m_bInSentence = false;
    m_bOverlong = false;
    m_nSentences = m_nBadChecksum = m_nMalformed = m_nNoFix = 0;
}

int CMXNmeaReader::Rejected(MXNmeaFault fault) const
{
    switch (fault) {
    case MXNmeaFault::BadChecksum:
        return m_nBadChecksum;
    case MXNmeaFault::Malformed:
        return m_nMalformed;
    case MXNmeaFault::NoFix:
        return m_nNoFix;
    default:
        return 0;
    }
}

// A CR LF pair calls this twice; the second call finds no sentence begun and changes nothing. An
// overlong line counts as malformed, and sentences of other types are not counted.
void CMXNmeaReader::EndLine(std::vector<MXGpsFix>& fixes)
{
    if (m_bOverlong)
        ++m_nMalformed;
    if (m_bInSentence && !m_bOverlong) {
        MXGpsFix fix;
        switch (MXParseGga(m_line, fix)) {
        case MXNmeaFault::None:
            ++m_nSentences;
            fixes.push_back(fix);
            break;
        case MXNmeaFault::BadChecksum:
            ++m_nBadChecksum;
            break;
        case MXNmeaFault::Malformed:
            ++m_nMalformed;
            break;
        case MXNmeaFault::NoFix:
            ++m_nNoFix;
            break;
        case MXNmeaFault::OtherSentence:
            break;
        }
    }
    m_line.clear();
    m_bInSentence = false;
    m_bOverlong = false;
}

void CMXNmeaReader::Feed(const char* data, std::size_t nSize, std::vector<MXGpsFix>& fixes)
{
    for (std::size_t i = 0; i < nSize; ++i) {
        const char c = data[i];
        if (c == '\r' || c == '\n') {
            EndLine(fixes);
            continue;
        }
        if (c == '$') {
            // A sentence starts: whatever was gathered of a line cut short goes.
            m_line.assign(1, c);
            m_bInSentence = true;
            m_bOverlong = false;
            continue;
        }
        if (!m_bInSentence || m_bOverlong)
            continue;
        // The 256th character empties the buffer and marks the line; the rest is skipped until a
        // line end or a new "$".
        if (m_line.size() >= kMaxLine) {
            m_bOverlong = true;
            m_line.clear();
            continue;
        }
        m_line.push_back(c);
    }
}
