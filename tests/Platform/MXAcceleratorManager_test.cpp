/*
 * Checks that the command catalogue and the accelerator manager agree on ids, names and shortcut
 * keys, and that keys changed by the user can be stored and loaded. A test that uses a manager
 * fills it with MXRegisterCommandCatalog first, because binding by name, loading and lookup all
 * work on registered commands. Changes then go in through the bind, add, remove or load calls and
 * are read back by id, by key or as saved text. Managers are local to a test, but the profile's
 * storage path is shared by the process.
 */
#include "Platform/MXAcceleratorManager.h"
#include "Platform/MXCommandCatalog.h"

#include "Platform/Profile.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <vector>

namespace {

// Joins a command's keys with one space, in the order the command holds them, so an expected text
// such as "Ctrl+D F5" checks the order as well as the keys. A command without keys gives an empty
// text.
std::string KeysText(const CMXAcceleratorManager::Command& command)
{
    std::string text;
    for (const MXAccel& accel : command.keys)
        text += (text.empty() ? "" : " ") + MXAccelToText(accel);
    return text;
}

// The catalogue as the operator's stored function keys and the command chooser see it.
TEST(CommandCatalog, NamesAndDefaultKeysMatchTheGoldenList)
{
    // Each row holds the id as text, the full name and the joined keys. Rows are compared by
    // position, so they must stand in registration order, which is not the order of the ids: 30510
    // comes before 30509.
    const char* const golden[][3] = {
        {"33077", "파일_파일 포맷 변환", ""},
        {"57600", "파일_새 파일", "Ctrl+N"},
        {"57601", "파일_열기", "Ctrl+O"},
        {"57602", "파일_닫기", ""},
        {"57603", "파일_저장", "Ctrl+S"},
        {"57604", "파일_새 이름으로", "Ctrl+V"},
        {"32970", "파일_Reference 관리", "Ctrl+Alt+R"},
        {"32969", "파일_Image 관리", ""},
        {"30003", "파일_파일 Import", "Ctrl+I"},
        {"30004", "파일_파일 Export", "Ctrl+E"},
        {"33031", "파일_Shape Import", "Ctrl+Alt+I"},
        {"33032", "파일_Shape Export", "Ctrl+Alt+E"},
        {"57607", "파일_인쇄", "Ctrl+P"},
        {"57609", "파일_미리 보기", ""},
        {"57606", "파일_인쇄 설정", ""},
        {"57665", "파일_나가기", "Alt+X"},
        {"57643", "편집_되돌리기", "Ctrl+Z"},
        {"57644", "편집_다시실행", "Ctrl+Shift+Z"},
        {"30102", "편집_복사(Normal)", "Ctrl+C"},
        {"30103", "편집_복사(Parallel)", ""},
        {"30105", "편집_복사(Mirror)", ""},
        {"30107", "편집_이동(Normal)", "Ctrl+M"},
        {"30108", "편집_이동(Parallel)", ""},
        {"30109", "편집_이동(Mirror)", ""},
        {"30110", "편집_회전하기", "Ctrl+R"},
        {"30111", "편집_객체 삭제", "Ctrl+D"},
        {"30112", "편집_크기 변경", ""},
        {"30113", "편집_객체 정보", "Ctrl+Shift+I"},
        {"30201", "보기_이전 화면", ""},
        {"30213", "보기_전체 화면", ""},
        {"30214", "보기_화면 확대", ""},
        {"30215", "보기_화면 축소", ""},
        {"30216", "보기_선택 영역", ""},
        {"30217", "보기_화면 이동", ""},
        {"30401", "입력_점 생성", "Shift+P"},
        {"30402", "입력_선 생성", ""},
        {"30403", "입력_사각형 생성", ""},
        {"30404", "입력_선형 객체 생성", "Shift+L"},
        {"30405", "입력_직교 선형 생성", ""},
        {"30406", "입력_사각형(fill)", ""},
        {"30407", "입력_선형 객체(fill)", "Alt+Shift+P"},
        {"30408", "입력_직고 선형(fill)", ""},
        {"30409", "입력_원 생성", "Shift+C"},
        {"30410", "입력_타원 생성", ""},
        {"30411", "입력_호 생성", ""},
        {"30412", "입력_글자 입력", ""},
        {"30413", "입력_기호 입력", "Shift+S"},
        {"30501", "편집_연장하기", ""},
        {"30502", "편집_잘라내기", ""},
        {"30503", "편집_합치기", "Shift+J"},
        {"30504", "편집_깨뜨리기", "Shift+B"},
        {"30505", "편집_분해하기", "Shift+D"},
        {"30510", "편집_정점 추가", ""},
        {"30509", "편집_정점 이동", ""},
        {"30511", "편집_정점 삭제", ""},
        {"30506", "편집_객체 정보 변경", "Alt+Shift+E"},
        {"30507", "편집_글자 정보 변경", "Alt+Shift+T"},
        {"30508", "편집_객체 높이 변경", "Alt+Shift+V"},
        {"30701", "속성정보_데이터베이스 연결", "Ctrl+Shift+C"},
        {"30705", "속성정보_데이터베이스 연결끊기", "Ctrl+Shift+D"},
        {"30702", "속성정보_Scheme 생성", ""},
        {"33020", "속성정보_Schema 보기", ""},
        {"32979", "속성정보_Table/Field 추가", ""},
        {"33108", "속성정보_UFID 생성", "Shift+U"},
        {"33022", "속성정보_속성 자동 입력", ""},
        {"33021", "속성정보_속성 자동 출력", ""},
        {"30706", "속성정보_속성값 변경", ""},
        {"30709", "속성정보_속성값 검색", ""},
        {"30703", "속성정보_속성값 기입", "Shift+I"},
        {"33107", "속성정보_속성값 복사", "Alt+Shift+C"},
        {"30801", "측정_면적 계산", ""},
        {"30802", "측정_거리 계산", ""},
        {"30803", "측정_각도 계산", ""},
        {"30901", "도구_환경설정", "Ctrl+F"},
        {"30902", "도구_레이어 설정", "Ctrl+L"},
        {"33025", "도구_글자 스타일 설정", "Ctrl+T"},
        {"30904", "도구_기호 스타일 설정", "Ctrl+Y"},
        {"33113", "도구_사용자 라인 설정", ""},
        {"32990", "도구_Select_Point", ""},
        {"32991", "도구_Select_Rectangle", ""},
        {"32992", "도구_Select_Line", ""},
        {"32993", "도구_Select_Polygon", ""},
        {"32994", "도구_Fence_Overlap Inside", ""},
        {"32995", "도구_Fence_Inside", ""},
        {"32996", "도구_Fence_Overlap Outside", ""},
        {"32997", "도구_Fence_Outside", ""},
        {"32998", "도구_Fence_Clip Inside", ""},
        {"32999", "도구_Fence_Clip Outside", ""},
        {"33010", "도구_Snap_End", ""},
        {"33011", "도구_Snap_Center", ""},
        {"33012", "도구_Snap_Near", ""},
        {"33030", "도구_Snap_InterSect", ""},
    };
    // Keys of the main table without a name; the hole polygon, polygon making, the
    // duplicate check, the intersection check and the GPS receiver keep their keys and are
    // named below with the other commands beyond the table.
    const char* const unnamed[][2] = {
        {"33045", "Shift+N"}, {"33193", "Ctrl+Esc"}, {"32981", "F1"},
    };
    CMXAcceleratorManager manager;
    MXRegisterCommandCatalog(manager);
    const std::vector<CMXAcceleratorManager::Command>& commands = manager.Commands();
    // The catalogue is registered first and the unnamed commands follow it. The check ends the
    // test on a mismatch because the second loop indexes past the catalogue's size, up to its size
    // plus 2.
    ASSERT_EQ(commands.size(), MXCommandCatalog().size() + std::size(unnamed));
    for (size_t i = 0; i < std::size(golden); ++i) {
        const auto& command = commands[i];
        EXPECT_EQ(std::to_string(command.id), golden[i][0]);
        EXPECT_EQ(command.name, golden[i][1]) << golden[i][0];
        EXPECT_EQ(KeysText(command), golden[i][2]) << golden[i][0];
        EXPECT_FALSE(command.locked);
    }
    for (size_t i = 0; i < std::size(unnamed); ++i) {
        const auto& command = commands[MXCommandCatalog().size() + i];
        EXPECT_EQ(std::to_string(command.id), unnamed[i][0]);
        EXPECT_EQ(command.name, "");
        EXPECT_EQ(KeysText(command), unnamed[i][1]) << unnamed[i][0];
    }
    EXPECT_EQ(KeysText(*manager.FindCommand(30812)), "Ctrl+Alt+H");
    EXPECT_EQ(manager.FindCommand(30812)->name, "편집_Make Hole Polygon");
    EXPECT_EQ(KeysText(*manager.FindCommand(30804)), "Ctrl+Alt+T");
    EXPECT_EQ(manager.FindCommand(30804)->name, "측정_교차점 검사");
    EXPECT_EQ(KeysText(*manager.FindCommand(33153)), "Ctrl+Alt+Shift+G");
    EXPECT_EQ(manager.FindCommand(33153)->name, "도구_Receive GPS");
    EXPECT_EQ(KeysText(*manager.FindCommand(30807)), "Ctrl+Alt+P");
    EXPECT_EQ(KeysText(*manager.FindCommand(30808)), "Ctrl+Alt+D");
}

// The commands beyond the main table: every name is unique, unlocked and in a group of
// the command chooser, so that each can be found and bound.
TEST(CommandCatalog, EveryFurtherCommandHasAUniqueGroupedName)
{
    const std::set<std::string> groups = {"파일", "보기", "편집",   "입력",        "속성정보",
                                          "측정", "도구", "일반화", "기본지리정보"};
    std::set<std::string> names;
    std::set<int> ids;
    for (const MXCatalogCommand& command : MXCommandCatalog()) {
        const std::string name = command.name;
        EXPECT_TRUE(names.insert(name).second) << name;
        EXPECT_TRUE(ids.insert(command.id).second) << command.id;
        // The group ends at the first underscore, since names may hold more: 도구_Select_Point
        // belongs to 도구. Without any underscore substr would take the whole name as the group,
        // hence the ASSERT before it.
        const size_t underscore = name.find('_');
        ASSERT_NE(underscore, std::string::npos) << name;
        EXPECT_TRUE(groups.count(name.substr(0, underscore))) << name;
    }
}

TEST(AcceleratorManager, FunctionKeysBindByExactNameBesideTheDefaults)
{
    CMXAcceleratorManager manager;
    MXRegisterCommandCatalog(manager);
    // Slot i stands for the key F(i+1), so names[4] is F5 and names[1] is F2.
    std::vector<std::string> names(10);
    names[4] = "편집_객체 삭제";
    names[5] = "편집_객체  삭제"; // not a name
    names[6] = "";
    names[1] = "파일_열기";
    manager.BindFunctionKeys(names);
    // The bound key is added behind the default one and does not replace it.
    EXPECT_EQ(KeysText(*manager.FindCommand(30111)), "Ctrl+D F5");
    EXPECT_EQ(manager.FindCommandOfKey(MX_FVIRTKEY, MX_VK_F1 + 4), 30111);
    EXPECT_EQ(manager.FindCommandOfKey(MX_FVIRTKEY, MX_VK_F1 + 1), 57601);
    // F6 and F7 start nothing: a name must match exactly, so the doubled space finds no command,
    // and an empty name binds nothing although the unnamed commands have empty names too. 0 means
    // that no command has the key.
    EXPECT_EQ(manager.FindCommandOfKey(MX_FVIRTKEY, MX_VK_F1 + 5), 0);
    EXPECT_EQ(manager.FindCommandOfKey(MX_FVIRTKEY, MX_VK_F1 + 6), 0);
    // A key starts one command: binding F1 moves it away from the help command.
    names.assign(10, "");
    names[0] = "측정_면적 계산";
    manager.BindFunctionKeys(names);
    EXPECT_EQ(manager.FindCommandOfKey(MX_FVIRTKEY, MX_VK_F1), 30801);
    EXPECT_TRUE(manager.FindCommand(32981)->keys.empty());
}

TEST(AcceleratorManager, UserKeysRoundTripThroughTheKeyboardValue)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    MXProfile::SetStoragePath((dir.path() + "/profile.ini").toStdString());

