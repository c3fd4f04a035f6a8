#include "Dialog/MXReferenceDlg.h"

#include "Control/MXDialogPlacement.h"
#include "Control/MXDialogUtil.h"
#include "Control/MXFileDialog.h"
#include "Control/MXModelessDialogs.h"
#include "Database/MXDBEngine.h"
#include "Platform/MXPathUtil.h"
#include "Platform/Prompt.h"
#include "Platform/UserMessages.h"
#include "Vector/Data/MXReadReport.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Engine/MXMapFileSet.h"
#include "Vector/Engine/MXSeedReadFault.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr char kNothingSelected[] = "선택된 파일이 없습니다.";

bool SamePathIgnoringCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

// The storage kind and driver text of a file by its extension; false for another one.
bool KindOfExtension(const std::string& extension, int& nKind, std::string& driver)
{
    if (extension == "kvs") {
        nKind = MX_DBKIND_ACCESS;
        driver = MX_DRIVER_ACCESS;
    } else if (extension == "zrm") {
        nKind = MX_DBKIND_ZRA;
        driver = MX_DRIVER_ZRA;
    } else if (extension == "shp") {
        nKind = MX_DBKIND_DBASE;
        driver = MX_DRIVER_DBASE;
    } else if (extension == "dxf") {
        nKind = 3;
        driver.clear();
    } else {
        return false;
    }
    return true;
}

} // namespace

CMXReferenceDlg::CMXReferenceDlg(QWidget* parent)
    : QDialog(parent), m_fnSend(MXDefaultViewMessageSender()), m_strDriver(MX_DRIVER_ACCESS)
{
    MXSetControlId(this, IDD);
    setWindowTitle(QStringLiteral("References"));
    setModal(false);
    QFont font(QStringLiteral("굴림"));
    font.setPointSize(9);
    setFont(font);
    m_wndList = MXSetControlId(new QTreeWidget(this), IDC_LIST);
    m_wndList->setRootIsDecorated(false);
    m_wndList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_wndList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_wndList->setHeaderLabels({QStringLiteral("Filename"), QStringLiteral("Description"), QStringLiteral("Active")});
    m_wndList->setColumnWidth(0, 250);
    m_wndList->setColumnWidth(1, 100);
    m_wndList->setColumnWidth(2, 50);
    // File names and the attribute files in the descriptions are paths: a path longer than its
    // column keeps its file name, cut in the middle, and shows whole as the cell's tooltip.
    m_wndList->setTextElideMode(Qt::ElideMiddle);
    m_wndList->setStyleSheet(QStringLiteral("QTreeView::item { border: 1px solid #d0d0d0; }"));
    auto* setActive = MXSetControlId(new QPushButton(QStringLiteral("Set &Active"), this), IDC_SET_ACTIVE);
    auto* add = MXSetControlId(new QPushButton(QStringLiteral("&Add"), this), IDC_ADD);
    auto* remove = MXSetControlId(new QPushButton(QStringLiteral("&Remove"), this), IDC_REMOVE);
    auto* close = MXSetControlId(new QPushButton(QStringLiteral("&Close"), this), IDC_CLOSE);
    for (QPushButton* button : {setActive, add, remove, close})
        button->setAutoDefault(false);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(setActive);
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_wndList, 1);
    layout->addLayout(buttons);
    resize(MXDialogUnitsToPixels(this, 330, 130));
    connect(setActive, &QPushButton::clicked, this, &CMXReferenceDlg::OnSetActive);
    connect(add, &QPushButton::clicked, this, &CMXReferenceDlg::OnAdd);
    connect(remove, &QPushButton::clicked, this, &CMXReferenceDlg::OnRemove);
    connect(close, &QPushButton::clicked, this, &CMXReferenceDlg::reject);
    connect(m_wndList, &QTreeWidget::itemChanged, this, &CMXReferenceDlg::OnItemChanged);
    MXKeepDialogPlace(this);
}

