/*
 * Shows the map in a widget and turns mouse, key, command and message input into view changes and
 * tool calls. A click passes through DispatchClick, which settles snap, zoom and pick, to
 * ToolClick, where a table names the needed selection state and the follow-up actions. Undo
 * records supply the boxes of changed entities; the next paint redraws those parts, shifts the old
 * picture or renders everything. The back picture holds the map, the front one adds the selection
 * and the client one the overlays. Selection and snap belong to the document and are shared by its
 * views.
 */
#include "view/KartoviaView.h"

#include "Control/MXDialogUtil.h"
#include "Database/MXDBConnect.h"
#include "Database/MXDBEngine.h"
#include "Database/MXEditEntityAttributes.h"
#include "Database/MXNewEntityAttributes.h"
#include "Database/ui/MXDBConnectDlg.h"
#include "Dialog/MXTextStyleDlg.h"
#include "Dialog/MXUserLineStyleDlg.h"
#include "ImageEngine/MXImgEngine.h"
#include "ImageEngine/ui/MXImageDrawer.h"
#include "Platform/FrameServices.h"
#include "Platform/MXAppSettings.h"
#include "Platform/MXCommonUtil.h"
#include "Platform/Prompt.h"
#include "QA/ui/QAErrorNavigatorDlg.h"
#include "Utility/ui/MXGpsReceiverDlg.h"
#include "Vector/Data/MXEntity.h"
#include "Vector/Data/MXSystemLayer.h"
#include "Vector/Data/MXUserLayer.h"
#include "Vector/Draw/ui/MXPainterDC.h"
#include "Vector/Edit/MXCreateEntity.h"
#include "Vector/Edit/MXTool.h"
#include "Vector/Engine/MXMergeProgress.h"
#include "Vector/Engine/MXUndoManager.h"
#include "Vector/Engine/MXVectorEngine.h"
#include "Vector/Engine/MXViewSettings.h"
#include "app/KartoviaDoc.h"
#include "app/MXFrameLayout.h"
#include "app/XTPActiveLayerToolBar.h"
#include "view/MXImageTileCanvas.h"
#include "view/MXMailslotChannel.h"
#include "view/MXViewHost.h"

#include <QCloseEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <unordered_set>

namespace {

// Counts a tool call or a dialog's run while it lasts.
class CToolCallScope
{
public:
    // The counter is held by reference and must outlive the scope. Scopes can nest; the count
    // returns to zero when the outermost one ends, and HandleUserMessage reads it to learn whether
    // a call is still under way.
    explicit CToolCallScope(int& nCalls) : m_nCalls(nCalls) { ++m_nCalls; }
    ~CToolCallScope() { --m_nCalls; }
    // A copy would take the count down twice for a single call.
    CToolCallScope(const CToolCallScope&) = delete;
    CToolCallScope& operator=(const CToolCallScope&) = delete;

private:
    int& m_nCalls;
};

// The smallest width or height, in map units, that a zoom or a fitted window is given.
constexpr double kMinWindow = 0.001;
// Rectangles of changed entities kept one by one up to this many; beyond it their union.
constexpr std::size_t kMaxDamageBoxes = 4096;

// What the view does with a tool's result.
enum : int
{
    // The values are bits so that a rule can combine them: kStale | kRepaint is 6. ApplyActions
    // carries them out in its own fixed order, however a rule lists them.
    kRestart = 1,
    kStale = 2,
    kRepaint = 4,
    kEnd = 8,
    kReset = 16,
};

// Selection states a tool needs before it is called (bit per state); 0 is any.
constexpr int S3 = 1 << MX_SELECT_DONE;
constexpr int S4 = 1 << MX_SELECT_PICKED;
// The mask accepts either state; ToolClick tests it against 1 shifted left by the current
// selection state.
constexpr int S34 = S3 | S4;

// Chooses the flag byte that a tool call gets: zero, the host's by-layer setting, or whether the
// point was typed instead of clicked.
enum class FlagKind : std::uint8_t
{
    None,
    ByLayer,
    Typed,
};

// An entry with no actions is filler and matches nothing in ActionsOf. A result that should do
// nothing is therefore left out of the list and falls to the rule's nOther.
struct ResultAction
{
    short nResult;
    int nActions;
};

// Both ends belong to the range. A range whose first mode is above its last, such as kNoModes,
// contains no mode.
struct ModeRange
{
    short nFirst;
    short nLast;
    bool Contains(short nMode) const { return nMode >= nFirst && nMode <= nLast; }
};

bool IsWhite()
{
    return MXIsWhiteBackground();
}

std::uint32_t BackgroundColor()
{
    return IsWhite() ? 0xFFFFFFu : 0x000000u;
}

// A solid pen one pixel wide that shows on the background.
CMXPen ContrastPen()
{
    return CMXPen{MX_PS_SOLID, 1, IsWhite() ? 0x000000u : 0xFFFFFFu, false};
}

bool IsEmpty(const CMXMBR& window)
{
    // Written as a negation so that bounds which are not numbers count as empty too, since
    // comparisons with them are false. A window of zero width or height is not empty.
    return !(window.m_vtMin.x <= window.m_vtMax.x && window.m_vtMin.y <= window.m_vtMax.y);
}

bool SameRect(const CMXMBR& a, const CMXMBR& b)
{
    // The comparison is exact because a partial redraw may build on the old picture only when the
    // window is the very same; even a tiny move would leave old and new lines out of step.
    return a.m_vtMin.x == b.m_vtMin.x && a.m_vtMin.y == b.m_vtMin.y && a.m_vtMax.x == b.m_vtMax.x &&
           a.m_vtMax.y == b.m_vtMax.y;
}

std::string FormatCoordinate(double value)
{
    char buffer[64];
    // snprintf cuts the text at 63 characters and always ends it with a zero byte.
    std::snprintf(buffer, sizeof buffer, MXAppSettings().m_strCoordinateFormat.c_str(), value);
    return buffer;
}

CMXMBR& WindowOf(CMXVectorEngine& dataSet)
{
    // The window is stored with the data set and not with the view, so views on the same data set
    // share it. The reference lets callers change it in place.
    return dataSet.m_mxPriorityList.m_mxViewWindow;
}

// Moves the picture's pixels by (dx, dy); what is uncovered keeps stale pixels.
void ShiftPixels(QImage& image, int dx, int dy)
{
    // Works on pixels of four bytes. The shift must be smaller than the picture in both
    // directions, as RenderShifted checks beforehand: a larger dx would make the byte count below
    // wrap around.
    const int w = image.width();
    const int h = image.height();
    const qsizetype bpl = image.bytesPerLine();
    if (!image.isDetached()) {
        // The picture is still shown (the front and client pictures share it): it is
        // copied shifted into a picture of its own, in one pass, not copied and then
        // moved. What the shift leaves uncovered is drawn next.
        QImage shifted(w, h, image.format());
        const uchar* from = image.constBits();
        uchar* to = shifted.bits();
        const qsizetype toBpl = shifted.bytesPerLine();
        const std::size_t count = std::size_t(w - std::abs(dx)) * 4;
        // Target row y takes source row y - dy: with 100 rows and dy 10, rows 10 to 99 receive
        // rows 0 to 89. A positive dx offsets the target within its row, a negative one the
        // source.
        for (int y = std::max(0, dy); y < std::min(h, h + dy); ++y)
            std::memcpy(to + y * toBpl + (dx > 0 ? dx * 4 : 0), from + (y - dy) * bpl + (dx < 0 ? -dx * 4 : 0), count);
        image = std::move(shifted);
        return;
    }
    uchar* bits = image.bits();
    const std::size_t count = std::size_t(w - std::abs(dx)) * 4;
    auto moveRow = [&](int ySource, int yTarget) {
        const uchar* source = bits + ySource * bpl + (dx < 0 ? -dx * 4 : 0);
        uchar* target = bits + yTarget * bpl + (dx > 0 ? dx * 4 : 0);
        // With a purely sideways shift source and target lie in the same row and overlap, which
        // memmove allows and memcpy does not.
        std::memmove(target, source, count);
    };
    // Rows are moved in the order that reads each source row before it is overwritten: from the
    // bottom up when the picture moves down, from the top down otherwise.
    if (dy > 0)
        for (int y = h - 1; y >= dy; --y)
            moveRow(y - dy, y);
    else
        for (int y = 0; y < h + dy; ++y)
            moveRow(y - dy, y);
}

// A mode's tool call on a left or right click and what each result makes the view do.
struct ClickRule
{
    // Two ranges let modes that are not neighbours share a rule; an unused one is set to kNoModes.
    std::array<ModeRange, 2> modes;
    int nStates;
    FlagKind flag;
    // The frame's dialog of the mode answers in place of a tool slot.
    bool bDialog;
    // Done after every call, whatever the result.
    int nAlways;
    // At most four results can be listed; unused places hold kNo.
    std::array<ResultAction, 4> results;
    // For results not listed.
    int nOther;
};

// First above last makes Contains false for every mode.
constexpr ModeRange kNoModes{1, 0};
constexpr ResultAction kNo{0, 0};

// Shorthands of the tables below.
constexpr FlagKind kByLayer = FlagKind::ByLayer;
constexpr FlagKind kTyped = FlagKind::Typed;
constexpr FlagKind kNoFlag = FlagKind::None;
constexpr short DONE = MX_TOOL_DONE;
constexpr short NONE = MX_TOOL_NONE;
constexpr short CHANGED = MX_TOOL_CHANGED;
constexpr short FINISHED = MX_TOOL_FINISHED;
constexpr short REDRAW = MX_TOOL_REDRAW;
constexpr short RESET = MX_TOOL_RESET;

// clang-format off

// The left-click table: the selection state a mode needs and how its results are handled.
const ClickRule kLeftRules[] = {
    // modes                                  states flag      dialog always                      results                                                                                   other
    {{{{1, 15}, kNoModes}},                   0,   kByLayer, false, 0,                          {{{DONE, kStale}, {CHANGED, kStale}, {REDRAW, kStale | kRepaint}, kNo}},                  0},
    {{{{193, 195}, kNoModes}},                0,   kByLayer, false, 0,                          {{{CHANGED, kStale}, {REDRAW, kStale | kRepaint}, kNo, kNo}},                            0},
    {{{{51, 57}, {0x1030, 0x1032}}},          S34, kNoFlag,  false, 0,                          {{{CHANGED, kRestart | kStale}, {NONE, kRestart}, {REDRAW, kStale | kRepaint | kRestart}, kNo}}, 0},
    {{{{0x1040, 0x1040}, kNoModes}},          S4,  kNoFlag,  false, kRestart,                   {{kNo, kNo, kNo, kNo}},                                                                    0},
    {{{{80, 83}, kNoModes}},                  S34, kNoFlag,  false, 0,                          {{{CHANGED, kRestart | kStale | kRepaint}, {REDRAW, kRestart | kStale | kRepaint},
                                                                                                  {NONE, kRestart}, {RESET, kReset | kStale | kRepaint}}},                                  kRepaint},
    {{{{84, 84}, kNoModes}},                  S34, kNoFlag,  true,  0,                          {{{CHANGED, kRestart}, {NONE, kRestart}, {REDRAW, kRestart | kRepaint}, kNo}},            0},
    {{{{88, 88}, {90, 90}}},                  S34, kNoFlag,  false, 0,                          {{{CHANGED, kRestart | kStale | kRepaint}, kNo, kNo, kNo}},                               0},
    {{{{85, 87}, {92, 92}}},                  S34, kTyped,   false, 0,                          {{{CHANGED, kRestart}, {NONE, kRestart}, {REDRAW, kRestart | kStale | kRepaint}, kNo}},   0},
    {{{{89, 89}, kNoModes}},                  S34, kNoFlag,  false, 0,                          {{{CHANGED, kRestart | kRepaint}, kNo, kNo, kNo}},                                        0},
    {{{{93, 93}, kNoModes}},                  S34, kNoFlag,  false, 0,                          {{{CHANGED, kRestart | kStale | kRepaint}, kNo, kNo, kNo}},                               0},
    {{{{96, 96}, kNoModes}},                  S34, kNoFlag,  true,  0,                          {{{CHANGED, kRestart}, {NONE, kRestart}, kNo, kNo}},                                      0},
    {{{{105, 105}, kNoModes}},                S34, kNoFlag,  false, 0,                          {{{CHANGED, kRestart}, {NONE, kRestart}, kNo, kNo}},                                      0},
    {{{{97, 97}, kNoModes}},                  S34, kNoFlag,  false, 0,                          {{{CHANGED, kRestart | kStale | kRepaint}, {NONE, kRestart}, kNo, kNo}},                  0},
    {{{{98, 98}, kNoModes}},                  S34, kNoFlag,  false, 0,                          {{{REDRAW, kStale | kRepaint}, {NONE, kRestart}, kNo, kNo}},                              0},
    {{{{100, 103}, kNoModes}},                0,   kNoFlag,  false, 0,                          {{{CHANGED, kRepaint}, {DONE, kRepaint}, kNo, kNo}},                                      0},
    {{{{161, 162}, {164, 164}}},              S34, kNoFlag,  false, 0,                          {{{CHANGED, kRestart | kStale | kRepaint}, kNo, kNo, kNo}},                               0},
    {{{{160, 160}, kNoModes}},                S34, kNoFlag,  false, 0,                          {{{CHANGED, kRepaint | kEnd}, {NONE, kRestart}, kNo, kNo}},                               0},
    {{{{165, 170}, {172, 172}}},              S3,  kNoFlag,  false, 0,                          {{{CHANGED, kRestart | kStale | kRepaint}, {NONE, kRestart}, kNo, kNo}},                  0},
    {{{{175, 175}, kNoModes}},                S4,  kNoFlag,  false, 0,                          {{{CHANGED, kRestart | kStale | kRepaint}, {NONE, kRestart}, kNo, kNo}},                  0},
    {{{{0x1041, 0x1041}, kNoModes}},          S34, kNoFlag,  false, 0,                          {{{CHANGED, kRestart | kStale | kRepaint}, kNo, kNo, kNo}},                               0},
    {{{{0x1042, 0x1042}, kNoModes}},          S34, kNoFlag,  false, 0,                          {{{REDRAW, kRestart | kRepaint}, kNo, kNo, kNo}},                                         0},
    {{{{0x10A0, 0x10A0}, kNoModes}},          S4,  kNoFlag,  false, kRestart,                   {{kNo, kNo, kNo, kNo}},                                                                    0},
    {{{{0x10A2, 0x10A2}, kNoModes}},          S34, kNoFlag,  false, kStale | kRepaint | kRestart, {{kNo, kNo, kNo, kNo}},                                                                  0},
    {{{{0x2002, 0x2002}, kNoModes}},          0,   kNoFlag,  true,  kRepaint,                   {{kNo, kNo, kNo, kNo}},                                                                    0},
};

// The right-click table; the right button reaches the tool in every selection state.
const ClickRule kRightRules[] = {
    {{{{1, 15}, {193, 195}}},                 0,   kByLayer, false, 0,                          {{{FINISHED, kEnd}, {CHANGED, kStale}, {REDRAW, kRepaint | kStale}, kNo}},                0},
    {{{{51, 57}, {0x1030, 0x1032}}},          0,   kNoFlag,  false, 0,                          {{{NONE, kRestart | kRepaint}, kNo, kNo, kNo}},                                           0},
    {{{{80, 83}, kNoModes}},                  0,   kNoFlag,  false, 0,                          {{{NONE, kRestart | kRepaint}, {CHANGED, kRestart | kRepaint}, kNo, kNo}},                0},
    {{{{84, 84}, {96, 96}}},                  0,   kNoFlag,  true,  0,                          {{{NONE, kRestart}, {CHANGED, kRestart}, kNo, kNo}},                                      0},
    {{{{85, 87}, {92, 92}}},                  0,   kNoFlag,  false, 0,                          {{{NONE, kRestart}, {CHANGED, kRestart}, kNo, kNo}},                                      0},
    {{{{89, 89}, {93, 93}}},                  0,   kNoFlag,  false, 0,                          {{{NONE, kRestart}, {CHANGED, kRestart}, kNo, kNo}},                                      0},
    {{{{88, 88}, {90, 90}}},                  0,   kNoFlag,  false, 0,                          {{kNo, kNo, kNo, kNo}},                                                                    0},
    {{{{0x10A0, 0x10A0}, kNoModes}},          0,   kNoFlag,  false, kRepaint,                   {{kNo, kNo, kNo, kNo}},                                                                    0},
    {{{{0x10A2, 0x10A2}, kNoModes}},          0,   kNoFlag,  false, kReset | kRepaint,          {{kNo, kNo, kNo, kNo}},                                                                    0},
    {{{{100, 103}, kNoModes}},                0,   kNoFlag,  false, 0,                          {{{CHANGED, kRepaint}, kNo, kNo, kNo}},                                                   0},
    {{{{0x1041, 0x1041}, kNoModes}},          0,   kNoFlag,  false, 0,                          {{{CHANGED, kStale | kRepaint}, kNo, kNo, kNo}},                                          0},
    {{{{0x1042, 0x1042}, kNoModes}},          0,   kNoFlag,  false, kStale | kRepaint,          {{kNo, kNo, kNo, kNo}},                                                                    0},
    {{{{0x1040, 0x1040}, kNoModes}},          0,   kNoFlag,  false, kRepaint,                   {{kNo, kNo, kNo, kNo}},                                                                    0},
    {{{{0x2002, 0x2002}, kNoModes}},          0,   kNoFlag,  true,  kRepaint,                   {{kNo, kNo, kNo, kNo}},                                                                    0},
};

// clang-format on

bool CollectsOverClicks(short nMode)
{
    return nMode == MX_MODE_JOIN || nMode == MX_MODE_INTERSECTION_CHECK || nMode == MX_MODE_LINE_CLOSING;
}

template <std::size_t N> const ClickRule* FindRule(const ClickRule (&rules)[N], short nMode)
{
    // The first rule with the mode in either of its ranges is taken; null tells the caller that
    // the mode has no click rule.
    for (const ClickRule& rule : rules)
        if (rule.modes[0].Contains(nMode) || rule.modes[1].Contains(nMode))
            return &rule;
    return nullptr;
}

int ActionsOf(const ClickRule& rule, short nResult)
{
    // In the left table mode 80 with the result NONE gives kRestart, and with an unlisted result
    // kRepaint. Mode 0x10A2 lists no results, so its nAlways value of kStale | kRepaint | kRestart
    // applies after each call.
    for (const ResultAction& action : rule.results)
        if (action.nActions != 0 && action.nResult == nResult)
            return action.nActions | rule.nAlways;
    return rule.nOther | rule.nAlways;
}

// The input commands and the entity input tool's mode each starts (the circle command
// starts mode 8 or 9 by the circle dialog's kind).
struct InputCommand
{
    int id;
    short nMode;
};
constexpr InputCommand kInputCommands[] = {
    {30401, MX_MODE_POINT},
    {30402, MX_MODE_LINE},
    {30403, MX_MODE_RECTANGLE},
    {30404, MX_MODE_POLYLINE},
    {30405, MX_MODE_ORTHO_POLYLINE},
    {30406, MX_MODE_FILLED_RECTANGLE},
    {30407, MX_MODE_POLYGON},
    {30408, MX_MODE_ORTHO_RECTANGLE},
    {30409, MX_MODE_CIRCLE},
    {30410, MX_MODE_ELLIPSE},
    {30411, MX_MODE_ARC},
    {30412, MX_MODE_TEXT},
    {30413, MX_MODE_SYMBOL},
};

short InputModeOf(int id)
{
    for (const InputCommand& command : kInputCommands)
        if (command.id == id)
            return command.nMode;
    // Zero means that the id is not an input command; the callers test for it before they treat
    // the id as one.
    return 0;
}

// What ending a tool of a mode closes. The mode's tool slot is freed when bDelete is set.
struct EndRule
{
    ModeRange modes;
    // The modes answered by a dialog of the frame (84, 96 and 0x2002) leave this false, since no
    // slot of the view holds their tool.
    bool bDelete;
    std::array<std::pair<MXToolDialog, MXDialogAction>, 1> dialog;
    // The array holds one pair even when a rule gives none, so this flag tells a real entry from
    // the zero-filled one.
    bool bHasDialog;
    // EndToolOfMode heeds only kStale and kRepaint here.
    int nActions;
};

constexpr std::pair<MXToolDialog, MXDialogAction> Dialog(MXToolDialog d, MXDialogAction a)
{
    return {d, a};
}

// clang-format off
const EndRule kEndRules[] = {
    // modes           delete  dialog and what happens to it                                          has dialog  actions
    {{1, 12},          true,  {Dialog(MXToolDialog::CircleInput, MXDialogAction::Hide)},            true,  0},
    {{15, 15},         true,  {Dialog(MXToolDialog::CircleInput, MXDialogAction::Hide)},            true,  0},
    {{13, 13},         true,  {Dialog(MXToolDialog::SymbolInput, MXDialogAction::Hide)},            true,  0},
    {{14, 14},         true,  {Dialog(MXToolDialog::TextInput, MXDialogAction::Hide)},              true,  0},
    {{193, 195},       true,  {Dialog(MXToolDialog::CutFill, MXDialogAction::Hide)},                true,  0},
    {{51, 54},         true,  {Dialog(MXToolDialog::DistanceSetting, MXDialogAction::Hide)},        true,  0},
    {{0x1030, 0x1032}, true,  {Dialog(MXToolDialog::DistanceSetting, MXDialogAction::Hide)},        true,  0},
    {{55, 55},         true,  {Dialog(MXToolDialog::Resize, MXDialogAction::Hide)},                 true,  0},
    {{56, 57},         true,  {Dialog(MXToolDialog::Rotate, MXDialogAction::Hide)},                 true,  0},
    {{80, 83},         true,  {},                                                                   false, 0},
    {{84, 84},         false, {Dialog(MXToolDialog::Join, MXDialogAction::Destroy)},                true,  0},
    {{85, 87},         true,  {},                                                                   false, 0},
    {{92, 92},         true,  {},                                                                   false, kStale},
    {{88, 88},         true,  {Dialog(MXToolDialog::ChangeEntity, MXDialogAction::Disable)},        true,  0},
    {{89, 89},         true,  {Dialog(MXToolDialog::ChangeHeight, MXDialogAction::Hide)},           true,  0},
    {{90, 90},         true,  {Dialog(MXToolDialog::ChangeText, MXDialogAction::Disable)},          true,  0},
    {{93, 93},         true,  {Dialog(MXToolDialog::ContourInterpolation, MXDialogAction::Hide)},   true,  0},
    {{96, 96},         false, {Dialog(MXToolDialog::IntersectionCheck, MXDialogAction::Destroy)},   true,  0},
    {{97, 97},         true,  {Dialog(MXToolDialog::MakePolygon, MXDialogAction::Hide)},            true,  0},
    {{98, 98},         true,  {Dialog(MXToolDialog::HolePolygon, MXDialogAction::Hide)},            true,  kStale | kRepaint},
    {{100, 100},       true,  {Dialog(MXToolDialog::AngleResult, MXDialogAction::Hide)},            true,  kRepaint},
    {{101, 101},       true,  {Dialog(MXToolDialog::DistanceResult, MXDialogAction::Clear)},        true,  kRepaint},
    {{102, 103},       true,  {Dialog(MXToolDialog::AreaResult, MXDialogAction::StoreFields)},      true,  kRepaint},
    {{105, 105},       true,  {Dialog(MXToolDialog::LineClosing, MXDialogAction::Hide)},            true,  0},
    {{107, 107},       true,  {Dialog(MXToolDialog::VectorizingStepBar, MXDialogAction::Destroy)},  true,  0},
    {{128, 129},       false, {Dialog(MXToolDialog::SymbolLibrary, MXDialogAction::Hide)},          true,  0},
    {{144, 144},       false, {Dialog(MXToolDialog::EntityInfoPane, MXDialogAction::Reset)},        true,  0},
    {{160, 170},       true,  {},                                                                   false, kRepaint},
    {{172, 172},       true,  {},                                                                   false, kRepaint},
    {{175, 175},       true,  {},                                                                   false, 0},
    {{0x1020, 0x1020}, false, {Dialog(MXToolDialog::EntityInfoPane, MXDialogAction::Reset)},        true,  0},
    {{0x1040, 0x1040}, true,  {Dialog(MXToolDialog::FeatureInfo, MXDialogAction::Hide)},            true,  0},
    {{0x1041, 0x1041}, true,  {Dialog(MXToolDialog::NetworkOrder, MXDialogAction::Hide)},           true,  kRepaint},
    {{0x10A0, 0x10A0}, true,  {Dialog(MXToolDialog::AttributeInput, MXDialogAction::Clear)},        true,  0},
    {{0x10A1, 0x10A1}, false, {},                                                                   false, 0},
    {{0x10A2, 0x10A2}, true,  {},                                                                   false, 0},
    {{0x10A3, 0x10A3}, false, {Dialog(MXToolDialog::AttributeAutoOutput, MXDialogAction::Destroy)}, true,  0},
    {{0x2002, 0x2002}, false, {Dialog(MXToolDialog::Warping, MXDialogAction::EndPicking)},          true,  0},
};
// clang-format on

} // namespace

