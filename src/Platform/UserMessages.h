#pragma once
// The numbers of the service messages that windows send one another (WM_USER + N).
// One name per number. A window that receives them implements IMXUserMessageTarget;
// "send" is a direct call of HandleUserMessage, "post" a queued call. Payloads travel
// by value, never as the address of a caller's local.
#include <cstdint>

constexpr int MX_WM_USER = 0x0400;

enum MXUserMessage : int
{
    UWM_MX_REDRAW_VIEW = MX_WM_USER + 1,
    UWM_MX_REDRAW_INDEX = MX_WM_USER + 2,
    UWM_MX_REFRESH_VIEW = MX_WM_USER + 3,
    UWM_MX_INVALIDATE_RECT = MX_WM_USER + 4,
    UWM_MX_SYNC_ACTIVE_LAYER = MX_WM_USER + 6,
    UWM_MX_SET_DRAW_ATTRIBUTE = MX_WM_USER + 7,
    UWM_MX_SET_ROTATE_KIND = MX_WM_USER + 8,
    UWM_MX_SET_CIRCLE_KIND = MX_WM_USER + 9,
    UWM_MX_START_SYMBOL_PICK = MX_WM_USER + 11,
    UWM_MX_SET_AREA_KIND = MX_WM_USER + 14,
    UWM_MX_MAKE_HOLE_POLYGON = MX_WM_USER + 15,
    UWM_MX_RESTART_SELECTION = MX_WM_USER + 16,
    UWM_MX_SHOW_ENTITY_INFO = MX_WM_USER + 19,
    // The line-closing dialog's "실행".
    UWM_MX_RUN_LINE_CLOSING = MX_WM_USER + 20,
    // Raster line tracing: the trace paused, and the step bar's answers.
    UWM_MX_VECTORIZE_PAUSED = MX_WM_USER + 21,
    UWM_MX_VECTORIZE_PROCEED = MX_WM_USER + 22,
    UWM_MX_VECTORIZE_END = MX_WM_USER + 23,
    UWM_MX_VECTORIZE_BACK = MX_WM_USER + 24,
    UWM_MX_VECTORIZE_BACKGROUND = MX_WM_USER + 25,
    UWM_MX_APPLY_ENTITY_INFO = MX_WM_USER + 26,
    UWM_MX_APPLY_TEXT_INFO = MX_WM_USER + 27,
    UWM_MX_APPLY_ATTRIBUTES = MX_WM_USER + 28,
    UWM_MX_IMPORT_GPS_LOG = MX_WM_USER + 31,
    UWM_MX_TOOL_DIALOG_CLOSED = MX_WM_USER + 34,
    UWM_MX_TYPED_POINT = MX_WM_USER + 36,
    UWM_MX_CLEAR_SELECTION = MX_WM_USER + 37,
    UWM_MX_ZOOM_TO_RECT = MX_WM_USER + 38,
    UWM_MX_RESET_INPUT_FEEDBACK = MX_WM_USER + 39,
    UWM_MX_RESET_EDIT_FEEDBACK = MX_WM_USER + 40,
    UWM_MX_DATA_SET_ACTIVATED = MX_WM_USER + 41,
    UWM_MX_REFRESH_FILE_SET = MX_WM_USER + 42,
    UWM_MX_COMMAND_MESSAGE = MX_WM_USER + 44,
    UWM_MX_UPDATE_LAYER_CONTROLS = MX_WM_USER + 45,
    UWM_MX_COMMAND_PROMPT = MX_WM_USER + 46,
    UWM_MX_SET_LAST_POINT = MX_WM_USER + 47,
    UWM_MX_UPDATE_SYMBOL_DIALOGS = MX_WM_USER + 48,
    UWM_MX_REFILL_LAYER_LISTS = MX_WM_USER + 49,
    UWM_MX_SYNC_TOOLBAR = MX_WM_USER + 50,
    UWM_MX_GET_ACTIVE_DATA_SET = MX_WM_USER + 51,
    UWM_MX_FIND_DATA_SET_BY_PATH = MX_WM_USER + 52,
    UWM_MX_GET_SELECT = MX_WM_USER + 53,
    UWM_MX_GET_UNDO_MANAGER = MX_WM_USER + 54,
    UWM_MX_GET_DATA_SET = MX_WM_USER + 55,
    UWM_MX_ZOOM_EXTENTS = MX_WM_USER + 57,
    // The cut/fill dialog chose fill (lParam 0) or cut (1).
    UWM_MX_START_CUT_FILL = MX_WM_USER + 59,
    UWM_MX_EDIT_ENTITY_ATTRIBUTES = MX_WM_USER + 62,
    // The Feature Information dialog's Update: the view writes its values back.
    UWM_MX_FEATURE_INFO_UPDATE = MX_WM_USER + 60,
    UWM_MX_MAILSLOT_COMMAND = MX_WM_USER + 63,
    UWM_MX_GET_CLASSIFY_RESULT_DLG = MX_WM_USER + 64,
    UWM_MX_TRANSFORM_COORDINATES = MX_WM_USER + 65,
    UWM_MX_PROGRESS_SET_RANGE = MX_WM_USER + 66,
    UWM_MX_PROGRESS_SET_POS = MX_WM_USER + 67,
    UWM_MX_PROGRESS_SET_STEP = MX_WM_USER + 68,
    UWM_MX_PROGRESS_STEP = MX_WM_USER + 69,
    UWM_MX_WRITE_LOG = MX_WM_USER + 70,
    UWM_MX_RESET_ENTITY_INFO = MX_WM_USER + 71,
    UWM_MX_SET_STATUS_TEXT = MX_WM_USER + 72,
};

class IMXUserMessageTarget
{
public:
    virtual ~IMXUserMessageTarget() = default;
    virtual std::intptr_t HandleUserMessage(int id, std::uintptr_t wParam, std::intptr_t lParam) = 0;
};
