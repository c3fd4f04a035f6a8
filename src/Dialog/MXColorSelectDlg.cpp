/*
 * Turns clicks on a colour field into a list of result colours. The picks, the mode, the level
 * count and the grey flag are the source state; after a change to the picks, mode or grey flag,
 * RebuildResults derives the three channel arrays afresh and UpdateControls then shows them, in
 * that order. The two local widgets hold no picks or results of their own: they ask the dialog for
 * them when painting, and the field passes clicks back to Pick. Colours travel as 0x00BBGGRR, and
 * the grading is done in HSV.
 */
#include "Dialog/MXColorSelectDlg.h"

#include "Control/MXDialogUtil.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Red sits in the low byte, so 0x000000FF gives pure red; the top byte is ignored.
QColor FromColorRef(std::uint32_t color)
{
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

// Reverse of FromColorRef. Each part must lie within 0 to 255, or its upper bits would spill into
// the next channel.
std::uint32_t ColorRef(int r, int g, int b)
{
    return static_cast<std::uint32_t>(r) | static_cast<std::uint32_t>(g) << 8 | static_cast<std::uint32_t>(b) << 16;
}

// An invalid QColor stands for "no colour yet" and leaves just the border.
void ShowBox(QLabel* box, const QColor& color)
{
    box->setStyleSheet(color.isValid()
                           ? QStringLiteral("background-color: %1; border: 1px solid gray;").arg(color.name())
                           : QStringLiteral("border: 1px solid gray;"));
}

// The hue, saturation and value field; a click picks the cell under it.
class CColorField : public QWidget
{
public:
    // A cell's colour depends on its position alone, so the image is built once here and
    // paintEvent just copies it.
    explicit CColorField(CMXColorSelectDlg* pDialog) : QWidget(pDialog), m_pDialog(pDialog)
    {
        setFixedSize(CMXColorSelectDlg::FIELD_WIDTH, CMXColorSelectDlg::FIELD_HEIGHT);
        m_image = QImage(CMXColorSelectDlg::FIELD_WIDTH, CMXColorSelectDlg::FIELD_HEIGHT, QImage::Format_RGB32);
        for (int j = 0; j < CMXColorSelectDlg::FIELD_HEIGHT; ++j)
            for (int i = 0; i < CMXColorSelectDlg::FIELD_WIDTH; ++i)
                m_image.setPixelColor(i, j, FromColorRef(CMXColorSelectDlg::FieldColor(i, j)));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.drawImage(0, 0, m_image);
        // Each pick is ringed by the eight cells around it in the colour's inverse.
        for (std::size_t k = 0; k < m_pDialog->Picks().size(); ++k) {
            const QPoint pick = m_pDialog->Picks()[k];
            int h = 0, s = 0, v = 0, r = 0, g = 0, b = 0;
            const std::uint32_t color = m_pDialog->PickColor(k);
            CMXColorSelectDlg::RGBToHSV(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF, h, s, v);
            // Mirrors hue, saturation and value. The pure red cell (128, 0) has H 0, S 255, V 255,
            // which becomes 360, 0, 0 and gives a black ring. H 0 turning into 360 does no harm,
            // since HSVToRGB reads 360 as 0.
            CMXColorSelectDlg::HSVToRGB(360 - h, 255 - s, 255 - v, r, g, b);
            painter.setPen(QColor(r, g, b));
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (dx || dy)
                        painter.drawPoint(pick.x() + dx, pick.y() + dy);
        }
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        // The widget draws one pixel per cell, so the click position is the cell's column and row.
        if (event->button() == Qt::LeftButton)
            m_pDialog->Pick(event->position().toPoint().x(), event->position().toPoint().y());
    }

private:
    CMXColorSelectDlg* m_pDialog;
    QImage m_image;
};

// The result colours as cells side by side, 20 pixels high.
class CResultBar : public QWidget
{
public:
    explicit CResultBar(CMXColorSelectDlg* pDialog) : QWidget(pDialog), m_pDialog(pDialog) { setFixedHeight(22); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const std::vector<std::uint32_t> colors = m_pDialog->Results();
        // Dividing what remains by the cells still to draw spreads the rounding, so the last cell
        // ends exactly at width() - 1. With a width of 101 and three colours the cells are 33, 33
        // and 34 pixels. With no results the loop does not run and nothing is divided.
        int left = 0;
        int remaining = width() - 1;
        for (std::size_t k = 0; k < colors.size(); ++k) {
            const int cell = remaining / static_cast<int>(colors.size() - k);
            painter.fillRect(left, 0, cell, 20, FromColorRef(colors[k]));
            left += cell;
            remaining -= cell;
        }
    }

private:
    CMXColorSelectDlg* m_pDialog;
};

} // namespace

