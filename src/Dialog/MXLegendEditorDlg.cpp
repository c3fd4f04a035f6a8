/*
 * Edits the classes of a legend table in a working list, m_listRange, and copies them into the
 * table on OK or Save As. DoModal loads the list from m_pTable; the handlers change it and call
 * OnRangeListChanged, which rebuilds the rows. The number fields travel through UpdateData:
 * OnApply makes equal classes from them, and after an add or delete FieldsFromList derives them
 * from the list. Leaving a field recomputes the interval or the level count from the others. Set
 * m_pTable before DoModal; without it the list starts empty and nothing is stored.
 */
#include "Dialog/MXLegendEditorDlg.h"

#include "Control/MXDialogUtil.h"
#include "Control/MXFileDialog.h"
#include "Control/MXNumericEdit.h"
#include "Control/MXRangeListCtrl.h"
#include "Dialog/MXAddRangeDlg.h"
#include "Dialog/MXColorSelectDlg.h"
#include "ImageEngine/MXLegendTable.h"
#include "Platform/MXTableFile.h"
#include "Platform/Prompt.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <set>

namespace {

constexpr double kFieldLimit = 2147483647.0;

// A value cut to hundredths toward zero, as a 32-bit count of hundredths. A value that
// already lies on the hundredths grid keeps its last hundredth despite binary rounding
// (33.33 * 100 is 3332.9999...), so the tiny nudge away from zero.
double CutToHundredths(double x)
{
    double hundredths = x * 100.0;
    hundredths += hundredths < 0 ? -1e-7 : 1e-7;
    // Converting a double outside the int range is undefined, so the clamp comes first and results
    // stay within -21474836.48 and 21474836.47. 1.239 becomes 123 hundredths, so 1.23, and -1.239
    // becomes -1.23.
    hundredths = std::clamp(hundredths, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX));
    return static_cast<double>(static_cast<std::int32_t>(hundredths)) / 100.0;
}

QString Text(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

CMXLegendEditorDlg::CMXLegendEditorDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle("Legend Editor");
    auto* layout = new QVBoxLayout(this);

    auto* information = new QGroupBox("Information", this);
    auto* grid = new QGridLayout(information);
    m_pMinimumEdit = MXSetControlId(new CMXNumericEdit(information), 10090);
    m_pMaximumEdit = MXSetControlId(new CMXNumericEdit(information), 10093);
    m_pIntervalEdit = MXSetControlId(new CMXNumericEdit(information), 10091);
    m_pLevelCountEdit = MXSetControlId(new CMXNumericEdit(information), 10092);
    const std::pair<const char*, CMXNumericEdit*> fields[] = {{"Minimum ", m_pMinimumEdit},
                                                              {"Maximum", m_pMaximumEdit},
                                                              {"Interval   ", m_pIntervalEdit},
                                                              {"Level Count", m_pLevelCountEdit}};
    int row = 0;
    for (const auto& [label, edit] : fields) {
        grid->addWidget(new QLabel(label, information), row, 0);
        grid->addWidget(edit, row, 1);
        edit->setReadOnly(true);
        // Lets eventFilter see the field lose focus, which starts the recomputing of the other
        // fields.
        edit->installEventFilter(this);
        ++row;
    }
    auto* commands = new QVBoxLayout;
    m_pApply = MXSetControlId(new QPushButton("Apply", information), 10094);
    m_pAdd = MXSetControlId(new QPushButton("Add", information), 10096);
    m_pDelete = MXSetControlId(new QPushButton("Delete", information), 10104);
    auto* setColor = MXSetControlId(new QPushButton("Set Color", information), 10101);
    for (QPushButton* button : {m_pApply, m_pAdd, m_pDelete, setColor}) {
        button->setAutoDefault(false);
        commands->addWidget(button);
    }
    grid->addLayout(commands, 0, 2, 4, 1);
    layout->addWidget(information);

    m_pClassList = MXSetControlId(new CMXRangeListCtrl(this), 10095);
    // The list control is given the dialog's own m_listRange, not a copy; its RangeListChanged
    // signal, connected below, makes the dialog show the list again.
    m_pClassList->SetRangeList(&m_listRange);
    m_pClassList->setMinimumSize(420, 220);
    layout->addWidget(m_pClassList, 1);

    auto* bottom = new QHBoxLayout;
    auto* saveAs = MXSetControlId(new QPushButton("Save As", this), 10037);
    auto* ok = MXSetControlId(new QPushButton("OK", this), 1);
    auto* cancel = MXSetControlId(new QPushButton("Cancel", this), 2);
    saveAs->setAutoDefault(false);
    cancel->setAutoDefault(false);
    ok->setDefault(true);
    bottom->addWidget(saveAs);
    bottom->addStretch();
    bottom->addWidget(ok);
    bottom->addWidget(cancel);
    layout->addLayout(bottom);

    connect(m_pApply, &QPushButton::clicked, this, &CMXLegendEditorDlg::OnApply);
    connect(m_pAdd, &QPushButton::clicked, this, &CMXLegendEditorDlg::OnAdd);
    connect(m_pDelete, &QPushButton::clicked, this, &CMXLegendEditorDlg::OnDelete);
    connect(setColor, &QPushButton::clicked, this, &CMXLegendEditorDlg::OnSetColor);
    connect(saveAs, &QPushButton::clicked, this, &CMXLegendEditorDlg::OnSaveAs);
    connect(ok, &QPushButton::clicked, this, &CMXLegendEditorDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_pClassList, &CMXRangeListCtrl::RangeListChanged, this, &CMXLegendEditorDlg::OnRangeListChanged);
}

