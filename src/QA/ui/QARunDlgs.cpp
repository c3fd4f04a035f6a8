/*
 * Builds the two run dialogs and the multi option dialog behind the first of them, and turns what
 * the operator enters into the members an engine's set-up takes. Each DoModal fills the controls
 * through OnInitDialog before the window opens, and handlers copy the fields back with UpdateData
 * before they use them. The run dialogs' OnOK accepts only after its checks pass; otherwise the
 * dialog stays open for a correction. The lists and source rows belong to the dialog objects, and
 * set-up takes pointers to them, so a dialog must outlive the run made from it.
 */
#include "QA/ui/QARunDlgs.h"

#include "Control/MXDialogUtil.h"
#include "Platform/MXAppSettings.h"
#include "Platform/Profile.h"
#include "Platform/Prompt.h"
#include "QA/QATableFile.h"
#include "QA/ui/QADialogSupport.h"
#include "QA/ui/QASettingDlgs.h"
#include "QA/ui/QASourceFileSetEditor.h"
#include "QA/ui/QATableDlgs.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <filesystem>
#include <system_error>
#include <utility>

namespace {

constexpr char kQA20Section[] = "QA20";
constexpr char kQA10Section[] = "QA10";
// Used under both sections, so the two run dialogs keep separate positions under the same key
// name.
constexpr char kScaleKey[] = "Scale";
// Read and written under the Q/A 1.0 section, where it holds the path of the layer miss table.
constexpr char kLayerMissKey[] = "QAGraphicTable";

// A group box holding a path field and its button.
QPushButton* AddPathGroup(QWidget* parent, QVBoxLayout* layout, const char* pszGroup, QLineEdit*& path, int nPathId,
                          const char* pszButton, int nButtonId)
{
    auto* box = new QGroupBox(QString::fromUtf8(pszGroup), parent);
    auto* row = new QHBoxLayout(box);
    // The field goes back through the reference and the button as the result, so the caller can
    // connect the button itself.
    path = MXSetControlId(new QLineEdit(box), nPathId);
    row->addWidget(path, 1);
    auto* button = MXSetControlId(new QPushButton(QString::fromUtf8(pszButton), box), nButtonId);
    // An auto-default button in a QDialog can be pressed by Enter in a field; switched off, Enter
    // does not open a table editor by accident.
    button->setAutoDefault(false);
    row->addWidget(button);
    layout->addWidget(box);
    return button;
}

// A combo box of the entries with their codes, on the position the profile keeps (the
// first entry when the kept position is out of range).
QComboBox* AddCodeCombo(QWidget* parent, QVBoxLayout* layout, const char* pszLabel, int nId,
                        std::initializer_list<std::pair<const char*, short>> entries)
{
    // Only the entries are filled in here; the kept position is applied later by
    // SelectStoredPosition, from OnInitDialog.
    auto* row = new QHBoxLayout();
    row->addWidget(new QLabel(QString::fromUtf8(pszLabel), parent));
    auto* combo = MXSetControlId(new QComboBox(parent), nId);
    // The code travels as item data, so the texts can change without touching what the engine
    // receives.
    for (const auto& [pszText, nCode] : entries)
        combo->addItem(QString::fromUtf8(pszText), QVariant(int(nCode)));
    row->addWidget(combo, 1);
    layout->addLayout(row);
    return combo;
}

void SelectStoredPosition(QComboBox* combo, const char* pszSection, int nDefault)
{
    // The profile holds the position in the list, not the code, so inserting or reordering entries
    // changes what a kept number means. With the six Q/A 2.0 entries, a kept 3 selects code 35,
    // while a kept 6 or -1 falls back to position 0, code 2.
    const int nPosition = MXProfile::GetProfileInt(pszSection, kScaleKey, nDefault);
    combo->setCurrentIndex(nPosition >= 0 && nPosition < combo->count() ? nPosition : 0);
}

short CodeOf(const QComboBox* combo)
{
    // Position 2 of the Q/A 2.0 list gives 34, not 2. A combo without a selection gives 0, a code
    // that neither list uses.
    return combo->currentIndex() >= 0 ? static_cast<short>(combo->currentData().toInt()) : 0;
}

bool IsFile(const std::string& path)
{
    // The overload with an error code reports a missing or unreachable path as false instead of
    // throwing; a directory is false as well.
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(std::filesystem::path(path), error);
}

QPushButton* AddButton(QWidget* parent, QBoxLayout* layout, const char* pszText, int nId)
{
    auto* button = MXSetControlId(new QPushButton(QString::fromUtf8(pszText), parent), nId);
    button->setAutoDefault(false);
    layout->addWidget(button);
    return button;
}

} // namespace

