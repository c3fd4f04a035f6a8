// The geometry validity check of the intersection utility: invalid lines and polygons get
// a circle on "NotValid" under "QA_Error" and a line in the error file beside the map;
// valid ones, and entities that cannot be tested, are left alone.
#include "../TempFolderTest.h"
#include "../Utility/ScriptedProgress.h"
#include "../Vector/PickTestSupport.h"

#include "Platform/Prompt.h"
#include "Utility/MXUtilityIntersection.h"
#include "Vector/Data/MXCircle.h"
#include "Vector/Data/MXUserLayer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

class GeometryValidity : public CTempFolderTest
{
protected:
    GeometryValidity() : CTempFolderTest("kartovia_validity_") {}

    void SetUp() override
    {
        CTempFolderTest::SetUp();
        m_pDataSet = AddDataSet(m_sets);
        m_pDataSet->m_pszFilePath = (m_dir / "0001.kvs").string();
        m_nLayer = FirstLayerId(*m_pDataSet);
    }

    unsigned char Validate(const std::vector<CMXEntity*>& entities)
    {
        CMXUtilityIntersection utility;
        utility.Init(m_pDataSet, nullptr, nullptr, 0.005f);
        utility.m_pProgress = &m_progress;
        for (CMXEntity* entity : entities)
            utility.m_SourceEntityList.AddTail(entity);
        const unsigned char nResult = utility.ValidateSourceEntities();
        m_nInvalid = utility.m_nInvalidCount;
        return nResult;
    }
    std::vector<CMXCircle*> Marks() const
    {
        std::vector<CMXCircle*> circles;
        const CMXUserLayer* group = m_pDataSet->FindUserLayerByName("QA_Error");
        const CMXSystemLayer* layer = group ? group->FindSystemLayerByName("NotValid") : nullptr;
        if (layer)
            for (CMXEntity* entity : layer->m_mxEntityList)
                circles.push_back(static_cast<CMXCircle*>(entity));
        return circles;
    }
    std::string ErrPath() const { return (m_dir / "0001.err").string(); }

    CMXMapFileSet m_sets;
    CMXVectorEngine* m_pDataSet = nullptr;
    short m_nLayer = 0;
    int m_nInvalid = 0;
    CScriptedProgress m_progress;
    CMXScriptedPrompts m_prompts;
};

TEST_F(GeometryValidity, MarksBowTiesAndHolesOutsideTheShellAndWritesTheErrorFile)
{
    // A bow tie: the outer ring crosses itself at (5, 5).
    CMXEntity* bowTie = AddPolygonOf(*m_pDataSet, {{{0, 0, 0}, {10, 10, 0}, {10, 0, 0}, {0, 10, 0}, {0, 0, 0}}});
    // A square with a hole that lies outside it.
    CMXEntity* holeOutside = AddPolygonOf(*m_pDataSet, {Square(20, 0, 30, 10), Square(40, 0, 42, 2)});
    // Valid: a square with a hole inside, a plain square, a line that crosses itself.
    CMXEntity* withHole = AddPolygonOf(*m_pDataSet, {Square(50, 0, 60, 10), Square(52, 2, 54, 4)});
    CMXEntity* square = AddPolygonOf(*m_pDataSet, {Square(70, 0, 80, 10)});
    CMXEntity* loop = AddLineThrough(*m_pDataSet, {{0, 20, 0}, {10, 30, 0}, {10, 20, 0}, {0, 30, 0}});
    // Not testable: a point.
    CMXEntity* point = AddPointAt(*m_pDataSet, 1, 1);
    const int nEntities = m_pDataSet->GetEntityCount();

    ASSERT_EQ(Validate({bowTie, holeOutside, withHole, square, loop, point}), 1);

    EXPECT_EQ(m_nInvalid, 2);
    const std::vector<CMXCircle*> marks = Marks();
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(m_pDataSet->GetEntityCount(), nEntities + 2);
    // At the centres of the invalid entities' boxes; the hole widens the second box.
    const CMXVertex centres[] = {{5, 5, 0}, {31, 5, 0}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(marks[i]->m_vtCentre.x, centres[i].x);
        EXPECT_EQ(marks[i]->m_vtCentre.y, centres[i].y);
        EXPECT_EQ(marks[i]->m_dRadius, 4.0);
        EXPECT_EQ(marks[i]->m_crLineColor, 255u);
        EXPECT_EQ(marks[i]->m_nLineType, 0);
        EXPECT_EQ(marks[i]->m_nLineWidth, 1);
        EXPECT_TRUE(marks[i]->IsByLayer());
    }
    const CMXUserLayer* group = m_pDataSet->FindUserLayerByName("QA_Error");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->m_pszDescription, "QA_Error");
    EXPECT_EQ(group->FindSystemLayerByName("NotValid")->m_pszDescription, "NotValid");

    char line1[128], line2[128];
    std::snprintf(line1, sizeof line1, "NotValid                %8d %8d(layer)    5.0000 5.0000 0.0000\r\n",
                  marks[0]->m_nId, bowTie->m_nId);
    std::snprintf(line2, sizeof line2, "NotValid                %8d %8d(layer)    31.0000 5.0000 0.0000\r\n",
                  marks[1]->m_nId, holeOutside->m_nId);
    const std::string separator(84, '-');
    EXPECT_EQ(ReadFile(ErrPath()),
              "## Mirox V2.0 1/5,000 Facilities Err File ##\r\n\r\n"
              "     Error Type         CircleID EntityID(Layer)        x           y           z\r\n" +
                  separator + "\r\n" + line1 + line2 + separator + "\r\nTOTAL       2 Found Error");
    EXPECT_TRUE(m_prompts.Shown().empty());
    EXPECT_EQ(m_progress.m_nSteps, 6);

    // The valid ones are as they were.
    EXPECT_EQ(Contents(*static_cast<CMXPolygon*>(square)->GetRing(0)), Square(70, 0, 80, 10));
    EXPECT_EQ(static_cast<CMXPolygon*>(withHole)->GetRingCount(), 2);

    // A second check reuses the group and the layer and writes the file again.
    ASSERT_EQ(Validate({bowTie}), 1);
    EXPECT_EQ(Marks().size(), 3u);
    int nGroups = 0;
    for (const CMXUserLayer* each : m_pDataSet->m_mxUserLayerList)
        nGroups += each->m_pszName == "QA_Error";
    EXPECT_EQ(nGroups, 1);
    EXPECT_NE(ReadFile(ErrPath()).find("TOTAL       1 Found Error"), std::string::npos);
}

