/*
 * Maps error codes to the layer, mark radius and names they are reported under. The layer tests
 * ask QAGetErrorLayer for a record's layer inside one error group, where it is found or made on
 * demand. The name test compares the two engines' name lookups code by code.
 */
#include "../Vector/PickTestSupport.h"

#include "QA/QAErrorCode.h"
#include "QA/QARecords.h"

#include <gtest/gtest.h>

namespace {

class QAErrorLayerTest : public ::testing::Test
{
protected:
    QAErrorLayerTest() : m_pGroup(AddGroup(m_dataSet, QA_ERROR_GROUP_NAME)) {}

    CMXSystemLayer* LayerOf(short nCode, double& dRadius)
    {
        CQAErrorRecord record;
        record.m_nCode = nCode;
        return QAGetErrorLayer(&m_dataSet, m_pGroup, &record, &dRadius);
    }

    // Must stay declared before m_pGroup, whose initializer adds the group to this data set;
    // members are built in declaration order.
    CMXVectorEngine m_dataSet;
    CMXUserLayer* m_pGroup;
};

// The radius starts at -7.0, which no listed layer uses, so any write to it would show. The group
// must also stay empty: a code without a layer makes none.
TEST_F(QAErrorLayerTest, CodesWithoutALayerGiveNoneAndLeaveTheRadius)
{
    for (const short nCode :
         {short(0), short(-1), short(25), short(40), short(52), QA_NOTE_CODE, short(QA_ERR_NOT_VALID)}) {
        double dRadius = -7.0;
        EXPECT_EQ(LayerOf(nCode, dRadius), nullptr) << nCode;
        EXPECT_EQ(dRadius, -7.0) << nCode;
    }
    EXPECT_EQ(m_pGroup->m_mxSystemLayerList.GetCount(), 0);
}

// Names are compared letter for letter, so a layer such as QAErr_DistLableErr has to keep its
// spelling.
TEST_F(QAErrorLayerTest, MakesEachLayerOnceWithItsColourAndRadius)
{
    struct Case
    {
        short nCode;
        const char* name;
        double dRadius;
        std::uint32_t crColor;
    };
    const Case cases[] = {
        {QA_ERR_OVER_SHOOT, "QAErr_OverShoot", 4.0, 0x0000FF},
        {QA_ERR_Z_VALUE_AMBIGUOUS, "QAErr_ZValueAmbiguous", 2.0, 0x87B8DE},
        {QA_ERR_DIST_LABEL, "QAErr_DistLableErr", 4.0, 0x80FF80},
        {QA_ERR_HOLE_POLYGON, "QAErr_IsHolyPolygon", 10.0, 0x80FF80},
        {QA_ERR_COMPLEX_CONDITION_MISS, "QAErr_ComplexConditionMiss", 4.0, 0xFF0000},
    };
    for (const Case& c : cases) {
        double dRadius = 0.0;
        CMXSystemLayer* layer = LayerOf(c.nCode, dRadius);
        ASSERT_NE(layer, nullptr) << c.nCode;
        EXPECT_EQ(layer->m_pszName, c.name);
        EXPECT_EQ(dRadius, c.dRadius) << c.nCode;
        EXPECT_EQ(layer->m_crLineColor, c.crColor) << c.nCode;
        EXPECT_FALSE(layer->IsByLayer());
        EXPECT_FALSE(layer->IsFillPolygon());
        EXPECT_EQ(layer->m_pUserLayer, m_pGroup);
        EXPECT_EQ(m_dataSet.FindSystemLayerById(layer->m_nLayerId), layer);
        // Asking again must return the same layer, so the group ends with exactly one layer for
        // each case.
        EXPECT_EQ(LayerOf(c.nCode, dRadius), layer) << "made a second time";
    }
    EXPECT_EQ(m_pGroup->m_mxSystemLayerList.GetCount(), static_cast<int>(std::size(cases)));
}

// The lookup ignores case, and a layer that is found keeps its own colour, 0x123456 here. The
// radius is still 4.0, because it comes from the code and not from the layer.
TEST_F(QAErrorLayerTest, ReusesALayerOfEarlierRunsWhateverItsCaseAndColour)
{
    CMXSystemLayer* earlier = AddLayer(m_dataSet, *m_pGroup, "qaerr_OVERSHOOT");
    earlier->m_crLineColor = 0x123456;
    double dRadius = 0.0;
    EXPECT_EQ(LayerOf(QA_ERR_OVER_SHOOT, dRadius), earlier);
    EXPECT_EQ(earlier->m_crLineColor, 0x123456u);
    EXPECT_EQ(dRadius, 4.0);
}

// The two lookups are not interchangeable. Code 3 is UNNAMED in one and CLOSED OPEN in the other,
// code 11 is spelt differently, and a code without a name gives UNNAMED in the first but empty
// text in the second.
TEST(QAErrorTypeName, EachEngineReportsCodesUnderItsOwnNames)
{
    struct Case
    {
        short nCode;
        const char* qa20;
        const char* facility;
    };
    const Case cases[] = {
        {1, "OVER SHOOT", "OVER SHOOT"},
        {3, "UNNAMED", "CLOSED OPEN"},
        {11, "USELESS ENTITY", "USELES ENTITY"},
        {25, "UNNAMED", ""},
        {31, "UNNAMED", "POLYGON OPEN"},
        {32, "SELF ENTITY", ""},
        {49, "RIVER CONNECT POINT MISS", ""},
        {51, "COMPLEX CONDITION MISS", ""},
        {52, "UNNAMED", ""},
        {0, "UNNAMED", ""},
        {-1, "UNNAMED", ""},
        {QA_NOTE_CODE, "UNNAMED", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QAGetErrorTypeName(c.nCode), c.qa20) << c.nCode;
        EXPECT_EQ(QAGetFacilityErrorTypeName(c.nCode), c.facility) << c.nCode;
    }
}

} // namespace
