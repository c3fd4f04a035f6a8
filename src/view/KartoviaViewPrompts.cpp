// What the view says in the result window: what a tool started from a menu expects
// next, and what a command changed in the map.
#include "Platform/FrameServices.h"
#include "Vector/Data/MXEntity.h"
#include "Vector/Edit/MXSelect.h"
#include "Vector/Engine/MXMergeProgress.h"
#include "Vector/Engine/MXUndoManager.h"
#include "app/KartoviaDoc.h"
#include "app/MXFrameLayout.h"
#include "view/KartoviaView.h"
#include "view/MXViewHost.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>

#include <algorithm>
#include <map>

namespace {

// The result-window prompt numbers of the frame: "원본개체를 ...", "기준개체를 ...",
// "맞으면 L-Button을 Click 합니다."
constexpr int kPromptPickSource = 1;
constexpr int kPromptConfirm = 5;

// Both pointers refer to string literals, so an entry owns nothing and copies freely.
struct ToolText
{
    // Must not be null: ToolName builds a std::string from it without a check.
    const char* name;
    // What the tool expects next; null where the command says it with the frame's
    // own prompt (kPromptPickSource and the like).
    const char* prompt;
};

// Looks up by tool mode. A mode that has no entry is legal, and the callers treat it differently:
// ToolName falls back to "편집", RunningToolName prefers the starting command's menu text, and
// ShowToolPrompt stays silent. Give a mode one entry only, because a map keeps just one of several
// equal keys.
const std::map<short, ToolText>& ToolTexts()
{
    // Built on the first call and never changed afterwards, so the iterators and name pointers the
    // callers take from it stay valid.
    static const std::map<short, ToolText> texts = {
        {MX_MODE_POINT, {"점 생성", "점을 놓을 위치를 클릭하여 주십시요."}},
        {MX_MODE_LINE, {"선 생성", "선의 시작점과 끝점을 클릭하여 주십시요."}},
        {MX_MODE_POLYLINE, {"선형 객체", "정점을 차례로 클릭하고 오른쪽 버튼으로 마쳐 주십시요."}},
        {MX_MODE_RECTANGLE, {"사각형", "사각형의 두 모서리를 클릭하여 주십시요."}},
        {MX_MODE_ORTHO_POLYLINE, {"직교 선형", "정점을 차례로 클릭하고 오른쪽 버튼으로 마쳐 주십시요."}},
        {MX_MODE_POLYGON, {"다각형", "정점을 차례로 클릭하고 첫 정점을 다시 클릭하여 닫아 주십시요."}},
        {MX_MODE_FILLED_RECTANGLE, {"사각형(Fill)", "사각형의 두 모서리를 클릭하여 주십시요."}},
        {MX_MODE_ORTHO_RECTANGLE, {"직교사각형", "정점을 차례로 클릭하고 첫 정점을 다시 클릭하여 닫아 주십시요."}},
        {MX_MODE_CIRCLE, {"원 생성", "원의 중심점을 클릭하고 반지름이 되는 점을 클릭하여 주십시요."}},
        {MX_MODE_CIRCLE_2, {"원 생성", "원이 지나는 세 점을 차례로 클릭하여 주십시요."}},
        {MX_MODE_CIRCLE_3, {"원 생성", "원의 중심점을 클릭하여 주십시요."}},
        {MX_MODE_ELLIPSE, {"타원 생성", "타원의 중심점, 장축의 끝점, 단축의 끝점을 차례로 클릭하여 주십시요."}},
        {MX_MODE_ARC, {"호 생성", "호의 중심점, 시작점, 끝점을 차례로 클릭하여 주십시요."}},
        {MX_MODE_TEXT, {"글자 입력", "글자를 입력하고 놓을 위치를 클릭하여 주십시요."}},
        {MX_MODE_SYMBOL, {"기호 입력", "기호를 고르고 놓을 위치를 클릭하여 주십시요."}},
        {MX_MODE_MOVE, {"이동", nullptr}},
        {MX_MODE_MOVE_PARALLEL, {"평행 이동", nullptr}},
        {MX_MODE_MOVE_MIRROR, {"대칭 이동", nullptr}},
        {MX_MODE_DELETE, {"객체 삭제", nullptr}},
        {MX_MODE_RESIZE, {"크기 변경", nullptr}},
        {MX_MODE_ROTATE, {"회전", nullptr}},
        {MX_MODE_ROTATE_ABOUT, {"기준점 회전", nullptr}},
        {MX_MODE_COPY, {"복사", nullptr}},
        {MX_MODE_COPY_PARALLEL, {"평행 복사", nullptr}},
        {MX_MODE_COPY_MIRROR, {"대칭 복사", nullptr}},
        {MX_MODE_EXTEND, {"연장하기", nullptr}},
        {MX_MODE_TRIM, {"잘라내기", nullptr}},
        {MX_MODE_BREAK, {"깨뜨리기", nullptr}},
        {MX_MODE_EXPLODE, {"분해하기", "분해할 객체를 선택하여 주십시요."}},
        {MX_MODE_JOIN, {"합치기", "합칠 선형 객체들을 선택하여 주십시요."}},
        {MX_MODE_VERTEX_INSERT, {"정점 추가", "정점을 추가할 선분 위의 위치를 클릭하여 주십시요."}},
        {MX_MODE_VERTEX_DELETE, {"정점 삭제", "삭제할 정점을 클릭하여 주십시요."}},
        {MX_MODE_VERTEX_MOVE, {"정점 이동", "이동할 정점을 클릭하고 새 위치를 클릭하여 주십시요."}},
        {MX_MODE_CHANGE_ENTITY, {"객체 정보 변경", "정보를 바꿀 객체를 선택하고 대화상자에서 적용하여 주십시요."}},
        {MX_MODE_CHANGE_HEIGHT, {"객체 높이 변경", "높이를 바꿀 객체를 선택하여 주십시요."}},
        {MX_MODE_CHANGE_TEXT, {"글자 정보 변경", "정보를 바꿀 글자를 선택하고 대화상자에서 적용하여 주십시요."}},
        {MX_MODE_REVERSE_DIRECTION, {"방향 바꾸기", "방향을 바꿀 선형 객체를 선택하여 주십시요."}},
        {MX_MODE_CONTOUR_INTERPOLATION, {"등고선 보간", "보간할 두 등고선을 선택하여 주십시요."}},
        {MX_MODE_INTERSECTION_CHECK, {"교차점 검사", "검사할 영역을 선택하여 주십시요."}},
        {MX_MODE_MAKE_POLYGON, {"면 생성", "면을 만들 선형 객체를 선택하고 대화상자에서 실행하여 주십시요."}},
        {MX_MODE_HOLE_POLYGON, {"구멍 면 생성", "바깥 면과 구멍이 될 면을 선택하여 주십시요."}},
        {MX_MODE_ANGLE, {"각도", "한 변의 끝점, 각의 꼭지점, 다른 변의 끝점을 차례로 클릭하여 주십시요."}},
        {MX_MODE_DISTANCE, {"거리", "거리를 잴 점을 차례로 클릭하여 주십시요."}},
        {MX_MODE_AREA_RECTANGLE, {"면적", "면적을 잴 사각형의 두 모서리를 클릭하여 주십시요."}},
        {MX_MODE_AREA_POLYGON, {"면적", "면적을 잴 다각형의 정점을 차례로 클릭하여 주십시요."}},
        {MX_MODE_LINE_CLOSING, {"폐합", "폐합할 선형 객체를 선택하여 주십시요."}},
        {MX_MODE_MAKE_DEM,
         {"DEM 생성", "DEM은 작업중인 파일 전체로 만들어지므로 클릭할 곳이 없습니다. 다른 명령을 선택하여 주십시요."}},
        {MX_MODE_VECTORIZE, {"Vectorizing", "영상의 선 위에서 추적을 시작할 점을 클릭하여 주십시요."}},
        {MX_MODE_SYMBOL_PICK, {"기호 설정", "기호로 만들 객체를 선택하여 주십시요."}},
        {MX_MODE_SYMBOL_LIBRARY, {"기호 설정", "기호 설정 창에서 기호를 고르거나 만들어 주십시요."}},
        {MX_MODE_LINE_TYPE_DIALOG, {"사용자 라인 설정", "사용자 정의 라인 설정 창에서 라인을 정하여 주십시요."}},
        {MX_MODE_CLASSIFICATION, {"분류", "분류할 영역을 사각형으로 선택하여 주십시요."}},
        {MX_MODE_SIMPLIFICATION, {"단순화", "단순화할 선형 객체를 사각형으로 선택하여 주십시요."}},
        {MX_MODE_SMOOTHING, {"완만화", "완만화할 선형 객체를 클릭하여 주십시요."}},
        {MX_MODE_REDUCE, {"축소건물", "축소할 건물을 클릭하여 주십시요."}},
        {MX_MODE_SEPARATE, {"독립건물", "독립건물로 바꿀 건물을 사각형으로 선택하여 주십시요."}},
        {MX_MODE_SINGLE_LENGTH, {"단선", "단선으로 정리할 선형 객체를 사각형으로 선택하여 주십시요."}},
        {MX_MODE_MULTI_LENGTH, {"실폭", "실폭으로 정리할 선형 객체를 사각형으로 선택하여 주십시요."}},
        {MX_MODE_AREA_REFINE, {"면적", "면적으로 정리할 면을 사각형으로 선택하여 주십시요."}},
        {MX_MODE_CONTOUR_MERGE, {"등고선", "합칠 등고선을 사각형으로 선택하여 주십시요."}},
        {MX_MODE_SYMBOL_MERGE, {"기호", "정리할 기호를 다각형으로 둘러 선택하여 주십시요."}},
        {MX_MODE_AGGREGATION, {"집단화", "집단화할 건물을 다각형으로 둘러 선택하여 주십시요."}},
        {MX_MODE_ENHANCEMENT, {"심볼 확대", nullptr}},
        {MX_MODE_ACRE_EDIT, {"경계조인", "조인할 경계의 첫 선을 클릭하여 주십시요."}},
        {MX_MODE_VIEW_3D_RECTANGLE, {"3D View", "3D로 볼 영역의 두 모서리를 클릭하여 주십시요."}},
        {MX_MODE_CUTFILL_LINE, {"성절토 띠", "띠의 밑변 두 점을 클릭하고 폭이 되는 점을 클릭하여 주십시요."}},
        {MX_MODE_CUTFILL_FILL, {"성토", "첫 선을 그리고 오른쪽 버튼, 둘째 선을 그리고 오른쪽 버튼을 눌러 주십시요."}},
        {MX_MODE_CUTFILL_CUT, {"절토", "첫 선을 그리고 오른쪽 버튼, 둘째 선을 그리고 오른쪽 버튼을 눌러 주십시요."}},
        {MX_MODE_ENTITY_INFO, {"객체 정보", nullptr}},
        {MX_MODE_FEATURE_INFO, {"Feature Information", "정보를 볼 객체를 선택하여 주십시요."}},
        {MX_MODE_NETWORK_VIEW, {"네트워크 정보", "네트워크를 볼 객체를 선택하여 주십시요."}},
        {MX_MODE_NETWORK_DISPLAY, {"네트워크 표시", "네트워크를 볼 객체를 선택하여 주십시요."}},
        {MX_MODE_ATTRIBUTE_INPUT, {"속성 입력", "속성을 입력할 객체를 선택하여 주십시요."}},
        {MX_MODE_ATTRIBUTE_SEARCH, {"속성값 검색", "대화상자에서 검색 조건을 정하여 주십시요."}},
        {MX_MODE_ATTRIBUTE_COPY, {"속성 복사", "속성을 가져올 객체를 먼저, 받을 객체를 다음에 선택하여 주십시요."}},
        {MX_MODE_ATTRIBUTE_AUTO_OUTPUT, {"속성 자동출력", "대화상자에서 출력할 속성을 정하여 주십시요."}},
        {MX_MODE_WARPING, {"Warping", "기준점을 영상과 지도에서 차례로 클릭하여 주십시요."}},
        {MX_MODE_QA_NAVIGATOR,
         {"검수 결과 탐색", "검수 결과 탐색 창에서 오류 레이어를 골라 오류를 차례로 살펴 주십시요."}},
        {MX_MODE_NONE, {"선택", "객체를 선택하여 주십시요."}},
    };
    return texts;
}

// Null means the zoom mode has nothing to say, so the result must be tested before a string is
// made from it.
const char* ZoomPrompt(int nZoomMode)
{
    switch (nZoomMode) {
    case MX_ZOOM_IN:
        return "확대할 곳을 클릭하여 주십시요. (오른쪽 버튼: 끝내기)";
    case MX_ZOOM_OUT:
        return "축소할 곳을 클릭하여 주십시요. (오른쪽 버튼: 끝내기)";
    case MX_ZOOM_WINDOW:
        return "볼 영역의 두 모서리를 클릭하여 주십시요.";
    case MX_ZOOM_PAN:
        return "끌어서 화면을 옮겨 주십시요. (오른쪽 버튼: 끝내기)";
    default:
        return nullptr;
    }
}

// Leaves m_nPromptCount alone, unlike SayCommandLine. A line written through here therefore does
// not stop OnCommand from adding the tool's prompt after it.
void Say(const std::string& text)
{
    MXFrameServices().AddCommandMessage(text, MX_COMMAND_INFO);
}

// A menu text as a name: without its key, mnemonic and the dots of a dialog.
std::string NameOfMenuText(std::string text)
{
    // Without a tab, find gives npos and the whole text is kept. Traced through the steps,
    // "Open(&O)...\tCtrl+O" becomes "Open(&O)...", then "Open...", then "Open".
    text = text.substr(0, text.find('\t'));
    // Handles a mnemonic appended in brackets: for "(&O)" the erased length is 3 - 0 + 1 = 4. If
    // the bracket is never closed, everything from it onwards goes.
    if (const std::size_t open = text.find("(&"); open != std::string::npos) {
        const std::size_t close = text.find(')', open);
        text.erase(open, close == std::string::npos ? std::string::npos : close - open + 1);
    }
    // Drops the ampersands that mark a letter inside a word. A doubled "&&" disappears as well.
    std::string name;
    for (const char c : text)
        if (c != '&')
            name += c;
    // Only trailing dots and spaces are cut, those inside the name stay. A text made of nothing
    // else ends up empty, which ChangingToolName checks for.
    while (!name.empty() && (name.back() == '.' || name.back() == ' '))
        name.pop_back();
    return name;
}

// Entities that are the tool's own work even when they are circles.
bool MakesCircles(short nMode)
{
    return nMode == MX_MODE_CIRCLE || nMode == MX_MODE_CIRCLE_2 || nMode == MX_MODE_CIRCLE_3 || nMode == MX_MODE_COPY ||
           nMode == MX_MODE_COPY_PARALLEL || nMode == MX_MODE_COPY_MIRROR;
}

// Counts either the circles or everything but the circles, skipping null entries. The two calls
// together give the number of non-null entries in the list, which CountChanges relies on.
int CountEntities(const CMXCursorList& list, bool bCircles)
{
    int nCount = 0;
    for (const CMXEntity* entity : list)
        if (entity && (entity->GetType() == MX_ENTITY_CIRCLE) == bCircles)
            ++nCount;
    return nCount;
}

} // namespace

