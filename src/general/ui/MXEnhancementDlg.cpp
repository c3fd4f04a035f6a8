/*
 * Replaces symbols of the target data set with those of a seed file, guided by a symbol name
 * table. Browsing for a seed loads it into an engine owned by the dialog, and browsing for a table
 * fills m_listRows; OnApply needs both. The block list, m_listed and the preview all refer to
 * symbols inside m_pSeed, so FillBlockList has to follow each change of the seed. Apply leaves the
 * dialog open and can be used again with other files.
 */
#include "general/ui/MXEnhancementDlg.h"

#include "Control/MXDialogUtil.h"
#include "Control/MXFileDialog.h"
#include "Control/MXSymbolPreview.h"
#include "Platform/Prompt.h"
#include "Vector/Data/MXRecordReader.h"
#include "Vector/Data/MXResultCode.h"
#include "Vector/Engine/MXVectorEngine.h"
#include "general/MXEnhancement.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

CMXEnhancementDlg::CMXEnhancementDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(MXControlName(IDD));
    setWindowTitle("Enhancement");
    auto* layout = new QVBoxLayout(this);
    auto* files = new QGroupBox("File Location", this);
    auto* grid = new QGridLayout(files);
    grid->addWidget(new QLabel("Seed File :", files), 0, 0);
    m_pSeedPath = MXSetControlId(new QLineEdit(files), 9151);
    grid->addWidget(m_pSeedPath, 0, 1);
    auto* browseSeed = MXSetControlId(new QPushButton("...", files), 9152);
    grid->addWidget(browseSeed, 0, 2);
    grid->addWidget(new QLabel("Symbol Name Table :", files), 1, 0);
    m_pTablePath = MXSetControlId(new QLineEdit(files), 9154);
    grid->addWidget(m_pTablePath, 1, 1);
    auto* browseTable = MXSetControlId(new QPushButton("...", files), 9156);
    grid->addWidget(browseTable, 1, 2);
    layout->addWidget(files);
    auto* blocks = new QGroupBox("Block List", this);
    auto* row = new QHBoxLayout(blocks);
    m_pBlocks = MXSetControlId(new QListWidget(blocks), 9153);
    row->addWidget(m_pBlocks);
    m_pPreview = MXSetControlId(new CMXSymbolPreview(blocks), 1113);
    m_pPreview->setMinimumSize(MXDialogUnitsToPixels(this, 100, 80));
    row->addWidget(m_pPreview);
    layout->addWidget(blocks);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* apply = MXSetControlId(new QPushButton("Apply", this), 9155);
    buttons->addWidget(apply);
    auto* close = MXSetControlId(new QPushButton("Close", this), 1);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(browseSeed, &QPushButton::clicked, this, &CMXEnhancementDlg::OnBrowseSeed);
    connect(browseTable, &QPushButton::clicked, this, &CMXEnhancementDlg::OnBrowseTable);
    connect(apply, &QPushButton::clicked, this, &CMXEnhancementDlg::OnApply);
    // Close ends the dialog as accepted, so DoModal returns MX_IDOK whether or not Apply was used.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_pBlocks, &QListWidget::currentRowChanged, this, &CMXEnhancementDlg::OnSelectBlock);
}

// The order of destruction makes this step necessary: m_pSeed is destroyed as a member, while the
// preview is a child widget that the QWidget base deletes later.
CMXEnhancementDlg::~CMXEnhancementDlg()
{
    // The preview shows a definition of the seed, which goes with the dialog.
    m_pPreview->SetSymbol(nullptr);
}

int CMXEnhancementDlg::DoModal()
{
    OnInitDialog();
    return exec() == QDialog::Accepted ? MX_IDOK : MX_IDCANCEL;
}

void CMXEnhancementDlg::OnInitDialog()
{
    // The seed is not carried over from one opening to the next, although both path texts are. The
    // operator has to browse for the seed again before Apply can run.
    m_pSeed.reset();
    FillBlockList();
    m_pSeedPath->setText(QString::fromStdString(m_strSeedPath));
    m_pTablePath->setText(QString::fromStdString(m_strTablePath));
}

void CMXEnhancementDlg::OnBrowseSeed()
{
    CMXFileDialog dialog(true, "kvs", nullptr, MX_OFN_HIDEREADONLY | MX_OFN_OVERWRITEPROMPT, "Seed File(*.kvs)|*.kvs|",
                         this);
    // Cancelling here discards the seed and its path, unlike OnBrowseTable, where cancelling
    // changes nothing.
    if (dialog.DoModal() != MX_IDOK) {
        m_strSeedPath.clear();
        m_pSeed.reset();
    } else if (const std::string path = dialog.GetPathName(); path.empty()) {
        m_strSeedPath.clear();
    } else {
        m_strSeedPath = path;
        // LoadSeed returns no result. If it fails, m_pSeed is null, the list below comes out empty
        // and OnApply refuses to run.
        LoadSeed(path);
    }
    FillBlockList();
    m_pSeedPath->setText(QString::fromStdString(m_strSeedPath));
}

