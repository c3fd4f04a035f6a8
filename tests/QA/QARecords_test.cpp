/*
 * Exercises the in-memory records and lists behind the Q/A tables, with no table file involved.
 * The first test walks a list's cursor through removal and clearing, the second checks that
 * lookups return the earliest matching row and what they give when nothing matches, and the third
 * covers the paths of a command row. The lists own their records; the tests keep the raw pointers
 * that Add returns and compare them with what the list hands back.
 */
#include "QA/QARecords.h"

#include <gtest/gtest.h>

namespace {

template <class List, class Record> Record* AddTo(List& list, Record value)
{
    // Ownership passes to the list, so the returned pointer is good only while the record stays in
    // it.
    return list.Add(std::make_unique<Record>(std::move(value)));
}

CQAGraphicRecord Graphic(const std::string& name, short nClass)
{
    CQAGraphicRecord record;
    record.m_strLayerName = name;
    record.m_nClass = nClass;
    return record;
}

} // namespace

TEST(QARecordList, CheckedPositionsAndACursorThatStaysAtTheEnd)
{
    CQAAttributeList list;
    EXPECT_EQ(list.GetAt(0), nullptr);
    list.MoveFirst();
    EXPECT_EQ(list.GetNext(), nullptr);
    CQAAttributeRecord* first = AddTo(list, CQAAttributeRecord{});
    CQAAttributeRecord* second = AddTo(list, CQAAttributeRecord{});
    CQAAttributeRecord* third = AddTo(list, CQAAttributeRecord{});
    EXPECT_EQ(list.GetAt(2), third);
    EXPECT_EQ(list.GetAt(3), nullptr);
    EXPECT_EQ(list.GetAt(-1), nullptr);

    list.MoveFirst();
    EXPECT_EQ(list.GetNext(), first);
    // Removing the record under the cursor moves the cursor on.
    EXPECT_TRUE(list.Remove(second));
    EXPECT_FALSE(list.Remove(second));
    EXPECT_EQ(list.GetNext(), third);
    EXPECT_EQ(list.GetNext(), nullptr);
    // A second null shows that the cursor rests at the end and does not wrap round to the first
    // record; MoveFirst is what starts it again.
    EXPECT_EQ(list.GetNext(), nullptr);
    list.MoveFirst();
    EXPECT_EQ(list.GetNext(), first);
    list.RemoveAll();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetNext(), nullptr);
}

TEST(QARecordList, LookupsTakeTheFirstMatchInTableOrder)
{
    CQAGraphicList graphic;
    EXPECT_EQ(graphic.GetCodeByName("A001"), 0);
    EXPECT_EQ(graphic.GetSheetFrameLayerName(), std::nullopt);
    AddTo(graphic, Graphic("A001", 33));
    AddTo(graphic, Graphic("도로", 4));
    AddTo(graphic, Graphic("ZD001", QA_CLASS_SHEET_FRAME));
    AddTo(graphic, Graphic("H001", QA_CLASS_SHEET_FRAME));
    // Names match without regard to ASCII case: "a001" finds the row "A001" and gives 33. An
    // unknown name gives 0, not an error.
    EXPECT_EQ(graphic.GetCodeByName("a001"), 33);
    EXPECT_EQ(graphic.GetCodeByName("도로"), 4);
    EXPECT_EQ(graphic.GetCodeByName("B001"), 0);
    EXPECT_EQ(graphic.FindByCode(4)->m_strLayerName, "도로");
    EXPECT_EQ(graphic.FindByCode(99), nullptr);
    EXPECT_EQ(graphic.GetSheetFrameLayerName(), "ZD001");

    CQAIndexList index;
    CQAIndexRecord row;
    row.m_nIndex = 7;
    row.m_arrX = {1, 2, 3, 4};
    // AddTo takes its value by copy, so row can be changed and added again while the first record
    // keeps {1, 2, 3, 4}.
    AddTo(index, row);
    row.m_arrX = {5, 6, 7, 8};
    AddTo(index, row);
    EXPECT_EQ(index.FindByNumber(7)->m_arrX[0], 1.0);
    EXPECT_EQ(index.FindByNumber(7)->GetCorner(2).x, 3.0);
    EXPECT_EQ(index.FindByNumber(8), nullptr);

    CQAAttributeList attributes;
    CQAAttributeRecord fix;
    fix.m_nKind = QA_ATTRIBUTE_FIX;
    AddTo(attributes, fix);
    CQAAttributeRecord con;
    con.m_nKind = QA_ATTRIBUTE_CON;
    con.m_strTable = "first";
    AddTo(attributes, con);
    con.m_strTable = "second";
    AddTo(attributes, con);
    EXPECT_EQ(attributes.FindFirstByKind(QA_ATTRIBUTE_CON)->m_strTable, "first");
    EXPECT_EQ(attributes.FindFirstByKind(QA_ATTRIBUTE_ADMIN), nullptr);
}

TEST(QACommandRecord, PathsByPositionAndReferencesToLoad)
{
    CQACommandRecord row;
    row.m_strTarget = "a.zrm";
    row.m_arrReference = {"*", "b.zrm", "", " c.zrm"};
    // Position 0 is the target and 1 to 4 are the references, so GetPath(2) reads
    // m_arrReference[1]. Position 5 is past the last one and gives an empty path.
    EXPECT_EQ(row.GetPath(0), "a.zrm");
    EXPECT_EQ(row.GetPath(2), "b.zrm");
    EXPECT_EQ(row.GetPath(5), "");
    EXPECT_FALSE(row.HasReference(CQACommandRecord::Below));
    EXPECT_TRUE(row.HasReference(CQACommandRecord::Right));
    EXPECT_FALSE(row.HasReference(CQACommandRecord::Above));
    // "*" and the empty string mean no neighbour; " c.zrm" still counts as one despite its leading
    // blank.
    EXPECT_TRUE(row.HasReference(CQACommandRecord::Left));
    EXPECT_FALSE(row.HasReference(4));
}
