/*
 * Asks the user for the parameters of the generalisation commands in modal dialogs and hands them
 * back only after OK. A question enters through CMXGenerDialogsQt, where Ask builds a dialog,
 * copies the caller's value into its public member and runs DoModal. The shared base class then
 * has ShowValues fill the controls, and OnOK lets ReadValues carry them back into the member
 * before the dialog closes. The value is copied in after construction, so the constructors set up
 * widgets without knowing what the caller passed.
 */
#include "general/ui/MXGenerParameterDlgs.h"

#include "Control/MXDialogUtil.h"
#include "Platform/Prompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <initializer_list>

namespace {

// Shows or hides the controls with the given ids; an id that no control carries is skipped. A
// hidden edit keeps its text, so going back to a method brings back what was typed for it.
void SetShown(const QWidget* dialog, std::initializer_list<int> ids, bool bShown)
{
    for (const int id : ids)
        if (QWidget* control = MXFindControl(dialog, id))
            control->setVisible(bShown);
}

} // namespace

// Builds the frame and leaves the rows to the derived constructors. ShowValues is pure virtual and
// cannot be called from here, so DoModal fills the controls instead.
CMXGenerParameterDlg::CMXGenerParameterDlg(const char* caption, const char* group, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QString::fromUtf8(caption));
    auto* layout = new QVBoxLayout(this);
    auto* box = new QGroupBox(QString::fromUtf8(group), this);
    m_pGrid = new QGridLayout(box);
    layout->addWidget(box);
    auto* buttons = new QDialogButtonBox(this);
    auto* ok = MXSetControlId(buttons->addButton("OK", QDialogButtonBox::AcceptRole), 1);
    MXSetControlId(buttons->addButton("Cancel", QDialogButtonBox::RejectRole), 2);
    ok->setDefault(true);
    // OK goes through OnOK rather than straight to accept, so a refused value can keep the dialog
    // open. Cancel closes without reading a control.
    connect(buttons, &QDialogButtonBox::accepted, this, &CMXGenerParameterDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// m_nRows is the next free grid row, shared with derived constructors that place widgets
// themselves. A label id of 0 leaves the label without an id; it needs one only to be found and
// hidden later.
QLineEdit* CMXGenerParameterDlg::AddRow(int nLabelId, const char* label, int nEditId, const char* unit)
{
    auto* text = new QLabel(QString::fromUtf8(label), this);
    if (nLabelId != 0)
        MXSetControlId(text, nLabelId);
    auto* edit = MXSetControlId(new QLineEdit(this), nEditId);
    m_pGrid->addWidget(text, m_nRows, 0);
    m_pGrid->addWidget(edit, m_nRows, 1);
    if (unit)
        m_pGrid->addWidget(new QLabel(QString::fromUtf8(unit), this), m_nRows, 2);
    ++m_nRows;
    return edit;
}

int CMXGenerParameterDlg::DoModal()
{
    // Filled on every run, so the controls show what the members hold at that moment, including a
    // value assigned after construction.
    ShowValues();
    return exec() == QDialog::Accepted ? MX_IDOK : MX_IDCANCEL;
}

void CMXGenerParameterDlg::OnOK()
{
    if (ReadValues())
        accept();
}

// ---- Simplification ----

CMXSimplificationDlg::CMXSimplificationDlg(QWidget* parent)
    : CMXGenerParameterDlg("Simplification", "Simplication Option", parent)
{
    setObjectName(MXControlName(IDD));
    m_pGrid->addWidget(new QLabel("Simplication Method", this), m_nRows, 0);
    m_pMethod = MXSetControlId(new QComboBox(this), 8505);
    // The position in the list becomes the method number in OnSelchangeMethod, so the items must
    // stay in the order of the MX_SIMPLIFY values.
    m_pMethod->addItem("Distance & Angle Method", 0);
    m_pMethod->addItem("Lang Method", 1);
    m_pMethod->addItem("Douglas Method", 2);
    // The increment also moves AddRow on: the list takes row 0 and the distance tolerance follows
    // in row 1.
    m_pGrid->addWidget(m_pMethod, m_nRows++, 1);
    // These labels get ids so that SetShown can hide them together with their edits.
    AddRow(8506, "Distance Tolerance :", 8507);
    AddRow(8508, "Angle Tolerance :", 8509);
    AddRow(8510, "Look-ahead :", 8511);
    AddRow(8512, "Tolerance :", 8513);
    AddRow(8514, "Tolerance :", 8515);
    connect(m_pMethod, &QComboBox::currentIndexChanged, this, &CMXSimplificationDlg::OnSelchangeMethod);
    // The list selected its first item before the signal was connected, so the rows are set up by
    // a direct call. This also sets nMethod to 0, which Ask replaces afterwards.
    OnSelchangeMethod();
}

// The choice goes into m_params at once, before OK, because ReadValues switches on it. After
// Cancel, Ask drops the dialog with its copy, so the caller's method stays as it was.
void CMXSimplificationDlg::OnSelchangeMethod()
{
    // A list without a selection has index -1, which counts as method 0.
    m_params.nMethod = static_cast<short>(std::max(m_pMethod->currentIndex(), 0));
    SetShown(this, {8506, 8507, 8508, 8509}, m_params.nMethod == MX_SIMPLIFY_DISTANCE_ANGLE);
    SetShown(this, {8510, 8511, 8512, 8513}, m_params.nMethod == MX_SIMPLIFY_LANG);
    SetShown(this, {8514, 8515}, m_params.nMethod == MX_SIMPLIFY_DOUGLAS);
}

void CMXSimplificationDlg::ShowValues()
{
    CMXNumberField::Show(MXFindControl<QLineEdit>(this, 8507), m_params.dDistanceTolerance);
    CMXNumberField::Show(MXFindControl<QLineEdit>(this, 8509), m_params.dAngleTolerance);
    CMXNumberField::Show(MXFindControl<QLineEdit>(this, 8511), m_params.nLookAhead);
    CMXNumberField::Show(MXFindControl<QLineEdit>(this, 8513), m_params.dLangTolerance);
    CMXNumberField::Show(MXFindControl<QLineEdit>(this, 8515), m_params.dDouglasTolerance);
    const short nMethod = m_params.nMethod;
    // setCurrentIndex signals only when the index changes. With method 0 stored and the list
    // already at 0 nothing is emitted, so the direct call below sets the rows.
    m_pMethod->setCurrentIndex(nMethod);
    OnSelchangeMethod();
}

bool CMXSimplificationDlg::ReadValues()
{
    // Only the fields of the chosen method are read; the others keep their values.
    switch (m_params.nMethod) {
    case MX_SIMPLIFY_LANG: {
        // The number field reads into a double, so the whole-number look-ahead goes through one.
        // The cast back drops a fraction: 7.9 would become 7.
        double dLookAhead = m_params.nLookAhead;
        if (!m_number.Read(MXFindControl<QLineEdit>(this, 8511), dLookAhead, true, 1, 10000))
            return false;
        // Stored before the tolerance is read. If that is refused, the new look-ahead stays in the
        // dialog's own copy while the dialog remains open.
        m_params.nLookAhead = static_cast<int>(dLookAhead);
        return m_number.Read(MXFindControl<QLineEdit>(this, 8513), m_params.dLangTolerance);
    }
    case MX_SIMPLIFY_DOUGLAS:
        return m_number.Read(MXFindControl<QLineEdit>(this, 8515), m_params.dDouglasTolerance);
    default:
        // The angle is not read when the distance was refused.
        return m_number.Read(MXFindControl<QLineEdit>(this, 8507), m_params.dDistanceTolerance) &&
               m_number.Read(MXFindControl<QLineEdit>(this, 8509), m_params.dAngleTolerance);
    }
}

// ---- Smoothing ----

CMXSmoothingDlg::CMXSmoothingDlg(QWidget* parent) : CMXGenerParameterDlg("Smoothing", "Smoothing Option", parent)
{
    setObjectName(MXControlName(IDD));
    m_pGrid->addWidget(new QLabel("Smoothing Method", this), m_nRows, 0);
    m_pMethod = MXSetControlId(new QComboBox(this), 8525);
    m_pMethod->addItem("Chaiken Method", 0);
    m_pGrid->addWidget(m_pMethod, m_nRows++, 1);
    AddRow(8526, "Look-ahead :", 8531);
    AddRow(8528, "Tolerenec :", 8529);
    AddRow(8530, "Interval :", 8527);
    connect(m_pMethod, &QComboBox::currentIndexChanged, this, &CMXSmoothingDlg::OnSelchangeMethod);
    OnSelchangeMethod();
}

// With only index 0 on offer, the tolerance row (8528 and 8529) is shown and the other rows stay
// hidden.
void CMXSmoothingDlg::OnSelchangeMethod()
{
    m_params.nMethod = static_cast<short>(std::max(m_pMethod->currentIndex(), 0));
    SetShown(this, {8529, 8528}, m_params.nMethod == 0);
    SetShown(this, {8527}, m_params.nMethod == 1);
    SetShown(this, {8530, 8531}, m_params.nMethod == 2);
    // The look-ahead label belongs to no method the list offers.
    SetShown(this, {8526}, false);
}

void CMXSmoothingDlg::ShowValues()
{
    if (auto* edit = MXFindControl<QLineEdit>(this, 8529))
        edit->setText(QString::number(m_params.fTolerance));
    // Selects the one method on offer whatever the caller passed; OnSelchangeMethod then writes
    // that 0 into m_params.
    m_pMethod->setCurrentIndex(0);
    OnSelchangeMethod();
}

bool CMXSmoothingDlg::ReadValues()
{
    // The float member is read through a double and narrowed only after both checks, so a refused
    // entry leaves m_params unchanged.
    double dTolerance = m_params.fTolerance;
    if (!m_number.Read(MXFindControl<QLineEdit>(this, 8529), dTolerance))
        return false;
    // The corners are cut until they are flat within the tolerance: 0 or less never is.
    if (dTolerance <= 0.0) {
        MXMessageBox("0보다 큰 값을 입력하십시오.");
        return false;
    }
    m_params.fTolerance = static_cast<float>(dTolerance);
    return true;
}

// ---- Reduce and Separate ----

CMXGenerReduceDlg::CMXGenerReduceDlg(QWidget* parent)
    : CMXGenerParameterDlg("Collapse : reduce", "Reduce Option", parent)
{
    setObjectName(MXControlName(IDD));
    // This row is not hidden, so its label needs no id, and the edit is kept as a pointer instead
    // of being looked up.
    m_pEdit = AddRow(0, "Tolerance :", 9025);
}

void CMXGenerReduceDlg::ShowValues()
{
    CMXNumberField::Show(m_pEdit, m_dTolerance);
}

bool CMXGenerReduceDlg::ReadValues()
{
    return m_number.Read(m_pEdit, m_dTolerance);
}

CMXGenerSeparateDlg::CMXGenerSeparateDlg(QWidget* parent)
    : CMXGenerParameterDlg("Collapse : separate", "Area Option", parent)
{
    setObjectName(MXControlName(IDD));
    m_pEdit = AddRow(0, "Area Size :", 9045);
}

void CMXGenerSeparateDlg::ShowValues()
{
    CMXNumberField::Show(m_pEdit, m_dAreaSize);
}

bool CMXGenerSeparateDlg::ReadValues()
{
    return m_number.Read(m_pEdit, m_dAreaSize);
}

// ---- Aggregation ----

CMXAggregationDlg::CMXAggregationDlg(QWidget* parent)
    : CMXGenerParameterDlg("Aggregation", "Entity Option Set ", parent)
{
    setObjectName(MXControlName(IDD));
    m_pLayer = AddRow(0, "Drawing  Layer  : ", 9078);
    auto* box = new QGroupBox("Aggregation Option", this);
    auto* grid = new QGridLayout(box);
    m_pRatio = MXSetControlId(new QLineEdit(box), 9075);
    grid->addWidget(new QLabel("Ratio :", box), 0, 0);
    grid->addWidget(m_pRatio, 0, 1);
    grid->addWidget(new QLabel("%", box), 0, 2);
    m_pDeleteSource = MXSetControlId(new QCheckBox("Delete Source Entity", box), 1075);
    grid->addWidget(m_pDeleteSource, 1, 0, 1, 3);
    // The base layout holds the entity group at 0 and the buttons at 1, so inserting at 1 puts
    // this group between them. The cast relies on the base constructor having made a QVBoxLayout.
    static_cast<QVBoxLayout*>(layout())->insertWidget(1, box);
}

void CMXAggregationDlg::ShowValues()
{
    m_pLayer->setText(QString::fromStdString(m_params.strDrawingLayer));
    CMXNumberField::Show(m_pRatio, m_params.dRatio);
    m_pDeleteSource->setChecked(m_params.bDeleteSource);
}

bool CMXAggregationDlg::ReadValues()
{
    // The ratio, with limits 0 and 100, is the only field that can be refused. It is read first so
    // that a refusal leaves the layer and the delete flag unchanged.
    if (!m_number.Read(m_pRatio, m_params.dRatio, true, 0.0, 100.0))
        return false;
    m_params.strDrawingLayer = m_pLayer->text().toStdString();
    m_params.bDeleteSource = m_pDeleteSource->isChecked();
    return true;
}

// ---- The window side of the questions ----

namespace {

// Runs one dialog around the member that holds its value. For Reduce, a caller's 8.0 replaces the
// default 12.5 before the dialog is shown; entering 10 and pressing OK returns true with 10, while
// Cancel returns false and leaves 8.0.
template <typename Dialog, typename Value, typename Member> bool Ask(Value& value, Member member)
{
    Dialog dialog;
    dialog.*member = value;
    if (dialog.DoModal() != MX_IDOK)
        return false;
    value = dialog.*member;
    return true;
}

} // namespace

bool CMXGenerDialogsQt::AskSimplification(MXSimplificationParams& params)
{
    return Ask<CMXSimplificationDlg>(params, &CMXSimplificationDlg::m_params);
}

bool CMXGenerDialogsQt::AskSmoothing(MXSmoothingParams& params)
{
    return Ask<CMXSmoothingDlg>(params, &CMXSmoothingDlg::m_params);
}

bool CMXGenerDialogsQt::AskReduce(double& dTolerance)
{
    return Ask<CMXGenerReduceDlg>(dTolerance, &CMXGenerReduceDlg::m_dTolerance);
}

bool CMXGenerDialogsQt::AskSeparate(double& dAreaSize)
{
    return Ask<CMXGenerSeparateDlg>(dAreaSize, &CMXGenerSeparateDlg::m_dAreaSize);
}

bool CMXGenerDialogsQt::AskAggregation(MXAggregationParams& params)
{
    return Ask<CMXAggregationDlg>(params, &CMXAggregationDlg::m_params);
}

void MXInstallGenerDialogs()
{
    // A function-local static lives until the program ends, so the pointer handed over stays valid
    // after this returns. A second call installs the same object again.
    static CMXGenerDialogsQt dialogs;
    MXSetGenerDialogs(&dialogs);
}
