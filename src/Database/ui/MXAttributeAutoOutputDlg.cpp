/*
 * Runs the window that places attribute values and symbols of a source layer on an output layer,
 * with a list that pairs attribute values with symbols. The dialog keeps its settings in m_output,
 * which does the real work: UpdateData copies the controls there before an output run or a map
 * click, and the output layer name is copied back afterwards. Combo boxes and mapping rows carry
 * raw object pointers as integers, so the objects must outlive the entries. SetDataSet has to come
 * before Create, because the lists are filled from the data set. The mapping dialog edits one map
 * item and writes to it only on a valid OK.
 */
#include "Database/ui/MXAttributeAutoOutputDlg.h"

#include "Control/MXDialogPlacement.h"
#include "Control/MXDialogUtil.h"
#include "Control/MXProgressDlg.h"
#include "Control/MXSymbolPreview.h"
#include "Database/MXDBEngine.h"
#include "Platform/Prompt.h"
#include "Platform/UserMessages.h"
#include "Vector/Data/MXSymbol.h"
#include "Vector/Data/MXTextStyle.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr char MSG_SELECT_MAPPING[] = "속성-심볼 Mapping item하나를 선택하여 주십시요.";
constexpr char MSG_DELETE[] = "삭제하시겠습니까?";
constexpr char MSG_SELECT_SYMBOL[] = "심볼을 선택하여 주십시요!";
constexpr char MSG_ENTER_VALUE[] = "Mapping할 속성값을 입력하여 주십시요";

QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

// Turns the integer stored by FillSorted back into a pointer. T must be the type the combo was
// filled with, since nothing checks it. An empty combo has index -1 and gives null.
template <class T> T* ItemData(const QComboBox* combo)
{
    if (combo->currentIndex() < 0)
        return nullptr;
    return reinterpret_cast<T*>(combo->currentData().value<quintptr>());
}

// A sorted drop-down list: entries in the order of their names, ignoring case.
template <class T> void FillSorted(QComboBox* combo, std::vector<std::pair<std::string, T*>> entries)
{
    combo->clear();
    // The sort is stable, so names that differ only in case keep the order they came in: "road",
    // "Alley", "ROAD" becomes "Alley", "road", "ROAD".
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return QString::compare(Q(a.first), Q(b.first), Qt::CaseInsensitive) < 0;
    });
    for (const auto& [name, pointer] : entries)
        combo->addItem(Q(name), QVariant::fromValue(reinterpret_cast<quintptr>(pointer)));
    if (combo->count() > 0)
        combo->setCurrentIndex(0);
}

void FillSymbols(QComboBox* combo, CMXSymbolList& symbols)
{
    std::vector<std::pair<std::string, CMXSymbol*>> entries;
    for (CMXSymbol* symbol : symbols)
        entries.emplace_back(symbol->m_pszName, symbol);
    FillSorted(combo, std::move(entries));
}

QFont DialogFont()
{
    QFont font(QStringLiteral("굴림"));
    font.setPointSize(9);
    return font;
}

} // namespace

// ---- Field list ------------------------------------------------------------------------------

CMXSymbolCheckListCtrl::CMXSymbolCheckListCtrl(QWidget* parent) : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHeaderLabels({QStringLiteral("Records"), QStringLiteral("Symbol")});
    header()->resizeSection(0, 120);
    header()->resizeSection(1, 100);
    // Keeps the text of column 1 in step with its check box, whether the operator or SetSymbol
    // changed it. Setting the text raises itemChanged once more, but the second pass sets the same
    // text, which Qt does not report, so it ends there.
    connect(this, &QTreeWidget::itemChanged, this, [](QTreeWidgetItem* item, int column) {
        if (column == 1)
            item->setText(1,
                          item->checkState(1) == Qt::Checked ? QStringLiteral("Symbol") : QStringLiteral("Non-Symbol"));
    });
}

// Appends a row with both boxes clear. The row number is the field's index for the accessors
// below, so the rows must stay in the order in which they were added.
void CMXSymbolCheckListCtrl::AddField(const std::string& name)
{
    auto* item = new QTreeWidgetItem(this);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setText(0, Q(name));
    item->setCheckState(0, Qt::Unchecked);
    item->setCheckState(1, Qt::Unchecked);
    item->setText(1, QStringLiteral("Non-Symbol"));
}