std::string CKartoviaView::ToolName(short nMode)
{
    const auto it = ToolTexts().find(nMode);
    return it == ToolTexts().end() ? std::string("편집") : std::string(it->second.name);
}

// Here the tool table comes first and the menu text second, the reverse of ChangingToolName.
// m_strToolCommand is what OnCommand stored when the tool was started.
std::string CKartoviaView::RunningToolName() const
{
    // The command's own menu text names a tool the result window has no name for.
    if (!ToolTexts().count(m_nMode) && !m_strToolCommand.empty())
        return m_strToolCommand;
    return ToolName(m_nMode);
}

std::string CKartoviaView::ChangingToolName() const
{
    // A command that changes the map itself (a check run from its dialog) is named by
    // its menu text; a click of a tool by the tool.
    if (m_nRunningCommand != 0)
        if (const char* text = MXCommandMenuText(m_nRunningCommand))
            if (std::string name = NameOfMenuText(text); !name.empty())
                return name;
    // MX_MODE_NONE has a table entry of its own ("선택"), so it has to be excluded by hand.
    // Otherwise a change made with no tool running would be reported as made by the selection.
    if (m_nMode != MX_MODE_NONE && m_nMode != MX_MODE_DIALOG_SHOWN && ToolTexts().count(m_nMode))
        return ToolName(m_nMode);
    return "편집";
}

