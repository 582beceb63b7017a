#pragma once
// The fuse pages' confirmations asked through the window's prompts seam, so tests answer them too.

#include "fuses/FuseQuestions.h"

class TPromptFuseQuestions : public TFuseQuestions {
public:
    bool ConfirmFuse(const std::string& text) override;
};
