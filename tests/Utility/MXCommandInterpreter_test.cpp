// The command window's interpreter against a recording view and window: each line gives
// the clicks the view receives or the text the window shows.
#include "../TempFolderTest.h"
#include "Utility/MXCommandInterpreter.h"

#include <cmath>
#include <deque>
#include <gtest/gtest.h>
#include <sstream>

namespace {

// A map view whose clicks set the last point, as the real view's click handling does,
// and a window that writes what it is given into one text.
class CRecorder : public IMXCommandView, public IMXCommandConsole
{
public:
    // The recorder is both the console, passed to the constructor, and the view, set afterwards,
    // so one object sees clicks and text. m_interpreter is declared first, so the other members
    // are not yet built when it receives this reference.
    CRecorder() : m_interpreter(*this) { m_interpreter.SetView(this); }

    bool HasActiveView() override { return m_bView; }
    // Start of a relative command while no click has been made: "DX 0" then clicks (500,300,0).
    CMXVertex ViewCentre() override { return CMXVertex(500, 300, 0); }
    void SendClick(const CMXVertex& point) override
    {
        m_clicks.push_back(point);
        // Handing the point back is what lets relative commands chain: from (10,20,3) a "DX 5"
        // records (15,20,3), and that becomes the base of the next "DX 5", which gives (20,20,3).
        m_interpreter.SetLastPoint(point);
    }
    void InvalidateView() override { ++m_nInvalidated; }
    // The prefix lets a test tell an error from plain text. No line end is added here, so each
    // "\n" in an expected text comes from the interpreter.
    void PrintError(const std::string& text) override { m_text += "[Command Error] " + text; }
    void InsertText(const std::string& text) override { m_text += text; }
    // A marker replaces the text instead of an empty string, so a cleared window differs from one
    // that was never written to.
    void ClearText() override { m_text = "<cleared>"; }
    // Each call takes the next queued path, so a file that itself contains LCF gets the second
    // entry. An empty queue plays the cancelled dialog.
    std::optional<std::string> ChooseCommandFile() override
    {
        if (m_files.empty())
            return std::nullopt;
        std::string path = m_files.front();
        m_files.pop_front();
        return path;
    }

    CMXCommandInterpreter m_interpreter;
    bool m_bView = true;
    std::vector<CMXVertex> m_clicks;
    std::string m_text;
    int m_nInvalidated = 0;
    std::deque<std::string> m_files;
};

// Shows the clicks actually received when their number is wrong.
std::string Describe(const std::vector<CMXVertex>& points)
{
    std::ostringstream out;
    for (const CMXVertex& p : points)
        out << "(" << p.x << "," << p.y << "," << p.z << ")";
    return out.str();
}

void ExpectSamePoints(const std::vector<CMXVertex>& actual, const std::vector<CMXVertex>& expected,
                      const std::string& context)
{
    // A wrong count leaves this helper at once, which keeps the loop from indexing past the
    // shorter list. The calling test still goes on to its own checks.
    ASSERT_EQ(actual.size(), expected.size()) << context << ": " << Describe(actual);
    for (std::size_t i = 0; i < actual.size(); ++i) {
        // The tolerance absorbs the rounding of sine and cosine: "DA 10,90" from the origin gives
        // an x near 6e-16, not exactly 0.
        EXPECT_NEAR(actual[i].x, expected[i].x, 1e-9) << context << " click " << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, 1e-9) << context << " click " << i;
        EXPECT_NEAR(actual[i].z, expected[i].z, 1e-9) << context << " click " << i;
    }
}

// A default vertex given to SetLastPoint means that no click has been made yet, so relative
// commands fall back to the centre of the view.
const CMXVertex kUnset;

// What is said of a number past the coordinate limit, as the line wrote it.
std::string PastLimit(const std::string& token)
{
    // The token is echoed in the form the interpreter holds it: a typed 1e13 comes back in upper
    // case as 1E13, while a computed coordinate appears as 1.05e+12.
    return "좌표 \"" + token + "\"은(는) 허용 범위(±1e12)를 벗어났습니다.";
}
const std::string kError = "[Command Error] ";
// Used when every typed number is within the limit but the point worked out from them is not.
const std::string kPointError = "[Command Error] 명령이 만드는 점의 ";

