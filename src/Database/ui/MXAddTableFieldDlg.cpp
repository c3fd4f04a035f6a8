/*
 * Lets an operator edit the field list of one table and brings the store in line with it on OK; a
 * smaller dialog just asks for one field name and type. In the table dialog ListFields loads the
 * fields into the tree, and OnAdd, OnChange and OnDelete alter only the tree rows, so Cancel needs
 * no undoing. Each row loaded from the store remembers its store name beside the shown one. OnOK
 * checks the rows, compares them with the store's fields, and applies the resulting changes either
 * through the undoable writer or directly. The selected row index links a click in the list to the
 * next change or delete and is reset after every edit.
 */
#include "Database/ui/MXAddTableFieldDlg.h"

#include "Control/MXDialogPlacement.h"
#include "Control/MXDialogUtil.h"
#include "Database/MXAttributeUndo.h"
#include "Database/MXDBEngine.h"
#include "Platform/Prompt.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

const char* const kMXFieldTypeChoices[4] = {"short", "long", "double", "string"};

namespace {

constexpr char MSG_EMPTY_FIELD[] = "Empty Field..";
constexpr char MSG_EXISTING_FIELD[] = "Already existing field..";
constexpr char MSG_UNSUPPORTED_CHANGE[] =
    "이 데이터베이스 종류는 요청한 필드 변경(삭제, 이름 변경, 유형 변경 또는 추가)을 지원하지 않습니다. "
    "아무것도 바꾸지 않았습니다.";
constexpr char MSG_NO_FIELD[] = "%s 테이블 또는 %s 필드가 존재하지 않습니다.";
constexpr char MSG_FIELD_REFUSED[] = "필드 '%s'(%s)를 추가할 수 없습니다.";
constexpr char MSG_NOTHING_CHANGED[] = "아무것도 바꾸지 않았습니다.";
// The store name of a listed field; empty for a field added in the dialog.
constexpr int kStoreNameRole = Qt::UserRole + 1;

QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

// Refills the combo in the order of kMXFieldTypeChoices and selects the first, so a dialog starts
// on "short".
void FillTypes(QComboBox* combo)
{
    combo->clear();
    for (const char* type : kMXFieldTypeChoices)
        combo->addItem(QString::fromLatin1(type));
    combo->setCurrentIndex(0);
}

std::string NoFieldMessage(const std::string& table, const std::string& field)
{
    std::string text = MSG_NO_FIELD;
    // Each replace consumes the first marker left, so the table must go in before the field: with
    // "road" and "width" the first "%s" becomes "road" and the second, now the first one found,
    // becomes "width".
    text.replace(text.find("%s"), 2, table);
    text.replace(text.find("%s"), 2, field);
    return text;
}

} // namespace

// ---------------------------------------------------------------- field add

