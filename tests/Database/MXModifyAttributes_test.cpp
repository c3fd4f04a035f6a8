// The attribute records of the modify tool's pieces: the replaced entity's row, from
// the store or from its history record, recorded under each piece's id.
#include "AttributeToolTestSupport.h"

#include "Database/MXEditEntityAttributes.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Draw/MXViewCodes.h"

namespace {

class ModifyAttributeTest : public AttributeToolTest
{
protected:
    void SetUp() override
    {
        AttributeToolTest::SetUp();
        OpenStore(MX_DBKIND_ZRA);
    }
    CMXLine* NewLine(short nLayer)
    {
        auto* line = new CMXLine;
        line->m_nLayerId = nLayer;
        line->AddVertex(0, 0, 0);
        line->AddVertex(10, 0, 0);
        m_data.AddEntity(line);
        return line;
    }
};

TEST_F(ModifyAttributeTest, PiecesTakeTheRowOfTheEntityTheyReplace)
{
    CMXLine* parent = NewLine(m_nRoad);
    CMXLine* first = NewLine(m_nRoad);
    CMXLine* second = NewLine(m_nRoad);
    ASSERT_EQ(m_engine.InsertRecord("ROAD", parent->m_nId, {"", "국도", "4", "U"}), 1);
    EXPECT_EQ(MXRecordPieceAttributes(&m_engine, m_data, *parent, {first, second}, MX_MODE_TRIM, true), 2);
    const CMXAttributeHistory& history = m_engine.m_history;
    ASSERT_EQ(history.GetCount(), 2);
    const CMXAttributeChangeRecord& record = history.GetRecord(1);
    EXPECT_EQ(record.m_nEntityId, second->m_nId);
    EXPECT_EQ(record.m_nSourceId, parent->m_nId);
    EXPECT_EQ(record.m_nOpCode, MX_MODE_TRIM);
    EXPECT_EQ(record.m_strTable, "ROAD");
    EXPECT_EQ(record.m_arrValues, (std::vector<std::string>{std::to_string(second->m_nId), "국도", "4", "U"}));

    // A piece of a piece: the row comes from the history record of the first piece.
    CMXLine* third = NewLine(m_nRoad);
    EXPECT_EQ(MXRecordPieceAttributes(&m_engine, m_data, *first, {third}, MX_MODE_BREAK, false), 1);
    const CMXAttributeChangeRecord& broken = history.GetRecord(2);
    EXPECT_EQ(broken.m_nSourceId, 0);
    EXPECT_EQ(broken.m_arrValues, (std::vector<std::string>{std::to_string(third->m_nId), "국도", "4", "U"}));
}

TEST_F(ModifyAttributeTest, AnEntityWithoutItsLayerLeavesNoRecord)
{
    CMXLine* parent = NewLine(m_nRoad);
    CMXLine* piece = NewLine(m_nRoad);
    parent->m_nLayerId = 999;
    EXPECT_EQ(MXRecordPieceAttributes(&m_engine, m_data, *parent, {piece}, MX_MODE_EXPLODE, true), 0);
    EXPECT_EQ(m_engine.m_history.GetCount(), 0);
}

} // namespace
