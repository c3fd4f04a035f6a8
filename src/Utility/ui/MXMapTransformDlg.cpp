/*
 * Runs a whole-map coordinate transformation from a modal dialog: the operator checks one of four
 * conversions, picks a TM origin, and the map is written under a new name. On OK, accept turns the
 * two choices into parameter values, sets up a fresh transformation object with them and passes
 * it, with the file set and the database engines, to the shared save routine. That routine asks
 * its questions, repeats the save dialog while the name cannot be used, and reports the outcome.
 * SetDocument has to supply the file set and engines first, or OK stops at its checks.
 */
#include "Utility/ui/MXMapTransformDlg.h"

#include "Control/MXDialogUtil.h"
#include "Control/MXFileDialog.h"
#include "Control/MXOperationProgressDlg.h"
#include "Database/MXDBEngine.h"
#include "Platform/FrameServices.h"
#include "Platform/MXPathUtil.h"
#include "Platform/Prompt.h"
#include "Utility/MXMapTransformRun.h"
#include "Utility/MXMapTransformSetup.h"
#include "Utility/MXTransformationClient.h"
#include "Vector/Engine/MXMapFileSet.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

constexpr char kSaveFilter[] = "ZRM Files(*.zrm)|*.zrm|DXF Files(*.dxf)|*.dxf|DGN Files(*.dgn)|*.dgn|";

} // namespace

// Stay comes back from one place alone, when the operator declines to save graphics without a
// database. Every other way out returns Closed, be it a written file, no active data set, a
// dismissed save dialog or a failed write.
MXMapTransformStep MXSaveTransformedMap(QWidget* pParent, ITransformation& transformation, CMXMapFileSet& fileSet,
                                        CMXDBEngineArray& engines, const char* pszDefaultExtension,
                                        const std::string& initialName, const std::string& filter)
{
    CMXVectorEngine* source = fileSet.GetActive();
    if (!source) {
        MXMessageBox("작업중인 파일이 존재하지 않습니다.");
        return MXMapTransformStep::Closed;
    }
    // When an engine matches the data set's id, the short circuit skips the question; without one,
    // only an explicit Yes goes on.
    if (!engines.FindByDataSetId(source->m_nDataSetId) &&
        MXPrompt("DB가 존재하지 않습니다. Graphic만 저장하시겠습니까?", MXPromptButtons::YesNo, MXPromptAnswer::Yes) !=
            MXPromptAnswer::Yes)
        return MXMapTransformStep::Stay;
    // Declining here ends the whole step, unlike declining the question before it, so the caller
    // closes too.
    if (MXPrompt("변경된 데이터를 다른이름으로 저장하시겠습니까? ", MXPromptButtons::YesNo, MXPromptAnswer::Yes) !=
        MXPromptAnswer::Yes)
        return MXMapTransformStep::Closed;
    // Each pass makes a new save dialog and a new progress window. A rejected name is not carried
    // over: the next dialog starts again from initialName, passed as null when it is empty.
    for (;;) {
        CMXFileDialog dialog(false, pszDefaultExtension, initialName.empty() ? nullptr : initialName.c_str(),
                             MX_OFN_HIDEREADONLY | MX_OFN_OVERWRITEPROMPT, filter.c_str(), MXMainWindow());
        if (dialog.DoModal() != MX_IDOK)
            return MXMapTransformStep::Closed;
        const std::string path = dialog.GetPathName();
        CMXOperationProgressDlg progress(pParent);
        progress.SetCaption("Transform Projection");
        const MXMapTransformReport report = MXTransformMapToFile(transformation, fileSet, engines, path, &progress);
        // Composed before the switch because every branch shows the same text, either on the
        // command line or in a box.
        const std::string text = MXDescribeMapTransform(report, path);
        switch (report.outcome) {
        case MXMapTransformOutcome::Written:
            MXFrameServices().AddCommandMessage(text, MX_COMMAND_INFO);
            // A map can be written and still lack some items. With nLeftOut at 3 the text goes to
            // the command line and also into a warning box; at 0 it goes to the command line only.
            if (report.nLeftOut > 0)
                MXMessageBox(text, std::string(), MXPromptIcon::Warning);
            return MXMapTransformStep::Closed;
        case MXMapTransformOutcome::SameFile:
        case MXMapTransformOutcome::FormatNotWritten:
            // Another name is asked for.
            MXMessageBox(text, std::string(), MXPromptIcon::Warning);
            // This continues the for loop, not the switch, and so leads back to the save dialog.
            continue;
        case MXMapTransformOutcome::Cancelled:
        case MXMapTransformOutcome::WriteFailed:
            MXFrameServices().AddCommandMessage(text, MX_COMMAND_ERROR);
            return MXMapTransformStep::Closed;
        // Outcomes not named above count as errors that another file name would not cure, so the
        // loop ends.
        default:
            MXMessageBox(text, std::string(), MXPromptIcon::Error);
            return MXMapTransformStep::Closed;
        }
    }
}

