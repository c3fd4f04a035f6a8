/*
 * Exercises the engine on ZRA tables, which it holds in memory as fixed-width text records keyed
 * by entity id, and on the files read into or written from them. Most tests create tables through
 * the engine and then look at the raw table behind it, so both views must agree. Kind 4 keeps the
 * field definitions in memory but reads record values from the .zrn file at the engine's path.
 * Several tests insist that a refused value or name changes nothing, neither records nor field
 * widths.
 */
#include "DatabaseTestSupport.h"

#include "Database/MXDBEngine.h"
#include "Database/MXSchema.h"
#include "Database/MXValueFit.h"
#include "Platform/FrameServices.h"
#include "Platform/Prompt.h"

#include <limits>
#include <map>
#include <set>

namespace {

// Gives a test its own folder, scripted prompts and an engine that has no file open.
class ZraEngineTest : public DatabaseFileTest
{
protected:
    // Setting the kind is enough to work on tables in memory; no Open is needed.
    ZraEngineTest() { m_engine.m_nKind = MX_DBKIND_ZRA; }

    // Table ROAD: ID long, NAME string, WIDTH double.
    void MakeRoad()
    {
        ASSERT_EQ(m_engine.CreateTable("ROAD", {"ID", "NAME", "WIDTH"}, {"long", "string", "double"}), 1);
    }

    // Asks for as many values as the table has fields. A missing table gives the single entry
    // "<null>", while a missing record gives an empty list, so tests can tell the two apart.
    MXStringArray Values(const std::string& table, int nId)
    {
        std::unique_ptr<MXStringArray> values = m_engine.GetRecordValues(table, nId, m_engine.GetFieldCount(table));
        return values ? *values : MXStringArray{"<null>"};
    }