// Counts the prompt so that OnCommand can tell that the command has already spoken and does not
// add the tool's own prompt.
void CKartoviaView::ShowPrompt(int nPrompt)
{
    ++m_nPromptCount;
    Host().ShowCommandPrompt(nPrompt);
}

// Counts as a prompt, as ShowPrompt does: a command that writes its own line this way suppresses
// the automatic one.
void CKartoviaView::SayCommandLine(const std::string& text, bool bError)
{
    ++m_nPromptCount;
    MXFrameServices().AddCommandMessage(text, bError ? MX_COMMAND_ERROR : MX_COMMAND_INFO);
}

// A zoom mode takes precedence over the tool: while one is on, its text is shown instead of the
// tool's.
void CKartoviaView::ShowToolPrompt()
{
    if (m_nZoomMode != MX_ZOOM_NONE) {
        if (const char* prompt = ZoomPrompt(m_nZoomMode))
            Say(prompt);
        // Returns even when the zoom mode has no text, so the tool's prompt does not appear in its
        // place.
        return;
    }
    const auto it = ToolTexts().find(m_nMode);
    if (it == ToolTexts().end())
        return;
    // A null prompt leads to the frame's request to pick the source entity. Enhancement is the
    // exception, because OnRestyleCommand sets that mode after its dialog has closed and no pick
    // follows.
    if (it->second.prompt)
        Say(it->second.prompt);
    else if (m_nMode != MX_MODE_ENHANCEMENT)
        ShowPrompt(kPromptPickSource);
}

