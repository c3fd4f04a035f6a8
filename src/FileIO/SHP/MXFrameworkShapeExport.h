#pragma once
// Framework maps held as ZRM text pairs written as shapefiles, without a data set:
// the pair is read into the ZRM records and the first layer's shape type and table
// decide the one shapefile set written beside the map ("<base>_<first layer>").
#include <string>
#include <vector>

// What an export told the operator before writing, and what came of it.
struct MXFrameworkExportNotes
{
    // What the set cannot hold whole (texts past their fields, numbers left empty or
    // rounded, values no field takes, field names written otherwise), a line each as the
    // question named them; empty when it holds every value.
    std::vector<std::string> notes;
    // The operator declined that question: nothing was written.
    bool bDeclined = false;
    // The .shp written (its .shx and .dbf beside it); empty when none was.
    std::string shapePath;
};

// Converts the map at the source path (a ".zrm" path). False when the map could not be
// read ("파일 오픈에 실패했습니다.") or the set could not be written (told); a missing
// pair, a missing attribute file (told to the operator), a declined question and the
// written set give true. Whatever the set cannot hold whole is named in a question before it is
// written; pNotes (optional) receives what was named and what came of it.
bool MXExportFrameworkShapefiles(const std::string& source, MXFrameworkExportNotes* pNotes = nullptr);
