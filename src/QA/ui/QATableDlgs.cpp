/*
 * Implements the editors for the attribute table and for the two layer class tables, each with a
 * dialog for a single row. A table dialog works directly on the list its opener hands in through
 * m_pList: browsing replaces the contents, the row dialogs change single records, and FillList
 * rebuilds the rows afterwards. Saving to a file is a separate step from OK, which only takes over
 * the path text. The graphic and layer miss dialogs share one class and differ in the design they
 * pass and in how they initialise. Rows are tied to record addresses, so each change of the list
 * must be followed by FillList.
 */
#include "QA/ui/QATableDlgs.h"

#include "FileIO/ZRM/Translator/ZrmNames.h"
#include "Platform/MXAppSettings.h"
#include "Platform/Prompt.h"
#include "QA/QARecords.h"
#include "QA/ui/QADialogSupport.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// The path line of an editor: a label, the path and the "..." button.
QPushButton* AddPathRow(QWidget* parent, QVBoxLayout* layout, const char* pszLabel, QLineEdit*& path, int nPathId,
                        int nBrowseId)
{
    // The path field is handed back through the reference parameter and the button as the return
    // value, since the caller keeps the first as a member and connects the second.
    auto* row = new QHBoxLayout();
    row->addWidget(new QLabel(QString::fromUtf8(pszLabel), parent));
    path = MXSetControlId(new QLineEdit(parent), nPathId);
    row->addWidget(path, 1);
    auto* browse = MXSetControlId(new QPushButton("...", parent), nBrowseId);
    row->addWidget(browse);
    layout->addLayout(row);
    return browse;
}

// Joins without a trailing separator: "A" and "B" give "A;B", a single value stands alone, and an
// empty list gives an empty text.
QString JoinValues(const std::vector<std::string>& values)
{
    QStringList texts;
    for (const std::string& value : values)
        texts << QAText(value);
    return texts.join(';');
}

} // namespace

// ---------------------------------------------------------------- attribute table

CQAAttributeTableDlg::CQAAttributeTableDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(MXControlName(IDD));
    setWindowTitle("속성 Table 설정");
    auto* layout = new QVBoxLayout(this);
    QPushButton* browse = AddPathRow(this, layout, "Table File:", m_pPath, 1420, 1029);
    auto* rowsLayout = new QHBoxLayout();
    m_pRows = QAMakeRowList(this, 1008,
                            {{"레이어 그룹", 100}, {"필드 명", 90}, {"구 분", 90}, {"구분필드", 90}, {"Value", 90}});
    rowsLayout->addWidget(m_pRows, 1);
    auto* buttons = new QVBoxLayout();
    // Only the add button is a local: it must work on an empty table, whereas FillList enables the
    // other three according to the rows.
    auto* add = MXSetControlId(new QPushButton("추가", this), 1030);
    m_pModify = MXSetControlId(new QPushButton("수정", this), 1031);
    m_pDelete = MXSetControlId(new QPushButton("삭제", this), 1032);
    m_pSave = MXSetControlId(new QPushButton("저장", this), 1033);
    for (QPushButton* button : {add, m_pModify, m_pDelete, m_pSave})
        buttons->addWidget(button);
    buttons->addStretch();
    rowsLayout->addLayout(buttons);
    layout->addLayout(rowsLayout, 1);
    QPushButton* ok = QAAddOkCancel(this, layout, "확인", nullptr);
    resize(MXDialogUnitsToPixels(this, 560, 220));

    connect(browse, &QPushButton::clicked, this, &CQAAttributeTableDlg::OnBrowse);
    connect(add, &QPushButton::clicked, this, &CQAAttributeTableDlg::OnAdd);
    connect(m_pModify, &QPushButton::clicked, this, &CQAAttributeTableDlg::OnModify);
    connect(m_pDelete, &QPushButton::clicked, this, &CQAAttributeTableDlg::OnDelete);
    connect(m_pSave, &QPushButton::clicked, this, &CQAAttributeTableDlg::OnSave);
    // OK takes the path as it stands in the field but does not read that file. The list already
    // holds the edits, because they were made in place.
    connect(ok, &QPushButton::clicked, this, [this] {
        m_strTablePath = m_pPath->text().toStdString();
        accept();
    });
}

