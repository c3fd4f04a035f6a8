/*
 * Builds the coordinate transformation dialog and moves its settings between the controls, the
 * profile section and the caller's MXCoordalDialogValues. Construction creates and connects the
 * widgets, then fills them from the profile with the rules held back by m_bLoading. After that a
 * change in a list runs a handler that refills origins, loads a datum preset or switches controls
 * on and off. The lists carry numeric codes as item data, which the rules and the caller use,
 * while the profile stores list positions. On OK, accept() gathers a copy of the values, has the
 * grid files read if they are needed, and then saves and hands over the result.
 */
#include "MXTransformationDlg.h"

#include "Control/MXDialogUtil.h"
#include "Control/MXFileDialog.h"
#include "Control/MXNumericEdit.h"
#include "Platform/Profile.h"
#include "Platform/Prompt.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr const char* SECTION = "Coordal";
// Shared by the user-defined rows of the three origin tables, so FillOriginList can find that
// entry again by its code after a change of coordinate system.
constexpr int USER_ORIGIN = 0xFFFF;

// One row of a fixed list: the UTF-8 text shown and the code kept as item data. SelectedData
// returns the code, but the profile keeps the row's position, so reordering a table changes what a
// stored profile selects.
struct MXListEntry
{
    const char* text;
    int data;
};
constexpr MXListEntry kEllipsoids[] = {{"Bessel(1841)", 1}, {"WGS84(1984)", 2}, {"GRS80(1980)", 4}};
constexpr MXListEntry kCoordinates[] = {
    {"경위도 좌표계", 257}, {"TM 좌표계", 258}, {"UTM 좌표계", 260}, {"UTM-K 좌표계", 264}};
constexpr MXListEntry kModels[] = {{"Moldensky(User define)", 1}, {"Moldensky(1/1,000)", 2}, {"Moldensky(1/5,000)", 4}};
// ApplyDatumEnableRules compares these codes as literals; a code changed here must be changed
// there too.
constexpr MXListEntry kParameterKinds[] = {
    {"3 Parameter", 257}, {"4 Parameter", 258}, {"6 Parameter", 259}, {"7 Parameter", 264}};

// One projection origin with the numbers ShowOriginValues writes into the edits. addX is the east
// constant and addY the north one, as the dialog labels them.
struct MXOrigin
{
    const char* text;
    int data;
    double latitude, longitude, addX, addY, scale;
};
constexpr MXOrigin kTmOrigins[] = {
    {"125(서부원점)", 257, 38, 125, 200000, 500000, 1}, {"127(중부원점)", 258, 38, 127, 200000, 500000, 1},
    {"129(동부원점)", 260, 38, 129, 200000, 500000, 1}, {"131(동해원점)", 264, 38, 131, 200000, 500000, 1},
    {"127(제주원점)", 272, 38, 127, 200000, 550000, 1}, {"사용자 정의", USER_ORIGIN, 38, 128, 400000, 600000, 0.9999}};
constexpr MXOrigin kUtmOrigins[] = {{"51 Zone(123)", 513, 0, 123, 500000, 0, 0.9996},
                                    {"52 Zone(129)", 514, 0, 129, 500000, 0, 0.9996},
                                    {"사용자 정의", USER_ORIGIN, 0, 129, 500000, 0, 0.9996}};
constexpr MXOrigin kUtmKOrigins[] = {{"UTM-K", 1025, 38, 127.5, 1000000, 2000000, 0.9996},
                                     {"사용자 정의", USER_ORIGIN, 38, 127.5, 1000000, 2000000, 0.9996}};
// Shown when no origin is selected, as with geographic coordinates, whose origin list is empty:
// zeros with a neutral scale of 1.
constexpr MXOrigin kGeographicValues = {"", 0, 0, 0, 0, 0, 1};

// Returns the rows in table order, which is also the order of the combo box items, so a combo
// index can be used on the result. Geographic coordinates and the 0 of an empty selection give an
// empty vector.
std::vector<MXOrigin> OriginsOf(int nCoord)
{
    switch (nCoord) {
    case MX_COORD_TM:
        return {std::begin(kTmOrigins), std::end(kTmOrigins)};
    case MX_COORD_UTM:
        return {std::begin(kUtmOrigins), std::end(kUtmOrigins)};
    case MX_COORD_UTMK:
        return {std::begin(kUtmKOrigins), std::end(kUtmKOrigins)};
    default:
        return {};
    }
}

// Seven-parameter presets: ΔX, ΔY, ΔZ (m), Rx, Ry, Rz (″), scale.
using MXPreset = std::array<double, 7>;
// The opposite directions are kept as separate rows: translations and rotations change sign and
// the scale is 2 minus the other, as 1.00000634236068 and 0.99999365763932 add up to 2. A change
// to one row needs the matching change in its partner.
constexpr MXPreset kBesselToWgs84 = {-145.873751, 503.347515,  684.741892,      -1.161703177,
                                     2.346569628, 1.591898159, 1.00000634236068};
constexpr MXPreset kWgs84ToBessel = {145.873751,   -503.347515,  -684.741892,     1.161703177,
                                     -2.346569628, -1.591898159, 0.99999365763932};
