/*
 * Runs a modal dialog that changes attribute values in one table of a store. SetDataSet has to
 * supply the engine before DoModal, which fills the table combo and, through OnTableChanged, both
 * field lists; without an engine the lists stay empty and the button does nothing. The >> button
 * leads to OnUpdate, which copies the controls into the string members, looks up both field types,
 * has MXBuildAttributeUpdate make the statement and runs it on the engine. The dialog stays open
 * between runs, so field names picked in one run carry over to the next.
 */
#include "Database/ui/MXAttributeUpdateDlg.h"

#include "Control/MXDialogPlacement.h"
#include "Control/MXDialogUtil.h"
#include "Database/MXAttributeUpdate.h"
#include "Database/MXDBEngine.h"
#include "Platform/Prompt.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Must keep two %s markers, table first and field second: NoFieldMessage replaces them by
// position, and a missing one would make std::string::replace throw.
constexpr char MSG_NO_FIELD[] = "%s 테이블 또는 %s 필드가 존재하지 않습니다.";

// fromStdString decodes UTF-8 and toStdString encodes it again, so Korean table and field names
// survive the trip through the widgets.
QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

// Each replace uses up the first marker still left. With ROAD and WIDTH the first call turns the
// text into "ROAD 테이블 또는 %s 필드가 ...", and the second puts WIDTH in the remaining place.
std::string NoFieldMessage(const std::string& table, const std::string& field)
{
    std::string text = MSG_NO_FIELD;
    text.replace(text.find("%s"), 2, table);
    text.replace(text.find("%s"), 2, field);
    return text;
}

// The first selected entry in list order; empty when none is selected.
std::string FirstSelected(const QListWidget* list)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected())
            return list->item(i)->text().toStdString();
    return std::string();
}

} // namespace

CMXAttributeUpdateDlg::CMXAttributeUpdateDlg(QWidget* parent) : QDialog(parent ? parent : MXMainWindow())
{
    setWindowTitle(QString::fromUtf8("속성 변경..."));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QGridLayout;
    top->addWidget(new QLabel("Database Source", this), 0, 0);
    m_pSource = MXSetControlId(new QLineEdit(this), 1002);
    m_pSource->setReadOnly(true);
    top->addWidget(m_pSource, 0, 1);
    top->addWidget(new QLabel("Table Name", this), 1, 0);
    m_pTable = MXSetControlId(new QComboBox(this), 1016);
    m_pTable->setEditable(true);
    // The combo is editable, and NoInsert keeps a typed name from being added to the list of real
    // tables when Enter is pressed.
    m_pTable->setInsertPolicy(QComboBox::NoInsert);
    top->addWidget(m_pTable, 1, 1);
    layout->addLayout(top);
    auto* group = new QGroupBox(QString::fromUtf8("변경"), this);
    auto* grid = new QGridLayout(group);
    grid->addWidget(new QLabel(QString::fromUtf8("[ 원본 Field ]"), group), 0, 0);
    grid->addWidget(new QLabel(QString::fromUtf8("[ 대상 Field ]"), group), 0, 2);
    m_pSourceList = MXSetControlId(new QListWidget(group), 1032);
    m_pTargetList = MXSetControlId(new QListWidget(group), 1034);
    for (QListWidget* list : {m_pSourceList, m_pTargetList}) {
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        // Sorted lists show the fields by name, not in the table's own order, so a row number is
        // no field index; the code passes fields on by their text.
        list->setSortingEnabled(true);
    }
    grid->addWidget(m_pSourceList, 1, 0);
    grid->addWidget(m_pTargetList, 1, 2);
    grid->addWidget(new QLabel(QString::fromUtf8("[ 현재 값 ]"), group), 2, 0);
    grid->addWidget(new QLabel(QString::fromUtf8("[ 새로운 값 ]"), group), 2, 2);
    m_pCurrent = MXSetControlId(new QLineEdit(group), 1083);
    m_pNew = MXSetControlId(new QLineEdit(group), 1084);
    auto* run = MXSetControlId(new QPushButton(">>", group), 1085);
    grid->addWidget(m_pCurrent, 3, 0);
    grid->addWidget(run, 3, 1);
    grid->addWidget(m_pNew, 3, 2);
    layout->addWidget(group);
    resize(MXDialogUnitsToPixels(this, 190, 161));

    connect(m_pTable, &QComboBox::currentIndexChanged, this, [this] { OnTableChanged(); });
    connect(run, &QPushButton::clicked, this, [this] { OnUpdate(); });
}

CMXAttributeUpdateDlg::~CMXAttributeUpdateDlg() {}

