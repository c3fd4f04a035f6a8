#pragma once
// What a ZRM map cannot hold of a data set, asked about before the save drops it: a
// ZRM map keeps a placed symbol's name only (its shape comes back only from the seed
// the map is opened with) and knows the five built-in line types only.
#include <string>
#include <vector>

class CMXUserLayer;

class CMXDBEngine;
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

// Everything of the data set's drawing that a ZRM map written from it leaves out or
// changes, a line each with its count: what no ZRM map holds (circles, ellipses, arcs,
// lines of user line styles, records without geometry, ...) and, against the seed of new
// maps, the symbol shapes and the user line styles. Empty when the map holds it whole.
std::vector<std::string> MXZrmLosses(const CMXVectorEngine& dataSet);

enum class MXZrmSaveChoice
{
    WriteZrm,
    SaveSeedForm,
    Cancel
};

// Before a save of the data set to the ZRM path: when the map would lose something
// (MXZrmLosses), tells the operator what and offers the seed form (.kvs) instead. Batch
// runs write the ZRM map as asked. The caller that writes the ZRM map holds a
// CMXExportLossesAsked while it does, so that the writer does not ask again.
MXZrmSaveChoice MXConfirmZrmSave(const CMXVectorEngine& dataSet, const std::string& path);

// What a ZRM map cannot hold of the data set's attribute tables as they are, one line
// each: field names in any case but upper (a ZRM map keeps names upper-cased), logical
// fields (kept as text), a field of the operator's named id (kept under another name).
// Empty when nothing.
std::vector<std::string> MXZrmAttributeLosses(const CMXVectorEngine& dataSet, CMXDBEngine* engine);
// Before the data set is written to the ZRM path with its attribute engine: when its
// tables lose something, the operator is told what and may cancel (false). Batch runs
// write the map.
bool MXConfirmZrmAttributeLosses(const CMXVectorEngine& dataSet, CMXDBEngine* engine, const std::string& path);

// What a ZRM map (CP949 text) cannot write of the user layer's table in a store that
// keeps other characters (a UTF-8 or other .dbf, a database): the message about the
// first field name or value of the layer's entities with a character CP949 has no code
// for (layer, field, character). Empty when the map writes the table whole. A map is
// never written with a character replaced by another.
std::string MXZrmUnwritableText(CMXDBEngine& engine, const std::string& table, const CMXUserLayer& userLayer);