constexpr MXPreset kBesselToGrs80 = {-145.907, 505.034, 685.756, -1.162, 2.347, 1.592, 1.000006342};
constexpr MXPreset kGrs80ToBessel = {145.907, -505.034, -685.756, 1.162, -2.347, -1.592, 0.999993658};
constexpr MXPreset kBesselToWgs84Model4 = {-144.778, 503.702, 684.67, 0, 0, 0, 1};
constexpr MXPreset kWgs84ToBesselModel4 = {144.778, -503.702, -684.67, 0, 0, 0, 1};
constexpr MXPreset kNoShift = {0, 0, 0, 0, 0, 0, 1};

// The arguments are ellipsoid codes, 1 for Bessel, 2 for WGS84 and 4 for GRS80. The model matters
// just between Bessel and WGS84, where the 1/5,000 model takes a pure translation. Pairs not
// listed, equal ellipsoids and WGS84 with GRS80 among them, get the null shift.
MXPreset PresetFor(int nIn, int nOut, int nModel)
{
    if (nIn == 1 && nOut == 4)
        return kBesselToGrs80;
    if (nIn == 4 && nOut == 1)
        return kGrs80ToBessel;
    if (nIn == 1 && nOut == 2)
        return nModel == MX_MODEL_5000 ? kBesselToWgs84Model4 : kBesselToWgs84;
    if (nIn == 2 && nOut == 1)
        return nModel == MX_MODEL_5000 ? kWgs84ToBesselModel4 : kWgs84ToBessel;
    return kNoShift;
}

// printf's text without its trailing zeros; the point stays ("0.", "1.").
QString WithoutTrailingZeros(const QString& text)
{
    QString result = text;
    // Without the test for a point, a whole number such as "100" would be cut to "1".
    if (result.contains('.'))
        while (result.endsWith('0'))
            result.chop(1);
    return result;
}

// A value with the fifteen significant digits a double carries, in plain decimals and
// without trailing zeros: the float noise of a longer print is left out.
QString PreciseText(double dValue)
{
    // Zero has no finite logarithm, and casting an infinite or NaN result to int below would be
    // undefined.
    if (dValue == 0 || !std::isfinite(dValue))
        return QStringLiteral("0");
    // Decimals are 14 less the decimal exponent. For 684.741892 the exponent is 2, which gives 12
    // decimals; for 0.99999365763932 it is -1, which gives 15. From 1e15 upwards the count would
    // turn negative, so it is held at 0.
    const int nDecimals = std::max(0, 14 - static_cast<int>(std::floor(std::log10(std::fabs(dValue)))));
    QString text = WithoutTrailingZeros(QString::number(dValue, 'f', nDecimals));
    // A whole number arrives here as "1." and leaves as "1".
    if (text.endsWith('.'))
        text.chop(1);
    return text;
}

// The leading decimal number of a text, as the C library reads it (0 when there is
// none), independent of the locale.
double LeadingDecimal(const QString& text)
{
    const std::string s = text.trimmed().toStdString();
    const char* begin = s.c_str();
    // std::from_chars accepts a minus sign but no leading plus, so "+3.5" would otherwise read as
    // 0.
    if (*begin == '+')
        ++begin;
    // from_chars leaves this untouched when it finds no number or one out of range, so the result
    // is then 0. Text behind the number is ignored: "127.5x" gives 127.5.
    double value = 0;
    std::from_chars(begin, s.c_str() + s.size(), value);
    return value;
}

// A profile value as the classic 256-character buffer holds it.
std::string ProfileText(const char* key, const char* defaultValue)
{
    std::string text = MXProfile::GetProfileString(SECTION, key, defaultValue);
    if (text.size() > 255)
        text.resize(255);
    return text;
}

// atoi turns text without a leading number into 0, so a garbled entry means the first row. Range
// is not checked here; SelectPosition or LoadSide does that.
int ProfilePosition(const char* key, const char* defaultValue)
{
    return std::atoi(ProfileText(key, defaultValue).c_str());
}

// Looks at the first character alone: "1" and "10" count as checked, while "0", "true" and an
// empty text do not.
bool ProfileCheck(const char* key)
{
    return ProfileText(key, "0").rfind('1', 0) == 0;
}

void WriteText(const std::string& key, const QString& text)
{
    MXProfile::WriteProfileString(SECTION, key, text.toStdString());
}

// A position outside the list keeps the current selection. Qt selects the first item when an empty
// combo box is filled, so a freshly built list stays on its first row.
void SelectPosition(QComboBox* list, int nPosition)
{
    if (nPosition >= 0 && nPosition < list->count())
        list->setCurrentIndex(nPosition);
}

// Gives 0 when nothing is selected. No row of the tables uses 0 as its code, so callers can take
// it as no choice.
int SelectedData(const QComboBox* list)
{
    return list->currentIndex() < 0 ? 0 : list->currentData().toInt();
}

// The items are added before BuildControls connects the list, so the index change caused by the
// first item reaches no handler.
QComboBox* MakeList(QWidget* parent, int id, std::initializer_list<MXListEntry> entries)
{
    auto* list = MXSetControlId(new QComboBox(parent), id);
    for (const MXListEntry& entry : entries)
        list->addItem(QString::fromUtf8(entry.text), entry.data);
    return list;
}

CMXNumericEdit* MakeNumber(QWidget* parent, int id, int nKind = MX_INPUT_REAL)
{
    return MXSetControlId(new CMXNumericEdit(nKind, 40, nKind == MX_INPUT_INTEGER ? 0 : -1e12, 1e12, parent), id);
}

