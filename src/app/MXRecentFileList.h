#pragma once
// The files opened or saved last, most recent first, as the File menus list them. A
// path that comes again moves to the top (paths are compared exactly, case included);
// the oldest entry drops out when the list is full. The list lives in one profile
// section, entries "File1" to "File4", and is written on every change.
#include <string>
#include <vector>

class CMXRecentFileList
{
public:
    static constexpr int kMaxEntries = 4;

    explicit CMXRecentFileList(std::string section = "Recent File List");

    // Replaces the list by the profile's entries; empty and repeated ones are skipped.
    void ReadList();
    void WriteList() const;

    // Puts the path on top; an empty path changes nothing.
    void Add(const std::string& path);
    // false when the path is not in the list.
    bool Remove(const std::string& path);

    int GetSize() const { return static_cast<int>(m_arrPath.size()); }
    const std::string& operator[](int nIndex) const { return m_arrPath.at(static_cast<std::size_t>(nIndex)); }
    const std::vector<std::string>& Paths() const { return m_arrPath; }

    // The menu text of an entry: "&1 " and the path, its own '&' doubled so that the
    // menu shows them rather than taking them as mnemonics.
    std::string MenuText(int nIndex) const;

private:
    std::string m_strSection;
    std::vector<std::string> m_arrPath;
};