// ---------------------------------------------------------------- multi option

CQAMultiOptionDlg::CQAMultiOptionDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(MXControlName(IDD));
    setWindowTitle("Multi Option");
    auto* layout = new QVBoxLayout(this);
    // The section and the file kind passed here set this editor apart from the one in the Q/A 1.0
    // dialog, which is the same class with other texts and control ids.
    m_pEditor = new CQASourceFileSetEditor({"원본 파일 세트",
                                            "Table 파일:",
                                            1008,
                                            {{{"Active Map", 70},
                                              {"Index", 45},
                                              {"Bottom Map", 70},
                                              {"Right Map", 70},
                                              {"Top Map", 70},
                                              {"Left Map", 70}}},
                                            {1030, 1031, 1032, 1033},
                                            {"추가", "수정", "삭제", "Table 저장"},
                                            "Index 파일",
                                            kQA20Section,
                                            QACommandFiles::SeedAndMapFiles},
                                           this, layout);
    connect(QAAddOkCancel(this, layout, "확인", "취소"), &QPushButton::clicked, this, [this] {
        // The fields are taken over without a check of the rows; that waits for CQA20Dlg::OnOK,
        // because the check also needs the graphic table.
        m_pEditor->UpdateData();
        accept();
    });
    resize(MXDialogUnitsToPixels(this, 460, 260));
}

int CQAMultiOptionDlg::DoModal()
{
    // The same dialog object is opened again and again during one run dialog, so the controls are
    // refreshed at each opening and not just in the constructor.
    OnInitDialog();
    return exec() == QDialog::Accepted ? MX_IDOK : MX_IDCANCEL;
}

void CQAMultiOptionDlg::OnInitDialog()
{
    // The command table is read again each time, so an edited file shows as it now is.
    if (!m_pEditor->m_strCommandPath.empty())
        m_pEditor->LoadCommandTable(m_pEditor->m_strCommandPath);
    else
        m_pEditor->FillList();
    m_pEditor->ApplyFrameOptionControls();
}

// ---------------------------------------------------------------- Q/A 2.0

CQA20Dlg::CQA20Dlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(MXControlName(IDD));
    setWindowTitle("Q/A");
    // Created without a parent, so the unique_ptr is its sole owner and Qt does not delete it a
    // second time.
    m_pMultiOption = std::make_unique<CQAMultiOptionDlg>();
    auto* layout = new QVBoxLayout(this);
    // The codes go unchanged to the engine's set-up and to QAOpenQA20Settings; a new entry needs a
    // branch there too if it has tolerances to edit.
    m_pScale = AddCodeCombo(this, layout, "Q/A 축척 선택:", 1416,
                            {{"1/5,000 Facilities", 2},
                             {"1/1,000 Facilities", 3},
                             {"KLIS 1/5,000 Facilities", 34},
                             {"KLIS 1/1,000 Facilities", 35},
                             {"1/5,000 Facilities (No Frame)", 8},
                             {"Road Hole Polygon", 9}});
    auto* neighbourBox = new QGroupBox("인접 설정", this);
    auto* neighbourRow = new QHBoxLayout(neighbourBox);
    neighbourRow->addWidget(new QLabel("인접 도곽 파일 열기 :", neighbourBox));
    QPushButton* neighbours = AddButton(neighbourBox, neighbourRow, "인접 파일", 1029);
    layout->addWidget(neighbourBox);
    QPushButton* graphic =
        AddPathGroup(this, layout, "공간 데이터 Table 파일 경로", m_pGraphicPath, 1097, "열기", 1030);
    QPushButton* attributes =
        AddPathGroup(this, layout, "비공간 데이터 Table 파일 경로", m_pAttributePath, 1098, "열기", 1031);
    auto* optionRow = new QHBoxLayout();
    optionRow->addStretch();
    QPushButton* option = AddButton(this, optionRow, "옵션", 1285);
    layout->addLayout(optionRow);
    QPushButton* ok = QAAddOkCancel(this, layout, "Q/A 실행", "Cancel");
    resize(MXDialogUnitsToPixels(this, 280, 200));

    connect(neighbours, &QPushButton::clicked, this, &CQA20Dlg::OnNeighbours);
    connect(graphic, &QPushButton::clicked, this, &CQA20Dlg::OnGraphicTable);
    connect(attributes, &QPushButton::clicked, this, &CQA20Dlg::OnAttributeTable);
    connect(option, &QPushButton::clicked, this, &CQA20Dlg::OnOption);
    connect(ok, &QPushButton::clicked, this, &CQA20Dlg::OnOK);
}