// Runs a command between two looks at the view's state and works out from the difference whether a
// tool or a zoom began. The result is false only when DispatchCommand did not handle the id, and
// then no prompt or report is made here.
bool CKartoviaView::OnCommand(int id)
{
    if (IsMapHeld()) {
        // Another thread writes into the map: the command would change it or read it
        // half written.
        Say(MX_MERGE_HOLD_MESSAGE);
        // The command is refused but counts as handled, so the caller does not treat the id as
        // unknown.
        return true;
    }
    // These values must be read before DispatchCommand, which may change them all.
    const short nModeBefore = m_nMode;
    const int nZoomBefore = m_nZoomMode;
    const int nPromptsBefore = m_nPromptCount;
    // The mode alone cannot show that a tool was started again, as it is the same before and
    // after. A moved end count reveals it.
    const int nEndsBefore = m_nToolEndCount;
    // Saved and put back rather than set to zero, so a command dispatched while another is still
    // running does not take away the outer one's id.
    const int nCommandBefore = m_nRunningCommand;
    m_nRunningCommand = id;
    // Undo records that arrive during this call are named after m_nRunningCommand, so it has to be
    // set beforehand.
    const bool bHandled = DispatchCommand(id);
    m_nRunningCommand = nCommandBefore;
    // Changes already counted are not lost on this path: the timer queued by CountChanges still
    // reports them.
    if (!bHandled)
        return false;
    // A tool the command started (or started again) says what it expects, unless the
    // command has said so itself.
    const bool bStarted = m_nMode != MX_MODE_NONE && m_nMode != MX_MODE_DIALOG_SHOWN &&
                          (m_nMode != nModeBefore || m_nToolEndCount != nEndsBefore);
    if (bStarted) {
        // Remembers the data set that was active when the tool began. It is null without a
        // document.
        m_pToolDataSet = m_pDoc ? m_pDoc->GetActiveVectorEngine() : nullptr;
        const char* text = MXCommandMenuText(id);
        // Overwritten on each start, with an empty string if the command has no menu text, so a
        // former tool's name cannot linger in RunningToolName.
        m_strToolCommand = text ? NameOfMenuText(text) : std::string();
    }
    // Choosing the zoom mode that is already on does not count as a start and brings no second
    // prompt.
    const bool bZoomStarted = m_nZoomMode != MX_ZOOM_NONE && m_nZoomMode != nZoomBefore;
    if ((bStarted || bZoomStarted) && m_nPromptCount == nPromptsBefore)
        ShowToolPrompt();
    // Reports at once, after the prompt. A timer still queued by CountChanges then finds the list
    // empty and does nothing.
    ReportChanges();
    // Needed besides the call in ReportChanges, which returns early when no records were counted,
    // although a command can alter the modified state without any.
    Host().UpdateModifiedMark();
    return true;
}

