/*
 * Collects the options for closing lines and asks the map view to run the tool, on the picked
 * entities or on the layers in the chosen list. OnExecute resolves the chosen rows to layer
 * pointers before it sends the run message, so whoever reads the options while handling it finds
 * them ready. The user layer list serves both to fill the chooser and to look names up, so it is
 * dropped together with the resolved pointers when its data set leaves.
 */
#include "Utility/ui/MXLineCloseDlg.h"

#include "Control/MXDialogPlacement.h"
#include "Control/MXDialogUtil.h"
#include "Control/MXLayerChoiceList.h"
#include "Control/MXModelessDialogs.h"
#include "Platform/UserMessages.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <QCheckBox>
#include <QPushButton>
#include <QVBoxLayout>

CMXLineCloseDlg::CMXLineCloseDlg(QWidget* pParent) : QDialog(pParent), m_fnSend(MXDefaultViewMessageSender())
{
    MXSetControlId(this, IDD);
    setWindowTitle(QStringLiteral("선분 폐합"));
    setModal(false);

    m_wndSelectionMode = MXSetControlId(new QCheckBox(QStringLiteral("선택 객체 폐합"), this), IDC_SELECTION_MODE);
    m_wndSelectionMode->setChecked(true);
    m_wndLayerBox = new CMXLayerChooserBox(this, QStringLiteral("레이어 단위 폐합"),
                                           {IDC_LAYERS, IDC_CHOSEN, IDC_ADD, IDC_REMOVE}, true);
    auto* run = MXSetControlId(new QPushButton(QStringLiteral("실행"), this), IDC_RUN);
    run->setAutoDefault(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_wndSelectionMode);
    layout->addWidget(m_wndLayerBox);
    layout->addWidget(run, 0, Qt::AlignRight);
    connect(m_wndSelectionMode, &QCheckBox::toggled, this, [this] { OnSelectionMode(); });
    connect(run, &QPushButton::clicked, this, [this] { OnExecute(); });

    // The box was checked before its signal was connected, so this call brings m_bSelectionMode
    // and the chooser into line with it.
    OnSelectionMode();
    MXKeepDialogPlace(this);
}

CMXLineCloseDlg::~CMXLineCloseDlg() {}

int CMXLineCloseDlg::SetUserLayerList(const CMXUserLayerList* pUserLayers)
{
    m_pUserLayers = pUserLayers;
    m_wndLayerBox->Layers().Fill(pUserLayers);
    return 0;
}

void CMXLineCloseDlg::OnDataSetLeaving(CMXVectorEngine* pDataSet)
{
    if (!pDataSet || m_pUserLayers != &pDataSet->m_mxUserLayerList)
        return;
    // These pointers lead into the leaving data set, so they go along with the list they were
    // found in.
    m_arrChosenLayers.clear();
    SetUserLayerList(nullptr);
}

void CMXLineCloseDlg::OnSelectionMode()
{
    m_bSelectionMode = m_wndSelectionMode->isChecked() ? 1 : 0;
    m_wndLayerBox->SetChoosing(!m_bSelectionMode);
}

bool CMXLineCloseDlg::IsSelectionMode()
{
    m_bSelectionMode = m_wndSelectionMode->isChecked() ? 1 : 0;
    return m_bSelectionMode != 0;
}

void CMXLineCloseDlg::OnExecute()
{
    // Emptied in selection mode too, so a run on picked entities carries no layers over from an
    // earlier run.
    m_arrChosenLayers.clear();
    if (!IsSelectionMode() && m_pUserLayers) {
        // By name: a row whose layer was deleted or renamed since it was chosen is dropped.
        const CMXLayerChoiceList& chosen = m_wndLayerBox->Chosen();
        for (int i = 0; i < chosen.topLevelItemCount(); ++i) {
            const std::string name = chosen.NameAt(i);
            for (CMXUserLayer* group : *m_pUserLayers)
                if (CMXSystemLayer* layer = group ? group->FindSystemLayerByName(name.c_str()) : nullptr) {
                    m_arrChosenLayers.push_back(layer);
                    break;
                }
        }
    }
    m_fnSend(UWM_MX_RUN_LINE_CLOSING, 0, 0);
}

void CMXLineCloseDlg::reject()
{
    // Sent first, while the dialog is still shown; the base class then hides it.
    m_fnSend(UWM_MX_TOOL_DIALOG_CLOSED, 0, 0);
    QDialog::reject();
}

void MXInstallLineCloseDialog()
{
    MXRegisterModelessDialog(CMXLineCloseDlg::IDD, [](IMXDialogFrame&, QWidget* pParent) -> QWidget* {
        return new CMXLineCloseDlg(pParent);
    });
}
