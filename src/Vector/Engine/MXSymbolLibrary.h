#pragma once
// What the symbol, text style and user line style dialogs do to a data set, without any
// window: building a symbol from picked entities, finding the entities that show a symbol
// or use a text style, and reading a stroke pattern.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

class CMXCursorList;
class CMXLineStyleDash;
class CMXMBR;
class CMXSymbol;
class CMXVectorEngine;

// A new symbol made of copies of the entities of types 2 to 9 (points and any other type
// are left out), in list order, each moved by (-x, -y, 0) so that the point (x, y) becomes
// the symbol's origin. Name and description both take the name; the origin is (0, 0, 0).
std::unique_ptr<CMXSymbol> MXBuildSymbol(const CMXCursorList& entities, double x, double y, const std::string& name);

// Appends the placed symbols showing the symbol number, or the texts of the style number,
// found in every layer of every layer group of the data set.
void MXCollectSymbolUsers(const CMXVectorEngine& dataSet, std::int16_t nSymbolId, CMXCursorList& out);
void MXCollectTextStyleUsers(const CMXVectorEngine& dataSet, std::int16_t nStyleId, CMXCursorList& out);

// The pattern fields of a stroke element, left to right.
constexpr int MX_STROKE_PATTERN_FIELDS = 10;
using MXStrokePattern = std::array<int, MX_STROKE_PATTERN_FIELDS>;

// Replaces the stroke's dashes by the values before the first 0 (all ten when none is 0),
// as doubles in order; the total length becomes the sum of their absolute values.
void MXSetStrokePattern(CMXLineStyleDash& dash, const MXStrokePattern& values);
// A pattern field's text as a whole number: an optional sign and the digits that follow;
// empty or unreadable text reads as 0.
int MXReadPatternField(const std::string& text);

// The world window a symbol preview of cx by cy pixels shows for a box of symbol entities:
// the box padded by 10 pixels' worth on every side and then grown around its centre to the
// control's shape. A side of zero length is first widened by one unit either way, so that
// no ratio divides by zero; a control without area keeps the box as it is.
CMXMBR MXSymbolPreviewWindow(const CMXMBR& box, int cx, int cy);
