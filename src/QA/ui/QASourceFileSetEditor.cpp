/*
 * Edits the list of map files for a batch check, one record per row, and the choice between an
 * index table and the files' own frames. Button handlers begin with UpdateData, which copies the
 * controls into the members, then change the lists or paths and put the result back into the
 * controls. That order matters, since FillList overwrites both path fields from the members.
 * Adding and modifying go through the row dialog, which writes its record only after its checks
 * have passed. CheckSourceFileSet finally hands both lists and the option to the batch check.
 */
#include "QA/ui/QASourceFileSetEditor.h"

#include "Control/MXFileDialog.h"
#include "Control/MXOperationProgressDlg.h"
#include "Platform/Profile.h"
#include "Platform/Prompt.h"
#include "QA/QASourceFileSet.h"
#include "QA/ui/QADialogSupport.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace {

constexpr char kFrameOptionKey[] = "MultiIndex";

// The neighbours' fields and choosers, in the record's order (below, right, above, left).
constexpr std::array<int, 4> kReferenceFields = {1006, 1007, 1008, 1009};
// Element i of the field, chooser, label and name arrays describes the same neighbour, and i is
// also its place in m_arrReference. Reordering one array alone would store paths under the wrong
// side.
constexpr std::array<int, 4> kReferenceChoosers = {1278, 1037, 1035, 1036};
constexpr std::array<const char*, 4> kReferenceLabels = {"지도 하단 :", "지도 우측 :", "지도 상단 :", "지도 좌측 :"};
constexpr std::array<const char*, 4> kReferenceNames = {"하단", "우측", "상단", "좌측"};
constexpr int kTargetField = 1279;
constexpr int kTargetChooser = 1277;

bool EndsWithNoCase(const QString& text, const char* pszEnd)
{
    return text.endsWith(QLatin1String(pszEnd), Qt::CaseInsensitive);
}

// The path names a map file the command table of the run can list.
bool IsListedMapFile(const QString& path, QACommandFiles files)
{
    // Case is ignored, so "a.KVS" passes in both modes, while "a.zrm" passes only for
    // SeedAndMapFiles. An empty text or "*" has neither ending and fails, so OnOK deals with those
    // before it asks about a neighbour.
    return EndsWithNoCase(path, ".kvs") || (files == QACommandFiles::SeedAndMapFiles && EndsWithNoCase(path, ".zrm"));
}

} // namespace

// ---------------------------------------------------------------- the editor

