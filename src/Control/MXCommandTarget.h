#pragma once
// A window that answers commands: the map view implements it. The frame sends a command
// of a menu, a toolbar or a key to the active map window's view first, then to the child
// frame, then handles it itself.

class IMXCommandTarget
{
public:
    virtual ~IMXCommandTarget() = default;
    // true when the command was handled.
    virtual bool OnCommand(int id) = 0;
    // true when the target decides the command's state; it then sets both flags.
    virtual bool OnUpdateCommand(int id, bool& bEnabled, bool& bChecked) = 0;
};
