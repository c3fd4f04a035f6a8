/*
 * Collects the settings for filling attribute fields automatically and hands them to m_insertion,
 * which does the work. The main dialog offers three sources: an Excel workbook, a table definition
 * file, or field rows the user sets by hand. For the last, a double click on a row opens the value
 * dialog, whose OnOK turns the choice into a type and a value string that go back into the row.
 * The list widgets themselves hold the state: OnInsert reads the rows back from them, picks the
 * run by source and then marks the data set modified.
 */
#include "Database/ui/MXDBAttributeAutoInsertionDlg.h"

#include "Control/MXDialogPlacement.h"
#include "Control/MXDialogUtil.h"
#include "Control/MXFileDialog.h"
#include "Control/MXProgressDlg.h"
#include "Database/MXDBEngine.h"
#include "Platform/Prompt.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr char MSG_NOT_DEFINE_TABLE[] = "올바른 Table File이 아닙니다!.";
constexpr char MSG_NO_KEYWORD[] = "Self 형태를 선택하시지 않았습니다.";
constexpr char MSG_NO_ROAD_LAYER[] = "입력하신 Road Layer가 존재하지 않습니다.!";
// Compared with the text of the selected keyword, case included, so it has to be spelled exactly
// like the entry in MX_SELF_KEYWORDS; otherwise the road layer box would stay disabled and the
// layer check in OnOK would be skipped.
constexpr char kWidthKeyword[] = "MX_WIDTH";

QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

QFont DialogFont()
{
    QFont font(QStringLiteral("굴림"));
    font.setPointSize(9);
    return font;
}

// The item data holds the layer's address as an integer, put there by FillLayers, and the cast
// here has to mirror the one there. The combo does not own the layers: they must outlive its
// entries, so fill it again after layers are removed. Null when no entry is current, as with an
// empty data set.
CMXSystemLayer* LayerOf(const QComboBox* combo)
{
    return combo->currentIndex() < 0 ? nullptr
                                     : reinterpret_cast<CMXSystemLayer*>(combo->currentData().value<quintptr>());
}

// Every system layer of the data set, sorted by name ignoring case; the first selected.
void FillLayers(QComboBox* combo, CMXVectorEngine* dataSet)
{
    combo->clear();
    if (!dataSet)
        return;
    std::vector<CMXSystemLayer*> layers;
    for (CMXUserLayer* group : dataSet->m_mxUserLayerList)
        for (CMXSystemLayer* layer : group->m_mxSystemLayerList)
            layers.push_back(layer);
    // Names are decoded to QString first so that case folding works on characters, not on UTF-8
    // bytes. Names that differ only in case, such as Road and ROAD, compare equal, and the stable
    // sort leaves them in the order of their groups.
    std::stable_sort(layers.begin(), layers.end(), [](const CMXSystemLayer* a, const CMXSystemLayer* b) {
        return QString::compare(Q(a->m_pszName), Q(b->m_pszName), Qt::CaseInsensitive) < 0;
    });
    for (CMXSystemLayer* layer : layers)
        combo->addItem(Q(layer->m_pszName), QVariant::fromValue(reinterpret_cast<quintptr>(layer)));
    if (combo->count() > 0)
        combo->setCurrentIndex(0);
}

// Two different numbers are in play: nId identifies the control in the dialog, while nKind is the
// id in the button group and is what checkedId() returns later.
QRadioButton* AddRadio(QWidget* parent, QButtonGroup* group, const char* text, int nId, int nKind)
{
    auto* radio = MXSetControlId(new QRadioButton(QString::fromUtf8(text), parent), nId);
    group->addButton(radio, nKind);
    return radio;
}

} // namespace

// ---- Value dialog ------------------------------------------------------------------------------