CQASourceFileSetEditor::CQASourceFileSetEditor(const Design& design, QDialog* host, QVBoxLayout* layout)
    : QObject(host), m_design(design), m_pHost(host)
{
    // Any nonzero profile value counts as set, so the member starts as 0 or 1. The section comes
    // from the design, so hosts with different sections keep separate options.
    m_bFrameFromMap = MXProfile::GetProfileInt(design.pszSection, kFrameOptionKey, 0) != 0 ? 1 : 0;

    auto* setBox = new QGroupBox(QString::fromUtf8(design.pszGroup), host);
    auto* setLayout = new QVBoxLayout(setBox);
    auto* pathRow = new QHBoxLayout();
    pathRow->addWidget(new QLabel(QString::fromUtf8(design.pszPathLabel), setBox));
    m_pCommandPath = MXSetControlId(new QLineEdit(setBox), 1272);
    pathRow->addWidget(m_pCommandPath, 1);
    auto* browse = MXSetControlId(new QPushButton("...", setBox), 1271);
    pathRow->addWidget(browse);
    setLayout->addLayout(pathRow);
    auto* listRow = new QHBoxLayout();
    // The six columns must stay in the order in which FillList adds its texts: target, index
    // number, then the four neighbours.
    m_pRows = QAMakeRowList(setBox, design.nListId,
                            {design.columns[0], design.columns[1], design.columns[2], design.columns[3],
                             design.columns[4], design.columns[5]});
    listRow->addWidget(m_pRows, 1);
    auto* buttons = new QVBoxLayout();
    // The add button stays a local because it is usable on an empty list. The other three are
    // members, since FillList switches them with the rows.
    auto* add = MXSetControlId(new QPushButton(QString::fromUtf8(design.buttonTexts[0]), setBox), design.buttonIds[0]);
    m_pModify = MXSetControlId(new QPushButton(QString::fromUtf8(design.buttonTexts[1]), setBox), design.buttonIds[1]);
    m_pDelete = MXSetControlId(new QPushButton(QString::fromUtf8(design.buttonTexts[2]), setBox), design.buttonIds[2]);
    m_pSave = MXSetControlId(new QPushButton(QString::fromUtf8(design.buttonTexts[3]), setBox), design.buttonIds[3]);
    for (QPushButton* button : {add, m_pModify, m_pDelete, m_pSave})
        buttons->addWidget(button);
    buttons->addStretch();
    listRow->addLayout(buttons);
    setLayout->addLayout(listRow, 1);
    layout->addWidget(setBox, 1);

    auto* indexBox = new QGroupBox(QString::fromUtf8(design.pszIndexGroup), host);
    auto* indexLayout = new QVBoxLayout(indexBox);
    auto* indexRow = new QHBoxLayout();
    m_pIndexPath = MXSetControlId(new QLineEdit(indexBox), 1283);
    indexRow->addWidget(m_pIndexPath, 1);
    m_pIndexBrowse = MXSetControlId(new QPushButton("...", indexBox), 1282);
    indexRow->addWidget(m_pIndexBrowse);
    indexLayout->addLayout(indexRow);
    m_pFrameOption = MXSetControlId(new QCheckBox("검수파일의 도곽선을 Index로 사용", indexBox), 1075);
    indexLayout->addWidget(m_pFrameOption);
    layout->addWidget(indexBox);

    // Needs the check box and both index controls to exist already. The value has just been read
    // from the profile, so the variant that does not write it back is enough.
    ApplyFrameOptionControls();

    connect(browse, &QPushButton::clicked, this, &CQASourceFileSetEditor::OnBrowseCommandTable);
    connect(add, &QPushButton::clicked, this, &CQASourceFileSetEditor::OnAdd);
    connect(m_pModify, &QPushButton::clicked, this, &CQASourceFileSetEditor::OnModify);
    connect(m_pDelete, &QPushButton::clicked, this, &CQASourceFileSetEditor::OnDelete);
    connect(m_pSave, &QPushButton::clicked, this, &CQASourceFileSetEditor::OnSave);
    connect(m_pIndexBrowse, &QPushButton::clicked, this, &CQASourceFileSetEditor::OnBrowseIndexTable);
    // Qt emits clicked for a user's click but not for setChecked, so ApplyFrameOptionControls can
    // set the box without running OnFrameOption again.
    connect(m_pFrameOption, &QCheckBox::clicked, this, &CQASourceFileSetEditor::OnFrameOption);
}

void CQASourceFileSetEditor::UpdateData()
{
    m_strCommandPath = m_pCommandPath->text().toStdString();
    m_strIndexPath = m_pIndexPath->text().toStdString();
    m_bFrameFromMap = m_pFrameOption->isChecked() ? 1 : 0;
}

void CQASourceFileSetEditor::FillList()
{
    // The rows are rebuilt from scratch because each one is tied to the address of its record, and
    // a row must not stay behind after its record has gone.
    m_pRows->clear();
    for (const auto& record : m_commands) {
        QStringList texts{QAText(record->m_strTarget), QString::number(record->m_nIndex)};
        for (const std::string& reference : record->m_arrReference)
            texts << QAText(reference);
        QAAddRowItem(m_pRows, record.get(), texts);
    }
    QAEnableWithRows(m_pRows, {m_pModify, m_pDelete, m_pSave});
    // Both path fields are replaced here, so text typed since the last UpdateData is lost unless
    // the caller has run it first.
    m_pCommandPath->setText(QAText(m_strCommandPath));
    m_pIndexPath->setText(QAText(m_strIndexPath));
}

void CQASourceFileSetEditor::LoadCommandTable(const std::string& path)
{
    m_strCommandPath = path;
    m_commands.RemoveAll();
    // The old records are already gone at this point. A failed read clears the path, and FillList
    // runs either way so that the rows of the removed records disappear too.
    if (!QALoadCommandTable(path, m_commands, m_design.files))
        m_strCommandPath.clear();
    FillList();
}

void CQASourceFileSetEditor::OnBrowseCommandTable()
{
    // Saves an index path typed by hand, which the FillList inside LoadCommandTable would
    // otherwise replace with the old member.
    UpdateData();
    const std::string path = QAChooseTableFile(true, std::string(), m_pHost);
    if (!path.empty())
        LoadCommandTable(path);
}

