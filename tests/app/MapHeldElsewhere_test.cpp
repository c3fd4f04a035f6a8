// The program opening a map another copy of the program holds, as an operator meets it: the
// open says who holds the map and that it opens read-only, the window's caption says so, Save
// writes nothing and names the holder, Save As writes the map under a new name, which is then
// this program's. Once the holder has saved and gone, Save names the files it changed and
// writes over them only on Yes.
#include "../FileIO/SHP/OgrShapefileFixture.h"
#include "../Vector/AnotherProgram.h"
#include "Control/MXFileDialog.h"
#include "ProgramTestSupport.h"
#include "app/ChildFrame.h"
#include "app/MXFrameLayout.h"
#include "app/MainFrame.h"

#include <map>
#include <string>

namespace {

constexpr int kCopy = 30102;

class MapHeldElsewhere : public ProgramTest
{
protected:
    MapHeldElsewhere() { EXPECT_TRUE(WriteRoadFixture(Path("road.shp"))); }

    std::map<std::string, std::string> MapFiles() const
    {
        std::map<std::string, std::string> files;
        for (const char* name : {"road.shp", "road.shx", "road.dbf"})
            files[name] = ReadFile(m_dir / name);
        return files;
    }
    std::string Caption() const { return m_pFrame->ActiveChildFrame()->windowTitle().toStdString(); }
    static bool Says(const std::string& text, std::initializer_list<std::string> parts)
    {
        for (const std::string& part : parts)
            if (text.find(part) == std::string::npos)
                return false;
        return true;
    }
    // A copy of the first part of the second road, as the operator makes it with the mouse.
    void CopyARoad()
    {
        Choose(kCopy);
        Click(25, 25);
        Click(25, 35);
    }
};

TEST_F(MapHeldElsewhere, SecondProgramIsToldWhoHoldsTheMapAndSavesItOnlyUnderANewName)
{
    CAnotherProgram holder(Path("road.shp"));
    ASSERT_TRUE(holder.Opened());
    const auto before = MapFiles();
    const std::string process = "프로세스 " + std::to_string(holder.Pid());

    ASSERT_NE(Start({Path("road.shp")}), nullptr);
    ASSERT_NE(Active(), nullptr);
    ASSERT_EQ(m_prompts.Shown().size(), 1u);
    EXPECT_TRUE(Says(m_prompts.Shown()[0].text, {Path("road.shp"), process, "읽기 전용"})) << m_prompts.Shown()[0].text;
    EXPECT_NE(Caption().find("[읽기 전용]"), std::string::npos) << Caption();

    CopyARoad();
    ASSERT_EQ(Active()->m_bModified, 1);
    m_prompts.Clear();
    Choose(MX_ID_FILE_SAVE);
    // One message, naming the holder; no second one saying the save failed.
    ASSERT_EQ(m_prompts.Shown().size(), 1u);
    EXPECT_TRUE(Says(m_prompts.Shown()[0].text, {process, "저장하지 않았습니다"})) << m_prompts.Shown()[0].text;
    EXPECT_EQ(MapFiles(), before);
    EXPECT_EQ(Active()->m_bModified, 1);

    CMXScriptedFileChooser chooser;
    chooser.PushPath(Path("mine.shp"));
    Choose(MX_ID_FILE_SAVE_AS);
    EXPECT_EQ(Active()->m_pszFilePath, Path("mine.shp"));
    EXPECT_EQ(ReadOgrTable(Path("mine.shp")).features.size(), ReadOgrTable(Path("road.shp")).features.size() + 1);
    EXPECT_EQ(Caption().find("[읽기 전용]"), std::string::npos) << Caption();
    EXPECT_EQ(MapFiles(), before);
}

TEST_F(MapHeldElsewhere, ChangeTheHolderSavedIsNamedAndKeptUnlessTheOperatorSaysYes)
{
    CAnotherProgram holder(Path("road.shp"));
    ASSERT_TRUE(holder.Opened());
    ASSERT_NE(Start({Path("road.shp")}), nullptr);
    ASSERT_NE(Active(), nullptr);
    CopyARoad();
    // The holder saves its own edit and closes the map.
    ASSERT_TRUE(holder.SaveAnEditAndLeave());
    const auto saved = MapFiles();

    m_prompts.Clear();
    Choose(MX_ID_FILE_SAVE);
    ASSERT_EQ(m_prompts.Shown().size(), 1u);
    const MXPromptRequest& question = m_prompts.Shown()[0];
    EXPECT_TRUE(Says(question.text, {Path("road.shp"), "road.shp (", "바꾸었습니다"})) << question.text;
    EXPECT_EQ(question.batchAnswer, MXPromptAnswer::No);
    EXPECT_EQ(MapFiles(), saved);
    EXPECT_EQ(Active()->m_bModified, 1);

    m_prompts.Push(MXPromptAnswer::Yes);
    Choose(MX_ID_FILE_SAVE);
    EXPECT_EQ(Active()->m_bModified, 0);
    EXPECT_EQ(ReadOgrTable(Path("road.shp")).features.size(), 4u);
}

} // namespace
