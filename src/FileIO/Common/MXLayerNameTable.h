#pragma once
// Pairs of a program layer name and a DXF layer name, read from a table file in which
// tokens alternate program name, DXF name (MXTableTokens.h). The DXF import maps a
// drawing's layer to a program layer with it, the DXF writer the other way. Names
// compare ignoring the case of A-Z; a trailing CR of a line end is no part of a name.
#include <string>
#include <string_view>
#include <vector>

struct MXLayerNamePair
{
    std::string first;  // the program's layer name
    std::string second; // the DXF layer name
};

class CMXLayerNameTable
{
public:
    // Appends the pairs of the file (a lone name at its end is dropped); 1, or 0 when
    // the file cannot be read (the table then keeps what it held).
    int Load(const std::string& path);
    // The program name of the first pair whose DXF name matches; null when none.
    const char* FindLayerForDxfName(std::string_view dxfName) const;
    // The DXF name of the first pair whose program name matches; null when none.
    const char* FindDxfNameForLayer(std::string_view layerName) const;

    int GetCount() const { return static_cast<int>(m_arrPair.size()); }
    void MoveFirst() { m_nCursor = 0; }
    // The pair under the cursor, which then moves on; null at the end.
    const MXLayerNamePair* GetNext();
    // A read-only walk that leaves the cursor alone.
    const std::vector<MXLayerNamePair>& Pairs() const { return m_arrPair; }

private:
    std::vector<MXLayerNamePair> m_arrPair;
    std::size_t m_nCursor = 0;
};
