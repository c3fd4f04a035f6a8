#include "conversion/MXCodeConvert.h"

#include "Platform/Encoding.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string_view>
#include <system_error>
#include <unordered_map>

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaxCodeLength = 255;
constexpr char kSectionStart[] = "<검색정보>";
constexpr char kSectionEnd[] = "</검색정보>";

std::atomic<bool> g_bCodeConvertRunning{false};

bool ReadWhole(const std::string& path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool WriteWhole(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out);
}

std::string UpperAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

std::string LowerAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// A line of the file without its line end.
std::string WithoutLineEnd(std::string line)
{
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.pop_back();
    return line;
}

// Every search name with the name the whole chain of pairs gives it, so that a long
// file is renamed in one pass, whatever the number of pairs.
std::unordered_map<std::string, std::string> ChainedNames(const MXCodePairArray& pairs)
{
    std::unordered_map<std::string, std::string> names;
    for (const MXCodePair& pair : pairs)
        names.emplace(pair.strSearch, std::string());
    for (auto& [search, result] : names)
        result = MXApplyCodePairs(search, pairs);
    return names;
}

// The file's name with its extension.
std::string FileNameOf(const std::string& path)
{
    return fs::path(path).filename().string();
}

// Removes what a failed or cancelled file left; errors are of no interest here.
void RemoveQuietly(const std::string& path)
{
    std::error_code error;
    fs::remove(path, error);
}

// The name cut to the 255 bytes it may take in the file (CP949), never inside a
// character.
std::string CutToFileWidth(const std::string& utf8)
{
    const std::string cp949 = CMXEncoding::ToCp949(utf8);
    if (cp949.size() <= kMaxCodeLength)
        return utf8;
    std::size_t end = 0;
    while (end < cp949.size()) {
        const std::size_t width = static_cast<unsigned char>(cp949[end]) >= 0x81 ? 2 : 1;
        if (end + width > kMaxCodeLength)
            break;
        end += width;
    }
    return CMXEncoding::FromCp949(cp949.substr(0, end));
}

} // namespace

MXCodePair MXParseCodeLine(const std::string& line)
{
    std::vector<std::string> tokens;
    std::size_t i = 0;
    const auto isSeparator = [](char c) { return c == ' ' || c == ',' || c == '\t' || c == '\r' || c == '\n'; };
    while (i < line.size() && tokens.size() < 2) {
        while (i < line.size() && isSeparator(line[i]))
            ++i;
        if (i >= line.size())
            break;
        std::string token;
        if (line[i] == '"') {
            const std::size_t close = line.find('"', i + 1);
            const std::size_t end = close == std::string::npos ? line.size() : close;
            token = line.substr(i + 1, end - i - 1);
            i = close == std::string::npos ? line.size() : close + 1;
        } else {
            const std::size_t start = i;
            while (i < line.size() && !isSeparator(line[i]))
                ++i;
            token = line.substr(start, i - start);
        }
        tokens.push_back(CutToFileWidth(UpperAscii(token)));
    }
    tokens.resize(2);
    return {tokens[0], tokens[1]};
}

bool MXReadCodeTable(const std::string& path, MXCodePairArray& pairs)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bool bInSection = false;
    std::string raw;
    while (std::getline(in, raw)) {
        const std::string line = CMXEncoding::FromCp949(WithoutLineEnd(raw));
        // A comment stays a comment inside a section too: it never becomes a rename.
        if (line.size() < 2 || line.front() == '@')
            continue;
        if (!bInSection) {
            bInSection = line == kSectionStart;
            continue;
        }
        if (line == kSectionEnd) {
            bInSection = false;
            continue;
        }
        // Upper case is made on the UTF-8 text: in CP949 the second byte of a Korean
        // character may look like an ASCII letter.
        MXCodePair pair = MXParseCodeLine(line);
        // A line without two names would leave a layer without a name.
        if (!pair.strSearch.empty() && !pair.strNew.empty())
            pairs.push_back(std::move(pair));
    }
    return true;
}

std::string MXApplyCodePairs(std::string name, const MXCodePairArray& pairs)
{
    for (const MXCodePair& pair : pairs)
        if (name == pair.strSearch)
            name = pair.strNew;
    return name;
}