// The view's client picture as a device context for one event: the renderer draws on
// it, with a white pen on a black background, until the event is handled.
class CKartoviaView::ClientDC
{
public:
    // The renderer's present context is remembered and put back at the end, so one scope can be
    // opened inside another.
    explicit ClientDC(CKartoviaView& view) : m_view(view), m_pPrevious(view.m_draw.m_pDC)
    {
        // A new picture starts black and without the map, so it must be composed before the next
        // paint shows it. The size is kept at one pixel or more, because a QImage of zero width or
        // height is null and cannot be drawn on.
        if (m_view.m_imgClient.size() != m_view.size() || m_view.m_imgClient.isNull()) {
            m_view.m_imgClient =
                QImage(std::max(1, m_view.width()), std::max(1, m_view.height()), QImage::Format_RGB32);
            m_view.m_imgClient.fill(Qt::black);
            m_view.m_bComposeNeeded = true;
        }
        m_dc = std::make_unique<CMXPainterDC>(&m_view.m_imgClient);
        m_dc->SetBkColor(BackgroundColor());
        if (!IsWhite())
            m_dc->SetPen(CMXPen{MX_PS_SOLID, 1, 0xFFFFFF, false});
        m_view.m_draw.m_pDC = m_dc.get();
    }
    ~ClientDC()
    {
        // The renderer gets its earlier context back before this one is destroyed, so it is not
        // left pointing at a freed object. The update then brings what was drawn to the screen.
        m_view.m_draw.m_pDC = m_pPrevious;
        m_dc.reset();
        m_view.update();
    }
    ClientDC(const ClientDC&) = delete;
    ClientDC& operator=(const ClientDC&) = delete;

private:
    CKartoviaView& m_view;
    CMXDeviceContext* m_pPrevious;
    std::unique_ptr<CMXPainterDC> m_dc;
};

CKartoviaView::CKartoviaView(CKartoviaDoc* pDoc, IMXViewHost* pHost, QWidget* pParent)
    : QWidget(pParent), m_pDoc(pDoc), m_pDefaultHost(std::make_unique<IMXViewHost>())
{
    // The default host stands in when none is given, so the host pointer is set from here on and
    // Host() can be used without a test.
    m_pHost = pHost ? pHost : m_pDefaultHost.get();
    // These points carry -DBL_MAX until a click sets them.
    const CMXVertex unset(-DBL_MAX, -DBL_MAX, 0.0);
    m_vtZoomFirst = m_vtClick = m_vtRubber = m_vtBoxFirst = m_vtPolygonFirst = unset;
    // paintEvent covers the exposed area from the client picture, so Qt need not erase it first;
    // erasing would flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, Qt reports moves only while a button is held, and the coordinate display
    // and the rubber bands follow the free pointer.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    m_draw.SetSpatialIndexEnabled(true);
    // The entities the input tool makes get their attribute records.
    MXInstallNewEntityAttributes();
    MXInstallEditEntityAttributes();
    // The renderer asks for the box a moved text will cover to be painted again.
    m_draw.m_fnInvalidateRect = [this](const QRect& rect) {
        m_bComposeNeeded = true;
        update(rect);
    };
    if (m_pDoc)
        m_pDoc->AttachView(this);
    WatchChanges();
}

CKartoviaView::~CKartoviaView()
{
    // The GPS reader stops before the view it stores positions in goes.
    delete m_pGpsDlg;
    LetGoOfDocument();
}

void CKartoviaView::SetDocument(CKartoviaDoc* pDoc)
{
    // Setting the document that is already shown keeps its tools and its pick; just the watch on
    // its changes is renewed below.
    if (pDoc != m_pDoc) {
        LetGoOfDocument();
        m_pDoc = pDoc;
        if (m_pDoc)
            m_pDoc->AttachView(this);
    }
    // The old watch is taken off before a new one is set, so the same document is not watched
    // twice.
    StopWatchingChanges();
    WatchChanges();
}

void CKartoviaView::LetGoOfDocument()
{
    // What ties the view to the document is undone while m_pDoc is still set: the watch, the snap
    // callback, the pick's renderer and the tools. The detach and the clearing of the pointer come
    // last. A second call finds no document and returns early.
    StopWatchingChanges();
    if (!m_pDoc)
        return;
    // The callback set in OnInputCommand captures this view, and the snap belongs to the document,
    // which can outlive the view. It is removed only if this view runs an input tool, so that
    // another view's callback is left alone.
    if (Tool(MXToolSlot::Creation))
        m_pDoc->GetSnap().m_fnGetFirstVertex = nullptr;
    ReleasePick();
    for (std::unique_ptr<CMXTool>& tool : m_tools)
        tool.reset();
    m_nMode = MX_MODE_NONE;
    m_draw.m_nViewMode = MX_MODE_NONE;
    m_pToolDataSet = nullptr;
    m_nShapeToGiveBack.reset();
    m_pDoc->DetachView(this);
    m_pDoc = nullptr;
}

void CKartoviaView::OnDocumentGone(CKartoviaDoc& document)
{
    if (&document == m_pDoc)
        LetGoOfDocument();
}

void CKartoviaView::ReleasePick()
{
    // Only a pick drawn through this view's renderer is released; one that another window draws
    // goes on.
    if (m_pDoc && m_pDoc->GetSelect().m_pDraw == &m_draw)
        m_pDoc->GetSelect().SetDraw(nullptr);
}

void CKartoviaView::RepaintPickWindow()
{
    const CMXDraw* pDraw = m_pDoc->GetSelect().m_pDraw;
    // The selection keeps a pointer to a renderer and not to a view, so the window is found by
    // comparing the address of each view's own renderer. The document must be set.
    for (QWidget* window : m_pDoc->Views())
        if (auto* other = qobject_cast<CKartoviaView*>(window); other && other != this && &other->m_draw == pDraw)
            other->Invalidate();
}

CMXSelect& CKartoviaView::SelectDrawnHere()
{
    CMXSelect& select = m_pDoc->GetSelect();
    // The other window is repainted before the switch, while m_pDraw still names its renderer.
    // Done the other way round it could no longer be found, and the pick drawn there would stay on
    // its screen.
    if (select.m_pDraw != &m_draw) {
        RepaintPickWindow();
        select.SetDraw(&m_draw);
    }
    return select;
}

void CKartoviaView::closeEvent(QCloseEvent* event)
{
    // The last window's close has closed the map already (no document here then).
    if (m_pDoc) {
        // The tool started here ends with its dialogs; the shape it took is given back.
        // A pick under way is the map's and goes on in the window clicked next.
        EndToolOfMode(m_nMode);
        for (std::unique_ptr<CMXTool>& tool : m_tools)
            tool.reset();
        if (m_nShapeToGiveBack) {
            // The pick in the shape taken is dropped, in whichever window it was drawn.
            CMXSelect& select = m_pDoc->GetSelect();
            RepaintPickWindow();
            // The shape is restored with the renderer that the selection already has, unless that
            // is this closing view's own: then it gets none.
            select.SetShape(select.m_pDraw == &m_draw ? nullptr : select.m_pDraw, *m_nShapeToGiveBack);
            m_nShapeToGiveBack.reset();
        }
        m_nMode = MX_MODE_NONE;
        m_draw.m_nViewMode = MX_MODE_NONE;
        m_pToolDataSet = nullptr;
        ReleasePick();
    }
    QWidget::closeEvent(event);
}

void CKartoviaView::SetHost(IMXViewHost* pHost)
{
    m_pHost = pHost ? pHost : m_pDefaultHost.get();
}

void CKartoviaView::AdoptHost(std::unique_ptr<IMXViewHost> host)
{
    // The view owns a host passed in here, whereas one given to SetHost stays with its caller and
    // must be kept alive by it.
    m_pOwnedHost = std::move(host);
    SetHost(m_pOwnedHost.get());
}

void CKartoviaView::OnInitialUpdate()
{
    // The selection is shared through the document, so resetting it for a second window would drop
    // the pick made in the first. The new window merely draws the map.
    if (m_pDoc && m_pDoc->HasOtherView(this)) {
        MarkStale();
        Invalidate();
        return;
    }
    EndCurrentTool();
    if (m_pDoc) {
        CMXSelect& select = m_pDoc->GetSelect();
        select.SetAllFiles(false);
        select.m_nSelectState = MX_SELECT_PICKING;
        // The pick bands are drawn through this view's renderer.
        select.SetShape(&m_draw, 1);
    }
    MarkStale();
    Invalidate();
}

