#pragma once
// The values the map view and its tools share: the view's mode word (which tool
// receives the mouse), the codes the tools answer a click with, the zoom modes and the
// ids of the view's own commands. The tools live in the data core, the view in the
// window side; both read these numbers from here, and only the view's dispatcher
// decides what a tool result means.

// What a tool answers a click, a right click or an apply with.
enum MXToolResult : short
{
    MX_TOOL_DONE = 0x0F00,     // taken; nothing changed in the data
    MX_TOOL_NONE = 0x0F01,     // nothing done; the selection restarts
    MX_TOOL_CHANGED = 0x0F02,  // the data changed; the map is stale
    MX_TOOL_FINISHED = 0x0F03, // the tool is through; the view ends it
    MX_TOOL_REDRAW = 0x0F04,   // the data changed; repaint now
    MX_TOOL_RESET = 0x0F05,    // the data changed; the selection goes back to idle
};

// The view's mode word.
enum MXViewMode : short
{
    MX_MODE_LINE = 1,
    MX_MODE_POLYLINE = 2,
    MX_MODE_RECTANGLE = 3,
    MX_MODE_ORTHO_POLYLINE = 4,
    MX_MODE_POLYGON = 5,
    MX_MODE_FILLED_RECTANGLE = 6,
    MX_MODE_ORTHO_RECTANGLE = 7,
    MX_MODE_CIRCLE = 8,
    MX_MODE_CIRCLE_2 = 9,
    MX_MODE_CIRCLE_3 = 10,
    MX_MODE_ELLIPSE = 11,
    MX_MODE_ARC = 12,
    MX_MODE_SYMBOL = 13,
    MX_MODE_TEXT = 14,
    MX_MODE_POINT = 15,

    MX_MODE_MOVE = 51,
    MX_MODE_MOVE_PARALLEL = 52,
    MX_MODE_MOVE_MIRROR = 53,
    MX_MODE_DELETE = 54,
    MX_MODE_RESIZE = 55,
    MX_MODE_ROTATE = 56,
    MX_MODE_ROTATE_ABOUT = 57,
    MX_MODE_COPY = 0x1030,
    MX_MODE_COPY_PARALLEL = 0x1031,
    MX_MODE_COPY_MIRROR = 0x1032,

    MX_MODE_EXTEND = 80,
    MX_MODE_TRIM = 81,
    MX_MODE_BREAK = 82,
    MX_MODE_EXPLODE = 83,
    MX_MODE_JOIN = 84,
    MX_MODE_VERTEX_INSERT = 85,
    MX_MODE_VERTEX_DELETE = 86,
    MX_MODE_VERTEX_MOVE = 87,
    MX_MODE_CHANGE_ENTITY = 88,
    MX_MODE_CHANGE_HEIGHT = 89,
    MX_MODE_CHANGE_TEXT = 90,
    MX_MODE_REVERSE_DIRECTION = 92,
    MX_MODE_CONTOUR_INTERPOLATION = 93,
    MX_MODE_INTERSECTION_CHECK = 96,
    MX_MODE_MAKE_POLYGON = 97,
    MX_MODE_HOLE_POLYGON = 98,
    MX_MODE_ANGLE = 100,
    MX_MODE_DISTANCE = 101,
    MX_MODE_AREA_RECTANGLE = 102,
    MX_MODE_AREA_POLYGON = 103,
    MX_MODE_LINE_CLOSING = 105,
    MX_MODE_MAKE_DEM = 106,
    MX_MODE_VECTORIZE = 107,
    MX_MODE_SYMBOL_LIBRARY = 128,
    MX_MODE_SYMBOL_PICK = 129,
    MX_MODE_LINE_TYPE_DIALOG = 130,
    MX_MODE_QA_NAVIGATOR = 144,
    MX_MODE_CLASSIFICATION = 160,
    MX_MODE_SIMPLIFICATION = 161,
    MX_MODE_SMOOTHING = 162,
    MX_MODE_REDUCE = 164,
    MX_MODE_SEPARATE = 165,
    MX_MODE_SINGLE_LENGTH = 166,
    MX_MODE_MULTI_LENGTH = 167,
    MX_MODE_AREA_REFINE = 168,
    MX_MODE_CONTOUR_MERGE = 169,
    MX_MODE_SYMBOL_MERGE = 170,
    MX_MODE_AGGREGATION = 172,
    MX_MODE_ENHANCEMENT = 173,
    MX_MODE_ACRE_EDIT = 175,
    MX_MODE_VIEW_3D_RECTANGLE = 176,
    MX_MODE_DIALOG_SHOWN = 192,
    MX_MODE_CUTFILL_LINE = 193,
    MX_MODE_CUTFILL_FILL = 194,
    MX_MODE_CUTFILL_CUT = 195,
    MX_MODE_NONE = 255,
    MX_MODE_ENTITY_INFO = 0x1020,
    MX_MODE_FEATURE_INFO = 0x1040,
    MX_MODE_NETWORK_VIEW = 0x1041,
    MX_MODE_NETWORK_DISPLAY = 0x1042,
    MX_MODE_ATTRIBUTE_INPUT = 0x10A0,
    MX_MODE_ATTRIBUTE_SEARCH = 0x10A1,
    MX_MODE_ATTRIBUTE_COPY = 0x10A2,
    MX_MODE_ATTRIBUTE_AUTO_OUTPUT = 0x10A3,
    MX_MODE_WARPING = 0x2002,
};

