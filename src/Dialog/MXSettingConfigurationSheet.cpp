/*
 * Builds the settings dialog: a sheet with three tab pages for system, path and window settings. A
 * page copies the application settings into its own fields and controls when it is first shown; on
 * OK the sheet validates the pages that were shown and, if none refuses, lets each write its
 * fields to the shared settings object and to the profile. A page that was not shown is neither
 * validated nor written. Function-key assignments and legend-table edits are the exceptions: they
 * are stored as soon as their own dialogs are confirmed, without waiting for the sheet's OK.
 */
#include "Dialog/MXSettingConfigurationSheet.h"

#include "Control/MXDialogUtil.h"
#include "Control/MXFileDialog.h"
#include "Dialog/MXLegendEditorDlg.h"
#include "ImageEngine/MXLegendTable.h"
#include "Platform/MXAppSettings.h"
#include "Platform/Profile.h"
#include "Platform/Prompt.h"
#include "Platform/UserMessages.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr int kFunctionKeyLabelBase = 1359; // F1 .. F10: 1359 .. 1368
constexpr int kLegendTableEdit = 1328;

// F1 has 1029, then F2 starts at 1032: ids 1030 and 1031 belong to the background radio buttons on
// the same page.
int FunctionKeyButton(int n)
{
    return n == 1 ? 1029 : 1030 + n; // F2 .. F10: 1032 .. 1040
}

// Counts from 1 and relies on the virtual-key codes of the function keys being consecutive: n = 3
// gives MX_VK_F1 + 2.
std::uint16_t FunctionKeyCode(int n)
{
    return static_cast<std::uint16_t>(MX_VK_F1 + n - 1);
}

// A path field that shows the file name of a path longer than itself: the path it stands
// for when left empty (the program's own file) is cut in the middle, not at its end, and
// the whole path, typed or standing in, is its tooltip.
class CPathEdit : public QLineEdit
{
public:
    explicit CPathEdit(QWidget* parent) : QLineEdit(parent)
    {
        // textChanged also fires for setText, so the tooltip follows a path set by the program as
        // well as a typed one.
        connect(this, &QLineEdit::textChanged, this, [this] { Refresh(); });
    }
    void SetStandIn(const QString& path)
    {
        m_strStandIn = path;
        Refresh();
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLineEdit::resizeEvent(event);
        Refresh();
    }

private:
    void Refresh()
    {
        QStyleOptionFrame option;
        initStyleOption(&option);
        // The field's text area, less the small margin the line edit keeps on either side.
        constexpr int kSideMargin = 2;
        // The style is asked for the text area because the frame's thickness varies between
        // styles. The result can fall below zero in a very narrow field, hence the max with 0
        // further down.
        const int width =
            style()->subElementRect(QStyle::SE_LineEditContents, &option, this).marginsRemoved(textMargins()).width() -
            2 * kSideMargin;
        setPlaceholderText(Shortened(m_strStandIn, std::max(width, 0)));
        setToolTip(text().isEmpty() ? m_strStandIn : text());
    }

    // The path as it fits the width: whole, else its folder cut in the middle before the
    // whole file name, else the file name alone cut in the middle.
    QString Shortened(const QString& path, int width) const
    {
        // For "a/b/legend.tbl" the slash is at 3 and the name is "legend.tbl". The folder part
        // gets the width the name leaves over; if not even an ellipsis and a slash fit there, only
        // the name is shown. Without a slash, lastIndexOf gives -1 and mid(0) makes the whole path
        // the name.
        const QFontMetrics metrics = fontMetrics();
        if (metrics.horizontalAdvance(path) <= width)
            return path;
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        const QString name = path.mid(slash + 1);
        const int folderWidth = width - metrics.horizontalAdvance(name);
        if (slash < 0 || folderWidth < metrics.horizontalAdvance(QStringLiteral("\u2026/")))
            return metrics.elidedText(name, Qt::ElideMiddle, width);
        return metrics.elidedText(path.left(slash + 1), Qt::ElideMiddle, folderWidth) + name;
    }

    QString m_strStandIn;
};

// What a function-key row shows: the command's name after the group.
QString CommandLabel(const std::string& name)
{
    // Cuts at the first underscore only: "A_B_C" shows as "B_C". A name without one is shown
    // whole.
    const size_t underscore = name.find('_');
    return QString::fromStdString(underscore == std::string::npos ? name : name.substr(underscore + 1));
}

// Red is in the low byte: 0x00FF8040 gives red 0x40, green 0x80, blue 0xFF. The top byte is
// ignored.
QColor ToQColor(std::uint32_t crColor)
{
    return QColor(crColor & 0xFF, (crColor >> 8) & 0xFF, (crColor >> 16) & 0xFF);
}

