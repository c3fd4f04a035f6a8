/*
 * Keeps an ordered list of value classes, reads and writes it as rows of a table file, and answers
 * which class holds a given value. File input, fixed-column lines and edits all end in the same
 * item list, and each change to it marks the lookup index stale. The next value lookup rebuilds
 * that index from the whole list, so a run of edits costs one rebuild. Loading only appends, so a
 * caller wanting fresh contents empties the table first. Text is converted from CP949 on the way
 * in and back to it on the way out.
 */
#include "ImageEngine/MXLegendTable.h"

#include "Platform/Encoding.h"
#include "Platform/Profile.h"
#include "Platform/Prompt.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <numeric>
#include <system_error>
#include <unistd.h>

namespace {

constexpr const char* kLegendCaption = "Legend Error";
// Lower bound, upper bound, description, red, green, blue: ReadFile and WriteTo must agree on this
// order.
constexpr int kRowFields = 6;

std::string Formatted(const char* format, double value)
{
    // Large enough for any finite double under "%f": the longest has 309 digits before the point,
    // plus a sign, the point and six decimals.
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

// Only the ASCII letters A to Z change; every other byte, including those of Korean text, passes
// through as it is.
std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The part of a line from the 1-based column first to last, empty when the line is shorter.
std::string Columns(const std::string& line, std::size_t first, std::size_t last)
{
    if (line.size() < first)
        return std::string();
    // Columns 76 to 78 become substr(75, 3). A line that ends inside the range gives the part it
    // has, because substr stops at the end.
    return line.substr(first - 1, last - first + 1);
}

} // namespace

CMXLegendTable::CMXLegendTable() = default;

// Each item is cloned because the list owns its items through unique_ptr. The index is not copied:
// it starts out invalid and the copy builds its own on its first lookup.
CMXLegendTable::CMXLegendTable(const CMXLegendTable& other)
    : m_header(other.m_header), m_bHeaderRead(other.m_bHeaderRead), m_strPath(other.m_strPath)
{
    m_arrItems.reserve(other.m_arrItems.size());
    for (const auto& item : other.m_arrItems)
        m_arrItems.push_back(std::make_unique<CMXLegendItem>(*item));
}

CMXLegendTable::~CMXLegendTable()
{
    RemoveAll();
}

int CMXLegendTable::Load(const std::string& strPath)
{
    if (strPath.empty()) {
        MXMessageBox("테이블 파일이 설정되어 있지 않습니다.", kLegendCaption);
        return 0;
    }
    // The path is taken over before the file is tried, so it stays the table's path even when
    // opening or reading fails.
    m_strPath = strPath;
    std::FILE* pFile = std::fopen(strPath.c_str(), "r");
    if (!pFile) {
        MXMessageBox("테이블 파일을 열수 없습니다.", kLegendCaption);
        return 0;
    }
    const int result = ReadFile(pFile);
    std::fclose(pFile);
    return result;
}

// Reads from the stream's current position to the end and leaves closing to the caller: Load
// closes the stream at once, Reload keeps it held.
int CMXLegendTable::ReadFile(std::FILE* pFile)
{
    if (!MXReadTableHeader(pFile, MX_TABLE_LEGENDTABLE, m_header)) {
        MXMessageBox("잘못된 테이블 파일입니다.", kLegendCaption);
        return 0;
    }
    // From here on WriteTo keeps the header that was read instead of starting from a default one.
    m_bHeaderRead = true;
    std::vector<std::string> fields;
    for (;;) {
        const int row = MXReadTableRow(pFile, fields, kRowFields, ';');
        if (row == MX_ROW_END)
            break;
        if (row == MX_ROW_BAD) {
            MXMessageBox("잘못된 테이블 파일입니다.", kLegendCaption);
            return 0;
        }
        // Only the low eight bits count, so 300 becomes 44 and -1 becomes 255; text that is not a
        // number gives 0.
        const std::uint32_t red = static_cast<std::uint32_t>(std::atoi(fields[3].c_str())) & 0xFF;
        const std::uint32_t green = static_cast<std::uint32_t>(std::atoi(fields[4].c_str())) & 0xFF;
        const std::uint32_t blue = static_cast<std::uint32_t>(std::atoi(fields[5].c_str())) & 0xFF;
        // Red goes into the lowest byte: 120, 170, 220 is stored as 0x00DCAA78.
        m_arrItems.push_back(std::make_unique<CMXLegendItem>(std::atof(fields[0].c_str()), std::atof(fields[1].c_str()),
                                                             CMXEncoding::FromCp949(fields[2]),
                                                             red | green << 8 | blue << 16));
        // Marked for each row rather than once at the end, so rows kept before a bad one are also
        // seen by the next lookup.
        Changed();
    }
    return 1;
}

bool CMXLegendTable::WriteTo(std::FILE* pFile)
{
    // A table that was never read gets the header every legend table file carries.
    if (!m_bHeaderRead) {
        m_header = MXTableHeader();
        MXSetHeaderField(m_header.szFamily, "Tessaly");
        MXSetHeaderField(m_header.szReserved, "None");
    }
    // Version and kind are set on every write, whatever the header read from a file said; a full
    // name is filled in only when it is empty.
    MXSetHeaderField(m_header.szVersion, "1.0");
    m_header.nKind = MX_TABLE_LEGENDTABLE;
    if (m_header.szFullName[0] == '\0')
        MXSetHeaderField(m_header.szFullName, "LegendTable");
    MXWriteTableHeader(pFile, m_header);

    std::vector<std::string> fields(kRowFields);
    for (const auto& item : m_arrItems) {
        // "%f" keeps six decimals, so a bound of 0.1234567 comes back as 0.123457 after saving and
        // loading.
        fields[0] = Formatted("%f", item->m_dMin);
        fields[1] = Formatted("%f", item->m_dMax);
        fields[2] = CMXEncoding::ToCp949(item->m_strDescription);
        fields[3] = std::to_string(item->m_crColor & 0xFF);
        fields[4] = std::to_string((item->m_crColor >> 8) & 0xFF);
        fields[5] = std::to_string((item->m_crColor >> 16) & 0xFF);
        MXWriteTableRow(pFile, fields, kRowFields, ';');
    }
    // Flushing brings out errors still hidden in the buffer, and ferror reports those of earlier
    // row writes.
    return std::fflush(pFile) == 0 && !std::ferror(pFile);
}

int CMXLegendTable::Save(const std::string& strPath)
{
    // Written beside the target and renamed over it once complete, so a failed save
    // never destroys the previous table.
    std::string working = strPath + ".XXXXXX";
    // mkstemp replaces the six X's in place, so working holds the real file name afterwards. An
    // empty path goes straight to the failure branch.
    const int fd = strPath.empty() ? -1 : ::mkstemp(working.data());
    std::FILE* pFile = fd >= 0 ? ::fdopen(fd, "w") : nullptr;
    if (!pFile) {
        // Without a stream nothing else owns the descriptor, so it is closed here; once fdopen
        // succeeds, fclose does that.
        if (fd >= 0) {
            ::close(fd);
            std::remove(working.c_str());
        }
        MXMessageBox("Table Open Error");
        return 0;
    }
    bool ok = WriteTo(pFile);
    // The call stands left of "&& ok" so that it runs even after an earlier failure; in the next
    // line this keeps the stream from being left open.
    ok = ::fsync(::fileno(pFile)) == 0 && ok;
    ok = std::fclose(pFile) == 0 && ok;
    std::error_code error;
    if (ok) {
        // mkstemp creates the file for its owner alone; this lets everyone read it. Only the
        // result of the rename decides success, since it overwrites this error value.
        std::filesystem::permissions(working,
                                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                         std::filesystem::perms::group_read | std::filesystem::perms::others_read,
                                     error);
        std::filesystem::rename(working, strPath, error);
        ok = !error;
    }
    if (!ok) {
        std::filesystem::remove(working, error);
        MXMessageBox("Table Open Error");
        return 0;
    }
    return 1;
}

int CMXLegendTable::Reload()
{
    // Drops the file held so far, whose handle would otherwise be lost when m_pFile is reassigned.
    CloseFile();
    m_pFile = std::fopen(m_strPath.c_str(), "r");
    if (!m_pFile) {
        MXMessageBox("테이블 파일을 열수 없습니다.", kLegendCaption);
        return 0;
    }
    return ReadFile(m_pFile);
}

int CMXLegendTable::Rewrite()
{
    return Save(m_strPath);
}

// The path and the header survive, so the emptied table can still be filled again with Reload. The
// result is 0 when no file was held, which does not mean that the classes were kept.
int CMXLegendTable::RemoveAll()
{
    m_arrItems.clear();
    Changed();
    return CloseFile();
}

std::uint32_t CMXLegendTable::GetColor(int nIndex) const
{
    // FindIndex's -1 for "no class" ends here too, which is what lets ColorOf chain the two calls
    // without a check.
    if (nIndex < 0 || nIndex >= GetCount())
        return MX_LEGEND_NO_COLOR;
    return m_arrItems[static_cast<std::size_t>(nIndex)]->m_crColor;
}

std::string CMXLegendTable::GetDescription(int nIndex) const
{
    if (nIndex < 0 || nIndex >= GetCount())
        return "Error";
    return m_arrItems[static_cast<std::size_t>(nIndex)]->m_strDescription;
}

// The table keeps ownership. The pointer holds until that class is removed or the table is
// destroyed; SetAt overwrites the same object in place.
const CMXLegendItem* CMXLegendTable::GetItem(int nIndex) const
{
    if (nIndex < 0 || nIndex >= GetCount())
        return nullptr;
    return m_arrItems[static_cast<std::size_t>(nIndex)].get();
}

int CMXLegendTable::Add(const CMXLegendItem& item)
{
    m_arrItems.push_back(std::make_unique<CMXLegendItem>(item));
    Changed();
    return 1;
}

void CMXLegendTable::RemoveAt(int nIndex)
{
    if (nIndex < 0 || nIndex >= GetCount())
        return;
    // Later classes move down by one, so indexes that callers hold beyond this one now mean the
    // next class.
    m_arrItems.erase(m_arrItems.begin() + nIndex);
    Changed();
}

void CMXLegendTable::SetAt(int nIndex, const CMXLegendItem& item)
{
    if (nIndex < 0 || nIndex >= GetCount())
        return;
    *m_arrItems[static_cast<std::size_t>(nIndex)] = item;
    Changed();
}

// A case-sensitive substring search in table order; an empty text matches the first class.
std::uint32_t CMXLegendTable::FindColorByText(const std::string& strText) const
{
    for (const auto& item : m_arrItems)
        if (item->m_strDescription.find(strText) != std::string::npos)
            return item->m_crColor;
    // In the 0x00BBGGRR layout 255 is pure red, unlike the white that GetColor gives for a missing
    // class.
    return 255;
}

double CMXLegendTable::FindMinByDescription(const std::string& strText) const
{
    const std::string wanted = Lower(strText);
    for (const auto& item : m_arrItems)
        if (Lower(item->m_strDescription) == wanted)
            return item->m_dMin;
    return -1.0;
}

// Columns are counted in bytes of the unconverted line, so the description is cut out first and
// converted from CP949 afterwards. Missing columns read as 0 or as an empty description.
int CMXLegendTable::ParseFixedRow(const std::string& strLine)
{
    const std::uint32_t red = static_cast<std::uint32_t>(std::atoi(Columns(strLine, 76, 78).c_str())) & 0xFF;
    const std::uint32_t green = static_cast<std::uint32_t>(std::atoi(Columns(strLine, 80, 82).c_str())) & 0xFF;
    const std::uint32_t blue = static_cast<std::uint32_t>(std::atoi(Columns(strLine, 84, 86).c_str())) & 0xFF;
    return Add(CMXLegendItem(std::atof(Columns(strLine, 1, 10).c_str()), std::atof(Columns(strLine, 16, 25).c_str()),
                             CMXEncoding::FromCp949(Columns(strLine, 31, 70)), red | green << 8 | blue << 16));
}

// Only opens the file; no rows are read and the classes already held stay.
int CMXLegendTable::OpenFile(const std::string& strPath)
{
    CloseFile();
    m_strPath = strPath;
    // "r+" does not create a file, so a missing one fails here and leads to the default table
    // being copied.
    m_pFile = std::fopen(strPath.c_str(), "r+");
    if (m_pFile)
        return 1;
    const std::string folder = MXProfile::GetProfileString(MXLegendKey::Section, MXLegendKey::Folder);
    if (folder.empty() || strPath.empty())
        return 1;
    const std::filesystem::path source = std::filesystem::path(folder) / MXLegendKey::DefaultTableName;
    // A file that exists but cannot be opened for update is left alone rather than replaced by the
    // default.
    std::error_code error;
    if (!std::filesystem::exists(strPath, error))
        std::filesystem::copy_file(source, strPath, error);
    m_pFile = std::fopen(strPath.c_str(), "r+");
    return 1;
}

int CMXLegendTable::CloseFile()
{
    if (!m_pFile)
        return 0;
    const int closed = std::fclose(m_pFile);
    // Cleared even when closing failed, because the stream may not be used again after fclose.
    m_pFile = nullptr;
    return closed == 0 ? 1 : 0;
}

// Cuts the number line at every class bound and notes the owner of each piece. Classes [0, 20) and
// [10, 30) give the boundaries 0, 10, 20, 30 and three spans: class 0 claims the first two, class
// 1 finds only the last one free, so the owners are 0, 0, 1.
void CMXLegendTable::BuildIndex() const
{
    m_arrBounds.clear();
    for (const auto& item : m_arrItems) {
        // Empty, reversed and NaN ranges hold no value; keeping NaN out also matters because the
        // sort needs a proper ordering.
        if (item->m_dMin < item->m_dMax) {
            m_arrBounds.push_back(item->m_dMin);
            m_arrBounds.push_back(item->m_dMax);
        }
    }
    std::sort(m_arrBounds.begin(), m_arrBounds.end());
    m_arrBounds.erase(std::unique(m_arrBounds.begin(), m_arrBounds.end()), m_arrBounds.end());
    const std::size_t spans = m_arrBounds.empty() ? 0 : m_arrBounds.size() - 1;
    m_arrSpanClass.assign(spans, -1);

    // Classes claim their spans in table order; a claimed span keeps its first class.
    // nextFree skips claimed spans, so each span is claimed once.
    std::vector<std::size_t> nextFree(spans + 1);
    // Each span starts out pointing to itself, meaning free. The extra last slot is never claimed,
    // so a search past the final span stops there.
    std::iota(nextFree.begin(), nextFree.end(), std::size_t{0});
    // Follows the links to the first free span at or after k, shortening the chain on the way so
    // that later searches stay quick.
    auto find = [&nextFree](std::size_t k) {
        while (nextFree[k] != k) {
            nextFree[k] = nextFree[nextFree[k]];
            k = nextFree[k];
        }
        return k;
    };
    // FindIndex returns a short, so only classes with an index up to 32767 can claim a span.
    const std::size_t limit = std::min<std::size_t>(m_arrItems.size(), SHRT_MAX + 1u);
    for (std::size_t i = 0; i < limit; ++i) {
        const CMXLegendItem& item = *m_arrItems[i];
        if (!(item.m_dMin < item.m_dMax))
            continue;
        // Both bounds were put into the list above, so lower_bound lands exactly on them.
        const auto first = static_cast<std::size_t>(
            std::lower_bound(m_arrBounds.begin(), m_arrBounds.end(), item.m_dMin) - m_arrBounds.begin());
        const auto end = static_cast<std::size_t>(
            std::lower_bound(m_arrBounds.begin(), m_arrBounds.end(), item.m_dMax) - m_arrBounds.begin());
        for (std::size_t k = find(first); k < end; k = find(k)) {
            m_arrSpanClass[k] = static_cast<int>(i);
            nextFree[k] = k + 1;
        }
    }
    // Set last, so a rebuild cut short by an exception is started again at the next lookup.
    m_bIndexValid = true;
}

short CMXLegendTable::FindIndex(double dValue) const
{
    if (std::isnan(dValue))
        return -1;
    // This writes the mutable index from a const method, so threads sharing a table need one
    // lookup done after a change before they search in parallel.
    if (!m_bIndexValid)
        BuildIndex();
    // Finds the first boundary above the value; the span starts one before it. With boundaries 0,
    // 10, 20, 30 the value 20 finds 30 at position 3 and so belongs to span 2, while 30 finds
    // nothing above it and gives -1.
    const auto above = std::upper_bound(m_arrBounds.begin(), m_arrBounds.end(), dValue);
    if (above == m_arrBounds.begin() || above == m_arrBounds.end())
        return -1;
    return static_cast<short>(m_arrSpanClass[static_cast<std::size_t>(above - m_arrBounds.begin()) - 1]);
}

// Appends to whatever the table holds. The ranges join without gaps from -500 up to, but not
// including, 3000; values outside get no class.
void MXAddReferenceLegendClasses(CMXLegendTable& table)
{
    struct Class
    {
        double dMin;
        double dMax;
        int r, g, b;
    };
    // Water below the sea, greens of the plains, yellows and browns of the hills, the
    // pale greys of the summits.
    static constexpr Class kClasses[] = {
        {-500, 0, 120, 170, 220},  {0, 20, 56, 140, 60},       {20, 50, 90, 165, 70},       {50, 100, 140, 190, 90},
        {100, 200, 190, 215, 120}, {200, 300, 230, 230, 140},  {300, 500, 230, 200, 110},   {500, 700, 210, 165, 90},
        {700, 1000, 185, 130, 75}, {1000, 1500, 160, 110, 80}, {1500, 2000, 200, 180, 170}, {2000, 3000, 245, 245, 245},
    };
    for (const Class& c : kClasses) {
        char description[64];
        // The first class, for example, is described as "-500.00 ~ 0.00".
        std::snprintf(description, sizeof description, "%.2f ~ %.2f", c.dMin, c.dMax);
        table.Add(CMXLegendItem(c.dMin, c.dMax, description,
                                std::uint32_t(c.r) | (std::uint32_t(c.g) << 8) | (std::uint32_t(c.b) << 16)));
    }
}

std::string MXReferenceLegendTablePath()
{
    std::filesystem::path folder = MXProfile::GetProfileString(MXLegendKey::Section, MXLegendKey::Folder);
    if (folder.empty())
        folder = std::filesystem::path(MXProfile::StoragePath()).parent_path();
    return (folder / MXLegendKey::DefaultTableName).string();
}

bool MXEnsureReferenceLegendTable(const std::string& strPath)
{
    std::error_code error;
    // Whatever exists at the path counts; its contents are not looked at.
    if (std::filesystem::exists(strPath, error))
        return true;
    // A bare file name has no parent folder and needs none created. A failure to create folders is
    // not checked here: it shows when Save cannot make its working file.
    const std::filesystem::path folder = std::filesystem::path(strPath).parent_path();
    if (!folder.empty())
        std::filesystem::create_directories(folder, error);
    CMXLegendTable table;
    MXAddReferenceLegendClasses(table);
    return table.Save(strPath) == 1;
}