int CMXLegendEditorDlg::DoModal()
{
    // The column widths follow the list's laid-out width.
    layout()->activate();
    FillFromTable();
    return exec() == QDialog::Accepted ? MX_IDOK : MX_IDCANCEL;
}

void CMXLegendEditorDlg::UpdateData(bool bSave)
{
    if (bSave) {
        // Text that is no number reads as 0. The fields show two decimals, so what comes back may
        // be rounded: an interval of 3.3333 is shown as "3.33" and read as 3.33.
        m_dMinimum = std::atof(m_pMinimumEdit->text().toStdString().c_str());
        m_dMaximum = std::atof(m_pMaximumEdit->text().toStdString().c_str());
        m_dInterval = std::atof(m_pIntervalEdit->text().toStdString().c_str());
        m_nLevelCount = std::atoi(m_pLevelCountEdit->text().toStdString().c_str());
        return;
    }
    m_pMinimumEdit->setText(QString::asprintf("%.2lf", m_dMinimum));
    m_pMaximumEdit->setText(QString::asprintf("%.2lf", m_dMaximum));
    m_pIntervalEdit->setText(QString::asprintf("%.2lf", m_dInterval));
    m_pLevelCountEdit->setText(QString::asprintf("%d", m_nLevelCount));
}

void CMXLegendEditorDlg::FillFromTable()
{
    for (QPushButton* button : {m_pApply, m_pAdd, m_pDelete})
        button->setEnabled(true);
    m_pLevelCountEdit->setReadOnly(true);

    m_pClassList->clear();
    m_listRange.clear();
    m_pClassList->setColumnCount(5);
    m_pClassList->setHeaderLabels({"", "Min", "Max", "Description", "Color"});
    const int width = m_pClassList->width();
    const int widths[] = {width / 8, width / 7, width / 7, static_cast<int>(width / 2.5), width / 7};
    for (int column = 0; column < 5; ++column)
        m_pClassList->setColumnWidth(column, widths[column]);

    m_nClassCount = m_pTable ? m_pTable->GetCount() : 0;
    for (int i = 0; i < m_nClassCount; ++i) {
        std::string description = m_pTable->GetDescription(i);
        // A class without a description is shown, and later stored, with a text made from its
        // bounds.
        if (MXIsBlank(description))
            description = MXRangeText(m_pTable->GetMin(i), m_pTable->GetMax(i));
        description = MXTrimRightSpaces(MXTrimLeftSpaces(description));
        m_listRange.emplace_back(m_pTable->GetMin(i), m_pTable->GetMax(i), description, m_pTable->GetColor(i));
    }
    // The maximum is the last class's end in table order, the minimum the first start
    // after sorting. An empty table shows zeros.
    m_dMaximum = m_listRange.empty() ? 0.0 : m_listRange.back().GetMax();
    m_listRange.sort();
    // The fields it writes still have the old minimum, interval and level count; the UpdateData at
    // the end puts in the new ones.
    OnRangeListChanged();
    m_dMinimum = m_listRange.empty() ? 0.0 : m_listRange.front().GetMin();
    // The mean class width: bounds 0 to 40 in 3 classes give 13.33. The check keeps an empty table
    // from dividing by zero.
    m_dInterval = m_nClassCount > 0 ? (m_dMaximum - m_dMinimum) / m_nClassCount : 0.0;
    m_nLevelCount = m_nClassCount;

    m_pIntervalEdit->SetInputRule(MX_INPUT_REAL, 255, -kFieldLimit, kFieldLimit);
    m_pMaximumEdit->SetInputRule(MX_INPUT_REAL, 255, -kFieldLimit, kFieldLimit);
    m_pMinimumEdit->SetInputRule(MX_INPUT_REAL, 255, -kFieldLimit, kFieldLimit);
    m_pLevelCountEdit->SetInputRule(MX_INPUT_INTEGER, 255, 0, kFieldLimit);
    UpdateData(false);
}

