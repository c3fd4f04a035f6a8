/*
 * Asks the operator for files or a folder and turns the answer into the path strings callers read
 * back. DoModal and BrowseFolder fill an MXFileRequest and hand it to AskChooser, which uses the
 * one installed IMXFileChooser or, without one, a QFileDialog. A save with filters then passes
 * through MXSavePathForFilter, which settles a typed extension that disagrees with the chosen type
 * and may ask the operator. CMXScriptedFileChooser takes the installed place while it lives and
 * answers from a queue. The starting folder comes from the recent file kept in the profile.
 */
#include "Control/MXFileDialog.h"

#include "Control/MXDialogPlacement.h"
#include "Control/MXDialogUtil.h"
#include "Platform/MXCommonUtil.h"
#include "Platform/Profile.h"
#include "Platform/Prompt.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QRegularExpression>
#include <QTreeView>

namespace {
const char* const kApplicationSection = "Application";
const char* const kRecentFileEntry = "RecentFile";
const std::size_t kMaxPresetFileName = 259;

// Holds a bare pointer and owns nothing: whoever installs a chooser has to take it out again
// before destroying it.
IMXFileChooser*& InstalledChooser()
{
    static IMXFileChooser* chooser = nullptr;
    return chooser;
}

// The extension a save under this filter gets; empty for a filter of any file.
QString SuffixOfFilter(const QString& nameFilter)
{
    // The first pattern decides: "Raster (*.tif *.tiff)" gives "tif".
    const QStringList extensions = MXFilterExtensions(nameFilter);
    return extensions.isEmpty() || extensions.front() == QLatin1String("*") ? QString() : extensions.front();
}

// The detail view's size, type and date columns take the width of what they show.
void SizeColumnsToContent(QFileDialog& dialog)
{
    // Looks up the widgets QFileDialog builds for itself; if either is not found, the columns keep
    // their default widths.
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    auto* model = dialog.findChild<QFileSystemModel*>();
    if (!view || !model)
        return;
    // With this left on, the last column would take the spare width that is meant for the name
    // column.
    view->header()->setStretchLastSection(false);
    view->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = 1; column < model->columnCount(); ++column)
        view->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
}

// The program's chooser: the system-styled QFileDialog.
MXFileAnswer ChooseWithQFileDialog(const MXFileRequest& request)
{
    MXFileAnswer answer;
    // Widgets need a QApplication. Without one the answer carries no paths, which DoModal and
    // BrowseFolder treat as a cancel.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return answer;

    QFileDialog dialog(request.owner, request.title, request.initialFolder);
    // SizeColumnsToContent finds its tree view only in Qt's own dialog, not in one drawn by the
    // platform.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.resize(760, 460);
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
        // QFileDialog asks before replacing a file unless told not to, so the absence of the flag
        // has to be passed on.
        if (!(request.flags & MX_OFN_OVERWRITEPROMPT))
            dialog.setOption(QFileDialog::DontConfirmOverwrite);
        if (!request.nameFilters.isEmpty())
            dialog.setNameFilters(request.nameFilters);
        if (!request.defaultExtension.isEmpty())
            dialog.setDefaultSuffix(request.defaultExtension);
        if (!open && !request.nameFilters.isEmpty()) {
            // A name typed without an extension gets the one of the file type chosen,
            // so that the dialog's question about replacing a file names the file saved.
            const QString initial = MXInitialSaveFilter(request.nameFilters, request.defaultExtension);
            dialog.selectNameFilter(initial);
            const auto follow = [&dialog, &request](const QString& filter) {
                const QString suffix = SuffixOfFilter(filter);
                // Under a filter of any file the suffix falls back to the caller's default
                // extension, so that the one of the filter chosen before does not linger.
                dialog.setDefaultSuffix(suffix.isEmpty() ? request.defaultExtension : suffix);
            };
            // filterSelected reports the operator's choices, not the preselection above, so the
            // suffix for the first filter is set by hand.
            follow(initial);
            QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, follow);
        }
        if (!request.fileName.isEmpty())
            dialog.selectFile(request.fileName);
    }
    SizeColumnsToContent(dialog);
    MXKeepOffTheBars(&dialog);
    if (dialog.exec() != QDialog::Accepted)
        return answer;
    answer.paths = dialog.selectedFiles();
    answer.selectedFilter = dialog.selectedNameFilter();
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
    // The byte at end is the first one dropped. While it is a continuation byte (10xxxxxx) the cut
    // would fall inside a character, so it moves back to that character's lead byte. With a limit
    // of 259 and three-byte Korean syllables, byte 259 is the second of the 87th syllable; the cut
    // moves to 258 and leaves 86 whole ones.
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
    // A folder that already ends in a separator, such as a root, gets no second one: "/" and
    // "a.zrm" give "/a.zrm", "/maps" and "a.zrm" give "/maps/a.zrm".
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

