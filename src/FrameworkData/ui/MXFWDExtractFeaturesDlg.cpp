/*
 * Loads framework features from the database into the map's data set and offers a second dialog
 * for the image category. OnMode keeps the selected mode and the usable controls in step; OnOK
 * copies the fields into members with UpdateData, clears the read report and runs the extraction
 * for that mode. The class, map number and location reads share m_progress and a cancel scope,
 * while the SQL modes bring their own progress window. Layers are looked up or created before the
 * class and SQL reads. The report gathered during the reads is shown at the end.
 */
#include "FrameworkData/ui/MXFWDExtractFeaturesDlg.h"

#include "Control/MXDialogUtil.h"
#include "Control/MXOperationProgressDlg.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXMBR.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Data/MXVertex.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <QApplication>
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
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstdlib>
#include <memory>

namespace {

// Ends the category list and is compared in ExtractClasses to branch to the image dialog; using
// one constant for both keeps them equal.
constexpr char kImageCategory[] = "위성및항공영상";
constexpr char MSG_CHOOSE[] = "Extract할 항목을 선택하여 주십시오.";
constexpr char MSG_INVALID_SQL[] = "Invalid SQL statement";

// The edits and combos each mode leaves usable or not (ids of the dialog template).
constexpr int kListId = 1315;
// Order matters: left bottom X and Y, then right top X and Y. The constructor derives the grid
// cell from the index.
constexpr int kCornerIds[] = {1007, 1008, 1009, 1010};
// Same order as the labels in the constructor: item, features, attribute, relation.
constexpr int kComboIds[] = {1345, 1226, 1227, 1228};

QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

std::string S(const QString& text)
{
    return text.toStdString();
}

// Holds the wait cursor for a scope, so early returns restore it too. Qt stacks override cursors,
// hence each set needs exactly one restore, and a copy would restore twice.
class WaitCursor
{
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// An id without a control is passed over silently.
void Enable(QWidget* dialog, int id, bool bEnable)
{
    if (QWidget* control = MXFindControl(dialog, id))
        control->setEnabled(bEnable);
}

// "Easy SQL": the value is a number when it is digits only, else a quoted literal
// (quotes inside it are doubled, so the value can never end the literal).
std::string EasyValue(const std::string& value)
{
    // Only the characters 0 to 9 count as digits, so 12 stays 12, while -5 and 3.5 become '-5' and
    // '3.5'.
    bool bDigits = true;
    for (const char c : value)
        bDigits = bDigits && c >= '0' && c <= '9';
    if (bDigits)
        return value;
    std::string literal = "'";
    // For example, O'Neil becomes 'O''Neil'.
    for (const char c : value)
        literal += c == '\'' ? std::string("''") : std::string(1, c);
    return literal + "'";
}

// The progress window of the joined selections, one showing per geometry table.
class CProgressWindow : public CMXProgressDlgWindow
{
public:
    void Create(const std::string& status) override
    {
        m_dialog.Create(nullptr);
        m_dialog.show();
        m_dialog.SetStatus(status);
    }
    void SetRange(int nLower, int nUpper) override
    {
        m_dialog.SetRange(nLower, nUpper);
        // Rewinds the bar, since the same window is used again for the next geometry table.
        m_dialog.SetPos(0);
    }
};

// Lets the statements of a read watch the progress window's Cancel button; the window
// itself is stepped by the dialog.
class CCancelOnly : public CMXNoProgress
{
public:
    // Inherits the do-nothing progress and forwards the cancel question alone, so a statement
    // cannot move the bar that counts categories or tables.
    explicit CCancelOnly(CMXProgressDlg& dialog) : m_dialog(dialog) {}
    bool CheckCancelButton() override { return m_dialog.CheckCancelButton(); }

private:
    // Not owned; the dialog's m_progress outlives the local objects that refer to it.
    CMXProgressDlg& m_dialog;
};

QTreeWidget* MakeList(QWidget* parent, int id, const QStringList& columns)
{
    auto* list = MXSetControlId(new QTreeWidget(parent), id);
    list->setHeaderLabels(columns);
    list->setRootIsDecorated(false);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    return list;
}

} // namespace

const std::vector<std::string>& MXFrameworkCategories()
{
    // Built on the first call and shared afterwards, so the returned reference stays valid. The
    // order here is the order of the rows in the class lists.
    static const std::vector<std::string> categories{"측량기준점", "교통", "행정",         "시설물",
                                                     "지적",       "지형", "해양및수자원", kImageCategory};
    return categories;
}

// ---------------------------------------------------------------- images

CMXFWDExtractImageDlg::CMXFWDExtractImageDlg(QWidget* parent) : QDialog(parent ? parent : MXMainWindow())
{
    setWindowTitle("Extract Image...");
    auto* layout = new QVBoxLayout(this);
    auto* all = MXSetControlId(new QRadioButton("All Image Data", this), 1316);
    auto* select = MXSetControlId(new QRadioButton("Select the Image..", this), 1317);
    select->setChecked(true);
    layout->addWidget(all);
    layout->addWidget(select);
    layout->addWidget(new QLabel("Image Data", this));
    m_pList = MakeList(this, 1342, {"ID", "Image Name"});
    layout->addWidget(m_pList);
    m_pSave = MXSetControlId(new QCheckBox("Save to File", this), 1075);
    layout->addWidget(m_pSave);
    m_pPath = MXSetControlId(new QLineEdit(this), 1002);
    // Matches the unticked check box; OnSaveToFile enables the field.
    m_pPath->setEnabled(false);
    layout->addWidget(m_pPath);
    auto* buttons = new QDialogButtonBox(this);
    auto* ok = MXSetControlId(buttons->addButton("Extract", QDialogButtonBox::AcceptRole), 1);
    auto* cancel = MXSetControlId(buttons->addButton("Cancel", QDialogButtonBox::RejectRole), 2);
    ok->setDefault(true);
    layout->addWidget(buttons);
    connect(m_pSave, &QCheckBox::clicked, this, [this] { OnSaveToFile(); });
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CMXFWDExtractImageDlg::OnInitDialog()
{
    m_pList->clear();
    // The ids belong to the caller and must stay alive while the dialog is filled. A null pointer
    // leaves the list empty. The name column is left blank.
    if (m_pUFIDs)
        for (const std::string& ufid : *m_pUFIDs)
            m_pList->addTopLevelItem(new QTreeWidgetItem(QStringList{Q(ufid), QString()}));
}

int CMXFWDExtractImageDlg::DoModal()
{
    OnInitDialog();
    return exec() == QDialog::Accepted ? MX_IDOK : MX_IDCANCEL;
}

void CMXFWDExtractImageDlg::OnSaveToFile()
{
    m_bSave = m_pSave->isChecked() ? 1 : 0;
    m_pPath->setEnabled(m_bSave != 0);
}

void CMXFWDExtractImageDlg::OnOK()
{
    // 0 stands for all images, 1 for the selected ones.
    m_nChoice = MXFindControl<QRadioButton>(this, 1316)->isChecked() ? 0 : 1;
    m_bSave = m_pSave->isChecked() ? 1 : 0;
    m_strPath = S(m_pPath->text());
    accept();
}

// ---------------------------------------------------------------- features

CMXFWDExtractFeaturesDlg::CMXFWDExtractFeaturesDlg(QWidget* parent) : QDialog(parent ? parent : MXMainWindow())
{
    setWindowTitle("Extract Features..");
    auto* layout = new QVBoxLayout(this);

    auto* classGroup = new QGroupBox("Class ", this);
    auto* classLayout = new QVBoxLayout(classGroup);
    // The position in this table is the mode number: 0 all, 1 classes, 2 map number, 3 location, 4
    // Easy SQL, 5 SQL. The ids are not in ascending order, and radioIds in OnMode has to list them
    // in this same order.
    const std::pair<int, const char*> radios[] = {{1316, "All Features"}, {1317, "Select the Classes"},
                                                  {1096, "Map Number"},   {1097, "Location"},
                                                  {1319, "Easy SQL"},     {1318, "SQL"}};
    int nMode = 0;
    for (const auto& [id, text] : radios) {
        auto* radio = MXSetControlId(new QRadioButton(text, classGroup), id);
        classLayout->addWidget(radio);
        // nMode is captured by value, so each button keeps the number it had when it was
        // connected, although the counter moves on.
        connect(radio, &QRadioButton::clicked, this, [this, nMode] { OnMode(nMode); });
        ++nMode;
    }
    MXFindControl<QRadioButton>(this, 1316)->setChecked(true);
    m_pClassList = MakeList(classGroup, kListId, {"Name"});
    m_pClassList->setSelectionMode(QAbstractItemView::MultiSelection);
    classLayout->addWidget(m_pClassList);
    auto* mapNumber = MXSetControlId(new QLineEdit(classGroup), 1003);
    classLayout->addWidget(mapNumber);
    layout->addWidget(classGroup);

    auto* locationGroup = new QGroupBox("Location", this);
    auto* locationLayout = new QGridLayout(locationGroup);
    locationLayout->addWidget(new QLabel("X", locationGroup), 0, 1);
    locationLayout->addWidget(new QLabel("Y", locationGroup), 0, 2);
    locationLayout->addWidget(new QLabel("Left Bottom", locationGroup), 1, 0);
    locationLayout->addWidget(new QLabel("Right Top", locationGroup), 2, 0);
    // Index 2, the right top X, lands in row 1 + 2 / 2 = 2 and column 1 + 2 % 2 = 1, under the X
    // heading and beside "Right Top".
    for (int i = 0; i < 4; ++i)
        locationLayout->addWidget(MXSetControlId(new QLineEdit(locationGroup), kCornerIds[i]), 1 + i / 2, 1 + i % 2);
    layout->addWidget(locationGroup);

    auto* queryGroup = new QGroupBox("Query", this);
    auto* queryLayout = new QGridLayout(queryGroup);
    const char* labels[] = {"[Item]", "[Features]", "[Attribute]", "[Relation]"};
    QComboBox* combos[4] = {};
    for (int i = 0; i < 4; ++i) {
        queryLayout->addWidget(new QLabel(labels[i], queryGroup), i, 0);
        combos[i] = MXSetControlId(new QComboBox(queryGroup), kComboIds[i]);
        combos[i]->setEditable(true);
        // The operator may type a name that is not offered; it is used as typed but not added to
        // the entries.
        combos[i]->setInsertPolicy(QComboBox::NoInsert);
        queryLayout->addWidget(combos[i], i, 1);
    }
    m_pItem = combos[0];
    m_pFeatures = combos[1];
    m_pAttribute = combos[2];
    m_pRelation = combos[3];
    queryLayout->addWidget(new QLabel("Value :", queryGroup), 4, 0);
    queryLayout->addWidget(MXSetControlId(new QLineEdit(queryGroup), 1006), 4, 1);
    queryLayout->addWidget(MXSetControlId(new QLineEdit(queryGroup), 1344), 5, 0, 1, 2);
    layout->addWidget(queryGroup);

    auto* buttons = new QDialogButtonBox(this);
    auto* ok = MXSetControlId(buttons->addButton("Extract", QDialogButtonBox::AcceptRole), 1);
    auto* cancel = MXSetControlId(buttons->addButton("Cancel", QDialogButtonBox::RejectRole), 2);
    ok->setDefault(true);
    layout->addWidget(buttons);

    // activated fires for the operator's choice, not for changes made in code, so filling one
    // combo does not set off the handlers of the next ones.
    connect(m_pItem, &QComboBox::activated, this, [this] { OnItemChanged(); });
    connect(m_pFeatures, &QComboBox::activated, this, [this] { OnFeaturesChanged(); });
    connect(m_pAttribute, &QComboBox::activated, this, [this] { OnAttributeChanged(); });
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CMXFWDExtractFeaturesDlg::OnInitDialog()
{
    // Both lists are emptied first because DoModal may be called again on the same dialog, which
    // would otherwise double the entries.
    m_pClassList->clear();
    m_pItem->clear();
    QStringList items;
    for (const std::string& category : MXFrameworkCategories()) {
        m_pClassList->addTopLevelItem(new QTreeWidgetItem(QStringList{Q(category)}));
        items << Q(category);
    }
    // The combos of the query keep their entries sorted.
    items.sort();
    m_pItem->addItems(items);
    m_pItem->setCurrentIndex(0);
    // Restores the mode held in m_nMode, with the controls that go with it.
    OnMode(m_nMode);
}

int CMXFWDExtractFeaturesDlg::DoModal()
{
    OnInitDialog();
    return exec() == QDialog::Accepted ? MX_IDOK : MX_IDCANCEL;
}

void CMXFWDExtractFeaturesDlg::OnMode(int nMode)
{
    m_nMode = nMode;
    // Indexed by the mode without a check, so nMode must lie between 0 and 5.
    const int radioIds[] = {1316, 1317, 1096, 1097, 1319, 1318};
    MXFindControl<QRadioButton>(this, radioIds[nMode])->setChecked(true);
    const auto corners = [this](bool bEnable) {
        for (const int id : kCornerIds)
            Enable(this, id, bEnable);
    };
    const auto combos = [this](bool bEnable) {
        for (const int id : kComboIds)
            Enable(this, id, bEnable);
        Enable(this, 1006, bEnable);
    };
    // The class list serves mode 1 alone, the map number field mode 2 alone.
    Enable(this, kListId, nMode == 1);
    Enable(this, 1003, nMode == 2);
    // The corners keep their state from Location into the two query modes.
    if (nMode <= 2)
        corners(false);
    else if (nMode == 3)
        corners(true);
    // Location leaves the query controls as they were; the other modes set them, on for Easy SQL
    // and off for the rest.
    if (nMode != 3)
        combos(nMode == 4);
    // The statement field is likewise left alone in Location and is open only in SQL mode.
    if (nMode != 3)
        Enable(this, 1344, nMode == 5);
}

void CMXFWDExtractFeaturesDlg::OnItemChanged()
{
    m_pFeatures->clear();
    QStringList names;
    // Asks the database for the classes of the chosen category, so each pick here costs a query.
    for (const std::string& name : m_db.GetSubClassNames(S(m_pItem->currentText())))
        names << Q(name);
    names.sort();
    m_pFeatures->addItems(names);
    m_pFeatures->setCurrentIndex(0);
    // Copies the fields after the refill, so m_strFeatures matches the entry now shown.
    UpdateData(true);
}

void CMXFWDExtractFeaturesDlg::OnFeaturesChanged()
{
    m_pAttribute->clear();
    QStringList names;
    // The class shown in the features combo decides which attribute names are read from the
    // database.
    for (const std::string& name : m_db.GetAttributeNames(S(m_pFeatures->currentText())))
        names << Q(name);
    names.sort();
    m_pAttribute->addItems(names);
    m_pAttribute->setCurrentIndex(0);
    UpdateData(true);
}

void CMXFWDExtractFeaturesDlg::OnAttributeChanged()
{
    // Runs before the relation combo is refilled, so m_strRelation still holds the earlier text
    // here; OnOK copies the fields once more and picks up the final one.
    UpdateData(true);
    m_pRelation->clear();
    QStringList relations{"like", "=", "<>", ">", ">=", "<", "<="};
    relations.sort();
    m_pRelation->addItems(relations);
    m_pRelation->setCurrentIndex(0);
}

void CMXFWDExtractFeaturesDlg::UpdateData(bool bSaveAndValidate)
{
    const auto text = [this](int id) { return S(MXFindControl<QLineEdit>(this, id)->text()); };
    // Data moves one way, from controls to members; a call with false changes nothing. The members
    // keep raw text, and numbers are converted where they are used.
    if (bSaveAndValidate) {
        m_strLeftBottomX = text(1007);
        m_strLeftBottomY = text(1008);
        m_strRightTopX = text(1009);
        m_strRightTopY = text(1010);
        m_strMapNumber = text(1003);
        m_strSQL = text(1344);
        m_strValue = text(1006);
        m_strItem = S(m_pItem->currentText());
        m_strFeatures = S(m_pFeatures->currentText());
        m_strAttribute = S(m_pAttribute->currentText());
        m_strRelation = S(m_pRelation->currentText());
    }
}

void CMXFWDExtractFeaturesDlg::OnOK()
{
    UpdateData(true);
    // The read report is shared by all CMXSpatialDB objects, so it is cleared before the run;
    // otherwise the summary would also count an earlier extraction.
    CMXSpatialDB::ResetReadReport();
    std::vector<std::string> categories;
    switch (m_nMode) {
    case 0:
    case 1:
        for (int i = 0; i < m_pClassList->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = m_pClassList->topLevelItem(i);
            // Mode 0 takes each row and ignores the selection.
            if (m_nMode == 0 || item->isSelected())
                categories.push_back(S(item->text(0)));
        }
        ExtractClasses(categories);
        // Nothing chosen: that message alone.
        if (categories.empty()) {
            // ExtractClasses has already shown its message for an empty list, so the report is
            // skipped and the dialog just closes.
            accept();
            return;
        }
        break;
    case 2:
        ExtractByMapNumber();
        break;
    case 3:
        // atof yields 0 for an empty or non-numeric field, so a blank corner is read as coordinate
        // 0.
        ExtractByLocation(CMXVertex(std::atof(m_strLeftBottomX.c_str()), std::atof(m_strLeftBottomY.c_str()), 0),
                          CMXVertex(std::atof(m_strRightTopX.c_str()), std::atof(m_strRightTopY.c_str()), 0));
        break;
    case 4:
        // Features ROAD, attribute WIDTH, relation >= and value 12 give "select * from ROAD where
        // WIDTH >= 12". The result replaces the SQL text that UpdateData copied, and from here
        // both query modes take the same path.
        m_strSQL = "select * from " + m_strFeatures + " where " + m_strAttribute + " " + m_strRelation + " " +
                   EasyValue(m_strValue);
        // A failed query has already shown its message; returning without accept keeps the dialog
        // open so the text can be corrected.
        if (!ExtractBySQL())
            return;
        break;
    default:
        if (!ExtractBySQL())
            return;
        break;
    }
    ReportExtraction();
    accept();
}

void CMXFWDExtractFeaturesDlg::ReportExtraction()
{
    const MXFrameworkReadReport& report = CMXSpatialDB::GetReadReport();
    // Skipped features or a recorded error turn the information icon into a warning.
    const bool bTrouble = report.SkippedCount() > 0 || !report.errors.empty();
    MXMessageBox(report.Summary(), "Extract Features", bTrouble ? MXPromptIcon::Warning : MXPromptIcon::Information);
}

std::uint32_t CMXFWDExtractFeaturesDlg::MakeLayerColour()
{
    std::uint32_t channels[3];
    for (std::uint32_t& channel : channels) {
        // The remainder lies in 0 to 127. Values below 100 are raised by 150, so a channel ends up
        // in 100 to 127 or 150 to 249 and is never dark. A random 12800 gives 50 and becomes 200;
        // 30000 gives 117 and stays.
        channel = static_cast<std::uint32_t>(std::rand()) / 256 % 128;
        if (channel < 100)
            channel += 150;
    }
    // The first channel goes into the lowest byte: 200, 117 and 160 make 0xA075C8. The top byte
    // stays zero.
    return channels[0] | (channels[1] << 8) | (channels[2] << 16);
}

void CMXFWDExtractFeaturesDlg::StartProgress(int nCount)
{
    m_progress.Create(nullptr);
    m_progress.show();
    m_progress.setWindowTitle("Extract Features");
    // One step per category or table, so nCount must equal the number of StepIt calls in a full
    // run.
    m_progress.SetRange(0, nCount);
    m_progress.SetStep(1);
    m_progress.SetStatus("Extract Features 작업을 수행하고 있습니다.");
}

short CMXFWDExtractFeaturesDlg::CategoryLayer(const std::string& name)
{
    // A layer that already bears the name is reused with its colours, so repeated extractions do
    // not pile up layers.
    if (CMXUserLayer* found = MXFrameworkUserLayerNamed(*m_pDataSet, name))
        return found->m_nLayerId;
    auto layer = std::make_unique<CMXUserLayer>();
    layer->SetName(name.c_str());
    layer->SetDescription(name.c_str());
    layer->m_crLineColor = MakeLayerColour();
    layer->m_crFillColor = MakeLayerColour();
    // Ownership passes only when the add succeeds. On a negative result the unique_ptr still holds
    // the layer and frees it, and the caller receives -1.
    if (m_pDataSet->AddUserLayer(layer.get()) < 0)
        return -1;
    // The id is read from the layer after the add, once the data set has accepted it.
    return layer.release()->m_nLayerId;
}

void CMXFWDExtractFeaturesDlg::ActivateClassLayer(const std::string& name, short nUserLayerId)
{
    // An existing layer keeps the user layer it belongs to; nUserLayerId matters only for a layer
    // made here.
    CMXSystemLayer* layer = MXFrameworkSystemLayerNamed(*m_pDataSet, name);
    if (!layer) {
        auto made = std::make_unique<CMXSystemLayer>();
        made->SetName(name.c_str());
        made->SetDescription(name.c_str());
        made->m_nUserLayerId = nUserLayerId;
        made->SetByLayer(true);
        made->SetFillPolygon(true);
        // When the add fails the new layer is freed and the active layer stays what it was.
        if (m_pDataSet->AddSystemLayer(made.get()) < 0)
            return;
        layer = made.release();
    }
    // Has to happen before the class is read; ExtractClasses and ExtractBySQL both call this
    // method ahead of their select.
    m_pDataSet->m_nActiveLayerId = layer->m_nLayerId;
}

void CMXFWDExtractFeaturesDlg::ExtractClasses(const std::vector<std::string>& categories)
{
    if (categories.empty()) {
        MXMessageBox(MSG_CHOOSE);
        return;
    }
    // Without a data set nothing is read and no message appears here; OnOK still shows the report.
    if (!m_pDataSet)
        return;
    WaitCursor wait;
    StartProgress(static_cast<int>(categories.size()));
    // A class the server is slow to give is stopped by Cancel as well.
    CCancelOnly watched(m_progress);
    // Declared after watched, so it is destroyed first and never refers to a dead object. While it
    // lives, Cancel reaches the statements run inside the loop.
    const CMXSpatialDB::CCancelScope cancel(&watched);
    for (const std::string& category : categories) {
        m_progress.StepIt();
        // The category's layer is found or made first, because the class layers created below are
        // attached to it by id.
        const short nUserLayerId = CategoryLayer(category);
        if (category == kImageCategory) {
            // The dialog gets a pointer to this local vector, which is fine because DoModal
            // returns before the vector goes out of scope.
            const std::vector<std::string> ufids = m_db.GetUFIDs(category);
            CMXFWDExtractImageDlg images(nullptr);
            images.m_strCategory = category;
            images.m_pUFIDs = &ufids;
            // Laid over the wait cursor while the operator works in the dialog; the restore below
            // removes only this one and brings the wait cursor back.
            QApplication::setOverrideCursor(Qt::ArrowCursor);
            const int nAnswer = images.DoModal();
            QApplication::restoreOverrideCursor();
            // The export needs both an accepted dialog and a path; otherwise the loop moves on to
            // the next category.
            if (nAnswer == MX_IDOK && !images.m_strPath.empty())
                m_db.ExportImage(category, images.m_strPath);
        } else {
            std::vector<std::string> classes = m_db.GetSubClassNames(category);
            // A category without subclasses is read as a class of its own name.
            if (classes.empty())
                classes.push_back(category);
            for (const std::string& className : classes) {
                ActivateClassLayer(className, nUserLayerId);
                m_db.SelectFeaturesByClass(className, m_pDataSet, "");
                // Leaves only the loop over the classes; the check after the branch then ends the
                // loop over the categories.
                if (CMXSpatialDB::CCancelScope::Cancelled())
                    break;
            }
        }
        // The scope tells of a cancel noticed during a statement, the button of one pressed
        // between statements. Features loaded by then are not removed here.
        if (CMXSpatialDB::CCancelScope::Cancelled() || m_progress.CheckCancelButton())
            break;
    }
    m_progress.DestroyWindow();
}

// Each callable reads one geometry table and counts as one step. The callables run before this
// method returns, so they may capture the caller's locals by reference.
void CMXFWDExtractFeaturesDlg::ExtractTables(std::initializer_list<std::function<void()>> reads)
{
    if (!m_pDataSet)
        return;
    WaitCursor wait;
    StartProgress(static_cast<int>(reads.size()));
    // Cancel stops the statement the server is working on and skips the tables not yet read.
    CCancelOnly watched(m_progress);
    const CMXSpatialDB::CCancelScope cancel(&watched);
    for (const std::function<void()>& read : reads) {
        m_progress.StepIt();
        read();
        // Checked after each read, so the remaining tables are skipped once the operator cancels.
        if (CMXSpatialDB::CCancelScope::Cancelled() || m_progress.CheckCancelButton())
            break;
    }
    m_progress.DestroyWindow();
}

void CMXFWDExtractFeaturesDlg::ExtractByMapNumber()
{
    // The same map number goes to the point, line and area tables in turn, so a cancel during the
    // lines leaves the areas unread.
    ExtractTables({[this] { m_db.SelectPointsByUFID(m_pDataSet, m_strMapNumber); },
                   [this] { m_db.SelectLinesByUFID(m_pDataSet, m_strMapNumber); },
                   [this] { m_db.SelectAreasByUFID(m_pDataSet, m_strMapNumber); }});
}

void CMXFWDExtractFeaturesDlg::ExtractByLocation(const CMXVertex& first, const CMXVertex& second)
{
    CMXMBR rect;
    // The rectangle is built once from the two corners and shared by the three reads, which see it
    // by reference.
    rect.SetFromVertices(first, second);
    ExtractTables({[this, &rect] { m_db.SelectPointsInRectangle(m_pDataSet, rect); },
                   [this, &rect] { m_db.SelectLinesInRectangle(m_pDataSet, rect); },
                   [this, &rect] { m_db.SelectAreasInRectangle(m_pDataSet, rect); }});
}

// Serves both query modes with the text in m_strSQL. A false result means that a message has been
// shown and that the dialog should stay open.
bool CMXFWDExtractFeaturesDlg::ExtractBySQL()
{
    // Only a query is taken: its condition is then run inside a read-only SELECT.
    const size_t start = m_strSQL.find_first_not_of(" \t\r\n");
    // The seven characters after leading white space must be "select" in either case plus a blank;
    // a tab or line break right after the word is refused. The test against npos comes first
    // because substr would throw for a blank statement.
    const bool bSelect = start != std::string::npos &&
                         QString::fromStdString(m_strSQL.substr(start, 7)).startsWith("select ", Qt::CaseInsensitive);
    // Splits the text into the statement to run and its table; an empty table name stops the query
    // below.
    const MXFrameworkTypedQuery typed = MXRewriteFrameworkQuery(m_strSQL);
    bool bOk = false;
    if (bSelect && m_pDataSet && !typed.table.empty()) {
        WaitCursor wait;
        // The inner call runs first: the table name serves both as the user layer and as the class
        // layer attached to it.
        ActivateClassLayer(typed.table, CategoryLayer(typed.table));
        CProgressWindow progress;
        // The corner fields may still hold values from Location mode. A filled left bottom X
        // limits the query to the rectangle; an empty one means no limit, whatever the other three
        // hold.
        if (m_strLeftBottomX.empty()) {
            bOk = m_db.SelectJoinedFeatures(m_pDataSet, typed.statement, typed.table, &progress);
        } else {
            CMXMBR rect;
            rect.SetRect(std::atof(m_strLeftBottomX.c_str()), std::atof(m_strLeftBottomY.c_str()),
                         std::atof(m_strRightTopX.c_str()), std::atof(m_strRightTopY.c_str()));
            bOk = m_db.SelectJoinedFeaturesInRectangle(m_pDataSet, typed.statement, rect, typed.table, &progress);
        }
    }
    // Also reached when the text was no query, named no table or there is no data set; no
    // statement has run then, and the generic message stands alone unless the report holds an
    // error.
    if (!bOk) {
        // The server's own reason, when it gave one, tells the operator what to mend.
        const auto& errors = CMXSpatialDB::GetReadReport().errors;
        // The last entry is the most recent error. The inner parentheses make a std::string first,
        // as two character arrays cannot be joined with +.
        MXMessageBox(errors.empty() ? std::string(MSG_INVALID_SQL) : MSG_INVALID_SQL + ("\n" + errors.back()));
    }
    return bOk;
}
