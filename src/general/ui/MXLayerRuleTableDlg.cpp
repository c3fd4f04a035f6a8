/*
 * Lets the operator load, edit and save a list of rule rows, and answers the table questions that
 * other code asks through an installed dialog object. The rows live in a vector of strings; the
 * tree widget is a view of them that is refilled after an edit, each item carrying the index of
 * its row. Edits go to the vector first and the list follows, so an index read from an item holds
 * until the next edit. A caller gets the rows only when the dialog ends with OK.
 */
#include "general/ui/MXLayerRuleTableDlg.h"

#include "Control/MXDialogUtil.h"
#include "Control/MXFileDialog.h"
#include "Dialog/MXLayerNameDlg.h"
#include "Platform/Prompt.h"
#include "general/MXLayerRuleTable.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>

namespace {

constexpr char kTableFilter[] = "Table File(*.tbl)|*.tbl|";
constexpr char kNoRowSelected[] = " 선택된 행이 없습니다.";

QDialogButtonBox* AddOkCancel(QDialog* dialog, QVBoxLayout* layout)
{
    // Only Cancel is connected here. The caller connects the accepted signal itself, since it may
    // have to take values from the controls before the dialog closes.
    auto* buttons = new QDialogButtonBox(dialog);
    MXSetControlId(buttons->addButton("OK", QDialogButtonBox::AcceptRole), 1)->setDefault(true);
    MXSetControlId(buttons->addButton("Cancel", QDialogButtonBox::RejectRole), 2);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    return buttons;
}

// The table file chosen in the program's file dialog; empty on Cancel.
std::string ChooseTableFile(bool bOpen, const std::string& initial)
{
    CMXFileDialog dialog(bOpen, "tbl", initial.empty() ? nullptr : initial.c_str(),
                         MX_OFN_HIDEREADONLY | MX_OFN_OVERWRITEPROMPT, kTableFilter);
    // Any answer but MX_IDOK becomes an empty path, which the callers test as their sign to stop.
    return dialog.DoModal() == MX_IDOK ? dialog.GetPathName() : std::string();
}

} // namespace

// ---- Layer-rule table ----

CMXLayerRuleTableDlg::CMXLayerRuleTableDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(MXControlName(IDD));
    setWindowTitle("Classification (분류)");
    auto* layout = new QVBoxLayout(this);

    auto* fileBox = new QGroupBox("Select Table File", this);
    auto* fileRow = new QHBoxLayout(fileBox);
    m_pPath = MXSetControlId(new QLineEdit(fileBox), 9105);
    fileRow->addWidget(m_pPath);
    auto* browse = MXSetControlId(new QPushButton("...", fileBox), 9106);
    fileRow->addWidget(browse);
    layout->addWidget(fileBox);

    auto* rowsBox = new QGroupBox("Setting Layer Option", this);
    auto* rowsLayout = new QHBoxLayout(rowsBox);
    m_pList = MXSetControlId(new QTreeWidget(rowsBox), 9104);
    m_pList->setColumnCount(2);
    m_pList->setHeaderLabels({"Layer Name", "Layer"});
    m_pList->setRootIsDecorated(false);
    // Several rows can be selected at once so that Delete takes them together; OnChange refuses
    // more than one.
    m_pList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pList->setColumnWidth(0, 200);
    m_pList->setColumnWidth(1, 68);
    rowsLayout->addWidget(m_pList);
    auto* buttonColumn = new QVBoxLayout();
    auto* append = MXSetControlId(new QPushButton("Append", rowsBox), 9108);
    m_pChange = MXSetControlId(new QPushButton("Change", rowsBox), 9109);
    m_pDelete = MXSetControlId(new QPushButton("Delete", rowsBox), 9110);
    m_pSave = MXSetControlId(new QPushButton("Save", rowsBox), 9111);
    for (QPushButton* button : {append, m_pChange, m_pDelete, m_pSave})
        buttonColumn->addWidget(button);
    buttonColumn->addStretch();
    rowsLayout->addLayout(buttonColumn);
    layout->addWidget(rowsBox);

    QDialogButtonBox* buttons = AddOkCancel(this, layout);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // The text of the path field is taken over on OK only. After Cancel the member still holds
        // what the last browse or save put there.
        m_strTablePath = m_pPath->text().toStdString();
        accept();
    });
    connect(browse, &QPushButton::clicked, this, &CMXLayerRuleTableDlg::OnBrowse);
    connect(append, &QPushButton::clicked, this, &CMXLayerRuleTableDlg::OnAppend);
    connect(m_pChange, &QPushButton::clicked, this, &CMXLayerRuleTableDlg::OnChange);
    connect(m_pDelete, &QPushButton::clicked, this, &CMXLayerRuleTableDlg::OnDelete);
    connect(m_pSave, &QPushButton::clicked, this, &CMXLayerRuleTableDlg::OnSave);
}