// The right double-clicks counted for the version box, across dialogs.
int g_nVersionClicks = 0;

} // namespace

// Keeps a reference to the caller's values, which must outlive the dialog. The font comes first
// because control widths are then asked in dialog units, which rest on it. BuildControls must run
// before LoadProfile, which writes into the widgets it creates.
CMXTransformationDlg::CMXTransformationDlg(MXCoordalDialogValues& values, QWidget* pParent)
    : QDialog(pParent), m_values(values)
{
    setObjectName(MXControlName(IDD));
    setWindowTitle(QStringLiteral("좌표변환 (Map)"));
    QFont font(QStringLiteral("굴림"));
    font.setPointSize(9);
    setFont(font);
    BuildControls();
    LoadProfile();
}

// Creates the controls with their numeric ids, lays them out and connects them. Connections are
// already live when LoadProfile runs, which is why the loading code blocks signals on the lists it
// sets.
void CMXTransformationDlg::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    auto* sides = new QHBoxLayout;
    layout->addLayout(sides);

    // The ids stand in the order in which the loop uses them: ellipsoid, coordinate system, scale,
    // origin, latitude, longitude, X, Y, 10.405 box, distortion box. The two sides share no fixed
    // offset, so ids[4] is 1494 for the input latitude and 1003 for the output one.
    const struct
    {
        Side& side;
        const char* title;
        int ids[10];
    } sideIds[] = {{m_in, "입력사항", {1077, 1227, 1006, 1431, 1494, 1008, 1495, 1004, 1075, 1081}},
                   {m_out, "출력사항", {1078, 1228, 1007, 1226, 1003, 1009, 1005, 1100, 1076, 1082}}};
    for (const auto& s : sideIds) {
        auto* group = new QGroupBox(QString::fromUtf8(s.title), this);
        auto* grid = new QGridLayout(group);
        Side& side = s.side;
        side.ellipsoid = MakeList(group, s.ids[0], {kEllipsoids[0], kEllipsoids[1], kEllipsoids[2]});
        side.coordinate =
            MakeList(group, s.ids[1], {kCoordinates[0], kCoordinates[1], kCoordinates[2], kCoordinates[3]});
        side.scale = MakeNumber(group, s.ids[2]);
        side.origin = MXSetControlId(new QComboBox(group), s.ids[3]);
        side.latitude = MakeNumber(group, s.ids[4]);
        side.longitude = MakeNumber(group, s.ids[5]);
        // The output false easting takes digits only.
        side.addX = MakeNumber(group, s.ids[6], &side == &m_out ? MX_INPUT_INTEGER : MX_INPUT_REAL);
        side.addY = MakeNumber(group, s.ids[7]);
        side.correct10405 = MXSetControlId(new QCheckBox(QStringLiteral("10.405 보정"), group), s.ids[8]);
        // Hidden, yet still part of the data: LoadSide sets it from the profile, and accept()
        // passes its state on and saves it.
        side.correct10405->hide();
        side.distortion = MXSetControlId(new QCheckBox(QStringLiteral("왜곡량 보정"), group), s.ids[9]);
        int row = 0;
        grid->addWidget(new QLabel(QStringLiteral("타 원 체"), group), row, 0);
        grid->addWidget(side.ellipsoid, row++, 1, 1, 3);
        grid->addWidget(new QLabel(QStringLiteral("좌 표 계"), group), row, 0);
        grid->addWidget(side.coordinate, row, 1);
        grid->addWidget(new QLabel(QStringLiteral("축척계수"), group), row, 2);
        grid->addWidget(side.scale, row++, 3);
        grid->addWidget(new QLabel(QStringLiteral("투영원점"), group), row, 0);
        grid->addWidget(side.origin, row, 1);
        grid->addWidget(new QLabel(QStringLiteral("위도"), group), row, 2);
        grid->addWidget(side.latitude, row++, 3);
        grid->addWidget(new QLabel(QStringLiteral("경도"), group), row, 2);
        grid->addWidget(side.longitude, row++, 3);
        grid->addWidget(new QLabel(QStringLiteral("덧셈상수"), group), row, 0);
        grid->addWidget(new QLabel(QStringLiteral("X(East)"), group), row, 2);
        grid->addWidget(side.addX, row++, 3);
        grid->addWidget(new QLabel(QStringLiteral("Y(North)"), group), row, 2);
        grid->addWidget(side.addY, row++, 3);
        grid->addWidget(side.correct10405, row, 0, 1, 2);
        grid->addWidget(side.distortion, row, 2, 1, 2);
        sides->addWidget(group);

        // Both sides share one handler, since the datum preset and the rules depend on the pair of
        // ellipsoids.
        connect(side.ellipsoid, &QComboBox::currentIndexChanged, this, [this] { OnEllipsoidChanged(); });
    }
    connect(m_in.coordinate, &QComboBox::currentIndexChanged, this, [this] { OnInputCoordinateChanged(); });
    connect(m_in.origin, &QComboBox::currentIndexChanged, this, [this] { OnInputOriginChanged(); });
    connect(m_out.coordinate, &QComboBox::currentIndexChanged, this, [this] { OnOutputCoordinateChanged(); });
    connect(m_out.origin, &QComboBox::currentIndexChanged, this, [this] { OnOutputOriginChanged(); });
    // Uses clicked, which a call to setChecked does not emit, so ApplyDistortionRules can clear
    // the box without calling itself again. The input box has no handler; its state is read on OK.
    connect(m_out.distortion, &QCheckBox::clicked, this, [this] { OnOutputDistortionClicked(); });

    auto* lower = new QHBoxLayout;
    layout->addLayout(lower);
    auto* datum = new QGroupBox(QStringLiteral("타원체 변환설정"), this);
    auto* datumGrid = new QGridLayout(datum);
    m_wndModel = MakeList(datum, 1015, {kModels[0], kModels[1], kModels[2]});
    m_wndParameterKind =
        MakeList(datum, 1020, {kParameterKinds[0], kParameterKinds[1], kParameterKinds[2], kParameterKinds[3]});
    m_wndLoadParameters = MXSetControlId(new QPushButton(QStringLiteral("..."), datum), 212);
    m_wndLoadParameters->setMaximumWidth(MXDialogUnitsToPixels(this, 20, 8).width());
    datumGrid->addWidget(new QLabel(QStringLiteral("타원체 변환모델"), datum), 0, 0);
    datumGrid->addWidget(m_wndModel, 0, 1, 1, 2);
    datumGrid->addWidget(new QLabel(QStringLiteral("매개변수"), datum), 0, 3);
    datumGrid->addWidget(m_wndParameterKind, 0, 4);
    datumGrid->addWidget(m_wndLoadParameters, 0, 5);
    const char* parameterLabels[] = {"△X", "△Y", "△Z", "Rx", "Ry", "Rz", ""};
    datumGrid->addWidget(new QLabel(QStringLiteral("평행 이동량(m)"), datum), 1, 0);
    datumGrid->addWidget(new QLabel(QStringLiteral("회전량(″)"), datum), 2, 0);
    datumGrid->addWidget(new QLabel(QStringLiteral("축척변화량(ppm)"), datum), 3, 0);
    for (int i = 0; i < 7; ++i) {
        // The ids 1083 to 1089 follow the parameter order ΔX, ΔY, ΔZ, Rx, Ry, Rz, scale, the same
        // order as MXPreset and the Trans_Param_1 to Trans_Param_7 keys.
        m_wndParameters[i] = MakeNumber(datum, 1083 + i);
        m_wndParameters[i]->setMinimumWidth(MXDialogUnitsToPixels(this, 45, 8).width());
        // Three translations, three rotations and the scale take a row each group, with label and
        // edit side by side. Index 4 (Ry) gives row 2, label column 3 and edit column 4; index 6
        // gives row 3, columns 1 and 2.
        const int row = i < 3 ? 1 : (i < 6 ? 2 : 3);
        const int column = 1 + 2 * (i < 6 ? i % 3 : 0);
        datumGrid->addWidget(new QLabel(QString::fromUtf8(parameterLabels[i]), datum), row, column);
        datumGrid->addWidget(m_wndParameters[i], row, column + 1);
    }
    for (int column : {2, 4, 6})
        datumGrid->setColumnStretch(column, 1);
    lower->addWidget(datum, 3);
    connect(m_wndModel, &QComboBox::currentIndexChanged, this, [this] { OnModelChanged(); });
    connect(m_wndParameterKind, &QComboBox::currentIndexChanged, this, [this] { OnParameterKindChanged(); });
    connect(m_wndLoadParameters, &QPushButton::clicked, this, [this] { OnLoadParameterFile(); });

    auto* files = new QGroupBox(QStringLiteral("격자파일 설정"), this);
    auto* filesGrid = new QGridLayout(files);
    // edit is a reference to the member pointer, so the assignment in the loop sets m_wndInfoPath,
    // m_wndDxPath and m_wndDyPath themselves.
    const struct
    {
        QLineEdit*& edit;
        int editId;
        int buttonId;
        const char* label;
    } gridFiles[] = {
        {m_wndInfoPath, 207, 209, "Infor.dat"}, {m_wndDxPath, 205, 210, "dx.dat"}, {m_wndDyPath, 206, 211, "dy.dat"}};
    int row = 0;
    for (const auto& f : gridFiles) {
        f.edit = MXSetControlId(new QLineEdit(files), f.editId);
        auto* button = MXSetControlId(new QPushButton(QStringLiteral("..."), files), f.buttonId);
        m_wndBrowse[row] = button;
        filesGrid->addWidget(new QLabel(QString::fromUtf8(f.label), files), row, 0);
        filesGrid->addWidget(f.edit, row, 1);
        filesGrid->addWidget(button, row++, 2);
        // Copied so that the lambda can capture it by value; the table is a local and is gone by
        // the time the button is clicked.
        const int buttonId = f.buttonId;
        connect(button, &QPushButton::clicked, this, [this, buttonId] { OnBrowseGridFile(buttonId); });
    }
    filesGrid->setColumnStretch(1, 1);
    for (QLineEdit* edit : {m_wndInfoPath, m_wndDxPath, m_wndDyPath})
        edit->setMinimumWidth(MXDialogUnitsToPixels(this, 90, 8).width());
    lower->addWidget(files, 2);

    auto* buttons = new QDialogButtonBox(this);
    auto* ok = MXSetControlId(buttons->addButton(QStringLiteral("확인"), QDialogButtonBox::AcceptRole), 1);
    auto* cancel = MXSetControlId(buttons->addButton(QStringLiteral("취소"), QDialogButtonBox::RejectRole), 2);
    ok->setDefault(true);
    // QDialog::accept is virtual, so this connection runs the override below with its collecting,
    // reading and saving.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    Q_UNUSED(cancel);
    layout->addWidget(buttons);
    resize(MXDialogUnitsToPixels(this, 451, 215));
}

