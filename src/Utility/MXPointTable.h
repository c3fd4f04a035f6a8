#pragma once
// Point table files of the coordinate table transformation: a first line holding
// "Transformation Table", a heading line, then name, X and Y tokens separated by runs
// of commas, blanks, tabs and line ends, in CP949. The converted table is written with
// the heading "## Kartovia Transformation Table ##", TABs between the fields, CR LF
// between lines and none after the last, so it can be read back as input.
#include <string>
#include <vector>

// One point of a table: the texts of its name and coordinates (UTF-8).
struct MXTablePoint
{
    std::string name;
    std::string x;
    std::string y;
};

namespace MXPointTable {
enum class ReadResult
{
    Ok,
    CannotOpen,
    NotATable
};
// A point whose X or Y is not wholly a finite number within the coordinate limit is
// left out and named in pRefused by its line, its name and what was wrong.
ReadResult Read(const std::string& path, std::vector<MXTablePoint>& points,
                std::vector<std::string>* pRefused = nullptr);
// The same from the file's bytes.
ReadResult Parse(const std::string& bytes, std::vector<MXTablePoint>& points,
                 std::vector<std::string>* pRefused = nullptr);
// The file's bytes for the points up to the first one without a name.
std::string Format(const std::vector<MXTablePoint>& points);
// Writes Format's bytes; the previous file stays until the new one is complete. False
// when the file cannot be written.
bool Write(const std::string& path, const std::vector<MXTablePoint>& points);
} // namespace MXPointTable
