// A text map with one damaged line (in its .zrm or its .zra), as the operator meets it on
// every way the program reads a map: opened, added as a reference, imported into an open
// map and converted. On each way the map is named as read in part with the damaged line,
// no record comes in under another layer, and nothing that would pass for the whole map
// is written: a save asks first, a conversion refuses the map and logs why.
#include "../FileIO/ZRM/DamagedTextMaps.h"
#include "Control/MXDialogUtil.h"
#include "Control/MXFileDialog.h"
#include "Database/MXDBEngine.h"
#include "Dialog/MXReferenceDlg.h"
#include "Platform/Encoding.h"
#include "ProgramTestSupport.h"
#include "conversion/ui/MXMultiConvertDlg.h"

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <map>
#include <string>
#include <vector>

namespace {

using namespace damaged_maps;

constexpr int kImportCommand = 30003;
constexpr int kReferencesCommand = 32970;

std::string Joined(const std::vector<std::string>& texts)
{
    std::string joined;
    for (const std::string& text : texts)
        joined += text + "\n";
    return joined;
}

// Entities per layer group, and whether each group holds only its own kind (ROAD lines,
// BUILDING points): a record under another layer shows as a kind its group has not.
std::map<std::string, int> CountByGroup(const CMXVectorEngine& dataSet)
{
    std::map<std::string, int> counts;
    for (const CMXUserLayer* group : dataSet.m_mxUserLayerList)
        for (const CMXSystemLayer* layer : group->m_mxSystemLayerList)
            for (const CMXEntity* entity : layer->m_mxEntityList) {
                if (group->m_pszName == "ROAD") {
                    EXPECT_EQ(entity->GetType(), MX_ENTITY_LINE);
                } else if (group->m_pszName == "BUILDING") {
                    EXPECT_NE(entity->GetType(), MX_ENTITY_LINE);
                }
                ++counts[group->m_pszName];
            }
    return counts;
}

class DamagedTextMapPaths : public ProgramTest
{
protected:
    // Each damage in a folder of its own: d<i>/d<i>.zrm and .zra; the damaged line.
    std::vector<int> WriteAll()
    {
        std::vector<int> lines;
        for (std::size_t i = 0; i < Damages().size(); ++i) {
            fs::create_directories(m_dir / Name(i));
            lines.push_back(WriteDamaged(Base(i), Damages()[i]));
            EXPECT_GT(lines.back(), 0) << Damages()[i].name;
        }
        return lines;
    }
    // The program with a map of its own open, shown.
    bool StartWithAMap()
    {
        if (!WriteSeedFile({MakeProgramMap(m_dir / "main.kvs")}) || !Start({Path("main.kvs")}))
            return false;
        m_pFrame->show();
        return true;
    }
    static std::string Name(std::size_t i) { return "d" + std::to_string(i); }
    std::string Base(std::size_t i) const { return Path(Name(i) + "/" + Name(i)); }
    std::string Map(std::size_t i) const { return Base(i) + ".zrm"; }
    std::string Bytes(std::size_t i) const { return ReadFile(Base(i) + ".zrm") + ReadFile(Base(i) + ".zra"); }

    CMXReferenceDlg* References()
    {
        auto* dialog = dynamic_cast<CMXReferenceDlg*>(m_pFrame->ModelessDialog(CMXReferenceDlg::IDD));
        if (!dialog || !dialog->isVisible())
            Choose(kReferencesCommand);
        return dynamic_cast<CMXReferenceDlg*>(m_pFrame->ModelessDialog(CMXReferenceDlg::IDD));
    }
    std::string ReferenceState(const std::string& path)
    {
        QTreeWidget* list = MXFindControl<QTreeWidget>(References(), CMXReferenceDlg::IDC_LIST);
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(0).toStdString() == path)
                return list->topLevelItem(i)->text(2).toStdString();
        return "(none)";
    }
};

} // namespace

// File > Open: the map opens in part, the open names the damaged line, and an edited Save
// asks before writing over the map (No leaves both files as they are).
TEST_F(DamagedTextMapPaths, OpenNamesTheDamagedLineAndAnEditedSaveAsksFirst)
{
    const std::vector<int> lines = WriteAll();
    ASSERT_NE(Start({}), nullptr);
    for (std::size_t i = 0; i < Damages().size(); ++i) {
        const Damage& damage = Damages()[i];
        SCOPED_TRACE(damage.name);
        const std::string before = Bytes(i);
        m_prompts.Clear();
        m_pFrame->m_nOpenMode = 2;
        ASSERT_TRUE(m_pFrame->OpenDocumentFile(Map(i)));
        const std::string said = Joined(m_prompts.ShownTexts());
        EXPECT_NE(said.find("파일의 일부만 읽었습니다"), std::string::npos) << said;
        EXPECT_TRUE(NamesLine(said, NamedLine(damage, lines[i]))) << said;
        EXPECT_EQ(EntitiesInTheirLayers(*Active()), damage.records);
        const CMXDBEngine* engine = Document()->GetDBEngines().FindByDataSetId(Active()->m_nDataSetId);
        ASSERT_NE(engine, nullptr);
        EXPECT_EQ(RowsInTheirTables(engine->m_zraFile), damage.rows);

        Active()->SetModified();
        m_prompts.Clear();
        m_prompts.Push(MXPromptAnswer::No);
        Choose(MX_ID_FILE_SAVE);
        ASSERT_EQ(m_prompts.ShownTexts().size(), 1u);
        EXPECT_NE(m_prompts.ShownTexts()[0].find("이 파일은 일부만 읽었습니다."), std::string::npos)
            << m_prompts.ShownTexts()[0];
        EXPECT_EQ(m_prompts.Shown()[0].batchAnswer, MXPromptAnswer::No);
        EXPECT_EQ(Bytes(i), before);
        Active()->m_bModified = 0;
        Choose(MX_ID_FILE_CLOSE);
    }
}

