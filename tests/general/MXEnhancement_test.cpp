// Enhancement of symbols: the symbol table file and the replacement of definitions'
// drawings by those of a seed data set.
#include "../TempFolderTest.h"
#include "../Vector/PickTestSupport.h"

#include "Vector/Data/MXSymbol.h"
#include "Vector/Data/MXSymbolEntity.h"
#include "Vector/Data/MXUserStyleLine.h"
#include "general/MXEnhancement.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Builds a symbol around the given drawing and adds it to the data set. The returned pointer stays
// usable after the add, and the tests keep it to look at the symbol again once its drawing has
// been replaced.
CMXSymbol* AddSymbolNamed(CMXVectorEngine& dataSet, const char* pszName, std::vector<CMXEntity*> drawing,
                          CMXVertex origin = CMXVertex(0, 0, 0))
{
    auto* symbol = new CMXSymbol;
    symbol->SetName(pszName);
    symbol->SetDescription("kept");
    symbol->m_vtOrigin = origin;
    for (CMXEntity* entity : drawing)
        symbol->AddEntity(entity);
    dataSet.AddSymbol(symbol);
    return symbol;
}

CMXEntity* Line(double x0, double y0, double x1, double y1)
{
    auto* line = new CMXLine;
    line->m_mxVertices = ListOf({{x0, y0, 0}, {x1, y1, 0}});
    return line;
}

// A two-point line of the user-style kind, the one kind of entity the replacement leaves out. In
// S0010 it stands between a line and a point, so the expected drawing shows that skipping it does
// not cut off what follows.
CMXEntity* StyleLine()
{
    auto* line = new CMXUserStyleLine;
    line->AddVertex(0, 0, 0);
    line->AddVertex(1, 1, 0);
    return line;
}

// The drawing as text: origin, then each entity's type and extent.
std::string Drawing(const CMXSymbol& symbol)
{
    std::ostringstream out;
    // Ids, names, z values and inner vertices are not part of the text, so two drawings compare
    // equal when origin, order, types and extents agree. B2 after its replacement reads "1,2
    // 2:0,0-0,20": origin (1,2), then one line from (0,0) to (0,20).
    out << symbol.m_vtOrigin.x << "," << symbol.m_vtOrigin.y;
    for (const CMXEntity* entity : symbol.m_mxEntityList)
        out << " " << entity->GetType() << ":" << entity->m_mxMBR.m_vtMin.x << "," << entity->m_mxMBR.m_vtMin.y << "-"
            << entity->m_mxMBR.m_vtMax.x << "," << entity->m_mxMBR.m_vtMax.y;
    return out.str();
}

class Enhancement : public CTempFolderTest
{
protected:
    Enhancement() : CTempFolderTest("kartovia_enhancement_")
    {
        m_pTarget = AddDataSet(m_sets);
        m_pA1 = AddSymbolNamed(*m_pTarget, "A1", {MakePoint(0, 0, 0)});
        m_pB2 = AddSymbolNamed(*m_pTarget, "B2", {Line(0, 0, 1, 1)});
        m_pC3 = AddSymbolNamed(*m_pTarget, "C3", {Line(0, 0, 2, 2)});
        // The origin (5,5) differs from the (0,0) of the three target symbols, which makes a
        // replaced origin visible as well as replaced entities.
        m_pSource =
            AddSymbolNamed(m_seed, "S0010", {Line(0, 0, 10, 0), StyleLine(), MakePoint(0, 5, 5)}, CMXVertex(5, 5, 0));
        AddSymbolNamed(m_seed, "S2", {Line(0, 0, 0, 20)}, CMXVertex(1, 2, 0));
    }

    CMXMapFileSet m_sets;
    CMXVectorEngine* m_pTarget = nullptr;
    CMXVectorEngine m_seed;
    CMXSymbol* m_pA1 = nullptr;
    CMXSymbol* m_pB2 = nullptr;
    CMXSymbol* m_pC3 = nullptr;
    CMXSymbol* m_pSource = nullptr;
};

