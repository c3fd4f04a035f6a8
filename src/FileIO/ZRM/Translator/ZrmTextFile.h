#pragma once
// The text form of a ZRM map: a .zrm file holding the spatial layers and a .zra
// file holding the attribute tables, both keyword-structured CP949 text with CR LF
// line ends. CZrmTextFile opens the pair and offers the tokenizer, the line reader
// and the block, keyword and item printers that the readers (ZrmTextReader.h) and
// the layer printers (MXImportExportZRM.h) are built on.
//
// Tokens and header fields are kept as the file's CP949 bytes; names and texts
// become UTF-8 when they are stored in the records. Every buffer has a fixed
// limit: what goes beyond it is cut, and the cut is reported to the command window
// with the file and line.
#include "FileIO/ZRM/Translator/ZrmTextStream.h"
#include "Vector/Data/MXCoordinateRule.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct ZrmBounds;
struct ZrmFieldDef;
struct ZrmPointRepresent;
struct ZrmLineRepresent;
struct ZrmRegionRepresent;
struct ZrmTextRepresent;

// Stream selectors.
constexpr int ZRM_TEXT_GRAPHIC = 1;
constexpr int ZRM_TEXT_ATTRIBUTE = 2;
// Modes of Open.
constexpr int ZRM_TEXT_READ = 0;
constexpr int ZRM_TEXT_WRITE = 1;

// Limits of the fixed buffers, in CP949 bytes.
constexpr std::size_t ZRM_TOKEN_MAX = 127;
constexpr std::size_t ZRM_LINE_MAX = 4095;
constexpr std::size_t ZRM_FIELD_MAX = 255;
// A value may be as long as the widest field a definition can declare, so that every
// value a field holds is read whole.
constexpr std::size_t ZRM_VALUE_MAX = 32767;
constexpr std::size_t ZRM_TEXT_MAX = 1023;

// Name conversions. Kind and mask names are compared exactly (tokens are upper-cased).
std::int16_t ZrmKindFromName(std::string_view name);
// "" for a code that is not a kind.
std::string_view ZrmKindName(std::int16_t code);
// An unknown name counts as POINT (0x01).
std::int32_t ZrmMaskBitFromName(std::string_view name);
// The names of the set bits POINT ... TEXT in that order, then NETWORKCHAIN when bit
// 0x80 is set and POINT when it is not, joined by commas.
std::string ZrmMaskNames(std::int32_t mask);
// STRING 0, NUMERIC 1, DATE 2; -1 for any other name.
std::int16_t ZrmFieldTypeFromName(std::string_view name);
// "" for a type that is not one of the three.
std::string_view ZrmFieldTypeName(std::int16_t type);
// "TRUE" gives 1, any other text 0.
std::int16_t ZrmFlagFromName(std::string_view name);
// Any flag other than 0 is printed as TRUE.
std::string_view ZrmFlagName(std::int16_t flag);

// Numbers of tokens and fields as atoi and atof read them; an integer is kept
// within the int32 range.
std::int32_t ZrmParseInt(std::string_view text);
// An optional sign and one or more digits, nothing else (blanks around them aside): a
// number that ZrmParseInt reads whole.
bool ZrmIsWholeNumber(std::string_view text);
double ZrmParseDouble(std::string_view text);

// Prints the value with `decimals` digits after the point exactly as "%.*f" does (the
// exact binary value rounded, halves to even), into [out, end); the end of what it printed.
char* ZrmPrintFixed(char* out, char* end, double value, int decimals);

// The decimal places of written coordinates: the profile value "Setting_DecimalPlace"
// of section "Application" (text, default 5), kept within 0..10.
int ZrmDecimalPlaceSetting();

class CZrmTextFile
{
public:
    CZrmTextFile();
    ~CZrmTextFile();
    CZrmTextFile(const CZrmTextFile&) = delete;
    CZrmTextFile& operator=(const CZrmTextFile&) = delete;

    // Opens base + ".zrm" and, when attributes are wanted, base + ".zra": for
    // reading in mode 0, for writing (beside the targets until Close) in mode 1; any
    // other mode opens nothing. True when at least one of the two is open.
    bool Open(const std::string& basePath, int mode, bool withAttributes);
    // Opens a graphic stream for writing that keeps its bytes in memory (the path names
    // it in messages); GetGraphicStream()->TakeWritten() gives them.
    bool OpenGraphicInMemory(const std::string& path);
    // With the graphic stream open: closes both streams and returns to mode 0; true
    // unless a written file could not be finished. Without it: false, and an open
    // attribute stream stays open until the object is destroyed.
    bool Close();