void CKartoviaView::OnDocumentOpened(CKartoviaDoc& document)
{
    // The steps name the data sets of the map shown before, so they are dropped before the new
    // document is set.
    m_viewHistory.Clear();
    SetDocument(&document);
    OnInitialUpdate();
}

// ---------------------------------------------------------------- painting

CMXMBR CKartoviaView::FitToRect(const CMXMBR& window, const QRect& rect)
{
    // A rectangle without area is refused because the ratio below divides by its width.
    if (rect.width() <= 0 || rect.height() <= 0)
        return window;
    const double w = window.GetWidth();
    const double h = window.GetHeight();
    // The window is widened along one axis until its ratio of height to width equals the
    // rectangle's; it does not shrink, and its centre stays. A window of 100 by 100 in a rectangle
    // 200 wide and 100 high has r = 0.5 and q = 1, so the pad is (100 / 0.5 - 100) / 2 = 50 on the
    // left and right, which gives 200 by 100.
    const double r = double(rect.height()) / double(rect.width());
    const double q = h / w;
    CMXMBR fitted = window;
    if (r > q) {
        const double pad = (r * w - h) / 2;
        fitted.m_vtMin.y -= pad;
        fitted.m_vtMax.y += pad;
    } else if (r != q) {
        const double pad = (h / r - w) / 2;
        fitted.m_vtMin.x -= pad;
        fitted.m_vtMax.x += pad;
    }
    return fitted;
}

CMXMBR CKartoviaView::FitToClient(const CMXMBR& window) const
{
    return FitToRect(window, rect());
}

std::vector<CMXVectorEngine*> CKartoviaView::DataSets() const
{
    // Null entries of the file set are left out, so callers can use each pointer without a test.
    // Without a document the list is empty.
    std::vector<CMXVectorEngine*> dataSets;
    if (m_pDoc)
        for (CMXVectorEngine* dataSet : m_pDoc->GetMapFileSet().m_dataSets)
            if (dataSet)
                dataSets.push_back(dataSet);
    return dataSets;
}

CMXMBR CKartoviaView::FittedActiveWindow() const
{
    CMXVectorEngine* active = m_pDoc ? m_pDoc->GetActiveVectorEngine() : nullptr;
    // Without an active data set the first one supplies the window, and without any data set a
    // unit square keeps the transform usable.
    if (!active) {
        const std::vector<CMXVectorEngine*> dataSets = DataSets();
        if (dataSets.empty())
            return CMXMBR(0, 0, 1, 1);
        active = dataSets.front();
    }
    CMXMBR fitted = FitToClient(WindowOf(*active));
    // The negated tests catch sizes that are not numbers as well as small ones. Such a window is
    // replaced by one of the minimum size around the same centre and fitted again, since the
    // replacement is square and the client area may not be.
    if (!(fitted.GetWidth() >= kMinWindow) || !(fitted.GetHeight() >= kMinWindow)) {
        const CMXVertex c = fitted.GetCentre();
        fitted =
            FitToClient(CMXMBR(c.x - kMinWindow / 2, c.y - kMinWindow / 2, c.x + kMinWindow / 2, c.y + kMinWindow / 2));
    }
    return fitted;
}

bool CKartoviaView::SyncTransform()
{
    // The viewport is set even when there is no data set. The result says whether a world window
    // could be set too.
    m_draw.SetViewport(0, 0, width(), height());
    const std::vector<CMXVectorEngine*> dataSets = DataSets();
    if (dataSets.empty())
        return false;
    // A data set that has never been shown gets the whole map as its window.
    CMXMBR whole;
    for (CMXVectorEngine* dataSet : dataSets) {
        if (!IsEmpty(WindowOf(*dataSet)))
            continue;
        // The whole map window is worked out when the first data set needs it and reused for the
        // others.
        if (IsEmpty(whole))
            whole = WholeMapWindow();
        WindowOf(*dataSet) = whole;
    }
    // The world window is the active data set's, widened to the shape of the client area. The
    // stored window itself is not changed by the fitting.
    m_draw.SetWorldWindow(FittedActiveWindow());
    return true;
}

CMXMBR CKartoviaView::WholeMapWindow()
{
    CMXMapFileSet& fileSet = m_pDoc->GetMapFileSet();
    // The extents are brought up to date first because m_mxUnionMBR is read just below.
    fileSet.RecalcExtents();
    const CMXMBR& e = fileSet.m_mxUnionMBR;
    const double w = e.GetWidth(), h = e.GetHeight();
    // A margin of one fiftieth is added on each side: an extent 1000 wide becomes 1040 wide.
    return CMXMBR(e.m_vtMin.x - w / 50, e.m_vtMin.y - h / 50, e.m_vtMax.x + w / 50, e.m_vtMax.y + h / 50);
}

CMXVertex CKartoviaView::ClientToWorld(QPoint point)
{
    // The window may have changed since the last event, so the transform is renewed before the
    // point is converted.
    SyncTransform();
    return m_draw.DeviceToWorld(point);
}

void CKartoviaView::MarkStale()
{
    // The heavy form of a change: the map is drawn whole and the spatial index is given up. Use it
    // when it is not known which entities changed; MarkEntitiesChanged covers the case where they
    // are.
    m_dibBack.SetDirty(1);
    m_bFullRenderNeeded = true;
    m_draw.InvalidateSpatialIndex();
}

void CKartoviaView::MarkEntitiesChanged()
{
    // The partial redraw needs the boxes gathered by NoteEntitiesMoved. If none were noted, or one
    // of the changes could not be placed, the map is drawn whole. The records must therefore be
    // noted before this is called.
    if (m_bDamageUnknown || m_damage.empty()) {
        MarkStale();
        return;
    }
    m_dibBack.SetDirty(1);
}

bool CKartoviaView::NoteEntitiesMoved(const CMXUndoRecord& record, bool bForward)
{
    // ToolClick and ToolRightClick compare this count before and after a tool call to learn
    // whether the tool wrote a record.
    ++m_nRecordsNoted;
    // Leaving entities disappear from the map and arriving ones appear. Going forward, an added
    // entity arrives; undone, the same record makes it leave. A modified one leaves with its old
    // version and arrives with its new one.
    const CMXCursorList* leaving = nullptr;
    const CMXCursorList* arriving = nullptr;
    switch (record.m_nKind) {
    case MX_UNDO_ADDED:
        (bForward ? arriving : leaving) = &record.m_mxAfterList;
        break;
    case MX_UNDO_DELETED:
        (bForward ? leaving : arriving) = &record.m_mxBeforeList;
        break;
    case MX_UNDO_MODIFIED:
        // Layer settings changed together with the entities (kept beside them) change
        // how other entities are drawn too.
        if (record.m_mxExtraList.GetCount() == 0) {
            leaving = bForward ? &record.m_mxBeforeList : &record.m_mxAfterList;
            arriving = bForward ? &record.m_mxAfterList : &record.m_mxBeforeList;
        }
        break;
    default:
        break;
    }
    bool bKnown = leaving || arriving;
    // An object named as both its old and its new version was changed in place: where it
    // was before is not known.
    if (bKnown && leaving && arriving) {
        std::unordered_set<const CMXEntity*> left(leaving->begin(), leaving->end());
        bKnown = std::none_of(arriving->begin(), arriving->end(),
                              [&left](const CMXEntity* entity) { return entity && left.count(entity) != 0; });
    }
    // With the place unknown there are no boxes to gather, so the next OnDraw renders everything.
    // The result is true because something did change.
    if (!bKnown) {
        m_bDamageUnknown = true;
        m_draw.InvalidateSpatialIndex();
        return true;
    }
    bool bAny = false;
    // Texts are measured with the fonts they are drawn with; nothing is drawn on this.
    QImage measureImage(1, 1, QImage::Format_RGB32);
    std::optional<CMXPainterDC> measure;
    // During an event the renderer already has a context, and that one is used. Otherwise a
    // context on a one-pixel image serves for measuring and is withdrawn below, before it goes out
    // of scope.
    CMXDeviceContext* const pPrevious = m_draw.m_pDC;
    if (!pPrevious)
        m_draw.m_pDC = &measure.emplace(&measureImage);
    for (const CMXCursorList* list : {leaving, arriving}) {
        if (!list)
            continue;
        for (CMXEntity* entity : *list) {
            if (!entity)
                continue;
            bAny = true;
            // Entities of both lists are added, so a moved entity has its old place cleared and
            // its new place drawn.
            m_damage.push_back({entity->m_mxMBR, m_draw.ReachOf(*entity)});
            if (list == leaving)
                m_draw.NoteEntityLeft(*entity);
            else
                m_draw.NoteEntityArrived(*entity);
        }
    }
    m_draw.m_pDC = pPrevious;
    // Past the limit the boxes collapse into one, which then counts as a single entry. Inverted
    // boxes are left out because they have no place, and the largest reach is kept so that no
    // drawn part falls outside.
    if (m_damage.size() > kMaxDamageBoxes) {
        CMXDraw::DrawnArea all;
        for (const CMXDraw::DrawnArea& area : m_damage)
            if (area.box.m_vtMin.x <= area.box.m_vtMax.x && area.box.m_vtMin.y <= area.box.m_vtMax.y) {
                all.box.Union(area.box);
                all.nReach = std::max(all.nReach, area.nReach);
            }
        m_damage.assign(1, all);
    }
    return bAny;
}

void CKartoviaView::Invalidate()
{
    ++m_nInvalidateCount;
    // The flag makes the next paint compose the picture anew. A bare update() would merely show
    // the client picture as it is.
    m_bComposeNeeded = true;
    update();
}

void CKartoviaView::OnDraw()
{
    ++m_nComposeCount;
    const int w = width();
    const int h = height();
    if (w <= 0 || h <= 0)
        return;
    // This must come first: it sets the world window that is read as the fitted window below and
    // that the selection and overlays are drawn with.
    const bool bHasData = SyncTransform();
    // A change of selection or overlays leaves the back picture clean, so such a frame reuses the
    // stored map and draws only what lies over it.
    if (m_dibBack.IsDirty()) {
        // Pictures of a new size have none of the old content, so neither a shift nor a partial
        // redraw can build on them.
        if (m_dibBack.GetWidth() != w || m_dibBack.GetHeight() != h) {
            m_dibBack.Create(w, h, 24);
            m_dibFront.Create(w, h, 24);
            m_dibBack.GetImage().fill(Qt::black);
            m_bFullRenderNeeded = true;
        }
        // Without a data set nothing is rendered and the marks stay set, so the first map to
        // arrive is still drawn whole.
        if (bHasData && m_dibBack.HasBitmap()) {
            const CMXMBR fitted = m_draw.m_mbrWorld;
            // Changes of entities are drawn again where they lie, on the picture of the
            // same window; after anything else, or with the window moved too, the map is
            // drawn whole.
            const bool bChanged = m_bDamageUnknown || !m_damage.empty();
            const bool bPartial =
                bChanged && !m_bFullRenderNeeded && !m_bDamageUnknown && SameRect(m_mbrRendered, fitted);
            std::vector<QRect> strips;
            // The order of the conditions matters: RenderShifted already moves the pixels of the
            // back picture, so it may run only when no change and no full render is pending.
            const bool bShifted = !bChanged && !m_bFullRenderNeeded && RenderShifted(fitted, strips);
            // The context is opened after RenderShifted because that call may put a new image in
            // the place of the back picture's, which must not happen under an open painter.
            CMXPainterDC dc(&m_dibBack.GetImage());
            m_draw.m_pDC = &dc;
            dc.SetBkColor(BackgroundColor());
            if (bPartial) {
                RenderChanged(dc, fitted);
            } else if (bShifted) {
                ++m_nShiftedRenderCount;
                for (const QRect& strip : strips)
                    RenderStrip(dc, strip);
            } else {
                RenderMap(dc, fitted);
            }
            m_draw.m_pDC = nullptr;
            // The marks are cleared together once the picture agrees with the map. The window it
            // was drawn for is kept, since the next frame compares against it.
            m_dibBack.SetDirty(0);
            m_mbrRendered = fitted;
            m_bFullRenderNeeded = false;
            m_damage.clear();
            m_bDamageUnknown = false;
            ++m_nRenderCount;
        }
    }
    // The front picture: the map with the selection highlight. The pictures share their
    // pixels until one is drawn on (which copies it): a frame without a selection or an
    // overlay copies none.
    m_dibFront.GetImage() = m_dibBack.GetImage();
    if (m_pDoc && m_dibFront.HasBitmap()) {
        CMXSelect& select = m_pDoc->GetSelect();
        // A selection in the background's own colour (black, the default, on the
        // default black background) would not show: it is drawn in the opposite colour.
        const std::uint32_t crSelect = MXAppSettings().m_crSelectColor & 0xFFFFFFu;
        m_draw.m_crHighlight = crSelect == BackgroundColor() ? crSelect ^ 0xFFFFFFu : crSelect;
        if (select.m_nSelectState == MX_SELECT_DONE || select.m_nSelectState == MX_SELECT_PICKED) {
            CMXPainterDC dc(&m_dibFront.GetImage());
            m_draw.m_pDC = &dc;
            // The width of four pixels in map units, from device x -2 to 2, so selection marks
            // keep their size on screen at any zoom.
            const double d = m_draw.DeviceToWorld(QPoint(2, 0)).x - m_draw.DeviceToWorld(QPoint(-2, 0)).x;
            m_draw.DrawSelection(select, d);
            m_draw.m_pDC = nullptr;
        }
    }
    // Without a bitmap a black picture of the client's size stands in, so the overlays and the
    // paint still have something to work on.
    m_imgClient = m_dibFront.HasBitmap() ? m_dibFront.GetImage() : QImage(w, h, QImage::Format_RGB32);
    if (!m_dibFront.HasBitmap())
        m_imgClient.fill(Qt::black);
    {
        // The block ends the painter on the client picture before paintEvent reads it.
        CMXPainterDC dc(&m_imgClient);
        m_draw.m_pDC = &dc;
        dc.SetBkColor(BackgroundColor());
        DrawOverlays(dc);
        m_draw.m_pDC = nullptr;
    }
    m_bComposeNeeded = false;
}

void CKartoviaView::RenderMap(CMXPainterDC& dc, const CMXMBR& fitted)
{
    m_draw.SetWorldWindow(fitted);
    m_draw.SetCullWindow(CMXMBR());
    // The background comes first, then elevation and images, then the vectors; each layer covers
    // the ones before it, so the order decides what is visible.
    dc.Painter().fillRect(QRect(0, 0, width(), height()), MXColorFromRef(BackgroundColor()));
    // The elevation layer and the raster images lie under the vectors.
    DrawElevation(m_dibBack.GetImage(), QRect(0, 0, width(), height()));
    DrawImages(QRect(0, 0, width(), height()));
    // Tiles of the map are drawn at once on the machine's cores.
    CMXImageTileCanvas canvas(m_dibBack.GetImage(), BackgroundColor());
    m_draw.DrawDataSetsTiled(DataSets(), m_pDoc->GetActiveVectorEngine(), canvas);
}

bool CKartoviaView::RenderShifted(const CMXMBR& fitted, std::vector<QRect>& strips)
{
    const int w = width();
    const int h = height();
    if (IsEmpty(m_mbrRendered) || !m_dibBack.HasBitmap())
        return false;
    const double ow = m_mbrRendered.GetWidth(), oh = m_mbrRendered.GetHeight();
    const double nw = fitted.GetWidth(), nh = fitted.GetHeight();
    // A shift works only between windows of equal size. The tolerance is relative, so rounding
    // from repeated panning does not force a full render.
    if (std::abs(ow - nw) > 1e-9 * nw || std::abs(oh - nh) > 1e-9 * nh)
        return false;
    // The shift in pixels: a window 1000 units wide on 500 pixels that moves right by 20 units
    // gives -20 * 500 / 1000 = -10, so the picture moves ten pixels to the left. Device y runs
    // downward, hence the top edges are compared, in the opposite order.
    const double dx = (m_mbrRendered.m_vtMin.x - fitted.m_vtMin.x) * w / nw;
    const double dy = (fitted.m_vtMax.y - m_mbrRendered.m_vtMax.y) * h / nh;
    const double rx = std::round(dx), ry = std::round(dy);
    // Only a shift by whole pixels reproduces what a fresh render would show; at a fraction, old
    // and new parts would not meet. A shift by the full width or height leaves nothing to keep.
    if (std::abs(dx - rx) > 1e-3 || std::abs(dy - ry) > 1e-3 || std::abs(rx) >= w || std::abs(ry) >= h)
        return false;
    const int ix = int(rx), iy = int(ry);
    ShiftPixels(m_dibBack.GetImage(), ix, iy);
    // The strips are the uncovered edges: with ix = 10 the ten columns at the left, with ix = -10
    // those at the right. When both axes move, the two strips overlap in one corner, which is
    // simply drawn twice.
    if (ix > 0)
        strips.emplace_back(0, 0, ix, h);
    else if (ix < 0)
        strips.emplace_back(w + ix, 0, -ix, h);
    if (iy > 0)
        strips.emplace_back(0, 0, w, iy);
    else if (iy < 0)
        strips.emplace_back(0, h + iy, w, -iy);
    return true;
}