// References: each map comes in marked as read in part, its message naming the line, its
// records each in its own layer.
TEST_F(DamagedTextMapPaths, AReferenceIsMarkedAsReadInPartWithTheDamagedLine)
{
    const std::vector<int> lines = WriteAll();
    ASSERT_TRUE(StartWithAMap());
    for (std::size_t i = 0; i < Damages().size(); ++i) {
        const Damage& damage = Damages()[i];
        SCOPED_TRACE(damage.name);
        m_prompts.Clear();
        {
            CMXScriptedFileChooser chooser;
            chooser.PushPath(Map(i));
            MXFindControl<QPushButton>(References(), CMXReferenceDlg::IDC_ADD)->click();
            QCoreApplication::processEvents();
        }
        const std::string said = Joined(m_prompts.ShownTexts());
        EXPECT_NE(said.find(Map(i) + " 파일의 일부만 읽었습니다."), std::string::npos) << said;
        EXPECT_TRUE(NamesLine(said, NamedLine(damage, lines[i]))) << said;
        EXPECT_EQ(ReferenceState(Map(i)), "Reference (일부)");
        const CMXVectorEngine* reference = Document()->GetMapFileSet().FindByPath(Map(i));
        ASSERT_NE(reference, nullptr);
        EXPECT_EQ(EntitiesInTheirLayers(*reference), damage.records);
    }
}

// Import: the operator is asked before a map read in part comes in, with the damaged line;
// said yes to, each record comes in under its own layer group.
TEST_F(DamagedTextMapPaths, ImportAsksWithTheDamagedLineAndBringsEachRecordIntoItsOwnLayer)
{
    const std::vector<int> lines = WriteAll();
    ASSERT_TRUE(StartWithAMap());
    for (std::size_t i = 0; i < Damages().size(); ++i) {
        const Damage& damage = Damages()[i];
        SCOPED_TRACE(damage.name);
        const std::map<std::string, int> before = CountByGroup(*Active());
        m_prompts.Clear();
        m_prompts.Push(MXPromptAnswer::Yes);
        {
            CMXScriptedFileChooser files;
            files.PushPath(Map(i));
            Choose(kImportCommand);
        }
        ASSERT_FALSE(m_prompts.Shown().empty());
        const MXPromptRequest& asked = m_prompts.Shown()[0];
        EXPECT_EQ(asked.text.rfind(Map(i) + " 파일의 일부만 읽었습니다.", 0), 0u) << asked.text;
        EXPECT_TRUE(NamesLine(asked.text, NamedLine(damage, lines[i]))) << asked.text;
        EXPECT_EQ(asked.batchAnswer, MXPromptAnswer::No);
        const std::map<std::string, int> after = CountByGroup(*Active());
        const auto added = [&](const std::string& group) {
            const auto count = [&](const std::map<std::string, int>& counts) {
                const auto found = counts.find(group);
                return found == counts.end() ? 0 : found->second;
            };
            return count(after) - count(before);
        };
        int nRoads = 0;
        for (const int id : damage.records)
            nRoads += id < 200;
        EXPECT_EQ(added("ROAD"), nRoads);
        EXPECT_EQ(added("BUILDING"), static_cast<int>(damage.records.size()) - nRoads);
    }
}

// Conversion: no map read in part is converted; the status names each with what was not
// read, and the error log has a line for each.
TEST_F(DamagedTextMapPaths, ConversionRefusesEachMapReadInPartAndLogsWhy)
{
    const std::vector<int> lines = WriteAll();
    CMXMultiConvertDlg dialog;
    MXFindControl<QRadioButton>(&dialog, CMXMultiConvertDlg::IDC_EXPORT)->click();
    MXFindControl<QComboBox>(&dialog, CMXMultiConvertDlg::IDC_KIND)->setCurrentIndex(1);
    ASSERT_EQ(MXFindControl<QComboBox>(&dialog, CMXMultiConvertDlg::IDC_KIND)->currentText(), "ZRB");
    for (std::size_t i = 0; i < Damages().size(); ++i)
        dialog.AddRow(Map(i));
    MXFindControl<QPushButton>(&dialog, CMXMultiConvertDlg::IDC_CONVERT)->click();

    EXPECT_EQ(dialog.Converter().m_arrRowSucceeded, std::vector<bool>(Damages().size(), false));
    const std::string status = dialog.StatusText().toStdString();
    const std::string log = CMXEncoding::FromCp949(ReadFile(dialog.ErrorLogPath()));
    for (std::size_t i = 0; i < Damages().size(); ++i) {
        SCOPED_TRACE(Damages()[i].name);
        EXPECT_FALSE(fs::exists(Base(i) + ".zrb"));
        const std::string refused =
            "변환 : [" + Name(i) + ".zrm] 일부만 읽은 파일이므로 변환하지 않았습니다 (읽지 못한 내용: ";
        const std::size_t at = status.find(refused);
        ASSERT_NE(at, std::string::npos) << status;
        const std::string leftOut = status.substr(at + refused.size(), status.find('\n', at) - at - refused.size());
        EXPECT_TRUE(NamesLine(leftOut, NamedLine(Damages()[i], lines[i]))) << leftOut;
        EXPECT_NE(log.find("[원본 파일을 일부만 읽어 변환하지 않음] [파일:" + Name(i) + ".zrm] [읽지 못한 내용:"),
                  std::string::npos)
            << log;
    }
}
