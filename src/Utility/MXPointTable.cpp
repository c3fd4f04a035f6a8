/*
 * Turns point table bytes into points and points back into bytes. Read loads a file and hands it
 * to Parse, which splits everything after the two top lines into tokens and takes them three at a
 * time, whatever lines they stand on. Write saves what Format builds. Text is CP949 in the file
 * and UTF-8 in memory, converted at the token on the way in and as a whole on the way out.
 */
#include "Utility/MXPointTable.h"

#include "Platform/Encoding.h"
#include "Vector/Data/MXCoordinateRule.h"

#include <QFile>
#include <QSaveFile>

namespace {

// Tested on raw CP949 bytes before decoding; this is sound because the second byte of a CP949
// character is 0x41 or higher and so cannot equal one of these.
bool IsSeparator(char ch)
{
    return ch == ',' || ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n';
}

// The start of the line after the one starting at pos.
std::size_t NextLine(const std::string& text, std::size_t pos)
{
    const std::size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string::npos)
        return text.size();
    // CR LF is one line end: for "ab\r\ncd" the next line starts at 4, not 3.
    if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n')
        return end + 2;
    return end + 1;
}

} // namespace

namespace MXPointTable {

ReadResult Read(const std::string& path, std::vector<MXTablePoint>& points, std::vector<std::string>* pRefused)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return ReadResult::CannotOpen;
    const QByteArray bytes = file.readAll();
    return Parse(std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())), points, pRefused);
}

ReadResult Parse(const std::string& text, std::vector<MXTablePoint>& points, std::vector<std::string>* pRefused)
{
    // Without a line end firstEnd is npos and substr takes the whole text.
    const std::size_t firstEnd = text.find_first_of("\r\n");
    if (text.substr(0, firstEnd).find("Transformation Table") == std::string::npos)
        return ReadResult::NotATable;

    struct Token
    {
        std::string text;
        int nLine;
    };
    std::vector<Token> tokens;
    // Skips the title and the heading. If the text ends earlier, pos equals its size, no token is
    // found and the result is Ok with no points.
    std::size_t pos = NextLine(text, NextLine(text, 0));
    // Lines counted from 1; the heading is line 2. A CR LF pair ends one line.
    int nLine = 3;
    while (pos < text.size()) {
        while (pos < text.size() && IsSeparator(text[pos])) {
            // A CR counts only when no LF follows; in a CR LF pair the LF does the counting.
            if (text[pos] == '\n' || (text[pos] == '\r' && (pos + 1 >= text.size() || text[pos + 1] != '\n')))
                ++nLine;
            ++pos;
        }
        const std::size_t start = pos;
        while (pos < text.size() && !IsSeparator(text[pos]))
            ++pos;
        // Separators at the end of the text leave an empty run, which is no token.
        if (pos > start)
            tokens.push_back({CMXEncoding::FromCp949(std::string_view(text).substr(start, pos - start)), nLine});
    }
    points.clear();
    // Seven tokens make three points, the last with empty X and Y, which then go through the same
    // coordinate check.
    for (std::size_t i = 0; i < tokens.size(); i += 3) {
        MXTablePoint point{tokens[i].text, i + 1 < tokens.size() ? tokens[i + 1].text : std::string(),
                           i + 2 < tokens.size() ? tokens[i + 2].text : std::string()};
        // A point whose coordinates break the coordinate rule is refused, not converted
        // from whatever digits it begins with.
        std::string why;
        for (const std::string* coordinate : {&point.x, &point.y}) {
            double value = 0;
            const MXCoordinateFault fault = MXParseCoordinate(*coordinate, value);
            // Both coordinates are parsed, but the first fault found is the one reported.
            if (fault != MXCoordinateFault::None && why.empty())
                why = MXDescribeCoordinateFault(fault, *coordinate);
        }
        if (why.empty()) {
            points.push_back(std::move(point));
        } else if (pRefused) {
            // The line given is that of the name token, even if the coordinates stand on later
            // lines.
            pRefused->push_back("줄 " + std::to_string(tokens[i].nLine) + ", 측점 " + point.name + ": " + why);
        }
    }
    return ReadResult::Ok;
}

std::string Format(const std::vector<MXTablePoint>& points)
{
    std::string text = "## Kartovia Transformation Table ##\r\n측점명\tX(East)\tY(North)";
    for (const MXTablePoint& point : points) {
        // The line end goes in front of each point, which leaves none after the last.
        if (point.name.empty())
            break;
        text += "\r\n" + point.name + "\t" + point.x + "\t" + point.y;
    }
    return CMXEncoding::ToCp949(text);
}

bool Write(const std::string& path, const std::vector<MXTablePoint>& points)
{
    const std::string bytes = Format(points);
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // A short write drops the temporary file, so the existing table stays untouched; commit below
    // puts the new file in its place.
    if (file.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size())) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace MXPointTable