std::string MXRecodeZrmText(std::string text, const MXCodePairArray& pairs)
{
    // A name never holds a quote or a line end, so every quoted name at a line end is
    // the text between the quote that ends it and the one before; renaming each once by
    // its whole chain is what applying the pairs one after the other gives.
    const auto names = ChainedNames(pairs);
    if (names.empty())
        return text;
    std::string result;
    std::size_t copied = 0;
    for (std::size_t end = text.find("\"\r\n"); end != std::string::npos; end = text.find("\"\r\n", end + 3)) {
        const std::size_t open = end == 0 ? std::string::npos : text.rfind('"', end - 1);
        if (open == std::string::npos || text.find('\n', open) < end)
            continue;
        const auto found = names.find(text.substr(open + 1, end - open - 1));
        if (found == names.end() || found->second == found->first)
            continue;
        result.append(text, copied, open + 1 - copied);
        result += found->second;
        copied = end;
    }
    if (copied == 0)
        return text;
    result.append(text, copied, std::string::npos);
    return result;
}

bool MXRecodeDxfLayers(const std::string& input, const MXCodePairArray& pairs, std::string& output)
{
    // Lines with their own line ends, so that everything not renamed is copied as read.
    std::vector<std::string_view> lines;
    for (std::size_t start = 0; start < input.size();) {
        const std::size_t end = input.find('\n', start);
        const std::size_t next = end == std::string::npos ? input.size() : end + 1;
        lines.emplace_back(input.data() + start, next - start);
        start = next;
    }
    const auto valueOf = [](std::string_view line) {
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.remove_suffix(1);
        return line;
    };
    const auto trimmed = [&](std::string_view line) {
        line = valueOf(line);
        while (!line.empty() && line.front() == ' ')
            line.remove_prefix(1);
        while (!line.empty() && line.back() == ' ')
            line.remove_suffix(1);
        return line;
    };
    if (lines.size() < 4 || lines.size() % 2 != 0 || trimmed(lines[0]) != "0" || trimmed(lines[1]) != "SECTION")
        return false;

    // Names in the drawing's own encoding: UTF-8 from release 2007 (AC1021) on, the
    // code page before.
    bool bUtf8 = false;
    for (std::size_t i = 0; i + 3 < lines.size(); i += 2) {
        if (trimmed(lines[i]) == "9" && trimmed(lines[i + 1]) == "$ACADVER") {
            bUtf8 = std::string(trimmed(lines[i + 3])) >= "AC1021";
            break;
        }
        if (trimmed(lines[i]) == "0" && trimmed(lines[i + 1]) == "ENDSEC")
            break;
    }
    MXCodePairArray filePairs;
    for (const MXCodePair& pair : pairs)
        filePairs.push_back(
            bUtf8 ? pair : MXCodePair{CMXEncoding::ToCp949(pair.strSearch), CMXEncoding::ToCp949(pair.strNew)});
    const auto names = ChainedNames(filePairs);

    std::string result;
    result.reserve(input.size());
    std::string_view objectType;
    for (std::size_t i = 0; i < lines.size(); i += 2) {
        const std::string_view code = trimmed(lines[i]);
        if (code.empty() || code.find_first_not_of("-0123456789") != std::string_view::npos)
            return false;
        result += lines[i];
        const std::string_view valueLine = lines[i + 1];
        if (code == "0")
            objectType = trimmed(valueLine);
        const bool bLayerName = code == "8" || (code == "2" && objectType == "LAYER");
        if (!bLayerName) {
            result += valueLine;
            continue;
        }
        const std::string_view value = valueOf(valueLine);
        const auto found = names.find(std::string(value));
        result += found == names.end() ? value : std::string_view(found->second);
        result += valueLine.substr(value.size());
    }
    output = std::move(result);
    return true;
}

// ---- The converter ----

bool CMXCodeConverter::TryBeginRun()
{
    bool bExpected = false;
    return g_bCodeConvertRunning.compare_exchange_strong(bExpected, true);
}

void CMXCodeConverter::EndRun()
{
    g_bCodeConvertRunning = false;
}

bool CMXCodeConverter::IsRunning()
{
    return g_bCodeConvertRunning;
}

std::string CMXCodeConverter::OutputFolderOf(const std::string& path)
{
    return (fs::path(path).parent_path() / MX_CODE_CONVERT_FOLDER).string();
}

void CMXCodeConverter::AppendErrorLog(const std::string& folder, const std::string& line)
{
    // Several files of one folder may fail at once only on one thread: a lock keeps
    // two converters of a test apart all the same.
    static std::mutex mutex;
    const std::lock_guard lock(mutex);
    std::ofstream out(fs::path(folder) / MX_CODE_CONVERT_LOG, std::ios::binary | std::ios::app);
    out << CMXEncoding::ToCp949(line) << "\r\n";
}

