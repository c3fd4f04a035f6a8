/*
 * Lists the text styles of a data set and lets the operator add, change and remove them, with a
 * second dialog that edits one style. Combo entries hold style numbers, and SelectedStyle looks
 * the style up again at each use. The edit dialog exchanges values through its members: the caller
 * sets them, DoModal shows them, and OnOK writes them back for the caller to copy into a style.
 * After the data set has changed, FillCombo rebuilds the list without a selection and SelectItem
 * picks an entry and refills the fields, so the two calls belong together.
 */
#include "Dialog/MXTextStyleDlg.h"

#include "Control/MXDialogPlacement.h"
#include "Control/MXDialogUtil.h"
#include "Control/MXFontComboBox.h"
#include "Dialog/MXStyleDialogSupport.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXCursorList.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXTextStyle.h"
#include "Vector/Engine/MXRemovalStep.h"
#include "Vector/Engine/MXSymbolLibrary.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace {

QFont DialogFont()
{
    QFont font(QStringLiteral("굴림"));
    font.setPointSize(9);
    return font;
}

QLineEdit* NumberEdit(QWidget* parent, int id)
{
    auto* edit = MXSetControlId(new QLineEdit(parent), id);
    // The edit is the validator's parent and deletes it. The validator restricts typing, not text
    // set by code.
    edit->setValidator(new QDoubleValidator(edit));
    return edit;
}

} // namespace

// ---------------------------------------------------------------- one style

CMXTextStyleEditDlg::CMXTextStyleEditDlg(QWidget* parent) : QDialog(parent)
{
    MXSetControlId(this, IDD);
    setWindowTitle(QStringLiteral("Text Style Add/Change"));
    setFont(DialogFont());
    m_wndStyle = MXSetControlId(new QLineEdit(this), IDC_STYLE);
    m_wndFont = MXSetControlId(new CMXFontComboBox(this), IDC_FONT);
    m_wndWidth = NumberEdit(this, IDC_WIDTH);
    m_wndHeight = NumberEdit(this, IDC_HEIGHT);
    auto* ok = MXSetControlId(new QPushButton(QStringLiteral("OK"), this), MX_IDOK);
    auto* cancel = MXSetControlId(new QPushButton(QStringLiteral("Cancel"), this), MX_IDCANCEL);
    ok->setDefault(true);
    // accept is virtual, so the button runs the override below, and the dialog stays open when
    // OnOK refuses the input.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Style :"), m_wndStyle);
    form->addRow(QStringLiteral("Font :"), m_wndFont);
    form->addRow(QStringLiteral("Width :"), m_wndWidth);
    form->addRow(QStringLiteral("Height :"), m_wndHeight);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
}

int CMXTextStyleEditDlg::DoModal()
{
    // The members are the start values: OnAdd leaves them as constructed, OnChange fills them from
    // the style.
    m_wndStyle->setText(m_strStyleName);
    // The list is filled before SetFace, so that the face can be looked for among its entries.
    m_wndFont->FillFontList();
    m_wndFont->SetFace(m_strFontName);
    m_wndWidth->setText(MXNumberText(m_dWidth));
    m_wndHeight->setText(MXNumberText(m_dHeight));
    return exec() == QDialog::Accepted ? MX_IDOK : MX_IDCANCEL;
}

bool CMXTextStyleEditDlg::OnOK()
{
    // Names are taken without surrounding blanks: "  Title " becomes "Title", and a name of blanks
    // alone counts as empty and is refused.
    const QString name = m_wndStyle->text().trimmed();
    if (name.isEmpty()) {
        MXMessageBox("Style의 이름을 입력하여 주십시요.");
        return false;
    }
    const QString font = m_wndFont->GetFace();
    if (font.isEmpty()) {
        MXMessageBox("Font를 선택하여 주십시요.");
        return false;
    }
    // Written after both checks, so refused input leaves the members as they were.
    m_strStyleName = name;
    m_strFontName = font;
    m_dWidth = MXReadNumber(m_wndWidth);
    m_dHeight = MXReadNumber(m_wndHeight);
    return true;
}

void CMXTextStyleEditDlg::accept()
{
    if (OnOK())
        QDialog::accept();
}

// ---------------------------------------------------------------- the style list

