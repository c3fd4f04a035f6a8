/*
 * Collects two lists of layer names and a file name for an export, and closes with OK only when
 * the three fields are filled in. The caller runs DoModal and, after MX_IDOK, reads the public
 * members. The widgets hold the current text; ReadControls copies it into the strings, and accept
 * then splits the layer strings into the arrays.
 */
#include "Utility/ui/MXExportExcelDlg.h"

#include "Control/MXDialogUtil.h"
#include "Control/MXFileDialog.h"
#include "Platform/Prompt.h"
#include "Utility/MXMapSheetFiles.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

CMXExportExcelDlg::CMXExportExcelDlg(QWidget* pParent) : QDialog(pParent)
{
    setObjectName(QString::number(IDD));
    setWindowTitle(QStringLiteral("Export To Excel"));
    auto* layout = new QGridLayout(this);
    auto edit = [this](int id) {
        auto* field = new QLineEdit(this);
        field->setObjectName(QString::number(id));
        return field;
    };
    layout->addWidget(new QLabel(QStringLiteral("Polygon Layer(s) :"), this), 0, 0);
    layout->addWidget(m_wndPolygonLayers = edit(IDC_POLYGON_LAYERS), 0, 1, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("Text Layer(s) :"), this), 1, 0);
    layout->addWidget(m_wndTextLayers = edit(IDC_TEXT_LAYERS), 1, 1, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("Excel File Name :"), this), 2, 0, 1, 3);
    layout->addWidget(m_wndFileName = edit(IDC_FILE_NAME), 3, 0, 1, 2);
    auto* browse = new QPushButton(QStringLiteral("..."), this);
    browse->setObjectName(QString::number(IDC_BROWSE));
    // Without this, the browse button would become the default while it has the focus, and Enter
    // would press it instead of OK.
    browse->setAutoDefault(false);
    connect(browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
    layout->addWidget(browse, 3, 2);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QString::number(MX_IDOK));
    ok->setDefault(true);
    // accept is virtual, so the click reaches the override below with its checks.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QString::number(MX_IDCANCEL));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(ok, 4, 1);
    layout->addWidget(cancel, 4, 2);
}

int CMXExportExcelDlg::DoModal()
{
    return exec() == QDialog::Accepted ? MX_IDOK : MX_IDCANCEL;
}

void CMXExportExcelDlg::ReadControls()
{
    m_strPolygonLayers = m_wndPolygonLayers->text().toStdString();
    m_strTextLayers = m_wndTextLayers->text().toStdString();
    m_strFileName = m_wndFileName->text().toStdString();
}

void CMXExportExcelDlg::OnBrowse()
{
    ReadControls();
    CMXFileDialog dialog(false, "csv", nullptr, 0, "Excel Files(*.csv)|*.csv||", this);
    // Cancelling leaves the file name field as it was.
    if (dialog.DoModal() != MX_IDOK)
        return;
    m_strFileName = dialog.GetPathName();
    // The field must be updated too, because accept reads the name from it again.
    m_wndFileName->setText(QString::fromStdString(m_strFileName));
}

void CMXExportExcelDlg::accept()
{
    // The fields may have been edited since the last browse, so their text replaces the members.
    ReadControls();
    if (m_strPolygonLayers.empty() || m_strTextLayers.empty() || m_strFileName.empty()) {
        MXMessageBox("Input one or more polygon layer and text layer. And input the excel file name.");
        // Returning without the base class call keeps the dialog open with its text.
        return;
    }
    // The arrays are filled only after the check, so a refused OK leaves them unchanged.
    m_arrPolygonLayers = MXSplitLayerNames(m_strPolygonLayers);
    m_arrTextLayers = MXSplitLayerNames(m_strTextLayers);
    QDialog::accept();
}