// The inverse of ToQColor; the alpha value is dropped and the top byte stays 0.
std::uint32_t ToColorRef(const QColor& color)
{
    return std::uint32_t(color.red()) | (std::uint32_t(color.green()) << 8) | (std::uint32_t(color.blue()) << 16);
}

// The folder of a path: its text before the last separator.
std::string FolderOf(const std::string& path)
{
    // Either kind of slash counts. "C:/table/x.tbl" gives "C:/table"; a bare file name, or a file
    // directly under "/", gives an empty string, which callers treat as no folder.
    const size_t separator = path.find_last_of("/\\");
    return separator == std::string::npos ? std::string() : path.substr(0, separator);
}

// Label, edit and unit go to columns 0, 1 and 2 of the row, so a caller can hide a complete row by
// walking its columns. The parent owns the widgets.
QLineEdit* AddEdit(QGridLayout* grid, int row, const char* label, int id, QWidget* parent, const char* unit = nullptr)
{
    grid->addWidget(new QLabel(QString::fromUtf8(label), parent), row, 0);
    auto* edit = MXSetControlId(new QLineEdit(parent), id);
    grid->addWidget(edit, row, 1);
    if (unit)
        grid->addWidget(new QLabel(QString::fromUtf8(unit), parent), row, 2);
    return edit;
}

// The messages of a refused number, as the dialog framework words them.
bool RefuseField(QLineEdit* edit, const std::string& message)
{
    // The result is false in every case, so that a check can return this call directly. Focus
    // moves after the message is closed, and the selection lets the next keystroke replace the
    // refused text.
    MXMessageBox(message, std::string(), MXPromptIcon::Warning);
    edit->setFocus();
    edit->selectAll();
    return false;
}

// The target is written only on success, and both limits are allowed: with 0 and 100, "100" is
// taken, "101" is out of range and "12.5" is no integer.
bool TakeInteger(QLineEdit* edit, int nMin, int nMax, int& value)
{
    bool ok = false;
    const int number = edit->text().trimmed().toInt(&ok);
    if (!ok)
        return RefuseField(edit, "Please enter an integer.");
    if (number < nMin || number > nMax)
        return RefuseField(edit, "Please enter an integer between " + std::to_string(nMin) + " and " +
                                     std::to_string(nMax) + ".");
    value = number;
    return true;
}

bool TakeReal(QLineEdit* edit, double& value)
{
    bool ok = false;
    const double number = edit->text().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return RefuseField(edit, "Please enter a number.");
    value = number;
    return true;
}

QString RealText(double value)
{
    // Fifteen significant digits keep a decimal entry readable: 0.1 appears as "0.1" and not as
    // 0.10000000000000001.
    return QString::number(value, 'g', 15);
}

void SendToMainWindow(int message, std::uintptr_t wParam, std::intptr_t lParam)
{
    // Without a main window, or with one that does not take user messages, the cast yields null
    // and the message is dropped.
    if (auto* target = dynamic_cast<IMXUserMessageTarget*>(MXMainWindow()))
        target->HandleUserMessage(message, wParam, lParam);
}
} // namespace

void CMXSettingConfigPage::EnsureInitialized()
{
    // Fills the controls once in the page's life; coming back to a tab must not overwrite what the
    // operator has typed there.
    if (m_bInitialized)
        return;
    m_bInitialized = true;
    OnInitDialog();
}

// ---- System page ----

