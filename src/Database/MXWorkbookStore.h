#pragma once
// Read access to the sheets of a workbook (.xlsx, and .xls where GDAL has the reader)
// for the attribute import: a sheet per table, its first row naming the columns, and
// a column "ID" whose cells key the rows. Rows are found in an index built once per
// sheet, by comparing values in the program, so no cell or key text ever becomes part
// of a query.
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

using MXStringArray = std::vector<std::string>;

class CMXWorkbookStore
{
public:
    CMXWorkbookStore() = default;
    ~CMXWorkbookStore();
    CMXWorkbookStore(const CMXWorkbookStore&) = delete;
    CMXWorkbookStore& operator=(const CMXWorkbookStore&) = delete;

    // 1 opened (a workbook that exists and that a workbook reader takes), 0 otherwise.
    int Open(const std::string& path);
    void Close();
    bool IsOpen() const { return m_hDataset != nullptr; }

    // The number of columns of the sheet; 0 when there is no such sheet. A trailing "$"
    // (the sheet names of the older workbook drivers) is ignored.
    int GetFieldCount(const std::string& sheet);
    // Whether the sheet has a column of the name.
    bool HasColumn(const std::string& sheet, const std::string& name);
    // The values of the first row whose ID equals the key, in the order of the names (a
    // column that is missing gives an empty value), or null when no row matches. A key made only of digits is compared
    // as a number, any other key as text.
    std::unique_ptr<MXStringArray> GetValuesByFieldNames(const std::string& sheet, const std::string& key,
                                                         const MXStringArray& names);

private:
    struct Sheet
    {
        std::vector<std::string> m_columns;
        std::vector<MXStringArray> m_rows;
        std::unordered_map<std::string, std::size_t> m_byText;
        std::map<double, std::size_t> m_byNumber;
    };
    // Reads the sheet on first use; null when the workbook has none of the name.
    Sheet* FindSheet(const std::string& sheet);

    void* m_hDataset = nullptr;
    std::map<std::string, std::unique_ptr<Sheet>> m_sheets;
};
