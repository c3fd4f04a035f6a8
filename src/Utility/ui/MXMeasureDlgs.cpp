/*
 * Shows the results of the angle, distance and area tools in modeless windows built on one base
 * class. The tools push numbers in through setters, which keep the raw value in a member and show
 * it as text; the distance window also lists the single distances. In the other direction the
 * dialogs send messages to the view when they are closed and when the area kind is clicked. The
 * base constructor installs the grid layout that the derived constructors and AddValueField
 * extend.
 */
#include "Utility/ui/MXMeasureDlgs.h"

#include "Control/MXDialogPlacement.h"
#include "Control/MXDialogUtil.h"
#include "Platform/UserMessages.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTreeWidget>

#include <cstdio>

CMXMeasureDlg::CMXMeasureDlg(int nResourceId, const char* caption, QWidget* parent)
    : QDialog(parent), m_fnSend(MXDefaultViewMessageSender())
{
    MXSetControlId(this, nResourceId);
    setWindowTitle(QString::fromUtf8(caption));
    setModal(false);
    QFont font(QStringLiteral("굴림"));
    font.setPointSize(9);
    setFont(font);
    // Constructed with the dialog as parent, the grid installs itself as its layout and is owned
    // by it. The casts of layout() in the code below rely on this exact type.
    new QGridLayout(this);
}

CMXMeasureDlg::~CMXMeasureDlg() {}

void CMXMeasureDlg::reject()
{
    // The view is told first, then the base class hides the window; the object itself stays and
    // can be shown again.
    m_fnSend(UWM_MX_TOOL_DIALOG_CLOSED, 0, 0);
    QDialog::reject();
}

QLineEdit* CMXMeasureDlg::AddValueField(int nId, const char* label)
{
    auto* grid = static_cast<QGridLayout*>(layout());
    // rowCount is at least 1 even for an empty grid, so the first field of the angle dialog lands
    // in row 1. In the distance dialog rows 0 and 1 are taken, and its fields go to rows 2 and 3.
    const int row = grid->rowCount();
    grid->addWidget(new QLabel(QString::fromUtf8(label), this), row, 0);
    auto* field = MXSetControlId(new QLineEdit(QStringLiteral("0"), this), nId);
    field->setReadOnly(true);
    grid->addWidget(field, row, 1);
    return field;
}

QString CMXMeasureDlg::FormatValue(double dValue)
{
    // The 'g' format drops trailing zeros and turns to an exponent for large values: 1234.5 stays
    // "1234.5", while 1e15 becomes "1e+15".
    return QString::number(dValue, 'g', 15);
}

// ---------------------------------------------------------------- angle

CMXAngleDlg::CMXAngleDlg(QWidget* parent) : CMXMeasureDlg(IDD, "Calculate Angle", parent)
{
    m_wndValue = AddValueField(IDC_VALUE, "Value :");
    MXKeepDialogPlace(this);
}

void CMXAngleDlg::SetValue(double dAngle)
{
    m_dValue = dAngle;
    m_wndValue->setText(FormatValue(dAngle));
}

// ---------------------------------------------------------------- distance

CMXDistanceDlg::CMXDistanceDlg(QWidget* parent) : CMXMeasureDlg(IDD, "Calculation Distance", parent)
{
    auto* grid = static_cast<QGridLayout*>(layout());
    grid->addWidget(new QLabel(QStringLiteral("Entity Distance :"), this), 0, 0, 1, 2);
    m_wndList = MXSetControlId(new QTreeWidget(this), IDC_DISTANCES);
    m_wndList->setColumnCount(1);
    m_wndList->setHeaderLabels({QStringLiteral("Distance")});
    m_wndList->setColumnWidth(0, 118);
    m_wndList->setRootIsDecorated(false);
    grid->addWidget(m_wndList, 1, 0, 1, 2);
    m_wndCurrent = AddValueField(IDC_CURRENT, "Current Distance :");
    m_wndTotal = AddValueField(IDC_TOTAL, "Total Distance :");
    MXKeepDialogPlace(this);
}

void CMXDistanceDlg::AddDistance(double dDistance)
{
    char row[400];
    // Ten fixed decimals, unlike the value fields: 12.5 is listed as 12.5000000000. The largest
    // double needs 309 digits before the point, so 400 characters are enough.
    std::snprintf(row, sizeof row, "%10.10f", dDistance);
    // Giving the list as parent appends the item and hands over its ownership; clear() later
    // deletes it.
    auto* item = new QTreeWidgetItem(m_wndList, {QString::fromLatin1(row)});
    m_wndList->scrollToItem(item);
}

void CMXDistanceDlg::SetCurrent(double dDistance)
{
    m_dCurrent = dDistance;
    m_wndCurrent->setText(FormatValue(dDistance));
}

void CMXDistanceDlg::SetTotal(double dTotal)
{
    m_dTotal = dTotal;
    m_wndTotal->setText(FormatValue(dTotal));
}

void CMXDistanceDlg::Clear()
{
    m_wndList->clear();
    // Going through the setters resets the stored numbers together with the visible texts.
    SetCurrent(0);
    SetTotal(0);
}

// ---------------------------------------------------------------- area

CMXAreaDlg::CMXAreaDlg(QWidget* parent) : CMXMeasureDlg(IDD, "Calculate Area", parent)
{
    m_wndValue = AddValueField(IDC_VALUE, "Value");
    auto* kinds = new QGroupBox(this);
    auto* row = new QHBoxLayout(kinds);
    m_wndRectangle = MXSetControlId(new QRadioButton(QStringLiteral("Rectangle"), kinds), IDC_RECTANGLE);
    m_wndPolygon = MXSetControlId(new QRadioButton(QStringLiteral("Polygon"), kinds), IDC_POLYGON);
    row->addWidget(m_wndRectangle);
    row->addWidget(m_wndPolygon);
    m_wndRectangle->setChecked(true);
    auto* group = new QButtonGroup(this);
    // The ids 0 and 1 are what OnKind receives and sends, and they have to agree with what GetKind
    // returns.
    group->addButton(m_wndRectangle, 0);
    group->addButton(m_wndPolygon, 1);
    // idClicked reports clicks, not setChecked, so presetting the rectangle sends nothing to the
    // view.
    connect(group, &QButtonGroup::idClicked, this, &CMXAreaDlg::OnKind);
    auto* grid = static_cast<QGridLayout*>(layout());
    grid->addWidget(kinds, grid->rowCount(), 0, 1, 2);
    MXKeepDialogPlace(this);
}

void CMXAreaDlg::SetValue(double dArea)
{
    m_dValue = dArea;
    m_wndValue->setText(FormatValue(dArea));
}

int CMXAreaDlg::GetKind()
{
    return m_wndPolygon->isChecked() ? 1 : 0;
}

void CMXAreaDlg::OnKind(int nKind)
{
    m_fnSend(UWM_MX_SET_AREA_KIND, 0, nKind);
}