int CMXCodeConverter::Run(const std::vector<std::string>& files, const MXCodePairArray& pairs)
{
    m_nSuccess = 0;
    m_nFailure = 0;
    m_bCancelled = false;
    const int nCount = static_cast<int>(files.size());
    for (int i = 0; i < nCount; ++i) {
        if (m_bCancel) {
            m_bCancelled = true;
            break;
        }
        const std::string& path = files[static_cast<std::size_t>(i)];
        if (m_onFile)
            m_onFile(i + 1, nCount, FileNameOf(path));
        if (ConvertFile(path, pairs))
            ++m_nSuccess;
        else if (m_bCancel)
            m_bCancelled = true;
        else
            ++m_nFailure;
    }
    return m_nSuccess;
}

bool CMXCodeConverter::ConvertFile(const std::string& path, const MXCodePairArray& pairs)
{
    const std::string folder = OutputFolderOf(path);
    std::error_code error;
    fs::create_directories(folder, error);
    const std::string output = (fs::path(folder) / fs::path(path).filename()).string();
    const std::string extension = LowerAscii(fs::path(path).extension().string());
    bool ok = false;
    if (extension == ".zrm")
        ok = ConvertZrm(path, output, pairs);
    else if (extension == ".dxf")
        ok = ConvertDxf(path, output, pairs);
    else
        AppendErrorLog(folder, "Open Failed File : " + path);
    return ok;
}

bool CMXCodeConverter::ConvertZrm(const std::string& path, const std::string& output, const MXCodePairArray& pairs)
{
    const std::string folder = OutputFolderOf(path);
    const std::string attributes = path.substr(0, path.size() - 4) + ".zra";
    const std::string outputAttributes = output.substr(0, output.size() - 4) + ".zra";
    // Both inputs are read before anything is created.
    std::string graphic;
    std::string table;
    if (!ReadWhole(path, graphic) || !ReadWhole(attributes, table)) {
        AppendErrorLog(folder, "Open Failed File : " + path);
        return false;
    }
    // The text form ends at its first NUL byte.
    for (std::string* text : {&graphic, &table})
        if (const std::size_t nul = text->find('\0'); nul != std::string::npos)
            text->resize(nul);
    MXCodePairArray filePairs;
    for (const MXCodePair& pair : pairs)
        filePairs.push_back({CMXEncoding::ToCp949(pair.strSearch), CMXEncoding::ToCp949(pair.strNew)});
    graphic = MXRecodeZrmText(std::move(graphic), filePairs);
    if (m_bCancel)
        return false;
    table = MXRecodeZrmText(std::move(table), filePairs);
    if (m_bCancel)
        return false;
    // Written beside the outputs and renamed, so that a stop or a failure never leaves
    // half a pair under the outputs' names.
    const std::string graphicPart = output + ".part";
    const std::string tablePart = outputAttributes + ".part";
    std::error_code error;
    const bool bWritten = WriteWhole(graphicPart, graphic) && WriteWhole(tablePart, table) && !m_bCancel;
    if (bWritten) {
        fs::rename(graphicPart, output, error);
        if (!error)
            fs::rename(tablePart, outputAttributes, error);
    }
    if (!bWritten || error) {
        RemoveQuietly(graphicPart);
        RemoveQuietly(tablePart);
        if (!m_bCancel)
            AppendErrorLog(folder, "Write Failed File : " + output);
        return false;
    }
    return true;
}

bool CMXCodeConverter::ConvertDxf(const std::string& path, const std::string& output, const MXCodePairArray& pairs)
{
    const std::string folder = OutputFolderOf(path);
    std::string drawing;
    if (!ReadWhole(path, drawing)) {
        AppendErrorLog(folder, "Open Failed File : " + path);
        return false;
    }
    std::string renamed;
    if (!MXRecodeDxfLayers(drawing, pairs, renamed)) {
        AppendErrorLog(folder, "DXF 파일의 형식이 올바르지 않습니다 : " + path);
        return false;
    }
    if (m_bCancel)
        return false;
    const std::string part = output + ".part";
    std::error_code error;
    const bool bWritten = WriteWhole(part, renamed) && !m_bCancel;
    if (bWritten)
        fs::rename(part, output, error);
    if (!bWritten || error) {
        RemoveQuietly(part);
        if (!m_bCancel)
            AppendErrorLog(folder, "Write Failed File : " + output);
        return false;
    }
    return true;
}
