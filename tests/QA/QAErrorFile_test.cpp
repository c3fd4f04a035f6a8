/*
 * Turns collected error records into marks on the map and into a text file beside it. AddNote,
 * AddError and AddErrorAt fill the error list; CreateErrCircle draws a mark for errors whose code
 * has a layer and stores its id in the record; WriteErrFile then prints the records with those
 * ids. The marks therefore have to be made before the file is written if the circle column is to
 * name them. Messages raised on the way are caught by the scripted prompts.
 */
#include "../TempFolderTest.h"
#include "../Vector/PickTestSupport.h"

#include "Platform/Prompt.h"
#include "QA/QA20Base.h"
#include "QA/QAErrorCode.h"
#include "QA/QAErrorFile.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class QAErrorFileTest : public CTempFolderTest
{
protected:
    QAErrorFileTest() : CTempFolderTest("kartovia_qa_err_")
    {
        m_pLayer = AddLayer(m_dataSet, *AddGroup(m_dataSet, "road"), "A001");
    }

    void SetUp() override
    {
        CTempFolderTest::SetUp();
        // Only the path is set; the map itself is not written, so the folder starts without files
        // of the test.
        m_dataSet.m_pszFilePath = (m_dir / "0001.zrm").string();
    }

    std::string ErrPath() const { return (m_dir / "0001.err").string(); }

    // The checks' three kinds of record: an error at an entity, one at a point, a note.
    void AddThreeRecords()
    {
        // Emptied first so that the positions are fixed: the note is record 0, the line's error 1
        // and the point's error 2.
        m_base.m_errorList.RemoveAll();
        CMXEntity* line = AddLineThrough(m_dataSet, {{100, 200, 5}, {110, 200, 5}}, m_pLayer->m_nLayerId);
        m_base.AddNote("도엽 0001");
        m_base.AddError(QA_ERR_OVER_SHOOT, line, 0);
        m_base.AddErrorAt(QA_ERR_RIVER_CONNECT_POINT_MISS, nullptr, CMXVertex(1.5, -2.25, 0));
    }

    // An id that finds nothing gives an empty list, which fails the caller's size check. The cast
    // does not test the entity's type, so the id must belong to a line.
    static std::vector<CMXVertex> MarkVertices(const CMXVectorEngine& dataSet, int nId)
    {
        const auto* line = static_cast<const CMXLine*>(dataSet.FindEntityById(nId));
        return line ? Contents(line->m_mxVertices) : std::vector<CMXVertex>();
    }

    CMXVectorEngine m_dataSet;
    CMXSystemLayer* m_pLayer;
    CQA20Base m_base;
    CMXScriptedPrompts m_prompts;
};

// The height is held to a tighter limit because a mark takes it over from the error point, while x
// and y are computed.
void ExpectNear(const CMXVertex& a, const CMXVertex& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-6);
    EXPECT_NEAR(a.y, b.y, 1e-6);
    EXPECT_NEAR(a.z, b.z, 1e-12);
}

