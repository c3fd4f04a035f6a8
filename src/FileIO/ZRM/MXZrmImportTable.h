#pragma once
// The ZRM import table: rows that send the records of a ZRM layer whose attribute
// field holds a given value into a named system layer, and say how that layer is
// set up when it has to be created.
#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CMXZrmImportTableRow
{
public:
    static constexpr std::size_t COLUMN_COUNT = 6;

    // The columns in file order, UTF-8; a column the file did not supply (a short
    // last row) is absent.
    std::array<std::optional<std::string>, COLUMN_COUNT> m_arrColumn;

    // Column 1 to 6 as text, "" when absent.
    const std::string& ZrmLayerName() const { return Column(0); }
    const std::string& AttributeValue() const { return Column(1); }
    const std::string& FieldName() const { return Column(2); }
    const std::string& SystemLayerName() const { return Column(3); }
    // Exactly "ON" switches the flag on.
    bool IsFillOn() const { return Column(4) == "ON"; }
    bool IsByLayerOn() const { return Column(5) == "ON"; }
    // True when the file supplied all six columns.
    bool IsComplete() const { return m_arrColumn.back().has_value(); }

private:
    const std::string& Column(std::size_t index) const;
};

class CMXZrmImportTable
{
public:
    // Appends a row; the table owns it.
    void Add(std::unique_ptr<CMXZrmImportTableRow> row);
    // The row at the index in file order, or null when the index is not below the count.
    const CMXZrmImportTableRow* GetAt(std::size_t index) const;
    std::size_t GetCount() const { return m_arrRow.size(); }
    void RemoveAll() { m_arrRow.clear(); }

    // Reads the table file and appends its rows: 1 when it was read; 0 when it cannot
    // be opened (silently) or its first line lacks "ZRM Import Table" (with a
    // message), the table unchanged.
    int ReadFile(const std::string& path);

private:
    std::vector<std::unique_ptr<CMXZrmImportTableRow>> m_arrRow;
};
