#pragma once
// Layer priority table files: a first line containing "Priority Table", then one layer
// name a line (CP949 in the file).
#include <memory>
#include <string>
#include <vector>

// The names of the table; null when the file cannot be read, and null with the message
// "올바른 Table File이 아닙니다!." (under the caption given) when the file is empty or its
// first line lacks the header.
std::unique_ptr<std::vector<std::string>> MXReadPriorityTable(const std::string& path,
                                                              const std::string& caption = std::string());