CMXReferenceDlg::~CMXReferenceDlg() {}

void CMXReferenceDlg::FillList()
{
    m_bFilling = true;
    m_wndList->clear();
    if (m_pMapFileSet) {
        for (CMXVectorEngine* dataSet : m_pMapFileSet->m_dataSets) {
            if (!dataSet)
                continue;
            const bool bActive = dataSet->m_nDataSetId == m_pMapFileSet->GetActiveId();
            auto* item = new QTreeWidgetItem(m_wndList);
            item->setText(0, QString::fromStdString(dataSet->m_pszFilePath));
            item->setText(1, QString::fromStdString(dataSet->m_pszDescription));
            for (int nColumn : {0, 1})
                item->setToolTip(nColumn, item->text(nColumn));
            item->setText(2, bActive ? QStringLiteral("Active") : QStringLiteral("Reference"));
            // A file read only in part is marked: a save over it would lose what was not read.
            if (const std::string leftOut = dataSet->ReadInPart(dataSet->m_pszFilePath); !leftOut.empty()) {
                item->setText(2, item->text(2) + QStringLiteral(" (일부)"));
                item->setToolTip(2, QString::fromStdString("이 파일은 일부만 읽었습니다. 읽지 못한 내용: " + leftOut));
            }
            item->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(dataSet)));
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(0, dataSet->m_bVisible ? Qt::Checked : Qt::Unchecked);
        }
    }
    m_bFilling = false;
}

CMXVectorEngine* CMXReferenceDlg::DataSetOfRow(int nRow) const
{
    const QTreeWidgetItem* item = m_wndList->topLevelItem(nRow);
    return item ? reinterpret_cast<CMXVectorEngine*>(item->data(0, Qt::UserRole).value<quintptr>()) : nullptr;
}

std::vector<int> CMXReferenceDlg::SelectedRows() const
{
    return MXSelectedRows(m_wndList);
}

void CMXReferenceDlg::SendRefresh()
{
    m_fnSend(UWM_MX_REDRAW_INDEX, 1, 0);
    m_fnSend(UWM_MX_REFRESH_FILE_SET, 0, 0);
    m_fnSend(UWM_MX_REDRAW_VIEW, 1, 0);
}

void CMXReferenceDlg::OnAdd()
{
    // The file dialog opens in the folder of the file chosen last. Seed files are read as
    // references as well, so the list offers them with the maps.
    CMXFileDialog dialog(true, "zrm", nullptr, MX_OFN_ALLOWMULTISELECT | MX_OFN_HIDEREADONLY,
                         "Map Files (*.zrm;*.dxf;*.shp;*.kvs)|*.zrm;*.dxf;*.shp;*.kvs|Seed Files (*.kvs)|*.kvs|", this);
    if (dialog.DoModal() != MX_IDOK)
        return;
    std::vector<std::string> paths;
    for (MXSelectionPosition pos = dialog.GetStartPosition(); pos != 0;)
        paths.push_back(dialog.GetNextPathName(pos));
    AddFiles(paths);
}

void CMXReferenceDlg::AddFiles(const std::vector<std::string>& paths)
{
    if (!m_pMapFileSet)
        return;
    const int nBefore = m_pMapFileSet->GetCount();
    for (const std::string& path : paths) {
        KindOfExtension(MXPathExtension(path), m_nStorageKind, m_strDriver);
        const bool bLoaded = std::any_of(m_pMapFileSet->m_dataSets.begin(), m_pMapFileSet->m_dataSets.end(),
                                         [&path](const CMXVectorEngine* dataSet) {
                                             return dataSet && SamePathIgnoringCase(dataSet->m_pszFilePath, path);
                                         });
        if (!bLoaded)
            LoadFile(path);
    }
    m_pMapFileSet->RecalcExtents();
    // A seed file names its references: one added is an edit of the map that the next
    // save writes.
    CMXVectorEngine* active = m_pMapFileSet->GetActive();
    const bool bNamesReferences = active && MXPathExtension(active->m_pszFilePath) == "kvs";
    if (active && (m_bChanged || (bNamesReferences && m_pMapFileSet->GetCount() > nBefore)))
        active->SetModified();
    SendRefresh();
    FillList();
}