    CMXScriptedPrompts m_prompts;
    CMXDBEngine m_engine;
};

// Number fields come back padded with spaces on the left. For a text of spaces alone the search
// returns npos, and the erase then empties the text.
std::string Trim(std::string text)
{
    text.erase(0, text.find_first_not_of(' '));
    return text;
}

TEST_F(ZraEngineTest, TypeTextsMapToZraFieldsAndBack)
{
    // One type text with the field it should create and the type text read back from that field.
    // With created false, the numbers are not looked at.
    struct Case
    {
        const char* type;
        bool created;
        std::int16_t zraType, width, decimals;
        const char* readBack;
    };
    // Type texts are compared with case, so "Double" and "Date" make no field. A short becomes the
    // same field as a long and therefore reads back as "long".
    const Case cases[] = {
        {"string", true, ZRM_FIELD_STRING, 256, 0, "string"},
        {"long", true, ZRM_FIELD_NUMERIC, 9, 0, "long"},
        {"short", true, ZRM_FIELD_NUMERIC, 9, 0, "long"},
        {"double", true, ZRM_FIELD_NUMERIC, 9, 2, "double"},
        {"Double", false, 0, 0, 0, ""},
        {"date", true, ZRM_FIELD_DATE, 8, 0, "date"},
        {"Date", false, 0, 0, 0, ""},
    };
    for (const Case& c : cases) {
        // Close drops the table of the case before. Otherwise a second T would be added and
        // lookups would go on finding the first.
        m_engine.Close();
        // An unknown type still gives 1: the table is made, only without the field.
        ASSERT_EQ(m_engine.CreateTable("T", {"f"}, {c.type}), 1);
        const CZrmAttributeTable& table = *m_engine.m_zraFile.FindTable("T");
        ASSERT_EQ(table.GetFieldCount(), c.created ? 1 : 0) << c.type;
        EXPECT_EQ(m_engine.GetFieldType("t", "F"), c.readBack) << c.type;
        if (!c.created)
            continue;
        const ZrmFieldDef& field = *table.GetField(0);
        // The name given as "f" is stored in upper case.
        EXPECT_EQ(field.m_strName, "F");
        EXPECT_EQ(field.m_nType, c.zraType) << c.type;
        EXPECT_EQ(field.m_nWidth, c.width) << c.type;
        EXPECT_EQ(field.m_nDecimals, c.decimals) << c.type;
        EXPECT_EQ(field.m_nFlag, 1) << c.type;
    }
    // A DATE field read from a file, of any width, is a date like the one made here.
    ZrmFieldDef date;
    // The last case left T without fields, so BUILT becomes field 0. Its width of 6 differs from
    // the 8 used for new date fields.
    date.Set("BUILT", ZRM_FIELD_DATE, 6, 0, 0);
    m_engine.m_zraFile.FindTable("T")->AddField(date);
    EXPECT_EQ(m_engine.GetFieldType("T", "built"), "date");
    EXPECT_EQ(m_engine.GetFieldTypeAt("T", "BUILT", 0), "date");
    EXPECT_EQ(m_engine.IsFieldOfType("T", "BUILT", "date"), 1);
    // An empty type text matches no field, rather than any.
    EXPECT_EQ(m_engine.IsFieldOfType("T", "BUILT", ""), 0);
}

TEST_F(ZraEngineTest, RecordsAreKeyedByTheEntityId)
{
    MakeRoad();
    EXPECT_EQ(m_engine.InsertEmptyRecord("ROAD", 42), 1);
    // With as many values as fields, the first is only a place for the id: the "x" is dropped and
    // 43 is stored.
    EXPECT_EQ(m_engine.InsertRecord("ROAD", 43, {"x", "Main", "12.5"}), 1);
    // With one value more than fields, the extra one stands in front. "44" and "x" are both passed
    // over for the id, "Side" goes to NAME and "3" to WIDTH.
    EXPECT_EQ(m_engine.InsertRecord("ROAD", 44, {"44", "x", "Side", "3"}), 1);
    // Without field names the values are taken in table order, and the id is read from the first.
    EXPECT_EQ(m_engine.InsertRecordByFields("ROAD", {}, {}, {"45", "Back", "1.25"}), 1);
    // A value list that fits neither form is refused and leaves no record.
    EXPECT_EQ(m_engine.InsertRecord("ROAD", 46, {"46"}), 0);

    const CZrmAttributeTable& table = *m_engine.m_zraFile.FindTable("ROAD");
    ASSERT_EQ(table.GetRecordCount(), 4);
    for (std::int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(table.GetRecord(i)->m_nKey, 42 + i);

    EXPECT_EQ(Trim(Values("ROAD", 42)[0]), "42");
    // A new row holds its id only: its number has no value rather than 0.
    EXPECT_EQ(Values("ROAD", 42)[1], "");
    EXPECT_EQ(Trim(Values("ROAD", 42)[2]), "");
    EXPECT_EQ(Trim(Values("ROAD", 43)[0]), "43");
    EXPECT_EQ(Values("ROAD", 43)[1], "Main");
    // WIDTH has two decimals, so 12.5 is stored as 12.50.
    EXPECT_EQ(Trim(Values("ROAD", 43)[2]), "12.50");
    EXPECT_EQ(Values("ROAD", 44)[1], "Side");
    EXPECT_EQ(Trim(Values("ROAD", 45)[2]), "1.25");
    // Record 46 is missing from a table that exists, hence an empty list; RIVER on the next line
    // is no table at all.
    EXPECT_EQ(Values("ROAD", 46), MXStringArray{});
    EXPECT_EQ(Values("RIVER", 42), MXStringArray{"<null>"});

    std::int16_t found = -1;
    EXPECT_EQ(m_engine.GetValueByName(found, "road", 45, "name"), "Back");
    // A successful read reports the table's number of fields, here 3, and not the position of
    // NAME.
    EXPECT_EQ(found, 3);
    EXPECT_EQ(m_engine.GetValueByName(found, "road", 45, "LENGTH"), "");
    EXPECT_EQ(found, 0);

    EXPECT_EQ(m_engine.UpdateValue("ROAD", "name", "High", 43), 1);
    // A field the table lacks is passed over and still gives 1; a missing record on the next line
    // gives 0.
    EXPECT_EQ(m_engine.UpdateValue("ROAD", "LENGTH", "1", 43), 1);
    EXPECT_EQ(m_engine.UpdateValue("ROAD", "NAME", "x", 99), 0);
    EXPECT_EQ(Values("ROAD", 43)[1], "High");
    // The record to change is the one whose id stands under "id", in either case of letters.
    EXPECT_EQ(m_engine.UpdateRecordByFields("ROAD", {"id", "NAME", "WIDTH"}, {}, {"44", "Lane", "7"}), 1);
    EXPECT_EQ(Values("ROAD", 44)[1], "Lane");
    EXPECT_EQ(m_engine.UpdateRecordByFields("ROAD", {"KEY"}, {}, {"44", "x", "1"}), 0);

    EXPECT_EQ(m_engine.DeleteRecord("ROAD", 43), 1);
    EXPECT_EQ(m_engine.DeleteRecord("ROAD", 43), 0);
    EXPECT_EQ(Values("ROAD", 43), MXStringArray{});
    EXPECT_EQ(Values("ROAD", 44)[1], "Lane");
    // Deleting closes the gap, so 44 moves from position 2 to position 1.
    EXPECT_EQ(table.GetRecord(1)->m_nKey, 44);
}

TEST_F(ZraEngineTest, CopyKeepsEveryDigitAndGivesTheIdFieldTheNewId)
{
    // The table is built directly, since the engine's type texts used so far give no number field
    // with nine decimals.
    CZrmAttributeTable* table = m_engine.m_zraFile.AddTable("PARCEL", 1);
    const ZrmFieldDef fields[] = {
        [] {
            ZrmFieldDef f;
            f.Set("ID", ZRM_FIELD_NUMERIC, 9, 0, 1);
            return f;
        }(),
        [] {
            ZrmFieldDef f;
            f.Set("AREA", ZRM_FIELD_NUMERIC, 20, 9, 1);
            return f;
        }(),
        [] {
            ZrmFieldDef f;
            f.Set("CODE", ZRM_FIELD_NUMERIC, 15, 0, 1);
            return f;
        }(),
        [] {
            ZrmFieldDef f;
            f.Set("OWNER", ZRM_FIELD_STRING, 30, 0, 1);
            return f;
        }(),
        [] {
            ZrmFieldDef f;
            f.Set("BUILT", ZRM_FIELD_DATE, 8, 0, 1);
            return f;
        }(),
    };
    for (const ZrmFieldDef& field : fields)
        table->AddField(field);
    ZrmAttributeRecord* source = table->AddRecord(7);
    // The offsets are running sums of the widths: 0, then 9, 9 + 20 = 29, 29 + 15 = 44 and 44 + 30
    // = 74. A changed width above moves every offset after it.
    source->SetText(0, fields[0], "7");
    source->SetText(9, fields[1], "-1234.123456789");
    source->SetText(29, fields[2], "987654321012");
    source->SetText(44, fields[3], "홍길동");
    source->SetText(74, fields[4], "20240131");

    // The new id comes before the source id; swapping them would look for record 8 and find none.
    ASSERT_EQ(m_engine.CopyRecord("PARCEL", 8, 7), 1);
    const MXStringArray copied = Values("PARCEL", 8);
    const MXStringArray original = Values("PARCEL", 7);
    ASSERT_EQ(copied.size(), 5u);
    EXPECT_EQ(Trim(copied[0]), "8");
    // Starts at 1 because ID is the one field that must differ from the source.
    for (std::size_t i = 1; i < 5; ++i)
        EXPECT_EQ(copied[i], original[i]) << fields[i].m_strName;
    // A copy that went through a double and two decimals would lose digits here, so the text
    // itself has to be carried over.
    EXPECT_EQ(Trim(copied[1]), "-1234.123456789");
    EXPECT_EQ(Trim(copied[2]), "987654321012");

    // A missing source gives a record with only its id.
    ASSERT_EQ(m_engine.CopyRecord("PARCEL", 9, 100), 1);
    EXPECT_EQ(Values("PARCEL", 9)[3], "");
    // A missing table fails, unlike a missing source record.
    EXPECT_EQ(m_engine.CopyRecord("NONE", 9, 7), 0);
}

TEST_F(ZraEngineTest, AddFieldNeedsRecordsAndKeepsTheirValues)
{
    MakeRoad();
    // ROAD has no records yet, which alone makes the call fail; the same call succeeds after the
    // insert.
    EXPECT_EQ(m_engine.AddField("ROAD", "LANES", "long"), 0);
    ASSERT_EQ(m_engine.InsertRecord("ROAD", 1, {"1", "Main", "2.5"}), 1);
    EXPECT_EQ(m_engine.AddField("ROAD", "LANES", "long"), 1);
    // A type the table cannot make adds nothing and says so.
    EXPECT_EQ(m_engine.AddField("ROAD", "X", "bool"), 0);
    // The check returns the reason for a refusal, and an empty text means the field can be added.
    EXPECT_NE(m_engine.CheckNewField("ROAD", "X", "bool"), "");
    // The three fields of ROAD and LANES; the refused X left nothing behind.
    ASSERT_EQ(m_engine.GetFieldCount("ROAD"), 4);
    EXPECT_EQ(Values("ROAD", 1)[1], "Main");
    EXPECT_EQ(m_engine.UpdateValue("ROAD", "LANES", "4", 1), 1);
    // The record written before LANES existed has room for its value.
    EXPECT_EQ(Trim(Values("ROAD", 1)[3]), "4");
}

// The .zra is CP949 text: a field name with a character CP949 has no code for is refused
// (never written as "F?", which would make f😀 and f丨 one name), by the check the table
// dialog makes, by AddField and by a new table, naming the layer and the character.
TEST_F(ZraEngineTest, FieldNamesWithACharacterCp949LacksAreRefused)
{
    MakeRoad();
    // AddField refuses a table without records, so without this row the refusals below would pass
    // for the wrong reason.
    ASSERT_EQ(m_engine.InsertRecord("ROAD", 1, {"1", "Main", "2.5"}), 1);
    const struct
    {
        std::string name;
        // The code expected in the message. The names are UTF-8 bytes: E4 B8 A8 decodes to U+4E28.
        const char* code;
    } names[] = {{"f\xF0\x9F\x98\x80", "U+1F600"}, {"f\xE4\xB8\xA8", "U+4E28"}};
    for (const auto& c : names) {
        SCOPED_TRACE(c.code);
        const std::string why = m_engine.CheckNewField("ROAD", c.name, "string");
        // c_str makes the three entries one type, which the braced list needs.
        for (const std::string part : {"레이어 'ROAD'", c.name.c_str(), c.code})
            EXPECT_NE(why.find(part), std::string::npos) << part << " in " << why;
        EXPECT_EQ(m_engine.AddField("ROAD", c.name, "string"), 0);
        EXPECT_EQ(m_engine.CreateTable("NEW", {"ID", c.name}, {"long", "string"}), 0);
        // One bad name refuses the whole table, not just that field.
        EXPECT_EQ(m_engine.TableExists("NEW"), 0);
        EXPECT_NE(m_engine.CheckFieldNames("NEW", {"ID", c.name}).find(c.code), std::string::npos);
    }
    EXPECT_EQ(m_engine.GetFieldCount("ROAD"), 3);
    EXPECT_EQ(m_engine.AddField("ROAD", "도로명", "string"), 1) << "Korean is CP949's";
}

TEST_F(ZraEngineTest, AnEditedFractionBelowOneIsStoredInAFieldWithoutIntegerPositions)
{
    MakeRoad();
    ZrmFieldDef ratio, slope;
    // Without the point, .125 fills all 3 places of RATIO, and -.25 fills the 3 of SLOPE with its
    // sign and two digits. The zero before the point would need a fourth place, so it has to be
    // dropped for the values to fit.
    ratio.Set("RATIO", ZRM_FIELD_NUMERIC, 3, 3, 1);
    slope.Set("SLOPE", ZRM_FIELD_NUMERIC, 3, 2, 1);
    m_engine.m_zraFile.FindTable("ROAD")->AddField(ratio);
    m_engine.m_zraFile.FindTable("ROAD")->AddField(slope);
    ASSERT_EQ(m_engine.InsertEmptyRecord("ROAD", 7), 1);
    EXPECT_EQ(m_engine.UpdateValue("ROAD", "RATIO", "0.125", 7), 1);
    EXPECT_EQ(m_engine.UpdateValue("ROAD", "SLOPE", "-0.25", 7), 1);
    // The two fields follow ID, NAME and WIDTH, hence positions 3 and 4.
    EXPECT_EQ(Values("ROAD", 7)[3], ".125");
    EXPECT_EQ(Values("ROAD", 7)[4], "-.25");
}

TEST_F(ZraEngineTest, SameNamedTablesUseTheFirstAndSchemasCreateMissingTablesOnly)
{
    MakeRoad();
    // A name that differs only in case is accepted as a second table.
    ASSERT_EQ(m_engine.CreateTable("road", {"ID"}, {"long"}), 1);
    EXPECT_EQ(m_engine.GetTableCount(), 2);
    // The count of 3 shows that the lookup stopped at the first ROAD, as the second has a single
    // field.
    EXPECT_EQ(m_engine.GetFieldCount("ROAD"), 3);
    EXPECT_EQ(m_engine.TableExistsExact("ROAD"), 1);
    EXPECT_EQ(m_engine.TableExistsExact("Road"), 0);

    CMXSchema schema;
    auto road = std::make_unique<CMXSchemaTable>();
    road->SetName("ROAD");
    // ROAD exists already, so EXTRA must not be added to it; the field count below stays 3.
    road->AddField("string", "EXTRA");
    auto river = std::make_unique<CMXSchemaTable>();
    river->SetName("RIVER");
    river->AddField("long", "ID");
    river->AddField("string", "NAME");
    // The schema takes over the tables, and the local pointers are empty afterwards.
    schema.AddTable(std::move(road));
    schema.AddTable(std::move(river));
    EXPECT_EQ(m_engine.ApplySchema(schema), 1);
    EXPECT_EQ(m_engine.GetFieldCount("ROAD"), 3);
    EXPECT_EQ(*m_engine.GetFieldNames("RIVER"), (MXStringArray{"ID", "NAME"}));
}

TEST_F(ZraEngineTest, ManyRecordsStayFoundThroughInsertsAndDeletes)
{
    MakeRoad();
    for (int id = 0; id < 1000; ++id)
        ASSERT_EQ(m_engine.InsertEmptyRecord("ROAD", id), 1);
    // Removes 0, 3, 6 and so on up to 999, which makes id 1 the first record left.
    for (int id = 0; id < 1000; id += 3)
        ASSERT_EQ(m_engine.DeleteRecord("ROAD", id), 1);
    // A change made behind the engine's back is noticed.
    m_engine.m_zraFile.FindTable("ROAD")->RemoveRecordAt(0);
    // The raw table above just lost its record 0, that of id 1, without the engine taking part.
    // Positions the engine remembered are now off by one and must not be trusted.
    std::int16_t found = 0;
    for (int id = 0; id < 1000; ++id) {
        // Left over are the ids not divisible by 3, less the 1 removed directly.
        const bool expected = id % 3 != 0 && id != 1;
        EXPECT_EQ(Trim(m_engine.GetValueByIndex(found, "ROAD", id, 0)), expected ? std::to_string(id) : "") << id;
    }
}

TEST_F(ZraEngineTest, RecordsOfScatteredIdsStayFoundThroughAddsAndBatchedDeletes)
{
    // Ids far apart, below the first, at the ends of the range and many sharing their
    // low bits, besides a run of neighbours.
    std::vector<int> ids{5000, -5, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), 4999};
    // The step is 4096, so these ids agree in their low 12 bits and would collide in a lookup that
    // used those alone.
    for (int k = 0; k < 600; ++k)
        ids.push_back((1 << 24) + (k << 12));
    // The run 5001 to 5600 continues from 4999 and 5000 in the list above.
    for (int k = 0; k < 600; ++k)
        ids.push_back(5001 + k);
    MakeRoad();
    for (const int id : ids)
        ASSERT_EQ(m_engine.InsertRecord("ROAD", id, {"", "r" + std::to_string(id), ""}), 1) << id;
    // Keeps track of the ids that should be missing, so the expected result does not depend on the
    // engine.
    std::set<int> gone;
    {
        // Deletions are gathered until this object goes out of scope at the end of the block.
        const CMXDBEngine::CRemovalBatch batch(&m_engine);
        // Index 0 is 5000, index 3 the largest int and index 6 is 16777216 + 4096 = 16781312, so
        // the steps of three reach the scattered ids as well as both runs.
        for (std::size_t i = 0; i < ids.size(); i += 3) {
            ASSERT_EQ(m_engine.DeleteRecord("ROAD", ids[i]), 1) << ids[i];
            gone.insert(ids[i]);
        }
        // Still inside the batch: deleted ids must already give nothing, and the others their
        // three values.
        for (const int id : ids)
            EXPECT_EQ(Values("ROAD", id).size(), gone.count(id) ? 0U : 3U) << id;
    }
    // Rows added after the deletes, new ones and ones deleted before, are found with the
    // others.
    for (const int id : {-6, 6000, ids[0], ids[6]}) {
        // ids[0] and ids[6] were both deleted above, so their ids come back with new records,
        // while -6 and 6000 are new.
        ASSERT_EQ(m_engine.InsertRecord("ROAD", id, {"", "r" + std::to_string(id), ""}), 1) << id;
        gone.erase(id);
    }
    // Only the two new ids are appended; the other two are in the list already.
    ids.insert(ids.end(), {-6, 6000});
    for (const int id : ids) {
        const MXStringArray values = Values("ROAD", id);
        if (gone.count(id))
            EXPECT_EQ(values, MXStringArray{}) << id;
        else
            EXPECT_EQ(values.size() > 1 ? Trim(values[1]) : "", "r" + std::to_string(id)) << id;
    }
    // 4998 was never inserted but lies right beside 4999, where a lookup that is off by one would
    // find a neighbour.
    EXPECT_EQ(Values("ROAD", 4998), MXStringArray{});
}

TEST_F(ZraEngineTest, ARemovalBatchHidesDeletedRecordsAndDropsThemWhenTheLastBatchEnds)
{
    MakeRoad();
    for (int id = 0; id < 10; ++id)
        ASSERT_EQ(m_engine.InsertRecord("ROAD", id, {std::to_string(id), "r" + std::to_string(id), "1"}), 1);
    // The raw table shows when records really go, which the engine's own readers hide.
    const CZrmAttributeTable& table = *m_engine.m_zraFile.FindTable("ROAD");
    {
        const CMXDBEngine::CRemovalBatch outer(&m_engine);
        {
            // Batches may be nested; the end of this inner one must not drop records yet.
            const CMXDBEngine::CRemovalBatch inner(&m_engine);
            for (int id : {2, 5, 9})
                ASSERT_EQ(m_engine.DeleteRecord("ROAD", id), 1);
            // A record deleted within the batch counts as gone, so deleting it again gives 0.
            EXPECT_EQ(m_engine.DeleteRecord("ROAD", 5), 0);
        }
        // Hidden at once, gone only when the outer batch ends.
        EXPECT_EQ(Values("ROAD", 5), MXStringArray{});
        EXPECT_EQ(Trim(Values("ROAD", 6).at(1)), "r6");
        EXPECT_EQ(table.GetRecordCount(), 10);
    }
    // 10 less the three deleted; the repeated delete of 5 counts once.
    ASSERT_EQ(table.GetRecordCount(), 7);
    std::vector<int> keys;
    for (std::int32_t i = 0; i < table.GetRecordCount(); ++i)
        keys.push_back(table.GetRecord(i)->m_nKey);
    EXPECT_EQ(keys, (std::vector<int>{0, 1, 3, 4, 6, 7, 8}));
    // Record 8 moved from position 8 to 6, because 2 and 5 before it went. Finding it shows that
    // the lookup follows the move.
    EXPECT_EQ(Trim(Values("ROAD", 8).at(1)), "r8");
    // Deletions after the batch take effect at once again.
    ASSERT_EQ(m_engine.DeleteRecord("ROAD", 0), 1);
    EXPECT_EQ(table.GetRecordCount(), 6);
    // A batch without an engine is allowed and does nothing.
    const CMXDBEngine::CRemovalBatch none(nullptr);
}

TEST_F(ZraEngineTest, OpensTheZraTextFileAndDropsTablesWithoutRecords)
{
    // RIVER has a field but no $RECORD, so it is the table that should be missing after the open.
    const std::string zra =
        "<LAYER_START>\r\n$LAYER_ID\r\n1\r\n$END\r\n$LAYER_NAME\r\n\"ROAD\"\r\n$END\r\n"
        "<HEADER>\r\n$VERSION\r\n1\r\n$END\r\n$ASPATIAL_FIELD_DEF\r\n"
        "ATTRIB(\"ID\",NUMERIC, 9, 0, TRUE)\r\nATTRIB(\"NAME\",STRING, 20, 0, TRUE)\r\n$END\r\n<END>\r\n"
        "<DATA>\r\n$RECORD 10\r\n10, \"Main\"\r\n$RECORD 11\r\n11, \"Side\"\r\n<END>\r\n<LAYER_END>\r\n"
        "<LAYER_START>\r\n$LAYER_ID\r\n2\r\n$END\r\n$LAYER_NAME\r\n\"RIVER\"\r\n$END\r\n"
        "<HEADER>\r\n$VERSION\r\n1\r\n$END\r\n$ASPATIAL_FIELD_DEF\r\n"
        "ATTRIB(\"ID\",NUMERIC, 9, 0, TRUE)\r\n$END\r\n<END>\r\n<DATA>\r\n<END>\r\n<LAYER_END>\r\n";
    // The attribute file is read beside its map file.
    WriteFile(Path("map.zrm"), "");
    WriteFile(Path("map.zra"), zra);
    ASSERT_EQ(m_engine.Open(Path("map.zra"), MX_DRIVER_ZRA, false), 1);
    EXPECT_TRUE(m_engine.CanSaveStore());
    EXPECT_EQ(m_engine.m_strPath, Path("map.zra"));
    // RIVER was left out because it came without records.
    EXPECT_EQ(*m_engine.GetTableNames(), MXStringArray{"ROAD"});
    std::int16_t found = 0;
    EXPECT_EQ(m_engine.GetValueByName(found, "ROAD", 11, "NAME"), "Side");

    // A damaged file fails, and the store must not be saved over the original.
    CMXFrameServicesRecorder frame;
    WriteFile(Path("bad.zrm"), "");
    // WHATEVER is no field type, and the text also breaks off inside the header.
    WriteFile(Path("bad.zra"), "<LAYER_START>\r\n$LAYER_ID\r\n1\r\n$END\r\n$LAYER_NAME\r\n\"ROAD\"\r\n$END\r\n"
                               "<HEADER>\r\n$ASPATIAL_FIELD_DEF\r\nATTRIB(\"ID\",WHATEVER, 9, 0, TRUE)\r\n");
    EXPECT_EQ(m_engine.Open(Path("bad.zra"), MX_DRIVER_ZRA, false), 0);
    EXPECT_FALSE(m_engine.CanSaveStore());
    // The failed open leaves no tables, not even the ROAD loaded from map.zra before it.
    EXPECT_EQ(m_engine.GetTableCount(), 0);
    ASSERT_EQ(m_engine.Open(Path("map.zra"), MX_DRIVER_ZRA, false), 1);
    // A later good open allows saving again, so one failure does not block the engine for good.
    EXPECT_TRUE(m_engine.CanSaveStore());
}

TEST_F(ZraEngineTest, KindFourReadsRecordsByKeyFromTheZrnFile)
{
    MakeRoad();
    // The keys are inserted out of order, so a reader that took them as sorted or as positions
    // would return the wrong row.
    for (int id : {30, 10, 20})
        ASSERT_EQ(m_engine.InsertRecord("ROAD", id, {"", "road " + std::to_string(id), "1.5"}), 1);
    ASSERT_EQ(m_engine.CreateTable("RIVER", {"ID", "NAME"}, {"long", "string"}), 1);
    ASSERT_EQ(m_engine.InsertRecord("RIVER", 5, {"", "river"}), 1);
    m_engine.m_zraFile.SetMode(ZRM_MODE_WRITE);
    // The write mode is set before the stream is opened. Header, records and close then follow in
    // this order, and the stream must be closed before the readers use the file.
    ASSERT_EQ(m_engine.m_zraFile.Open(Path("map.zrn")), ZrmResult::Done);
    ASSERT_EQ(m_engine.m_zraFile.WriteHeader(false), ZrmResult::Done);
    ASSERT_EQ(m_engine.m_zraFile.WriteAll(), ZrmResult::Done);
    ASSERT_EQ(m_engine.m_zraFile.CloseStream(), ZrmResult::Done);

    // From here on the same engine reads values from the file, while its tables in memory still
    // supply the field definitions.
    m_engine.m_nKind = MX_DBKIND_ZRN;
    m_engine.m_strPath = Path("map.zrn");
    // Memory changed after the file was written is not what the readers give.
    ASSERT_EQ(m_engine.UpdateValue("ROAD", "NAME", "changed", 10), 1);
    std::int16_t found = 0;
    EXPECT_EQ(m_engine.GetValueByName(found, "ROAD", 10, "NAME"), "road 10");
    EXPECT_EQ(found, 3);
    EXPECT_EQ(m_engine.GetValueByIndex(found, "river", 5, 1), "river");
    // Only two values are asked for, so WIDTH is left off.
    EXPECT_EQ(*m_engine.GetRecordValues("ROAD", 20, 2), (MXStringArray{"20", "road 20"}));
    EXPECT_TRUE(m_prompts.Shown().empty());

    // A key the file does not hold is a failed reference.
    EXPECT_EQ(m_engine.InsertRecordByFields("ROAD", {}, {}, {"40", "new", "0"}), 1);
    // Record 40 was added to the table in memory only, and the file knows nothing of it.
    EXPECT_EQ(m_engine.GetValueByName(found, "ROAD", 40, "NAME"), "");
    EXPECT_EQ(found, 0);
    EXPECT_EQ(m_prompts.ShownTexts(), MXStringArray{"Entity 참조 실패"});
    // A file cut short gives nothing rather than bytes from outside it.
    const std::string bytes = ReadFile(Path("map.zrn"));
    // Losing 40 bytes at the end is enough to make RIVER's record unreadable.
    WriteFile(Path("map.zrn"), bytes.substr(0, bytes.size() - 40));
    EXPECT_EQ(m_engine.GetValueByIndex(found, "RIVER", 5, 1), "");
    // A file saved over the store (written beside, then renamed) is read afresh,
    // even one of the same size.
    std::string replaced = bytes;
    // Both texts have 7 characters, so the size stays the same and cannot give the change away.
    replaced.replace(replaced.find("road 20"), 7, "lane 20");
    WriteFile(Path("next.zrn"), replaced);
    // The rename puts another file under the same path, so a reader that kept the old one open or
    // cached would still say "road 20".
    std::filesystem::rename(Path("next.zrn"), Path("map.zrn"));
    EXPECT_EQ(m_engine.GetValueByIndex(found, "ROAD", 20, 1), "lane 20");
    EXPECT_EQ(m_engine.GetValueByIndex(found, "RIVER", 5, 1), "river");
    // A pass of many reads checks the file once, at its first read.
    replaced.replace(replaced.find("road 30"), 7, "path 30");
    WriteFile(Path("next.zrn"), replaced);
    std::filesystem::rename(Path("next.zrn"), Path("map.zrn"));
    // The pass lasts until the end of the test. It begins after the rename, so its first read has
    // to notice the new file.
    CMXDBEngine::CZrnReadPass pass(m_engine);
    EXPECT_EQ(m_engine.GetValueByIndex(found, "ROAD", 30, 1), "path 30");
    EXPECT_EQ(m_engine.GetValueByIndex(found, "ROAD", 20, 1), "lane 20");
}

// A whole number of 10 to 18 digits inserted into a whole-number field of 9 (or 12) places
// keeps every digit: the field is widened first. A value that no field could hold refuses
// the row, names the value and leaves no record and no wider field behind. The numbers
// stay whole in the .zrn written from the tables.
TEST_F(ZraEngineTest, InsertRecordKeepsEveryDigitOfAWholeNumberOrRefusesTheRow)
{
    // The plain long makes a field of 9 places, and the number in brackets sets the width to 12.
    ASSERT_EQ(m_engine.CreateTable("PARCEL", {"ID", "CODE", "BIG"}, {"long", "long", "long(12)"}), 1);
    const std::string digits = "918273645546372819";
    std::map<int, std::pair<std::string, std::string>> stored;
    for (std::size_t n = 10; n <= 18; ++n) {
        const int nId = static_cast<int>(n);
        const std::string code = digits.substr(0, n);
        // Takes the last n digits, with a minus for even n. For n = 10 that gives code 9182736455
        // and big -5546372819, which is 11 characters.
        const std::string big = (n % 2 == 0 ? "-" : "") + digits.substr(18 - n);
        MXValueMisfit misfit;
        ASSERT_EQ(m_engine.InsertRecord("PARCEL", nId, {std::to_string(nId), code, big}, misfit), 1) << n;
        EXPECT_FALSE(misfit) << n;
        // The rows are compared only after the last insert, so a widening that spoiled earlier
        // rows would show.
        stored[nId] = {code, big};
    }
    for (const auto& [nId, values] : stored) {
        const MXStringArray row = Values("PARCEL", nId);
        ASSERT_EQ(row.size(), 3u) << nId;
        EXPECT_EQ(Trim(row[1]), values.first) << nId;
        EXPECT_EQ(Trim(row[2]), values.second) << nId;
    }
    const CZrmAttributeTable& table = *m_engine.m_zraFile.FindTable("PARCEL");
    // Grew from 9 to the longest code, 18 digits.
    EXPECT_EQ(table.GetField(1)->m_nWidth, 18);
    EXPECT_EQ(table.GetField(2)->m_nWidth, 19) << "eighteen digits and a sign";

    // One refused row with the reason and the field the engine must name.
    struct Refusal
    {
        const char* what;
        MXStringArray values;
        MXValueMisfit::Kind kind;
        const char* field;
    };
    const Refusal refusals[] = {
        {"wider than any number field", {"", "1", std::string(33, '7')}, MXValueMisfit::Kind::TooLong, "BIG"},
        {"not a number", {"", "12a", "1"}, MXValueMisfit::Kind::NotNumber, "CODE"},
    };
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.what);
        MXValueMisfit misfit;
        EXPECT_EQ(m_engine.InsertRecord("PARCEL", 99, refusal.values, misfit), 0);
        // The misfit tells which value was at fault. In both rows the other value is a plain 1
        // that would fit.
        EXPECT_EQ(misfit.kind, refusal.kind);
        EXPECT_EQ(misfit.field, refusal.field);
        EXPECT_EQ(Values("PARCEL", 99), MXStringArray{}) << "no record is left behind";
        EXPECT_EQ(table.GetField(2)->m_nWidth, 19) << "no field is widened for a refused row";
        // The overload without a misfit refuses the same row.
        EXPECT_EQ(m_engine.InsertRecord("PARCEL", 99, refusal.values), 0);
    }

    // The .zrn written from the tables holds them whole.
    m_engine.m_zraFile.SetMode(ZRM_MODE_WRITE);
    ASSERT_EQ(m_engine.m_zraFile.Open(Path("parcel.zrn")), ZrmResult::Done);
    ASSERT_EQ(m_engine.m_zraFile.WriteHeader(false), ZrmResult::Done);
    ASSERT_EQ(m_engine.m_zraFile.WriteAll(), ZrmResult::Done);
    ASSERT_EQ(m_engine.m_zraFile.CloseStream(), ZrmResult::Done);
    // Reading now goes to the file just closed, so the comparison below tests what was written and
    // not the tables in memory.
    m_engine.m_nKind = MX_DBKIND_ZRN;
    m_engine.m_strPath = Path("parcel.zrn");
    for (const auto& [nId, values] : stored) {
        const MXStringArray row = Values("PARCEL", nId);
        ASSERT_EQ(row.size(), 3u) << nId;
        EXPECT_EQ(Trim(row[1]), values.first) << nId;
        EXPECT_EQ(Trim(row[2]), values.second) << nId;
    }
    // The readers report a missing key by a prompt, so an empty list means that no lookup failed.
    EXPECT_TRUE(m_prompts.Shown().empty());
}

