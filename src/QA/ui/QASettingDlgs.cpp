/*
 * Lets the operator edit the Q/A tolerances, moving them from the application's settings into
 * number fields and, on OK, back into the settings and the profile. One base dialog serves the
 * 1/1,000 and 1/5,000 scales through a table of member and key pairs, while the underground dialog
 * chooses its values by mode. The two openers at the end map a scale code or facility kind to a
 * dialog and must set its mode before DoModal, because OnInitDialog depends on it. Fields are read
 * completely before anything is stored, so an unreadable number leaves the settings unchanged.
 */
#include "QA/ui/QASettingDlgs.h"

#include "Platform/MXAppSettings.h"
#include "Platform/Profile.h"
#include "QA/QARecords.h"
#include "QA/ui/QADialogSupport.h"
#include "QA/ui/QATableDlgs.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <charconv>

namespace {

// One tolerance: its member of the application's settings and its profile value.
struct Tolerance
{
    // A pointer to member lets the same code read and write whichever setting a table row names,
    // without a branch for each tolerance.
    double CMXAppSettings::*member;
    const char* pszKey;
};

enum class Decimals
{
    Six, // "%f"
    Two, // "%.2f": the underground and electronic values
};

std::string FormatTolerance(double dValue, Decimals decimals)
{
    if (decimals == Decimals::Six)
        return MXFormatSettingReal(dValue);
    // Large enough for the longest result: the greatest double has 309 digits before the point,
    // and a sign, the point and two decimals make 313 characters. So to_chars cannot run out of
    // room and its error code needs no test.
    char buffer[400];
    // Writes a point as the decimal sign whatever the locale, so the profile text does not vary
    // with the system's language. 0.256 becomes "0.26".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, dValue, std::chars_format::fixed, 2);
    return std::string(buffer, result.ptr);
}

// The application keeps the value as given; the profile holds it as formatted.
void StoreTolerance(const Tolerance& tolerance, double dValue, Decimals decimals)
{
    // The two can differ after rounding: with two decimals, 0.256 stays 0.256 in memory while the
    // profile gets "0.26".
    MXAppSettings().*tolerance.member = dValue;
    MXProfile::WriteProfileString(MXAppKey::Section, tolerance.pszKey, FormatTolerance(dValue, decimals));
}

// The profile keys of the five tolerances of a scale, in the dialog's order: over, under,
// angle, distance, area.
struct ScaleTolerances
{
    // The tables below fill these by position, so a change of order here must be made in them too,
    // or values would land under the wrong tolerance without a compile error.
    Tolerance over, under, angle, distance, area;
};

// Member and key must name the same tolerance in each row, since StoreTolerance writes to both
// from one row.
constexpr ScaleTolerances k1000{{&CMXAppSettings::QA1000Over_Tol, "QA1000Over_Tol"},
                                {&CMXAppSettings::QA1000Under_Tol, "QA1000Under_Tol"},
                                {&CMXAppSettings::QA1000Angle_Tol, "QA1000Angle_Tol"},
                                {&CMXAppSettings::QA1000Dist_Tol, "QA1000Dist_Tol"},
                                {&CMXAppSettings::QA1000Area_Tol, "QA1000Area_Tol"}};
constexpr ScaleTolerances k5000{{&CMXAppSettings::QA5000Over_Tol, "QA5000Over_Tol"},
                                {&CMXAppSettings::QA5000Under_Tol, "QA5000Under_Tol"},
                                {&CMXAppSettings::QA5000Angle_Tol, "QA5000Angle_Tol"},
                                {&CMXAppSettings::QA5000Dist_Tol, "QA5000Dist_Tol"},
                                {&CMXAppSettings::QA5000Area_Tol, "QA5000Area_Tol"}};

const ScaleTolerances& TolerancesOf(int nScale)
{
    // Any scale other than 1000 gets the 1/5,000 table, so a third scale would need a case of its
    // own.
    return nScale == 1000 ? k1000 : k5000;
}

// The captions and units have ids of their own so that the underground dialog can hide them
// together with their fields.
constexpr int kLabelAngle = 1411;
constexpr int kUnitAngle = 1414;
constexpr int kLabelDistance = 1412;
constexpr int kUnitDistance = 1415;

} // namespace

// ---------------------------------------------------------------- 1/1,000 and 1/5,000

