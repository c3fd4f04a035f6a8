#include "app/MXCommandsNotBuilt.h"

#include <algorithm>
#include <iterator>

namespace {

// Grouped as the menus group them. Take an id out when its command is built.
// clang-format off
constexpr int kNotBuilt[] = {
    // File: images and printing.
    32969, 57606, 57607, 57609,
    // Format, standard-code and coordinate conversions.
    33077, 33194, 33149,
    // Edit: modify, vertices.
    30501, 30502, 30504, 30505,
    33072, 30509, 30510, 30511, 30506, 30507, 30508,
    // Attributes: automatic input and output.
    33022, 33021,
    // Measuring.
    30801, 30802, 30803, 30811,
    // Generalisation: amalgamation, refinements, text, enhancement, filtering.
    33109, 33062, 33063, 33064, 33065, 33066, 33067, 33069, 33073,
    // Tools: select, fence and snap modes.
    32990, 32991, 32992, 32993, 32994, 32995, 32996, 32997, 32998, 32999, 33010, 33011, 33012, 33030,
};
// clang-format on

} // namespace

bool MXIsCommandNotBuilt(int id)
{
    return std::find(std::begin(kNotBuilt), std::end(kNotBuilt), id) != std::end(kNotBuilt);
}