bool CMXSymbolCheckListCtrl::IsChecked(int nRow) const
{
    // topLevelItem gives null for a row out of range, which reads as not checked.
    const QTreeWidgetItem* item = topLevelItem(nRow);
    return item && item->checkState(0) == Qt::Checked;
}

bool CMXSymbolCheckListCtrl::IsSymbol(int nRow) const
{
    const QTreeWidgetItem* item = topLevelItem(nRow);
    return item && item->checkState(1) == Qt::Checked;
}

void CMXSymbolCheckListCtrl::SetChecked(int nRow, bool bChecked)
{
    if (QTreeWidgetItem* item = topLevelItem(nRow))
        item->setCheckState(0, bChecked ? Qt::Checked : Qt::Unchecked);
}

void CMXSymbolCheckListCtrl::SetSymbol(int nRow, bool bSymbol)
{
    // Changing the check state goes through the itemChanged handler, so the "Symbol" or
    // "Non-Symbol" text follows without being set here.
    if (QTreeWidgetItem* item = topLevelItem(nRow))
        item->setCheckState(1, bSymbol ? Qt::Checked : Qt::Unchecked);
}

// ---- Mapping dialog ----------------------------------------------------------------------

CMXAttributeSymbolMappingDlg::CMXAttributeSymbolMappingDlg(int nMode, CMXSymbolList* symbols,
                                                           CMXAttributeSymbolMapItem* item, QWidget* parent)
    : QDialog(parent ? parent : MXMainWindow()), m_nMode(nMode), m_pSymbols(symbols), m_pItem(item)
{
    MXSetControlId(this, IDD);
    setWindowTitle(QStringLiteral("Attribute Symbol Mapping"));
    setFont(DialogFont());
    m_pPreview = MXSetControlId(new CMXSymbolPreview(this), IDC_PREVIEW);
    m_pPreview->setMinimumSize(80, 80);
    m_pSymbolCombo = MXSetControlId(new QComboBox(this), IDC_SYMBOL);
    m_pValue = MXSetControlId(new QLineEdit(this), IDC_VALUE);
    auto* grid = new QGridLayout;
    grid->addWidget(m_pPreview, 0, 0, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Symbol List :"), this), 0, 1);
    grid->addWidget(m_pSymbolCombo, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Attribute Value : "), this), 2, 0);
    grid->addWidget(m_pValue, 2, 1);
    auto* buttons = new QDialogButtonBox(this);
    MXSetControlId(buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole), MX_IDOK);
    MXSetControlId(buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole), MX_IDCANCEL);
    // Goes to OnOK and not straight to accept, so that a missing symbol or value can keep the
    // dialog open.
    connect(buttons, &QDialogButtonBox::accepted, this, &CMXAttributeSymbolMappingDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_pSymbolCombo, &QComboBox::currentIndexChanged, this, [this] { ShowSelectedSymbol(); });
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);
}

// In change mode the item's value and symbol are shown first; in add mode the value stays blank
// and the first symbol is selected. A null symbol list leaves the combo empty, and OnOK then
// refuses.
void CMXAttributeSymbolMappingDlg::OnInitDialog()
{
    if (m_pSymbols)
        FillSymbols(m_pSymbolCombo, *m_pSymbols);
    if (m_nMode == MODE_CHANGE && m_pItem) {
        m_pValue->setText(Q(m_pItem->m_strValue));
        SelectItemSymbol();
    }
    // Needed when the combo is empty: its index never changes, no signal comes, and the preview
    // has to be given null here.
    ShowSelectedSymbol();
}

// Finds the symbol by name, ignoring case, and stops at the first match. When the name is not in
// the list, the selection made while filling, the first symbol, remains.
void CMXAttributeSymbolMappingDlg::SelectItemSymbol()
{
    for (int i = 0; i < m_pSymbolCombo->count(); ++i)
        if (m_pSymbolCombo->itemText(i).compare(Q(m_pItem->m_strSymbolName), Qt::CaseInsensitive) == 0) {
            m_pSymbolCombo->setCurrentIndex(i);
            break;
        }
}