CQAScaleSettingDlg::CQAScaleSettingDlg(QWidget* parent, int nIdd, int nScale, const char* pszTitle, const int (&ids)[5])
    : QDialog(parent), m_nScale(nScale)
{
    setObjectName(MXControlName(nIdd));
    setWindowTitle(pszTitle);
    auto* layout = new QVBoxLayout(this);
    auto* lineBox = new QGroupBox("기준선 초과/ 미달 한계치", this);
    auto* lineGrid = new QGridLayout(lineBox);
    // The ids arrive in the order over, under, angle, distance, area. They differ between the two
    // scales: 1304 is the over field at 1/1,000 but the area field at 1/5,000, so an id alone does
    // not tell which tolerance a field holds.
    m_pOver = QAAddLabelledEdit(lineBox, lineGrid, 0, "기준선 초과 :", ids[0]);
    m_pUnder = QAAddLabelledEdit(lineBox, lineGrid, 1, "기준선 미달 :", ids[1]);
    layout->addWidget(lineBox);
    auto* minBox = new QGroupBox("한계치 최소값", this);
    auto* minGrid = new QGridLayout(minBox);
    m_pAngle = QAAddLabelledEdit(minBox, minGrid, 0, "각도 :", ids[2], "o");
    m_pDistance = QAAddLabelledEdit(minBox, minGrid, 1, "거리 :", ids[3], "m");
    m_pArea = QAAddLabelledEdit(minBox, minGrid, 2, "면적 :", ids[4], "m²");
    layout->addWidget(minBox);
    connect(QAAddOkCancel(this, layout, "확인", "취소"), &QPushButton::clicked, this, &CQAScaleSettingDlg::OnOK);
}

int CQAScaleSettingDlg::DoModal()
{
    // Reloads the values at each opening, so edits abandoned by an earlier cancel do not show up
    // again.
    OnInitDialog();
    return exec() == QDialog::Accepted ? MX_IDOK : MX_IDCANCEL;
}

void CQAScaleSettingDlg::OnInitDialog()
{
    // Read from the settings in memory, which hold the unrounded values, and not from the profile.
    const CMXAppSettings& settings = MXAppSettings();
    const ScaleTolerances& keys = TolerancesOf(m_nScale);
    m_dOver = settings.*keys.over.member;
    m_dUnder = settings.*keys.under.member;
    m_dAngle = settings.*keys.angle.member;
    m_dDistance = settings.*keys.distance.member;
    m_dArea = settings.*keys.area.member;
    CMXNumberField::Show(m_pOver, m_dOver);
    CMXNumberField::Show(m_pUnder, m_dUnder);
    CMXNumberField::Show(m_pAngle, m_dAngle);
    CMXNumberField::Show(m_pDistance, m_dDistance);
    CMXNumberField::Show(m_pArea, m_dArea);
}

void CQAScaleSettingDlg::OnOK()
{
    // Reading stops at the first field that fails, and the dialog stays open. Members read before
    // it already have their new values, but the settings are written only further down, after all
    // five succeeded.
    if (!m_field.Read(m_pOver, m_dOver) || !m_field.Read(m_pUnder, m_dUnder) || !m_field.Read(m_pAngle, m_dAngle) ||
        !m_field.Read(m_pDistance, m_dDistance) || !m_field.Read(m_pArea, m_dArea))
        return;
    // Where this is false, the dialog still closes with OK and the entered values remain in its
    // members alone.
    if (StoresValues()) {
        const ScaleTolerances& keys = TolerancesOf(m_nScale);
        StoreTolerance(keys.angle, m_dAngle, Decimals::Six);
        StoreTolerance(keys.distance, m_dDistance, Decimals::Six);
        StoreTolerance(keys.over, m_dOver, Decimals::Six);
        StoreTolerance(keys.under, m_dUnder, Decimals::Six);
        StoreTolerance(keys.area, m_dArea, Decimals::Six);
    }
    accept();
}

CQA1000SettingDlg::CQA1000SettingDlg(QWidget* parent)
    : CQAScaleSettingDlg(parent, IDD, 1000, "1:1000 Q/A 설정", {1304, 1305, 1004, 1005, 1006})
{}

void CQA1000SettingDlg::OnInitDialog()
{
    // The opener sets m_nMode after construction, so the title cannot be settled in the
    // constructor. Modes 3 and 6 differ in the title only: both edit the same 1/1,000 tolerances,
    // and a change made under one applies to the other.
    if (m_nMode == 3)
        setWindowTitle("1:1000 Q/A Setting");
    else if (m_nMode == 6)
        setWindowTitle("VISUAL Q/A Setting");
    CQAScaleSettingDlg::OnInitDialog();
}

CQA5000SettingDlg::CQA5000SettingDlg(QWidget* parent)
    : CQAScaleSettingDlg(parent, IDD, 5000, "1:5000 Q/A 설정", {1300, 1301, 1302, 1303, 1304})
{}

// ---------------------------------------------------------------- underground

