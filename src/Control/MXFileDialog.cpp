#include "Control/MXFileDialog.h"

#include "Control/MXDialogUtil.h"
#include "Platform/MXCommonUtil.h"
#include "Platform/Profile.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>

namespace {
const char* const kApplicationSection = "Application";
const char* const kRecentFileEntry = "RecentFile";
const std::size_t kMaxPresetFileName = 259;

IMXFileChooser*& InstalledChooser()
{
    static IMXFileChooser* chooser = nullptr;
    return chooser;
}

// The program's chooser: the system-styled QFileDialog.
MXFileAnswer ChooseWithQFileDialog(const MXFileRequest& request)
{
    MXFileAnswer answer;
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return answer;

    QFileDialog dialog(request.owner, request.title, request.initialFolder);
    if (request.kind == MXFileRequest::ChooseFolder) {
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
    } else {
        const bool open = request.kind == MXFileRequest::OpenFile;
        dialog.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
        if (open)
            dialog.setFileMode((request.flags & MX_OFN_ALLOWMULTISELECT) ? QFileDialog::ExistingFiles
                                                                         : QFileDialog::ExistingFile);
        else
            dialog.setFileMode(QFileDialog::AnyFile);
        if (!(request.flags & MX_OFN_OVERWRITEPROMPT))
            dialog.setOption(QFileDialog::DontConfirmOverwrite);
        if (!request.nameFilters.isEmpty())
            dialog.setNameFilters(request.nameFilters);
        if (!request.defaultExtension.isEmpty())
            dialog.setDefaultSuffix(request.defaultExtension);
        if (!request.fileName.isEmpty())
            dialog.selectFile(request.fileName);
    }
    if (dialog.exec() != QDialog::Accepted)
        return answer;
    answer.paths = dialog.selectedFiles();
    answer.accepted = !answer.paths.isEmpty();
    return answer;
}

MXFileAnswer AskChooser(const MXFileRequest& request)
{
    if (IMXFileChooser* chooser = InstalledChooser())
        return chooser->Choose(request);
    return ChooseWithQFileDialog(request);
}

// Cuts text to at most maxBytes bytes without splitting a UTF-8 character.
std::string CutUtf8(const std::string& text, std::size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text;
    std::size_t end = maxBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

bool EndsWithSeparator(const std::string& path)
{
    return !path.empty() && (path.back() == '/' || path.back() == '\\');
}

std::string JoinFolderAndName(const std::string& folder, const std::string& name)
{
    if (EndsWithSeparator(folder))
        return folder + name;
    return folder + "/" + name;
}

// "*.tif;*.tiff" and "*.tif *.tiff" name the same patterns.
QStringList SplitPatterns(const QString& patterns)
{
    return patterns.split(QRegularExpression(QStringLiteral("[;\\s]+")), Qt::SkipEmptyParts);
}
} // namespace

void MXSetFileChooser(IMXFileChooser* chooser)
{
    InstalledChooser() = chooser;
}

IMXFileChooser* MXFileChooser()
{
    return InstalledChooser();
}

CMXScriptedFileChooser::CMXScriptedFileChooser() : m_previous(MXFileChooser())
{
    MXSetFileChooser(this);
}

CMXScriptedFileChooser::~CMXScriptedFileChooser()
{
    if (MXFileChooser() == this)
        MXSetFileChooser(m_previous);
}

void CMXScriptedFileChooser::PushPaths(const std::vector<std::string>& paths)
{
    MXFileAnswer answer;
    for (const std::string& path : paths)
        answer.paths << QString::fromStdString(path);
    answer.accepted = !answer.paths.isEmpty();
    m_answers.push_back(answer);
}

MXFileAnswer CMXScriptedFileChooser::Choose(const MXFileRequest& request)
{
    m_asked.push_back(request);
    if (m_answers.empty())
        return MXFileAnswer();
    MXFileAnswer answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

QStringList MXConvertFileFilter(const std::string& filter)
{
    // Items alternate description, patterns; an empty description ends the list
    // (the classic form closes it with "||").
    const QStringList items = QString::fromStdString(filter).split(QLatin1Char('|'));
    QStringList nameFilters;
    for (qsizetype i = 0; i + 1 < items.size(); i += 2) {
        const QString description = items[i].trimmed();
        if (description.isEmpty())
            break;
        const QStringList patterns = SplitPatterns(items[i + 1]);
        static const QRegularExpression trailingPatterns(QStringLiteral("\\(([^()]*)\\)$"));
        const QRegularExpressionMatch match = trailingPatterns.match(description);
        // Qt splits the patterns of one filter at blanks only: a description that
        // lists them with ';' is given them in Qt's form, or the dialog lists no file.
        if (match.hasMatch() && SplitPatterns(match.captured(1)) == patterns)
            nameFilters << description.left(match.capturedStart(1)) + patterns.join(QLatin1Char(' ')) +
                               QLatin1Char(')');
        else
            nameFilters << description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return nameFilters;
}

CMXFileDialog::CMXFileDialog() = default;

CMXFileDialog::CMXFileDialog(bool bOpenFileDialog, const char* lpszDefExt, const char* lpszFileName,
                             unsigned long dwFlags, const char* lpszFilter, QWidget* pParentWnd)
    : m_bOpen(bOpenFileDialog), m_dwFlags(dwFlags | MX_OFN_EXPLORER), m_pOwner(pParentWnd)
{
    if (lpszDefExt)
        m_strDefaultExtension = lpszDefExt;
    if (lpszFileName)
        m_strFile = CutUtf8(lpszFileName, kMaxPresetFileName);
    if (lpszFilter)
        m_arrFilter = MXConvertFileFilter(lpszFilter);
    m_strInitialFolder = RecentFolder();
}

CMXFileDialog::~CMXFileDialog() = default;

std::string CMXFileDialog::RecentFolder()
{
    const std::string recent = MXProfile::GetProfileString(kApplicationSection, kRecentFileEntry);
    const std::size_t separator = recent.find_last_of("/\\");
    return separator == std::string::npos ? std::string() : recent.substr(0, separator);
}

void CMXFileDialog::SetInitialDir(const char* lpszFolder, bool bRemember)
{
    if (lpszFolder)
        m_strInitialFolder = lpszFolder;
    else
        m_strInitialFolder.reset();
    m_bRemember = bRemember;
}

int CMXFileDialog::DoModal()
{
    MXFileRequest request;
    request.kind = m_bOpen ? MXFileRequest::OpenFile : MXFileRequest::SaveFile;
    request.owner = m_pOwner;
    request.title = QString::fromStdString(m_strTitle);
    request.nameFilters = m_arrFilter;
    request.initialFolder = QString::fromStdString(m_strInitialFolder.value_or(std::string()));
    request.fileName = QString::fromStdString(m_strFile);
    request.defaultExtension = QString::fromStdString(m_strDefaultExtension);
    request.flags = m_dwFlags;

    const MXFileAnswer answer = AskChooser(request);
    if (!answer.accepted || answer.paths.isEmpty())
        return MX_IDCANCEL;

    m_arrFileNames.clear();
    m_strFileTitle.clear();
    if (answer.paths.size() == 1 || !(m_dwFlags & MX_OFN_ALLOWMULTISELECT)) {
        m_strFile = answer.paths.front().toStdString();
        m_strFileTitle = QFileInfo(answer.paths.front()).fileName().toStdString();
    } else {
        // A multi-selection comes from one folder; the path name is then that folder.
        m_strFile = QFileInfo(answer.paths.front()).path().toStdString();
        for (const QString& path : answer.paths)
            m_arrFileNames.push_back(QFileInfo(path).fileName().toStdString());
    }

    // Only a dialog that opened in the remembered folder updates it, so a caller that
    // pointed the dialog elsewhere never moves the operator's recent folder.
    if (m_bRemember && m_strInitialFolder && *m_strInitialFolder == RecentFolder())
        MXProfile::WriteProfileString(kApplicationSection, kRecentFileEntry, GetPathName());
    return MX_IDOK;
}

std::string CMXFileDialog::GetPathName() const
{
    return m_strFile;
}

std::string CMXFileDialog::GetFileName() const
{
    return m_strFileTitle;
}

std::string CMXFileDialog::GetFileTitle() const
{
    return CMXCommonUtil::GetPathPart(m_strFile, MX_PATH_FILENAME);
}

std::string CMXFileDialog::GetFileExt() const
{
    return CMXCommonUtil::GetPathPart(m_strFile, MX_PATH_EXTENSION);
}

std::string CMXFileDialog::GetFolder() const
{
    return CMXCommonUtil::GetPathPart(m_strFile, MX_PATH_DRIVE | MX_PATH_DIRECTORY);
}

std::string CMXFileDialog::GetDrive() const
{
    return CMXCommonUtil::GetPathPart(m_strFile, MX_PATH_DRIVE);
}

MXSelectionPosition CMXFileDialog::GetStartPosition() const
{
    return m_strFile.empty() ? 0 : 1;
}

std::string CMXFileDialog::GetNextPathName(MXSelectionPosition& pos) const
{
    if (pos == 0)
        return std::string();
    if (!IsMultiSelection() || pos > m_arrFileNames.size()) {
        pos = 0;
        return m_strFile;
    }
    const std::string path = JoinFolderAndName(m_strFile, m_arrFileNames[pos - 1]);
    pos = pos < m_arrFileNames.size() ? pos + 1 : 0;
    return path;
}

int CMXFileDialog::BrowseFolder(const char* lpszTitle, const char* lpszInitialFolder, unsigned long ulFlags,
                                QWidget* pParentWnd)
{
    MXFileRequest request;
    request.kind = MXFileRequest::ChooseFolder;
    request.owner = pParentWnd;
    request.title = QString::fromUtf8(lpszTitle ? lpszTitle : "");
    request.initialFolder = QString::fromUtf8(lpszInitialFolder ? lpszInitialFolder : "");
    request.flags = ulFlags;
    const MXFileAnswer answer = AskChooser(request);
    if (!answer.accepted || answer.paths.isEmpty() || !QFileInfo(answer.paths.front()).isDir())
        return MX_IDCANCEL;
    m_strFolderPath = answer.paths.front().toStdString();
    return MX_IDOK;
}
