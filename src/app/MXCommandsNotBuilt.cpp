#include "app/MXCommandsNotBuilt.h"

#include <algorithm>
#include <iterator>

namespace {

// Grouped as the menus group them. Take an id out when its command is built.
// clang-format off
constexpr int kNotBuilt[] = {
    // The layer composition check.
    30811,
};
// clang-format on

} // namespace

bool MXIsCommandNotBuilt(int id)
{
    return std::find(std::begin(kNotBuilt), std::end(kNotBuilt), id) != std::end(kNotBuilt);
}