CQAUnderSettingDlg::CQAUnderSettingDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(MXControlName(IDD));
    setWindowTitle("Underground Facilities Setting");
    auto* layout = new QVBoxLayout(this);
    auto* shootBox = new QGroupBox("Over/Under Shoot Tolerence", this);
    auto* shootGrid = new QGridLayout(shootBox);
    m_pOver = QAAddLabelledEdit(shootBox, shootGrid, 0, "Over shoot :", 1306, "m");
    m_pUnder = QAAddLabelledEdit(shootBox, shootGrid, 1, "Under shoot :", 1307, "m");
    // The angle and distance rows pass ids for caption and unit as well, which the over and under
    // rows do without because they are never hidden.
    m_pAngle = QAAddLabelledEdit(shootBox, shootGrid, 2, "Angle :", 1408, "o", kLabelAngle, kUnitAngle);
    m_pDistance = QAAddLabelledEdit(shootBox, shootGrid, 3, "Distance :", 1413, "m", kLabelDistance, kUnitDistance);
    layout->addWidget(shootBox);
    auto* skipBox = MXSetControlId(new QGroupBox("Pipe Connection Skip Layer", this), 1308);
    auto* skipRow = new QHBoxLayout(skipBox);
    m_pSkipPath = new QLineEdit(skipBox);
    // The path is display only; it changes through OnSetting, together with the list it belongs
    // to.
    m_pSkipPath->setReadOnly(true);
    skipRow->addWidget(m_pSkipPath);
    auto* setting = MXSetControlId(new QPushButton("Setting", skipBox), 1030);
    skipRow->addWidget(setting);
    layout->addWidget(skipBox);
    connect(setting, &QPushButton::clicked, this, &CQAUnderSettingDlg::OnSetting);
    connect(QAAddOkCancel(this, layout, "Ok", "Cancle"), &QPushButton::clicked, this, &CQAUnderSettingDlg::OnOK);
}

int CQAUnderSettingDlg::DoModal()
{
    OnInitDialog();
    return exec() == QDialog::Accepted ? MX_IDOK : MX_IDCANCEL;
}

void CQAUnderSettingDlg::OnInitDialog()
{
    const CMXAppSettings& settings = MXAppSettings();
    bool bWater = false;
    // Each mode has its own pair of over and under settings; mode 7 adds an angle and a symbol
    // distance.
    switch (m_nMode) {
    case 1:
        setWindowTitle("Underground Facilities Setting");
        m_dOver = settings.QAUnderOver_Tol;
        m_dUnder = settings.QAUnderUnder_Tol;
        break;
    case 5:
        setWindowTitle("Underground Facilities (Electronic) Setting");
        m_dOver = settings.QAUnderEletroOver_Tol;
        m_dUnder = settings.QAUnderEletroUnder_Tol;
        break;
    case 7:
        setWindowTitle("Underground Facilities (Water) Setting");
        m_dAngle = settings.QAUnderWaterAngle_Tol;
        m_dOver = settings.QAUnderWaterOver_Tol;
        m_dUnder = settings.QAUnderWaterUnder_Tol;
        m_dSymbolDistance = settings.QAUnderWaterSymbolDist_Tol;
        bWater = true;
        break;
    // Another mode shows all the fields with whatever the members hold, and OnOK stores nothing
    // for it.
    default:
        bWater = true;
        break;
    }
    // Caption, unit and field of both rows are switched together, so in modes 1 and 5 no lone
    // label is left behind.
    for (const int nId : {kLabelAngle, kUnitAngle, 1408, kLabelDistance, kUnitDistance, 1413})
        if (QWidget* control = MXFindControl(this, nId))
            control->setVisible(bWater);
    CMXNumberField::Show(m_pOver, m_dOver);
    CMXNumberField::Show(m_pUnder, m_dUnder);
    CMXNumberField::Show(m_pAngle, m_dAngle);
    CMXNumberField::Show(m_pDistance, m_dSymbolDistance);
    m_pSkipPath->setText(QAText(m_strSkipLayerPath));
}

void CQAUnderSettingDlg::OnSetting()
{
    // The list belongs to the caller and is optional; without one there is nothing to edit.
    if (!m_pSkipLayers)
        return;
    CQALayerMissTableDlg editor(this);
    editor.m_nMode = 0;
    // The editor gets the caller's own list, so rows it puts there are not undone by cancelling
    // this settings dialog. The path, by contrast, reaches the caller on OK only.
    editor.m_pList = m_pSkipLayers;
    editor.m_strTablePath = m_strSkipLayerPath;
    if (editor.DoModal() != MX_IDOK)
        return;
    m_strSkipLayerPath = editor.m_strTablePath;
    m_pSkipPath->setText(QAText(m_strSkipLayerPath));
}

