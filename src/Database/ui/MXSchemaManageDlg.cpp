/*
 * Shows the tables and fields of one store as a tree and lets the operator edit that tree. The
 * chosen combo entry leads to a data set id, the id to an engine, and the engine's table, field
 * and type names become the rows below one category item. A row's kind is not stored: it follows
 * from its parent, so m_pCategory must be set before rows are added or tested. The button handlers
 * act on the grid's current item and then call UpdateEditControls, which brings the name and type
 * controls in line with it. SetDataSets has to come before DoModal, which refills the tree at each
 * showing.
 */
#include "Database/ui/MXSchemaManageDlg.h"

#include "Control/MXDialogUtil.h"
#include "Control/MXPropertyGrid.h"
#include "Control/MXTableNameDlg.h"
#include "Database/MXDBEngine.h"
#include "Database/ui/MXAddTableFieldDlg.h"
#include "Platform/Prompt.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr char MSG_NO_SELECTION[] = "선택된 객체가 존재하지 않습니다.";
// FillSchemaGrid replaces the two placeholders in order: first the table name, then the field
// name.
constexpr char MSG_NO_FIELD[] = "%s 테이블 또는 %s 필드가 존재하지 않습니다.";

QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

// Numbers the types by their position in kMXFieldTypeChoices, starting at 0. The type combo is
// filled from the same list, so both offer the same names.
CMXPropertyGrid::Choices TypeChoices()
{
    CMXPropertyGrid::Choices choices;
    int number = 0;
    for (const char* type : kMXFieldTypeChoices)
        choices.emplace_back(QString::fromLatin1(type), number++);
    return choices;
}

// Finds a type's number by exact, case-sensitive comparison. A type outside the list gives -1,
// which no choice carries.
int TypeNumber(const QString& type)
{
    for (const auto& [text, number] : TypeChoices())
        if (text == type)
            return number;
    return -1;
}

} // namespace