void CMXAttributeSymbolMappingDlg::ShowSelectedSymbol()
{
    m_pPreview->SetSymbol(ItemData<CMXSymbol>(m_pSymbolCombo));
}

int CMXAttributeSymbolMappingDlg::DoModal()
{
    OnInitDialog();
    return exec() == QDialog::Accepted ? MX_IDOK : MX_IDCANCEL;
}

// The item must not be null by the time this runs. It is written only after both checks pass, so
// Cancel or a refusal leaves an existing mapping as it was.
void CMXAttributeSymbolMappingDlg::OnOK()
{
    CMXSymbol* symbol = ItemData<CMXSymbol>(m_pSymbolCombo);
    if (!symbol) {
        MXMessageBox(MSG_SELECT_SYMBOL);
        return;
    }
    if (m_pValue->text().isEmpty()) {
        MXMessageBox(MSG_ENTER_VALUE);
        return;
    }
    // Pointer and name are set together, because the mapping list and SelectItemSymbol go by the
    // name and not by the pointer.
    m_pItem->m_pSymbol = symbol;
    m_pItem->m_strValue = m_pValue->text().toStdString();
    m_pItem->m_strSymbolName = symbol->m_pszName;
    QDialog::accept();
}

// ---- Auto output dialog ------------------------------------------------------------------

