/*
 * Builds the modal dialogs for one line style element and moves values between their fields and
 * the element. The caller sets the mode, the element and, for symbols, the symbol list before
 * DoModal, which loads the fields through OnInitDialog and then runs the dialog. OK reaches the
 * accept override, which calls OnOK and closes only if that returns true, so a refused entry
 * leaves the dialog open. The symbol and text dialogs look up most fields by control id instead of
 * keeping pointers, and both use CMXAngleField to step an angle.
 */
#include "Dialog/MXLineStyleElementDlg.h"

#include "Control/MXDialogUtil.h"
#include "Control/MXFontComboBox.h"
#include "Control/MXSymbolPreview.h"
#include "Dialog/MXStyleDialogSupport.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXLineStyleElement.h"
#include "Vector/Data/MXSymbol.h"
#include "Vector/Engine/MXSymbolLibrary.h"

#include <QComboBox>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Adds a labelled edit row. The edit owns its validator, and the symbol and text dialogs find it
// again by the id given here.
QLineEdit* AddNumberField(QFormLayout* form, QWidget* parent, const char* label, int id)
{
    auto* edit = MXSetControlId(new QLineEdit(parent), id);
    edit->setValidator(new QDoubleValidator(edit));
    form->addRow(QString::fromUtf8(label), edit);
    return edit;
}

// OK and Cancel at the bottom of an element dialog.
void AddButtons(QDialog* dialog, QVBoxLayout* layout)
{
    auto* ok = MXSetControlId(new QPushButton(QStringLiteral("OK"), dialog), MX_IDOK);
    auto* cancel = MXSetControlId(new QPushButton(QStringLiteral("Cancel"), dialog), MX_IDCANCEL);
    ok->setDefault(true);
    // accept is virtual, so this connection reaches the dialog's own override, and with it the
    // OnOK check.
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
}

// Empty text leaves the element without a name.
const char* NameOrNone(const std::string& text)
{
    // The result points into text and is valid only as long as that string. Callers pass a
    // temporary, which lives until the end of the calling statement, so the pointer must be used
    // within that call.
    return text.empty() ? nullptr : text.c_str();
}

// Rotations are whole degrees. The cast drops the fraction toward zero, so 45.9 becomes 45 and
// -0.5 becomes 0. The number is not wrapped into 0 to 359 here.
int ReadAngle(const QLineEdit* edit)
{
    return static_cast<int>(MXReadNumber(edit));
}

} // namespace

// ---------------------------------------------------------------- kind chooser

CMXLineStyleElementTypeDlg::CMXLineStyleElementTypeDlg(QWidget* parent) : QDialog(parent)
{
    MXSetControlId(this, IDD);
    setWindowTitle(QStringLiteral("Select Sub Element Type"));
    auto* group = new QGroupBox(QStringLiteral("Element Type"), this);
    m_wndStroke = MXSetControlId(new QRadioButton(QStringLiteral("Stroke"), group), IDC_STROKE);
    m_wndSymbol = MXSetControlId(new QRadioButton(QStringLiteral("Symbol"), group), IDC_SYMBOL);
    // No member is kept for this button: GetKind takes Text to be the choice when neither of the
    // other two is checked. The three share one parent, which makes them exclusive.
    auto* text = MXSetControlId(new QRadioButton(QStringLiteral("Text"), group), IDC_TEXT);
    m_wndStroke->setChecked(true);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(m_wndStroke);
    groupLayout->addWidget(m_wndSymbol);
    groupLayout->addWidget(text);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    AddButtons(this, layout);
}

// Turns Qt's result into the MX_IDOK and MX_IDCANCEL codes. Closing by Esc or the close box counts
// as Cancel.
int CMXLineStyleElementTypeDlg::DoModal()
{
    return exec() == QDialog::Accepted ? MX_IDOK : MX_IDCANCEL;
}

int CMXLineStyleElementTypeDlg::GetKind() const
{
    if (m_wndStroke->isChecked())
        return MX_ELEMENT_STROKE;
    return m_wndSymbol->isChecked() ? MX_ELEMENT_SYMBOL : MX_ELEMENT_TEXT;
}

// ---------------------------------------------------------------- stroke

