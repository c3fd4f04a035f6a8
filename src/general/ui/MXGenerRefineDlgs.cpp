/*
 * Collects the numbers and layer names that the refinement commands need, and merges the text
 * styles of a seed file into those of the active data set. The parameter dialogs follow their base
 * class: AskModal copies the caller's value in, ShowValues fills the edits, and ReadValues must
 * accept them before the value goes back. The text merge dialog works differently: it loads a
 * seed, lists its styles and changes the target styles directly on Apply, without closing. Its
 * m_listed holds plain pointers to styles of m_pSeed, so the list must be refilled whenever the
 * seed is replaced.
 */
#include "general/ui/MXGenerRefineDlgs.h"

#include "Control/MXDialogUtil.h"
#include "Control/MXFileDialog.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXRecordReader.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Engine/MXVectorEngine.h"
#include "general/MXMergeTextStyles.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLineEdit* Edit(const QWidget* dialog, int id)
{
    return MXFindControl<QLineEdit>(dialog, id);
}

// A whole number typed in the edit; false (with the framework's message) otherwise.
bool ReadInteger(QLineEdit* edit, int& nValue)
{
    bool bOk = false;
    // Blanks around the number are allowed, but an empty edit, 12.5 or a number beyond the range
    // of int all fail. nValue is written only on success.
    const int n = edit->text().trimmed().toInt(&bOk);
    if (!bOk) {
        MXMessageBox("정수를 입력하십시오.");
        // The dialog stays open after a refusal, so the cursor goes back to the field to be
        // corrected.
        edit->setFocus();
        return false;
    }
    nValue = n;
    return true;
}

} // namespace

// ---- Length (Single) ----

CMXRefinLengthSingleDlg::CMXRefinLengthSingleDlg(QWidget* parent)
    : CMXGenerParameterDlg("Refinement : Length (Single)", "", parent)
{
    setObjectName(MXControlName(IDD));
    m_pEdit = AddRow(0, "Length : ", 9143, "m");
}

void CMXRefinLengthSingleDlg::ShowValues()
{
    CMXNumberField::Show(m_pEdit, m_dLength);
}

bool CMXRefinLengthSingleDlg::ReadValues()
{
    return m_number.Read(m_pEdit, m_dLength);
}

// ---- Length (Multi) ----

CMXRefinLengthMultiDlg::CMXRefinLengthMultiDlg(QWidget* parent)
    : CMXGenerParameterDlg("Refinement : Length (Multi)", " Option ", parent)
{
    setObjectName(MXControlName(IDD));
    m_pAngle = AddRow(0, "Angle :", 9036);
    m_pLength = AddRow(0, "Length : ", 9034);
}

void CMXRefinLengthMultiDlg::ShowValues()
{
    CMXNumberField::Show(m_pAngle, m_params.dAngle);
    CMXNumberField::Show(m_pLength, m_params.dLength);
}

bool CMXRefinLengthMultiDlg::ReadValues()
{
    // Works on a copy, so m_params changes only when both numbers were read and lie in range.
    MXLengthMultiParams params = m_params;
    if (!m_number.Read(m_pAngle, params.dAngle) || !m_number.Read(m_pLength, params.dLength))
        return false;
    // The length is checked first, so when both are out of range its message is the one shown. A
    // length of 0 is refused, whereas angles of exactly 0 and 360 pass.
    if (params.dLength <= 0.0) {
        MXMessageBox("Length의 범위가 잘못되었습니다. 0 보다 큰 값을 적어 주시기 바랍니다.");
        return false;
    }
    if (params.dAngle < 0.0 || params.dAngle > 360.0) {
        MXMessageBox("Angle의 범위가 잘못되었습니다. 0 ~ 360 사이의 값을 적어 주시기 바랍니다.");
        return false;
    }
    m_params = params;
    return true;
}

// ---- Area ----

CMXRefinAreaDlg::CMXRefinAreaDlg(QWidget* parent) : CMXGenerParameterDlg("Refinement : Area", "Input Area", parent)
{
    setObjectName(MXControlName(IDD));
    m_pEdit = AddRow(0, "Area : ", 9008);
}

void CMXRefinAreaDlg::ShowValues()
{
    CMXNumberField::Show(m_pEdit, m_dArea);
}

