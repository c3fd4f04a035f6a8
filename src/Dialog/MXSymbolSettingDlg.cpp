/*
 * Edits the symbol library of one data set: a small modal dialog asks for a name, and a modeless
 * one lists, shows, adds, changes and removes symbols. Rows hold ids instead of pointers, so each
 * action looks its symbol up again in m_pDataSet. Adding has two stages: OnAdd starts a pick and
 * hides the dialog, and CreateSymbol builds the symbol from the entities it is given. Removal puts
 * the symbols and the entities using them into one step. The list is filled anew after each of
 * these changes, and the data set pointer is dropped when its document or data set goes.
 */
#include "Dialog/MXSymbolSettingDlg.h"

#include "Control/MXDialogPlacement.h"
#include "Control/MXDialogUtil.h"
#include "Control/MXMainWindowMessage.h"
#include "Control/MXModelessDialogs.h"
#include "Control/MXSymbolPreview.h"
#include "Dialog/MXStyleDialogSupport.h"
#include "Platform/FrameServices.h"
#include "Platform/Prompt.h"
#include "Platform/UserMessages.h"
#include "Vector/Data/MXCursorList.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXSymbol.h"
#include "Vector/Draw/MXViewCodes.h"
#include "Vector/Edit/MXSelect.h"
#include "Vector/Engine/MXRemovalStep.h"
#include "Vector/Engine/MXSymbolLibrary.h"
#include "Vector/Engine/MXUndoManager.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <QCheckBox>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// ---------------------------------------------------------------- name dialog

CMXSymbolNameDlg::CMXSymbolNameDlg(QWidget* parent) : QDialog(parent)
{
    MXSetControlId(this, IDD);
    setWindowTitle(QStringLiteral("Symbol Name"));
    auto* label = new QLabel(QStringLiteral("Symbol Name :"), this);
    m_wndName = MXSetControlId(new QLineEdit(this), IDC_NAME);
    label->setBuddy(m_wndName);
    m_wndOk = MXSetControlId(new QPushButton(QStringLiteral("OK"), this), MX_IDOK);
    auto* cancel = MXSetControlId(new QPushButton(QStringLiteral("Cancle"), this), MX_IDCANCEL);
    m_wndOk->setDefault(true);
    connect(m_wndOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // A symbol needs a name: OK waits for one.
    connect(m_wndName, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_wndOk->setEnabled(!text.trimmed().isEmpty()); });

    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(m_wndName, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_wndOk);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttons);
}

int CMXSymbolNameDlg::DoModal()
{
    m_wndName->setText(m_strName);
    // Set by hand because setText emits textChanged only when the text differs: an empty name put
    // into an empty edit would leave OK enabled.
    m_wndOk->setEnabled(!m_strName.trimmed().isEmpty());
    m_wndName->setFocus();
    // The text is tested again after an accept, so MX_IDOK guarantees a trimmed, non-empty
    // m_strName. On cancel m_strName keeps its old value.
    const bool bOk = exec() == QDialog::Accepted && !m_wndName->text().trimmed().isEmpty();
    if (bOk)
        m_strName = m_wndName->text().trimmed();
    // OnAdd hid the settings dialog for the pick, and CreateSymbol passes that dialog as the
    // parent, so this brings it back after OK and Cancel alike.
    if (QWidget* owner = parentWidget())
        owner->show();
    return bOk ? MX_IDOK : MX_IDCANCEL;
}

// ---------------------------------------------------------------- symbol library

