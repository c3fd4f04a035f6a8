#pragma once
// The keyboard shortcuts of the program's commands: every named command with the keys
// that start it, the function-key bindings the operator chose, and the text form in
// which the operator's keys are kept (profile value "Keyboard", directly under the
// application's key). The window side turns the map into QAction shortcuts.
//
// Keys are given as the classic accelerator pairs: flags (virtual key, Shift, Ctrl,
// Alt) and a virtual-key code ('A'..'Z' and '0'..'9' as themselves, F1 = 0x70 ..,
// Esc = 0x1B), so stored values and function-key numbers keep their meaning.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

enum MXAccelFlag : std::uint8_t
{
    MX_FVIRTKEY = 0x01,
    MX_FSHIFT = 0x04,
    MX_FCONTROL = 0x08,
    MX_FALT = 0x10,
};

constexpr std::uint16_t MX_VK_ESCAPE = 0x1B;
constexpr std::uint16_t MX_VK_F1 = 0x70;

struct MXAccel
{
    std::uint8_t flags = MX_FVIRTKEY;
    std::uint16_t key = 0;

    bool operator==(const MXAccel& other) const = default;
};

// "Ctrl+Alt+Shift+G", "F5", "Esc": the key as menus show it.
std::string MXAccelToText(const MXAccel& accel);

class CMXAcceleratorManager
{
public:
    struct Command
    {
        std::uint16_t id = 0;
        std::string name; // "group_command"; empty for a command that only has keys
        bool locked = false;
        std::vector<MXAccel> keys;
    };

    // Names a command (and registers it when it has no keys yet).
    void AddCommandAccel(std::uint16_t id, const std::string& name, bool locked);
    // The command of that exact name, or 0.
    std::uint16_t GetIdFromName(const std::string& name) const;
    const Command* FindCommand(std::uint16_t id) const;
    // Every command in the order of registration.
    const std::vector<Command>& Commands() const { return m_arrCommand; }

    // The command a key starts, or 0.
    std::uint16_t FindCommandOfKey(std::uint8_t flags, std::uint16_t key) const;
    // Gives the command the key; a key starts one command only, so another command
    // that had it loses it. Registers an unknown command without a name.
    void AddAccel(std::uint8_t flags, std::uint16_t id, std::uint16_t key);
    // Takes the key from the command; false when the command did not have it.
    bool RemoveAccel(std::uint8_t flags, std::uint16_t id, std::uint16_t key);

    // Binds F1 .. F10 to the commands named (exact match); an empty or unknown name binds nothing.
    void BindFunctionKeys(const std::vector<std::string>& commandNames);

    // The map that ResetToDefault returns to.
    void KeepAsDefault() { m_arrDefault = m_arrCommand; }
    void ResetToDefault() { m_arrCommand = m_arrDefault; }

    // The text form of the keys: "id=flags/key,flags/key;id=;..." for every command.
    std::string SaveToText() const;
    // Gives each stored command that is registered here the stored keys (none when the
    // entry lists none); commands missing from the text keep theirs. Entries that are
    // malformed or out of range are skipped. Returns the number of entries taken.
    int LoadFromText(const std::string& text);

    // The profile value "Keyboard" (directly under the application's key).
    void SaveToProfile() const;
    int LoadFromProfile();

private:
    Command* Find(std::uint16_t id);

    std::vector<Command> m_arrCommand;
    std::vector<Command> m_arrDefault;
};

inline constexpr const char* MX_KEYBOARD_VALUE = "Keyboard";