bool CMXRefinAreaDlg::ReadValues()
{
    return m_number.Read(m_pEdit, m_dArea);
}

// ---- Contour ----

CMXMergeZValueDlg::CMXMergeZValueDlg(QWidget* parent)
    : CMXGenerParameterDlg("Merge : z-value Delete", "Main Contour", parent)
{
    setObjectName(MXControlName(IDD));
    AddRow(0, "Interval :", 9095, "m");
    AddRow(0, "Layer :", 9096);
    AddRow(0, "Sub Contour  Interval :", 9097, "m");
    AddRow(0, "Layer :", 9098);
    AddRow(0, "Contour_value Layer :", 9100);
    // Only the sub interval is watched, and textEdited reports typing but not setText. The main
    // interval can therefore be typed over without being recalculated.
    connect(Edit(this, 9097), &QLineEdit::textEdited, this, &CMXMergeZValueDlg::OnChangeSubInterval);
}

void CMXMergeZValueDlg::ShowValues()
{
    // While this flag is set, OnChangeSubInterval does nothing. Run during the filling, it would
    // turn a stored main interval of 50 over a sub interval of 5 into 25.
    m_bShowing = true;
    Edit(this, 9095)->setText(QString::number(m_params.nMainInterval));
    Edit(this, 9096)->setText(QString::fromStdString(m_params.strMainLayer));
    Edit(this, 9097)->setText(QString::number(m_params.nSubInterval));
    Edit(this, 9098)->setText(QString::fromStdString(m_params.strSubLayer));
    Edit(this, 9100)->setText(QString::fromStdString(m_params.strValueLayer));
    m_bShowing = false;
}

// Runs on each edit of the field: typing 10 gives a main interval of 5 after the 1 and of 50 after
// the 0. An emptied or non-numeric field leaves the last main interval in place.
void CMXMergeZValueDlg::OnChangeSubInterval()
{
    bool bOk = false;
    const int nSub = Edit(this, 9097)->text().trimmed().toInt(&bOk);
    if (!bOk || m_bShowing)
        return;
    // This changes only the dialog's own copy, which AskModal drops on Cancel.
    m_params.nSubInterval = nSub;
    m_params.nMainInterval = nSub * 5;
    Edit(this, 9095)->setText(QString::number(m_params.nMainInterval));
}

bool CMXMergeZValueDlg::ReadValues()
{
    // Both intervals are read from their edits, so a main interval typed by hand wins over the
    // fivefold value. Everything goes into a copy first, and a refusal at any step leaves m_params
    // as it was.
    MXContourParams params = m_params;
    if (!ReadInteger(Edit(this, 9095), params.nMainInterval) || !ReadInteger(Edit(this, 9097), params.nSubInterval))
        return false;
    // ReadInteger accepts 0 and negative numbers, so the sign needs a check of its own.
    if (params.nMainInterval <= 0 || params.nSubInterval <= 0) {
        MXMessageBox("등고선 간격은 0보다 큰 정수로 적어 주십시오.");
        return false;
    }
    params.strMainLayer = Edit(this, 9096)->text().toStdString();
    params.strSubLayer = Edit(this, 9098)->text().toStdString();
    params.strValueLayer = Edit(this, 9100)->text().toStdString();
    m_params = params;
    return true;
}

// ---- Merge : Text ----

