#pragma once
// A small text map of two layers, ROAD (lines 101 and 102) and BUILDING (points 201 and
// 202), each with its attribute table (ID and NAME "road-101", "bldg-201", ...), and the
// damages of one line each that a reader must either read past whole or name: record
// starts, block marks, layer ends, header lines, record ids and keys. Every record's id
// tells its layer (hundreds), so a record or row found under another layer is caught.
#include "FileIO/ZRM/Translator/ZrmBinaryFile.h"
#include "Vector/Data/MXEntity.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace damaged_maps {

inline std::vector<std::string> GraphicLines()
{
    std::vector<std::string> lines;
    const auto layer = [&](int id, const char* name, const std::vector<std::string>& header,
                           const std::vector<std::string>& records) {
        for (const std::string& line :
             {std::string("<LAYER_START>"), std::string("$LAYER_ID"), std::to_string(id), std::string("$END"),
              std::string("$LAYER_NAME"), "\"" + std::string(name) + "\"", std::string("$END"), std::string("<HEADER>"),
              std::string("$VERSION"), std::string("1"), std::string("$END")})
            lines.push_back(line);
        lines.insert(lines.end(), header.begin(), header.end());
        lines.push_back("<END>");
        lines.push_back("<DATA>");
        lines.insert(lines.end(), records.begin(), records.end());
        lines.push_back("<END>");
        lines.push_back("<LAYER_END>");
    };
    layer(1, "ROAD",
          {"$GEOMETRIC_METADATA", "MASK(LINESTRING)", "DIM(2)", "BOUND(0.0, 0.0, 10.0, 15.0)", "$END",
           "$LINE_REPRESENT", "1 LINEATTR(SOLID, 2, 255)", "$END"},
          {"$RECORD 101", "LINESTRING", "2", "0.0 0.0", "10.0 10.0", "LINEGATTR(1)", "$RECORD 102", "LINESTRING", "2",
           "0.0 5.0", "10.0 15.0", "LINEGATTR(1)"});
    layer(
        2, "BUILDING", {"$GEOMETRIC_METADATA", "MASK(POINT)", "DIM(2)", "BOUND(20.0, 20.0, 30.0, 30.0)", "$END"},
        {"$RECORD 201", "POINT", "20.0 20.0", "SYMBOLGATTR(1)", "$RECORD 202", "POINT", "30.0 30.0", "SYMBOLGATTR(1)"});
    return lines;
}

inline std::vector<std::string> AttributeLines()
{
    std::vector<std::string> lines;
    const auto table = [&](int id, const char* name, const char* prefix, std::initializer_list<int> keys) {
        for (const std::string& line :
             {std::string("<LAYER_START>"), std::string("$LAYER_ID"), std::to_string(id), std::string("$END"),
              std::string("$LAYER_NAME"), "\"" + std::string(name) + "\"", std::string("$END"), std::string("<HEADER>"),
              std::string("$VERSION"), std::string("1"), std::string("$END"), std::string("$ASPATIAL_FIELD_DEF"),
              std::string("ATTRIB(\"ID\",NUMERIC, 9, 0, TRUE)"), std::string("ATTRIB(\"NAME\",STRING, 20, 0, TRUE)"),
              std::string("$END"), std::string("<END>"), std::string("<DATA>")})
            lines.push_back(line);
        for (const int key : keys) {
            lines.push_back("$RECORD " + std::to_string(key));
            lines.push_back(std::to_string(key) + ", \"" + prefix + std::to_string(key) + "\"");
        }
        lines.push_back("<END>");
        lines.push_back("<LAYER_END>");
    };
    table(1, "ROAD", "road-", {101, 102});
    table(2, "BUILDING", "bldg-", {201, 202});
    return lines;
}

// The name of the layer a record id belongs to, and the NAME its row holds.
inline std::string LayerOf(std::int64_t id)
{
    return id / 100 == 1 ? "ROAD" : id / 100 == 2 ? "BUILDING" : "?";
}
inline std::string NameOf(std::int64_t id)
{
    return (id / 100 == 1 ? "road-" : "bldg-") + std::to_string(id);
}