void CKartoviaView::RenderStrip(CMXPainterDC& dc, const QRect& strip)
{
    QPainter& painter = dc.Painter();
    // The clip keeps the painter inside the strip. It is removed at the end because the caller
    // uses the same context for the next strip.
    painter.setClipRect(strip);
    painter.fillRect(strip, MXColorFromRef(BackgroundColor()));
    DrawElevation(m_dibBack.GetImage(), strip);
    DrawImages(strip);
    // The strip's parts of the tiles of a tiled render, drawn at once on the machine's
    // cores, each as a render of the whole map draws it: whatever reaches into the strip
    // from outside is drawn too.
    const CMXVertex a = m_draw.DeviceToWorld(strip.topLeft());
    // QRect's bottomRight is the last pixel inside the rectangle, so one more pixel each way is
    // needed to reach its outer edge.
    const CMXVertex b = m_draw.DeviceToWorld(strip.bottomRight() + QPoint(1, 1));
    std::vector<QRect> parts;
    // Each tile is cut down to the strip, so the pixels beside it, which were shifted and are
    // still right, are not drawn again. Tiles that do not meet the strip are left out.
    for (const QRect& part : m_draw.TilesReaching({{CMXMBR(a.x, a.y, b.x, b.y), 0}}))
        if (!(part & strip).isEmpty())
            parts.push_back(part & strip);
    CMXImageTileCanvas picture(m_dibBack.GetImage(), BackgroundColor());
    m_draw.SetCullWindow(CMXMBR());
    m_draw.DrawDataSetsTiled(DataSets(), m_pDoc->GetActiveVectorEngine(), picture, 0, 0, &parts);
    painter.setClipping(false);
}

void CKartoviaView::RenderChanged(CMXPainterDC& dc, const CMXMBR& fitted)
{
    m_draw.SetWorldWindow(fitted);
    m_draw.SetCullWindow(CMXMBR());
    // The parts of the tiles of the tiled render that the changes reach, each drawn as a
    // render of the whole map draws its tile: what lies under the vectors, then every
    // entity that reaches the part, in drawing order. The rest of the picture stays as it
    // was.
    const std::vector<QRect> tiles = m_draw.TilesReaching(m_damage);
    QPainter& painter = dc.Painter();
    // What lies under the vectors is laid for all parts first; the vectors then follow in a single
    // tiled call over the same parts.
    for (const QRect& tile : tiles) {
        painter.setClipRect(tile);
        painter.fillRect(tile, MXColorFromRef(BackgroundColor()));
        DrawElevation(m_dibBack.GetImage(), tile);
        DrawImages(tile);
    }
    painter.setClipping(false);
    CMXImageTileCanvas canvas(m_dibBack.GetImage(), BackgroundColor());
    m_draw.DrawDataSetsTiled(DataSets(), m_pDoc->GetActiveVectorEngine(), canvas, 0, 0, &tiles);
    ++m_nPartialRenderCount;
}

void CKartoviaView::DrawImages(const QRect& area)
{
    CMXImgEngine* engine = Host().ImageEngine();
    if (!engine || engine->GetImageCount() == 0)
        return;
    // The drawer is made when the first image has to be drawn and is kept for later frames.
    if (!m_pImageDrawer)
        m_pImageDrawer = std::make_unique<CMXImageDrawer>();
    m_pImageDrawer->Draw(*engine, m_dibBack.GetImage(), m_draw, area);
}

void CKartoviaView::HighlightEntity(CMXEntity* pEntity)
{
    // Null is accepted because the callers pass on whatever a tool or pane holds, which may be
    // nothing.
    if (!pEntity)
        return;
    // Four pixels in map units, centred on zero, give the low and high corner of the marks drawn
    // at the entity.
    const double d = m_draw.DeviceToWorld(QPoint(2, 0)).x - m_draw.DeviceToWorld(QPoint(-2, 0)).x;
    m_draw.m_vMarkLow = CMXVertex(-d / 2, -d / 2, 0.0);
    m_draw.m_vMarkHigh = CMXVertex(d / 2, d / 2, 0.0);
    m_draw.DrawEntityHighlighted(pEntity);
}

void CKartoviaView::DrawOverlays(CMXPainterDC& dc)
{
    if (!m_pDoc)
        return;
    RecheckHeldEntities();
    const CMXPen contrast = ContrastPen();
    // Draws a tool's feedback in the contrast pen and puts the old pen back. With bRepainted the
    // tool's m_nState becomes 1 afterwards, the value that SetToolRepainted also gives when the
    // window has changed.
    auto feedback = [&](CMXTool* tool, bool bTextToo, bool bRepainted) {
        const CMXPen previous = dc.SetPen(contrast);
        if (bTextToo)
            dc.SetTextColor(contrast.crColor);
        tool->DrawFeedback();
        if (bRepainted)
            tool->m_nState = 1;
        dc.SetPen(previous);
    };
    if (CMXTool* creation = Tool(MXToolSlot::Creation))
        feedback(creation, true, true);
    // The pick's outline is drawn in the window the pick is drawn in.
    CMXSelect& select = m_pDoc->GetSelect();
    if (select.m_listPick.m_nCount > 0 && select.m_pDraw == &m_draw) {
        const CMXPen previous = dc.SetPen(contrast);
        select.DrawPickShape();
        select.m_nBandState = 1;
        dc.SetPen(previous);
    }
    if (CMXTool* area = Tool(MXToolSlot::Area))
        feedback(area, false, true);
    if (m_nMode == MX_MODE_VECTORIZE)
        DrawVectorizeFeedback(dc);
    if (CMXTool* angle = Tool(MXToolSlot::Angle))
        feedback(angle, false, true);
    if (CMXTool* distance = Tool(MXToolSlot::Distance))
        feedback(distance, false, true);
    // From here one branch at most runs: the cut and fill tool comes before the modify, edit and
    // vertex tools, and the branches after those depend on the mode.
    if (CMXTool* cutFill = Tool(MXToolSlot::CutFill)) {
        feedback(cutFill, false, true);
    } else if (CMXTool* modify = Tool(MXToolSlot::Modify)) {
        feedback(modify, false, false);
    } else if (CMXTool* edit = Tool(MXToolSlot::Edit)) {
        edit->m_nState = 1;
        // The mirror modes highlight the entity the tool holds; the other edit modes draw the
        // tool's own feedback.
        if (m_nMode == MX_MODE_COPY_MIRROR || m_nMode == MX_MODE_MOVE_MIRROR)
            HighlightEntity(edit->GetHeldEntity());
        else
            edit->DrawFeedback();
    } else if (CMXTool* vertex = Tool(MXToolSlot::Vertex)) {
        vertex->m_nState = 1;
    } else if (m_nMode == MX_MODE_ATTRIBUTE_INPUT && Tool(MXToolSlot::AttributeInput)) {
        HighlightEntity(Tool(MXToolSlot::AttributeInput)->GetHeldEntity());
    } else if (m_nMode == MX_MODE_ATTRIBUTE_COPY && Tool(MXToolSlot::AttributeCopy)) {
        HighlightEntity(Tool(MXToolSlot::AttributeCopy)->GetHeldEntity());
    } else if (m_nMode == MX_MODE_FEATURE_INFO && Tool(MXToolSlot::FeatureInfo)) {
        HighlightEntity(Tool(MXToolSlot::FeatureInfo)->GetHeldEntity());
    } else if (m_nMode == MX_MODE_ENTITY_INFO) {
        if (IMXEntityInfoPane* pane = Host().EntityInfoPane(false))
            HighlightEntity(pane->ShownEntity());
    } else if (m_nMode == MX_MODE_NETWORK_DISPLAY) {
        DrawNetworkMarks(dc);
    } else if (m_nMode == MX_MODE_QA_NAVIGATOR) {
        // The host hands back a dialog of a general type, so the cast also yields null when that
        // dialog is missing or is another kind.
        if (auto* navigator = dynamic_cast<CQAErrorNavigatorDlg*>(Host().ModelessDialog(CQAErrorNavigatorDlg::IDD)))
            HighlightEntity(navigator->ShownEntity());
    } else if (m_nMode == MX_MODE_WARPING) {
        // The control points: numbered crosses drawn by the Warping dialog.
        if (CMXTool* warping = Host().DialogTool(m_nMode)) {
            // This tool belongs to a dialog and did not pass through SetTool, so it is given the
            // renderer here before it draws.
            warping->m_pDraw = &m_draw;
            warping->DrawFeedback();
        }
    }
    // The snap mark: a 20-pixel cross in XOR, visible on either background.
    CMXSnap& snap = m_pDoc->GetSnap();
    if (snap.m_bFound == 1) {
        // The snap point is converted to pixels first and the arms are measured there, so the
        // cross keeps its size at every zoom.
        const QPoint p = m_draw.WorldToDevice(snap.m_vtSnap);
        const CMXPen previous = dc.GetPen();
        if (!IsWhite())
            dc.SetPen(CMXPen{MX_PS_SOLID, 1, 0xFFFFFF, false});
        m_draw.SetXorMode(true);
        m_draw.DrawCross(m_draw.DeviceToWorld(p - QPoint(10, 10)), m_draw.DeviceToWorld(p + QPoint(10, 10)));
        m_draw.SetXorMode(false);
        dc.SetPen(previous);
    }
}

void CKartoviaView::paintEvent(QPaintEvent* event)
{
    // A paint composes again whenever the map or the overlays changed; otherwise it
    // shows the client picture as the rubber bands left it.
    if (!IsMapHeld() && (m_bComposeNeeded || m_dibBack.IsDirty() || m_imgClient.size() != size()))
        OnDraw();
    // While another thread holds the map for writing nothing is composed and the last client
    // picture is shown, so painting does not read entities that are being written.
    QPainter painter(this);
    painter.drawImage(event->rect(), m_imgClient, event->rect());
}

void CKartoviaView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_draw.SetViewport(0, 0, width(), height());
    if (m_pDoc && m_pDoc->GetMapFileSet().GetCount() > 0) {
        // Marking the picture dirty is enough: OnDraw sees that the size differs, makes new
        // pictures and renders the map whole.
        m_dibBack.SetDirty(1);
        Host().RedrawIndex();
    }
    PlaceStepBar();
    m_bComposeNeeded = true;
}

// ---------------------------------------------------------------- zoom, pan, history

CMXViewStep CKartoviaView::CurrentStep() const
{
    // A step pairs each window with its data set's id and not with a pointer, so it can outlive a
    // data set; PreviousView matches the ids and passes over those that are gone.
    CMXViewStep step;
    for (CMXVectorEngine* dataSet : DataSets())
        step.emplace_back(dataSet->m_nDataSetId, WindowOf(*dataSet));
    return step;
}

void CKartoviaView::PushHistory()
{
    // Must be called before the windows change, since it stores them as they are now.
    m_viewHistory.Push(CurrentStep());
}

void CKartoviaView::SetToolRepainted()
{
    // Only the first occupied slot, in this order, is marked.
    for (MXToolSlot slot : {MXToolSlot::Creation, MXToolSlot::CutFill, MXToolSlot::Edit, MXToolSlot::Vertex}) {
        if (CMXTool* tool = Tool(slot)) {
            tool->m_nState = 1;
            return;
        }
    }
}

void CKartoviaView::WindowChanged()
{
    // The picture is marked dirty but no full render is asked for. That leaves OnDraw free to
    // shift the old picture after a pan; MarkStale would rule it out.
    m_dibBack.SetDirty(1);
    Invalidate();
    Host().RedrawIndex();
    SetToolRepainted();
}

void CKartoviaView::ZoomAt(const CMXVertex& point)
{
    const std::vector<CMXVectorEngine*> dataSets = DataSets();
    const double rate = MXAppSettings().m_nZoomRate / 100.0;
    switch (m_nZoomMode) {
    case MX_ZOOM_IN:
    case MX_ZOOM_OUT: {
        // The rate is a percentage: at 20 the window shrinks to 0.8 of its size or grows to 1.2. A
        // step in followed by a step out ends at 0.96 and not at the old size, which PreviousView
        // brings back.
        const double factor = m_nZoomMode == MX_ZOOM_IN ? 1 - rate : 1 + rate;
        PushHistory();
        for (CMXVectorEngine* dataSet : dataSets) {
            CMXMBR& window = WindowOf(*dataSet);
            double w = window.GetWidth() * factor;
            double h = window.GetHeight() * factor;
            if (m_nZoomMode == MX_ZOOM_IN) {
                // At the minimum size the window keeps its aspect ratio.
                if (w < kMinWindow) {
                    // The other side grows by the same factor: a window 0.0005 wide and 0.001 high
                    // becomes 0.001 by 0.002.
                    h = h * kMinWindow / w;
                    w = kMinWindow;
                }
                if (h < kMinWindow) {
                    w = w * kMinWindow / h;
                    h = kMinWindow;
                }
            }
            // The box is emptied first, so that after the two corners are added it spans exactly
            // the new window and none of the old one.
            window.SetEmpty();
            window.ExtendXY(point.x - w / 2, point.y - h / 2);
            window.ExtendXY(point.x + w / 2, point.y + h / 2);
        }
        break;
    }
    case MX_ZOOM_WINDOW: {
        // The window zoom takes two calls. The first stores a corner and leaves the flag set; the
        // second sets the window and clears it. DispatchClick reads the flag afterwards to learn
        // whether there is a new window to draw.
        if (!m_bZoomFirstPoint) {
            m_vtZoomFirst = point;
            m_bZoomFirstPoint = 1;
            break;
        }
        CMXVertex first = m_vtZoomFirst;
        CMXVertex second = point;
        // Two clicks at nearly the same place, or in line, would give a window without area. A
        // square of the minimum size around their middle takes its place.
        if (std::abs(first.x - second.x) < kMinWindow || std::abs(first.y - second.y) < kMinWindow) {
            const double mx = (first.x + second.x) / 2, my = (first.y + second.y) / 2;
            first = CMXVertex(mx - kMinWindow / 2, my - kMinWindow / 2, 0.0);
            second = CMXVertex(mx + kMinWindow / 2, my + kMinWindow / 2, 0.0);
        }
        PushHistory();
        for (CMXVectorEngine* dataSet : dataSets)
            WindowOf(*dataSet) = CMXMBR(first.x, first.y, second.x, second.y);
        m_bZoomFirstPoint = 0;
        break;
    }
    case MX_ZOOM_PAN:
        // The press only notes the grabbed point. The window is moved by PanTo on later mouse
        // moves, and OnLButtonUp clears the flag.
        if (!m_bZoomFirstPoint) {
            setCursor(Qt::ClosedHandCursor);
            m_vtZoomFirst = point;
            m_bZoomFirstPoint = 1;
        }
        break;
    default:
        break;
    }
}

void CKartoviaView::PanTo(QPoint point)
{
    const CMXVertex c = ClientToWorld(point);
    // The grabbed point is brought back under the pointer. If it has x 100 and the pointer is now
    // over 90, dx is 10 and the window moves right by 10, after which the pointer lies over 100
    // again. The grabbed point therefore stays valid for the next move.
    const double dx = m_vtZoomFirst.x - c.x;
    const double dy = m_vtZoomFirst.y - c.y;
    if (dx == 0 && dy == 0)
        return;
    // Each move that changes the window adds a history step of its own; a move of zero has
    // returned above and adds none.
    PushHistory();
    for (CMXVectorEngine* dataSet : DataSets()) {
        CMXMBR& window = WindowOf(*dataSet);
        window.m_vtMin.x += dx;
        window.m_vtMax.x += dx;
        window.m_vtMin.y += dy;
        window.m_vtMax.y += dy;
    }
    WindowChanged();
}

