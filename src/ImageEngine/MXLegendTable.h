#pragma once
// The colour legend of elevation models: an ordered list of value classes, each a
// half-open range [lower, upper) with a description and a colour, kept in a legend
// table file (a table file of kind LEGENDTABLE, extension .tbl). Nothing is enforced
// on the classes: they may be unsorted, overlap or leave gaps; their order decides
// lookups (the first class holding a value wins).
//
// Lookups go through an index of the boundaries that is rebuilt after a change, so
// colouring a grid costs a binary search per cell rather than a walk over the classes.
#include "Platform/MXTableFile.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class CMXLegendItem
{
public:
    CMXLegendItem() = default;
    CMXLegendItem(double dMin, double dMax, std::string strDescription, std::uint32_t crColor)
        : m_dMin(dMin), m_dMax(dMax), m_strDescription(std::move(strDescription)), m_crColor(crColor)
    {}
    virtual ~CMXLegendItem() = default;
    CMXLegendItem(const CMXLegendItem&) = default;
    CMXLegendItem& operator=(const CMXLegendItem&) = default;

    double m_dMin = 0.0; // inclusive
    double m_dMax = 0.0; // exclusive
    std::string m_strDescription;
    std::uint32_t m_crColor = 0; // 0x00BBGGRR
};

// The profile place of the folder that holds the default legend table "ReferenceTable.tbl".
namespace MXLegendKey {
inline constexpr const char* Section = "DEM";
inline constexpr const char* Folder = "Legend";
inline constexpr const char* DefaultTableName = "ReferenceTable.tbl";
} // namespace MXLegendKey

constexpr std::uint32_t MX_LEGEND_NO_COLOR = 0xFFFFFF;

class CMXLegendTable
{
public:
    CMXLegendTable();
    // Copies the path, the header and every class; no held file.
    CMXLegendTable(const CMXLegendTable& other);
    CMXLegendTable& operator=(const CMXLegendTable&) = delete;
    ~CMXLegendTable();

    // Appends the classes of the file to those already held. 1 when read; 0 after a
    // message (caption "Legend Error") when the path is empty, the file cannot be
    // opened or its header or a row is bad (rows read before a bad one stay).
    int Load(const std::string& strPath);
    // Writes the header and every class; the table's path is not changed. 0 after the
    // message "Table Open Error" when the file cannot be written; the previous file
    // then stays as it was.
    int Save(const std::string& strPath);
    // Reads the table's own path again (appending like Load) and keeps the file held.
    int Reload();
    // Writes the table to its own path like Save.
    int Rewrite();

    // Deletes every class and closes the held file; CloseFile's result.
    int RemoveAll();
    int GetCount() const { return static_cast<int>(m_arrItems.size()); }

    // The first class in table order with lower <= value < upper, or -1 (also for NaN).
    short FindIndex(double dValue) const;
    short FindIndex(int nValue) const { return FindIndex(static_cast<double>(nValue)); }
    short FindIndex(short nValue) const { return FindIndex(static_cast<double>(nValue)); }
    short FindIndex(signed char nValue) const { return FindIndex(static_cast<double>(nValue)); }
    // The class's colour; 0xFFFFFF for an index outside the table.
    std::uint32_t GetColor(int nIndex) const;
    // The colour of the class holding the value, 0xFFFFFF when none does.
    std::uint32_t ColorOf(double dValue) const { return GetColor(FindIndex(dValue)); }
    double GetMin(int nIndex) const { return m_arrItems.at(static_cast<std::size_t>(nIndex))->m_dMin; }
    double GetMax(int nIndex) const { return m_arrItems.at(static_cast<std::size_t>(nIndex))->m_dMax; }
    // The class's description; "Error" for an index outside the table.
    std::string GetDescription(int nIndex) const;
    // The class itself; changes go through SetAt, which keeps the lookup right.
    const CMXLegendItem* GetItem(int nIndex) const;

    // Appends a copy of the item; 1.
    int Add(const CMXLegendItem& item);
    void RemoveAt(int nIndex);
    // Overwrites the class's four values with the item's.
    void SetAt(int nIndex, const CMXLegendItem& item);
    // The colour of the first class whose description contains the text; 255 when none.
    std::uint32_t FindColorByText(const std::string& strText) const;
    // The lower bound of the first class whose description equals the text ignoring
    // case; -1.0 when none.
    double FindMinByDescription(const std::string& strText) const;
    // Appends a class read from fixed columns of a line: 1-10 lower bound, 16-25 upper
    // bound, 31-70 description, 76-78 red, 80-82 green, 84-86 blue. 1.
    int ParseFixedRow(const std::string& strLine);

    // Holds the file open for reading and update and makes it the table's path. When it
    // cannot be opened, the default legend table (the profile's folder "Legend" of
    // section "DEM", file "ReferenceTable.tbl") is copied there if no file exists yet,
    // and the file is opened again. 1 in every case; no held file when both failed.
    int OpenFile(const std::string& strPath);
    // 1 when a held file was closed, 0 when none was held or closing failed.
    int CloseFile();
    bool HasOpenFile() const { return m_pFile != nullptr; }

    const std::string& GetPath() const { return m_strPath; }
    const MXTableHeader& GetHeader() const { return m_header; }

private:
    int ReadFile(std::FILE* pFile);
    bool WriteTo(std::FILE* pFile);
    void Changed() { m_bIndexValid = false; }
    void BuildIndex() const;

    std::vector<std::unique_ptr<CMXLegendItem>> m_arrItems;
    std::FILE* m_pFile = nullptr;
    MXTableHeader m_header;
    bool m_bHeaderRead = false;
    std::string m_strPath;

    // Sorted distinct boundaries and, for each span [b[k], b[k+1]), the first class
    // holding it (-1 for none). Built on the first lookup after a change.
    mutable std::vector<double> m_arrBounds;
    mutable std::vector<int> m_arrSpanClass;
    mutable bool m_bIndexValid = false;
};

// The program's own legend: height classes from below the sea to the high mountains in
// the tints of relief maps. It serves wherever the operator has chosen no legend table.
void MXAddReferenceLegendClasses(CMXLegendTable& table);
// The file of the program's own legend: "ReferenceTable.tbl" in the folder the profile
// names for it ("Legend" of section "DEM"), else in the folder of the profile itself.
std::string MXReferenceLegendTablePath();
// Writes the program's own legend to the path unless a file is there already; false
// (after the save's message) when it cannot be written.
bool MXEnsureReferenceLegendTable(const std::string& strPath);
