/*
 * Fits the shared layer dialog to layer groups: it settles whether several groups are edited at
 * once and looks names up among the data set's groups.
 */
#include "Dialog/MXUserLayerDlg.h"

#include "Vector/Engine/MXVectorEngine.h"

#include <QLineEdit>

CMXUserLayerDlg::CMXUserLayerDlg(QWidget* parent) : CMXLayerDlgBase(parent, "유저 레이어", 0)
{
    setObjectName("298");
    BuildSharedControls(0);
}

void CMXUserLayerDlg::OnInitDialog()
{
    // Several groups at once only when both flags are set.
    if (!(m_bModify && m_bMultiple))
        m_bMultiple = 0;
    CMXLayerDlgBase::OnInitDialog();
}

bool CMXUserLayerDlg::NameExists(const std::string& name) const
{
    return m_pVectorEngine && m_pVectorEngine->FindUserLayerByName(name.c_str());
}