struct Damage
{
    const char* name;
    // The .zra rather than the .zrm.
    bool bAttributes;
    // The line damaged: the `occurrence`-th (from 0) whose text is `line`, which becomes
    // `damaged`.
    const char* line;
    int occurrence;
    const char* damaged;
    // What a reader keeps: the records of the map and the rows of the attribute file.
    std::set<int> records;
    std::set<int> rows;
    // The line the reader names, when not the damaged one: where it found what was wrong.
    int namedLine = 0;
};

inline const std::vector<Damage>& Damages()
{
    static const std::vector<Damage> damages = {
        {"record start of the first record",
         false,
         "$RECORD 101",
         0,
         "XRECORD 101",
         {102, 201, 202},
         {101, 102, 201, 202}},
        {"record start of a layer's last record",
         false,
         "$RECORD 102",
         0,
         "XRECORD 102",
         {101, 201, 202},
         {101, 102, 201, 202}},
        {"record id", false, "$RECORD 101", 0, "$RECORD X101", {102, 201, 202}, {101, 102, 201, 202}},
        {"vertex count too small", false, "2", 0, "1", {102, 201, 202}, {101, 102, 201, 202}, 26},
        {"data start of the second layer", false, "<DATA>", 1, "<DATX>", {101, 102}, {101, 102, 201, 202}},
        {"data end of the first layer", false, "<END>", 1, "<XND>", {101, 102}, {101, 102, 201, 202}},
        {"layer end of the first layer", false, "<LAYER_END>", 0, "<LAYER_XND>", {101, 102}, {101, 102, 201, 202}},
        {"header start of the second layer", false, "<HEADER>", 1, "<HXADER>", {101, 102}, {101, 102, 201, 202}},
        {"layer name keyword of the second layer",
         false,
         "$LAYER_NAME",
         1,
         "$LAYER_XAME",
         {101, 102},
         {101, 102, 201, 202}},
        {"dimension line", false, "DIM(2)", 0, "DXM(2)", {201, 202}, {101, 102, 201, 202}},
        {"representation line",
         false,
         "1 LINEATTR(SOLID, 2, 255)",
         0,
         "1 LXNEATTR(SOLID, 2, 255)",
         {101, 102, 201, 202},
         {101, 102, 201, 202}},
        {"version end of the second layer", false, "$END", 7, "$XND", {101, 102}, {101, 102, 201, 202}},
        {"section end of the second layer", false, "$END", 8, "$XND", {101, 102}, {101, 102, 201, 202}},
        {"row start of the first row", true, "$RECORD 101", 0, "XRECORD 101", {101, 102, 201, 202}, {102, 201, 202}},
        {"row start of a table's last row",
         true,
         "$RECORD 102",
         0,
         "XRECORD 102",
         {101, 102, 201, 202},
         {101, 201, 202}},
        {"row key", true, "$RECORD 101", 0, "$RECORD X101", {101, 102, 201, 202}, {102, 201, 202}},
        {"row key repeated", true, "$RECORD 102", 0, "$RECORD 101", {101, 102, 201, 202}, {101, 201, 202}},
        {"data start of the second table", true, "<DATA>", 1, "<DATX>", {101, 102, 201, 202}, {101, 102}},
        {"data end of the first table", true, "<END>", 1, "<XND>", {101, 102, 201, 202}, {101, 102}},
        {"layer end of the first table", true, "<LAYER_END>", 0, "<LAYER_XND>", {101, 102, 201, 202}, {101, 102}},
        {"field line of the second table",
         true,
         "ATTRIB(\"NAME\",STRING, 20, 0, TRUE)",
         1,
         "XTTRIB(\"NAME\",STRING, 20, 0, TRUE)",
         {101, 102, 201, 202},
         {101, 102}},
        {"field section of the second table",
         true,
         "$ASPATIAL_FIELD_DEF",
         1,
         "$ASPATIAL_FIELD_XEF",
         {101, 102, 201, 202},
         {101, 102}},
    };
    return damages;
}

