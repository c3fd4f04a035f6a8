#pragma once
// The 3D View dialog: the points and lines inside a rectangle of the map drawn with
// their heights, seen from above, below, the sides, at an angle or by three typed
// angles, beside a small view of the three axes turned the same way. Opened modally by
// the map view's 3D view tool with the entities it selected and the rectangle.
//
// Both views are drawn by the program itself with the orthographic projection and the
// rotations of CMX3DScene, so the dialog works on any display, with or without OpenGL.
#include "Vector/Data/MXMBR.h"
#include "view/MX3DScene.h"

#include <QDialog>
#include <QWidget>

#include <functional>

class CMXCursorList;
class CMXSelect;
class QLineEdit;
class QRadioButton;

// One drawing surface of the dialog: its projection and model-view matrices and a
// drawing routine that the dialog gives it.
class CMX3DViewSurface : public QWidget
{
public:
    using Painter = std::function<void(QPainter&, const CMX3DViewSurface&)>;
    explicit CMX3DViewSurface(QWidget* parent = nullptr);

    void SetPainter(Painter painter) { m_painter = std::move(painter); }
    // A segment of world points projected onto the surface.
    QPointF ToPixel(double x, double y, double z) const;

    CMX3DScene::Matrix m_projection = CMX3DScene::Identity();
    CMX3DScene::Matrix m_modelView = CMX3DScene::Identity();
    QColor m_clearColor = Qt::black;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Painter m_painter;
};

class CMX3DViewDlg : public QDialog
{
public:
    enum
    {
        IDD = 291,
        IDC_TOP = 1096,
        IDC_BOTTOM = 1073,
        IDC_SIDE = 1074,
        IDC_FRONT = 1349,
        IDC_BACK = 1350,
        IDC_ISOMETRIC = 1351,
        IDC_R_ISOMETRIC = 1352,
        IDC_CUSTOM = 1353,
        IDC_ANGLE_X = 1204,
        IDC_ANGLE_Y = 1205,
        IDC_ANGLE_Z = 1206,
        IDC_VIEW = 1354,
        IDC_AXES = 1355,
        IDC_ANGLE_GROUP = 1356,
        IDC_FRAME = 1357,
        IDC_CUSTOM_GROUP = 1369
    };
    explicit CMX3DViewDlg(QWidget* parent = nullptr);
    ~CMX3DViewDlg() override;

    int DoModal();
    void OnInitDialog();
    // A direction radio button was chosen (0 "Top" .. 7 "Custom").
    void OnDirection(int nDirection);
    // An angle field changed.
    void OnAngleChange();

    // The entities drawn: those the caller's selection selected (not owned).
    CMXSelect* m_pSelect = nullptr;
    // The rectangle of the two clicked points.
    CMXMBR m_mbrExtent;
    // The extent padded to the shape of the large view.
    CMXMBR m_mbrView;
    int m_nDirection = 0;
    MX3DAngles m_angles{0, 0, 0};

    CMX3DViewSurface* View() const { return m_wndView; }
    CMX3DViewSurface* Axes() const { return m_wndAxes; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void SetProjections();
    void ApplyDirection();
    void WriteAngles();
    bool ReadAngles();
    void DrawEntities(QPainter& painter, const CMX3DViewSurface& surface) const;

    CMX3DViewSurface* m_wndView = nullptr;
    CMX3DViewSurface* m_wndAxes = nullptr;
    QRadioButton* m_wndDirection[8] = {};
    QLineEdit* m_wndAngle[3] = {};
    bool m_bWritingAngles = false;
};

// Draws points (2 pixels) and lines of the entities in their effective line colours;
// other kinds are passed over.
void MXDraw3DEntities(QPainter& painter, const CMX3DViewSurface& surface, const CMXCursorList& entities);