CMXColorSelectDlg::CMXColorSelectDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle("Color Select");
    auto* layout = new QVBoxLayout(this);
    m_pField = MXSetControlId(new CColorField(this), 1366);
    layout->addWidget(m_pField);
    layout->addWidget(new QLabel("Selected Color Level", this));
    m_pResultBar = MXSetControlId(new CResultBar(this), 1370);
    layout->addWidget(m_pResultBar);

    // The two radio buttons end up in different group boxes, where Qt would not make them exclude
    // each other; the button group does that. Its ids 0 and 1 are the values SetMode stores in
    // m_nMode.
    auto* modes = new QButtonGroup(this);
    auto* continuous = MXSetControlId(new QRadioButton("Continuous Select", this), 1185);
    auto* single = MXSetControlId(new QRadioButton("Non Continueous Select", this), 1199);
    modes->addButton(continuous, 0);
    modes->addButton(single, 1);
    // Matches the initial m_nMode of 0. Setting the check from code does not emit idClicked, so
    // SetMode does not run here.
    continuous->setChecked(true);
    connect(modes, &QButtonGroup::idClicked, this, &CMXColorSelectDlg::SetMode);

    auto* continuousGroup = new QGroupBox(this);
    auto* continuousLayout = new QVBoxLayout(continuousGroup);
    continuousLayout->addWidget(continuous);
    auto* firstRow = new QHBoxLayout;
    firstRow->addWidget(new QLabel("First Selected Color ", continuousGroup));
    m_pFirstBox = MXSetControlId(new QLabel(continuousGroup), 1375);
    firstRow->addWidget(m_pFirstBox);
    continuousLayout->addLayout(firstRow);
    auto* secondRow = new QHBoxLayout;
    secondRow->addWidget(new QLabel("Second Selected Color ", continuousGroup));
    m_pSecondBox = MXSetControlId(new QLabel(continuousGroup), 1377);
    secondRow->addWidget(m_pSecondBox);
    continuousLayout->addLayout(secondRow);
    m_pContinuousGroup = continuousGroup;

    auto* singleGroup = new QGroupBox(this);
    auto* singleLayout = new QVBoxLayout(singleGroup);
    singleLayout->addWidget(single);
    auto* pickRow = new QHBoxLayout;
    pickRow->addWidget(new QLabel("Selected Color", singleGroup));
    m_pPickBox = MXSetControlId(new QLabel(singleGroup), 1380);
    pickRow->addWidget(m_pPickBox);
    singleLayout->addLayout(pickRow);
    auto* countRow = new QHBoxLayout;
    countRow->addWidget(new QLabel("Select Num ", singleGroup));
    m_pCounter = MXSetControlId(new QLabel(singleGroup), 1458);
    countRow->addWidget(m_pCounter);
    m_pBack = MXSetControlId(new QPushButton("Back", singleGroup), 1023);
    countRow->addWidget(m_pBack);
    singleLayout->addLayout(countRow);
    m_pSingleGroup = singleGroup;
    connect(m_pBack, &QPushButton::clicked, this, &CMXColorSelectDlg::OnBack);

    auto* groups = new QHBoxLayout;
    groups->addWidget(continuousGroup);
    groups->addWidget(singleGroup);
    layout->addLayout(groups);

    auto* options = new QHBoxLayout;
    auto* grey = MXSetControlId(new QCheckBox("Gray Scale", this), 1419);
    connect(grey, &QCheckBox::toggled, this, &CMXColorSelectDlg::OnGreyToggled);
    options->addWidget(grey);
    m_pReSelection = MXSetControlId(new QPushButton("Re Selection", this), 1368);
    connect(m_pReSelection, &QPushButton::clicked, this, &CMXColorSelectDlg::OnReSelection);
    options->addWidget(m_pReSelection);
    layout->addLayout(options);

    auto* buttons = new QDialogButtonBox(this);
    auto* ok = MXSetControlId(buttons->addButton("OK", QDialogButtonBox::AcceptRole), 1);
    MXSetControlId(buttons->addButton("Cancel", QDialogButtonBox::RejectRole), 2);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    for (QLabel* box : {m_pFirstBox, m_pSecondBox, m_pPickBox})
        box->setFixedSize(40, 16);
    // Has to come last: UpdateControls uses the boxes, the counter, the buttons and both painted
    // widgets without testing for null.
    Restart();
}