TEST(CommandInterpreter, LinesGiveClicksOrErrors)
{
    const std::string kData = "[Command Error] 데이타 오류입니다.";
    const std::string kCount = "[Command Error] 파라메터 개수가 틀렸습니다.";
    // Angles are degrees counter-clockwise from the x axis, and z is kept: from (1,2,5) "DA 2,180"
    // clicks (-1,2,5) and "DA 2,-90" then clicks (-1,0,5). For the limit, three steps of 5e10 from
    // 9e11 give 9.5e11 and 1e12, which is still allowed, and then 1.05e12, which is refused
    // without a click.
    struct Case
    {
        CMXVertex last;                 // the last click before the lines
        bool bView;                     // a map window is open
        std::vector<const char*> lines; // typed in order
        std::vector<CMXVertex> clicks;
        std::string text;
        // Result of the last line only; the results of earlier lines are overwritten in the loop.
        bool bLastResult;
    } cases[] = {
        {kUnset, true, {"xy 100,200"}, {{100, 200, 0}}, "", true},
        {kUnset, true, {"XY=100 , 200"}, {{100, 200, 0}}, "", true},
        {kUnset, true, {"XY 1.5e2,-.5,+7."}, {{150, -0.5, 7}}, "", true},
        // Relative points chain through the click each one made.
        {{10, 20, 3}, true, {"DX 5", "DX 5"}, {{15, 20, 3}, {20, 20, 3}}, "", true},
        {{1, 1, 1}, true, {"dx 1,2,3"}, {{2, 3, 4}}, "", true},
        {{0, 0, 0}, true, {"DA 10,90"}, {{0, 10, 0}}, "", true},
        {{0, 0, 0}, true, {"DA 10"}, {{10, 0, 0}}, "", true},
        {{1, 2, 5}, true, {"DA 2,180", "DA 2,-90"}, {{-1, 2, 5}, {-1, 0, 5}}, "", true},
        // Before any click the relative commands start in the middle of the view.
        {kUnset, true, {"DX 0"}, {{500, 300, 0}}, "", true},
        // MV moves the origin without a click and keeps z unless given.
        {{0, 0, 7}, true, {"MV 1,2", "DX 1,1"}, {{2, 3, 7}}, "", true},
        {{0, 0, 7}, true, {"mv 1,2,3", "DX 0"}, {{1, 2, 3}}, "", true},
        {{0, 0, 0}, true, {"MV 1,2"}, {}, "", true},
        {kUnset, true, {"XY 1"}, {}, kCount, false},
        {kUnset, true, {"DA 1,2,3"}, {}, kCount, false},
        {kUnset, true, {"DX 1,2,3,4"}, {}, kCount, false},
        {kUnset, true, {"MV 5"}, {}, kCount, false},
        {kUnset, true, {"ZOOM"}, {}, "[Command Error] 지원하지 않는 명령입니다.", false},
        {kUnset, true, {","}, {}, kData, false},
        {kUnset, true, {" \t "}, {}, kData, false},
        // A coordinate must be a number from its first character to its last.
        {kUnset, true, {"XY 1OO,200"}, {}, kData, false},
        {{0, 0, 0}, true, {"DX 5m"}, {}, kData, false},
        {kUnset, true, {"XY inf,1"}, {}, kData, false},
        {kUnset, true, {"XY 1e999,1"}, {}, kData, false},
        {kUnset, true, {"XY 1e,1"}, {}, kData, false},
        {kUnset, true, {"XY .,1"}, {}, kData, false},
        {kUnset, true, {"XY 0x10,1"}, {}, kData, false},
        // No number of a point command goes past the program's coordinate limit, and no
        // point a relative command makes does either; the limit itself is a coordinate.
        {kUnset, true, {"XY 1e12,-1e12,1e12"}, {{1e12, -1e12, 1e12}}, "", true},
        {kUnset, true, {"XY 1e13,0"}, {}, kError + PastLimit("1E13"), false},
        {kUnset, true, {"xy 1,2,-2e12"}, {}, kError + PastLimit("-2E12"), false},
        {{0, 0, 0}, true, {"DA 1,1e13"}, {}, kError + PastLimit("1E13"), false},
        {{9e11, 0, 0},
         true,
         {"DX 5e10", "DX 5e10", "DX 5e10"},
         {{9.5e11, 0, 0}, {1e12, 0, 0}},
         kPointError + PastLimit("1.05e+12"),
         false},
        {{0, 0, 0}, true, {"MV 9e11,1", "DA 2e11,0"}, {}, kPointError + PastLimit("1.1e+12"), false},
        {{0, 0, 0}, true, {"MV 1,1e12", "DX 0,1e12"}, {}, kPointError + PastLimit("2e+12"), false},
        // Without a map window the point commands refuse before counting.
        {kUnset, false, {"XY 1,2"}, {}, "[Command Error] 'XY' 명령을 수행할수 없습니다.", false},
        {kUnset, false, {"DX"}, {}, "[Command Error] 'DX' 명령을 수행할수 없습니다.", false},
        {kUnset, false, {"DA 1"}, {}, "[Command Error] 'DA' 명령을 수행할수 없습니다.", false},
        {kUnset, false, {"MV 1,2"}, {}, "[Command Error] 'MV' 명령을 수행할수 없습니다.", false},
        {kUnset, true, {""}, {}, "", true},
        {kUnset, true, {"clear extra"}, {}, "<cleared>", true},
        // An LCF whose file dialog is cancelled does nothing.
        {kUnset, false, {"LCF"}, {}, "", true},
    };
    for (const Case& c : cases) {
        // A new recorder for each case, so neither the last point nor the text carries over from
        // the case before.
        CRecorder recorder;
        recorder.m_bView = c.bView;
        recorder.m_interpreter.SetLastPoint(c.last);
        bool bResult = true;
        std::string context;
        for (const char* line : c.lines) {
            bResult = recorder.m_interpreter.ExecuteLine(line);
            context += std::string(line) + "; ";
        }
        // The clicks and the text are those of all lines together, so a case also proves that a
        // refused line adds no click to the earlier ones.
        ExpectSamePoints(recorder.m_clicks, c.clicks, context);
        EXPECT_EQ(recorder.m_text, c.text) << context;
        EXPECT_EQ(bResult, c.bLastResult) << context;
    }
}

