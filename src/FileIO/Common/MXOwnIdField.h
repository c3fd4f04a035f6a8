#pragma once
// A shapefile's own field named "id" (in any case) would meet the "ID" field by which a
// ZRM map's tables and the attribute tables in memory key their rows (the entity id):
// there it is kept under another name, and the shapefile writers give it its name back.
#include <cstddef>
#include <string_view>

inline constexpr char MX_SHAPE_OWN_ID_FIELD[] = "SHP_ID";

inline bool MXShapeIsIdName(std::string_view name)
{
    return name.size() == 2 && (name[0] == 'i' || name[0] == 'I') && (name[1] == 'd' || name[1] == 'D');
}

inline bool MXIsShapeOwnIdName(std::string_view name)
{
    if (name.size() != 6)
        return false;
    for (std::size_t i = 0; i < 6; ++i) {
        const char c = name[i] >= 'a' && name[i] <= 'z' ? static_cast<char>(name[i] - 'a' + 'A') : name[i];
        if (c != MX_SHAPE_OWN_ID_FIELD[i])
            return false;
    }
    return true;
}
