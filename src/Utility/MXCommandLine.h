#pragma once
// The program's command line: "Kartovia [option] [filename]" with the options /? or
// /help, /ver or /version, /print, /scale:<n> and /ref or /reference, and a map file
// name that may contain blanks without quotes ("C:\maps\a b.zrm").
//
// Two readings decide what happens: the classic parser takes the first argument that
// is not an option as the file to open; the program's own scan then walks the whole
// line character by character and replaces the file name with a token ending in ".zrm".
#include <optional>
#include <string>
#include <vector>

// What the program's own scan found.
struct MXCommandLineScan
{
    enum Box
    {
        Usage,
        Version
    };
    // A token ending in ".zrm": replaces the classic parser's file name.
    std::optional<std::string> fileName;
    bool print = false;
    // The last "/scale:" taken (only when a blank followed it); goes to "Scale" of
    // section "PrintConfiguration".
    std::optional<int> scale;
    // The message boxes to show, in the order met; any of them ends the program.
    std::vector<Box> boxes;

    bool EndsProgram() const { return !boxes.empty(); }
};

MXCommandLineScan MXScanCommandLine(const std::string& commandLine);

// The line as the program receives it in one piece: the arguments joined by blanks,
// an argument that holds a blank in quotes.
std::string MXJoinCommandLine(const std::vector<std::string>& arguments);

// Whether an argument is an option rather than a file: it begins with '-', or with '/'
// and has no further '/' (an absolute path here begins with '/' as well).
bool MXIsCommandLineOption(const std::string& argument);

// What start-up does with the command line (arguments without the program name).
struct MXStartupCommand
{
    enum Shell
    {
        Nothing, // no file: the program starts empty
        Open,
        Print
    };
    Shell shell = Nothing;
    std::string fileName;
    MXCommandLineScan scan;
};

MXStartupCommand MXParseStartupCommand(const std::vector<std::string>& arguments);

// The text of the usage and version boxes.
extern const char* const g_szCommandLineUsage;
extern const char* const g_szCommandLineVersion;