CMXSettingConfigSystemPage::CMXSettingConfigSystemPage(QWidget* parent) : CMXSettingConfigPage(parent)
{
    // The sheet uses this window title as the tab's caption.
    setWindowTitle(QString::fromUtf8("시스템"));
    setObjectName("223");
    auto* layout = new QVBoxLayout(this);

    auto* background = new QGroupBox(QString::fromUtf8("배경 화면 색상"), this);
    auto* backgroundRow = new QHBoxLayout(background);
    // The ids given to the group, 0 and 1, are the values kept in nBackground, so button() and
    // checkedId() convert directly between field and control. The DEM group below works the same
    // way.
    m_pBackground = new QButtonGroup(this);
    m_pBackground->addButton(MXSetControlId(new QRadioButton("White", background), 1030), 0);
    m_pBackground->addButton(MXSetControlId(new QRadioButton("Black", background), 1031), 1);
    for (QAbstractButton* button : m_pBackground->buttons())
        backgroundRow->addWidget(button);
    layout->addWidget(background);

    auto* dem = new QGroupBox("DEM Viewing", this);
    auto* demRow = new QHBoxLayout(dem);
    m_pDEMView = new QButtonGroup(this);
    m_pDEMView->addButton(MXSetControlId(new QRadioButton("3D View", dem), 1096), 0);
    m_pDEMView->addButton(MXSetControlId(new QRadioButton("Legend", dem), 1073), 1);
    for (QAbstractButton* button : m_pDEMView->buttons())
        demRow->addWidget(button);
    // Shown, so that the legend colours of an elevation model can be chosen at all.
    layout->addWidget(dem);

    auto* autoSave = new QGroupBox(QString::fromUtf8("자동 저장 간격"), this);
    auto* autoSaveRow = new QHBoxLayout(autoSave);
    m_pAutoSave = MXSetControlId(new QLineEdit(autoSave), 1348);
    autoSaveRow->addWidget(m_pAutoSave);
    autoSaveRow->addWidget(new QLabel("minute", autoSave));
    // Hidden but still part of the page: its value is loaded, read back and saved with the others.
    autoSave->hide();
    layout->addWidget(autoSave);

    auto* keys = new QGroupBox(QString::fromUtf8("사용자 정의 단축키"), this);
    auto* grid = new QGridLayout(keys);
    for (int n = 1; n <= MX_FUNCTION_KEY_COUNT; ++n) {
        grid->addWidget(new QLabel(n < 10 ? QString("F%1 :").arg(n) : QString("F10:"), keys), n - 1, 0);
        QLabel* label = MXSetControlId(new QLabel(n == 1 ? "Help" : "Empty", keys), kFunctionKeyLabelBase + n - 1);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        m_arrKeyLabel[n - 1] = label;
        grid->addWidget(label, n - 1, 1);
        auto* button = MXSetControlId(new QPushButton("..", keys), FunctionKeyButton(n));
        grid->addWidget(button, n - 1, 2);
        // F1 stays the help key.
        if (n == 1) {
            button->hide();
            button->setEnabled(false);
        }
        // n is captured by value, so each button keeps its own key number after the loop has
        // ended.
        connect(button, &QPushButton::clicked, this, [this, n] { OnFunctionKey(n); });
    }
    layout->addWidget(keys);
    layout->addStretch();
}

void CMXSettingConfigSystemPage::OnInitDialog()
{
    const CMXAppSettings& settings = MXAppSettings();
    // Setting and radio index run in opposite directions: white is 1 in the settings but 0 in the
    // group. OnOK turns it back.
    nBackground = settings.m_bWhiteBackground == 1 ? 0 : 1;
    nDEMView = settings.m_nDEMViewType;
    nAutoSave = settings.m_nAutoSaveInterval;
    if (QAbstractButton* button = m_pBackground->button(nBackground))
        button->setChecked(true);
    // button() gives null for a stored value without a radio button; then nothing is checked.
    if (QAbstractButton* button = m_pDEMView->button(nDEMView))
        button->setChecked(true);
    m_pAutoSave->setText(QString::number(nAutoSave));
    m_arrKeyLabel[0]->setText("Help");
    for (int n = 2; n <= MX_FUNCTION_KEY_COUNT; ++n)
        ShowFunctionKey(n);
}

void CMXSettingConfigSystemPage::ShowFunctionKey(int n)
{
    if (!m_pAccelerators)
        return;
    CMXAcceleratorManager& accelerators = *m_pAccelerators;
    // Command id 0 means that the key is free, and the label then shows the text for an empty
    // command. The same is shown for an id the manager does not know.
    const std::uint16_t id = accelerators.FindCommandOfKey(MX_FVIRTKEY, FunctionKeyCode(n));
    const CMXAcceleratorManager::Command* command = id ? accelerators.FindCommand(id) : nullptr;
    m_arrKeyLabel[n - 1]->setText(command ? CommandLabel(command->name) : QString(MXAppKey::EmptyCommand));
}