void CKartoviaView::ZoomAll()
{
    if (!m_pDoc)
        return;
    // Stored before the windows change, so that PreviousView can return to them.
    PushHistory();
    CMXMapFileSet& fileSet = m_pDoc->GetMapFileSet();
    int nFound = fileSet.RecalcExtents();
    CMXMBR e = fileSet.m_mxUnionMBR;
    // The active raster images belong to the whole map too; without entities the first
    // image's extent stands in for the file set's placeholder.
    if (CMXImgEngine* images = Host().ImageEngine())
        for (int i = 0; i < images->GetImageCount(); ++i) {
            CMXImage* image = images->GetImage(i);
            if (!image || image->m_bActive != 1)
                continue;
            const CMXMBR extent = image->ReadExtent();
            // The count decides between replacing and joining: while nothing has been found, the
            // first extent replaces e; later ones are united with it.
            if (nFound++ == 0)
                e = extent;
            else
                e.Union(extent);
        }
    const double w = e.GetWidth(), h = e.GetHeight();
    // The same margin of one fiftieth on each side as in WholeMapWindow.
    const CMXMBR window(e.m_vtMin.x - w / 50, e.m_vtMin.y - h / 50, e.m_vtMax.x + w / 50, e.m_vtMax.y + h / 50);
    for (CMXVectorEngine* dataSet : DataSets())
        WindowOf(*dataSet) = window;
    m_nZoomMode = MX_ZOOM_NONE;
    m_dibBack.SetDirty(1);
    Invalidate();
    Host().RedrawIndex();
}

void CKartoviaView::ZoomToWindow(const CMXMBR& window)
{
    if (!m_pDoc)
        return;
    PushHistory();
    // The window is stored as given, without a margin. It is widened to the client's shape only
    // when the transform is set.
    for (CMXVectorEngine* dataSet : DataSets())
        WindowOf(*dataSet) = window;
    m_nZoomMode = MX_ZOOM_NONE;
    m_dibBack.SetDirty(1);
    Invalidate();
    Host().RedrawIndex();
}

void CKartoviaView::PreviousView()
{
    if (m_viewHistory.GetCount() == 0)
        return;
    const CMXViewStep step = m_viewHistory.Pop();
    // A data set that the step does not name, such as one opened later, keeps its present window.
    for (CMXVectorEngine* dataSet : DataSets())
        for (const auto& [nId, window] : step)
            if (nId == dataSet->m_nDataSetId)
                WindowOf(*dataSet) = window;
    m_dibBack.SetDirty(1);
    Invalidate();
    Host().RedrawIndex();
}

void CKartoviaView::OnMouseWheel(int nDelta)
{
    if (!m_pDoc || RefuseInputWhileHeld())
        return;
    // ZoomAt reads the zoom mode from the member, so the mode is changed for this one call and put
    // back, and a zoom command in force survives the wheel. Clearing the first point below drops a
    // half-finished window or pan zoom.
    const int nKept = m_nZoomMode;
    m_nZoomMode = short(nDelta) < 1 ? MX_ZOOM_OUT : MX_ZOOM_IN;
    // The wheel zooms about the middle of the view, not about the pointer.
    const CMXVertex centre = ClientToWorld(QPoint(width() / 2, height() / 2));
    m_bZoomFirstPoint = 0;
    ZoomAt(centre);
    WindowChanged();
    m_nZoomMode = nKept;
}

// ---------------------------------------------------------------- mouse and keys

void CKartoviaView::ShowCoordinates(const CMXVertex& point)
{
    CMXSnap& snap = m_pDoc->GetSnap();
    if (!snap.m_bFound) {
        // The bounds keep infinite values, and values that are not numbers, out of the status
        // line.
        if (point.x > -DBL_MAX && point.x < DBL_MAX && point.y > -DBL_MAX && point.y < DBL_MAX)
            Host().SetStatusText(FormatCoordinate(point.x) + ", " + FormatCoordinate(point.y));
    } else if (snap.m_vtSnap.x >= 0 && snap.m_vtSnap.y >= 0) {
        Host().SetStatusText(FormatCoordinate(snap.m_vtSnap.x) + ", " + FormatCoordinate(snap.m_vtSnap.y) + ", " +
                             FormatCoordinate(snap.m_vtSnap.z));
    }
}

void CKartoviaView::SnapGesture(QPoint point)
{
    CMXSnap& snap = m_pDoc->GetSnap();
    // Repeating the gesture at the same pixel steps to the next candidate of the snap already
    // found instead of searching again.
    if (snap.m_bFound && point == m_ptLastDown) {
        snap.SnapToNextCandidate();
        Invalidate();
        return;
    }
    // The search box reaches 7 pixels each way for intersections and 4 for the other kinds, so it
    // is 14 or 8 pixels wide whatever the zoom.
    const int r = snap.m_nSnapType == MX_SNAP_INTERSECT ? 7 : 4;
    const CMXVertex a = m_draw.DeviceToWorld(point - QPoint(r, r));
    const CMXVertex b = m_draw.DeviceToWorld(point + QPoint(r, r));
    snap.Snap(CMXMBR(a.x, a.y, b.x, b.y));
    if (snap.m_bFound)
        Host().SetStatusText(FormatCoordinate(snap.m_vtSnap.x) + ", " + FormatCoordinate(snap.m_vtSnap.y) + ", " +
                             FormatCoordinate(snap.m_vtSnap.z));
    // Remembered so that the next gesture can tell whether it was made at the same pixel.
    m_ptLastDown = point;
    Invalidate();
}

void CKartoviaView::OnLButtonDown(Qt::KeyboardModifiers modifiers, QPoint point, Qt::MouseButtons buttons)
{
    if (!m_pDoc || RefuseInputWhileHeld())
        return;
    m_bCaptured = true;
    const CMXVertex p = ClientToWorld(point);
    // Both ends of the rubber band start at the click. OnMouseMove takes equal ends to mean that
    // no band is on the screen yet.
    m_vtClick = m_vtRubber = p;
    // Both buttons held together ask for a snap point, never for a tool action.
    if (buttons & Qt::RightButton) {
        // m_ptLastDown must still hold the earlier press at this call, because SnapGesture
        // compares the two; it is updated below only for ordinary clicks.
        SnapGesture(point);
        return;
    }
    m_ptLastDown = point;
    DispatchClick(p, (modifiers & Qt::ControlModifier) != 0, false);
    UpdateCursor();
}

void CKartoviaView::OnLButtonDblClk(Qt::KeyboardModifiers modifiers, QPoint point)
{
    if (!m_pDoc || RefuseInputWhileHeld())
        return;
    DispatchClick(ClientToWorld(point), (modifiers & Qt::ControlModifier) != 0, false);
    UpdateCursor();
}

bool CKartoviaView::PointPick(const CMXVertex& point, bool bCtrl)
{
    CMXSelect& select = m_pDoc->GetSelect();
    // The click is taken to pixels, widened by 4 each way and taken back, so the pick box measures
    // 8 pixels at any zoom.
    const QPoint d = m_draw.WorldToDevice(point);
    const CMXVertex a = m_draw.DeviceToWorld(d - QPoint(4, 4));
    const CMXVertex b = m_draw.DeviceToWorld(d + QPoint(4, 4));
    if (bCtrl)
        select.SetMultiPick(true);
    select.SelectAtPoint(CMXMBR(a.x, a.y, b.x, b.y));
    // The trim tool takes the picked edge together with the side that was clicked.
    CMXTool* modify = Tool(MXToolSlot::Modify);
    const bool bHit = select.m_nSelectState == MX_SELECT_DONE || select.m_nSelectState == MX_SELECT_PICKED;
    if (m_nMode == MX_MODE_TRIM && modify && modify->GetStep() == 1 && bHit) {
        // The loop runs to the end of the selected list to find its last entity; with an empty
        // list the tool is given null.
        CMXEntity* last = nullptr;
        for (CMXEntity* e : select.m_listSelected)
            last = e;
        modify->AddPickPoint(point, last);
    }
    Invalidate();
    // False means that the pick has left the selection in the DONE state. DispatchClick then keeps
    // the click from the tool, which runs on a later one. A PICKED selection gives true and
    // reaches the tool in the same click.
    return select.m_nSelectState != MX_SELECT_DONE;
}

void CKartoviaView::DispatchClick(const CMXVertex& point, bool bCtrl, bool bTyped)
{
    if (!m_pDoc || RefuseInputWhileHeld())
        return;
    RecheckHeldEntities();
    SyncTransform();
    // The context sits in an optional so that it can be closed before the end of the function,
    // ahead of tools that open dialogs.
    std::optional<ClientDC> dc(std::in_place, *this);
    CMXVertex p = point;
    CMXSnap& snap = m_pDoc->GetSnap();
    if (snap.m_bFound) {
        // A snap found earlier replaces the clicked point, height included. It is cleared at once,
        // so it serves a single click.
        p = m_vtClick = m_vtRubber = snap.m_vtSnap;
        snap.Clear();
        Invalidate();
    }
    Host().SetLastPoint(p);
    // In a zoom mode the click belongs to the zoom and does not reach the pick or the tool.
    if (m_nZoomMode != MX_ZOOM_NONE) {
        ZoomAt(p);
        // After the first corner of a window zoom, or the press of a pan, the flag is still set
        // and the map has not moved, so there is nothing to redraw.
        if (!m_bZoomFirstPoint)
            WindowChanged();
        return;
    }
    if (m_nMode == MX_MODE_MAKE_DEM)
        return;
    CMXSelect& select = SelectDrawnHere();
    if (select.m_nSelectState == MX_SELECT_PICKING) {
        switch (select.m_nShape) {
        case 1:
            // A pick that ends in the DONE state waits for another click; any other outcome falls
            // through to the tool.
            if (!PointPick(p, bCtrl)) {
                ReportPendingDelete();
                return;
            }
            break;
        case 2: {
            // The first click gives one corner and leaves the state at picking, so the code goes
            // on to ToolClick, where a rule that needs a finished selection turns it away.
            select.AddPickPoint(p.x, p.y);
            Invalidate();
            // A completed rectangle reaches the tool in the same click only in the modes
            // that act on a whole fence at once.
            static constexpr short kActOnRectangle[] = {97, 96, 89, 93, 84, 98, 88, 90, 105};
            if (select.m_nSelectState == MX_SELECT_DONE &&
                std::find(std::begin(kActOnRectangle), std::end(kActOnRectangle), m_nMode) ==
                    std::end(kActOnRectangle)) {
                // The generalisation tools and the delete run on the next click: the
                // operator is told.
                if (IsGeneralisationMode(m_nMode))
                    ReportSelectionForGeneralisation();
                ReportPendingDelete();
                return;
            }
            break;
        }
        case 3:
            select.AddPickPoint(p.x, p.y);
            break;
        case 4:
            select.AddPickPoint(p.x, p.y);
            Invalidate();
            if (select.m_nSelectState == MX_SELECT_DONE) {
                if (IsGeneralisationMode(m_nMode))
                    ReportSelectionForGeneralisation();
                ReportPendingDelete();
                return;
            }
            break;
        default:
            break;
        }
    }
    if (select.m_nSelectState == MX_SELECT_DONE && select.m_bMultiPick) {
        // While several entities are being collected, a click with Ctrl goes on collecting, and
        // one without it hands the collection to the tool below.
        if (bCtrl) {
            PointPick(p, true);
            return;
        }
        Invalidate();
    }
    // The generalisation commands ask in modal dialogs, during which the view repaints:
    // the client picture must not be held open across them.
    if (m_nMode >= MX_MODE_CLASSIFICATION && m_nMode <= MX_MODE_ACRE_EDIT)
        dc.reset();
    ToolClick(p, bTyped);
}

void CKartoviaView::ApplyActions(int nActions, bool bRecorded)
{
    // The order is fixed: the selection first, then the redraw marks, then the end of the tool.
    // Ending comes last because it sets the mode to none, and the choice of redraw below still
    // reads it.
    CMXSelect& select = m_pDoc->GetSelect();
    if (nActions & kReset)
        select.Reset();
    if (nActions & kRestart)
        select.Restart();
    // A change that came with undo records can be redrawn where it lies. One without records says
    // nothing about its place, so outside the input tools it makes the whole map stale.
    if ((nActions & kStale) && bRecorded)
        MarkEntitiesChanged();
    else if ((nActions & kStale) && SlotOfMode(m_nMode) == MXToolSlot::Creation)
        // The input tool only took a point (its shapes go in through undo records): the
        // map is as drawn, and the shape so far is drawn over it.
        Invalidate();
    else if (nActions & kStale)
        MarkStale();
    if (nActions & kRepaint)
        Invalidate();
    if (nActions & kEnd)
        EndCurrentTool();
}

void CKartoviaView::ToolClick(const CMXVertex& point, bool bTyped)
{
    // The modes up to the table lookup have no click rule of their own and are answered by their
    // own functions.
    if (m_nMode == MX_MODE_ENTITY_INFO) {
        EntityInfoClick();
        return;
    }
    if (m_nMode == MX_MODE_SYMBOL_PICK) {
        SymbolPickClick(point);
        return;
    }
    if (m_nMode == MX_MODE_VIEW_3D_RECTANGLE) {
        View3DClick(point);
        return;
    }
    if (m_nMode == MX_MODE_ATTRIBUTE_AUTO_OUTPUT) {
        AutoOutputClick(point);
        return;
    }
    if (m_nMode == MX_MODE_VECTORIZE) {
        VectorizeClick(point);
        return;
    }
    const ClickRule* rule = FindRule(kLeftRules, m_nMode);
    if (!rule)
        return;
    CMXSelect& select = m_pDoc->GetSelect();
    // A click that comes before the selection has reached a state the rule accepts is dropped
    // without a word to the tool.
    if (rule->nStates != 0 && (rule->nStates & (1 << select.m_nSelectState)) == 0)
        return;
    // Some tools live in a dialog of the frame and the others in the view's slots; in both cases a
    // missing tool ends the click.
    CMXTool* tool = rule->bDialog ? Host().DialogTool(m_nMode) : Tool(SlotOfMode(m_nMode));
    if (!tool)
        return;
    std::uint8_t byFlag = 0;
    if (rule->flag == FlagKind::ByLayer)
        byFlag = Host().IsByLayer();
    else if (rule->flag == FlagKind::Typed)
        byFlag = bTyped ? 1 : 0;
    // The attribute copy works with the attribute engine of the first picked entity's data set.
    if (m_nMode == MX_MODE_ATTRIBUTE_COPY) {
        CMXEntity* first = select.m_listSelected.GetCount() > 0 ? *select.m_listSelected.begin() : nullptr;
        CMXSystemLayer* layer = first ? first->m_pSystemLayer : nullptr;
        CMXUserLayer* group = layer ? layer->m_pUserLayer : nullptr;
        CMXVectorEngine* dataSet = group ? group->m_pVectorEngine : nullptr;
        // The data set is reached through the entity's system layer and that layer's user layer. A
        // gap anywhere in the chain leaves the tool without an engine.
        tool->m_pDBEngine = dataSet ? m_pDoc->GetDBEngines().FindByDataSetId(dataSet->m_nDataSetId) : nullptr;
    }
    // Classification writes a file, which it reports itself; the map never changes.
    const bool bGeneralisation = IsGeneralisationMode(m_nMode) && m_nMode != MX_MODE_CLASSIFICATION;
    // The name is taken before the call because the actions afterwards may end the tool and clear
    // the mode.
    const std::string toolName = ToolName(m_nMode);
    const std::size_t nPendingBefore = m_pendingChanges.size();
    short nResult = MX_TOOL_DONE;
    // Compared with the count after the call to tell whether the tool wrote undo records, which
    // decides between a partial and a full redraw.
    const int nRecordsBefore = m_nRecordsNoted;
    {
        // A tool may ask a question, and its dialog lets other messages in. While the count is
        // above zero, HandleUserMessage puts off ending the tool, which would free it in the
        // middle of its own call.
        const CToolCallScope busy(m_nToolCalls);
        nResult = tool->OnLButtonDown(point, select, byFlag);
    }
    // The changes are noted before the actions, since MarkEntitiesChanged relies on the boxes
    // gathered by then.
    NoteToolChanges();
    ApplyActions(ActionsOf(*rule, nResult), m_nRecordsNoted != nRecordsBefore);
    // The join, the intersection check and the line closing collect entities over several
    // clicks: after a plain pick has been handed over the pick starts again, so that the
    // operator's later Ctrl+clicks still collect.
    if (CollectsOverClicks(m_nMode) && select.m_nSelectState == MX_SELECT_PICKED) {
        select.Restart();
        Invalidate();
    }
    // A generalisation run says what it changed, or that it changed nothing.
    if (bGeneralisation && nResult != MX_TOOL_DONE && m_pendingChanges.size() == nPendingBefore)
        MXFrameServices().AddCommandMessage(toolName + " - 바뀐 객체가 없습니다.", MX_COMMAND_INFO);
    ReportChanges();
    // A single pick waits for the click that deletes; after a deletion the next pick is asked for.
    if (m_nMode == MX_MODE_DELETE) {
        if (tool->GetStep() == 1)
            ReportPendingDelete();
        else
            ShowToolPrompt();
    }
}