int CQA20Dlg::DoModal()
{
    OnInitDialog();
    return exec() == QDialog::Accepted ? MX_IDOK : MX_IDCANCEL;
}

CQACommandList& CQA20Dlg::Commands()
{
    // The rows live in the multi option dialog's editor, so the reference is valid just as long as
    // this dialog exists. They can be read even if that dialog was never opened.
    return m_pMultiOption->Editor().m_commands;
}

CQAIndexList& CQA20Dlg::Index()
{
    return m_pMultiOption->Editor().m_index;
}

void CQA20Dlg::OnInitDialog()
{
    // The position must be selected before the code is read from it, or m_nScaleCode would
    // describe the earlier selection.
    SelectStoredPosition(m_pScale, kQA20Section, 0);
    m_nScaleCode = CodeOf(m_pScale);
    const CMXAppSettings& settings = MXAppSettings();
    // An empty setting leaves the member as it is, so a path already held by this dialog is not
    // wiped.
    if (!settings.QAGraphicTable.empty())
        m_strGraphicPath = settings.QAGraphicTable;
    if (!settings.QAAttributeTable.empty())
        m_strAttributePath = settings.QAAttributeTable;
    m_pGraphicPath->setText(QAText(m_strGraphicPath));
    m_pAttributePath->setText(QAText(m_strAttributePath));
}

void CQA20Dlg::UpdateData()
{
    // Copies the fields over the members, so a path assigned to a member must also be put into its
    // field or the next call here undoes it.
    m_strGraphicPath = m_pGraphicPath->text().toStdString();
    m_strAttributePath = m_pAttributePath->text().toStdString();
    m_nScaleCode = CodeOf(m_pScale);
}

CQA20Dlg::~CQA20Dlg() = default;

void CQA20Dlg::OnNeighbours()
{
    // Having no parent, the dialog has no window that window modality could block; application
    // modality keeps the run dialog from being used meanwhile.
    m_pMultiOption->setWindowModality(Qt::ApplicationModal);
    // The frame option is taken over on OK alone, whereas the rows stay in the editor either way.
    // CheckSourceFileSet bridges the difference.
    if (m_pMultiOption->DoModal() == MX_IDOK)
        m_nFrameOption = m_pMultiOption->Editor().m_bFrameFromMap;
}

void CQA20Dlg::OnGraphicTable()
{
    // Raised before the editor opens, so from then on OnOK takes the list in memory, also when the
    // editor is cancelled.
    m_bGraphicEdited = true;
    CQAGraphicTableDlg editor(this);
    // The editor works on the run's own list through this pointer, so the rows need no copying
    // back.
    editor.m_pList = &m_graphic;
    if (editor.DoModal() != MX_IDOK)
        return;
    // Saves a typed attribute path and the chosen scale first. It has to precede the next
    // assignment, since it would overwrite the new path with the old text of the field.
    UpdateData();
    m_strGraphicPath = editor.m_strTablePath;
    m_pGraphicPath->setText(QAText(m_strGraphicPath));
    MXProfile::WriteProfileString(MXAppKey::Section, MXAppKey::QAGraphicTable, m_strGraphicPath);
    // OnInitDialog takes the path from the application's settings and not from the profile, so
    // both are updated for the next opening in this session to show it.
    MXAppSettings().QAGraphicTable = m_strGraphicPath;
}