void CMXLegendEditorDlg::OnRangeListChanged()
{
    m_nClassCount = static_cast<int>(m_listRange.size());
    m_pClassList->clear();
    for (const CMXRangeItem& item : m_listRange) {
        // Row n has to stay the n-th class of the list, since OnDelete and OnSetColor use row
        // numbers as positions. The bounds are rounded for display only; the list keeps the full
        // values.
        m_pClassList->addTopLevelItem(new QTreeWidgetItem(
            {QStringLiteral(" "), QString::asprintf("%.2f", item.GetMin()), QString::asprintf("%.2f", item.GetMax()),
             Text(item.GetDescription()), QString::number(static_cast<long>(item.GetColor()))}));
    }
    m_pClassList->FitColumnsToValues();
    // This overwrites field text that was typed but not yet read, so a handler that needs it calls
    // UpdateData(true) first, as OnApply does.
    UpdateData(false);
}

void CMXLegendEditorDlg::FieldsFromList()
{
    // The two ends are the highest and lowest bounds only while the list is in ascending order.
    m_dMaximum = m_listRange.empty() ? 0.0 : m_listRange.back().GetMax();
    m_dMinimum = m_listRange.empty() ? 0.0 : m_listRange.front().GetMin();
    m_nClassCount = static_cast<int>(m_listRange.size());
    m_dInterval = m_nClassCount > 0 ? (m_dMaximum - m_dMinimum) / m_nClassCount : 0.0;
    m_nLevelCount = m_nClassCount;
    UpdateData(false);
}

void CMXLegendEditorDlg::OnApply()
{
    UpdateData(true);
    if (!(m_dMaximum > m_dMinimum))
        return;
    if (m_nLevelCount <= 0) {
        MXMessageBox("Level Count must be greater than 0");
        return;
    }
    if (!(m_dInterval > 0)) {
        MXMessageBox("Interval must be grater than 0");
        return;
    }
    // The old colours are saved before the list is cleared, to be handed to the new classes.
    std::vector<std::uint32_t> colors;
    for (const CMXRangeItem& item : m_listRange)
        colors.push_back(item.GetColor());
    // With no classes to take colours from, the new ones are white.
    if (colors.empty())
        colors.push_back(0xFFFFFF);
    m_nClassCount = m_nLevelCount;
    m_listRange.clear();

    m_dInterval = CutToHundredths(m_dInterval);
    m_dMinimum = CutToHundredths(m_dMinimum);
    double lower = m_dMinimum;
    for (int i = 0; i < m_nLevelCount; ++i) {
        // Each end is cut and becomes the next start, so the classes join without gaps and binary
        // rounding does not build up. Only minimum, interval and count shape them: 0, 3.33 and 3
        // levels give 0 to 3.33, 3.33 to 6.66 and 6.66 to 9.99.
        const double upper = CutToHundredths(lower + m_dInterval);
        // Colours repeat when there are more levels than saved colours: with 3 colours, 5 levels
        // use 0, 1, 2, 0, 1.
        m_listRange.emplace_back(lower, upper, MXRangeText(lower, upper),
                                 colors[static_cast<std::size_t>(i) % colors.size()]);
        lower = CutToHundredths(upper);
    }
    OnRangeListChanged();
}

void CMXLegendEditorDlg::OnAdd()
{
    CMXAddRangeDlg dialog(this);
    dialog.m_strDescription.clear();
    dialog.m_crColor = 0xFFFFFF;
    dialog.m_dLower = 0.0;
    dialog.m_dUpper = 0.0;
    dialog.m_pRangeList = &m_listRange;
    dialog.m_nPropose = 1;
    if (dialog.DoModal() != MX_IDOK)
        return;
    MXInsertRange(m_listRange, CMXRangeItem(dialog.m_dLower, dialog.m_dUpper, dialog.m_strDescription.toStdString(),
                                            dialog.m_crColor));
    // Relabelling comes before the redraw, so the rows show the final texts. FieldsFromList comes
    // last, as the redraw has written the fields with the old bounds.
    MXRelabelRanges(m_listRange);
    OnRangeListChanged();
    FieldsFromList();
}

void CMXLegendEditorDlg::OnDelete()
{
    std::set<int> rows;
    for (const QModelIndex& index : m_pClassList->selectionModel()->selectedRows())
        rows.insert(index.row());
    if (rows.empty())
        return;
    // The classes of the chosen rows, by position: their shown texts may match others.
    std::vector<MXRangeList::iterator> chosen;
    // All iterators are collected before the first removal, because removing a class shifts the
    // positions after it: with rows 1 and 3 chosen, row 3 would then name the former row 4. This
    // needs the other iterators to stay valid when one class is removed.
    for (int row : rows) {
        const auto item = MXRangeAt(m_listRange, row);
        if (item != m_listRange.end())
            chosen.push_back(item);
    }
    for (const auto& item : chosen)
        MXRemoveRange(m_listRange, item);
    MXRelabelRanges(m_listRange);
    OnRangeListChanged();
    FieldsFromList();
}