CMXAttributeAutoOutputDlg::CMXAttributeAutoOutputDlg(QWidget* parent) : QDialog(parent ? parent : MXMainWindow())
{
    MXSetControlId(this, IDD);
    setWindowTitle(QString::fromUtf8("속성 자동출력"));
    setFont(DialogFont());
    m_pLayerGroup = MXSetControlId(new QLineEdit(this), IDC_LAYER_GROUP);
    m_pLayerGroup->setReadOnly(true);
    m_pLayerCombo = MXSetControlId(new QComboBox(this), IDC_LAYER);
    m_pFixedSymbol = MXSetControlId(new QCheckBox(QString::fromUtf8("다음 심볼로 고정"), this), IDC_FIXED_SYMBOL);
    m_pSymbolCombo = MXSetControlId(new QComboBox(this), IDC_SYMBOL);
    m_pFieldList = MXSetControlId(new CMXSymbolCheckListCtrl(this), IDC_FIELDS);
    m_pMappingList = MXSetControlId(new QTreeWidget(this), IDC_MAPPINGS);
    m_pMappingList->setRootIsDecorated(false);
    // Several rows can be selected at once: OnDeleteMapping removes them all, while
    // OnChangeMapping edits the topmost.
    m_pMappingList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_pMappingList->setHeaderLabels({QStringLiteral("Attribute"), QStringLiteral("Symbol Name")});
    m_pAdd = MXSetControlId(new QPushButton(QString::fromUtf8("추가"), this), IDC_ADD_MAPPING);
    m_pDelete = MXSetControlId(new QPushButton(QString::fromUtf8("삭제"), this), IDC_DELETE_MAPPING);
    m_pChange = MXSetControlId(new QPushButton(QString::fromUtf8("변경"), this), IDC_CHANGE_MAPPING);
    m_pOneDecimal = MXSetControlId(new QCheckBox(QString::fromUtf8("소수점 1자리표현"), this), IDC_ONE_DECIMAL);
    m_pOutputLayer = MXSetControlId(new QLineEdit(this), IDC_OUTPUT_LAYER);
    m_pTextStyleCombo = MXSetControlId(new QComboBox(this), IDC_TEXT_STYLE);
    auto* output = MXSetControlId(new QPushButton(QString::fromUtf8("출력"), this), IDC_OUTPUT);
    auto* close = MXSetControlId(new QPushButton(QString::fromUtf8("닫기"), this), MX_IDCANCEL);

    auto* top = new QGridLayout;
    top->addWidget(new QLabel(QString::fromUtf8("레이어  그룹:"), this), 0, 0);
    top->addWidget(m_pLayerGroup, 0, 1);
    top->addWidget(new QLabel(QString::fromUtf8("레이어 :"), this), 1, 0);
    top->addWidget(m_pLayerCombo, 1, 1);
    top->addWidget(m_pFixedSymbol, 2, 0);
    top->addWidget(m_pSymbolCombo, 2, 1);
    auto* mapping = new QGroupBox(QStringLiteral("Attribute Value And Symbol Mapping"), this);
    auto* mappingButtons = new QHBoxLayout;
    mappingButtons->addWidget(m_pAdd);
    mappingButtons->addWidget(m_pDelete);
    mappingButtons->addWidget(m_pChange);
    auto* mappingLayout = new QVBoxLayout(mapping);
    mappingLayout->addWidget(m_pMappingList);
    mappingLayout->addLayout(mappingButtons);
    auto* bottom = new QGridLayout;
    bottom->addWidget(new QLabel(QString::fromUtf8("출력 레이어 :"), this), 0, 0);
    bottom->addWidget(m_pOutputLayer, 0, 1);
    bottom->addWidget(new QLabel(QStringLiteral("Text Style ID :"), this), 1, 0);
    bottom->addWidget(m_pTextStyleCombo, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(output);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(new QLabel(QString::fromUtf8("선택된 레이어 Fields"), this));
    layout->addWidget(m_pFieldList);
    layout->addWidget(mapping);
    layout->addWidget(m_pOneDecimal);
    layout->addLayout(bottom);
    layout->addLayout(buttons);

    // The activated signal comes only from a choice by the operator, so filling the combo in
    // OnInitDialog does not put an output layer name into the edit box.
    connect(m_pLayerCombo, &QComboBox::activated, this, [this] { OnSourceLayerChanged(); });
    connect(m_pFixedSymbol, &QCheckBox::clicked, this, [this] { OnFixedSymbol(); });
    connect(m_pAdd, &QPushButton::clicked, this, [this] { OnAddMapping(); });
    connect(m_pDelete, &QPushButton::clicked, this, [this] { OnDeleteMapping(); });
    connect(m_pChange, &QPushButton::clicked, this, [this] { OnChangeMapping(); });
    connect(output, &QPushButton::clicked, this, [this] { OnOutput(); });
    connect(close, &QPushButton::clicked, this, [this] { OnCancel(); });
}

CMXAttributeAutoOutputDlg::~CMXAttributeAutoOutputDlg() = default;

// Only stores the pointers; the lists on screen change when OnInitDialog runs.
void CMXAttributeAutoOutputDlg::SetDataSet(CMXVectorEngine* dataSet, CMXDBEngine* engine, CMXUndoManager* undo)
{
    m_output.m_pVectorEngine = dataSet;
    m_output.m_pDBEngine = engine;
    m_output.m_pUndoManager = undo;
}

// Fills the controls but does not show the window; that is left to the calling code.
void CMXAttributeAutoOutputDlg::Create()
{
    OnInitDialog();
}

// Fills each list from the data set and returns at once when there is none, leaving the controls
// empty. The source layer must be set before the group name and the field list are shown, since
// both are read from m_output.
void CMXAttributeAutoOutputDlg::OnInitDialog()
{
    CMXVectorEngine* dataSet = m_output.m_pVectorEngine;
    if (!dataSet)
        return;
    // Layers of all groups share one list. Two layers of the same name appear as two entries, told
    // apart by their pointers and by the group name shown for the chosen one.
    std::vector<std::pair<std::string, CMXSystemLayer*>> layers;
    for (CMXUserLayer* group : dataSet->m_mxUserLayerList)
        for (CMXSystemLayer* layer : group->m_mxSystemLayerList)
            layers.emplace_back(layer->m_pszName, layer);
    FillSorted(m_pLayerCombo, std::move(layers));
    FillSymbols(m_pSymbolCombo, dataSet->m_mxSymbolList);
    // The output name stays empty until the operator chooses a source layer.
    m_output.SetSourceLayer(ItemData<CMXSystemLayer>(m_pLayerCombo), true);
    m_pLayerGroup->setText(Q(m_output.m_strLayerGroupName));
    FillFieldList();
    m_output.m_map.ResolveSymbols(*dataSet);
    RefreshMappingList();
    std::vector<std::pair<std::string, CMXTextStyle*>> styles;
    for (int i = 0; i < dataSet->m_mxTextStyleList.GetCount(); ++i) {
        CMXTextStyle* style = dataSet->m_mxTextStyleList.GetAt(i);
        styles.emplace_back(style->m_pszStyleName, style);
    }
    FillSorted(m_pTextStyleCombo, std::move(styles));
    m_pOneDecimal->setChecked(m_output.m_bOneDecimal);
    // Brings the enabled state in line with the check box, whose clicked signal does not fire for
    // the initial state.
    OnFixedSymbol();
    MXKeepDialogPlace(this);
}

// Rebuilds the list with every box clear, one row for each entry of m_fields in the same order,
// which UpdateData relies on.
void CMXAttributeAutoOutputDlg::FillFieldList()
{
    m_pFieldList->clear();
    for (const MXAutoOutputField& field : m_output.m_fields)
        m_pFieldList->AddField(field.m_strName);
}

// Walks the map with the map's own cursor, so it must be reset first. Each row keeps the address
// of its item, which makes a refresh necessary after items are removed; otherwise a row would
// still point at an item the map has given up.
void CMXAttributeAutoOutputDlg::RefreshMappingList()
{
    m_pMappingList->clear();
    m_output.m_map.ResetCursor();
    while (CMXAttributeSymbolMapItem* item = m_output.m_map.GetNext()) {
        auto* row = new QTreeWidgetItem(m_pMappingList, {Q(item->m_strValue), Q(item->m_strSymbolName)});
        row->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(item)));
    }
}