void CQAUnderSettingDlg::OnOK()
{
    if (!m_field.Read(m_pOver, m_dOver) || !m_field.Read(m_pUnder, m_dUnder))
        return;
    // The angle and distance fields are hidden in modes 1 and 5, so they are not read there: a
    // value the operator cannot see must not keep the dialog from closing.
    if (m_nMode == 7 && (!m_field.Read(m_pAngle, m_dAngle) || !m_field.Read(m_pDistance, m_dSymbolDistance)))
        return;
    switch (m_nMode) {
    case 1:
        // Modes 1 and 5 write two decimals to the profile, mode 7 six. An over shoot of 0.256 is
        // therefore kept as "0.26" here but without that rounding for water.
        StoreTolerance({&CMXAppSettings::QAUnderOver_Tol, "QAUnderOver_Tol"}, m_dOver, Decimals::Two);
        StoreTolerance({&CMXAppSettings::QAUnderUnder_Tol, "QAUnderUnder_Tol"}, m_dUnder, Decimals::Two);
        break;
    case 5:
        StoreTolerance({&CMXAppSettings::QAUnderEletroOver_Tol, "QAUnderEletroOver_Tol"}, m_dOver, Decimals::Two);
        StoreTolerance({&CMXAppSettings::QAUnderEletroUnder_Tol, "QAUnderEletroUnder_Tol"}, m_dUnder, Decimals::Two);
        break;
    case 7:
        StoreTolerance({&CMXAppSettings::QAUnderWaterAngle_Tol, "QAUnderWaterAngle_Tol"}, m_dAngle, Decimals::Six);
        StoreTolerance({&CMXAppSettings::QAUnderWaterOver_Tol, "QAUnderWaterOver_Tol"}, m_dOver, Decimals::Six);
        StoreTolerance({&CMXAppSettings::QAUnderWaterUnder_Tol, "QAUnderWaterUnder_Tol"}, m_dUnder, Decimals::Six);
        StoreTolerance({&CMXAppSettings::QAUnderWaterSymbolDist_Tol, "QAUnderWaterSymbolDist_Tol"}, m_dSymbolDistance,
                       Decimals::Six);
        break;
    default:
        break;
    }
    accept();
}

// ---------------------------------------------------------------- new address

CQANewAddressSettingDlg::CQANewAddressSettingDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(MXControlName(IDD));
    setWindowTitle("New Address Q/A Setting");
    auto* layout = new QVBoxLayout(this);
    // There are no values to collect, so OK is wired straight to accept.
    connect(QAAddOkCancel(this, layout, "Ok", "Cancle"), &QPushButton::clicked, this, &QDialog::accept);
}

int CQANewAddressSettingDlg::DoModal()
{
    return exec() == QDialog::Accepted ? MX_IDOK : MX_IDCANCEL;
}

// ---------------------------------------------------------------- openers

void QAOpenQA20Settings(short nScaleCode, QWidget* parent)
{
    // Pass set 8 checks with the 1/5,000 tolerances; the road-hole pass has none.
    if (nScaleCode == 2 || nScaleCode == 34 || nScaleCode == 8) {
        // The dialog stores its own values on OK, so the result of DoModal is not needed.
        CQA5000SettingDlg dialog(parent);
        dialog.DoModal();
    } else if (nScaleCode == 3 || nScaleCode == 35) {
        CQA1000SettingDlg dialog(parent);
        // Both codes of this branch use mode 3, whose title is the plain 1:1000 one.
        dialog.m_nMode = 3;
        dialog.DoModal();
    }
}

void QAOpenQA10Settings(short nKind, CQAGraphicList& skipLayers, std::string& skipLayerPath, QWidget* parent)
{
    switch (nKind) {
    case 2: {
        CQA5000SettingDlg dialog(parent);
        dialog.DoModal();
        break;
    }
    case 3:
    case 6: {
        CQA1000SettingDlg dialog(parent);
        // Kinds 3 and 6 double as the dialog's modes, so the kind is passed on unchanged; it picks
        // the title.
        dialog.m_nMode = nKind;
        dialog.DoModal();
        break;
    }
    case 4: {
        CQANewAddressSettingDlg dialog(parent);
        dialog.DoModal();
        break;
    }
    case 1:
    case 5:
    case 7: {
        CQAUnderSettingDlg dialog(parent);
        // The mode has the same number as the kind and decides which settings are shown and
        // stored, so it must be set before DoModal.
        dialog.m_nMode = nKind;
        // A pointer to the caller's list is enough, as the dialog is modal and gone before this
        // function returns.
        dialog.m_pSkipLayers = &skipLayers;
        dialog.m_strSkipLayerPath = skipLayerPath;
        // The dialog worked on a copy of the path, so a cancel leaves the caller's path as it was.
        if (dialog.DoModal() == MX_IDOK)
            skipLayerPath = dialog.m_strSkipLayerPath;
        break;
    }
    // An unlisted kind opens nothing, including the 0 that stands for a combo without a selection.
    default:
        break;
    }
}