CMXMergeTextDlg::CMXMergeTextDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(MXControlName(IDD));
    setWindowTitle("Merge : Text");
    auto* layout = new QVBoxLayout(this);
    auto* box = new QGroupBox(" Merge Target  String ", this);
    auto* grid = new QGridLayout(box);
    grid->addWidget(new QLabel("Seed File Name :", box), 0, 0);
    m_pPath = MXSetControlId(new QLineEdit(box), 9057);
    grid->addWidget(m_pPath, 0, 1);
    auto* browse = MXSetControlId(new QPushButton("...", box), 9058);
    grid->addWidget(browse, 0, 2);
    m_pList = MXSetControlId(new QListWidget(box), 1009);
    // The list spans grid rows 1 to 3 in the first column, beside the three style fields that the
    // loop below puts in the same rows.
    grid->addWidget(m_pList, 1, 0, 3, 1);
    const struct
    {
        const char* label;
        int id;
    } shown[] = {{"Font", 1399}, {"Width", 1400}, {"Height", 1401}};
    for (int i = 0; i < 3; ++i) {
        grid->addWidget(new QLabel(shown[i].label, box), 1 + i, 1);
        auto* edit = MXSetControlId(new QLineEdit(box), shown[i].id);
        // These fields only display the selected seed style; OnApply does not read them.
        edit->setEnabled(false);
        grid->addWidget(edit, 1 + i, 2);
    }
    layout->addWidget(box);
    auto* scale = new QGroupBox(" Traslate Scale ", this);
    auto* scaleRow = new QHBoxLayout(scale);
    scaleRow->addWidget(MXSetControlId(new QLineEdit(scale), 9055));
    scaleRow->addWidget(new QLabel("=>", scale));
    scaleRow->addWidget(MXSetControlId(new QLineEdit(scale), 9056));
    layout->addWidget(scale);
    auto* buttons = new QDialogButtonBox(this);
    // A button with ActionRole triggers neither accepted nor rejected, so Apply leaves the dialog
    // open and needs its own connection to OnApply.
    auto* apply = MXSetControlId(buttons->addButton("Apply", QDialogButtonBox::ActionRole), 1402);
    apply->setDefault(true);
    MXSetControlId(buttons->addButton("Cancel", QDialogButtonBox::RejectRole), 2);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    connect(browse, &QPushButton::clicked, this, &CMXMergeTextDlg::OnBrowseSeed);
    connect(apply, &QPushButton::clicked, this, &CMXMergeTextDlg::OnApply);
    connect(m_pList, &QListWidget::currentRowChanged, this, &CMXMergeTextDlg::OnSelchangeStyle);
}

// Defined here, where CMXVectorEngine is a complete type. The header only declares the class, and
// unique_ptr needs its full definition to delete the seed.
CMXMergeTextDlg::~CMXMergeTextDlg() = default;

int CMXMergeTextDlg::DoModal()
{
    OnInitDialog();
    return exec() == QDialog::Accepted ? MX_IDOK : MX_IDCANCEL;
}

// Each showing starts without a seed, and FillStyleList then empties the list together with the
// pointers into the old one. The path and the scales keep the values of their members.
void CMXMergeTextDlg::OnInitDialog()
{
    m_pSeed.reset();
    FillStyleList();
    m_pPath->setText(QString::fromStdString(m_strSeedPath));
    Edit(this, 9055)->setText(QString::number(m_nScaleFrom));
    Edit(this, 9056)->setText(QString::number(m_nScaleTo));
}

void CMXMergeTextDlg::OnBrowseSeed()
{
    CMXFileDialog dialog(true, "kvs", nullptr, MX_OFN_HIDEREADONLY | MX_OFN_OVERWRITEPROMPT, "Seed File(*.kvs)|*.kvs|");
    // Cancel clears the path but keeps the loaded seed and its list. OnApply then stops at its
    // check for an empty path.
    if (dialog.DoModal() != MX_IDOK) {
        m_strSeedPath.clear();
        m_pPath->clear();
        return;
    }
    const std::string path = dialog.GetPathName();
    if (path.empty())
        return;
    m_strSeedPath = path;
    LoadSeed(path);
    // LoadSeed has freed the earlier seed, so m_listed points at styles that are gone until this
    // call rebuilds it. Nothing may use m_listed in between.
    FillStyleList();
    m_pPath->setText(QString::fromStdString(m_strSeedPath));
}

void CMXMergeTextDlg::LoadSeed(const std::string& path)
{
    // The new seed is built apart and takes over m_pSeed only when opening and reading both
    // succeed. On failure the earlier seed goes too, so its styles cannot be applied under the
    // path of another file.
    auto seed = std::make_unique<CMXVectorEngine>();
    CMXRecordReader reader;
    if (reader.Open(path) == MX_RESULT_SUCCESS && seed->ReadSeed(reader) == MX_RESULT_SUCCESS) {
        seed->m_pszFilePath = path;
        seed->m_nDataSetId = 0;
        m_pSeed = std::move(seed);
    } else {
        m_pSeed.reset();
    }
}

