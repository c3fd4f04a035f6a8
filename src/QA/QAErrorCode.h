#pragma once
// The error codes of the Q/A checks. Codes 1 to 51 name kinds of error (25 and 40 are
// reserved and have no error layer); QA_NOTE_CODE (99, QARecords.h) marks a note line;
// the geometry validity check files its findings under QA_ERROR_NOT_VALID, which has no
// entry here. Each code has its error layer under the user layer "QA_Error", the radius
// of its error circle, the layer's colour and the names the two engines' error files
// report it under.
//
// The layer names and report names are data that stored maps and error files hold,
// misspellings included ("QAErr_DistLableErr", "USELES ENTITY"): keep them as they are.
#include <cstdint>
#include <string>

class CMXSystemLayer;
class CMXUserLayer;
class CMXVectorEngine;
class CQAErrorRecord;

enum QAErrorCode : short
{
    QA_ERR_OVER_SHOOT = 1,
    QA_ERR_UNDER_SHOOT = 2,
    QA_ERR_CLOSED_OPEN = 3,
    QA_ERR_Z_VALUE_AMBIGUOUS = 4,
    QA_ERR_CON_BREAK = 5,
    QA_ERR_LAYER_MISS = 6,
    QA_ERR_REF_LAYER_MISS = 7,
    QA_ERR_REF_Z_MISS = 8,
    QA_ERR_ENTITY_NONE = 9,
    QA_ERR_EDGE_MATCH_MISS = 10,
    QA_ERR_USELESS_ENTITY = 11,
    QA_ERR_WATER_OPEN = 12,
    QA_ERR_CON_INTERSECTED = 13,
    QA_ERR_CON_OVER_DEGREE = 14,
    QA_ERR_ENTITY_DUPLICATED = 15,
    QA_ERR_B_SYMBOL_OUTSIDE = 16,
    QA_ERR_DUPLICATED_POINT = 17,
    QA_ERR_USELESS_POINT = 18,
    QA_ERR_PIPE_CON_MISS = 19,
    QA_ERR_ROAD_OPENED = 20,
    QA_ERR_ADMIN_OPEN = 21,
    QA_ERR_B_ADMIN_TEXT_OUTSIDE = 22,
    QA_ERR_NONE_ROAD_PROPERTY = 23,
    QA_ERR_ROAD_BREAK = 24,
    QA_ERR_B_TEXT_OUTSIDE = 26,
    QA_ERR_LINE_CONN_MISS = 27,
    QA_ERR_LINE_OVER_DEGREE = 28,
    QA_ERR_DIST_LABEL = 29,
    QA_ERR_BUILD_RANGE_INTERSECTED = 30,
    QA_ERR_POLYGON_OPEN = 31,
    QA_ERR_SELF_ENTITY = 32,
    QA_ERR_SMALL_AREA = 33,
    QA_ERR_SOLID_ROAD = 34,
    QA_ERR_OUT_BOUNDARY = 35,
    QA_ERR_NODE_MISS = 36,
    QA_ERR_ADMIN_ERROR = 37,
    QA_ERR_BRIDGE_NAME = 38,
    QA_ERR_CROSS_ROAD = 39,
    QA_ERR_UFID_NONE = 41,
    QA_ERR_ATTRIBUTE_FIX = 42,
    QA_ERR_Z_VALUE_INCLUDE = 43,
    QA_ERR_REF_ATTRIBUTE_MISS = 44,
    QA_ERR_ONE_ACRE = 45,
    QA_ERR_HOLE_POLYGON = 46,
    QA_ERR_RIVER_FLOW_MISS = 47,
    QA_ERR_REF_RIVER_FLOW_MISS = 48,
    QA_ERR_RIVER_CONNECT_POINT_MISS = 49,
    QA_ERR_NONE_BOUNDARY_CODE = 50,
    QA_ERR_COMPLEX_CONDITION_MISS = 51,
    QA_ERR_NOT_VALID = 81,
};

// The user layer that holds the error layers of a checked data set.
inline constexpr char QA_ERROR_GROUP_NAME[] = "QA_Error";

// What one error code brings with it.
struct QAErrorCodeInfo
{
    // Name of the error layer (a system layer under "QA_Error").
    const char* pszLayerName;
    // Radius of the error circle, map units.
    double dRadius;
    // Line colour of the error layer (COLORREF: red in the low byte).
    std::uint32_t crColor;
};

// The entry of a code of 1 to 51 that has an error layer; null for every other code.
const QAErrorCodeInfo* QAFindErrorCode(short nCode);

// The name the Q/A 2.0 engine's error file reports the code under; "UNNAMED" for a code
// without one (the note code included).
std::string QAGetErrorTypeName(short nCode);
// The name the facilities engine's error file reports the code under: codes 1 to 31 but
// 25; an empty text for every other code.
std::string QAGetFacilityErrorTypeName(short nCode);

// The system layer under `group` (the data set's "QA_Error") that holds the error circles
// of the record's code, made (by-layer and fill flags cleared, the code's colour) and
// added to the data set when it is missing; an existing layer of that name, in any case
// of its letters, is taken as it is. The radius of the code's circles goes to
// *pRadius. Null, with *pRadius untouched, for a code without an error layer.
CMXSystemLayer* QAGetErrorLayer(CMXVectorEngine* dataSet, CMXUserLayer* group, const CQAErrorRecord* record,
                                double* pRadius);
