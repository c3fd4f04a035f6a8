/*
 * Shows a schema of tables and fields as a three-column list that can be edited and saved.
 * CMXSchemaListDlg holds the data twice, as list rows and as m_schema: ListSchema rebuilds the
 * rows from m_schema, and SyncSchemaFromList brings edits in the rows back to it, so a handler
 * must sync before it saves or relists. CMXSchemaFileDlg works on schema files and can apply the
 * result to an engine. CMXSchemaViewDlg reads the schema from a connected store, and its edits go
 * no further than m_schema and the file written by Save As.
 */
#include "Database/ui/MXSchemaFileDlg.h"

#include "Control/MXDialogPlacement.h"
#include "Control/MXDialogUtil.h"
#include "Control/MXFileDialog.h"
#include "Database/MXDBEngine.h"
#include "Database/ui/MXAddTableDlg.h"
#include "Database/ui/MXAddTableFieldDlg.h"
#include "Platform/MXAppSettings.h"
#include "Platform/Profile.h"
#include "Platform/Prompt.h"
#include "Vector/Engine/MXVectorEngine.h"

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

namespace {

constexpr char SCHEMA_FILTER[] = "SCH Files (*.sch)|*.sch|All Files (*.*)|*.*||";
constexpr char MSG_SELECT_ITEM[] = "Select the item...";
constexpr char MSG_NO_FIELD[] = "%s 테이블 또는 %s 필드가 존재하지 않습니다.";

QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

// Each replace uses up the first "%s" still left, so the table must be filled in before the field.
// For ROAD and WIDTH the text begins with "ROAD 테이블 또는 WIDTH".
std::string NoFieldMessage(const std::string& table, const std::string& field)
{
    std::string text = MSG_NO_FIELD;
    text.replace(text.find("%s"), 2, table);
    text.replace(text.find("%s"), 2, field);
    return text;
}

QPushButton* Button(QWidget* parent, const char* text, int id)
{
    return MXSetControlId(new QPushButton(QString::fromUtf8(text), parent), id);
}

// Any answer other than Ok counts as a refusal.
bool Confirmed()
{
    return MXPrompt("Are you sure?", MXPromptButtons::OkCancel, MXPromptAnswer::Cancel, "Info",
                    MXPromptIcon::Question) == MXPromptAnswer::Ok;
}

} // namespace

// ---------------------------------------------------------------- modify schema

CMXModifySchemaDlg::CMXModifySchemaDlg(QWidget* parent) : QDialog(parent ? parent : MXMainWindow())
{
    setWindowTitle("Modify Schema");
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel("Table Name", this), 0, 0);
    m_pTable = MXSetControlId(new QLineEdit(this), 1016);
    grid->addWidget(m_pTable, 0, 1);
    grid->addWidget(new QLabel("Field Name", this), 1, 0);
    m_pField = MXSetControlId(new QLineEdit(this), 1242);
    grid->addWidget(m_pField, 1, 1);
    grid->addWidget(new QLabel("Field Type", this), 2, 0);
    m_pType = MXSetControlId(new QComboBox(this), 1243);
    grid->addWidget(m_pType, 2, 1);
    layout->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    auto* ok = Button(this, "OK", 1);
    ok->setDefault(true);
    auto* cancel = Button(this, "Cancel", 2);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    resize(MXDialogUnitsToPixels(this, 142, 91));
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CMXModifySchemaDlg::OnInitDialog()
{
    m_pTable->setText(Q(m_strTableName));
    m_pField->setText(Q(m_strFieldName));
    m_pType->clear();
    for (const char* type : kMXFieldTypeChoices)
        m_pType->addItem(QString::fromLatin1(type));
    // The row's own type is preselected, so OK without touching it keeps the type.
    const int type = m_pType->findText(Q(m_strTypeText), Qt::MatchFixedString | Qt::MatchCaseSensitive);
    // A type that is not among the choices falls back to the first one. That includes the empty
    // type of a table row, where it does no harm because OnModify takes only the name in table
    // mode.
    m_pType->setCurrentIndex(type >= 0 ? type : 0);
    // Either the table name or the field name and type can be edited, never both. The caller must
    // set m_nTableMode and the three texts before DoModal, since they are read here.
    const bool table = m_nTableMode == 1;
    m_pTable->setEnabled(table);
    m_pField->setEnabled(!table);
    m_pType->setEnabled(!table);
}

