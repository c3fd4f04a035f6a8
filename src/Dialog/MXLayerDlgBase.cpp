/*
 * Builds and runs the controls that layer dialogs share: name, description, line and fill colour,
 * line type and width. BuildSharedControls has to run before DoModal, because OnInitDialog and
 * UpdateData use the controls without a null check. The members hold the values between the two:
 * UpdateData(true) takes them from the controls, UpdateData(false) shows them and repaints the
 * swatches. Colours are kept as decimal texts and become a number when a swatch or the colour
 * chooser needs one. OnOK reads, validates and checks the name for duplicates before it accepts.
 */
#include "Dialog/MXLayerDlgBase.h"

#include "Control/MXDialogPlacement.h"
#include "Control/MXDialogUtil.h"
#include "Platform/Prompt.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdlib>

namespace {

QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

// Text without leading digits gives 0, and anything after the digits is ignored: "12a" reads as
// 12.
int ComponentOf(const std::string& text)
{
    return std::atoi(text.c_str());
}

const char* const kLineTypes[] = {"SOLID", "DASH", "DOT", "DASH_DOT", "DASH_DOT_DOT"};

} // namespace

CMXLayerDlgBase::CMXLayerDlgBase(QWidget* parent, const char* caption, int nColorChars)
    : QDialog(parent ? parent : MXMainWindow()), m_nColorChars(nColorChars)
{
    setWindowTitle(QString::fromUtf8(caption));
    setFont(QFont(QString::fromUtf8("굴림"), 9));
    auto* layout = new QVBoxLayout(this);
    m_pGrid = new QGridLayout;
    layout->addLayout(m_pGrid);
    auto* buttons = new QDialogButtonBox(this);
    auto* ok = MXSetControlId(buttons->addButton("OK", QDialogButtonBox::AcceptRole), MX_IDOK);
    ok->setDefault(true);
    MXSetControlId(buttons->addButton("Cancel", QDialogButtonBox::RejectRole), MX_IDCANCEL);
    // Goes to OnOK rather than to accept, so that the dialog stays open when a value is refused.
    connect(ok, &QPushButton::clicked, this, &CMXLayerDlgBase::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// Adds its rows from nRow down, which leaves the rows above free for other controls. The first row
// is kept in m_nFirstSharedRow.
void CMXLayerDlgBase::BuildSharedControls(int nRow)
{
    m_nFirstSharedRow = nRow;
    m_pGrid->addWidget(new QLabel(QString::fromUtf8("레이어명"), this), nRow, 0);
    m_pName = MXSetControlId(new QLineEdit(this), 1381);
    m_pGrid->addWidget(m_pName, nRow++, 1, 1, 8);
    m_pGrid->addWidget(new QLabel("Description", this), nRow, 0);
    m_pDescription = MXSetControlId(new QLineEdit(this), 1003);
    m_pGrid->addWidget(m_pDescription, nRow++, 1, 1, 8);

    const int ids[6] = {1006, 1007, 1008, 1009, 1010, 1011};
    for (int line = 0; line < 2; ++line) {
        const bool bLine = line == 0;
        m_pGrid->addWidget(new QLabel(QString::fromUtf8(bLine ? "선 색상" : "면 색상"), this), nRow, 0);
        QFrame* swatch = MXSetControlId(new QFrame(this), bLine ? 1138 : 1139);
        swatch->setFrameShape(QFrame::Box);
        swatch->setAutoFillBackground(true);
        swatch->setMinimumSize(24, 16);
        (bLine ? m_pLineSwatch : m_pFillSwatch) = swatch;
        m_pGrid->addWidget(swatch, nRow, 1);
        auto* button = MXSetControlId(new QPushButton("...", this), bLine ? 1029 : 1030);
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, bLine] { OnColorButton(bLine); });
        m_pGrid->addWidget(button, nRow, 2);
        const char* labels[3] = {"R", "G", "B"};
        for (int c = 0; c < 3; ++c) {
            // Labels take columns 3, 5 and 7, the fields 4, 6 and 8; the wide fields of the other
            // rows span columns 1 to 8 to match.
            m_pGrid->addWidget(new QLabel(labels[c], this), nRow, 3 + 2 * c);
            QLineEdit* edit = MXSetControlId(new QLineEdit(this), ids[line * 3 + c]);
            if (m_nColorChars > 0)
                edit->setMaxLength(m_nColorChars);
            // textEdited reports typing but not setText, so UpdateData(false) can fill the fields
            // without starting OnColorEdited.
            connect(edit, &QLineEdit::textEdited, this, &CMXLayerDlgBase::OnColorEdited);
            m_pColor[line * 3 + c] = edit;
            m_pGrid->addWidget(edit, nRow, 4 + 2 * c);
        }
        ++nRow;
    }
    m_pGrid->addWidget(new QLabel(QString::fromUtf8("선 유형"), this), nRow, 0);
    m_pLineType = MXSetControlId(new QComboBox(this), 1382);
    for (const char* type : kLineTypes)
        m_pLineType->addItem(type);
    m_pGrid->addWidget(m_pLineType, nRow++, 1, 1, 8);
    m_pGrid->addWidget(new QLabel(QString::fromUtf8("선 두께"), this), nRow, 0);
    m_pWidth = MXSetControlId(new QComboBox(this), 1269);
    for (int width = 1; width <= 10; ++width)
        m_pWidth->addItem(QString::number(width));
    m_pGrid->addWidget(m_pWidth, nRow++, 1, 1, 8);
}