// Reads the keys that SaveSide writes, such as "Input_Ellipsoid". An empty profile gives Bessel
// for the input and GRS80 for the output, both on TM with the second origin, 127.
void CMXTransformationDlg::LoadSide(Side& side, const char* prefix)
{
    const std::string p(prefix);
    // Without the blockers the handlers would run on a half-loaded dialog, and OnEllipsoidChanged
    // would write a preset over the parameters. The origin list is filled by direct calls instead.
    const QSignalBlocker blockEllipsoid(side.ellipsoid);
    const QSignalBlocker blockCoordinate(side.coordinate);
    SelectPosition(side.ellipsoid, ProfilePosition((p + "_Ellipsoid").c_str(), p == "Input" ? "0" : "2"));
    SelectPosition(side.coordinate, ProfilePosition((p + "_Coordinate").c_str(), "1"));
    // The origin list must hold this coordinate system's rows before a stored position can be
    // turned into a code. 0 matches no row, so the first one is selected for now.
    FillOriginList(side, 0);
    side.scale->setText(QString::fromStdString(ProfileText((p + "_Scale").c_str(), "1.0000")));
    const int nOrigin = ProfilePosition((p + "_Origin").c_str(), "1");
    // Turns the stored position into an item code for a second fill: on TM, position 1 gives code
    // 258. A position outside the list, such as the -1 saved with geographic coordinates, keeps
    // the first row.
    FillOriginList(side, nOrigin >= 0 && nOrigin < side.origin->count() ? side.origin->itemData(nOrigin).toInt()
                                                                        : SelectedData(side.origin));
    side.distortion->setChecked(ProfileCheck((p + "_Interpolation").c_str()));
    side.correct10405->setChecked(ProfileCheck((p + "_10405").c_str()));
}

