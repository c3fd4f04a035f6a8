#pragma once
// The "3D Viewer" dialog: one layer's points and lines drawn with OpenGL over a rectangle
// of the map, turned, moved and scaled with the mouse.
#include "view/MXGLPreviewWnd.h"

#include <QDialog>

class QLabel;

class CMXViewer3DDlg : public QDialog
{
public:
    enum
    {
        IDD = 383,
        IDC_GL_FRAME = 1575
    };
    explicit CMXViewer3DDlg(QWidget* parent = nullptr);

    int DoModal();
    // Places the preview window where the hidden frame marks its place.
    void OnInitDialog();
    void SetLayer(CMXSystemLayer* pLayer, const CMXMBR& box) { m_wndPreview->SetLayer(pLayer, box); }
    void SetBackgroundColor(std::uint32_t crColor) { m_wndPreview->SetBackgroundColor(crColor); }

    CMXGLPreviewWnd* Preview() const { return m_wndPreview; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* m_wndFrame = nullptr;
    CMXGLPreviewWnd* m_wndPreview = nullptr;
};