TEST_F(GeometryValidity, ValidEntitiesLeaveNoMarkAndNoFile)
{
    CMXEntity* square = AddPolygonOf(*m_pDataSet, {Square(0, 0, 10, 10)});
    CMXEntity* line = AddLineThrough(*m_pDataSet, {{0, 0, 0}, {10, 0, 0}});

    EXPECT_EQ(Validate({square, line}), 0);

    EXPECT_EQ(m_nInvalid, 0);
    EXPECT_EQ(m_pDataSet->FindUserLayerByName("QA_Error"), nullptr);
    EXPECT_FALSE(std::filesystem::exists(ErrPath()));
}

TEST_F(GeometryValidity, EntitiesGeosCannotBuildCountAsInvalid)
{
    // An outer ring that does not close, and a line whose two vertices coincide.
    CMXEntity* open = AddPolygonOf(*m_pDataSet, {{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}});
    CMXEntity* collapsed = AddLineThrough(*m_pDataSet, {{5, 5, 0}, {5, 5, 0}});

    EXPECT_EQ(Validate({open, collapsed}), 1);

    EXPECT_EQ(m_nInvalid, 2);
    EXPECT_EQ(Marks().size(), 2u);
}

TEST_F(GeometryValidity, CancelMakesNothingAndAMapWithoutFileGetsItsMarksAndAMessage)
{
    CMXEntity* bowTie = AddPolygonOf(*m_pDataSet, {{{0, 0, 0}, {10, 10, 0}, {10, 0, 0}, {0, 10, 0}, {0, 0, 0}}});
    m_progress.m_nCancelAtPoll = 1;
    EXPECT_EQ(Validate({bowTie}), 0);
    EXPECT_EQ(m_pDataSet->FindUserLayerByName("QA_Error"), nullptr);
    EXPECT_FALSE(std::filesystem::exists(ErrPath()));

    m_progress.m_nCancelAtPoll = 0;
    m_pDataSet->m_pszFilePath.clear();
    EXPECT_EQ(Validate({bowTie}), 1);
    EXPECT_EQ(Marks().size(), 1u);
    ASSERT_EQ(m_prompts.Shown().size(), 1u);
    EXPECT_EQ(m_prompts.ShownTexts()[0].rfind("File을 생성할수 없습니다", 0), 0u);
}

} // namespace
