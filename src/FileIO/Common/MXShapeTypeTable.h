#pragma once
// Rows of a layer name and a shapefile shape type, read from "ShpExport.tbl" or
// "ShpImport.tbl", in which tokens alternate name and type word (MXTableTokens.h).
// The type word is compared over its length less one character, so that the CR of a
// CR LF line end is not compared; with LF ends that drops a letter instead ("arcz"
// reads as "arc"). Among the words that match, the last of the table's order wins; a
// word that matches none gives the type 0.
#include <string>
#include <vector>

struct MXShapeTypeRow
{
    std::string name;
    int type = 0;
};

class CMXShapeTypeTable
{
public:
    // "point" 11, "arc" 13, "polygon" 15 (the Z types). 1, or 0 when the file cannot be
    // read (the table then keeps what it held).
    int LoadExportTable(const std::string& path);
    // "point"/"pointz" 1, "arc"/"arcz" 3, "polygon"/"polygonz" 5.
    int LoadImportTable(const std::string& path);
    // The name of the first row with the type; null when none.
    const char* FindLayerByType(int type) const;
    const std::vector<MXShapeTypeRow>& Rows() const { return m_arrRow; }

private:
    int Load(const std::string& path, bool bImport);

    std::vector<MXShapeTypeRow> m_arrRow;
};