void CMXReferenceDlg::LoadFile(const std::string& path)
{
    auto* dataSet = new CMXVectorEngine;
    dataSet->m_pszFilePath = path;
    m_pMapFileSet->Add(dataSet);
    auto* engine = new CMXDBEngine;
    engine->m_nKind = m_nStorageKind;
    engine->m_strDriver = m_strDriver;
    engine->m_nDataSetId = dataSet->m_nDataSetId;
    // A ZRM map's engine is filled by its reader; the others bind their store first.
    const bool bZrm = m_nStorageKind == MX_DBKIND_ZRA;
    const bool bBound = !bZrm && dataSet->ConnectDatabase(engine, false);
    // A bound store is the data set's one engine from now on: the reader of its file
    // finds it in the document's engines rather than making a second one.
    const bool bRegistered = bBound && m_pDBEngineArray;
    if (bRegistered) {
        engine->m_pUndoManager = m_pMapFileSet->m_pUndoManager;
        m_pDBEngineArray->Add(engine);
    }
    const std::string extension = MXPathExtension(path);
    const bool bSeed = extension == "kvs" || extension == "zrd";
    const unsigned long nPromptsBefore = MXPromptsShown();
    CMXReadReportScope read;
    bool bRead = false;
    switch (m_nStorageKind) {
    case MX_DBKIND_ACCESS:
    case 3:
        bRead = dataSet->OpenByExtension(path, nullptr) == MX_RESULT_SUCCESS;
        dataSet->m_pszFilePath = path;
        break;
    case MX_DBKIND_DBASE:
        // A shapefile of which no record could be read leaves the data set without a layer.
        bRead = dataSet->ImportShapefile(path, m_pDBEngineArray) == MX_RESULT_SUCCESS &&
                dataSet->m_mxUserLayerList.GetCount() > 0;
        break;
    default:
        bRead = dataSet->ImportZrm(engine) == MX_RESULT_SUCCESS;
        break;
    }
    if (!bRead) {
        // A file that cannot be read is no reference: an empty data set in its place would
        // be written over the file by a save once it is made active. A registered engine goes
        // with the others the array holds for the data set.
        RefuseFile(*dataSet, bRegistered ? nullptr : engine, read.Report(), bSeed, nPromptsBefore);
        return;
    }
    if (!bRegistered && m_pDBEngineArray && bZrm && engine->IsOpen()) {
        engine->m_nDataSetId = dataSet->m_nDataSetId;
        engine->m_pUndoManager = m_pMapFileSet->m_pUndoManager;
        m_pDBEngineArray->Add(engine);
    } else if (!bRegistered) {
        delete engine;
    }
    // An engine the reader made follows the document's edit history as every other does.
    if (CMXDBEngine* found = m_pDBEngineArray ? m_pDBEngineArray->FindByDataSetId(dataSet->m_nDataSetId) : nullptr;
        found && !found->m_pUndoManager)
        found->m_pUndoManager = m_pMapFileSet->m_pUndoManager;
    dataSet->NoteReadInPart(path, read.Report());
    if (const std::string leftOut = dataSet->ReadInPart(path);
        !leftOut.empty() && (read.Report().IsDamaged() || MXPromptsShown() == nPromptsBefore))
        MXMessageBox(path + " 파일의 일부만 읽었습니다.\n" +
                         (read.Report().IsDamaged() ? read.Report().Summary() : "읽지 못한 내용: " + leftOut) +
                         "\n\n참조 파일로 추가하였으며 목록에 일부만 읽은 파일로 표시합니다. 이 파일에 저장하기 "
                         "전에는 먼저 묻습니다.",
                     std::string(), MXPromptIcon::Warning);
    dataSet->CheckLayerPriority();
    // What the reference holds is its file as it stands: loading it changes nothing that
    // a save would have to keep.
    dataSet->m_bModified = 0;
    m_pMapFileSet->m_mxUnionMBR.Union(dataSet->m_mxMBR);
    if (CMXVectorEngine* active = m_pMapFileSet->GetActive(); active && active != dataSet)
        dataSet->m_mxPriorityList.m_mxViewWindow = active->m_mxPriorityList.m_mxViewWindow;
}