    // Digits after the point of printed vertex coordinates (2 until set), kept within 0..10.
    void SetDecimals(int decimals);
    int GetDecimals() const { return m_nDecimals; }
    int GetMode() const { return m_nMode; }
    // The kind code last read or printed.
    std::int16_t GetCurrentKind() const { return m_nCurrentKind; }
    void SetCurrentKind(std::int16_t kind) { m_nCurrentKind = kind; }
    CZrmTextStream* GetGraphicStream();
    CZrmTextStream* GetAttributeStream();

    // Reads the next token of the selected stream (nothing when it is not open).
    // False when the stream ended before a token began (the token is then empty).
    bool ReadToken(int selector);
    // The last token read: CP949 bytes, upper-cased unless it was quoted.
    std::string_view GetToken() const { return m_pTokenStream ? m_pTokenStream->Token() : std::string_view(); }
    // The next ReadToken on that stream gives the same token again.
    void PutBackToken(int selector);
    // ReadToken, and the token read wholly as a coordinate (MXParseCoordinate) in one
    // step: a plain decimal is read from the buffer in one pass. The token is the last
    // one read, as after ReadToken; `fault` tells what is wrong with it as a coordinate.
    // False (value 0) when the stream ended before a token began.
    bool ReadNumberToken(int selector, double& value, MXCoordinateFault& fault);

    // Reading: the next token must be the block's mark ("<DATA>"); false, with the token
    // put back, for anything else or the end of the stream.
    bool BeginBlock(std::string_view name, int selector);
    bool EndBlock(int selector);
    // Reading: tokens up to the next "$RECORD" and the id after it (true), or up to a
    // block mark ("<END>" or another "<...>" token, put back) or the end of the stream
    // (false). What it passed over on the way is kept (PassedOver).
    bool ReadRecordStart(std::int32_t& id, int selector);
    // The first token the last ReadRecordStart passed over, and the offset after it (for
    // LineAt); empty when it passed over nothing.
    const std::string& PassedOver() const { return m_strPassedOver; }
    std::int64_t PassedOverAt() const { return m_nPassedOverAt; }
    // Whether the id after the last record start was written as a whole number.
    bool RecordIdIsNumber() const { return m_bRecordIdIsNumber; }
    bool WriteRecordStart(std::int32_t id, int selector);
    bool WriteKeyword(std::string_view keyword, int selector);
    bool WriteEnd(int selector);

    // Item printers, on the graphic stream unless stated. Names are UTF-8. A printer
    // refuses (false, with a message) a name it cannot print so that it reads back.
    bool WriteKind(std::int16_t kind);
    bool WriteVertex(double x, double y);
    bool WriteVertex(double x, double y, double z);
    // The text in parentheses and double quotes, quotes and backslashes doubled.
    bool WriteQuotedText(std::string_view utf8);
    bool WriteQuotedTextBytes(std::string_view cp949);
    // SYMBOLGATTR, LINEGATTR, REGIONGATTR or TEXTGATTR by the current kind.
    bool WriteGraphicAttribute(std::int32_t value);
    // The MASK, DIM and BOUND lines.
    bool WriteMetadata(std::int32_t mask, std::int16_t dimension, const ZrmBounds& bounds);
    bool WritePointRepresent(const ZrmPointRepresent& entry);
    bool WriteLineRepresent(const ZrmLineRepresent& entry);
    bool WriteRegionRepresent(const ZrmRegionRepresent& entry);
    bool WriteTextRepresent(const ZrmTextRepresent& entry);
    // NODE("name").
    bool WriteNodeName(std::string_view name);
    // An ATTRIB line, on the attribute stream.
    bool WriteFieldDef(const ZrmFieldDef& field);
    // "%d\n", " %d\n" and "NUMPARTS %d\n".
    bool WriteCount(std::int32_t count);
    bool WriteCountOnLine(std::int32_t count);
    bool WriteNumParts(std::int32_t count);
    // The name in double quotes as a line of its own on the selected stream.
    bool WriteQuotedName(std::string_view utf8, std::string_view what, int selector);
    // A line printed verbatim on the selected stream.
    bool WriteRawLine(std::string_view cp949, int selector);

