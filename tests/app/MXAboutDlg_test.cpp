/*
 * Shows the About dialog's contents through its control ids and pins how an account name becomes
 * the user text. The first test compares the user box with BuildUserText applied to the current
 * RegisteredOwner, so it does not depend on who runs it. The second feeds BuildUserText fixed
 * names.
 */
#include "app/MXAboutDlg.h"

#include "Control/MXDialogUtil.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

TEST(MXAboutDlg, ShowsVersionAndUser)
{
    CMXAboutDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), "About Kartovia");
    auto* version = MXFindControl<QLabel>(&dialog, CMXAboutDlg::IDC_VERSION);
    auto* user = MXFindControl<QPlainTextEdit>(&dialog, CMXAboutDlg::IDC_USER);
    auto* ok = MXFindControl<QPushButton>(&dialog, 1);
    ASSERT_TRUE(version && user && ok);
    EXPECT_EQ(version->text(), "Kartovia v1.0 Build 2.01.05.1");
    EXPECT_TRUE(user->isReadOnly());
    EXPECT_EQ(user->toPlainText().toStdString(), CMXAboutDlg::BuildUserText(CMXAboutDlg::RegisteredOwner()));
    EXPECT_EQ(ok->text(), "확인");
}

TEST(MXAboutDlg, OwnerLineFromTheAccountName)
{
    // 255 characters still appear in the text; 256 give the same two line feeds as an empty name.
    const struct
    {
        std::string owner;
        std::string text;
    } cases[] = {{"Kim Minsu", "Kim Minsu\n\n"},
                 {"", "\n\n"},
                 {std::string(255, 'x'), std::string(255, 'x') + "\n\n"},
                 {std::string(256, 'x'), "\n\n"}};
    for (const auto& c : cases)
        EXPECT_EQ(CMXAboutDlg::BuildUserText(c.owner), c.text) << c.owner.size();
}

} // namespace