CMXSymbolSettingDlg::CMXSymbolSettingDlg(QWidget* parent) : QDialog(parent)
{
    MXSetControlId(this, IDD);
    setWindowTitle(QStringLiteral("기호 설정"));
    setModal(false);
    QFont font(QStringLiteral("굴림"));
    font.setPointSize(9);
    setFont(font);

    auto* listLabel = new QLabel(QStringLiteral("기호 목록"), this);
    m_wndList = MXSetControlId(new QTreeWidget(this), IDC_LIST);
    m_wndList->setColumnCount(1);
    m_wndList->setHeaderLabels({QStringLiteral("Symbol Name")});
    m_wndList->setColumnWidth(0, 100);
    m_wndList->setRootIsDecorated(false);
    // Several rows may be selected for OnRemove; OnChange insists on exactly one.
    m_wndList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_wndList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_wndList->header()->setSectionsClickable(true);
    m_wndList->header()->setSortIndicatorShown(false);

    auto* info = new QGroupBox(QStringLiteral("기호 정보"), this);
    auto* nameLabel = new QLabel(QStringLiteral("Name :"), info);
    m_wndName = MXSetControlId(new QLineEdit(info), IDC_NAME);
    m_wndPreview = MXSetControlId(new CMXSymbolPreview(info), IDC_PREVIEW);
    m_wndPreview->setMinimumSize(MXDialogUnitsToPixels(this, 80, 60));
    m_wndUseOrigin = MXSetControlId(new QCheckBox(QStringLiteral("원점 좌표 사용"), info), IDC_USE_ORIGIN);
    auto makeOriginEdit = [info](int id) {
        auto* edit = MXSetControlId(new QLineEdit(QStringLiteral("0"), info), id);
        // The edit owns its validator. It limits typing only: an unfinished text such as "-" can
        // stay in the edit, and MXReadNumber then gives 0.
        edit->setValidator(new QDoubleValidator(edit));
        return edit;
    };
    m_wndX = makeOriginEdit(IDC_X);
    m_wndY = makeOriginEdit(IDC_Y);
    m_wndZ = makeOriginEdit(IDC_Z);

    auto* add = MXSetControlId(new QPushButton(QStringLiteral("추가(&A)"), this), IDC_ADD);
    auto* change = MXSetControlId(new QPushButton(QStringLiteral("변경(&C)"), this), IDC_CHANGE);
    auto* remove = MXSetControlId(new QPushButton(QStringLiteral("제거(&R)"), this), IDC_REMOVE);

    auto* infoLayout = new QGridLayout(info);
    infoLayout->addWidget(nameLabel, 0, 0);
    infoLayout->addWidget(m_wndName, 0, 1, 1, 3);
    infoLayout->addWidget(m_wndPreview, 1, 0, 1, 4);
    infoLayout->addWidget(m_wndUseOrigin, 2, 0, 1, 4);
    // Both arrays must keep the same order, as index i pairs a label with its edit. They fill grid
    // rows 3 to 5, below the name, the preview and the check box.
    const char* axes[] = {"X", "Y", "Z"};
    QLineEdit* edits[] = {m_wndX, m_wndY, m_wndZ};
    for (int i = 0; i < 3; ++i) {
        infoLayout->addWidget(new QLabel(QString::fromLatin1(axes[i]), info), 3 + i, 0);
        infoLayout->addWidget(edits[i], 3 + i, 1, 1, 3);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(change);
    buttons->addWidget(remove);
    auto* left = new QVBoxLayout;
    left->addWidget(listLabel);
    left->addWidget(m_wndList, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(info, 1);
    right->addLayout(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(right, 2);

    connect(add, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(change, &QPushButton::clicked, this, [this] { OnChange(); });
    connect(remove, &QPushButton::clicked, this, [this] { OnRemove(); });
    // Follows the current row, not the selection: with several rows selected, the fields describe
    // only the current one.
    connect(m_wndList, &QTreeWidget::currentItemChanged, this, [this] { OnItemChanged(); });
    connect(m_wndList->header(), &QHeaderView::sectionClicked, this, [this](int) { OnHeaderClicked(); });
    connect(m_wndUseOrigin, &QCheckBox::clicked, this, [this] { OnUseOriginClicked(); });

    MXKeepDialogPlace(this);
}

CMXSymbolSettingDlg::~CMXSymbolSettingDlg() = default;

void CMXSymbolSettingDlg::OnMapFileSetChanged(CMXMapFileSet* pMapFileSet)
{
    // The data set goes with the document: the dialog must not keep showing it.
    if (!pMapFileSet)
        SetVectorEngine(nullptr);
}

void CMXSymbolSettingDlg::OnDataSetLeaving(CMXVectorEngine* pDataSet)
{
    // Another data set leaving does not disturb the list. The null test keeps a null argument from
    // matching a dialog that holds no data set.
    if (pDataSet && pDataSet == m_pDataSet)
        SetVectorEngine(nullptr);
}

void CMXSymbolSettingDlg::SetVectorEngine(CMXVectorEngine* pDataSet)
{
    // Stored before FillList runs, which reads the symbols through this member.
    m_pDataSet = pDataSet;
    if (!pDataSet) {
        m_wndList->clear();
        m_wndPreview->SetSymbol(nullptr);
        for (QLineEdit* edit : {m_wndX, m_wndY, m_wndZ, m_wndName})
            edit->clear();
        m_wndName->setFocus();
        return;
    }
    FillList();
    m_wndList->setFocus();
}

void CMXSymbolSettingDlg::FillList()
{
    // Without the block, setCurrentItem would run OnItemChanged and overwrite the origin edits.
    // The first symbol is shown by hand at the end instead.
    const QSignalBlocker block(m_wndList);
    m_wndList->clear();
    m_wndPreview->SetSymbol(nullptr);
    if (!m_pDataSet)
        return;
    for (CMXSymbol* symbol : m_pDataSet->m_mxSymbolList) {
        if (!symbol)
            continue;
        auto* item = new QTreeWidgetItem(m_wndList, {MXFromUtf8(symbol->m_pszName)});
        item->setData(0, Qt::UserRole, static_cast<int>(symbol->m_nSymbolId));
    }
    // A refill sorts ascending whatever order the header last gave, so row 0 below is the first
    // name.
    m_wndList->sortItems(0, Qt::AscendingOrder);
    if (m_wndList->topLevelItemCount() == 0)
        return;
    QTreeWidgetItem* first = m_wndList->topLevelItem(0);
    // The row is made selected as well as current, because OnChange and OnRemove work on the
    // selection.
    m_wndList->setCurrentItem(first, 0, QItemSelectionModel::ClearAndSelect);
    // The origin edits keep their values until the operator picks an item.
    ShowSymbol(SymbolOfItem(0), false);
}

CMXSymbol* CMXSymbolSettingDlg::SymbolOfItem(int nRow) const
{
    const QTreeWidgetItem* item = m_wndList->topLevelItem(nRow);
    if (!item || !m_pDataSet)
        return nullptr;
    // The cast folds the stored int to 16 bits, so -2 and 65534 both look up id 65534.
    return m_pDataSet->FindSymbolById(static_cast<std::uint16_t>(item->data(0, Qt::UserRole).toInt()));
}

// A null symbol empties the preview but leaves the name and origin edits as they are.
void CMXSymbolSettingDlg::ShowSymbol(const CMXSymbol* symbol, bool bWithOrigin)
{
    m_wndPreview->SetSymbol(symbol);
    if (!symbol)
        return;
    m_wndName->setText(MXFromUtf8(symbol->m_pszName));
    if (bWithOrigin) {
        m_wndX->setText(MXNumberText(symbol->m_vtOrigin.x));
        m_wndY->setText(MXNumberText(symbol->m_vtOrigin.y));
        m_wndZ->setText(MXNumberText(symbol->m_vtOrigin.z));
    }
}

void CMXSymbolSettingDlg::OnItemChanged()
{
    QTreeWidgetItem* item = m_wndList->currentItem();
    if (!item)
        return;
    ShowSymbol(SymbolOfItem(m_wndList->indexOfTopLevelItem(item)), true);
}

void CMXSymbolSettingDlg::OnHeaderClicked()
{
    // The flag is used first and flipped afterwards: between clicks it holds the order the next
    // click will apply, not the one on display.
    m_wndList->sortItems(0, m_bSortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
    m_bSortAscending = !m_bSortAscending;
}

void CMXSymbolSettingDlg::OnUseOriginClicked()
{
    // The box works inversely: checking it locks the three edits and unchecking frees them. Their
    // texts stay.
    const bool bEnable = !m_wndUseOrigin->isChecked();
    for (QLineEdit* edit : {m_wndX, m_wndY, m_wndZ})
        edit->setEnabled(bEnable);
}

// Collects ids from the top row down, in the order displayed. An id held as 65534 comes out as -2,
// and the lookups cast it back to std::uint16_t before searching.
std::vector<std::int16_t> CMXSymbolSettingDlg::SelectedSymbolIds() const
{
    std::vector<std::int16_t> ids;
    for (int i = 0; i < m_wndList->topLevelItemCount(); ++i)
        if (const QTreeWidgetItem* item = m_wndList->topLevelItem(i); item->isSelected())
            ids.push_back(static_cast<std::int16_t>(item->data(0, Qt::UserRole).toInt()));
    return ids;
}

void CMXSymbolSettingDlg::OnAdd()
{
    MXCommandPrompt("Symbol을 구성할 개체를 CTRL Key를 누른상태에서 Mouse로 선택하여 주십시요.");
    MXSendToMainWindow(UWM_MX_START_SYMBOL_PICK, 0, 0);
    // Hidden, not destroyed: CreateSymbol works on this same object, and its name dialog shows it
    // again.
    hide();
}

// Asks for the name, then builds the symbol from the entities with x and y. Cancel, a missing data
// set and success all return MX_TOOL_CHANGED, so the caller cannot tell them apart by the result.
short CMXSymbolSettingDlg::CreateSymbol(double x, double y, CMXCursorList& entities)
{
    CMXSymbolNameDlg nameDialog(this);
    if (nameDialog.DoModal() != MX_IDOK) {
        MXMessageBox("새 Symbol 생성이 취소되었습니다!", std::string(), MXPromptIcon::Information);
        return MX_TOOL_CHANGED;
    }
    // Tested after the name dialog, since its event loop can let OnDataSetLeaving or
    // OnMapFileSetChanged clear the pointer while it is open.
    if (!m_pDataSet)
        return MX_TOOL_CHANGED;
    std::unique_ptr<CMXSymbol> symbol = MXBuildSymbol(entities, x, y, nameDialog.m_strName.toStdString());
    // release ends the unique_ptr's ownership, so the symbol is the data set's to keep from here
    // on.
    m_pDataSet->AddSymbol(symbol.release());
    FillList();
    MXMessageBox("새 Symbol 이  생성되었습니다!", std::string(), MXPromptIcon::Information);
    return MX_TOOL_CHANGED;
}

void CMXSymbolSettingDlg::OnChange()
{
    const std::vector<std::int16_t> ids = SelectedSymbolIds();
    if (ids.empty()) {
        MXCommandPrompt("변경할 심볼을 선택하여 주십시요.");
        return;
    }
    if (ids.size() > 1) {
        MXCommandPrompt("변경할 심볼을 1개만 선택하여 주십시요.");
        return;
    }
    // The symbol may be gone from the data set although its row is still listed; the change then
    // ends without a message.
    CMXSymbol* symbol = m_pDataSet ? m_pDataSet->FindSymbolById(static_cast<std::uint16_t>(ids.front())) : nullptr;
    if (!symbol)
        return;
    const QString name = m_wndName->text().trimmed();
    // A symbol keeps a name, as a new one must have one.
    if (name.isEmpty()) {
        m_wndName->setFocus();
        return;
    }
    // Reached only with a usable name, so a refused name leaves the origin unchanged too. A blank
    // coordinate counts as 0: "1.5", "" and "2" give (1.5, 0, 2).
    symbol->m_vtOrigin = CMXVertex(MXReadNumber(m_wndX), MXReadNumber(m_wndY), MXReadNumber(m_wndZ));
    // toStdString yields UTF-8, which MXFromUtf8 expects when the list is filled again.
    symbol->SetName(name.toStdString().c_str());
    // The origin was written straight into the symbol, so the data set has to be told that it
    // changed.
    m_pDataSet->SetModified();
    MXMessageBox("Symbol의 정보를 변경하였습니다.", std::string(), MXPromptIcon::Information);
    FillList();
}

// A failure does not stop the loop: for ids 3, 5 and 7 with 5 refused, 3 and 7 are still removed
// and the result is false. m_pDataSet must not be null; OnRemove checks it first.
bool CMXSymbolSettingDlg::RemoveSymbols(CMXRemovalStep& removal, const std::vector<std::int16_t>& ids)
{
    bool bAll = true;
    for (const std::int16_t id : ids) {
        CMXSymbol* symbol = m_pDataSet->FindSymbolById(static_cast<std::uint16_t>(id));
        if (removal.RemoveSymbol(symbol) != MX_RESULT_SUCCESS)
            bAll = false;
    }
    return bAll;
}

void CMXSymbolSettingDlg::OnRemove()
{
    const std::vector<std::int16_t> ids = SelectedSymbolIds();
    if (ids.empty()) {
        MXCommandPrompt("삭제할 심볼을 선택하여 주십시요.");
        return;
    }
    if (!m_pDataSet)
        return;
    // The users of all chosen symbols are gathered before anything is removed, so the operator is
    // asked once and not for each symbol.
    CMXCursorList users;
    for (const std::int16_t id : ids)
        MXCollectSymbolUsers(*m_pDataSet, id, users);
    // The symbols and their users go as one step of the edit history: Undo brings them back.
    CMXRemovalStep removal(*m_pDataSet, MXFrameUndoManager());
    // Symbols without users are removed without a question.
    if (users.GetCount() > 0) {
        const MXPromptAnswer answer = MXPromptKeeping(
            "선택된 심볼을 사용한 개체가 있습니다!\n\n해당개체를 삭제하고 선택된 심볼을 삭제하시겠습니까?",
            MXPromptButtons::OkCancel, MXPromptAnswer::Cancel, MXPromptAnswer::Cancel, std::string(),
            MXPromptIcon::Warning);
        // Any answer but Ok leaves before the first removal, so nothing has been put into the step
        // yet.
        if (answer != MXPromptAnswer::Ok)
            return;
        // The order matters: the selection and the entity pane must let go before the entities are
        // removed, and the entities go before the symbols they refer to.
        MXForgetPickedEntities();
        removal.RemoveEntities(users);
        MXRedrawMap();
    }
    // Emptied first, so the preview does not go on showing a symbol that is being removed.
    m_wndPreview->SetSymbol(nullptr);
    const bool bAll = RemoveSymbols(removal, ids);
    // Committed even when a symbol was refused, so the removals that succeeded still form one
    // step. Both branches below refill the list to show what is left.
    removal.Commit();
    if (bAll) {
        MXMessageBox("선택한 심볼을 삭제하였습니다!", std::string(), MXPromptIcon::Information);
        FillList();
        MXRedrawMap();
    } else {
        MXMessageBox("심볼삭제중 오류가 발생하였습니다!", std::string(), MXPromptIcon::Error);
        FillList();
    }
}

void MXInstallSymbolSettingDialog()
{
    // The factory only creates the dialog; by Qt's rules the parent passed to it owns and deletes
    // it.
    MXRegisterModelessDialog(CMXSymbolSettingDlg::IDD, [](IMXDialogFrame&, QWidget* pParent) -> QWidget* {
        return new CMXSymbolSettingDlg(pParent);
    });
}
