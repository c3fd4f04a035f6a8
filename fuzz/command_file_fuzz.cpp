// Command files (".kvc") run as the command window's LCF runs them: any bytes as the file.
// Every point the file's lines make reaches the view finite and within the coordinate
// limit, and a file refused for a number makes none.
#include "FuzzFile.h"
#include "Utility/MXCommandInterpreter.h"
#include "Vector/Data/MXCoordinateRule.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace {

// The map view and the command window in one: clicks set the last point, as the view's.
class CFuzzWindow : public IMXCommandView, public IMXCommandConsole
{
public:
    bool HasActiveView() override { return true; }
    CMXVertex ViewCentre() override { return CMXVertex(500, 300, 0); }
    void SendClick(const CMXVertex& point) override
    {
        if (!MXIsUsableCoordinate(point.x) || !MXIsUsableCoordinate(point.y) || !MXIsUsableCoordinate(point.z))
            __builtin_trap();
        ++m_nClicks;
        m_pInterpreter->SetLastPoint(point);
    }
    void InvalidateView() override {}
    void PrintError(const std::string& text) override { m_nTextBytes += text.size(); }
    void InsertText(const std::string& text) override { m_nTextBytes += text.size(); }
    void ClearText() override { m_nTextBytes = 0; }
    // A nested LCF chooses no file: the operator would pick one in a dialog.
    std::optional<std::string> ChooseCommandFile() override { return std::nullopt; }

    CMXCommandInterpreter* m_pInterpreter = nullptr;
    int m_nClicks = 0;
    std::size_t m_nTextBytes = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const CFuzzFile file("command.kvc");
    if (!file.Write(data, size))
        return 0;
    CFuzzWindow window;
    CMXCommandInterpreter interpreter(window);
    window.m_pInterpreter = &interpreter;
    interpreter.SetView(&window);

    MXCommandFileLines lines;
    if (!MXReadCommandFile(file.Path(), lines))
        __builtin_trap();
    bool bRefused = false;
    for (const std::string& line : lines.lines)
        if (line.size() <= MXCommandFileLines::kMaxLineLength && !MXCheckCommandNumbers(line).empty())
            bRefused = true;
    if (!interpreter.RunCommandFile(file.Path()) != bRefused)
        __builtin_trap();
    if (bRefused && window.m_nClicks != 0)
        __builtin_trap();
    return 0;
}
