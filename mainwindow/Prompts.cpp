#include "mainwindow/Prompts.h"

#include "mainwindow/QtPrompts.h"

namespace {

TPrompts* Installed = nullptr;

} // namespace

TPrompts& Prompts() {
    static TQtPrompts qtPrompts;
    return Installed ? *Installed : qtPrompts;
}

void SetPrompts(TPrompts* prompts) {
    Installed = prompts;
}
