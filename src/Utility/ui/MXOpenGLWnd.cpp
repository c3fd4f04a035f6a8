/*
 * Draws coloured vertices in a Qt OpenGL widget and lets the mouse turn, shift and zoom the scene.
 * Qt calls initializeGL for the state and shaders, resizeGL for the projection and paintGL for
 * each frame, which clears and hands over to RenderScene. The mouse handlers only change the
 * angles, pan and distance that ModelView reads, then request a repaint. FillBuffer and
 * DrawVertices need the widget's context to be current, as it is inside the GL callbacks.
 */
#include "Utility/ui/MXOpenGLWnd.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QOpenGLBuffer>
#include <QOpenGLContext>
#include <QOpenGLShaderProgram>
#include <QSurfaceFormat>

namespace {

// Desktop OpenGL honours gl_PointSize only with this switched on; OpenGL ES always does.
constexpr GLenum kProgramPointSize = 0x8642;

// The matrix is applied as given, so the caller of DrawVertices has to pass projection and model
// view already multiplied. The two attribute names are tied to slots 0 and 1 in initializeGL.
const char* const kVertexShader = R"(
attribute highp vec3 position;
attribute lowp vec3 colour;
uniform highp mat4 matrix;
uniform mediump float pointSize;
varying lowp vec3 fragmentColour;
void main()
{
    gl_Position = matrix * vec4(position, 1.0);
    gl_PointSize = pointSize;
    fragmentColour = colour;
}
)";

const char* const kFragmentShader = R"(
varying lowp vec3 fragmentColour;
void main()
{
    gl_FragColor = vec4(fragmentColour, 1.0);
}
)";

// A turn that leaves -360 to 360 degrees starts again from 0.
float Wrapped(float fDegrees)
{
    // Exactly 360 is kept: 359.5 plus 0.5 stays 360, while 360.5 becomes 0.
    return fDegrees < -360.0f || fDegrees > 360.0f ? 0.0f : fDegrees;
}

} // namespace

CMXOpenGLWnd::CMXOpenGLWnd(QWidget* parent) : QOpenGLWidget(parent)
{
    setObjectName(QStringLiteral("OpenGL"));
    QSurfaceFormat surface;
    surface.setRedBufferSize(8);
    surface.setGreenBufferSize(8);
    surface.setBlueBufferSize(8);
    surface.setAlphaBufferSize(8);
    surface.setDepthBufferSize(16);
    surface.setStencilBufferSize(0);
    // The format has to be set before the widget creates its context, hence in the constructor.
    setFormat(surface);
    // Moves arrive even with no button held, which keeps m_ptLastMouse up to date.
    setMouseTracking(true);
}

CMXOpenGLWnd::~CMXOpenGLWnd()
{
    // The program belongs to the context, which must be current while it goes.
    if (m_pProgram && context()) {
        makeCurrent();
        m_pProgram.reset();
        doneCurrent();
    }
}

bool CMXOpenGLWnd::IsAvailable()
{
    // Worked out on the first call and kept for the life of the process, so the Qt application
    // object has to exist before that call.
    static const bool bAvailable = [] {
        // The offscreen and minimal platforms may make a context (through an X display
        // they find in the environment) but cannot compose a GL widget into a window:
        // drawing one there crashes inside Qt.
        const QString platform = QGuiApplication::platformName();
        if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
            return false;
        QOpenGLContext context;
        return context.create();
    }();
    return bAvailable;
}

bool CMXOpenGLWnd::Create(const QRect& rect, QWidget* parent)
{
    setParent(parent);
    setGeometry(rect);
    m_rectCreate = m_rectLast = rect;
    // setParent hides a widget, so it has to be shown again here.
    show();
    return true;
}

QMatrix4x4 CMXOpenGLWnd::ModelView() const
{
    // Each call multiplies on the right, so a vertex meets them in reverse: turn about Y, turn
    // about X, pan, then push back. Panning therefore follows the screen axes whatever the
    // rotation. With distance 10 and pan (2, 0) the scene's origin lands at (2, 0, -10).
    QMatrix4x4 matrix;
    matrix.translate(0.0f, 0.0f, -m_fDistance);
    matrix.translate(m_fPanX, m_fPanY, 0.0f);
    matrix.rotate(m_fRotationX, 1.0f, 0.0f, 0.0f);
    matrix.rotate(m_fRotationY, 0.0f, 1.0f, 0.0f);
    return matrix;
}