int CMXLayerDlgBase::DoModal()
{
    // Shows the members in the controls, so the caller has to set them before DoModal.
    OnInitDialog();
    MXKeepDialogPlace(this);
    const int result = exec() == QDialog::Accepted ? MX_IDOK : MX_IDCANCEL;
    return result;
}

void CMXLayerDlgBase::OnInitDialog()
{
    // For several objects the name and description are locked, and the empty entry shifts the list
    // indexes by one: width 3 is index 2 for a single object but index 3 here.
    if (m_bMultiple) {
        m_pName->setEnabled(false);
        m_pDescription->setEnabled(false);
        // An empty first entry: the value stays as each object has it.
        m_pLineType->insertItem(0, QString());
        m_pWidth->insertItem(0, QString());
    }
    UpdateData(false);
}

void CMXLayerDlgBase::UpdateData(bool bSaveAndValidate)
{
    // The order must match m_pColor: red, green, blue of the line, then of the fill.
    std::string* texts[6] = {&m_strLineRed, &m_strLineGreen, &m_strLineBlue,
                             &m_strFillRed, &m_strFillGreen, &m_strFillBlue};
    if (bSaveAndValidate) {
        m_strName = m_pName->text().toStdString();
        m_strDescription = m_pDescription->text().toStdString();
        for (int i = 0; i < 6; ++i)
            *texts[i] = m_pColor[i]->text().toStdString();
        // An index of -1, a list without a current entry, is stored as 0.
        m_nLineType = std::max(0, m_pLineType->currentIndex());
        m_nWidth = std::max(0, m_pWidth->currentIndex());
        return;
    }
    m_pName->setText(Q(m_strName));
    m_pDescription->setText(Q(m_strDescription));
    for (int i = 0; i < 6; ++i)
        m_pColor[i]->setText(Q(*texts[i]));
    // Brings a stored index outside the list to its nearest end. The list needs at least one
    // entry, since clamp requires an upper bound no lower than 0.
    m_pLineType->setCurrentIndex(std::clamp(m_nLineType, 0, m_pLineType->count() - 1));
    m_pWidth->setCurrentIndex(std::clamp(m_nWidth, 0, m_pWidth->count() - 1));
    UpdateSwatches();
}