CMXMapTransformDlg::CMXMapTransformDlg(QWidget* pParent) : QDialog(pParent)
{
    setObjectName(QString::number(IDD));
    setWindowTitle(QStringLiteral("좌표변환"));
    QFont dialogFont(QStringLiteral("굴림"), 9);
    setFont(dialogFont);
    auto* layout = new QVBoxLayout(this);
    // One button group spans both boxes. Radio buttons exclude each other by themselves only under
    // the same parent, so without the group one button in each box could be checked at once. None
    // is checked at the start.
    m_pChoices = new QButtonGroup(this);
    const auto group = [this, layout](const char* title, std::initializer_list<std::pair<int, const char*>> buttons) {
        auto* box = new QGroupBox(QString::fromUtf8(title), this);
        auto* boxLayout = new QVBoxLayout(box);
        for (const auto& [id, text] : buttons) {
            // The same id serves as control id and as group id, which lets GetChoice compare
            // checkedId with the IDC constants.
            auto* button = MXSetControlId(new QRadioButton(QString::fromUtf8(text), box), id);
            boxLayout->addWidget(button);
            m_pChoices->addButton(button, id);
        }
        layout->addWidget(box);
    };
    group("세계측지계 변환", {{IDC_BESSEL_TO_GRS80, "1/5,000 수치지도 세계측지계 정변환 (Bessel/TM -> GRS80/TM)"},
                              {IDC_GRS80_TO_BESSEL, "1/5,000 수치지도 세계측지계 역변환 (GRS80/TM -> Bessel/TM)"}});
    group("기본지리정보좌표계 변환", {{IDC_TM_TO_UTMK, "기본지리정보좌표계 정변환 (GRS80/TM -> GRS80/UTM-K)"},
                                      {IDC_UTMK_TO_TM, "기본지리정보좌표계 역변환 (GRS80/UTM-K -> GRS80/TM)"}});
    auto* originBox = new QGroupBox(QStringLiteral("투영원점"), this);
    auto* originLayout = new QHBoxLayout(originBox);
    originLayout->addWidget(new QLabel(QStringLiteral("TM 좌표계 투영원점"), originBox));
    m_wndOrigin = MXSetControlId(new QComboBox(originBox), IDC_ORIGIN);
    // The code travels as item data beside the visible name, so GetOriginCode does not depend on
    // the position of an entry.
    for (const MXTmOrigin& origin : MXTmOrigins())
        m_wndOrigin->addItem(QString::fromUtf8(origin.pszName), origin.nCode);
    // The preselection does go by position: it is the second entry of MXTmOrigins, and reordering
    // that table changes the default.
    m_wndOrigin->setCurrentIndex(1);
    originLayout->addWidget(m_wndOrigin, 1);
    layout->addWidget(originBox);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* ok = MXSetControlId(new QPushButton(QStringLiteral("OK"), this), MX_IDOK);
    ok->setDefault(true);
    // accept is virtual, so the click reaches the override below and its checks, not the base
    // version directly.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* cancel = MXSetControlId(new QPushButton(QStringLiteral("Cancel"), this), MX_IDCANCEL);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
}

void CMXMapTransformDlg::SetDocument(CMXMapFileSet* fileSet, CMXDBEngineArray* engines)
{
    m_pFileSet = fileSet;
    m_pEngines = engines;
}

int CMXMapTransformDlg::DoModal()
{
    return exec() == QDialog::Accepted ? MX_IDOK : MX_IDCANCEL;
}

int CMXMapTransformDlg::GetChoice() const
{
    // checkedId is -1 while no button is checked, which falls to the default branch and makes
    // accept ask for a choice.
    switch (m_pChoices->checkedId()) {
    case IDC_BESSEL_TO_GRS80:
        return MX_MAP_TRANSFORM_BESSEL_TO_GRS80;
    case IDC_GRS80_TO_BESSEL:
        return MX_MAP_TRANSFORM_GRS80_TO_BESSEL;
    case IDC_TM_TO_UTMK:
        return MX_MAP_TRANSFORM_TM_TO_UTMK;
    case IDC_UTMK_TO_TM:
        return MX_MAP_TRANSFORM_UTMK_TO_TM;
    default:
        return MX_MAP_TRANSFORM_NONE;
    }
}

int CMXMapTransformDlg::GetOriginCode() const
{
    return m_wndOrigin->currentData().toInt();
}

// Each check that fails returns without reaching QDialog::accept, so the dialog stays open with
// the operator's choices intact.
void CMXMapTransformDlg::accept()
{
    MXCoordalDialogValues values;
    if (!MXMapTransformValues(GetChoice(), GetOriginCode(), values)) {
        MXMessageBox("변환할 좌표계를 선택하여 주십시오.", std::string(), MXPromptIcon::Warning);
        return;
    }
    if (!m_pFileSet || !m_pEngines || !m_pFileSet->GetActive()) {
        MXMessageBox("작업중인 파일이 존재하지 않습니다.");
        return;
    }
    // Local to this call: the save routine gets a reference to the object inside, so the client
    // has to live until that routine returns.
    CMXTransformationClient transformation;
    if (!transformation.CreateInstance()) {
        MXMessageBox("프로그램 실행에 필요한 요소를 초기화 할 수 없습니다.", std::string(), MXPromptIcon::Warning);
        return;
    }
    // A set-up the object does not take would write the map unchanged under a new name.
    if (transformation.SetParameter(values) != S_OK) {
        MXMessageBox("변환이 필요없는 구성이거나 지원하지 않는 구성입니다.", std::string(), MXPromptIcon::Warning);
        return;
    }
    // Closed also covers a cancelled or failed write, so MX_IDOK from DoModal does not prove that
    // a file was written.
    if (MXSaveTransformedMap(this, *transformation.Get(), *m_pFileSet, *m_pEngines, "zrm", std::string(),
                             kSaveFilter) == MXMapTransformStep::Stay)
        return;
    QDialog::accept();
}
