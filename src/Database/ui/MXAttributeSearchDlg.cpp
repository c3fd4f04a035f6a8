/*
 * Searches the attribute tables of the open data sets and leads from a result row to its entity on
 * the map. The choices narrow step by step: picking a file sets m_nDataSetId and fills the tables,
 * picking a table fills the fields, and the search runs on the engine found by that id. Queries
 * use the members, not the controls, so ReadControls has to run before them; ShowControls writes
 * the members back. m_rowEntities runs parallel to the list rows and has to change together with
 * them.
 */
#include "Database/ui/MXAttributeSearchDlg.h"

#include "Control/MXDialogPlacement.h"
#include "Control/MXDialogUtil.h"
#include "Database/MXDBEngine.h"
#include "Platform/Prompt.h"
#include "Platform/UserMessages.h"
#include "Vector/Data/MXEntity.h"
#include "Vector/Edit/MXSelect.h"
#include "Vector/Engine/MXMapFileSet.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

constexpr char MSG_NO_GRAPHICS[] = "그래픽 데이터가 없습니다.";

QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

CMXAttributeSearchDlg::CMXAttributeSearchDlg(QWidget* parent) : QDialog(parent)
{
    MXSetControlId(this, IDD);
    setWindowTitle(QString::fromUtf8("속성 검색"));
    setModal(false);
    QFont font(QStringLiteral("굴림"));
    font.setPointSize(9);
    setFont(font);
    auto* group = new QGroupBox(this);
    auto* top = new QGridLayout(group);
    m_pFile = MXSetControlId(new QComboBox(group), IDC_FILE);
    m_pTable = MXSetControlId(new QComboBox(group), IDC_TABLE);
    m_pFieldCheck = MXSetControlId(new QCheckBox(QStringLiteral("Field "), group), IDC_FIELD_CHECK);
    m_pField = MXSetControlId(new QComboBox(group), IDC_FIELD);
    m_pField->setEditable(true);
    m_pField->setInsertPolicy(QComboBox::NoInsert);
    top->addWidget(new QLabel(QString::fromUtf8("File 명"), group), 0, 0);
    top->addWidget(m_pFile, 0, 1);
    top->addWidget(new QLabel(QString::fromUtf8("Table 명"), group), 1, 0);
    top->addWidget(m_pTable, 1, 1);
    top->addWidget(m_pFieldCheck, 2, 0);
    top->addWidget(m_pField, 2, 1);
    m_pWord = MXSetControlId(new QLineEdit(this), IDC_WORD);
    auto* search = MXSetControlId(new QPushButton(QString::fromUtf8("검색"), this), IDC_SEARCH);
    search->setDefault(true);
    auto* wordRow = new QHBoxLayout;
    wordRow->addWidget(new QLabel(QString::fromUtf8("검색 단어"), this));
    wordRow->addWidget(m_pWord, 1);
    wordRow->addWidget(search);
    m_pList = MXSetControlId(new QTableWidget(this), IDC_LIST);
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pList->setShowGrid(true);
    m_pList->verticalHeader()->hide();
    auto* matching = new QGroupBox(QStringLiteral("Matching"), this);
    m_pExact = MXSetControlId(new QRadioButton(QStringLiteral("Exact "), matching), IDC_EXACT);
    m_pPartial = MXSetControlId(new QRadioButton(QStringLiteral("Partial "), matching), IDC_PARTIAL);
    auto* matchingLayout = new QHBoxLayout(matching);
    matchingLayout->addWidget(m_pExact);
    matchingLayout->addWidget(m_pPartial);
    auto* category = new QGroupBox(QStringLiteral("Category"), this);
    m_pCategory = MXSetControlId(new QLineEdit(category), IDC_CATEGORY);
    m_pCategory->setReadOnly(true);
    (new QHBoxLayout(category))->addWidget(m_pCategory);
    auto* options = new QHBoxLayout;
    options->addWidget(matching);
    options->addWidget(category);
    auto* view = MXSetControlId(new QPushButton(QStringLiteral("View"), this), IDC_VIEW);
    auto* ok = MXSetControlId(new QPushButton(QStringLiteral("OK"), this), IDC_OK);
    auto* cancel = MXSetControlId(new QPushButton(QStringLiteral("Cancel"), this), IDC_CANCEL);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(view);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(wordRow);
    layout->addWidget(m_pList, 1);
    layout->addLayout(options);
    layout->addLayout(buttons);
    resize(MXDialogUnitsToPixels(this, 191, 245));
    ShowControls();

    connect(m_pExact, &QRadioButton::clicked, this, &CMXAttributeSearchDlg::OnExact);
    connect(m_pPartial, &QRadioButton::clicked, this, &CMXAttributeSearchDlg::OnPartial);
    connect(view, &QPushButton::clicked, this, &CMXAttributeSearchDlg::OnView);
    connect(search, &QPushButton::clicked, this, &CMXAttributeSearchDlg::OnSearch);
    connect(m_pFieldCheck, &QCheckBox::clicked, this, &CMXAttributeSearchDlg::OnFieldCheck);
    // The activated signal comes only from a choice by the user, so filling these boxes in code
    // does not call the handlers; Refresh therefore calls OnFileChange itself.
    connect(m_pFile, &QComboBox::activated, this, &CMXAttributeSearchDlg::OnFileChange);
    connect(m_pTable, &QComboBox::activated, this, &CMXAttributeSearchDlg::OnTableChange);
    connect(ok, &QPushButton::clicked, this, &CMXAttributeSearchDlg::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::hide);
    MXKeepDialogPlace(this);
    MXAddDataSetObserver(this);
}