void CQA20Dlg::OnAttributeTable()
{
    // The same steps as for the graphic table, with a flag of its own: one table can come from its
    // editor while OnOK reads the other from its file.
    m_bAttributeEdited = true;
    CQAAttributeTableDlg editor(this);
    editor.m_pList = &m_attributes;
    if (editor.DoModal() != MX_IDOK)
        return;
    UpdateData();
    m_strAttributePath = editor.m_strTablePath;
    m_pAttributePath->setText(QAText(m_strAttributePath));
    MXProfile::WriteProfileString(MXAppKey::Section, MXAppKey::QAAttributeTable, m_strAttributePath);
    MXAppSettings().QAAttributeTable = m_strAttributePath;
}

void CQA20Dlg::OnOption()
{
    // Brings m_nScaleCode up to the current selection, so the settings opened belong to the scale
    // now shown.
    UpdateData();
    QAOpenQA20Settings(m_nScaleCode, this);
}

void CQA20Dlg::OnOK()
{
    UpdateData();
    // Kept before the checks, so the choice is remembered even if this press of the button ends in
    // a message.
    MXProfile::WriteProfileInt(kQA20Section, kScaleKey, m_pScale->currentIndex());
    if (m_strGraphicPath.empty() || m_strAttributePath.empty()) {
        MXMessageBox("Table File을 선택해주세요!");
        return;
    }
    // A table edited in its editor is used as the editor left it; the others are read
    // again, whatever their first line holds.
    if (!m_bGraphicEdited) {
        // An earlier press may have filled this list and then stopped at a later check, for
        // example at an unreadable attribute table; its rows must not be there when the file is
        // read again.
        m_graphic.RemoveAll();
        if (!QALoadGraphicTable(m_strGraphicPath, m_graphic, QAHeaderTest::Skip)) {
            MXMessageBox("Graphic Q/A table has error!!!\n" + m_strGraphicPath);
            return;
        }
    }
    if (!m_bAttributeEdited) {
        // Cleared for the same reason as the graphic list, for instance after a press that stopped
        // at the source file set.
        m_attributes.RemoveAll();
        if (!QALoadAttributeTable(m_strAttributePath, m_attributes, QAHeaderTest::Skip)) {
            MXMessageBox("Attribute Q/A table has error!!!\n" + m_strAttributePath);
            return;
        }
    }
    // Paths typed into the fields are offered next time, as the chosen ones are.
    MXProfile::WriteProfileString(MXAppKey::Section, MXAppKey::QAGraphicTable, m_strGraphicPath);
    // Reached after both tables were read or came from their editors, so a path that failed to
    // load has already returned above and is not remembered.
    MXAppSettings().QAGraphicTable = m_strGraphicPath;
    MXProfile::WriteProfileString(MXAppKey::Section, MXAppKey::QAAttributeTable, m_strAttributePath);
    MXAppSettings().QAAttributeTable = m_strAttributePath;
    // A batch starts only on rows it can run; without rows the open map is checked.
    if (!Commands().IsEmpty() && !CheckSourceFileSet())
        return;
    accept();
}

bool CQA20Dlg::CheckSourceFileSet()
{
    // The editor's check goes by its own frame option, which can differ from the last confirmed
    // one. With 0 confirmed and 1 in the editor, the check runs with 0 and the editor then gets
    // its 1 back.
    CQASourceFileSetEditor& editor = m_pMultiOption->Editor();
    const int nKept = editor.m_bFrameFromMap;
    editor.m_bFrameFromMap = m_nFrameOption;
    const bool bRunnable = editor.CheckSourceFileSet(m_graphic);
    editor.m_bFrameFromMap = nKept;
    return bRunnable;
}

// ---------------------------------------------------------------- Q/A 1.0

