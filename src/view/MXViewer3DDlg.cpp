#include "view/MXViewer3DDlg.h"

#include "Control/MXDialogUtil.h"

#include <QLabel>
#include <QResizeEvent>

namespace {
// The template's 299 x 305 dialog units at the 9-point font, about 1.5 x 1.75 pixels each.
constexpr int kWidth = 299 * 3 / 2;
constexpr int kHeight = 305 * 7 / 4;
} // namespace

CMXViewer3DDlg::CMXViewer3DDlg(QWidget* parent) : QDialog(parent)
{
    MXSetControlId(this, IDD);
    setWindowTitle(QStringLiteral("3D Viewer"));
    QFont font(QStringLiteral("굴림"));
    font.setPointSize(9);
    setFont(font);
    resize(kWidth, kHeight);
    m_wndFrame = MXSetControlId(new QLabel(this), IDC_GL_FRAME);
    m_wndFrame->setGeometry(0, 1, kWidth - 1, kHeight - 2);
    m_wndFrame->hide();
    m_wndPreview = new CMXGLPreviewWnd;
    OnInitDialog();
}

void CMXViewer3DDlg::OnInitDialog()
{
    m_wndPreview->Create(m_wndFrame->geometry(), this);
}

int CMXViewer3DDlg::DoModal()
{
    return exec() == QDialog::Accepted ? MX_IDOK : MX_IDCANCEL;
}

void CMXViewer3DDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The drawing keeps filling the dialog as the operator sizes it.
    m_wndFrame->setGeometry(0, 1, width() - 1, height() - 2);
    m_wndPreview->setGeometry(m_wndFrame->geometry());
}