int CQAAttributeTableDlg::DoModal()
{
    OnInitDialog();
    return exec() == QDialog::Accepted ? MX_IDOK : MX_IDCANCEL;
}

void CQAAttributeTableDlg::OnInitDialog()
{
    const std::string& current = MXAppSettings().QAAttributeTable;
    // The table named in the settings is read again on each opening, replacing what the list held.
    // With no such setting, or without a list, the path and list from the opener are shown as they
    // are.
    if (!current.empty() && m_pList) {
        m_strTablePath = current;
        Load(current);
    }
    m_pPath->setText(QAText(m_strTablePath));
    FillList();
}

void CQAAttributeTableDlg::Load(const std::string& path)
{
    if (!m_pList)
        return;
    // Emptying first makes the file's rows replace the old ones instead of adding to them. The
    // rows on screen still refer to the removed records until the caller runs FillList.
    m_pList->RemoveAll();
    QALoadAttributeTable(path, *m_pList);
}

void CQAAttributeTableDlg::FillList()
{
    m_pRows->clear();
    if (m_pList) {
        for (const auto& record : *m_pList) {
            // Values are shown only for a kind other than FIX. An ADMIN record with the values "A"
            // and "B" shows "A" in the fourth column and "A;B" in the fifth. A FIX record, or one
            // without a value list, shows "*" in both, and an existing but empty list leaves both
            // blank.
            const bool bValues = record->m_values && record->m_nKind != QA_ATTRIBUTE_FIX;
            const QString first = bValues && !record->m_values->empty() ? QAText(record->m_values->front()) : QString();
            QAAddRowItem(m_pRows, record.get(),
                         {QAText(record->m_strTable), QAText(record->m_strField),
                          QString::fromLatin1(QAAttributeKindWord(record->m_nKind)), bValues ? first : "*",
                          bValues ? JoinValues(*record->m_values) : "*"});
        }
    }
    // Done even without a list, so that the row buttons match the emptied view.
    QAEnableWithRows(m_pRows, {m_pModify, m_pDelete, m_pSave});
}

void CQAAttributeTableDlg::OnBrowse()
{
    const std::string path = QAChooseTableFile(true, m_pPath->text().toStdString(), this);
    if (path.empty())
        return;
    m_strTablePath = path;
    // Load has to come before FillList, which reads the new records and drops the rows of the old
    // ones.
    Load(path);
    FillList();
    m_pPath->setText(QAText(m_strTablePath));
}

void CQAAttributeTableDlg::OnAdd()
{
    if (!m_pList)
        return;
    // The new record is owned here while the dialog fills it in. It enters the list only on OK and
    // is freed on every other way out.
    auto record = std::make_unique<CQAAttributeRecord>();
    CQAAttributeRowDlg dialog(this);
    dialog.m_pRecord = record.get();
    dialog.m_nMode = 1;
    if (dialog.DoModal() != MX_IDOK)
        return;
    m_pList->Add(std::move(record));
    FillList();
}

void CQAAttributeTableDlg::OnModify()
{
    auto* record = QASingleSelectedRecord<CQAAttributeRecord>(m_pRows);
    if (!record)
        return;
    // The dialog gets the list's own record, so after OK the change is already in the table and
    // only the rows need rebuilding.
    CQAAttributeRowDlg dialog(this);
    dialog.m_pRecord = record;
    dialog.m_nMode = 2;
    if (dialog.DoModal() == MX_IDOK)
        FillList();
}

void CQAAttributeTableDlg::OnDelete()
{
    // The test for a list comes first because the list is dereferenced in the call. The rows are
    // refilled only when the call reports a removal.
    if (m_pList && QARemoveSelectedRecords(m_pRows, *m_pList, "선택된 행을 삭제하시겠습니까?"))
        FillList();
}

