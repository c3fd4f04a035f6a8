/*
 * Keeps the recent paths in a vector and mirrors them in numbered profile entries. Add and Remove
 * change the vector and then write the whole list, while ReadList replaces it from the profile.
 */
#include "app/MXRecentFileList.h"

#include "Platform/Profile.h"

#include <algorithm>

namespace {
std::string EntryName(int nIndex)
{
    return "File" + std::to_string(nIndex + 1);
}
} // namespace

CMXRecentFileList::CMXRecentFileList(std::string section) : m_strSection(std::move(section)) {}

void CMXRecentFileList::ReadList()
{
    m_arrPath.clear();
    for (int i = 0; i < kMaxEntries; ++i) {
        std::string path = MXProfile::GetProfileString(m_strSection, EntryName(i));
        // Skipped entries leave no gap: with File1 empty, File2's path becomes index 0.
        if (!path.empty() && std::find(m_arrPath.begin(), m_arrPath.end(), path) == m_arrPath.end())
            m_arrPath.push_back(std::move(path));
    }
}

void CMXRecentFileList::WriteList() const
{
    for (int i = 0; i < kMaxEntries; ++i) {
        // Entries past the end are removed, or a shortened list would regain old paths at the next
        // read.
        if (i < GetSize())
            MXProfile::WriteProfileString(m_strSection, EntryName(i), m_arrPath[static_cast<std::size_t>(i)]);
        else
            MXProfile::RemoveProfileValue(m_strSection, EntryName(i));
    }
}

void CMXRecentFileList::Add(const std::string& path)
{
    if (path.empty())
        return;
    const auto it = std::find(m_arrPath.begin(), m_arrPath.end(), path);
    // Erased before the insert, so adding c to a, b, c gives c, a, b.
    if (it != m_arrPath.end())
        m_arrPath.erase(it);
    m_arrPath.insert(m_arrPath.begin(), path);
    if (GetSize() > kMaxEntries)
        m_arrPath.resize(kMaxEntries);
    WriteList();
}

bool CMXRecentFileList::Remove(const std::string& path)
{
    const auto it = std::find(m_arrPath.begin(), m_arrPath.end(), path);
    if (it == m_arrPath.end())
        return false;
    m_arrPath.erase(it);
    WriteList();
    return true;
}

// Index 0 holding "A&B" gives "&1 A&&B"; an index out of range throws from at().
std::string CMXRecentFileList::MenuText(int nIndex) const
{
    std::string text = "&" + std::to_string(nIndex + 1) + " ";
    for (const char c : (*this)[nIndex]) {
        text += c;
        if (c == '&')
            text += '&';
    }
    return text;
}