void CMXEnhancementDlg::LoadSeed(const std::string& path)
{
    // The list and the preview still point into the old seed until they are refilled.
    m_pPreview->SetSymbol(nullptr);
    m_listed.clear();
    m_pSeed.reset();
    // The file is read into a local engine that becomes m_pSeed only when both opening and reading
    // succeed. A partly read seed is thus freed on return and never reaches the list.
    auto seed = std::make_unique<CMXVectorEngine>();
    CMXRecordReader reader;
    if (reader.Open(path) == MX_RESULT_SUCCESS && seed->ReadSeed(reader) == MX_RESULT_SUCCESS) {
        seed->m_pszFilePath = path;
        seed->m_nDataSetId = 0;
        m_pSeed = std::move(seed);
    }
}

void CMXEnhancementDlg::FillBlockList()
{
    // Clearing, filling and selecting would emit currentRowChanged and call OnSelectBlock while
    // the rows and m_listed do not match yet. With the signals held back, the preview has to be
    // set by hand at the end.
    const QSignalBlocker quiet(m_pBlocks);
    m_pBlocks->clear();
    m_listed.clear();
    m_pPreview->SetSymbol(nullptr);
    if (!m_pSeed)
        return;
    // The symbol list can have null entries; they are left out here, so the code below may
    // dereference freely.
    for (const CMXSymbol* symbol : m_pSeed->m_mxSymbolList)
        if (symbol)
            m_listed.push_back(symbol);
    // Sorted before the names are added, so that row i of the list is m_listed[i], which
    // CurrentBlock relies on. Case is ignored: "b", "A" becomes "A", "b", and names that differ
    // only in case keep their order in the seed.
    std::stable_sort(m_listed.begin(), m_listed.end(), [](const CMXSymbol* a, const CMXSymbol* b) {
        return QString::fromStdString(a->m_pszName).compare(QString::fromStdString(b->m_pszName), Qt::CaseInsensitive) <
               0;
    });
    for (const CMXSymbol* symbol : m_listed)
        m_pBlocks->addItem(QString::fromStdString(symbol->m_pszName));
    if (!m_listed.empty()) {
        m_pBlocks->setCurrentRow(0);
        m_pPreview->SetSymbol(m_listed.front());
    }
}

const CMXSymbol* CMXEnhancementDlg::CurrentBlock() const
{
    // currentRow is -1 when nothing is selected. The result is then null, which empties the
    // preview.
    const int nRow = m_pBlocks->currentRow();
    return nRow >= 0 && nRow < static_cast<int>(m_listed.size()) ? m_listed[static_cast<std::size_t>(nRow)] : nullptr;
}

void CMXEnhancementDlg::OnSelectBlock()
{
    m_pPreview->SetSymbol(CurrentBlock());
}

void CMXEnhancementDlg::OnBrowseTable()
{
    CMXFileDialog dialog(true, "tbl", nullptr, MX_OFN_HIDEREADONLY | MX_OFN_OVERWRITEPROMPT, "Table File(*.tbl)|*.tbl|",
                         this);
    if (dialog.DoModal() != MX_IDOK)
        return;
    m_strTablePath = dialog.GetPathName();
    LoadSymbolTable(m_strTablePath);
    m_pTablePath->setText(QString::fromStdString(m_strTablePath));
}

void CMXEnhancementDlg::LoadSymbolTable(const std::string& path)
{
    // Only a file of the wrong kind is reported; the other outcomes pass without a message.
    if (MXLoadSymbolTable(path, m_listRows) == MXRuleTableLoad::WrongKind)
        MXMessageBox("올바른 Table File이 아닙니다!.", "Warning!!", MXPromptIcon::Information);
}

void CMXEnhancementDlg::OnApply()
{
    // The paths are checked before the seed, so an operator who has chosen nothing yet is asked
    // for the files and not told that loading failed.
    if (m_strSeedPath.empty() || m_strTablePath.empty()) {
        MXMessageBox("Seed File 과 Table File을 지정해주세요.", std::string(), MXPromptIcon::None);
        return;
    }
    // A path alone is not enough, since it stays set when its file could not be read. The check
    // also protects the dereference of m_pSeed below.
    if (!m_pSeed) {
        MXMessageBox("Load된 Seed Symbol 파일이 존재하지 않습니다!", std::string(), MXPromptIcon::None);
        return;
    }
    if (m_pTarget)
        MXApplySymbolTable(*m_pTarget, *m_pSeed, m_listRows);
    // The redraw comes after the symbols have changed and before the message box, so the view is
    // asked to update while the dialog is still open. The callback is optional.
    if (m_fnRedraw)
        m_fnRedraw();
    MXMessageBox("Symbol을 변경하였습니다.", std::string(), MXPromptIcon::None);
}
