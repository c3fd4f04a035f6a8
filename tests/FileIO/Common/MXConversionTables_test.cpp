/*
 * Checks three lookup tables that are loaded from small text files: layer names paired with DXF
 * names, rows of DGN level attributes, and words that stand for shape types. A test writes a
 * table's bytes into the fixture's temporary folder, loads the path it gets back and then asks the
 * table for names, numbers or rows. Loading answers 1 for a file that was read and 0 for a missing
 * one, so the load is asserted before the contents are looked at.
 */
#include "FileIO/Common/MXDgnLevelTable.h"
#include "FileIO/Common/MXLayerNameTable.h"
#include "FileIO/Common/MXShapeTypeTable.h"

#include "../../TempFolderTest.h"

#include <cstring>

class MXConversionTables : public CTempFolderTest
{
protected:
    MXConversionTables() : CTempFolderTest("kv_tables_") {}

    std::string Table(const std::string& bytes)
    {
        // The counter keeps the names apart (t0.tbl, then t1.tbl), so a test that loads two tables
        // does not overwrite the first file.
        const std::string path = (m_dir / ("t" + std::to_string(m_nFiles++) + ".tbl")).string();
        WriteFile(path, bytes);
        return path;
    }

private:
    int m_nFiles = 0;
};

TEST_F(MXConversionTables, LayerNamesCompareWithoutCaseOrLineEndAndLeaveTheCallersName)
{
    CMXLayerNameTable table;
    // Pairs may share a line or spread over several; runs of separators count as one.
    ASSERT_EQ(table.Load(Table("ROAD;A-ROAD\r\nRIVER;;W (1)\r\n\nHOUSE\nB;ROAD;X;LONE")), 1);
    // Nine names make four pairs: ROAD/A-ROAD, RIVER/W (1), HOUSE/B and ROAD/X, with LONE left
    // over.
    ASSERT_EQ(table.GetCount(), 4);
    const std::string given = "a-road\r";
    ASSERT_NE(table.FindLayerForDxfName(given), nullptr);
    EXPECT_STREQ(table.FindLayerForDxfName(given), "ROAD");
    EXPECT_EQ(given, "a-road\r");
    EXPECT_STREQ(table.FindDxfNameForLayer("road"), "A-ROAD");
    EXPECT_STREQ(table.FindDxfNameForLayer("River"), "W (1)");
    EXPECT_STREQ(table.FindLayerForDxfName("b"), "HOUSE");
    // The earlier of two pairs with the same first column wins; a lone name is dropped.
    EXPECT_STREQ(table.FindDxfNameForLayer("ROAD"), "A-ROAD");
    EXPECT_EQ(table.FindLayerForDxfName("LONE"), nullptr);
    EXPECT_EQ(table.FindDxfNameForLayer("LONE"), nullptr);
    // MoveFirst sets the cursor that GetNext moves along. The walk meets both ROAD pairs, so the
    // later one stays in the list although the lookup by layer name stops at the earlier.
    table.MoveFirst();
    EXPECT_EQ(table.GetNext()->second, "A-ROAD");
    EXPECT_EQ(table.GetNext()->first, "RIVER");
    table.GetNext();
    EXPECT_EQ(table.GetNext()->second, "X");
    EXPECT_EQ(table.GetNext(), nullptr);
    // A missing file keeps what the table held.
    EXPECT_EQ(table.Load((m_dir / "missing.tbl").string()), 0);
    EXPECT_EQ(table.GetCount(), 4);
}

TEST_F(MXConversionTables, LayerNamesAreReadAsCp949)
{
    CMXLayerNameTable table;
    ASSERT_EQ(table.Load(Table("\xB5\xB5\xB7\xCE;ROAD\n")), 1); // "도로" in CP949
    EXPECT_STREQ(table.FindDxfNameForLayer("도로"), "ROAD");
}

TEST_F(MXConversionTables, LevelRowsTakeStarsAsAnyAndNamesExactly)
{
    CMXDgnLevelTable table;
    // Five tokens make a row: name, level, style, weight, colour. A star is stored as -1.
    ASSERT_EQ(table.Load(Table("ROAD;3;*;2;7\r\nRIVER;4;1;x2;*\r\nWALL;5;0;1;2;LAKE;9;9;9\r\n")), 1);
    ASSERT_EQ(table.GetCount(), 3); // the four tokens after WALL's row are dropped
    EXPECT_EQ(table.FindByName("road"), nullptr);
    const MXDgnLevelRow* road = table.FindByName("ROAD");
    ASSERT_NE(road, nullptr);
    EXPECT_EQ(road->level, 3);
    EXPECT_EQ(road->style, -1);
    EXPECT_EQ(road->weight, 2);
    EXPECT_EQ(road->colour, 7);
    const MXDgnLevelRow* river = table.FindByName("RIVER");
    ASSERT_NE(river, nullptr);
    EXPECT_EQ(river->weight, 0); // no digits
    EXPECT_EQ(river->colour, -1);
    // Style 12 passes because ROAD's style is a star; colour 8 further down fails because ROAD's
    // colour is a plain 7.
    EXPECT_STREQ(table.FindNameByAttributes(3, 12, 2, 7), "ROAD");
    EXPECT_STREQ(table.FindNameByAttributes(4, 1, 0, 99), "RIVER");
    EXPECT_EQ(table.FindNameByAttributes(3, 12, 2, 8), nullptr);
    table.MoveFirst();
    EXPECT_EQ(table.GetNext()->name, "ROAD");

    // Values are cut to 16 bits: 70000 - 65536 = 4464. A star counts as any even with digits after
    // it.
    const struct
    {
        const char* token;
        short value;
    } numbers[] = {
        {"*", -1}, {"*5", -1}, {"  12\r", 12}, {"-4", -4}, {"abc", 0}, {"70000", 4464}, {"99999999999999999999", -1}};
    for (const auto& n : numbers) {
        SCOPED_TRACE(n.token);
        EXPECT_EQ(MXTableNumber(n.token), n.value);
    }
}

TEST_F(MXConversionTables, ShapeTypeWordsAreComparedOverTheirLengthLessOne)
{
    CMXShapeTypeTable import;
    // "pointz" is compared over five letters, so it matches "point". The export table below gives
    // the same word another number, so the two loaders are not interchangeable.
    ASSERT_EQ(import.LoadImportTable(Table("P;pointz\r\nA;arcz\nG;POLYGON\r\nN;none\r\n")), 1);
    ASSERT_EQ(import.Rows().size(), 4u);
    EXPECT_EQ(import.Rows()[0].type, 1);
    EXPECT_EQ(import.Rows()[1].type, 3); // "arcz" compared as "arc"
    EXPECT_EQ(import.Rows()[2].type, 5);
    EXPECT_EQ(import.Rows()[3].type, 0);
    EXPECT_STREQ(import.FindLayerByType(3), "A");
    EXPECT_EQ(import.FindLayerByType(11), nullptr);

    CMXShapeTypeTable exportTable;
    ASSERT_EQ(exportTable.LoadExportTable(Table("X;p\n\nY;point\r\nZ;pointz\r\n")), 1);
    ASSERT_EQ(exportTable.Rows().size(), 3u);
    EXPECT_EQ(exportTable.Rows()[0].type, 15); // one letter: compared over nothing, the last word wins
    EXPECT_EQ(exportTable.Rows()[1].type, 11);
    EXPECT_EQ(exportTable.Rows()[2].type, 0);
    EXPECT_EQ(exportTable.LoadExportTable((m_dir / "none.tbl").string()), 0);
    EXPECT_EQ(exportTable.Rows().size(), 3u);
}
