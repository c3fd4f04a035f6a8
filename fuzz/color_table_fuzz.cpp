// Colour table files of the layer groups: any bytes as the file. The count is that of the
// groups coloured, and a colour holds only the 24 colour bits.
#include "FuzzFile.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXLayerEdit.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const CFuzzFile file("colors.tbl");
    if (!file.Write(data, size))
        return 0;
    CMXVectorEngine dataSet;
    CMXUserLayer* groups[2] = {new CMXUserLayer, new CMXUserLayer};
    groups[0]->SetName("A001");
    groups[1]->SetName("도로");
    for (CMXUserLayer* group : groups) {
        group->m_crLineColor = group->m_crFillColor = 0xFF000000u;
        dataSet.AddUserLayer(group);
    }
    const int nCount = MXApplyColorTable(dataSet, file.Path());
    if (nCount < -1)
        __builtin_trap();
    for (const CMXUserLayer* group : groups)
        if (group->m_crLineColor != 0xFF000000u && (group->m_crLineColor > 0xFFFFFFu || nCount <= 0))
            __builtin_trap();
    return 0;
}