CMXAttributeSearchDlg::~CMXAttributeSearchDlg()
{
    // Undoes the registration made in the constructor, so that no pointer to a deleted dialog
    // stays behind.
    MXRemoveDataSetObserver(this);
}

// Drops the rows and their entity pointers together, so OnView finds no selected row and cannot
// reach an entity from an earlier search.
void CMXAttributeSearchDlg::OnObjectsLeaving()
{
    m_pList->setRowCount(0);
    m_rowEntities.clear();
}

void CMXAttributeSearchDlg::ReadControls()
{
    m_strFieldName = m_pField->currentText().toStdString();
    m_strTableName = m_pTable->currentText().toStdString();
    m_bFieldCheck = m_pFieldCheck->isChecked() ? 1 : 0;
    m_strSearchWord = m_pWord->text().toStdString();
    m_nMatching = m_pPartial->isChecked() ? MX_SEARCH_PARTIAL : MX_SEARCH_EXACT;
    m_strCategory = m_pCategory->text().toStdString();
}

void CMXAttributeSearchDlg::ShowControls()
{
    m_pFieldCheck->setChecked(m_bFieldCheck != 0);
    m_pWord->setText(Q(m_strSearchWord));
    // The two buttons share a parent and exclude each other, so unchecking the checked one does
    // nothing by itself; checking the other moves the mark.
    m_pExact->setChecked(m_nMatching == MX_SEARCH_EXACT);
    m_pPartial->setChecked(m_nMatching == MX_SEARCH_PARTIAL);
    m_pCategory->setText(Q(m_strCategory));
}

// Looked up by id at each use instead of keeping a pointer. Callers must expect null, either
// because no engine list is set or because it has none for m_nDataSetId.
CMXDBEngine* CMXAttributeSearchDlg::Engine() const
{
    return m_pDBEngines ? m_pDBEngines->FindByDataSetId(m_nDataSetId) : nullptr;
}

CMXVectorEngine* CMXAttributeSearchDlg::DataSet() const
{
    return m_pMapFileSet ? m_pMapFileSet->FindById(m_nDataSetId) : nullptr;
}

