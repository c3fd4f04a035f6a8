// The view's colour commands: the fill and line colour popups of the active-layer
// toolbar and the layer colour. The chosen colour goes to the main frame, which makes it
// the active data set's colour for new entities and shows it on the toolbar and the
// layer pane.
#include "Control/MXColorChooser.h"
#include "Control/MXMainWindowMessage.h"
#include "Platform/UserMessages.h"
#include "app/MXFrameLayout.h"
#include "app/XTPActiveLayerToolBar.h"
#include "view/KartoviaView.h"
#include "view/MXViewHost.h"

#include <algorithm>
#include <iterator>

namespace {
constexpr int MX_ID_LAYER_COLOR = 32983;

// Where a colour command takes its colour from.
enum class ColorSource
{
    Stored,   // the toolbar's colour as it stands
    Selector, // the swatch just picked in the popup
    Dialog    // the colour dialog, opened on the toolbar's colour
};

struct ColorCommand
{
    int id;
    bool bFill;
    ColorSource source;
};

const ColorCommand kColorCommands[] = {
    {MX_ID_FILL_COLOR, true, ColorSource::Stored},
    {109, true, ColorSource::Selector},
    {110, true, ColorSource::Dialog},
    {MX_ID_LINE_COLOR, false, ColorSource::Stored},
    {112, false, ColorSource::Selector},
    {113, false, ColorSource::Dialog},
};

const ColorCommand* FindColorCommand(int id)
{
    const auto* it = std::find_if(std::begin(kColorCommands), std::end(kColorCommands),
                                  [id](const ColorCommand& command) { return command.id == id; });
    return it == std::end(kColorCommands) ? nullptr : it;
}

void SendDrawingColor(int nKind, std::uint32_t cr)
{
    MXSendToMainWindow(UWM_MX_SET_DRAW_ATTRIBUTE, static_cast<std::uintptr_t>(nKind), static_cast<std::intptr_t>(cr));
}
} // namespace

bool CKartoviaView::OnColorCommand(int id)
{
    if (id == MX_ID_LAYER_COLOR) {
        // The layer colour starts from black, whatever the toolbar shows.
        if (const std::optional<std::uint32_t> cr = MXChooseColor(0x000000, this))
            SendDrawingColor(MX_ATTR_LINE_COLOR, *cr);
        return true;
    }
    const ColorCommand* command = FindColorCommand(id);
    if (!command)
        return false;
    CXTPActiveLayerToolBar* bar = Host().ActiveLayerToolBar();
    if (!bar)
        return true;
    std::uint32_t& stored = command->bFill ? bar->crFill : bar->crLine;
    if (command->source == ColorSource::Selector) {
        stored = bar->PickedColor();
    } else if (command->source == ColorSource::Dialog) {
        const std::optional<std::uint32_t> cr = MXChooseColor(stored, this);
        if (!cr)
            return true;
        stored = *cr;
    }
    SendDrawingColor(command->bFill ? MX_ATTR_FILL_COLOR : MX_ATTR_LINE_COLOR, stored);
    return true;
}

bool CKartoviaView::OnUpdateColorCommand(int id, bool& bEnabled, bool& bChecked)
{
    if (id != MX_ID_LAYER_COLOR && !FindColorCommand(id))
        return false;
    bEnabled = m_pDoc && m_pDoc->GetActiveVectorEngine();
    bChecked = false;
    return true;
}