// Fills both sides, then the datum group, then the grid paths, and lets the rules run once at the
// end when they can see the complete state.
void CMXTransformationDlg::LoadProfile()
{
    LoadSide(m_in, "Input");
    LoadSide(m_out, "Output");
    {
        // A signal from either list would call ApplyDatumPreset and so replace the parameters.
        const QSignalBlocker blockModel(m_wndModel);
        const QSignalBlocker blockKind(m_wndParameterKind);
        SelectPosition(m_wndModel, ProfilePosition("Trans_Model_Type", "2"));
        SelectPosition(m_wndParameterKind, ProfilePosition("Trans_Param_Type", "3"));
    }
    // The first use opens on the shift of the chosen ellipsoids, which the model can run;
    // zero parameters would be refused.
    const bool bParametersStored = !ProfileText("Trans_Param_1", "").empty();
    for (int i = 0; i < 7; ++i) {
        m_wndParameters[i]->setText(
            QString::fromStdString(ProfileText(("Trans_Param_" + std::to_string(i + 1)).c_str(), "0.0")));
        // Brings the start of a long number into view instead of its last digits.
        m_wndParameters[i]->setCursorPosition(0);
    }
    const int nModel = SelectedData(m_wndModel);
    // The paths are shown just when this model and a ticked output box make use of them; otherwise
    // the edits stay empty.
    if ((nModel == MX_MODEL_USER_DEFINE || nModel == MX_MODEL_1000) && m_out.distortion->isChecked()) {
        m_wndInfoPath->setText(QString::fromStdString(ProfileText("Trans_InterpolInfo", "")));
        m_wndDxPath->setText(QString::fromStdString(ProfileText("Trans_InterpolDX", "")));
        m_wndDyPath->setText(QString::fromStdString(ProfileText("Trans_InterpolDY", "")));
    }
    // From here on ApplyDistortionRules takes effect. It looks at both sides, the model and the
    // boxes, so clearing the flag sooner could untick a stored box.
    m_bLoading = false;
    ApplyDatumEnableRules();
    ApplyDistortionRules();
    if (!bParametersStored)
        ApplyDatumPreset();
}

void CMXTransformationDlg::FillOriginList(Side& side, int nPreviousOrigin)
{
    const int nCoord = SelectedData(side.coordinate);
    {
        // Clearing and refilling would send index changes, including -1, to the origin handlers.
        // The values are shown once, after the block, instead.
        const QSignalBlocker block(side.origin);
        side.origin->clear();
        const std::vector<MXOrigin> origins = OriginsOf(nCoord);
        for (const MXOrigin& origin : origins)
            side.origin->addItem(QString::fromUtf8(origin.text), origin.data);
        // Named origins have different codes in each table, so across coordinate systems just the
        // user-defined code is found again. Going from TM 127 (258) to UTM finds nothing and takes
        // the 51 zone.
        const int found = side.origin->findData(nPreviousOrigin);
        if (side.origin->count() > 0)
            side.origin->setCurrentIndex(found >= 0 ? found : 0);
        side.origin->setEnabled(nCoord != MX_COORD_GEOGRAPHIC);
    }
    ShowOriginValues(side);
    ApplyDistortionRules();
}

