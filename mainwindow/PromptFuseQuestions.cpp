#include "mainwindow/PromptFuseQuestions.h"

#include "mainwindow/Prompts.h"

bool TPromptFuseQuestions::ConfirmFuse(const std::string& text) {
    // The page joins its lines with CR LF; a box breaks lines at LF alone.
    std::string shown;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) shown += text[i];
    // Yes ends serial programming for good: Enter, Escape and closing the box answer No.
    return Prompts().Confirm("Confirm", shown, TBoxButtons::YesNoDefaultNo, TBoxIcon::Question);
}
