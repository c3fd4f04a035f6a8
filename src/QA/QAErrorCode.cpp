/*
 * Maps numeric Q/A error codes to a display layer, a marker radius, a colour and two sets of type
 * names, and finds or creates the layer an error is drawn on. One constant table holds it all, and
 * FindRow is the single place where a code becomes a row. The lookups differ in how they treat
 * gaps: QAFindErrorCode gives null, one name function gives "UNNAMED" and the other an empty
 * string. QAGetErrorLayer builds on QAFindErrorCode and adds a layer to the data set only when the
 * group has none of that name.
 */
#include "QA/QAErrorCode.h"

#include "QA/QARecords.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <iterator>
#include <memory>

namespace {

constexpr std::uint32_t Rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    // Red goes in the lowest byte, as in a Windows COLORREF: Rgb(255, 128, 0) is 255 + 128 * 256 =
    // 33023. Each part must lie in 0 to 255, or it spills into the next colour.
    return r | (g << 8) | (b << 16);
}

struct CodeRow
{
    // The layer name is also the key by which QAGetErrorLayer finds a layer of an earlier run, so
    // a changed spelling would no longer match that layer and a second one would be made. Colours
    // are no key: codes 1 and 47 are both plain red.
    QAErrorCodeInfo info;
    const char* pszQA20Name;
    const char* pszFacilityName;
};

