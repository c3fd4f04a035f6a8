#include "app/MXCommandsNotBuilt.h"

#include <algorithm>
#include <iterator>

namespace {

// Grouped as the menus group them. Take an id out when its command is built.
// clang-format off
constexpr int kNotBuilt[] = {
    // File: images and printing.
    57606, 57607, 57609,
    // Format, standard-code and coordinate conversions.
    33149,
    // Measuring.
    30801, 30802, 30803, 30811,
    // Tools: select, fence and snap modes.
    32990, 32991, 32992, 32993, 32994, 32995, 32996, 32997, 32998, 32999, 33010, 33011, 33012, 33030,
};
// clang-format on

} // namespace

bool MXIsCommandNotBuilt(int id)
{
    return std::find(std::begin(kNotBuilt), std::end(kNotBuilt), id) != std::end(kNotBuilt);
}