void CQASourceFileSetEditor::OnAdd()
{
    UpdateData();
    // The record belongs to this function until OK moves it into the list. On Cancel it is freed
    // and the list stays as it was.
    auto record = std::make_unique<CQACommandRecord>();
    CQACommandRowDlg dialog(m_pHost);
    dialog.m_pRecord = record.get();
    dialog.m_files = m_design.files;
    if (dialog.DoModal() != MX_IDOK)
        return;
    m_commands.Add(std::move(record));
    FillList();
}

void CQASourceFileSetEditor::OnModify()
{
    UpdateData();
    auto* record = QASingleSelectedRecord<CQACommandRecord>(m_pRows);
    if (!record)
        return;
    // The dialog works on the list's own record, so OK needs no more than a refill. Cancel needs
    // no undo, because the record is written only in the dialog's OnOK.
    CQACommandRowDlg dialog(m_pHost);
    dialog.m_pRecord = record;
    dialog.m_files = m_design.files;
    if (dialog.DoModal() == MX_IDOK)
        FillList();
}

void CQASourceFileSetEditor::OnDelete()
{
    UpdateData();
    if (QARemoveSelectedRecords(m_pRows, m_commands, "선택된 행을 삭제하시겠습니까?"))
        FillList();
}

void CQASourceFileSetEditor::OnSave()
{
    UpdateData();
    const std::string path = QAChooseTableFile(false, m_strCommandPath, m_pHost);
    // The member takes the new path only after a successful save. With no path chosen or a failed
    // write it keeps the text that UpdateData read.
    if (path.empty() || !QASaveCommandTable(path, m_commands))
        return;
    m_strCommandPath = path;
    m_pCommandPath->setText(QAText(m_strCommandPath));
}

void CQASourceFileSetEditor::OnBrowseIndexTable()
{
    UpdateData();
    const std::string path = QAChooseTableFile(true, std::string(), m_pHost);
    if (path.empty())
        return;
    m_strIndexPath = path;
    // The previous index is dropped before the read, so sheets of two tables do not mix. If the
    // read fails, the path is emptied.
    m_index.RemoveAll();
    if (!QALoadIndexTable(path, m_index))
        m_strIndexPath.clear();
    m_pIndexPath->setText(QAText(m_strIndexPath));
}

void CQASourceFileSetEditor::OnFrameOption()
{
    UpdateData();
    ApplyFrameOption();
}

void CQASourceFileSetEditor::ApplyFrameOption()
{
    ApplyFrameOptionControls();
    MXProfile::WriteProfileInt(m_design.pszSection, kFrameOptionKey, m_bFrameFromMap);
}

void CQASourceFileSetEditor::ApplyFrameOptionControls()
{
    m_pFrameOption->setChecked(m_bFrameFromMap != 0);
    // With the option at 1 both index controls are disabled, with 0 both are enabled. The path
    // text stays in the field in either case.
    m_pIndexPath->setEnabled(!m_bFrameFromMap);
    m_pIndexBrowse->setEnabled(!m_bFrameFromMap);
}

bool CQASourceFileSetEditor::CheckSourceFileSet(const CQAGraphicList& classes)
{
    // Works on the members as they stand: the loaded lists count, not path texts typed without
    // loading. The window is closed before returning, whatever the result.
    CMXOperationProgressDlg progress(m_pHost);
    progress.Create("원본 파일 세트를 확인하고 있습니다.");
    const bool bRunnable = QACheckSourceFileSet(m_commands, m_index, m_bFrameFromMap != 0, classes, progress);
    progress.DestroyWindow();
    return bRunnable;
}

// ---------------------------------------------------------------- the row dialog

CQACommandRowDlg::CQACommandRowDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(MXControlName(IDD));
    setWindowTitle("파일 추가");
    auto* layout = new QVBoxLayout(this);
    // Adds one row of label, path field and chooser. The field id is captured by value because the
    // click comes long after the constructor has returned.
    auto addPath = [this](QGroupBox* box, QGridLayout* grid, int nRow, const char* pszLabel, int nField, int nChooser) {
        grid->addWidget(new QLabel(QString::fromUtf8(pszLabel), box), nRow, 0);
        auto* edit = MXSetControlId(new QLineEdit(box), nField);
        edit->setMinimumWidth(MXDialogUnitsToPixels(this, 200, 8).width());
        grid->addWidget(edit, nRow, 1);
        auto* chooser = MXSetControlId(new QPushButton("...", box), nChooser);
        grid->addWidget(chooser, nRow, 2);
        connect(chooser, &QPushButton::clicked, this, [this, nField] { OnChooseFile(nField); });
        return edit;
    };
    auto* targetBox = new QGroupBox("활성화된 수치지도", this);
    auto* targetGrid = new QGridLayout(targetBox);
    m_pTarget = addPath(targetBox, targetGrid, 0, "파일:", kTargetField, kTargetChooser);
    targetGrid->addWidget(new QLabel("연결된 Index :", targetBox), 1, 0);
    m_pIndex = MXSetControlId(new QLineEdit(targetBox), 1280);
    targetGrid->addWidget(m_pIndex, 1, 1);
    layout->addWidget(targetBox);
    auto* referenceBox = new QGroupBox("수치지도 Reference", this);
    auto* referenceGrid = new QGridLayout(referenceBox);
    for (std::size_t i = 0; i < kReferenceFields.size(); ++i)
        m_arrReferences[i] = addPath(referenceBox, referenceGrid, static_cast<int>(i), kReferenceLabels[i],
                                     kReferenceFields[i], kReferenceChoosers[i]);
    layout->addWidget(referenceBox);
    connect(QAAddOkCancel(this, layout, "확인", "취소"), &QPushButton::clicked, this, &CQACommandRowDlg::OnOK);
}