    CMXAcceleratorManager edited;
    MXRegisterCommandCatalog(edited);
    EXPECT_TRUE(edited.RemoveAccel(MX_FVIRTKEY | MX_FCONTROL, 30111, 'D'));
    EXPECT_FALSE(edited.RemoveAccel(MX_FVIRTKEY | MX_FCONTROL, 30111, 'D'));
    edited.AddAccel(MX_FVIRTKEY, 30111, MX_VK_F1 + 4);
    edited.AddAccel(MX_FVIRTKEY | MX_FALT, 30801, 'A');
    edited.SaveToProfile();
    MXProfile::Flush();

    MXProfile::SetStoragePath((dir.path() + "/profile.ini").toStdString());
    CMXAcceleratorManager loaded;
    // The catalogue has to be registered before loading, since stored entries of unregistered
    // commands are skipped.
    MXRegisterCommandCatalog(loaded);
    // The count equals the number of commands, so commands without keys are stored as well. That
    // matters for a command whose last key was removed: with no entry it would fall back to its
    // default.
    EXPECT_EQ(loaded.LoadFromProfile(), static_cast<int>(loaded.Commands().size()));
    ASSERT_EQ(loaded.Commands().size(), edited.Commands().size());
    for (size_t i = 0; i < edited.Commands().size(); ++i)
        EXPECT_EQ(KeysText(loaded.Commands()[i]), KeysText(edited.Commands()[i])) << edited.Commands()[i].id;
    // Registration gave this command Ctrl+D again, and loading must take it away: stored keys
    // replace a command's keys rather than add to them.
    EXPECT_EQ(KeysText(*loaded.FindCommand(30111)), "F5");