void CQAAttributeTableDlg::OnSave()
{
    if (!m_pList)
        return;
    const std::string path = QAChooseTableFile(false, m_pPath->text().toStdString(), this);
    // The shown path changes only after the table has been written. With no path chosen or a
    // failed save, the dialog goes on with the old one.
    if (path.empty() || !QASaveAttributeTable(path, *m_pList))
        return;
    m_strTablePath = path;
    m_pPath->setText(QAText(m_strTablePath));
}

// ---------------------------------------------------------------- attribute row

CQAAttributeRowDlg::CQAAttributeRowDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(MXControlName(IDD));
    auto* layout = new QVBoxLayout(this);
    auto* box = new QGroupBox("속성 설정", this);
    auto* grid = new QGridLayout(box);
    m_pTable = QAAddLabelledEdit(box, grid, 0, "레이어 그룹 :", 1421);
    m_pField = QAAddLabelledEdit(box, grid, 1, "필드 이름 :", 1003);
    m_pContent = QAAddLabelledEdit(box, grid, 2, "내용:", 1006);
    for (QLineEdit* edit : {m_pTable, m_pField, m_pContent})
        edit->setAlignment(Qt::AlignLeft);
    auto* kindBox = new QGroupBox("Section 선택", box);
    auto* kindRow = new QHBoxLayout(kindBox);
    m_pFix = MXSetControlId(new QRadioButton("FIX", kindBox), 1096);
    m_pAdmin = MXSetControlId(new QRadioButton("ADMIN", kindBox), 1422);
    m_pCon = MXSetControlId(new QRadioButton("CON", kindBox), 1423);
    // The group makes the three buttons exclusive, so checking one in OnInitDialog clears the
    // default.
    auto* group = new QButtonGroup(kindBox);
    for (QRadioButton* radio : {m_pFix, m_pAdmin, m_pCon}) {
        group->addButton(radio);
        kindRow->addWidget(radio);
    }
    // Starting with a checked button means that one kind is always selected, and OnOK can
    // therefore treat "neither FIX nor ADMIN" as CON.
    m_pFix->setChecked(true);
    grid->addWidget(kindBox, 3, 0, 1, 2);
    layout->addWidget(box);
    connect(QAAddOkCancel(this, layout, "확인", "취소"), &QPushButton::clicked, this, &CQAAttributeRowDlg::OnOK);
}

int CQAAttributeRowDlg::DoModal()
{
    OnInitDialog();
    return exec() == QDialog::Accepted ? MX_IDOK : MX_IDCANCEL;
}

void CQAAttributeRowDlg::OnInitDialog()
{
    // The mode affects only the title: 2 is modify, any other value is add. Both modes fill the
    // fields from the record and store them the same way.
    setWindowTitle(m_nMode == 2 ? "속성 설정 수정" : "속성 설정 추가");
    if (!m_pRecord)
        return;
    m_pTable->setText(QAText(m_pRecord->m_strTable));
    m_pField->setText(QAText(m_pRecord->m_strField));
    // A kind that is neither FIX nor ADMIN selects CON, matching the fallback in OnOK.
    QRadioButton* kind = m_pRecord->m_nKind == QA_ATTRIBUTE_FIX     ? m_pFix
                         : m_pRecord->m_nKind == QA_ATTRIBUTE_ADMIN ? m_pAdmin
                                                                    : m_pCon;
    kind->setChecked(true);
    // The values go into one line joined by semicolons, and OnOK splits the line again. A record
    // without a value list gives an empty field.
    m_pContent->setText(m_pRecord->m_values ? JoinValues(*m_pRecord->m_values) : QString());
}