void CMXAttributeUpdateDlg::OnInitDialog()
{
    m_strDatabaseSource = m_pEngine ? m_pEngine->m_strPath : std::string();
    UpdateData(false);
    {
        // Clearing and filling the combo would fire currentIndexChanged and query field names for
        // passing states. The block ends with this scope, and the one call after it loads the
        // fields.
        const QSignalBlocker block(m_pTable);
        m_pTable->clear();
        if (m_pEngine)
            if (const std::unique_ptr<MXStringArray> names = m_pEngine->GetTableNames())
                for (const std::string& name : *names)
                    m_pTable->addItem(Q(name));
        // Sorting comes before the index is set, so index 0 is the first table by name and not the
        // first one the engine returned.
        m_pTable->model()->sort(0);
        m_pTable->setCurrentIndex(m_pTable->count() > 0 ? 0 : -1);
    }
    OnTableChanged();
    MXKeepDialogPlace(this);
}

int CMXAttributeUpdateDlg::DoModal()
{
    OnInitDialog();
    exec();
    return MX_IDCANCEL;
}

// True copies the controls into the members, false the members into the controls. The table name
// goes only one way, because the combo is filled and positioned by OnInitDialog.
void CMXAttributeUpdateDlg::UpdateData(bool bSaveAndValidate)
{
    if (bSaveAndValidate) {
        m_strCurrentValue = m_pCurrent->text().toStdString();
        m_strNewValue = m_pNew->text().toStdString();
        m_strTableName = m_pTable->currentText().toStdString();
        return;
    }
    m_pSource->setText(Q(m_strDatabaseSource));
    m_pCurrent->setText(Q(m_strCurrentValue));
    m_pNew->setText(Q(m_strNewValue));
}

void CMXAttributeUpdateDlg::OnTableChanged()
{
    m_strTableName = m_pTable->currentText().toStdString();
    // Both lists are emptied before the checks, so an empty name, a lacking engine or a null name
    // list leaves no fields of the previous table behind.
    m_pSourceList->clear();
    m_pTargetList->clear();
    if (m_strTableName.empty() || !m_pEngine)
        return;
    if (const std::unique_ptr<MXStringArray> names = m_pEngine->GetFieldNames(m_strTableName))
        for (const std::string& name : *names) {
            m_pSourceList->addItem(Q(name));
            m_pTargetList->addItem(Q(name));
        }
}

void CMXAttributeUpdateDlg::OnUpdate()
{
    if (!m_pEngine)
        return;
    UpdateData(true);
    // A selection replaces the remembered field; without one the name from the last run stays. The
    // type lookup uses the current table, so a remembered name that yields no type there stops the
    // run.
    const std::string source = FirstSelected(m_pSourceList);
    if (!source.empty())
        m_strSourceField = source;
    const std::string sourceType = m_pEngine->GetFieldType(m_strTableName, m_strSourceField);
    if (sourceType.empty()) {
        MXMessageBox(NoFieldMessage(m_strTableName, m_strSourceField), std::string(), MXPromptIcon::None);
        return;
    }
    const std::string target = FirstSelected(m_pTargetList);
    if (!target.empty())
        m_strTargetField = target;
    const std::string targetType = m_pEngine->GetFieldType(m_strTableName, m_strTargetField);
    if (targetType.empty()) {
        MXMessageBox(NoFieldMessage(m_strTableName, m_strTargetField), std::string(), MXPromptIcon::None);
        return;
    }
    // Remembered names alone do not start an update: at least one of the two lists needs a
    // selection now.
    if (source.empty() && target.empty()) {
        MXMessageBox("Select the source field or the target field ..", "Warning", MXPromptIcon::Warning);
        return;
    }
    MXAttributeUpdate update;
    std::string error;
    // On failure nothing has been executed yet, and the builder's own error text is shown.
    if (!MXBuildAttributeUpdate(m_strTableName, m_strSourceField, sourceType, m_strCurrentValue, m_strTargetField,
                                targetType, m_strNewValue, update, error)) {
        MXMessageBox(error, "Warning", MXPromptIcon::Warning);
        return;
    }
    // An empty condition on a field that is not a text field changes every record.
    if (update.m_bWholeTable &&
        MXPromptKeeping("현재 값이 비어 있어 " + m_strTableName + " 테이블의 모든 레코드에서 " + m_strTargetField +
                            " 필드가 바뀝니다.\n계속하시겠습니까?",
                        MXPromptButtons::OkCancel, MXPromptAnswer::Cancel, MXPromptAnswer::Cancel, "Warning",
                        MXPromptIcon::Warning) != MXPromptAnswer::Ok)
        return;
    if (m_pEngine->ExecuteSQL(update.m_strSQL, update.m_arrValues)) {
        // The values reach the store with the map's next save: closing must offer one.
        if (m_pVectorEngine)
            m_pVectorEngine->SetModified();
        MXMessageBox("Update is excuted successfully!!", "Success!!", MXPromptIcon::Information);
        return;
    }
    const std::string reason = m_pEngine->GetLastError();
    if (!reason.empty())
        MXMessageBox("속성값을 변경하지 못했습니다.\n" + reason, "Warning", MXPromptIcon::Error);
}