CQA10Dlg::CQA10Dlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(MXControlName(IDD));
    setWindowTitle("Q/A Configuration");
    // A table that was since removed is not offered again.
    m_strLayerMissPath = MXProfile::GetProfileString(kQA10Section, kLayerMissKey, std::string());
    // The path is tested once, at construction; an empty one passes through the same branch
    // harmlessly.
    if (!IsFile(m_strLayerMissPath))
        m_strLayerMissPath.clear();

    auto* layout = new QVBoxLayout(this);
    // The order here fixes the meaning of the kept position: 0 is code 3, 1 is code 2, and 2 is
    // code 4, the default that OnInitDialog asks for.
    m_pKind = AddCodeCombo(this, layout, "Q/A Select Scale :", 1270,
                           {{"1/1,000 Facilities", 3},
                            {"1/5,000 Facilities", 2},
                            {"Add Future Facilities", 4},
                            {"Visual Assurance Facilities", 6},
                            {"Underground Facilities", 1},
                            {"Underground Electronic Facilities", 5},
                            {"Underground Water Facilities", 7}});
    m_pEditor = new CQASourceFileSetEditor({"Source File Set",
                                            "Table File:",
                                            1273,
                                            {{{"Active Map...", 90},
                                              {"Index", 50},
                                              {"Reference B..", 90},
                                              {"Reference R..", 90},
                                              {"Reference T..", 90},
                                              {"Reference L..", 90}}},
                                            {1276, 1281, 1274, 1275},
                                            {"Append", "Change", "Delete", "Table Save"},
                                            "Index File",
                                            kQA10Section,
                                            QACommandFiles::SeedFiles},
                                           this, layout);
    QPushButton* setting = AddPathGroup(this, layout, "Layer Miss File", m_pLayerMissPath, 1286, "Setting", 1284);
    auto* optionRow = new QHBoxLayout();
    optionRow->addStretch();
    QPushButton* option = AddButton(this, optionRow, "Option", 1285);
    layout->addLayout(optionRow);
    QPushButton* ok = QAAddOkCancel(this, layout, "Q/A Execute", "Close");
    resize(MXDialogUnitsToPixels(this, 520, 320));

    connect(setting, &QPushButton::clicked, this, &CQA10Dlg::OnLayerMissTable);
    connect(option, &QPushButton::clicked, this, &CQA10Dlg::OnOption);
    connect(ok, &QPushButton::clicked, this, &CQA10Dlg::OnOK);
}

int CQA10Dlg::DoModal()
{
    OnInitDialog();
    return exec() == QDialog::Accepted ? MX_IDOK : MX_IDCANCEL;
}

void CQA10Dlg::OnInitDialog()
{
    // Position 2 is code 4, which agrees with the initial value of m_nKind.
    SelectStoredPosition(m_pKind, kQA10Section, 2);
    m_nKind = CodeOf(m_pKind);
    m_pEditor->FillList();
    m_pEditor->ApplyFrameOption();
    // Emptied first, so opening the dialog again does not start from the previous rows, and an
    // empty path leaves an empty table.
    m_layerMiss.RemoveAll();
    if (!m_strLayerMissPath.empty())
        QALoadLayerMissTable(m_strLayerMissPath, m_layerMiss);
    m_pLayerMissPath->setText(QAText(m_strLayerMissPath));
}

void CQA10Dlg::UpdateData()
{
    m_strLayerMissPath = m_pLayerMissPath->text().toStdString();
    m_nKind = CodeOf(m_pKind);
    // The source file set editor sits inside this dialog, so its fields are collected here; in Q/A
    // 2.0 the multi option dialog does that on its own OK.
    m_pEditor->UpdateData();
}

void CQA10Dlg::OnLayerMissTable()
{
    // Takes over a typed path first, because the editor starts from m_strLayerMissPath.
    UpdateData();
    CQALayerMissTableDlg editor(this);
    // The pipe connection skip layers use the same editor class with mode 0.
    editor.m_nMode = 1;
    editor.m_pList = &m_layerMiss;
    editor.m_strTablePath = m_strLayerMissPath;
    if (editor.DoModal() != MX_IDOK)
        return;
    m_strLayerMissPath = editor.m_strTablePath;
    // This path is kept in the profile alone, and the constructor of the next run dialog reads it
    // from there.
    MXProfile::WriteProfileString(kQA10Section, kLayerMissKey, m_strLayerMissPath);
    m_pLayerMissPath->setText(QAText(m_strLayerMissPath));
}

void CQA10Dlg::OnOption()
{
    UpdateData();
    // The skip layers and their path go by reference and are handed on only for the underground
    // kinds 1, 5 and 7; other kinds leave them untouched.
    QAOpenQA10Settings(m_nKind, m_skipLayers, m_strSkipLayerPath, this);
}

void CQA10Dlg::OnOK()
{
    UpdateData();
    MXProfile::WriteProfileInt(kQA10Section, kScaleKey, m_pKind->currentIndex());
    // The check gets the rows as OnInitDialog loaded them or as the table editor left them. If it
    // fails, the dialog stays open with the entries intact.
    if (m_pEditor->CheckSourceFileSet(m_layerMiss))
        accept();
}