// Rebinds one function key at once: the choice goes to the accelerator manager, the profile, the
// settings and the label in this call. Cancelling the sheet afterwards does not take it back.
void CMXSettingConfigSystemPage::OnFunctionKey(int n)
{
    if (n < 1 || n > MX_FUNCTION_KEY_COUNT || !m_pAccelerators)
        return;
    CMXAcceleratorManager& accelerators = *m_pAccelerators;
    const std::uint16_t key = FunctionKeyCode(n);
    const std::uint16_t current = accelerators.FindCommandOfKey(MX_FVIRTKEY, key);

    std::optional<MXMenuChoice> choice;
    // A chooser function, when set, takes the place of the modal selection dialog.
    if (m_fnChooseCommand) {
        choice = m_fnChooseCommand(accelerators);
    } else {
        CMXMenuSelectDlg dialog(accelerators);
        if (dialog.exec() == QDialog::Accepted)
            choice = dialog.Result();
    }
    // No value means the choice was cancelled and the key keeps its command. A choice with id 0 is
    // different: it goes on and clears the key.
    if (!choice)
        return;

    // The old binding goes first, since otherwise the key would be left with two commands.
    if (current)
        accelerators.RemoveAccel(MX_FVIRTKEY, current, key);
    if (choice->id)
        accelerators.AddAccel(MX_FVIRTKEY, choice->id, key);
    // Called after both changes to the table, so that the rebuild sees the finished binding.
    if (m_fnRebuildAccelerators)
        m_fnRebuildAccelerators();
    accelerators.SaveToProfile();

    const std::string name = choice->id ? choice->name : std::string(MXAppKey::EmptyCommand);
    MXProfile::WriteProfileString(MXAppKey::Section, MXAppKey::FunctionKey(n), name);
    // The array counts from 0: F2 is stored at index 1.
    MXAppSettings().m_arrFunctionKeyCommand[n - 1] = name;
    m_arrKeyLabel[n - 1]->setText(CommandLabel(name));
}

bool CMXSettingConfigSystemPage::Validate()
{
    // checkedId() returns -1 when no radio button is chosen; OnOK maps that to a regular value.
    nBackground = m_pBackground->checkedId();
    nDEMView = m_pDEMView->checkedId();
    // The autosave edit is hidden: a value the operator cannot see is never refused.
    bool ok = false;
    const int minutes = m_pAutoSave->text().trimmed().toInt(&ok);
    if (ok)
        nAutoSave = minutes;
    return true;
}

// Writes the fields Validate has filled, so Validate must have run first; the sheet's accept keeps
// that order.
void CMXSettingConfigSystemPage::OnOK()
{
    CMXAppSettings& settings = MXAppSettings();
    settings.m_bWhiteBackground = nBackground == 1 ? 0 : 1;
    MXProfile::WriteProfileString(MXAppKey::Section, MXAppKey::BackGroundColor,
                                  settings.m_bWhiteBackground ? MXAppKey::White : MXAppKey::Black);
    // Sent after the setting has changed, so that the view and the index are redrawn with the new
    // background.
    SendToMainWindow(UWM_MX_REDRAW_VIEW, 1, 0);
    SendToMainWindow(UWM_MX_REDRAW_INDEX, 1, 0);
    // Anything but 1, including the -1 of an empty group, is stored as 0, the 3D view.
    settings.m_nDEMViewType = nDEMView == 1 ? 1 : 0;
    MXProfile::WriteProfileString(MXAppKey::Section, MXAppKey::DEMViewType,
                                  settings.m_nDEMViewType ? MXAppKey::DemLegend : MXAppKey::Dem3D);
    settings.m_nAutoSaveInterval = nAutoSave;
    MXProfile::WriteProfileInt(MXAppKey::Section, MXAppKey::AutoSaveInterval, nAutoSave);
}

// ---- Path page ----

CMXSettingConfigPathPage::CMXSettingConfigPathPage(QWidget* parent) : CMXSettingConfigPage(parent)
{
    setWindowTitle(QString::fromUtf8("경로"));
    setObjectName("224");
    auto* layout = new QVBoxLayout(this);
    // One entry for each path group: the edit id is what Edit() looks up and the button id is what
    // OnBrowse matches against its own table. A new row therefore needs entries in OnBrowse,
    // UpdateControls, Validate, OnInitDialog and OnOK too.
    struct Row
    {
        const char* group;
        int edit;
        int button;
        const char* caption;
        bool hidden;
    } rows[] = {
        {"Seed File", 1001, 1268, "...", false},
        {"DGN Import Table File", 1325, 1029, "...", false},
        {"Color Table File", 1002, 1269, "...", false},
        {"ZRM Import Table File", 1326, 1030, "...", true},
        {"ZRM Layer Priority File", 1327, 1031, "...", false},
    };
    for (const Row& row : rows) {
        auto* group = new QGroupBox(row.group, this);
        auto* line = new QHBoxLayout(group);
        line->addWidget(new QLabel("Path :", group));
        line->addWidget(MXSetControlId(new CPathEdit(group), row.edit));
        auto* button = MXSetControlId(new QPushButton(row.caption, group), row.button);
        line->addWidget(button);
        // Copied because the lambda outlives the local table that row refers to.
        const int id = row.button;
        connect(button, &QPushButton::clicked, this, [this, id] { OnBrowse(id); });
        // The hidden group keeps its edit, so Edit() finds it and its stored path passes through
        // the page unchanged.
        if (row.hidden)
            group->hide();
        layout->addWidget(group);
    }
    // The elevation legend: its file and its editor.
    // The editor's button has a line of its own: the path keeps the width the other paths have.
    auto* legend = new QGroupBox("DEM Legend Table File", this);
    auto* legendRows = new QVBoxLayout(legend);
    auto* legendLine = new QHBoxLayout;
    legendLine->addWidget(new QLabel("Path :", legend));
    legendLine->addWidget(MXSetControlId(new CPathEdit(legend), kLegendTableEdit), 1);
    auto* browse = MXSetControlId(new QPushButton("...", legend), 1270);
    auto* editor = MXSetControlId(new QPushButton("Legend Editor...", legend), 1271);
    legendLine->addWidget(browse);
    legendRows->addLayout(legendLine);
    legendRows->addWidget(editor, 0, Qt::AlignRight);
    connect(browse, &QPushButton::clicked, this, [this] { OnBrowseLegendTable(); });
    connect(editor, &QPushButton::clicked, this, [this] { OnEditLegendTable(); });
    layout->addWidget(legend);
    layout->addStretch();
}

