/*
 * Keeps dialog factories in one map by resource id; registering a known id again replaces its
 * factory.
 */
#include "Control/MXModelessDialogs.h"

#include <map>

namespace {

std::map<int, MXDialogFactory>& DialogFactories()
{
    // Built on first use, so registrations made during static initialisation find it ready.
    static std::map<int, MXDialogFactory> factories;
    return factories;
}

} // namespace

void MXRegisterModelessDialog(int nResourceId, MXDialogFactory factory)
{
    if (factory)
        DialogFactories()[nResourceId] = std::move(factory);
    else
        DialogFactories().erase(nResourceId);
}

const MXDialogFactory* MXFindModelessDialog(int nResourceId)
{
    const auto it = DialogFactories().find(nResourceId);
    return it == DialogFactories().end() ? nullptr : &it->second;
}