void CKartoviaView::ToolRightClick(const CMXVertex& point)
{
    if (m_nMode == MX_MODE_ENTITY_INFO) {
        EntityInfoRightClick();
        return;
    }
    if (m_nMode == MX_MODE_ATTRIBUTE_AUTO_OUTPUT) {
        AutoOutputRightClick();
        return;
    }
    // Here the selection state is not tested before the call, and a typed point does not occur, so
    // the flag is either the by-layer setting or zero.
    const ClickRule* rule = FindRule(kRightRules, m_nMode);
    if (!rule)
        return;
    CMXTool* tool = rule->bDialog ? Host().DialogTool(m_nMode) : Tool(SlotOfMode(m_nMode));
    if (!tool)
        return;
    const std::uint8_t byFlag = rule->flag == FlagKind::ByLayer ? Host().IsByLayer() : 0;
    RecheckHeldEntities();
    short nResult = MX_TOOL_DONE;
    const int nRecordsBefore = m_nRecordsNoted;
    {
        const CToolCallScope busy(m_nToolCalls);
        nResult = tool->OnRButtonDown(point, m_pDoc->GetSelect(), byFlag);
    }
    NoteToolChanges();
    ApplyActions(ActionsOf(*rule, nResult), m_nRecordsNoted != nRecordsBefore);
}

void CKartoviaView::OnRButtonDown(Qt::KeyboardModifiers modifiers, QPoint point, Qt::MouseButtons buttons)
{
    if (!m_pDoc || RefuseInputWhileHeld())
        return;
    RecheckHeldEntities();
    const CMXVertex p = ClientToWorld(point);
    ClientDC dc(*this);
    if (buttons & Qt::LeftButton) {
        SnapGesture(point);
        return;
    }
    m_ptLastDown = point;
    CMXSnap& snap = m_pDoc->GetSnap();
    // A right click gives up a snap that was found but not yet used.
    if (snap.m_bFound) {
        snap.Clear();
        Invalidate();
    }
    // The right button leaves a zoom mode and does nothing else.
    if (m_nZoomMode != MX_ZOOM_NONE) {
        m_nZoomMode = MX_ZOOM_NONE;
        m_bZoomFirstPoint = 0;
        Invalidate();
        UpdateCursor();
        return;
    }
    CMXSelect& select = m_pDoc->GetSelect();
    const bool bCtrl = (modifiers & Qt::ControlModifier) != 0;
    // While entities are being collected, Ctrl with the right button moves to the next candidate
    // and the plain right button starts the pick again.
    if (select.m_nSelectState == MX_SELECT_DONE && select.m_bMultiPick) {
        if (bCtrl)
            select.NextCandidate();
        else
            select.Restart();
        Invalidate();
    } else if (select.m_nSelectState == MX_SELECT_PICKED && select.m_nShape == 1) {
        select.NextCandidate();
        Invalidate();
        ReportPendingDelete();
    } else if (select.m_nSelectState == MX_SELECT_PICKING && select.m_nShape == 3) {
        // Shape 3 takes any number of points, so the right button is what completes it.
        select.FinishShapeSelection();
        // A trim by line string cuts where the fence crosses the lines: its vertices
        // stay for the trim's next click (the fence is not drawn once it has selected).
        if (m_nMode != MX_MODE_TRIM)
            select.m_listPick.RemoveAll();
        Invalidate();
        if (select.m_nSelectState == MX_SELECT_DONE) {
            ReportPendingDelete();
            // Returning here keeps the selection just completed; the code below restarts a
            // finished selection of this shape and would drop it in the same click.
            return;
        }
    } else if (select.m_nSelectState == MX_SELECT_PICKING && select.m_nShape == 4) {
        // For shape 4 the right button abandons the points taken so far.
        select.Restart();
        Invalidate();
    }
    // A generalisation tool's finished selection is dropped by the right button: said
    // in the result window, with what the tool expects again.
    const int nDropped = (IsGeneralisationMode(m_nMode) || m_nMode == MX_MODE_DELETE) &&
                                 select.m_nSelectState == MX_SELECT_DONE && select.m_nShape != 1
                             ? select.m_listSelected.GetCount()
                             : 0;
    ToolRightClick(p);
    // The tool has had its chance at the right click; a finished selection that was not made by
    // single picks is now dropped.
    if (select.m_nSelectState == MX_SELECT_DONE) {
        if (select.m_nShape != 1)
            select.Restart();
        if (nDropped > 0)
            ReportDroppedSelection(nDropped);
        Invalidate();
    } else if (select.m_nSelectState == MX_SELECT_PICKING && select.m_nShape == 2) {
        // Drawing the same rectangle again in XOR removes it from the picture before the pick
        // restarts.
        DrawRubberRect(m_vtRubber, m_vtClick);
        select.Restart();
        Invalidate();
    }
    UpdateCursor();
}

void CKartoviaView::DrawRubberRect(const CMXVertex& a, const CMXVertex& b)
{
    // XOR drawing is its own inverse: the same rectangle drawn twice leaves the pixels as they
    // were, and that is how the callers erase the old band. The mode is switched off again so that
    // later drawing covers normally.
    m_draw.SetXorMode(true);
    m_draw.DrawRect(a, b);
    m_draw.SetXorMode(false);
}

void CKartoviaView::OnMouseMove(QPoint point)
{
    // A move draws rubber bands and snaps on the map's entities; it says nothing.
    if (!m_pDoc || IsMapHeld())
        return;
    RecheckHeldEntities();
    const bool bHasData = SyncTransform();
    const CMXVertex p = m_draw.DeviceToWorld(point);
    if (bHasData) {
        ShowCoordinates(p);
        if (m_bZoomFirstPoint) {
            if (m_nZoomMode == MX_ZOOM_WINDOW) {
                ClientDC dc(*this);
                // The old band is drawn over to erase it, but only if there is one: on the first
                // move both ends are still equal. The new band follows and its end is remembered
                // for the next move.
                if (m_vtRubber.x != m_vtClick.x || m_vtRubber.y != m_vtClick.y)
                    DrawRubberRect(m_vtClick, m_vtRubber);
                DrawRubberRect(m_vtClick, p);
                m_vtRubber = p;
            } else if (m_nZoomMode == MX_ZOOM_PAN && m_bCaptured) {
                PanTo(point);
            }
        } else {
            ClientDC dc(*this);
            CMXSelect& select = m_pDoc->GetSelect();
            // Shapes 2 to 4 have a band once their first point is set; a single pick has none.
            if (select.m_nSelectState == MX_SELECT_PICKING && select.m_nShape >= 2 && select.m_nShape <= 4 &&
                select.m_listPick.m_nCount > 0)
                SelectDrawnHere().DrawRubberBand(p);
            const short m = m_nMode;
            if (m >= 1 && m <= 14) {
                if (CMXTool* creation = Tool(MXToolSlot::Creation))
                    creation->OnMouseMove(p);
            } else if (m == 51 || m == 52 || m == 55 || m == 56 || m == 57 || m == 0x1030 || m == 0x1031) {
                if (CMXTool* edit = Tool(MXToolSlot::Edit)) {
                    edit->OnMouseMove(p);
                    // A tool that cannot erase its own feedback asks for a new composition, which
                    // draws the overlays on a clean picture.
                    if (edit->NeedsFullRedraw()) {
                        m_bComposeNeeded = true;
                        update();
                    }
                }
            } else if ((m >= 85 && m <= 87) || m == 92 || m == 100 || m == 102 || m == 103 || (m >= 193 && m <= 195)) {
                if (CMXTool* tool = Tool(SlotOfMode(m))) {
                    tool->OnMouseMove(p);
                    // Tools that draw their rubber band in the overlays ask for a composition.
                    if (tool->NeedsFullRedraw()) {
                        m_bComposeNeeded = true;
                        update();
                    }
                }
            } else if (m == MX_MODE_VECTORIZE) {
                // This feedback is part of the overlays, so each move composes the picture again
                // instead of drawing on it directly.
                if (m_nZoomMode == MX_ZOOM_NONE)
                    Invalidate();
            } else if (m == MX_MODE_VIEW_3D_RECTANGLE && m_nBoxClicks == 1) {
                if (m_vtRubber.x != m_vtClick.x || m_vtRubber.y != m_vtClick.y)
                    DrawRubberRect(m_vtClick, m_vtRubber);
                DrawRubberRect(m_vtClick, p);
                m_vtRubber = p;
            }
        }
    }
    // The middle button pans in any mode, so it is handled outside the branches above.
    if (m_bMiddlePan && m_bCaptured)
        PanTo(point);
}

void CKartoviaView::OnLButtonUp(QPoint)
{
    if (m_nZoomMode == MX_ZOOM_PAN)
        m_bZoomFirstPoint = 0;
    // Releasing the left button during a middle-button pan does not end that pan.
    if (m_bCaptured && !m_bMiddlePan) {
        m_bCaptured = false;
        UpdateCursor();
    }
}

void CKartoviaView::OnMButtonDown(QPoint point)
{
    if (!m_pDoc || RefuseInputWhileHeld())
        return;
    m_vtZoomFirst = ClientToWorld(point);
    m_bCaptured = true;
    // The present cursor is kept so that the release can put it back; UpdateCursor changes nothing
    // while the middle pan lasts.
    m_prevCursor = cursor();
    setCursor(Qt::ClosedHandCursor);
    m_bMiddlePan = true;
}

void CKartoviaView::OnMButtonUp(QPoint)
{
    if (m_nZoomMode == MX_ZOOM_PAN)
        m_bZoomFirstPoint = 0;
    if (m_bCaptured) {
        setCursor(m_prevCursor);
        m_bCaptured = false;
    }
    // Cleared even if the capture has already ended, since UpdateCursor and the left button's
    // release depend on it.
    m_bMiddlePan = false;
}

void CKartoviaView::OnChar(int nChar)
{
    if (RefuseInputWhileHeld())
        return;
    // Code 8 is Backspace. With an empty command line it takes back the last vertex of the shape
    // being drawn, or returns to the previous view if no input tool is active. Otherwise the
    // character goes to the command line.
    if (Host().IsCommandInputEmpty() && nChar == 8) {
        if (CMXTool* creation = Tool(MXToolSlot::Creation)) {
            if (creation->RemoveLastVertex())
                Invalidate();
        } else {
            PreviousView();
        }
        return;
    }
    Host().ForwardChar(nChar);
}

int CKartoviaView::CursorResource() const
{
    // A zoom mode decides the cursor before the tool does, and the tool before the selection. Zero
    // stands for the plain arrow.
    switch (m_nZoomMode) {
    case MX_ZOOM_IN:
        return 238;
    case MX_ZOOM_OUT:
        return 240;
    case MX_ZOOM_WINDOW:
        return 239;
    case MX_ZOOM_PAN:
        return 1111;
    default:
        break;
    }
    const short m = m_nMode;
    if (m == MX_MODE_ENTITY_INFO)
        return 228;
    if (m >= 80 && m <= 83) {
        // The cursor follows the tool's step: step 0 gives one cursor for all four modes, step 1
        // depends on the mode, and the rest falls back to the arrow.
        const int step = Tool(MXToolSlot::Modify) ? Tool(MXToolSlot::Modify)->GetStep() : 0;
        if (step == 0)
            return 226;
        if (step == 1 && (m == 80 || m == 81))
            return 236;
        if (step == 1 && m == 82)
            return 235;
        return 0;
    }
    if ((m >= 1 && m <= 15) || (m >= 193 && m <= 195))
        return 266;
    if (m_pDoc && m_pDoc->GetSelect().m_nSelectState == MX_SELECT_PICKING) {
        // Indexed by the pick shape, 1 to 4; place 0 is unused, and the range is tested before the
        // table is read.
        static constexpr int kByShape[] = {0, 231, 233, 229, 232};
        const int shape = m_pDoc->GetSelect().m_nShape;
        return shape >= 1 && shape <= 4 ? kByShape[shape] : 0;
    }
    if (m == MX_MODE_ROTATE_ABOUT && Tool(MXToolSlot::Edit) && Tool(MXToolSlot::Edit)->GetStep() == 1)
        return 1110;
    return 0;
}

void CKartoviaView::UpdateCursor()
{
    if (m_bMiddlePan)
        return;
    // The numbers from CursorResource are mapped to standard Qt shapes. Those not listed, among
    // them the zoom and input cursors, become the cross.
    switch (CursorResource()) {
    case 1111:
        setCursor(m_bZoomFirstPoint ? Qt::ClosedHandCursor : Qt::OpenHandCursor);
        break;
    case 0:
        setCursor(Qt::ArrowCursor);
        break;
    case 231:
    case 233:
    case 229:
    case 232:
    case 228:
        setCursor(Qt::PointingHandCursor);
        break;
    case 1110:
        setCursor(Qt::SizeAllCursor);
        break;
    default:
        setCursor(Qt::CrossCursor);
        break;
    }
}

bool CKartoviaView::IsMapHeld() const
{
    return m_pDoc && m_pDoc->GetMapFileSet().IsWriteHeld();
}

bool CKartoviaView::RefuseInputWhileHeld()
{
    // The result tells the caller to drop the input. The message appears only when something was
    // really refused.
    if (!IsMapHeld())
        return false;
    // Every tool and zoom reads the map the merge is writing; the operator hears why the
    // click did nothing.
    SayCommandLine(MX_MERGE_HOLD_MESSAGE);
    return true;
}

void CKartoviaView::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    switch (event->button()) {
    case Qt::LeftButton:
        // The flag is raised before the dispatch because the handler may open a dialog and let
        // further events in; mouseDoubleClickEvent reads it.
        m_bLeftPressDispatched = true;
        OnLButtonDown(event->modifiers(), p, event->buttons());
        break;
    case Qt::RightButton:
        OnRButtonDown(event->modifiers(), p, event->buttons());
        break;
    case Qt::MiddleButton:
        OnMButtonDown(p);
        break;
    default:
        break;
    }
}

void CKartoviaView::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        m_bLeftPressDispatched = false;
        OnLButtonUp(p);
    } else if (event->button() == Qt::MiddleButton)
        OnMButtonUp(p);
}

void CKartoviaView::mouseMoveEvent(QMouseEvent* event)
{
    OnMouseMove(event->position().toPoint());
}

void CKartoviaView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click has already been dispatched as a press; only a
    // double click that arrives without its press (the press went to a window that has
    // since closed) acts as the click.
    if (event->button() == Qt::LeftButton) {
        if (!m_bLeftPressDispatched)
            OnLButtonDblClk(event->modifiers(), event->position().toPoint());
    } else {
        // A double click with another button acts as one more press, so quick right clicks are not
        // lost.
        mousePressEvent(event);
    }
}

void CKartoviaView::wheelEvent(QWheelEvent* event)
{
    // A sideways wheel has no vertical delta and zooms nothing.
    const int nDelta = event->angleDelta().y();
    if (nDelta != 0)
        OnMouseWheel(nDelta);
    event->accept();
}

void CKartoviaView::keyPressEvent(QKeyEvent* event)
{
    // Backspace is recognised by its key, other characters by their text. Keys without text, such
    // as the arrows, go to the base class, which lets the parent have them.
    if (event->key() == Qt::Key_Backspace)
        OnChar(8);
    else if (!event->text().isEmpty())
        OnChar(event->text().at(0).unicode());
    else
        QWidget::keyPressEvent(event);
}

// ---------------------------------------------------------------- tools

MXToolSlot CKartoviaView::SlotOfMode(short nMode)
{
    // Several modes share one tool class and thus one slot; the table below holds the modes that
    // have a slot to themselves.
    if (nMode >= 1 && nMode <= 15)
        return MXToolSlot::Creation;
    if (nMode >= 193 && nMode <= 195)
        return MXToolSlot::CutFill;
    if ((nMode >= 51 && nMode <= 57) || (nMode >= 0x1030 && nMode <= 0x1032))
        return MXToolSlot::Edit;
    if (nMode >= 80 && nMode <= 83)
        return MXToolSlot::Modify;
    if ((nMode >= 85 && nMode <= 87) || nMode == 92)
        return MXToolSlot::Vertex;
    if (nMode == 102 || nMode == 103)
        return MXToolSlot::Area;
    static const std::pair<short, MXToolSlot> kSingle[] = {
        {88, MXToolSlot::ChangeEntity},
        {89, MXToolSlot::ChangeHeight},
        {90, MXToolSlot::ChangeText},
        {93, MXToolSlot::ContourInterpolation},
        {97, MXToolSlot::MakePolygon},
        {98, MXToolSlot::HolePolygon},
        {100, MXToolSlot::Angle},
        {101, MXToolSlot::Distance},
        {105, MXToolSlot::LineClosing},
        {107, MXToolSlot::Vectorizer},
        {160, MXToolSlot::Classification},
        {161, MXToolSlot::Simplification},
        {162, MXToolSlot::Smoothing},
        {164, MXToolSlot::Reduce},
        {165, MXToolSlot::Separate},
        {166, MXToolSlot::SingleLength},
        {167, MXToolSlot::MultiLength},
        {168, MXToolSlot::AreaRefine},
        {169, MXToolSlot::ContourMerge},
        {170, MXToolSlot::SymbolMerge},
        {172, MXToolSlot::Aggregation},
        {175, MXToolSlot::AcreEdit},
        {0x1040, MXToolSlot::FeatureInfo},
        {0x1041, MXToolSlot::NetworkView},
        {0x1042, MXToolSlot::NetworkDisplay},
        {0x10A0, MXToolSlot::AttributeInput},
        {0x10A2, MXToolSlot::AttributeCopy},
    };
    for (const auto& [nSlotMode, slot] : kSingle)
        if (nSlotMode == nMode)
            return slot;
    // Count means that the mode has no slot. It is not a valid index, so SetTool and EndToolOfMode
    // test for it.
    return MXToolSlot::Count;
}

