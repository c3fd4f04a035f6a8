/*
 * Lets the operator bind an attribute store to a loaded data set and unbind it again. In the
 * connect dialog, SetDataSets supplies the entries, DoModal fills the controls, and OnOK reads
 * them back, checks the path and calls the connector, which finds the choice in the dialog's
 * public members. UpdateData carries values between those members and the controls, in the
 * direction its argument gives. The disconnect dialog lists the data sets, unbinds the selected
 * one through the engine array and then builds its list afresh.
 */
#include "Database/ui/MXDBConnectDlg.h"

#include "Control/MXDialogPlacement.h"
#include "Control/MXDialogUtil.h"
#include "Control/MXFileDialog.h"
#include "Database/MXDBConnect.h"
#include "Database/MXDBEngine.h"
#include "Platform/Prompt.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <sys/stat.h>

namespace {

// Ties a driver name to the file dialog settings for its files. The name is the text shown in the
// type combo, the key OnBrowse searches by and the value OnOK compares with MX_DRIVER_ACCESS, so
// all three depend on the same spelling.
struct DatabaseType
{
    const char* m_pszText;
    const char* m_pszFilter;
    const char* m_pszExtension;
};

// The order here is the order in the combo, and OnInitDialog starts with the first entry. Each
// filter is a run of description and pattern pairs split by '|'.
const DatabaseType kTypes[] = {
    {MX_DRIVER_ZRA, "ZRA Files (*.zra)|*.zra|All Files (*.*)|*.*|", "zra"},
    {MX_DRIVER_ACCESS, "Microsoft Access Files (*.mdb)|*.mdb|All Files (*.*)|*.*|", "mdb"},
    {MX_DRIVER_DBASE, "DBase Files (*.dbf)|*.dbf|All Files (*.*)|*.*|", "dbf"},
};

constexpr char MSG_READ_ONLY[] =
    "This file status is \"Read-Only\"...\n\nFor modifying, we will forced it to be changed the file status !!";

QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

std::string S(const QString& text)
{
    return text.toStdString();
}

} // namespace