// The search starts at this page because control ids repeat between pages: 1001 is the seed file
// here and the join tolerance on the window page.
QLineEdit* CMXSettingConfigPathPage::Edit(int id) const
{
    return MXFindControl<QLineEdit>(this, id);
}

// Overwrites all six fields from the strings. Handlers call Validate first; otherwise text typed
// into the other fields would be lost.
void CMXSettingConfigPathPage::UpdateControls()
{
    Edit(1001)->setText(QString::fromStdString(strSeedFile));
    Edit(1325)->setText(QString::fromStdString(strDGNTable));
    Edit(1002)->setText(QString::fromStdString(strColorTable));
    Edit(1326)->setText(QString::fromStdString(strZRMTable));
    Edit(1327)->setText(QString::fromStdString(strPriorityTable));
    Edit(kLegendTableEdit)->setText(QString::fromStdString(strLegendTable));
    static_cast<CPathEdit*>(Edit(kLegendTableEdit))->SetStandIn(QString::fromStdString(MXReferenceLegendTablePath()));
}

void CMXSettingConfigPathPage::OnInitDialog()
{
    const CMXAppSettings& settings = MXAppSettings();
    // An unset seed file or legend table is shown as an empty field.
    strSeedFile = settings.SeedFilePath.value_or(std::string());
    strDGNTable = settings.DGNTablePath;
    strZRMTable = settings.ZRMTablePath;
    strColorTable = settings.ColorTablePath;
    strPriorityTable = settings.ZRMPriorityTablePath;
    strLegendTable = settings.LegendTablePath.value_or(std::string());
    UpdateControls();
}

// Copies the texts without checking that the files exist, and refuses nothing. The legend path is
// also trimmed, so that a field with only blanks counts as empty and selects the program's own
// table.
bool CMXSettingConfigPathPage::Validate()
{
    strSeedFile = Edit(1001)->text().toStdString();
    strDGNTable = Edit(1325)->text().toStdString();
    strColorTable = Edit(1002)->text().toStdString();
    strZRMTable = Edit(1326)->text().toStdString();
    strPriorityTable = Edit(1327)->text().toStdString();
    strLegendTable = Edit(kLegendTableEdit)->text().trimmed().toStdString();
    return true;
}

void CMXSettingConfigPathPage::OnBrowseLegendTable()
{
    Validate();
    // With no table chosen, browsing starts from the program's own file.
    const std::string current = strLegendTable.empty() ? MXReferenceLegendTablePath() : strLegendTable;
    CMXFileDialog dialog(true, "TBL", current.c_str(), MX_OFN_HIDEREADONLY | MX_OFN_OVERWRITEPROMPT,
                         "TBL Files (*.TBL)|*.TBL|All Files (*.*)|*.*||", this);
    const std::string folder = FolderOf(current);
    if (!folder.empty())
        dialog.SetInitialDir(folder.c_str(), false);
    if (dialog.DoModal() != MX_IDOK)
        return;
    strLegendTable = dialog.GetPathName();
    UpdateControls();
}

