/*
 * Shows one feature's identifiers and attribute values in a window that stays alive while hidden,
 * and keeps the record being edited in m_info. ShowFeature copies a record into m_info and from
 * there to the fields and the grid. OnUpdate goes the other way: it reads the grid back into
 * m_info, then sends a message that carries no data, so the edited record has to be fetched
 * through ShownFeature. Grid row i stands for names[i] and values[i], and that order must hold
 * from filling to reading.
 */
#include "FrameworkData/ui/MXFWDFeatureInfoDlg.h"

#include "Control/GridCtrl.h"
#include "Control/MXDialogPlacement.h"
#include "Control/MXDialogUtil.h"
#include "Control/MXModelessDialogs.h"
#include "Platform/UserMessages.h"

#include <QAbstractItemDelegate>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The parent owns the edit, so callers keep a plain pointer and do not delete it. Read-only text
// can still be selected and copied.
QLineEdit* ReadOnlyEdit(QWidget* parent, int id)
{
    auto* edit = MXSetControlId(new QLineEdit(parent), id);
    edit->setReadOnly(true);
    return edit;
}

// Takes the bytes as UTF-8. ReadGridValues converts back with toStdString, also UTF-8, so a value
// nobody edits keeps its text.
QString Text(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

CMXFWDFeatureInfoDlg::CMXFWDFeatureInfoDlg(QWidget* parent) : QDialog(parent), m_fnSend(MXDefaultViewMessageSender())
{
    MXSetControlId(this, IDD);
    setWindowTitle(QStringLiteral("Feature Information"));
    setModal(false);
    m_wndFrameworkClass = ReadOnlyEdit(this, IDC_FRAMEWORK_CLASS);
    m_wndClassName = ReadOnlyEdit(this, IDC_CLASS_NAME);
    m_wndUGID = ReadOnlyEdit(this, IDC_UGID);
    m_wndUFID = ReadOnlyEdit(this, IDC_UFID);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Framework Class"), m_wndFrameworkClass);
    form->addRow(QStringLiteral("Class Name"), m_wndClassName);
    form->addRow(QStringLiteral("UGID"), m_wndUGID);
    form->addRow(QStringLiteral("UFID"), m_wndUFID);
    m_wndGrid = MXSetControlId(new CGridCtrl(this), IDC_GRID);
    m_wndGrid->horizontalHeader()->hide();
    m_wndGrid->verticalHeader()->hide();
    auto* update = MXSetControlId(new QPushButton(QStringLiteral("Update"), this), IDC_UPDATE);
    auto* close = MXSetControlId(new QPushButton(QStringLiteral("Close"), this), MX_IDOK);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(update);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_wndGrid, 1);
    layout->addLayout(buttons);
    connect(update, &QPushButton::clicked, this, &CMXFWDFeatureInfoDlg::OnUpdate);
    // Close hides the window without reading the grid, so m_info keeps its earlier values and the
    // dialog can be shown again.
    connect(close, &QPushButton::clicked, this, &QDialog::hide);
    MXKeepDialogPlace(this);
}

CMXFWDFeatureInfoDlg::~CMXFWDFeatureInfoDlg() {}

// Empties the attribute lists and the grid but leaves the identifiers alone, in m_info and in
// their fields; ShowFeature may still need the UFID held here.
void CMXFWDFeatureInfoDlg::Clear()
{
    m_info.names.clear();
    m_info.values.clear();
    m_info.types.clear();
    m_info.stored.clear();
    m_wndGrid->clear();
    m_wndGrid->setRowCount(0);
    m_wndGrid->setFocus();
}

void CMXFWDFeatureInfoDlg::ShowFeature(const MXFWDFeatureInfo& info)
{
    // The UFID field keeps its text until a row supplies one.
    const std::string ufid = info.ufid.empty() ? m_info.ufid : info.ufid;
    m_info = info;
    // The assignment above overwrote m_info.ufid, which is why the UFID was chosen first. With
    // "A1" held and an empty info.ufid, "A1" is put back; an incoming "B2" replaces it.
    m_info.ufid = ufid;
    m_wndFrameworkClass->setText(Text(m_info.frameworkClass));
    m_wndClassName->setText(Text(m_info.className));
    m_wndUGID->setText(Text(m_info.ugid));
    m_wndUFID->setText(Text(m_info.ufid));
    show();
    FillGrid();
}