TEST(CommandInterpreter, HelpTextAndErrorsLeaveTheLastPoint)
{
    CRecorder recorder;
    // HELP returns false although it is no error: its text arrives without the error prefix.
    EXPECT_FALSE(recorder.m_interpreter.ExecuteLine("help"));
    EXPECT_EQ(recorder.m_text,
              "\n      CLEAR\t\t: 결과창의 내용 지우기\n"
              "      DA distance[,angle]\t: 마지막 클릭한 위치에서 지정한 거리와 각도만큼 떨어진 상대 좌표(X-Y평면) "
              "셋팅\n"
              "      DX dx,dy[,dz]\t\t: 마지막 클릭한 위치에서 지정한 거리만큼 떨어진 상대 좌표 셋팅\n"
              "      HELP\t\t\t: 명령어 설명 보기\n"
              "      LCF\t\t\t: 명령파일을 열어 실행한다.\n"
              "      XY x,y[,z]\t\t: 절대 좌표 셋팅\n");

    recorder.m_interpreter.SetLastPoint(CMXVertex(1, 2, 3));
    // One line for each way to fail: a malformed number, too many parameters, an unknown command
    // and a missing parameter. None of them may move the origin of the next relative command.
    for (const char* line : {"XY 1OO,2", "DX 1,2,3,4", "ZOOM 1", "DA"})
        EXPECT_FALSE(recorder.m_interpreter.ExecuteLine(line)) << line;
    EXPECT_TRUE(recorder.m_clicks.empty());
    EXPECT_EQ(recorder.m_interpreter.GetLastPoint(), CMXVertex(1, 2, 3));
}

TEST(CommandInterpreter, NumberTokens)
{
    const struct
    {
        const char* token;
        // Empty when the token is refused. The whole token must be used up, so "1e" and "1.2.3"
        // fail instead of yielding the number at their start.
        std::optional<double> value;
    } cases[] = {
        {"100", 100},  {"-2.5", -2.5}, {"+1.", 1},
        {".25", 0.25}, {"1E3", 1000},  {"1e-2", .01},
        {"1OO", {}},   {"", {}},       {"-", {}},
        {".", {}},     {"1e", {}},     {"1e+", {}},
        {"--1", {}},   {"1.2.3", {}},  {"nan", {}},
        {"inf", {}},   {"0x1p3", {}},  {"12345678901234567890", 12345678901234567890.0},
    };
    // Compared exactly, without a tolerance. The twenty-digit token is accepted here although it
    // is far beyond 1e12, so the coordinate limit is not part of parsing a number.
    for (const auto& c : cases)
        EXPECT_EQ(MXParseCommandNumber(c.token), c.value) << c.token;
}

