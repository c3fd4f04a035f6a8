/*
 * Shows the selected points and lines as a picture that can be viewed from preset directions or by
 * typed angles, with a small axes picture beside it. Both pictures are surfaces holding a
 * projection and a model-view matrix, and they call a painter function on each repaint. The
 * projections depend on the surface sizes and are renewed on resize; the model-view matrices
 * depend on the direction and angles and are renewed when those change. The extent and the
 * selection must be set before DoModal, which prepares the first picture.
 */
#include "view/MX3DViewDlg.h"

#include "Vector/Data/MXCursorList.h"
#include "Vector/Data/MXEntity.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Data/MXPoint.h"
#include "Vector/Edit/MXSelect.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPolygonF>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cstdint>

namespace {

// Half the depth of the viewing box. Project works out no depth, so this value neither moves a
// pixel nor cuts off a high point.
constexpr double kDepth = 100000.0;

QColor ColorOfRef(std::uint32_t cr)
{
    // Red is in the lowest byte: 0x0000FF gives pure red and 0xFF0000 pure blue.
    return QColor(int(cr & 0xFF), int((cr >> 8) & 0xFF), int((cr >> 16) & 0xFF));
}

// Dialog units of the dialog's 9-point font, about 1.5 x 1.75 pixels.
int DluX(int n)
{
    // Integer division drops the fraction: 260 units give 390 pixels, and 65 give 97.
    return n * 3 / 2;
}
int DluY(int n)
{
    return n * 7 / 4;
}

} // namespace

// ---------------------------------------------------------------- drawing surface

CMX3DViewSurface::CMX3DViewSurface(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QPointF CMX3DViewSurface::ToPixel(double x, double y, double z) const
{
    // Uses the surface's size at the time of the call, so the pixels follow a resize.
    double px = 0.0, py = 0.0;
    CMX3DScene::Project(m_projection, m_modelView, x, y, z, width(), height(), px, py);
    return QPointF(px, py);
}

void CMX3DViewSurface::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_clearColor);
    // Without a painter function the surface shows just its clear colour.
    if (m_painter)
        m_painter(painter, *this);
}

// Draws in list order with no depth test, so a later entity covers an earlier one whichever is
// nearer. Null entries and types other than point and line are skipped.
void MXDraw3DEntities(QPainter& painter, const CMX3DViewSurface& surface, const CMXCursorList& entities)
{
    for (CMXEntity* entity : entities) {
        if (!entity)
            continue;
        const QColor colour = ColorOfRef(entity->GetEffectiveLineColor());
        if (entity->GetType() == MX_ENTITY_POINT) {
            const CMXVertex& v = static_cast<const CMXPoint*>(entity)->m_vtPoint;
            const QPointF p = surface.ToPixel(v.x, v.y, v.z);
            painter.fillRect(QRectF(p.x() - 1.0, p.y() - 1.0, 2.0, 2.0), colour);
        } else if (entity->GetType() == MX_ENTITY_LINE) {
            const CMXVertexList& list = static_cast<const CMXLine*>(entity)->m_mxVertices;
            QPolygonF strip;
            for (int i = 0; i < list.m_nCount; ++i)
                strip << surface.ToPixel(list.m_arrVertex[i].x, list.m_arrVertex[i].y, list.m_arrVertex[i].z);
            painter.setPen(QPen(colour, 1.0));
            painter.drawPolyline(strip);
        }
    }
}

// ---------------------------------------------------------------- dialog

