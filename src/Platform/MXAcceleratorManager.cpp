/*
 * Keeps the commands in one list, each with the keys that start it, and turns that list into a
 * line of text and back. Keys are added through AddAccel, which takes a key from its former owner,
 * so FindCommandOfKey finds one command at most. Loading changes only commands that are already
 * registered, so they must be added before LoadFromText or LoadFromProfile runs. The lookups by
 * name and by key return 0 for no command.
 */
#include "Platform/MXAcceleratorManager.h"

#include "Platform/Profile.h"

#include <algorithm>
#include <charconv>

namespace {
constexpr std::uint8_t kKnownFlags = MX_FVIRTKEY | MX_FSHIFT | MX_FCONTROL | MX_FALT;
constexpr int kMaxKeyCode = 0xFE;

// The whole text must be the number: from_chars accepts no leading blank or plus sign, and the end
// check refuses a rest as in "12x".
template <class Number> bool ParseNumber(std::string_view text, Number& value)
{
    if (text.empty())
        return false;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

// "flags/key" with known flags and a key code in the virtual-key range.
std::optional<MXAccel> ParseAccel(std::string_view text)
{
    const size_t slash = text.find('/');
    unsigned flags = 0, key = 0;
    if (slash == std::string_view::npos || !ParseNumber(text.substr(0, slash), flags) ||
        !ParseNumber(text.substr(slash + 1), key))
        return std::nullopt;
    // "9/71" passes as Ctrl+G (1 + 8 and 'G'), while "2/71" fails because 2 is not a known flag.
    // The check comes before the casts, which would cut larger numbers down.
    if ((flags & ~unsigned(kKnownFlags)) != 0 || key == 0 || key > kMaxKeyCode)
        return std::nullopt;
    return MXAccel{static_cast<std::uint8_t>(flags), static_cast<std::uint16_t>(key)};
}

// An empty text gives one empty part, and a trailing separator gives an empty last part. The parts
// point into the text, which must outlive them.
std::vector<std::string_view> Split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (start <= text.size()) {
        // Without the min, a missing separator would leave npos here, and end + 1 would wrap to 0
        // and restart the loop.
        const size_t end = std::min(text.find(separator, start), text.size());
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}
} // namespace

std::string MXAccelToText(const MXAccel& accel)
{
    std::string text;
    if (accel.flags & MX_FCONTROL)
        text += "Ctrl+";
    if (accel.flags & MX_FALT)
        text += "Alt+";
    if (accel.flags & MX_FSHIFT)
        text += "Shift+";
    // Covers F1 to F24: key 116 gives 116 - 112 + 1, so "F5".
    if (accel.key >= MX_VK_F1 && accel.key < MX_VK_F1 + 24)
        text += "F" + std::to_string(accel.key - MX_VK_F1 + 1);
    else if (accel.key == MX_VK_ESCAPE)
        text += "Esc";
    else if ((accel.key >= 'A' && accel.key <= 'Z') || (accel.key >= '0' && accel.key <= '9'))
        text += static_cast<char>(accel.key);
    else
        text += "#" + std::to_string(accel.key);
    return text;
}

// The pointer leads into the vector, so registering another command may invalidate it.
CMXAcceleratorManager::Command* CMXAcceleratorManager::Find(std::uint16_t id)
{
    auto it = std::find_if(m_arrCommand.begin(), m_arrCommand.end(), [id](const Command& c) { return c.id == id; });
    return it == m_arrCommand.end() ? nullptr : &*it;
}

const CMXAcceleratorManager::Command* CMXAcceleratorManager::FindCommand(std::uint16_t id) const
{
    return const_cast<CMXAcceleratorManager*>(this)->Find(id);
}

// A command already known keeps its keys; only its name and lock change.
void CMXAcceleratorManager::AddCommandAccel(std::uint16_t id, const std::string& name, bool locked)
{
    Command* command = Find(id);
    if (!command) {
        m_arrCommand.push_back(Command{id, name, locked, {}});
        return;
    }
    command->name = name;
    command->locked = locked;
}

std::uint16_t CMXAcceleratorManager::GetIdFromName(const std::string& name) const
{
    // Commands registered by AddAccel have no name, and an empty name would match the first of
    // them.
    if (name.empty())
        return 0;
    for (const Command& command : m_arrCommand)
        if (command.name == name)
            return command.id;
    return 0;
}

std::uint16_t CMXAcceleratorManager::FindCommandOfKey(std::uint8_t flags, std::uint16_t key) const
{
    const MXAccel accel{flags, key};
    for (const Command& command : m_arrCommand)
        if (std::find(command.keys.begin(), command.keys.end(), accel) != command.keys.end())
            return command.id;
    return 0;
}

void CMXAcceleratorManager::AddAccel(std::uint8_t flags, std::uint16_t id, std::uint16_t key)
{
    const MXAccel accel{flags, key};
    for (Command& command : m_arrCommand)
        if (command.id != id)
            std::erase(command.keys, accel);
    Command* command = Find(id);
    if (!command) {
        m_arrCommand.push_back(Command{id, std::string(), false, {}});
        command = &m_arrCommand.back();
    }
    if (std::find(command->keys.begin(), command->keys.end(), accel) == command->keys.end())
        command->keys.push_back(accel);
}

bool CMXAcceleratorManager::RemoveAccel(std::uint8_t flags, std::uint16_t id, std::uint16_t key)
{
    Command* command = Find(id);
    return command && std::erase(command->keys, MXAccel{flags, key}) > 0;
}

void CMXAcceleratorManager::BindFunctionKeys(const std::vector<std::string>& commandNames)
{
    for (size_t n = 0; n < commandNames.size() && n < 10; ++n) {
        const std::uint16_t id = GetIdFromName(commandNames[n]);
        if (id > 0)
            AddAccel(MX_FVIRTKEY, id, static_cast<std::uint16_t>(MX_VK_F1 + n));
    }
}

std::string CMXAcceleratorManager::SaveToText() const
{
    std::string text;
    for (const Command& command : m_arrCommand) {
        if (!text.empty())
            text += ';';
        // A command without keys is still written, as "7=", so that loading clears its keys.
        text += std::to_string(command.id) + '=';
        for (size_t i = 0; i < command.keys.size(); ++i) {
            if (i > 0)
                text += ',';
            text += std::to_string(command.keys[i].flags) + '/' + std::to_string(command.keys[i].key);
        }
    }
    return text;
}

int CMXAcceleratorManager::LoadFromText(const std::string& text)
{
    int taken = 0;
    for (std::string_view entry : Split(text, ';')) {
        const size_t equals = entry.find('=');
        unsigned id = 0;
        // The range is checked before the id is narrowed, or 65537 would pass for command 1.
        if (equals == std::string_view::npos || !ParseNumber(entry.substr(0, equals), id) || id == 0 || id > 0xFFFF ||
            !Find(static_cast<std::uint16_t>(id)))
            continue;
        std::vector<MXAccel> keys;
        bool valid = true;
        const std::string_view list = entry.substr(equals + 1);
        // Split would return one empty item for an empty list, and ParseAccel would refuse it and
        // the entry with it.
        if (!list.empty()) {
            for (std::string_view item : Split(list, ',')) {
                const std::optional<MXAccel> accel = ParseAccel(item);
                valid = valid && accel.has_value();
                if (accel)
                    keys.push_back(*accel);
            }
        }
        // One bad key drops the entry before anything is cleared, so the command keeps its present
        // keys.
        if (!valid)
            continue;
        Find(static_cast<std::uint16_t>(id))->keys.clear();
        // AddAccel takes the key from other commands, so after "5=1/116;7=1/116" F5 belongs to 7
        // alone.
        for (const MXAccel& accel : keys)
            AddAccel(accel.flags, static_cast<std::uint16_t>(id), accel.key);
        ++taken;
    }
    return taken;
}

void CMXAcceleratorManager::SaveToProfile() const
{
    MXProfile::WriteProfileString(std::string(), MX_KEYBOARD_VALUE, SaveToText());
}

int CMXAcceleratorManager::LoadFromProfile()
{
    // A result of 0 means either that nothing is stored or that no entry could be taken.
    if (!MXProfile::HasProfileValue(std::string(), MX_KEYBOARD_VALUE))
        return 0;
    return LoadFromText(MXProfile::GetProfileString(std::string(), MX_KEYBOARD_VALUE));
}
