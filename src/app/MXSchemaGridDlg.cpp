/*
 * Builds the schema window from three stacked parts: a file combo box, a property grid and a block
 * of buttons made from a table. Widgets get their numeric control ids as they are created, and
 * Qt's parent ownership frees them with the dialog. The constructor leaves the settings category
 * out, so a caller adds it through FillDocumentSettings.
 */
#include "app/MXSchemaGridDlg.h"

#include "Control/MXDialogUtil.h"
#include "Control/MXPropertyGrid.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidgetItem>

CMXSchemaGridDlg::CMXSchemaGridDlg(QWidget* pParent) : QDialog(pParent)
{
    MXSetControlId(this, IDD);
    setWindowTitle(QStringLiteral("데이터베이스 스키마 관리"));
    auto* layout = new QGridLayout(this);
    auto* files = new QGroupBox(this);
    auto* filesLayout = new QGridLayout(files);
    filesLayout->addWidget(new QLabel(QStringLiteral("DB Files"), files), 0, 0);
    m_wndFiles = MXSetControlId(new QComboBox(files), IDC_DB_FILES);
    filesLayout->addWidget(m_wndFiles, 0, 1);
    layout->addWidget(files, 0, 0, 1, 4);
    m_pGrid = MXSetControlId(new CMXPropertyGrid(this), IDC_GRID_FRAME);
    layout->addWidget(m_pGrid, 1, 0, 1, 4);
    auto* buttons = new QGroupBox(this);
    auto* buttonsLayout = new QGridLayout(buttons);
    const struct
    {
        int id;
        const char* text;
    } kButtons[] = {{1619, "Collapse/Expand All"}, {1620, "추가"},  {1621, "변경"}, {1622, "삭제"}, {1123, "불러오기"},
                    {1229, "다른 이름으로 저장"},  {1230, "초기화"}};
    int n = 0;
    for (const auto& b : kButtons) {
        auto* button = MXSetControlId(new QPushButton(QString::fromUtf8(b.text), buttons), b.id);
        // Push buttons in a QDialog are auto-default otherwise, and Enter would press one of them.
        button->setAutoDefault(false);
        // Four buttons to a row: the seventh, n = 6, lands in row 1, column 2.
        buttonsLayout->addWidget(button, n / 4, n % 4);
        ++n;
    }
    layout->addWidget(buttons, 2, 0, 1, 4);
}

int CMXSchemaGridDlg::DoModal()
{
    // Every result other than Accepted, closing the window included, comes back as MX_IDCANCEL.
    return exec() == QDialog::Accepted ? MX_IDOK : MX_IDCANCEL;
}

void CMXSchemaGridDlg::FillDocumentSettings()
{
    QTreeWidgetItem* category = m_pGrid->AddCategory(QStringLiteral("Document Settings"));
    category->setToolTip(0, QStringLiteral("Document Settings Category"));
    m_pGrid->AddBoolItem(category, QStringLiteral("SaveOnClose"), true);
    // The dialog's own font at the time of the call, written as text.
    m_pGrid->AddTextItem(category, QStringLiteral("WindowFont"), font().toString());
    m_pGrid->AddTextItem(category, QStringLiteral("WindowSize"), QStringLiteral("100; 100"));
    category->setExpanded(true);
}
