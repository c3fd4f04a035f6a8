#include "FileIO/ZRM/Translator/ZrmTextFile.h"

#include "FileIO/ZRM/Translator/ZrmAttributeTable.h"
#include "FileIO/ZRM/Translator/ZrmGeometry.h"
#include "FileIO/ZRM/Translator/ZrmSpatialLayer.h"
#include "Platform/Encoding.h"
#include "Platform/FrameServices.h"
#include "Platform/MXPathUtil.h"
#include "Platform/Profile.h"
#include "Vector/Engine/MXFormatHandlers.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

constexpr int END = CZrmTextStream::END_OF_STREAM;

// The decimal of at most 15 digits with `fraction` of them after the point. The
// digits make a whole number below 2^53 and ten to the power of the fraction digits
// is exact too, so their quotient is the nearest double to the decimal, as every
// correct reader gives it.
double DecimalValue(std::uint64_t digits, std::size_t fraction, bool negative)
{
    static constexpr double POWERS[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const double value = static_cast<double>(digits) / POWERS[fraction];
    return negative ? -value : value;
}

// The digits and at most one point of a plain decimal from p on: their value as a whole
// number, how many digits there are and how many of them follow the point. Stops at
// end or at the first other byte (a second point too) and returns where.
const char* ScanPlainDecimal(const char* p, const char* end, std::uint64_t& digits, std::size_t& count,
                             std::size_t& fraction)
{
    digits = 0;
    count = 0;
    fraction = 0;
    bool point = false;
    for (; p < end; ++p) {
        const auto digit = static_cast<unsigned>(static_cast<unsigned char>(*p)) - unsigned{'0'};
        if (digit < 10) {
            digits = digits * 10 + digit;
            ++count;
            fraction += point ? 1 : 0;
        } else if (*p == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    return p;
}

constexpr std::uint64_t POWERS_OF_TEN[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};

// The digits at the start of the eight bytes at `p` (all eight must be readable): how
// many there are before the first byte that is not a digit, and, when fewer than eight,
// their value. Each byte is taken as its digit by subtracting '0' from all eight at
// once; a byte that is not a digit has its top bit set after that or after adding 0x76
// (a borrow or carry only reaches the bytes after it). The value: digit pairs, then
// fours, then all, each step one multiplication.
std::size_t LeadingDigits(const char* p, std::uint64_t& value)
{
    if constexpr (std::endian::native != std::endian::little) {
        std::size_t count = 0;
        value = 0;
        for (; count < 8 && p[count] >= '0' && p[count] <= '9'; ++count)
            value = value * 10 + static_cast<std::uint64_t>(p[count] - '0');
        return count;
    }
    std::uint64_t bytes = 0;
    std::memcpy(&bytes, p, sizeof(bytes));
    const std::uint64_t digits = bytes - 0x3030303030303030u;
    const std::uint64_t notDigits = (digits | (digits + 0x7676767676767676u)) & 0x8080808080808080u;
    const std::size_t count = notDigits == 0 ? 8 : static_cast<std::size_t>(std::countr_zero(notDigits)) / 8;
    value = 0;
    if (count == 0 || count == 8)
        return count;
    // The digits moved to the top bytes (the first, most significant, digit lowest),
    // zero digits before them.
    std::uint64_t v = digits << (8 * (8 - count));
    v = v * 10 + (v >> 8);
    v = (((v & 0x000000FF000000FFu) * (100 + (1000000ull << 32))) +
         (((v >> 16) & 0x000000FF000000FFu) * (1 + (10000ull << 32)))) >>
        32;
    value = v & 0xFFFFFFFFu;
    return count;
}

// Character classes of the tokenizer.
constexpr std::uint8_t SKIP = 1;       // passed over before a token
constexpr std::uint8_t TERMINATOR = 2; // ends an unquoted token

constexpr std::array<std::uint8_t, 256> MakeClasses()
{
    std::array<std::uint8_t, 256> classes{};
    for (const char c : {' ', '\t', '\n', '\r', '\v', '\f', '(', ')'})
        classes[static_cast<unsigned char>(c)] = SKIP | TERMINATOR;
    classes[static_cast<unsigned char>(',')] = TERMINATOR;
    return classes;
}

constexpr std::array<std::uint8_t, 256> CLASSES = MakeClasses();

constexpr std::array<char, 256> MakeUpper()
{
    std::array<char, 256> upper{};
    for (int i = 0; i < 256; ++i)
        upper[static_cast<std::size_t>(i)] = static_cast<char>(i >= 'a' && i <= 'z' ? i - 'a' + 'A' : i);
    return upper;
}

constexpr std::array<char, 256> UPPER = MakeUpper();

// A byte that starts a double-byte CP949 character; the byte after it is a trail
// byte, never a separator, and is never upper-cased.
bool IsLeadByte(int c)
{
    return c >= 0x81;
}

bool IsTrailByte(int c)
{
    return c >= 0x41;
}

// Collects the bytes of a token, a field or a value up to a limit; once a byte does
// not fit, nothing more is taken, so a double-byte character is never split.
class CBoundedBytes
{
public:
    CBoundedBytes(char* out, std::size_t limit) : m_pOut(out), m_nLimit(limit) {}
    void Add(char c)
    {
        if (!m_bCut && m_nLength < m_nLimit)
            m_pOut[m_nLength++] = c;
        else
            m_bCut = true;
    }
    void AddPair(char lead, char trail)
    {
        if (!m_bCut && m_nLength + 2 <= m_nLimit) {
            m_pOut[m_nLength++] = lead;
            m_pOut[m_nLength++] = trail;
        } else {
            m_bCut = true;
        }
    }
    std::size_t Length() const { return m_nLength; }
    bool IsCut() const { return m_bCut; }

private:
    char* m_pOut;
    std::size_t m_nLimit;
    std::size_t m_nLength = 0;
    bool m_bCut = false;
};

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (UPPER[static_cast<unsigned char>(a[i])] != UPPER[static_cast<unsigned char>(b[i])])
            return false;
    return true;
}

// Upper-cases ASCII letters, leaving both bytes of a double-byte character alone.
void UpperCp949(std::string& text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (IsLeadByte(c) && i + 1 < text.size())
            ++i;
        else
            text[i] = UPPER[c];
    }
}

// The longest leading part of at most `limit` bytes that ends between characters.
std::size_t CharacterCut(std::string_view bytes, std::size_t limit)
{
    std::size_t end = 0;
    while (end < bytes.size()) {
        const std::size_t length = IsLeadByte(static_cast<unsigned char>(bytes[end])) ? 2 : 1;
        if (end + length > limit)
            break;
        end += length;
    }
    return std::min(end, bytes.size());
}

// The prefix and the value as "%d" prints it, without printf's machinery: most lines
// of a written map besides the vertices are these.
std::string WithNumber(std::string_view prefix, std::int32_t value, std::string_view suffix = {})
{
    char digits[16];
    const char* end = std::to_chars(digits, digits + sizeof(digits), value).ptr;
    std::string line;
    line.reserve(prefix.size() + static_cast<std::size_t>(end - digits) + suffix.size());
    line.append(prefix).append(static_cast<const char*>(digits), end).append(suffix);
    return line;
}

std::string Format(const char* format, auto... values)
{
    char buffer[512];
    const int length = std::snprintf(buffer, sizeof(buffer), format, values...);
    if (length < 0)
        return std::string();
    if (static_cast<std::size_t>(length) < sizeof(buffer))
        return std::string(buffer, static_cast<std::size_t>(length));
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, values...);
    text.resize(static_cast<std::size_t>(length));
    return text;
}