// Codes 1 to 51 in order; a reserved code has no layer, a null name is reported as the
// engine's "no name".
constexpr CodeRow kCodes[] = {
    {"QAErr_OverShoot", 4.0, Rgb(255, 0, 0), "OVER SHOOT", "OVER SHOOT"},                          // 1
    {"QAErr_UnderShoot", 4.0, Rgb(0, 255, 0), "UNDER SHOOT", "UNDER SHOOT"},                       // 2
    {"QAErr_ClosedOpen", 4.0, Rgb(255, 235, 205), nullptr, "CLOSED OPEN"},                         // 3
    {"QAErr_ZValueAmbiguous", 2.0, Rgb(222, 184, 135), "Z-VALUE AMBIGUOUS", "Z-VALUE AMBIGUOUS"},  // 4
    {"QAErr_ConBreak", 4.0, Rgb(128, 255, 128), "CON BREAK", "CON BREAK"},                         // 5
    {"QAErr_LayerMiss", 4.0, Rgb(255, 128, 0), "LAYER MISS", "LAYER MISS"},                        // 6
    {"QAErr_RefLayerMiss", 4.0, Rgb(255, 0, 255), "REF LAYER MISS", "REF LAYER MISS"},             // 7
    {"QAErr_RefZMiss", 4.0, Rgb(247, 9, 169), nullptr, "REF Z-VALUE MISS"},                        // 8
    {"QAErr_EntityNone", 4.0, Rgb(117, 117, 255), nullptr, "ENTITY NONE"},                         // 9
    {"QAErr_EdgeMatchMiss", 4.0, Rgb(95, 158, 160), "EDGE MATCH MISS", "EDGE MATCH MISS"},         // 10
    {"QAErr_UselessEntity", 4.0, Rgb(252, 202, 69), "USELESS ENTITY", "USELES ENTITY"},            // 11
    {"QAErr_WaterOpen", 4.0, Rgb(255, 255, 128), nullptr, "WATER OPEN"},                           // 12
    {"QAErr_ConIntersected", 4.0, Rgb(128, 255, 255), "CON INTERSECTED", "CON INTERSECTED"},       // 13
    {"QAErr_ConOverDegree", 2.0, Rgb(216, 191, 216), "CON OVER DEGREE", "CON OVER DEGREE"},        // 14
    {"QAErr_EntityDuplicated", 4.0, Rgb(219, 112, 147), "ENTITY DUPLICATED", "ENTITY DUPLICATED"}, // 15
    {"QAErr_BSymbolOutSide", 4.0, Rgb(255, 215, 0), nullptr, "B-SYMBOL OUTSIDE"},                  // 16
    {"QAErr_DuplicatedPoint", 2.0, Rgb(144, 238, 144), "DUPLICATED POINT", "DUPLICATED POINT"},    // 17
    {"QAErr_UselessPoint", 2.0, Rgb(192, 192, 192), "USELESS POINT", "USELESS POINT"},             // 18
    {"QAErr_PipeConMiss", 2.0, Rgb(128, 255, 128), nullptr, "PIPE CONNECTION MISS"},               // 19
    {"QAErr_RoadOpened", 4.0, Rgb(222, 184, 135), nullptr, "ROAD OPENED"},                         // 20
    {"QAErr_AdminOpen", 4.0, Rgb(216, 191, 216), nullptr, "ADMIN OPEN"},                           // 21
    {"QAErr_B-AdminTextOutside", 4.0, Rgb(255, 215, 0), nullptr, "B-ADMIN TEXT OUTSIDE"},          // 22
    {"QAErr_NoneRoadProperty", 4.0, Rgb(255, 255, 128), nullptr, "NONE-ROADPROPERTY"},             // 23
    {"QAErr_RoadBreak", 4.0, Rgb(128, 255, 255), nullptr, "ROAD-BREAK"},                           // 24
    {nullptr, 0.0, 0, nullptr, nullptr},                                                           // 25
    {"QAErr_B-TextOutside", 4.0, Rgb(128, 255, 128), nullptr, "B-TEXT OUTSIDE"},                   // 26
    {"QAErr_LineConnMiss", 4.0, Rgb(255, 255, 128), nullptr, "LINE CONNECTION MISS"},              // 27
    {"QAErr_LineOverDegree", 4.0, Rgb(128, 255, 255), nullptr, "LINE OVER DEGREE"},                // 28
    {"QAErr_DistLableErr", 4.0, Rgb(128, 255, 128), nullptr, "DIST LABEL ERROR"},                  // 29
    {"QAErr_BuildRangeIntersacted", 4.0, Rgb(128, 255, 128), nullptr, "BUILD RANGE INTERSECTED"},  // 30
    {"QAErr_PolygonOpen", 4.0, Rgb(255, 235, 205), nullptr, "POLYGON OPEN"},                       // 31
    {"QAErr_SelfEntity", 4.0, Rgb(255, 215, 0), "SELF ENTITY", nullptr},                           // 32
    {"QAErr_SmallArea", 4.0, Rgb(255, 255, 128), "SMALL AREA", nullptr},                           // 33
    {"QAErr_SolidRoad", 4.0, Rgb(255, 235, 205), "SOLID ROAD", nullptr},                           // 34
    {"QAErr_OutBoundary", 4.0, Rgb(144, 238, 144), "OUTBOUNDARY", nullptr},                        // 35
    {"QAErr_NodeMiss", 4.0, Rgb(128, 255, 128), "NODE MISS", nullptr},                             // 36
    {"QAErr_AdminError", 4.0, Rgb(222, 184, 135), "ADMIN ERROR", nullptr},                         // 37
    {"QAErr_BridgeName", 4.0, Rgb(255, 215, 0), "BRIDGE NAME", nullptr},                           // 38
    {"QAErr_CrossRoad", 4.0, Rgb(192, 192, 192), "CROSS ROAD", nullptr},                           // 39
    {nullptr, 0.0, 0, nullptr, nullptr},                                                           // 40
    {"QAErr_UFIDNone", 4.0, Rgb(255, 235, 205), "UFID NONE", nullptr},                             // 41
    {"QAErr_AttributeFix", 4.0, Rgb(128, 255, 255), "ATTRIBUTE FIX", nullptr},                     // 42
    {"QAErr_Z-ValueInclude", 4.0, Rgb(255, 128, 0), "Z-VALUE INCLUDE", nullptr},                   // 43
    {"QAErr_RefAttributeMiss", 4.0, Rgb(216, 191, 216), "REF ATTRIBUTE MISS", nullptr},            // 44
    {"QAErr_OneAcre", 4.0, Rgb(128, 255, 128), "ONE ACRE", nullptr},                               // 45
    {"QAErr_IsHolyPolygon", 10.0, Rgb(128, 255, 128), "HOLE POLYGON", nullptr},                    // 46
    {"QAErr_RiverFlowMiss", 4.0, Rgb(255, 0, 0), "RIVER FLOW MISS", nullptr},                      // 47
    {"QAErr_RefRiverFlowMiss", 4.0, Rgb(255, 0, 0), "REF RIVER FLOW MISS", nullptr},               // 48
    {"QAErr_RiverConnectPointMiss", 4.0, Rgb(255, 0, 0), "RIVER CONNECT POINT MISS", nullptr},     // 49
    {"QAErr_NoneBoudaryCode", 4.0, Rgb(0, 0, 255), "NONE BOUNDARY CODE", nullptr},                 // 50
    {"QAErr_ComplexConditionMiss", 4.0, Rgb(0, 0, 255), "COMPLEX CONDITION MISS", nullptr},        // 51
};
// Taken from the table's size, so a row added at the end extends the valid range by itself. A row
// put in or removed elsewhere would shift every later code.
constexpr short kLastCode = static_cast<short>(std::size(kCodes));