// A mark starts at the right of its centre and goes round counter-clockwise in steps of 45
// degrees. The ninth vertex must equal the first exactly, which closes the line.
TEST_F(QAErrorFileTest, MarksAreClosedNineVertexLinesOfTheCodesRadius)
{
    struct Case
    {
        short nCode;
        double dRadius;
    };
    const Case cases[] = {{QA_ERR_OVER_SHOOT, 4.0}, {QA_ERR_DUPLICATED_POINT, 2.0}, {QA_ERR_HOLE_POLYGON, 10.0}};
    for (const Case& c : cases)
        m_base.AddErrorAt(c.nCode, nullptr, CMXVertex(100, 200, 5));
    ASSERT_EQ(m_base.CreateErrCircle(&m_dataSet), 1);

    // Sine and cosine of 45 degrees, about 0.7071. For radius 4 the second vertex is 4 * 0.7071 =
    // 2.8284 from the centre in x and y, the 102.828427 checked at the end.
    const double s = std::sqrt(0.5);
    int nRecord = 0;
    // Records come back in the order they were added, so the counter picks the matching case.
    for (const auto& record : m_base.m_errorList) {
        const double r = cases[nRecord++].dRadius;
        const std::vector<CMXVertex> v = MarkVertices(m_dataSet, record->m_nCircleId);
        ASSERT_EQ(v.size(), 9u);
        const CMXVertex expected[] = {
            {100 + r, 200, 5}, {100 + r * s, 200 + r * s, 5}, {100, 200 + r, 5}, {100 - r * s, 200 + r * s, 5},
            {100 - r, 200, 5}, {100 - r * s, 200 - r * s, 5}, {100, 200 - r, 5}, {100 + r * s, 200 - r * s, 5}};
        for (int k = 0; k < 8; ++k)
            ExpectNear(v[static_cast<std::size_t>(k)], expected[k]);
        EXPECT_EQ(v[8], v[0]);
        const auto* mark = m_dataSet.FindEntityById(record->m_nCircleId);
        EXPECT_EQ(mark->m_pSystemLayer->m_pszName, QAFindErrorCode(record->m_nCode)->pszLayerName);
        EXPECT_EQ(mark->m_pSystemLayer->m_pUserLayer->m_pszName, QA_ERROR_GROUP_NAME);
        EXPECT_TRUE(mark->IsByLayer());
        EXPECT_EQ(mark->m_crLineColor, 255u);
    }
    ExpectNear(MarkVertices(m_dataSet, m_base.m_errorList.GetAt(0)->m_nCircleId)[1],
               CMXVertex(102.828427, 202.828427, 5));
}

// A list of notes alone still succeeds and makes the error group, but its records keep circle id
// 0.
TEST_F(QAErrorFileTest, ASecondRunReusesTheErrorGroupAndNotesGetNoMark)
{
    m_base.AddNote("one");
    m_base.AddNote("two");
    EXPECT_EQ(m_base.CreateErrCircle(&m_dataSet), 1);
    ASSERT_NE(m_dataSet.FindUserLayerByName(QA_ERROR_GROUP_NAME), nullptr);
    const int nEntities = m_dataSet.GetEntityCount();
    EXPECT_EQ(m_base.m_errorList.GetAt(0)->m_nCircleId, 0);

    // These become records 2, 3 and 4. Together they add one entity, and code 25 in record 3 keeps
    // circle id 0. The message is expected once over both runs.
    m_base.AddErrorAt(QA_ERR_CON_BREAK, nullptr, CMXVertex(0, 0, 0));
    m_base.AddErrorAt(25, nullptr, CMXVertex(0, 0, 0));
    m_base.AddErrorAt(99 + 1, nullptr, CMXVertex(0, 0, 0));
    EXPECT_EQ(m_base.CreateErrCircle(&m_dataSet), 1);
    EXPECT_EQ(m_dataSet.GetEntityCount(), nEntities + 1);
    int nGroups = 0;
    for (const CMXUserLayer* group : m_dataSet.m_mxUserLayerList)
        nGroups += group->m_pszName == QA_ERROR_GROUP_NAME;
    EXPECT_EQ(nGroups, 1);
    EXPECT_EQ(m_base.m_errorList.GetAt(3)->m_nCircleId, 0);
    EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{"내부 오류발생 CreateErrCircle"});

    // An empty list gives 0, unlike a list holding only notes, which gives 1; a null data set also
    // gives 0.
    CQA20Base empty;
    EXPECT_EQ(empty.CreateErrCircle(&m_dataSet), 0);
    EXPECT_EQ(m_base.CreateErrCircle(nullptr), 0);
}

