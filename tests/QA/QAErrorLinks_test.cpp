// What the result navigator reads back from a check run: the circle and entity ids of the
// error file's lines, whatever its title and however long an error name, and one circle
// around each entity at fault however often it is read.
#include "../Vector/PickTestSupport.h"

#include "QA/QAErrorCode.h"
#include "QA/QAErrorFile.h"
#include "QA/QAErrorLinks.h"
#include "QA/QARecords.h"
#include "Vector/Data/MXCircle.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<std::pair<int, int>> Pairs(const std::string& bytes)
{
    std::vector<std::pair<int, int>> pairs;
    for (const QAErrorIdPair& pair : QAReadErrorIdPairs(bytes))
        pairs.emplace_back(pair.nCircleId, pair.nEntityId);
    return pairs;
}

// An error file as the engines write it, with the title given (empty: none).
std::string WrittenFile(const std::string& title, const std::string& longName)
{
    CQAErrorList errors;
    const auto add = [&errors](short nCode, int nCircle, int nEntity, const char* pszLayer) {
        auto record = std::make_unique<CQAErrorRecord>();
        record->m_nCode = nCode;
        record->m_nCircleId = nCircle;
        record->m_nEntityId = nEntity;
        if (pszLayer)
            record->m_strText = pszLayer;
        errors.Add(std::move(record));
    };
    add(1, 12, 3, "A001");
    auto note = std::make_unique<CQAErrorRecord>();
    note->m_nCode = QA_NOTE_CODE;
    note->m_strText = "도엽 0001 (참고) 1 2";
    errors.Add(std::move(note));
    add(2, 13, -1, nullptr);
    add(3, 14, 77, "B (2)");
    static std::string name;
    name = longName;
    return QAErrorFileText(
        title, errors, [](short nCode) -> std::string { return nCode == 3 && !name.empty() ? name : "OVER SHOOT"; });
}

TEST(QAErrorLinks, ReadsTheIdsOfTheErrorLinesOfEveryLayout)
{
    const std::vector<std::pair<int, int>> expected{{12, 3}, {14, 77}};
    struct Case
    {
        const char* what;
        std::string bytes;
    };
    const std::vector<Case> cases{
        {"with a title", WrittenFile("1/5,000 Q/A 결과\r\n\r\n", "")},
        {"without a title", WrittenFile("", "")},
        {"a 24-character error name", WrittenFile("", "ABCDEFGHIJKLMNOPQRSTUVWX")},
        {"a 40-character error name", WrittenFile("title\r\n\r\n", std::string(40, 'N'))},
        {"line feeds only", "head\n\n   Error Type\n----------\nX 12 3(A)\nY 14 77(B)\n----------\nZ 9 9(C)\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Pairs(c.bytes), expected) << c.what << "\n" << c.bytes;

    // Nothing before the first hyphen line, and nothing after the second, is an error line.
    EXPECT_TRUE(Pairs("OVER SHOOT 1 2(A)\r\n").empty());
    EXPECT_EQ(Pairs("-----------\r\nA 1 2(L)\r\n-----------\r\nTOTAL 5 6(L)\r\n"),
              (std::vector<std::pair<int, int>>{{1, 2}}));
    // A name that ends in digits still leaves the two ids before the bracket.
    EXPECT_EQ(Pairs("----------\r\nROAD 2 LINE 3      41       42(A)\r\n"),
              (std::vector<std::pair<int, int>>{{41, 42}}));
}

TEST(QAErrorLinks, CirclesEachEntityAtFaultOnceOnOneLayerHoweverOftenLinked)
{
    CMXVectorEngine dataSet;
    CMXSystemLayer* layer = AddLayer(dataSet, *AddGroup(dataSet, "road"), "A001");
    CMXEntity* first = AddLineThrough(dataSet, {{100, 200, 5}, {110, 220, 5}}, layer->m_nLayerId);
    CMXEntity* second = AddLineThrough(dataSet, {{0, 0, 0}, {10, 0, 0}}, layer->m_nLayerId);
    // A mark that stands for both ids, and an id that no entity has.
    const std::vector<QAErrorIdPair> pairs{
        {900, first->m_nId}, {901, second->m_nId}, {902, first->m_nId}, {903, 123456}};

    CMXSystemLayer* links = nullptr;
    for (int nRefresh = 0; nRefresh < 3; ++nRefresh)
        links = QALinkErrorCircles(dataSet, pairs);
    ASSERT_NE(links, nullptr);

    int nGroups = 0;
    for (const CMXUserLayer* group : dataSet.m_mxUserLayerList)
        nGroups += group->m_pszName == QA_ERROR_GROUP_NAME;
    EXPECT_EQ(nGroups, 1);
    EXPECT_EQ(links->m_pUserLayer->m_pszName, QA_ERROR_GROUP_NAME);
    EXPECT_EQ(links->m_pUserLayer->m_mxSystemLayerList.GetCount(), 1);
    ASSERT_EQ(links->m_mxEntityList.GetCount(), 2);
    const auto* circle = static_cast<const CMXCircle*>(links->m_mxEntityList.GetAt(0));
    ASSERT_EQ(circle->GetType(), MX_ENTITY_CIRCLE);
    EXPECT_DOUBLE_EQ(circle->m_vtCentre.x, 105.0);
    EXPECT_DOUBLE_EQ(circle->m_vtCentre.y, 210.0);
    EXPECT_DOUBLE_EQ(circle->m_vtCentre.z, 0.0);
    EXPECT_DOUBLE_EQ(circle->m_dRadius, QA_LINK_CIRCLE_RADIUS);
    EXPECT_EQ(circle->m_crLineColor, 255u);
    EXPECT_TRUE(circle->IsByLayer());
}

// An error file from before neighbour errors stopped carrying the neighbour's entity id
// names an unrelated entity of the checked map: the mark lies apart from that entity, and
// the navigator neither names nor circles it. A mark on its entity, or a mark that is
// gone, keeps its pair.
TEST(QAErrorLinks, PairsWhoseEntityLiesApartFromTheMarkAreDropped)
{
    CMXVectorEngine dataSet;
    CMXSystemLayer* roads = AddLayer(dataSet, *AddGroup(dataSet, "road"), "A001");
    CMXSystemLayer* marks = AddLayer(dataSet, *AddGroup(dataSet, QA_ERROR_GROUP_NAME), "QAErr_EntityNone");
    CMXEntity* road = AddLineThrough(dataSet, {{0, 0, 0}, {100, 0, 0}}, roads->m_nLayerId);
    CMXEntity* onRoad = AddLineThrough(dataSet, {{98, -2, 0}, {102, 2, 0}}, marks->m_nLayerId);
    CMXEntity* apart = AddLineThrough(dataSet, {{498, 498, 0}, {502, 502, 0}}, marks->m_nLayerId);
    std::vector<QAErrorIdPair> pairs{{onRoad->m_nId, road->m_nId}, {apart->m_nId, road->m_nId}, {987654, road->m_nId}};

    const CQAEntityIdIndex index(dataSet);
    EXPECT_EQ(index.Find(road->m_nId), road);
    EXPECT_EQ(index.Find(987654), nullptr);
    QADropPairsAwayFromTheirMarks(index, pairs);
    std::vector<std::pair<int, int>> kept;
    for (const QAErrorIdPair& pair : pairs)
        kept.emplace_back(pair.nCircleId, pair.nEntityId);
    EXPECT_EQ(kept, (std::vector<std::pair<int, int>>{{onRoad->m_nId, road->m_nId}, {987654, road->m_nId}}));
}

} // namespace