int CMXModifySchemaDlg::DoModal()
{
    OnInitDialog();
    return exec() == QDialog::Accepted ? MX_IDOK : MX_IDCANCEL;
}

void CMXModifySchemaDlg::OnOK()
{
    // All three texts are copied whatever the mode; OnModify picks the ones that belong to the
    // kind of row it is changing.
    m_strTableName = m_pTable->text().toStdString();
    m_strFieldName = m_pField->text().toStdString();
    m_strTypeText = m_pType->currentText().toStdString();
    accept();
}

// ---------------------------------------------------------------- shared list

CMXSchemaListDlg::CMXSchemaListDlg(QWidget* parent, int nListId, bool bFirstFieldBesideTable)
    : QDialog(parent ? parent : MXMainWindow()), m_bFirstFieldBesideTable(bFirstFieldBesideTable)
{
    // The list is created here but not placed. Each derived constructor puts it into its own
    // layout and sets the selection mode.
    m_pList = MXSetControlId(new QTreeWidget(this), nListId);
    m_pList->setRootIsDecorated(false);
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pList->setHeaderLabels({"Table Name", "Field Name", "Field Type"});
    m_pList->header()->setSectionResizeMode(QHeaderView::Stretch);
    if (!bFirstFieldBesideTable)
        m_pList->header()->setDefaultAlignment(Qt::AlignCenter);
}

// Returns a copy of the texts, with row i of the result matching list row i. The copy does not
// follow later changes to the list, which OnDelete relies on.
std::vector<MXSchemaRow> CMXSchemaListDlg::Rows() const
{
    std::vector<MXSchemaRow> rows;
    for (int i = 0; i < m_pList->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = m_pList->topLevelItem(i);
        rows.push_back({item->text(0).toStdString(), item->text(1).toStdString(), item->text(2).toStdString()});
    }
    return rows;
}

void CMXSchemaListDlg::AppendRow(const MXSchemaRow& row)
{
    // Giving the list as parent appends the item at the end and makes the list its owner, so the
    // order of the calls is the order of the rows.
    auto* item = new QTreeWidgetItem(m_pList);
    for (int column = 0; column < 3; ++column) {
        item->setText(column, Q(row[static_cast<std::size_t>(column)]));
        if (!m_bFirstFieldBesideTable)
            item->setTextAlignment(column, Qt::AlignCenter);
    }
    // Tables stand out from their fields.
    if (!MXIsFieldRow(row))
        for (int column = 0; column < 3; ++column)
            item->setBackground(column, QColor(255, 235, 90));
}

// Rebuilds the rows from m_schema, so edits that exist only in the list are lost unless
// SyncSchemaFromList ran first.
void CMXSchemaListDlg::ListSchema()
{
    m_pList->clear();
    for (std::int32_t t = 0; t < m_schema.GetTableCount(); ++t) {
        const CMXSchemaTable* table = m_schema.GetTable(t);
        const QString name = Q(table->GetName());
        // Column 0 is searched for the exact name among the rows added so far, so the first table
        // of a name is listed and later ones are reported and skipped. The skipped table is not
        // removed from m_schema here.
        if (!m_pList->findItems(name, Qt::MatchExactly | Qt::MatchCaseSensitive, 0).isEmpty()) {
            MXMessageBox("The table is aleady existed. Retry...", "Warning!!", MXPromptIcon::None);
            continue;
        }
        // With ROAD holding NAME and WIDTH, the beside layout gives two rows, ROAD with NAME and
        // then a blank with WIDTH. The other layout gives three: ROAD alone, then NAME and WIDTH.
        // Starting at 1 keeps the first field from being listed twice, and a table without fields
        // gets a row of its own in both layouts.
        std::int16_t first = 0;
        if (m_bFirstFieldBesideTable && table->GetFieldCount() > 0) {
            AppendRow({table->GetName(), table->GetFieldName(0), table->GetFieldType(0)});
            first = 1;
        } else {
            AppendRow({table->GetName(), std::string(), std::string()});
        }
        const std::string blank = m_bFirstFieldBesideTable ? " " : "";
        for (std::int16_t f = first; f < table->GetFieldCount(); ++f)
            AppendRow({blank, table->GetFieldName(f), table->GetFieldType(f)});
    }
}

