#include "FileIO/ZRM/Translator/ZrmAttributeTable.h"
#include "FileIO/ZRM/Translator/ZrmBinaryFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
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

// A value wider than its field widens the field to hold it whole, never the last digits
// of a number: the width asked for is the number's integer digits (without what carries
// nothing) and the field's decimals, or the bytes of any other value. Widening keeps the
// values of every record, blanks going before a number's digits, and the fields after
// the widened one in place.
TEST(ZrmAttributeTable, AValueTooWideForItsFieldWidensTheFieldAndEveryRecordKeepsItsValue)
{
    const struct
    {
        std::int16_t type;
        std::int16_t width;
        std::int16_t decimals;
        std::string kept; // the value a record holds before the widening
        std::string wide; // the value that does not fit
        std::int32_t needed;
        std::string keptRead; // the kept value read back after the widening
        std::string wideRead;
    } cases[] = {
        {ZRM_FIELD_NUMERIC, 7, 2, "12.5", "123456.789", 8, "    12.50", "123456.78"},
        {ZRM_FIELD_NUMERIC, 5, 2, "-1.5", "-123.4", 6, "  -1.50", "-123.40"},
        {ZRM_FIELD_NUMERIC, 3, 2, "", "-0000010.5", 5, "", "-10.50"},
        {ZRM_FIELD_NUMERIC, 4, 0, "-42", "1234567890", 10, "-42", "1234567890"},
        {ZRM_FIELD_STRING, 3, 0, "ab", "\xB0\xA1\xB3\xAA", 4, "ab", "가나"},
        {ZRM_FIELD_DATE, 0, 0, "", "20240131", 8, "", "20240131"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wide);
        CZrmAttributeTable table;
        ASSERT_EQ(table.AddField(Field("V", c.type, c.width, c.decimals)), 0);
        ASSERT_EQ(table.AddField(Field("AFTER", ZRM_FIELD_STRING, 4)), 1);
        for (std::int32_t key = 1; key <= 130; ++key) {
            ZrmAttributeRecord* record = table.AddRecord(key);
            ASSERT_NE(record, nullptr);
            EXPECT_TRUE(record->SetStoredText(0, *table.GetField(0), c.kept));
            EXPECT_TRUE(record->SetText(c.width, *table.GetField(1), "k" + std::to_string(key % 100)));
        }
        EXPECT_EQ(table.WidthToHold(0, c.kept), c.width);
        ASSERT_EQ(table.WidthToHold(0, c.wide), c.needed);
        ASSERT_TRUE(table.WidenField(0, c.needed));
        EXPECT_EQ(table.GetField(0)->m_nWidth, c.needed);
        EXPECT_EQ(table.GetRecordLength(), c.needed + 4);
        ZrmAttributeRecord* wide = table.AddRecord(131);
        ASSERT_TRUE(wide->SetStoredText(0, *table.GetField(0), c.wide));
        std::string text;
        EXPECT_TRUE(wide->GetText(0, *table.GetField(0), text, 2047));
        EXPECT_EQ(text, c.wideRead);
        for (std::int32_t i = 0; i < 130; ++i) {
            const ZrmAttributeRecord& record = *table.GetRecord(i);
            ASSERT_EQ(record.m_nKey, i + 1);
            record.GetText(0, *table.GetField(0), text, 2047);
            EXPECT_EQ(text, c.keptRead);
            record.GetText(c.needed, *table.GetField(1), text, 2047);
            EXPECT_EQ(text, "k" + std::to_string((i + 1) % 100));
        }
    }
    // Wider than a field can be: refused, the table as it was.
    CZrmAttributeTable table;
    table.AddField(Field("V", ZRM_FIELD_STRING, 5));
    table.AddRecord(1)->SetText(0, *table.GetField(0), "abc");
    EXPECT_FALSE(table.WidenField(0, 40000));
    EXPECT_EQ(table.GetField(0)->m_nWidth, 5);
    EXPECT_TRUE(table.WidenField(0, 3));
    EXPECT_EQ(table.GetField(0)->m_nWidth, 5);
}

