#pragma once
// The one dialog through which the program asks the operator for a file to open or a
// file name to save under. Filters come in the '|'-separated form
// ("Table File(*.tbl)|*.tbl|All Files(*.*)|*.*||"); the dialog opens in the folder of
// the file chosen last (profile value "RecentFile" of section "Application") and
// remembers a confirmed choice there, unless the caller pointed it at a folder of its own.
//
// The question itself goes to the installed chooser: the program's chooser shows
// QFileDialog; tests install CMXScriptedFileChooser, which answers from a script.
#include <QString>
#include <QStringList>
#include <deque>
#include <optional>
#include <string>
#include <vector>

class QWidget;

// Flags of the open/save request, with the values callers have always stored.
enum MXFileDialogFlag : unsigned long
{
    MX_OFN_OVERWRITEPROMPT = 0x00000002,
    MX_OFN_HIDEREADONLY = 0x00000004,
    MX_OFN_ALLOWMULTISELECT = 0x00000200,
    MX_OFN_PATHMUSTEXIST = 0x00000800,
    MX_OFN_FILEMUSTEXIST = 0x00001000,
    MX_OFN_EXPLORER = 0x00080000,
};

// A position while walking a selection; 0 means the walk is over.
using MXSelectionPosition = std::size_t;

// One question for the operator.
struct MXFileRequest
{
    enum Kind
    {
        OpenFile,
        SaveFile,
        ChooseFolder
    };
    Kind kind = OpenFile;
    QWidget* owner = nullptr;
    QString title;
    QStringList nameFilters; // in QFileDialog's form: "Description (*.a *.b)"
    QString initialFolder;
    QString fileName; // preset file name
    QString defaultExtension;
    unsigned long flags = 0;
};

// The operator's answer: nothing (cancelled), one path or several paths, and the file
// type the operator had chosen (one of the request's name filters; empty: not known).
struct MXFileAnswer
{
    bool accepted = false;
    QStringList paths;
    QString selectedFilter;
};

class IMXFileChooser
{
public:
    virtual ~IMXFileChooser() = default;
    virtual MXFileAnswer Choose(const MXFileRequest& request) = 0;
};

// Installs the chooser of all later dialogs (nullptr: the program's QFileDialog, or a
// cancelled answer when no application window can be shown). The caller keeps ownership.
void MXSetFileChooser(IMXFileChooser* chooser);
IMXFileChooser* MXFileChooser();

// Answers file questions from a script and records every question. Installs itself for
// its lifetime; when the script is used up every question is cancelled.
class CMXScriptedFileChooser : public IMXFileChooser
{
public:
    CMXScriptedFileChooser();
    ~CMXScriptedFileChooser() override;
    CMXScriptedFileChooser(const CMXScriptedFileChooser&) = delete;
    CMXScriptedFileChooser& operator=(const CMXScriptedFileChooser&) = delete;

    void PushPath(const std::string& path) { PushPaths({path}); }
    // A save answer with the file type chosen: the first name filter of the question
    // that starts with `filter` ("DXF Files").
    void PushPath(const std::string& path, const std::string& filter);
    void PushPaths(const std::vector<std::string>& paths);
    void PushCancel() { m_answers.push_back(MXFileAnswer()); }

    MXFileAnswer Choose(const MXFileRequest& request) override;
    const std::vector<MXFileRequest>& Asked() const { return m_asked; }

private:
    std::deque<MXFileAnswer> m_answers;
    std::deque<QString> m_filters;
    std::vector<MXFileRequest> m_asked;
    IMXFileChooser* m_previous = nullptr;
};

// Converts a '|'-separated filter into QFileDialog's name filters: each description and
// pattern pair becomes "Description (*.a *.b)", or the description alone when it
// already ends in its patterns in parentheses.
QStringList MXConvertFileFilter(const std::string& filter);

// The extensions a name filter lists, lower case without the point ("DXF Files (*.dxf)"
// gives "dxf"); a pattern that names no single extension ("*.*", "*") gives "*".
QStringList MXFilterExtensions(const QString& nameFilter);

// The name filter a save dialog starts with: the first whose extensions hold the default
// extension, else the first.
QString MXInitialSaveFilter(const QStringList& nameFilters, const QString& defaultExtension);

// The path a save dialog gives for a typed name when the operator chose `chosenFilter`:
// the filter's extension is added to a name without one; a name whose extension belongs
// to another file type is asked about (keep that type, take the chosen one, or cancel:
// then nullopt). `defaultExtension` serves a filter of any file ("*.*").
std::optional<QString> MXSavePathForFilter(const QString& path, const QStringList& nameFilters,
                                           const QString& chosenFilter, const QString& defaultExtension);

class CMXFileDialog
{
public:
    CMXFileDialog();
    // The arguments of the classic file dialog; lpszDefExt is the default extension
    // without the point; the file name is cut to 259 bytes.
    CMXFileDialog(bool bOpenFileDialog, const char* lpszDefExt = nullptr, const char* lpszFileName = nullptr,
                  unsigned long dwFlags = 0, const char* lpszFilter = nullptr, QWidget* pParentWnd = nullptr);
    virtual ~CMXFileDialog();

    // Asks the operator; MX_IDOK (1) when a choice was confirmed, else MX_IDCANCEL (2).
    virtual int DoModal();

    // The full path of a single choice, or the folder of a multi-selection.
    std::string GetPathName() const;
    // Name and extension of the chosen file.
    std::string GetFileName() const;
    // The chosen file's name without folder and extension.
    std::string GetFileTitle() const;
    // The extension with its leading point, or empty.
    std::string GetFileExt() const;
    // Drive and folder of the path name, ending in a separator.
    std::string GetFolder() const;
    // The drive ("C:"), empty for a path without one.
    std::string GetDrive() const;

    // Walks the chosen files: GetNextPathName returns one full path per call and sets
    // the position to 0 after the last. Nothing chosen: the start position is 0.
    MXSelectionPosition GetStartPosition() const;
    std::string GetNextPathName(MXSelectionPosition& pos) const;

    // The caption of the dialog; empty gives the system's.
    void SetTitle(const char* lpszTitle) { m_strTitle = lpszTitle ? lpszTitle : ""; }

    // Opens the dialog in this folder; bRemember false keeps the choice out of "RecentFile".
    void SetInitialDir(const char* lpszFolder, bool bRemember);

    // Shows the folder chooser; 1 with the folder in GetFolderPath, 2 when cancelled.
    int BrowseFolder(const char* lpszTitle, const char* lpszInitialFolder = nullptr, unsigned long ulFlags = 0,
                     QWidget* pParentWnd = nullptr);
    std::string GetFolderPath() const { return m_strFolderPath; }

private:
    static std::string RecentFolder();
    bool IsMultiSelection() const { return !m_arrFileNames.empty(); }

    bool m_bOpen = true;
    bool m_bRemember = true;
    unsigned long m_dwFlags = MX_OFN_EXPLORER;
    QWidget* m_pOwner = nullptr;
    QStringList m_arrFilter;
    std::string m_strDefaultExtension;
    // None for a dialog made without arguments: it opens where the system chooses and
    // never touches "RecentFile".
    std::optional<std::string> m_strInitialFolder;
    // A single choice: its full path. A multi-selection: the folder, with the names below.
    std::string m_strFile;
    std::vector<std::string> m_arrFileNames;
    std::string m_strFileTitle;
    std::string m_strFolderPath;
    std::string m_strTitle;
};