int CMXLayerRuleTableDlg::DoModal()
{
    // The mode, path and rows are public members set after construction, so they reach the
    // controls here and not in the constructor.
    OnInitDialog();
    return exec() == QDialog::Accepted ? MX_IDOK : MX_IDCANCEL;
}

void CMXLayerRuleTableDlg::OnInitDialog()
{
    // A null caption means that the mode has none of its own; the title set in the constructor
    // then stays.
    if (const char* pszCaption = MXRuleTableCaption(m_nMode))
        setWindowTitle(QString::fromUtf8(pszCaption));
    m_pPath->setText(QString::fromStdString(m_strTablePath));
    FillList();
    // FillList has just enabled these buttons if rows were present, so switching them off has to
    // come after it. The next FillList decides again.
    m_pChange->setEnabled(false);
    m_pDelete->setEnabled(false);
    m_pSave->setEnabled(false);
}

void CMXLayerRuleTableDlg::FillList()
{
    m_pList->clear();
    for (std::size_t i = 0; i < m_listRows.size(); ++i) {
        const std::string& row = m_listRows[i];
        auto* item = new QTreeWidgetItem(m_pList);
        item->setText(0, QString::fromStdString(MXRuleRowName(row)));
        const char kind = MXRuleRowKind(row);
        // A kind of zero leaves the cell empty instead of showing a null character.
        item->setText(1, kind ? QString(QChar(kind)) : QString());
        // The row's index travels with the item, so SelectedRows can get back to m_listRows
        // without comparing texts.
        item->setData(0, Qt::UserRole, static_cast<int>(i));
    }
    const bool bAny = !m_listRows.empty();
    m_pChange->setEnabled(bAny);
    m_pDelete->setEnabled(bAny);
    m_pSave->setEnabled(bAny);
}

void CMXLayerRuleTableDlg::LoadTable(const std::string& path)
{
    if (MXLoadRuleTable(path, m_nMode, m_listRows) == MXRuleTableLoad::WrongKind) {
        MXMessageBox("올바른 Table File이 아닙니다!.", "Warning!!", MXPromptIcon::Information);
        // OnBrowse copies this member into the path field afterwards, so a refused file also
        // blanks the field.
        m_strTablePath.clear();
    }
}

bool CMXLayerRuleTableDlg::SaveTable(const std::string& path)
{
    if (MXSaveRuleTable(path, m_nMode, m_listRows))
        return true;
    MXMessageBox(path + " 파일을 저장할 수 없습니다.", "Warning!!", MXPromptIcon::Warning);
    return false;
}

void CMXLayerRuleTableDlg::OnBrowse()
{
    const std::string path = ChooseTableFile(true, std::string());
    if (path.empty())
        return;
    m_strTablePath = path;
    // The rows of the earlier table are dropped before the load, so a refused file does not leave
    // them on show under a new path.
    m_listRows.clear();
    LoadTable(path);
    FillList();
    m_pPath->setText(QString::fromStdString(m_strTablePath));
}

bool CMXLayerRuleTableDlg::AskLayerName(std::string& text)
{
    CMXLayerNameDlg dialog;
    // The text serves as both input and output: it presets the dialog and is overwritten only
    // after OK, so on Cancel the caller's string is unchanged.
    dialog.m_strName = QString::fromStdString(text);
    if (dialog.DoModal() != MX_IDOK)
        return false;
    text = dialog.m_strName.toStdString();
    return true;
}

void CMXLayerRuleTableDlg::OnAppend()
{
    std::string text;
    if (!AskLayerName(text))
        return;
    // A row needs a semicolon. The test also proves that the text is not empty, which text.back()
    // below relies on.
    if (text.find(';') == std::string::npos) {
        MXMessageBox("표기형식에 맞지않습니다.");
        return;
    }
    // Lower-casing serves the test alone: a row ending in U passes as u and is stored with its
    // capital. The cast to unsigned char keeps tolower defined for bytes above 127, which UTF-8
    // Korean text contains.
    const char kind = static_cast<char>(std::tolower(static_cast<unsigned char>(text.back())));
    if (kind != 'u' && kind != 's') {
        MXMessageBox("U 또는 S로 표기하세요.");
        return;
    }
    m_listRows.push_back(text);
    FillList();
}

std::vector<int> CMXLayerRuleTableDlg::SelectedRows() const
{
    std::vector<int> rows;
    for (int i = 0; i < m_pList->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = m_pList->topLevelItem(i);
        if (item->isSelected())
            rows.push_back(item->data(0, Qt::UserRole).toInt());
    }
    return rows;
}