// Keeps the undo manager's address, so StopWatchingChanges unregisters from the same manager
// whatever m_pDoc is by then. Stop before watching another one, since the old address is
// overwritten here.
void CKartoviaView::WatchChanges()
{
    if (!m_pDoc)
        return;
    m_pWatchedUndo = &m_pDoc->GetUndoManager();
    m_pWatchedUndo->AddWatcher(this);
}

// Does nothing when the view is not watching. Clearing the pointer makes a repeated call harmless.
void CKartoviaView::StopWatchingChanges()
{
    if (m_pWatchedUndo)
        m_pWatchedUndo->RemoveWatcher(this);
    m_pWatchedUndo = nullptr;
}

// Drawing and counting are separate: a watching view updates its own picture, but ReportsChanges
// decides whether it also counts the record, so one change is not announced once per window.
void CKartoviaView::OnRecordAdded(const CMXUndoRecord& record)
{
    if (NoteEntitiesMoved(record, true)) {
        MarkEntitiesChanged();
        Invalidate();
    }
    if (ReportsChanges())
        CountChanges(record);
}

// A step through the history is drawn but not counted, so it adds no line about added or deleted
// entities.
void CKartoviaView::OnRecordStepped(const CMXUndoRecord& record, bool bForward, bool bExact)
{
    // The record still names what the step took out and put back: the map is drawn again
    // there only. A step that had to look for other objects changed the layers otherwise.
    if (!bExact)
        MarkStale();
    else if (NoteEntitiesMoved(record, bForward))
        MarkEntitiesChanged();
    Invalidate();
}