// While the zoom mode is not none, a left click zooms or pans instead of reaching a tool.
enum MXZoomMode : int
{
    MX_ZOOM_NONE = 0,
    MX_ZOOM_IN = 2,
    MX_ZOOM_OUT = 3,
    MX_ZOOM_WINDOW = 4,
    MX_ZOOM_PAN = 5,
};

// Commands the map view answers.
enum MXViewCommand : int
{
    MX_ID_VIEW_PREVIOUS = 30201,
    MX_ID_VIEW_ZOOM_ALL = 30213,
    MX_ID_VIEW_ZOOM_IN = 30214,
    MX_ID_VIEW_ZOOM_OUT = 30215,
    MX_ID_VIEW_ZOOM_WINDOW = 30216,
    MX_ID_VIEW_PAN = 30217,
    MX_ID_DB_CONNECT = 30701,
    MX_ID_DB_DISCONNECT = 30705,
    MX_ID_DB_SCHEMA_FILE = 30702,
    MX_ID_DB_SCHEMA_VIEW = 33020,
    MX_ID_DB_TABLE_FIELD = 32979,
    MX_ID_DB_ATTRIBUTE_UPDATE = 30706,
    MX_ID_LAYER_SETTING = 30902,
    MX_ID_SELECT = 33027,
    MX_ID_ENTITY_INFO = 30113,
    MX_ID_SYMBOL_SETTING = 30904,
    MX_ID_TEXT_STYLE = 33025,
    MX_ID_USER_LINE_STYLE = 33113,
    MX_ID_SHAPE_IMPORT = 33031,
    MX_ID_SHAPE_EXPORT = 33032,
    MX_ID_VIEW_3D = 30218,
    MX_ID_MAKE_DEM = 33079,
    MX_ID_JOIN = 30503,
    // The selection shapes point, rectangle, line string and polygon.
    MX_ID_SELECT_POINT = 32990,
    MX_ID_SELECT_POLYGON = 32993,
    // The fence predicates Overlap Inside .. Clip Outside.
    MX_ID_FENCE_OVERLAP_INSIDE = 32994,
    MX_ID_FENCE_CLIP_OUTSIDE = 32999,
    // The snap modes end, centre, near and intersection point.
    MX_ID_SNAP_END = 33010,
    MX_ID_SNAP_CENTER = 33011,
    MX_ID_SNAP_NEAR = 33012,
    MX_ID_SNAP_INTERSECT = 33030,
    MX_ID_DB_SCHEMA_MANAGE = 33208,
    MX_ID_VIEWER_3D = 33230,
};