// The chooser in place is remembered before this one replaces it, so that scripted choosers can be
// nested.
CMXScriptedFileChooser::CMXScriptedFileChooser() : m_previous(MXFileChooser())
{
    MXSetFileChooser(this);
}

CMXScriptedFileChooser::~CMXScriptedFileChooser()
{
    // Restores the previous chooser only while this one is still installed; one installed later
    // stays in place.
    if (MXFileChooser() == this)
        MXSetFileChooser(m_previous);
}

void CMXScriptedFileChooser::PushPaths(const std::vector<std::string>& paths)
{
    MXFileAnswer answer;
    for (const std::string& path : paths)
        answer.paths << QString::fromStdString(path);
    // An empty list of paths queues a cancelled dialog.
    answer.accepted = !answer.paths.isEmpty();
    m_answers.push_back(answer);
}

void CMXScriptedFileChooser::PushPath(const std::string& path, const std::string& filter)
{
    PushPaths({path});
    m_answers.back().selectedFilter = QString::fromStdString(filter);
}

MXFileAnswer CMXScriptedFileChooser::Choose(const MXFileRequest& request)
{
    // Recorded even when no answer is queued, so that each request can be examined afterwards.
    m_asked.push_back(request);
    // With the queue used up, the answer has no paths and the dialog counts as cancelled.
    if (m_answers.empty())
        return MXFileAnswer();
    MXFileAnswer answer = m_answers.front();
    m_answers.pop_front();
    // The script names a file type by the start of its filter text.
    if (!answer.selectedFilter.isEmpty()) {
        const QString wanted = answer.selectedFilter;
        // Cleared before the search: if no filter starts with the scripted text, the type stays
        // unknown, and MXSavePathForFilter handles it as a chooser that does not tell.
        answer.selectedFilter.clear();
        for (const QString& filter : request.nameFilters)
            if (filter.startsWith(wanted)) {
                answer.selectedFilter = filter;
                break;
            }
    }
    return answer;
}