CMXTextStyleDlg::CMXTextStyleDlg(QWidget* parent) : QDialog(parent)
{
    MXSetControlId(this, IDD);
    setWindowTitle(QStringLiteral("글자 스타일 설정"));
    setFont(DialogFont());
    m_wndStyle = MXSetControlId(new QComboBox(this), IDC_STYLE);
    m_wndStyle->setEditable(false);
    m_wndFont = MXSetControlId(new QLineEdit(this), IDC_FONT);
    m_wndWidth = MXSetControlId(new QLineEdit(this), IDC_WIDTH);
    m_wndHeight = MXSetControlId(new QLineEdit(this), IDC_HEIGHT);
    // These fields just show the selected style; its values are edited in CMXTextStyleEditDlg.
    for (QLineEdit* edit : {m_wndFont, m_wndWidth, m_wndHeight})
        edit->setEnabled(false);
    auto* add = MXSetControlId(new QPushButton(QStringLiteral("추가(&A)"), this), IDC_ADD);
    auto* remove = MXSetControlId(new QPushButton(QStringLiteral("제거(&R)"), this), IDC_REMOVE);
    auto* change = MXSetControlId(new QPushButton(QStringLiteral("변경(&C)"), this), IDC_CHANGE);
    auto* close = MXSetControlId(new QPushButton(QStringLiteral("닫기(&C)"), this), MX_IDCANCEL);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("스타일"), m_wndStyle);
    form->addRow(QStringLiteral("글꼴"), m_wndFont);
    form->addRow(QStringLiteral("글자 폭"), m_wndWidth);
    form->addRow(QStringLiteral("글자 높이"), m_wndHeight);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : {add, remove, change, close})
        buttons->addWidget(button);
    buttons->addStretch(1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(form, 1);
    layout->addLayout(buttons);

    connect(add, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(remove, &QPushButton::clicked, this, [this] { OnRemove(); });
    connect(change, &QPushButton::clicked, this, [this] { OnChange(); });
    // Closing counts as reject, so DoModal answers MX_IDCANCEL. Styles added, changed or removed
    // before that stay so, because each handler applies its work to the data set at once.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_wndStyle, &QComboBox::currentIndexChanged, this, [this] { OnSelectionChanged(); });
}

CMXTextStyleDlg::~CMXTextStyleDlg() {}

int CMXTextStyleDlg::DoModal()
{
    // Done here and not in the constructor, because FillCombo needs m_pDataSet, which the
    // constructor does not receive.
    OnInitDialog();
    return exec() == QDialog::Accepted ? MX_IDOK : MX_IDCANCEL;
}

void CMXTextStyleDlg::OnInitDialog()
{
    FillCombo();
    SelectItem(0);
    MXKeepDialogPlace(this);
}

void CMXTextStyleDlg::FillCombo()
{
    // Clearing and adding would otherwise emit currentIndexChanged and run OnSelectionChanged on a
    // half-built list.
    const QSignalBlocker block(m_wndStyle);
    m_wndStyle->clear();
    if (!m_pDataSet || m_pDataSet->m_mxTextStyleList.GetCount() == 0)
        return;
    for (int i = 0; i < m_pDataSet->m_mxTextStyleList.GetCount(); ++i) {
        const CMXTextStyle* style = m_pDataSet->m_mxTextStyleList.GetAt(i);
        // The number goes into the item data and moves with the name when the list is sorted, so a
        // combo position is not an index into the style list.
        if (style)
            m_wndStyle->addItem(MXFromUtf8(style->m_pszStyleName), static_cast<int>(style->m_nTextStyleId));
    }
    // The combo keeps its names sorted.
    m_wndStyle->model()->sort(0);
    // addItem makes the first entry current in an empty combo. That is undone here, and the
    // SelectItem call that follows decides.
    m_wndStyle->setCurrentIndex(-1);
}

void CMXTextStyleDlg::SelectItem(int nIndex)
{
    {
        // Qt emits currentIndexChanged just when the index changes, but after OnChange the same
        // index can stand for new values. So the signal is blocked and OnSelectionChanged called
        // directly, which refills the fields exactly once.
        const QSignalBlocker block(m_wndStyle);
        // An index past the end clears the selection: 0 with an empty list gives -1.
        m_wndStyle->setCurrentIndex(nIndex < m_wndStyle->count() ? nIndex : -1);
    }
    OnSelectionChanged();
}

// Null when nothing is selected, when there is no data set or when the number is not found, so
// callers have to test the result.
CMXTextStyle* CMXTextStyleDlg::SelectedStyle() const
{
    const int index = m_wndStyle->currentIndex();
    if (index < 0 || !m_pDataSet)
        return nullptr;
    return m_pDataSet->FindTextStyleById(static_cast<short>(m_wndStyle->itemData(index).toInt()));
}

void CMXTextStyleDlg::OnSelectionChanged()
{
    const CMXTextStyle* style = SelectedStyle();
    // Without a style the fields show 0 and an empty font name, so no values of a removed style
    // stay visible.
    m_wndWidth->setText(MXNumberText(style ? style->m_dWidth : 0.0));
    m_wndHeight->setText(MXNumberText(style ? style->m_dHeight : 0.0));
    m_wndFont->setText(style ? MXFromUtf8(style->m_pszFontName) : QString());
}

void CMXTextStyleDlg::OnAdd()
{
    if (!m_pDataSet)
        return;
    CMXTextStyleEditDlg edit(this);
    if (edit.DoModal() != MX_IDOK)
        return;
    // The unique_ptr owns the style until release() passes it to AddTextStyle; it is not touched
    // here after that.
    auto style = std::make_unique<CMXTextStyle>();
    style->m_byFlag = 0;
    style->SetStyleName(edit.m_strStyleName.toStdString().c_str());
    style->SetFontName(edit.m_strFontName.toStdString().c_str());
    style->m_dWidth = edit.m_dWidth;
    style->m_dHeight = edit.m_dHeight;
    m_pDataSet->AddTextStyle(style.release());
    FillCombo();
    MXMessageBox("Style 이 추가되었습니다.", std::string(), MXPromptIcon::Information);
    // Selects the first name in sorted order, which need not be the new style.
    SelectItem(0);
}

void CMXTextStyleDlg::OnChange()
{
    const int index = m_wndStyle->currentIndex();
    if (index < 0) {
        MXMessageBox("선택된 Style이 없거나, 정의된 Style이 없습니다.");
        return;
    }
    // Null here means that an entry is selected but its style cannot be found, which gets a
    // different message from having no selection.
    CMXTextStyle* style = SelectedStyle();
    if (!style) {
        MXMessageBox("Text Style 이 변경에 오류가 발생하였습니다.", std::string(), MXPromptIcon::Error);
        return;
    }
    CMXTextStyleEditDlg edit(this);
    // The dialog works on copies, so Cancel leaves the style untouched.
    edit.m_strStyleName = MXFromUtf8(style->m_pszStyleName);
    edit.m_strFontName = MXFromUtf8(style->m_pszFontName);
    edit.m_dWidth = style->m_dWidth;
    edit.m_dHeight = style->m_dHeight;
    if (edit.DoModal() != MX_IDOK)
        return;
    style->SetStyleName(edit.m_strStyleName.toStdString().c_str());
    style->SetFontName(edit.m_strFontName.toStdString().c_str());
    style->m_dHeight = edit.m_dHeight;
    style->m_dWidth = edit.m_dWidth;
    // The style was changed in place, so the data set has to be marked as modified here, and the
    // map is redrawn below for the texts that use the style.
    m_pDataSet->SetModified();
    FillCombo();
    MXRedrawMap();
    MXMessageBox("Text Style 이 변경되었습니다.", std::string(), MXPromptIcon::Information);
    SelectItem(index);
}

void CMXTextStyleDlg::OnRemove()
{
    CMXTextStyle* style = SelectedStyle();
    if (!style || !m_pDataSet)
        return;
    CMXCursorList users;
    // Collected before anything is removed, because the number of users decides whether the
    // operator is asked.
    MXCollectTextStyleUsers(*m_pDataSet, style->m_nTextStyleId, users);
    // The style and its users go as one step of the edit history: Undo brings them back.
    CMXRemovalStep removal(*m_pDataSet, MXFrameUndoManager());
    if (users.GetCount() > 0) {
        const MXPromptAnswer answer =
            MXPromptKeeping("선택된 Text Style을 사용한 개체가 있습니다!\n\n해당개체를 삭제하고 선택된 Text Style을 "
                            "삭제하시겠습니까?",
                            MXPromptButtons::OkCancel, MXPromptAnswer::Cancel, MXPromptAnswer::Cancel, std::string(),
                            MXPromptIcon::Warning);
        // Any answer but Ok returns before the first removal and without Commit, so the data set
        // stays as it was.
        if (answer != MXPromptAnswer::Ok) {
            MXMessageBox("Style 삭제를 취소하였습니다.", std::string(), MXPromptIcon::Information);
            return;
        }
        // Picks are dropped first, so that none is left on an entity about to be removed.
        MXForgetPickedEntities();
        removal.RemoveEntities(users);
    }
    // The style goes after its users, so no entity is left with the number of a missing style. The
    // pointer is not used after this call.
    const bool bRemoved = removal.RemoveTextStyle(style) == MX_RESULT_SUCCESS;
    // Called whether or not the style could be removed, since the users may be gone by now. With 3
    // users and no error, the step covers 3 entities and the style.
    removal.Commit();
    if (users.GetCount() > 0)
        MXRedrawMap();
    // On failure the list is not rebuilt, and the entry stays selected.
    if (!bRemoved) {
        MXMessageBox("Style 삭제중 오류가 발생하였습니다!", std::string(), MXPromptIcon::Error);
        return;
    }
    MXMessageBox("선택한 Style을 삭제하였습니다!", std::string(), MXPromptIcon::Information);
    FillCombo();
    if (m_wndStyle->count() > 0)
        SelectItem(0);
    else {
        MXMessageBox("모든 Style이 삭제 되었습니다.", QApplication::applicationName().toStdString(),
                     MXPromptIcon::Information);
        // FillCombo does not touch the fields, so this call empties them when no style is left.
        SelectItem(-1);
    }
}