void CQAAttributeRowDlg::OnOK()
{
    const std::string table = m_pTable->text().toStdString();
    const std::string field = m_pField->text().toStdString();
    if (table.empty()) {
        MXMessageBox("Layer를 입력하여 주십시요!");
        return;
    }
    if (field.empty()) {
        MXMessageBox("Field를 입력하여 주십시요!");
        return;
    }
    // Reached only with both names filled in, so a refused entry leaves the record untouched. The
    // content may be empty, and it is stored for FIX as well, although the table view shows "*"
    // there.
    if (m_pRecord) {
        m_pRecord->m_strTable = table;
        m_pRecord->m_strField = field;
        m_pRecord->m_nKind = m_pFix->isChecked()     ? QA_ATTRIBUTE_FIX
                             : m_pAdmin->isChecked() ? QA_ATTRIBUTE_ADMIN
                                                     : QA_ATTRIBUTE_CON;
        // The values as the table reader takes them from the saved line.
        m_pRecord->m_values = QASplitAttributeValues(m_pContent->text().toStdString());
    }
    accept();
}

// ---------------------------------------------------------------- class tables

CQAClassTableDlg::CQAClassTableDlg(const Design& design, QWidget* parent) : QDialog(parent), m_design(design)
{
    // Everything that differs between the class tables comes from the design: ids, captions,
    // widths and the letter table. The id and caption arrays run in the order add, modify, delete,
    // save.
    setObjectName(MXControlName(design.nDialogId));
    setWindowTitle(QString::fromUtf8(design.pszCaption));
    auto* layout = new QVBoxLayout(this);
    QPushButton* browse = AddPathRow(this, layout, design.pszPathLabel, m_pPath, design.nPathId, 1271);
    // The design may leave the group title null, as the graphic table does, and the box then gets
    // an empty title.
    auto* box = new QGroupBox(QString::fromUtf8(design.pszGroup ? design.pszGroup : ""), this);
    auto* rowsLayout = new QHBoxLayout(box);
    m_pRows = QAMakeRowList(box, 1008, {{"Layer", design.nLayerWidth}, {"Type", design.nTypeWidth}});
    rowsLayout->addWidget(m_pRows, 1);
    auto* buttons = new QVBoxLayout();
    auto* add =
        MXSetControlId(new QPushButton(QString::fromUtf8(design.arrButtonTexts[0]), box), design.arrButtonIds[0]);
    m_pModify =
        MXSetControlId(new QPushButton(QString::fromUtf8(design.arrButtonTexts[1]), box), design.arrButtonIds[1]);
    m_pDelete =
        MXSetControlId(new QPushButton(QString::fromUtf8(design.arrButtonTexts[2]), box), design.arrButtonIds[2]);
    m_pSave = MXSetControlId(new QPushButton(QString::fromUtf8(design.arrButtonTexts[3]), box), design.arrButtonIds[3]);
    for (QPushButton* button : {add, m_pModify, m_pDelete, m_pSave})
        buttons->addWidget(button);
    buttons->addStretch();
    rowsLayout->addLayout(buttons);
    layout->addWidget(box, 1);
    QPushButton* ok = QAAddOkCancel(this, layout, design.pszOk, design.pszCancel);
    resize(MXDialogUnitsToPixels(this, 360, 240));

    connect(browse, &QPushButton::clicked, this, &CQAClassTableDlg::OnBrowse);
    connect(add, &QPushButton::clicked, this, &CQAClassTableDlg::OnAdd);
    connect(m_pModify, &QPushButton::clicked, this, &CQAClassTableDlg::OnModify);
    connect(m_pDelete, &QPushButton::clicked, this, &CQAClassTableDlg::OnDelete);
    connect(m_pSave, &QPushButton::clicked, this, &CQAClassTableDlg::OnSave);
    // As in the attribute dialog, the path text is taken over without reading the file.
    connect(ok, &QPushButton::clicked, this, [this] {
        m_strTablePath = m_pPath->text().toStdString();
        accept();
    });
}

int CQAClassTableDlg::DoModal()
{
    OnInitDialog();
    return exec() == QDialog::Accepted ? MX_IDOK : MX_IDCANCEL;
}

void CQAClassTableDlg::OnInitDialog()
{
    // Shows the list and path as they are, without reading a file. A derived dialog that loads a
    // table must therefore do so before calling this.
    m_pPath->setText(QAText(m_strTablePath));
    FillList();
}