// Both separators are searched for, so "C:\maps\a.dxf" and "/maps/a.dxf" both give "a.dxf". A path
// without a separator comes back whole, and one that ends in a separator gives an empty string.
std::string MXFileNameOfPath(const std::string& path)
{
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// ---------------------------------------------------------------- connect

void MXFillDataSetCombo(QComboBox& combo, const std::vector<MXDataSetEntry>& dataSets)
{
    // Filling the combo moves its current index, which would run handlers of currentIndexChanged
    // on a half filled list. Signals stay blocked until this object goes out of scope, so a caller
    // that depends on the selection must act on it itself, as CMXSchemaViewDlg::OnInitDialog does.
    const QSignalBlocker block(&combo);
    combo.clear();
    for (const MXDataSetEntry& entry : dataSets) {
        // An entry without a data set still gets a line, an empty one. Skipping it would shift the
        // later lines, and CMXSchemaViewDlg::ListStore uses the combo index directly as an index
        // into its entries.
        std::string text = entry.m_pDataSet ? entry.m_pDataSet->m_pszDescription : std::string();
        if (text.empty() && entry.m_pDataSet)
            text = entry.m_pDataSet->m_pszFilePath;
        combo.addItem(Q(text));
    }
    combo.setCurrentIndex(combo.count() > 0 ? 0 : -1);
}

CMXDBConnectDlg::CMXDBConnectDlg(QWidget* parent) : QDialog(parent ? parent : MXMainWindow())
{
    setWindowTitle(QString::fromUtf8("데이터베이스 연결"));
    auto* layout = new QVBoxLayout(this);

    auto* pathGroup = new QGroupBox(QString::fromUtf8("데이터베이스 경로"), this);
    auto* pathLayout = new QGridLayout(pathGroup);
    pathLayout->addWidget(new QLabel("Database Server", pathGroup), 0, 0, 1, 2);
    m_pType = MXSetControlId(new QComboBox(pathGroup), 1008);
    pathLayout->addWidget(m_pType, 1, 0, 1, 2);
    pathLayout->addWidget(new QLabel(QString::fromUtf8("데이터베이스 파일 명"), pathGroup), 2, 0, 1, 2);
    m_pPath = MXSetControlId(new QLineEdit(pathGroup), 1001);
    pathLayout->addWidget(m_pPath, 3, 0);
    auto* browse = MXSetControlId(new QPushButton("...", pathGroup), 1009);
    pathLayout->addWidget(browse, 3, 1);
    layout->addWidget(pathGroup);

    auto* fileGroup = new QGroupBox(QString::fromUtf8("수치지도 파일"), this);
    auto* fileLayout = new QVBoxLayout(fileGroup);
    m_pCurrentRadio = MXSetControlId(new QRadioButton(QString::fromUtf8("현재 파일"), fileGroup), 1176);
    m_pCurrent = MXSetControlId(new QLineEdit(fileGroup), 1175);
    m_pCurrent->setReadOnly(true);
    m_pReferenceRadio = MXSetControlId(new QRadioButton(QString::fromUtf8("Reference 파일"), fileGroup), 1177);
    m_pReference = MXSetControlId(new QComboBox(fileGroup), 1174);
    // Because the combo is editable, the reference name read back may be one that is not in its
    // list.
    m_pReference->setEditable(true);
    fileLayout->addWidget(m_pCurrentRadio);
    fileLayout->addWidget(m_pCurrent);
    fileLayout->addWidget(m_pReferenceRadio);
    fileLayout->addWidget(m_pReference);
    layout->addWidget(fileGroup);

    auto* buttons = new QHBoxLayout;
    auto* ok = MXSetControlId(new QPushButton("OK", this), 1);
    ok->setDefault(true);
    auto* cancel = MXSetControlId(new QPushButton("Cancel", this), 2);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    resize(MXDialogUnitsToPixels(this, 197, 199));

    // The radio buttons are connected through clicked, which setChecked does not emit.
    // UpdateData(false) can therefore set them from inside these handlers without calling the
    // handlers again.
    connect(m_pCurrentRadio, &QRadioButton::clicked, this, [this] { OnCurrentFile(); });
    connect(m_pReferenceRadio, &QRadioButton::clicked, this, [this] { OnReferenceFile(); });
    connect(browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CMXDBConnectDlg::SetDataSets(const std::vector<MXDataSetEntry>& dataSets, short nActiveId)
{
    m_arrDataSets = dataSets;
    m_nActiveId = nActiveId;
}

// Resets the choice for a new run, except for m_strDatabasePath: that keeps what the caller or an
// earlier run left in it and is shown again by UpdateData(false).
void CMXDBConnectDlg::OnInitDialog()
{
    m_pType->clear();
    for (const DatabaseType& type : kTypes)
        m_pType->addItem(Q(type.m_pszText));
    m_pType->setCurrentIndex(0);
    m_strTypeText = kTypes[0].m_pszText;

    m_strCurrentFile.clear();
    m_pReference->clear();
    for (const MXDataSetEntry& entry : m_arrDataSets) {
        if (!entry.m_pDataSet)
            continue;
        const std::string name = MXFileNameOfPath(entry.m_pDataSet->m_pszFilePath);
        // The active data set goes to the read-only box and not into the reference list. If no
        // entry carries the active number, the box stays empty.
        if (entry.m_nId == m_nActiveId) {
            m_strCurrentFile = name;
            continue;
        }
        // MatchFixedString alone ignores case, so MatchCaseSensitive is added: "Map.dxf" and
        // "map.dxf" get a line each. Bare names are compared, so equal names from two folders
        // share one line.
        if (m_pReference->findText(Q(name), Qt::MatchFixedString | Qt::MatchCaseSensitive) < 0)
            m_pReference->addItem(Q(name));
    }
    m_pReference->setCurrentIndex(m_pReference->count() > 0 ? 0 : -1);
    m_strReferenceFile = S(m_pReference->currentText());
    m_pReference->setEnabled(false);
    m_nFileChoice = 0;
    UpdateData(false);
    m_pCurrent->setCursorPosition(static_cast<int>(m_pCurrent->text().size()));
}

int CMXDBConnectDlg::DoModal()
{
    OnInitDialog();
    return exec() == QDialog::Accepted ? MX_IDOK : MX_IDCANCEL;
}

void CMXDBConnectDlg::UpdateData(bool bSaveAndValidate)
{
    if (bSaveAndValidate) {
        m_strDatabasePath = S(m_pPath->text());
        m_strTypeText = S(m_pType->currentText());
        m_strCurrentFile = S(m_pCurrent->text());
        m_nFileChoice = m_pReferenceRadio->isChecked() ? 1 : 0;
        m_strReferenceFile = S(m_pReference->currentText());
        return;
    }
    m_pPath->setText(Q(m_strDatabasePath));
    // A type text that matches no line leaves the combo on its present line.
    const int type = m_pType->findText(Q(m_strTypeText), Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (type >= 0)
        m_pType->setCurrentIndex(type);
    m_pCurrent->setText(Q(m_strCurrentFile));
    // The two buttons share a parent, so Qt treats them as an exclusive pair. Unchecking the
    // checked one has no effect by itself; the call that passes true moves the mark, which is why
    // the order of these two lines does not matter.
    m_pCurrentRadio->setChecked(m_nFileChoice == 0);
    m_pReferenceRadio->setChecked(m_nFileChoice == 1);
    m_pReference->setCurrentText(Q(m_strReferenceFile));
}

void CMXDBConnectDlg::OnCurrentFile()
{
    m_nFileChoice = 0;
    m_pCurrent->setEnabled(true);
    m_pReference->setEnabled(false);
    UpdateData(false);
}

void CMXDBConnectDlg::OnReferenceFile()
{
    m_nFileChoice = 1;
    m_pReference->setEnabled(true);
    m_pCurrent->setEnabled(false);
    UpdateData(false);
}

void CMXDBConnectDlg::OnBrowse()
{
    // The controls are read first because UpdateData(false) below rewrites them from the members.
    // If the file dialog is cancelled, the typed path and the chosen type come back unchanged.
    UpdateData(true);
    for (const DatabaseType& type : kTypes) {
        if (m_strTypeText != type.m_pszText)
            continue;
        CMXFileDialog dialog(true, type.m_pszExtension, nullptr, MX_OFN_OVERWRITEPROMPT, type.m_pszFilter, this);
        if (dialog.DoModal() == MX_IDOK)
            m_strDatabasePath = dialog.GetPathName();
        break;
    }
    UpdateData(false);
}

void CMXDBConnectDlg::OnOK()
{
    UpdateData(true);
    if (m_strDatabasePath.empty()) {
        MXMessageBox("데이터베이스 파일을 지정하십시오.", "Warning", MXPromptIcon::Warning);
        return;
    }
    // Only an Access path with no dot in it is completed: "/data/roads" becomes "/data/roads.mdb".
    // The control is refreshed too, so the operator sees the completed path if the dialog stays
    // open.
    if (m_strTypeText == MX_DRIVER_ACCESS && m_strDatabasePath.find('.') == std::string::npos) {
        m_strDatabasePath += ".mdb";
        UpdateData(false);
    }
    // A file the owner may not write is made writable, with the notice; its times stay.
    struct stat info
    {
    };
    // A path that does not exist yet fails stat and skips this step, as does a folder. The mask
    // 07777 strips the file type bits from st_mode, which chmod does not take: 0100444 with the
    // owner's write bit is 0100644, and 0644 is passed on.
    if (!m_strDatabasePath.empty() && ::stat(m_strDatabasePath.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        !(info.st_mode & S_IWUSR)) {
        MXMessageBox(MSG_READ_ONLY, "Warning", MXPromptIcon::Information);
        ::chmod(m_strDatabasePath.c_str(), (info.st_mode | S_IWUSR) & 07777);
    }
    std::string reason;
    // The connector reads the members that UpdateData(true) and the steps above have settled, so
    // it has to come last. If it fails without giving a reason, the dialog stays open with no
    // message.
    if (m_fnConnect && !m_fnConnect(*this, reason)) {
        if (!reason.empty())
            MXMessageBox(reason, "Warning", MXPromptIcon::Error);
        return;
    }
    accept();
}

// ---------------------------------------------------------------- disconnect

CMXDBDisconnectDlg::CMXDBDisconnectDlg(QWidget* parent) : QDialog(parent ? parent : MXMainWindow())
{
    setWindowTitle(QString::fromUtf8("데이터베이스 연결 끊기"));
    auto* layout = new QVBoxLayout(this);
    m_pList = MXSetControlId(new QTreeWidget(this), 1178);
    m_pList->setRootIsDecorated(false);
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pList->setHeaderLabels({"ID", "File path", "Database Path"});
    layout->addWidget(m_pList);
    auto* buttons = new QHBoxLayout;
    auto* disconnectButton = MXSetControlId(new QPushButton(QString::fromUtf8("끊기"), this), 1199);
    disconnectButton->setDefault(true);
    auto* close = MXSetControlId(new QPushButton("Close", this), 2);
    buttons->addStretch();
    buttons->addWidget(disconnectButton);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    resize(MXDialogUnitsToPixels(this, 318, 107));
    m_pList->setColumnWidth(0, 25);
    m_pList->setColumnWidth(1, m_pList->width() / 2);
    m_pList->setColumnWidth(2, m_pList->width() / 2);

    connect(disconnectButton, &QPushButton::clicked, this, [this] { OnDisconnect(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

// The entries are copied, but the data sets and the engine array are held by pointer and must stay
// alive while the dialog is in use. Call this before DoModal, which builds the list from them.
void CMXDBDisconnectDlg::SetDataSets(const std::vector<MXDataSetEntry>& dataSets, CMXDBEngineArray* engines)
{
    m_arrDataSets = dataSets;
    m_pEngines = engines;
}

void CMXDBDisconnectDlg::OnInitDialog()
{
    ListDataSets();
    MXKeepDialogPlace(this);
}

int CMXDBDisconnectDlg::DoModal()
{
    OnInitDialog();
    return exec() == QDialog::Accepted ? MX_IDOK : MX_IDCANCEL;
}

void CMXDBDisconnectDlg::ListDataSets()
{
    m_pList->clear();
    for (const MXDataSetEntry& entry : m_arrDataSets) {
        if (!entry.m_pDataSet)
            continue;
        std::string database;
        // A data set with no engine is still listed, with an empty database column.
        const CMXDBEngine* engine = m_pEngines ? m_pEngines->FindByDataSetId(entry.m_nId) : nullptr;
        if (engine) {
            database = entry.m_pDataSet->m_pszDescription;
            // For Access, only the part of the description before the first ';' is shown, so
            // "a.mdb;x" is listed as "a.mdb". Without a ';', find returns npos and substr keeps
            // the whole text.
            if (engine->m_nKind == MX_DBKIND_ACCESS && !database.empty())
                database = database.substr(0, database.find(';'));
        }
        auto* row = new QTreeWidgetItem(m_pList);
        row->setText(0, QString::number(entry.m_nId));
        row->setText(1, Q(entry.m_pDataSet->m_pszFilePath));
        row->setText(2, Q(database));
    }
}

void CMXDBDisconnectDlg::OnDisconnect()
{
    for (int i = 0; i < m_pList->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = m_pList->topLevelItem(i);
        if (!row->isSelected() || !m_pEngines)
            continue;
        // The number is read back from the text ListDataSets wrote in column 0, so that column
        // must stay a plain number.
        const short id = static_cast<short>(row->text(0).toInt());
        // If unbinding fails, the data set keeps its description. It is reset below only after the
        // store has been let go.
        if (!MXDisconnectStore(*m_pEngines, id))
            continue;
        for (const MXDataSetEntry& entry : m_arrDataSets)
            if (entry.m_nId == id && entry.m_pDataSet)
                entry.m_pDataSet->SetDescription(nullptr);
    }
    // The list is rebuilt after the loop, not inside it, because ListDataSets deletes the rows the
    // loop is walking over.
    ListDataSets();
}
