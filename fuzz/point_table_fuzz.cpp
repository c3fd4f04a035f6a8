// Point table files: every input either is refused as no table or parses; a parsed
// table written again and read back is stable.
#include "Utility/MXPointTable.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<MXTablePoint> points;
    if (MXPointTable::Parse(std::string(reinterpret_cast<const char*>(data), size), points) !=
        MXPointTable::ReadResult::Ok)
        return 0;
    std::vector<MXTablePoint> once;
    std::vector<MXTablePoint> twice;
    if (MXPointTable::Parse(MXPointTable::Format(points), once) != MXPointTable::ReadResult::Ok ||
        MXPointTable::Parse(MXPointTable::Format(once), twice) != MXPointTable::ReadResult::Ok ||
        once.size() != points.size() || twice.size() != once.size())
        std::abort();
    for (std::size_t i = 0; i < once.size(); ++i)
        if (once[i].name != twice[i].name || once[i].x != twice[i].x || once[i].y != twice[i].y)
            std::abort();
    return 0;
}