// A name printed bare in a header line reads back only when it is not empty and
// holds none of the characters that end or skip a header field.
bool ReadsBackBare(std::string_view cp949)
{
    return !cp949.empty() && cp949.find_first_of(" \t,()\"\r\n") == std::string_view::npos;
}

bool IsQuotable(std::string_view cp949)
{
    return cp949.find_first_of("\"\r\n") == std::string_view::npos;
}

constexpr std::string_view KIND_NAMES[] = {"POINT",           "LINESTRING",   "POLYGON", "MULTIPOINT",
                                           "MULTILINESTRING", "MULTIPOLYGON", "TEXT",    "NETWORKCHAIN"};
constexpr std::int16_t KIND_CODES[] = {ZRM_KIND_POINT,      ZRM_KIND_LINESTRING,      ZRM_KIND_POLYGON,
                                       ZRM_KIND_MULTIPOINT, ZRM_KIND_MULTILINESTRING, ZRM_KIND_MULTIPOLYGON,
                                       ZRM_KIND_TEXT,       ZRM_KIND_NETWORKCHAIN};

} // namespace

std::int16_t ZrmKindFromName(std::string_view name)
{
    for (std::size_t i = 0; i < std::size(KIND_NAMES); ++i)
        if (name == KIND_NAMES[i])
            return KIND_CODES[i];
    return -1;
}

std::string_view ZrmKindName(std::int16_t code)
{
    for (std::size_t i = 0; i < std::size(KIND_CODES); ++i)
        if (code == KIND_CODES[i])
            return KIND_NAMES[i];
    return {};
}

std::int32_t ZrmMaskBitFromName(std::string_view name)
{
    const std::int16_t kind = ZrmKindFromName(name);
    return kind < 0 ? 0x01 : ZrmKindMaskBit(kind);
}

std::string ZrmMaskNames(std::int32_t mask)
{
    std::string names;
    // The kinds in mask-bit order, NETWORKCHAIN last.
    for (std::size_t i = 0; i + 1 < std::size(KIND_CODES); ++i) {
        if ((mask & ZrmKindMaskBit(KIND_CODES[i])) == 0)
            continue;
        names.append(KIND_NAMES[i]).append(",");
    }
    names.append((mask & 0x80) != 0 ? "NETWORKCHAIN" : "POINT");
    return names;
}

std::int16_t ZrmFieldTypeFromName(std::string_view name)
{
    if (name == "STRING")
        return ZRM_FIELD_STRING;
    if (name == "NUMERIC")
        return ZRM_FIELD_NUMERIC;
    if (name == "DATE")
        return ZRM_FIELD_DATE;
    return -1;
}

std::string_view ZrmFieldTypeName(std::int16_t type)
{
    switch (type) {
    case ZRM_FIELD_STRING:
        return "STRING";
    case ZRM_FIELD_NUMERIC:
        return "NUMERIC";
    case ZRM_FIELD_DATE:
        return "DATE";
    default:
        return {};
    }
}

std::int16_t ZrmFlagFromName(std::string_view name)
{
    return name == "TRUE" ? 1 : 0;
}

std::string_view ZrmFlagName(std::int16_t flag)
{
    return flag != 0 ? "TRUE" : "FALSE";
}

int ZrmDecimalPlaceSetting()
{
    const std::string text = MXProfile::GetProfileString("Application", "Setting_DecimalPlace", "5");
    const char* begin = text.data();
    const char* end = begin + text.size();
    while (begin < end && (*begin == ' ' || *begin == '\t'))
        ++begin;
    int places = 5;
    if (std::from_chars(begin, end, places).ec != std::errc())
        places = 5;
    return std::clamp(places, 0, 10);
}

CZrmTextFile::CZrmTextFile() = default;

CZrmTextFile::~CZrmTextFile() = default;