// The lines with the damage made; `damagedLine` gets its 1-based number (0: not found).
inline std::vector<std::string> Damaged(std::vector<std::string> lines, const Damage& damage, int& damagedLine)
{
    damagedLine = 0;
    int seen = 0;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == damage.line && seen++ == damage.occurrence) {
            lines[i] = damage.damaged;
            damagedLine = static_cast<int>(i) + 1;
            break;
        }
    return lines;
}

// Whether the text names the line ("줄 12", not "줄 123").
inline bool NamesLine(const std::string& text, int line)
{
    const std::string place = "줄 " + std::to_string(line);
    for (std::size_t at = text.find(place); at != std::string::npos; at = text.find(place, at + 1)) {
        const std::size_t after = at + place.size();
        if (after == text.size() || text[after] < '0' || text[after] > '9')
            return true;
    }
    return false;
}

inline std::string Text(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

// The ids of the map's entities, each checked to lie in the layer group its id names.
inline std::set<int> EntitiesInTheirLayers(const CMXVectorEngine& dataSet)
{
    std::set<int> ids;
    for (const CMXUserLayer* group : dataSet.m_mxUserLayerList)
        for (const CMXSystemLayer* layer : group->m_mxSystemLayerList)
            for (const CMXEntity* entity : layer->m_mxEntityList) {
                EXPECT_EQ(group->m_pszName, LayerOf(entity->m_nId)) << "entity " << entity->m_nId;
                ids.insert(entity->m_nId);
            }
    return ids;
}

// The keys of the rows the attribute file gave, each checked to lie in its layer's table
// with its own values.
inline std::set<int> RowsInTheirTables(const CZrmAttributeFile& attributes)
{
    std::set<int> keys;
    for (std::int32_t t = 0; t < attributes.GetTableCount(); ++t) {
        const CZrmAttributeTable& table = *attributes.GetTable(t);
        for (std::int32_t r = 0; r < table.GetRecordCount(); ++r) {
            const ZrmAttributeRecord& record = *table.GetRecord(r);
            EXPECT_EQ(table.GetName(), LayerOf(record.m_nKey)) << "row " << record.m_nKey;
            std::string id;
            std::string name;
            record.GetText(0, *table.GetField(0), id, ZRM_WHOLE_VALUE);
            record.GetText(table.GetFieldOffset(1), *table.GetField(1), name, ZRM_WHOLE_VALUE);
            EXPECT_EQ(id, std::to_string(record.m_nKey));
            EXPECT_EQ(name, NameOf(record.m_nKey)) << "row " << record.m_nKey;
            EXPECT_TRUE(keys.insert(record.m_nKey).second) << "row " << record.m_nKey << " twice";
        }
    }
    return keys;
}

// Writes base.zrm and base.zra, the damage made in one of them; gives the number of the
// damaged line (0 when the damage's line is not there).
inline int WriteDamaged(const std::string& base, const Damage& damage)
{
    int nLine = 0;
    const std::vector<std::string> graphic =
        damage.bAttributes ? GraphicLines() : Damaged(GraphicLines(), damage, nLine);
    const std::vector<std::string> attributes =
        damage.bAttributes ? Damaged(AttributeLines(), damage, nLine) : AttributeLines();
    std::ofstream(base + ".zrm", std::ios::binary | std::ios::trunc) << Text(graphic);
    std::ofstream(base + ".zra", std::ios::binary | std::ios::trunc) << Text(attributes);
    return nLine;
}

// The line a reader names for the damage.
inline int NamedLine(const Damage& damage, int damagedLine)
{
    return damage.namedLine > 0 ? damage.namedLine : damagedLine;
}

} // namespace damaged_maps