// Drops the picks of an earlier run but keeps its mode and grey setting. Call SetLevelCount
// beforehand, since it refreshes neither the counter nor the results.
int CMXColorSelectDlg::DoModal()
{
    Restart();
    return exec() == QDialog::Accepted ? MX_IDOK : MX_IDCANCEL;
}

// The whole part of H / 60 chooses the sector and the fraction f places the hue within it; p is
// the lowest channel, while q falls and t rises across the sector. For H 90, S 255, V 255 the
// sector is 1 and f is 0.5, so p is 0 and q is 127, giving R 127, G 255, B 0.
void CMXColorSelectDlg::HSVToRGB(int h, int s, int v, int& r, int& g, int& b)
{
    if (s == 0) {
        r = g = b = v;
        return;
    }
    // Left at 360, the hue would reach the default case with f at 0 and come out magenta instead
    // of red.
    if (h >= 360)
        h = 0;
    const float sector = static_cast<float>(h) / 60.0f;
    const int i = static_cast<int>(sector);
    const float f = sector - static_cast<float>(i);
    const float sf = static_cast<float>(s) / 255.0f;
    const float vf = static_cast<float>(v);
    const int p = static_cast<int>(vf * (1.0f - sf));
    const int q = static_cast<int>(vf * (1.0f - sf * f));
    const int t = static_cast<int>(vf * (1.0f - sf * (1.0f - f)));
    switch (i) {
    case 0:
        r = v, g = t, b = p;
        break;
    case 1:
        r = q, g = v, b = p;
        break;
    case 2:
        r = p, g = v, b = t;
        break;
    case 3:
        r = p, g = q, b = v;
        break;
    case 4:
        r = t, g = p, b = v;
        break;
    // Sector 5, hues 300 to 359.
    default:
        r = v, g = p, b = q;
        break;
    }
}

// V is the largest channel and S the spread relative to it. The hue starts from the largest
// channel's place on the wheel (red 0, green 2, blue 4 sectors) and is shifted by the difference
// of the other two.
void CMXColorSelectDlg::RGBToHSV(int r, int g, int b, int& h, int& s, int& v)
{
    const int max = std::max({r, g, b});
    const int min = std::min({r, g, b});
    v = max;
    s = max == 0 ? 0 : static_cast<int>(static_cast<float>(max - min) / static_cast<float>(max) * 255.0f);
    // A colour without saturation has no hue, so 0 is reported; leaving here also keeps delta from
    // being zero below.
    if (s == 0 || max == min) {
        h = 0;
        return;
    }
    const float delta = static_cast<float>(max - min);
    float hue;
    if (r == max)
        hue = static_cast<float>(g - b) / delta;
    else if (g == max)
        hue = 2.0f + static_cast<float>(b - r) / delta;
    else
        hue = 4.0f + static_cast<float>(r - g) / delta;
    hue *= 60.0f;
    // Red largest with more blue than green gives a negative hue: (255, 0, 127) yields about
    // -29.9, which becomes 330.
    if (hue < 0.0f)
        hue += 360.0f;
    h = static_cast<int>(hue);
}

