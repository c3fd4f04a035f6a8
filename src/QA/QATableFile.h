#pragma once
// The five Q/A table files: CP949 text with CR LF line ends, recognised by the first line.
//
//   attribute table    "## Kartovia v1.0 Q/A Attribute Table ##"    table;field;kind;value;value...
//   graphic table      "## Kartovia v1.0 Q/A Graphic Table ##"      LAYER=L
//   layer miss table   "## Kartovia v1.0 Q/A Layer Miss Table ##"   LAYER=L
//   command table      "## Mirox V2.0 Q/A Command Table ##"         target index below right above left
//   index table        "## Mirox V2.0 Q/A Index Table ##"           index x1 y1 x2 y2 x3 y3 x4 y4
//
// The first three readers accept a first line that contains the table's name, the last two
// only the exact header. The writers put the header and an empty line first and replace
// the file only when it was written whole.
//
// Readers append to the collection (callers empty it first) and return false, with nothing
// appended, for a file that cannot be opened (no message: the caller decides) or whose
// first line is not the header ("올바른 Table File이 아닙니다!." and the file). A layer
// named twice in a graphic or layer miss table stops the reading with a message naming
// the layer and the line; the rows before it stay. Lines that cannot be read are passed
// over and named, with the file, in one warning; an index table with a value that is
// not a number, or that ends inside a row, is refused whole.
//
// Writers return false after a message naming the file and why when the file cannot be
// written, or when a row could not be read back as it is (an empty name, a separator or
// line break inside a name, a character CP949 lacks).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CQAAttributeList;
class CQACommandList;
class CQAGraphicList;
class CQAIndexList;

// Whether a reader tests the first line or only passes over it (the Q/A 2.0 run dialog
// reads the rows of its tables whatever their first line holds).
enum class QAHeaderTest
{
    Test,
    Skip
};

// The map files a command table may list: seed files only (the facilities engine reads
// every file as a seed file), or seed files and ZRM maps.
enum class QACommandFiles
{
    SeedFiles,
    SeedAndMapFiles
};

// The two letter tables of the check classes.
enum class QALetterTable
{
    Graphic,
    LayerMiss
};

bool QALoadAttributeTable(const std::string& path, CQAAttributeList& list, QAHeaderTest header = QAHeaderTest::Test);
// The values of an attribute table row as the reader takes them from the text after the
// kind word: cut at every ";", empty values kept; none for an empty text.
std::optional<std::vector<std::string>> QASplitAttributeValues(std::string_view text);
bool QASaveAttributeTable(const std::string& path, const CQAAttributeList& list);
bool QALoadGraphicTable(const std::string& path, CQAGraphicList& list, QAHeaderTest header = QAHeaderTest::Test);
bool QASaveGraphicTable(const std::string& path, const CQAGraphicList& list);
bool QALoadLayerMissTable(const std::string& path, CQAGraphicList& list, QAHeaderTest header = QAHeaderTest::Test);
bool QASaveLayerMissTable(const std::string& path, const CQAGraphicList& list);
bool QALoadCommandTable(const std::string& path, CQACommandList& list, QACommandFiles files);
bool QASaveCommandTable(const std::string& path, const CQACommandList& list);
bool QALoadIndexTable(const std::string& path, CQAIndexList& list);

// The check class of a class letter (letters as written: upper case only); QA_CLASS_NONE
// for a character the table does not list.
short QAClassOfLetter(QALetterTable table, char cLetter);
// The letter of a check class: the graphic table writes "*" for QA_CLASS_NOT_CHECKED and
// "-" for a class without a letter, the layer miss table "*" for a class without one.
char QALetterOfClass(QALetterTable table, short nClass);

// "FIX", "ADMIN", "CON" for the attribute kinds 1 to 3, "*" for any other.
const char* QAAttributeKindWord(short nKind);
// The kind of the exact word; QA_ATTRIBUTE_NONE for any other.
short QAAttributeKindOfWord(const std::string& word);