CMXAddFieldDlg::CMXAddFieldDlg(QWidget* parent) : QDialog(parent ? parent : MXMainWindow())
{
    setWindowTitle(QString::fromUtf8("Field 추가"));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox("Field", this);
    auto* grid = new QGridLayout(group);
    grid->addWidget(new QLabel(QString::fromUtf8("이름"), group), 0, 0);
    m_pName = MXSetControlId(new QLineEdit(group), 1120);
    grid->addWidget(m_pName, 0, 1);
    grid->addWidget(new QLabel(QString::fromUtf8("유형"), group), 1, 0);
    m_pType = MXSetControlId(new QComboBox(group), 1015);
    grid->addWidget(m_pType, 1, 1);
    layout->addWidget(group);
    auto* buttons = new QHBoxLayout;
    auto* ok = MXSetControlId(new QPushButton(QString::fromUtf8("추가"), this), 1);
    ok->setDefault(true);
    auto* cancel = MXSetControlId(new QPushButton("Cancel", this), 2);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    resize(MXDialogUnitsToPixels(this, 171, 66));
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Only the name is taken from the members; the type restarts at the first choice whatever
// m_strTypeText holds.
void CMXAddFieldDlg::OnInitDialog()
{
    FillTypes(m_pType);
    m_pName->setText(Q(m_strFieldName));
}

int CMXAddFieldDlg::DoModal()
{
    OnInitDialog();
    return exec() == QDialog::Accepted ? MX_IDOK : MX_IDCANCEL;
}

// Takes the name exactly as typed, without trimming or checking it, so the calling code has to
// judge an empty or repeated name.
void CMXAddFieldDlg::OnOK()
{
    m_strFieldName = m_pName->text().toStdString();
    m_strTypeText = m_pType->currentText().toStdString();
    accept();
}

// ---------------------------------------------------------------- table-field

CMXAddTableFieldDlg::CMXAddTableFieldDlg(QWidget* parent) : QDialog(parent ? parent : MXMainWindow())
{
    setWindowTitle(QString::fromUtf8("Table, Field 추가"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QGridLayout;
    top->addWidget(new QLabel(QString::fromUtf8("데이터베이스 명"), this), 0, 0);
    m_pDatabase = MXSetControlId(new QLineEdit(this), 1002);
    m_pDatabase->setReadOnly(true);
    top->addWidget(m_pDatabase, 0, 1);
    top->addWidget(new QLabel(QString::fromUtf8("Table 명"), this), 1, 0);
    m_pTable = MXSetControlId(new QComboBox(this), 1016);
    top->addWidget(m_pTable, 1, 1);
    layout->addLayout(top);
    layout->addWidget(new QLabel(QString::fromUtf8("Field 목록..."), this));
    m_pList = MXSetControlId(new QTreeWidget(this), 1010);
    m_pList->setRootIsDecorated(false);
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pList->setHeaderLabels({"Field Name", "Field Type"});
    m_pList->header()->setDefaultAlignment(Qt::AlignCenter);
    m_pList->header()->setSectionResizeMode(QHeaderView::Stretch);
    layout->addWidget(m_pList, 1);
    auto* group = new QGroupBox("Field", this);
    auto* fieldGrid = new QGridLayout(group);
    fieldGrid->addWidget(new QLabel(QString::fromUtf8("이름"), group), 0, 0);
    m_pName = MXSetControlId(new QLineEdit(group), 1120);
    fieldGrid->addWidget(m_pName, 0, 1);
    fieldGrid->addWidget(new QLabel(QString::fromUtf8("유형"), group), 1, 0);
    m_pType = MXSetControlId(new QComboBox(group), 1015);
    fieldGrid->addWidget(m_pType, 1, 1);
    auto* add = MXSetControlId(new QPushButton(QString::fromUtf8("추가"), group), 1012);
    auto* change = MXSetControlId(new QPushButton(QString::fromUtf8("변경"), group), 1017);
    auto* remove = MXSetControlId(new QPushButton(QString::fromUtf8("삭제"), group), 1013);
    auto* fieldButtons = new QHBoxLayout;
    fieldButtons->addWidget(add);
    fieldButtons->addWidget(change);
    fieldButtons->addWidget(remove);
    fieldGrid->addLayout(fieldButtons, 2, 0, 1, 2);
    layout->addWidget(group);
    auto* buttons = new QHBoxLayout;
    auto* ok = MXSetControlId(new QPushButton("OK", this), 1);
    ok->setDefault(true);
    auto* cancel = MXSetControlId(new QPushButton("Cancel", this), 2);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    resize(MXDialogUnitsToPixels(this, 189, 191));

    // Fires on changes made by code as well as by the operator, which is why OnInitDialog blocks
    // the signal while it fills the combo.
    connect(m_pTable, &QComboBox::currentIndexChanged, this, [this] { ListFields(); });
    connect(m_pList, &QTreeWidget::itemClicked, this, [this] { OnListClick(); });
    connect(add, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(change, &QPushButton::clicked, this, [this] { OnChange(); });
    connect(remove, &QPushButton::clicked, this, [this] { OnDelete(); });
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CMXAddTableFieldDlg::OnInitDialog()
{
    m_pDatabase->setText(Q(m_strDatabaseName));
    {
        // Filling an empty combo selects its first entry and would run ListFields at once. With
        // the signals blocked the fields are read a single time, by the call further down, after
        // the type combo is ready too.
        const QSignalBlocker block(m_pTable);
        m_pTable->clear();
        if (m_pEngine)
            if (const std::unique_ptr<MXStringArray> names = m_pEngine->GetTableNames())
                for (const std::string& name : *names)
                    m_pTable->addItem(Q(name));
        m_pTable->setCurrentIndex(m_pTable->count() > 0 ? 0 : -1);
    }
    FillTypes(m_pType);
    m_strTypeText = kMXFieldTypeChoices[0];
    ListFields();
    MXKeepDialogPlace(this);
}

int CMXAddTableFieldDlg::DoModal()
{
    OnInitDialog();
    return exec() == QDialog::Accepted ? MX_IDOK : MX_IDCANCEL;
}

// True copies the controls into the members, false shows the member values. The edit handlers
// begin with the first and end with the second, so the members hold the operator's input in
// between.
void CMXAddTableFieldDlg::UpdateData(bool bSaveAndValidate)
{
    if (bSaveAndValidate) {
        m_strTableName = m_pTable->currentText().toStdString();
        m_strTypeText = m_pType->currentText().toStdString();
        m_strFieldName = m_pName->text().toStdString();
        return;
    }
    m_pName->setText(Q(m_strFieldName));
    // A type text that is not among the four choices gives -1, and the combo then keeps its
    // present selection.
    const int type = m_pType->findText(Q(m_strTypeText), Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (type >= 0)
        m_pType->setCurrentIndex(type);
}

// Reloads the tree from the store for the table now chosen. Edits live only in the tree rows until
// OK, so choosing another table drops those not yet applied.
void CMXAddTableFieldDlg::ListFields()
{
    UpdateData(true);
    m_pList->clear();
    // The old index would point at a row of the list just cleared.
    m_nSelectedRow = -1;
    if (!m_pEngine || m_strTableName.empty())
        return;
    const std::unique_ptr<MXStringArray> names = m_pEngine->GetFieldNames(m_strTableName);
    if (!names)
        return;
    for (const std::string& name : *names) {
        auto* row = new QTreeWidgetItem(m_pList);
        row->setText(0, Q(name));
        // Keeps the store's name apart from the shown text. When OnChange turns "width" into "w",
        // this role still says "width", which is what lets a rename be told from a delete plus an
        // add.
        row->setData(0, kStoreNameRole, Q(name));
        row->setTextAlignment(0, Qt::AlignCenter);
        row->setTextAlignment(1, Qt::AlignCenter);
        const std::string type = m_pEngine->GetFieldType(m_strTableName, name);
        if (type.empty()) {
            MXMessageBox(NoFieldMessage(m_strTableName, name), std::string(), MXPromptIcon::None);
            return;
        }
        row->setText(1, Q(type));
    }
}

// Loads the clicked row into the name and type controls and notes its index, which OnChange and
// OnDelete need; without a click they have no row to work on.
void CMXAddTableFieldDlg::OnListClick()
{
    QTreeWidgetItem* row = m_pList->currentItem();
    if (!row)
        return;
    m_strFieldName = row->text(0).toStdString();
    m_strTypeText = row->text(1).toStdString();
    m_nSelectedRow = static_cast<short>(m_pList->indexOfTopLevelItem(row));
    UpdateData(false);
}

void CMXAddTableFieldDlg::OnAdd()
{
    UpdateData(true);
    // Drops leading spaces: for "  width" the search gives 2 and two characters go. For a text of
    // spaces alone the search gives npos, which erases the whole text, and the test below then
    // reports it as empty. Trailing spaces stay.
    m_strFieldName.erase(0, m_strFieldName.find_first_not_of(' '));
    if (m_strFieldName.find_first_not_of(' ') == std::string::npos) {
        m_strFieldName.clear();
        MXMessageBox(MSG_EMPTY_FIELD, "Warning", MXPromptIcon::Warning);
    } else if (!m_pList->findItems(Q(m_strFieldName), Qt::MatchExactly | Qt::MatchCaseSensitive, 0).isEmpty()) {
        MXMessageBox(MSG_EXISTING_FIELD, std::string(), MXPromptIcon::None);
    } else {
        // The new row gets no store name, which marks it as a field the store does not have yet.
        // The duplicate test before it heeds case, so "Width" can be added beside "width".
        auto* row = new QTreeWidgetItem(m_pList);
        row->setText(0, Q(m_strFieldName));
        row->setText(1, Q(m_strTypeText));
        row->setTextAlignment(0, Qt::AlignCenter);
        row->setTextAlignment(1, Qt::AlignCenter);
    }
    // Runs after a refusal as well, so the name box shows the trimmed text and no row stays
    // selected for the other buttons.
    m_nSelectedRow = -1;
    UpdateData(false);
}

// Rewrites the selected row in place and leaves its store name alone. Nothing is compared with the
// other rows here; OnOK looks for blank and repeated names before it touches the store.
void CMXAddTableFieldDlg::OnChange()
{
    UpdateData(true);
    // The rename reaches the store on OK, with the other changes, never on Cancel.
    if (QTreeWidgetItem* row = m_nSelectedRow >= 0 ? m_pList->topLevelItem(m_nSelectedRow) : nullptr) {
        row->setText(0, Q(m_strFieldName));
        row->setText(1, Q(m_strTypeText));
    }
    m_nSelectedRow = -1;
    UpdateData(false);
}

void CMXAddTableFieldDlg::OnDelete()
{
    UpdateData(true);
    // takeTopLevelItem hands the item over to the caller, hence the delete. The index is reset
    // afterwards because the rows below have moved up by one.
    if (m_nSelectedRow >= 0 && m_nSelectedRow < m_pList->topLevelItemCount())
        delete m_pList->takeTopLevelItem(m_nSelectedRow);
    m_nSelectedRow = -1;
    UpdateData(false);
}

// Gives the rows in tree order as store name, shown name and type. A row made by OnAdd has no data
// under the role, which turns into an empty store name.
std::vector<MXFieldRow> CMXAddTableFieldDlg::Rows() const
{
    std::vector<MXFieldRow> rows;
    for (int i = 0; i < m_pList->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = m_pList->topLevelItem(i);
        rows.push_back({row->data(0, kStoreNameRole).toString().toStdString(), row->text(0).toStdString(),
                        row->text(1).toStdString()});
    }
    return rows;
}

// Runs from cheap checks to irreversible work: the rows themselves, what the store supports,
// whether it takes the new fields, the operator's consent to a loss of values, and only then the
// changes. Each refusal returns without accept(), so the dialog stays open with the rows as
// edited.
void CMXAddTableFieldDlg::OnOK()
{
    UpdateData(true);
    if (m_pList->topLevelItemCount() == 0) {
        MXMessageBox(MSG_EMPTY_FIELD, "Warning", MXPromptIcon::Warning);
        return;
    }
    // Without an engine or a table there is nothing to apply, and the dialog just closes as
    // accepted.
    if (!m_pEngine || m_strTableName.empty()) {
        accept();
        return;
    }
    const std::vector<MXFieldRow> rows = Rows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Starting at i + 1 compares each pair of rows once. Names are compared with case, as in
        // OnAdd.
        for (std::size_t j = i + 1; j < rows.size(); ++j) {
            if (rows[i].m_strName == rows[j].m_strName) {
                MXMessageBox("같은 이름의 필드가 두 번 있습니다: " + rows[i].m_strName, "Warning",
                             MXPromptIcon::Warning);
                return;
            }
        }
        if (rows[i].m_strName.find_first_not_of(' ') == std::string::npos) {
            MXMessageBox(MSG_EMPTY_FIELD, "Warning", MXPromptIcon::Warning);
            return;
        }
    }
    // Reads the fields from the store again, so the plan rests on what it holds now and not on the
    // tree.
    std::vector<MXStoreField> stored;
    if (const std::unique_ptr<MXStringArray> names = m_pEngine->GetFieldNames(m_strTableName))
        for (const std::string& name : *names)
            stored.push_back({name, m_pEngine->GetFieldType(m_strTableName, name)});
    const std::vector<MXFieldChange> changes = MXPlanFieldChanges(stored, rows);
    if (changes.empty()) {
        accept();
        return;
    }
    // Nothing is changed unless the store can make every change.
    const int needed = MXFieldOperationsNeeded(changes);
    // All needed flags must be present. If the plan needs add and delete and the store offers add
    // alone, the masked value is add, which differs from the needed set, and the whole plan is
    // refused.
    if ((m_pEngine->GetFieldOperations() & needed) != needed) {
        MXMessageBox(MSG_UNSUPPORTED_CHANGE, "Warning", MXPromptIcon::Warning);
        return;
    }
    // Every new field is checked before the first is made, so a refusal of the third does not
    // leave two already added.
    for (const MXFieldChange& change : changes) {
        if (change.m_kind != MXFieldChange::Add)
            continue;
        const std::string reason = m_pEngine->CheckNewField(m_strTableName, change.m_strField, change.m_strType);
        if (!reason.empty()) {
            MXMessageBox(MXFillPlaces(MSG_FIELD_REFUSED, {change.m_strField, change.m_strType}) + "\n" + reason + "\n" +
                             MSG_NOTHING_CHANGED,
                         "Warning", MXPromptIcon::Warning);
            return;
        }
    }
    // Fields that are only added are one step of the edit history.
    if (needed == MX_FIELD_ADD) {
        CMXAttributeWriter writer(*m_pEngine, m_pEngines, m_pHistory, 0);
        for (const MXFieldChange& change : changes) {
            std::string reason;
            if (!writer.AddField(m_strTableName, change.m_strField, change.m_strType, reason)) {
                // Fields added before the failing one may stand, so the writer is asked instead of
                // assuming either way; ListFields then shows the fields the store reports.
                m_bChanged = writer.HasChanges();
                MXMessageBox(MXFillPlaces(MSG_FIELD_REFUSED, {change.m_strField, change.m_strType}) + "\n" + reason,
                             "Warning", MXPromptIcon::Error);
                ListFields();
                return;
            }
        }
        m_bChanged = true;
        accept();
        return;
    }
    // Joins the names to be deleted, for example "width, lanes", and stays empty when the plan
    // deletes nothing, in which case no question is asked.
    std::string dropped;
    for (const MXFieldChange& change : changes)
        if (change.m_kind == MXFieldChange::Delete)
            dropped += (dropped.empty() ? "" : ", ") + change.m_strField;
    if (!dropped.empty() && MXPromptKeeping("다음 필드와 그 값이 모두 삭제됩니다: " + dropped + "\n계속하시겠습니까?",
                                            MXPromptButtons::OkCancel, MXPromptAnswer::Cancel, MXPromptAnswer::Cancel,
                                            "Warning", MXPromptIcon::Warning) != MXPromptAnswer::Ok)
        return;
    std::string error;
    // Set before the call, so Changed() is true even when applying stops with an error part of the
    // way.
    m_bChanged = true;
    if (!MXApplyFieldChanges(*m_pEngine, m_strTableName, changes, error)) {
        MXMessageBox(error, "Warning", MXPromptIcon::Error);
        ListFields();
        return;
    }
    accept();
}