// A DATE field takes a date (YYYY-MM-DD or YYYYMMDD) as its eight digits and gives it back
// as YYYY-MM-DD, through an insert and through the attribute input's row write alike. A
// date its field is too narrow for, or a text that is no date, refuses the row and the
// row keeps what it held.
TEST_F(ZraEngineTest, DateFieldsTakeDatesWholeOrRefuseThem)
{
    ASSERT_EQ(m_engine.CreateTable("SITE", {"ID", "DAY"}, {"long", "date"}), 1);
    ZrmFieldDef narrow;
    // Six places cannot hold the eight digits of a date. The engine makes date fields of 8, so
    // this one is added directly.
    narrow.Set("SHORTDAY", ZRM_FIELD_DATE, 6, 0, 1);
    m_engine.m_zraFile.FindTable("SITE")->AddField(narrow);
    ASSERT_EQ(m_engine.InsertRecord("SITE", 1, {"1", "2025-12-16", ""}), 1);
    ASSERT_EQ(m_engine.InsertRecord("SITE", 2, {"2", "20240131", ""}), 1);
    EXPECT_EQ(Values("SITE", 1)[1], "2025-12-16");
    EXPECT_EQ(Values("SITE", 2)[1], "2024-01-31");
    // An empty value is accepted by a date field of any width, and stays empty.
    EXPECT_EQ(Values("SITE", 2)[2], "");

    MXValueMisfit misfit;
    // WriteEntityRow takes names, types and values as parallel lists, and the refusals below reuse
    // these two.
    const MXStringArray names{"ID", "DAY", "SHORTDAY"};
    const MXStringArray types{"long", "date", "date"};
    ASSERT_EQ(m_engine.WriteEntityRow("SITE", 1, names, types, {"1", "2026-01-02", ""}, misfit), 1);
    EXPECT_EQ(Values("SITE", 1)[1], "2026-01-02");

    struct Refusal
    {
        const char* what;
        MXStringArray values;
        MXValueMisfit::Kind kind;
        const char* field;
        // The places the field has and those the value needs, as the misfit reports them.
        int width, length;
    };
    // 2025-12-16 counts as 8 because the dashes are not stored, against a width of 6. A text that
    // is no date is counted as typed, so 16.12.2025 gives 10.
    const Refusal refusals[] = {
        {"a date its field is too narrow for",
         {"1", "2026-01-02", "2025-12-16"},
         MXValueMisfit::Kind::TooLong,
         "SHORTDAY",
         6,
         8},
        {"no date", {"1", "16.12.2025", ""}, MXValueMisfit::Kind::NotDate, "DAY", 8, 10},
    };
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.what);
        // The first row has a good DAY beside its bad SHORTDAY, and it still has to be refused as
        // a whole.
        EXPECT_EQ(m_engine.WriteEntityRow("SITE", 1, names, types, refusal.values, misfit), 0);
        EXPECT_EQ(misfit.kind, refusal.kind);
        EXPECT_EQ(misfit.field, refusal.field);
        EXPECT_EQ(misfit.width, refusal.width);
        EXPECT_EQ(misfit.length, refusal.length);
        EXPECT_EQ(Values("SITE", 1), (MXStringArray{"1", "2026-01-02", ""})) << "the row keeps what it held";
        // The insert applies the same check. Its id is 3, and the "1" in the values is only the
        // place for the id.
        EXPECT_EQ(m_engine.InsertRecord("SITE", 3, refusal.values, misfit), 0);
        EXPECT_EQ(misfit.kind, refusal.kind);
        EXPECT_EQ(Values("SITE", 3), MXStringArray{});
    }
    // Unlike the whole-number fields above, which grow to take a longer value.
    EXPECT_EQ(m_engine.m_zraFile.FindTable("SITE")->GetField(2)->m_nWidth, 6) << "a date field is never widened";
}

} // namespace