CMX3DViewDlg::CMX3DViewDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(IDD));
    setWindowTitle(QStringLiteral("3D View"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    QFont dialogFont(QStringLiteral("굴림"));
    dialogFont.setPointSize(9);
    setFont(dialogFont);

    auto* frame = new QGroupBox(this);
    frame->setObjectName(QString::number(IDC_FRAME));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    outer->addWidget(frame);
    auto* row = new QHBoxLayout(frame);

    m_wndView = new CMX3DViewSurface(frame);
    m_wndView->setObjectName(QString::number(IDC_VIEW));
    m_wndView->setMinimumSize(DluX(260), DluY(252));
    m_wndView->SetPainter(
        [this](QPainter& painter, const CMX3DViewSurface& surface) { DrawEntities(painter, surface); });
    row->addWidget(m_wndView, 1);

    auto* column = new QVBoxLayout;
    row->addLayout(column, 0);
    auto* angleGroup = new QGroupBox(QStringLiteral("Angle"), frame);
    angleGroup->setObjectName(QString::number(IDC_ANGLE_GROUP));
    auto* radios = new QVBoxLayout(angleGroup);
    // The position in these arrays is also the direction number given to OnDirection, so both must
    // keep the order of CMX3DScene::Direction, from Top at 0 to Custom at 7.
    static constexpr int kIds[8] = {IDC_TOP,  IDC_BOTTOM,    IDC_SIDE,        IDC_FRONT,
                                    IDC_BACK, IDC_ISOMETRIC, IDC_R_ISOMETRIC, IDC_CUSTOM};
    static constexpr const char* kTexts[8] = {"Top",  "Bottom",    "Side",        "Front",
                                              "Back", "Isometric", "R-Isometric", "Custom"};
    auto* group = new QButtonGroup(this);
    for (int i = 0; i < 8; ++i) {
        m_wndDirection[i] = new QRadioButton(QString::fromUtf8(kTexts[i]), angleGroup);
        m_wndDirection[i]->setObjectName(QString::number(kIds[i]));
        group->addButton(m_wndDirection[i], i);
        radios->addWidget(m_wndDirection[i]);
        // clicked comes from the user's press and not from setChecked, so checking the first
        // button in code does not run OnDirection.
        connect(m_wndDirection[i], &QRadioButton::clicked, this, [this, i] { OnDirection(i); });
    }
    m_wndDirection[0]->setChecked(true);
    column->addWidget(angleGroup);

    auto* customGroup = new QGroupBox(QStringLiteral("Custom"), frame);
    customGroup->setObjectName(QString::number(IDC_CUSTOM_GROUP));
    auto* grid = new QGridLayout(customGroup);
    static constexpr int kLabelIds[3] = {1366, 1367, 1368};
    static constexpr int kEditIds[3] = {IDC_ANGLE_X, IDC_ANGLE_Y, IDC_ANGLE_Z};
    static constexpr const char* kAxes[3] = {"x", "y", "z"};
    for (int i = 0; i < 3; ++i) {
        auto* label = new QLabel(QString::fromUtf8(kAxes[i]), customGroup);
        label->setObjectName(QString::number(kLabelIds[i]));
        m_wndAngle[i] = new QLineEdit(QStringLiteral("0"), customGroup);
        m_wndAngle[i]->setObjectName(QString::number(kEditIds[i]));
        // The fields open for typing when Custom is chosen and close again with a preset.
        m_wndAngle[i]->setEnabled(false);
        grid->addWidget(label, i, 0);
        grid->addWidget(m_wndAngle[i], i, 1);
        // textChanged also fires when the program sets the text, which is why WriteAngles raises a
        // flag that OnAngleChange tests.
        connect(m_wndAngle[i], &QLineEdit::textChanged, this, [this] { OnAngleChange(); });
    }
    column->addWidget(customGroup);

    m_wndAxes = new CMX3DViewSurface(frame);
    m_wndAxes->setObjectName(QString::number(IDC_AXES));
    m_wndAxes->setFixedSize(DluX(65), DluY(67));
    m_wndAxes->m_clearColor = QColor(0, 0, 0, 0);
    m_wndAxes->SetPainter([](QPainter& painter, const CMX3DViewSurface& surface) {
        // Three lines of 100 units from the origin: x is white, y yellow and z red. They turn with
        // the map, as ApplyDirection gives both surfaces the same direction and angles.
        const QPointF origin = surface.ToPixel(0, 0, 0);
        painter.setPen(QPen(Qt::white, 1.0));
        painter.drawLine(origin, surface.ToPixel(100, 0, 0));
        painter.setPen(QPen(Qt::yellow, 1.0));
        painter.drawLine(origin, surface.ToPixel(0, 100, 0));
        painter.setPen(QPen(Qt::red, 1.0));
        painter.drawLine(origin, surface.ToPixel(0, 0, 100));
    });
    column->addWidget(m_wndAxes, 0, Qt::AlignRight);
    column->addStretch(1);
}

CMX3DViewDlg::~CMX3DViewDlg() = default;

// Returns 1 however the dialog was closed, so the result tells the caller nothing about the
// choice.
int CMX3DViewDlg::DoModal()
{
    OnInitDialog();
    exec();
    return 1;
}

void CMX3DViewDlg::OnInitDialog()
{
    // The dialog is never smaller than it opens.
    adjustSize();
    setMinimumSize(sizeHint());
    m_nDirection = CMX3DScene::Top;
    m_wndDirection[0]->setChecked(true);
    WriteAngles();
    // Comes after adjustSize because it reads the sizes of the surfaces. ApplyDirection is last,
    // since it asks for the repaint.
    SetProjections();
    ApplyDirection();
}

void CMX3DViewDlg::SetProjections()
{
    // Padded afresh from the original extent and not from the last padded box, so repeated
    // resizing does not make the picture shrink step by step.
    m_mbrView = CMX3DScene::PadToAspect(m_mbrExtent, m_wndView->width(), m_wndView->height());
    m_wndView->m_projection = CMX3DScene::Ortho(m_mbrView.m_vtMin.x, m_mbrView.m_vtMax.x, m_mbrView.m_vtMin.y,
                                                m_mbrView.m_vtMax.y, -kDepth, kDepth);
    const int w2 = m_wndAxes->width(), h2 = std::max(1, m_wndAxes->height());
    // The axes box is 140 units high, from -20 to 120, and as wide as the surface's shape asks,
    // about x = 50. At 97 x 117 pixels n is 116 and u is 58, so x runs from -8 to 108. The minimum
    // of 1 for the height avoids a division by zero.
    const int n = int(double(w2) / h2 * 140.0);
    const int u = n / 2;
    m_wndAxes->m_projection = CMX3DScene::Ortho(50 - u, 50 + u, -20, 120, -kDepth, kDepth);
}

void CMX3DViewDlg::ApplyDirection()
{
    // The turn is about the centre of the extent at height 0. Padding keeps that centre, so it
    // stays in the middle of the picture in any direction. The axes turn about (50, 50), the
    // middle of their own box.
    const CMXVertex centre = m_mbrExtent.GetCentre();
    m_wndView->m_modelView = CMX3DScene::Rotation(m_nDirection, m_angles, centre.x, centre.y);
    m_wndAxes->m_modelView = CMX3DScene::Rotation(m_nDirection, m_angles, 50.0, 50.0);
    m_wndView->update();
    m_wndAxes->update();
}

void CMX3DViewDlg::WriteAngles()
{
    // Each setText can fire textChanged. The flag keeps OnAngleChange from reading the fields
    // while some hold new values and others old ones.
    m_bWritingAngles = true;
    m_wndAngle[0]->setText(QString::number(m_angles.x));
    m_wndAngle[1]->setText(QString::number(m_angles.y));
    m_wndAngle[2]->setText(QString::number(m_angles.z));
    m_bWritingAngles = false;
}

// Takes the three fields together or not at all: with "30", an empty field and "0" it returns
// false and m_angles is unchanged. This lets a half-typed number such as "-" pass without
// disturbing the picture.
bool CMX3DViewDlg::ReadAngles()
{
    int values[3] = {};
    for (int i = 0; i < 3; ++i) {
        bool bOk = false;
        values[i] = m_wndAngle[i]->text().trimmed().toInt(&bOk);
        if (!bOk)
            return false; // the previous angles stay until the field holds a whole number
    }
    m_angles = {values[0], values[1], values[2]};
    return true;
}

void CMX3DViewDlg::OnDirection(int nDirection)
{
    if (nDirection == CMX3DScene::Custom) {
        // The typed angles take effect when one of them is edited.
        m_nDirection = nDirection;
        // The fields still hold the angles of the last preset, which serve as the starting values:
        // after Isometric they read 315, 0 and 45. The picture does not change yet.
        for (QLineEdit* edit : m_wndAngle)
            edit->setEnabled(true);
        return;
    }
    // Pressing the current preset again does nothing. Coming from Custom the direction differs, so
    // the preset's angles replace the typed ones.
    if (nDirection == m_nDirection)
        return;
    m_nDirection = nDirection;
    for (QLineEdit* edit : m_wndAngle)
        edit->setEnabled(false);
    m_angles = CMX3DScene::AnglesOf(nDirection);
    WriteAngles();
    ApplyDirection();
}

void CMX3DViewDlg::OnAngleChange()
{
    // Reacts to typing in Custom only; text written by the program, or while a preset is chosen,
    // is ignored.
    if (m_bWritingAngles || m_nDirection != CMX3DScene::Custom)
        return;
    if (ReadAngles())
        ApplyDirection();
}

void CMX3DViewDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // A new size changes the padding and the projections but not the rotation, so the direction is
    // not applied again.
    SetProjections();
}

void CMX3DViewDlg::DrawEntities(QPainter& painter, const CMX3DViewSurface& surface) const
{
    // The selection is read at each repaint through a pointer, so it must outlive the open dialog.
    // Without one the picture stays empty.
    if (m_pSelect)
        MXDraw3DEntities(painter, surface, m_pSelect->m_listSelected);
}