void CQAClassTableDlg::Load(const std::string& path)
{
    if (!m_pList)
        return;
    m_pList->RemoveAll();
    // The letter table also decides the file format. OnSave chooses by the same field, so a table
    // is written in the format it was read in.
    if (m_design.table == QALetterTable::Graphic)
        QALoadGraphicTable(path, *m_pList);
    else
        QALoadLayerMissTable(path, *m_pList);
}

void CQAClassTableDlg::FillList()
{
    m_pRows->clear();
    if (m_pList)
        for (const auto& record : *m_pList)
            QAAddRowItem(m_pRows, record.get(),
                         {QAText(record->m_strLayerName),
                          QString(QChar::fromLatin1(QALetterOfClass(m_design.table, record->m_nClass)))});
    QAEnableWithRows(m_pRows, {m_pModify, m_pDelete, m_pSave});
}

void CQAClassTableDlg::OnBrowse()
{
    const std::string path = QAChooseTableFile(true, m_pPath->text().toStdString(), this);
    if (path.empty())
        return;
    m_strTablePath = path;
    Load(path);
    // The rows must be rebuilt after Load, because their old records have been removed from the
    // list.
    FillList();
    m_pPath->setText(QAText(m_strTablePath));
}

void CQAClassTableDlg::OnAdd()
{
    if (!m_pList)
        return;
    auto record = std::make_unique<CQAGraphicRecord>();
    CQALayerInputDlg dialog(this);
    dialog.m_pRecord = record.get();
    // The row dialog gets the list as well, to refuse a layer that another record already holds.
    // The new record is not in the list yet, so any match is a different one.
    dialog.m_pTable = m_pList;
    dialog.m_letterTable = m_design.table;
    if (dialog.DoModal() != MX_IDOK)
        return;
    m_pList->Add(std::move(record));
    FillList();
}

void CQAClassTableDlg::OnModify()
{
    auto* record = QASingleSelectedRecord<CQAGraphicRecord>(m_pRows);
    if (!record)
        return;
    CQALayerInputDlg dialog(this);
    // This record is already in the list, so the duplicate check in the dialog has to leave it out
    // by comparing addresses.
    dialog.m_pRecord = record;
    dialog.m_pTable = m_pList;
    dialog.m_letterTable = m_design.table;
    if (dialog.DoModal() == MX_IDOK)
        FillList();
}

void CQAClassTableDlg::OnDelete()
{
    if (m_pList && QARemoveSelectedRecords(m_pRows, *m_pList, m_design.pszDeleteQuestion))
        FillList();
}

void CQAClassTableDlg::OnSave()
{
    if (!m_pList)
        return;
    const std::string path = QAChooseTableFile(false, m_pPath->text().toStdString(), this);
    if (path.empty())
        return;
    // Both writers report success as a bool, and the path is taken over only when that is true.
    const bool bSaved = m_design.table == QALetterTable::Graphic ? QASaveGraphicTable(path, *m_pList)
                                                                 : QASaveLayerMissTable(path, *m_pList);
    if (!bSaved)
        return;
    m_strTablePath = path;
    m_pPath->setText(QAText(m_strTablePath));
}

// Here the delete button has the id 1033 and the save button 1032, the reverse of the attribute
// dialog. Code that finds buttons by id must not assume one numbering for both.
CQAGraphicTableDlg::CQAGraphicTableDlg(QWidget* parent)
    : CQAClassTableDlg({IDD,
                        "Graphic Table",
                        nullptr,
                        "Table 파일:",
                        1419,
                        160,
                        80,
                        QALetterTable::Graphic,
                        {1030, 1031, 1033, 1032},
                        {"추가", "수정", "삭제", "저장"},
                        "확인",
                        nullptr,
                        "선택된 행을 석제하시겠습니까?"},
                       parent)
{}