// Brings the window to the front but does not make a hidden one visible; ShowFeature does that.
void CMXFWDFeatureInfoDlg::ActivateDialog()
{
    raise();
    activateWindow();
}

void CMXFWDFeatureInfoDlg::FillGrid()
{
    // The names decide the row count. With three names and two values, row 2 gets an empty value
    // cell instead of an index past the end of values.
    const int nRows = static_cast<int>(m_info.names.size());
    m_wndGrid->setRowCount(nRows);
    m_wndGrid->setColumnCount(2);
    // The operator edits the values in column 1 in place; the names stay as they are.
    m_wndGrid->SetColumnEditorType(1, MX_GRID_EDITOR_TEXT);
    for (int i = 0; i < nRows; ++i) {
        auto* name = new QTableWidgetItem(Text(m_info.names[static_cast<std::size_t>(i)]));
        // Enabled alone, without the editable and selectable flags, is what keeps the name column
        // fixed.
        name->setFlags(Qt::ItemIsEnabled);
        // The table owns its items and deletes the one it replaces, so refilling over old rows
        // needs no cleanup.
        m_wndGrid->setItem(i, 0, name);
        const std::string value = i < static_cast<int>(m_info.values.size()) ? m_info.values[std::size_t(i)] : "";
        auto* cell = new QTableWidgetItem(Text(value));
        cell->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        m_wndGrid->setItem(i, 1, cell);
    }
    m_wndGrid->setTextElideMode(Qt::ElideRight);
    m_wndGrid->resizeColumnToContents(0);
    m_wndGrid->horizontalHeader()->setStretchLastSection(true);
}

void CMXFWDFeatureInfoDlg::ReadGridValues()
{
    for (int i = 0; i < m_wndGrid->rowCount() && i < static_cast<int>(m_info.values.size()); ++i) {
        // A value still in its editor (the operator went straight to Update) counts as typed:
        // it goes into its cell and the editor is closed, so that the cell shows what was
        // sent and the next edit of it opens a fresh editor.
        if (QWidget* editor = m_wndGrid->indexWidget(m_wndGrid->model()->index(i, 1))) {
            QAbstractItemDelegate* delegate = m_wndGrid->itemDelegateForIndex(m_wndGrid->model()->index(i, 1));
            // The commit has to come first: it writes the editor's text to the cell, which is read
            // just below, while closeEditor gives the editor up.
            emit delegate->commitData(editor);
            emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
        const QTableWidgetItem* cell = m_wndGrid->item(i, 1);
        m_info.values[static_cast<std::size_t>(i)] = cell ? cell->text().toStdString() : std::string();
    }
}

// Returns a copy of m_info, not of the grid: text typed since the last ReadGridValues is not in
// it.
MXFWDFeatureInfo CMXFWDFeatureInfoDlg::ShownFeature()
{
    return m_info;
}

void CMXFWDFeatureInfoDlg::TakeWrittenRow(const MXFWDFeatureInfo& info)
{
    m_info = info;
    FillGrid();
}

void CMXFWDFeatureInfoDlg::OnUpdate()
{
    // Must precede the message, or whoever handles it would fetch the values from before the edit.
    ReadGridValues();
    m_fnSend(UWM_MX_FEATURE_INFO_UPDATE, 0, 0);
    hide();
}

void MXInstallFeatureInfoDialog()
{
    // Only stores a factory under IDD. The window is built when the factory is called, and pParent
    // then owns it.
    MXRegisterModelessDialog(CMXFWDFeatureInfoDlg::IDD, [](IMXDialogFrame&, QWidget* pParent) -> QWidget* {
        return new CMXFWDFeatureInfoDlg(pParent);
    });
}
