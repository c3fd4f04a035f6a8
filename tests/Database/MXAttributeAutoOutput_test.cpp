/*
 * Exercises the table that maps attribute values to symbol names, and the tool that writes
 * attributes of map entities as texts and symbols on an output layer. The map tests write bytes to
 * a file, load them, resolve the names against a data set and save them again. The output tests
 * share a fixture that wires a data set, a record store and an undo manager to the tool; a test
 * stores records under entity ids, ticks fields, then runs the batch or the two-click path.
 * Results are read back from layer 2111_T, the undo list and the scripted prompts.
 */
#include "AttributeBatchTestSupport.h"
#include "DatabaseTestSupport.h"

#include "Database/MXAttributeAutoOutput.h"
#include "Database/MXDBEngine.h"
#include "Platform/Encoding.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXEntityTypes.h"
#include "Vector/Data/MXPoint.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Draw/MXViewCodes.h"
#include "Vector/Engine/MXUndoManager.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

// Binary mode keeps carriage returns, which the save test compares byte for byte. A file that
// cannot be opened gives an empty string.
std::string ReadBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    // The temporary stream closes at the end of this statement, so the bytes are on file before
    // the test calls Load.
    std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::pair<std::string, std::string>> Items(CMXAttributeSymbolMap& map)
{
    std::vector<std::pair<std::string, std::string>> items;
    // GetNext moves a cursor kept inside the map, so the walk has to start with a reset; this is
    // also why the map is not const.
    map.ResetCursor();
    while (const CMXAttributeSymbolMapItem* item = map.GetNext())
        items.emplace_back(item->m_strValue, item->m_strSymbolName);
    return items;
}

class AttributeSymbolMapTest : public DatabaseFileTest
{
};

