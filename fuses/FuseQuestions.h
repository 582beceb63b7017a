#pragma once
// The one question a fuse page may ask: whether to program a fuse that can lock the user out.
// The window hands the page an implementation; tests answer with a scripted one.

#include <string>

class TFuseQuestions {
public:
    virtual ~TFuseQuestions() = default;
    // A modal Yes/No confirmation whose default is No; true only for Yes. Lines of text are joined by
    // CR LF.
    virtual bool ConfirmFuse(const std::string& text) = 0;
};
