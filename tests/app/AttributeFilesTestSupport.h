#pragma once
// What an attribute file holds, as the program tests read it back: the values and field
// widths of a .zra text, values compared as values, and the one message an operator was
// told.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

// The values of a record line of a .zra (UTF-8): split at commas outside quotes, blanks
// around each value dropped, quotes taken off.
inline std::vector<std::string> ZraValues(const std::string& zra, int nRecord)
{
    const std::string head = "$RECORD " + std::to_string(nRecord) + "\n";
    const std::size_t at = zra.find(head);
    if (at == std::string::npos)
        return {"<no record>"};
    const std::size_t start = at + head.size();
    const std::string line = zra.substr(start, zra.find('\n', start) - start);
    std::vector<std::string> values(1);
    bool bQuoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"' && bQuoted && i + 1 < line.size() && line[i + 1] == '"')
            values.back() += line[++i];
        else if (c == '"')
            bQuoted = !bQuoted;
        else if (c == ',' && !bQuoted)
            values.emplace_back();
        else if (c != ' ' || bQuoted)
            values.back() += c;
    }
    return values;
}

// The width a .zra declares for a field.
inline int ZraFieldWidth(const std::string& zra, const std::string& field)
{
    const std::string head = "ATTRIB(\"" + field + "\",";
    const std::size_t at = zra.find(head);
    if (at == std::string::npos)
        return -1;
    const std::size_t comma = zra.find(',', at + head.size());
    return std::atoi(zra.c_str() + comma + 1);
}

// Texts equal as values: numbers by their value ("12.50" is "12.5").
inline bool SameValue(const std::string& a, const std::string& b)
{
    if (a == b)
        return true;
    char* endA = nullptr;
    char* endB = nullptr;
    const double x = std::strtod(a.c_str(), &endA);
    const double y = std::strtod(b.c_str(), &endB);
    return !a.empty() && !b.empty() && *endA == 0 && *endB == 0 && x == y;
}

inline void ExpectSameValues(const std::vector<std::string>& actual, const std::vector<std::string>& expected,
                             const std::string& where)
{
    ASSERT_EQ(actual.size(), expected.size()) << where;
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(SameValue(actual[i], expected[i]))
            << where << ", value " << i << ": '" << actual[i] << "', expected '" << expected[i] << "'";
}

// Whether the one message told holds every part; no parts: nothing was told.
inline void ExpectTold(const std::vector<std::string>& told, const std::vector<std::string>& parts)
{
    if (parts.empty()) {
        EXPECT_TRUE(told.empty()) << (told.empty() ? "" : told[0]);
        return;
    }
    ASSERT_EQ(told.size(), 1u);
    for (const std::string& part : parts)
        EXPECT_NE(told[0].find(part), std::string::npos) << "'" << part << "' in: " << told[0];
}

// The part of a .zra text that holds the layer (table) of the name.
inline std::string ZraLayer(const std::string& zra, const std::string& layer)
{
    const std::size_t named = zra.find("$LAYER_NAME\n\"" + layer + "\"");
    if (named == std::string::npos)
        return std::string();
    const std::size_t start = zra.rfind("<LAYER_START>", named);
    const std::size_t end = zra.find("<LAYER_END>", named);
    return zra.substr(start == std::string::npos ? 0 : start,
                      end == std::string::npos ? std::string::npos : end - start);
}

// The field names a layer of a .zra declares, in order.
inline std::vector<std::string> ZraFieldNames(const std::string& zraLayer)
{
    std::vector<std::string> names;
    for (std::size_t at = zraLayer.find("ATTRIB(\""); at != std::string::npos;
         at = zraLayer.find("ATTRIB(\"", at + 1)) {
        const std::size_t start = at + 8;
        names.push_back(zraLayer.substr(start, zraLayer.find('"', start) - start));
    }
    return names;
}

// The values of the named fields of a record of a layer of a .zra ("<no field>" for a
// field it does not declare).
inline std::vector<std::string> ZraRecord(const std::string& zra, const std::string& layer, int nRecord,
                                          const std::vector<std::string>& fields)
{
    const std::string part = ZraLayer(zra, layer);
    const std::vector<std::string> names = ZraFieldNames(part);
    const std::vector<std::string> values = ZraValues(part, nRecord);
    std::vector<std::string> result;
    for (const std::string& field : fields) {
        std::size_t i = 0;
        while (i < names.size() && names[i] != field)
            ++i;
        result.push_back(i < names.size() && i < values.size() ? values[i] : "<no field>");
    }
    return result;
}
