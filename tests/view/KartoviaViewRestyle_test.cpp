// Auto Refine and Enhancement as the operator starts them from the map view: each ends
// the current tool and runs its dialog on the active data set.
#include "../Vector/EngineTestSupport.h"
#include "Control/MXDialogUtil.h"
#include "Platform/FrameServices.h"
#include "Platform/MXAppSettings.h"
#include "Platform/Prompt.h"
#include "Vector/Draw/MXViewCodes.h"
#include "Vector/Engine/MXViewSettings.h"
#include "app/KartoviaDoc.h"
#include "view/KartoviaView.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Notes the next modal dialog's name and presses its button.
void PressOnNextModal(int nButton, std::string& name)
{
    QTimer::singleShot(0, [nButton, &name] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog) {
            PressOnNextModal(nButton, name);
            return;
        }
        name = dialog->objectName().toStdString();
        MXFindControl<QPushButton>(dialog, nButton)->click();
    });
}

class ViewRestyle : public ::testing::Test
{
public:
    ViewRestyle() : m_view(&m_doc)
    {
        MXSetWhiteBackground(true);
        MXAppSettings().m_bFrameworkConnected = false;
        m_pDataSet = new CMXVectorEngine;
        AddLayer(*m_pDataSet, *AddGroup(*m_pDataSet, "g"), "l");
        m_doc.GetMapFileSet().Add(m_pDataSet);
        m_doc.GetMapFileSet().m_nActiveId = m_pDataSet->m_nDataSetId;
        m_pDataSet->m_mxPriorityList.m_mxViewWindow = CMXMBR(0, 0, 200, 100);
        m_view.resize(200, 100);
        m_view.OnInitialUpdate();
        m_view.OnDraw();
    }
    ~ViewRestyle() override { m_view.EndCurrentTool(); }

    CMXScriptedPrompts m_prompts;
    CMXFrameServicesRecorder m_services;
    CKartoviaDoc m_doc;
    CKartoviaView m_view;
    CMXVectorEngine* m_pDataSet = nullptr;
};

TEST_F(ViewRestyle, CommandsEndTheToolRunTheirDialogsAndEnhancementLeavesItsModeWord)
{
    const struct
    {
        int id;
        int nButton;
        const char* dialog;
        short nMode;
    } cases[] = {{33132, 2, "9160", MX_MODE_NONE}, {33069, 1, "9150", MX_MODE_ENHANCEMENT}};
    for (const auto& each : cases) {
        m_view.OnCommand(30402); // a drawing tool, which the command ends
        ASSERT_NE(m_view.m_nMode, MX_MODE_NONE);
        std::string shown;
        PressOnNextModal(each.nButton, shown);
        EXPECT_TRUE(m_view.OnCommand(each.id));
        EXPECT_EQ(shown, each.dialog);
        EXPECT_EQ(m_view.m_nMode, each.nMode) << each.id;
    }
}

} // namespace