// Load answers 1 for a table it read, -1 for a header that does not match exactly and 0 for a
// missing file. Empty lines around the header are skipped. A line without an equals sign is a
// value whose symbol name stands on the next line, so the lines A and B become the pair A, B.
TEST_F(AttributeSymbolMapTest, ReadsMappingTablesAndRefusesOtherHeaders)
{
    using Items_t = std::vector<std::pair<std::string, std::string>>;
    const std::string header = MX_SYMBOL_MAP_HEADER;
    const struct
    {
        const char* name;
        std::string bytes;
        int nResult;
        Items_t items;
    } cases[] = {
        {"crlf", header + "\r\n\r\n2=school\r\n", 1, {{"2", "school"}}},
        {"lf", header + "\n\n2=school\n", 1, {{"2", "school"}}},
        {"leading empty lines",
         "\r\n\n" + header + "\r\n\r\n2=school\r\n3=bridge\r\n",
         1,
         {{"2", "school"}, {"3", "bridge"}}},
        {"line without equals", header + "\r\n\r\nA\r\nB\r\n4=well\r\n", 1, {{"A", "B"}, {"4", "well"}}},
        // Carriage returns before a line end are no value: the map saves what it reads.
        {"only carriage returns", header + "\r\n\r\n\r\r\n2=school\r\r\n", 1, {{"2", "school"}}},
        {"korean value", CMXEncoding::ToCp949(header + "\r\n\r\n학교=school\r\n"), 1, {{"학교", "school"}}},
        {"header with trailing blank", header + " \r\n\r\n2=school\r\n", -1, {}},
        {"other header", "## Other ##\r\n2=school\r\n", -1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Path("SymbolExtractMap.tbl");
        WriteBytes(path, c.bytes);
        CMXAttributeSymbolMap map;
        // An item is put in before loading to show that Load replaces the old content, even when
        // it refuses the header: the -1 cases expect an empty map.
        map.Add(new CMXAttributeSymbolMapItem);
        EXPECT_EQ(map.Load(path), c.nResult);
        EXPECT_EQ(Items(map), c.items);
    }
    CMXAttributeSymbolMap map;
    EXPECT_EQ(map.Load(Path("missing.tbl")), 0);
}

// Value 2 occurs twice: FindSymbol gives the first entry's symbol, yet both entries are saved.
// SCHOOL matches the definition school and is written back in lower case. Value 9 names no
// definition, so its lookup is null just like that of the absent value 3, but its line survives
// the save.
TEST_F(AttributeSymbolMapTest, SavesLowerCasedResolvedNamesAndFirstValueWins)
{
    CMXVectorEngine data;
    CMXSymbol* school = AddSymbolDefinition(data, "school");
    AddSymbolDefinition(data, "well");
    CMXAttributeSymbolMap map;
    const std::string path = Path("SymbolExtractMap.tbl");
    WriteBytes(path, std::string(MX_SYMBOL_MAP_HEADER) + "\r\n\r\n2=SCHOOL\r\n2=well\r\n9=nothing\r\n");
    ASSERT_EQ(map.Load(path), 1);
    map.ResolveSymbols(data);
    EXPECT_EQ(map.FindSymbol("2"), school);
    EXPECT_EQ(map.FindSymbol("9"), nullptr);
    EXPECT_EQ(map.FindSymbol("3"), nullptr);
    ASSERT_EQ(map.Save(path), 1);
    EXPECT_EQ(ReadBytes(path), std::string(MX_SYMBOL_MAP_HEADER) + "\r\n\r\n2=school\r\n2=well\r\n9=nothing\r\n");
    // Save does not create folders; a path it cannot write to gives -1.
    EXPECT_EQ(map.Save(Path("no/such/folder/map.tbl")), -1);
}

// A data set with user layer A001 (system layers 2111 and 2112) and a table A001 whose
// fields are ID, NAME, CODE and SIZE.
class AttributeAutoOutputTest : public DatabaseFileTest
{
protected:
    // The layers must exist before SetSourceLayer and the symbol definition before ResolveSymbols.
    // No output layer name is set here, yet runs write to 2111_T, the source layer's name with _T
    // added.
    AttributeAutoOutputTest()
    {
        CMXUserLayer* group = AddGroup(m_data, "A001");
        m_pSource = AddLayer(m_data, *group, "2111");
        m_pOther = AddLayer(m_data, *group, "2112");
        m_pStyle = AddTextStyle(m_data);
        m_pSchool = AddSymbolDefinition(m_data, "school");
        m_engine.m_nKind = MX_DBKIND_ZRA;
        m_engine.CreateTable("A001", {"ID", "NAME", "CODE", "SIZE"}, {"long", "string", "string", "string"});
        m_output.m_pVectorEngine = &m_data;
        m_output.m_pDBEngine = &m_engine;
        // The undo manager gets this directory instead of the data set itself, so the data set is
        // registered under its own id and made the active one.
        m_sets.m_dataSets[m_data.m_nDataSetId] = &m_data;
        m_sets.m_nActiveId = m_data.m_nDataSetId;
        m_undo.m_pMapFileSet = &m_sets;
        m_output.m_pUndoManager = &m_undo;
        m_output.m_pTextStyle = m_pStyle;
        m_output.SetSourceLayer(m_pSource);
        auto* item = new CMXAttributeSymbolMapItem;
        item->m_strValue = "2";
        item->m_strSymbolName = "school";
        m_output.m_map.Add(item);
        m_output.m_map.ResolveSymbols(m_data);
    }

    // Pass the entity's m_nId as nId: this number is what ties a record to its entity.
    void Record(int nId, const std::string& name, const std::string& code, const std::string& size)
    {
        m_engine.InsertRecord("A001", nId, {std::to_string(nId), name, code, size});
    }
    // Rows count from 0 in the table's column order, so {1, 3} ticks NAME and SIZE. Rows not
    // listed keep their state, which lets a second call tick CODE as a symbol field.
    void Check(std::initializer_list<int> rows, bool bSymbol = false)
    {
        for (const int row : rows) {
            m_output.m_fields[std::size_t(row)].m_bChecked = true;
            m_output.m_fields[std::size_t(row)].m_bSymbol = bSymbol;
        }
    }
    // An absent output layer counts as no outputs. The pointers are borrowed from the layer, not
    // copies.
    std::vector<const CMXEntity*> Outputs() const
    {
        const CMXSystemLayer* layer = m_data.FindSystemLayerByName("2111_T");
        return layer ? std::vector<const CMXEntity*>(layer->m_mxEntityList.begin(), layer->m_mxEntityList.end())
                     : std::vector<const CMXEntity*>();
    }

    CMXScriptedPrompts m_prompts;
    CMXVectorEngine m_data;
    CMXDBEngine m_engine;
    TestDataSetDirectory m_sets;
    CMXUndoManager m_undo;
    // Declared after the objects it points to, so it is destroyed before them.
    CMXAttributeAutoOutput m_output;
    CMXSystemLayer* m_pSource = nullptr;
    CMXSystemLayer* m_pOther = nullptr;
    CMXTextStyle* m_pStyle = nullptr;
    CMXSymbol* m_pSchool = nullptr;
};

// A line is placed at the vertex with index count / 2: 5 vertices give index 2, and 4 vertices
// also give index 2, the later of the two middle ones. The box from (0, 0) to (10, 4) gives its
// centre (5, 2). A text is no valid source, and the result is 0.
TEST_F(AttributeAutoOutputTest, OutputPointFollowsTheEntityType)
{
    const short nLayer = m_pSource->m_nLayerId;
    auto* point = MakePoint(nLayer, 3.0, 4.0);
    m_data.AddEntity(point);
    const struct
    {
        const char* name;
        const CMXEntity* entity;
        bool bPlaced;
        double x, y;
    } cases[] = {
        {"point", point, true, 3.0, 4.0},
        {"line of 5 vertices", AddLine(m_data, nLayer, {{0, 0}, {1, 0}, {2, 5}, {3, 0}, {4, 0}}), true, 2.0, 5.0},
        {"line of 4 vertices", AddLine(m_data, nLayer, {{0, 0}, {1, 0}, {2, 7}, {3, 0}}), true, 2.0, 7.0},
        {"polygon", AddBox(m_data, nLayer, 0, 0, 10, 4), true, 5.0, 2.0},
        {"symbol", AddPlacedSymbol(m_data, nLayer, *m_pSchool, 8.0, 9.0, 3.0), true, 8.0, 9.0},
        {"text", AddText(m_data, nLayer, "x", 1.0, 1.0), false, 0.0, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CMXText output;
        ASSERT_EQ(CMXAttributeAutoOutput::PlaceOutputEntity(*c.entity, output), c.bPlaced ? 1 : 0);
        if (c.bPlaced) {
            EXPECT_DOUBLE_EQ(output.m_vtInsertion.x, c.x);
            EXPECT_DOUBLE_EQ(output.m_vtInsertion.y, c.y);
            EXPECT_EQ(output.m_vtInsertion.z, 0.0);
        }
    }
    // The same point was placed on a text above, so the 0 here comes from the output's type.
    CMXPoint notAnOutput;
    EXPECT_EQ(CMXAttributeAutoOutput::PlaceOutputEntity(*point, notAnOutput), 0);
}

// The first box gives a symbol for code 2 and a text joining NAME and SIZE with no separator. The
// second has code 7, which the map lacks, so it gives just the text B. The third has no record,
// which leaves three outputs.
TEST_F(AttributeAutoOutputTest, BatchJoinsTextsUntrimmedAddsMappedSymbolsAsOneUndoStep)
{
    const CMXEntity* first = AddBox(m_data, m_pSource->m_nLayerId, 0, 0, 10, 10);
    const CMXEntity* second = AddBox(m_data, m_pSource->m_nLayerId, 20, 0, 30, 10);
    AddBox(m_data, m_pSource->m_nLayerId, 40, 0, 50, 10); // no record: no output
    Record(first->m_nId, "A", "2", "12.345");
    Record(second->m_nId, "B", "7", "");
    Check({1, 3});
    Check({2}, true);
    std::vector<int> steps;
    ASSERT_EQ(m_output.Output([&](int done, int total) {
        steps.push_back(done * 100 + total);
        return true;
    }),
              1);
    // 103 is 1 done of 3: the box without a record counts in the total and is reported too.
    EXPECT_EQ(steps, (std::vector<int>{103, 203, 303}));
    const std::vector<const CMXEntity*> outputs = Outputs();
    ASSERT_EQ(outputs.size(), 3u);
    EXPECT_EQ(outputs[0]->GetType(), MX_ENTITY_SYMBOL);
    EXPECT_EQ(static_cast<const CMXSymbolEntity*>(outputs[0])->m_nSymbolId, m_pSchool->m_nSymbolId);
    EXPECT_DOUBLE_EQ(static_cast<const CMXSymbolEntity*>(outputs[0])->m_vtInsertion.x, 5.0);
    ASSERT_EQ(outputs[1]->GetType(), MX_ENTITY_TEXT);
    EXPECT_EQ(static_cast<const CMXText*>(outputs[1])->m_pszText, "A12.345");
    EXPECT_EQ(static_cast<const CMXText*>(outputs[1])->GetAlignment(), 0x88);
    EXPECT_EQ(static_cast<const CMXText*>(outputs[2])->m_pszText, "B");
    EXPECT_TRUE(m_data.FindSystemLayerByName("2111_T")->IsByLayer());
    // The whole run is one step, which Undo takes back and Redo brings again.
    ASSERT_EQ(m_undo.GetUndoList().size(), 1u);
    EXPECT_EQ(m_undo.GetUndoList()[0]->m_nKind, MX_UNDO_ADDED);
    EXPECT_EQ(m_undo.GetUndoList()[0]->m_nOperation, MX_MODE_ATTRIBUTE_AUTO_OUTPUT);
    EXPECT_EQ(m_undo.GetUndoList()[0]->m_mxAfterList.GetCount(), 3);
    m_undo.Undo();
    EXPECT_TRUE(Outputs().empty());
    m_undo.Redo();
    // This compares pointers, so Redo must bring back the same entity objects in the same order,
    // not copies.
    EXPECT_EQ(Outputs(), outputs);
}

// The second run names the layer with blanks and in lower case and still finds the first run's
// layer, so the layer count grows by one over both runs. Its output is added beside the earlier
// one, hence two outputs.
TEST_F(AttributeAutoOutputTest, OutputLayerIsMadeOnceAndFoundIgnoringCase)
{
    const CMXEntity* entity = AddBox(m_data, m_pSource->m_nLayerId, 0, 0, 10, 10);
    Record(entity->m_nId, "A", "", "");
    Check({1});
    const int nLayers = m_data.m_mxUserLayerList.GetAt(0)->m_mxSystemLayerList.GetCount();
    ASSERT_EQ(m_output.Output(), 1);
    m_output.m_strOutputLayerName = "  2111_t ";
    ASSERT_EQ(m_output.Output(), 1);
    EXPECT_EQ(m_data.m_mxUserLayerList.GetAt(0)->m_mxSystemLayerList.GetCount(), nLayers + 1);
    EXPECT_EQ(Outputs().size(), 2u);
    EXPECT_EQ(m_data.FindSystemLayerByName("2111_T")->m_nUserLayerId, m_pSource->m_nUserLayerId);
}

// A refusal returns 0 and shows exactly one message. The empty-name and same-layer cases have no
// field ticked either, so those checks come before the field check. The text style is required
// even when a fixed symbol is to be output.
TEST_F(AttributeAutoOutputTest, RefusalsShowTheirMessageAndAddNothing)
{
    AddBox(m_data, m_pSource->m_nLayerId, 0, 0, 10, 10);
    const struct
    {
        const char* name;
        std::function<void(CMXAttributeAutoOutput&)> setUp;
        const char* message;
    } cases[] = {
        {"empty output name", [](CMXAttributeAutoOutput& o) { o.m_strOutputLayerName = "  "; },
         "Extract할 System Layer를 넣어주십시요"},
        {"no text style, fixed symbol too",
         [this](CMXAttributeAutoOutput& o) {
             o.m_pTextStyle = nullptr;
             o.m_bFixedSymbol = true;
             o.m_pFixedSymbol = m_pSchool;
         },
         "추출된 텍스트를 화면에 보이기 위한 Text Style 이 없습니다. Text Style을 추가하신후에 다시 시도하십시요."},
        {"output is the source", [](CMXAttributeAutoOutput& o) { o.m_strOutputLayerName = "2111"; },
         "입력 Layer와 다른 이름의 Output System Layer를 지정하여 주십시요."},
        {"no field", [](CMXAttributeAutoOutput&) {}, "Extract할 필드를 선택하여 주십시요."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_prompts.Clear();
        // A new object per case keeps one case's settings from reaching the next.
        CMXAttributeAutoOutput output;
        output.m_pVectorEngine = &m_data;
        output.m_pDBEngine = &m_engine;
        output.m_pTextStyle = m_pStyle;
        output.SetSourceLayer(m_pSource);
        c.setUp(output);
        EXPECT_EQ(output.Output(), 0);
        EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{c.message});
        EXPECT_TRUE(Outputs().empty());
    }
}

// Neither entity has a record and no field is ticked, yet both get the symbol: this mode does not
// depend on attributes.
TEST_F(AttributeAutoOutputTest, FixedSymbolGivesEveryEntityTheSymbol)
{
    AddBox(m_data, m_pSource->m_nLayerId, 0, 0, 10, 10);
    AddLine(m_data, m_pSource->m_nLayerId, {{0, 0}, {4, 4}});
    m_output.m_bFixedSymbol = true;
    m_output.m_pFixedSymbol = m_pSchool;
    ASSERT_EQ(m_output.Output(), 1);
    const std::vector<const CMXEntity*> outputs = Outputs();
    ASSERT_EQ(outputs.size(), 2u);
    for (const CMXEntity* output : outputs) {
        EXPECT_EQ(output->GetType(), MX_ENTITY_SYMBOL);
        EXPECT_TRUE(output->IsByLayer());
    }
}

// The first click picks the entity and moves the step to 1; the second needs no entity, places the
// text at its own coordinates and returns the step to 0. Unlike the batch, 12.345 comes out as
// 12.3 by default.
TEST_F(AttributeAutoOutputTest, ClickOutputTrimsToOneDecimalAndRecordsOneUndoStep)
{
    CMXEntity* entity = AddBox(m_data, m_pSource->m_nLayerId, 0, 0, 10, 10);
    Record(entity->m_nId, "A", "2", "12.345");
    Check({1, 3});
    Check({2}, true);
    EXPECT_EQ(m_output.OnMapClick(entity, 0, 0), 0);
    EXPECT_EQ(m_output.m_nClickStep, 1);
    EXPECT_EQ(m_output.OnMapClick(nullptr, 70.0, 80.0), 0);
    EXPECT_EQ(m_output.m_nClickStep, 0);
    const std::vector<const CMXEntity*> outputs = Outputs();
    ASSERT_EQ(outputs.size(), 2u);
    EXPECT_EQ(outputs[0]->GetType(), MX_ENTITY_SYMBOL);
    ASSERT_EQ(outputs[1]->GetType(), MX_ENTITY_TEXT);
    EXPECT_EQ(static_cast<const CMXText*>(outputs[1])->m_pszText, "A12.3");
    EXPECT_DOUBLE_EQ(static_cast<const CMXText*>(outputs[1])->m_vtInsertion.x, 70.0);
    ASSERT_EQ(m_undo.GetUndoList().size(), 1u);
    EXPECT_EQ(m_undo.GetUndoList()[0]->m_nOperation, MX_MODE_ATTRIBUTE_AUTO_OUTPUT);
    EXPECT_EQ(m_undo.GetUndoList()[0]->m_mxAfterList.GetCount(), 2);
    // The click path leaves the output layer's by-layer flag alone.
    EXPECT_FALSE(m_data.FindSystemLayerByName("2111_T")->IsByLayer());

    // Outputs are appended with the symbol before the text, so the last entity is the new text.
    m_output.m_bOneDecimal = false;
    m_output.OnMapClick(entity, 0, 0);
    m_output.OnMapClick(nullptr, 1, 1);
    EXPECT_EQ(static_cast<const CMXText*>(Outputs().back())->m_pszText, "A12.345");
}

// A refused pick leaves the step at 0, so the next click is again a pick. Missing fields are
// noticed at the second click, not at the pick, and that failure also drops the pick without
// recording an undo step.
TEST_F(AttributeAutoOutputTest, PickOnAnotherLayerIsRefusedAndTheNextClickPicksAgain)
{
    CMXEntity* other = AddBox(m_data, m_pOther->m_nLayerId, 0, 0, 10, 10);
    CMXEntity* entity = AddBox(m_data, m_pSource->m_nLayerId, 0, 0, 10, 10);
    Record(entity->m_nId, "A", "", "");
    EXPECT_EQ(m_output.OnMapClick(other, 0, 0), -1);
    EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{"서로 다른 System Layer입니다!"});
    EXPECT_EQ(m_output.m_nClickStep, 0);
    EXPECT_EQ(m_output.OnMapClick(entity, 0, 0), 0);
    m_prompts.Clear();
    EXPECT_EQ(m_output.OnMapClick(nullptr, 1, 1), -1);
    EXPECT_EQ(m_prompts.ShownTexts(), std::vector<std::string>{"Extract할 필드를 선택하여 주십시요."});
    EXPECT_EQ(m_output.m_nClickStep, 0);
    EXPECT_FALSE(m_undo.CanUndo());
}

// No field is ticked here, yet no message appears: the lost pick is noticed before the fields are
// checked. The click must return -1 and reset the step.
TEST_F(AttributeAutoOutputTest, APickThatLeftTheMapBeforeTheSecondClickIsPickedAgain)
{
    CMXEntity* entity = AddBox(m_data, m_pSource->m_nLayerId, 0, 0, 10, 10);
    Record(entity->m_nId, "A", "", "");
    EXPECT_EQ(m_output.OnMapClick(entity, 0, 0), 0);
    // Taken out of the map between the clicks, as an undo does.
    ASSERT_EQ(m_data.RemoveEntity(entity), MX_RESULT_SUCCESS);
    m_prompts.Clear();
    EXPECT_EQ(m_output.OnMapClick(nullptr, 1, 1), -1);
    EXPECT_TRUE(m_prompts.ShownTexts().empty());
    EXPECT_EQ(m_output.m_nClickStep, 0);
    EXPECT_FALSE(m_undo.CanUndo());
    // RemoveEntity detaches the entity without freeing it, so the test destroys it, and does so
    // after the click that still refers to it.
    MXDestroyEntity(entity);
}

// The cut works on the text, not on a number: 1.2.3 becomes 1.2, while 12. and 120 have nothing to
// cut and stay as they are.
TEST(AttributeAutoOutputTrim, KeepsOneDigitAfterTheFirstPoint)
{
    EXPECT_EQ(CMXAttributeAutoOutput::TrimToOneDecimal("12.345"), "12.3");
    EXPECT_EQ(CMXAttributeAutoOutput::TrimToOneDecimal("12."), "12.");
    EXPECT_EQ(CMXAttributeAutoOutput::TrimToOneDecimal("1.2.3"), "1.2");
    EXPECT_EQ(CMXAttributeAutoOutput::TrimToOneDecimal("120"), "120");
}

} // namespace