CMXLineStyleStrokeDlg::CMXLineStyleStrokeDlg(QWidget* parent) : QDialog(parent)
{
    MXSetControlId(this, IDD);
    setWindowTitle(QStringLiteral("Stroke"));
    m_wndName = MXSetControlId(new QLineEdit(this), IDC_NAME);
    auto* pattern = new QGroupBox(QStringLiteral("Patten"), this);
    auto* patternLayout = new QHBoxLayout(pattern);
    // The index ties the parts together: edit i has the id kPatternIds[i] and holds dash i of the
    // pattern. The ids do not rise from left to right, so the array order must stay as it is.
    for (std::size_t i = 0; i < kPatternIds.size(); ++i) {
        m_wndPattern[i] = MXSetControlId(new QLineEdit(pattern), kPatternIds[i]);
        m_wndPattern[i]->setMaxLength(4);
        patternLayout->addWidget(m_wndPattern[i]);
    }
    auto* property = new QGroupBox(QStringLiteral("Stroke Element property"), this);
    auto* propertyLayout = new QFormLayout(property);
    m_wndOffsetY = AddNumberField(propertyLayout, property, "Offset Y :", IDC_OFFSET_Y);
    // Offset Y is for display only here: OnInitDialog shows the element's value and OnOK does not
    // read the field.
    m_wndOffsetY->setEnabled(false);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Stroke Element Name :"), m_wndName);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(pattern);
    layout->addWidget(property);
    AddButtons(this, layout);
}

// The fields are loaded before exec, so m_nMode and m_pElement must be set before this call.
int CMXLineStyleStrokeDlg::DoModal()
{
    OnInitDialog();
    return exec() == QDialog::Accepted ? MX_IDOK : MX_IDCANCEL;
}

void CMXLineStyleStrokeDlg::OnInitDialog()
{
    // The offset is shown in both modes, before the early return, since a new element can carry
    // one too. Without an element it shows 0.
    m_wndOffsetY->setText(MXNumberText(m_pElement ? m_pElement->m_dOffsetY : 0.0));
    if (m_nMode != MX_ELEMENT_DIALOG_MODIFY || !m_pElement)
        return;
    m_wndName->setText(MXFromUtf8(m_pElement->m_pszName));
    // Dashes are shown as whole numbers, and edits past the end of the pattern are blanked. A
    // pattern of 4 dashes fills the first four edits and leaves the other six empty.
    for (std::size_t i = 0; i < m_wndPattern.size(); ++i)
        m_wndPattern[i]->setText(i < m_pElement->m_pdDashes.size()
                                     ? QString::number(static_cast<int>(m_pElement->m_pdDashes[i]))
                                     : QString());
}

// Writes the name and pattern into the element. Without an element there is nothing to write and
// the dialog may still close.
bool CMXLineStyleStrokeDlg::OnOK()
{
    if (!m_pElement)
        return true;
    // All ten edits are read, blank ones too, and handed on together, so MXSetStrokePattern gets
    // the whole row at once.
    MXStrokePattern values{};
    for (std::size_t i = 0; i < m_wndPattern.size(); ++i)
        values[i] = MXReadPatternField(m_wndPattern[i]->text().toStdString());
    // The dialog has no field for Offset X, so OK sets it to 0 whatever the element held before.
    m_pElement->m_dOffsetX = 0.0;
    m_pElement->SetName(NameOrNone(m_wndName->text().trimmed().toStdString()));
    MXSetStrokePattern(*m_pElement, values);
    return true;
}

void CMXLineStyleStrokeDlg::accept()
{
    if (OnOK())
        QDialog::accept();
}

// ---------------------------------------------------------------- angle field

CMXAngleField::CMXAngleField(QWidget* parent, int nEditId, int nSpinId)
{
    m_wndEdit = MXSetControlId(new QLineEdit(QStringLiteral("0"), parent), nEditId);
    m_wndEdit->setValidator(new QDoubleValidator(m_wndEdit));
    m_wndSpin = MXSetControlId(new QSpinBox(parent), nSpinId);
    m_wndSpin->setRange(-360, 360);
    m_wndSpin->setValue(0);
    // CMXAngleField is not a QObject, so the edit serves as the context: the connection ends when
    // the edit is destroyed.
    QObject::connect(m_wndSpin, &QSpinBox::valueChanged, m_wndEdit, [this](int nPosition) { OnSpin(nPosition); });
}

void CMXAngleField::ResetSpin()
{
    // Without the blocker, setValue would run OnSpin and change the angle: going from position 30
    // back to 0 would take 30 off the edit. As OnSpin does not run, the last position is reset by
    // hand.
    const QSignalBlocker block(m_wndSpin);
    m_wndSpin->setValue(0);
    m_nLastPosition = 0;
}

