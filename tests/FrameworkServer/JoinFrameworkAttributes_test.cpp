// The join of the editing tools compares framework attributes: the join dialog, made as
// the program makes it, takes the framework client's reader while a framework database
// is connected.
#include "FrameworkServerTest.h"

#include "../Vector/EngineTestSupport.h"

#include "Control/MXDialogUtil.h"
#include "Dialog/MXJoinDlg.h"
#include "Vector/Data/MXLine.h"
#include "Vector/Engine/MXUndoManager.h"

#include <QPushButton>
#include <QRadioButton>
#include <tuple>

using namespace FrameworkServerTest;

namespace {

// Three lines end to end on the class layer 도로경계: A and B have the same attribute
// row, C another name.
class JoinFrameworkAttributes : public CFrameworkDatabaseTest
{
protected:
    void SetUp() override
    {
        CFrameworkDatabaseTest::SetUp();
        MXAppSettings().Join_Tol = 1.0;
        CMXUserLayer* group = AddGroup(m_data, "도로경계");
        AddLayer(m_data, *group, "도로경계");
        CAdminConnection admin(m_hpolygonDb);
        const std::tuple<const char*, double, const char*> lines[] = {{"A", 0, "n"}, {"B", 5, "n"}, {"C", 10, "o"}};
        int ugid = 0;
        for (const auto& [ufid, x, name] : lines) {
            auto* line = new CMXLine;
            line->m_nLayerId = m_data.FindSystemLayerByName("도로경계")->m_nLayerId;
            line->AddVertex(x, x, 0);
            line->AddVertex(x + 5, x + 5, 0);
            line->m_strUFID = ufid;
            m_data.AddEntity(line);
            ASSERT_EQ(admin.Query("INSERT INTO \"도로경계\" (setof_ugid, ufid, name, kind) VALUES ($1, $2, $3, 'k')",
                                  {std::to_string(++ugid), ufid, name}),
                      std::vector<std::string>{});
        }
    }
    void TearDown() override
    {
        MXAppSettings().Join_Tol = 0.0;
        CFrameworkDatabaseTest::TearDown();
    }

    // Picks the three lines and presses 병합 on the attribute base; the dialog's messages.
    std::vector<std::string> JoinByAttributes()
    {
        CMXJoinDlg dialog(nullptr);
        dialog.m_fnSend = [](int, std::uintptr_t, std::intptr_t) { return 0; };
        dialog.SetTarget(&m_data, nullptr, &m_undo);
        dialog.FillTargetLayers(m_data.m_mxUserLayerList);
        MXFindControl<QRadioButton>(&dialog, CMXJoinDlg::IDC_ATTRIBUTE_BASE)->click();
        CMXCursorList picked;
        for (const CMXSystemLayer* layer : m_data.FindUserLayerByName("도로경계")->m_mxSystemLayerList)
            for (CMXEntity* entity : layer->m_mxEntityList)
                picked.AddTail(entity);
        dialog.OnMapClick(picked);
        m_prompts.Clear();
        MXFindControl<QPushButton>(&dialog, CMXJoinDlg::IDC_MERGE)->click();
        return m_prompts.ShownTexts();
    }

    CMXVectorEngine m_data;
    CMXUndoManager m_undo;
};

TEST_F(JoinFrameworkAttributes, LinesWithEqualFrameworkAttributesAreJoinedWhileConnected)
{
    // Without a framework database and without an attribute store there is nothing to
    // compare.
    EXPECT_EQ(JoinByAttributes(), std::vector<std::string>{"DataBase가 연결되어있지 않습니다!"});
    EXPECT_EQ(m_data.GetEntityCount(), 3);

    ASSERT_TRUE(Connect(m_hpolygonDb));
    EXPECT_EQ(JoinByAttributes(), std::vector<std::string>{"Join을 완료하였습니다!"});
    // A and B became one line from (0,0) to (10,10); C, of another name, stayed alone.
    ASSERT_EQ(m_data.GetEntityCount(), 2);
    bool bJoined = false;
    bool bAlone = false;
    for (const CMXSystemLayer* layer : m_data.FindUserLayerByName("도로경계")->m_mxSystemLayerList)
        for (const CMXEntity* entity : layer->m_mxEntityList) {
            const auto& vertices = static_cast<const CMXLine*>(entity)->m_mxVertices;
            bJoined |= vertices.m_nCount == 3 && vertices.m_arrVertex[0].x == 0 && vertices.m_arrVertex[2].x == 10;
            bAlone |= entity->m_strUFID == "C" && vertices.m_nCount == 2;
        }
    EXPECT_TRUE(bJoined);
    EXPECT_TRUE(bAlone);
}

} // namespace
