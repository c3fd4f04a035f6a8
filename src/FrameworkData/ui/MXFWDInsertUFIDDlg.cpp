/*
 * Takes the frames of a named layer one after another and gives the features around each a UFID.
 * OnInitDialog copies the member strings into the fields; OnOK reads them back, checks the layer
 * and the organisation code, then passes each frame's bounding box and sheet code to the inherited
 * UpdateAreas, UpdateLines and UpdatePoints. The counters, the error text and the progress pointer
 * are inherited too and are set up by OnOK before its loop. The data set and the attribute engine
 * have to be set before DoModal.
 */
#include "FrameworkData/ui/MXFWDInsertUFIDDlg.h"

#include "Control/MXDialogUtil.h"
#include "Database/MXDBEngine.h"
#include "FrameworkData/MXSpatialDB.h"
#include "FrameworkData/ui/MXFWDProgressWindow.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXEntity.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdint>
#include <cstdio>
#include <vector>

CMXFWDInsertUFIDDlg::CMXFWDInsertUFIDDlg(QWidget* parent) : QDialog(parent ? parent : MXMainWindow())
{
    setWindowTitle("Insert UFID From Index");
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel("관리 기관 코드 [4] :", this), 0, 0);
    m_pOrganisation = MXSetControlId(new QLineEdit(this), 1490);
    m_pOrganisation->setMaxLength(4);
    grid->addWidget(m_pOrganisation, 0, 1);
    grid->addWidget(new QLabel("Select Boundary Layer :", this), 1, 0);
    m_pLayer = MXSetControlId(new QLineEdit(this), 1003);
    grid->addWidget(m_pLayer, 1, 1);
    layout->addLayout(grid);
    auto* buttons = new QDialogButtonBox(this);
    auto* run = MXSetControlId(buttons->addButton("Execute", QDialogButtonBox::AcceptRole), 1);
    auto* close = MXSetControlId(buttons->addButton("Close", QDialogButtonBox::RejectRole), 2);
    run->setDefault(true);
    layout->addWidget(buttons);
    // The button box's own accepted signal is not connected, so Execute closes the dialog only
    // when OnOK reaches accept(); a refused input leaves it open for correction.
    connect(run, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void CMXFWDInsertUFIDDlg::OnInitDialog()
{
    m_pOrganisation->setText(QString::fromStdString(m_strOrganisation));
    m_pLayer->setText(QString::fromStdString(m_strBoundaryLayer));
}

int CMXFWDInsertUFIDDlg::DoModal()
{
    OnInitDialog();
    return exec() == QDialog::Accepted ? MX_IDOK : MX_IDCANCEL;
}

void CMXFWDInsertUFIDDlg::OnOK()
{
    m_strOrganisation = m_pOrganisation->text().toStdString();
    m_strBoundaryLayer = m_pLayer->text().toStdString();
    CMXSystemLayer* layer = m_pDataSet ? m_pDataSet->FindSystemLayerByName(m_strBoundaryLayer.c_str()) : nullptr;
    if (!layer) {
        MXMessageBox("입력하신 SystemLayer가 존재하지 않습니다!");
        return;
    }
    // A trial composition with the other parts empty or zero tests the organisation code alone.
    // The field's limit of 4 counts UTF-16 units while the string is UTF-8, so four Hangul
    // syllables fit the field and arrive here as 12 bytes.
    if (!MXFWDComposeIndexUFID(m_strOrganisation, std::string(), std::string(), 0)) {
        MXMessageBox("관리 기관 코드는 4자 이내로 입력하여 주십시오.");
        return;
    }
    // The attribute table is named after the user layer that holds the frames' system layer;
    // without one the name stays empty.
    const CMXUserLayer* group = m_pDataSet->FindUserLayerById(layer->m_nUserLayerId);
    const std::string table = group ? group->m_pszName : std::string();
    const std::vector<CMXEntity*> frames(layer->m_mxEntityList.begin(), layer->m_mxEntityList.end());

    CMXFWDProgressWindow window("Insert UFID By Boundary");
    // Points at a local window, so it is set back to null below before the window goes out of
    // scope.
    m_pProgress = &window;
    m_nUpdated = m_nFailed = 0;
    m_strError.clear();
    MXBeginProgress(window, std::string(), 0, 100);
    const int nFrames = static_cast<int>(frames.size());
    for (int i = 0; i < nFrames; ++i) {
        const CMXEntity& frame = *frames[std::size_t(i)];
        char status[64];
        std::snprintf(status, sizeof status, "(%d / %d)", i + 1, nFrames);
        window.SetStatus(status);
        std::int16_t nFound = 0;
        const std::string sheet = m_pAttributeEngine
                                      ? m_pAttributeEngine->GetValueByName(nFound, table, frame.m_nId, "도엽코드")
                                      : std::string();
        char text[256];
        if (sheet.empty()) {
            std::snprintf(text, sizeof text, "Entity ID : %d 의 도곽에 대해서 도엽코드 속성이 존재하지 않습니다.",
                          frame.m_nId);
            MXMessageBox(text);
            continue;
        }
        if (!MXFWDComposeIndexUFID(m_strOrganisation, sheet, std::string(), 0)) {
            // A longer code would move the class code and the UGID out of their places.
            std::snprintf(text, sizeof text,
                          "Entity ID : %d 의 도곽의 도엽코드 \"%s\"가 9자를 넘어 UFID를 만들 수 없습니다.", frame.m_nId,
                          sheet.c_str());
            MXMessageBox(text);
            continue;
        }
        const CMXMBR& box = frame.m_mxMBR;
        // The first failure skips the remaining kinds and ends the run, whereas a frame with a
        // missing or overlong sheet code is only passed over.
        if (!UpdateAreas(box, sheet) || !UpdateLines(box, sheet) || !UpdatePoints(box, sheet))
            break;
    }
    window.DestroyWindow();
    m_pProgress = nullptr;
    if (!m_strError.empty())
        MXMessageBox("UFID를 입력하지 못하였습니다.\n" + m_strError);
    accept();
}