void CMXReferenceDlg::RefuseFile(CMXVectorEngine& dataSet, CMXDBEngine* engine, const MXReadReport& report, bool bSeed,
                                 unsigned long nPromptsBefore)
{
    const std::string path = dataSet.m_pszFilePath;
    const short nId = dataSet.m_nDataSetId;
    delete engine;
    // A reader may have made an engine for the file's rows.
    std::vector<CMXDBEngine*> made;
    for (int i = 0; m_pDBEngineArray && i < m_pDBEngineArray->GetSize(); ++i)
        if (CMXDBEngine* candidate = m_pDBEngineArray->GetAt(i); candidate && candidate->m_nDataSetId == nId)
            made.push_back(candidate);
    if (m_pDBEngineArray)
        m_pDBEngineArray->RemoveByDataSetId(nId);
    for (CMXDBEngine* candidate : made) {
        candidate->Close();
        delete candidate;
    }
    m_pMapFileSet->RemoveById(nId);
    // The seed file's refusal names its fault and where it lies; a reader that has said
    // why it refused the file is not repeated.
    std::string why;
    if (bSeed)
        why = MXSeedRefusal(path, MXWhySeedNotRead(path));
    else if (report.IsDamaged())
        why = path + " 파일을 읽는데 실패하였습니다.\n" + report.Summary();
    else if (MXPromptsShown() == nPromptsBefore)
        why = path + " 파일을 불러오는데 실패하였습니다.";
    MXMessageBox((why.empty() ? path : why) + "\n참조 파일로 추가하지 않았습니다.", std::string(), MXPromptIcon::Error);
}

bool CMXReferenceDlg::SaveBeforeRemoving(CMXVectorEngine& dataSet)
{
    if (!dataSet.m_bModified)
        return true;
    // No drops the edits with the reference, and Yes writes over its file: Enter keeps both.
    switch (MXPromptKeeping(dataSet.m_pszFilePath + "를 저장하시겠습니까?", MXPromptButtons::YesNoCancel,
                            MXPromptAnswer::No, MXPromptAnswer::Cancel, std::string(), MXPromptIcon::Question)) {
    case MXPromptAnswer::Yes: {
        CMXDBEngine* engine = m_pDBEngineArray ? m_pDBEngineArray->FindByDataSetId(dataSet.m_nDataSetId) : nullptr;
        if (m_pMapFileSet->SaveDataSetOf(&dataSet, engine) == MX_RESULT_SUCCESS)
            return true;
        MXMessageBox(dataSet.m_pszFilePath + " 파일을 저장하지 못했습니다.", std::string(), MXPromptIcon::Error);
        return false;
    }
    case MXPromptAnswer::No:
        return true;
    default:
        return false;
    }
}

