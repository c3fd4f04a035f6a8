#include "Utility/MXPointTable.h"

#include "Platform/Encoding.h"

#include <QFile>
#include <QSaveFile>

namespace {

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
    if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n')
        return end + 2;
    return end + 1;
}

} // namespace

namespace MXPointTable {

ReadResult Read(const std::string& path, std::vector<MXTablePoint>& points)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return ReadResult::CannotOpen;
    const QByteArray bytes = file.readAll();
    return Parse(std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())), points);
}

ReadResult Parse(const std::string& text, std::vector<MXTablePoint>& points)
{
    const std::size_t firstEnd = text.find_first_of("\r\n");
    if (text.substr(0, firstEnd).find("Transformation Table") == std::string::npos)
        return ReadResult::NotATable;

    std::vector<std::string> tokens;
    std::size_t pos = NextLine(text, NextLine(text, 0));
    while (pos < text.size()) {
        while (pos < text.size() && IsSeparator(text[pos]))
            ++pos;
        const std::size_t start = pos;
        while (pos < text.size() && !IsSeparator(text[pos]))
            ++pos;
        if (pos > start)
            tokens.push_back(CMXEncoding::FromCp949(std::string_view(text).substr(start, pos - start)));
    }
    points.clear();
    for (std::size_t i = 0; i < tokens.size(); i += 3)
        points.push_back({tokens[i], i + 1 < tokens.size() ? tokens[i + 1] : std::string(),
                          i + 2 < tokens.size() ? tokens[i + 2] : std::string()});
    return ReadResult::Ok;
}

std::string Format(const std::vector<MXTablePoint>& points)
{
    std::string text = "## Kartovia Transformation Table ##\r\n측점명\tX(East)\tY(North)";
    for (const MXTablePoint& point : points) {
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
    if (file.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size())) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace MXPointTable