CMXAttributeAutoInputValueDlg::CMXAttributeAutoInputValueDlg(CMXVectorEngine* dataSet, QWidget* parent)
    : QDialog(parent ? parent : MXMainWindow()), m_pVectorEngine(dataSet)
{
    MXSetControlId(this, IDD);
    setWindowTitle(QString::fromUtf8("속성 자동입력 - 입력 값 선택"));
    setFont(DialogFont());
    // The ids 0 to 3 given below are the cases of OnOK and the values tested in EnableControls;
    // change them together.
    m_pValueKind = new QButtonGroup(this);
    auto* none = AddRadio(this, m_pValueKind, "없음", IDC_NONE, 0);
    auto* layerKind = AddRadio(this, m_pValueKind, "입력 레이어 선택", IDC_LAYER_KIND, 1);
    auto* selfKind = AddRadio(this, m_pValueKind, "기본 객체 속성 값", IDC_SELF_KIND, 2);
    auto* fixedKind = AddRadio(this, m_pValueKind, "수정 값 추가", IDC_FIXED_KIND, 3);
    none->setChecked(true);
    m_pLayerCombo = MXSetControlId(new QComboBox(this), IDC_LAYER);
    // A group of its own makes these two buttons exclude only each other. Without it, choosing
    // text or symbol would compete with the four value kinds, which have the same parent widget.
    auto* entityKind = new QButtonGroup(this);
    m_pTextEntity = AddRadio(this, entityKind, "글자 값", IDC_TEXT_ENTITY, 0);
    m_pSymbolEntity = AddRadio(this, entityKind, "속성 기호", IDC_SYMBOL_ENTITY, 1);
    m_pKeywords = MXSetControlId(new QListWidget(this), IDC_KEYWORDS);
    // The rows are sorted by name and need not follow the order of MX_SELF_KEYWORDS, which is why
    // the choice is read as text and not as a row number.
    m_pKeywords->setSortingEnabled(true);
    m_pRoadLayer = MXSetControlId(new QLineEdit(this), IDC_ROAD_LAYER);
    m_pFixedValue = MXSetControlId(new QLineEdit(this), IDC_FIXED_VALUE);

    auto* grid = new QGridLayout;
    grid->addWidget(none, 0, 0);
    grid->addWidget(layerKind, 1, 0);
    grid->addWidget(m_pLayerCombo, 1, 1);
    grid->addWidget(new QLabel(QString::fromUtf8("입력 객체 유형"), this), 2, 0);
    auto* entityRow = new QHBoxLayout;
    entityRow->addWidget(m_pTextEntity);
    entityRow->addWidget(m_pSymbolEntity);
    grid->addLayout(entityRow, 2, 1);
    grid->addWidget(selfKind, 3, 0);
    grid->addWidget(m_pKeywords, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("Road User Layer"), this), 4, 0);
    grid->addWidget(m_pRoadLayer, 4, 1);
    grid->addWidget(fixedKind, 5, 0);
    grid->addWidget(m_pFixedValue, 5, 1);
    auto* buttons = new QDialogButtonBox(this);
    MXSetControlId(buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole), MX_IDOK);
    MXSetControlId(buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole), MX_IDCANCEL);
    // Goes to OnOK instead of straight to accept(), so a choice that fails the checks can keep the
    // dialog open.
    connect(buttons, &QDialogButtonBox::accepted, this, &CMXAttributeAutoInputValueDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_pValueKind, &QButtonGroup::idClicked, this, [this] { EnableControls(); });
    // The road layer box depends on the selected keyword as well as the radio buttons on the kind,
    // so both signals refresh the enabled state.
    connect(m_pKeywords, &QListWidget::currentRowChanged, this, [this] { EnableControls(); });
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);
}

void CMXAttributeAutoInputValueDlg::OnInitDialog()
{
    FillLayers(m_pLayerCombo, m_pVectorEngine);
    m_pTextEntity->setChecked(true);
    m_pKeywords->clear();
    for (const char* keyword : MX_SELF_KEYWORDS)
        m_pKeywords->addItem(QString::fromLatin1(keyword));
    // The lists are filled and the defaults set by now, and setChecked() does not emit idClicked,
    // so the enabled state has to be brought up to date by hand.
    EnableControls();
    MXKeepDialogPlace(this);
}

