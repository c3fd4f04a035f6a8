// GPS logging programs' log files taken into a data set: any bytes as the log. Every
// entity taken must lie at finite coordinates.
#include "GPS/MXGpsLog.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CMXVectorEngine dataSet;
    dataSet.EnsureDefaultLayer();
    std::istringstream log(std::string(reinterpret_cast<const char*>(data), size));
    MXReadGpsLog(log, dataSet);
    dataSet.RecalcExtent();
    if (dataSet.GetEntityCount() > 0 &&
        !(std::isfinite(dataSet.m_mxMBR.m_vtMin.x) && std::isfinite(dataSet.m_mxMBR.m_vtMax.y)))
        __builtin_trap();
    return 0;
}