// Goes through the rows from top to bottom, so the result follows the list order and not the order
// of the clicks.
std::vector<CMXAttributeSymbolMapItem*> CMXAttributeAutoOutputDlg::SelectedMappings() const
{
    std::vector<CMXAttributeSymbolMapItem*> items;
    for (int i = 0; i < m_pMappingList->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = m_pMappingList->topLevelItem(i);
        if (row->isSelected())
            items.push_back(reinterpret_cast<CMXAttributeSymbolMapItem*>(row->data(0, Qt::UserRole).value<quintptr>()));
    }
    return items;
}

// Replaces the output layer name in the edit box, including one typed by the operator, and clears
// the field choices because the new layer has its own fields.
void CMXAttributeAutoOutputDlg::OnSourceLayerChanged()
{
    m_output.SetSourceLayer(ItemData<CMXSystemLayer>(m_pLayerCombo));
    m_pLayerGroup->setText(Q(m_output.m_strLayerGroupName));
    m_pOutputLayer->setText(Q(m_output.m_strOutputLayerName));
    FillFieldList();
}

// Switches between two ways of working: with a fixed symbol only the symbol combo is usable,
// without it the field list, the text style and the mapping controls are.
void CMXAttributeAutoOutputDlg::OnFixedSymbol()
{
    const bool bFixed = m_pFixedSymbol->isChecked();
    m_pSymbolCombo->setEnabled(bFixed);
    // The element type is spelled out because the controls are pointers to different classes, from
    // which no common list type could be deduced.
    for (QWidget* control :
         std::initializer_list<QWidget*>{m_pFieldList, m_pTextStyleCombo, m_pMappingList, m_pAdd, m_pDelete, m_pChange})
        control->setEnabled(!bFixed);
}

// Must run before m_output is used, as m_output knows nothing of the controls. An empty symbol or
// text style combo stores null.
void CMXAttributeAutoOutputDlg::UpdateData()
{
    m_output.m_strOutputLayerName = m_pOutputLayer->text().toStdString();
    m_output.m_bFixedSymbol = m_pFixedSymbol->isChecked();
    m_output.m_pFixedSymbol = ItemData<CMXSymbol>(m_pSymbolCombo);
    m_output.m_pTextStyle = ItemData<CMXTextStyle>(m_pTextStyleCombo);
    m_output.m_bOneDecimal = m_pOneDecimal->isChecked();
    // Row n of the list belongs to m_fields[n], so a change to one without FillFieldList would put
    // the check marks on the wrong fields.
    for (std::size_t row = 0; row < m_output.m_fields.size(); ++row) {
        m_output.m_fields[row].m_bChecked = m_pFieldList->IsChecked(int(row));
        m_output.m_fields[row].m_bSymbol = m_pFieldList->IsSymbol(int(row));
    }
}

