#pragma once
// The sheet surround of a printed map sheet. A sheet frame file is a seed file (.kvs)
// holding the drawing of the surround, made once for a whole series; loading it adds it
// to the document as an extra data set, moves it onto the sheet boundary of the map and
// writes the sheet's own texts into it: title, sheet number, dates, an index of the
// eight neighbouring sheets and the geographic coordinates of the four corners.
//
// The texts come from the sheet data file, a text table of all sheets of the series,
// one sheet per line with 16 fields separated by blanks or tabs (CP949, or UTF-8 when
// the file starts with a byte order mark):
//   1 sheet number (matched with the map's file title), 2 sheet name, 3 sheet code,
//   4-11 longitude and latitude of the upper-left, upper-right, lower-left and
//   lower-right corners as "d-mm-ss", 12 sheet number as printed, 13 year of edition,
//   14 of aerial photography, 15 of field survey, 16 of revision ("-" for none).
// Neighbouring sheets are found by their upper-left corner, 1'30" apart both ways.
#include "Vector/Data/MXVertex.h"

#include <array>
#include <string>

class CMXLine;
class CMXMapFileSet;
class CMXVectorEngine;

// The nine places of the neighbour index, the own sheet in the middle.
enum MXSheetPlace : int
{
    MX_SHEET_NW,
    MX_SHEET_N,
    MX_SHEET_NE,
    MX_SHEET_W,
    MX_SHEET_OWN,
    MX_SHEET_E,
    MX_SHEET_SW,
    MX_SHEET_S,
    MX_SHEET_SE,
    MX_SHEET_PLACES
};

struct MXSheetName
{
    std::string strName;
    std::string strCode;
};

// The upper-left corner ("d-mm-ss" longitude and latitude) a neighbour's row carries.
struct MXNeighbourKey
{
    std::string strLongitude;
    std::string strLatitude;
    bool operator==(const MXNeighbourKey&) const = default;
};

// What the sheet data file says of the printed sheet. Fields hold what the file holds,
// whatever its length. Reading never clears it: what a read does not find keeps the
// value it had.
struct MXSheetData
{
    // The map's file title, the key of the sheet's row.
    std::string strSheetNumber;
    std::array<MXSheetName, MX_SHEET_PLACES> names;
    std::string strEditionYear;
    std::string strAerialYear;
    std::string strSurveyYear;
    std::string strRevisionYear;
    std::string strSheetNumberText;
    // Columns 4 to 11.
    std::array<std::string, 8> corners;
    // NW, N, NE, W, E, SW, S, SE.
    std::array<MXNeighbourKey, 8> neighbourKeys;
};

// The fixed sheet data file beside the map: "도엽번호.txt" in the map's folder.
std::string MXSheetDataFilePath(const std::string& mapPath);
// Reads the sheet's row (its key is data.strSheetNumber) and then the rows of its
// neighbours. A line with fewer than 16 fields ends the reading; blank lines are passed
// over, fields after the 16th ignored. False when the file cannot be opened (the data
// is then as it was).
bool MXReadSheetData(const std::string& path, MXSheetData& data);
// The upper-left corner keys of the eight neighbours of a sheet whose upper-left corner
// is (longitude, latitude): 1'30" west or east, north or south; seconds other than 30
// count as 0. All empty when either text is not "d-m-s".
std::array<MXNeighbourKey, 8> MXCalcNeighbourKeys(const std::string& strLongitude, const std::string& strLatitude);
// "d-mm-ss" as degrees, the degree sign, minutes, an apostrophe, seconds and a double
// quote; empty unless the text has exactly three parts.
std::string MXFormatDms(const std::string& field);
// A two-syllable name with two blanks between the syllables; a longer one as syllable,
// blank, syllable, blank, the rest.
std::string MXSpaceSheetName(const std::string& name);
// The first four vertices as upper-left, lower-left, upper-right, lower-right.
std::array<CMXVertex, 4> MXSortSheetCorners(const CMXVertex* pVertices);
// The sheet boundary: in layer "7334", else "H001", the first closed line of five
// vertices; null when there is none.
const CMXLine* MXFindSheetBoundary(const CMXVectorEngine& dataSet);
// Adds the sheet's texts to the frame data set, placed around the active data set's
// extent and sheet boundary.
void MXAddSheetLabels(CMXVectorEngine& frame, const CMXVectorEngine& active, const MXSheetData& data);

enum class MXFrameLoadResult
{
    Loaded,
    // A data set of the document already has this path: nothing is added.
    AlreadyLoaded,
    // The file cannot be opened or is not a whole seed file.
    NotReadable,
    // The active data set has no sheet boundary to place the frame on.
    NoSheetBoundary,
};
// Reads the frame file, places it on the active data set's sheet boundary (centred, 366
// map units lower), adds the sheet's texts and adds it to the file set, unmodified.
// Anything but Loaded leaves the file set as it was.
MXFrameLoadResult MXLoadFrameFile(CMXMapFileSet& fileSet, const CMXVectorEngine& active, const std::string& path,
                                  const MXSheetData& data);

// The frame file chosen last in this run of the program; empty when none.
std::string& MXCurrentFrameFilePath();