class CommandFile : public CTempFolderTest
{
public:
    CommandFile() : CTempFolderTest("kvc_") {}
    // Stores the bytes under the test's own folder and gives back the full path, which the
    // interpreter repeats in its messages. The tests spell out their line ends, so the bytes have
    // to reach the file unchanged.
    std::string Write(const char* name, const std::string& bytes)
    {
        const std::string path = (m_dir / name).string();
        WriteFile(path, bytes);
        return path;
    }
};

TEST_F(CommandFile, CrLfAndLfFilesRunTheSameClicks)
{
    // Seven lines give five clicks: the empty line does nothing and MV only moves the origin. "DX
    // 5" goes from (10,10) to (15,10); after "MV 10,10" the last "DX 2,3" starts at (10,10) again
    // and gives (12,13).
    const std::vector<CMXVertex> expected = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {15, 10, 0}, {12, 13, 0}};
    const std::string lines[] = {"XY 0,0", "XY 10,0", "XY 10,10", "", "DX 5", "MV 10,10", "DX 2,3"};
    std::string crlf, lf;
    for (const std::string& line : lines) {
        crlf += line + "\r\n";
        lf += line + "\n";
    }
    // The last line may lack its line end.
    crlf.resize(crlf.size() - 2);
    for (const std::string& path : {Write("crlf.kvc", crlf), Write("lf.kvc", lf)}) {
        CRecorder recorder;
        recorder.m_files.push_back(path);
        EXPECT_TRUE(recorder.m_interpreter.ExecuteLine("LCF"));
        ExpectSamePoints(recorder.m_clicks, expected, path);
        EXPECT_EQ(recorder.m_text, "") << path;
        // The view is redrawn once for the whole run, not once per click.
        EXPECT_EQ(recorder.m_nInvalidated, 1) << path;
    }
}

TEST_F(CommandFile, FailingAndOverlongLinesAreReportedAndTheRunGoesOn)
{
    // Trailing blanks count towards the length: 6 characters of command and 249 blanks make 255,
    // the longest line that is still run.
    const std::string longest = "XY 1,2" + std::string(249, ' ');  // 255 characters: run
    const std::string overlong = "XY 3,4" + std::string(250, ' '); // 256: reported
    const std::string inner = Write("inner.kvc", "XY 7,7\n");
    // The fifth line is an LCF inside a running file. It clicks (7,7) from the inner file, and the
    // later "DX 1" builds on that point and gives (8,7), so a nested run shares the last point
    // with the outer one.
    const std::string path =
        Write("run.kvc", longest + "\r\n" + overlong + "\r\nZOOM\r\nXY 5,6\r\nLCF\r\nHELP\r\nDX 1\r\n");
    CRecorder recorder;
    // Taken in this order: the outer file by the typed LCF, the inner one by the LCF within it.
    recorder.m_files = {path, inner};
    // The run counts as a success even though two of its lines were reported.
    EXPECT_TRUE(recorder.m_interpreter.ExecuteLine("LCF"));
    ExpectSamePoints(recorder.m_clicks, {{1, 2, 0}, {5, 6, 0}, {7, 7, 0}, {8, 7, 0}}, "run");
    const std::string kHelpStart = "\n      CLEAR";
    // The text before the help must be exactly the two reports, in file order and with line
    // numbers counted from 1.
    EXPECT_EQ(recorder.m_text.substr(0, recorder.m_text.find(kHelpStart)),
              "[Command Error] " + path +
                  "의 2번째 줄은 255자를 넘어 실행하지 않았습니다.\n"
                  "[Command Error] " +
                  path + "의 3번째 줄: 지원하지 않는 명령입니다.\n");
    // The help text ends in one line end and a file run adds another after it. The "DX 1" that
    // follows writes nothing, so these two stay last.
    EXPECT_EQ(recorder.m_text.substr(recorder.m_text.size() - 2), "\n\n");

    // A file that cannot be opened makes LCF itself fail, with a message that names no line.
    CRecorder missing;
    missing.m_files.push_back((m_dir / "none.kvc").string());
    EXPECT_FALSE(missing.m_interpreter.ExecuteLine("lcf"));
    EXPECT_EQ(missing.m_text, "[Command Error] 명령 파일을 열지 못했습니다.");
}

