/*
 * Looks up two layer groups by the names typed and runs one worker on the pair. The names live in
 * public strings that DoModal copies into the fields and OnExecute copies back, so a later DoModal
 * on the same object shows the names last executed. The caller sets the data set and the undo
 * manager before the dialog runs.
 */
#include "general/ui/MXRefineAcreDlg.h"

#include "Control/MXDialogUtil.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXVectorEngine.h"
#include "general/MXRefineAcre.h"
#include "general/ui/MXGenerProgressWindow.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CMXRefineAcreDlg::CMXRefineAcreDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(MXControlName(IDD));
    setWindowTitle("Refine Acre");
    m_pLandCategory = MXSetControlId(new QLineEdit(this), IDC_LAND_CATEGORY);
    m_pFarmland = MXSetControlId(new QLineEdit(this), IDC_FARMLAND);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QString::fromUtf8("지류계 :"), this), 0, 0);
    grid->addWidget(m_pLandCategory, 0, 1);
    grid->addWidget(new QLabel(QString::fromUtf8("경지계 :"), this), 1, 0);
    grid->addWidget(m_pFarmland, 1, 1);
    auto* execute = MXSetControlId(new QPushButton("Execute", this), IDC_EXECUTE);
    execute->setDefault(true);
    auto* close = MXSetControlId(new QPushButton("Close", this), MX_IDCANCEL);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(execute);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    connect(execute, &QPushButton::clicked, this, [this] { OnExecute(); });
    // Neither button accepts the dialog, so closing it makes DoModal return MX_IDCANCEL however
    // often Execute has run.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    m_pLandCategory->setText(QString::fromStdString(m_strLandCategoryLayer));
    m_pFarmland->setText(QString::fromStdString(m_strFarmlandLayer));
}

int CMXRefineAcreDlg::DoModal()
{
    // The constructor filled the fields from the default names; the caller may have changed the
    // strings since, so they are set again.
    m_pLandCategory->setText(QString::fromStdString(m_strLandCategoryLayer));
    m_pFarmland->setText(QString::fromStdString(m_strFarmlandLayer));
    return exec() == QDialog::Accepted ? MX_IDOK : MX_IDCANCEL;
}

void CMXRefineAcreDlg::OnExecute()
{
    m_strLandCategoryLayer = m_pLandCategory->text().toStdString();
    m_strFarmlandLayer = m_pFarmland->text().toStdString();
    // A missing data set ends in the same message as a missing first group. Past this test
    // m_pDataSet is known to be set, and the second lookup uses it without asking.
    CMXUserLayer* land = m_pDataSet ? m_pDataSet->FindUserLayerByName(m_strLandCategoryLayer.c_str()) : nullptr;
    if (!land) {
        MXMessageBox("지류계가 존재하지 않습니다.");
        return;
    }
    CMXUserLayer* farmland = m_pDataSet->FindUserLayerByName(m_strFarmlandLayer.c_str());
    if (!farmland) {
        MXMessageBox("경지계가 존재하지 않습니다.");
        return;
    }
    CMXRefineAcre worker;
    worker.SetContext(m_pDataSet, m_pUndoManager);
    int nResult = 0;
    {
        // The block closes the progress window before the result message appears.
        CMXGenerProgressWindow progress("", "");
        worker.m_pProgress = &progress;
        // One range spans both groups: 300 and 50 entities give 0 to 350.
        progress.SetRange(0, farmland->GetEntityCount() + land->GetEntityCount());
        progress.SetStep(1);
        nResult = worker.Run(land, farmland);
    }
    // A negative result means cancelled; zero and above count as completed.
    MXMessageBox(nResult < 0 ? "작업을 취소하였습니다." : "해당 Layer에 대해 식생부 정리를 수행하였습니다.");
}
