#pragma once
// The one rule every reader of outside files applies to a coordinate: it must be wholly a
// number (no letters inside, nothing cut off), finite, and within MX_COORDINATE_LIMIT. A
// record holding a coordinate that breaks the rule is refused whole and reported with
// its place; the rest of the file reads on.
#include <cmath>
#include <string>
#include <string_view>

// Coordinates beyond this magnitude are damage, not map data: they hide the whole map in
// the extent and overflow the view's arithmetic.
constexpr double MX_COORDINATE_LIMIT = 1e12;

// What is wrong with a coordinate.
enum class MXCoordinateFault
{
    None,
    Empty,      // no text where a number belongs
    NotANumber, // text that is not wholly a number ("46x7521.2", "12e", "-")
    NotFinite,  // "nan", "inf"
    OutOfRange, // beyond MX_COORDINATE_LIMIT ("1e300")
};

// A coordinate a reader may keep: finite and within MX_COORDINATE_LIMIT. Inline: the
// readers ask it for every coordinate.
inline bool MXIsUsableCoordinate(double value)
{
    return std::isfinite(value) && std::fabs(value) <= MX_COORDINATE_LIMIT;
}

// The fault of a value already read as a double (None, NotFinite or OutOfRange).
inline MXCoordinateFault MXCheckCoordinate(double value)
{
    if (MXIsUsableCoordinate(value))
        return MXCoordinateFault::None;
    return std::isfinite(value) ? MXCoordinateFault::OutOfRange : MXCoordinateFault::NotFinite;
}

// Reads the whole text (blanks around it are passed over) as one coordinate: an optional
// sign, digits with at most one decimal point, an optional exponent. The value is set
// whatever the fault, to 0 when the text is no number at all. The C locale is used
// whatever the program's locale.
MXCoordinateFault MXParseCoordinate(std::string_view text, double& value);

// The operator's words for the fault of the coordinate as the file wrote it (the text is
// cut to a readable length), e.g. "좌표 \"46x7521.2\"은(는) 숫자가 아닙니다".
std::string MXDescribeCoordinateFault(MXCoordinateFault fault, std::string_view text);
// The same for a value read as a double.
std::string MXDescribeCoordinateFault(MXCoordinateFault fault, double value);
