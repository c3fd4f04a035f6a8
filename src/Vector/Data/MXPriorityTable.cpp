/*
 * Loads a layer priority table by splitting the raw bytes into lines, checking the header and
 * decoding the names after it.
 */
#include "Vector/Data/MXPriorityTable.h"

#include "Platform/Encoding.h"
#include "Platform/Prompt.h"

#include <fstream>
#include <iterator>

std::unique_ptr<std::vector<std::string>> MXReadPriorityTable(const std::string& path, const std::string& caption)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return nullptr;
    const std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Lines end at every run of CR and LF, so empty lines vanish and a lone CR ends a line.
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < content.size()) {
        const std::size_t end = content.find_first_of("\r\n", start);
        lines.push_back(content.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        // After a final line break this gives npos, which ends the loop: "A\r\nB\r\n" yields A and
        // B with no empty last line.
        start = content.find_first_not_of("\r\n", end);
    }
    // A file that opens with a line break has an empty first line and is refused here.
    if (lines.empty() || lines.front().find("Priority Table") == std::string::npos) {
        MXMessageBox("올바른 Table File이 아닙니다!.", caption, MXPromptIcon::Information);
        return nullptr;
    }
    auto names = std::make_unique<std::vector<std::string>>();
    // Starts past the header; a table with no names gives an empty list, not null.
    for (std::size_t i = 1; i < lines.size(); ++i)
        names->push_back(CMXEncoding::FromCp949(lines[i]));
    return names;
}
