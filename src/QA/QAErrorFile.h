#pragma once
// What a check run leaves behind: an error mark around every error, in the checked data
// set, on the error layers under the user layer "QA_Error", and the error file beside
// the map file (CP949, CR LF):
//
//   [title line, blank line]          (only some engines and scales write a title)
//        Error Type         CircleID EntityID(Layer)        x           y           z
//   ------------------------------------------------------------------------------------
//   OVER SHOOT                     12        3(A001)    100.0000 200.0000 5.0000
//   a note line as it stands
//   ------------------------------------------------------------------------------------
//   TOTAL       2 Found Error                             (no line end after the total)
//
// The result navigator finds both again: the marks on the "QA_Error" layers and the
// file by QAErrorFilePath.
#include <string>

class CMXUserLayer;
class CMXVectorEngine;
class CQAErrorList;

// Shapes of the error marks: the Q/A 2.0 engine draws a closed line of nine vertices, the
// facilities engine a circle entity.
enum class QAErrorMarkShape
{
    ClosedLine,
    Circle
};

// The message of an error file that cannot be written.
inline constexpr char QA_MSG_CANNOT_CREATE[] = "File을 생성할수 없습니다";

// Turns an error code into its name in the error file.
using QAErrorTypeNamer = std::string (*)(short nCode);

// The data set's user layer "QA_Error", made when missing; null when it cannot be added.
CMXUserLayer* QAFindOrMakeErrorGroup(CMXVectorEngine& dataSet);

// Draws a mark around every error of the list (notes have none) on the layer of its code
// under the data set's "QA_Error" user layer (made when missing, like the error layers),
// and gives each record the id of its mark. A record whose code has no error layer gets
// no mark and the message "내부 오류발생 CreateErrCircle". 0 (nothing made) when the list
// is empty, else 1.
short QAMakeErrorMarks(CMXVectorEngine& dataSet, CQAErrorList& errors, QAErrorMarkShape shape);

// The error file's name beside a map file: its last three characters replaced by "err".
std::string QAErrorFilePath(const std::string& mapPath);

// The bytes of an error file: the title (as given, may be empty), the column line, the
// separator, one line per record, the total. Layer names and notes go out in CP949.
std::string QAErrorFileText(const std::string& title, const CQAErrorList& errors, QAErrorTypeNamer typeName);

// Writes the file whole beside the path and then puts it in the path's place, so a
// failure leaves an earlier file as it was. False after the message "File을 생성할수
// 없습니다" with the path and the reason.
bool QAWriteErrorFile(const std::string& path, const std::string& bytes);