// The scale code changes only the title: 2 and 3 each have their own, 8 and 9 have none, and the
// rest is the same byte for byte.
TEST_F(QAErrorFileTest, ErrorFileIsByteExactPerScaleCode)
{
    AddThreeRecords();
    ASSERT_EQ(m_base.CreateErrCircle(&m_dataSet), 1);
    // The ids are given out by the data set, so the expected text takes them from the records.
    const int nCircle = m_base.m_errorList.GetAt(1)->m_nCircleId;
    const int nLine = m_base.m_errorList.GetAt(1)->m_nEntityId;
    char errorLine[128];
    std::snprintf(errorLine, sizeof errorLine, "OVER SHOOT              %8d %8d(A001)    100.0000 200.0000 5.0000\r\n",
                  nCircle, nLine);
    // An error without an entity is printed with entity id -1 and the layer text (null).
    const int nPointCircle = m_base.m_errorList.GetAt(2)->m_nCircleId;
    char pointLine[128];
    std::snprintf(pointLine, sizeof pointLine,
                  "RIVER CONNECT POINT MISS %8d       -1((null))    1.5000 -2.2500 0.0000\r\n", nPointCircle);
    // The note, added as Korean text, is written in CP949 without columns. It counts towards the
    // total of 3, and the last line has no line end.
    const std::string body = std::string("     Error Type         CircleID EntityID(Layer)        x           y    "
                                         "       z\r\n") +
                             std::string(84, '-') + "\r\n\xB5\xB5\xBF\xB1 0001\r\n" + errorLine + pointLine +
                             std::string(84, '-') + "\r\nTOTAL       3 Found Error";
    struct Case
    {
        short nScaleCode;
        std::string title;
    };
    const Case cases[] = {
        {2, "## Mirox V2.0 1/5,000 Facilities Err File ##\r\n\r\n"},
        {3, "## Mirox V2.0 1/1,000 Facilities Err File ##\r\n\r\n"},
        {8, ""},
        {9, ""},
    };
    for (const Case& c : cases) {
        // Each write replaces the file of the round before, since the whole content is compared
        // and nothing may be left over or appended.
        ASSERT_EQ(m_base.WriteErrFile(&m_dataSet, c.nScaleCode), 1);
        EXPECT_EQ(ReadFile(ErrPath()), c.title + body) << c.nScaleCode;
    }
    EXPECT_TRUE(m_prompts.Shown().empty());
}

// A folder with the error file's name makes the write fail. The message gives the failure, the
// path and the reason on three lines.
TEST_F(QAErrorFileTest, FailedWriteNamesTheFileAndWhyAndKeepsNothingHalfWritten)
{
    AddThreeRecords();
    std::filesystem::create_directory(ErrPath());
    EXPECT_EQ(m_base.WriteErrFile(&m_dataSet, 2), 0);
    ASSERT_EQ(m_prompts.Shown().size(), 1u);
    EXPECT_EQ(m_prompts.Shown()[0].text, "File을 생성할수 없습니다\n" + ErrPath() + "\n같은 이름의 폴더가 있습니다.");
    EXPECT_TRUE(std::filesystem::is_directory(ErrPath()));
    // The blocking folder is the single entry left, so no partly written file stays beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir), std::filesystem::directory_iterator()), 1);

    // Cleared so that the count below covers only the write with an empty map path.
    m_prompts.Clear();
    m_dataSet.m_pszFilePath.clear();
    EXPECT_EQ(m_base.WriteErrFile(&m_dataSet, 2), 0);
    EXPECT_EQ(m_prompts.Shown().size(), 1u);
    EXPECT_EQ(m_base.WriteErrFile(nullptr, 2), 0);
}

// The cut is made by characters, not bytes or the dot: the three Korean letters go as a whole. A
// path shorter than three characters is replaced entirely, so "ab" gives "err".
TEST(QAErrorFilePath, ReplacesTheLastThreeCharacters)
{
    EXPECT_EQ(QAErrorFilePath("/maps/0001.zrm"), "/maps/0001.err");
    EXPECT_EQ(QAErrorFilePath("/maps/0001.KVS"), "/maps/0001.err");
    EXPECT_EQ(QAErrorFilePath("/maps/도엽.도로명"), "/maps/도엽.err");
    EXPECT_EQ(QAErrorFilePath("ab"), "err");
}

} // namespace