// Rows step the hue by 2 degrees, 0 to 358. The left half runs from white to nearly full
// saturation at V 255; the right half keeps S at 255 and lowers V from 255 at column 128 to 1 at
// column 255. Cell (128, 60) has H 120 and is pure green.
std::uint32_t CMXColorSelectDlg::FieldColor(int i, int j)
{
    const int h = 2 * j;
    const int s = i < 128 ? 2 * i : 255;
    const int v = i < 128 ? 255 : 511 - 2 * i;
    int r = 0, g = 0, b = 0;
    HSVToRGB(h, s, v, r, g, b);
    return ColorRef(r, g, b);
}

// With S at 0 the three channels all take V, the largest channel, and not a weighted brightness:
// pure red turns white.
std::uint32_t CMXColorSelectDlg::Grey(std::uint32_t crColor)
{
    int h = 0, s = 0, v = 0, r = 0, g = 0, b = 0;
    RGBToHSV(crColor & 0xFF, (crColor >> 8) & 0xFF, (crColor >> 16) & 0xFF, h, s, v);
    HSVToRGB(h, 0, v, r, g, b);
    return ColorRef(r, g, b);
}

std::vector<std::uint32_t> CMXColorSelectDlg::BuildGradient(std::uint32_t crFirst, std::uint32_t crSecond, int n,
                                                            bool bGrey)
{
    int h1 = 0, s1 = 0, v1 = 0, h2 = 0, s2 = 0, v2 = 0;
    RGBToHSV(crFirst & 0xFF, (crFirst >> 8) & 0xFF, (crFirst >> 16) & 0xFF, h1, s1, v1);
    RGBToHSV(crSecond & 0xFF, (crSecond >> 8) & 0xFF, (crSecond >> 16) & 0xFF, h2, s2, v2);
    // Clearing both saturations makes the graded levels grey; just the value then changes from
    // level to level.
    if (bGrey)
        s1 = s2 = 0;
    std::vector<std::uint32_t> colors;
    colors.push_back(bGrey ? Grey(crFirst) : crFirst);
    if (n > 2) {
        // n levels have n - 1 gaps. From pure red to pure green with n = 5 the hue step is 30,
        // giving hues 0, 30, 60, 90 and 120. The hue moves straight between the two numbers and
        // does not wrap at 360, so going from 350 to 10 passes through 180.
        auto step = [n](int from, int to) {
            const float d = static_cast<float>(std::abs(to - from)) / static_cast<float>(n - 1);
            return to < from ? -d : d;
        };
        const float dH = step(h1, h2), dS = step(s1, s2), dV = step(v1, v2);
        float sumH = 0, sumS = 0, sumV = 0;
        for (int k = 1; k <= n - 2; ++k) {
            sumH += dH;
            sumS += dS;
            sumV += dV;
            int r = 0, g = 0, b = 0;
            // The sums stay in floating point and are cut for each level, so rounding to whole
            // units does not build up.
            HSVToRGB(h1 + static_cast<int>(sumH), s1 + static_cast<int>(sumS), v1 + static_cast<int>(sumV), r, g, b);
            colors.push_back(ColorRef(r, g, b));
        }
    }
    // The two ends are stored directly instead of through HSV, so without grey they equal the
    // picked colours exactly.
    colors.push_back(bGrey ? Grey(crSecond) : crSecond);
    return colors;
}

// Gives the colour as picked, before any greying; callers apply Grey themselves. An index past the
// last pick throws, because at() checks the range.
std::uint32_t CMXColorSelectDlg::PickColor(std::size_t k) const
{
    const QPoint pick = m_arrPick.at(k);
    return FieldColor(pick.x(), pick.y());
}

std::uint32_t CMXColorSelectDlg::ResultColor(std::size_t k) const
{
    return ColorRef(static_cast<int>(m_arrRed.at(k)), static_cast<int>(m_arrGreen.at(k)),
                    static_cast<int>(m_arrBlue.at(k)));
}

std::vector<std::uint32_t> CMXColorSelectDlg::Results() const
{
    std::vector<std::uint32_t> colors;
    for (std::size_t k = 0; k < m_arrRed.size(); ++k)
        colors.push_back(ResultColor(k));
    return colors;
}

