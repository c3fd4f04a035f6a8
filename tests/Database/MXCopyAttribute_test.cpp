/*
 * Drives CMXCopyAttribute through its left-click handler and checks what reaches the stores, the
 * prompts and the undo list. The first accepted pick becomes the held source; picks after it are
 * targets that receive the source's row, field by field. Before each pick the tool is handed the
 * engine of the data set being clicked, so one copy can read from one store and write to another.
 * Part of the tests run over two store kinds, the last two over .dbf files written here with
 * shapelib.
 */
#include "AttributeToolTestSupport.h"

#include "Database/MXCopyAttribute.h"
#include "Vector/Edit/MXSelect.h"
#include "Vector/Engine/MXUndoManager.h"

#include <algorithm>
#include <fstream>
#include <gdal.h>
#include <ogr_api.h>
#include <shapefil.h>

namespace {

// The parameter is the store kind, so each TEST_P body has to hold for both kinds without
// branching on how rows are stored.
class CopyAttributeTest : public AttributeToolTest, public ::testing::WithParamInterface<int>
{
protected:
    // The tool gets the engine list only after the store is open. Its second Init argument, the
    // undo manager, is null here, so these tests cover copying without undo steps.
    void SetUp() override
    {
        AttributeToolTest::SetUp();
        OpenStore(GetParam());
        m_tool.Init(nullptr, nullptr, MX_MODE_ATTRIBUTE_COPY);
        m_tool.SetEngines(&m_engines);
    }
    // Sends a whole selection in one click. Whether the entities act as source or targets depends
    // on the step the tool is in, so the order of Pick calls matters. A null engine stands for a
    // data set with no database.
    short Pick(std::initializer_list<CMXEntity*> entities, CMXDBEngine* engine)
    {
        CMXSelect select;
        for (CMXEntity* e : entities)
            select.m_listSelected.AddTail(e);
        select.m_nSelectState = MX_SELECT_DONE;
        m_tool.m_pDBEngine = engine;
        return m_tool.OnLButtonDown(CMXVertex(), select, 0);
    }