const CodeRow* FindRow(short nCode)
{
    // Codes count from 1 and rows from 0: code 1 reads row 0 and code 51 reads row 50, while 0,
    // negative codes and 52 give null. Reserved codes 25 and 40 do return a row, one with null
    // names, so callers must test the name they need.
    if (nCode < 1 || nCode > kLastCode)
        return nullptr;
    return &kCodes[nCode - 1];
}

} // namespace

const QAErrorCodeInfo* QAFindErrorCode(short nCode)
{
    const CodeRow* row = FindRow(nCode);
    // The layer name tells a real code from a reserved one, so 25 gives null just as 52 does. The
    // pointer leads into the constant table; it stays valid for the whole run and must not be
    // freed.
    return row && row->info.pszLayerName ? &row->info : nullptr;
}

std::string QAGetErrorTypeName(short nCode)
{
    const CodeRow* row = FindRow(nCode);
    // Many codes have a name in only one of the two sets: code 3 gives "UNNAMED" here but "CLOSED
    // OPEN" from QAGetFacilityErrorTypeName.
    return row && row->pszQA20Name ? row->pszQA20Name : "UNNAMED";
}

std::string QAGetFacilityErrorTypeName(short nCode)
{
    const CodeRow* row = FindRow(nCode);
    // Code 32 is the opposite case, "SELF ENTITY" in the other set and an empty string here. The
    // null test must stay, since building a std::string from a null pointer is undefined.
    return row && row->pszFacilityName ? row->pszFacilityName : std::string();
}

CMXSystemLayer* QAGetErrorLayer(CMXVectorEngine* dataSet, CMXUserLayer* group, const CQAErrorRecord* record,
                                double* pRadius)
{
    if (!dataSet || !group || !record)
        return nullptr;
    // An unknown or reserved code ends here, before *pRadius is written, so the caller's value
    // stays as it was.
    const QAErrorCodeInfo* info = QAFindErrorCode(record->m_nCode);
    if (!info)
        return nullptr;
    // Written before the layer is looked up, so the caller gets the radius for an existing layer
    // as well as for a new one. It is also set when adding the layer fails and null is returned.
    // The radius is optional and may be passed as null.
    if (pRadius)
        *pRadius = info->dRadius;
    // A layer of an earlier run is taken as it is: the operator may have recoloured it.
    if (CMXSystemLayer* existing = group->FindSystemLayerByName(info->pszLayerName))
        return existing;
    // Held by a unique_ptr until the data set has accepted it, so the early return on failure
    // deletes it.
    auto layer = std::make_unique<CMXSystemLayer>();
    layer->SetByLayer(false);
    layer->SetFillPolygon(false);
    layer->m_crLineColor = info->crColor;
    layer->SetName(info->pszLayerName);
    // Ties the layer to the group's id. This, the name and the colour are all set before the layer
    // is handed to the data set.
    layer->m_nUserLayerId = group->m_nLayerId;
    if (dataSet->AddSystemLayer(layer.get()) != MX_RESULT_SUCCESS)
        return nullptr;
    // After a successful add the layer is no longer owned here, so the caller gets a plain pointer
    // that it must not delete.
    return layer.release();
}