void CMXReferenceDlg::OnRemove()
{
    // The entity-information pane is not emptied here: it lets go of what it shows of a
    // data set when that data set leaves, and keeps what it shows of the others.
    const std::vector<int> rows = SelectedRows();
    if (rows.empty() || !m_pMapFileSet) {
        MXMessageBox(kNothingSelected);
        return;
    }
    // The rows are read first: every removal frees a data set that a later row of the
    // list would otherwise still point at.
    std::vector<CMXVectorEngine*> chosen;
    for (int nRow : rows)
        chosen.push_back(DataSetOfRow(nRow));
    for (CMXVectorEngine* dataSet : chosen) {
        if (!dataSet)
            continue;
        if (dataSet->m_nDataSetId == m_pMapFileSet->GetActiveId()) {
            MXMessageBox("Active 파일은 닫을 수 없습니다");
            break;
        }
        if (!SaveBeforeRemoving(*dataSet))
            break;
        const short nId = dataSet->m_nDataSetId;
        // The data set is announced as leaving while its engine is still there: whoever
        // keeps the engine forgets it with the data set.
        m_pMapFileSet->RemoveById(nId);
        if (m_pDBEngineArray) {
            CMXDBEngine* engine = m_pDBEngineArray->FindByDataSetId(nId);
            m_pDBEngineArray->RemoveByDataSetId(nId);
            delete engine;
        }
        m_bChanged = true;
    }
    if (m_bChanged)
        if (CMXVectorEngine* active = m_pMapFileSet->GetActive())
            active->SetModified();
    SendRefresh();
    FillList();
}

void CMXReferenceDlg::OnSetActive()
{
    const std::vector<int> rows = SelectedRows();
    if (rows.empty()) {
        MXMessageBox(kNothingSelected);
        return;
    }
    if (rows.size() > 1) {
        MXMessageBox("Active File로 지정할 1개만 선택해주십시오.");
        return;
    }
    CMXVectorEngine* dataSet = DataSetOfRow(rows.front());
    if (!dataSet || !m_pMapFileSet)
        return;
    m_pMapFileSet->m_nActiveId = dataSet->m_nDataSetId;
    m_fnSend(UWM_MX_DATA_SET_ACTIVATED, reinterpret_cast<std::uintptr_t>(dataSet), 0);
    CMXMBR window = dataSet->m_mxMBR;
    const double dMarginX = window.GetWidth() / 50.0;
    const double dMarginY = window.GetHeight() / 50.0;
    window.m_vtMin.x -= dMarginX;
    window.m_vtMax.x += dMarginX;
    window.m_vtMin.y -= dMarginY;
    window.m_vtMax.y += dMarginY;
    dataSet->m_mxPriorityList.m_mxViewWindow = window;
    SendRefresh();
    m_bChanged = true;
    FillList();
}

void CMXReferenceDlg::OnItemChanged(QTreeWidgetItem* item, int nColumn)
{
    if (m_bFilling || nColumn != 0 || !item)
        return;
    auto* dataSet = reinterpret_cast<CMXVectorEngine*>(item->data(0, Qt::UserRole).value<quintptr>());
    if (!dataSet)
        return;
    const std::uint8_t bVisible = item->checkState(0) == Qt::Checked ? 1 : 0;
    if (dataSet->m_bVisible == bVisible)
        return;
    dataSet->m_bVisible = bVisible;
    m_fnSend(UWM_MX_REDRAW_VIEW, 1, 0);
}

void CMXReferenceDlg::OnDataSetLeaving(CMXVectorEngine* pDataSet)
{
    // The row goes with its data set, whoever removes it.
    m_bFilling = true;
    for (int nRow = m_wndList->topLevelItemCount() - 1; nRow >= 0; --nRow)
        if (DataSetOfRow(nRow) == pDataSet)
            delete m_wndList->takeTopLevelItem(nRow);
    m_bFilling = false;
}

void CMXReferenceDlg::OnMapFileSetChanged(CMXMapFileSet* pMapFileSet)
{
    // A closed document takes its data sets (and their engines) with it.
    if (!pMapFileSet) {
        m_pMapFileSet = nullptr;
        m_pDBEngineArray = nullptr;
    } else {
        m_pMapFileSet = pMapFileSet;
    }
    FillList();
}

void CMXReferenceDlg::reject()
{
    hide();
    if (m_bChanged) {
        SendRefresh();
        m_bChanged = false;
    }
}

void MXInstallReferenceDialog()
{
    MXRegisterModelessDialog(CMXReferenceDlg::IDD, [](IMXDialogFrame&, QWidget* pParent) -> QWidget* {
        return new CMXReferenceDlg(pParent);
    });
}