void CMXOpenGLWnd::initializeGL()
{
    // Has to come first: the gl calls below go through the functions resolved here.
    initializeOpenGLFunctions();
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClearDepthf(1.0f);
    // Triangles wound clockwise on screen count as front faces; with back faces culled, those
    // wound the other way vanish.
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    if (!context()->isOpenGLES()) {
        glEnable(kProgramPointSize);
        // A driver that does not know the switch leaves an error behind; it changes nothing.
        glGetError();
    }
    m_pProgram = std::make_unique<QOpenGLShaderProgram>();
    m_pProgram->addShaderFromSourceCode(QOpenGLShader::Vertex, kVertexShader);
    m_pProgram->addShaderFromSourceCode(QOpenGLShader::Fragment, kFragmentShader);
    // Bound locations take effect only at the next link, so both calls stay ahead of link().
    m_pProgram->bindAttributeLocation("position", 0);
    m_pProgram->bindAttributeLocation("colour", 1);
    // Without a program DrawVertices returns at once, so a failed link leaves its drawing out
    // instead of using a broken program.
    if (!m_pProgram->link())
        m_pProgram.reset();
}

void CMXOpenGLWnd::resizeGL(int w, int h)
{
    // A zero height would make the aspect ratio below a division by zero; the previous projection
    // is kept instead.
    if (w <= 0 || h <= 0)
        return;
    m_projection.setToIdentity();
    // The vertical field of view is 35 degrees, and anything farther than 2000 units from the eye
    // is clipped.
    m_projection.perspective(35.0f, float(w) / float(h), 0.01f, 2000.0f);
}

void CMXOpenGLWnd::paintGL()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    RenderScene();
}

void CMXOpenGLWnd::mousePressEvent(QMouseEvent* event)
{
    m_ptLastMouse = event->position().toPoint();
    QOpenGLWidget::mousePressEvent(event);
}

void CMXOpenGLWnd::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    const float dx = float(point.x() - m_ptLastMouse.x());
    const float dy = float(point.y() - m_ptLastMouse.y());
    m_ptLastMouse = point;
    // Only one action applies per move, left before middle before right. At half a degree per
    // pixel, dragging 40 pixels down adds 20 degrees about the X axis.
    if (event->buttons() & Qt::LeftButton) {
        m_fRotationX = Wrapped(m_fRotationX + dy * 0.5f);
        m_fRotationY = Wrapped(m_fRotationY + dx * 0.5f);
    } else if (event->buttons() & Qt::MiddleButton) {
        m_fPanX += dx * 0.05f;
        // Subtracted because widget y grows downward while the scene's y grows upward.
        m_fPanY -= dy * 0.05f;
    } else if (event->buttons() & Qt::RightButton) {
        // Dragging down brings the scene nearer.
        m_fDistance -= dy * 0.1f;
    }
    update();
    QOpenGLWidget::mouseMoveEvent(event);
}

void CMXOpenGLWnd::FillBuffer(std::unique_ptr<QOpenGLBuffer>& buffer, const std::vector<Vertex>& vertices)
{
    if (!buffer) {
        buffer = std::make_unique<QOpenGLBuffer>(QOpenGLBuffer::VertexBuffer);
        buffer->create();
    }
    buffer->bind();
    // Replaces the buffer's whole content, so the vertex count handed to DrawVertices has to match
    // the latest fill.
    buffer->allocate(vertices.data(), int(vertices.size() * sizeof(Vertex)));
    buffer->release();
}

void CMXOpenGLWnd::DrawVertices(QOpenGLBuffer& buffer, unsigned int nPrimitive, int nVertices, const QMatrix4x4& matrix,
                                float fPointSize)
{
    if (!m_pProgram || nVertices <= 0)
        return;
    m_pProgram->bind();
    m_pProgram->setUniformValue("matrix", matrix);
    m_pProgram->setUniformValue("pointSize", fPointSize);
    buffer.bind();
    m_pProgram->enableAttributeArray(0);
    m_pProgram->enableAttributeArray(1);
    // Offsets refer to the buffer bound at this moment, so it is bound first. Position and colour
    // are three floats each, interleaved, with one Vertex as the stride.
    m_pProgram->setAttributeBuffer(0, GL_FLOAT, offsetof(Vertex, x), 3, sizeof(Vertex));
    m_pProgram->setAttributeBuffer(1, GL_FLOAT, offsetof(Vertex, r), 3, sizeof(Vertex));
    glDrawArrays(nPrimitive, 0, nVertices);
    m_pProgram->disableAttributeArray(0);
    m_pProgram->disableAttributeArray(1);
    buffer.release();
    m_pProgram->release();
}
