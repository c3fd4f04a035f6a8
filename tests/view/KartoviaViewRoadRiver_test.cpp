// Road and river clean-up as the operator runs it from the map view: the dialog with its
// two layer groups, "Execute" (more than once) and "Close".
#include "../Vector/PickTestSupport.h"
#include "Control/MXDialogUtil.h"
#include "Platform/Prompt.h"
#include "Vector/Engine/MXUndoManager.h"
#include "app/KartoviaDoc.h"
#include "view/KartoviaView.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <gtest/gtest.h>

namespace {

// Acts on the next modal dialog once it runs.
void WhenModal(std::function<void(QWidget*)> act)
{
    // A zero-delay timer fires from whichever event loop runs next, so the callback can be queued
    // before the command and still run inside the dialog's own loop. With no modal widget up yet
    // it queues itself again with a copy of the same act.
    QTimer::singleShot(0, [act] {
        if (QWidget* dialog = QApplication::activeModalWidget())
            act(dialog);
        else
            WhenModal(act);
    });
}

} // namespace

// The stream runs along x = 50 from y = -20 to y = 30 and crosses the road polygon, so one
// effective run should leave two pieces.
TEST(ViewRoadRiver, TheDialogCutsAndDeletesOnEachExecuteUntilClosed)
{
    CMXScriptedPrompts prompts;
    CKartoviaDoc doc;
    auto* dataSet = new CMXVectorEngine;
    const short nRoads = AddLayer(*dataSet, *AddGroup(*dataSet, "A001"), "A0010000")->m_nLayerId;
    const short nStreams = AddLayer(*dataSet, *AddGroup(*dataSet, "F001"), "F0010000")->m_nLayerId;
    dataSet->m_nActiveLayerId = nRoads;
    doc.GetMapFileSet().Add(dataSet);
    AddPolygonOf(*dataSet, {Square(0, 0, 100, 10)}, nRoads);
    CMXEntity* stream = AddLineThrough(*dataSet, {{50, -20, 0}, {50, 30, 0}}, nStreams);
    CKartoviaView view(&doc);

    WhenModal([&](QWidget* dialog) {
        EXPECT_EQ(dialog->objectName(), "345");
        EXPECT_EQ(dialog->windowTitle(), "Refine Road/River");
        auto* base = MXFindControl<QLineEdit>(dialog, 1470);
        auto* target = MXFindControl<QLineEdit>(dialog, 1006);
        ASSERT_TRUE(base && target);
        EXPECT_EQ(base->text(), "A001");
        EXPECT_EQ(target->text(), "F001");
        // No group is called F002 here, so this first press yields only the missing-layer message,
        // the first of the three texts expected below.
        target->setText("F002");
        MXFindControl<QPushButton>(dialog, 1481)->click();
        target->setText("F001");
        MXFindControl<QPushButton>(dialog, 1481)->click();
        // A second run finds nothing more to cut.
        MXFindControl<QPushButton>(dialog, 1481)->click();
        // The dialog is modal: unless it is closed here, the command below would not return.
        MXFindControl<QPushButton>(dialog, 2)->click();
    });
    ASSERT_TRUE(view.OnCommand(33124));

    EXPECT_EQ(prompts.ShownTexts(),
              (std::vector<std::string>{"Target User Layer가 존재하지 않습니다.",
                                        "해당 Layer에 대해 도로/하천부정리를 수행하였습니다.",
                                        "Intersection을 수행하였으나 결과값이 존재하지 않습니다!"}));
    EXPECT_EQ(dataSet->FindEntityById(stream->m_nId), nullptr);
    std::vector<std::vector<CMXVertex>> left;
    for (CMXEntity* entity : dataSet->FindSystemLayerById(nStreams)->m_mxEntityList)
        left.push_back(Contents(static_cast<CMXLine*>(entity)->m_mxVertices));
    // The stretch from y = 0 to y = 10, inside the road, is gone. What stays is y -20 to 0 and y
    // 10 to 30, compared in the layer's list order.
    EXPECT_EQ(left, (std::vector<std::vector<CMXVertex>>{{{50, -20, 0}, {50, 0, 0}}, {{50, 10, 0}, {50, 30, 0}}}));
    EXPECT_EQ(doc.GetUndoManager().GetUndoList().size(), 2u);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}
