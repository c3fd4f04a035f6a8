/*
 * Holds the program's commands as two constant tables and feeds them to an accelerator manager.
 * The first table gives a command its id, its name and possibly a key; the second gives keys to
 * ids alone, and five of its ids also stand in the first table without a key. Registration walks
 * the first table and then the second, so a command split over both ends up with its name and its
 * key. A separate lookup turns an outdated stored name into the one the first table uses.
 */
#include "Platform/MXCommandCatalog.h"

namespace {
// Marks a command without a key. The flag is set even here, so the absence shows only in the key
// code 0, which is what registration tests.
constexpr MXAccel None{MX_FVIRTKEY, 0};
// Builds a virtual-key accelerator: Key(C, 'N') gives the flags MX_FVIRTKEY | MX_FCONTROL and the
// key code 78. Letters must be capitals, since the virtual-key codes of letters equal their
// capital ASCII codes; a small 'p' would be 112, the code of F1.
constexpr MXAccel Key(std::uint8_t modifiers, char key)
{
    return MXAccel{static_cast<std::uint8_t>(MX_FVIRTKEY | modifiers), static_cast<std::uint16_t>(key)};
}
// Short forms of the modifier flags, combined with |, as in C | A for Ctrl+Alt.
constexpr std::uint8_t C = MX_FCONTROL, A = MX_FALT, S = MX_FSHIFT;

// The order here is the order of registration and of the list MXCommandCatalog hands out. A name
// is more than a label: the function-key settings store it as text, so rewording one leaves stored
// settings with a name that is no longer here unless MXCurrentCommandName learns the old spelling.
// No key combination occurs twice in this table and kUnnamed taken together, and a new key has to
// keep it so; 'D', for example, is already taken with C, S, C | S and C | A.
const MXCatalogCommand kCatalog[] = {
    {33077, "파일_파일 포맷 변환", None},
    {57600, "파일_새 파일", Key(C, 'N')},
    {57601, "파일_열기", Key(C, 'O')},
    {57602, "파일_닫기", None},
    {57603, "파일_저장", Key(C, 'S')},
    {57604, "파일_새 이름으로", Key(C, 'V')},
    {32970, "파일_Reference 관리", Key(C | A, 'R')},
    {32969, "파일_Image 관리", None},
    {30003, "파일_파일 Import", Key(C, 'I')},
    {30004, "파일_파일 Export", Key(C, 'E')},
    {33031, "파일_Shape Import", Key(C | A, 'I')},
    {33032, "파일_Shape Export", Key(C | A, 'E')},
    {57607, "파일_인쇄", Key(C, 'P')},
    {57609, "파일_미리 보기", None},
    {57606, "파일_인쇄 설정", None},
    {57665, "파일_나가기", Key(A, 'X')},
    {57643, "편집_되돌리기", Key(C, 'Z')},
    {57644, "편집_다시실행", Key(C | S, 'Z')},
    {30102, "편집_복사(Normal)", Key(C, 'C')},
    {30103, "편집_복사(Parallel)", None},
    {30105, "편집_복사(Mirror)", None},
    {30107, "편집_이동(Normal)", Key(C, 'M')},
    {30108, "편집_이동(Parallel)", None},
    {30109, "편집_이동(Mirror)", None},
    {30110, "편집_회전하기", Key(C, 'R')},
    {30111, "편집_객체 삭제", Key(C, 'D')},
    {30112, "편집_크기 변경", None},
    {30113, "편집_객체 정보", Key(C | S, 'I')},
    {30201, "보기_이전 화면", None},
    {30213, "보기_전체 화면", None},
    {30214, "보기_화면 확대", None},
    {30215, "보기_화면 축소", None},
    {30216, "보기_선택 영역", None},
    {30217, "보기_화면 이동", None},
    {30401, "입력_점 생성", Key(S, 'P')},
    {30402, "입력_선 생성", None},
    {30403, "입력_사각형 생성", None},
    {30404, "입력_선형 객체 생성", Key(S, 'L')},
    {30405, "입력_직교 선형 생성", None},
    {30406, "입력_사각형(fill)", None},
    {30407, "입력_선형 객체(fill)", Key(A | S, 'P')},
    {30408, "입력_직고 선형(fill)", None},
    {30409, "입력_원 생성", Key(S, 'C')},
    {30410, "입력_타원 생성", None},
    {30411, "입력_호 생성", None},
    {30412, "입력_글자 입력", None},
    {30413, "입력_기호 입력", Key(S, 'S')},
    {30501, "편집_연장하기", None},
    {30502, "편집_잘라내기", None},
    {30503, "편집_합치기", Key(S, 'J')},
    {30504, "편집_깨뜨리기", Key(S, 'B')},
    {30505, "편집_분해하기", Key(S, 'D')},
    {30510, "편집_정점 추가", None},
    {30509, "편집_정점 이동", None},
    {30511, "편집_정점 삭제", None},
    {30506, "편집_객체 정보 변경", Key(A | S, 'E')},
    {30507, "편집_글자 정보 변경", Key(A | S, 'T')},
    {30508, "편집_객체 높이 변경", Key(A | S, 'V')},
    {30701, "속성정보_데이터베이스 연결", Key(C | S, 'C')},
    {30705, "속성정보_데이터베이스 연결끊기", Key(C | S, 'D')},
    {30702, "속성정보_Scheme 생성", None},
    {33020, "속성정보_Schema 보기", None},
    {32979, "속성정보_Table/Field 추가", None},
    {33108, "속성정보_UFID 생성", Key(S, 'U')},
    {33022, "속성정보_속성 자동 입력", None},
    {33021, "속성정보_속성 자동 출력", None},
    {30706, "속성정보_속성값 변경", None},
    {30709, "속성정보_속성값 검색", None},
    {30703, "속성정보_속성값 기입", Key(S, 'I')},
    {33107, "속성정보_속성값 복사", Key(A | S, 'C')},
    {30801, "측정_면적 계산", None},
    {30802, "측정_거리 계산", None},
    {30803, "측정_각도 계산", None},
    {30901, "도구_환경설정", Key(C, 'F')},
    {30902, "도구_레이어 설정", Key(C, 'L')},
    {33025, "도구_글자 스타일 설정", Key(C, 'T')},
    {30904, "도구_기호 스타일 설정", Key(C, 'Y')},
    {33113, "도구_사용자 라인 설정", None},
    {32990, "도구_Select_Point", None},
    {32991, "도구_Select_Rectangle", None},
    {32992, "도구_Select_Line", None},
    {32993, "도구_Select_Polygon", None},
    {32994, "도구_Fence_Overlap Inside", None},
    {32995, "도구_Fence_Inside", None},
    {32996, "도구_Fence_Overlap Outside", None},
    {32997, "도구_Fence_Outside", None},
    {32998, "도구_Fence_Clip Inside", None},
    {32999, "도구_Fence_Clip Outside", None},
    {33010, "도구_Snap_End", None},
    {33011, "도구_Snap_Center", None},
    {33012, "도구_Snap_Near", None},
    {33030, "도구_Snap_InterSect", None},
    // Every further command of the menus, the toolbars and the view, named so that the
    // keyboard settings can bind a function key to it. The commands that stand in no
    // menu (the refinements, the cut/fill tools, the heritage labels) are reached this way.
    {30002, "파일_모두 저장", None},
    {33083, "파일_Warping", None},
    {33162, "파일_Table Warping", None},
    {33082, "파일_Vectorizing", None},
    {33154, "파일_Export Excel", None},
    {33159, "파일_고도파일(CSV) 읽기", None},
    {33163, "파일_웹기반 도곽 읽기", None},
    {33166, "파일_웹기반 도곽 내보내기", None},
    {57616, "파일_최근 파일 1", None},
    {57617, "파일_최근 파일 2", None},
    {57618, "파일_최근 파일 3", None},
    {57619, "파일_최근 파일 4", None},
    {33148, "파일_좌표 테이블 변환", None},
    {33149, "파일_좌표 변환(Map)", None},
    {33207, "파일_세계측지계 및 기본지리정보좌표계 변환", None},
    {33194, "파일_표준코드 변환기", None},
    {30202, "보기_다시 그림", None},
    {30218, "보기_3D View", None},
    {33230, "보기_3D Viewer", None},
    {57648, "보기_새 창", None},
    {59392, "보기_툴바", None},
    {32966, "보기_작게보기", None},
    {32968, "보기_결과창", None},
    {33173, "보기_레이어", None},
    {33181, "보기_객체정보", None},
    {33196, "보기_닫기 버튼", None},
    {33197, "보기_감추기 버튼", None},
    {33198, "보기_최대/최소화 버튼", None},
    {33199, "보기_매뉴 버튼", None},
    {33202, "보기_스타일 Office2007", None},
    {33203, "보기_스타일 Vista", None},
    {33204, "보기_스타일 WinXP-Luna", None},
    {33027, "편집_선택", None},
    {30812, "편집_Make Hole Polygon", None}, // keeps its key of the main table
    {33151, "편집_Change Direction", None},
    {33167, "편집_Interpolation Contour", None},
    {33158, "입력_문화재 주기 생성", None},
    {33208, "속성정보_Database Schema 관리", None},
    {33206, "측정_폐합 오류 검사", None},
    {30804, "측정_교차점 검사", None}, // keeps its key of the main table
    {30805, "측정_기준선 오류 검사", None},
    {33074, "측정_Line Closing", None},
    {30807, "편집_Make Polygon", None}, // keeps its key of the main table
    {30811, "측정_구성 보기", None},
    {30808, "측정_중복검사", None}, // keeps its key of the main table
    {33102, "측정_Filter Polygon", None},
    {30806, "측정_선형객체 길이 검사", None},
    {33144, "측정_교차지점 객체 생성", None},
    {33156, "측정_Make Intersect Entity", None},
    {33079, "도구_DEM Create", None},
    {32983, "도구_Layer Color", None},
    {33153, "도구_Receive GPS", None}, // keeps its key of the main table
    {57664, "도구_Kartovia 정보", None},
    {33109, "일반화_Amalgamation", None},
    {33060, "일반화_Reduce", None},
    {33061, "일반화_Separate", None},
    {33062, "일반화_Single", None},
    {33063, "일반화_Multi", None},
    {33064, "일반화_Area", None},
    {33065, "일반화_Contour", None},
    {33066, "일반화_Symbol", None},
    {33067, "일반화_Text", None},
    {33068, "일반화_Aggregation", None},
    {33069, "일반화_Enhancement", None},
    {33070, "일반화_Simplification", None},
    {33071, "일반화_Smoothing", None},
    {33072, "일반화_Classification", None},
    {33073, "일반화_Filtering", None},
    {33106, "일반화_Acre Edit", None},
    {33124, "일반화_Refine Road/River", None},
    {33126, "일반화_Polygon to Line", None},
    {33128, "일반화_Refine Acre", None},
    {33130, "일반화_성절토 띠 표현", None},
    {33131, "일반화_성절토 표현", None},
    {33132, "일반화_Auto Refine", None},
    {33047, "기본지리정보_Connect/Disconnect DBMS", None},
    {33054, "기본지리정보_Feature Information", None},
    {33055, "기본지리정보_Insert Features", None},
    {33056, "기본지리정보_Extract Features", None},
    {33057, "기본지리정보_Delete Features", None},
    {33078, "기본지리정보_Modify Features", None},
    {33114, "기본지리정보_Feature Join", None},
    {33133, "기본지리정보_Insert UFID from Boundary", None},
    {33135, "기본지리정보_DB Transformation", None},
    {33136, "기본지리정보_DB Transformation (지도 없이)", None},
    {33052, "기본지리정보_Create Network Info", None},
    {33053, "기본지리정보_View Network Info", None},
    {33137, "도구_Q/A v1.0", None},
    {33112, "도구_Q/A v2.0", None},
};

// Keys registered by id alone. The ids 30808, 33153, 30812, 30807 and 30804 have their names in
// kCatalog with None there, so their key is registered once, from here; 33045, 33193 and 32981
// have no name in either table. The last two entries spell out MXAccel because their keys are
// given as virtual-key constants, not as characters for Key to convert.
const MXKeyedCommand kUnnamed[] = {
    {30808, Key(C | A, 'D')},
    {33153, Key(C | A | S, 'G')},
    {30812, Key(C | A, 'H')},
    {33045, Key(S, 'N')},
    {30807, Key(C | A, 'P')},
    {30804, Key(C | A, 'T')},
    {33193, MXAccel{static_cast<std::uint8_t>(MX_FVIRTKEY | MX_FCONTROL), MX_VK_ESCAPE}},
    {32981, MXAccel{MX_FVIRTKEY, MX_VK_F1}},
};
} // namespace

