#include "Database/MXDbaseReadHold.h"
#include "Database/MXDbaseStore.h"
#include "Database/MXValueFit.h"
#include "DatabaseTestSupport.h"
#include "Platform/Profile.h"
#include "Platform/Prompt.h"

#include <fstream>
#include <gdal.h>
#include <gtest/gtest.h>
#include <map>
#include <ogr_api.h>
#include <shapefil.h>

namespace {

using Strings = CMXDbaseStore::Strings;

class DbaseStoreTest : public DatabaseFileTest
{
protected:
    void SetUp() override
    {
        DatabaseFileTest::SetUp();
        MXProfile::SetStoragePath(Path("profile.ini"));
        m_path = Path("roads.dbf");
        DBFHandle h = DBFCreate(m_path.c_str());
        ASSERT_NE(h, nullptr);
        DBFClose(h);
        m_store.SetPath(m_path);
    }
    void TearDown() override
    {
        MXProfile::SetStoragePath(std::string());
        DatabaseFileTest::TearDown();
    }

    CMXScriptedPrompts m_prompts;
    std::string m_path;
    CMXDbaseStore m_store;
};

TEST_F(DbaseStoreTest, FieldsFollowTheTypeTexts)
{
    MXProfile::WriteProfileInt("Application", "Setting_DecimalPlace", 3);
    EXPECT_EQ(m_store.CreateTable({"ID"}, {"long", "string"}), 0);
    // Every type text makes a field: "short" a whole number of 6 places, read as "long".
    ASSERT_EQ(m_store.CreateTable({"ID", "NAME", "KIND", "WIDTH"}, {"LONG", "string", "short", "double"}), 1);
    EXPECT_EQ(*m_store.GetFieldNames(), (Strings{"ID", "NAME", "KIND", "WIDTH"}));
    EXPECT_EQ(m_store.GetFieldType("ID"), "long");
    EXPECT_EQ(m_store.GetFieldType("NAME"), "string");
    EXPECT_EQ(m_store.GetFieldType("KIND"), "long");
    EXPECT_EQ(m_store.GetFieldType("name"), "");
    EXPECT_EQ(m_store.GetFieldTypeAt("WIDTH", 3), "double");
    EXPECT_EQ(m_store.GetFieldTypeAt("NAME", 3), "");
    DBFHandle h = DBFOpen(m_path.c_str(), "rb");
    int width = 0;
    int decimals = 0;
    DBFGetFieldInfo(h, 3, nullptr, &width, &decimals);
    int shortWidth = 0;
    DBFGetFieldInfo(h, 2, nullptr, &shortWidth, nullptr);
    DBFClose(h);
    EXPECT_EQ(width, 16);
    EXPECT_EQ(decimals, 3);
    EXPECT_EQ(shortWidth, 6);

    EXPECT_EQ(*m_store.GetTableNames(), (Strings{"roads"}));
    EXPECT_EQ(m_store.TableExists("roads"), 0);
    EXPECT_EQ(m_store.TableExists(m_path), 1);
    CMXDbaseStore missing(Path("none.dbf"));
    EXPECT_TRUE(missing.GetTableNames()->empty());
    EXPECT_EQ(missing.GetFieldNames(), nullptr);
    EXPECT_EQ(missing.GetFieldCount(), 0);
}

TEST_F(DbaseStoreTest, RecordNumberIsTheEntityId)
{
    ASSERT_EQ(m_store.CreateTable({"ID", "NAME", "WIDTH"}, {"long", "string", "double"}), 1);
    ASSERT_EQ(m_store.InsertEmptyRecord(0), 1);
    ASSERT_EQ(m_store.InsertRecordByFields({"1", "한강대로", "12.5"}), 1);
    EXPECT_EQ(m_store.GetRecordCount(), 2);

    // An empty record holds no values, its numbers neither (never 0); field 0 of a record
    // written by its fields is never written: it holds no value, which reads as none.
    EXPECT_EQ(*m_store.GetRecordValues(0), (Strings{"", "", ""}));
    EXPECT_EQ(*m_store.GetRecordValues(1), (Strings{"", "한강대로", "12.500000"}));
    EXPECT_TRUE(m_store.GetRecordValues(7)->empty()) << "a missing record reads as missing, not as zeros";

    ASSERT_EQ(m_store.UpdateValue("width", "3.25", 1), 1);
    // The first field of a dBase file is no id: it is written as any other.
    EXPECT_EQ(m_store.UpdateValue("ID", "44", 1), 1);
    EXPECT_EQ(m_store.UpdateValue("WIDTH", "1", 7), 0);
    std::int16_t found = 9;
    EXPECT_EQ(m_store.GetValueByIndex(found, 1, 0), "44");
    EXPECT_EQ(m_store.GetValueByIndex(found, 1, 2), "3.250000");
    EXPECT_EQ(found, 1);
    EXPECT_EQ(m_store.GetValueByIndex(found, 7, 2), "");
    EXPECT_EQ(found, 0);
    EXPECT_EQ(m_store.GetValueByName(found, m_path, 1, "name"), "한강대로");
    EXPECT_EQ(found, 1);
    EXPECT_EQ(m_store.GetValueByName(found, "roads", 1, "NAME"), "한강대로");
    EXPECT_EQ(m_store.GetValueByName(found, m_path, 7, "NAME"), "");
    EXPECT_EQ(found, 0);

    EXPECT_EQ(m_store.DeleteRecord(1), 1);
    EXPECT_TRUE(m_store.GetRecordValues(1)->empty());
    EXPECT_EQ(m_store.DeleteRecord(1), 0);
    EXPECT_EQ(m_store.GetRecordCount(), 2) << "record numbers of the others stay";

    // A record beyond the end comes after blank records marked deleted: ids that no
    // entity holds keep their places, so the new record is the entity's id.
    ASSERT_EQ(m_store.InsertRecordByFields({"5", "x", "1"}), 1);
    EXPECT_EQ(m_store.GetRecordCount(), 6);
    EXPECT_EQ(m_store.GetValueByName(found, m_path, 5, "NAME"), "x");
    EXPECT_TRUE(m_store.GetRecordValues(3)->empty());
}

// The attribute input's row: one value per field from field 0 on, into the record that
// holds the entity's row (a further part's row lies in its first part's record). Every
// changed value is checked before any is written; untouched fields keep their bytes and
// numbers without a value stay without one. Read back through GDAL.
TEST_F(DbaseStoreTest, WriteRowStoresEveryValueWholeOrNothingInTheEntitysOwnRecord)
{
    DBFHandle h = DBFCreate(m_path.c_str());
    ASSERT_NE(h, nullptr);
    DBFAddField(h, "NAME", FTString, 8, 0);
    DBFAddField(h, "AMOUNT", FTDouble, 10, 2);
    DBFAddField(h, "CNT", FTInteger, 9, 0);
    DBFWriteStringAttribute(h, 0, 0, "first");
    DBFWriteDoubleAttribute(h, 0, 1, 1.5);
    DBFWriteIntegerAttribute(h, 0, 2, 3);
    for (int field = 0; field < 3; ++field)
        DBFWriteNULLAttribute(h, 1, field);
    DBFClose(h);
    std::ofstream(Path("roads.cpg")) << "CP949";
    std::map<int, int> shared{{5, 1}};
    CMXDbaseStore store(m_path, &shared);

    const auto gdalRows = [&] {
        std::vector<Strings> rows;
        GDALAllRegister();
        GDALDatasetH file = GDALOpenEx(m_path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr);
        if (!file)
            return rows;
        OGRLayerH layer = GDALDatasetGetLayer(file, 0);
        while (OGRFeatureH feature = OGR_L_GetNextFeature(layer)) {
            Strings values;
            for (int i = 0; i < OGR_F_GetFieldCount(feature); ++i)
                values.emplace_back(OGR_F_IsFieldSetAndNotNull(feature, i) ? OGR_F_GetFieldAsString(feature, i)
                                                                           : "<null>");
            rows.push_back(values);
            OGR_F_Destroy(feature);
        }
        GDALClose(file);
        return rows;
    };
    const struct
    {
        const char* what;
        int nId;
        Strings values;
        int nResult;
        MXValueMisfit::Kind misfit;
        std::vector<Strings> rows;
    } cases[] = {
        {"text too long, with a number that fits",
         0,
         {"first-and-more", "2.25", "3"},
         0,
         MXValueMisfit::Kind::TooLong,
         {{"first", "1.50", "3"}, {"<null>", "<null>", "<null>"}}},
        {"number too long",
         0,
         {"first", "-123456789.25", "3"},
         0,
         MXValueMisfit::Kind::TooLong,
         {{"first", "1.50", "3"}, {"<null>", "<null>", "<null>"}}},
        {"more decimals than the field",
         0,
         {"first", "1.255", "3"},
         0,
         MXValueMisfit::Kind::TooManyDecimals,
         {{"first", "1.50", "3"}, {"<null>", "<null>", "<null>"}}},
        {"not a number",
         0,
         {"first", "1.5", "three"},
         0,
         MXValueMisfit::Kind::NotNumber,
         {{"first", "1.50", "3"}, {"<null>", "<null>", "<null>"}}},
        {"field 0 is an ordinary field",
         0,
         {"renamed", "1.500000", "3"},
         1,
         MXValueMisfit::Kind::None,
         {{"renamed", "1.50", "3"}, {"<null>", "<null>", "<null>"}}},
        {"a further part writes its first part's record; numbers stay without value",
         5,
         {"둘째", "", ""},
         1,
         MXValueMisfit::Kind::None,
         {{"renamed", "1.50", "3"}, {"둘째", "<null>", "<null>"}}},
        {"a new record holds what was given and nothing else",
         2,
         {"", "-12345.75", ""},
         1,
         MXValueMisfit::Kind::None,
         {{"renamed", "1.50", "3"}, {"둘째", "<null>", "<null>"}, {"<null>", "-12345.75", "<null>"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string before = ReadFile(m_path);
        MXValueMisfit misfit;
        EXPECT_EQ(store.WriteRow(c.nId, c.values, misfit), c.nResult);
        EXPECT_EQ(misfit.kind, c.misfit);
        if (c.nResult == 0) {
            EXPECT_EQ(ReadFile(m_path), before) << "nothing written";
        }
        EXPECT_EQ(gdalRows(), c.rows);
    }

    // The record's bytes go back as they were read.
    std::string bytes;
    ASSERT_TRUE(store.ReadRecordBytes(0, bytes));
    MXValueMisfit misfit;
    const std::string before = ReadFile(m_path);
    ASSERT_EQ(store.WriteRow(0, {"x", "9", "9"}, misfit), 1);
    ASSERT_NE(ReadFile(m_path), before);
    ASSERT_EQ(store.WriteRecordBytes(0, bytes), 1);
    EXPECT_EQ(ReadFile(m_path), before);
}

// A value written by field name (the store's own UpdateValue, and a write of some fields
// of a row) is stored whole or refused with the file as it was: a text is never cut
// (nor a Korean character halved), a number never dropped or clamped.
TEST_F(DbaseStoreTest, ValuesWrittenByFieldAreStoredWholeOrRefused)
{
    DBFHandle h = DBFCreate(m_path.c_str());
    ASSERT_NE(h, nullptr);
    DBFAddField(h, "name", FTString, 12, 0);
    DBFAddField(h, "kor", FTString, 10, 0);
    DBFAddField(h, "amount", FTDouble, 10, 2);
    DBFAddNativeFieldType(h, "ratio", 'N', 24, 15);
    DBFWriteStringAttribute(h, 0, 0, "alpha");
    DBFWriteStringAttribute(h, 0, 1, "가나");
    DBFWriteDoubleAttribute(h, 0, 2, 1.5);
    char digits[] = "12345678.123456789012345";
    DBFWriteAttributeDirectly(h, 0, 3, digits);
    DBFClose(h);
    std::ofstream(Path("roads.cpg")) << "CP949";
    EXPECT_EQ(m_store.GetRecordValues(0)->at(3), "12345678.123456789012345")
        << "a number of more digits than a double holds reads whole";

    const struct
    {
        const char* field;
        const char* value;
        bool bStored;
        const char* read;
    } cases[] = {
        {"name", "omega", true, "omega"},
        {"kor", "가나다라마", true, "가나다라마"},
        {"kor", "a가나다라마", false, "가나다라마"},
        {"amount", "-12345678.25", false, "1.500000"},
        {"amount", "-123456.25", true, "-123456.250000"},
        {"ratio", "-1234567.123456789012345", true, "-1234567.123456789012345"},
        {"ratio", "1.1234567890123456", false, "-1234567.123456789012345"},
        {"amount", "", true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = " + c.value);
        const std::string before = ReadFile(m_path);
        EXPECT_EQ(m_store.UpdateValue(c.field, c.value, 0), c.bStored ? 1 : 0);
        if (!c.bStored) {
            EXPECT_EQ(ReadFile(m_path), before) << "nothing written";
        }
        std::int16_t found = 0;
        EXPECT_EQ(m_store.GetValueByName(found, m_path, 0, c.field), c.read);
        // The same rule for a write of some fields of the row.
        MXValueMisfit misfit;
        DBFHandle read = DBFOpen(m_path.c_str(), "rb");
        const int index = DBFGetFieldIndex(read, c.field);
        DBFClose(read);
        EXPECT_EQ(m_store.WriteFields(0, {index}, {c.value}, misfit), c.bStored ? 1 : 0);
        EXPECT_EQ(bool(misfit), !c.bStored);
        EXPECT_EQ(m_store.CanHold(c.field, c.value, misfit), c.bStored);
    }
}

// Every type the field dialogs offer is added, or refused with the reason before the file
// changes: names longer than 10 bytes (Korean counted in the file's bytes), names the file
// has, types it cannot make. Taking the last field back gives the file its bytes again.
TEST_F(DbaseStoreTest, AddFieldAddsEveryOfferedTypeOrRefusesAndTakesBackToTheSameBytes)
{
    ASSERT_EQ(m_store.CreateTable({"name", "amount"}, {"string", "double"}), 1);
    MXValueMisfit misfit;
    ASSERT_EQ(m_store.WriteRow(0, {"alpha", "1.5"}, misfit), 1);
    ASSERT_EQ(m_store.WriteRow(1, {"beta", ""}, misfit), 1);
    const struct
    {
        const char* name;
        const char* type;
        const char* refusal; // part of the reason; null: added
        const char* typeRead;
    } cases[] = {
        {"s", "short", nullptr, "long"},
        {"l", "long", nullptr, "long"},
        {"d", "double", nullptr, "double"},
        {"t", "string", nullptr, "string"},
        {"한글필드이", "string", nullptr, "string"},
        {"abcdefghijklm", "string", "13", nullptr},
        {"한글필드이름", "short", "12", nullptr},
        {"NAME", "string", "name", nullptr},
        {"x", "date", nullptr, "string"}, // a dBase date is read as its text
        {"b", "bool", "bool", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = ReadFile(m_path);
        std::string head;
        std::uint64_t size = 0;
        ASSERT_TRUE(m_store.ReadFileHead(head, size));
        EXPECT_EQ(size, before.size());
        const std::string reason = m_store.CheckNewField(c.name, c.type);
        EXPECT_EQ(m_store.AddField(c.name, c.type), c.refusal ? 0 : 1);
        if (c.refusal) {
            EXPECT_NE(reason.find(c.refusal), std::string::npos) << reason;
            EXPECT_EQ(ReadFile(m_path), before) << "nothing changed";
            continue;
        }
        EXPECT_EQ(reason, "");
        EXPECT_EQ(m_store.GetFieldType(c.name), c.typeRead);
        EXPECT_EQ(m_store.GetRecordValues(0)->at(0), "alpha") << "the rows keep their values";
        EXPECT_EQ(m_store.GetRecordValues(0)->back(), "") << "the new field holds no value";
        EXPECT_EQ(m_store.TakeBackLastField("another", head, size), 0) << "only the field that was added";
        EXPECT_EQ(m_store.GetFieldType(c.name), c.typeRead);
        ASSERT_EQ(m_store.TakeBackLastField(c.name, head, size), 1);
        EXPECT_EQ(ReadFile(m_path), before) << "taken back byte for byte";
    }
}

// An export keeps the file open for its reads of rows: what the store writes meanwhile
// (a value, a new record, a deletion) is read back as written, and a hold of another
// file while one is held holds nothing.
TEST_F(DbaseStoreTest, RowsReadWhileTheFileIsHeldFollowTheStoresWrites)
{
    ASSERT_EQ(m_store.CreateTable({"ID", "NAME", "WIDTH"}, {"long", "string", "double"}), 1);
    ASSERT_EQ(m_store.InsertRecordByFields({"0", "한강대로", "12.5"}), 1);
    {
        const CMXDbaseReadHold hold(m_path);
        const CMXDbaseReadHold other(Path("other.dbf"));
        EXPECT_EQ(*m_store.GetRecordValues(0), (Strings{"", "한강대로", "12.500000"}));
        ASSERT_EQ(m_store.UpdateValue("WIDTH", "3.25", 0), 1);
        EXPECT_EQ(*m_store.GetRecordValues(0), (Strings{"", "한강대로", "3.250000"}));
        ASSERT_EQ(m_store.InsertRecordByFields({"1", "세종로", "8"}), 1);
        EXPECT_EQ(*m_store.GetRecordValues(1), (Strings{"", "세종로", "8.000000"}));
        ASSERT_EQ(m_store.DeleteRecord(1), 1);
        EXPECT_TRUE(m_store.GetRecordValues(1)->empty());
        CMXDbaseStore missing(Path("other.dbf"));
        EXPECT_EQ(missing.GetRecordValues(0), nullptr);
    }
    EXPECT_EQ(*m_store.GetRecordValues(0), (Strings{"", "한강대로", "3.250000"}));
}

TEST_F(DbaseStoreTest, TableNamesCannotLeaveTheStoreFolder)
{
    ASSERT_EQ(m_store.CreateTable({"ID", "NAME"}, {"long", "string"}), 1);
    ASSERT_EQ(m_store.InsertRecordByFields({"0", "inside"}), 1);
    std::filesystem::create_directories(Path("sub"));
    std::filesystem::copy_file(m_path, Path("sub/roads.dbf"));
    std::filesystem::copy_file(m_path, (m_dir.parent_path() / (m_dir.filename().string() + "_x.dbf")));
    std::int16_t found = 0;
    for (const std::string& hostile :
         {std::string("../") + m_dir.filename().string() + "_x", Path("sub/roads.dbf"), std::string("sub/roads"),
          std::string("/etc/passwd"), std::string("roads.dbf/../../x")}) {
        EXPECT_EQ(m_store.ResolveTable(hostile), "") << hostile;
        EXPECT_EQ(m_store.GetValueByName(found, hostile, 0, "NAME"), "") << hostile;
        EXPECT_EQ(found, 0);
    }
    std::filesystem::remove(m_dir.parent_path() / (m_dir.filename().string() + "_x.dbf"));
}

// A row inserted into the file's own table is written, one value per field (a list that
// begins with the id drops it): whole numbers of 10 to 18 digits keep every digit in an
// Integer64 field, a date its date, as GDAL reads them back. A value wider than its field
// refuses the row and writes nothing.
TEST_F(DbaseStoreTest, InsertRecordWritesTheRowWithEveryDigitOrRefusesIt)
{
    DBFHandle h = DBFCreate(m_path.c_str());
    ASSERT_NE(h, nullptr);
    DBFAddField(h, "NAME", FTString, 8, 0);
    DBFAddField(h, "BIG", FTInteger, 18, 0);
    DBFAddNativeFieldType(h, "DAY", 'D', 8, 0);
    DBFClose(h);

    const std::string digits = "918273645546372819";
    std::vector<std::vector<std::string>> expected;
    for (std::size_t n = 10; n <= 18; ++n) {
        const int nId = static_cast<int>(n) - 10;
        const std::string big = digits.substr(0, n);
        Strings values{"r" + std::to_string(nId), big, "2025-12-16"};
        // Every other row is given in the id-first form.
        if (n % 2)
            values.insert(values.begin(), std::to_string(nId));
        MXValueMisfit misfit;
        ASSERT_EQ(m_store.InsertRecord(nId, values, misfit), 1) << n;
        expected.push_back({"r" + std::to_string(nId), big, "2025/12/16"});
    }
    const auto gdalRows = [this] {
        std::vector<std::vector<std::string>> rows;
        GDALAllRegister();
        GDALDatasetH file = GDALOpenEx(m_path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr);
        if (!file)
            return rows;
        OGRLayerH layer = GDALDatasetGetLayer(file, 0);
        while (OGRFeatureH feature = OGR_L_GetNextFeature(layer)) {
            std::vector<std::string> values;
            for (int i = 0; i < OGR_F_GetFieldCount(feature); ++i)
                values.emplace_back(OGR_F_IsFieldSetAndNotNull(feature, i) ? OGR_F_GetFieldAsString(feature, i)
                                                                           : "<null>");
            rows.push_back(values);
            OGR_F_Destroy(feature);
        }
        GDALClose(file);
        return rows;
    };
    EXPECT_EQ(gdalRows(), expected);

    const std::string before = ReadFile(m_path);
    MXValueMisfit misfit;
    EXPECT_EQ(m_store.InsertRecord(20, {"x", "1" + digits, "2025-12-16"}, misfit), 0);
    EXPECT_EQ(misfit.kind, MXValueMisfit::Kind::TooLong);
    EXPECT_EQ(misfit.field, "BIG");
    EXPECT_EQ(m_store.InsertRecord(20, {"x", "1", "someday"}, misfit), 0);
    EXPECT_EQ(misfit.kind, MXValueMisfit::Kind::NotDate);
    EXPECT_EQ(m_store.InsertRecord(20, {"x", "1"}, misfit), 0) << "a list of another length";
    EXPECT_EQ(ReadFile(m_path), before) << "nothing written";
}

} // namespace