void CMXAttributeSearchDlg::Refresh()
{
    m_pFile->clear();
    if (m_pMapFileSet) {
        // GetNext walks a cursor kept in the set, so each walk has to rewind it first.
        m_pMapFileSet->MoveFirst();
        const int n = m_pMapFileSet->GetCount();
        for (int i = 0; i < n; ++i)
            if (CMXVectorEngine* dataSet = m_pMapFileSet->GetNext())
                m_pFile->addItem(Q(dataSet->m_pszFilePath));
    }
    if (m_pFile->count() > 0)
        m_pFile->setCurrentIndex(0);
    // Clearing removes items and headers but keeps the table's size, so rows and columns are set
    // to zero as well.
    m_pList->clear();
    m_pList->setRowCount(0);
    m_pList->setColumnCount(0);
    m_rowEntities.clear();
    OnFileChange();
    ShowControls();
}

void CMXAttributeSearchDlg::OnFileChange()
{
    ReadControls();
    const std::string path = m_pFile->currentText().toStdString();
    m_pTable->clear();
    if (!m_pMapFileSet || !m_pDBEngines)
        return;
    CMXDBEngine* engine = nullptr;
    m_pMapFileSet->MoveFirst();
    const int n = m_pMapFileSet->GetCount();
    // The path text is the only link from the box to a data set. If two data sets share a path,
    // the loop passes over one without an engine and stops at the first that has one.
    for (int i = 0; i < n && !engine; ++i) {
        CMXVectorEngine* dataSet = m_pMapFileSet->GetNext();
        if (!dataSet || dataSet->m_pszFilePath != path)
            continue;
        m_nDataSetId = dataSet->m_nDataSetId;
        engine = m_pDBEngines->FindByDataSetId(m_nDataSetId);
    }
    if (!engine)
        return;
    if (const std::unique_ptr<MXStringArray> tables = engine->GetTableNames())
        for (const std::string& table : *tables)
            m_pTable->addItem(Q(table));
    if (m_pTable->count() > 0)
        m_pTable->setCurrentIndex(0);
}

// Appends to the field box and queries m_strTableName, so callers clear the box and run
// ReadControls first. A count of zero or less, or a null name list, adds nothing.
void CMXAttributeSearchDlg::FillFields()
{
    CMXDBEngine* engine = Engine();
    if (!engine)
        return;
    const std::int16_t nCount = engine->GetFieldCount(m_strTableName);
    const std::unique_ptr<MXStringArray> names = nCount > 0 ? engine->GetFieldNames(m_strTableName) : nullptr;
    if (!names)
        return;
    QStringList items;
    // Both limits hold: 5 names with a count of 3 give the first 3.
    for (std::size_t i = 0; i < names->size() && i < std::size_t(nCount); ++i)
        items << Q((*names)[i]);
    // Sorted for the box only; the result columns keep the engine's order.
    items.sort();
    m_pField->addItems(items);
    m_pField->setCurrentIndex(0);
}

void CMXAttributeSearchDlg::OnTableChange()
{
    // Clearing the box before ReadControls empties m_strFieldName too, so a field of the previous
    // table is not carried over.
    m_pField->clear();
    ReadControls();
    FillFields();
}

void CMXAttributeSearchDlg::OnFieldCheck()
{
    m_pField->clear();
    ReadControls();
    if (m_bFieldCheck)
        FillFields();
}

void CMXAttributeSearchDlg::OnSearch()
{
    ReadControls();
    m_pList->clear();
    m_pList->setRowCount(0);
    m_pList->setColumnCount(0);
    CMXDBEngine* engine = Engine();
    const std::int16_t nCount = engine ? engine->GetFieldCount(m_strTableName) : 0;
    const std::unique_ptr<MXStringArray> names = nCount > 0 ? engine->GetFieldNames(m_strTableName) : nullptr;
    if (names && names->size() >= std::size_t(nCount)) {
        m_pList->setColumnCount(nCount);
        // The count is above zero here, since names would be null otherwise. A viewport 300 pixels
        // wide with 4 fields gives 75 pixels each.
        const int nWidth = m_pList->viewport()->width() / nCount;
        for (int i = 0; i < nCount; ++i) {
            auto* header = new QTableWidgetItem(Q((*names)[std::size_t(i)]));
            header->setTextAlignment(Qt::AlignCenter);
            m_pList->setHorizontalHeaderItem(i, header);
            m_pList->setColumnWidth(i, nWidth);
        }
    }
    RunSearch();
}