// Edits the chosen legend table, or the program's own when the field is empty, and saves it
// straight to its file. The field itself reaches the profile only through OnOK.
void CMXSettingConfigPathPage::OnEditLegendTable()
{
    Validate();
    const std::string path = strLegendTable.empty() ? MXReferenceLegendTablePath() : strLegendTable;
    // Only the program's own table is prepared here; a path chosen by the operator is left as it
    // is.
    if (strLegendTable.empty())
        MXEnsureReferenceLegendTable(path);
    CMXLegendTable table;
    // A table that cannot be read is reported, and the editor starts empty.
    table.Load(path);
    CMXLegendEditorDlg editor(this);
    // The editor works through a pointer to the local table, which is declared before it and so
    // outlives it.
    editor.SetTable(&table);
    if (editor.DoModal() != MX_IDOK)
        return;
    // A path the table carries after editing wins over the one that was opened.
    const std::string saved = table.GetPath().empty() ? path : table.GetPath();
    // If saving fails, the field and the table in use both stay as they were.
    if (table.Save(saved) != 1)
        return;
    // The program's own table stays "none chosen" when it was edited in place.
    strLegendTable = saved == MXReferenceLegendTablePath() ? std::string() : saved;
    UpdateControls();
    // The table in use is reloaded only if it already holds entries; an empty one stays empty. It
    // is cleared before loading so that old entries do not remain, and the redraw comes last to
    // show the new colours.
    if (pLegendTable && pLegendTable->GetCount() > 0) {
        pLegendTable->RemoveAll();
        pLegendTable->Load(saved);
        SendToMainWindow(UWM_MX_REDRAW_VIEW, 1, 0);
    }
}

// Serves the five plain path rows: the button id selects an entry that supplies the file filter,
// the starting folder and the string to fill.
void CMXSettingConfigPathPage::OnBrowse(int nButton)
{
    const CMXAppSettings& settings = MXAppSettings();
    const std::string setupPath = MXProfile::GetProfileString(std::string(), MXAppKey::SetupPath);
    struct Browse
    {
        int button;
        const char* extension;
        const char* filter;
        std::string current;
        const char* folder;
        bool remember; // the choice also becomes "RecentFile"
        std::string* target;
    } browses[] = {
        {1268, "kvs", "수치지도 Seed Files(*.kvs)|*.kvs||", settings.SeedFilePath.value_or(std::string()), "/seedfile",
         true, &strSeedFile},
        {1029, "tbl", "TBL Files(*.tbl)|*.tbl||", settings.DGNTablePath, "/table/Import", true, &strDGNTable},
        {1269, "tbl", "TBL Files(*.tbl)|*.tbl||", settings.ColorTablePath, "/table/Layer Color", true, &strColorTable},
        {1030, "tbl", "TBL Files(*.tbl)|*.tbl||", settings.ZRMTablePath, "/table/import", false, &strZRMTable},
        {1031, "tbl", "TBL Files(*.tbl)|*.tbl||", settings.ZRMPriorityTablePath, "/table/Priority", false,
         &strPriorityTable},
    };
    for (const Browse& browse : browses) {
        if (browse.button != nButton)
            continue;
        // Takes the texts typed so far into the strings, because UpdateControls will write every
        // field again after the choice.
        Validate();
        CMXFileDialog dialog(true, browse.extension, nullptr, MX_OFN_HIDEREADONLY | MX_OFN_OVERWRITEPROMPT,
                             browse.filter, this);
        std::string folder;
        // The folder of the stored path comes first, then the entry's standard folder below the
        // setup path: "/opt/app" with "/seedfile" gives "/opt/app/seedfile". An entry without the
        // remember flag and without a setup path leaves the starting folder to the dialog.
        if (!browse.current.empty())
            folder = FolderOf(browse.current);
        else if (browse.remember || !setupPath.empty())
            folder = setupPath + browse.folder;
        if (browse.remember)
            dialog.SetInitialDir(folder.c_str(), true);
        else if (!folder.empty())
            dialog.SetInitialDir(folder.c_str(), false);
        if (dialog.DoModal() != MX_IDOK)
            return;
        *browse.target = dialog.GetPathName();
        UpdateControls();
        return;
    }
}

// Stores each path twice: in the profile for the next start and in the settings object for the
// running program.
void CMXSettingConfigPathPage::OnOK()
{
    CMXAppSettings& settings = MXAppSettings();
    using namespace MXAppKey;
    MXProfile::WriteProfileString(Section, SeedFilePath, strSeedFile);
    settings.SeedFilePath = strSeedFile;
    MXProfile::WriteProfileString(Section, ColorTablePath, strColorTable);
    settings.ColorTablePath = strColorTable;
    MXProfile::WriteProfileString(Section, DGNTablePath, strDGNTable);
    settings.DGNTablePath = strDGNTable;
    MXProfile::WriteProfileString(Section, ZRMTablePath, strZRMTable);
    settings.ZRMTablePath = strZRMTable;
    MXProfile::WriteProfileString(Section, ZRMPriorityTablePath, strPriorityTable);
    settings.ZRMPriorityTablePath = strPriorityTable;
    // Kept in the profile, so that the operator's legend serves after a restart too.
    MXProfile::WriteProfileString(Section, LegendTablePath, strLegendTable);
    // An empty field becomes "no value" rather than an empty path, which keeps it distinct from a
    // chosen file.
    settings.LegendTablePath = strLegendTable.empty() ? std::nullopt : std::optional<std::string>(strLegendTable);
}

