#pragma once
// The per-user application profile: named sections holding named values, kept in
// an INI file (by default ~/.config/Kartovia/Kartovia.ini). Tests and batch runs
// point it at a file of their own with SetStoragePath.
#include <string>

namespace MXProfile {

// Uses the given INI file from now on ("" returns to the user's default file).
void SetStoragePath(const std::string& path);
std::string StoragePath();

int GetProfileInt(const std::string& section, const std::string& entry, int defaultValue);
std::string GetProfileString(const std::string& section, const std::string& entry,
                             const std::string& defaultValue = std::string());
double GetProfileDouble(const std::string& section, const std::string& entry, double defaultValue);
bool HasProfileValue(const std::string& section, const std::string& entry);

bool WriteProfileInt(const std::string& section, const std::string& entry, int value);
bool WriteProfileString(const std::string& section, const std::string& entry, const std::string& value);
bool WriteProfileDouble(const std::string& section, const std::string& entry, double value);
// Removes one value, or the whole section when entry is empty.
void RemoveProfileValue(const std::string& section, const std::string& entry);

// Writes pending changes to the file.
void Flush();

} // namespace MXProfile