// Column 0 opens the row in both the list and m_rowEntities, so the cells of a row must come in
// order from 0. Text beyond the last list column is dropped, but the row and its entity remain.
void CMXAttributeSearchDlg::SetCell(int nRow, int nColumn, const std::string& text, CMXEntity* pEntity)
{
    if (nColumn == 0) {
        m_pList->insertRow(nRow);
        m_rowEntities.insert(m_rowEntities.begin() + nRow, pEntity);
    }
    if (nColumn < m_pList->columnCount())
        m_pList->setItem(nRow, nColumn, new QTableWidgetItem(Q(text)));
}

void CMXAttributeSearchDlg::RunSearch()
{
    m_pList->setRowCount(0);
    m_rowEntities.clear();
    CMXDBEngine* engine = Engine();
    if (!engine)
        return;
    MXAttributeSearchQuery query;
    query.m_strTable = m_strTableName;
    query.m_strField = m_strFieldName;
    query.m_bFieldCheck = m_bFieldCheck != 0;
    query.m_strWord = m_strSearchWord;
    query.m_nMatching = m_nMatching;
    const MXAttributeSearchResult result = MXRunAttributeSearch(*engine, DataSet(), query);
    int nRow = 0;
    for (const MXAttributeSearchRow& row : result.m_rows) {
        for (std::size_t i = 0; i < row.m_cells.size(); ++i)
            SetCell(nRow, static_cast<int>(i), row.m_cells[i], row.m_pEntity);
        // A result without cells still opens a row. Without it, the next insert would land past
        // the end of m_rowEntities.
        if (row.m_cells.empty())
            SetCell(nRow, 0, std::string(), row.m_pEntity);
        ++nRow;
    }
    ShowControls();
    // Shown after the list is filled, so rows that came back along with an error stay visible.
    if (!result.m_strError.empty())
        MXMessageBox("검색하지 못했습니다.\n" + result.m_strError, windowTitle().toStdString(), MXPromptIcon::Error);
}

// Gives null for a row outside the list and also for a row stored without an entity.
CMXEntity* CMXAttributeSearchDlg::RowEntity(int nRow) const
{
    return nRow >= 0 && std::size_t(nRow) < m_rowEntities.size() ? m_rowEntities[std::size_t(nRow)] : nullptr;
}

void CMXAttributeSearchDlg::OnView()
{
    CMXSelect* select = m_fnGetSelect ? m_fnGetSelect() : nullptr;
    if (!select)
        return;
    // The old selection is dropped even when no row is chosen or the row has no entity.
    select->Restart();
    const QList<QTableWidgetItem*> selected = m_pList->selectedItems();
    if (selected.isEmpty())
        return;
    CMXEntity* entity = RowEntity(selected.first()->row());
    if (!entity) {
        MXMessageBox(MSG_NO_GRAPHICS, QCoreApplication::applicationName().toStdString(), MXPromptIcon::None);
        return;
    }
    select->m_listSelected.AddTail(entity);
    select->m_nSelectState = MX_SELECT_DONE;
    // The message passes the address of this local copy, which is valid only while the call runs,
    // so the receiver must not keep it.
    CMXMBR mbr = entity->m_mxMBR;
    if (m_fnSendToActiveView)
        m_fnSendToActiveView(UWM_MX_ZOOM_TO_RECT, reinterpret_cast<std::uintptr_t>(&mbr), 0);
}

// Clears the selection in the views, stores the control values in the members and hides. Cancel
// does only the hiding.
void CMXAttributeSearchDlg::OnOK()
{
    if (m_fnSendToViews)
        m_fnSendToViews(UWM_MX_CLEAR_SELECTION, 0, 0);
    ReadControls();
    hide();
}