void CQAGraphicTableDlg::OnInitDialog()
{
    setWindowTitle("Graphic Table Setting Dialog");
    const std::string& current = MXAppSettings().QAGraphicTable;
    if (!current.empty()) {
        // The path and list are set before the base method runs, since that one copies them into
        // the controls. With no table in the settings, the opener's path and list are shown
        // instead.
        m_strTablePath = current;
        Load(current);
    }
    CQAClassTableDlg::OnInitDialog();
}

CQALayerMissTableDlg::CQALayerMissTableDlg(QWidget* parent)
    : CQAClassTableDlg({IDD,
                        "Layer Miss",
                        "Layer Match Table",
                        "File :",
                        1175,
                        190,
                        70,
                        QALetterTable::LayerMiss,
                        {1286, 1287, 1288, 1275},
                        {"Appned", "Modify", "Delete", "Table Save"},
                        "OK",
                        "Cancel",
                        "선택된 행을 석제하시겠습니까?"},
                       parent)
{}

void CQALayerMissTableDlg::OnInitDialog()
{
    // One dialog serves two purposes, and the mode only changes the title: 0 is the skip layer
    // list, any other value the layer miss table. No table is read from the settings here, so the
    // opener provides the list.
    setWindowTitle(m_nMode ? "Layer Miss Setting Dialog" : "Skip Layer Setting Dialog");
    CQAClassTableDlg::OnInitDialog();
}

// ---------------------------------------------------------------- class table row

CQALayerInputDlg::CQALayerInputDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(MXControlName(IDD));
    setWindowTitle("Layer Input Dialog");
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout();
    m_pLayer = QAAddLabelledEdit(this, grid, 0, "Layer :", 1289);
    m_pType = QAAddLabelledEdit(this, grid, 1, "Type :", 1290);
    m_pLayer->setAlignment(Qt::AlignLeft);
    m_pType->setAlignment(Qt::AlignLeft);
    // One character is enough, as OnOK derives the class from the first one only.
    m_pType->setMaxLength(1);
    layout->addLayout(grid);
    connect(QAAddOkCancel(this, layout, "OK", "Cancel"), &QPushButton::clicked, this, &CQALayerInputDlg::OnOK);
}

int CQALayerInputDlg::DoModal()
{
    OnInitDialog();
    return exec() == QDialog::Accepted ? MX_IDOK : MX_IDCANCEL;
}

void CQALayerInputDlg::OnInitDialog()
{
    if (!m_pRecord)
        return;
    m_pLayer->setText(QAText(m_pRecord->m_strLayerName));
    // The class is shown as its letter in the table the opener named, the reverse of the lookup in
    // OnOK.
    m_pType->setText(QString(QChar::fromLatin1(QALetterOfClass(m_letterTable, m_pRecord->m_nClass))));
}

void CQALayerInputDlg::OnOK()
{
    const std::string layer = m_pLayer->text().toStdString();
    // Upper case is applied before the lookup, so "a" and "A" give the same class.
    const std::string type = m_pType->text().toUpper().toStdString();
    if (layer.empty()) {
        MXMessageBox("Layer를 입력하여 주십시요!");
        return;
    }
    if (type.empty()) {
        MXMessageBox("Type을 입력하여 주십시요!");
        return;
    }
    if (m_pTable) {
        const CQAGraphicRecord* same = m_pTable->FindByName(layer);
        // Finding the edited record itself is no conflict. Modifying the type of "ROAD" and
        // keeping its name finds that same record and passes, while adding a second "ROAD" finds
        // another one and is refused with the dialog left open.
        if (same && same != m_pRecord) {
            MXMessageBox("'" + layer + "' 레이어는 이미 등록되어 있습니다.\n다른 레이어를 입력하여 주십시요.");
            return;
        }
    }
    if (m_pRecord) {
        // The name goes through ZrmUpperName before it is stored, so the table can show it
        // differently from how it was typed.
        m_pRecord->m_strLayerName = ZrmUpperName(layer);
        m_pRecord->m_nClass = QAClassOfLetter(m_letterTable, type.front());
    }
    accept();
}