// Searches from the bottom, so if several rows are selected, as the schema view allows, the lowest
// one is used. Returns -1 when nothing is selected.
int CMXSchemaListDlg::SelectedRow() const
{
    for (int i = m_pList->topLevelItemCount() - 1; i >= 0; --i)
        if (m_pList->topLevelItem(i)->isSelected())
            return i;
    return -1;
}

void CMXSchemaListDlg::OnAddTable()
{
    // ListSchema below clears the list and refills it from m_schema, even when the dialog is
    // cancelled, so the present rows must be in m_schema first.
    SyncSchemaFromList();
    CMXAddTableDlg dialog(this);
    if (dialog.DoModal() == MX_IDOK)
        m_schema.AddTable(
            MXTableFromFieldList(dialog.m_strTableName, dialog.m_arrIds, dialog.m_arrNames, dialog.m_arrTypes));
    ListSchema();
}

void CMXSchemaListDlg::OnDelete()
{
    const int row = SelectedRow();
    if (row < 0) {
        MXMessageBox(MSG_SELECT_ITEM, std::string(), MXPromptIcon::None);
        return;
    }
    // This copy is taken before anything is removed, so its indexes keep their meaning while the
    // list shrinks.
    const std::vector<MXSchemaRow> rows = Rows();
    if (!Confirmed())
        return;
    // takeTopLevelItem hands the item over without destroying it, hence the delete.
    delete m_pList->takeTopLevelItem(row);
    // After each removal the next row moves up to the same position, so the loop advances in the
    // copy but keeps taking at row. For a table at 2 with fields at 3 and 4, next runs over 3 and
    // 4 while list position 2 is emptied twice more. A row with an empty field name also ends the
    // run.
    if (!MXIsFieldRow(rows[static_cast<std::size_t>(row)])) {
        // The table's field rows go with it, up to the next table row.
        for (std::size_t next = static_cast<std::size_t>(row) + 1;
             next < rows.size() && MXIsFieldRow(rows[next]) && !rows[next][1].empty(); ++next)
            delete m_pList->takeTopLevelItem(row);
    }
    SyncSchemaFromList();
}

void CMXSchemaListDlg::OnModify()
{
    const int row = SelectedRow();
    if (row < 0) {
        MXMessageBox(MSG_SELECT_ITEM, std::string(), MXPromptIcon::None);
        return;
    }
    QTreeWidgetItem* item = m_pList->topLevelItem(row);
    // Only the first cell is passed on, so the row is judged by its table name alone. In the
    // layout with the first field beside the table, a table row has field texts too, and these
    // must not influence the result.
    const bool table = !MXIsFieldRow({item->text(0).toStdString(), std::string(), std::string()});
    CMXModifySchemaDlg dialog(this);
    dialog.m_nTableMode = table ? 1 : 0;
    dialog.m_strTableName = item->text(0).toStdString();
    dialog.m_strFieldName = item->text(1).toStdString();
    dialog.m_strTypeText = item->text(2).toStdString();
    if (dialog.DoModal() != MX_IDOK)
        return;
    // Field rows do not repeat the table name but belong to the table row above them, so renaming
    // a table means changing one cell. A first field shown beside the name keeps its texts.
    if (table) {
        item->setText(0, Q(dialog.m_strTableName));
    } else {
        item->setText(1, Q(dialog.m_strFieldName));
        item->setText(2, Q(dialog.m_strTypeText));
    }
    // The edit was made in the list only. Without this call the next ListSchema would bring back
    // the old texts.
    SyncSchemaFromList();
}

