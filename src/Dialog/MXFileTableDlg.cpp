/*
 * Builds and runs a dialog that asks for a map file and a conversion table, with the ids and
 * captions supplied by the derived class. Each browse button starts from its field's text and
 * writes the chosen path back to that field. The fields are the final word: accept copies them
 * into the path members, which callers read after the dialog closes.
 */
#include "Dialog/MXFileTableDlg.h"

#include "Control/MXDialogPlacement.h"
#include "Control/MXDialogUtil.h"
#include "Control/MXFileDialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

CMXFileTableDlg::CMXFileTableDlg(QWidget* parent, int nId, const char* pszCaption, const char* pszFileLabel,
                                 int nFileEdit, int nFileBrowse, int nTableBrowse, const char* pszConfirm)
    : QDialog(parent)
{
    MXSetControlId(this, nId);
    setWindowTitle(QString::fromUtf8(pszCaption));
    QFont font(QStringLiteral("굴림"));
    font.setPointSize(9);
    setFont(font);
    m_wndFile = MXSetControlId(new QLineEdit(this), nFileEdit);
    m_wndTable = MXSetControlId(new QLineEdit(this), IDC_TABLE);
    auto* browseFile = MXSetControlId(new QPushButton(QStringLiteral("..."), this), nFileBrowse);
    auto* browseTable = MXSetControlId(new QPushButton(QStringLiteral("..."), this), nTableBrowse);
    auto* confirm = MXSetControlId(new QPushButton(QString::fromUtf8(pszConfirm), this), MX_IDOK);
    confirm->setDefault(true);
    // Qt makes push buttons in a dialog auto-default, so a focused browse button would take Enter;
    // switching that off leaves Enter to the confirm button.
    for (QPushButton* button : {browseFile, browseTable})
        button->setAutoDefault(false);
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QString::fromUtf8(pszFileLabel), this), 0, 0);
    grid->addWidget(m_wndFile, 0, 1);
    grid->addWidget(browseFile, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Table File :"), this), 1, 0);
    grid->addWidget(m_wndTable, 1, 1);
    grid->addWidget(browseTable, 1, 2);
    grid->addWidget(confirm, 2, 2);
    grid->setColumnMinimumWidth(1, MXDialogUnitsToPixels(this, 160, 12).width());
    connect(browseFile, &QPushButton::clicked, this, &CMXFileTableDlg::OnBrowseFile);
    connect(browseTable, &QPushButton::clicked, this, &CMXFileTableDlg::OnBrowseTable);
    // accept is virtual, so this runs the override that stores the paths before closing.
    connect(confirm, &QPushButton::clicked, this, &CMXFileTableDlg::accept);
    MXKeepDialogPlace(this);
}

CMXFileTableDlg::~CMXFileTableDlg() {}

void CMXFileTableDlg::OnBrowseFile()
{
    const std::string current = m_wndFile->text().toStdString();
    // Import too picks its file with the save dialog, which asks before a file is replaced.
    CMXFileDialog dialog(false, "zrm", current.c_str(), MX_OFN_HIDEREADONLY | MX_OFN_OVERWRITEPROMPT,
                         "DXF Files(*.dxf)|*.dxf|DGN Files(*.dgn)|*.dgn|ZRM Files(*.zrm)|*.zrm|", this);
    // Cancelling leaves both the stored path and the field as they were.
    if (dialog.DoModal() != MX_IDOK)
        return;
    m_strFilePath = dialog.GetPathName();
    m_wndFile->setText(QString::fromStdString(m_strFilePath));
}

void CMXFileTableDlg::OnBrowseTable()
{
    const std::string current = m_wndTable->text().toStdString();
    CMXFileDialog dialog(true, "tbl", current.c_str(), MX_OFN_HIDEREADONLY | MX_OFN_OVERWRITEPROMPT,
                         "Table Files(*.tbl)|*.tbl||", this);
    if (dialog.DoModal() != MX_IDOK)
        return;
    m_strTablePath = dialog.GetPathName();
    m_wndTable->setText(QString::fromStdString(m_strTablePath));
}

// Reads the fields again because a path may have been typed or altered after browsing. The text is
// taken as it stands: an empty field is stored as an empty string and the dialog still closes as
// accepted.
void CMXFileTableDlg::accept()
{
    m_strFilePath = m_wndFile->text().toStdString();
    m_strTablePath = m_wndTable->text().toStdString();
    QDialog::accept();
}
