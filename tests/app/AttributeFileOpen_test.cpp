// A text map opened with the attribute file beside it: a good one is the map's store
// and the title names it; one that cannot be used is said at opening, with the line,
// the table and what is wrong, and the map opens without it.
#include "Database/MXDBEngine.h"
#include "DocumentTestSupport.h"
#include "app/ChildFrame.h"

#include <QCoreApplication>

namespace {

constexpr char kMap[] = "<LAYER_START>\n$LAYER_ID\n1\n$END\n$LAYER_NAME\n\"ROAD\"\n$END\n"
                        "<HEADER>\n$GEOMETRIC_METADATA\nMASK(LINESTRING)\nDIM(2)\n$END\n<END>\n<DATA>\n"
                        "$RECORD 7\nLINESTRING\n2\n0 0\n10 10\n"
                        "$RECORD 8\nLINESTRING\n2\n10 0\n0 10\n<END>\n<LAYER_END>\n";

// The attribute file of the map with the given field lines and data lines.
std::string Attributes(const std::string& fields, const std::string& data)
{
    return "<LAYER_START>\n$LAYER_ID\n1\n$END\n$LAYER_NAME\n\"ROAD\"\n$END\n"
           "<HEADER>\n$ASPATIAL_FIELD_DEF\n" +
           fields + "$END\n<END>\n<DATA>\n" + data + "<END>\n<LAYER_END>\n";
}

const std::string kFields = "ATTRIB(\"NAME\",STRING, 20, 0, TRUE)\nATTRIB(\"LANES\",NUMERIC, 9, 0, TRUE)\n";

class AttributeFileOpen : public DocumentTest
{
protected:
    AttributeFileOpen() { m_frame.show(); }
    void WritePair(const std::string& attributes)
    {
        std::ofstream(m_dir / "sheet.zrm", std::ios::binary) << kMap;
        std::ofstream(m_dir / "sheet.zra", std::ios::binary) << attributes;
    }
    bool OpenSheet()
    {
        m_frame.m_nOpenMode = 2;
        return m_frame.OpenDocumentFile(Path("sheet.zrm"));
    }
    CMainFrame m_frame;
};

TEST_F(AttributeFileOpen, AGoodAttributeFileIsTheMapsStoreAndTheTitleNamesIt)
{
    WritePair(Attributes(kFields, "$RECORD 7\n\"Main\", 2\n$RECORD 8\n\"Side\", 1\n"));
    ASSERT_TRUE(OpenSheet());
    EXPECT_TRUE(m_prompts.Shown().empty());
    CKartoviaDoc& document = *m_frame.GetOpenDocument();
    CMXDBEngine* engine = document.GetDBEngines().FindByDataSetId(document.GetActiveVectorEngine()->m_nDataSetId);
    ASSERT_NE(engine, nullptr);
    EXPECT_TRUE(engine->IsOpen());
    std::int16_t nFound = 0;
    EXPECT_EQ(engine->GetValueByName(nFound, "ROAD", 8, "NAME"), "Side");
    EXPECT_EQ(m_frame.windowTitle().toStdString().rfind("Kartovia 1.0 (공개버전) [DB : sheet.zra]", 0), 0u);
}

// A file of which no row can be read is no store: the map opens without it, and saving
// the map leaves it as the operator has it. One whose rows were read up to the damage is
// the map's store with those rows, read in part: the open names the file and what was not
// read, and a save over the map asks first (No leaves the file as it is).
TEST_F(AttributeFileOpen, AnUnusableAttributeFileIsSaidWithItsReasonAndTheMapOpensWithoutIt)
{
    const struct
    {
        const char* what;
        std::string attributes;
        const char* reason; // the part of the message that says what is wrong
        bool bRowsRead;
    } cases[] = {
        {"unknown field type", Attributes(kFields + "ATTRIB(\"WHEN\",BLOB, 8, 0, TRUE)\n", ""),
         "줄 12: 테이블 ROAD: 필드 WHEN의 정의가 올바르지 않습니다 (형식 BLOB", false},
        {"record without values", Attributes(kFields, "$RECORD 7\n\"Main\", 2\n$RECORD 8\n"),
         "테이블 ROAD: 레코드 8의 값이 없습니다 (값 자리에 '<END>'이(가) 있습니다)", true},
        {"text where a record starts", Attributes(kFields, "$RECORD 7\n\"Main\", 2\nROWS 8\n\"Side\", 1\n"),
         "줄 17: 테이블 ROAD: 레코드($RECORD)가 와야 할 자리에 'ROWS'이(가) 있어 데이터의 끝까지 건너뛰었습니다", true},
        {"no data block", "<LAYER_START>\n$LAYER_ID\n1\n$END\n$LAYER_NAME\n\"ROAD\"\n$END\n<HEADER>\n<END>\n",
         "테이블 ROAD: 데이터의 시작(<DATA>)이 없습니다", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_prompts.Clear();
        WritePair(c.attributes);
        ASSERT_TRUE(OpenSheet());
        CKartoviaDoc& document = *m_frame.GetOpenDocument();
        EXPECT_EQ(document.GetActiveVectorEngine()->GetEntityCount(), 2);
        EXPECT_EQ(document.GetDBEngines().GetSize(), c.bRowsRead ? 1 : 0);
        ASSERT_EQ(m_prompts.ShownTexts().size(), 1u);
        const std::string said = m_prompts.ShownTexts()[0];
        const std::string opening =
            c.bRowsRead ? Path("sheet.zra") + " 파일의 일부만 읽었습니다.\n"
                        : Path("sheet.zra") + " 속성 파일을 사용할 수 없습니다.\n" + Path("sheet.zra") + ", ";
        EXPECT_EQ(said.rfind(opening, 0), 0u) << said;
        EXPECT_NE(said.find(c.reason), std::string::npos) << said;
        EXPECT_EQ(m_frame.windowTitle().toStdString().find("[DB :") == std::string::npos, !c.bRowsRead);
        // Saving the map leaves the attribute file as the operator has it.
        document.GetActiveVectorEngine()->m_bModified = 1;
        m_prompts.Clear();
        m_prompts.Push(MXPromptAnswer::No);
        EXPECT_EQ(document.SaveActive(), !c.bRowsRead);
        EXPECT_EQ(m_prompts.ShownTexts().size(), c.bRowsRead ? 1u : 0u);
        EXPECT_EQ(ReadFile(m_dir / "sheet.zra"), c.attributes);
        document.GetActiveVectorEngine()->m_bModified = 0;
        m_frame.CloseAllDocuments();
    }
}

} // namespace

namespace {

class DuplicateKeys : public AttributeFileOpen
{
};

} // namespace

// Two rows of one key ("$RECORD 8" twice, "dupA" then "dupB"): the map binds the first and
// the open names the second as not read, with its line; an edited Save asks before it
// writes the map over the file that holds both rows (No, the default, leaves it as it is).
TEST_F(DuplicateKeys, ASecondRowOfAKeyIsNamedOnOpenAndAnEditedSaveAsksFirst)
{
    const std::string attributes =
        Attributes(kFields, "$RECORD 7\n\"Main\", 2\n$RECORD 8\n\"dupA\", 1\n$RECORD 8\n\"dupB\", 3\n");
    WritePair(attributes);
    ASSERT_TRUE(OpenSheet());
    ASSERT_EQ(m_prompts.ShownTexts().size(), 1u);
    const std::string said = m_prompts.ShownTexts()[0];
    EXPECT_EQ(said.rfind(Path("sheet.zra") + " 파일의 일부만 읽었습니다.\n", 0), 0u) << said;
    EXPECT_NE(said.find("줄 19: 테이블 ROAD: 레코드 8: 같은 번호의 행이 앞에 있어 이 행은 읽지 않았습니다"),
              std::string::npos)
        << said;
    CKartoviaDoc& document = *m_frame.GetOpenDocument();
    CMXDBEngine* engine = document.GetDBEngines().FindByDataSetId(document.GetActiveVectorEngine()->m_nDataSetId);
    ASSERT_NE(engine, nullptr);
    std::int16_t nFound = 0;
    EXPECT_EQ(engine->GetValueByName(nFound, "ROAD", 8, "NAME"), "dupA");

    document.GetActiveVectorEngine()->m_bModified = 1;
    m_prompts.Clear();
    EXPECT_FALSE(document.SaveActive());
    ASSERT_EQ(m_prompts.ShownTexts().size(), 1u);
    EXPECT_NE(m_prompts.ShownTexts()[0].find("sheet.zra의 읽지 못한 행 1개 (줄 19)"), std::string::npos)
        << m_prompts.ShownTexts()[0];
    EXPECT_EQ(m_prompts.Shown()[0].batchAnswer, MXPromptAnswer::No);
    EXPECT_EQ(ReadFile(m_dir / "sheet.zra"), attributes);
    document.GetActiveVectorEngine()->m_bModified = 0;
    m_frame.CloseAllDocuments();
}
