/*
 * Draws one layer's points and lines with OpenGL from two vertex buffers, one for points and one
 * for line segments. Setting a layer only marks the buffers stale, and the next rendering rebuilds
 * them; turning, panning and scaling change just the matrix. Vertices and projection are both
 * relative to the rectangle's centre, so the two must be changed together.
 */
#include "view/MXGLPreviewWnd.h"

#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPoint.h"
#include "Vector/Data/MXSystemLayer.h"
#include "view/MX3DScene.h"

#include <QOpenGLBuffer>

#include <algorithm>
#include <vector>

namespace {

// Reach of the view volume in front of and behind the centre plane; whatever the turned and scaled
// layer puts beyond it is clipped.
constexpr float kDepth = 100000.0f;

bool IsEmptyBox(const CMXMBR& box)
{
    // Negated so that a box with NaN corners counts as empty too. A box of zero width or height
    // does not.
    return !(box.m_vtMin.x <= box.m_vtMax.x && box.m_vtMin.y <= box.m_vtMax.y);
}

} // namespace

CMXGLPreviewWnd::CMXGLPreviewWnd(QWidget* parent) : CMXOpenGLWnd(parent) {}

CMXGLPreviewWnd::~CMXGLPreviewWnd()
{
    // The buffers must be released with their context current, so this happens here and not in the
    // members' own destruction.
    if (context()) {
        makeCurrent();
        m_pPoints.reset();
        m_pLines.reset();
        doneCurrent();
    }
}

void CMXGLPreviewWnd::SetBackgroundColor(std::uint32_t crColor)
{
    // Red is the lowest byte: 0x0000FF gives red 1, green 0 and blue 0.
    m_fRed = float(crColor & 0xFF) / 255.0f;
    m_fGreen = float((crColor >> 8) & 0xFF) / 255.0f;
    m_fBlue = float((crColor >> 16) & 0xFF) / 255.0f;
    update();
}

void CMXGLPreviewWnd::SetLayer(CMXSystemLayer* pLayer, const CMXMBR& box)
{
    m_pLayer = pLayer;
    m_mbrBox = box;
    m_bBuffersStale = true;
    update();
}

void CMXGLPreviewWnd::ResetView()
{
    m_fPanX = m_fPanY = m_fRotationX = m_fRotationY = 0.0f;
    // Distance 10 is scale 1 in SceneModelView.
    m_fDistance = 10.0f;
    update();
}

void CMXGLPreviewWnd::FitProjection()
{
    m_projection.setToIdentity();
    if (IsEmptyBox(m_mbrBox))
        return;
    // Vertices are stored about the centre, so that float keeps map coordinates exact
    // enough.
    const CMXVertex centre = m_mbrBox.GetCentre();
    const CMXMBR view = CMX3DScene::PadToAspect(m_mbrBox, width(), height());
    m_projection.ortho(float(view.m_vtMin.x - centre.x), float(view.m_vtMax.x - centre.x),
                       float(view.m_vtMin.y - centre.y), float(view.m_vtMax.y - centre.y), -kDepth, kDepth);
}

QMatrix4x4 CMXGLPreviewWnd::SceneModelView() const
{
    // For a box of 2000 by 1000, fUnit is 200. At distance 5 the first scale is 200 * 10 / 5 = 400
    // and the last 1 / 200, so the layer appears twice as large, and a pan of 1 moves it 400 map
    // units. The lower limit on the distance keeps the scale finite.
    const double dSide = std::max(m_mbrBox.GetWidth(), m_mbrBox.GetHeight());
    const float fUnit = dSide > 0 ? float(dSide / 10.0) : 1.0f;
    const float fDistance = std::max(m_fDistance, 0.1f);
    QMatrix4x4 matrix;
    matrix.scale(fUnit * 10.0f / fDistance);
    matrix.translate(m_fPanX, m_fPanY, 0.0f);
    matrix.rotate(m_fRotationX, 1.0f, 0.0f, 0.0f);
    matrix.rotate(m_fRotationY, 0.0f, 1.0f, 0.0f);
    matrix.scale(1.0f / fUnit);
    return matrix;
}

void CMXGLPreviewWnd::BuildBuffers()
{
    m_bBuffersStale = false;
    std::vector<Vertex> points;
    std::vector<Vertex> lines;
    if (m_pLayer && !IsEmptyBox(m_mbrBox)) {
        const CMXVertex c = m_mbrBox.GetCentre();
        auto vertex = [&c](const CMXVertex& v, std::uint32_t cr) {
            return Vertex{float(v.x - c.x),
                          float(v.y - c.y),
                          float(v.z),
                          float(cr & 0xFF) / 255.0f,
                          float((cr >> 8) & 0xFF) / 255.0f,
                          float((cr >> 16) & 0xFF) / 255.0f};
        };
        for (const CMXEntity* entity : m_pLayer->m_mxEntityList) {
            if (!entity)
                continue;
            const std::uint32_t cr = entity->GetEffectiveLineColor();
            if (entity->GetType() == MX_ENTITY_POINT) {
                points.push_back(vertex(static_cast<const CMXPoint*>(entity)->m_vtPoint, cr));
            } else if (entity->GetType() == MX_ENTITY_LINE) {
                // The strip as separate segments, so that all lines go in one call.
                const CMXVertexList& list = static_cast<const CMXLine*>(entity)->m_mxVertices;
                // Four vertices give three segments, so six entries; a single vertex gives none.
                for (int i = 1; i < list.GetCount(); ++i) {
                    lines.push_back(vertex(list.m_arrVertex[i - 1], cr));
                    lines.push_back(vertex(list.m_arrVertex[i], cr));
                }
            }
        }
    }
    // Done for empty lists as well, so a removed layer's vertices do not linger.
    FillBuffer(m_pPoints, points);
    FillBuffer(m_pLines, lines);
    m_nPoints = int(points.size());
    m_nLineVertices = int(lines.size());
}

void CMXGLPreviewWnd::RenderScene()
{
    // Recomputed at each rendering, so a new window size takes effect without further handling.
    FitProjection();
    glClearColor(m_fRed, m_fGreen, m_fBlue, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!m_pLayer)
        return;
    if (m_bBuffersStale)
        BuildBuffers();
    const QMatrix4x4 matrix = m_projection * SceneModelView();
    DrawVertices(*m_pLines, GL_LINES, m_nLineVertices, matrix, 1.0f);
    DrawVertices(*m_pPoints, GL_POINTS, m_nPoints, matrix, 2.0f);
}
