/*
 * Extends the shared layer dialog with a group list and two check boxes, By-Layer and Fill
 * Polygon. OnInitDialog fills the list and sets the start values in the members before it calls
 * the base class. UpdateData then moves those values between members and controls, in the
 * direction its argument gives.
 */
#include "Dialog/MXSystemLayerDlg.h"

#include "Control/MXDialogUtil.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

CMXSystemLayerDlg::CMXSystemLayerDlg(QWidget* parent) : CMXLayerDlgBase(parent, "레이어", 3)
{
    setObjectName("300");
    // New layers start as zero colours.
    m_strLineRed = m_strLineGreen = m_strLineBlue = "0";
    m_strFillRed = m_strFillGreen = m_strFillBlue = "0";
    Grid()->addWidget(new QLabel(QString::fromUtf8("유저 레이어"), this), 0, 0);
    m_pGroup = MXSetControlId(new QComboBox(this), 1383);
    Grid()->addWidget(m_pGroup, 0, 1, 1, 8);
    m_pByLayer = MXSetControlId(new QCheckBox(QString::fromUtf8("By-Layer 설정"), this), 1075);
    m_pFill = MXSetControlId(new QCheckBox(QString::fromUtf8("Fill Polygon 설정"), this), 1035);
    Grid()->addWidget(m_pByLayer, 1, 1, 1, 4);
    Grid()->addWidget(m_pFill, 1, 5, 1, 4);
    BuildSharedControls(2);
}

void CMXSystemLayerDlg::OnInitDialog()
{
    m_pGroup->clear();
    m_nGroupIndex = 0;
    if (m_pVectorEngine) {
        int nIndex = 0;
        for (const CMXUserLayer* group : m_pVectorEngine->m_mxUserLayerList) {
            // Null groups get no entry and no index, so m_nGroupIndex counts just the listed
            // groups: with {A, null, B} and B preselected it becomes 1, not 2.
            if (!group)
                continue;
            m_pGroup->addItem(QString::fromStdString(group->m_pszName));
            if (group == m_pPreselectGroup)
                m_nGroupIndex = nIndex;
            ++nIndex;
        }
    }
    if (m_bModify)
        m_pGroup->setEnabled(false);
    if (m_bMultiple) {
        for (QCheckBox* box : {m_pByLayer, m_pFill})
            box->setTristate(true);
        m_nByLayer = m_nFill = 2;
    }
    // Runs last, so that the entries, the tristate boxes and the start values are in place before
    // the base class does its part.
    CMXLayerDlgBase::OnInitDialog();
}

void CMXSystemLayerDlg::UpdateData(bool bSaveAndValidate)
{
    CMXLayerDlgBase::UpdateData(bSaveAndValidate);
    const auto state = [](int value) {
        return value == 2 ? Qt::PartiallyChecked : value ? Qt::Checked : Qt::Unchecked;
    };
    const auto value = [](Qt::CheckState s) { return s == Qt::PartiallyChecked ? 2 : s == Qt::Checked ? 1 : 0; };
    if (bSaveAndValidate) {
        // An empty list answers -1, which is stored as 0, so 0 does not prove that a group exists.
        m_nGroupIndex = std::max(0, m_pGroup->currentIndex());
        m_nByLayer = value(m_pByLayer->checkState());
        m_nFill = value(m_pFill->checkState());
        return;
    }
    // With an empty list 0 < 0 fails and the selection is left alone.
    if (m_nGroupIndex < m_pGroup->count())
        m_pGroup->setCurrentIndex(m_nGroupIndex);
    m_pByLayer->setCheckState(state(m_nByLayer));
    m_pFill->setCheckState(state(m_nFill));
}

bool CMXSystemLayerDlg::NameExists(const std::string& name) const
{
    return m_pVectorEngine && m_pVectorEngine->FindSystemLayerByName(name.c_str());
}