// Packs red in the lowest byte, then green, then blue: "255", "128", "0" gives 0x0080FF. Each
// value is cut to its low byte, so 256 would count as 0; Validate refuses such a value with a
// message.
std::uint32_t CMXLayerDlgBase::ColorFromTexts(const std::string& red, const std::string& green, const std::string& blue)
{
    return static_cast<std::uint32_t>(ComponentOf(red) & 0xFF) |
           (static_cast<std::uint32_t>(ComponentOf(green) & 0xFF) << 8) |
           (static_cast<std::uint32_t>(ComponentOf(blue) & 0xFF) << 16);
}

// The reverse of ColorFromTexts: 0x0080FF gives "255", "128" and "0". Bits above the third byte
// are dropped.
void CMXLayerDlgBase::SetColorTexts(std::uint32_t color, std::string& red, std::string& green, std::string& blue)
{
    red = std::to_string(color & 0xFF);
    green = std::to_string((color >> 8) & 0xFF);
    blue = std::to_string((color >> 16) & 0xFF);
}

// Checks the members, not the controls, so UpdateData(true) has to come first. It stops at the
// first refusal, with one message.
bool CMXLayerDlgBase::Validate()
{
    // The name may be empty while its field is locked, as it is for several objects.
    if (m_strName.empty() && m_pName->isEnabled()) {
        MXMessageBox("Layer name을 입력하십시오");
        return false;
    }
    for (const std::string* text :
         {&m_strLineRed, &m_strLineGreen, &m_strLineBlue, &m_strFillRed, &m_strFillGreen, &m_strFillBlue}) {
        // An empty component reads as 0 and passes.
        const int value = ComponentOf(*text);
        if (value < 0 || value > 255) {
            MXMessageBox("0에서 255사이의 정수를 입력하십시오.");
            return false;
        }
    }
    return true;
}

void CMXLayerDlgBase::OnColorEdited()
{
    UpdateData(true);
    // After a refused value the swatches keep the last colour that was accepted.
    if (Validate())
        UpdateSwatches();
}

void CMXLayerDlgBase::OnColorButton(bool bLine)
{
    // Takes in everything typed so far, because UpdateData(false) at the end rewrites all the
    // controls from the members.
    UpdateData(true);
    const std::uint32_t current = bLine ? LineColor() : FillColor();
    const QColor chosen =
        QColorDialog::getColor(QColor(current & 0xFF, (current >> 8) & 0xFF, (current >> 16) & 0xFF), this);
    // The chooser returns an invalid colour when it is cancelled; the texts then stay as they
    // were.
    if (!chosen.isValid())
        return;
    const auto color = static_cast<std::uint32_t>(chosen.red() | (chosen.green() << 8) | (chosen.blue() << 16));
    if (bLine)
        SetColorTexts(color, m_strLineRed, m_strLineGreen, m_strLineBlue);
    else
        SetColorTexts(color, m_strFillRed, m_strFillGreen, m_strFillBlue);
    UpdateData(false);
}

void CMXLayerDlgBase::UpdateSwatches()
{
    // Fills the frame through its Window colour, which shows because the swatches were made with
    // autoFillBackground on.
    const auto paint = [](QFrame* swatch, std::uint32_t color) {
        QPalette palette = swatch->palette();
        palette.setColor(QPalette::Window, QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF));
        swatch->setPalette(palette);
    };
    paint(m_pLineSwatch, LineColor());
    paint(m_pFillSwatch, FillColor());
}

void CMXLayerDlgBase::OnOK()
{
    UpdateData(true);
    if (!Validate())
        return;
    // Renaming to the same name is allowed; any other name must not exist (any case).
    const bool bUnchanged = !m_strPrevName.empty() && m_strName == m_strPrevName;
    // With an empty m_strPrevName the name is looked up whatever it is. A previous name "Road"
    // passes unchanged without a lookup, while "ROAD" differs from it and is looked up.
    if (!bUnchanged && NameExists(m_strName)) {
        MXMessageBox(std::string(DuplicatePrefix()) + "\"" + m_strName + "\"" + "이(가) 이미 존재합니다");
        return;
    }
    accept();
}
