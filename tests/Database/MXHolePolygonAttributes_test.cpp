// The attribute records of the hole-polygon tool: the new polygon takes over the outer
// polygon's values, and both get a 0x62 record naming the new polygon.
#include "../Vector/PickTestSupport.h"
#include "Database/MXDBEngine.h"
#include "Database/MXHolePolygonAttributes.h"
#include "Platform/Prompt.h"
#include "Vector/Edit/MXMakeHolePolygon.h"
#include "Vector/Engine/MXUndoManager.h"

#include <gtest/gtest.h>

// Makes a hole polygon out of two nested squares twice, first with a database engine set on the
// tool and then without one, and looks at the engine's change history after each run. The outer
// square is given a row in a ZRA table beforehand, since that row is the source of the values the
// records are expected to hold. MXInstallHolePolygonAttributes is called before the tool is used,
// and the tool gets its picks through OnLButtonDown before Make.
TEST(HolePolygonAttributes, NewPolygonTakesOverTheOuterValuesUnder0x62)
{
    CMXScriptedPrompts prompts;
    CMXMapFileSet set;
    CMXVectorEngine* dataSet = AddDataSet(set);
    set.m_nActiveId = dataSet->m_nDataSetId;
    CMXUndoManager undo;
    undo.m_pMapFileSet = &set;
    CMXEntity* outer = AddPolygonOf(*dataSet, {Square(0, 0, 100, 100)});
    CMXEntity* inner = AddPolygonOf(*dataSet, {Square(10, 10, 20, 20)});

    CMXDBEngine engine;
    engine.m_nKind = MX_DBKIND_ZRA;
    CZrmAttributeTable* table = engine.m_zraFile.AddTable("group", 1);
    ZrmFieldDef id;
    id.Set("ID", ZRM_FIELD_NUMERIC, 9, 0, 1);
    ZrmFieldDef name;
    name.Set("NAME", ZRM_FIELD_STRING, 256, 0, 1);
    table->AddField(id);
    table->AddField(name);
    ZrmAttributeRecord* record = table->AddRecord(outer->m_nId);
    // The first argument is the place in the row where the field starts: ID is 9 wide, so NAME
    // begins at 9.
    record->SetText(0, id, std::to_string(outer->m_nId));
    record->SetText(9, name, "호수");

    MXInstallHolePolygonAttributes();
    CMXMakeHolePolygon tool;
    tool.Init(&set, &undo);
    tool.m_pDBEngine = &engine;
    CMXCursorList picks;
    picks.AddTail(inner);
    picks.AddTail(outer);
    tool.OnLButtonDown(0, 0, &picks);
    ASSERT_EQ(tool.Make(), 1);
    // The new polygon is reached through the newest undo entry, as the first entity of its after
    // list.
    const CMXEntity* made = undo.GetUndoList().back()->m_mxAfterList.GetAt(0);
    ASSERT_NE(made, nullptr);

    const CMXAttributeHistory& history = engine.m_history;
    ASSERT_EQ(history.GetCount(), 2);
    // Record 0 belongs to the outer polygon and record 1 to the new one. Each has its own id in
    // the ID value, while NAME is the outer polygon's in both.
    const int ids[] = {outer->m_nId, made->m_nId};
    for (int i = 0; i < 2; ++i) {
        const CMXAttributeChangeRecord& r = history.GetRecord(i);
        EXPECT_EQ(r.m_nOpCode, 0x62);
        EXPECT_EQ(r.m_nEntityId, ids[i]);
        EXPECT_EQ(r.m_nSourceId, made->m_nId);
        EXPECT_EQ(r.m_strTable, "group");
        EXPECT_EQ(r.m_arrValues, (std::vector<std::string>{std::to_string(ids[i]), "호수"}));
    }
    // Without an engine the polygons are made all the same, with no records.
    CMXEntity* second = AddPolygonOf(*dataSet, {Square(200, 0, 300, 100)});
    CMXEntity* secondHole = AddPolygonOf(*dataSet, {Square(210, 10, 220, 20)});
    tool.Reset();
    tool.m_pDBEngine = nullptr;
    picks.RemoveAll();
    picks.AddTail(second);
    picks.AddTail(secondHole);
    tool.OnLButtonDown(0, 0, &picks);
    EXPECT_EQ(tool.Make(), 1);
    EXPECT_EQ(history.GetCount(), 2);
}
