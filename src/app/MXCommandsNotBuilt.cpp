#include "app/MXCommandsNotBuilt.h"

#include <algorithm>
#include <array>

namespace {

// Grouped as the menus group them. Take an id out when its command is built; every command
// of the menus is built now.
constexpr std::array<int, 0> kNotBuilt{};

} // namespace

bool MXIsCommandNotBuilt(int id)
{
    return std::find(kNotBuilt.begin(), kNotBuilt.end(), id) != kNotBuilt.end();
}