// A view of the static table, valid for the whole run; the caller copies nothing and frees
// nothing.
std::span<const MXCatalogCommand> MXCommandCatalog()
{
    return kCatalog;
}

std::span<const MXKeyedCommand> MXUnnamedKeyedCommands()
{
    return kUnnamed;
}

// Adds to what the manager already holds; nothing is cleared here first.
void MXRegisterCommandCatalog(CMXAcceleratorManager& manager)
{
    for (const MXCatalogCommand& command : kCatalog) {
        // Done for every named command, with or without a key, so that the manager knows the name
        // of one that has no key yet.
        manager.AddCommandAccel(command.id, command.name, false);
        // For None the key code is 0 and no accelerator is added: 57602 gets its name only, 57600
        // its name and Ctrl+N.
        if (command.key.key != 0)
            manager.AddAccel(command.key.flags, command.id, command.key.key);
    }
    // There is no test for key 0 here, so each entry of kUnnamed must carry a real key.
    for (const MXKeyedCommand& command : kUnnamed)
        manager.AddAccel(command.key.flags, command.id, command.key.key);
}

std::string MXCurrentCommandName(const std::string& stored)
{
    // Earlier versions listed the entity information command under a name cut short, and a
    // function key chosen then stored it so.
    if (stored == "편집_객체 정")
        return "편집_객체 정보";
    // Anything else passes unchanged, including an empty name, the "Empty" of an unbound key and
    // names that no catalogue entry has; the caller still has to deal with a name it cannot find.
    return stored;
}
