#pragma once
// The preview of one layer's points and lines with OpenGL, seen in an orthographic view
// of a rectangle of the map: the drawing area of the 3D Viewer dialog. The mouse turns,
// moves and scales the layer about the rectangle's centre, at the rectangle's scale (the
// rectangle's longer side is ten of the OpenGL window's scene units).
#include "Utility/ui/MXOpenGLWnd.h"
#include "Vector/Data/MXMBR.h"

#include <cstdint>
#include <memory>

class CMXSystemLayer;
class QOpenGLBuffer;

class CMXGLPreviewWnd : public CMXOpenGLWnd
{
public:
    explicit CMXGLPreviewWnd(QWidget* parent = nullptr);
    ~CMXGLPreviewWnd() override;

    void SetBackgroundColor(std::uint32_t crColor);
    // The layer drawn (not owned; null: nothing) and the rectangle shown.
    void SetLayer(CMXSystemLayer* pLayer, const CMXMBR& box);
    // Back to the view from above.
    void ResetView();
    // The rectangle padded to the window's shape as the projection.
    void FitProjection();
    // Clears to the background and draws the layer's points (2 pixels) and lines in their
    // line colours.
    void RenderScene() override;

    float m_fRed = 0.0f, m_fGreen = 0.0f, m_fBlue = 0.0f;
    CMXSystemLayer* m_pLayer = nullptr;
    CMXMBR m_mbrBox;

private:
    // The turns, pan and distance of the window applied about the rectangle's centre.
    QMatrix4x4 SceneModelView() const;
    void BuildBuffers();

    std::unique_ptr<QOpenGLBuffer> m_pPoints;
    std::unique_ptr<QOpenGLBuffer> m_pLines;
    int m_nPoints = 0;
    int m_nLineVertices = 0;
    bool m_bBuffersStale = true;
};