void CMXAngleField::OnSpin(int nPosition)
{
    // Only the change in position counts, so a typed angle is stepped from where it stands and
    // keeps its fraction. With 10.5 in the edit, going from position 3 to 4 gives 11.5. At 359.5
    // one step up gives 360.5, which becomes 0; at 0 one step down gives -1, which becomes 359.
    double dAngle = MXReadNumber(m_wndEdit) + (nPosition - m_nLastPosition);
    m_nLastPosition = nPosition;
    // The angle goes round: past 359.9 back to 0, below 0 on to 359.
    if (dAngle > 359.9)
        dAngle = 0.0;
    else if (dAngle < 0.0)
        dAngle = 359.0;
    m_wndEdit->setText(MXNumberText(dAngle));
}

// ---------------------------------------------------------------- symbol element

CMXLineStyleSymbolDlg::CMXLineStyleSymbolDlg(QWidget* parent) : QDialog(parent)
{
    MXSetControlId(this, IDD);
    setWindowTitle(QStringLiteral("Symbol"));
    m_wndPreview = MXSetControlId(new CMXSymbolPreview(this), IDC_PREVIEW);
    m_wndPreview->setMinimumSize(MXDialogUnitsToPixels(this, 80, 60));
    auto* name = MXSetControlId(new QLineEdit(this), IDC_NAME);
    m_wndSymbols = MXSetControlId(new QComboBox(this), IDC_SYMBOL_LIST);

    auto* property = new QGroupBox(QStringLiteral("Symbol Element property"), this);
    auto* propertyLayout = new QFormLayout(property);
    AddNumberField(propertyLayout, property, "Offset X :", IDC_OFFSET_X);
    // The user cannot change Offset Y, but OnInitDialog fills the field and OnOK reads it back.
    AddNumberField(propertyLayout, property, "Offset Y :", IDC_OFFSET_Y)->setEnabled(false);
    m_pAngle = new CMXAngleField(property, IDC_ANGLE, IDC_ANGLE_SPIN);
    auto* angleRow = new QHBoxLayout;
    angleRow->addWidget(m_pAngle->Edit(), 1);
    angleRow->addWidget(m_pAngle->Spin());
    propertyLayout->addRow(QStringLiteral("Angle :"), angleRow);
    AddNumberField(propertyLayout, property, "Height :", IDC_HEIGHT);
    AddNumberField(propertyLayout, property, "Width :", IDC_WIDTH);
    AddNumberField(propertyLayout, property, "BasePoint X :", IDC_BASE_X);
    AddNumberField(propertyLayout, property, "BasePoint Y :", IDC_BASE_Y);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Symbol Element Name :"), name);
    form->addRow(QStringLiteral("Symbol List :"), m_wndSymbols);
    auto* top = new QHBoxLayout;
    top->addWidget(m_wndPreview);
    top->addLayout(form, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(property);
    AddButtons(this, layout);
    connect(m_wndSymbols, &QComboBox::currentIndexChanged, this, [this] { OnSymbolChanged(); });
}

CMXLineStyleSymbolDlg::~CMXLineStyleSymbolDlg()
{
    // The angle field is a plain object without a Qt parent, so the dialog must delete it. Its
    // edit and spin box are child widgets and go with the dialog.
    delete m_pAngle;
}

QLineEdit* CMXLineStyleSymbolDlg::Field(int id) const
{
    return MXFindControl<QLineEdit>(this, id);
}

// m_nMode, m_pElement and m_pSymbolList must be set before this call, since OnInitDialog reads
// them before the dialog is shown.
int CMXLineStyleSymbolDlg::DoModal()
{
    OnInitDialog();
    return exec() == QDialog::Accepted ? MX_IDOK : MX_IDCANCEL;
}

void CMXLineStyleSymbolDlg::OnInitDialog()
{
    m_pAngle->ResetSpin();
    {
        // Clearing and filling the combo would fire OnSymbolChanged along the way. The signals are
        // held back and the preview is set once at the end.
        const QSignalBlocker block(m_wndSymbols);
        m_wndSymbols->clear();
        // Null entries are skipped, so a row number can differ from the place in the symbol list.
        // Each row therefore carries its symbol id, and lookups go by that id.
        if (m_pSymbolList)
            for (CMXSymbol* symbol : *m_pSymbolList)
                if (symbol)
                    m_wndSymbols->addItem(MXFromUtf8(symbol->m_pszName), static_cast<int>(symbol->m_nSymbolId));
        m_wndSymbols->setCurrentIndex(m_wndSymbols->count() > 0 ? 0 : -1);
    }
    // Defaults for a new element: scale 1, offsets and base point 0. Modify mode overwrites them
    // below.
    Field(IDC_HEIGHT)->setText(MXNumberText(1.0));
    Field(IDC_WIDTH)->setText(MXNumberText(1.0));
    for (int id : {IDC_OFFSET_X, IDC_OFFSET_Y, IDC_BASE_X, IDC_BASE_Y})
        Field(id)->setText(MXNumberText(0.0));
    if (m_nMode == MX_ELEMENT_DIALOG_MODIFY && m_pElement) {
        const CMXLineStyleSymbol& e = *m_pElement;
        Field(IDC_NAME)->setText(MXFromUtf8(e.m_pszName));
        Field(IDC_OFFSET_X)->setText(MXNumberText(e.m_dOffsetX));
        Field(IDC_OFFSET_Y)->setText(MXNumberText(e.m_dOffsetY));
        m_pAngle->Edit()->setText(QString::number(e.m_nRotation));
        // Height holds the Y scale and Width the X scale; OnOK uses the same pairing.
        Field(IDC_HEIGHT)->setText(MXNumberText(e.m_dScaleY));
        Field(IDC_WIDTH)->setText(MXNumberText(e.m_dScaleX));
        Field(IDC_BASE_X)->setText(MXNumberText(e.m_vtPoint.x));
        Field(IDC_BASE_Y)->setText(MXNumberText(e.m_vtPoint.y));
        const QSignalBlocker block(m_wndSymbols);
        // If no row has the element's symbol id, findData returns -1 and nothing is selected. OnOK
        // then refuses to close until a symbol is picked.
        m_wndSymbols->setCurrentIndex(m_wndSymbols->findData(static_cast<int>(e.m_nSymbolId)));
    }
    // Needed because the combo's signals were blocked above. It also clears the preview when no
    // symbol is selected.
    OnSymbolChanged();
}

void CMXLineStyleSymbolDlg::OnSymbolChanged()
{
    const int index = m_wndSymbols->currentIndex();
    const CMXSymbol* symbol = nullptr;
    // With no selection or no list, symbol stays null and the preview is given null.
    if (index >= 0 && m_pSymbolList)
        symbol = m_pSymbolList->FindById(static_cast<short>(m_wndSymbols->itemData(index).toInt()));
    m_wndPreview->SetSymbol(symbol);
}

bool CMXLineStyleSymbolDlg::OnOK()
{
    const int index = m_wndSymbols->currentIndex();
    // This check comes before any write, so a refusal leaves the element untouched. It applies
    // even when there is no element to write to.
    if (index < 0) {
        MXMessageBox("심볼을 선택하여 주십시요");
        return false;
    }
    if (!m_pElement)
        return true;
    CMXLineStyleSymbol& e = *m_pElement;
    e.m_vtPoint.x = MXReadNumber(Field(IDC_BASE_X));
    e.m_vtPoint.y = MXReadNumber(Field(IDC_BASE_Y));
    e.m_dScaleY = MXReadNumber(Field(IDC_HEIGHT));
    e.m_dOffsetX = MXReadNumber(Field(IDC_OFFSET_X));
    // The edit is disabled, so this is the number OnInitDialog put there: 0 for a new element, the
    // element's own offset in modify mode.
    e.m_dOffsetY = MXReadNumber(Field(IDC_OFFSET_Y));
    e.m_dScaleX = MXReadNumber(Field(IDC_WIDTH));
    e.m_nRotation = ReadAngle(m_pAngle->Edit());
    e.SetName(NameOrNone(Field(IDC_NAME)->text().trimmed().toStdString()));
    e.m_nSymbolId = static_cast<std::int16_t>(m_wndSymbols->itemData(index).toInt());
    return true;
}

void CMXLineStyleSymbolDlg::accept()
{
    if (OnOK())
        QDialog::accept();
}

// ---------------------------------------------------------------- text element

CMXLineStyleTextDlg::CMXLineStyleTextDlg(QWidget* parent) : QDialog(parent)
{
    MXSetControlId(this, IDD);
    setWindowTitle(QStringLiteral("Text"));
    auto* name = MXSetControlId(new QLineEdit(this), IDC_NAME);
    // The font combo is the one field OnOK insists on; the name and the text may be left empty.
    m_wndFont = MXSetControlId(new CMXFontComboBox(this), IDC_FONT);
    auto* text = MXSetControlId(new QLineEdit(this), IDC_TEXT);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Text Element Name :"), name);
    form->addRow(QStringLiteral("Font :"), m_wndFont);
    form->addRow(QStringLiteral("Text :"), text);
    AddNumberField(form, this, "Offset X :", IDC_OFFSET_X);
    AddNumberField(form, this, "Offset Y :", IDC_OFFSET_Y)->setEnabled(false);
    m_pAngle = new CMXAngleField(this, IDC_ANGLE, IDC_ANGLE_SPIN);
    auto* angleRow = new QHBoxLayout;
    angleRow->addWidget(m_pAngle->Edit(), 1);
    angleRow->addWidget(m_pAngle->Spin());
    form->addRow(QStringLiteral("Angle :"), angleRow);
    AddNumberField(form, this, "Height :", IDC_HEIGHT);
    AddNumberField(form, this, "Width :", IDC_WIDTH);
    AddNumberField(form, this, "BasePoint X :", IDC_BASE_X);
    AddNumberField(form, this, "BasePoint Y :", IDC_BASE_Y);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    AddButtons(this, layout);
}

CMXLineStyleTextDlg::~CMXLineStyleTextDlg()
{
    // As in the symbol dialog, the angle field has no Qt parent and must be deleted here.
    delete m_pAngle;
}

QLineEdit* CMXLineStyleTextDlg::Field(int id) const
{
    return MXFindControl<QLineEdit>(this, id);
}

int CMXLineStyleTextDlg::DoModal()
{
    OnInitDialog();
    return exec() == QDialog::Accepted ? MX_IDOK : MX_IDCANCEL;
}

void CMXLineStyleTextDlg::OnInitDialog()
{
    m_pAngle->ResetSpin();
    Field(IDC_HEIGHT)->setText(MXNumberText(1.0));
    Field(IDC_WIDTH)->setText(MXNumberText(1.0));
    for (int id : {IDC_OFFSET_X, IDC_OFFSET_Y, IDC_BASE_X, IDC_BASE_Y})
        Field(id)->setText(MXNumberText(0.0));
    // The fonts are listed in both modes, before the early return, because a new element needs a
    // choice as well. The element's own face is set last.
    m_wndFont->FillFontList();
    if (m_nMode != MX_ELEMENT_DIALOG_MODIFY || !m_pElement)
        return;
    const CMXLineStyleText& e = *m_pElement;
    Field(IDC_NAME)->setText(MXFromUtf8(e.m_pszName));
    Field(IDC_TEXT)->setText(MXFromUtf8(e.m_pszText));
    Field(IDC_OFFSET_X)->setText(MXNumberText(e.m_dOffsetX));
    Field(IDC_OFFSET_Y)->setText(MXNumberText(e.m_dOffsetY));
    m_pAngle->Edit()->setText(QString::number(e.m_nRotation));
    Field(IDC_HEIGHT)->setText(MXNumberText(e.m_dHeight));
    Field(IDC_WIDTH)->setText(MXNumberText(e.m_dWidth));
    Field(IDC_BASE_X)->setText(MXNumberText(e.m_vtPoint.x));
    Field(IDC_BASE_Y)->setText(MXNumberText(e.m_vtPoint.y));
    m_wndFont->SetFace(MXFromUtf8(e.m_pszFontName));
}

bool CMXLineStyleTextDlg::OnOK()
{
    const QString font = m_wndFont->GetFace();
    // An empty face name stops OK before anything is written to the element.
    if (font.isEmpty()) {
        MXMessageBox("Font를 선택하여 주십시요.");
        return false;
    }
    if (!m_pElement)
        return true;
    CMXLineStyleText& e = *m_pElement;
    e.m_vtPoint.x = MXReadNumber(Field(IDC_BASE_X));
    e.m_vtPoint.y = MXReadNumber(Field(IDC_BASE_Y));
    e.m_dHeight = MXReadNumber(Field(IDC_HEIGHT));
    e.m_dOffsetX = MXReadNumber(Field(IDC_OFFSET_X));
    e.m_dOffsetY = MXReadNumber(Field(IDC_OFFSET_Y));
    e.m_dWidth = MXReadNumber(Field(IDC_WIDTH));
    e.m_nRotation = ReadAngle(m_pAngle->Edit());
    e.SetName(NameOrNone(Field(IDC_NAME)->text().trimmed().toStdString()));
    // Unlike the name, the text is not trimmed, so blanks at its ends are kept. An empty text is
    // passed as null.
    e.SetText(NameOrNone(Field(IDC_TEXT)->text().toStdString()));
    e.SetFontName(font.toStdString().c_str());
    return true;
}

void CMXLineStyleTextDlg::accept()
{
    if (OnOK())
        QDialog::accept();
}
