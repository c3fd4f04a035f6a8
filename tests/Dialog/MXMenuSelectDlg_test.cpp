/*
 * Checks how a command is picked in the menu dialog, which draws on an accelerator manager filled
 * from the command catalogue. Choosing a group refills the list with its commands, and accepting
 * turns the current row into a result with id and name. Without a current row there is a prompt
 * and no result.
 */
#include "Dialog/MXMenuSelectDlg.h"

#include "Control/MXDialogUtil.h"
#include "Platform/MXCommandCatalog.h"
#include "Platform/Prompt.h"

#include <QComboBox>
#include <QListWidget>
#include <gtest/gtest.h>

namespace {

QStringList Entries(const QListWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

TEST(MenuSelectDlg, ListsTheGroupsCommandsSortedAndSkipsMultiKeyCommands)
{
    CMXAcceleratorManager accelerators;
    MXRegisterCommandCatalog(accelerators);
    accelerators.AddAccel(MX_FVIRTKEY, 30802, MX_VK_F1 + 3); // one key: still offered
    accelerators.AddAccel(MX_FVIRTKEY, 30803, MX_VK_F1 + 4);
    accelerators.AddAccel(MX_FVIRTKEY, 30803, MX_VK_F1 + 5); // two keys: not offered
    CMXMenuSelectDlg dialog(accelerators);
    auto* groups = MXFindControl<QComboBox>(&dialog, 1360);
    auto* list = MXFindControl<QListWidget>(&dialog, 1008);
    EXPECT_EQ(groups->count(), 10);
    EXPECT_EQ(Entries(list), QStringList{"Empty"});

    groups->setCurrentText(QString::fromUtf8("측정"));
    EXPECT_EQ(Entries(list), (QStringList{"Line Closing", QString::fromUtf8("거리 계산"),
                                          QString::fromUtf8("교차점 검사"), QString::fromUtf8("기준선 오류 검사"),
                                          QString::fromUtf8("면적 계산"), QString::fromUtf8("폐합 오류 검사")}));

    // Row 4 of the sorted list is the area command. Its result name carries the group name and an
    // underscore in front.
    list->setCurrentRow(4);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_TRUE(dialog.Result().has_value());
    EXPECT_EQ(dialog.Result()->id, 30801);
    EXPECT_EQ(dialog.Result()->name, "측정_면적 계산");
}

TEST(MenuSelectDlg, EmptyEntryAndMissingSelection)
{
    CMXAcceleratorManager accelerators;
    MXRegisterCommandCatalog(accelerators);
    CMXScriptedPrompts prompts;
    CMXMenuSelectDlg dialog(accelerators);
    auto* list = MXFindControl<QListWidget>(&dialog, 1008);
    list->clearSelection();
    // The current item is cleared along with the selection, so accept finds no row to take.
    list->setCurrentItem(nullptr);
    dialog.accept();
    EXPECT_EQ(prompts.ShownTexts(), std::vector<std::string>{"선택된 메뉴가 없습니다!"});
    EXPECT_FALSE(dialog.Result().has_value());

    list->setCurrentRow(0);
    dialog.accept();
    ASSERT_TRUE(dialog.Result().has_value());
    // "Empty" is a real choice with id 0, unlike the missing result above.
    EXPECT_EQ(dialog.Result()->id, 0);
    EXPECT_EQ(dialog.Result()->name, "Empty");
}

} // namespace