// Writes m_schema and not the rows, so callers run SyncSchemaFromList beforehand. A failure is
// reported here, and the result only tells the caller about it.
bool CMXSchemaListDlg::WriteSchemaFile(const std::string& path)
{
    if (m_schema.WriteFile(path))
        return true;
    MXMessageBox("스키마 파일을 저장하지 못했습니다: " + path, "Warning", MXPromptIcon::Error);
    return false;
}

// ---------------------------------------------------------------- schema file

CMXSchemaFileDlg::CMXSchemaFileDlg(QWidget* parent) : CMXSchemaListDlg(parent, 1009, false)
{
    setWindowTitle(QString::fromUtf8("스키마 파일 생성"));
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    auto* layout = new QVBoxLayout(this);
    auto* upper = new QGroupBox(this);
    auto* upperLayout = new QVBoxLayout(upper);
    upperLayout->addWidget(m_pList);
    auto* listButtons = new QHBoxLayout;
    auto* load = Button(upper, "불러오기", 1123);
    auto* add = Button(upper, "추가", 1105);
    auto* change = Button(upper, "변경", 1103);
    auto* remove = Button(upper, "삭제", 1104);
    for (QPushButton* button : {load, add, change, remove})
        listButtons->addWidget(button);
    upperLayout->addLayout(listButtons);
    layout->addWidget(upper, 1);
    auto* lower = new QGroupBox(this);
    auto* lowerLayout = new QHBoxLayout(lower);
    lowerLayout->addWidget(new QLabel("File", lower));
    m_pPath = MXSetControlId(new QLineEdit(lower), 1122);
    lowerLayout->addWidget(m_pPath, 1);
    auto* saveAs = Button(lower, "Save As", 1121);
    lowerLayout->addWidget(saveAs);
    layout->addWidget(lower);
    auto* buttons = new QHBoxLayout;
    auto* ok = Button(this, "OK", 1);
    ok->setDefault(true);
    auto* cancel = Button(this, "Cancel", 2);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    resize(MXDialogUnitsToPixels(this, 197, 263));

    connect(load, &QPushButton::clicked, this, [this] { OnLoad(); });
    connect(add, &QPushButton::clicked, this, [this] { OnAddTable(); });
    connect(change, &QPushButton::clicked, this, [this] { OnModify(); });
    connect(remove, &QPushButton::clicked, this, [this] { OnDelete(); });
    connect(saveAs, &QPushButton::clicked, this, [this] { OnSaveAs(); });
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

CMXSchemaFileDlg::~CMXSchemaFileDlg() {}

void CMXSchemaFileDlg::OnInitDialog()
{
    // The list starts with whatever m_schema already holds, so a schema has to be in place before
    // DoModal to be shown.
    ListSchema();
    m_pPath->setText(Q(m_strFilePath));
    MXKeepDialogPlace(this);
}

int CMXSchemaFileDlg::DoModal()
{
    OnInitDialog();
    return exec() == QDialog::Accepted ? MX_IDOK : MX_IDCANCEL;
}

void CMXSchemaFileDlg::OnLoad()
{
    // The path is taken from the box first, so that after a cancel the last line puts the typed
    // text back.
    m_strFilePath = m_pPath->text().toStdString();
    CMXFileDialog dialog(true, "sch", nullptr, MX_OFN_HIDEREADONLY | MX_OFN_OVERWRITEPROMPT, SCHEMA_FILTER, this);
    const std::string folder = MXProfile::GetProfileString(std::string(), MXAppKey::SetupPath) + "/Schema";
    dialog.SetInitialDir(folder.c_str(), false);
    // The two branches differ in which side counts. A chosen file is read into m_schema and the
    // present rows are dropped; after a cancel the rows are synced into m_schema, so that
    // ListSchema shows them again.
    if (dialog.DoModal() == MX_IDOK) {
        m_strFilePath = dialog.GetPathName();
        if (!m_schema.ReadFile(m_strFilePath))
            MXMessageBox("스키마 파일을 열 수 없습니다: " + m_strFilePath, "Warning", MXPromptIcon::Error);
    } else {
        SyncSchemaFromList();
    }
    ListSchema();
    m_pPath->setText(Q(m_strFilePath));
}

void CMXSchemaFileDlg::OnSaveAs()
{
    // The typed path becomes the suggested file name, and it stays in the box if the file dialog
    // is cancelled.
    m_strFilePath = m_pPath->text().toStdString();
    SyncSchemaFromList();
    CMXFileDialog dialog(false, "sch", m_strFilePath.c_str(), MX_OFN_HIDEREADONLY | MX_OFN_OVERWRITEPROMPT,
                         SCHEMA_FILTER, this);
    if (dialog.DoModal() == MX_IDOK) {
        m_strFilePath = dialog.GetPathName();
        WriteSchemaFile(m_strFilePath);
    }
    m_pPath->setText(Q(m_strFilePath));
}

void CMXSchemaFileDlg::OnOK()
{
    // The schema applied is the one the list shows, with every edit made in it.
    SyncSchemaFromList();
    // The dialog is accepted before the question is asked, so refusing to apply the schema does
    // not reopen it and DoModal still returns MX_IDOK. Without an engine there is nothing to apply
    // to and no question appears.
    accept();
    if (m_pEngine && MXPromptKeeping("새로운 스키마 정보를 DB에 적용하시겠습니까?", MXPromptButtons::OkCancel,
                                     MXPromptAnswer::Cancel, MXPromptAnswer::Cancel, "Question",
                                     MXPromptIcon::Question) == MXPromptAnswer::Ok)
        m_pEngine->ApplySchema(m_schema);
}

// ---------------------------------------------------------------- schema view

CMXSchemaViewDlg::CMXSchemaViewDlg(QWidget* parent) : CMXSchemaListDlg(parent, 1153, true)
{
    setWindowTitle(QString::fromUtf8("데이터베이스 스키마 보기"));
    // Several rows can be marked here, but OnDelete and OnModify act on the single row that
    // SelectedRow returns.
    m_pList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel("DB Files", this));
    m_pDataSets = MXSetControlId(new QComboBox(this), 1227);
    top->addWidget(m_pDataSets, 1);
    layout->addLayout(top);
    layout->addWidget(m_pList, 1);
    auto* listButtons = new QHBoxLayout;
    auto* add = Button(this, "추가", 1105);
    auto* change = Button(this, "변경", 1103);
    auto* remove = Button(this, "삭제", 1104);
    listButtons->addStretch();
    for (QPushButton* button : {add, change, remove})
        listButtons->addWidget(button);
    layout->addLayout(listButtons);
    auto* lower = new QGroupBox(this);
    auto* lowerLayout = new QHBoxLayout(lower);
    // Clearing a store's schema and loading a file into a store are not offered here.
    auto* reset = Button(lower, "초기화", 1230);
    auto* load = Button(lower, "불러오기", 1123);
    reset->setEnabled(false);
    load->setEnabled(false);
    auto* saveAs = Button(lower, "다른 이름으로 저장", 1229);
    for (QPushButton* button : {reset, load, saveAs})
        lowerLayout->addWidget(button);
    layout->addWidget(lower);
    resize(MXDialogUnitsToPixels(this, 206, 256));

    // Choosing another data set reads its store at once. ListStore clears the list and m_schema,
    // so edits that were not saved to a file are gone.
    connect(m_pDataSets, &QComboBox::currentIndexChanged, this, [this] { ListStore(); });
    connect(add, &QPushButton::clicked, this, [this] { OnAddTable(); });
    connect(change, &QPushButton::clicked, this, [this] { OnModify(); });
    connect(remove, &QPushButton::clicked, this, [this] { OnDelete(); });
    connect(saveAs, &QPushButton::clicked, this, [this] { OnSaveAs(); });
}