// Kind 1 opens the text and symbol buttons, kind 3 the fixed value. The road layer box follows the
// keyword alone: with MX_WIDTH selected it is enabled whatever the kind. The layer combo and the
// keyword list are left enabled throughout.
void CMXAttributeAutoInputValueDlg::EnableControls()
{
    const int nKind = m_pValueKind->checkedId();
    m_pTextEntity->setEnabled(nKind == 1);
    m_pSymbolEntity->setEnabled(nKind == 1);
    m_pFixedValue->setEnabled(nKind == 3);
    const QListWidgetItem* keyword = m_pKeywords->currentItem();
    m_pRoadLayer->setEnabled(keyword && keyword->text() == QLatin1String(kWidthKeyword));
}

int CMXAttributeAutoInputValueDlg::DoModal()
{
    OnInitDialog();
    const int nResult = exec() == QDialog::Accepted ? MX_IDOK : MX_IDCANCEL;
    return nResult;
}

// Turns the choice into m_strInsertType and m_strInsertValue. Cases that end in break reach
// accept() at the bottom; those that return after a message leave the dialog open for another try.
// For example, kind 3 with the text 12 gives FIXED and 12, and kind 2 with the keyword MX_WIDTH
// gives SELF and MX_WIDTH, provided the road layer is found.
void CMXAttributeAutoInputValueDlg::OnOK()
{
    m_strRoadUserLayer = m_pRoadLayer->text().toStdString();
    switch (m_pValueKind->checkedId()) {
    case 1: {
        m_strInsertType = m_pSymbolEntity->isChecked() ? "OTHER_SYMBOL" : "OTHER_TEXT";
        const CMXSystemLayer* layer = LayerOf(m_pLayerCombo);
        m_strInsertValue = layer ? layer->m_pszName : std::string();
        break;
    }
    case 2: {
        const QListWidgetItem* keyword = m_pKeywords->currentItem();
        if (!keyword) {
            MXMessageBox(MSG_NO_KEYWORD);
            return;
        }
        m_strInsertType = "SELF";
        m_strInsertValue = keyword->text().toStdString();
        // Only this keyword needs a road user layer, looked up by name in the data set; having no
        // data set counts as not found. The two strings were already set above, so they are
        // emptied again before the return.
        if (m_strInsertValue == kWidthKeyword &&
            (!m_pVectorEngine || !m_pVectorEngine->FindUserLayerByName(m_strRoadUserLayer.c_str()))) {
            m_strInsertType.clear();
            m_strInsertValue.clear();
            MXMessageBox(MSG_NO_ROAD_LAYER);
            return;
        }
        break;
    }
    case 3:
        m_strInsertType = "FIXED";
        m_strInsertValue = m_pFixedValue->text().toStdString();
        break;
    // Covers id 0 as well as -1 for no checked button. The pair equals what FillFieldList writes
    // into a new row, so this choice puts a row back into its starting state.
    default:
        m_strInsertType = "NONE";
        m_strInsertValue = "NONE";
        break;
    }
    QDialog::accept();
}

// ---- Auto insertion dialog ----------------------------------------------------------------------

