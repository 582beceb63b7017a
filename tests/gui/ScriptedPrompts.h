#pragma once
// Answers the window's questions from a script and records every box.

#include "mainwindow/Prompts.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

class TScriptedPrompts : public TPrompts {
public:
    struct TBox {
        std::string Caption;
        std::string Text;
        TBoxIcon Icon;
    };

    void Message(const std::string& caption, const std::string& text, TBoxIcon icon) override {
        Boxes.push_back({caption, text, icon});
    }
    void Notice(const std::string& caption, const std::string& text, TBoxIcon icon) override {
        Notices.push_back({caption, text, icon});
    }
    struct TQuestion {
        std::string Caption;
        std::string Text;
        TBoxButtons Buttons;
        TBoxIcon Icon;
    };

    bool Confirm(const std::string& caption, const std::string& text, TBoxButtons buttons, TBoxIcon icon) override {
        Questions.push_back(text);
        Asked.push_back({caption, text, buttons, icon});
        if (Answers.empty()) return false;
        const bool answer = Answers.front();
        Answers.pop_front();
        return answer;
    }
    // Cancel once the typed answers run out.
    bool InputText(const std::string& caption, const std::string& prompt, std::string& value) override {
        Inputs.push_back({caption, prompt + "|" + value, TBoxIcon::None});
        if (Typed.empty()) return false;
        value = Typed.front();
        Typed.pop_front();
        return true;
    }
    bool OpenFileName(TFileDialog&) override { return false; }
    bool SaveFileName(TFileDialog& dialog) override {
        SaveAsked = dialog;
        if (!SaveAnswer) return false;
        dialog.FileName = *SaveAnswer;
        return true;
    }
    void Beep() override { ++Beeps; }

    std::vector<TBox> Boxes;
    std::vector<TBox> Notices; // boxes that did not wait
    std::vector<std::string> Questions;
    std::vector<TQuestion> Asked; // the same questions with their caption, buttons and icon
    std::deque<bool> Answers; // No once they run out
    std::deque<std::string> Typed;
    std::vector<TBox> Inputs; // caption, and the prompt and initial text joined by "|"
    std::optional<std::string> SaveAnswer;
    std::optional<TFileDialog> SaveAsked;
    int Beeps = 0;
};
