// Feeds any bytes to the DXF import as a drawing file: once into an empty data set and
// once into a map that already holds layers, a symbol and a text style (the merge). A
// drawing that was read is written by the program's DXF writer and read again.
#include "FileIO/CAD/MXCadImport.h"
#include "FileIO/CAD/MXDxfWriter.h"
#include "FuzzFile.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXCircle.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXSymbol.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXTextStyle.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <cstdint>
#include <cstdio>

namespace {

void FillMap(CMXVectorEngine& dataSet)
{
    auto* group = new CMXUserLayer;
    group->SetName("L");
    dataSet.AddUserLayer(group);
    auto* layer = new CMXSystemLayer;
    layer->SetName("0");
    layer->m_nUserLayerId = group->m_nLayerId;
    dataSet.AddSystemLayer(layer);
    auto* style = new CMXTextStyle;
    style->SetFontName("굴림");
    style->SetStyleName("0");
    style->m_dHeight = style->m_dWidth = 1.0;
    dataSet.AddTextStyle(style);
    auto* symbol = new CMXSymbol;
    symbol->SetName("b");
    symbol->AddEntity(new CMXCircle);
    dataSet.AddSymbol(symbol);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CMXScriptedPrompts prompts;
    prompts.Clear();
    const CFuzzFile input("in.dxf");
    if (!input.Write(data, size))
        return 0;
    CMXVectorEngine empty;
    const int nResult = MXImportDxf(empty, input.Path(), "");
    CMXVectorEngine map;
    FillMap(map);
    MXImportDxf(map, input.Path(), "");
    if (nResult == MX_RESULT_SUCCESS) {
        const CFuzzFile output("out.dxf");
        CMXDxfWriter writer;
        writer.m_pVectorEngine = &empty;
        if (writer.Write(output.Path()) == MX_RESULT_SUCCESS) {
            CMXVectorEngine again;
            MXImportDxf(again, output.Path(), "");
        }
    }
    return 0;
}
