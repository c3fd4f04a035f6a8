#pragma once
// Records what a modeless option dialog sends to the active view.
#include "Platform/UserMessages.h"

#include <cstdint>
#include <tuple>
#include <vector>

using Message = std::tuple<int, std::uintptr_t, std::intptr_t>;

template <class Dialog> std::vector<Message>& Record(Dialog& dialog)
{
    static std::vector<Message> sent;
    sent.clear();
    dialog.m_fnSend = [](int id, std::uintptr_t w, std::intptr_t l) -> std::intptr_t {
        sent.emplace_back(id, w, l);
        return 1;
    };
    return sent;
}

inline const Message kClosed{UWM_MX_TOOL_DIALOG_CLOSED, 0, 0};
