/*
 * Asks for two layer group names and hands them, with the data set and undo manager set by the
 * caller, to the function that does the work. The names pass from the public strings to the fields
 * in DoModal and back in OnExecute, so a reopened dialog shows the ones last used. No result is
 * shown here.
 */
#include "general/ui/MXRefineRoadRiverDlg.h"

#include "Control/MXDialogUtil.h"
#include "Control/MXOperationProgressDlg.h"
#include "general/MXRefineRoadRiver.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

CMXRefineRoadRiverDlg::CMXRefineRoadRiverDlg(QWidget* pParent) : QDialog(pParent)
{
    MXSetControlId(this, IDD);
    setWindowTitle(QStringLiteral("Refine Road/River"));
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Base UserLayer :"), this), 0, 0);
    m_wndBaseLayer = MXSetControlId(new QLineEdit(QString::fromStdString(m_strBaseLayer), this), IDC_BASE_LAYER);
    layout->addWidget(m_wndBaseLayer, 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("Target UserLayer :"), this), 1, 0);
    m_wndTargetLayer = MXSetControlId(new QLineEdit(QString::fromStdString(m_strTargetLayer), this), IDC_TARGET_LAYER);
    layout->addWidget(m_wndTargetLayer, 1, 1);
    auto* execute = MXSetControlId(new QPushButton(QStringLiteral("Execute"), this), IDC_EXECUTE);
    execute->setDefault(true);
    connect(execute, &QPushButton::clicked, this, [this] { OnExecute(); });
    auto* close = MXSetControlId(new QPushButton(QStringLiteral("Close"), this), IDC_CLOSE);
    // An auto-default button becomes the default while it has the focus; without this line Enter
    // on Close would take that role from Execute.
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(execute, 2, 0);
    layout->addWidget(close, 2, 1);
}

int CMXRefineRoadRiverDlg::DoModal()
{
    // The fields were filled at construction, and the strings may have been changed since.
    m_wndBaseLayer->setText(QString::fromStdString(m_strBaseLayer));
    m_wndTargetLayer->setText(QString::fromStdString(m_strTargetLayer));
    return exec() == QDialog::Accepted ? MX_IDOK : MX_IDCANCEL;
}

void CMXRefineRoadRiverDlg::OnExecute()
{
    m_strBaseLayer = m_wndBaseLayer->text().toStdString();
    m_strTargetLayer = m_wndTargetLayer->text().toStdString();
    // Both progress dialogs live for this one call and are handed over as pointers, so they must
    // not be kept beyond it.
    CMXOperationProgressDlg cutProgress;
    CMXOperationProgressDlg progress;
    progress.SetCaption(std::string());
    MXRefineRoadRiverExecute(m_pVectorEngine, m_pUndoManager, m_strBaseLayer, m_strTargetLayer, &cutProgress,
                             &progress);
}