    // Header lines. ReadHeaderLine reads the next line (an empty one is passed over
    // once; the line end is removed; at most ZRM_LINE_MAX bytes are kept); false at
    // the end of the stream. NextField gives the line's next field (upper-cased, at
    // most ZRM_FIELD_MAX bytes), empty when the line is used up; the position moves on.
    bool ReadHeaderLine(int selector);
    std::string_view GetLine() const { return m_strLine; }
    std::string NextField(std::size_t& position);
    // Reads the rest of the current line of the selected stream whole into `line`,
    // without its line end, keeping at most `limit` bytes; false at the end of the
    // stream. `cut` tells whether bytes were dropped.
    bool ReadRestOfLine(int selector, std::string& line, std::size_t limit, bool& cut);
    // Splits the next line of the attribute stream (an empty one is passed over
    // once) into values of at most ZRM_VALUE_MAX bytes each, keeping the first
    // `maxValues`; `count` tells how many were kept. False when there is no line.
    bool ReadValueLine(std::size_t maxValues, std::size_t& count);
    // Value i of the last value line, as CP949 bytes.
    std::string_view GetValue(std::size_t index) const { return m_values[index]; }
    // Whether a value of the last value line was longer than ZRM_VALUE_MAX bytes, and
    // so not read whole.
    bool ValueLineWasCut() const { return m_bValueCut; }
    // Whether the last value line starts as a keyword or a block's mark does ('$' or '<'
    // before any value): no value line, but the file's next line of structure.
    bool ValueLineIsStructure() const { return m_nValueLineFirst == '$' || m_nValueLineFirst == '<'; }

    // Reports a problem of the file on the selected stream, at its current line, to
    // the command window.
    void Report(int selector, std::string_view problem);
    // The line of the selected stream being read; counted from the file, so only
    // for messages.
    std::int64_t CurrentLine(int selector);
    // A cheap mark of the place in a stream (bytes read), and the line of such a mark:
    // a reader marks every record and counts lines only for a message.
    std::int64_t ReadOffset(int selector);
    std::int64_t LineAt(int selector, std::int64_t offset);

private:
    // One vertex line of two or three coordinates on the graphic stream.
    bool WriteVertexLine(std::span<const double> values);

    // Token storage of one stream, so that a token put back on one stream survives
    // reading the other.
    struct CTokenStream : CZrmTextStream
    {
        std::string_view Token() const { return std::string_view(m_szToken, m_nTokenLength); }
        char m_szToken[ZRM_TOKEN_MAX + 1] = {};
        std::size_t m_nTokenLength = 0;
        bool m_bPutBack = false;
        bool m_bLastFound = false;
        // The last token was quoted: text, never a keyword or a mark.
        bool m_bQuoted = false;
    };

    CTokenStream* Stream(int selector);
    // The stream a block primitive works on: none when the graphic stream is closed.
    CTokenStream* BlockStream(int selector, int mode);
    bool ReadTokenFrom(CTokenStream& stream);
    // The unquoted token that starts with `first` when it lies whole in the buffer
    // and ends with a separator other than a comma; false (nothing read) otherwise.
    static bool ReadPlainTokenInBuffer(CTokenStream& stream, int first);
    // A token of an optional minus, digits and at most one point (1 to 15 digits)
    // that lies whole in the buffer from the current position and ends with a
    // separator other than a comma, with its value; false (nothing read) otherwise.
    static bool ReadPlainNumberInBuffer(CTokenStream& stream, double& value);
    void Report(CTokenStream& stream, std::string_view problem);
    bool ReadLineFrom(CTokenStream& stream, std::string& line, std::size_t limit, bool& cut);
    // The graphic stream when it is open for writing.
    CTokenStream* GraphicOut();
    // A name to print in quotes: refused when it holds a quote or a line end, with
    // a message; the written file is then not kept.
    bool CheckQuotable(std::string_view cp949, std::string_view what, int selector);
    // A style name printed bare, or in quotes when it would not read back bare.
    bool AppendStyleName(std::string& line, std::string_view utf8, std::string_view what);

    int m_nDecimals = 2;
    int m_nMode = ZRM_TEXT_READ;
    std::int16_t m_nCurrentKind = 0;
    CTokenStream m_graphic;
    CTokenStream m_attribute;
    CTokenStream* m_pTokenStream = nullptr;
    std::string m_strLine;
    // Reused from line to line: the values are the hot path of a large table.
    std::vector<std::string> m_values;
    bool m_bValueCut = false;
    int m_nValueLineFirst = -1;
    int m_nLineSelector = ZRM_TEXT_GRAPHIC;
    std::string m_strPassedOver;
    std::int64_t m_nPassedOverAt = 0;
    bool m_bRecordIdIsNumber = true;
};