// Writes the selected origin's numbers into the edits, replacing what was typed there. The combo
// index serves as index into OriginsOf, which holds because FillOriginList adds the rows in that
// order.
void CMXTransformationDlg::ShowOriginValues(Side& side)
{
    const std::vector<MXOrigin> origins = OriginsOf(SelectedData(side.coordinate));
    const int index = side.origin->currentIndex();
    const MXOrigin& origin =
        index >= 0 && index < static_cast<int>(origins.size()) ? origins[index] : kGeographicValues;
    // One decimal is enough for the table angles, such as 127.5. accept() reads the numbers back
    // from these texts, so an origin with finer values would need a longer format.
    side.latitude->setText(QString::asprintf("%.1f", origin.latitude));
    side.longitude->setText(QString::asprintf("%.1f", origin.longitude));
    side.addX->setText(QString::asprintf("%.0f", origin.addX));
    side.addY->setText(QString::asprintf("%.0f", origin.addY));
    side.scale->setText(QString::asprintf("%.4f", origin.scale));
    // Latitude, longitude and the two constants can be edited for the user-defined origin alone.
    // The scale edit is not in the loop and keeps its own state.
    const bool bUser = SelectedData(side.origin) == USER_ORIGIN && index >= 0;
    for (QLineEdit* edit : {side.latitude, side.longitude, side.addX, side.addY})
        edit->setReadOnly(!bUser);
}

// Decides which datum controls can be used. Equal ellipsoids need no shift and lock the whole
// group; the 1/1,000 and 1/5,000 models show their numbers but lock them; the user-defined model
// opens the edits that its parameter kind calls for.
void CMXTransformationDlg::ApplyDatumEnableRules()
{
    const bool bEqual = SelectedData(m_in.ellipsoid) == SelectedData(m_out.ellipsoid);
    const int nModel = SelectedData(m_wndModel);
    bool bEdits[7] = {};
    if (bEqual) {
        m_wndModel->setEnabled(false);
        m_wndParameterKind->setEnabled(false);
        m_wndLoadParameters->setEnabled(false);
    } else if (nModel == MX_MODEL_1000 || nModel == MX_MODEL_5000) {
        m_wndModel->setEnabled(true);
        m_wndParameterKind->setEnabled(true);
        m_wndLoadParameters->setEnabled(false);
    } else {
        m_wndModel->setEnabled(true);
        m_wndParameterKind->setEnabled(true);
        m_wndLoadParameters->setEnabled(true);
        const int nKind = SelectedData(m_wndParameterKind);
        // Counts the leading edits to open: kinds 257 and 258 open the three translations, 259
        // adds the rotations and 264 the scale as well. Kind 258 gets its fourth, the scale at
        // index 6, separately below.
        const int nShown = nKind == 257 ? 3 : (nKind == 258 ? 3 : (nKind == 259 ? 6 : (nKind == 264 ? 7 : 0)));
        for (int i = 0; i < nShown; ++i)
            bEdits[i] = true;
        if (nKind == 258)
            bEdits[6] = true; // the four parameters: translations and scale
    }
    for (int i = 0; i < 7; ++i)
        m_wndParameters[i]->setEnabled(bEdits[i]);
}

// Switches the three path edits and their browse buttons together. The path texts are kept while
// disabled.
void CMXTransformationDlg::SetGridControlsEnabled(bool bEnable)
{
    for (QLineEdit* edit : {m_wndInfoPath, m_wndDxPath, m_wndDyPath})
        edit->setEnabled(bEnable);
    for (QPushButton* button : m_wndBrowse)
        button->setEnabled(bEnable);
}

// Distortion correction is offered just for TM on both sides and a Bessel/GRS80 pair in either
// direction; the model then decides which boxes and files apply.
void CMXTransformationDlg::ApplyDistortionRules()
{
    if (m_bLoading)
        return;
    const int nIn = SelectedData(m_in.ellipsoid);
    const int nOut = SelectedData(m_out.ellipsoid);
    const bool bTm = SelectedData(m_in.coordinate) == MX_COORD_TM && SelectedData(m_out.coordinate) == MX_COORD_TM;
    const bool bBesselGrs80 = (nIn == 1 && nOut == 4) || (nIn == 4 && nOut == 1);
    const int nModel = SelectedData(m_wndModel);
    // Clears the tick as well as locking the box, so that accept() does not pass on a choice the
    // operator can no longer see as active.
    auto disable = [](QCheckBox* box) {
        box->setEnabled(false);
        box->setChecked(false);
    };
    // These two models correct on the output side, and the grid files are open for as long as that
    // box is ticked.
    if (bTm && bBesselGrs80 && (nModel == MX_MODEL_USER_DEFINE || nModel == MX_MODEL_1000)) {
        disable(m_in.distortion);
        m_out.distortion->setEnabled(true);
        SetGridControlsEnabled(m_out.distortion->isChecked());
    } else if (bTm && bBesselGrs80 && nModel == MX_MODEL_5000) {
        // The 1/5,000 model offers both boxes but takes no grid files from the operator.
        m_in.distortion->setEnabled(true);
        m_out.distortion->setEnabled(true);
        SetGridControlsEnabled(false);
    } else {
        disable(m_in.distortion);
        disable(m_out.distortion);
        SetGridControlsEnabled(false);
    }
}