    CMXCopyAttribute m_tool;
};

// The copy both updates and inserts: withRecord goes from x, 1 to 국도, 4 and keeps OWN-UFID, while
// the entity without a row gets a new one whose UFID stays empty.
TEST_P(CopyAttributeTest, CopiesEveryFieldButIdAndUfid)
{
    CMXEntity* source = NewEntity(m_nRoad);
    CMXEntity* withRecord = NewEntity(m_nRoad);
    CMXEntity* without = NewEntity(m_nRoad);
    CMXEntity* river = NewEntity(m_nRiver);
    ASSERT_EQ(m_engine.InsertRecord("ROAD", source->m_nId, {"", "국도", "4", "SRC-UFID"}), 1);
    ASSERT_EQ(m_engine.InsertRecord("ROAD", withRecord->m_nId, {"", "x", "1", "OWN-UFID"}), 1);

    EXPECT_EQ(Pick({source}, &m_engine), MX_TOOL_DONE);
    EXPECT_EQ(m_tool.GetStep(), 1);
    EXPECT_EQ(m_tool.GetHeldEntity(), source);
    // The river entity sits in the middle on purpose: its group differs, so it is refused with one
    // message, yet the entity after it must still be written. ROAD therefore ends with three rows,
    // the source's, the updated one and the new one.
    Pick({withRecord, river, without}, &m_engine);
    EXPECT_EQ(m_prompts.ShownTexts(), (std::vector<std::string>{"레이어의 그룹이 다른 Entity입니다!"}));
    EXPECT_EQ(Record("ROAD", withRecord->m_nId, 4),
              (MXStringArray{std::to_string(withRecord->m_nId), "국도", "4", "OWN-UFID"}));
    EXPECT_EQ(Record("ROAD", without->m_nId, 4), (MXStringArray{std::to_string(without->m_nId), "국도", "4", ""}));
    EXPECT_EQ(m_engine.GetRecordCount("RIVER"), 0);
    EXPECT_EQ(m_engine.GetRecordCount("ROAD"), 3);

    // A right click forgets the source.
    CMXSelect select;
    m_tool.OnRButtonDown(CMXVertex(), select, 0);
    EXPECT_EQ(m_tool.GetHeldEntity(), nullptr);
}

// Both entities have the same id, so a write sent to the wrong store would land on the source's
// own row instead of failing visibly. That is why the source row is compared after the refused
// pick.
TEST_P(CopyAttributeTest, TargetOfAnotherDataSetIsWrittenOnlyToItsOwnStore)
{
    CMXEntity* source = NewEntity(m_nRoad);
    ASSERT_EQ(m_engine.InsertRecord("ROAD", source->m_nId, {"", "국도", "4", "SRC"}), 1);
    CMXVectorEngine other;
    other.m_nDataSetId = 5;
    const short nOtherRoad = AddLayer(other, *AddGroup(other, "ROAD"), "ROAD")->m_nLayerId;
    CMXEntity* foreign = MakePoint(nOtherRoad, 0, 0);
    other.AddEntity(foreign);
    ASSERT_EQ(foreign->m_nId, source->m_nId) << "both stores key a record by the same id";

    Pick({source}, &m_engine);
    Pick({foreign}, &m_engine);
    EXPECT_EQ(m_prompts.ShownTexts().size(), 1u) << "no engine for data set 5: refused";
    EXPECT_EQ(Record("ROAD", source->m_nId, 4), (MXStringArray{std::to_string(source->m_nId), "국도", "4", "SRC"}));

    CMXDBEngine otherEngine;
    otherEngine.m_nDataSetId = 5;
    OpenStore(GetParam(), otherEngine, "other.mdb");
    m_engines.Add(&otherEngine);
    // The source is not picked again after this change, yet the target receives 고속도로: the tool
    // reads the source row when a target is picked, and a refused target leaves the source held.
    ASSERT_EQ(m_engine.UpdateValue("ROAD", "NAME", "고속도로", source->m_nId), 1);
    Pick({foreign}, &otherEngine);
    EXPECT_EQ(Record("ROAD", foreign->m_nId, 4, &otherEngine),
              (MXStringArray{std::to_string(foreign->m_nId), "고속도로", "4", ""}));
    EXPECT_EQ(m_engine.GetRecordCount("ROAD"), 1);
    if (GetParam() == MX_DBKIND_ACCESS)
        otherEngine.Close();
}

// A pick without an engine leaves the step at 0, so the next pick is still a source pick. A source
// that has no row adds just one message over the two later picks, and no empty row is made for the
// target.
TEST_P(CopyAttributeTest, NoEngineOrNoSourceRecordStopsWithAMessage)
{
    CMXEntity* source = NewEntity(m_nRoad);
    CMXEntity* target = NewEntity(m_nRoad);
    EXPECT_EQ(Pick({source}, nullptr), MX_TOOL_NONE);
    EXPECT_EQ(m_tool.GetStep(), 0);
    Pick({source}, &m_engine);
    Pick({target}, &m_engine);
    EXPECT_EQ(m_prompts.ShownTexts(),
              (std::vector<std::string>{"DataBase가 연결되어 있지 않습니다.", "속성값이 존재하지 않습니다."}));
    EXPECT_EQ(m_engine.GetRecordCount("ROAD"), 0);
}

INSTANTIATE_TEST_SUITE_P(Stores, CopyAttributeTest, ::testing::Values(MX_DBKIND_ACCESS, MX_DBKIND_ZRA));

// A copy into a shapefile map's .dbf: its first field is copied like any other; a value its
// field cannot hold refuses the target's row whole (the file as it was, the operator told
// why), and what a pick wrote is one step Undo takes back to the file's bytes.
TEST_F(AttributeToolTest, CopyIntoADbaseFileIsWholeOrRefusedAndUndone)
{
    OpenStore(MX_DBKIND_ZRA);
    CMXEntity* source = NewEntity(m_nRoad);
    ASSERT_EQ(m_engine.InsertRecord("ROAD", source->m_nId, {"", "가나다라마바", "4", "SRC"}), 1);
    CMXVectorEngine other;
    other.m_nDataSetId = 5;
    const short nOtherRoad = AddLayer(other, *AddGroup(other, "ROAD"), "ROAD")->m_nLayerId;
    CMXEntity* target = MakePoint(nOtherRoad, 0, 0);
    other.AddEntity(target);
    const std::string dbf = Path("ROAD.dbf");
    DBFHandle h = DBFCreate(dbf.c_str());
    ASSERT_NE(h, nullptr);
    DBFAddField(h, "name", FTString, 10, 0);
    DBFAddField(h, "lanes", FTInteger, 4, 0);
    DBFAddField(h, "ufid", FTString, 20, 0);
    // Rows run from 0 to the target's id because a .dbf has no ID field here and the entity id
    // serves as the row number. The null lanes value must come back on Undo as well.
    for (int r = 0; r <= target->m_nId; ++r) {
        DBFWriteStringAttribute(h, r, 0, "old");
        DBFWriteNULLAttribute(h, r, 1);
        DBFWriteStringAttribute(h, r, 2, "OWN");
    }
    DBFClose(h);
    // The width of 10 counts bytes, and CP949 takes two per Hangul syllable: 가나다라마바 needs 12 and
    // is refused, 가나다라마 needs exactly 10 and fits.
    std::ofstream(Path("ROAD.cpg")) << "CP949";
    CMXDBEngine dbase;
    dbase.m_nKind = MX_DBKIND_DBASE;
    dbase.m_nDataSetId = 5;
    dbase.m_strPath = dbf;
    m_engines.Add(&dbase);
    CMXUndoManager undo;
    CMXCopyAttribute tool;
    tool.Init(nullptr, &undo, MX_MODE_ATTRIBUTE_COPY);
    tool.SetEngines(&m_engines);
    const auto pick = [&](CMXEntity* entity, CMXDBEngine* engine) {
        CMXSelect select;
        select.m_listSelected.AddTail(entity);
        tool.m_pDBEngine = engine;
        tool.OnLButtonDown(CMXVertex(), select, 0);
    };
    const auto read = [&] {
        const auto values = dbase.GetRecordValues("ROAD", target->m_nId, 3);
        return values ? *values : MXStringArray{};
    };
    // Taken before any pick, so the same bytes serve to check both the refusal and the Undo.
    const std::string before = ReadFile(dbf);

    pick(source, &m_engine);
    pick(target, &dbase);
    ASSERT_EQ(m_prompts.ShownTexts().size(), 1u);
    const std::string told = m_prompts.ShownTexts()[0];
    for (const char* part : {"'ROAD'", "'name'", "10", "가나다라마바"})
        EXPECT_NE(told.find(part), std::string::npos) << part << " in " << told;
    EXPECT_EQ(ReadFile(dbf), before) << "the row is refused whole";
    EXPECT_FALSE(undo.CanUndo());

    m_prompts.Clear();
    ASSERT_EQ(m_engine.UpdateValue("ROAD", "NAME", "가나다라마", source->m_nId), 1);
    pick(target, &dbase);
    EXPECT_TRUE(m_prompts.ShownTexts().empty());
    EXPECT_EQ(read(), (MXStringArray{"가나다라마", "4", "OWN"})) << "the first field too; UFID kept";
    ASSERT_TRUE(undo.CanUndo());
    undo.Undo();
    EXPECT_EQ(ReadFile(dbf), before);
    undo.Redo();
    EXPECT_EQ(read(), (MXStringArray{"가나다라마", "4", "OWN"}));
    undo.Clear();
}

// 속성 복사 within a shapefile map's .dbf carries a whole number of twenty digits
// (beyond 64 bits) whole: the target's field holds its digits and GDAL reads that number.
TEST_F(AttributeToolTest, CopyCarriesATwentyDigitWholeNumberWhole)
{
    // This is above 9223372036854775807, the largest signed 64-bit value, and a double would round
    // it to 12345678901234567168, so only a copy that keeps the digits as text passes.
    const std::string big = "12345678901234567890";
    CMXEntity* source = NewEntity(m_nRoad);
    CMXEntity* target = NewEntity(m_nRoad);
    const std::string dbf = Path("ROAD.dbf");
    DBFHandle h = DBFCreateEx(dbf.c_str(), "LDID/121");
    ASSERT_NE(h, nullptr);
    DBFAddField(h, "NAME", FTString, 10, 0);
    DBFAddField(h, "BIG", FTInteger, 20, 0);
    for (int r = 0; r <= target->m_nId; ++r) {
        DBFWriteStringAttribute(h, r, 0, r == source->m_nId ? "src" : "tgt");
        // Writes the digits as text, since shapelib's numeric writers take an int or a double.
        ASSERT_TRUE(DBFWriteAttributeDirectly(h, r, 1, std::string(r == source->m_nId ? big : "1").data()));
    }
    DBFClose(h);
    // The fixture's engine is pointed at the file, so source and target are rows of the same
    // table.
    m_engine.m_nKind = MX_DBKIND_DBASE;
    m_engine.m_strPath = dbf;
    CMXCopyAttribute tool;
    tool.Init(nullptr, nullptr, MX_MODE_ATTRIBUTE_COPY);
    tool.SetEngines(&m_engines);
    for (CMXEntity* entity : {source, target}) {
        CMXSelect select;
        select.m_listSelected.AddTail(entity);
        select.m_nSelectState = MX_SELECT_DONE;
        tool.m_pDBEngine = &m_engine;
        tool.OnLButtonDown(CMXVertex(), select, 0);
    }
    EXPECT_TRUE(m_prompts.ShownTexts().empty());
    h = DBFOpen(dbf.c_str(), "rb");
    ASSERT_NE(h, nullptr);
    std::string digits = DBFReadStringAttribute(h, target->m_nId, 1);
    DBFClose(h);
    // Drops the blanks that pad a number on the left; a field of blanks alone becomes an empty
    // string and fails the comparison.
    digits.erase(0, std::min(digits.find_first_not_of(' '), digits.size()));
    EXPECT_EQ(digits, big);
    GDALAllRegister();
    GDALDatasetH file = GDALOpenEx(dbf.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr);
    ASSERT_NE(file, nullptr);
    OGRFeatureH feature = OGR_L_GetFeature(GDALDatasetGetLayer(file, 0), target->m_nId);
    ASSERT_NE(feature, nullptr);
    EXPECT_STREQ(OGR_F_GetFieldAsString(feature, 0), "src");
    // A comparison of doubles tolerates the last digits, so exactness rests on the string check
    // above; this one shows that GDAL reads the field as a number of the right size.
    EXPECT_DOUBLE_EQ(OGR_F_GetFieldAsDouble(feature, 1), 12345678901234567890.0);
    OGR_F_Destroy(feature);
    GDALClose(file);
}

} // namespace
