#include "MXDistortionGrid.h"

#include "MXCoordalMessage.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>

namespace {

constexpr const char* OPEN_FAILED = "파일을 여는데 실패하였습니다.";
constexpr const char* INFO_FAILED = "Info 파일을 읽는데 실패하였습니다.";
constexpr const char* READ_FAILED = "파일을 읽는데 실패하였습니다.";
// Longest number the files may hold.
constexpr std::size_t MAX_TOKEN_LENGTH = 255;

std::optional<std::string> ReadWholeFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A key of the info file, or the beginning of one.
bool IsInfoKey(const std::string& token)
{
    for (const char* key : {"NX", "NY", "NXE", "NYS", "Interval"}) {
        if (std::string(key).compare(0, token.size(), token) == 0)
            return true;
    }
    return false;
}

// The whole token as a decimal number.
std::optional<double> ParseDecimal(const std::string& token)
{
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(token.c_str(), &end);
    if (end == token.c_str() || *end != '\0' || errno == ERANGE)
        return std::nullopt;
    return value;
}

} // namespace

int CMXDistortionGrid::ReadDistortionInfo(const std::string& path)
{
    const std::optional<std::string> text = ReadWholeFile(path);
    if (!text) {
        MXCoordalShowMessage(OPEN_FAILED, "");
        return -1;
    }
    const std::size_t lineEnd = text->find_first_of("\r\n");
    if (text->substr(0, lineEnd) != "[Distortion Info]") {
        MXCoordalShowMessage(INFO_FAILED, "");
        return -1;
    }

    // The rest splits at '=' and LF into keys and values; empty lines fall away.
    std::vector<std::string> values;
    std::size_t start = lineEnd == std::string::npos ? text->size() : lineEnd;
    while (start <= text->size() && values.size() < 5) {
        const std::size_t end = std::min(text->find_first_of("=\n", start), text->size());
        std::string token = text->substr(start, end - start);
        start = end + 1;
        if (IsInfoKey(token))
            continue;
        if (!token.empty() && token.back() == '\r')
            token.pop_back();
        if (!token.empty())
            values.push_back(token);
    }

    // Counts read by their leading digits, the rest as decimals; all five must be
    // there and describe a grid that fits the 200 × 200 cells.
    std::optional<double> northEdge, westEdge, interval;
    if (values.size() == 5) {
        northEdge = ParseDecimal(values[2]);
        westEdge = ParseDecimal(values[3]);
        interval = ParseDecimal(values[4]);
    }
    const int rows = values.size() == 5 ? std::atoi(values[0].c_str()) : 0;
    const int columns = values.size() == 5 ? std::atoi(values[1].c_str()) : 0;
    if (!northEdge || !westEdge || !interval ||
        !MXUserGrid::IsValidDescription(rows, columns, *northEdge, *westEdge, *interval)) {
        MXCoordalShowMessage(INFO_FAILED, "");
        return -1;
    }
    m_grid.nRows = rows;
    m_grid.nColumns = columns;
    m_grid.dNorthEdge = *northEdge;
    m_grid.dWestEdge = *westEdge;
    m_grid.dInterval = *interval;
    return 0;
}

int CMXDistortionGrid::ReadDistortionDx(const std::string& path)
{
    return ReadCorrections(path, m_grid.x);
}

int CMXDistortionGrid::ReadDistortionDy(const std::string& path)
{
    return ReadCorrections(path, m_grid.y);
}

int CMXDistortionGrid::ReadCorrections(const std::string& path, std::vector<double>& grid)
{
    const std::optional<std::string> text = ReadWholeFile(path);
    if (!text) {
        MXCoordalShowMessage(OPEN_FAILED, "");
        return -1;
    }

    // Numbers separated by runs of blanks, tabs, CRs and LFs; the first two are a
    // header. Values go row by row, nColumns to a row, into a copy of the grid that
    // replaces it only when the whole file fitted.
    std::vector<double> values = grid;
    const int columns = m_grid.nColumns;
    bool fits = columns >= 1 && columns <= MXUserGrid::MAX_CELLS;
    int numbers = 0;
    std::size_t cell = 0;
    std::size_t start = text->find_first_not_of(" \t\r\n");
    while (fits && start != std::string::npos) {
        const std::size_t end = std::min(text->find_first_of(" \t\r\n", start), text->size());
        const std::string token = text->substr(start, end - start);
        start = text->find_first_not_of(" \t\r\n", end);
        if (numbers++ < 2)
            continue;
        const std::optional<double> value =
            token.size() <= MAX_TOKEN_LENGTH ? ParseDecimal(token) : std::optional<double>();
        const std::size_t row = cell / columns;
        if (!value || row >= static_cast<std::size_t>(MXUserGrid::MAX_CELLS)) {
            fits = false;
            break;
        }
        values[row * MXUserGrid::MAX_CELLS + cell % columns] = *value;
        ++cell;
    }
    if (!fits) {
        MXCoordalShowMessage(READ_FAILED, "");
        return -1;
    }
    grid.swap(values);
    return 0;
}
