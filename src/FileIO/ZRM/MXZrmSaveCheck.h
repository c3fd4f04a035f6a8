#pragma once
// What a ZRM map cannot hold of a data set, asked about before the save drops it: a
// ZRM map keeps a placed symbol's name only (its shape comes back only from the seed
// the map is opened with) and knows the five built-in line types only.
#include <string>

class CMXVectorEngine;

struct MXZrmUnkept
{
    // Symbols placed in the data set whose shape the seed of new maps does not hold.
    int nSymbolShapes = 0;
    // Entities drawn with a user line style.
    int nUserLineStyleEntities = 0;

    bool Any() const { return nSymbolShapes > 0 || nUserLineStyleEntities > 0; }
};

// seed: the data set ZRM maps are opened on (null when none), whose symbols a reopened
// map finds again by name.
MXZrmUnkept MXFindZrmUnkept(const CMXVectorEngine& dataSet, const CMXVectorEngine* seed);

enum class MXZrmSaveChoice
{
    WriteZrm,
    SaveSeedForm,
    Cancel
};

// Before a save of the data set to the ZRM path: when the map would lose something,
// tells the operator what and offers the seed form (.kvs) instead. Batch runs write
// the ZRM map as asked.
MXZrmSaveChoice MXConfirmZrmSave(const CMXVectorEngine& dataSet, const std::string& path);
