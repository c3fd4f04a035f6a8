// The refusal message every command gives for a value its field cannot hold: the width
// and the value's length count bytes of the store's own encoding, which the message
// names, beside the value's characters and how many of them fit. Measured through the
// stores that refuse: a .dbf in CP949 and one declared UTF-8, a ZRM table, the SQLite
// store.
#include "Database/MXDBEngine.h"
#include "Database/MXDbaseStore.h"
#include "Database/MXOdbcStore.h"
#include "Database/MXValueFit.h"
#include "DatabaseTestSupport.h"
#include "Platform/Prompt.h"

#include <gtest/gtest.h>
#include <memory>
#include <shapefil.h>

namespace {

class ValueFitMessage : public DatabaseFileTest
{
protected:
    // A .dbf of a text field of 10 bytes and a number field of 10 places, declared in
    // the code page ("" declares none: CP949).
    std::string MakeDbf(const std::string& name, const char* codePage)
    {
        const std::string path = Path(name);
        DBFHandle h = *codePage ? DBFCreateEx(path.c_str(), codePage) : DBFCreate(path.c_str());
        EXPECT_NE(h, nullptr);
        DBFAddField(h, "NAME", FTString, 10, 0);
        DBFAddField(h, "CNT", FTInteger, 10, 0);
        DBFWriteStringAttribute(h, 0, 0, "a");
        DBFWriteIntegerAttribute(h, 0, 1, 1);
        DBFClose(h);
        return path;
    }