// Chooses which of a document's views speaks for a change. If a tool in view B makes it, B returns
// true at the first test, while A finds B making changes and returns false. If no view is making
// changes, the one in the active window speaks, or else the first in the list.
bool CKartoviaView::ReportsChanges() const
{
    if (IsMakingChanges() || !m_pDoc)
        return true;
    std::vector<CKartoviaView*> views;
    for (QWidget* widget : m_pDoc->Views())
        if (auto* view = qobject_cast<CKartoviaView*>(widget))
            views.push_back(view);
    // A view the document does not list cannot be weighed against the others, so it reports for
    // itself.
    if (std::find(views.begin(), views.end(), this) == views.end())
        return true;
    if (std::any_of(views.begin(), views.end(), [](const CKartoviaView* view) { return view->IsMakingChanges(); }))
        return false;
    const auto isActive = [](const CKartoviaView* view) {
        const auto* window = qobject_cast<const QMdiSubWindow*>(view->parentWidget());
        // A view whose parent is not an MDI sub-window inside an area never counts as active.
        return window && window->mdiArea() && window->mdiArea()->activeSubWindow() == window;
    };
    const auto active = std::find_if(views.begin(), views.end(), isActive);
    // All views evaluate the same list in the same order, so they agree on the choice without
    // talking to each other.
    return (active != views.end() ? *active : views.front()) == this;
}

// Adds one undo record to the tally kept under the changing tool's name. Records with the same
// name are merged, so a command that makes many of them is told in one line.
void CKartoviaView::CountChanges(const CMXUndoRecord& record)
{
    const std::string name = ChangingToolName();
    auto it = std::find_if(m_pendingChanges.begin(), m_pendingChanges.end(),
                           [&name](const PendingChange& change) { return change.toolName == name; });
    if (it == m_pendingChanges.end()) {
        PendingChange first;
        first.toolName = name;
        // insert returns the position of the new element, so the iterator is valid whichever way
        // the entry was obtained.
        it = m_pendingChanges.insert(m_pendingChanges.end(), first);
    }
    PendingChange& change = *it;
    // Circles a check adds around what it found are its marks; a circle tool's
    // circles (or a copy's) are entities like any other.
    const bool bMarks = m_nRunningCommand != 0 || !MakesCircles(m_nMode);
    const int nBefore = CountEntities(record.m_mxBeforeList, false) + CountEntities(record.m_mxBeforeList, true);
    int nAfter = CountEntities(record.m_mxAfterList, false) + CountEntities(record.m_mxAfterList, true);
    // Marks are taken out of nAfter to keep them from being counted twice. If a check adds 3
    // entities and 2 are circles, nMarks grows by 2 and nAdded by 1.
    if (record.m_nKind == MX_UNDO_ADDED && bMarks) {
        const int nCircles = CountEntities(record.m_mxAfterList, true);
        change.nMarks += nCircles;
        nAfter -= nCircles;
    }
    if (record.m_nKind == MX_UNDO_ADDED)
        change.nAdded += nAfter;
    else if (record.m_nKind == MX_UNDO_DELETED)
        change.nDeleted += nBefore;
    else if (record.m_nKind == MX_UNDO_MODIFIED) {
        // Pairs old with new entities and books the surplus as added or deleted. One entity split
        // into three gives 1 changed and 2 added; three joined into one give 1 changed and 2
        // deleted.
        change.nChanged += std::min(nBefore, nAfter);
        change.nAdded += std::max(0, nAfter - nBefore);
        change.nDeleted += std::max(0, nBefore - nAfter);
    }
    // Changes made outside a command or a click are told once the event is done.
    if (!m_bReportQueued) {
        // The flag keeps a burst of records down to one timer. The timer has this view as its
        // context, so it does not fire once the view is destroyed.
        m_bReportQueued = true;
        QTimer::singleShot(0, this, [this] { ReportChanges(); });
    }
}