bool CZrmTextFile::Open(const std::string& basePath, int mode, bool withAttributes)
{
    m_graphic.Close();
    m_attribute.Close();
    m_graphic.m_bPutBack = m_attribute.m_bPutBack = false;
    m_pTokenStream = nullptr;
    m_nMode = mode;
    // A map named MAP.ZRM is found (and written back) under its own name; the
    // extensions are matched without regard to case.
    const std::string graphicPath = MXFindCompanion(basePath + ".zrm", "zrm");
    const std::string attributePath = MXFindCompanion(basePath + ".zra", "zra");
    if (mode == ZRM_TEXT_READ) {
        m_graphic.OpenForReading(graphicPath);
        if (withAttributes)
            m_attribute.OpenForReading(attributePath);
    } else if (mode == ZRM_TEXT_WRITE) {
        m_graphic.OpenForWriting(graphicPath);
        if (withAttributes)
            m_attribute.OpenForWriting(attributePath);
    }
    return m_graphic.IsOpen() || m_attribute.IsOpen();
}

bool CZrmTextFile::OpenGraphicInMemory(const std::string& path)
{
    m_graphic.Close();
    m_attribute.Close();
    m_graphic.m_bPutBack = m_attribute.m_bPutBack = false;
    m_pTokenStream = nullptr;
    m_nMode = ZRM_TEXT_WRITE;
    return m_graphic.OpenForMemory(path);
}

bool CZrmTextFile::Close()
{
    if (!m_graphic.IsOpen())
        return false;
    bool ok = m_graphic.Close();
    ok = m_attribute.Close() && ok;
    m_graphic.m_bPutBack = m_attribute.m_bPutBack = false;
    m_pTokenStream = nullptr;
    m_nMode = ZRM_TEXT_READ;
    return ok;
}

void CZrmTextFile::SetDecimals(int decimals)
{
    m_nDecimals = std::clamp(decimals, 0, 10);
}

CZrmTextStream* CZrmTextFile::GetGraphicStream()
{
    return m_graphic.IsOpen() ? &m_graphic : nullptr;
}

CZrmTextStream* CZrmTextFile::GetAttributeStream()
{
    return m_attribute.IsOpen() ? &m_attribute : nullptr;
}

CZrmTextFile::CTokenStream* CZrmTextFile::Stream(int selector)
{
    CTokenStream* stream = nullptr;
    if (selector == ZRM_TEXT_GRAPHIC)
        stream = &m_graphic;
    else if (selector == ZRM_TEXT_ATTRIBUTE)
        stream = &m_attribute;
    return stream != nullptr && stream->IsOpen() ? stream : nullptr;
}

CZrmTextFile::CTokenStream* CZrmTextFile::BlockStream(int selector, int mode)
{
    if (!m_graphic.IsOpen() || m_nMode != mode)
        return nullptr;
    CTokenStream* stream = Stream(selector);
    if (stream == nullptr || stream->IsWriting() != (mode == ZRM_TEXT_WRITE))
        return nullptr;
    return stream;
}

CZrmTextFile::CTokenStream* CZrmTextFile::GraphicOut()
{
    return BlockStream(ZRM_TEXT_GRAPHIC, ZRM_TEXT_WRITE);
}

void CZrmTextFile::Report(CTokenStream& stream, std::string_view problem)
{
    MXFrameServices().AddCommandMessage(stream.GetPath() + " " + std::to_string(stream.CurrentLine()) +
                                            "번째 줄: " + std::string(problem),
                                        MX_COMMAND_ERROR);
}

void CZrmTextFile::Report(int selector, std::string_view problem)
{
    if (CTokenStream* stream = Stream(selector))
        Report(*stream, problem);
}

std::int64_t CZrmTextFile::CurrentLine(int selector)
{
    CTokenStream* stream = Stream(selector);
    return stream != nullptr ? stream->CurrentLine() : 0;
}

std::int64_t CZrmTextFile::ReadOffset(int selector)
{
    CTokenStream* stream = Stream(selector);
    return stream != nullptr ? stream->ReadOffset() : 0;
}

std::int64_t CZrmTextFile::LineAt(int selector, std::int64_t offset)
{
    CTokenStream* stream = Stream(selector);
    return stream != nullptr ? stream->LineAt(offset) : 0;
}

bool CZrmTextFile::ReadToken(int selector)
{
    CTokenStream* stream = Stream(selector);
    if (stream == nullptr || stream->IsWriting())
        return false;
    return ReadTokenFrom(*stream);
}

void CZrmTextFile::PutBackToken(int selector)
{
    if (CTokenStream* stream = Stream(selector))
        stream->m_bPutBack = true;
}

bool CZrmTextFile::ReadPlainTokenInBuffer(CTokenStream& s, int first)
{
    // Most tokens (numbers, keywords) are short ASCII words that end with a blank,
    // a line end or a parenthesis inside the buffer: those are taken in one pass
    // over the buffer. Anything else is left to the general loop.
    if (IsLeadByte(first) || (CLASSES[static_cast<std::size_t>(first)] & TERMINATOR) != 0)
        return false;
    const char* p = s.Position();
    const char* end = s.BufferEnd();
    std::size_t length = 0;
    s.m_szToken[length++] = UPPER[static_cast<std::size_t>(first)];
    for (; p < end && length < ZRM_TOKEN_MAX; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if ((CLASSES[c] & TERMINATOR) != 0 || IsLeadByte(c))
            break;
        s.m_szToken[length++] = UPPER[c];
    }
    if (p == end || (CLASSES[static_cast<unsigned char>(*p)] & SKIP) == 0)
        return false;
    s.SetPosition(p + 1);
    s.m_nTokenLength = length;
    return true;
}

