// The point representations of a ZRM map (symbol name, size and colour) as the program
// opens and saves the map on a seed that does not define those symbols: each placed
// symbol comes back as one, drawn as a dot, and an unedited Save gives the files back
// byte for byte. What the map cannot keep is named at the open, and the file is not
// written over without the operator's word; a curve drawn into the map, which no ZRM map
// holds, is named in the save's one question before anything is written.
#include "CommandWindowLines.h"
#include "Control/MXFileDialog.h"
#include "Database/MXDBEngine.h"
#include "ProgramTestSupport.h"
#include "Vector/Data/MXCircle.h"
#include "Vector/Data/MXSymbol.h"
#include "Vector/Data/MXSymbolEntity.h"
#include "Vector/Draw/MXViewCodes.h"
#include "Vector/Engine/MXFileLock.h"
#include "app/KartoviaDoc.h"
#include "app/MainFrame.h"

#include <QAction>

#include <algorithm>
#include <fstream>
#include <map>

// Named: the test programs are compiled a group of files at a time.
namespace zrm_point_represents {

std::string Crlf(std::initializer_list<std::string> lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

// One layer MARK as the program prints it, with the given point representations and
// records ("x y" and the representation each record names).
std::string GraphicFile(const std::vector<std::string>& represents,
                        const std::vector<std::tuple<int, std::string, int>>& records)
{
    std::string text =
        Crlf({"<LAYER_START>", "$LAYER_ID", "1", "$END", "$LAYER_NAME", "\"MARK\"", "$END", "<HEADER>", "$VERSION", "1",
              "$END", "$GEOMETRIC_METADATA", "MASK(POINT,POINT)", "DIM(2)",
              "BOUND(204000.500000, 454000.250000, 204100.000000, 454100.000000)", "$END", "$POINT_REPRESENT"});
    for (const std::string& represent : represents)
        text += represent + "\r\n";
    text += Crlf({"$END", "<END>", "<DATA>"});
    for (const auto& [id, position, represent] : records)
        text += Crlf(
            {"$RECORD " + std::to_string(id), "POINT", position, "SYMBOLGATTR(" + std::to_string(represent) + ")"});
    return text + Crlf({"<END>", "<LAYER_END>"});
}

std::string AttributeFile(const std::vector<int>& ids)
{
    std::string text = Crlf({"<LAYER_START>", "$LAYER_ID", "1", "$END", "$LAYER_NAME", "\"MARK\"", "$END", "<HEADER>",
                             "$VERSION", "1", "$END", "$ASPATIAL_FIELD_DEF", "ATTRIB(\"ID\",NUMERIC, 9, 0, TRUE)",
                             "ATTRIB(\"CODE\",STRING, 256, 0, TRUE)", "$END", "<END>", "<DATA>"});
    for (const int id : ids)
        text += Crlf({"$RECORD " + std::to_string(id), std::to_string(id) + ", \"S" + std::to_string(id) + "\""});
    return text + Crlf({"<END>", "<LAYER_END>"});
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::map<std::string, std::string> SetBytes(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (!CMXFileLock::IsLockFile(entry.path().string())) // the hold on an open map
            files[entry.path().filename().string()] = ReadFile(entry.path());
    return files;
}

bool Mentions(const std::vector<std::string>& texts, const std::string& part)
{
    return std::any_of(texts.begin(), texts.end(),
                       [&](const std::string& text) { return text.find(part) != std::string::npos; });
}

class ZrmPointRepresents : public ProgramTest
{
protected:
    ZrmPointRepresents() { EXPECT_NE(Start({}), nullptr); }

    void WriteMap(const std::string& folder, const std::string& graphic, const std::string& attributes)
    {
        fs::create_directories(Path(folder));
        WriteFile(Path(folder + "/mark.zrm"), graphic);
        WriteFile(Path(folder + "/mark.zra"), attributes);
    }
    CKartoviaDoc* Open(const std::string& name)
    {
        m_pFrame->m_nOpenMode = 2;
        EXPECT_TRUE(m_pFrame->OpenDocumentFile(Path(name))) << name;
        return Document();
    }

    CMXScriptedFileChooser m_chooser;
};

TEST_F(ZrmPointRepresents, SymbolsTheSeedLacksComeBackWithNameSizeAndColourOnAnUneditedSave)
{
    // Trees of two sizes and a well in blue, none of them known to the seed, and a point.
    const std::string graphic = GraphicFile({"1 SYMBOL(GM_0, 0.000000, 255)", "2 SYMBOL(TREE, 1.000000, 255)",
                                             "3 SYMBOL(TREE, 1.500000, 255)", "4 SYMBOL(WELL, 2.000000, 16711680)"},
                                            {{400, "204000.50000 454000.25000", 2},
                                             {401, "204001.50000 454000.25000", 3},
                                             {402, "204002.50000 454000.25000", 4},
                                             {403, "204003.50000 454000.25000", 2},
                                             {410, "204100.00000 454100.00000", 0}});
    const std::string attributes = AttributeFile({400, 401, 402, 403, 410});
    WriteMap("trees", graphic, attributes);
    ASSERT_NE(Open("trees/mark.zrm"), nullptr);
    EXPECT_TRUE(m_prompts.ShownTexts().empty()) << m_prompts.ShownTexts().front();
    // The open says which symbols are shown without their shape, and how many of each.
    EXPECT_TRUE(PrintedCommandLines(*m_pFrame).contains(QStringLiteral("기호 4개(TREE 3개, WELL 1개)")))
        << PrintedCommandLines(*m_pFrame).toStdString();

    CMXVectorEngine* map = Active();
    ASSERT_NE(map, nullptr);
    const struct
    {
        int id;
        const char* name;
        double size;
        std::uint32_t colour;
    } placed[] = {{400, "TREE", 1.0, 255}, {401, "TREE", 1.5, 255}, {402, "WELL", 2.0, 16711680}};
    for (const auto& p : placed) {
        SCOPED_TRACE(p.id);
        const CMXEntity* entity = map->FindEntityById(p.id);
        ASSERT_NE(entity, nullptr);
        ASSERT_EQ(entity->GetType(), MX_ENTITY_SYMBOL);
        const auto& symbol = static_cast<const CMXSymbolEntity&>(*entity);
        const CMXSymbol* definition = map->FindSymbolById(static_cast<std::uint16_t>(symbol.m_nSymbolId));
        ASSERT_NE(definition, nullptr);
        EXPECT_EQ(definition->m_pszName, p.name);
        EXPECT_EQ(definition->m_mxEntityList.GetCount(), 0);
        EXPECT_EQ(symbol.m_dScaleX, p.size);
        EXPECT_EQ(symbol.GetEffectiveLineColor(), p.colour);
        // A symbol without a drawing covers its insertion point, where it is drawn.
        EXPECT_TRUE(symbol.m_mxMBR.m_vtMin.x <= symbol.m_mxMBR.m_vtMax.x);
        EXPECT_EQ(symbol.m_mxMBR.m_vtMin.x, symbol.m_vtInsertion.x);
    }
    EXPECT_EQ(map->FindEntityById(410)->GetType(), MX_ENTITY_POINT);

    // An unedited Save, then Save As: the same bytes.
    m_prompts.Clear();
    Choose(MX_ID_FILE_SAVE);
    EXPECT_TRUE(m_prompts.ShownTexts().empty()) << m_prompts.ShownTexts().front();
    EXPECT_TRUE(ReadFile(Path("trees/mark.zrm")) == graphic) << ReadFile(Path("trees/mark.zrm"));
    EXPECT_TRUE(ReadFile(Path("trees/mark.zra")) == attributes) << ReadFile(Path("trees/mark.zra"));
    m_chooser.PushPath(Path("trees/copy.zrm"));
    Choose(MX_ID_FILE_SAVE_AS);
    EXPECT_TRUE(m_prompts.ShownTexts().empty()) << m_prompts.ShownTexts().front();
    EXPECT_TRUE(ReadFile(Path("trees/copy.zrm")) == graphic) << ReadFile(Path("trees/copy.zrm"));
}

TEST_F(ZrmPointRepresents, WhatTheMapCannotKeepIsNamedAtTheOpenAndNotWrittenOverWithoutAsking)
{
    // A representation without a symbol name, used by a point, and one no point uses.
    const std::string graphic =
        GraphicFile({"1 SYMBOL(GM_0, 0.000000, 255)", "2 SYMBOL(TREE, 1.000000, 255)",
                     "3 SYMBOL(\"\", 2.000000, 65280)", "4 SYMBOL(ROCK, 3.000000, 255)"},
                    {{400, "204000.50000 454000.25000", 2}, {401, "204001.50000 454000.25000", 3}});
    WriteMap("unkept", graphic, AttributeFile({400, 401}));
    const std::map<std::string, std::string> before = SetBytes(Path("unkept"));
    CKartoviaDoc* document = Open("unkept/mark.zrm");
    ASSERT_NE(document, nullptr);
    ASSERT_EQ(m_prompts.ShownTexts().size(), 1u);
    const std::string opened = m_prompts.ShownTexts()[0];
    EXPECT_NE(opened.find(Path("unkept/mark.zrm")), std::string::npos) << opened;
    EXPECT_NE(opened.find("레이어 MARK: 기호 이름이 없는 점 표현을 쓰는 점 1개"), std::string::npos) << opened;
    EXPECT_NE(opened.find("레이어 MARK: 어느 점도 쓰지 않는 점 표현 1개"), std::string::npos) << opened;
    EXPECT_EQ(Active()->FindEntityById(400)->GetType(), MX_ENTITY_SYMBOL);
    EXPECT_EQ(Active()->FindEntityById(401)->GetType(), MX_ENTITY_POINT);

    // Unedited, Save writes nothing; edited, it names what would be lost and No keeps
    // every byte.
    m_prompts.Clear();
    Choose(MX_ID_FILE_SAVE);
    EXPECT_EQ(SetBytes(Path("unkept")), before);
    Active()->m_bModified = 1;
    m_prompts.Push(MXPromptAnswer::No);
    Choose(MX_ID_FILE_SAVE);
    ASSERT_EQ(m_prompts.ShownTexts().size(), 1u);
    EXPECT_NE(m_prompts.ShownTexts()[0].find("어느 점도 쓰지 않는 점 표현 1개"), std::string::npos)
        << m_prompts.ShownTexts()[0];
    EXPECT_EQ(SetBytes(Path("unkept")), before);
    Active()->m_bModified = 0;
    Choose(MX_ID_FILE_CLOSE);
}

TEST_F(ZrmPointRepresents, ACurveDrawnIntoTheMapIsNamedInTheSavesOneQuestionBeforeAnythingIsWritten)
{
    const std::string graphic =
        GraphicFile({"1 SYMBOL(GM_0, 0.000000, 255)", "2 SYMBOL(TREE, 1.000000, 255)"},
                    {{400, "204000.50000 454000.25000", 2}, {401, "204100.00000 454100.00000", 0}});
    const std::string attributes = AttributeFile({400, 401});
    WriteMap("curve", graphic, attributes);
    ASSERT_NE(Open("curve/mark.zrm"), nullptr);
    CMXVectorEngine* map = Active();
    auto* circle = new CMXCircle;
    circle->m_nLayerId = map->m_nActiveLayerId;
    circle->m_vtCentre = CMXVertex(204050, 454050, 0);
    circle->m_dRadius = 5;
    ASSERT_EQ(map->AddEntity(circle), MX_RESULT_SUCCESS);
    map->m_bModified = 1;
    const std::map<std::string, std::string> before = SetBytes(Path("curve"));

    // Cancel: nothing is written.
    m_prompts.Clear();
    m_prompts.Push(MXPromptAnswer::Cancel);
    Choose(MX_ID_FILE_SAVE);
    ASSERT_EQ(m_prompts.ShownTexts().size(), 1u);
    const std::string question = m_prompts.ShownTexts()[0];
    EXPECT_EQ(m_prompts.Shown()[0].buttons, MXPromptButtons::YesNoCancel);
    EXPECT_NE(question.find("- 원 1개는 저장되지 않습니다."), std::string::npos) << question;
    EXPECT_NE(question.find("Seed 파일(.kvs)"), std::string::npos) << question;
    EXPECT_EQ(SetBytes(Path("curve")), before);

    // No: the ZRM map is written without the circle, and the writer does not ask again;
    // the rest of the file is as it was.
    m_prompts.Clear();
    m_prompts.Push(MXPromptAnswer::No);
    Choose(MX_ID_FILE_SAVE);
    EXPECT_EQ(m_prompts.ShownTexts().size(), 1u);
    EXPECT_TRUE(ReadFile(Path("curve/mark.zrm")) == graphic) << ReadFile(Path("curve/mark.zrm"));
    // The circle's attribute row is written all the same, after the rows read.
    const std::string tail = "<END>\r\n<LAYER_END>\r\n";
    EXPECT_EQ(ReadFile(Path("curve/mark.zra")).rfind(attributes.substr(0, attributes.size() - tail.size()), 0), 0u)
        << ReadFile(Path("curve/mark.zra"));
}

} // namespace zrm_point_represents