void CMXLegendEditorDlg::OnSetColor()
{
    std::set<int> rows;
    for (const QModelIndex& index : m_pClassList->selectionModel()->selectedRows())
        rows.insert(index.row());
    // One selected row counts as none: the colours then go to all classes. Two or more limit them
    // to these rows.
    const bool selected = rows.size() >= 2;
    const int levels = selected ? static_cast<int>(rows.size()) : m_nClassCount;

    CMXColorSelectDlg dialog(this);
    dialog.SetLevelCount(levels);
    // Nothing is recoloured unless the dialog gives at least one colour per level, so k below
    // stays under the size of m_arrRed.
    if (dialog.DoModal() == MX_IDOK && dialog.m_nComplete == 1 &&
        dialog.m_arrRed.size() >= static_cast<std::size_t>(levels)) {
        std::size_t k = 0;
        int row = 0;
        for (CMXRangeItem& item : m_listRange) {
            // row counts classes and k counts colours used: with rows 1 and 3 selected, class 1
            // gets colour 0 and class 3 gets colour 1.
            if (!selected || rows.count(row))
                item.SetColor(dialog.ResultColor(k++));
            ++row;
            if (k >= static_cast<std::size_t>(levels))
                break;
        }
    }
    OnRangeListChanged();
}

// Replaces the table's classes with the working list. m_pTable must not be null; both callers
// check it.
void CMXLegendEditorDlg::CopyRangesToTable()
{
    m_pTable->RemoveAll();
    for (const CMXRangeItem& item : m_listRange)
        m_pTable->Add(CMXLegendItem(item.GetMin(), item.GetMax(), item.GetDescription(), item.GetColor()));
}

void CMXLegendEditorDlg::OnSaveAs()
{
    if (!m_pTable)
        return;
    CMXFileDialog dialog(false, "tbl", m_pTable->GetPath().c_str(), MX_OFN_HIDEREADONLY | MX_OFN_OVERWRITEPROMPT,
                         "Legend Table Files (*.tbl)|*.tbl||", this);
    if (dialog.DoModal() != MX_IDOK)
        return;
    const std::string path = dialog.GetPathName();
    // From here on the table holds the edited classes, so a later Cancel does not bring the
    // earlier ones back.
    CopyRangesToTable();
    m_pTable->Save(path);
    m_pTable->OpenFile(path);
    m_pTable->CloseFile();
}

void CMXLegendEditorDlg::accept()
{
    if (m_pTable)
        CopyRangesToTable();
    QDialog::accept();
}

bool CMXLegendEditorDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        // After the field's own handling, which runs once this filter has passed.
        if (watched == m_pIntervalEdit)
            QMetaObject::invokeMethod(this, &CMXLegendEditorDlg::OnIntervalLeft, Qt::QueuedConnection);
        else if (watched == m_pMinimumEdit || watched == m_pMaximumEdit || watched == m_pLevelCountEdit)
            QMetaObject::invokeMethod(this, &CMXLegendEditorDlg::OnBoundsLeft, Qt::QueuedConnection);
    }
    // The event goes on in each case; the filter only watches.
    return QDialog::eventFilter(watched, event);
}

void CMXLegendEditorDlg::OnBoundsLeft()
{
    UpdateData(true);
    if (!(m_dMaximum > m_dMinimum))
        std::swap(m_dMaximum, m_dMinimum);
    // A zero count cannot divide the span, so the focus moves to that field and the fields stay as
    // typed.
    if (m_nLevelCount == 0) {
        m_pLevelCountEdit->setFocus(Qt::OtherFocusReason);
        return;
    }
    // 0 to 100 in 8 levels gives 12.5. Bounds typed as 50 and 10 have been swapped above, so 4
    // levels give 10 and not -10.
    m_dInterval = (m_dMaximum - m_dMinimum) / m_nLevelCount;
    UpdateData(false);
}

void CMXLegendEditorDlg::OnIntervalLeft()
{
    UpdateData(true);
    if (!(m_dMaximum > m_dMinimum))
        std::swap(m_dMaximum, m_dMinimum);
    // Only whole intervals count: 0 to 10 by 3 gives 3.33, so 3 levels. The clamp keeps a tiny
    // interval from giving a count outside the int range, and an interval of 0 leaves the count
    // unchanged.
    if (m_dInterval != 0) {
        const double count = std::trunc((m_dMaximum - m_dMinimum) / m_dInterval);
        m_nLevelCount = static_cast<int>(std::clamp(count, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
    }
    UpdateData(false);
}
