/*
 * Runs typed commands and command files that place points in the active view. A line is split into
 * upper case tokens, its command is looked up in a small table, its numbers are checked, and the
 * resulting point is either sent to the view as a click or kept as the last point. A command file
 * is scanned for bad numbers first and then fed line by line through the same path. The place text
 * and the stop flag are shared between the file loop and the line code: one prefixes messages, the
 * other ends the loop.
 */
#include "Utility/MXCommandInterpreter.h"

#include "Vector/Data/MXCoordinateRule.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <system_error>

namespace {

const char* const kDataError = "데이타 오류입니다.";
const char* const kCountError = "파라메터 개수가 틀렸습니다.";

// A plain range test works for every char value, including the negative ones that bytes of Korean
// text may have, which std::isdigit must not be given.
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The end of a run of digits from pos.
std::size_t SkipDigits(const std::string& text, std::size_t pos)
{
    while (pos < text.size() && IsDigit(text[pos]))
        ++pos;
    return pos;
}

// The point commands, with what each says without a map window and its counts of numbers.
struct PointCommand
{
    const char* name;
    const char* noView;
    std::size_t nMin, nMax;
};
// The counts leave out the command name. ExecuteLine indexes the numbers on the strength of nMin,
// so lowering one needs a matching size test there.
const PointCommand kPointCommands[] = {
    {"DA", "'DA' 명령을 수행할수 없습니다.", 1, 2},
    {"DX", "'DX' 명령을 수행할수 없습니다.", 1, 3},
    {"MV", "'MV' 명령을 수행할수 없습니다.", 2, 3},
    {"XY", "'XY' 명령을 수행할수 없습니다.", 2, 3},
};

// The comparison is exact, so the command must already be in upper case, as Tokenize leaves it.
const PointCommand* FindPointCommand(const std::string& command)
{
    for (const PointCommand& candidate : kPointCommands)
        if (command == candidate.name)
            return &candidate;
    return nullptr;
}

// The value of a number token, or what is wrong with it: no number at all, or a value no
// point may take (every number of a point command is a coordinate, an offset from one or
// an angle, none of which has any business past the program's coordinate limit).
std::string NumberFault(const std::string& token, double& value)
{
    const std::optional<double> number = MXParseCommandNumber(token);
    if (!number)
        return kDataError;
    value = *number;
    const MXCoordinateFault fault = MXCheckCoordinate(value);
    return fault == MXCoordinateFault::None ? std::string() : MXDescribeCoordinateFault(fault, token) + ".";
}

// "<file>의 <n>번째 줄", n counting from 1.
std::string LineOfFile(const std::string& path, std::size_t nIndex)
{
    return path + "의 " + std::to_string(nIndex + 1) + "번째 줄";
}

} // namespace

const char* const CMXCommandInterpreter::kHelpLines[6] = {
    "      CLEAR\t\t: 결과창의 내용 지우기",
    "      DA distance[,angle]\t: 마지막 클릭한 위치에서 지정한 거리와 각도만큼 떨어진 상대 좌표(X-Y평면) 셋팅",
    "      DX dx,dy[,dz]\t\t: 마지막 클릭한 위치에서 지정한 거리만큼 떨어진 상대 좌표 셋팅",
    "      HELP\t\t\t: 명령어 설명 보기",
    "      LCF\t\t\t: 명령파일을 열어 실행한다.",
    "      XY x,y[,z]\t\t: 절대 좌표 셋팅",
};

// The lines of the argument are replaced only after the file was read; on failure they stay as
// they were.
bool MXReadCommandFile(const std::string& path, MXCommandFileLines& file)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return false;
    file.lines.clear();
    std::size_t start = 0;
    // "A\r\nB" gives the lines "A" and "B". A newline at the very end adds no empty line after it,
    // while empty lines in between are kept, so index + 1 is the line number in the file.
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        const std::size_t next = end == std::string::npos ? text.size() : end + 1;
        if (end == std::string::npos)
            end = text.size();
        if (end > start && text[end - 1] == '\r')
            --end;
        file.lines.push_back(text.substr(start, end - start));
        start = next;
    }
    return true;
}

