#pragma once
// The standard-code converter: renames layers ("codes") in a batch of map files by a
// table of search and replacement names, without loading the files into a data set.
// DXF drawings are changed group by group (every group other than a layer name stays
// byte for byte as it was); ZRM text pairs (.zrm with its .zra) are changed as text,
// where a name stands quoted at the end of a line. Each result is written into the
// folder "변환파일" beside its input; inputs are never changed.
//
// A run may go on a worker thread: it touches no window and reports through the
// callbacks, which the caller forwards to its window as it likes. One run at a time
// in the whole program (TryBeginRun / EndRun).
#include <atomic>
#include <functional>
#include <string>
#include <vector>

// One rename: a layer named strSearch (exactly) becomes strNew. UTF-8, upper case.
struct MXCodePair
{
    std::string strSearch;
    std::string strNew;
};
using MXCodePairArray = std::vector<MXCodePair>;

// The name of the output folder and of the error log inside it.
inline constexpr char MX_CODE_CONVERT_FOLDER[] = "변환파일";
inline constexpr char MX_CODE_CONVERT_LOG[] = "Error Log.txt";

// Reads the pairs of every "<검색정보>" ... "</검색정보>" section of a table file (CP949
// text), in file order, appending to `pairs`. Lines beginning with '@' and lines shorter
// than two characters are comments, inside a section too; a line without two names is
// no pair. False when the file cannot be opened.
bool MXReadCodeTable(const std::string& path, MXCodePairArray& pairs);
// The first two tokens of a section line (blanks, commas and tabs separate; a token in
// double quotes may hold them), upper-cased in ASCII and cut to the 255 bytes a name may
// take in the file (CP949); missing ones are empty.
MXCodePair MXParseCodeLine(const std::string& line);

// The name after applying every pair in order: a later pair may rename the result of
// an earlier one.
std::string MXApplyCodePairs(std::string name, const MXCodePairArray& pairs);
// Replaces, pair after pair, every `"search"` followed by CR LF by `"new"` CR LF in
// the text (names given in the file's own encoding).
std::string MXRecodeZrmText(std::string text, const MXCodePairArray& pairs);
// Renames the layer records and the layer references (group 8) of a text DXF drawing.
// False, with `output` untouched, when the input is not a text DXF drawing.
bool MXRecodeDxfLayers(const std::string& input, const MXCodePairArray& pairs, std::string& output);

class CMXCodeConverter
{
public:
    // Reports before each file: its 1-based index, the number of files, its name with
    // extension.
    std::function<void(int nIndex, int nCount, const std::string& name)> m_onFile;

    // Converts every file in order; stops after the current file when m_bCancel is
    // set (the unfinished output of that file is removed). Returns the number of files
    // that were converted.
    int Run(const std::vector<std::string>& files, const MXCodePairArray& pairs);

    // Converts one file into the output folder beside it. False (with a line in that
    // folder's error log) when it fails.
    bool ConvertFile(const std::string& path, const MXCodePairArray& pairs);

    // The output folder of an input file.
    static std::string OutputFolderOf(const std::string& path);

    // Claims the program's one converter run; false while another run holds it.
    static bool TryBeginRun();
    static void EndRun();
    static bool IsRunning();

    std::atomic<bool> m_bCancel{false};
    int m_nSuccess = 0;
    int m_nFailure = 0;
    bool m_bCancelled = false;

private:
    bool ConvertZrm(const std::string& path, const std::string& output, const MXCodePairArray& pairs);
    bool ConvertDxf(const std::string& path, const std::string& output, const MXCodePairArray& pairs);
    static void AppendErrorLog(const std::string& folder, const std::string& line);
};
