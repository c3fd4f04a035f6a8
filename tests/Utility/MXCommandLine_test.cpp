#include "Utility/MXCommandLine.h"

#include <gtest/gtest.h>

namespace {

using Box = MXCommandLineScan::Box;

TEST(CommandLine, ScanTableOfCases)
{
    struct Case
    {
        const char* line;
        std::optional<std::string> file;
        bool print;
        std::optional<int> scale;
        std::vector<Box> boxes;
    } cases[] = {
        {"", std::nullopt, false, std::nullopt, {}},
        {"sample.zrm", "sample.zrm", false, std::nullopt, {}},
        {"SAMPLE.ZRM", "SAMPLE.ZRM", false, std::nullopt, {}},
        // A name with a blank needs no quotes; options in any case.
        {"/print /scale:5000 C:\\maps\\a b.zrm", "C:\\maps\\a b.zrm", true, 5000, {}},
        {"/PRINT /Scale:1000 a.zrm", "a.zrm", true, 1000, {}},
        // "/scale:" counts only when a blank follows it.
        {"a.zrm /scale:5000", "a.zrm", false, std::nullopt, {}},
        {"/scale:abc x.zrm", "x.zrm", false, 0, {}},
        {"/version", std::nullopt, false, std::nullopt, {Box::Version}},
        {"/ver", std::nullopt, false, std::nullopt, {Box::Version}},
        {"/VERSION a.zrm", "a.zrm", false, std::nullopt, {Box::Version}},
        {"/?", std::nullopt, false, std::nullopt, {Box::Usage}},
        {"/help /ver", std::nullopt, false, std::nullopt, {Box::Usage, Box::Version}},
        // "/ref" changes nothing and keeps collecting: the map name is left to the classic parser.
        {"/ref a.zrm", std::nullopt, false, std::nullopt, {}},
        {"/reference", std::nullopt, false, std::nullopt, {}},
        // A quoted name ends in the quote, not in ".zrm".
        {"\"C:\\my maps\\a.zrm\"", std::nullopt, false, std::nullopt, {}},
        // Only ".zrm" names are taken; other names swallow what follows.
        {"a.kvs /print", std::nullopt, false, std::nullopt, {}},
        {"a.zrm b.zrm", "b.zrm", false, std::nullopt, {}},
        {"a.zrm  /print", "a.zrm", true, std::nullopt, {}},
        // Absolute paths begin with '/' here: a second '/' makes the token a path.
        {"/print /home/kim/maps/a b.zrm", "/home/kim/maps/a b.zrm", true, std::nullopt, {}},
        {"/printing/a.zrm", "/printing/a.zrm", false, std::nullopt, {}},
        {"/ref /maps/a.zrm", std::nullopt, false, std::nullopt, {}},
        {"/printx a.zrm", std::nullopt, false, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        const MXCommandLineScan scan = MXScanCommandLine(c.line);
        EXPECT_EQ(scan.fileName, c.file) << c.line;
        EXPECT_EQ(scan.print, c.print) << c.line;
        EXPECT_EQ(scan.scale, c.scale) << c.line;
        EXPECT_EQ(scan.boxes, c.boxes) << c.line;
        EXPECT_EQ(scan.EndsProgram(), !c.boxes.empty()) << c.line;
    }
}

TEST(CommandLine, StartupCommandCombinesBothReadings)
{
    struct Case
    {
        std::vector<std::string> arguments;
        MXStartupCommand::Shell shell;
        std::string file;
    } cases[] = {
        {{}, MXStartupCommand::Nothing, ""},
        {{"/print"}, MXStartupCommand::Nothing, ""},
        // The unquoted blank splits the name into two arguments; the scan joins them again.
        {{"/print", "/scale:5000", "C:\\maps\\a", "b.zrm"}, MXStartupCommand::Print, "C:\\maps\\a b.zrm"},
        {{"/ref", "map.zrm"}, MXStartupCommand::Open, "map.zrm"},
        // A quoted name reaches the program as one argument and is opened as it stands.
        {{"/home/kim/my maps/a.zrm"}, MXStartupCommand::Open, "/home/kim/my maps/a.zrm"},
        {{"/home/kim/a.kvs"}, MXStartupCommand::Open, "/home/kim/a.kvs"},
        {{"-x", "a.dxf"}, MXStartupCommand::Open, "a.dxf"},
    };
    for (const Case& c : cases) {
        const MXStartupCommand command = MXParseStartupCommand(c.arguments);
        EXPECT_EQ(command.shell, c.shell) << MXJoinCommandLine(c.arguments);
        EXPECT_EQ(command.fileName, c.file) << MXJoinCommandLine(c.arguments);
    }
}

TEST(CommandLine, JoinQuotesArgumentsWithBlanks)
{
    EXPECT_EQ(MXJoinCommandLine({"/print", "a b.zrm", "c"}), "/print \"a b.zrm\" c");
}

} // namespace
