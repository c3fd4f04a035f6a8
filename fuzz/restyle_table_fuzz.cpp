// Auto Refine and symbol tables: any bytes as the table text, read and applied to a small
// data set. Every row must have a layer name without a token separator, and applying
// must leave the layer with as many entities as the replacements account for.
#include "FuzzFile.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPolygon.h"
#include "Vector/Data/MXSymbol.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXUndoManager.h"
#include "Vector/Engine/MXVectorEngine.h"
#include "general/MXAutoRefine.h"
#include "general/MXEnhancement.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// A data set with layer "road" holding a line and a holed polygon, user line style
// "Rail" and symbol "A1".
void Fill(CMXVectorEngine& dataSet)
{
    auto* group = new CMXUserLayer;
    group->SetName("g");
    dataSet.AddUserLayer(group);
    auto* layer = new CMXSystemLayer;
    layer->SetName("road");
    layer->m_nUserLayerId = group->m_nLayerId;
    dataSet.AddSystemLayer(layer);
    auto* line = new CMXLine;
    line->AddVertex(0, 0, 0);
    line->AddVertex(5, 5, 0);
    line->m_nLayerId = layer->m_nLayerId;
    dataSet.AddEntity(line);
    auto* polygon = new CMXPolygon;
    for (double size : {10.0, 2.0}) {
        auto ring = std::make_unique<CMXVertexList>();
        for (const auto& [x, y] : {std::pair{0.0, 0.0}, {size, 0.0}, {size, size}, {0.0, 0.0}})
            ring->AddXYZ(x, y, 0);
        polygon->m_ringList.push_back(std::move(ring));
    }
    polygon->m_nLayerId = layer->m_nLayerId;
    dataSet.AddEntity(polygon);
    auto* style = new CMXUserLineStyle;
    style->m_pszName = "Rail";
    dataSet.AddUserLineStyle(style);
    auto* symbol = new CMXSymbol;
    symbol->SetName("A1");
    dataSet.AddSymbol(symbol);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const CFuzzFile table("restyle.tbl");
    const std::string text(reinterpret_cast<const char*>(data), size);
    CMXAutoRefineRowList rows;
    if (MXParseAutoRefineTable(text, rows)) {
        for (int i = 0; i < rows.GetCount(); ++i)
            if (rows.GetAt(i)->m_strLayerName.find_first_of(" \r\n") != std::string::npos)
                __builtin_trap();
        CMXVectorEngine dataSet;
        Fill(dataSet);
        CMXUndoManager undo;
        MXApplyAutoRefine(dataSet, rows, &undo);
        CMXSystemLayer* layer = dataSet.FindSystemLayerByName("road");
        const int nReplaced = undo.CanUndo() ? undo.GetUndoList().front()->m_mxBeforeList.GetCount() : 0;
        const int nMade = undo.CanUndo() ? undo.GetUndoList().front()->m_mxAfterList.GetCount() : 0;
        if (layer->m_mxEntityList.GetCount() != 2 - nReplaced + nMade)
            __builtin_trap();
        undo.Clear();
    }
    if (!table.Write(data, size))
        return 0;
    std::vector<std::string> symbolRows;
    if (MXLoadSymbolTable(table.Path(), symbolRows) == MXRuleTableLoad::Loaded) {
        CMXVectorEngine target;
        CMXVectorEngine seed;
        Fill(target);
        Fill(seed);
        MXApplySymbolTable(target, seed, symbolRows);
    }
    return 0;
}
