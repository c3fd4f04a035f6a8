#include "AttributeToolTestSupport.h"

#include "Database/MXInputAttribute.h"

namespace {

// The dialog as the tool drives it: records what was shown.
class RecordingForm : public CMXAttributeInputForm
{
public:
    void ShowFilled() override { m_bShown = true; }
    void HideForm() override { m_bShown = false; }
    bool m_bShown = false;
};

class InputAttributeTest : public AttributeToolTest, public ::testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        AttributeToolTest::SetUp();
        OpenStore(GetParam());
        m_tool.Init(&m_form, nullptr, &m_engines);
    }
    void Load(CMXEntity* entity)
    {
        CMXCursorList list;
        list.AddTail(entity);
        m_tool.SetEntities(list);
    }

    RecordingForm m_form;
    CMXInputAttribute m_tool;
};

TEST_P(InputAttributeTest, LoadsTheRecordOrTheNewestPendingValuesAndAppliesAsUpdateOrInsert)
{
    CMXEntity* stored = NewEntity(m_nRoad);
    CMXEntity* pending = NewEntity(m_nRoad);
    ASSERT_EQ(m_engine.InsertRecord("ROAD", stored->m_nId, {"", "국도", "2", "U1"}), 1);
    m_engine.m_history.AddRecord(pending->m_nId, "ROAD", 6, {"", "old", "1"});
    m_engine.m_history.AddRecord(pending->m_nId + 100, "ROAD", 6, {"", "other", "9"});
    m_engine.m_history.AddRecord(pending->m_nId, "ROAD", 6, {"", "new"});

    Load(stored);
    EXPECT_TRUE(m_form.m_bShown);
    EXPECT_EQ(m_form.m_strLayerName, "ROAD");
    ASSERT_NE(m_form.m_pFieldNames, nullptr);
    EXPECT_EQ(*m_form.m_pFieldNames, (MXStringArray{"ID", "NAME", "LANES", "UFID"}));
    EXPECT_EQ(m_form.m_arrValue, (MXStringArray{std::to_string(stored->m_nId), "국도", "2", "U1"}));
    EXPECT_EQ(m_form.m_arrType.size(), 4u);
    EXPECT_EQ(m_tool.GetHeldEntity(), stored);

    // Update: the edited values are written, the id row stays the entity's own.
    m_form.m_arrValue = {"999", "지방도", "3", "U1"};
    EXPECT_EQ(m_tool.Apply(), 1);
    EXPECT_EQ(Record("ROAD", stored->m_nId, 4), (MXStringArray{std::to_string(stored->m_nId), "지방도", "3", "U1"}));
    std::int16_t nFound = 0;
    m_engine.GetValueByIndex(nFound, "ROAD", 999, 0);
    EXPECT_EQ(nFound, 0) << "no record under the edited id";

    // Pending: the newest change record gives what it has, the older one the rest.
    Load(pending);
    EXPECT_EQ(m_form.m_arrValue, (MXStringArray{std::to_string(pending->m_nId), "new", "1", ""}));
    m_form.m_arrValue[3] = "U2";
    EXPECT_EQ(m_tool.Apply(), 1) << "inserted";
    EXPECT_EQ(Record("ROAD", pending->m_nId, 4), (MXStringArray{std::to_string(pending->m_nId), "new", "1", "U2"}));
    EXPECT_EQ(m_engine.GetRecordCount("ROAD"), 2);
}

TEST_P(InputAttributeTest, ApplyWithoutALoadedFieldListWritesNothing)
{
    CMXEntity* entity = NewEntity(m_nRoad);
    Load(entity);
    m_form.ClearFields(); // the entity's layer went away while the dialog was shown
    m_form.m_arrValue = {"1", "x", "1", "u"};
    EXPECT_EQ(m_tool.Apply(), 0);
    EXPECT_EQ(m_engine.GetRecordCount("ROAD"), 0);
}

TEST_P(InputAttributeTest, IdOnlyTableUpdatesAnExistingRecordInsteadOfDuplicatingIt)
{
    ASSERT_EQ(m_engine.CreateTable("ONLY", {"ID"}, {"long"}), 1);
    CMXUserLayer* group = AddGroup(m_data, "ONLY");
    CMXEntity* entity = NewEntity(AddLayer(m_data, *group, "only")->m_nLayerId);
    Load(entity);
    EXPECT_EQ(m_form.m_arrValue, MXStringArray{std::to_string(entity->m_nId)});
    EXPECT_EQ(m_tool.Apply(), 1);
    EXPECT_EQ(m_tool.Apply(), 1);
    EXPECT_EQ(m_engine.GetRecordCount("ONLY"), 1);
}

TEST_P(InputAttributeTest, RightClicksStepThroughThePickAndThenHide)
{
    CMXEntity* a = NewEntity(m_nRoad);
    CMXEntity* b = NewEntity(m_nRiver);
    CMXEntity* c = NewEntity(m_nRoad);
    CMXCursorList list;
    for (CMXEntity* e : {a, b, c})
        list.AddTail(e);
    m_tool.SetEntities(list);
    EXPECT_EQ(m_tool.GetHeldEntity(), a);
    m_tool.OnRButtonDown();
    EXPECT_EQ(m_tool.GetHeldEntity(), b);
    EXPECT_EQ(m_form.m_strLayerName, "RIVER");
    m_tool.OnRButtonDown();
    EXPECT_EQ(m_tool.GetHeldEntity(), c);
    EXPECT_TRUE(m_form.m_bShown);
    m_tool.OnRButtonDown();
    EXPECT_EQ(m_tool.GetHeldEntity(), nullptr);
    EXPECT_FALSE(m_form.m_bShown);
    m_tool.OnRButtonDown();
    EXPECT_FALSE(m_form.m_bShown);
}

TEST_P(InputAttributeTest, EntityOfADataSetWithoutEngineShowsNothing)
{
    CMXVectorEngine other;
    other.m_nDataSetId = 9;
    CMXEntity* entity = MakePoint(AddLayer(other, *AddGroup(other, "ROAD"), "ROAD")->m_nLayerId, 0, 0);
    other.AddEntity(entity);
    Load(entity);
    EXPECT_FALSE(m_form.m_bShown);
    EXPECT_EQ(m_tool.Apply(), 0);
}

INSTANTIATE_TEST_SUITE_P(Stores, InputAttributeTest, ::testing::Values(MX_DBKIND_ACCESS, MX_DBKIND_ZRA));

} // namespace
