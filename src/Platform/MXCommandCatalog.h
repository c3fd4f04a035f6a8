#pragma once
// The program's named commands and the keys of its main accelerator table: the names
// are what the function-key settings store and the command chooser lists.
#include "Platform/MXAcceleratorManager.h"

#include <cstdint>
#include <span>
#include <string>

struct MXCatalogCommand
{
    std::uint16_t id;
    const char* name;
    MXAccel key; // key 0: none
};

struct MXKeyedCommand
{
    std::uint16_t id;
    MXAccel key;
};

// The named commands, in the order they are registered.
std::span<const MXCatalogCommand> MXCommandCatalog();
// Commands of the main accelerator table that carry no name.
std::span<const MXKeyedCommand> MXUnnamedKeyedCommands();

// Fills the manager with the main accelerator table's keys and the named commands
// (unlocked), in that order.
void MXRegisterCommandCatalog(CMXAcceleratorManager& manager);
// The name a command goes by now, for a name a function key stored under an earlier version
// of the program; any other name as it is.
std::string MXCurrentCommandName(const std::string& stored);