// Turns the "description|patterns|" form into Qt name filters. "Images
// (*.tif;*.tiff)|*.tif;*.tiff||" gives "Images (*.tif *.tiff)", and "Maps|*.zrm" gives "Maps
// (*.zrm)".
QStringList MXConvertFileFilter(const std::string& filter)
{
    // Items alternate description, patterns; an empty description ends the list
    // (the classic form closes it with "||").
    const QStringList items = QString::fromStdString(filter).split(QLatin1Char('|'));
    QStringList nameFilters;
    // Items are taken in pairs, so a last description without patterns is dropped.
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

// Gives the filter's extensions in lower case, without dots or duplicates, in the order of the
// patterns: "Raster (*.TIF *.tiff *.*)" gives tif, tiff and *.
QStringList MXFilterExtensions(const QString& nameFilter)
{
    // The patterns are the text in the last parentheses, or the whole text.
    QString patterns = nameFilter;
    const qsizetype open = nameFilter.lastIndexOf(QLatin1Char('('));
    const qsizetype close = nameFilter.lastIndexOf(QLatin1Char(')'));
    if (open >= 0 && close > open)
        patterns = nameFilter.mid(open + 1, close - open - 1);
    QStringList extensions;
    for (const QString& pattern : SplitPatterns(patterns)) {
        static const QRegularExpression single(QStringLiteral("^\\*\\.([A-Za-z0-9_]+)$"));
        const QRegularExpressionMatch match = single.match(pattern);
        // Whatever is not a plain "*.ext", such as "*.*" or "*.tar.gz", counts as a pattern for
        // any file.
        const QString extension = match.hasMatch() ? match.captured(1).toLower() : QStringLiteral("*");
        if (!extensions.contains(extension))
            extensions << extension;
    }
    return extensions;
}

QString MXInitialSaveFilter(const QStringList& nameFilters, const QString& defaultExtension)
{
    // Picks the first filter that offers the default extension, which must come without its dot to
    // match. An empty or unlisted extension selects the first filter.
    for (const QString& filter : nameFilters)
        if (MXFilterExtensions(filter).contains(defaultExtension.toLower()))
            return filter;
    return nameFilters.isEmpty() ? QString() : nameFilters.front();
}

namespace {

// File types the program reads or writes: a name ending in one of them means that type,
// not a dot inside the name ("sheet.v2").
bool IsKnownFileType(const QString& extension)
{
    // The lookup is exact, so entries must be lower case, as is the extension the caller passes.
    static const QStringList known = {"zrm",  "zra", "zrb", "zrn",  "zrd", "kvs", "kvk", "dxf", "dwg", "dgn",
                                      "shp",  "dbf", "tif", "tiff", "tfw", "sdm", "csv", "tbl", "txt", "xls",
                                      "xlsx", "sch", "mdb", "kvc",  "err", "pdf", "png", "jpg"};
    return known.contains(extension);
}

QString WithExtension(const QString& path, const QString& oldExtension, const QString& extension)
{
    // The path must end in the old extension, since its length plus the dot is simply cut off:
    // "plan.dxf" with "dxf" and "zrm" becomes "plan.zrm".
    QString stem = path;
    if (!oldExtension.isEmpty())
        stem.chop(oldExtension.size() + 1);
    return stem + QLatin1Char('.') + extension;
}

std::string Local(const QString& text)
{
    return text.toStdString();
}

} // namespace

// Returns the path to write, or nullopt when the operator backs out. With "Map (*.zrm)" chosen and
// "CAD (*.dxf)" also offered, "a" becomes "a.zrm", "a.ZRM" stands, "a.v2" becomes "a.v2.zrm", and
// "a.dxf" raises a question: yes gives "a.zrm", no keeps "a.dxf".
std::optional<QString> MXSavePathForFilter(const QString& path, const QStringList& nameFilters,
                                           const QString& chosenFilter, const QString& defaultExtension)
{
    // The chosen filter must equal one of the list entries in full; an empty or shortened text
    // counts as unknown.
    if (!nameFilters.contains(chosenFilter)) {
        // The type chosen is not known (a chooser that does not tell): a name of one of
        // the dialog's types stands as typed.
        const QString typed = QFileInfo(path).suffix().toLower();
        for (const QString& other : nameFilters)
            if (!typed.isEmpty() && MXFilterExtensions(other).contains(typed))
                return path;
    }
    // An unknown type is replaced by the filter the save dialog preselects, so both follow the
    // same rule.
    const QString filter =
        nameFilters.contains(chosenFilter) ? chosenFilter : MXInitialSaveFilter(nameFilters, defaultExtension);
    const QStringList wanted = MXFilterExtensions(filter);
    const QString suffix = SuffixOfFilter(filter);
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot in first place begins the name and not an extension, so ".site" is treated as having
    // none.
    const QString typed = dot > 0 ? name.mid(dot + 1) : QString();
    const QString typedLower = typed.toLower();
    if (suffix.isEmpty()) {
        // A filter of any file: the name stands as typed, the default extension when it has none.
        if (typed.isEmpty() && !defaultExtension.isEmpty())
            return path + QLatin1Char('.') + defaultExtension;
        return path;
    }
    // Any extension of the chosen filter will do, not just its first: "a.tiff" stands under "*.tif
    // *.tiff".
    if (!typed.isEmpty() && wanted.contains(typedLower))
        return path;
    if (typed.isEmpty())
        return path + QLatin1Char('.') + suffix;
    QString otherFilter;
    for (const QString& other : nameFilters)
        if (other != filter && MXFilterExtensions(other).contains(typedLower)) {
            // A filter of any file is not found here, because it lists "*" and not the typed
            // extension; only a type that names the extension counts as an alternative.
            otherFilter = other;
            break;
        }
    // An ending that neither the dialog nor the program knows is kept as part of the name, and the
    // suffix is added without a question.
    if (otherFilter.isEmpty() && !IsKnownFileType(typedLower))
        return path + QLatin1Char('.') + suffix; // the dot belongs to the name
    const QString chosenPath = WithExtension(path, typed, suffix);
    const std::string question = Local(name) + "\n입력한 확장자(." + Local(typed) + ")가 선택한 파일 형식 \"" +
                                 Local(filter) + "\"과(와) 다릅니다.\n\n";
    if (!otherFilter.isEmpty()) {
        // Both types can be written: the operator says which one is meant.
        const MXPromptAnswer answer = MXPrompt(question + "선택한 형식으로 " + Local(QFileInfo(chosenPath).fileName()) +
                                                   " 파일에 저장하시겠습니까?\n(아니요: 입력한 이름대로 \"" +
                                                   Local(otherFilter) + "\" 형식으로 저장)",
                                               MXPromptButtons::YesNoCancel, MXPromptAnswer::Cancel, "저장 형식");
        if (answer == MXPromptAnswer::Yes)
            return chosenPath;
        if (answer == MXPromptAnswer::No)
            return path;
        return std::nullopt;
    }
    // The typed extension is a known type that this dialog does not offer, so the choice is
    // between the chosen type and giving up.
    if (MXPrompt(question + "이 형식으로는 저장할 수 없습니다. 선택한 형식으로 " +
                     Local(QFileInfo(chosenPath).fileName()) + " 파일에 저장하시겠습니까?",
                 MXPromptButtons::OkCancel, MXPromptAnswer::Cancel, "저장 형식") == MXPromptAnswer::Ok)
        return chosenPath;
    return std::nullopt;
}

CMXFileDialog::CMXFileDialog() = default;

CMXFileDialog::CMXFileDialog(bool bOpenFileDialog, const char* lpszDefExt, const char* lpszFileName,
                             unsigned long dwFlags, const char* lpszFilter, QWidget* pParentWnd)
    : m_bOpen(bOpenFileDialog), m_dwFlags(dwFlags | MX_OFN_EXPLORER), m_pOwner(pParentWnd)
{
    if (lpszDefExt)
        m_strDefaultExtension = lpszDefExt;
    // The limit counts UTF-8 bytes, not characters.
    if (lpszFileName)
        m_strFile = CutUtf8(lpszFileName, kMaxPresetFileName);
    if (lpszFilter)
        m_arrFilter = MXConvertFileFilter(lpszFilter);
    // DoModal later compares this folder with the recent one to decide whether the new choice may
    // be remembered.
    m_strInitialFolder = RecentFolder();
}

CMXFileDialog::~CMXFileDialog() = default;

// The folder is the recent path up to its last separator of either kind: "/maps/city/a.zrm" gives
// "/maps/city". An entry that is missing or has no separator gives an empty string.
std::string CMXFileDialog::RecentFolder()
{
    const std::string recent = MXProfile::GetProfileString(kApplicationSection, kRecentFileEntry);
    const std::size_t separator = recent.find_last_of("/\\");
    return separator == std::string::npos ? std::string() : recent.substr(0, separator);
}

void CMXFileDialog::SetInitialDir(const char* lpszFolder, bool bRemember)
{
    // A null folder clears the value, which is not the same as an empty string: the chooser gets
    // no starting folder, and DoModal leaves the recent file alone.
    if (lpszFolder)
        m_strInitialFolder = lpszFolder;
    else
        m_strInitialFolder.reset();
    m_bRemember = bRemember;
}

// Runs the dialog and returns MX_IDOK or MX_IDCANCEL. m_strFile goes in as the preset name and
// comes out as the result; on a cancel it keeps its former value.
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

    // Results of an earlier run are dropped, so that a single file now does not leave the names of
    // a former multi-selection behind.
    m_arrFileNames.clear();
    m_strFileTitle.clear();
    if (!m_bOpen && !m_arrFilter.isEmpty()) {
        // The file is written in the type the operator chose: its name must say so.
        const QString typed = answer.paths.front();
        const std::optional<QString> path = MXSavePathForFilter(typed, m_arrFilter, answer.selectedFilter,
                                                                QString::fromStdString(m_strDefaultExtension));
        if (!path)
            return MX_IDCANCEL;
        // The chooser could ask only about the name as typed. If the extension was changed since,
        // say from "a.dxf" to "a.zrm", an existing file of the new name needs a question of its
        // own, and anything but yes cancels the save.
        if (*path != typed && (m_dwFlags & MX_OFN_OVERWRITEPROMPT) && QFileInfo::exists(*path) &&
            MXPromptDefaultNo(path->toStdString() + "\n파일이 이미 있습니다. 바꾸시겠습니까?", "저장") !=
                MXPromptAnswer::Yes)
            return MX_IDCANCEL;
        m_strFile = path->toStdString();
        m_strFileTitle = QFileInfo(*path).fileName().toStdString();
    } else if (answer.paths.size() == 1 || !(m_dwFlags & MX_OFN_ALLOWMULTISELECT)) {
        // One file gives a full path here even where several were allowed, and m_arrFileNames
        // stays empty.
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
    // Set by DoModal only: a name preset in the constructor does not show here, and after a
    // multi-selection it is empty.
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

// A position is an index into m_arrFileNames counted from one, which leaves 0 free to mean the
// end.
MXSelectionPosition CMXFileDialog::GetStartPosition() const
{
    return m_strFile.empty() ? 0 : 1;
}

// Returns the path at pos and moves pos on, to 0 after the last. With three names selected pos
// runs 1, 2, 3, 0, so callers loop until it is 0.
std::string CMXFileDialog::GetNextPathName(MXSelectionPosition& pos) const
{
    if (pos == 0)
        return std::string();
    // A single file, or a position past the list, yields m_strFile once and ends the walk.
    if (!IsMultiSelection() || pos > m_arrFileNames.size()) {
        pos = 0;
        return m_strFile;
    }
    const std::string path = JoinFolderAndName(m_strFile, m_arrFileNames[pos - 1]);
    pos = pos < m_arrFileNames.size() ? pos + 1 : 0;
    return path;
}

// Keeps its result in m_strFolderPath and touches neither m_strFile nor the recent file. The flags
// go to an installed chooser; the QFileDialog path does not read them for folders.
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
    // The answer must name an existing folder; a path to a file or to nothing counts as a cancel.
    if (!answer.accepted || answer.paths.isEmpty() || !QFileInfo(answer.paths.front()).isDir())
        return MX_IDCANCEL;
    m_strFolderPath = answer.paths.front().toStdString();
    return MX_IDOK;
}
