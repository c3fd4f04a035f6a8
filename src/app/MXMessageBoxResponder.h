#pragma once
// Shows the program's prompts as message boxes over the main window.
#include "Platform/Prompt.h"

class CMXMessageBoxResponder : public IMXPromptResponder
{
public:
    MXPromptAnswer Answer(const MXPromptRequest& request) override;
};