    CMXScriptedPrompts m_prompts;
};

bool Holds(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

TEST_F(ValueFitMessage, RefusalsCountBytesOfTheStoresEncodingAndTheCharactersThatFit)
{
    const std::string korean = "가나다라마바사아자차";
    struct Case
    {
        const char* what;
        std::string dbf;
        const char* codePage;
        std::string name, count;
        std::vector<std::string> parts;
    };
    const Case cases[] = {
        {"ten Korean characters in a CP949 file",
         "cp949.dbf",
         "",
         korean,
         "1",
         {"'NAME'", "폭이 10바이트", "CP949로 20바이트(10자)", "앞의 5자까지만"}},
        {"the same in a file declared UTF-8",
         "utf8.dbf",
         "UTF-8",
         korean,
         "1",
         {"'NAME'", "폭이 10바이트", "UTF-8로 30바이트(10자)", "앞의 3자까지만"}},
        {"mixed text in a CP949 file",
         "mixed.dbf",
         "",
         "ab가나다라마",
         "1",
         {"CP949로 12바이트(7자)", "앞의 6자까지만"}},
        {"a Korean word for a number", "word.dbf", "", "a", "넓음", {"'CNT'", "숫자 필드", "CP949로 4바이트, 2자"}},
        {"a whole number too wide",
         "wide.dbf",
         "",
         "a",
         "123456789012",
         {"'CNT'", "CP949로 12바이트(12자)", "10자까지만"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMXDbaseStore store(MakeDbf(c.dbf, c.codePage));
        MXValueMisfit misfit;
        ASSERT_EQ(store.WriteRow(0, {c.name, c.count}, misfit), 0);
        const std::string message = MXMisfitMessage("edits", misfit);
        EXPECT_TRUE(Holds(message, "레이어 'edits'")) << message;
        for (const std::string& part : c.parts)
            EXPECT_TRUE(Holds(message, part)) << "'" << part << "' in: " << message;
    }

    // A ZRM table counts CP949 bytes as well.
    CMXDBEngine zra;
    zra.m_nKind = MX_DBKIND_ZRA;
    ASSERT_EQ(zra.CreateTable("ROAD", {"ID", "CNT"}, {"long", "long"}), 1);
    MXValueMisfit misfit;
    EXPECT_EQ(zra.InsertRecord("ROAD", 1, {"1", "넓음"}, misfit), 0);
    EXPECT_TRUE(Holds(MXMisfitMessage("ROAD", misfit), "CP949로 4바이트, 2자")) << MXMisfitMessage("ROAD", misfit);
}

TEST(ValueFitMeasure, CountsBytesCharactersAndTheLeadingCharactersThatFit)
{
    struct Case
    {
        std::string text;
        int width;
        const char* encoding;
        int length, characters, fitting;
    };
    const Case cases[] = {
        {"가나다", 5, "CP949", 6, 3, 2}, {"가나다", 5, "UTF-8", 9, 3, 1}, {"abc", 3, "CP949", 3, 3, 3},
        {"a가b", 2, "CP949", 4, 3, 1},   {"", 4, "CP949", 0, 0, 0},
    };
    for (const Case& c : cases) {
        MXValueMisfit misfit;
        misfit.width = c.width;
        if (std::string(c.encoding) == "UTF-8")
            MXMeasureMisfit(misfit, c.text, c.encoding, [](std::string_view text) { return std::string(text); });
        else
            MXMeasureMisfit(misfit, c.text);
        EXPECT_EQ(misfit.encoding, c.encoding) << c.text;
        EXPECT_EQ(misfit.length, c.length) << c.text;
        EXPECT_EQ(misfit.characters, c.characters) << c.text;
        EXPECT_EQ(misfit.fitting, c.fitting) << c.text;
    }
}

// One rule for dates and one for characters in every store: a date is "YYYY-MM-DD" or
// "YYYYMMDD" naming a day of the calendar, and a text is refused, never written with a
// character replaced, when the store's encoding has no code for one of its characters.
// A refusal names the field (and the character); a refused row leaves a .dbf as it was.
TEST_F(ValueFitMessage, EveryStoreTakesTheSameDatesAndRefusesCharactersItsEncodingLacks)
{
    const auto makeDbf = [this](const std::string& name, const char* codePage) {
        const std::string path = Path(name);
        DBFHandle h = *codePage ? DBFCreateEx(path.c_str(), codePage) : DBFCreate(path.c_str());
        EXPECT_NE(h, nullptr);
        DBFAddField(h, "NAME", FTString, 20, 0);
        DBFAddNativeFieldType(h, "DAY", 'D', 8, 0);
        DBFClose(h);
        return path;
    };
    struct Store
    {
        const char* what;
        std::unique_ptr<CMXDBEngine> engine;
        std::string table;
        bool bAnyCharacter;
    };
    std::vector<Store> stores;
    const auto add = [&stores](const char* what, int nKind, const std::string& path, const std::string& table,
                               bool bAnyCharacter) -> CMXDBEngine& {
        auto engine = std::make_unique<CMXDBEngine>();
        engine->m_nKind = nKind;
        engine->m_strPath = path;
        stores.push_back({what, std::move(engine), table, bAnyCharacter});
        return *stores.back().engine;
    };
    const std::string cp949 = makeDbf("cp949.dbf", "");
    add("a CP949 .dbf", MX_DBKIND_DBASE, cp949, cp949, false);
    const std::string utf8 = makeDbf("utf8.dbf", "UTF-8");
    add("a .dbf declared UTF-8", MX_DBKIND_DBASE, utf8, utf8, true);
    CMXDBEngine& zra = add("a ZRM table", MX_DBKIND_ZRA, "", "T", false);
    ASSERT_EQ(zra.CreateTable("T", {"ID", "NAME", "DAY"}, {"long", "string", "date"}), 1);
    const std::string database = Path("attr.mdb");
    ASSERT_TRUE(CMXOdbcStore::CreateEmptyStore(database));
    CMXDBEngine& odbc = add("the SQLite store", MX_DBKIND_ACCESS, "", "T", true);
    ASSERT_EQ(odbc.Open(database, MX_DRIVER_ACCESS, false), 1);
    ASSERT_EQ(odbc.CreateTable("T", {"ID", "NAME", "DAY"}, {"long", "string", "date"}), 1);

    const std::string emoji = "a\xF0\x9F\x98\x80"
                              "b";
    const std::string line = "\xE4\xB8\xA8"; // 丨, U+4E28
    struct Row
    {
        std::string name;
        const char* day;
        // What a store refuses: the field, the character (empty: a date).
        const char* field;
        const char* character;
    };
    const Row rows[] = {
        {"ok", "2025-12-16", nullptr, nullptr},
        {"ok", "20240229", nullptr, nullptr},
        {"ok", "", nullptr, nullptr},
        {"ok", "2025-13-01", "DAY", nullptr},
        {"ok", "2025-02-30", "DAY", nullptr},
        {"ok", "2023-02-29", "DAY", nullptr},
        {"ok", "2025/12/16", "DAY", nullptr},
        {"ok", "0000-01-01", "DAY", nullptr},
        {emoji, "2025-12-16", "NAME", "U+1F600"},
        {line, "", "NAME", "U+4E28"},
    };
    for (Store& store : stores) {
        int nId = 0;
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(store.what) + ": " + row.name + " " + row.day);
            const bool bCharacter = row.character != nullptr;
            const bool bRefused = row.field && !(bCharacter && store.bAnyCharacter);
            const std::string before = store.engine->m_nKind == MX_DBKIND_DBASE ? ReadFile(store.table) : "";
            MXValueMisfit misfit;
            EXPECT_EQ(store.engine->InsertRecord(store.table, nId, {std::to_string(nId), row.name, row.day}, misfit),
                      bRefused ? 0 : 1);
            ++nId;
            if (!bRefused)
                continue;
            EXPECT_EQ(misfit.kind, bCharacter ? MXValueMisfit::Kind::Unencodable : MXValueMisfit::Kind::NotDate);
            const std::string message = MXMisfitMessage("T", misfit);
            EXPECT_TRUE(Holds(message, std::string("'") + row.field + "'")) << message;
            if (bCharacter) {
                EXPECT_TRUE(Holds(message, row.character) && Holds(message, misfit.character)) << message;
            }
            if (store.engine->m_nKind == MX_DBKIND_DBASE) {
                EXPECT_EQ(ReadFile(store.table), before) << "nothing written";
            }
        }
    }
    // What the .dbf declared UTF-8 took reads back whole.
    const auto values = stores[1].engine->GetRecordValues(utf8, 8, 2);
    ASSERT_TRUE(values);
    EXPECT_EQ(*values, (MXStringArray{emoji, "2025-12-16"}));
}

} // namespace
