#pragma once
// Rows of a layer name and the DGN level, line style, line weight and colour its
// elements take, read from a table file in which tokens cycle through those five
// fields (MXTableTokens.h). A field given as '*' is -1: any value.
#include <string>
#include <vector>

struct MXDgnLevelRow
{
    std::string name;
    short level = -1;
    short style = -1;
    short weight = -1;
    short colour = -1;
};

class CMXDgnLevelTable
{
public:
    // Appends the rows of the file (an incomplete row at its end is dropped); 1, or 0
    // when the file cannot be read (the table then keeps what it held).
    int Load(const std::string& path);
    // The first row whose name equals the given one byte for byte; null when none.
    const MXDgnLevelRow* FindByName(const std::string& name) const;
    // The name of the first row whose four fields are each -1 or equal to the given
    // value; null when none.
    const char* FindNameByAttributes(short level, short style, short weight, short colour) const;

    int GetCount() const { return static_cast<int>(m_arrRow.size()); }
    void MoveFirst() { m_nCursor = 0; }
    const MXDgnLevelRow* GetNext();
    const std::vector<MXDgnLevelRow>& Rows() const { return m_arrRow; }

private:
    std::vector<MXDgnLevelRow> m_arrRow;
    std::size_t m_nCursor = 0;
};

// A numeric field of a table: -1 when it begins with '*'; else the decimal number at
// its start after leading blanks (0 when there is none), as a 16-bit value.
short MXTableNumber(const std::string& token);
