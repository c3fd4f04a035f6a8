#include "FileIO/ZRM/Translator/ZrmAttributeTable.h"
#include "FileIO/ZRM/Translator/ZrmBinaryFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

ZrmFieldDef Field(const char* name, std::int16_t type, std::int16_t width, std::int16_t decimals = 0)
{
    ZrmFieldDef field;
    field.Set(name, type, width, decimals, 1);
    return field;
}

std::string Stored(const ZrmAttributeRecord& record, std::size_t offset, std::size_t width)
{
    const auto& area = record.FieldArea();
    return std::string(area.begin() + static_cast<std::ptrdiff_t>(offset),
                       area.begin() + static_cast<std::ptrdiff_t>(offset + width));
}

} // namespace

TEST(ZrmAttributeRecord, StoresNumericValuesAndReportsOverflow)
{
    struct Case
    {
        std::int16_t width;
        std::int16_t decimals;
        const char* text;
        const char* stored; // nullptr: the value does not fit and is refused
        const char* readBack;
    } cases[] = {
        {7, 2, "12.5", "   1250", "   12.50"},
        {7, 2, "-3", "   -300", "   -3.00"},
        {7, 2, "", "\0\0\0\0\0\0\0", ""},
        {5, 2, "-12.3", "-1230", "-12.30"},
        {6, 2, "-12.3", " -1230", " -12.30"},
        {7, 2, "0.125", "    012", "    0.12"},
        {7, 2, "12345.789", "1234578", "12345.78"},
        {3, 3, ".5", "500", ".500"},
        // A zero integer part needs no position (or one, for the sign): nothing is lost.
        {3, 3, "0.5", "500", ".500"},
        {3, 3, "0.125", "125", ".125"},
        {3, 2, "-0.25", "-25", "-.25"},
        {3, 3, "-0.0000000", "000", ".000"},
        {4, 2, "0.5", " 050", " 0.50"},
        {9, 0, "123456789", "123456789", "123456789"},
        {5, 0, "-42", "-42\0\0", "-42"},
        // Too many integer digits: refused, never the last digits of the value.
        {7, 2, "123456.789", nullptr, nullptr},
        {5, 2, "-123.4", nullptr, nullptr},
        {3, 3, "-0.5", nullptr, nullptr},
        {3, 2, "10.5", nullptr, nullptr},
        {9, 0, "1234567890", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in width " + std::to_string(c.width));
        CZrmAttributeTable table;
        const ZrmFieldDef numeric = Field("V", ZRM_FIELD_NUMERIC, c.width, c.decimals);
        ASSERT_EQ(table.AddField(numeric), 0);
        ZrmAttributeRecord* record = table.AddRecord(1);
        ASSERT_NE(record, nullptr);
        const std::string before = Stored(*record, 0, static_cast<std::size_t>(c.width));

        const bool fits = c.stored != nullptr;
        EXPECT_EQ(record->SetText(0, numeric, c.text), fits);
        EXPECT_EQ(ZrmAttributeRecord::RequiredNumericWidth(c.text, c.decimals) <= c.width, fits);
        if (!fits) {
            EXPECT_EQ(Stored(*record, 0, static_cast<std::size_t>(c.width)), before);
            continue;
        }
        EXPECT_EQ(Stored(*record, 0, static_cast<std::size_t>(c.width)),
                  std::string(c.stored, static_cast<std::size_t>(c.width)));
        std::string text;
        EXPECT_TRUE(record->GetText(0, numeric, text, 2047));
        EXPECT_EQ(text, c.readBack);
    }
}

// What a file holds wider than its field is kept cut as the format cuts it: the last
// digits of a number's integer part, the first bytes (whole characters) of any other value.
TEST(ZrmAttributeRecord, ValuesTooWideForTheFieldAreKeptCut)
{
    const struct
    {
        std::int16_t type;
        std::int16_t width;
        std::int16_t decimals;
        std::string text;
        std::string stored;
    } cases[] = {
        {ZRM_FIELD_NUMERIC, 7, 2, "123456.789", "2345678"},
        {ZRM_FIELD_NUMERIC, 5, 2, "-123.4", "-2340"},
        {ZRM_FIELD_NUMERIC, 3, 2, "10.5", "050"},
        {ZRM_FIELD_NUMERIC, 5, 1, "50000", "00000"},
        {ZRM_FIELD_NUMERIC, 9, 0, "1234567890", "123456789"},
        {ZRM_FIELD_STRING, 3, 0, "\xB0\xA1\xB3\xAA", std::string("\xB0\xA1\0", 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CZrmAttributeTable table;
        const ZrmFieldDef field = Field("V", c.type, c.width, c.decimals);
        ASSERT_EQ(table.AddField(field), 0);
        ZrmAttributeRecord* record = table.AddRecord(1);
        ASSERT_NE(record, nullptr);
        record->SetCutStoredText(0, field, c.text);
        EXPECT_EQ(Stored(*record, 0, static_cast<std::size_t>(c.width)), c.stored);
    }
}

TEST(ZrmAttributeRecord, ReadingIntoASmallOutputCutsTheValue)
{
    CZrmAttributeTable table;
    const ZrmFieldDef numeric = Field("V", ZRM_FIELD_NUMERIC, 6, 2);
    table.AddField(numeric);
    ZrmAttributeRecord* record = table.AddRecord(1);
    std::string text;
    // A blank field reads as an empty value.
    EXPECT_TRUE(record->GetText(0, numeric, text, 10));
    EXPECT_EQ(text, "");

    record->SetText(0, numeric, "-12.3");
    struct Case
    {
        std::int32_t outputSize;
        const char* text;
        bool whole;
    } cases[] = {{10, " -12.30", true}, {6, " -12.30", true}, {4, " -12.", false}, {3, " -1", false}};
    for (const Case& c : cases) {
        EXPECT_EQ(record->GetText(0, numeric, text, c.outputSize), c.whole) << c.outputSize;
        EXPECT_EQ(text, c.text) << c.outputSize;
    }
}

TEST(ZrmAttributeRecord, DoublesAreCutToTheDecimalsAndTextsToTheWidthBetweenCharacters)
{
    CZrmAttributeTable table;
    const ZrmFieldDef amount = Field("AMOUNT", ZRM_FIELD_NUMERIC, 7, 2);
    const ZrmFieldDef count = Field("COUNT", ZRM_FIELD_NUMERIC, 4);
    const ZrmFieldDef name = Field("NAME", ZRM_FIELD_STRING, 5);
    table.AddField(amount);
    table.AddField(count);
    table.AddField(name);
    ZrmAttributeRecord* record = table.AddRecord(3);

    EXPECT_TRUE(record->SetDouble(0, amount, 0.125));
    EXPECT_EQ(Stored(*record, 0, 7), "    012");
    EXPECT_TRUE(record->SetDouble(0, amount, 2.5));
    EXPECT_EQ(Stored(*record, 0, 7), "    250");
    EXPECT_FALSE(record->SetDouble(0, amount, 1e20));
    const ZrmFieldDef fraction = Field("FRACTION", ZRM_FIELD_NUMERIC, 3, 3);
    CZrmAttributeTable fractions;
    fractions.AddField(fraction);
    ZrmAttributeRecord* small = fractions.AddRecord(4);
    EXPECT_TRUE(small->SetDouble(0, fraction, 0.125));
    EXPECT_EQ(Stored(*small, 0, 3), "125");
    EXPECT_TRUE(record->SetInt(7, count, -123));
    EXPECT_FALSE(record->SetInt(7, count, 12345));

    // Three syllables take six CP949 bytes; the field keeps the two that fit whole.
    EXPECT_TRUE(record->SetText(11, name, "가나다"));
    std::string text;
    EXPECT_TRUE(record->GetText(11, name, text, 2047));
    EXPECT_EQ(text, "가나");
    EXPECT_EQ(static_cast<unsigned char>(record->FieldArea()[15]), 0);
    // A field outside the record is refused, not read or written.
    EXPECT_FALSE(record->SetText(12, name, "x"));
    EXPECT_FALSE(record->GetText(12, name, text, 2047));
}

TEST(ZrmAttributeTable, AddFieldRaisesWidthToDecimalsAndRelaysExistingRecords)
{
    CZrmAttributeTable table;
    EXPECT_EQ(table.AddRecord(1), nullptr) << "a table without fields takes no records";
    EXPECT_EQ(table.AddField(Field("bad", 3, 4)), -1);
    EXPECT_EQ(table.AddField(Field("bad", ZRM_FIELD_STRING, -4)), -1);
    EXPECT_EQ(table.GetFieldCount(), 0);

    const ZrmFieldDef name = Field("name", ZRM_FIELD_STRING, 6);
    ASSERT_EQ(table.AddField(name), 0);
    EXPECT_EQ(table.GetField(0)->m_strName, "NAME");
    ZrmAttributeRecord* first = table.AddRecord(10);
    first->SetText(0, name, "Park");
    table.AddRecord(11)->SetText(0, name, "Lake");

    ASSERT_EQ(table.AddField(Field("area", ZRM_FIELD_NUMERIC, 3, 5)), 1);
    const ZrmFieldDef& area = *table.GetField(1);
    EXPECT_EQ(area.m_nWidth, 5);
    EXPECT_EQ(table.GetRecordLength(), 11);
    EXPECT_EQ(table.GetField(2), nullptr);

    // The records hold the new field, blank, beside their old values.
    std::string text;
    for (std::int32_t i = 0; i < 2; ++i) {
        ZrmAttributeRecord* record = table.GetRecord(i);
        ASSERT_EQ(record->FieldArea().size(), 11u);
        EXPECT_TRUE(record->GetText(6, area, text, 2047));
        EXPECT_EQ(text, "");
    }
    EXPECT_TRUE(first->SetText(6, area, ".25"));
    first->GetText(0, name, text, 2047);
    EXPECT_EQ(text, "Park");
    table.UpdateDataSize();
    EXPECT_EQ(table.GetDataSize(), (11 + 4) * 2);
}

TEST(ZrmAttributeTable, RecordPointersStayValidWhileManyRecordsAreAdded)
{
    CZrmAttributeTable table;
    const ZrmFieldDef id = Field("ID", ZRM_FIELD_NUMERIC, 9);
    table.AddField(id);
    std::vector<ZrmAttributeRecord*> kept;
    for (std::int32_t key = 0; key < 1000; ++key) {
        ZrmAttributeRecord* record = table.AddRecord(key);
        record->SetInt(0, id, key * 7);
        kept.push_back(record);
    }
    for (std::int32_t key = 1000; key < 20000; ++key)
        table.AddRecord(key);
    std::string text;
    for (std::int32_t key = 0; key < 1000; ++key) {
        ASSERT_EQ(kept[static_cast<std::size_t>(key)], table.GetRecord(key));
        ASSERT_EQ(kept[static_cast<std::size_t>(key)]->m_nKey, key);
        kept[static_cast<std::size_t>(key)]->GetText(0, id, text, 2047);
        ASSERT_EQ(text, std::to_string(key * 7));
    }
    EXPECT_EQ(table.GetRecord(20000), nullptr);
    EXPECT_EQ(table.GetRecord(-1), nullptr);
}

TEST(ZrmAttributeTable, RemovingARecordKeepsTheOrderOfTheOthers)
{
    CZrmAttributeTable table;
    const ZrmFieldDef value = Field("V", ZRM_FIELD_NUMERIC, 4);
    table.AddField(value);
    // Values: key x 100 + position.
    const std::int32_t keys0[] = {5, 7, 5, 9, 11};
    for (std::int32_t i = 0; i < 5; ++i)
        table.AddRecord(keys0[i])->SetInt(0, value, keys0[i] * 100 + i);
    auto keys = [&] {
        std::vector<std::int32_t> result;
        for (std::int32_t i = 0; i < table.GetRecordCount(); ++i)
            result.push_back(table.GetRecord(i)->m_nKey);
        return result;
    };
    EXPECT_TRUE(table.RemoveRecord(5));
    EXPECT_EQ(keys(), (std::vector<std::int32_t>{7, 5, 9, 11}));
    std::string text;
    table.FindRecord(5)->GetText(0, value, text, 2047);
    EXPECT_EQ(text, "502") << "the second record of key 5 stays";
    EXPECT_FALSE(table.RemoveRecord(42));

    EXPECT_TRUE(table.RemoveRecordAt(2));
    EXPECT_EQ(keys(), (std::vector<std::int32_t>{7, 5, 11}));
    table.GetRecord(2)->GetText(0, value, text, 2047);
    EXPECT_EQ(text, "1104");
    EXPECT_FALSE(table.RemoveRecordAt(3));
    EXPECT_EQ(table.FindRecord(9), nullptr);
}

TEST(ZrmAttributeTable, RemovalMovesLaterRecordsAcrossPagesAndFreedSlotsComeBackBlank)
{
    CZrmAttributeTable table;
    const ZrmFieldDef value = Field("V", ZRM_FIELD_STRING, 6);
    table.AddField(value);
    for (std::int32_t key = 0; key < 300; ++key)
        table.AddRecord(key)->SetInt(0, value, key);
    ASSERT_TRUE(table.RemoveRecordAt(5));
    ASSERT_TRUE(table.RemoveRecord(299));
    ASSERT_EQ(table.GetRecordCount(), 298);
    std::string text;
    for (std::int32_t i = 0; i < table.GetRecordCount(); ++i) {
        const std::int32_t key = i < 5 ? i : i + 1;
        ASSERT_EQ(table.GetRecord(i)->m_nKey, key);
        table.GetRecord(i)->GetText(0, value, text, 2047);
        ASSERT_EQ(text, std::to_string(key));
    }
    ZrmAttributeRecord* added = table.AddRecord(1000);
    added->GetText(0, value, text, 2047);
    EXPECT_EQ(text, "");
    while (table.GetRecordCount() > 0)
        table.RemoveRecordAt(table.GetRecordCount() - 1);
    table.AddRecord(7)->GetText(0, value, text, 2047);
    EXPECT_EQ(text, "");
}

TEST(ZrmAttributeFile, NamesAreUpperCasedAndFoundByTheirFirst127Cp949Bytes)
{
    CZrmAttributeFile file;
    CZrmAttributeTable* road = file.AddTable("Road", 1);
    EXPECT_EQ(road->GetName(), "ROAD");
    EXPECT_EQ(file.FindTable("road"), road);
    EXPECT_EQ(file.FindTable("ROAD"), road);
    EXPECT_EQ(file.FindTable("rail"), nullptr);
    // Names need not be unique: the first is found.
    file.AddTable("ROAD", 2);
    EXPECT_EQ(file.FindTable("Road")->GetId(), 1);

    const std::string longName(200, 'x');
    CZrmAttributeTable* cut = file.AddTable(longName, 3);
    EXPECT_EQ(cut->GetName(), std::string(127, 'X'));
    EXPECT_EQ(file.FindTable(longName + "tail"), cut);

    // Seventy syllables take 140 CP949 bytes: 63 fit in 127 bytes, never half a one.
    std::string korean;
    for (int i = 0; i < 70; ++i)
        korean += "건";
    CZrmAttributeTable* hangul = file.AddTable("a" + korean, 4);
    std::string expected = "A";
    for (int i = 0; i < 63; ++i)
        expected += "건";
    EXPECT_EQ(hangul->GetName(), expected);
    EXPECT_EQ(file.FindTable("a" + korean), hangul);

    EXPECT_EQ(file.GetTable(-1), nullptr);
    EXPECT_EQ(file.GetTable(file.GetTableCount()), nullptr);
    EXPECT_TRUE(file.RemoveTable("road"));
    EXPECT_EQ(file.FindTable("road")->GetId(), 2);
    EXPECT_FALSE(file.RemoveTableAt(4));
    EXPECT_TRUE(file.RemoveTableAt(0));
    EXPECT_EQ(file.GetTable(0), cut);
}