// Builds the controls and connects them; the tree stays empty until OnInitDialog runs.
CMXSchemaManageDlg::CMXSchemaManageDlg(QWidget* parent) : QDialog(parent ? parent : MXMainWindow())
{
    setWindowTitle(QString::fromUtf8("Database Schema 관리"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QString::fromUtf8("Database 파일"), this));
    m_pDataSets = MXSetControlId(new QComboBox(this), 1227);
    top->addWidget(m_pDataSets, 1);
    layout->addLayout(top);
    m_pGrid = MXSetControlId(new CMXPropertyGrid(this), 1618);
    m_pGrid->SetHighlightChangedValues(true);
    layout->addWidget(m_pGrid, 1);
    auto* edits = new QGridLayout;
    m_pNameLabel = MXSetControlId(new QLabel(this), 1608);
    m_pName = MXSetControlId(new QLineEdit(this), 1381);
    m_pTypeLabel = MXSetControlId(new QLabel(this), 1627);
    m_pType = MXSetControlId(new QComboBox(this), 1626);
    for (const char* type : kMXFieldTypeChoices)
        m_pType->addItem(QString::fromLatin1(type));
    edits->addWidget(m_pNameLabel, 0, 0);
    edits->addWidget(m_pName, 0, 1);
    edits->addWidget(m_pTypeLabel, 1, 0);
    edits->addWidget(m_pType, 1, 1);
    layout->addLayout(edits);
    auto* buttons = new QHBoxLayout;
    auto button = [this](QWidget* parent, const char* text, int id) {
        return MXSetControlId(new QPushButton(QString::fromUtf8(text), parent), id);
    };
    auto* add = button(this, "추가", 1622);
    auto* change = button(this, "변경", 1623);
    auto* remove = button(this, "삭제", 1624);
    auto* expand = button(this, "모두 펴기/접기", 1106);
    for (QPushButton* b : {add, change, remove, expand})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    auto* group = new QGroupBox(this);
    auto* groupLayout = new QHBoxLayout(group);
    // The schema is edited in the tree only: clearing, loading and saving are not offered.
    for (const auto& [text, id] :
         {std::pair{"초기화", 1230}, std::pair{"불러오기", 1123}, std::pair{"다른 이름으로 저장", 1229}}) {
        QPushButton* idle = button(group, text, id);
        idle->setEnabled(false);
        groupLayout->addWidget(idle);
    }
    layout->addWidget(group);
    resize(MXDialogUnitsToPixels(this, 220, 280));

    // A new data set rebuilds the tree from its store, so edits made to the previous tree are
    // dropped.
    connect(m_pDataSets, &QComboBox::currentIndexChanged, this, [this] {
        FillSchemaGrid();
        UpdateEditControls();
    });
    connect(m_pGrid, &QTreeWidget::currentItemChanged, this, [this] { UpdateEditControls(); });
    connect(add, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(change, &QPushButton::clicked, this, [this] { OnChange(); });
    connect(remove, &QPushButton::clicked, this, [this] { OnDelete(); });
    connect(expand, &QPushButton::clicked, this, [this] { OnExpandCollapseAll(); });
}

void CMXSchemaManageDlg::SetDataSets(const std::vector<MXDataSetEntry>& dataSets, CMXDBEngineArray* engines)
{
    m_arrDataSets = dataSets;
    m_pEngines = engines;
}

void CMXSchemaManageDlg::OnInitDialog()
{
    MXFillDataSetCombo(*m_pDataSets, m_arrDataSets);
    FillSchemaGrid();
    UpdateEditControls();
}

// The lists are filled before exec, so a second call starts again from the store rather than from
// the last edits.
int CMXSchemaManageDlg::DoModal()
{
    OnInitDialog();
    return exec() == QDialog::Accepted ? MX_IDOK : MX_IDCANCEL;
}

// Hangs the row directly under the category, which is what IsTable looks for. The value column is
// empty and read-only because a table has no type.
QTreeWidgetItem* CMXSchemaManageDlg::AddTableItem(const QString& name)
{
    QTreeWidgetItem* item = m_pGrid->AddTextItem(m_pCategory, name, QString());
    m_pGrid->SetReadOnly(item, true);
    m_pGrid->SetItemColors(item, Qt::black, QColor(255, 235, 90), Qt::black);
    return item;
}

// The type is shown as one of the numbered choices; TypeNumber supplies the selected one, or -1
// for a type that is not in the list.
QTreeWidgetItem* CMXSchemaManageDlg::AddFieldItem(QTreeWidgetItem* table, const QString& name, const QString& type)
{
    return m_pGrid->AddEnumItem(table, name, TypeChoices(), TypeNumber(type));
}

// Depth decides: a child of the category is a table, a child of a table is a field. Null is
// accepted and gives false, so callers can pass the current item unchecked.
bool CMXSchemaManageDlg::IsTable(const QTreeWidgetItem* item) const
{
    return item && item->parent() == m_pCategory;
}

// Empties the tree and m_schema first, then reads the store again. With no engine or no table
// list, just the category remains, and tables can still be added under it.
void CMXSchemaManageDlg::FillSchemaGrid()
{
    m_pGrid->Clear();
    m_schema.RemoveAll();
    m_pCategory = m_pGrid->AddCategory("Database Schema");
    m_pCategory->setExpanded(true);
    const int index = m_pDataSets->currentIndex();
    // The combo index is used directly as an index into m_arrDataSets, so both must keep the same
    // order. An empty combo has index -1, and the range test turns that into a null engine.
    CMXDBEngine* engine = index >= 0 && index < static_cast<int>(m_arrDataSets.size()) && m_pEngines
                              ? m_pEngines->FindByDataSetId(m_arrDataSets[static_cast<std::size_t>(index)].m_nId)
                              : nullptr;
    if (!engine)
        return;
    const std::unique_ptr<MXStringArray> tables = engine->GetTableNames();
    if (!tables)
        return;
    for (const std::string& name : *tables) {
        QTreeWidgetItem* tableItem = AddTableItem(Q(name));
        tableItem->setExpanded(true);
        auto table = std::make_unique<CMXSchemaTable>();
        table->SetName(name);
        // A null field list leaves the table in the tree without fields, and the loop goes on to
        // the next table.
        if (const std::unique_ptr<MXStringArray> fields = engine->GetFieldNames(name)) {
            for (const std::string& field : *fields) {
                const std::string type = engine->GetFieldType(name, field);
                // An empty type is taken to mean that the table or field does not exist: the
                // operator is told which one, and the listing stops there.
                if (type.empty()) {
                    std::string text = MSG_NO_FIELD;
                    text.replace(text.find("%s"), 2, name);
                    text.replace(text.find("%s"), 2, field);
                    MXMessageBox(text, std::string(), MXPromptIcon::None);
                    return;
                }
                AddFieldItem(tableItem, Q(field), Q(type));
            }
        }
        // m_schema receives the table with its name; the fields are put in the tree alone.
        m_schema.AddTable(std::move(table));
    }
}

void CMXSchemaManageDlg::UpdateEditControls()
{
    QTreeWidgetItem* item = m_pGrid->currentItem();
    const bool table = IsTable(item);
    // A field is what remains once null, the category, tables and items without a parent are ruled
    // out.
    const bool field = item && item != m_pCategory && !table && item->parent();
    m_pName->setVisible(table || field);
    m_pType->setVisible(field);
    m_pNameLabel->setText(table ? QString::fromUtf8("Table 이름 :") : field ? QString::fromUtf8("Field 이름 :") : "");
    m_pTypeLabel->setText(field ? QString::fromUtf8("Field 종류 :") : "");
    if (table || field)
        m_pName->setText(CMXPropertyGrid::Caption(item));
    // The type combo is not editable, so setCurrentText selects a matching entry and leaves the
    // selection as it is when none matches.
    if (field)
        m_pType->setCurrentText(CMXPropertyGrid::ValueText(item));
}

void CMXSchemaManageDlg::OnAdd()
{
    QTreeWidgetItem* item = m_pGrid->currentItem();
    // With nothing or the category selected, a table is added; with a table or field selected, a
    // field is added.
    if (!item || item == m_pCategory) {
        CMXTableNameDlg dialog(this);
        dialog.SetCaption(QString::fromUtf8("Table 추가"));
        if (dialog.DoModal() == MX_IDOK && !dialog.m_strName.isEmpty())
            m_pGrid->setCurrentItem(AddTableItem(dialog.m_strName));
    } else {
        // A selected field stands for its table, so the new field becomes its sibling and goes
        // below the same table.
        QTreeWidgetItem* table = IsTable(item) ? item : item->parent();
        CMXAddFieldDlg dialog(this);
        if (dialog.DoModal() == MX_IDOK && !dialog.m_strFieldName.empty()) {
            table->setExpanded(true);
            m_pGrid->setCurrentItem(AddFieldItem(table, Q(dialog.m_strFieldName), Q(dialog.m_strTypeText)));
        }
    }
    UpdateEditControls();
}

void CMXSchemaManageDlg::OnChange()
{
    QTreeWidgetItem* item = m_pGrid->currentItem();
    if (!item || item == m_pCategory) {
        MXMessageBox(MSG_NO_SELECTION, std::string(), MXPromptIcon::None);
        return;
    }
    if (IsTable(item)) {
        // The table keeps its place and its fields under the new name.
        CMXTableNameDlg dialog(this);
        dialog.SetCaption(QString::fromUtf8("Table 변경"));
        dialog.m_strName = CMXPropertyGrid::Caption(item);
        // Cancelling or leaving the name empty keeps the old caption.
        if (dialog.DoModal() == MX_IDOK && !dialog.m_strName.isEmpty())
            item->setText(0, dialog.m_strName);
    }
    UpdateEditControls();
}

// Removes the current table or field and moves the selection to a neighbour. The category is
// refused because the other rows hang below it.
void CMXSchemaManageDlg::OnDelete()
{
    QTreeWidgetItem* item = m_pGrid->currentItem();
    if (!item || item == m_pCategory || !item->parent() || CMXPropertyGrid::Caption(item).isEmpty()) {
        MXMessageBox(MSG_NO_SELECTION, std::string(), MXPromptIcon::None);
        return;
    }
    QTreeWidgetItem* parent = item->parent();
    const int index = parent->indexOfChild(item);
    // takeChild detaches the item and hands over ownership, so it must be deleted here; deleting a
    // table item also deletes its fields.
    delete parent->takeChild(index);
    const int count = parent->childCount();
    // The row that moved up into the gap is selected, or the new last row if the end was removed.
    // Of three rows, deleting index 0 selects the new index 0, and deleting index 2 leaves a count
    // of 2 and selects index 1.
    QTreeWidgetItem* next = count == 0 ? nullptr : parent->child(index < count ? index : count - 1);
    m_pGrid->setCurrentItem(next);
    if (!next)
        m_pGrid->clearSelection();
    UpdateEditControls();
}

// m_bExpanded records what the last press did, not the state of single rows. It starts false, so
// the first press unfolds the tree.
void CMXSchemaManageDlg::OnExpandCollapseAll()
{
    m_pGrid->SetAllExpanded(!m_bExpanded);
    // Folding leaves the category open, so the tables stay in sight.
    if (m_bExpanded && m_pCategory)
        m_pCategory->setExpanded(true);
    m_bExpanded = !m_bExpanded;
}