// Numbers are checked over the whole file before its first line runs. That is why the valid lines
// before the bad one give no clicks, unlike an unknown command, which is reported while the run
// goes on.
TEST_F(CommandFile, NumberPastTheLimitRefusesTheWholeFileWithItsLine)
{
    const struct
    {
        const char* what;
        std::string bytes;
        std::string fault; // of the first bad line, after "<file>의 3번째 줄: "
        // How many lines have a bad number. In the second case they are the third to fifth lines:
        // inf, 1e300 and 1e999.
        int nBad;
    } cases[] = {
        {"past the limit", "XY 0,0\r\nXY 10,0\r\nXY 1e13,5\r\n", "좌표 \"1E13\"은(는) 허용 범위(±1e12)를 벗어났습니다.",
         1},
        {"not finite, and more", "XY 0,0\nDX 1\nxy inf,1\nDA 1e300\nMV 1,1e999\n", "데이타 오류입니다.", 3},
        {"negative height", "XY 0,0\nXY 1,1\nDX 0,0,-1e15\n", "좌표 \"-1E15\"은(는) 허용 범위(±1e12)를 벗어났습니다.",
         1},
    };
    for (const auto& c : cases) {
        const std::string path = Write("bad.kvc", c.bytes);
        CRecorder recorder;
        // A point that no line of the files produces, so a change to it would show that something
        // had run.
        recorder.m_interpreter.SetLastPoint(CMXVertex(1, 2, 3));
        recorder.m_files.push_back(path);
        EXPECT_FALSE(recorder.m_interpreter.ExecuteLine("LCF")) << c.what;
        EXPECT_TRUE(recorder.m_clicks.empty()) << c.what;
        EXPECT_EQ(recorder.m_interpreter.GetLastPoint(), CMXVertex(1, 2, 3)) << c.what;
        // The count is mentioned only when more than one line is bad, and it includes the line
        // already quoted.
        const std::string more = c.nBad > 1 ? " (그런 줄이 모두 " + std::to_string(c.nBad) + "줄 있습니다.)" : "";
        EXPECT_EQ(recorder.m_text,
                  "[Command Error] " + path + "의 3번째 줄: " + c.fault + more + " 명령 파일을 실행하지 않았습니다.")
            << c.what;
    }
}

TEST_F(CommandFile, RelativePointPastTheLimitStopsTheRunAtItsLine)
{
    // Every number written here is within the limit, so the file is allowed to start. Only the
    // fourth line's result, 1e12 + 5e10, goes past it.
    const std::string path = Write("walk.kvc", "XY 9e11,0\r\nDX 5e10\r\nDX 5e10\r\nDX 5e10\r\nXY 0,0\r\n");
    CRecorder recorder;
    recorder.m_files.push_back(path);
    // Stopping half way still returns true, and the three clicks already made remain.
    EXPECT_TRUE(recorder.m_interpreter.ExecuteLine("LCF"));
    ExpectSamePoints(recorder.m_clicks, {{9e11, 0, 0}, {9.5e11, 0, 0}, {1e12, 0, 0}}, "walk");
    // Two reports: the reason at the fourth line, then the line from which nothing was run. The
    // final "XY 0,0" would be valid by itself but is skipped, as a broken chain of relative points
    // ends the run.
    EXPECT_EQ(recorder.m_text, "[Command Error] " + path + "의 4번째 줄: 명령이 만드는 점의 좌표 \"1.05e+12\"은(는) " +
                                   "허용 범위(±1e12)를 벗어났습니다.\n[Command Error] " + path +
                                   "의 5번째 줄부터는 실행하지 않았습니다.\n");
    EXPECT_EQ(recorder.m_nInvalidated, 1);
}

TEST_F(CommandFile, ReaderKeepsEveryCharacterOfBareLfLines)
{
    MXCommandFileLines file;
    // LF ends a line and a CR before it is dropped, as is one at the very end of the file. The
    // empty third line stays in the list, which keeps positions equal to line numbers.
    ASSERT_TRUE(MXReadCommandFile(Write("a.kvc", "XY 10,10\nXY 5,5\r\n\nDX 1\r"), file));
    EXPECT_EQ(file.lines, (std::vector<std::string>{"XY 10,10", "XY 5,5", "", "DX 1"}));
    // The same object is read into again, so the four lines of the first file must be gone
    // afterwards.
    ASSERT_TRUE(MXReadCommandFile(Write("empty.kvc", ""), file));
    EXPECT_TRUE(file.lines.empty());
    EXPECT_FALSE(MXReadCommandFile((m_dir / "missing.kvc").string(), file));
}

} // namespace
