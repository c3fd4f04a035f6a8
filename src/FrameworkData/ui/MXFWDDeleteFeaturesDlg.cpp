/*
 * Lets the operator pick framework categories and deletes their features. OnOK turns the radio
 * choice and the list selection into a vector of names and hands it to DeleteClasses, which reads
 * the counter, deletes under a cancellable progress and ends in a commit or an abort. Those steps
 * go through the one m_db member, so each return path must have finished the transaction. The
 * dialog closes afterwards, whatever the outcome.
 */
#include "FrameworkData/ui/MXFWDDeleteFeaturesDlg.h"

#include "Control/MXDialogUtil.h"
#include "FrameworkData/ui/MXFWDExtractFeaturesDlg.h"
#include "FrameworkData/ui/MXFWDProgressWindow.h"
#include "Platform/Prompt.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstdio>

namespace {

// Tells a cancel from a refused statement.
class CancelWatch : public IMXOperationProgress
{
public:
    explicit CancelWatch(IMXOperationProgress& inner) : m_inner(inner) {}
    void Create(const std::string& status) override { m_inner.Create(status); }
    void SetRange(int nLower, int nUpper) override { m_inner.SetRange(nLower, nUpper); }
    void SetStep(int nStep) override { m_inner.SetStep(nStep); }
    void StepIt() override { m_inner.StepIt(); }
    void OffsetPos(int nDelta) override { m_inner.OffsetPos(nDelta); }
    bool CheckCancelButton() override
    {
        // The cancel is latched: once the inner progress has reported it, the answer stays true
        // and the inner one is not asked again. DeleteClasses reads the flag after the deletion
        // has returned.
        m_bCancelled = m_bCancelled || m_inner.CheckCancelButton();
        return m_bCancelled;
    }
    void DestroyWindow() override { m_inner.DestroyWindow(); }
    bool m_bCancelled = false;

private:
    // Not owned; the wrapped progress has to outlive this object.
    IMXOperationProgress& m_inner;
};

} // namespace

CMXFWDDeleteFeaturesDlg::CMXFWDDeleteFeaturesDlg(QWidget* parent) : QDialog(parent ? parent : MXMainWindow())
{
    setWindowTitle("Delete Features..");
    // The image category is the one the insert and extract dialogs fill.
    m_arrCategories = MXFrameworkCategories();
    auto* layout = new QVBoxLayout(this);
    auto* all = MXSetControlId(new QRadioButton("All Features", this), 1311);
    auto* select = MXSetControlId(new QRadioButton("Select the Classes", this), 1312);
    layout->addWidget(all);
    layout->addWidget(select);
    auto* group = new QGroupBox("Classes for Framework", this);
    auto* groupLayout = new QVBoxLayout(group);
    m_pList = MXSetControlId(new QTreeWidget(group), 1313);
    m_pList->setHeaderLabels({"Name"});
    m_pList->setRootIsDecorated(false);
    m_pList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    groupLayout->addWidget(m_pList);
    layout->addWidget(group, 1);
    auto* buttons = new QDialogButtonBox(this);
    auto* ok = MXSetControlId(buttons->addButton("Delete", QDialogButtonBox::AcceptRole), 1);
    auto* cancel = MXSetControlId(buttons->addButton("Cancel", QDialogButtonBox::RejectRole), 2);
    ok->setDefault(true);
    layout->addWidget(buttons);
    connect(all, &QRadioButton::clicked, this, [this] { OnChoice(0); });
    connect(select, &QRadioButton::clicked, this, [this] { OnChoice(1); });
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CMXFWDDeleteFeaturesDlg::OnInitDialog()
{
    m_pList->clear();
    for (const std::string& name : m_arrCategories)
        m_pList->addTopLevelItem(new QTreeWidgetItem(QStringList{QString::fromStdString(name)}));
    // Applies a choice set before DoModal to the radio buttons and the list.
    OnChoice(m_nChoice);
}

int CMXFWDDeleteFeaturesDlg::DoModal()
{
    OnInitDialog();
    return exec() == QDialog::Accepted ? MX_IDOK : MX_IDCANCEL;
}

void CMXFWDDeleteFeaturesDlg::OnChoice(int nChoice)
{
    m_nChoice = nChoice;
    // setChecked does not emit clicked, so this cannot call OnChoice again through the connections
    // of the constructor.
    MXFindControl<QRadioButton>(this, nChoice == 0 ? 1311 : 1312)->setChecked(true);
    m_pList->setEnabled(nChoice == 1);
}

void CMXFWDDeleteFeaturesDlg::OnOK()
{
    std::vector<std::string> names;
    for (int i = 0; i < m_pList->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = m_pList->topLevelItem(i);
        // With choice 0 the selection is ignored and each row counts.
        if (m_nChoice == 0 || item->isSelected())
            names.push_back(item->text(0).toStdString());
    }
    DeleteClasses(names);
    // Closes after a refused or cancelled deletion too, so MX_IDOK from DoModal does not prove
    // that anything was deleted.
    accept();
}

void CMXFWDDeleteFeaturesDlg::DeleteClasses(const std::vector<std::string>& names)
{
    bool bRead = false;
    // bRead separates a failed read from a counter that holds nothing; the two cases get different
    // messages below.
    m_nMaxSoid = m_db.GetMaxSoid(&bRead);
    if (!bRead || m_nMaxSoid <= 0) {
        // The counter row stays locked until the transaction ends.
        m_db.AbortTransaction();
        MXMessageBox(bRead
                         ? "데이터가 없습니다..."
                         : "기본지리정보(Framework) DBMS에서 데이터를 읽을 수 없습니다.\n" + CMXSpatialDB::LastError());
        return;
    }
    CMXFWDProgressWindow window("Delete Features..");
    // A progress supplied by the caller takes precedence over the local window.
    CancelWatch watch(m_pProgress ? *m_pProgress : window);
    long nDeleted = 0;
    const bool bDone = m_db.DeleteFeatures(names, &watch, &nDeleted);
    window.DestroyWindow();
    // A commit that fails falls through to the abort below, just as a failed deletion does.
    if (bDone && m_db.CommitTransaction()) {
        char text[128];
        std::snprintf(text, sizeof text, "총 %ld 개의 데이터를 삭제하였습니다.", nDeleted);
        MXMessageBox(text);
        return;
    }
    // The error text is fetched before the abort, which talks to the database again and could
    // replace it. A cancel leaves it empty, so the message then gives no reason.
    const std::string error = watch.m_bCancelled ? std::string() : CMXSpatialDB::LastError();
    m_db.AbortTransaction();
    // A cancel and a refused statement both leave the database as it was.
    MXMessageBox(error.empty() ? std::string("삭제를 취소하였습니다.") : "삭제를 취소하였습니다.\n" + error);
}