CMXDBAttributeAutoInsertionDlg::CMXDBAttributeAutoInsertionDlg(CMXDBEngine* engine, CMXVectorEngine* dataSet,
                                                               QWidget* parent)
    : QDialog(parent ? parent : MXMainWindow())
{
    // Both pointers are only kept here, not created, so the engine and the data set have to stay
    // alive as long as the dialog.
    m_insertion.m_pDBEngine = engine;
    m_insertion.m_pVectorEngine = dataSet;
    MXSetControlId(this, IDD);
    setWindowTitle(QString::fromUtf8("속성 자동 입력"));
    setFont(DialogFont());
    m_pSourceKind = new QButtonGroup(this);
    auto* excel = AddRadio(this, m_pSourceKind, "Excel", IDC_EXCEL, SOURCE_EXCEL);
    auto* table = AddRadio(this, m_pSourceKind, "Table 정의 속성", IDC_DEFINE_TABLE, SOURCE_DEFINE_TABLE);
    auto* user = AddRadio(this, m_pSourceKind, "사용자 정의", IDC_USER_DEFINED, SOURCE_USER_DEFINED);
    excel->setChecked(true);
    // This label is also the storage for the workbook path: OnInsert reads its text back, so it
    // must show the full path and nothing else.
    m_pWorkbookPath = MXSetControlId(new QLabel(this), IDC_WORKBOOK_PATH);
    m_pBrowseExcel = MXSetControlId(new QPushButton(QStringLiteral("..."), this), IDC_BROWSE_EXCEL);
    m_pTableList = MXSetControlId(new QTreeWidget(this), IDC_TABLE_LIST);
    m_pTableList->setRootIsDecorated(false);
    // LoadDefineTable writes these five columns and OnInsert reads them back by number into an
    // MXDefineTableRow, so a change of order has to be made in all three places.
    m_pTableList->setHeaderLabels({QString::fromUtf8("그룹레이어"), QString::fromUtf8("레이어"),
                                   QStringLiteral("DB Field"), QStringLiteral("Type"), QStringLiteral("Value")});
    m_pLoadTable = MXSetControlId(new QPushButton(QString::fromUtf8("Table 불러오기"), this), IDC_LOAD_TABLE);
    m_pUserLayer = MXSetControlId(new QLineEdit(this), IDC_USER_LAYER);
    m_pUserLayer->setReadOnly(true);
    m_pLayerCombo = MXSetControlId(new QComboBox(this), IDC_LAYER);
    m_pFieldList = MXSetControlId(new QTreeWidget(this), IDC_FIELDS);
    m_pFieldList->setRootIsDecorated(false);
    m_pFieldList->setSelectionMode(QAbstractItemView::SingleSelection);
    // Column 0 is the field name, 1 the insert type and 2 the insert value; OnFieldDblClk writes
    // columns 1 and 2, and OnInsert reads all three.
    m_pFieldList->setHeaderLabels(
        {QStringLiteral("Records"), QStringLiteral("Insert Type"), QStringLiteral("Insert Value")});
    m_pFieldList->header()->resizeSection(0, 100);
    m_pFieldList->header()->resizeSection(1, 120);
    m_pFieldList->header()->resizeSection(2, 80);
    m_pRemoveBlanks = MXSetControlId(new QCheckBox(QString::fromUtf8("공백 문자 제거"), this), IDC_REMOVE_BLANKS);
    m_pThreshold = MXSetControlId(new QLineEdit(QStringLiteral("0.01"), this), IDC_THRESHOLD);
    auto* insert = MXSetControlId(new QPushButton(QString::fromUtf8("입력"), this), IDC_INSERT);
    auto* close = MXSetControlId(new QPushButton(QString::fromUtf8("닫기"), this), MX_IDCANCEL);
    // The river copies have their buttons, hidden as the dialog has always had them.
    auto* river = new QGroupBox(this);
    auto* riverList = MXSetControlId(new QListWidget(river), IDC_RIVER_LIST);
    auto* copyFlow = MXSetControlId(new QPushButton(QStringLiteral("E010"), river), IDC_COPY_FLOW);
    auto* copyNames = MXSetControlId(new QPushButton(QStringLiteral("E001,E003"), river), IDC_COPY_RIVER_NAMES);
    auto* riverLayout = new QHBoxLayout(river);
    riverLayout->addWidget(riverList);
    riverLayout->addWidget(copyFlow);
    riverLayout->addWidget(copyNames);
    river->hide();

    auto* excelRow = new QHBoxLayout;
    excelRow->addWidget(excel);
    excelRow->addWidget(m_pWorkbookPath, 1);
    excelRow->addWidget(m_pBrowseExcel);
    auto* tableGroup = new QGroupBox(this);
    auto* tableLayout = new QVBoxLayout(tableGroup);
    tableLayout->addWidget(m_pTableList);
    tableLayout->addWidget(m_pLoadTable);
    auto* userGroup = new QGroupBox(this);
    auto* userLayout = new QGridLayout(userGroup);
    userLayout->addWidget(new QLabel(QString::fromUtf8("유저 레이어 :"), userGroup), 0, 0);
    userLayout->addWidget(m_pUserLayer, 0, 1);
    userLayout->addWidget(new QLabel(QString::fromUtf8("레이어 :"), userGroup), 1, 0);
    userLayout->addWidget(m_pLayerCombo, 1, 1);
    userLayout->addWidget(m_pFieldList, 2, 0, 1, 2);
    auto* thresholdRow = new QHBoxLayout;
    thresholdRow->addWidget(m_pRemoveBlanks);
    thresholdRow->addStretch();
    thresholdRow->addWidget(new QLabel(QString::fromUtf8("한계값 :"), this));
    thresholdRow->addWidget(m_pThreshold);
    thresholdRow->addWidget(new QLabel(QStringLiteral("m"), this));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(insert);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(excelRow);
    layout->addWidget(table);
    layout->addWidget(tableGroup);
    layout->addWidget(user);
    layout->addWidget(userGroup);
    layout->addLayout(thresholdRow);
    layout->addWidget(river);
    layout->addLayout(buttons);

    connect(m_pSourceKind, &QButtonGroup::idClicked, this, [this] { OnSourceKind(); });
    connect(m_pBrowseExcel, &QPushButton::clicked, this, [this] { OnBrowseExcel(); });
    connect(m_pLoadTable, &QPushButton::clicked, this, [this] { OnLoadTable(); });
    // activated fires only on a choice by the user, not on setCurrentIndex(), so filling the combo
    // does not trigger it. It also fires when the same entry is picked again, which rebuilds the
    // field list and resets its rows to NONE.
    connect(m_pLayerCombo, &QComboBox::activated, this, [this] { OnLayerChanged(); });
    connect(m_pFieldList, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { OnFieldDblClk(m_pFieldList->indexOfTopLevelItem(item)); });
    // Inserting does not close the dialog, so several runs with different layers or sources can
    // follow one another.
    connect(insert, &QPushButton::clicked, this, [this] { OnInsert(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(copyFlow, &QPushButton::clicked, this, [this] { m_insertion.OnCopyFlow(); });
    connect(copyNames, &QPushButton::clicked, this, [this] { m_insertion.OnCopyRiverNames(); });
}

CMXDBAttributeAutoInsertionDlg::~CMXDBAttributeAutoInsertionDlg() = default;

void CMXDBAttributeAutoInsertionDlg::OnInitDialog()
{
    FillLayers(m_pLayerCombo, m_insertion.m_pVectorEngine);
    // FillLayers selects the first layer without firing activated, so the user layer name and the
    // fields have to be loaded by this call.
    OnLayerChanged();
    // Shares the width among the five columns, less 2 pixels each, with a floor of 40. A viewport
    // of 510 gives 510 / 5 - 2 = 100 per column; one of 150 would give 28 and is raised to 40.
    const int nWidth = std::max(40, m_pTableList->viewport()->width() / 5 - 2);
    for (int i = 0; i < 5; ++i)
        m_pTableList->header()->resizeSection(i, nWidth);
    EnableControls();
    MXKeepDialogPlace(this);
}

int CMXDBAttributeAutoInsertionDlg::DoModal()
{
    OnInitDialog();
    const int nResult = exec() == QDialog::Accepted ? MX_IDOK : MX_IDCANCEL;
    return nResult;
}

int CMXDBAttributeAutoInsertionDlg::SourceKind() const
{
    // checkedId() is -1 when no button is checked; the result is then 0, so callers never see a
    // negative kind.
    return std::max(0, m_pSourceKind->checkedId());
}

void CMXDBAttributeAutoInsertionDlg::OnSourceKind()
{
    EnableControls();
}

// Each source enables its own controls; blank removal is open to both sources other than Excel.
// The threshold is not touched here and stays editable for all three.
void CMXDBAttributeAutoInsertionDlg::EnableControls()
{
    const int nKind = SourceKind();
    m_pLayerCombo->setEnabled(nKind == SOURCE_USER_DEFINED);
    m_pFieldList->setEnabled(nKind == SOURCE_USER_DEFINED);
    m_pTableList->setEnabled(nKind == SOURCE_DEFINE_TABLE);
    m_pLoadTable->setEnabled(nKind == SOURCE_DEFINE_TABLE);
    m_pBrowseExcel->setEnabled(nKind == SOURCE_EXCEL);
    m_pRemoveBlanks->setEnabled(nKind != SOURCE_EXCEL);
}

void CMXDBAttributeAutoInsertionDlg::OnBrowseExcel()
{
    CMXFileDialog dialog(false, "xls", "", MX_OFN_HIDEREADONLY, "Excel Files(*.xls;*.xlsx)|*.xls;*.xlsx|", this);
    if (dialog.DoModal() == MX_IDOK)
        m_pWorkbookPath->setText(Q(dialog.GetPathName()));
}

void CMXDBAttributeAutoInsertionDlg::OnLoadTable()
{
    CMXFileDialog dialog(true, "tbl", m_strTablePath.c_str(), MX_OFN_HIDEREADONLY, "Table File(*.tbl)|*.tbl|", this);
    if (dialog.DoModal() != MX_IDOK)
        return;
    // Kept as the starting path for the next time the file dialog opens.
    m_strTablePath = dialog.GetPathName();
    // LoadDefineTable only appends, so the old rows have to go first. If the new file cannot be
    // read the list stays empty, and rows of the former file cannot be inserted by mistake.
    m_pTableList->clear();
    LoadDefineTable(m_strTablePath);
}

// Returns 1 when rows were added to the list and 0 otherwise. Of the reader's results, 1 means the
// rows can be used, -1 brings up the message about a wrong table file, and other values end here
// without one.
int CMXDBAttributeAutoInsertionDlg::LoadDefineTable(const std::string& path)
{
    std::vector<MXDefineTableRow> rows;
    const int nResult = MXReadDefineTable(path, rows);
    if (nResult == -1)
        MXMessageBox(MSG_NOT_DEFINE_TABLE, "Warning!!", MXPromptIcon::Information);
    if (nResult != 1)
        return 0;
    for (const MXDefineTableRow& row : rows) {
        // Passing the tree as parent appends the item and gives the tree ownership, so nothing
        // here deletes it; clear() does.
        auto* item = new QTreeWidgetItem(m_pTableList, {Q(row.m_strGroup), Q(row.m_strLayer), Q(row.m_strField),
                                                        Q(row.m_strType), Q(row.m_strValue)});
        for (int i = 0; i < 5; ++i)
            item->setTextAlignment(i, Qt::AlignCenter);
    }
    return 1;
}

void CMXDBAttributeAutoInsertionDlg::OnLayerChanged()
{
    const CMXSystemLayer* layer = LayerOf(m_pLayerCombo);
    // Has to precede FillFieldList, which takes the table name from this box. Without a layer, or
    // for one without a user layer, the box becomes empty and so does the field list.
    m_pUserLayer->setText(layer && layer->m_pUserLayer ? Q(layer->m_pUserLayer->m_pszName) : QString());
    FillFieldList();
}

// The store's table is looked up under the user layer's name, so layers of one group share the
// same fields. An empty name or a negative field count leaves the list empty. Refilling drops the
// types and values already chosen for the rows.
void CMXDBAttributeAutoInsertionDlg::FillFieldList()
{
    m_pFieldList->clear();
    CMXDBEngine* engine = m_insertion.m_pDBEngine;
    const std::string table = m_pUserLayer->text().toStdString();
    if (!engine || table.empty() || engine->GetFieldCount(table) < 0)
        return;
    if (const std::unique_ptr<MXStringArray> names = engine->GetFieldNames(table))
        for (const std::string& name : *names)
            new QTreeWidgetItem(m_pFieldList, {Q(name), QStringLiteral("NONE"), QStringLiteral("NONE")});
}

void CMXDBAttributeAutoInsertionDlg::OnFieldDblClk(int nRow)
{
    // topLevelItem() returns null for a row outside the list, including the -1 that
    // indexOfTopLevelItem() gives for an unknown item.
    QTreeWidgetItem* item = m_pFieldList->topLevelItem(nRow);
    if (!item)
        return;
    // A new value dialog is made for each double click, so it opens with its defaults and not with
    // the row's present type and value. Cancelling leaves the row as it was.
    CMXAttributeAutoInputValueDlg dialog(m_insertion.m_pVectorEngine, this);
    if (dialog.DoModal() != MX_IDOK)
        return;
    item->setText(1, Q(dialog.m_strInsertType));
    item->setText(2, Q(dialog.m_strInsertValue));
    m_insertion.m_strRoadUserLayer = dialog.m_strRoadUserLayer;
}

void CMXDBAttributeAutoInsertionDlg::OnInsert()
{
    m_insertion.m_bRemoveBlanks = m_pRemoveBlanks->isChecked();
    bool bNumber = false;
    // Text that is not a number leaves the threshold of the previous run, or the initial one, in
    // force. toFloat() reads the C locale: 0.05 is accepted, while 0,05 with a comma is not.
    const float fThreshold = m_pThreshold->text().toFloat(&bNumber);
    if (bNumber)
        m_insertion.m_fThreshold = fThreshold;
    switch (SourceKind()) {
    case SOURCE_USER_DEFINED: {
        std::vector<MXFieldInsert> fields;
        // Rows still set to NONE are passed along too, so the list handed over matches the
        // displayed fields one to one.
        for (int i = 0; i < m_pFieldList->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = m_pFieldList->topLevelItem(i);
            fields.push_back({item->text(0).toStdString(), item->text(1).toStdString(), item->text(2).toStdString()});
        }
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_insertion.RunUserDefined(LayerOf(m_pLayerCombo), fields);
        // Override cursors form a stack, so each set needs its restore; an early return put
        // between the two would leave the wait cursor on.
        QApplication::restoreOverrideCursor();
        break;
    }
    case SOURCE_DEFINE_TABLE: {
        std::vector<MXDefineTableRow> rows;
        for (int i = 0; i < m_pTableList->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = m_pTableList->topLevelItem(i);
            rows.push_back({item->text(0).toStdString(), item->text(1).toStdString(), item->text(2).toStdString(),
                            item->text(3).toStdString(), item->text(4).toStdString()});
        }
        CMXProgressDlg progress(this);
        progress.Create(this);
        // One step per definition row: with 8 rows the bar runs from 0 to 8, and the first
        // callback moves it to the count of rows done.
        progress.SetRange(0, static_cast<int>(rows.size()));
        progress.SetStep(1);
        progress.show();
        // The callbacks capture progress by reference, so they are valid only during this call and
        // must not be stored. The second one closes the progress window.
        m_insertion.RunDefineTable(
            rows, [&](int nDone, int) { progress.SetPos(nDone); }, [&] { progress.DestroyWindow(); });
        break;
    }
    // Handles the Excel source, and with it any kind not named above.
    default:
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_insertion.RunExcel(m_pWorkbookPath->text().toStdString());
        QApplication::restoreOverrideCursor();
        break;
    }
    // Done for each of the three sources once the run returns, so that the map counts as changed.
    if (m_insertion.m_pVectorEngine)
        m_insertion.m_pVectorEngine->SetModified();
}
