/*
 * Reads a text file of names, one per line below a required heading, and converts them from code
 * page 949.
 */
#include "Vector/MXPriorityTable.h"

#include "Platform/Encoding.h"
#include "Platform/Prompt.h"

#include <fstream>

std::unique_ptr<std::vector<std::string>> MXReadPriorityTable(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    // A file that cannot be opened gives null without a message, unlike a wrong heading.
    if (!file)
        return nullptr;
    std::string line;
    if (!std::getline(file, line) || line.find("Priority Table") == std::string::npos) {
        MXMessageBox("올바른 Table File이 아닙니다!.", std::string(), MXPromptIcon::Information);
        return nullptr;
    }
    auto names = std::make_unique<std::vector<std::string>>();
    while (std::getline(file, line)) {
        // Binary mode keeps the carriage return of CRLF line ends.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        names->push_back(CMXEncoding::FromCp949(line));
    }
    return names;
}
