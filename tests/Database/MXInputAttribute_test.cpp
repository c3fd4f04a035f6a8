/*
 * Drives the attribute input tool against a form that keeps what it is given, with the tests
 * playing the dialog's user. SetEntities loads the first picked entity into the form's name, type
 * and value arrays; a test then edits m_arrValue in place and calls Apply, which writes the values
 * to the store. The parameterized fixture opens a store of the kind given as test parameter, while
 * the last test points the same engine at a .dbf file.
 */
#include "AttributeToolTestSupport.h"

#include "Database/MXInputAttribute.h"

#include <fstream>
#include <gdal.h>
#include <ogr_api.h>
#include <shapefil.h>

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
    // A pick of one entity; the tool holds it at once, without a click.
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
    // Three changes wait in the history, and the store has no row for this entity. The middle one
    // belongs to another id and must not leak in. Going back from the newest, NAME is "new", and
    // LANES, which the newest lacks, is "1" from the first; UFID is in neither and stays empty.
    m_engine.m_history.AddRecord(pending->m_nId, "ROAD", 6, {"", "old", "1"});
    m_engine.m_history.AddRecord(pending->m_nId + 100, "ROAD", 6, {"", "other", "9"});
    m_engine.m_history.AddRecord(pending->m_nId, "ROAD", 6, {"", "new"});

    Load(stored);
    EXPECT_TRUE(m_form.m_bShown);
    EXPECT_EQ(m_form.m_strLayerName, "ROAD");
    ASSERT_NE(m_form.m_pFieldNames, nullptr);
    EXPECT_EQ(*m_form.m_pFieldNames, (MXStringArray{"ID", "NAME", "LANES", "UFID"}));
    // The id was given as an empty text on insert and comes back as the entity's own id.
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
    // One row was inserted by the test and one by Apply; the update of the stored entity added
    // none.
    EXPECT_EQ(m_engine.GetRecordCount("ROAD"), 2);
}

TEST_P(InputAttributeTest, ApplyWithoutALoadedFieldListWritesNothing)
{
    CMXEntity* entity = NewEntity(m_nRoad);
    Load(entity);
    m_form.ClearFields(); // the entity's layer went away while the dialog was shown
    m_form.m_arrValue = {"1", "x", "1", "u"};
    // Four values are present, yet with the field list gone Apply returns 0 and adds no row.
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
    // The first Apply finds no row and adds it. The second finds that row and has no column
    // besides the id to change, but still has to return 1 and leave a single row.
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
    // The pick alternates between two layers, so a step has to reload the form for the next
    // entity's layer and not just move on.
    m_tool.SetEntities(list);
    EXPECT_EQ(m_tool.GetHeldEntity(), a);
    m_tool.OnRButtonDown();
    EXPECT_EQ(m_tool.GetHeldEntity(), b);
    EXPECT_EQ(m_form.m_strLayerName, "RIVER");
    m_tool.OnRButtonDown();
    EXPECT_EQ(m_tool.GetHeldEntity(), c);
    EXPECT_TRUE(m_form.m_bShown);
    // The third click goes past the last entity: nothing is held and the form hides. A further
    // click finds nothing held and leaves the form hidden.
    m_tool.OnRButtonDown();
    EXPECT_EQ(m_tool.GetHeldEntity(), nullptr);
    EXPECT_FALSE(m_form.m_bShown);
    m_tool.OnRButtonDown();
    EXPECT_FALSE(m_form.m_bShown);
}

TEST_P(InputAttributeTest, EntityOfADataSetWithoutEngineShowsNothing)
{
    // The layer shares its name with a table of the fixture's store, so a lookup by layer name
    // alone would find one; the entity's data set is what must decide.
    CMXVectorEngine other;
    other.m_nDataSetId = 9;
    CMXEntity* entity = MakePoint(AddLayer(other, *AddGroup(other, "ROAD"), "ROAD")->m_nLayerId, 0, 0);
    other.AddEntity(entity);
    Load(entity);
    EXPECT_FALSE(m_form.m_bShown);
    EXPECT_EQ(m_tool.Apply(), 0);
}

