#pragma once
// The menu commands and toolbar buttons whose work is not part of the program yet.
// They are shown disabled (greyed) and ignored when a key names them, never enabled
// and silent. Building a command includes taking its id out of the list in
// MXCommandsNotBuilt.cpp.

// True while the command's work is not built.
bool MXIsCommandNotBuilt(int id);