// ---- Window page ----

CMXColorSwatch::CMXColorSwatch(QWidget* parent) : QFrame(parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setMinimumSize(40, 20);
}

void CMXColorSwatch::SetColor(std::uint32_t crColor)
{
    m_crColor = crColor;
    // Only schedules a repaint; paintEvent reads the stored colour later.
    update();
}

void CMXColorSwatch::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    // One pixel is left free on each side so that the fill does not cover the sunken frame.
    painter.fillRect(rect().adjusted(1, 1, -1, -1), ToQColor(m_crColor));
}

void CMXColorSwatch::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit Pressed();
    QFrame::mousePressEvent(event);
}

CMXSettingConfigWindowPage::CMXSettingConfigWindowPage(QWidget* parent) : CMXSettingConfigPage(parent)
{
    setWindowTitle(QString::fromUtf8("윈도우"));
    setObjectName("138");
    auto* layout = new QVBoxLayout(this);

    auto* limits = new QGroupBox(QString::fromUtf8("한계값"), this);
    auto* grid = new QGridLayout(limits);
    AddEdit(grid, 0, "Join", 1001, limits, "m");
    AddEdit(grid, 1, "Zoom Rate", 1002, limits, "%");
    QLineEdit* warning = AddEdit(grid, 2, "Join Warning", 1003, limits, "m");
    // Hides the label, edit and unit of the Join Warning row together. The value is still loaded,
    // validated and saved, so it has to stay a finite number.
    for (int column = 0; column < 3; ++column)
        if (QLayoutItem* item = grid->itemAtPosition(2, column))
            item->widget()->hide();
    warning->hide();
    layout->addWidget(limits);

    auto* entityId = MXSetControlId(new QCheckBox("EntityID", this), 1075);
    // Neither reachable nor visible, and its state is not read by this page.
    entityId->setEnabled(false);
    entityId->hide();

    auto* selection = new QGroupBox(QString::fromUtf8("선택객체 색상"), this);
    auto* row = new QHBoxLayout(selection);
    row->addWidget(new QLabel("Color", selection));
    m_pSwatch = MXSetControlId(new CMXColorSwatch(selection), 1406);
    row->addWidget(m_pSwatch);
    connect(m_pSwatch, &CMXColorSwatch::Pressed, this, [this] { OnSwatchPressed(); });
    layout->addWidget(selection);

    auto* places = new QGroupBox(QString::fromUtf8("소숫점 자리"), this);
    auto* placesGrid = new QGridLayout(places);
    AddEdit(placesGrid, 0, "Number", 1521, places);
    layout->addWidget(places);
    layout->addStretch();
}

QLineEdit* CMXSettingConfigWindowPage::Edit(int id) const
{
    return MXFindControl<QLineEdit>(this, id);
}

// Loads everything but the colour from the settings; crSelect was set by the sheet's constructor,
// which runs before a page can be shown.
void CMXSettingConfigWindowPage::OnInitDialog()
{
    const CMXAppSettings& settings = MXAppSettings();
    dJoinTol = settings.Join_Tol;
    dJoinWarning = settings.Join_Warning_Tolerance;
    nDecimalPlaces = settings.Setting_DecimalPlace;
    nZoomRate = settings.m_nZoomRate;
    Edit(1001)->setText(RealText(dJoinTol));
    Edit(1003)->setText(RealText(dJoinWarning));
    Edit(1002)->setText(QString::number(nZoomRate));
    Edit(1521)->setText(QString::number(nDecimalPlaces));
    m_pSwatch->SetColor(crSelect);
}

void CMXSettingConfigWindowPage::OnSwatchPressed()
{
    std::optional<std::uint32_t> color;
    // A colour function, when set, replaces the system colour dialog.
    if (m_fnChooseColor) {
        color = m_fnChooseColor();
    } else {
        const QColor chosen = QColorDialog::getColor(Qt::black, this);
        // getColor returns an invalid colour when the dialog is cancelled; the optional then stays
        // empty and the old colour is kept.
        if (chosen.isValid())
            color = ToColorRef(chosen);
    }
    if (!color)
        return;
    // Only the page's copy changes here; the settings receive it in OnOK.
    crSelect = *color;
    m_pSwatch->SetColor(crSelect);
}

bool CMXSettingConfigWindowPage::Validate()
{
    // Evaluation stops at the first refusal, so the operator gets one message at a time. Fields
    // before it have been taken already, but the settings stay untouched because the sheet does
    // not go on to OnOK.
    return TakeReal(Edit(1001), dJoinTol) && TakeReal(Edit(1003), dJoinWarning) &&
           TakeInteger(Edit(1002), 0, 100, nZoomRate) &&
           TakeInteger(Edit(1521), MX_DECIMAL_PLACE_MIN, MX_DECIMAL_PLACE_MAX, nDecimalPlaces);
}