// Each TEST_P above runs twice, once on a database store and once on a ZRA store, with the same
// expectations.
INSTANTIATE_TEST_SUITE_P(Stores, InputAttributeTest, ::testing::Values(MX_DBKIND_ACCESS, MX_DBKIND_ZRA));

// A shapefile map's CP949 .dbf: a value with a character CP949 has no code for is refused
// with the message naming the layer, the field and the character, and the file keeps its
// bytes (never "a?b"); a value it can hold is written and GDAL reads it back.
TEST_F(AttributeToolTest, InputIntoACp949DbfRefusesACharacterItLacksAndLeavesTheFile)
{
    CMXEntity* entity = NewEntity(m_nRoad);
    const std::string dbf = Path("ROAD.dbf");
    DBFHandle h = DBFCreate(dbf.c_str());
    ASSERT_NE(h, nullptr);
    DBFAddField(h, "NAME", FTString, 20, 0);
    DBFAddField(h, "LANES", FTInteger, 4, 0);
    // This table has no ID column: the row number stands for the entity id. Rows 0 up to the id
    // are written so that the entity's own row exists.
    for (int r = 0; r <= entity->m_nId; ++r) {
        DBFWriteStringAttribute(h, r, 0, "old");
        DBFWriteIntegerAttribute(h, r, 1, 2);
    }
    // Closing writes out the header and the last row, so the file on disk is whole before the
    // engine is given its path.
    DBFClose(h);
    std::ofstream(Path("ROAD.cpg")) << "CP949";
    m_engine.m_nKind = MX_DBKIND_DBASE;
    m_engine.m_strPath = dbf;
    RecordingForm form;
    CMXInputAttribute tool;
    tool.Init(&form, nullptr, &m_engines);
    CMXCursorList list;
    list.AddTail(entity);
    tool.SetEntities(list);
    ASSERT_EQ(form.m_arrValue, (MXStringArray{"old", "2"}));
    const std::string before = ReadFile(dbf);
    // The first value's literal is split in two because a hex escape takes in every hex digit that
    // follows, so "\x80b" would be read as one escape.
    const struct
    {
        std::string value;
        const char* code;
    } refused[] = {{"a\xF0\x9F\x98\x80"
                    "b",
                    "U+1F600"},
                   {"\xE4\xB8\xA8", "U+4E28"}};
    for (const auto& c : refused) {
        SCOPED_TRACE(c.code);
        // Emptied for each case, so the single message counted below is this one's.
        m_prompts.Clear();
        // The 3 for LANES would fit, so unchanged bytes show that the fitting value is not written
        // either.
        form.m_arrValue = {c.value, "3"};
        EXPECT_EQ(tool.Apply(), 0);
        ASSERT_EQ(m_prompts.ShownTexts().size(), 1u);
        const std::string told = m_prompts.ShownTexts()[0];
        for (const std::string& part :
             {std::string("레이어 'ROAD'"), std::string("'NAME'"), c.value, std::string(c.code)})
            EXPECT_NE(told.find(part), std::string::npos) << part << " in " << told;
        EXPECT_EQ(ReadFile(dbf), before) << "the row is refused whole";
    }
    form.m_arrValue = {"국도 1호선", "3"};
    EXPECT_EQ(tool.Apply(), 1);
    GDALAllRegister();
    GDALDatasetH file = GDALOpenEx(dbf.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr);
    ASSERT_NE(file, nullptr);
    // The feature id asked for is the row number, so this is the entity's row. The feature belongs
    // to the caller and is destroyed before the data set is closed.
    OGRFeatureH feature = OGR_L_GetFeature(GDALDatasetGetLayer(file, 0), entity->m_nId);
    ASSERT_NE(feature, nullptr);
    EXPECT_STREQ(OGR_F_GetFieldAsString(feature, 0), "국도 1호선");
    EXPECT_EQ(OGR_F_GetFieldAsInteger(feature, 1), 3);
    OGR_F_Destroy(feature);
    GDALClose(file);
}

} // namespace
