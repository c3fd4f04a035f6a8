#pragma once
// The coordinate commands of the command window: a typed line (or a line of a command
// file, ".kvc") becomes a left click of the active map view at an absolute point (XY),
// at an offset from the last point (DX), at a distance and angle from it (DA), or moves
// the last point without a click (MV); CLEAR, HELP and LCF act on the window itself.
//
// The last point is the origin of the relative commands. The map view sets it on every
// click, typed or not, before the click acts, so relative commands chain through the
// points they make.
#include "Vector/Data/MXVertex.h"

#include <optional>
#include <string>
#include <vector>

// What the commands need of the active map view.
class IMXCommandView
{
public:
    virtual ~IMXCommandView() = default;
    // False when no map window is active.
    virtual bool HasActiveView() = 0;
    // The map point under the centre of the active view.
    virtual CMXVertex ViewCentre() = 0;
    // Redraws the active view and runs the point as its left click.
    virtual void SendClick(const CMXVertex& point) = 0;
    virtual void InvalidateView() = 0;
};

// What the commands need of the window they were typed into.
class IMXCommandConsole
{
public:
    virtual ~IMXCommandConsole() = default;
    // "[Command Error] " and the text, at the caret.
    virtual void PrintError(const std::string& text) = 0;
    // Text at the caret; "\n" is a line break.
    virtual void InsertText(const std::string& text) = 0;
    // Empties the window.
    virtual void ClearText() = 0;
    // The command file the operator chose; none when cancelled.
    virtual std::optional<std::string> ChooseCommandFile() = 0;
};

// The lines of a command file and the longest line the commands take.
struct MXCommandFileLines
{
    static constexpr std::size_t kMaxLineLength = 255;
    std::vector<std::string> lines;
};

// Reads a command file: lines end at LF, a CR before the line end is dropped (CR LF and
// LF files read alike), the last line may lack its end. False when it cannot be read.
bool MXReadCommandFile(const std::string& path, MXCommandFileLines& file);

// What is wrong with the numbers of a point command's line (XY, DX, DA, MV with a fitting
// count of numbers): a token that is no number, or a value that is not finite or lies
// beyond MX_COORDINATE_LIMIT. Empty for a line whose numbers are all usable and for any
// other line (its fault, if it has one, is told when it runs).
std::string MXCheckCommandNumbers(const std::string& line);

// Whether the token is wholly a decimal number: sign, digits, fraction, exponent.
// The value when it is; none for "1OO", "", "1,5", "inf" or a number out of range.
std::optional<double> MXParseCommandNumber(const std::string& token);

class CMXCommandInterpreter
{
public:
    // The help text of HELP, each line after a line break.
    static const char* const kHelpLines[6];

    explicit CMXCommandInterpreter(IMXCommandConsole& console) : m_console(console) {}

    // The map views' side; null (the start) acts as if no map window were open.
    void SetView(IMXCommandView* pView) { m_pView = pView; }

    void SetLastPoint(const CMXVertex& point) { m_vtLast = point; }
    const CMXVertex& GetLastPoint() const { return m_vtLast; }

    // Interprets one line. True when it was done and nothing is left to show; false
    // after an error line or the help text (the caller then adds a line break).
    bool ExecuteLine(const std::string& line);

    // Runs every line of the command file in order; a line that fails prints its error
    // (with the file and the line's number) and the run goes on. A file that holds a
    // number no point may take (past MX_COORDINATE_LIMIT, not finite, not a number) runs
    // not at all: the first such line is told. A point that a relative command would put
    // past the limit ends the run at its line. False when the file cannot be read.
    bool RunCommandFile(const std::string& path);

    // The line cut at tabs, blanks, equals signs and commas, letters in upper case.
    static std::vector<std::string> Tokenize(const std::string& line);

private:
    bool Fail(const std::string& message);
    // The numbers of tokens 1 .. n; none after a data error or a value past the limit.
    std::optional<std::vector<double>> Arguments(const std::vector<std::string>& tokens);
    // Sends the point as a click; a point past the limit (a relative command's sum) is
    // refused, and a command file stops there.
    bool Click(const CMXVertex& point);
    // Moves the last point; refused as Click.
    bool MoveLastPoint(const CMXVertex& point);
    bool RefusePoint(const CMXVertex& point);
    bool LoadCommandFile();

    bool HasActiveView() const { return m_pView && m_pView->HasActiveView(); }

    IMXCommandConsole& m_console;
    IMXCommandView* m_pView = nullptr;
    CMXVertex m_vtLast;
    // While a command file's line runs: "<file>의 <n>번째 줄: ", put before its errors.
    std::string m_strPlace;
    // Set when a line of a command file was refused so that the file cannot go on.
    bool m_bStopFile = false;
};