// A double goes into a field of up to seven decimals through "%.7f", as ever; a field of
// more decimals keeps the digits it declares: the double's shortest text when that fits
// its decimals, else the double rounded to them. A negative number below "%.7f"'s last
// digit stays itself, not a negative zero.
TEST(ZrmAttributeRecord, DoublesKeepTheDigitsTheirFieldDeclares)
{
    const struct
    {
        std::int16_t width;
        std::int16_t decimals;
        double value;
        const char* read;
    } cases[] = {
        {24, 15, 1.234567890123, "        1.234567890123000"},
        // The double nearest 12345678.123456789 reads back from 12345678.12345679.
        {24, 15, 12345678.123456789, " 12345678.123456790000000"},
        {24, 15, -1e-15, "       -0.000000000000001"},
        {20, 12, 0.1, "       0.100000000000"},
        {12, 10, 1.0 / 3.0, " 0.3333333333"},
        {10, 8, -2.5, "-2.50000000"},
        // Up to seven decimals: "%.7f" and the field's first decimals.
        {9, 2, 2.999, "      2.99"},
        {12, 7, 1.23456789, "    1.2345679"},
        {9, 2, -1e-15, "     -0.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.read);
        CZrmAttributeTable table;
        const ZrmFieldDef field = Field("V", ZRM_FIELD_NUMERIC, c.width, c.decimals);
        table.AddField(field);
        ZrmAttributeRecord* record = table.AddRecord(1);
        ASSERT_TRUE(record->SetDouble(0, field, c.value));
        std::string text;
        EXPECT_TRUE(record->GetText(0, field, text, 2047));
        EXPECT_EQ(text, c.read);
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

TEST(ZrmAttributeTable, RecordsPackedWiderThanTheRoomsOfTheStoreAreKeptWhole)
{
    // A number right-aligned in a wide field packs to the field's whole width: records
    // wider than the first rooms the table keeps records in, and growing past the next.
    for (const std::int16_t width : {std::int16_t{16400}, std::int16_t{20000}, std::int16_t{32767}}) {
        SCOPED_TRACE(width);
        CZrmAttributeTable table;
        ASSERT_EQ(table.AddField(Field("N", ZRM_FIELD_NUMERIC, width, 2)), 0);
        ASSERT_EQ(table.AddField(Field("T", ZRM_FIELD_STRING, width)), 1);
        const auto text = [](int key) { return std::string(static_cast<std::size_t>(key) * 100, 'a' + key % 26); };
        for (int key = 1; key <= 70; ++key) {
            ZrmAttributeRecord* record = table.AddRecord(key);
            ASSERT_NE(record, nullptr);
            ASSERT_TRUE(record->SetText(0, *table.GetField(0), std::to_string(key) + ".25"));
            ASSERT_TRUE(record->SetText(width, *table.GetField(1), text(key)));
        }
        for (int key = 1; key <= 70; ++key) {
            const ZrmAttributeRecord& record = *table.GetRecord(key - 1);
            std::string value;
            EXPECT_TRUE(record.GetText(0, *table.GetField(0), value, ZRM_WHOLE_VALUE));
            const std::string number = std::to_string(key) + ".25";
            EXPECT_EQ(value, std::string(static_cast<std::size_t>(width) + 1 - number.size(), ' ') + number);
            EXPECT_TRUE(record.GetText(width, *table.GetField(1), value, ZRM_WHOLE_VALUE));
            EXPECT_EQ(value, text(key));
        }
    }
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

// Records keep their values packed, one record at a time open in full: whatever order
// records are added, changed again, read and removed in, every field area equals the
// one a plain array of fixed-width areas holds. Wide fields, values of 255 bytes and
// more, zero bytes inside a value and reads at offsets that are not a field's start are
// all covered; enough changes are made for the store to be compacted several times.
TEST(ZrmAttributeTable, PackedRecordsMatchPlainFieldAreasThroughAnyOrderOfChanges)
{
    CZrmAttributeTable table;
    const std::vector<ZrmFieldDef> fields = {
        Field("ID", ZRM_FIELD_NUMERIC, 9),      Field("NAME", ZRM_FIELD_STRING, 300),
        Field("AREA", ZRM_FIELD_NUMERIC, 9, 2), Field("NOTE", ZRM_FIELD_STRING, 40),
        Field("EMPTY", ZRM_FIELD_STRING, 0),    Field("DAY", ZRM_FIELD_DATE, 8)};
    std::vector<std::int32_t> offsets;
    std::int32_t length = 0;
    for (const ZrmFieldDef& field : fields) {
        ASSERT_GE(table.AddField(field), 0);
        offsets.push_back(length);
        length += field.m_nWidth;
    }
    struct Plain
    {
        std::int32_t key;
        std::vector<std::uint8_t> area;
    };
    std::vector<Plain> plain;
    std::mt19937 random(17);
    const auto pick = [&random](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
    // A value of up to the field's width, now and then with a zero byte inside it.
    const auto value = [&](const ZrmFieldDef& field) {
        std::string text(pick(static_cast<std::size_t>(field.m_nWidth) + 1), 'a');
        for (char& c : text)
            c = static_cast<char>('a' + pick(26));
        if (text.size() > 2 && pick(4) == 0)
            text[pick(text.size() - 1)] = '\0';
        return text;
    };
    const auto compare = [&] {
        ASSERT_EQ(table.GetRecordCount(), static_cast<std::int32_t>(plain.size()));
        for (std::size_t i = 0; i < plain.size(); ++i) {
            const ZrmAttributeRecord& record = *table.GetRecord(static_cast<std::int32_t>(i));
            ASSERT_EQ(record.m_nKey, plain[i].key) << i;
            ASSERT_EQ(record.FieldArea(), plain[i].area) << i;
            for (std::size_t f = 0; f < fields.size(); ++f) {
                const auto* at = reinterpret_cast<const char*>(plain[i].area.data()) + offsets[f];
                const std::string_view expected(at, strnlen(at, static_cast<std::size_t>(fields[f].m_nWidth)));
                ASSERT_EQ(record.StoredValue(offsets[f], fields[f]), expected) << i << " " << f;
            }
            // Eight bytes across the first two fields, read as one field.
            const ZrmFieldDef across = Field("X", ZRM_FIELD_STRING, 8);
            const auto* at = reinterpret_cast<const char*>(plain[i].area.data()) + 5;
            ASSERT_EQ(record.StoredValue(5, across), std::string_view(at, strnlen(at, 8))) << i;
        }
    };
    for (int round = 0; round < 60; ++round) {
        for (int n = 0; n < 40; ++n) {
            const std::int32_t key = static_cast<std::int32_t>(pick(1000));
            ZrmAttributeRecord* record = table.AddRecord(key);
            plain.push_back({key, std::vector<std::uint8_t>(static_cast<std::size_t>(length))});
            const std::size_t f = pick(fields.size());
            if (fields[f].m_nType != ZRM_FIELD_NUMERIC) {
                const std::string text = value(fields[f]);
                ASSERT_TRUE(record->SetStoredText(offsets[f], fields[f], text));
                std::copy(text.begin(), text.end(), plain.back().area.begin() + offsets[f]);
            }
        }
        // Earlier records changed again, each one opened and packed anew.
        for (int n = 0; n < 200 && !plain.empty(); ++n) {
            const std::size_t i = pick(plain.size());
            const std::size_t f = pick(fields.size());
            ZrmAttributeRecord& record = *table.GetRecord(static_cast<std::int32_t>(i));
            auto field = plain[i].area.begin() + offsets[f];
            std::fill(field, field + fields[f].m_nWidth, std::uint8_t{0});
            if (pick(5) == 0) {
                record.ClearField(offsets[f], fields[f]);
            } else if (fields[f].m_nType == ZRM_FIELD_NUMERIC) {
                ASSERT_TRUE(record.SetInt(offsets[f], fields[f], static_cast<std::int32_t>(i)));
                // With decimals: right-aligned before two fraction digits.
                const std::string digits = std::to_string(i);
                const std::string text =
                    fields[f].m_nDecimals > 0 ? std::string(7 - digits.size(), ' ') + digits + "00" : digits;
                std::copy(text.begin(), text.end(), field);
            } else {
                const std::string text = value(fields[f]);
                ASSERT_TRUE(record.SetStoredText(offsets[f], fields[f], text));
                std::copy(text.begin(), text.end(), field);
            }
        }
        if (round % 3 == 0 && plain.size() > 10) {
            const std::size_t i = pick(plain.size());
            ASSERT_TRUE(table.RemoveRecordAt(static_cast<std::int32_t>(i)));
            plain.erase(plain.begin() + static_cast<std::ptrdiff_t>(i));
            std::vector<bool> marked(plain.size());
            for (std::size_t k = 0; k < marked.size(); k += 7)
                marked[k] = true;
            table.RemoveRecordsAt(marked);
            for (std::size_t k = marked.size(); k-- > 0;)
                if (marked[k])
                    plain.erase(plain.begin() + static_cast<std::ptrdiff_t>(k));
        }
        compare();
    }
    // A field added later reads blank in every record; the others keep their values.
    const ZrmFieldDef late = Field("LATE", ZRM_FIELD_STRING, 12);
    ASSERT_GE(table.AddField(late), 0);
    for (Plain& p : plain)
        p.area.resize(p.area.size() + 12, 0);
    compare();
}

// A field widened for a value an edit gives keeps every record's value: text and whole
// numbers as they were, numbers with more decimals with zeros after their fraction. A
// layout that would lose a digit is refused with the table unchanged.
TEST(ZrmAttributeTable, WidenFieldKeepsEveryRecordsValue)
{
    CZrmAttributeTable table;
    for (const ZrmFieldDef& field : {Field("name", ZRM_FIELD_STRING, 4), Field("amt", ZRM_FIELD_NUMERIC, 7, 2),
                                     Field("cnt", ZRM_FIELD_NUMERIC, 5), Field("note", ZRM_FIELD_STRING, 3)})
        ASSERT_GE(table.AddField(field), 0);
    const std::vector<std::vector<std::string>> given = {
        {"가나", "12.5", "-42", "abc"}, {"", "", "", ""}, {"x", "-3", "7", ""}};
    const auto offsets = [&] {
        std::vector<std::int32_t> at;
        std::int32_t offset = 0;
        for (std::int32_t i = 0; i < table.GetFieldCount(); ++i) {
            at.push_back(offset);
            offset += table.GetField(i)->m_nWidth;
        }
        return at;
    };
    for (std::size_t r = 0; r < given.size(); ++r) {
        ZrmAttributeRecord* record = table.AddRecord(static_cast<std::int32_t>(r + 1));
        for (std::int32_t i = 0; i < 4; ++i)
            ASSERT_TRUE(record->SetText(offsets()[static_cast<std::size_t>(i)], *table.GetField(i),
                                        given[r][static_cast<std::size_t>(i)]));
    }
    const auto texts = [&] {
        std::vector<std::vector<std::string>> all;
        for (std::int32_t r = 0; r < table.GetRecordCount(); ++r) {
            all.emplace_back();
            for (std::int32_t i = 0; i < table.GetFieldCount(); ++i) {
                std::string text;
                table.GetRecord(r)->GetText(offsets()[static_cast<std::size_t>(i)], *table.GetField(i), text, 2047);
                all.back().push_back(text.substr(std::min(text.find_first_not_of(' '), text.size())));
            }
        }
        return all;
    };

    const struct
    {
        std::int32_t field;
        std::int16_t width, decimals;
        bool bWidened;
        std::vector<std::vector<std::string>> texts;
    } steps[] = {
        {0, 8, 0, true, {{"가나", "12.50", "-42", "abc"}, {"", "", "", ""}, {"x", "-3.00", "7", ""}}},
        {1, 9, 2, true, {{"가나", "12.50", "-42", "abc"}, {"", "", "", ""}, {"x", "-3.00", "7", ""}}},
        {1, 10, 3, true, {{"가나", "12.500", "-42", "abc"}, {"", "", "", ""}, {"x", "-3.000", "7", ""}}},
        {2, 7, 2, true, {{"가나", "12.500", "-42.00", "abc"}, {"", "", "", ""}, {"x", "-3.000", "7.00", ""}}},
        // Narrower, fewer decimals, less room for the integer part: refused.
        {0, 3, 0, false, {}},
        {1, 10, 2, false, {}},
        {1, 10, 5, false, {}},
        {9, 10, 0, false, {}},
    };
    std::vector<std::vector<std::string>> expected = texts();
    for (const auto& step : steps) {
        SCOPED_TRACE(std::to_string(step.field) + ": " + std::to_string(step.width) + "," +
                     std::to_string(step.decimals));
        const std::int32_t length = table.GetRecordLength();
        EXPECT_EQ(table.WidenField(step.field, step.width, step.decimals), step.bWidened);
        if (step.bWidened) {
            expected = step.texts;
            EXPECT_EQ(table.GetField(step.field)->m_nWidth, step.width);
        } else {
            EXPECT_EQ(table.GetRecordLength(), length);
        }
        EXPECT_EQ(texts(), expected);
    }
    // The widened fields take values as wide as they are now.
    ZrmAttributeRecord* record = table.GetRecord(2);
    EXPECT_TRUE(record->SetText(offsets()[0], *table.GetField(0), "가나다라"));
    EXPECT_TRUE(record->SetText(offsets()[1], *table.GetField(1), "123456.125"));
    EXPECT_EQ(texts()[2], (std::vector<std::string>{"가나다라", "123456.125", "7.00", ""}));
}

// A record added with its values at once holds each field's bytes as a blank record given
// the same values one by one does, for every kind of field and value (cut texts, numbers
// with implied decimals, numbers too wide, blanks, a zero byte inside), and a table of
// many wide fields takes about the bytes of its values.
TEST(ZrmAttributeTable, ARecordAddedWithItsValuesHoldsWhatSettingThemOneByOneGives)
{
    const std::vector<ZrmFieldDef> fields = {
        Field("NAME", ZRM_FIELD_STRING, 6),     Field("AREA", ZRM_FIELD_NUMERIC, 7, 2),
        Field("CODE", ZRM_FIELD_NUMERIC, 4),    Field("DAY", ZRM_FIELD_DATE, 8),
        Field("EMPTY", ZRM_FIELD_STRING, 0),    Field("WIDE", ZRM_FIELD_STRING, 32767),
        Field("SHARE", ZRM_FIELD_NUMERIC, 3, 3)};
    const std::vector<std::vector<std::string>> rows = {
        {"Park", "12.5", "12", "20240131", "x", "wide", "0.125"},
        {"Riverside", "-3", "12345", "", "", "", "-0.5"},
        {"\xb0\xa1\xb3\xaa\xb4\xd9\xb6\xf3", "123456.789", "-12", "2024", "", std::string(5, 'w'), "1"},
        {std::string("a\0b", 3), "", "", "", "", "", ""},
        {"", "0.5"},
        {},
    };
    CZrmAttributeTable byValues;
    CZrmAttributeTable oneByOne;
    for (const ZrmFieldDef& field : fields) {
        ASSERT_GE(byValues.AddField(field), 0);
        ASSERT_GE(oneByOne.AddField(field), 0);
    }
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const std::vector<std::string_view> values(rows[r].begin(), rows[r].end());
        ASSERT_NE(byValues.AddRecordOfValues(static_cast<std::int32_t>(r), values), nullptr);
        ZrmAttributeRecord* record = oneByOne.AddRecord(static_cast<std::int32_t>(r));
        for (std::size_t i = 0; i < values.size(); ++i)
            record->SetStoredText(oneByOne.GetFieldOffset(static_cast<std::int32_t>(i)), fields[i], values[i]);
    }
    for (std::int32_t r = 0; r < byValues.GetRecordCount(); ++r)
        for (std::int32_t i = 0; i < byValues.GetFieldCount(); ++i) {
            SCOPED_TRACE("row " + std::to_string(r) + " field " + std::to_string(i));
            EXPECT_EQ(byValues.GetRecord(r)->m_nKey, r);
            EXPECT_EQ(byValues.GetRecord(r)->FieldBytes(byValues.GetFieldOffset(i), fields[i]),
                      oneByOne.GetRecord(r)->FieldBytes(oneByOne.GetFieldOffset(i), fields[i]));
        }
    // A table without fields takes no record.
    CZrmAttributeTable none;
    EXPECT_EQ(none.AddRecordOfValues(1, {}), nullptr);
}
