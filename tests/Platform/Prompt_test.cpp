/*
 * Checks how prompts are routed: to a responder while one is installed, to the batch answer of the
 * call otherwise, or into a hold for later. Scripted responders and holds work by scope, so the
 * nested blocks in these tests decide what is active. The last test does the same for the frame
 * services, where a recorder takes the calls for as long as it lives.
 */
#include "Platform/FrameServices.h"
#include "Platform/HeldPrompts.h"
#include "Platform/Prompt.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

TEST(Prompt, ScriptedResponderAnswersInOrderAndRecordsWhatWasShown)
{
    CMXScriptedPrompts prompts;
    prompts.Push(MXPromptAnswer::No);
    prompts.Push(MXPromptAnswer::Cancel);

    EXPECT_EQ(MXPrompt("덮어쓰시겠습니까?", MXPromptButtons::YesNo, MXPromptAnswer::Yes, "저장경고"),
              MXPromptAnswer::No);
    EXPECT_EQ(MXPrompt("계속?", MXPromptButtons::YesNoCancel, MXPromptAnswer::Yes), MXPromptAnswer::Cancel);
    // Script used up: the batch answer of the call.
    EXPECT_EQ(MXPrompt("다시?", MXPromptButtons::YesNo, MXPromptAnswer::Yes), MXPromptAnswer::Yes);
    MXMessageBox("올바른 Table File이 아닙니다!.");

    // Four, because a prompt answered after the script ran out and a plain message box are
    // recorded as well.
    ASSERT_EQ(prompts.Shown().size(), 4u);
    EXPECT_EQ(prompts.Shown()[0].caption, "저장경고");
    EXPECT_EQ(prompts.Shown()[0].buttons, MXPromptButtons::YesNo);
    EXPECT_EQ(prompts.ShownTexts()[3], "올바른 Table File이 아닙니다!.");
}

TEST(Prompt, WithoutResponderTheBatchAnswerIsTakenAndTheScopedResponderIsRestored)
{
    {
        CMXScriptedPrompts outer;
        {
            CMXScriptedPrompts inner;
            EXPECT_EQ(MXPromptResponder(), &inner);
        }
        EXPECT_EQ(MXPromptResponder(), &outer);
    }
    // With the outermost responder gone there is none at all, which the next call needs to reach
    // the batch answer.
    EXPECT_EQ(MXPromptResponder(), nullptr);
    EXPECT_EQ(MXPrompt("batch", MXPromptButtons::YesNo, MXPromptAnswer::No), MXPromptAnswer::No);
}

TEST(Prompt, AHoldKeepsItsOwnThreadsPromptsForTheWindowThreadToShowLater)
{
    CMXScriptedPrompts prompts;
    std::vector<MXPromptRequest> held;
    // A worker's messages and questions are kept, each answered with its batch answer;
    // the window thread's own prompt meanwhile is shown at once.
    std::thread worker([&held] {
        CMXHeldPrompts hold;
        {
            // Holds nest: the message caught by the inner one still turns up in the outer Take,
            // ahead of the question asked after it.
            CMXHeldPrompts inner;
            MXMessageBox("필드 타입 오류!!!", std::string(), MXPromptIcon::Error);
        }
        EXPECT_EQ(MXPrompt("계속?", MXPromptButtons::YesNo, MXPromptAnswer::No), MXPromptAnswer::No);
        held = hold.Take();
    });
    // The worker fills held, so it may be read only after the join.
    worker.join();
    MXMessageBox("창의 메시지");
    // The worker has already finished, yet only this thread's message was shown, since a hold
    // covers just the thread that made it.
    ASSERT_EQ(prompts.ShownTexts(), std::vector<std::string>{"창의 메시지"});
    ASSERT_EQ(held.size(), 2u);
    EXPECT_EQ(held[0].text, "필드 타입 오류!!!");
    EXPECT_EQ(held[0].icon, MXPromptIcon::Error);
    EXPECT_EQ(held[1].text, "계속?");

    // Shows the kept prompts in the order they were asked, with their icons.
    MXShowHeldPrompts(held);
    EXPECT_EQ(prompts.ShownTexts(), (std::vector<std::string>{"창의 메시지", "필드 타입 오류!!!", "계속?"}));
    EXPECT_EQ(prompts.Shown()[1].icon, MXPromptIcon::Error);
    // Once the hold is gone, the thread's prompts are shown again.
    {
        CMXHeldPrompts hold;
    }
    MXMessageBox("다시");
    EXPECT_EQ(prompts.ShownTexts().back(), "다시");
}

TEST(FrameServices, RecorderCollectsProgressStatusAndCommandLines)
{
    {
        CMXFrameServicesRecorder recorder;
        // Fetched while the recorder is alive, so the calls below reach it and not the silent
        // default.
        IMXFrameServices& frame = MXFrameServices();
        frame.SetProgressRange(0, 5000);
        frame.SetProgressStep(2);
        frame.StepProgress();
        frame.StepProgress();
        frame.SetStatusText("자동저장을 하였습니다");
        frame.AddCommandMessage("레이어가 없습니다", MX_COMMAND_ERROR);
        frame.AddCommandMessage("완료", MX_COMMAND_INFO);

        EXPECT_EQ(recorder.m_nUpper, 5000);
        // Two steps of 2 each move the position from 0 to 4.
        EXPECT_EQ(recorder.m_nPosition, 4);
        EXPECT_EQ(recorder.m_nStepCount, 2);
        ASSERT_EQ(recorder.m_arrStatus.size(), 1u);
        // Only the message sent as an error is listed; "완료" was sent as information.
        EXPECT_EQ(recorder.Errors(), std::vector<std::string>{"레이어가 없습니다"});
    }
    // The silent default takes over again and accepts calls.
    MXFrameServices().AddCommandMessage("ignored", MX_COMMAND_INFO);
}
