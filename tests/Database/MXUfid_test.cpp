/*
 * Checks how a UFID is put together and how a run stores one for each entity. The string is a
 * 13-character prefix, a layer code of 4 CP949 bytes, a condition character, the id padded to 15
 * digits and a check value. The first tests cover these pieces alone; the later ones run
 * MXCreateUfids against a store and read the records back.
 */
#include "AttributeToolTestSupport.h"

#include "Database/MXUfid.h"
#include "Platform/Encoding.h"

namespace {

TEST(Ufid, WorkedExampleAndCheckValueOnCodePageBytes)
{
    // 1000 + 000012345 + A100 + 1 + 000000000000007: the digits sum to 25, A counts 17.
    const std::string ufid = MXBuildUfid("1000" + MXPadUfidMapNumber("12345"), "A1", '1', 7);
    // A counts 65 - 48 = 17, so the total is 25 + 17 = 42, which folds to 4 + 2 = 6 and follows
    // the 33 characters before it.
    EXPECT_EQ(ufid, "1000000012345A1001000000000000007"
                    "6");
    EXPECT_EQ(ufid.size(), 34u);

    // Korean layer name: its first 4 CP949 bytes (B5 B5 B7 CE) count as negative
    // numbers: -75 -75 -73 -50 - 4 * 48 = -465, plus the 24 of the digits = -441.
    const std::string korean = MXBuildUfid("1000000012345", "도로공사", '1', 7);
    // A negative total is appended whole, sign included, so the length varies: 33 bytes plus the 4
    // of -441 make 37.
    EXPECT_EQ(korean, "1000000012345도로1000000000000007-441");
    EXPECT_EQ(CMXEncoding::ToCp949(korean).size(), 37u);
}

TEST(Ufid, LayoutPieces)
{
    struct Case
    {
        std::string in;
        std::string out;
    };
    for (const Case& c : {Case{"12345", "000012345"}, Case{"1234567890AB", "123456789"}, Case{"", "000000000"}})
        EXPECT_EQ(MXPadUfidMapNumber(c.in), c.out) << c.in;
    // Codes are filled on the right with 0 up to 4 bytes, and a two-byte character is never split:
    // in A도로 the last one would need bytes 4 and 5, so it is dropped and one 0 added.
    for (const Case& c : {Case{"A1", "A100"}, Case{"ROADS", "ROAD"}, Case{"", "0000"}, Case{"도로", "도로"},
                          Case{"A도로", "A도0"}, Case{"가", "가00"}})
        EXPECT_EQ(MXUfidLayerCode(c.in), c.out) << c.in;
    // Folding keeps the first two digits of a sum: 123 gives 1 + 2.
    EXPECT_EQ(MXComputeUfidCheckDigit(std::string(41, '3')), 3); // 123 -> 3
    EXPECT_EQ(MXComputeUfidCheckDigit("99"), 9);                 // 18 -> 9
    EXPECT_EQ(MXComputeUfidCheckDigit(""), 0);
}

class UfidRunTest : public AttributeToolTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(UfidRunTest, EveryEntityGetsItsUfidAndMissingRecordsAreMade)
{
    OpenStore(GetParam());
    CMXEntity* a = NewEntity(m_nRoad);
    CMXEntity* b = NewEntity(m_nRoad);
    CMXEntity* river = NewEntity(m_nRiver);
    // Only a gets a record, so b shows that the run makes one. The UFID is the fourth value, where
    // "old" must be overwritten while the name stays.
    ASSERT_EQ(m_engine.InsertRecord("ROAD", a->m_nId, {"", "국도", "2", "old"}), 1);
    MXUfidRun run;
    run.m_strOperationCode = "1000";
    // Eleven characters, cut to the first nine: map123456.
    run.m_strMapNumber = "map12345678";
    const MXUfidOutcome outcome = MXCreateUfids(m_engine, m_data, run);
    EXPECT_FALSE(outcome.m_bInvalidCodes);
    EXPECT_EQ(outcome.m_nWritten, 2);
    EXPECT_EQ(outcome.m_nFailed, 1) << "RIVER has no UFID field";
    EXPECT_EQ(outcome.m_tablesWithoutField, (std::vector<std::string>{"RIVER"}));
    EXPECT_NE(MXDescribeUfidOutcome(outcome).find("RIVER"), std::string::npos);
    const MXStringArray recordA = Record("ROAD", a->m_nId, 4);
    ASSERT_EQ(recordA.size(), 4u);
    EXPECT_EQ(recordA[1], "국도");
    EXPECT_EQ(recordA[3], MXBuildUfid("1000map123456", "ROAD", '1', a->m_nId));
    const MXStringArray recordB = Record("ROAD", b->m_nId, 4);
    ASSERT_EQ(recordB.size(), 4u) << "an empty record was made for b";
    EXPECT_EQ(recordB[3].substr(0, 18), "1000map123456ROAD1");
    EXPECT_EQ(m_data.m_bModified, 1);

    // With the field made again RIVER gets its UFIDs too (a ZRA table takes a new field
    // only once it has records).
    ASSERT_EQ(m_engine.InsertRecord("RIVER", river->m_nId, {"", "강"}), 1);
    run.m_bCreateField = true;
    run.m_chCondition = '2';
    const MXUfidOutcome again = MXCreateUfids(m_engine, m_data, run);
    EXPECT_EQ(again.m_nFailed, 0);
    EXPECT_EQ(again.m_nWritten, 3);
    EXPECT_TRUE(MXUfidRunComplete(again));
    EXPECT_EQ(MXDescribeUfidOutcome(again), "3개 객체에 UFID를 기록했습니다.")
        << "the closing line counts what was written";
    // Index 17 is the condition character, after 13 of prefix and 4 of layer code.
    EXPECT_EQ(Record("ROAD", a->m_nId, 4)[3].substr(17, 1), "2");
}

INSTANTIATE_TEST_SUITE_P(Stores, UfidRunTest, ::testing::Values(MX_DBKIND_ACCESS, MX_DBKIND_ZRA));

TEST_F(AttributeToolTest, UfidRunRefusesCodesThatAreNotThirteenCharacters)
{
    OpenStore(MX_DBKIND_ZRA);
    CMXEntity* a = NewEntity(m_nRoad);
    MXUfidRun run;
    // Three characters plus a map number of at most nine give 12 at most, one short of 13.
    run.m_strOperationCode = "100";
    run.m_strMapNumber = "1";
    EXPECT_TRUE(MXCreateUfids(m_engine, m_data, run).m_bInvalidCodes);
    std::int16_t nFound = 0;
    m_engine.GetValueByIndex(nFound, "ROAD", a->m_nId, 0);
    EXPECT_EQ(nFound, 0) << "nothing written";
}

} // namespace
