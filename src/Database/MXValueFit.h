#pragma once
// Whether a value the operator gave fits the field it is written to, and why not. A
// store never keeps a value other than the one given: a value that does not fit is
// widened into its field where the store can do that without loss, or refused before
// any field of the row is written.
#include <string>
#include <string_view>

struct MXValueMisfit
{
    enum class Kind
    {
        None,
        // Longer than the field: width and length in the field's bytes.
        TooLong,
        // More fraction digits than the field keeps: width the field's decimals, length
        // the value's.
        TooManyDecimals,
        // Not a number (or not a date) for a field of that kind.
        NotNumber,
        NotDate,
    };
    Kind kind = Kind::None;
    std::string field;
    int width = 0;
    int length = 0;
    std::string value;

    explicit operator bool() const { return kind != Kind::None; }
};

// The operator's message about a misfit in the table (the user layer) of that name.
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