void CMXSettingConfigWindowPage::OnOK()
{
    CMXAppSettings& settings = MXAppSettings();
    using namespace MXAppKey;
    settings.Join_Tol = dJoinTol;
    settings.Join_Warning_Tolerance = dJoinWarning;
    MXProfile::WriteProfileString(Section, JoinTol, MXFormatSettingReal(dJoinTol));
    MXProfile::WriteProfileString(Section, JoinWarningTolerance, MXFormatSettingReal(dJoinWarning));
    settings.SetDecimalPlace(nDecimalPlaces);
    // Written from the settings object, not from the field, so the profile holds what
    // SetDecimalPlace stored.
    MXProfile::WriteProfileString(Section, DecimalPlace, std::to_string(settings.Setting_DecimalPlace));
    settings.m_nZoomRate = nZoomRate;
    MXProfile::WriteProfileInt(Section, ZoomRate, nZoomRate);
    settings.m_crSelectColor = crSelect;
    MXProfile::WriteProfileInt(Section, SelectColor, static_cast<int>(crSelect));
}

// ---- Sheet ----

CMXSettingConfigurationSheet::CMXSettingConfigurationSheet(const QString& caption, QWidget* parent, int nSelectPage)
    : QDialog(parent)
{
    setWindowTitle(caption);
    // Must come before the window page is first shown, since its OnInitDialog paints the swatch
    // from crSelect.
    m_WindowPage.crSelect = MXAppSettings().m_crSelectColor;
    m_pTabs = new QTabWidget(this);
    // The order has to match Page(), which maps tab index 0, 1 and 2 to the same pages. The pages
    // are members of the sheet, so they are destroyed before QDialog deletes its remaining
    // children and must not be deleted through Qt.
    for (CMXSettingConfigPage* page :
         {static_cast<CMXSettingConfigPage*>(&m_SystemPage), static_cast<CMXSettingConfigPage*>(&m_PathPage),
          static_cast<CMXSettingConfigPage*>(&m_WindowPage)})
        m_pTabs->addTab(page, page->windowTitle());
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(MXControlName(MX_IDOK));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(MXControlName(MX_IDCANCEL));
    connect(buttons, &QDialogButtonBox::accepted, this, &CMXSettingConfigurationSheet::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pTabs);
    layout->addWidget(buttons);
    resize(MXDialogUnitsToPixels(this, 219 + 14, 195 + 40));

    // A page fills its controls when it is first shown, not before.
    if (Page(nSelectPage))
        m_pTabs->setCurrentIndex(nSelectPage);
    // Connected after the starting tab is set. Changes made while the sheet is hidden fill
    // nothing; showEvent takes care of the tab that is current by then.
    connect(m_pTabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (CMXSettingConfigPage* page = Page(index); page && isVisible())
            page->EnsureInitialized();
    });
}

void CMXSettingConfigurationSheet::showEvent(QShowEvent* event)
{
    // Fills the current page as the sheet is shown, which covers the tab selected in the
    // constructor.
    SetActivePage(m_pTabs->currentIndex());
    QDialog::showEvent(event);
}

CMXSettingConfigPage* CMXSettingConfigurationSheet::Page(int nPage)
{
    switch (nPage) {
    case 0:
        return &m_SystemPage;
    case 1:
        return &m_PathPage;
    case 2:
        return &m_WindowPage;
    default:
        return nullptr;
    }
}

void CMXSettingConfigurationSheet::SetActivePage(int nPage)
{
    CMXSettingConfigPage* page = Page(nPage);
    if (!page)
        return;
    // On a visible sheet this may already fill the page through currentChanged; the call below
    // then does nothing.
    m_pTabs->setCurrentIndex(nPage);
    page->EnsureInitialized();
}

void CMXSettingConfigurationSheet::accept()
{
    // Nothing is written unless every shown page takes its values.
    for (int n = 0; n < 3; ++n) {
        CMXSettingConfigPage* page = Page(n);
        if (page->IsInitialized() && !page->Validate()) {
            // Brings the refusing page to the front so that the operator sees the field to
            // correct; the sheet stays open.
            m_pTabs->setCurrentIndex(n);
            return;
        }
    }
    // A second pass of its own: if page 2 refused its values after page 0 had been written, the
    // settings would be half changed.
    for (int n = 0; n < 3; ++n)
        if (Page(n)->IsInitialized())
            Page(n)->OnOK();
    QDialog::accept();
}
