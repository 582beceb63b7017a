#pragma once
// Fuse confirmations as Qt message boxes over a parent window.

#include "fuses/FuseQuestions.h"

class QWidget;

class TQtFuseQuestions : public TFuseQuestions {
public:
    explicit TQtFuseQuestions(QWidget* parent) : Parent(parent) {}
    bool ConfirmFuse(const std::string& text) override;

private:
    QWidget* Parent;
};
