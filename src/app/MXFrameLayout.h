#pragma once
// What the main window is made of, as data: the ids of its bars, panes and status
// panes, the two menus (without and with an open map) and the nine toolbars.
#include <span>

// Template ids of the frame's parts; each widget carries its id as objectName.
enum MXFrameId : int
{
    MX_IDR_MAINFRAME = 128,    // menu shown while no map is open
    MX_IDR_KARTOVIATYPE = 314, // menu shown while a map is open
    MX_ID_STATUS_BAR = 59393,
    MX_ID_INDICATOR_CAPS = 59137,
    MX_ID_INDICATOR_NUM = 59138,
    MX_ID_INDICATOR_SCRL = 59139,
    MX_ID_INDICATOR_PROGRESS = 61454,
    MX_ID_STATUS_MESSAGE = 0,

    MX_PANE_INDEX = 106,
    MX_PANE_COMMAND = 107,
    MX_PANE_LAYER = 61452,
    MX_PANE_ENTITY_INFO = 61455,

    MX_BAR_FILE = 108,
    MX_BAR_EDIT = 109,
    MX_BAR_VIEW = 110,
    MX_BAR_DRAW = 111,
    MX_BAR_MODIFY = 112,
    MX_BAR_DATABASE = 113,
    MX_BAR_SETTING = 114,
    MX_BAR_UTILITY = 115,
    MX_BAR_ACTIVE_LAYER = 116,
    MX_BAR_IMAGE = 117,
};

// Commands the frame itself answers or that the bars name.
enum MXFrameCommand : int
{
    MX_ID_FILE_NEW = 57600,
    MX_ID_FILE_OPEN = 57601,
    MX_ID_FILE_CLOSE = 57602,
    MX_ID_FILE_SAVE = 57603,
    MX_ID_FILE_SAVE_AS = 57604,
    MX_ID_FILE_SAVE_ALL = 30002,
    MX_ID_FILE_EXPORT = 30004,
    MX_ID_FILE_MRU = 57616, // the recent-file entries 57616 to 57619; "Re&cent" while none
    MX_ID_FILE_MRU_LAST = 57619,
    MX_ID_APP_ABOUT = 57664,
    MX_ID_APP_EXIT = 57665,
    MX_ID_WINDOW_NEW = 57648,
    MX_ID_HELP = 32981,
    MX_ID_REDRAW = 30202,
    MX_ID_VIEW_TOOLBAR = 59392,
    MX_ID_VIEW_INDEX = 32966,
    MX_ID_VIEW_COMMAND = 32968,
    MX_ID_VIEW_LAYER = 33173,
    MX_ID_VIEW_ENTITY_INFO = 33181,
    MX_ID_PANE_CLOSE_BUTTON = 33196,
    MX_ID_PANE_HIDE_BUTTON = 33197,
    MX_ID_PANE_MAXIMIZE_BUTTON = 33198,
    MX_ID_PANE_MENU_BUTTON = 33199,
    MX_ID_SKIN_OFFICE2007 = 33202,
    MX_ID_SKIN_VISTA = 33203,
    MX_ID_SKIN_WINXP = 33204,
    MX_ID_ACTIVE_LAYER = 33168,
    MX_ID_FILL_COLOR = 33169,
    MX_ID_LINE_COLOR = 33170,
    MX_ID_LINE_STYLE = 33171,
    MX_ID_LINE_WIDTH = 33172,
    // The copy between framework databases, also without a map.
    MX_ID_FWD_TRANSFORM_NO_MAP = 33136,
    MX_ID_QA10 = 33137,
    MX_ID_QA20 = 33112,
};

// One entry of a menu: a command (id, text), a submenu (id 0, text, children) or,
// with id 0 and no text, a separator. A grayed entry starts disabled.
struct MXMenuEntry
{
    int id;
    const char* text;
    std::span<const MXMenuEntry> children;
    bool grayed = false;
};

struct MXMenuDefinition
{
    const char* title;
    std::span<const MXMenuEntry> entries;
};

// The menus of the bar: without a map (128) and with one (314).
std::span<const MXMenuDefinition> MXFrameMenu(int menuId);

// One toolbar: title, bar id, whether it starts a new row, and its buttons (0 = separator).
struct MXToolBarDefinition
{
    const char* title;
    int resourceId;
    int barId;
    bool newRow;
    std::span<const int> buttons;
};

std::span<const MXToolBarDefinition> MXFrameToolBars();

// The text a menu shows for the command, key text included; nullptr for a command no
// menu names.
const char* MXCommandMenuText(int id);
