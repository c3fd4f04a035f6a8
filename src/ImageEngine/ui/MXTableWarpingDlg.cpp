/*
 * Asks for a warping table file and applies it to the borrowed data set. The browse button only
 * fills the path field; OnOK reads that field, runs the warp and closes the dialog if it
 * succeeded. The data set has to be set before OnOK can do anything.
 */
#include "ImageEngine/ui/MXTableWarpingDlg.h"

#include "Control/MXDialogUtil.h"
#include "Control/MXFileDialog.h"
#include "Control/MXWaitCursor.h"
#include "ImageEngine/MXTableWarp.h"
#include "Platform/Prompt.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CMXTableWarpingDlg::CMXTableWarpingDlg(QWidget* parent) : QDialog(parent)
{
    MXSetControlId(this, IDD);
    setWindowTitle(QStringLiteral("벡터 테이블 와핑(임시 기능)"));
    m_editPath = MXSetControlId(new QLineEdit(this), IDC_PATH);
    auto* browse = MXSetControlId(new QPushButton(QStringLiteral("..."), this), IDC_BROWSE);
    auto* warp = MXSetControlId(new QPushButton(QStringLiteral("와핑(&W)"), this), IDC_WARP);
    auto* cancel = MXSetControlId(new QPushButton(QStringLiteral("취소(&C)"), this), IDC_CANCEL);
    // Push buttons in a QDialog are auto-default, so Enter would press whichever of these has the
    // focus; without it, Enter goes to the warp button.
    browse->setAutoDefault(false);
    cancel->setAutoDefault(false);
    warp->setDefault(true);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("테이블 파일 :"), this));
    row->addWidget(m_editPath, 1);
    row->addWidget(browse);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(warp);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttons);
    resize(420, 90);
    connect(browse, &QPushButton::clicked, this, &CMXTableWarpingDlg::OnBrowse);
    connect(warp, &QPushButton::clicked, this, &CMXTableWarpingDlg::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CMXTableWarpingDlg::OnBrowse()
{
    CMXFileDialog dialog(true, nullptr, nullptr, MX_OFN_HIDEREADONLY, "Warping Table Files(*.txt)|*.txt||", this);
    if (dialog.DoModal() == MX_IDOK)
        m_editPath->setText(QString::fromStdString(dialog.GetPathName()));
}

void CMXTableWarpingDlg::OnOK()
{
    if (!m_pDataSet)
        return;
    std::string message;
    MXTableWarpResult result = MXTableWarpResult::CannotOpen;
    {
        // The scope ends the wait cursor before a message box can open.
        CMXWaitCursor wait;
        result = MXWarpDataSetByTable(m_editPath->text().trimmed().toStdString(), *m_pDataSet, m_mapping,
                                      m_pUndoManager, message);
    }
    // The message is shown whatever the result, so a finished warp can report something too.
    if (!message.empty())
        MXMessageBox(message);
    if (result != MXTableWarpResult::Done)
        return;
    // Calls done() because accept() is overridden to call OnOK, which would start the warp again
    // from here.
    done(QDialog::Accepted);
}
