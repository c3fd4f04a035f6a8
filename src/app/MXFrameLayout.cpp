/*
 * Holds the frame's menus and toolbars as constant tables and answers lookups in them. The entry
 * arrays come first because the menu tables point to them through spans. MXFrameMenu picks one of
 * two menu sets and MXFrameToolBars hands out the single toolbar list. MXCommandMenuText goes the
 * other way, from a command id to its menu text, through a map filled from both menu sets on first
 * use. Menus and toolbars are tied together by command ids alone, so a changed id has to be
 * changed in each table that names it.
 */
#include "app/MXFrameLayout.h"

#include <array>
#include <map>

namespace {
using E = MXMenuEntry;
// Three kinds of entry share one type. A command has a nonzero id, a submenu has id 0 with a text
// and children, and a separator has id 0, a null text and no children. Code that walks the entries
// must therefore test the text for null before using it.
constexpr E kSeparator{0, nullptr, {}};

// Entries shared by both menus.
constexpr E kToolBarItems[] = {{59392, "&ToolBar", {}}};
// Both View menus point to this one array, so an entry added or removed here changes the menu with
// a map and the one without.
constexpr E kPaneItems[] = {
    {32966, "작게보기(&I)", {}}, {32968, "결과창(&C)", {}}, {33173, "레이어(&L)", {}}, {33181, "객체정보(&E)", {}}};
// Of the two View menus only kNoDocView points to this array. Its four ids reach the text map
// because MenuTexts also walks the menu set for no open map.
constexpr E kPaneButtonItems[] = {
    {33196, "닫기 버튼", {}}, {33197, "감추기 버튼", {}}, {33198, "최대/최소화 버튼", {}}, {33199, "매뉴 버튼", {}}};
constexpr E kStyleItems[] = {{33202, "Office2007", {}}, {33203, "Vista", {}}, {33204, "WinXP-Luna", {}}};
// This array and the next two each fill a whole top-level menu, in both menu sets, with a single
// entry.
constexpr E kConvertItems[] = {{33077, "다중 포맷 변환...", {}}};
constexpr E kCodeConvertItems[] = {{33194, "표준코드 변환기", {}}};
constexpr E kAboutItems[] = {{57664, "Kartovia 정보...", {}}};
// The check runs; without a map they check the sheets of their source file sets. The
// result navigator (33045) is reached by its key, Shift+N.
constexpr E kQAItems[] = {{33137, "Q/A v&1.0...", {}}, {33112, "Q/A v&2.0...", {}}};

// Menu 128: no map open.
constexpr E kNoDocFile[] = {{57600, "새 파일(&N)...\tCtrl+N", {}},
                            {57601, "열기(&O)...\tCtrl+O", {}},
                            kSeparator,
                            {57616, "Recent(&U)", {}, true},
                            kSeparator,
                            {57665, "나가기(&x)\tAlt+X", {}}};
// The submenu entries hold spans, which point to the child arrays without copying them. That works
// because the arrays are namespace constants that live as long as the program; a child array local
// to a function would leave the span dangling.
constexpr E kNoDocView[] = {{0, "툴바(&T)", kToolBarItems},
                            {0, "다이얼로그바(&D)", kPaneItems},
                            {0, "다이얼로그버튼(&B)", kPaneButtonItems},
                            {0, "스타일", kStyleItems}};
// The entry repeats the first one of kDocTools, text and shortcut included. The two are separate
// copies, so a new label or shortcut has to be written in both.
constexpr E kNoDocTools[] = {{30901, "환경 설정(&f)...\tCtrl+F", {}}};
// The copy between framework databases opens its own connections: it needs no map.
constexpr E kNoDocFramework[] = {{33136, "DB Transformation...", {}}};
// Eight top-level menus against the fourteen of kMenuDocument: editing, input, attributes,
// measuring, coordinate transformation and generalisation appear only with a map open.
constexpr MXMenuDefinition kMenuNoDocument[] = {{"파일(&F)", kNoDocFile},
                                                {"보기(&V)", kNoDocView},
                                                {"포맷 변환(&C)", kConvertItems},
                                                {"표준 코드 변환기", kCodeConvertItems},
                                                {"기본지리정보(&B)", kNoDocFramework},
                                                {"Q/A(&Q)", kQAItems},
                                                {"도구(&S)", kNoDocTools},
                                                {"정보(&H)", kAboutItems}};

// Menu 314: a map is open.
constexpr E kDocFile[] = {{57600, "새 파일(&N)...\tCtrl+N", {}},
                          {57601, "열기(&O)...\tCtrl+O", {}},
                          {57602, "닫기(&C)", {}},
                          {57603, "저장(&S)\tCtrl+S", {}},
                          {57604, "새 이름으로(&v)...\tCtrl+V", {}},
                          {30002, "Save &All", {}},
                          kSeparator,
                          {32969, "&Image...", {}},
                          // Warping and vectorizing work on the images.
                          {33083, "War&ping", {}},
                          {33162, "Ta&ble Warping", {}},
                          {33082, "Vectori&zing", {}},
                          {32970, "&Reference...\tCtrl+Alt+R", {}},
                          kSeparator,
                          {30003, "파일 Import(&m)...\tCtrl+I", {}},
                          {30004, "파일 Export(&E)...\tCtrl+E", {}},
                          {33031, "Shape Import...\tCtrl+Alt+I", {}},
                          {33032, "Shape Export...\tCtrl+Alt+E", {}},
                          // Plain text files of polygons, heights and map sheets.
                          {33154, "Export Exce&l...", {}},
                          {33159, "서울시 지적도 고도파일(*.csv) 읽어오기", {}},
                          {33163, "웹기반 도곽 읽기...", {}},
                          {33166, "웹기반 도곽 내보내기...", {}},
                          kSeparator,
                          {57607, "인쇄...\tCtrl+P", {}},
                          {57609, "미리보기(&W)...", {}},
                          {57606, "인쇄 설정(&T)...", {}},
                          kSeparator,
                          {57616, "Recent(&U)", {}, true},
                          kSeparator,
                          {57665, "나가기(&x)\tAlt+X", {}}};
// Commands and submenus stand side by side at this level, so a reader of the table has to decide
// for each entry by its id and children, not by the menu it is in.
constexpr E kDocView[] = {{30201, "이전 화면(&P)", {}},
                          {30202, "다시 그림(&R)", {}},
                          // Another window of the open map.
                          {57648, "&New Window", {}},
                          kSeparator,
                          {0, "툴바(&T)", kToolBarItems},
                          {0, "다이얼로그바(&D)", kPaneItems},
                          {0, "스타일", kStyleItems},
                          kSeparator,
                          {30213, "전체 화면(&E)", {}},
                          {30214, "화면 확대(&I)", {}},
                          {30215, "화면 축소(&O)", {}},
                          {30216, "선택 영역(&W)", {}},
                          {30217, "화면 이동(&A)", {}},
                          kSeparator,
                          {30218, "3D &View...", {}},
                          // One layer turned in 3D with OpenGL.
                          {33230, "&3D Viewer...", {}}};
// The copy and move submenus use the same three kinds of label, so a text alone does not identify
// a command: 30103 and 30108 both read "&Parallel". Tell them apart by id.
constexpr E kCopyItems[] = {{30102, "&Normal\tCtrl+C", {}}, {30103, "&Parallel", {}}, {30105, "M&irror", {}}};
constexpr E kMoveItems[] = {{30107, "&Normal\tCtrl+M", {}}, {30108, "&Parallel", {}}, {30109, "M&irror", {}}};
// Id 33072 is listed here and again in kDocGeneralisation under another text. Both entries name
// the same command, and the text map keeps the one from this menu because it is walked first.
constexpr E kDocEdit[] = {{57643, "되돌리기(&U)\tCtrl+Z", {}},
                          {57644, "다시실행(&e)\tCtrl+Shift+Z", {}},
                          kSeparator,
                          {0, "복사하기(&C)", kCopyItems},
                          {0, "이동하기(&M)", kMoveItems},
                          {30110, "회전하기(&R)\tCtrl+R", {}},
                          {30111, "객체 삭제(&D)\tCtrl+D", {}},
                          {30112, "크기 변경(&S)", {}},
                          kSeparator,
                          {30501, "연장하기(&N)", {}},
                          {30502, "잘라내기(&T)", {}},
                          {30503, "합치기(&J)\tShift+J", {}},
                          {30504, "깨뜨리기(&B)\tShift+B", {}},
                          {30505, "분해하기(&x)\tShift+D", {}},
                          {30812, "Make &Hole Polygon\tCtrl+Alt+H", {}},
                          {30807, "Make &Polygon\tCtrl+Alt+P", {}},
                          {33072, "분류하기...", {}},
                          {33167, "Interpolation Contour", {}},
                          kSeparator,
                          {30510, "정점 추가(&I)", {}},
                          {30509, "정점 이동(&O)", {}},
                          {30511, "정점 삭제(&L)", {}},
                          {33151, "Ch&ange Direction", {}},
                          kSeparator,
                          {30113, "객체 정보(&F)...\tCtrl+Shift+I", {}},
                          {30506, "객체 정보 변경(&G)\tAlt+Shift+E", {}},
                          {30507, "글자 정보 변경(&Y)\tAlt+Shift+T", {}},
                          {30508, "객체 높이 변경(&v)\tAlt+Shift+V", {}}};
constexpr E kLineItems[] = {
    {30403, "사각형(&R)", {}}, {30404, "선형 객체(&L)\tShift+L", {}}, {30405, "직교 선형(&O)", {}}};
// The filled shapes have ids of their own instead of a fill option on the outline commands: the
// rectangle is 30403 as a line and 30406 with fill.
constexpr E kPolygonItems[] = {{30406, "사각형(&R) (Fill)", {}},
                               {30407, "다각형(&g) (Fill)\tAlt+Shift+P", {}},
                               {30408, "직교사각형(&t) (Fill)", {}}};
constexpr E kDocInput[] = {{30401, "점 생성(&P)\tShift+P", {}},
                           {30402, "선 생성(&L)", {}},
                           {0, "선형 객체 생성(&i)", kLineItems},
                           {0, "다각형 생성(&o)", kPolygonItems},
                           {30409, "원 생성(&C)\tShift+C", {}},
                           {30410, "타원 생성(&E)", {}},
                           {30411, "호 생성(&A)", {}},
                           kSeparator,
                           {30412, "글자 입력(&T)", {}},
                           {30413, "기호 입력(&S)\tShift+S", {}}};
// These entries sit one level below the attribute menu, yet 30702, 33020, 32979 and 33108 are also
// toolbar buttons. Their texts are found only because CollectTexts descends into children.
constexpr E kSchemaItems[] = {{30702, "Schema 파일 생성(&C)...", {}},
                              {33020, "데이터베이스 Schema 보기(&V)...", {}},
                              {32979, "테이블 필드 추가(&T)...", {}},
                              {33108, "&UFID 생성...\tShift+U", {}},
                              {33208, "Database Schema 관리...", {}}};
// The fourth field is set for 30705 here and for the 57616 entries of the File menus, and left to
// its default elsewhere. The code here does not read it; it only reaches callers through the
// spans.
constexpr E kDocAttribute[] = {{30701, "데이터베이스 연결(&C)...\tCtrl+Shift+C", {}},
                               {30705, "데이터베이스 끊기(&D)...\tCtrl+Shift+D", {}, true},
                               kSeparator,
                               {0, "스키마  정의", kSchemaItems},
                               kSeparator,
                               {33022, "속성 자동입력...\tCtrl+Shift+A", {}},
                               {33021, "속성 자동출력...", {}},
                               {30706, "속성값 변경(&h)...", {}},
                               {30709, "속생값 검색(&e)", {}},
                               {30703, "속성 입력(&I)\tShift+I", {}},
                               {33107, "속성 복사(&A)\tAlt+Shift+C", {}}};
// The clean-up checks, a group of the 측정 menu.
constexpr E kCleanupItems[] = {{30808, "중첩검사(&D)...\tCtrl+Alt+D", {}},
                               {33102, "&Filter Polygon...", {}},
                               {30806, "선형객체 길이 검사(&S)...", {}},
                               {33144, "교차지점 객체 생성(&C)...", {}},
                               {33156, "Make &Intersect Entity", {}}};
// An id in a table does not mean that the command can be used: 30811 is listed here and in
// kUtilityButtons while MXIsCommandNotBuilt returns true for it. The tables do not consult that
// list.
constexpr E kDocMeasure[] = {{30801, "면적(&A)", {}},
                             {30802, "거리(&D)", {}},
                             {30803, "각도(&n)", {}},
                             kSeparator,
                             {30811, "구성 보기(&S)...", {}},
                             {33206, "폐합 오류 검사...", {}},
                             kSeparator,
                             {30804, "교차점 검사(&t)\tCtrl+Alt+T", {}},
                             {30805, "기준선 오류 검사(&U)...", {}},
                             {33074, "&Line Closing...", {}},
                             kSeparator,
                             {0, "객체 정리(&K)", kCleanupItems}};
constexpr E kTransformItems[] = {{33149, "좌표 변환(&Map)", {}},
                                 {33207, "세계측지계 및 기본지리정보좌표계 변환", {}},
                                 {33148, "&Table Transformation", {}}};
constexpr E kSelectModeItems[] = {
    {32990, "&Point", {}}, {32991, "&Rectangle", {}}, {32992, "&Line String", {}}, {32993, "P&olygon", {}}};
constexpr E kFenceItems[] = {{32994, "&Overlap Inside", {}},  {32995, "&Inside", {}},
                             {32996, "O&verlap Outside", {}}, {32997, "O&utside", {}},
                             {32998, "&Clip Inside", {}},     {32999, "Cli&p Outside", {}}};
// The snap ids are not one run: 33030 lies apart from 33010 to 33012, so a range test over the
// first three would miss the intersection snap.
constexpr E kSnapItems[] = {{33010, "&End Point", {}},
                            {33011, "&Center Point", {}},
                            {33012, "&Near Point", {}},
                            {33030, "&Intersect Point", {}}};
constexpr E kDocTools[] = {{30901, "환경 설정(&f)...\tCtrl+F", {}},
                           kSeparator,
                           {30902, "레이어 구성창(&L)...\tCtrl+L", {}},
                           {33025, "글자 스타일 설정(&T)...\tCtrl+T", {}},
                           {30904, "기호 설정(&y)\tCtrl+Y", {}},
                           {33113, "사용자 정의 라인 설정(&U)...", {}},
                           {33079, "D&EM Create...", {}},
                           {33153, "Receive &GPS\tCtrl+Alt+Shift+G", {}},
                           kSeparator,
                           {0, "&Select Mode", kSelectModeItems},
                           {0, "Fen&ce 모드", kFenceItems},
                           {0, "S&nap Mode", kSnapItems}};
// The generalisation commands, in the order of their menu.
constexpr E kDocGeneralisation[] = {{33109, "Amalgamati&on (단선처리)..", {}},
                                    {33060, "&Reduce (축소건물)", {}},
                                    {33061, "&Separate (독립건물)", {}},
                                    {33062, "Si&ngle (단선)", {}},
                                    {33063, "&Multi (실폭)", {}},
                                    {33064, "&Area (면적)", {}},
                                    {33065, "&Contour (등고선)", {}},
                                    {33066, "S&ymbol (기호)", {}},
                                    {33067, "&Text (주기)", {}},
                                    {33068, "A&ggregation (집단화)", {}},
                                    {33069, "&Enhancement (심볼 확대)...", {}},
                                    {33070, "S&implification (단순화)", {}},
                                    {33071, "Smoothing (완만화)(&W)", {}},
                                    {33072, "C&lassification (분류)..", {}},
                                    {33073, "&Filtering (삭제)..", {}},
                                    {33106, "Acre E&dit (경계조인)", {}},
                                    kSeparator,
                                    {33130, "성절토 띠 표현(&H)", {}},
                                    {33131, "성절토 표현(&U)...", {}}};
// The framework database client.
constexpr E kDocFramework[] = {{33047, "Connect/Disconnect  DBMS...", {}},
                               kSeparator,
                               {33054, "&Feature Information", {}},
                               {33055, "&Insert Features...", {}},
                               {33056, "&Extract Features...", {}},
                               {33057, "&Delete Features...", {}},
                               {33078, "&Modify Features...", {}},
                               {33114, "Feature &Join...", {}},
                               kSeparator,
                               {33052, "&Create Network Info...", {}},
                               {33053, "&View Network Info...", {}},
                               kSeparator,
                               {33133, "Insert UFID from &Boundary...", {}},
                               {33135, "DB &Transformation...", {}}};
// The order matters beyond the display, since the text map keeps the first text met for an id.
// Moving the generalisation menu ahead of the edit menu would change the text found for 33072.
constexpr MXMenuDefinition kMenuDocument[] = {{"파일(&F)", kDocFile},
                                              {"보기(&V)", kDocView},
                                              {"편집(&E)", kDocEdit},
                                              {"입력(&D)", kDocInput},
                                              {"속성 정보(&S)", kDocAttribute},
                                              {"기본지리정보(&B)", kDocFramework},
                                              {"측정(&M)", kDocMeasure},
                                              {"포맷 변환(&C)", kConvertItems},
                                              {"좌표 변환(&T)", kTransformItems},
                                              {"표준 코드 변환기", kCodeConvertItems},
                                              {"&Generalization", kDocGeneralisation},
                                              {"Q/A(&Q)", kQAItems},
                                              {"도구(&K)", kDocTools},
                                              {"정보(&H)", kAboutItems}};

// Button tables hold bare command ids, with 0 between groups as in kSeparator. They carry no
// texts; a text for a button can be looked up with MXCommandMenuText.
constexpr int kFileButtons[] = {57600, 57601, 57603, 0, 32969, 0, 30003, 30004, 33031, 33032};
constexpr int kEditButtons[] = {57643, 57644, 0, 30102, 30103, 30105, 0, 30107,
                                30108, 30109, 0, 30110, 30111, 30112, 0, 30113};
constexpr int kViewButtons[] = {30201, 30202, 0, 30213, 30214, 30215, 30216, 0, 30217};
// 33027 is in neither menu set, so MXCommandMenuText gives null for it, while the other buttons of
// this bar have a menu text.
constexpr int kDrawButtons[] = {33027, 0,     30401, 30402, 0,     30403, 30404, 30405, 0,    30406,
                                30407, 30408, 0,     30409, 30410, 30411, 0,     30412, 30413};
constexpr int kModifyButtons[] = {30501, 30502, 30503, 30504, 30505, 0, 30510, 30509, 30511, 0, 30506, 30507, 30508};
constexpr int kDatabaseButtons[] = {30701, 30705, 0, 30702, 33020, 32979, 0, 33108, 30709, 0, 30706, 30703, 33107};
// Button order is independent of menu order: here the line mode 32992 comes before the rectangle
// mode 32991, the reverse of kSelectModeItems.
constexpr int kSettingButtons[] = {30901, 0,     30902, 33025, 30904, 33113, 0, 32990, 32992, 32991, 32993, 0,
                                   32994, 32995, 32996, 32997, 32998, 32999, 0, 33010, 33011, 33012, 33030};
// A bar may draw on several menus: 33149 comes from the coordinate transformation menu, the rest
// from the measuring menu.
constexpr int kUtilityButtons[] = {33149, 0, 30801, 30802, 30803, 0, 30811};
// None of these five ids is in a menu, so MXCommandMenuText returns null for the whole bar and a
// caller needs another source for its texts.
constexpr int kActiveLayerButtons[] = {33168, 0, 33169, 33170, 0, 33171, 33172};
// 32969 is also in kFileButtons. One command may have buttons on several bars, so code that
// updates buttons by id must not stop at the first match.
constexpr int kImageButtons[] = {32969, 33083, 33162, 0, 33082};

// The numbers in the second column are neither consecutive nor sorted: 156 is absent and 159 comes
// before 158. A bar's position can't be computed from its number, so search the table for it.
constexpr MXToolBarDefinition kToolBars[] = {
    {"File", 151, MX_BAR_FILE, true, kFileButtons},
    {"Edit", 152, MX_BAR_EDIT, false, kEditButtons},
    {"View", 153, MX_BAR_VIEW, false, kViewButtons},
    {"Draw", 154, MX_BAR_DRAW, true, kDrawButtons},
    {"Modify", 155, MX_BAR_MODIFY, false, kModifyButtons},
    {"Database", 157, MX_BAR_DATABASE, false, kDatabaseButtons},
    {"Setting", 159, MX_BAR_SETTING, true, kSettingButtons},
    {"Utility", 158, MX_BAR_UTILITY, false, kUtilityButtons},
    {"Active Layer", 388, MX_BAR_ACTIVE_LAYER, false, kActiveLayerButtons},
    {"Image", 403, MX_BAR_IMAGE, false, kImageButtons},
};

// Walks the entries depth first and records the text of each command. The map stores the pointers,
// not copies, which is sound because the texts are string literals. The recursion ends at entries
// whose child span is empty, so commands and separators need no test of their own.
void CollectTexts(std::span<const MXMenuEntry> entries, std::map<int, const char*>& texts)
{
    for (const MXMenuEntry& entry : entries) {
        // Submenu headings and separators have id 0 and name no command. Without this test they
        // would all compete for key 0, and a lookup of 0 would find an entry instead of giving
        // null. The emplace below leaves an existing key alone, so the first text met for an id
        // stays.
        if (entry.id != 0)
            texts.emplace(entry.id, entry.text);
        CollectTexts(entry.children, texts);
    }
}

// Gives the map from command id to menu text, the same object on each call. Callers may keep
// pointers taken from it, since nothing changes the map once it is filled.
const std::map<int, const char*>& MenuTexts()
{
    // The lambda runs once, on the first call, and the language makes other threads wait until it
    // is done. The tables it reads are compile-time constants, so the call also works while other
    // globals are still being initialised.
    static const std::map<int, const char*> texts = [] {
        std::map<int, const char*> collected;
        // The menu set for an open map goes first, so its text wins where an id is in both. The
        // second set is still needed: 33136, for example, is listed only there.
        for (const int menu : {MX_IDR_KARTOVIATYPE, MX_IDR_MAINFRAME})
            for (const MXMenuDefinition& definition : MXFrameMenu(menu))
                CollectTexts(definition.entries, collected);
        // Holds one entry per distinct id, however often the menus list it.
        return collected;
    }();
    return texts;
}
} // namespace

// The returned span refers to the static tables, so the caller neither frees nor copies it and may
// keep it for the life of the program.
std::span<const MXMenuDefinition> MXFrameMenu(int menuId)
{
    // Only this id selects the menus of an open map. Any other value, an unknown one included,
    // falls through to the set for no map instead of reporting an error.
    if (menuId == MX_IDR_KARTOVIATYPE)
        return kMenuDocument;
    return kMenuNoDocument;
}

// There is one list for both states of the frame: unlike the menus, the bars are not chosen by
// whether a map is open.
std::span<const MXToolBarDefinition> MXFrameToolBars()
{
    return kToolBars;
}

// Returns the text as the menu has it, with the "&" mnemonic and the shortcut after the tab, so a
// caller wanting a plain label has to strip both. For 57603 that is "저장(&S)\tCtrl+S". For 33072,
// listed twice, it is "분류하기...", from the edit menu.
const char* MXCommandMenuText(int id)
{
    // Comparing this iterator with a later MenuTexts().end() is valid because each call returns
    // the same map.
    const auto it = MenuTexts().find(id);
    // Null means that no menu lists the id, as for the button 33027 or for 0; callers have to test
    // for it before making a string of the result.
    return it == MenuTexts().end() ? nullptr : it->second;
}