void CMXLayerRuleTableDlg::OnChange()
{
    const std::vector<int> selected = SelectedRows();
    if (selected.empty()) {
        MXMessageBox(kNoRowSelected);
        return;
    }
    if (selected.size() > 1) {
        MXMessageBox("하나의 행만이 수정 가능합니다.");
        return;
    }
    // The dialog works on a copy of the row, so a Cancel leaves the stored one as it was.
    std::string text = m_listRows[static_cast<std::size_t>(selected.front())];
    if (!AskLayerName(text))
        return;
    m_listRows[static_cast<std::size_t>(selected.front())] = text;
    FillList();
}

void CMXLayerRuleTableDlg::OnDelete()
{
    std::vector<int> selected = SelectedRows();
    if (selected.empty()) {
        MXMessageBox(kNoRowSelected);
        return;
    }
    if (MXPromptKeeping("선택된 행을 삭제하시겠습니까?", MXPromptButtons::OkCancel, MXPromptAnswer::Cancel,
                        MXPromptAnswer::Cancel, "Delete", MXPromptIcon::Information) == MXPromptAnswer::Cancel)
        return;
    // Sorting through reverse iterators gives descending order, and erasing from the highest index
    // down keeps the lower ones valid. With rows 1 and 3 selected, erasing 3 leaves row 1 in
    // place; erasing 1 first would move row 3 to position 2.
    std::sort(selected.rbegin(), selected.rend());
    for (const int nRow : selected)
        m_listRows.erase(m_listRows.begin() + nRow);
    FillList();
}

void CMXLayerRuleTableDlg::OnSave()
{
    // The dialog starts from the text in the path field, which may have been typed over, and not
    // from the stored path.
    const std::string path = ChooseTableFile(false, m_pPath->text().toStdString());
    if (path.empty())
        return;
    m_strTablePath = path;
    SaveTable(path);
    m_pPath->setText(QString::fromStdString(m_strTablePath));
}

// ---- Classification type ----

CMXClassifySelectTypeDlg::CMXClassifySelectTypeDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(MXControlName(IDD));
    setWindowTitle("Classification Select Type");
    auto* layout = new QVBoxLayout(this);
    const struct
    {
        int id;
        const char* caption;
        short nType;
    } kChoices[] = {{1403, "Select Entity", MX_CLASSIFY_BY_ENTITY},
                    {3, "Select Layer", MX_CLASSIFY_BY_LAYER},
                    {4, "도곽으로 나눔", MX_CLASSIFY_BY_FRAME}};
    // A click on a choice both stores its type and accepts the dialog, so no OK button is needed.
    for (const auto& choice : kChoices) {
        auto* button = MXSetControlId(new QPushButton(QString::fromUtf8(choice.caption), this), choice.id);
        // The type is copied for the lambda to hold by value, because kChoices is gone once the
        // constructor returns while the connection lives on.
        const short nType = choice.nType;
        connect(button, &QPushButton::clicked, this, [this, nType] {
            m_nSelectType = nType;
            accept();
        });
        layout->addWidget(button);
    }
    auto* cancel = MXSetControlId(new QPushButton("Cancel", this), 2);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(cancel);
}

int CMXClassifySelectTypeDlg::DoModal()
{
    return exec() == QDialog::Accepted ? MX_IDOK : MX_IDCANCEL;
}

// ---- The window side of the questions ----

bool CMXGenerTableDialogsQt::AskRuleTable(short nMode, std::vector<std::string>& rows)
{
    CMXLayerRuleTableDlg dialog;
    dialog.m_nMode = nMode;
    if (dialog.DoModal() != MX_IDOK)
        return false;
    // The caller's rows are replaced on OK only.
    rows = dialog.m_listRows;
    return true;
}

bool CMXGenerTableDialogsQt::AskSavePath(const std::string& defaultExtension, const std::string& filter,
                                         std::string& path)
{
    CMXFileDialog dialog(false, defaultExtension.c_str(), nullptr, MX_OFN_HIDEREADONLY | MX_OFN_OVERWRITEPROMPT,
                         filter.c_str());
    if (dialog.DoModal() != MX_IDOK)
        return false;
    path = dialog.GetPathName();
    // An accepted dialog without a path counts as no answer.
    return !path.empty();
}

short CMXGenerTableDialogsQt::AskClassifySelectType()
{
    CMXClassifySelectTypeDlg dialog;
    // The cast gives both branches of the conditional the type short, so the result is not
    // promoted to int.
    return dialog.DoModal() == MX_IDOK ? dialog.m_nSelectType : short(MX_CLASSIFY_CANCEL);
}

void MXInstallGenerTableDialogs()
{
    // The object is static, so the pointer handed over stays valid after this function returns; a
    // further call installs the same object again.
    static CMXGenerTableDialogsQt dialogs;
    MXSetGenerTableDialogs(&dialogs);
}
