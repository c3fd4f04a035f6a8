#pragma once
// Whether a value the operator gave fits the field it is written to, and why not. A
// store never keeps a value other than the one given: a value that does not fit is
// widened into its field where the store can do that without loss, or refused before
// any field of the row is written.
#include <functional>
#include <string>
#include <string_view>

struct MXValueMisfit
{
    enum class Kind
    {
        None,
        // Longer than the field: width and length in bytes of the store's encoding.
        TooLong,
        // More fraction digits than the field keeps: width the field's decimals, length
        // the value's.
        TooManyDecimals,
        // Not a number (or not a date) for a field of that kind.
        NotNumber,
        NotDate,
        // A character the store's encoding cannot hold: `character` names it.
        Unencodable,
    };
    Kind kind = Kind::None;
    std::string field;
    // Bytes the field holds (the decimals it keeps for TooManyDecimals).
    int width = 0;
    // Bytes the value takes in the store's encoding, as the store would write it (the
    // value's fraction digits for TooManyDecimals).
    int length = 0;
    std::string value;
    // The store's text encoding, in which width and length count bytes: CP949 for the
    // map's own files (.zra, .zrn, .dbf without another declaration).
    std::string encoding = "CP949";
    // Characters of the value as the store would write it, and how many of its leading
    // characters fit the field's bytes (MXMeasureMisfit fills both).
    int characters = 0;
    int fitting = 0;
    // Unencodable: the first character of the value the encoding cannot hold (UTF-8).
    std::string character;

    explicit operator bool() const { return kind != Kind::None; }
};

// Makes the misfit a new one, without building one when it is that already: a run
// clears it for every row it writes.
inline void MXResetMisfit(MXValueMisfit& misfit)
{
    if (misfit.kind != MXValueMisfit::Kind::None || !misfit.field.empty() || !misfit.value.empty() ||
        !misfit.character.empty() || misfit.width != 0 || misfit.length != 0 || misfit.characters != 0 ||
        misfit.fitting != 0 || misfit.encoding != "CP949")
        misfit = MXValueMisfit();
}

// Converts UTF-8 text to the bytes of a store's encoding.
using MXEncodeText = std::function<std::string(std::string_view)>;

// Fills the misfit's length, characters and fitting for the text as the store would write
// it (UTF-8), measured in the named encoding through `encode` (CP949 when none is given).
// The width must be set first. Every store measures a refused value through this, so
// every refusal counts alike.
void MXMeasureMisfit(MXValueMisfit& misfit, std::string_view stored, const std::string& encoding = "CP949",
                     const MXEncodeText& encode = MXEncodeText());

// Gives the first character of a text that a store's encoding cannot hold; empty when
// it holds every one.
using MXFindUnwritable = std::function<std::string(std::string_view)>;

// Whether the store's encoding (named; `unwritable` finds its characters, CP949's when
// none is given) holds every character of the value. When it does not, the misfit (its
// field set first) becomes Unencodable with that character, measured: false. A store
// never writes a character of a value as another.
bool MXCheckEncodable(MXValueMisfit& misfit, std::string_view value, const std::string& encoding = "CP949",
                      const MXFindUnwritable& unwritable = MXFindUnwritable());

// The message about a field name that the store's encoding cannot write: the layer, the
// name and the character. Empty when the encoding holds the whole name.
std::string MXUnwritableNameMessage(const std::string& table, const std::string& field,
                                    const std::string& encoding = "CP949",
                                    const MXFindUnwritable& unwritable = MXFindUnwritable());

// The operator's message about a misfit in the table (the user layer) of that name: the
// layer, the field and its width in bytes, the value, its length in bytes of the store's
// encoding (named) and in characters, and how many of its characters fit. Every command
// that refuses a value names it with this message.
std::string MXMisfitMessage(const std::string& table, const MXValueMisfit& misfit);

// A decimal number as written: digits without leading zeros in the integer part and
// without trailing zeros in the fraction.
struct MXPlainNumber
{
    bool bNegative = false;
    std::string integer;
    std::string fraction;
};

// Reads "-12.50", " 7 ", ".5", "3." (blanks around it allowed, no exponent); false for
// any other text.
bool MXParsePlainNumber(std::string_view text, MXPlainNumber& number);

// The number with exactly `decimals` fraction digits (which must hold its fraction):
// "-12.50", "0", "7.000". A zero is never negative.
std::string MXFormatPlainNumber(const MXPlainNumber& number, int decimals);
