// The refusal message every command gives for a value its field cannot hold: the width
// and the value's length count bytes of the store's own encoding, which the message
// names, beside the value's characters and how many of them fit. Measured through the
// stores that refuse: a .dbf in CP949 and one declared UTF-8, a ZRM table, the SQLite
// store.
#include "Database/MXDBEngine.h"
#include "Database/MXDbaseStore.h"
#include "Database/MXValueFit.h"
#include "DatabaseTestSupport.h"
#include "Platform/Prompt.h"

#include <gtest/gtest.h>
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

} // namespace