// The token is first walked by the grammar below and only then converted, so words such as "INF"
// or "NAN" and hexadecimal forms are refused. "+1.5E3" gives 1500 and "-.5" gives -0.5, but ".",
// "1E" and "12A" give nothing.
std::optional<double> MXParseCommandNumber(const std::string& token)
{
    // sign? (digits (. digits?)? | . digits) (e sign? digits)?
    std::size_t pos = 0;
    if (pos < token.size() && (token[pos] == '+' || token[pos] == '-'))
        ++pos;
    const std::size_t mantissa = pos;
    pos = SkipDigits(token, pos);
    bool bDigits = pos > mantissa;
    if (pos < token.size() && token[pos] == '.') {
        const std::size_t fraction = ++pos;
        pos = SkipDigits(token, pos);
        // Digits on either side of the point are enough, but at least one is needed.
        bDigits = bDigits || pos > fraction;
    }
    if (!bDigits)
        return std::nullopt;
    if (pos < token.size() && (token[pos] == 'e' || token[pos] == 'E')) {
        ++pos;
        if (pos < token.size() && (token[pos] == '+' || token[pos] == '-'))
            ++pos;
        const std::size_t exponent = pos;
        pos = SkipDigits(token, pos);
        if (pos == exponent)
            return std::nullopt;
    }
    if (pos != token.size())
        return std::nullopt;
    // from_chars reads no leading plus and ignores the locale's decimal point.
    const char* first = token.data() + (token[0] == '+' ? 1 : 0);
    const char* last = token.data() + token.size();
    double value = 0;
    const std::from_chars_result result = std::from_chars(first, last, value);
    // A value too large for a double, such as "1E400", fits the grammar but fails here.
    if (result.ec != std::errc() || result.ptr != last || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Gives the first number fault of a line, or an empty string. Lines with an unknown command or a
// wrong count also give an empty string: ExecuteLine reports those when it reaches them, and they
// do not keep a file from running.
std::string MXCheckCommandNumbers(const std::string& line)
{
    const std::vector<std::string> tokens = CMXCommandInterpreter::Tokenize(line);
    if (tokens.empty())
        return std::string();
    const PointCommand* command = FindPointCommand(tokens[0]);
    const std::size_t nArgs = tokens.size() - 1;
    if (!command || nArgs < command->nMin || nArgs > command->nMax)
        return std::string();
    for (std::size_t i = 1; i < tokens.size(); ++i) {
        double value = 0;
        if (std::string fault = NumberFault(tokens[i], value); !fault.empty())
            return fault;
    }
    return std::string();
}

// Runs of separators count as one, so "da=10, 45" becomes "DA", "10", "45". An omitted value
// therefore leaves no gap: "XY 1,,2" has two numbers, not three. Only ASCII letters are raised.
std::vector<std::string> CMXCommandInterpreter::Tokenize(const std::string& line)
{
    static const char* const kSeparators = "\t =,";
    std::vector<std::string> tokens;
    std::size_t start = 0;
    while ((start = line.find_first_not_of(kSeparators, start)) != std::string::npos) {
        std::size_t end = line.find_first_of(kSeparators, start);
        if (end == std::string::npos)
            end = line.size();
        std::string token = line.substr(start, end - start);
        for (char& c : token)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        tokens.push_back(std::move(token));
        start = end;
    }
    return tokens;
}

// The false result lets callers report and return in one statement. The place is empty for a typed
// line and names the file and line during a file run.
bool CMXCommandInterpreter::Fail(const std::string& message)
{
    m_console.PrintError(m_strPlace + message);
    return false;
}

// The command name is skipped, so values[0] comes from tokens[1]. The first bad number is reported
// and ends the conversion.
std::optional<std::vector<double>> CMXCommandInterpreter::Arguments(const std::vector<std::string>& tokens)
{
    std::vector<double> values;
    for (std::size_t i = 1; i < tokens.size(); ++i) {
        double value = 0;
        if (const std::string fault = NumberFault(tokens[i], value); !fault.empty()) {
            Fail(fault);
            return std::nullopt;
        }
        values.push_back(value);
    }
    return values;
}

// Each number of a command may be within the limit while its sum with the last point is not, so
// the finished point is checked again, axis by axis.
bool CMXCommandInterpreter::RefusePoint(const CMXVertex& point)
{
    for (double value : {point.x, point.y, point.z}) {
        const MXCoordinateFault fault = MXCheckCoordinate(value);
        if (fault == MXCoordinateFault::None)
            continue;
        // The later relative points of a command file would all be off: it stops here.
        m_bStopFile = true;
        Fail("명령이 만드는 점의 " + MXDescribeCoordinateFault(fault, value) + ".");
        return true;
    }
    return false;
}

// Uses the view without testing it; ExecuteLine has checked for an active view before any point
// command gets here.
bool CMXCommandInterpreter::Click(const CMXVertex& point)
{
    if (RefusePoint(point))
        return false;
    m_pView->SendClick(point);
    return true;
}

bool CMXCommandInterpreter::MoveLastPoint(const CMXVertex& point)
{
    if (RefusePoint(point))
        return false;
    m_vtLast = point;
    return true;
}

// False does not always mean an error: HELP returns it too. RunCommandFile answers false with a
// line break in the console. An empty line is accepted silently, but one holding only separators
// is a data error.
bool CMXCommandInterpreter::ExecuteLine(const std::string& line)
{
    if (line.empty())
        return true;
    const std::vector<std::string> tokens = Tokenize(line);
    if (tokens.empty())
        return Fail(kDataError);
    // Before the first click the relative commands start from the middle of the view.
    if (m_vtLast == CMXVertex() && HasActiveView())
        m_vtLast = m_pView->ViewCentre();

    const std::string& command = tokens[0];
    const std::size_t nArgs = tokens.size() - 1;
    if (command == "CLEAR") {
        m_console.ClearText();
        return true;
    }
    if (command == "HELP") {
        std::string text = "\n";
        for (const char* helpLine : kHelpLines)
            text += std::string(helpLine) + "\n";
        m_console.InsertText(text);
        return false;
    }
    if (command == "LCF")
        return LoadCommandFile();

    const PointCommand* found = FindPointCommand(command);
    if (!found)
        return Fail("지원하지 않는 명령입니다.");
    if (!HasActiveView())
        return Fail(found->noView);
    // This must precede the indexing below, which relies on at least nMin numbers being there.
    if (nArgs < found->nMin || nArgs > found->nMax)
        return Fail(kCountError);
    const std::optional<std::vector<double>> args = Arguments(tokens);
    if (!args)
        return false;
    const std::vector<double>& a = *args;

    // Without an angle the distance goes along x. With one, the angle is in degrees from the x
    // axis towards y: from (5, 5), "DA 10,90" gives (5, 15). The height of the last point is kept.
    if (command == "DA") {
        if (a.size() == 1)
            return Click(CMXVertex(m_vtLast.x + a[0], m_vtLast.y, m_vtLast.z));
        const double pi = 4.0 * std::atan(1.0);
        const double radians = a[1] * pi / 180.0;
        return Click(
            CMXVertex(m_vtLast.x + a[0] * std::cos(radians), m_vtLast.y + a[0] * std::sin(radians), m_vtLast.z));
    }
    // Offsets left out count as zero, so "DX 3" changes x only.
    if (command == "DX")
        return Click(CMXVertex(m_vtLast.x + a[0], m_vtLast.y + (a.size() > 1 ? a[1] : 0.0),
                               m_vtLast.z + (a.size() > 2 ? a[2] : 0.0)));
    // MV sends no click, it only changes the point later relative commands start from. A missing z
    // keeps the last height, where XY takes 0.
    if (command == "MV")
        return MoveLastPoint(CMXVertex(a[0], a[1], a.size() > 2 ? a[2] : m_vtLast.z));
    // XY has no test of its own: a command added to the table without a branch above would be run
    // as XY.
    return Click(CMXVertex(a[0], a[1], a.size() > 2 ? a[2] : 0.0));
}

// When no file is chosen there is nothing to run, and that counts as success.
bool CMXCommandInterpreter::LoadCommandFile()
{
    const std::optional<std::string> path = m_console.ChooseCommandFile();
    if (!path)
        return true;
    return RunCommandFile(*path);
}

// Returns false only when the file cannot be read or is refused as a whole; lines that fail while
// running are reported but still end in true.
bool CMXCommandInterpreter::RunCommandFile(const std::string& path)
{
    MXCommandFileLines file;
    if (!MXReadCommandFile(path, file))
        return Fail("명령 파일을 열지 못했습니다.");
    // A number no point may take is refused as the file is read, before any line has
    // clicked: a drawing made of the file's other lines would not be the one it holds.
    std::size_t nBad = 0;
    std::string firstFault;
    for (std::size_t i = 0; i < file.lines.size(); ++i) {
        // Overlong lines are not run below, so their numbers need not hold up the file.
        if (file.lines[i].size() > MXCommandFileLines::kMaxLineLength)
            continue;
        const std::string fault = MXCheckCommandNumbers(file.lines[i]);
        if (!fault.empty() && nBad++ == 0)
            firstFault = LineOfFile(path, i) + ": " + fault;
    }
    if (nBad > 0) {
        std::string more = nBad > 1 ? " (그런 줄이 모두 " + std::to_string(nBad) + "줄 있습니다.)" : std::string();
        return Fail(firstFault + more + " 명령 파일을 실행하지 않았습니다.");
    }

    // A command file run from a line of another keeps that line's place for afterwards.
    const std::string outerPlace = m_strPlace;
    // A file run from inside another starts with a clear flag and puts the outer value back at the
    // end, so a stop in the inner file ends only that file.
    const bool bOuterStop = m_bStopFile;
    m_bStopFile = false;
    for (std::size_t i = 0; i < file.lines.size(); ++i) {
        const std::string& line = file.lines[i];
        bool bDone = true;
        m_strPlace.clear();
        if (line.size() > MXCommandFileLines::kMaxLineLength) {
            // Cutting the line could run a different command; it is left out instead.
            m_console.PrintError(LineOfFile(path, i) + "은 " + std::to_string(MXCommandFileLines::kMaxLineLength) +
                                 "자를 넘어 실행하지 않았습니다.");
            bDone = false;
        } else {
            m_strPlace = LineOfFile(path, i) + ": ";
            bDone = ExecuteLine(line);
        }
        if (!bDone)
            m_console.InsertText("\n");
        if (m_bStopFile) {
            if (i + 1 < file.lines.size()) {
                m_strPlace.clear();
                m_console.PrintError(LineOfFile(path, i + 1) + "부터는 실행하지 않았습니다.");
                m_console.InsertText("\n");
            }
            break;
        }
    }
    m_strPlace = outerPlace;
    m_bStopFile = bOuterStop;
    // The view is redrawn once after the loop, also when the file stopped early.
    if (HasActiveView())
        m_pView->InvalidateView();
    return true;
}