TEST_F(Enhancement, ReplacesTheDrawingsTheRowsPairAndIsTheSameWhenAppliedTwice)
{
    const std::string c3Before = Drawing(*m_pC3);
    const short nA1 = m_pA1->m_nSymbolId;
    // Names ignore case; the row is split at its last ';'.
    const std::vector<std::string> rows = {"a1;s0010",   "B2;S2",        "C3;x;S2", "C3;missing",
                                           "nothing;S2", "no separator", ""};
    // Cleared here because the fixture has just added symbols; the 1 read after the call must come
    // from the call.
    m_pTarget->m_bModified = 0;
    // Two of the seven rows apply. "C3;x;S2" asks for a target called "C3;x", which does not
    // exist, the next two rows lack a source or a target, and the last two have no separator.
    EXPECT_EQ(MXApplySymbolTable(*m_pTarget, m_seed, rows), 2);
    EXPECT_EQ(m_pTarget->m_bModified, 1);

    // The user-style line of the seed drawing names a style of the seed: not copied.
    EXPECT_EQ(Drawing(*m_pA1), "5,5 2:0,0-10,0 1:5,5-5,5");
    EXPECT_EQ(Drawing(*m_pB2), "1,2 2:0,0-0,20");
    EXPECT_EQ(Drawing(*m_pC3), c3Before);
    EXPECT_EQ(m_pA1->m_nSymbolId, nA1);
    EXPECT_EQ(m_pA1->m_pszName, "A1");
    EXPECT_EQ(m_pA1->m_pszDescription, "kept");
    // The copies are the target's own.
    EXPECT_NE(*m_pA1->m_mxEntityList.begin(), *m_pSource->m_mxEntityList.begin());

    const std::string a1Once = Drawing(*m_pA1);
    // The result counts applied rows, not drawings that differ, so it is 2 again. The entity count
    // of 2 below shows that the old drawing is replaced and not added to.
    EXPECT_EQ(MXApplySymbolTable(*m_pTarget, m_seed, rows), 2);
    EXPECT_EQ(Drawing(*m_pA1), a1Once);
    EXPECT_EQ(m_pA1->m_mxEntityList.GetCount(), 2);

    m_pTarget->m_bModified = 0;
    EXPECT_EQ(MXApplySymbolTable(*m_pTarget, m_seed, {"C3;missing"}), 0);
    EXPECT_EQ(m_pTarget->m_bModified, 0);
}

TEST_F(Enhancement, LaterRowsOfOneTargetWin)
{
    // Both rows count although they share a target, and the origin 5,5 comes from the second one.
    EXPECT_EQ(MXApplySymbolTable(*m_pTarget, m_seed, {"A1;S2", "A1;S0010"}), 2);
    EXPECT_EQ(Drawing(*m_pA1), "5,5 2:0,0-10,0 1:5,5-5,5");
}

TEST_F(Enhancement, SymbolTableNeedsItsExactHeaderAndAddsToRowsLoadedBefore)
{
    const std::string first = (m_dir / "first.tbl").string();
    const std::string second = (m_dir / "second.tbl").string();
    const std::string blank = (m_dir / "blank.tbl").string();
    WriteFile(first, "## Mirox V2.0 Symbol Table ##\r\nA1;S0010\r\n\r\nB2;S2\r\n");
    // An empty line before the header and a lone carriage return after it are accepted, while the
    // single blank behind the header in the blank.tbl text makes that file the wrong kind.
    WriteFile(second, "\n## Mirox V2.0 Symbol Table ##\rC3;S2\n");
    WriteFile(blank, "## Mirox V2.0 Symbol Table ## \r\nA1;S2\r\n");
    std::vector<std::string> rows;
    EXPECT_EQ(MXLoadSymbolTable(first, rows), MXRuleTableLoad::Loaded);
    EXPECT_EQ(MXLoadSymbolTable(blank, rows), MXRuleTableLoad::WrongKind);
    EXPECT_EQ(MXLoadSymbolTable(second, rows), MXRuleTableLoad::Loaded);
    EXPECT_EQ(MXLoadSymbolTable((m_dir / "none.tbl").string(), rows), MXRuleTableLoad::CannotOpen);
    // The two failed loads sit between and after the good ones: they neither clear the rows
    // gathered so far nor add "A1;S2".
    EXPECT_EQ(rows, (std::vector<std::string>{"A1;S0010", "B2;S2", "C3;S2"}));
}

} // namespace
