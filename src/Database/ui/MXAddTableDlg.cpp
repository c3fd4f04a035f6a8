/*
 * Builds the dialog in which an operator names a new table and describes its fields in a grid.
 * UpdateData moves the name and the count between the edit boxes and the members, FillGrid draws
 * the grid from the ID, name and type arrays, and CopyGridToArrays reads the cells back. DoModal
 * starts with a grid that has no fields, OnBuildGrid resizes it to the typed count, and OnOK
 * leaves the result in the public members for the caller. Grid row 0 holds the titles, so field i
 * sits in row i + 1.
 */
#include "Database/ui/MXAddTableDlg.h"

#include "Control/MXDialogPlacement.h"
#include "Control/MXDialogUtil.h"
#include "Platform/Prompt.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr const char* kTypeTexts[] = {"string", "long", "short", "double"};

QTableWidgetItem* Cell(const std::string& text, bool bFixed)
{
    auto* cell = new QTableWidgetItem(QString::fromStdString(text));
    cell->setTextAlignment(Qt::AlignCenter);
    // With ItemIsEnabled as its sole flag the cell can be neither selected nor edited, so the
    // grid's edit triggers open no editor on a title or an ID.
    if (bFixed)
        cell->setFlags(Qt::ItemIsEnabled);
    return cell;
}

} // namespace

void CMXFieldGridCtrl::FillListEditor(int nColumn, QListWidget* pList)
{
    if (nColumn != 2 || !pList)
        return;
    for (const char* type : kTypeTexts)
        pList->addItem(QString::fromLatin1(type));
}

CMXAddTableDlg::CMXAddTableDlg(QWidget* parent) : QDialog(parent ? parent : MXMainWindow())
{
    setWindowTitle(QString::fromUtf8("Table 추가"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QGridLayout;
    top->addWidget(new QLabel(QString::fromUtf8("Table 명"), this), 0, 0);
    m_pName = MXSetControlId(new QLineEdit(this), 1044);
    top->addWidget(m_pName, 0, 1, 1, 2);
    top->addWidget(new QLabel(QString::fromUtf8("Field 수"), this), 1, 0);
    m_pCount = MXSetControlId(new QLineEdit(this), 1045);
    m_pCount->setValidator(new QIntValidator(0, 32766, m_pCount));
    top->addWidget(m_pCount, 1, 1);
    auto* build = MXSetControlId(new QPushButton(QString::fromUtf8("추가"), this), 1049);
    top->addWidget(build, 1, 2);
    layout->addLayout(top);
    m_pGrid = MXSetControlId(new CMXFieldGridCtrl(this), 1001);
    m_pGrid->verticalHeader()->hide();
    m_pGrid->horizontalHeader()->hide();
    m_pGrid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                             QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    layout->addWidget(m_pGrid, 1);
    auto* buttons = new QHBoxLayout;
    auto* ok = MXSetControlId(new QPushButton("OK", this), 1);
    ok->setDefault(true);
    auto* cancel = MXSetControlId(new QPushButton("Cancel", this), 2);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    resize(MXDialogUnitsToPixels(this, 130, 183));

    connect(build, &QPushButton::clicked, this, [this] { OnBuildGrid(); });
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

CMXAddTableDlg::~CMXAddTableDlg() {}

void CMXAddTableDlg::OnInitDialog()
{
    // Without IDs FillGrid draws the title row alone; field rows appear once OnBuildGrid has run.
    m_arrIds.clear();
    UpdateData(false);
    FillGrid();
    UpdateData(true);
    MXKeepDialogPlace(this);
}

int CMXAddTableDlg::DoModal()
{
    OnInitDialog();
    return exec() == QDialog::Accepted ? MX_IDOK : MX_IDCANCEL;
}

// True reads the controls into the members, false writes the members into the controls. An empty
// count box fails the conversion and brings the warning, but nothing is returned, so the calling
// method carries on with the count it had.
void CMXAddTableDlg::UpdateData(bool bSaveAndValidate)
{
    if (bSaveAndValidate) {
        m_strTableName = m_pName->text().toStdString();
        bool ok = false;
        const int count = m_pCount->text().toInt(&ok);
        // A count that is no whole number keeps the previous one.
        if (ok && count >= 0)
            m_nFieldCount = static_cast<short>(count);
        else
            MXMessageBox("정수를 입력하십시오.", "Table 추가", MXPromptIcon::Warning);
        return;
    }
    m_pName->setText(QString::fromStdString(m_strTableName));
    m_pCount->setText(QString::number(m_nFieldCount));
}

void CMXAddTableDlg::CopyGridToArrays()
{
    m_arrNames.clear();
    m_arrTypes.clear();
    // Starts below the title row. A cell without an item counts as empty text, which keeps both
    // arrays as long as the number of field rows.
    for (int row = 1; row < m_pGrid->rowCount(); ++row) {
        const QTableWidgetItem* name = m_pGrid->item(row, 1);
        const QTableWidgetItem* type = m_pGrid->item(row, 2);
        m_arrNames.push_back(name ? name->text().toStdString() : std::string());
        m_arrTypes.push_back(type ? type->text().toStdString() : std::string());
    }
}

// The cells must be copied before FillGrid, whose clear() deletes them. Going from 2 fields to 4
// makes the IDs "0" to "3": rows 1 and 2 get their texts back, rows 3 and 4 are blank.
void CMXAddTableDlg::OnBuildGrid()
{
    UpdateData(true);
    CopyGridToArrays();
    m_arrIds.clear();
    for (int i = 0; i < m_nFieldCount; ++i)
        m_arrIds.push_back(std::to_string(i));
    FillGrid();
    // Shows the count really in use, which matters after an entry that was turned down.
    UpdateData(false);
}

void CMXAddTableDlg::FillGrid()
{
    const int rows = static_cast<int>(m_arrIds.size()) + 1;
    m_pGrid->clear();
    m_pGrid->setColumnCount(3);
    m_pGrid->setRowCount(rows);
    m_pGrid->SetColumnEditorType(0, MX_GRID_EDITOR_NONE);
    m_pGrid->SetColumnEditorType(1, MX_GRID_EDITOR_TEXT);
    m_pGrid->SetColumnEditorType(2, MX_GRID_EDITOR_LIST);
    const char* titles[] = {"ID", "Field Name", "Field Type"};
    for (int column = 0; column < 3; ++column)
        m_pGrid->setItem(0, column, Cell(titles[column], true));
    for (int row = 1; row < rows; ++row) {
        const auto index = static_cast<std::size_t>(row - 1);
        m_pGrid->setItem(row, 0, Cell(m_arrIds[index], true));
        // The arrays still have the length of the previous grid, so a row beyond their end starts
        // blank.
        m_pGrid->setItem(row, 1, Cell(index < m_arrNames.size() ? m_arrNames[index] : std::string(), false));
        m_pGrid->setItem(row, 2, Cell(index < m_arrTypes.size() ? m_arrTypes[index] : std::string(), false));
    }
    m_pGrid->resizeRowsToContents();
    m_pGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
}

void CMXAddTableDlg::OnOK()
{
    UpdateData(true);
    // Cells edited since the last rebuild reach the arrays only through this copy.
    CopyGridToArrays();
    accept();
}