// Overwrites the seven edits, typed values included, with the preset for the current ellipsoids
// and model, then renews the locks. Bessel to GRS80 puts "1.000006342" in the scale edit; equal
// ellipsoids give six "0" and a "1".
void CMXTransformationDlg::ApplyDatumPreset()
{
    const MXPreset preset =
        PresetFor(SelectedData(m_in.ellipsoid), SelectedData(m_out.ellipsoid), SelectedData(m_wndModel));
    for (int i = 0; i < 7; ++i) {
        m_wndParameters[i]->setText(PreciseText(preset[i]));
        m_wndParameters[i]->setCursorPosition(0);
    }
    ApplyDatumEnableRules();
}

void CMXTransformationDlg::OnEllipsoidChanged()
{
    ApplyDistortionRules();
    ApplyDatumEnableRules();
    ApplyDatumPreset();
}

void CMXTransformationDlg::OnInputCoordinateChanged()
{
    // The old origin's code is read as the argument, before FillOriginList empties the list it
    // comes from.
    FillOriginList(m_in, SelectedData(m_in.origin));
    ApplyDistortionRules();
}

void CMXTransformationDlg::OnInputOriginChanged()
{
    ShowOriginValues(m_in);
}

void CMXTransformationDlg::OnOutputCoordinateChanged()
{
    FillOriginList(m_out, SelectedData(m_out.origin));
    ApplyDistortionRules();
}

void CMXTransformationDlg::OnOutputOriginChanged()
{
    ShowOriginValues(m_out);
    ApplyDistortionRules();
}

// The preset has to be reloaded because the model can change it: from Bessel to WGS84, ΔX is
// -144.778 with the 1/5,000 model and -145.873751 with the others.
void CMXTransformationDlg::OnModelChanged()
{
    ApplyDatumPreset();
    ApplyDatumEnableRules();
    ApplyDistortionRules();
}

// The new kind opens other edits, which ApplyDatumPreset settles in its last step; it also puts
// the preset back over numbers typed before.
void CMXTransformationDlg::OnParameterKindChanged()
{
    ApplyDatumPreset();
}

void CMXTransformationDlg::OnOutputDistortionClicked()
{
    ApplyDistortionRules();
}

// Button 209 serves the information file, 210 the dx file and the remaining one, 211, the dy file.
// Cancelling leaves the path as it was.
void CMXTransformationDlg::OnBrowseGridFile(int nButtonId)
{
    QLineEdit* edit = nButtonId == 209 ? m_wndInfoPath : (nButtonId == 210 ? m_wndDxPath : m_wndDyPath);
    const char* filter = nButtonId == 209 ? "Parameter Files(*.dat)|*.dat||" : "Parameter Files(*.txt)|*.txt||";
    CMXFileDialog dialog(true, nullptr, nullptr, MX_OFN_HIDEREADONLY | MX_OFN_FILEMUSTEXIST, filter, this);
    // The grid files are no map files: the program's last folder is left alone.
    const std::string folder = QFileInfo(edit->text()).absolutePath().toStdString();
    // An empty edit is tested for separately, because QFileInfo would make the current working
    // directory out of an empty path.
    dialog.SetInitialDir(edit->text().isEmpty() ? "" : folder.c_str(), false);
    if (dialog.DoModal() == MX_IDOK)
        edit->setText(QString::fromStdString(dialog.GetPathName()));
}

// Loads up to seven numbers from a text file into the parameter edits, in their order. The button
// behind it is enabled for the user-defined model with differing ellipsoids.
void CMXTransformationDlg::OnLoadParameterFile()
{
    CMXFileDialog dialog(true, nullptr, nullptr, MX_OFN_HIDEREADONLY | MX_OFN_FILEMUSTEXIST,
                         "Parameter File(*.txt)|*.txt||", this);
    dialog.SetInitialDir("", false);
    if (dialog.DoModal() != MX_IDOK)
        return;
    QFile file(QString::fromStdString(dialog.GetPathName()));
    if (!file.open(QIODevice::ReadOnly)) {
        MXMessageBox("파일을 여는데 실패하였습니다.", std::string(), MXPromptIcon::Warning);
        return;
    }
    const QByteArray text = file.readAll();
    // A number ends at a separator; text after the last separator is no number.
    std::vector<QString> tokens;
    QByteArray token;
    for (const char ch : text) {
        // Runs of separators count as one, since an empty token is not stored; "1.5  2" gives two
        // numbers.
        if (ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n') {
            if (!token.isEmpty())
                tokens.push_back(QString::fromLocal8Bit(token));
            token.clear();
            // Stops at seven, which also keeps the index into m_wndParameters within its bounds in
            // the loop below.
            if (tokens.size() == 7)
                break;
        } else {
            token.append(ch);
        }
    }
    // A file with fewer numbers changes just the first edits; the others keep their text.
    for (std::size_t i = 0; i < tokens.size(); ++i)
        m_wndParameters[i]->setText(tokens[i]);
}

// The counterpart of LoadSide, so keys must be changed in both. It stores list positions rather
// than codes: GRS80 is saved as 2, although its code is 4. An empty origin list is saved as -1.
void CMXTransformationDlg::SaveSide(const Side& side, const char* prefix) const
{
    const std::string p(prefix);
    WriteText(p + "_Ellipsoid", QString::number(side.ellipsoid->currentIndex()));
    WriteText(p + "_Coordinate", QString::number(side.coordinate->currentIndex()));
    WriteText(p + "_Scale", side.scale->text());
    WriteText(p + "_Origin", QString::number(side.origin->currentIndex()));
    WriteText(p + "_Interpolation", side.distortion->isChecked() ? "1" : "0");
    WriteText(p + "_10405", side.correct10405->isChecked() ? "1" : "0");
}