void CKartoviaView::SetTool(MXToolSlot slot, std::unique_ptr<CMXTool> tool)
{
    if (slot == MXToolSlot::Count)
        return;
    // The tool draws through this view's renderer unless it was given another one beforehand.
    if (tool && !tool->m_pDraw)
        tool->m_pDraw = &m_draw;
    // The assignment destroys the tool that was in the slot, and a null tool empties it.
    m_tools[std::size_t(slot)] = std::move(tool);
}

void CKartoviaView::EndToolOfMode(short nMode)
{
    if (nMode == MX_MODE_ATTRIBUTE_AUTO_OUTPUT)
        EndAttributeAutoOutput();
    const EndRule* rule = nullptr;
    // The ranges in the table do not overlap, so at most one rule fits and the missing break
    // changes nothing. A mode that is later given a second rule would use the last one.
    for (const EndRule& candidate : kEndRules)
        if (candidate.modes.Contains(nMode))
            rule = &candidate;
    if (!rule)
        return;
    const MXToolSlot slot = SlotOfMode(nMode);
    if (rule->bHasDialog)
        Host().ToolDialog(rule->dialog[0].first, rule->dialog[0].second);
    if (rule->bDelete && slot != MXToolSlot::Count && Tool(slot)) {
        // The hole-polygon tool takes its marks off the polygons before it goes.
        if (nMode == MX_MODE_HOLE_POLYGON)
            Tool(slot)->End();
        m_tools[std::size_t(slot)].reset();
    }
    // The flag lives in the shared selection and would go on restricting picks after this tool has
    // ended.
    if (nMode == MX_MODE_HOLE_POLYGON && m_pDoc)
        m_pDoc->GetSelect().m_bEdgePickOnly = 0;
    // The callback looks for the tool just freed, so it is taken out together with it.
    if (slot == MXToolSlot::Creation && m_pDoc)
        m_pDoc->GetSnap().m_fnGetFirstVertex = nullptr;
    if (nMode == MX_MODE_NETWORK_VIEW)
        Host().RemoveNetworkLayer();
    if (rule->nActions & kStale)
        MarkStale();
    if (rule->nActions & kRepaint)
        Invalidate();
}

void CKartoviaView::EndCurrentTool()
{
    ++m_nToolEndCount;
    if (m_nZoomMode != MX_ZOOM_NONE)
        m_nZoomMode = MX_ZOOM_NONE;
    Invalidate();
    if (m_pDoc) {
        // The selection is emptied first, and then a shape that a tool had taken over is put back,
        // before that tool is freed.
        m_pDoc->GetSelect().Reset();
        if (m_nShapeToGiveBack)
            m_pDoc->GetSelect().SetShape(&m_draw, *m_nShapeToGiveBack);
    }
    m_nShapeToGiveBack.reset();
    // The mode must still be set here, because it selects the rule, the slot and the dialog to
    // close; it is cleared straight afterwards.
    EndToolOfMode(m_nMode);
    m_nMode = MX_MODE_NONE;
    m_pToolDataSet = nullptr;
    m_draw.m_nViewMode = MX_MODE_NONE;
    // The view can be without a document, and the rest works on the document's selection and
    // changes.
    if (!m_pDoc)
        return;
    m_pDoc->GetSelect().SetAllFiles(false);
    SendEditsToFramework();
    UpdateCursor();
}

void CKartoviaView::OnSelectCommand()
{
    EndCurrentTool();
    m_nMode = MX_MODE_NONE;
    if (m_pDoc) {
        m_pDoc->GetSelect().SetAllFiles(false);
        // After the plain end of a tool the selection is idle; restarting it makes the next click
        // pick again.
        m_pDoc->GetSelect().Restart();
    }
    UpdateCursor();
}

void CKartoviaView::OnInputCommand(int id)
{
    // The running tool ends even if the command then cannot start for want of a data set.
    EndCurrentTool();
    CMXVectorEngine* active = m_pDoc ? m_pDoc->GetActiveVectorEngine() : nullptr;
    if (!active)
        return;
    short nMode = InputModeOf(id);
    // Without a text style no text could be placed, so the operator is offered the style dialog.
    // The command returns in either case and must be given again afterwards.
    if (nMode == MX_MODE_TEXT && active->m_mxTextStyleList.GetCount() == 0) {
        const MXPromptAnswer answer =
            MXPrompt("Style이 하나이상 존재해야 Text 입력이 가능합니다.\n\n Style을 추가를 위해 Text Control을 "
                     "실행시키시겠습니까?",
                     MXPromptButtons::YesNo, MXPromptAnswer::No);
        if (answer == MXPromptAnswer::Yes)
            OnTextStyle();
        return;
    }
    // Symbols are made in the symbol settings, as text styles in the text styles: an empty
    // list would leave clicks that place nothing.
    if (nMode == MX_MODE_SYMBOL && active->m_mxSymbolList.GetCount() == 0) {
        const MXPromptAnswer answer =
            MXPrompt("기호가 하나이상 존재해야 기호 입력이 가능합니다.\n\n 기호를 만들기 위해 기호 설정(Ctrl+Y)을 "
                     "실행시키시겠습니까?",
                     MXPromptButtons::YesNo, MXPromptAnswer::No);
        if (answer == MXPromptAnswer::Yes)
            OnSymbolSetting();
        return;
    }
    auto tool = std::make_unique<CMXCreateEntity>();
    CMXCreateEntity& input = *tool;
    if (nMode == MX_MODE_CIRCLE) {
        input.m_pCircleDlg = Host().ShowCircleInput();
        // One command serves both ways of drawing a circle: the kind chosen in the dialog decides
        // the mode, and this must happen before Init receives it.
        if (input.m_pCircleDlg && input.m_pCircleDlg->GetCircleKind() == MX_CIRCLE_BY_THREE_POINTS)
            nMode = MX_MODE_CIRCLE_2;
    }
    input.Init(&m_pDoc->GetMapFileSet(), &m_draw, &m_pDoc->GetUndoManager(), nMode);
    input.m_pDBEngine = m_pDoc->GetDBEngines().FindByDataSetId(active->m_nDataSetId);
    if (nMode == MX_MODE_SYMBOL)
        input.m_pSymbolDlg = Host().ShowSymbolInput(active);
    else if (nMode == MX_MODE_TEXT)
        input.m_pTextDlg = Host().ShowTextInput(active);
    SetTool(MXToolSlot::Creation, std::move(tool));
    m_nMode = nMode;
    // A polygon can be snapped shut on its first vertex.
    m_pDoc->GetSnap().m_fnGetFirstVertex = [this]() -> const CMXVertex* {
        // The tool is looked up at each call and not captured, so the callback yields null once
        // the slot is empty or holds another kind of tool.
        auto* creation = dynamic_cast<CMXCreateEntity*>(Tool(MXToolSlot::Creation));
        return creation ? creation->GetFirstVertex() : nullptr;
    };
    UpdateCursor();
}

void CKartoviaView::SetCircleKind(std::intptr_t nKind)
{
    auto* input = dynamic_cast<CMXCreateEntity*>(Tool(MXToolSlot::Creation));
    // Without an input tool, or with an unknown kind, the message has no effect.
    if (!input || !m_pDoc || (nKind != MX_CIRCLE_BY_CENTRE && nKind != MX_CIRCLE_BY_THREE_POINTS))
        return;
    m_nMode = nKind == MX_CIRCLE_BY_THREE_POINTS ? MX_MODE_CIRCLE_2 : MX_MODE_CIRCLE;
    // The tool stays and is initialised again for the new mode.
    input->Init(&m_pDoc->GetMapFileSet(), &m_draw, &m_pDoc->GetUndoManager(), m_nMode);
    m_pDoc->GetSelect().m_nSelectState = MX_SELECT_IDLE;
    Invalidate();
}

void CKartoviaView::OnEntityInfoCommand()
{
    EndCurrentTool();
    m_nMode = MX_MODE_ENTITY_INFO;
    if (IMXEntityInfoPane* pane = Host().EntityInfoPane(true))
        pane->Reset();
    if (m_pDoc) {
        CMXSelect& select = m_pDoc->GetSelect();
        select.SetAllFiles(true);
        select.Restart();
        select.m_nShape = 1;
    }
    ShowPrompt(1);
    UpdateCursor();
}

void CKartoviaView::ShowEntityInfo(IMXEntityInfoPane& pane, CMXEntity* pEntity)
{
    // The path from the entity through its system layer and user layer to the data set may break
    // at any point; the pane then gets a null data set.
    CMXSystemLayer* layer = pEntity ? pEntity->m_pSystemLayer : nullptr;
    CMXUserLayer* group = layer ? layer->m_pUserLayer : nullptr;
    pane.SetAttributeContext(group ? group->m_pVectorEngine : nullptr, m_pDoc ? &m_pDoc->GetDBEngines() : nullptr);
    pane.ShowEntity(pEntity);
}

void CKartoviaView::EntityInfoClick()
{
    IMXEntityInfoPane* pane = Host().EntityInfoPane(false);
    if (!pane)
        return;
    CMXSelect& select = m_pDoc->GetSelect();
    // A click that picked nothing empties the pane.
    if (select.m_nSelectState != MX_SELECT_DONE && select.m_nSelectState != MX_SELECT_PICKED) {
        pane->ShowEntity(nullptr);
        pane->Reset();
        return;
    }
    pane->Reset();
    if (select.m_listSelected.GetCount() == 0)
        return;
    CMXEntity* first = *select.m_listSelected.begin();
    // If several entities lie under the click, the pane receives all the candidates, which the
    // right button then goes through. Otherwise it receives the selection itself. The first
    // selected entity is shown at once.
    const CMXCursorList& candidates =
        select.m_listCandidate.GetCount() > 0 ? select.m_listCandidate : select.m_listSelected;
    pane->SetSelection(candidates);
    ShowEntityInfo(*pane, first);
    Invalidate();
    // The pick starts again, so the next click asks about another entity without a new command.
    select.Restart();
}

void CKartoviaView::EntityInfoRightClick()
{
    IMXEntityInfoPane* pane = Host().EntityInfoPane(false);
    if (!pane)
        return;
    if (pane->PendingCount() > 0) {
        CMXEntity* next = pane->GetNextPending();
        if (next) {
            // PendingCount returns a reference, so this lowers the pane's own counter. At zero the
            // next right click empties the pane.
            --pane->PendingCount();
            ShowEntityInfo(*pane, next);
        }
    } else {
        pane->ShowEntity(nullptr);
        pane->Reset();
    }
    Invalidate();
}

// ---------------------------------------------------------------- commands and messages

const std::vector<CKartoviaView::CommandGroup>& CKartoviaView::CommandGroups()
{
    // Built once, on first use. The order is the order in which the handlers are asked, and the
    // first that returns true takes the command. Groups without an update handler have null there.
    static const std::vector<CommandGroup> groups = {
        {&CKartoviaView::OnViewCommand, &CKartoviaView::OnUpdateViewCommand},
        {&CKartoviaView::OnSelectModeCommand, &CKartoviaView::OnUpdateSelectModeCommand},
        {&CKartoviaView::OnFileCommand, &CKartoviaView::OnUpdateFileCommand},
        {&CKartoviaView::OnFrameworkCommand, nullptr},
        {&CKartoviaView::OnGeneralisationCommand, &CKartoviaView::OnUpdateGeneralisationCommand},
        {&CKartoviaView::OnCutFillContourCommand, &CKartoviaView::OnUpdateCutFillContourCommand},
        {&CKartoviaView::OnAttributeToolCommand, &CKartoviaView::OnUpdateAttributeToolCommand},
        {&CKartoviaView::OnAddOnCommand, &CKartoviaView::OnUpdateAddOnCommand},
        {&CKartoviaView::OnWarpingCommand, &CKartoviaView::OnUpdateWarpingCommand},
        {&CKartoviaView::OnMeasureCommand, &CKartoviaView::OnUpdateMeasureCommand},
        {&CKartoviaView::OnCheckToolCommand, &CKartoviaView::OnUpdateCheckToolCommand},
        {&CKartoviaView::OnPrintCommand, &CKartoviaView::OnUpdatePrintCommand},
        {&CKartoviaView::OnColorCommand, &CKartoviaView::OnUpdateColorCommand},
        {&CKartoviaView::OnTransformCommand, nullptr},
        {&CKartoviaView::OnCleanupCommand, &CKartoviaView::OnUpdateCleanupCommand},
        {&CKartoviaView::OnQACommand, nullptr},
    };
    return groups;
}

bool CKartoviaView::DispatchCommand(int id)
{
    for (const CommandGroup& group : CommandGroups())
        if ((this->*group.pfnCommand)(id))
            return true;
    return false;
}

bool CKartoviaView::OnUpdateCommand(int id, bool& bEnabled, bool& bChecked)
{
    // The two flags are meaningful only when the result is true.
    for (const CommandGroup& group : CommandGroups())
        if (group.pfnUpdate && (this->*group.pfnUpdate)(id, bEnabled, bChecked))
            return true;
    return false;
}

bool CKartoviaView::OnViewCommand(int id)
{
    // The groups of input and edit commands are tested by table before the switch, since their ids
    // appear in it nowhere.
    if (InputModeOf(id) != 0) {
        OnInputCommand(id);
        return true;
    }
    if (EditModeOfCommand(id) != 0) {
        OnEditCommand(id);
        return true;
    }
    if (OnChangeToolCommand(id))
        return true;
    if (id == MX_ID_JOIN) {
        OnJoinCommand();
        return true;
    }
    switch (id) {
    case MX_ID_VIEW_ZOOM_IN:
    case MX_ID_VIEW_ZOOM_OUT:
    case MX_ID_VIEW_ZOOM_WINDOW:
    case MX_ID_VIEW_PAN:
        m_bZoomFirstPoint = 0;
        // The distance from the zoom-in command is added to the zoom-in mode. The four ids and the
        // four modes must therefore stay numbered in the same order and without gaps;
        // OnUpdateViewCommand does the same sum.
        m_nZoomMode = MX_ZOOM_IN + (id - MX_ID_VIEW_ZOOM_IN);
        UpdateCursor();
        return true;
    case MX_ID_VIEW_ZOOM_ALL:
        ZoomAll();
        return true;
    case MX_ID_VIEW_PREVIOUS:
        PreviousView();
        return true;
    case MX_ID_SELECT:
        OnSelectCommand();
        return true;
    case MX_ID_ENTITY_INFO:
        OnEntityInfoCommand();
        return true;
    case MX_ID_DB_CONNECT:
        OnDatabaseConnect();
        return true;
    case MX_ID_DB_DISCONNECT:
        OnDatabaseDisconnect();
        return true;
    case MX_ID_DB_SCHEMA_FILE:
        OnSchemaFile();
        return true;
    case MX_ID_DB_SCHEMA_VIEW:
        OnSchemaView();
        return true;
    case MX_ID_DB_TABLE_FIELD:
        OnTableField();
        return true;
    case MX_ID_DB_ATTRIBUTE_UPDATE:
        OnAttributeUpdate();
        return true;
    case MX_ID_LAYER_SETTING:
        OnLayerSetting();
        return true;
    case MX_ID_SHAPE_IMPORT:
        OnShapeImport();
        return true;
    case MX_ID_SHAPE_EXPORT:
        OnShapeExport();
        return true;
    case MX_ID_FILE_SAVE:
        // The view history is dropped after a successful save only. The command counts as handled
        // even without a document.
        if (m_pDoc && m_pDoc->SaveActive())
            m_viewHistory.Clear();
        return true;
    case MX_ID_FILE_SAVE_ALL:
        if (m_pDoc && m_pDoc->SaveAll())
            m_viewHistory.Clear();
        return true;
    case MX_ID_FILE_EXPORT:
        OnFileExport();
        return true;
    case MX_ID_SYMBOL_SETTING:
        OnSymbolSetting();
        return true;
    case MX_ID_TEXT_STYLE:
        OnTextStyle();
        return true;
    case MX_ID_USER_LINE_STYLE:
        OnUserLineStyle();
        return true;
    case MX_ID_VIEW_3D:
        On3DView();
        return true;
    case MX_ID_VIEWER_3D:
        OnViewer3D();
        return true;
    case MX_ID_MAKE_DEM:
        OnMakeDEM();
        return true;
    case MX_ID_DB_SCHEMA_MANAGE:
        OnSchemaManage();
        return true;
    default:
        return false;
    }
}