// The entries are copied, while the data sets and engines stay pointers that must outlive the use
// of the dialog. DoModal fills the combo from them, so this has to be called before it.
void CMXSchemaViewDlg::SetDataSets(const std::vector<MXDataSetEntry>& dataSets, CMXDBEngineArray* engines)
{
    m_arrDataSets = dataSets;
    m_pEngines = engines;
}

void CMXSchemaViewDlg::OnInitDialog()
{
    MXFillDataSetCombo(*m_pDataSets, m_arrDataSets);
    // The combo was filled with its signals blocked, so the first store has to be listed by an
    // explicit call.
    ListStore();
}

int CMXSchemaViewDlg::DoModal()
{
    OnInitDialog();
    // None of the buttons accepts this dialog; closing it rejects, which gives MX_IDCANCEL.
    return exec() == QDialog::Accepted ? MX_IDOK : MX_IDCANCEL;
}

void CMXSchemaViewDlg::ListStore()
{
    // Both sides are emptied before the checks below, so a data set without an engine, or an empty
    // combo whose index is -1, leaves an empty list and not the rows of the previous store.
    m_pList->clear();
    m_schema.RemoveAll();
    const int index = m_pDataSets->currentIndex();
    if (index < 0 || index >= static_cast<int>(m_arrDataSets.size()) || !m_pEngines)
        return;
    // The combo line is used as an index into the entries, which works because MXFillDataSetCombo
    // adds one line for each entry, in order.
    CMXDBEngine* engine = m_pEngines->FindByDataSetId(m_arrDataSets[static_cast<std::size_t>(index)].m_nId);
    if (!engine)
        return;
    const std::unique_ptr<MXStringArray> tables = engine->GetTableNames();
    if (!tables)
        return;
    for (const std::string& name : *tables) {
        auto table = std::make_unique<CMXSchemaTable>();
        table->SetName(name);
        const std::unique_ptr<MXStringArray> fields = engine->GetFieldNames(name);
        // A table whose fields are missing or cannot be obtained is still listed, as a name
        // without a field.
        if (!fields || fields->empty()) {
            AppendRow({name, std::string(), std::string()});
            m_schema.AddTable(std::move(table));
            continue;
        }
        for (std::size_t j = 0; j < fields->size(); ++j) {
            const std::string& field = (*fields)[j];
            const std::string type = engine->GetFieldType(name, field);
            // An empty type ends the whole listing after the message, so the remaining fields and
            // tables are not read. Rows added up to this point stay visible.
            if (type.empty()) {
                MXMessageBox(NoFieldMessage(name, field), std::string(), MXPromptIcon::None);
                return;
            }
            // The first field shares the row with the table name and later ones get a single
            // space, the same layout ListSchema produces, so relisting after an edit keeps the
            // look of the rows.
            AppendRow({j == 0 ? name : " ", field, type});
            table->AddField(type, field);
        }
        // The table is moved into m_schema only after all its fields have been added; the local
        // pointer is empty from then on.
        m_schema.AddTable(std::move(table));
    }
}

void CMXSchemaViewDlg::OnSaveAs()
{
    // Brings m_schema in line with the rows, since WriteSchemaFile saves m_schema. No file name is
    // suggested, because this dialog keeps no path of its own.
    SyncSchemaFromList();
    CMXFileDialog dialog(false, "sch", nullptr, MX_OFN_HIDEREADONLY | MX_OFN_OVERWRITEPROMPT, SCHEMA_FILTER, this);
    if (dialog.DoModal() == MX_IDOK)
        WriteSchemaFile(dialog.GetPathName());
}
