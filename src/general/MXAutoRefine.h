#pragma once
// Auto Refine: a table file restyles named system layers of a data set (visibility,
// polygon fill, fill and line colours, line type and width). A layer given a user line
// style has its lines and polygon outlines redrawn as user-style lines; those
// replacements are one undoable step.
//
// The table file is the header line "## Mirox V2.0 Auto Refine Table ##" followed by one
// stream of tokens, eleven to a row: layer, view, fill, fill red, green, blue, line red,
// green, blue, line type, line width. Spaces, CR and LF separate tokens (a tab does not),
// so rows may be split over lines or share one. Text is CP949 in the file.
#include "general/MXLayerRuleTable.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CMXUndoManager;
class CMXVectorEngine;

// One row of the table. Texts the table did not reach are absent; a colour of 0 counts
// as not given (Windows RGB value 0x00BBGGRR).
class CMXAutoRefineRow
{
public:
    virtual ~CMXAutoRefineRow() = default;

    std::string m_strLayerName;
    std::optional<std::string> m_strView;
    std::optional<std::string> m_strFill;
    std::uint32_t m_crFill = 0;
    std::optional<std::string> m_strLineType;
    std::optional<std::string> m_strLineWidth;
    std::uint32_t m_crLine = 0;
};

// The rows in file order; the list owns them.
class CMXAutoRefineRowList
{
public:
    virtual ~CMXAutoRefineRowList() = default;

    void Add(std::unique_ptr<CMXAutoRefineRow> row) { m_rows.push_back(std::move(row)); }
    // Null outside the list.
    CMXAutoRefineRow* GetAt(int nIndex) const;
    int GetCount() const { return static_cast<int>(m_rows.size()); }
    void DeleteAll() { m_rows.clear(); }

private:
    std::vector<std::unique_ptr<CMXAutoRefineRow>> m_rows;
};

constexpr char MX_AUTO_REFINE_HEADER[] = "## Mirox V2.0 Auto Refine Table ##";

// Reads the rows of the table text (the file's bytes) into rows, after those already
// there; false, with no row added, when the first line that is not empty is not the
// header. A last incomplete row keeps the fields it has.
bool MXParseAutoRefineTable(const std::string& text, CMXAutoRefineRowList& rows);
// The same for a file: CannotOpen or WrongKind add no row.
MXRuleTableLoad MXLoadAutoRefineTable(const std::string& path, CMXAutoRefineRowList& rows);

// C's atoi: leading white space, a sign, then digits; 0 when there are none. Values
// beyond int saturate.
int MXAutoRefineInteger(const std::string& text);

// The line type a table text names: SOLID 0, DASH 1, DOT 2, DASH_DOT 3, DASH_DOT_DOT 4
// (any case), else the number of the data set's user line style of exactly that name,
// else 0.
int MXAutoRefineLineTypeNumber(const CMXVectorEngine& dataSet, const std::string& text);

// Operation code of the undo step of an apply.
constexpr short MX_AUTO_REFINE_OPERATION = 0;

// Applies the rows in order to the data set's system layers (rows naming no layer are
// skipped). With an undo manager the apply is one modify step: the lines and polygons
// replaced by user-style lines (old versions -> new lines) and the settings of the layers
// and of their entities' by-layer flags all come back with one Undo. Returns the number
// of rows that found their layer.
int MXApplyAutoRefine(CMXVectorEngine& dataSet, const CMXAutoRefineRowList& rows, CMXUndoManager* pUndo);