    // The path is shared by the process, so it is moved off profile.ini before dir deletes its
    // directory at the end of the test.
    MXProfile::SetStoragePath((dir.path() + "/unused.ini").toStdString());
}

TEST(AcceleratorManager, MalformedStoredEntriesAreSkipped)
{
    CMXAcceleratorManager manager;
    MXRegisterCommandCatalog(manager);
    // An entry reads id=flags/key, with commas between keys and semicolons between commands. Key
    // codes are decimal, so 1/113 is the virtual key one above F1 at 112, which is F2.
    const std::string text = "30111=;"            // taken: no keys
                             "57601=9/80,1/999;"  // key code out of range: skipped
                             "57603=255/83;"      // unknown flags: skipped
                             "12345=1/112;"       // not a registered command: skipped
                             "abc=1/112;=;57602;" // malformed
                             "30801=1/113";       // taken
    // Counts the entries taken: 30111, whose empty list is valid and clears its keys, and 30801.
    EXPECT_EQ(manager.LoadFromText(text), 2);
    EXPECT_TRUE(manager.FindCommand(30111)->keys.empty());
    // One bad key drops the whole entry: 9/80 before it is well formed, yet 57601 keeps Ctrl+O.
    EXPECT_EQ(KeysText(*manager.FindCommand(57601)), "Ctrl+O");
    EXPECT_EQ(KeysText(*manager.FindCommand(57603)), "Ctrl+S");
    EXPECT_EQ(KeysText(*manager.FindCommand(30801)), "F2");
    EXPECT_EQ(manager.FindCommand(12345), nullptr);
}

TEST(AcceleratorManager, ResetReturnsToTheKeptDefault)
{
    CMXAcceleratorManager manager;
    MXRegisterCommandCatalog(manager);
    // Keeps the keys as they are now, so it has to come before the edit.
    manager.KeepAsDefault();
    const std::string before = manager.SaveToText();
    manager.AddAccel(MX_FVIRTKEY, 30111, MX_VK_F1 + 2);
    // Shows that the added F3 reaches the text; without this the last comparison could pass with
    // nothing to undo.
    EXPECT_NE(manager.SaveToText(), before);
    manager.ResetToDefault();
    EXPECT_EQ(manager.SaveToText(), before);
}

} // namespace
