#pragma once
// A child window drawn with OpenGL in which the mouse turns (left button), moves (middle
// button) and brings nearer or farther (right button) a scene that a derived window draws
// in RenderScene. A fresh window sees the scene from 10 units away, unturned, through a
// perspective of 35 degrees.
//
// The matrices are ours (no fixed-function pipeline): Projection() and ModelView() hold
// them, DrawVertices draws coloured vertices through a matrix. Without OpenGL (no GPU
// and no software renderer, or a display that offers none) the window draws nothing;
// IsAvailable tells beforehand.
#include <QMatrix4x4>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QPoint>
#include <QRect>

#include <memory>

class QOpenGLBuffer;
class QOpenGLShaderProgram;

class CMXOpenGLWnd : public QOpenGLWidget, protected QOpenGLFunctions
{
public:
    explicit CMXOpenGLWnd(QWidget* parent = nullptr);
    ~CMXOpenGLWnd() override;

    // Places the window in the parent at the rectangle and shows it.
    bool Create(const QRect& rect, QWidget* parent);
    // Whether this program can draw with OpenGL on its display.
    static bool IsAvailable();

    // Draws the scene; empty here.
    virtual void RenderScene() {}

    const QMatrix4x4& Projection() const { return m_projection; }
    // Turned about x, then y, moved by the pan and set back by the distance.
    QMatrix4x4 ModelView() const;

    float m_fPanX = 0.0f;
    float m_fPanY = 0.0f;
    float m_fDistance = 10.0f;
    float m_fRotationX = 0.0f;
    float m_fRotationY = 0.0f;

protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

    // A vertex of DrawVertices: a position and a colour (0 to 1).
    struct Vertex
    {
        float x, y, z;
        float r, g, b;
    };
    // Draws the buffer's vertices (as DrawVertices stored them) as GL points, lines or a
    // line strip through the matrix.
    void DrawVertices(QOpenGLBuffer& buffer, unsigned int nPrimitive, int nVertices, const QMatrix4x4& matrix,
                      float fPointSize);
    // Fills a vertex buffer (made when needed).
    static void FillBuffer(std::unique_ptr<QOpenGLBuffer>& buffer, const std::vector<Vertex>& vertices);

    QMatrix4x4 m_projection;
    QRect m_rectCreate;
    QRect m_rectLast;

private:
    std::unique_ptr<QOpenGLShaderProgram> m_pProgram;
    QPoint m_ptLastMouse;
};
