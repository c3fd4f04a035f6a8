#include "Utility/MXCommandLine.h"

#include "Platform/MXAppSettings.h"

#include <algorithm>
#include <cctype>

const char* const g_szCommandLineUsage =
    "사용법 : Kartovia [option] [filename]\n\n[option]\n\t/? or /help\t도스명령 상태에서 Kartovia를 사용하는 "
    "방법을 보여준다.\n\t/print\t\t지정한 파일을 바로 인쇄한다.\n\t/scale:xxx\t/print 옵션과 같이 사용하며, 인쇄 "
    "할 스케일을 지정한다. 예) /sacle:5000\n\n[filename]\n\t열어보거나 인쇄할 파일을 지정한다. 예) "
    "sample.zrm\n\n* [option]과 [filename]을 모두 지정하지 않으면 Kartovia를 빈상태로 실행시킬 수 있다.";
const char* const g_szCommandLineVersion = "Kartovia v1.0 Build 2.01.05.1";

namespace {
bool IsBlank(char ch)
{
    return ch == ' ' || ch == '\t';
}

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return text;
}

bool StartsWithNoCase(const std::string& text, const std::string& prefix)
{
    return text.size() >= prefix.size() && Lower(text.substr(0, prefix.size())) == prefix;
}

bool EndsWithNoCase(const std::string& text, const std::string& suffix)
{
    return text.size() >= suffix.size() && Lower(text.substr(text.size() - suffix.size())) == suffix;
}

// A token that begins with '/' is an option unless a second '/' in its first word shows
// it to be a path. An option that kept collecting past a blank stays an option.
bool IsOptionToken(const std::string& token)
{
    if (token.empty() || token[0] != '/')
        return false;
    const std::string firstWord = token.substr(0, token.find_first_of(" \t"));
    return firstWord.find('/', 1) == std::string::npos;
}

// Applies a complete option token; false when it is none of the options that end a token.
bool ApplyOption(const std::string& token, MXCommandLineScan& scan)
{
    const std::string option = Lower(token);
    if (option == "/print") {
        scan.print = true;
        return true;
    }
    if (option == "/help" || option == "/?") {
        scan.boxes.push_back(MXCommandLineScan::Usage);
        return true;
    }
    if (option == "/ver" || option == "/version") {
        scan.boxes.push_back(MXCommandLineScan::Version);
        return true;
    }
    // "/ref" and "/reference" are recognised and change nothing: the token keeps collecting.
    return false;
}
} // namespace

MXCommandLineScan MXScanCommandLine(const std::string& commandLine)
{
    MXCommandLineScan scan;
    std::string token;
    bool afterBlank = false; // a blank has just ended a token
    auto endToken = [&] {
        token.clear();
        afterBlank = true;
    };

    for (const char ch : commandLine) {
        if (IsBlank(ch)) {
            if (afterBlank)
                continue;
            if (IsOptionToken(token)) {
                if (ApplyOption(token, scan)) {
                    endToken();
                    continue;
                }
                if (StartsWithNoCase(token, "/scale:")) {
                    scan.scale = MXParseSettingInteger(token.substr(7));
                    endToken();
                    continue;
                }
            }
            // A file name may hold blanks; an unknown option keeps collecting too.
            token += ch;
            continue;
        }
        token += ch;
        afterBlank = false;
        // A quoted name is left to the classic parser, which removes the quotes.
        if (!IsOptionToken(token) && token[0] != '"' && EndsWithNoCase(token, ".zrm")) {
            scan.fileName = token;
            endToken();
        }
    }
    // The line's last option counts; a "/scale:" needs a blank after it.
    if (IsOptionToken(token))
        ApplyOption(token, scan);
    return scan;
}

std::string MXJoinCommandLine(const std::vector<std::string>& arguments)
{
    std::string line;
    for (const std::string& argument : arguments) {
        if (!line.empty())
            line += ' ';
        const bool hasBlank = std::any_of(argument.begin(), argument.end(), IsBlank);
        line += hasBlank ? '"' + argument + '"' : argument;
    }
    return line;
}

bool MXIsCommandLineOption(const std::string& argument)
{
    return (!argument.empty() && argument[0] == '-') || IsOptionToken(argument);
}

MXStartupCommand MXParseStartupCommand(const std::vector<std::string>& arguments)
{
    MXStartupCommand command;
    const auto file = std::find_if(arguments.begin(), arguments.end(),
                                   [](const std::string& argument) { return !MXIsCommandLineOption(argument); });
    if (file != arguments.end()) {
        command.fileName = *file;
        command.shell = MXStartupCommand::Open;
    }
    command.scan = MXScanCommandLine(MXJoinCommandLine(arguments));
    if (command.scan.fileName)
        command.fileName = *command.scan.fileName;
    // The scan only names the file; whether one is opened follows the classic parser.
    if (command.shell == MXStartupCommand::Open && command.scan.print)
        command.shell = MXStartupCommand::Print;
    return command;
}
