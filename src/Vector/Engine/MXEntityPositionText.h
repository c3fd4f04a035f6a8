#pragma once
// The position data of an entity as the entity-information pane shows it: a few text
// lines per entity type (the type, its measures, its coordinates) and the same lines as
// one text for the clipboard. Coordinates are written with the decimal-place setting
// (0 to 10 places); lengths and areas always with two decimals.
#include <string>
#include <vector>

class CMXEntity;
class CMXVectorEngine;

struct MXEntityPosition
{
    // One line per row of the pane's position list.
    std::vector<std::string> m_lines;
    // The lines each followed by CR LF; after the arc's central-point line a blank
    // follows the CR LF.
    std::string m_strText;
};

// dataSet resolves the names of a placed symbol's definition and a text's style; null
// when the entity belongs to none.
MXEntityPosition MXDescribeEntityPosition(const CMXEntity& entity, const CMXVectorEngine* dataSet, int nDecimalPlaces);

// printf pattern of a coordinate with the number of places (held to 0..10): "%.5f".
std::string MXDecimalPlaceFormat(int nDecimalPlaces);