// Runs the output with a progress window that the callback creates on its first call, so a run
// that ends before reporting any progress shows none. The range is taken from the total of that
// first call.
void CMXAttributeAutoOutputDlg::OnOutput()
{
    UpdateData();
    CMXProgressDlg progress(this);
    bool bShown = false;
    const int nResult = m_output.Output([&](int nDone, int nTotal) {
        if (!bShown) {
            progress.Create(this);
            progress.setWindowTitle(QStringLiteral("Extracting.."));
            progress.SetRange(0, nTotal);
            progress.SetStep(1);
            progress.show();
            bShown = true;
        }
        progress.SetPos(nDone);
        // The callback returns true to go on, so a pressed cancel button has to be turned into
        // false.
        return !progress.CheckCancelButton();
    });
    // The window exists only if the callback ran, hence the test.
    if (bShown)
        progress.DestroyWindow();
    // Shows the name m_output ended up with, whatever the result was.
    m_pOutputLayer->setText(Q(m_output.m_strOutputLayerName));
    // Only a result of 1 makes the main window refresh its layer controls.
    if (nResult != 1 || !m_output.m_pVectorEngine)
        return;
    // A main window that does not implement the message interface gives null and is left alone.
    // The address of the layer list travels as an integer argument.
    if (auto* frame = dynamic_cast<IMXUserMessageTarget*>(MXMainWindow()))
        frame->HandleUserMessage(UWM_MX_UPDATE_LAYER_CONTROLS,
                                 reinterpret_cast<std::uintptr_t>(&m_output.m_pVectorEngine->m_mxUserLayerList), 0);
}

// The unique_ptr frees the new item when the operator cancels. After OK release() gives it up to
// the map, and this method must not use or free it again.
void CMXAttributeAutoOutputDlg::OnAddMapping()
{
    auto item = std::make_unique<CMXAttributeSymbolMapItem>();
    CMXSymbolList* symbols = m_output.m_pVectorEngine ? &m_output.m_pVectorEngine->m_mxSymbolList : nullptr;
    CMXAttributeSymbolMappingDlg dialog(CMXAttributeSymbolMappingDlg::MODE_ADD, symbols, item.get(), this);
    if (dialog.DoModal() != MX_IDOK)
        return;
    m_output.m_map.Add(item.release());
    RefreshMappingList();
}

// Edits the map's own item in place, so nothing is added and only the list has to be redrawn. Of
// several selected rows the topmost is taken.
void CMXAttributeAutoOutputDlg::OnChangeMapping()
{
    const std::vector<CMXAttributeSymbolMapItem*> selected = SelectedMappings();
    if (selected.empty()) {
        MXMessageBox(MSG_SELECT_MAPPING);
        return;
    }
    CMXSymbolList* symbols = m_output.m_pVectorEngine ? &m_output.m_pVectorEngine->m_mxSymbolList : nullptr;
    CMXAttributeSymbolMappingDlg dialog(CMXAttributeSymbolMappingDlg::MODE_CHANGE, symbols, selected.front(), this);
    if (dialog.DoModal() == MX_IDOK)
        RefreshMappingList();
}

// Asks once for the whole selection, with Cancel as the default answer. The pointers are collected
// before the first removal, so the loop does not depend on the rows, and the list is rebuilt when
// all are gone.
void CMXAttributeAutoOutputDlg::OnDeleteMapping()
{
    const std::vector<CMXAttributeSymbolMapItem*> selected = SelectedMappings();
    if (selected.empty())
        return;
    if (MXPrompt(MSG_DELETE, MXPromptButtons::OkCancel, MXPromptAnswer::Cancel) != MXPromptAnswer::Ok)
        return;
    for (CMXAttributeSymbolMapItem* item : selected)
        m_output.m_map.Remove(item);
    RefreshMappingList();
}

// Hides the window instead of destroying it, so the settings and mappings are still there when it
// is shown again. The callback, if one is set, runs before the window disappears.
void CMXAttributeAutoOutputDlg::OnCancel()
{
    if (m_onClosed)
        m_onClosed();
    hide();
}

// Reads the controls on every click, so a setting changed while the window is open applies to the
// next click. The output layer name is shown again afterwards, and the result of m_output is
// passed on unchanged.
short CMXAttributeAutoOutputDlg::OnMapClick(CMXEntity* entity, double dX, double dY)
{
    UpdateData();
    const short nResult = m_output.OnMapClick(entity, dX, dY);
    m_pOutputLayer->setText(Q(m_output.m_strOutputLayerName));
    return nResult;
}