int CQACommandRowDlg::DoModal()
{
    OnInitDialog();
    return exec() == QDialog::Accepted ? MX_IDOK : MX_IDCANCEL;
}

void CQACommandRowDlg::OnInitDialog()
{
    // Without a record the number field still shows 0, so it starts with a text that OnOK accepts.
    m_pIndex->setText(QString::number(m_pRecord ? m_pRecord->m_nIndex : 0));
    if (!m_pRecord)
        return;
    m_pTarget->setText(QAText(m_pRecord->m_strTarget));
    for (std::size_t i = 0; i < m_arrReferences.size(); ++i)
        m_arrReferences[i]->setText(QAText(m_pRecord->m_arrReference[i]));
}

void CQACommandRowDlg::OnChooseFile(int nFieldId)
{
    // The facilities engine reads every file as a seed file; Q/A 2.0 reads maps as well.
    const bool bSeedOnly = m_files == QACommandFiles::SeedFiles;
    CMXFileDialog dialog(true, bSeedOnly ? "kvs" : "zrm", nullptr, MX_OFN_HIDEREADONLY | MX_OFN_OVERWRITEPROMPT,
                         bSeedOnly ? "Seed File(*.kvs)|*.kvs|" : "ZRM File(*.zrm)|*.zrm|Seed File(*.kvs)|*.kvs|", this);
    if (dialog.DoModal() != MX_IDOK)
        return;
    // Looking the field up by its id lets one handler serve the target and all four neighbours.
    if (auto* field = MXFindControl<QLineEdit>(this, nFieldId))
        field->setText(QAText(dialog.GetPathName()));
}

void CQACommandRowDlg::OnOK()
{
    bool bNumber = false;
    // " 12 " gives 12, while an empty field or "1.5" fails. Zero and negative integers pass, as
    // only the conversion is checked.
    const int nIndex = m_pIndex->text().trimmed().toInt(&bNumber);
    if (!bNumber) {
        MXMessageBox("정수를 입력하십시오.");
        m_pIndex->setFocus();
        return;
    }
    const char* pszKinds = m_files == QACommandFiles::SeedFiles ? "(.kvs)" : "(.kvs, .zrm)";
    const QString target = m_pTarget->text().trimmed();
    if (!IsListedMapFile(target, m_files)) {
        MXMessageBox(std::string("검수할 지도 파일") + pszKinds + "을 입력하여 주십시요.");
        m_pTarget->setFocus();
        return;
    }
    // The neighbours are collected here first, so that a bad path in the last one leaves the whole
    // record unchanged.
    std::array<std::string, 4> references;
    for (std::size_t i = 0; i < m_arrReferences.size(); ++i) {
        const QString path = m_arrReferences[i]->text().trimmed();
        if (path.isEmpty() || path == "*") {
            references[i] = "*";
        } else if (IsListedMapFile(path, m_files)) {
            references[i] = path.toStdString();
        } else {
            MXMessageBox(std::string(kReferenceNames[i]) + " 지도는 지도 파일" + pszKinds +
                         "이어야 합니다.\n인접 지도가 없으면 비워 두거나 *를 입력하여 주십시요.");
            m_arrReferences[i]->setFocus();
            return;
        }
    }
    if (m_pRecord) {
        m_pRecord->m_strTarget = target.toStdString();
        m_pRecord->m_nIndex = nIndex;
        m_pRecord->m_arrReference = references;
    }
    accept();
}