namespace {
std::vector<MXDataSetEntry> DataSetEntries(const std::vector<CMXVectorEngine*>& dataSets)
{
    std::vector<MXDataSetEntry> entries;
    for (CMXVectorEngine* dataSet : dataSets)
        entries.push_back({dataSet->m_nDataSetId, dataSet});
    return entries;
}
} // namespace

void CKartoviaView::OnDatabaseConnect()
{
    // The running tool is ended before the dialog opens.
    EndCurrentTool();
    if (!m_pDoc)
        return;
    CMXMapFileSet& fileSet = m_pDoc->GetMapFileSet();
    const std::vector<CMXVectorEngine*> dataSets = DataSets();
    CMXDBConnectDlg dialog(this);
    dialog.SetDataSets(DataSetEntries(dataSets), fileSet.GetActiveId());
    // The connection is made while the dialog is open: a store that cannot be opened
    // is reported with its reason and the operator may correct the choice.
    dialog.SetConnector([this, &fileSet, &dataSets](CMXDBConnectDlg& choice, std::string& reason) {
        CMXVectorEngine* target = nullptr;
        if (choice.m_nFileChoice == 0) {
            target = fileSet.GetActive();
        } else {
            for (CMXVectorEngine* dataSet : dataSets) {
                // Files are matched by name without their folder, and the first match is taken.
                if (MXFileNameOfPath(dataSet->m_pszFilePath) == choice.m_strReferenceFile) {
                    target = dataSet;
                    break;
                }
            }
        }
        if (!target) {
            reason = "연결할 지도 파일을 선택하십시오.";
            return false;
        }
        CMXDBEngineArray& engines = m_pDoc->GetDBEngines();
        // A data set can have one engine at a time; a second connection is refused with a reason
        // shown in the open dialog.
        if (engines.FindByDataSetId(target->m_nDataSetId)) {
            reason = "Aleady, Database was Connected..";
            return false;
        }
        const MXConnectStatus status = MXConnectStore(engines, target->m_nDataSetId, choice.m_strDatabasePath,
                                                      choice.m_strTypeText, nullptr, &reason);
        // These two outcomes keep the dialog open. A reason given by the store is preferred, and a
        // general one fills in when it is empty.
        if (status == MXConnectStatus::OpenFailed || status == MXConnectStatus::AlreadyConnected) {
            if (reason.empty())
                reason = "데이터베이스를 열 수 없습니다: " + choice.m_strDatabasePath;
            return false;
        }
        // The data set's description records the connection as the database path and the type
        // text, parted by a semicolon.
        target->SetDescription((choice.m_strDatabasePath + ";" + choice.m_strTypeText).c_str());
        return true;
    });
    if (dialog.DoModal() != MX_IDOK)
        return;
    Host().UpdateTitle();
}

void CKartoviaView::OnSymbolSetting()
{
    EndCurrentTool();
    // EndCurrentTool sets the mode to none, so the new mode has to be set after it.
    m_nMode = MX_MODE_SYMBOL_LIBRARY;
    if (m_pDoc)
        Host().ShowSymbolLibrary(m_pDoc->GetActiveVectorEngine());
}

void CKartoviaView::OnTextStyle()
{
    EndCurrentTool();
    if (!m_pDoc)
        return;
    CMXTextStyleDlg dialog(this);
    dialog.SetVectorEngine(m_pDoc->GetActiveVectorEngine());
    dialog.DoModal();
    EndCurrentTool();
    // Changed styles change how the texts are drawn.
    MarkStale();
    Invalidate();
}

void CKartoviaView::OnUserLineStyle()
{
    EndCurrentTool();
    if (!m_pDoc)
        return;
    m_nMode = MX_MODE_LINE_TYPE_DIALOG;
    CMXUserLineStyleDlg dialog(this);
    dialog.SetVectorEngine(m_pDoc->GetActiveVectorEngine());
    dialog.SetToolBar(Host().ActiveLayerToolBar());
    dialog.DoModal();
    // Line styles can change how any entity is drawn, so the map is rendered whole after the
    // dialog, however it was closed.
    MarkStale();
    Invalidate();
}

std::intptr_t CKartoviaView::OnStartSymbolPick()
{
    // The result is 1 when the pick has started and 0 when there is no document to pick in.
    if (!m_pDoc)
        return 0;
    CMXSelect& select = m_pDoc->GetSelect();
    select.SetAllFiles(false);
    select.SetShape(&m_draw, 1);
    select.Restart();
    m_nMode = MX_MODE_SYMBOL_PICK;
    UpdateCursor();
    return 1;
}

void CKartoviaView::SymbolPickClick(const CMXVertex& point)
{
    CMXSelect& select = m_pDoc->GetSelect();
    if (select.m_nSelectState != MX_SELECT_DONE && select.m_nSelectState != MX_SELECT_PICKED)
        return;
    // Unless the host reports a change, the pick mode and the selection stay as they are and the
    // operator can click again.
    if (Host().CreateSymbol(point, select.m_listSelected) != MX_TOOL_CHANGED)
        return;
    Host().ShowSymbolLibrary(nullptr);
    m_nMode = MX_MODE_SYMBOL_LIBRARY;
    select.Reset();
    Invalidate();
}

void CKartoviaView::OnDatabaseDisconnect()
{
    EndCurrentTool();
    if (!m_pDoc)
        return;
    CMXDBDisconnectDlg dialog(this);
    dialog.SetDataSets(DataSetEntries(DataSets()), &m_pDoc->GetDBEngines());
    dialog.DoModal();
    Host().UpdateTitle();
}

bool CKartoviaView::OnUpdateViewCommand(int id, bool& bEnabled, bool& bChecked)
{
    if (const short nMode = InputModeOf(id); nMode != 0) {
        bEnabled = m_pDoc && m_pDoc->GetActiveVectorEngine();
        // Both circle modes tick the one circle command, since it can start either.
        bChecked = m_nMode == nMode || (nMode == MX_MODE_CIRCLE && m_nMode == MX_MODE_CIRCLE_2);
        return true;
    }
    if (const short nMode = EditModeOfCommand(id); nMode != 0) {
        bEnabled = m_pDoc && m_pDoc->GetActiveVectorEngine();
        // The second rotate mode has no command of its own here and ticks the rotate command.
        bChecked = m_nMode == nMode || (nMode == MX_MODE_ROTATE && m_nMode == MX_MODE_ROTATE_ABOUT);
        return true;
    }
    if (OnUpdateChangeToolCommand(id, bEnabled, bChecked))
        return true;
    if (id == MX_ID_JOIN) {
        bEnabled = m_pDoc && m_pDoc->GetActiveVectorEngine();
        bChecked = m_nMode == MX_MODE_JOIN;
        return true;
    }
    switch (id) {
    case MX_ID_VIEW_ZOOM_IN:
    case MX_ID_VIEW_ZOOM_OUT:
    case MX_ID_VIEW_ZOOM_WINDOW:
    case MX_ID_VIEW_PAN:
        bEnabled = true;
        // The same sum as in OnViewCommand, so the command whose mode is in force is ticked.
        bChecked = m_nZoomMode == MX_ZOOM_IN + (id - MX_ID_VIEW_ZOOM_IN);
        return true;
    case MX_ID_VIEW_ZOOM_ALL:
        bEnabled = true;
        bChecked = false;
        return true;
    case MX_ID_VIEW_PREVIOUS:
        bEnabled = m_viewHistory.GetCount() > 0;
        bChecked = false;
        return true;
    case MX_ID_FILE_SAVE:
    case MX_ID_FILE_SAVE_ALL:
    case MX_ID_FILE_EXPORT:
        bEnabled = m_pDoc != nullptr;
        bChecked = false;
        return true;
    case MX_ID_ENTITY_INFO:
        bEnabled = true;
        bChecked = m_nMode == MX_MODE_ENTITY_INFO;
        return true;
    case MX_ID_VIEW_3D:
    case MX_ID_MAKE_DEM:
        bEnabled = m_pDoc && m_pDoc->GetActiveVectorEngine();
        bChecked = false;
        return true;
    case MX_ID_VIEWER_3D:
        bEnabled = ActiveLayer() != nullptr;
        bChecked = false;
        return true;
    default:
        return false;
    }
}

std::intptr_t CKartoviaView::HandleUserMessage(int id, std::uintptr_t wParam, std::intptr_t lParam)
{
    // While another thread writes into the map only repaints are taken: every other
    // message acts on the map or on a tool that does.
    if (IsMapHeld() && id != UWM_MX_REFRESH_VIEW && id != UWM_MX_INVALIDATE_RECT)
        return 0;
    if (id == UWM_MX_DATA_SET_ACTIVATED) {
        // Another data set became the active one. A tool started on another data set ends,
        // saying why, so that what it picked and what it changes stay in one data set; the
        // selection's picks, made in the data set before, are dropped.
        auto* dataSet = reinterpret_cast<CMXVectorEngine*>(wParam);
        if (!dataSet || !m_pDoc)
            return 0;
        // The name is worked out now and copied into the lambda, because the deferred call may run
        // after the data set has changed or gone.
        const std::string file =
            CMXCommonUtil::GetPathPart(dataSet->m_pszFilePath, MX_PATH_FILENAME | MX_PATH_EXTENSION);
        const auto endTool = [this, file] {
            // The tool's name is read before EndCurrentTool clears the mode.
            const std::string name = RunningToolName();
            EndCurrentTool();
            MXFrameServices().AddCommandMessage(file + " 파일이 Active로 지정되어 " + name + " 명령을 끝냅니다.",
                                                MX_COMMAND_INFO);
        };
        // A tool started on the data set that has just become active goes on undisturbed.
        if (m_nMode != MX_MODE_NONE && m_pToolDataSet != dataSet) {
            if (m_nToolCalls == 0) {
                endTool();
            } else {
                // A tool call is under way (a question it asked lets events run): the tool
                // ends once the call has returned.
                const short nMode = m_nMode;
                // When the timer fires the mode may be another one, or the tool's data set may be
                // active again, so both are tested once more. The view is the timer's context
                // object, so the call is dropped if the view is destroyed first.
                QTimer::singleShot(0, this, [this, nMode, endTool] {
                    if (m_nMode == nMode && m_pDoc && m_pToolDataSet != m_pDoc->GetActiveVectorEngine())
                        endTool();
                });
            }
        } else if (m_nMode == MX_MODE_NONE && m_nToolCalls == 0) {
            CMXSelect& select = m_pDoc->GetSelect();
            CMXSnap& snap = m_pDoc->GetSnap();
            // If neither the selection nor the snap holds anything, no repaint is needed.
            if (select.m_listSelected.GetCount() > 0 || select.m_listCandidate.GetCount() > 0 ||
                snap.m_listCurrent.GetCount() > 0 || snap.m_listCandidate.GetCount() > 0) {
                snap.Clear();
                // An idle selection stays idle and one that was picking goes on picking, now
                // without the entities of the other data set.
                if (select.m_nSelectState == MX_SELECT_IDLE)
                    select.Reset();
                else
                    select.Restart();
                Invalidate();
            }
        }
        return 0;
    }
    RecheckHeldEntities();
    // The scope begins after the activation branch, which reads the count to learn whether another
    // call is under way. From here on this message counts as one itself, so an activation that
    // arrives during a dialog opened below is put off.
    const CToolCallScope busy(m_nToolCalls);
    switch (id) {
    case UWM_MX_REFRESH_VIEW:
        // A non-zero wParam asks for a full render, while zero takes the dirty mark off and keeps
        // the stored map picture. An lParam of zero adds a repaint.
        if (wParam)
            MarkStale();
        else
            m_dibBack.SetDirty(0);
        if (lParam == 0)
            Invalidate();
        return 0;
    case UWM_MX_INVALIDATE_RECT:
        if (const auto* rect = reinterpret_cast<const QRect*>(wParam)) {
            // Composing is asked for as well, since updating the rectangle alone would show the
            // old client picture there.
            m_bComposeNeeded = true;
            update(*rect);
        }
        return 0;
    case UWM_MX_SET_AREA_KIND:
        SetAreaKind(lParam);
        return 1;
    case UWM_MX_RESTART_SELECTION:
        if (m_pDoc)
            m_pDoc->GetSelect().Restart();
        MarkStale();
        Invalidate();
        return 1;
    case UWM_MX_TOOL_DIALOG_CLOSED:
        OnSelectCommand();
        return 0;
    case UWM_MX_FEATURE_INFO_UPDATE:
        OnFeatureInfoUpdate();
        return 0;
    case UWM_MX_TYPED_POINT:
        if (const auto* point = reinterpret_cast<const CMXVertex*>(wParam))
            DispatchClick(*point, false, true);
        return 0;
    case UWM_MX_CLEAR_SELECTION:
        if (m_pDoc)
            m_pDoc->GetSelect().Restart();
        Invalidate();
        return 0;
    case UWM_MX_ZOOM_TO_RECT:
        if (const auto* rect = reinterpret_cast<const CMXMBR*>(wParam)) {
            // The window zoom is played through with the rectangle's corners as its two clicks:
            // the first call stores a corner, the second sets the window and the history step. The
            // flag is cleared beforehand so that a corner left from an unfinished zoom is not
            // used.
            m_nZoomMode = MX_ZOOM_WINDOW;
            m_bZoomFirstPoint = 0;
            ZoomAt(rect->m_vtMin);
            ZoomAt(rect->m_vtMax);
            m_dibBack.SetDirty(1);
            Invalidate();
            m_nZoomMode = MX_ZOOM_NONE;
        }
        return 0;
    case UWM_MX_SET_CIRCLE_KIND:
        SetCircleKind(lParam);
        return 1;
    case UWM_MX_SET_ROTATE_KIND:
        SetRotateKind(lParam);
        return 1;
    case UWM_MX_START_CUT_FILL:
        return OnStartCutFill(lParam);
    case UWM_MX_RESET_INPUT_FEEDBACK:
        // Without an input tool only the repaint remains.
        if (CMXTool* creation = Tool(MXToolSlot::Creation))
            creation->m_nState = 1;
        Invalidate();
        return 0;
    case UWM_MX_RESET_EDIT_FEEDBACK:
        if (CMXTool* edit = Tool(MXToolSlot::Edit))
            edit->m_nState = 1;
        Invalidate();
        return 0;
    case UWM_MX_ZOOM_EXTENTS:
        ZoomAll();
        return 0;
    case UWM_MX_SHOW_ENTITY_INFO: {
        auto* entity = reinterpret_cast<CMXEntity*>(lParam);
        IMXEntityInfoPane* pane = Host().EntityInfoPane(false);
        // The message counts as handled even when there is nothing to show.
        if (wParam == 1 || !entity || !pane || !m_pDoc)
            return 1;
        pane->Reset();
        // The pane expects a list, so the single entity is wrapped in one.
        CMXCursorList only;
        only.AddTail(entity);
        pane->SetSelection(only);
        ShowEntityInfo(*pane, entity);
        Invalidate();
        m_pDoc->GetSelect().Restart();
        return 1;
    }
    case UWM_MX_START_SYMBOL_PICK:
        return OnStartSymbolPick();
    case UWM_MX_ZOOM_TO_ENTITY:
    case UWM_MX_DELETE_ENTITY:
        return OnQAMessage(id, wParam, lParam);
    case UWM_MX_APPLY_ATTRIBUTES:
    case UWM_MX_EDIT_ENTITY_ATTRIBUTES:
        return OnAttributeToolMessage(id, wParam, lParam);
    case UWM_MX_VECTORIZE_PAUSED:
    case UWM_MX_VECTORIZE_PROCEED:
    case UWM_MX_VECTORIZE_END:
    case UWM_MX_VECTORIZE_BACK:
    case UWM_MX_VECTORIZE_BACKGROUND:
        return OnVectorizeMessage(id);
    case UWM_MX_APPLY_ENTITY_INFO:
    case UWM_MX_APPLY_TEXT_INFO:
    case UWM_MX_MAKE_HOLE_POLYGON:
        return OnChangeToolMessage(id, wParam, lParam);
    case UWM_MX_RUN_LINE_CLOSING:
        return OnRunLineClosing();
    case UWM_MX_MAKE_POLYGON:
        return OnRunMakePolygon();
    default:
        // An unknown message is ignored and answered with 0.
        return 0;
    }
}
