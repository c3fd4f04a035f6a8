/*
 * Compares the present settings of each layer group and layer with those noted when the map was
 * read, and writes a line for each one that differs. The noted settings are found through the data
 * set and keyed by layer id, with groups and layers in separate maps. A group's line comes before
 * those of its layers, in the order of the data set's lists.
 */
#include "FileIO/Common/MXLayerSettingLosses.h"

#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXLayerSettingsAsRead.h"
#include "Vector/Engine/MXVectorEngine.h"

namespace {

// The settings of `now` that differ from `read`, as the operator names them.
std::string ChangedSettings(const MXLayerSettings& read, const MXLayerSettings& now)
{
    std::string changed;
    const auto add = [&changed](bool bChanged, const std::string& what) {
        // The separator goes in front of every entry but the first, giving for example "선 색상, 선
        // 두께".
        if (bChanged)
            changed += (changed.empty() ? "" : ", ") + what;
    };
    // The description is the one setting quoted with its present value; the others are only named.
    add(read.description != now.description, "설명 \"" + now.description + "\"");
    add(read.lineColor != now.lineColor, "선 색상");
    add(read.fillColor != now.fillColor, "면 색상");
    add(read.lineType != now.lineType, "선 유형");
    add(read.lineWidth != now.lineWidth, "선 두께");
    // XOR leaves the bits that differ and the mask picks one of them, so a change in some other
    // flag bit is not reported here.
    add((read.flags ^ now.flags) & MX_LAYER_FLAG_BYLAYER, "By-Layer");
    add((read.flags ^ now.flags) & MX_LAYER_FLAG_FILL_POLYGON, "Fill Polygon");
    return changed;
}

} // namespace

std::vector<std::string> MXLayerSettingLosses(const CMXVectorEngine& dataSet)
{
    std::vector<std::string> losses;
    // Null means there is nothing to compare with, and the result is then empty.
    const MXLayerSettingsAsRead* asRead = MXFindLayerSettingsAsRead(dataSet);
    if (!asRead)
        return losses;
    for (const CMXUserLayer* group : dataSet.m_mxUserLayerList) {
        // A group whose id was not noted has no earlier state to differ from and gives no line;
        // its layers are still checked below.
        if (const auto read = asRead->groups.find(group->m_nLayerId); read != asRead->groups.end())
            if (const std::string changed = ChangedSettings(read->second, MXSettingsOf(*group)); !changed.empty())
                losses.push_back("레이어 그룹 " + group->m_pszName + "의 설정: " + changed);
        for (const CMXSystemLayer* layer : group->m_mxSystemLayerList)
            if (const auto read = asRead->layers.find(layer->m_nLayerId); read != asRead->layers.end())
                if (const std::string changed = ChangedSettings(read->second, MXSettingsOf(*layer)); !changed.empty())
                    losses.push_back("레이어 " + layer->m_pszName + "의 설정: " + changed);
    }
    return losses;
}