void CMXMergeTextDlg::FillStyleList()
{
    m_pList->clear();
    m_listed.clear();
    // m_listed is filled before the items and in the same order, so row i of the list stands for
    // m_listed[i] in OnSelchangeStyle.
    if (m_pSeed)
        m_listed = MXSortedSeedStyles(m_pSeed->m_mxTextStyleList);
    for (const CMXTextStyle* style : m_listed)
        m_pList->addItem(QString::fromStdString(style->m_pszStyleName));
    if (!m_listed.empty())
        m_pList->setCurrentRow(0);
    // Called directly so that the fields are right whether or not the list signals a row change;
    // without a style it blanks them.
    ShowStyle(m_listed.empty() ? nullptr : m_listed.front());
}

void CMXMergeTextDlg::ShowStyle(const CMXTextStyle* style)
{
    Edit(this, 1399)->setText(style ? QString::fromStdString(style->m_pszFontName) : QString());
    Edit(this, 1400)->setText(style ? QString::number(style->m_dWidth) : QString());
    Edit(this, 1401)->setText(style ? QString::number(style->m_dHeight) : QString());
}

void CMXMergeTextDlg::OnSelchangeStyle()
{
    // The current row is -1 while nothing is selected, as when the list is cleared, so both ends
    // of the range are checked before indexing.
    const int nRow = m_pList->currentRow();
    ShowStyle(nRow >= 0 && nRow < static_cast<int>(m_listed.size()) ? m_listed[static_cast<std::size_t>(nRow)]
                                                                    : nullptr);
}

// Works with the seed already in memory: the path is stored and tested for being empty, but no
// file is read here. The target styles change at once, and closing the dialog with Cancel does not
// undo that.
void CMXMergeTextDlg::OnApply()
{
    m_strSeedPath = m_pPath->text().toStdString();
    m_nScaleFrom = Edit(this, 9055)->text().toInt();
    m_nScaleTo = Edit(this, 9056)->text().toInt();
    if (m_strSeedPath.empty()) {
        MXMessageBox("Seed File을 지정해주세요.");
        return;
    }
    if (!m_pSeed) {
        MXMessageBox("Load된 Seed Style 파일이 존재하지 않습니다!");
        return;
    }
    // Changed styles change the map: closing must offer to save it.
    if (m_pTargetStyles && MXMergeTextStyles(*m_pTargetStyles, m_listed) > 0 && m_fnModified)
        m_fnModified();
    // The redraw is asked for whether or not a style changed, unlike the modified mark. The
    // condition above tests m_fnModified last, so the merge runs even when that callback is not
    // set.
    if (m_fnRedraw)
        m_fnRedraw();
    MXMessageBox("Style을 변경하였습니다.");
}

// ---- The window side of the questions ----

namespace {

// Makes a new dialog for each question and copies its member back only after OK. For Area, a
// caller's 1000 replaces the default 2500; entering 1200 returns true with 1200, while Cancel
// returns false and leaves 1000.
template <typename Dialog, typename Value, typename Member> bool AskModal(Value& value, Member member)
{
    Dialog dialog;
    dialog.*member = value;
    if (dialog.DoModal() != MX_IDOK)
        return false;
    value = dialog.*member;
    return true;
}

} // namespace

bool CMXRefineDialogsQt::AskLengthSingle(double& dLength)
{
    return AskModal<CMXRefinLengthSingleDlg>(dLength, &CMXRefinLengthSingleDlg::m_dLength);
}

bool CMXRefineDialogsQt::AskLengthMulti(MXLengthMultiParams& params)
{
    return AskModal<CMXRefinLengthMultiDlg>(params, &CMXRefinLengthMultiDlg::m_params);
}

bool CMXRefineDialogsQt::AskArea(double& dArea)
{
    return AskModal<CMXRefinAreaDlg>(dArea, &CMXRefinAreaDlg::m_dArea);
}

bool CMXRefineDialogsQt::AskContour(MXContourParams& params)
{
    return AskModal<CMXMergeZValueDlg>(params, &CMXMergeZValueDlg::m_params);
}

void MXInstallRefineDialogs()
{
    // Static because MXSetRefineDialogs receives only a pointer, and the object must outlive this
    // call.
    static CMXRefineDialogsQt dialogs;
    MXSetRefineDialogs(&dialogs);
}
