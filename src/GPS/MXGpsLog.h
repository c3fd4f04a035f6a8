#pragma once
// The log file of a GPS logging program (Trackelle): one record a line, five words
// separated by blanks or tabs: layer name (CP949), keyword, x, y, z. The keywords
// (any case) are point, linestart, lineend, polystart, vertex and polyend; a line is
// started and ended, a polygon started, given vertices and ended. Blank lines are
// skipped.
#include <istream>
#include <string>
#include <vector>

class CMXCursorList;
class CMXVectorEngine;

// Adds the log's points, lines and polygons (as lines) to the data set, each on the
// system layer of its name, made in the first user layer when the data set has none of
// that name. A record with a coordinate that breaks the coordinate rule is refused (a
// point, or the whole line or polygon it belongs to) and named in pRefused by its line
// and what was wrong; the rest reads on. Reading stops at the first line that is not a
// record or comes out of turn; what was added before it stays. 0 when reading reached
// the end, else the number (from 1) of that line. pAdded (when given) receives every
// entity added, for the caller's undo step.
int MXReadGpsLog(std::istream& in, CMXVectorEngine& dataSet, std::vector<std::string>* pRefused = nullptr,
                 CMXCursorList* pAdded = nullptr);