void CMXTransformationDlg::accept()
{
    // Works on a copy, so a refusal below leaves the caller's values as they were. Starting from
    // m_values keeps fields that have no control here, the reader pointer among them.
    MXCoordalDialogValues v = m_values;
    v.nInEllipsoidType = SelectedData(m_in.ellipsoid);
    v.nInCoordType = SelectedData(m_in.coordinate);
    v.dInOriginLongitude = LeadingDecimal(m_in.longitude->text());
    v.dInOriginLatitude = LeadingDecimal(m_in.latitude->text());
    v.dInAddX = LeadingDecimal(m_in.addX->text());
    v.dInAddY = LeadingDecimal(m_in.addY->text());
    v.dInScale = LeadingDecimal(m_in.scale->text());
    v.bInInterCorrect = m_in.distortion->isChecked() ? 1 : 0;
    v.bInCorrected = m_in.correct10405->isChecked() ? 1 : 0;
    v.nOutEllipsoidType = SelectedData(m_out.ellipsoid);
    v.nOutCoordType = SelectedData(m_out.coordinate);
    v.dOutOriginLongitude = LeadingDecimal(m_out.longitude->text());
    v.dOutOriginLatitude = LeadingDecimal(m_out.latitude->text());
    v.dOutAddX = LeadingDecimal(m_out.addX->text());
    v.dOutAddY = LeadingDecimal(m_out.addY->text());
    v.dOutScale = LeadingDecimal(m_out.scale->text());
    v.bOutInterCorrect = m_out.distortion->isChecked() ? 1 : 0;
    v.bOutCorrect = m_out.correct10405->isChecked() ? 1 : 0;
    v.nModelScaleType = SelectedData(m_wndModel);
    // The pointers must follow the order of the seven edits, since the loop pairs them by index.
    double* parameters[] = {&v.dDeltaX, &v.dDeltaY, &v.dDeltaZ, &v.dOmegaX, &v.dOmegaY, &v.dOmegaZ, &v.dScaleCorrect};
    for (int i = 0; i < 7; ++i)
        *parameters[i] = LeadingDecimal(m_wndParameters[i]->text());

    // A grid that was asked for but cannot be read would be taken as zeros: the
    // operator mends the paths (the reader has said which file failed) or cancels.
    const bool bUserGrid =
        v.bOutInterCorrect == 1 && (v.nModelScaleType == MX_MODEL_USER_DEFINE || v.nModelScaleType == MX_MODEL_1000);
    // The reader runs before anything is saved, so a failure leaves the profile untouched too.
    // Returning without QDialog::accept keeps the dialog open. The reader is given v, so what it
    // fills in reaches the caller with the rest.
    if (bUserGrid) {
        const std::string info = m_wndInfoPath->text().toStdString();
        const std::string dx = m_wndDxPath->text().toStdString();
        const std::string dy = m_wndDyPath->text().toStdString();
        if (v.ReadDistortionFiles == nullptr || v.ReadDistortionFiles(&v, info.c_str(), dx.c_str(), dy.c_str()) != 0)
            return;
    }

    SaveSide(m_in, "Input");
    SaveSide(m_out, "Output");
    WriteText("Trans_Model_Type", QString::number(m_wndModel->currentIndex()));
    WriteText("Trans_Param_Type", QString::number(m_wndParameterKind->currentIndex()));
    for (int i = 0; i < 7; ++i)
        WriteText("Trans_Param_" + std::to_string(i + 1), m_wndParameters[i]->text());
    // Paths that were not used are not written, so paths stored by an earlier OK stay in the
    // profile.
    if (bUserGrid) {
        WriteText("Trans_InterpolInfo", m_wndInfoPath->text());
        WriteText("Trans_InterpolDX", m_wndDxPath->text());
        WriteText("Trans_InterpolDY", m_wndDyPath->text());
    }
    MXProfile::Flush();
    // The caller's values change here, after reading and saving are done.
    m_values = v;
    QDialog::accept();
}

int CMXTransformationDlg::DoModal()
{
    return exec() == QDialog::Accepted ? MX_IDOK : MX_IDCANCEL;
}

// The sixth right double-click shows the version box and starts the count again. && keeps other
// buttons from raising the count, and as the counter is global, clicks in one dialog add to those
// in the next.
void CMXTransformationDlg::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton && ++g_nVersionClicks > 5) {
        g_nVersionClicks = 0;
        MXMessageBox("Coordal v1.0 build 2.3.30.1", "Quorvane", MXPromptIcon::Information);
    }
    QDialog::mouseDoubleClickEvent(event);
}

// A null pointer counts as Cancel and opens no window. On OK the values behind the pointer have
// been replaced; on Cancel they are unchanged.
int MXRunTransformationDialog(MXCoordalDialogValues* values)
{
    if (values == nullptr)
        return MX_IDCANCEL;
    CMXTransformationDlg dialog(*values, QApplication::activeWindow());
    return dialog.DoModal();
}