// Called both by OnCommand and by the queued timer. Whichever comes first tells the changes and
// empties the list.
void CKartoviaView::ReportChanges()
{
    // Cleared before the early return, so the next record can queue a timer again.
    m_bReportQueued = false;
    if (m_pendingChanges.empty())
        return;
    for (const PendingChange& change : m_pendingChanges) {
        std::string parts;
        // Leaves out zero counts and puts a comma only between parts: 2 added and 1 deleted give
        // "2개 추가, 1개 삭제".
        const auto add = [&parts](int nCount, const char* what) {
            if (nCount <= 0)
                return;
            parts += (parts.empty() ? "" : ", ") + std::to_string(nCount) + "개 " + what;
        };
        add(change.nAdded, "추가");
        add(change.nChanged, "변경");
        add(change.nDeleted, "삭제");
        // Empty when a check only added marks; then the line about the marks below stands alone.
        if (!parts.empty())
            Say(change.toolName + " - 객체 " + parts + "하였습니다.");
        if (change.nMarks > 0)
            Say(change.toolName + " - 오류 표시 " + std::to_string(change.nMarks) + "개를 추가하였습니다.");
    }
    m_pendingChanges.clear();
    Host().UpdateModifiedMark();
}

void CKartoviaView::ReportSelectionForGeneralisation()
{
    // Without a document the count is 0, and the confirm prompt still follows.
    const int nCount = m_pDoc ? m_pDoc->GetSelect().m_listSelected.GetCount() : 0;
    Say("객체 " + std::to_string(nCount) + "개를 선택하였습니다.");
    ShowPrompt(kPromptConfirm);
}

void CKartoviaView::ReportDroppedSelection(int nCount)
{
    Say("선택한 객체 " + std::to_string(nCount) + "개의 선택을 취소하였습니다.");
    // The tool stays as it is, so its prompt is repeated to tell the operator to select again.
    ShowToolPrompt();
}

// Does nothing outside the delete tool, so it may be called after a pick without checking the mode
// first.
void CKartoviaView::ReportPendingDelete()
{
    if (m_nMode != MX_MODE_DELETE || !m_pDoc)
        return;
    const CMXSelect& select = m_pDoc->GetSelect();
    // OnSelectModeCommand numbers the fence modes from 1 in command order. In these two the
    // selection is counted from m_listClip; m_listSelected would give the wrong number.
    const bool bClip = select.m_nFenceMode == 5 || select.m_nFenceMode == 6;
    const int nCount = bClip ? select.m_listClip.GetCount() : select.m_listSelected.GetCount();
    // The delete tool has no prompt text of its own, so this ends in the frame's request to pick
    // the source entity.
    if (nCount == 0) {
        ShowToolPrompt();
        return;
    }
    // A single pick's right button takes the next entity under the point; a fence's drops it.
    const bool bPointPick = select.m_nSelectState == MX_SELECT_PICKED;
    Say("객체 " + std::to_string(nCount) + "개를 선택하였습니다. 지도를 한 번 더 클릭하면 삭제합니다. (오른쪽 버튼: " +
        (bPointPick ? "겹친 다음 객체 선택)" : "선택 취소)"));
}
