// The program's questions and notes as message boxes: the whole caption is readable in the
// title bar, whatever the length of the text under it.
#include "app/MXMessageBoxResponder.h"

#include "Control/MXDialogUtil.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

TEST(MXMessageBoxResponder, ABoxIsAtLeastAsWideAsItsTitleBarNeeds)
{
    const struct
    {
        const char* caption;
        const char* text;
        MXPromptButtons buttons;
        // An empty caption is replaced by the program's name, so this differs from the caption
        // field in the first row.
        QString shownCaption;
    } cases[] = {
        {"", "Duplicate 완료", MXPromptButtons::Ok, QStringLiteral("Kartovia")},
        {"Multi File Import/Export", "변환하시겠습니까?", MXPromptButtons::OkCancel,
         QStringLiteral("Multi File Import/Export")},
        {"Warning!!", "First, Connect Database...", MXPromptButtons::Ok, QStringLiteral("Warning!!")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        QString title;
        int nWidth = 0;
        // Answer does not return until its box closes, so the box has to be inspected from inside
        // its own event loop. The timer does that, and it must be running before Answer is called.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            // Until the box is up there is no active modal message box, and the handler simply
            // waits for the next tick.
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            title = box->windowTitle();
            nWidth = box->width();
            // Title and width are read before this call, because it closes the box and lets Answer
            // return.
            box->done(QMessageBox::Cancel);
        });
        poll.start(5);
        CMXMessageBoxResponder responder;
        MXPromptRequest request{c.text,      c.caption, c.buttons, MXPromptIcon::Information, MXPromptAnswer::Ok,
                                std::nullopt};
        responder.Answer(request);
        EXPECT_EQ(title, c.shownCaption);
        // The bound is computed from the title actually shown, so the empty caption is measured as
        // "Kartovia".
        EXPECT_GE(nWidth, MXTitleBarWidth(title));
    }
}

// A question whose Yes replaces what the operator has offers No to the Enter key; any other
// question leaves the box its own default.
TEST(MXMessageBoxResponder, AQuestionThatReplacesOffersNoByDefault)
{
    for (const bool bDefaultNo : {true, false}) {
        SCOPED_TRACE(bDefaultNo ? "replacing" : "plain");
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            // A box may have no default button, and then the pointer is null, so it is tested
            // before its standard button is looked up.
            defaultButton = box->defaultButton() ? box->standardButton(box->defaultButton()) : QMessageBox::NoButton;
            box->done(QMessageBox::Cancel);
        });
        poll.start(5);
        CMXMessageBoxResponder responder;
        // The last field is the optional default answer. Without a value the box chooses for
        // itself, and the test then asks only that the choice is not No.
        MXPromptRequest request{"바꾸시겠습니까?",      "저장경고",
                                MXPromptButtons::YesNo, MXPromptIcon::Warning,
                                MXPromptAnswer::No,     bDefaultNo ? std::optional(MXPromptAnswer::No) : std::nullopt};
        responder.Answer(request);
        if (bDefaultNo) {
            EXPECT_EQ(defaultButton, QMessageBox::No);
        } else {
            EXPECT_NE(defaultButton, QMessageBox::No);
        }
    }
}

// A question whose Yes writes over someone else's work answers No to Enter.
TEST(MXMessageBoxResponder, EnterAnswersNoToAQuestionThatDefaultsToNo)
{
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [] {
        // Return goes to the box and not to a certain button, so the button that gets pressed is
        // the box's default one.
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            QTest::keyClick(box, Qt::Key_Return);
    });
    poll.start(5);
    CMXMessageBoxResponder responder;
    // MXPromptDefaultNo takes no responder argument and uses the one installed globally. The
    // previous one is put back before the check, since this responder is a local object and the
    // global pointer would outlive it.
    IMXPromptResponder* previous = MXPromptResponder();
    MXSetPromptResponder(&responder);
    const MXPromptAnswer answer = MXPromptDefaultNo("a.shp\n그래도 저장하시겠습니까?", "저장경고");
    MXSetPromptResponder(previous);
    EXPECT_EQ(answer, MXPromptAnswer::No);
}