bool CZrmTextFile::ReadNumberToken(int selector, double& value, MXCoordinateFault& fault)
{
    value = 0;
    fault = MXCoordinateFault::Empty;
    CTokenStream* stream = Stream(selector);
    if (stream == nullptr || stream->IsWriting())
        return false;
    CTokenStream& s = *stream;
    if (!s.m_bPutBack) {
        // The separators before the token, as ReadTokenFrom passes them over; the
        // first byte of the token is given back for whichever reader takes it.
        int c;
        do
            c = s.Get();
        while (c != END && (CLASSES[static_cast<std::size_t>(c)] & SKIP) != 0);
        if (c != END) {
            s.PutBack();
            if (ReadPlainNumberInBuffer(s, value)) {
                m_pTokenStream = &s;
                fault = MXCheckCoordinate(value);
                return true;
            }
        }
    }
    if (!ReadTokenFrom(s))
        return false;
    // Anything but a plain decimal: a number cut short or with letters inside is no
    // coordinate, though atof would give its leading digits.
    fault = MXParseCoordinate(s.Token(), value);
    return true;
}

bool CZrmTextFile::ReadPlainNumberInBuffer(CTokenStream& s, double& value)
{
    const char* const start = s.Position();
    const char* const end = s.BufferEnd();
    const char* p = start;
    const bool negative = p < end && *p == '-';
    p += negative ? 1 : 0;
    std::uint64_t digits = 0;
    std::size_t count = 0;
    std::size_t fraction = 0;
    // The usual coordinate, fewer than eight digits before the point and after it, is
    // read eight bytes at a time; anything else byte by byte.
    bool quick = false;
    if (end - p >= 16) {
        std::uint64_t whole = 0;
        const std::size_t wholeDigits = LeadingDigits(p, whole);
        const char* const after = p + wholeDigits;
        if (wholeDigits < 8 && *after == '.') {
            std::uint64_t fractionValue = 0;
            const std::size_t fractionDigits = LeadingDigits(after + 1, fractionValue);
            if (fractionDigits < 8) {
                digits = whole * POWERS_OF_TEN[fractionDigits] + fractionValue;
                count = wholeDigits + fractionDigits;
                fraction = fractionDigits;
                p = after + 1 + fractionDigits;
                quick = true;
            }
        } else if (wholeDigits < 8) {
            digits = whole;
            count = wholeDigits;
            p = after;
            quick = true;
        }
    }
    if (!quick)
        p = ScanPlainDecimal(p, end, digits, count, fraction);
    if (p == end || (CLASSES[static_cast<unsigned char>(*p)] & SKIP) == 0 || count == 0 || count > 15)
        return false;
    // The same bytes ReadTokenFrom would take (none of them changes when upper-cased)
    // and the same value MXParseCoordinate gives for them.
    const auto length = static_cast<std::size_t>(p - start);
    std::memcpy(s.m_szToken, start, length);
    s.m_szToken[length] = '\0';
    s.m_nTokenLength = length;
    s.m_bLastFound = true;
    s.m_bQuoted = false;
    s.SetPosition(p + 1);
    value = DecimalValue(digits, fraction, negative);
    return true;
}

bool CZrmTextFile::ReadTokenFrom(CTokenStream& s)
{
    m_pTokenStream = &s;
    if (s.m_bPutBack) {
        s.m_bPutBack = false;
        return s.m_bLastFound;
    }
    CBoundedBytes token(s.m_szToken, ZRM_TOKEN_MAX);
    s.m_bQuoted = false;
    const auto finish = [&](bool found) {
        s.m_nTokenLength = token.Length();
        s.m_szToken[s.m_nTokenLength] = '\0';
        s.m_bLastFound = found;
        return found;
    };

    int c;
    do
        c = s.Get();
    while (c != END && (CLASSES[static_cast<std::size_t>(c)] & SKIP) != 0);
    if (c == END)
        return finish(false);
    if (c == ',') {
        // A comma that starts a read: a second comma, or whatever character
        // follows (even a separator), decides.
        c = s.Get();
        if (c == ',') {
            s.PutBack();
            return finish(true);
        }
        if (c == END)
            return finish(false);
    }

    if (c == '"') {
        s.m_bQuoted = true;
        bool closed = false;
        for (c = s.Get(); c != END; c = s.Get()) {
            if (c == '"') {
                closed = true;
                break;
            }
            if (IsLeadByte(c)) {
                const int trail = s.Get();
                if (trail != END && IsTrailByte(trail)) {
                    token.AddPair(static_cast<char>(c), static_cast<char>(trail));
                    continue;
                }
                token.Add(static_cast<char>(c));
                if (trail == END)
                    break;
                c = trail;
                if (c == '"') {
                    closed = true;
                    break;
                }
            }
            token.Add(static_cast<char>(c));
        }
        if (closed && token.Length() == 0 && !token.IsCut())
            token.Add(' ');
        if (!closed)
            Report(s, "따옴표로 연 값이 파일 끝까지 닫히지 않았습니다");
    } else {
        if (ReadPlainTokenInBuffer(s, c)) {
            s.m_szToken[s.m_nTokenLength] = '\0';
            s.m_bLastFound = true;
            return true;
        }
        while ((CLASSES[static_cast<std::size_t>(c)] & TERMINATOR) == 0) {
            if (IsLeadByte(c)) {
                const int trail = s.Get();
                if (trail != END && IsTrailByte(trail)) {
                    token.AddPair(static_cast<char>(c), static_cast<char>(trail));
                    c = s.Get();
                } else {
                    token.Add(static_cast<char>(c));
                    c = trail;
                }
            } else {
                token.Add(UPPER[static_cast<std::size_t>(c)]);
                c = s.Get();
            }
            if (c == END)
                break;
        }
        if (c == ',') {
            // Two commas in a row stand for an empty token in between.
            const int next = s.Get();
            if (next == ',')
                s.PutBack(2);
            else if (next != END)
                s.PutBack();
        }
    }
    if (token.IsCut())
        Report(s, std::to_string(ZRM_TOKEN_MAX) + "바이트보다 긴 값을 잘랐습니다");
    return finish(true);
}