void CMXColorSelectDlg::Pick(int x, int y)
{
    if (x < 0 || y < 0 || x >= FIELD_WIDTH || y >= FIELD_HEIGHT)
        return;
    // The number of picks that completes the selection. Further clicks are ignored until Back or a
    // restart makes room.
    const std::size_t wanted = m_nMode == 0 ? 2 : static_cast<std::size_t>(m_nLevelCount);
    if (m_arrPick.size() >= wanted)
        return;
    m_arrPick.emplace_back(x, y);
    if (m_arrPick.size() == wanted)
        m_nComplete = 1;
    RebuildResults();
    UpdateControls();
}

// In continuous mode the results stay empty until both ends are picked; in the other mode they
// grow by one with each pick. The three channel arrays are cleared and filled together because
// Results and ResultColor index them in step.
void CMXColorSelectDlg::RebuildResults()
{
    std::vector<std::uint32_t> colors;
    if (m_nMode == 1) {
        for (std::size_t k = 0; k < m_arrPick.size(); ++k)
            colors.push_back(m_bGrey ? Grey(PickColor(k)) : PickColor(k));
    } else if (m_arrPick.size() == 2) {
        colors = BuildGradient(PickColor(0), PickColor(1), m_nLevelCount, m_bGrey);
    }
    m_arrRed.clear();
    m_arrGreen.clear();
    m_arrBlue.clear();
    for (std::uint32_t color : colors) {
        m_arrRed.push_back(color & 0xFF);
        m_arrGreen.push_back((color >> 8) & 0xFF);
        m_arrBlue.push_back((color >> 16) & 0xFF);
    }
}

void CMXColorSelectDlg::UpdateControls()
{
    const bool continuous = m_nMode == 0;
    m_pFirstBox->setEnabled(continuous);
    m_pSecondBox->setEnabled(continuous);
    m_pPickBox->setEnabled(!continuous);
    m_pCounter->setEnabled(!continuous);
    m_pBack->setEnabled(!continuous && !m_arrPick.empty());
    m_pReSelection->setEnabled(!m_arrPick.empty());

    // Evaluated just in the branches where that pick exists, since PickColor throws on a missing
    // index.
    auto shown = [this](std::size_t k) { return QColor(FromColorRef(m_bGrey ? Grey(PickColor(k)) : PickColor(k))); };
    ShowBox(m_pFirstBox, continuous && !m_arrPick.empty() ? shown(0) : QColor());
    ShowBox(m_pSecondBox, continuous && m_arrPick.size() > 1 ? shown(1) : QColor());
    ShowBox(m_pPickBox, !continuous && !m_arrPick.empty() ? shown(m_arrPick.size() - 1) : QColor());
    // Counts picks in the one-per-level mode; continuous mode shows 0 over the level count.
    m_pCounter->setText(QStringLiteral("%1/%2").arg(continuous ? 0 : m_arrPick.size()).arg(m_nLevelCount));
    m_pField->update();
    m_pResultBar->update();
}

void CMXColorSelectDlg::Restart()
{
    m_arrPick.clear();
    m_nComplete = 0;
    RebuildResults();
    UpdateControls();
}

// The two modes read the picks differently, so a mode click clears them, even a click on the mode
// already chosen.
void CMXColorSelectDlg::SetMode(int nMode)
{
    m_nMode = nMode;
    Restart();
}

void CMXColorSelectDlg::OnReSelection()
{
    Restart();
}

// Removing a pick always leaves the selection short of its full count, so the completion flag is
// cleared too.
void CMXColorSelectDlg::OnBack()
{
    if (m_arrPick.empty())
        return;
    m_arrPick.pop_back();
    m_nComplete = 0;
    RebuildResults();
    UpdateControls();
}

// Keeps the picks and the completion flag; the results are derived again from the same cells, so
// switching grey off brings the colours back.
void CMXColorSelectDlg::OnGreyToggled(bool bGrey)
{
    m_bGrey = bGrey;
    RebuildResults();
    UpdateControls();
}
