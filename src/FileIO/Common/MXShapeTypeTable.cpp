/*
 * Reads pairs of layer name and type word, turns the word into a shape type number and finds a
 * layer name by that number. The export and import loaders differ only in the word list they hand
 * to the shared Load. Both append to the same rows, so loading one table after the other leaves
 * both sets of numbers in the object, and FindLayerByType searches them together.
 */
#include "FileIO/Common/MXShapeTypeTable.h"

#include "FileIO/Common/MXTableTokens.h"

#include <cstring>
#include <span>

namespace {

struct TypeWord
{
    const char* word;
    int type;
};

constexpr TypeWord kExportWords[] = {{"point", 11}, {"arc", 13}, {"polygon", 15}};
constexpr TypeWord kImportWords[] = {{"point", 1},  {"arc", 3},  {"polygon", 5},
                                     {"pointz", 1}, {"arcz", 3}, {"polygonz", 5}};

int TypeOfWord(const std::string& token, std::span<const TypeWord> words)
{
    std::string lower = token;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    // Tokens are never empty, so the compared length is never negative.
    const std::size_t n = lower.size() - 1;
    int type = 0;
    // There is no break, so a later match replaces an earlier one. For import, "point" plus CR
    // compares five characters and fits both "point" and "pointz"; both give 1.
    for (const TypeWord& word : words)
        if (std::strncmp(lower.c_str(), word.word, n) == 0)
            type = word.type;
    return type;
}

} // namespace

int CMXShapeTypeTable::Load(const std::string& path, bool bImport)
{
    std::vector<std::string> tokens;
    if (!MXReadTableTokens(path, tokens))
        return 0;
    // The two arrays differ in length and so in type; each is converted to a span explicitly to
    // give the conditional one common type.
    const std::span<const TypeWord> words =
        bImport ? std::span<const TypeWord>(kImportWords) : std::span<const TypeWord>(kExportWords);
    for (std::size_t i = 0; i + 1 < tokens.size(); i += 2)
        m_arrRow.push_back({tokens[i], TypeOfWord(tokens[i + 1], words)});
    return 1;
}

int CMXShapeTypeTable::LoadExportTable(const std::string& path)
{
    return Load(path, false);
}

int CMXShapeTypeTable::LoadImportTable(const std::string& path)
{
    return Load(path, true);
}

const char* CMXShapeTypeTable::FindLayerByType(int type) const
{
    for (const MXShapeTypeRow& row : m_arrRow)
        if (row.type == type)
            return row.name.c_str();
    return nullptr;
}