bool CZrmTextFile::BeginBlock(std::string_view name, int selector)
{
    CTokenStream* stream = BlockStream(selector, m_nMode);
    if (stream == nullptr)
        return false;
    std::string bracketed(1, '<');
    bracketed.append(CMXEncoding::ToCp949(name)).push_back('>');
    UpperCp949(bracketed);
    if (m_nMode == ZRM_TEXT_WRITE) {
        stream->WriteLine(bracketed);
        return true;
    }
    // Nothing stands between a block's mark and what comes before it: a token passed
    // over here would take the next block's mark for this one.
    if (ReadTokenFrom(*stream) && EqualsNoCase(stream->Token(), bracketed))
        return true;
    stream->m_bPutBack = true;
    return false;
}

bool CZrmTextFile::EndBlock(int selector)
{
    CTokenStream* stream = BlockStream(selector, m_nMode);
    if (stream == nullptr)
        return false;
    if (m_nMode == ZRM_TEXT_WRITE) {
        stream->WriteLine("<END>");
        return true;
    }
    ReadTokenFrom(*stream);
    if (EqualsNoCase(stream->Token(), "<END>") || stream->HasReachedEnd())
        return true;
    stream->m_bPutBack = true;
    return false;
}

namespace {

// A mark of the block structure: "<END>", "<DATA>", "<LAYER_END>" and the like.
bool IsBlockMark(std::string_view token)
{
    return !token.empty() && token.front() == '<';
}

// atoi: leading blanks, a sign and digits; the value is kept within int32.
std::int32_t ParseInt(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min<std::int64_t>(value * 10 + (text[i] - '0'), std::int64_t{1} << 32);
    value = negative ? -value : value;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

} // namespace

std::int32_t ZrmParseInt(std::string_view text)
{
    return ParseInt(text);
}

bool ZrmIsWholeNumber(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return false;
    text = text.substr(first, text.find_last_not_of(" \t") + 1 - first);
    if (text.front() == '-' || text.front() == '+')
        text.remove_prefix(1);
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

double ZrmParseDouble(std::string_view text)
{
    // The usual coordinate: an optional minus, digits and a point, at most 15 digits in
    // all (see DecimalValue).
    if (!text.empty() && text.size() <= 17) {
        const bool negative = text[0] == '-';
        const char* const end = text.data() + text.size();
        std::uint64_t digits = 0;
        std::size_t count = 0;
        std::size_t fraction = 0;
        if (ScanPlainDecimal(text.data() + (negative ? 1 : 0), end, digits, count, fraction) == end && count > 0 &&
            count <= 15)
            return DecimalValue(digits, fraction, negative);
    }
    double value = 0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    const auto [last, error] = std::from_chars(begin, end, value);
    if (error == std::errc() && last == end)
        return value;
    // Anything unusual (a sign '+', leading blanks, hexadecimal, trailing text) is
    // read as atof reads it.
    const std::string copy(text);
    return std::strtod(copy.c_str(), nullptr);
}

bool CZrmTextFile::ReadRecordStart(std::int32_t& id, int selector)
{
    m_strPassedOver.clear();
    m_nPassedOverAt = 0;
    m_bRecordIdIsNumber = true;
    CTokenStream* stream = BlockStream(selector, ZRM_TEXT_READ);
    if (stream == nullptr)
        return false;
    while (ReadTokenFrom(*stream)) {
        const std::string_view token = stream->Token();
        if (token == "$RECORD" && !stream->m_bQuoted) {
            ReadTokenFrom(*stream);
            id = ParseInt(stream->Token());
            m_bRecordIdIsNumber = ZrmIsWholeNumber(stream->Token());
            return true;
        }
        // A block mark ends the records (the block's "<END>", or the next block's mark
        // where that is damaged): the records of one block never run into the next.
        if (!stream->m_bQuoted && IsBlockMark(token)) {
            stream->m_bPutBack = true;
            return false;
        }
        if (m_strPassedOver.empty()) {
            m_strPassedOver = token.empty() ? std::string(",") : std::string(token);
            m_nPassedOverAt = stream->ReadOffset();
        }
    }
    return false;
}

bool CZrmTextFile::WriteRecordStart(std::int32_t id, int selector)
{
    return WriteRawLine(WithNumber("$RECORD ", id), selector);
}

bool CZrmTextFile::WriteKeyword(std::string_view keyword, int selector)
{
    std::string line(1, '$');
    line.append(CMXEncoding::ToCp949(keyword));
    UpperCp949(line);
    return WriteRawLine(line, selector);
}

bool CZrmTextFile::WriteEnd(int selector)
{
    return WriteRawLine("$END", selector);
}

bool CZrmTextFile::WriteKind(std::int16_t kind)
{
    CTokenStream* stream = GraphicOut();
    const std::string_view name = ZrmKindName(kind);
    if (stream == nullptr || name.empty())
        return false;
    m_nCurrentKind = kind;
    // The other kinds carry their next item on the same line.
    if (kind == ZRM_KIND_POINT || kind == ZRM_KIND_LINESTRING || kind == ZRM_KIND_POLYGON)
        stream->WriteLine(name);
    else
        stream->Write(name);
    return true;
}

bool CZrmTextFile::WriteVertex(double x, double y)
{
    const double values[] = {x, y};
    return WriteVertexLine(values);
}

bool CZrmTextFile::WriteVertex(double x, double y, double z)
{
    const double values[] = {x, y, z};
    return WriteVertexLine(values);
}

char* ZrmPrintFixed(char* out, char* end, double value, int decimals)
{
    static constexpr double SCALES[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10};
    // The value times 10^decimals is exactly high + low (high rounded to nearest, low
    // the error, found with one fused multiply-add), and is rounded to the nearest
    // whole number, halves to even, as the exact decimal expansion "%.*f" rounds. Below
    // 2^52, whole and half numbers are doubles, so only a high that lies exactly
    // halfway needs low to tell the side: otherwise the exact product lies on the same
    // side of the half as high.
    const double magnitude = std::fabs(value);
    if (decimals >= 0 && decimals <= 10 && end - out >= 48) {
        const double scale = SCALES[decimals];
        const double high = magnitude * scale;
        if (high < 4503599627370496.0) {
            double whole = std::nearbyint(high);
            const double below = high - whole;
            if (below == 0.5 || below == -0.5) {
                const double low = std::fma(magnitude, scale, -high);
                if (below == 0.5 && low > 0)
                    whole += 1;
                else if (below == -0.5 && low < 0)
                    whole -= 1;
            }
            if (std::signbit(value))
                *out++ = '-';
            // All digits at once; the point goes before the last `decimals` of them.
            char digits[24];
            const char* last = std::to_chars(digits, digits + sizeof(digits), static_cast<std::uint64_t>(whole)).ptr;
            const auto count = static_cast<std::size_t>(last - digits);
            const auto places = static_cast<std::size_t>(decimals);
            if (count <= places) {
                *out++ = '0';
                if (places > 0) {
                    *out++ = '.';
                    std::memset(out, '0', places - count);
                    std::memcpy(out + places - count, digits, count);
                    out += places;
                }
                return out;
            }
            std::memcpy(out, digits, count - places);
            out += count - places;
            if (places > 0) {
                *out++ = '.';
                std::memcpy(out, last - places, places);
                out += places;
            }
            return out;
        }
    }
    return std::to_chars(out, end, value, std::chars_format::fixed, decimals).ptr;
}

bool CZrmTextFile::WriteVertexLine(std::span<const double> values)
{
    CTokenStream* stream = GraphicOut();
    if (stream == nullptr)
        return false;
    // Vertex lines are most of a written map: formatted without a heap string. A double
    // in fixed form with at most 10 decimals takes under 330 bytes.
    char line[3 * 340];
    char* out = line;
    for (std::size_t i = 0; i < values.size() && i < 3; ++i) {
        if (i > 0)
            *out++ = ' ';
        out = ZrmPrintFixed(out, line + sizeof(line) - 2, values[i], m_nDecimals);
    }
    *out++ = '\r';
    *out++ = '\n';
    stream->Write(std::string_view(line, static_cast<std::size_t>(out - line)));
    return true;
}

bool CZrmTextFile::WriteQuotedText(std::string_view utf8)
{
    return WriteQuotedTextBytes(CMXEncoding::ToCp949(utf8));
}

bool CZrmTextFile::WriteQuotedTextBytes(std::string_view cp949)
{
    CTokenStream* stream = GraphicOut();
    if (stream == nullptr)
        return false;
    std::string line = "(\"";
    line.reserve(cp949.size() + 8);
    for (std::size_t i = 0; i < cp949.size() && cp949[i] != '\0'; ++i) {
        const char c = cp949[i];
        if (IsLeadByte(static_cast<unsigned char>(c)) && i + 1 < cp949.size()) {
            line.append(cp949.substr(i, 2));
            ++i;
        } else if (c == '\\' || c == '"') {
            line.append(2, c);
        } else if (c == '\r' || c == '\n') {
            // The text is read back up to the line end.
            line.push_back(' ');
        } else {
            line.push_back(c);
        }
    }
    line.append("\")");
    stream->WriteLine(line);
    return true;
}

bool CZrmTextFile::WriteGraphicAttribute(std::int32_t value)
{
    CTokenStream* stream = GraphicOut();
    if (stream == nullptr)
        return false;
    const char* keyword = nullptr;
    switch (m_nCurrentKind) {
    case ZRM_KIND_POINT:
    case ZRM_KIND_MULTIPOINT:
        keyword = "SYMBOLGATTR";
        break;
    case ZRM_KIND_LINESTRING:
    case ZRM_KIND_MULTILINESTRING:
    case ZRM_KIND_NETWORKCHAIN:
        keyword = "LINEGATTR";
        break;
    case ZRM_KIND_POLYGON:
    case ZRM_KIND_MULTIPOLYGON:
        keyword = "REGIONGATTR";
        break;
    case ZRM_KIND_TEXT:
        keyword = "TEXTGATTR";
        break;
    default:
        return false;
    }
    stream->WriteLine(WithNumber(std::string(keyword) + "(", value, ")"));
    return true;
}

bool CZrmTextFile::WriteMetadata(std::int32_t mask, std::int16_t dimension, const ZrmBounds& bounds)
{
    CTokenStream* stream = GraphicOut();
    if (stream == nullptr)
        return false;
    stream->WriteLine("MASK(" + ZrmMaskNames(mask) + ")");
    stream->WriteLine(Format("DIM(%d)", dimension));
    stream->WriteLine(Format("BOUND(%f, %f, %f, %f)", bounds.minX, bounds.minY, bounds.maxX, bounds.maxY));
    return true;
}

bool CZrmTextFile::CheckQuotable(std::string_view cp949, std::string_view what, int selector)
{
    if (IsQuotable(cp949))
        return true;
    CTokenStream* stream = Stream(selector);
    if (stream != nullptr)
        stream->MarkFailed();
    MXFrameServices().AddCommandMessage((stream ? stream->GetPath() + ": " : std::string()) + "the " +
                                            std::string(what) + " \"" + CMXEncoding::FromCp949(cp949) +
                                            "\" holds a double quote or a line end and cannot be written",
                                        MX_COMMAND_ERROR);
    return false;
}

bool CZrmTextFile::AppendStyleName(std::string& line, std::string_view utf8, std::string_view what)
{
    const std::string name = CMXEncoding::ToCp949(utf8);
    if (ReadsBackBare(name)) {
        line.append(name);
        return true;
    }
    // Header fields may be quoted: an empty name or one with blanks or commas reads
    // back whole only in quotes.
    if (!CheckQuotable(name, what, ZRM_TEXT_GRAPHIC))
        return false;
    line.append("\"").append(name).append("\"");
    return true;
}

bool CZrmTextFile::WritePointRepresent(const ZrmPointRepresent& entry)
{
    std::string line = Format("%d SYMBOL(", entry.m_nId);
    return AppendStyleName(line, entry.m_strSymbolName, "symbol name") &&
           WriteRawLine(line + Format(", %f, %d)", entry.m_dSize, entry.m_nColor), ZRM_TEXT_GRAPHIC);
}

bool CZrmTextFile::WriteLineRepresent(const ZrmLineRepresent& entry)
{
    std::string line = Format("%d LINEATTR(", entry.m_nId);
    return AppendStyleName(line, entry.m_strLineTypeName, "line type name") &&
           WriteRawLine(line + Format(", %d, %d)", entry.m_nWidth, entry.m_nColor), ZRM_TEXT_GRAPHIC);
}

bool CZrmTextFile::WriteRegionRepresent(const ZrmRegionRepresent& entry)
{
    std::string line = Format("%d REGIONATTR(", entry.m_nId);
    if (!AppendStyleName(line, entry.m_strLineTypeName, "line type name"))
        return false;
    line += Format(", %d, %d, ", entry.m_nLineWidth, entry.m_nLineColor);
    return AppendStyleName(line, entry.m_strPatternName, "pattern name") &&
           WriteRawLine(line + Format(", %d, %d)", entry.m_nFillColor, entry.m_nFillColor2), ZRM_TEXT_GRAPHIC);
}

bool CZrmTextFile::WriteTextRepresent(const ZrmTextRepresent& entry)
{
    const std::string font = CMXEncoding::ToCp949(entry.m_strFontName);
    return CheckQuotable(font, "font name", ZRM_TEXT_GRAPHIC) &&
           WriteRawLine(
               Format("%d FONT(\"", entry.m_nId) + font +
                   Format("\", %f, %d, %.2f, %d)", entry.m_dSize, entry.m_nColor, entry.m_dAngle, entry.m_nAlignment),
               ZRM_TEXT_GRAPHIC);
}

bool CZrmTextFile::WriteNodeName(std::string_view name)
{
    const std::string node = CMXEncoding::ToCp949(name);
    return CheckQuotable(node, "node name", ZRM_TEXT_GRAPHIC) &&
           WriteRawLine("NODE(\"" + node + "\")", ZRM_TEXT_GRAPHIC);
}

bool CZrmTextFile::WriteFieldDef(const ZrmFieldDef& field)
{
    const std::string_view type = ZrmFieldTypeName(field.m_nType);
    const std::string name = CMXEncoding::ToCp949(field.m_strName);
    // No blank between the quoted name's comma and the type name.
    return !type.empty() && CheckQuotable(name, "field name", ZRM_TEXT_ATTRIBUTE) &&
           WriteRawLine("ATTRIB(\"" + name + "\"," + std::string(type) +
                            Format(", %d, %d, ", field.DeclaredWidth(), field.DeclaredDecimals()) +
                            std::string(ZrmFlagName(field.m_nFlag)) + ")",
                        ZRM_TEXT_ATTRIBUTE);
}

bool CZrmTextFile::WriteCount(std::int32_t count)
{
    return WriteRawLine(WithNumber("", count), ZRM_TEXT_GRAPHIC);
}

bool CZrmTextFile::WriteCountOnLine(std::int32_t count)
{
    return WriteRawLine(WithNumber(" ", count), ZRM_TEXT_GRAPHIC);
}

bool CZrmTextFile::WriteNumParts(std::int32_t count)
{
    return WriteRawLine(WithNumber("NUMPARTS ", count), ZRM_TEXT_GRAPHIC);
}

bool CZrmTextFile::WriteQuotedName(std::string_view utf8, std::string_view what, int selector)
{
    const std::string name = CMXEncoding::ToCp949(utf8);
    return CheckQuotable(name, what, selector) && WriteRawLine("\"" + name + "\"", selector);
}

bool CZrmTextFile::WriteRawLine(std::string_view cp949, int selector)
{
    CTokenStream* stream = BlockStream(selector, ZRM_TEXT_WRITE);
    if (stream == nullptr)
        return false;
    stream->WriteLine(cp949);
    return true;
}

bool CZrmTextFile::ReadLineFrom(CTokenStream& s, std::string& line, std::size_t limit, bool& cut)
{
    line.clear();
    cut = false;
    int c = s.Get();
    if (c == END)
        return false;
    for (; c != END && c != '\n'; c = s.Get()) {
        if (line.size() < limit)
            line.push_back(static_cast<char>(c));
        else
            cut = true;
    }
    if (cut)
        line.resize(CharacterCut(line, limit));
    else if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

bool CZrmTextFile::ReadHeaderLine(int selector)
{
    CTokenStream* stream = Stream(selector);
    if (stream == nullptr || stream->IsWriting())
        return false;
    stream->m_bPutBack = false;
    m_nLineSelector = selector;
    bool cut = false;
    if (!ReadLineFrom(*stream, m_strLine, ZRM_LINE_MAX, cut))
        return false;
    if (m_strLine.empty() && !cut && !ReadLineFrom(*stream, m_strLine, ZRM_LINE_MAX, cut))
        return false;
    if (cut)
        Report(*stream, std::to_string(ZRM_LINE_MAX) + "바이트보다 긴 줄을 잘랐습니다");
    return true;
}

std::string CZrmTextFile::NextField(std::size_t& position)
{
    const std::string_view line = m_strLine;
    const auto isSeparator = [](char c) { return c == ' ' || c == '\t' || c == ',' || c == '(' || c == ')'; };
    while (position < line.size() && isSeparator(line[position]))
        ++position;
    std::string field;
    if (position >= line.size())
        return field;
    std::size_t end;
    if (line[position] == '"') {
        ++position;
        end = std::min(line.find('"', position), line.size());
        field.assign(line.substr(position, end - position));
        position = end < line.size() ? end + 1 : end;
    } else {
        end = position;
        while (end < line.size() && !isSeparator(line[end]) && line[end] != '"' && line[end] != '\n')
            ++end;
        field.assign(line.substr(position, end - position));
        position = end;
    }
    if (field.size() > ZRM_FIELD_MAX) {
        field.resize(CharacterCut(field, ZRM_FIELD_MAX));
        Report(m_nLineSelector, std::to_string(ZRM_FIELD_MAX) + "바이트보다 긴 머리글 항목을 잘랐습니다");
    }
    UpperCp949(field);
    return field;
}

bool CZrmTextFile::ReadRestOfLine(int selector, std::string& line, std::size_t limit, bool& cut)
{
    CTokenStream* stream = Stream(selector);
    if (stream == nullptr || stream->IsWriting())
        return false;
    stream->m_bPutBack = false;
    return ReadLineFrom(*stream, line, limit, cut);
}

namespace {

// The bytes of a line that lies whole in the buffer; reading past them gives the
// line end.
class CLineInBuffer
{
public:
    CLineInBuffer(const char* begin, const char* end) : m_p(begin), m_end(end) {}
    int Get() { return m_p < m_end ? static_cast<unsigned char>(*m_p++) : (++m_p, '\n'); }
    void PutBack() { --m_p; }

private:
    const char* m_p;
    const char* m_end;
};

class CStreamBytes
{
public:
    explicit CStreamBytes(CZrmTextStream& stream) : m_stream(stream) {}
    int Get() { return m_stream.Get(); }
    void PutBack() { m_stream.PutBack(); }

private:
    CZrmTextStream& m_stream;
};

// Splits one value line, whose first byte is `c`, into `values`, keeping the first
// `maxValues`; gives the number of bytes of the line without its line end. `first` gets
// the line's first byte that is not a blank (END for none).
template <typename Source>
std::size_t SplitValueLine(Source& source, int c, std::vector<std::string>& values, std::size_t maxValues,
                           std::size_t& count, bool& anyCut, int& first)
{
    first = END;
    std::size_t lineLength = 0;
    bool inQuotes = false;
    bool started = false;
    bool cut = false;
    const auto add = [&](int byte) {
        if (count >= maxValues)
            return;
        std::string& value = values[count];
        if (value.size() < ZRM_VALUE_MAX)
            value.push_back(static_cast<char>(byte));
        else
            cut = true;
    };
    const auto start = [&]() {
        if (!started && count < maxValues)
            values[count].clear();
        started = true;
    };
    const auto store = [&]() {
        if (!started && count < maxValues)
            values[count].clear();
        if (count < maxValues) {
            if (cut)
                values[count].resize(CharacterCut(values[count], ZRM_VALUE_MAX));
            ++count;
        }
        anyCut = anyCut || cut;
        started = inQuotes = cut = false;
    };
    for (; c != END && c != '\n'; c = source.Get()) {
        if (c == '\r') {
            const int next = source.Get();
            if (next == '\n' || next == END)
                break;
            source.PutBack();
        }
        ++lineLength;
        if (first == END && c != ' ' && c != '\t')
            first = c;
        if (!inQuotes) {
            if (c == '"' && !started) {
                start();
                inQuotes = true;
            } else if (c == ',') {
                store();
            } else if (c != ' ') {
                start();
                add(c);
            }
            continue;
        }
        if (c == '"') {
            const int next = source.Get();
            if (next == '"') {
                add('"');
                continue;
            }
            store();
            // A comma right after the closing quote belongs to it.
            if (next != ',' && next != END)
                source.PutBack();
            continue;
        }
        add(c);
    }
    // A value still open at the line end is complete (trailing blanks included).
    if (started)
        store();
    return lineLength;
}

} // namespace

bool CZrmTextFile::ReadValueLine(std::size_t maxValues, std::size_t& count)
{
    count = 0;
    CTokenStream* stream = Stream(ZRM_TEXT_ATTRIBUTE);
    if (stream == nullptr || stream->IsWriting())
        return false;
    CTokenStream& s = *stream;
    s.m_bPutBack = false;
    m_bValueCut = false;
    if (m_values.size() < maxValues)
        m_values.resize(maxValues);

    for (int attempt = 0; attempt < 2; ++attempt) {
        count = 0;
        bool anyCut = false;
        std::size_t lineLength = 0;
        const char* position = s.Position();
        const auto* lineEnd = position < s.BufferEnd()
                                  ? static_cast<const char*>(std::memchr(position, '\n', s.BufferEnd() - position))
                                  : nullptr;
        if (lineEnd != nullptr) {
            // The usual case: the line lies whole in the buffer.
            CLineInBuffer line(position, lineEnd);
            lineLength = SplitValueLine(line, line.Get(), m_values, maxValues, count, anyCut, m_nValueLineFirst);
            s.SetPosition(lineEnd + 1);
        } else {
            const int c = s.Get();
            if (c == END)
                return false;
            CStreamBytes bytes(s);
            lineLength = SplitValueLine(bytes, c, m_values, maxValues, count, anyCut, m_nValueLineFirst);
        }
        m_bValueCut = anyCut;
        if (lineLength > 0 || attempt > 0)
            return true;
    }
    return true;
}
