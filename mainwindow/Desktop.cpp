#include "mainwindow/Desktop.h"

#include "dialogs/QtText.h"
#include "model/HelpContents.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>

namespace {

class TQtDesktop : public TDesktop {
public:
    bool OpenUrl(const std::string& url) override { return QDesktopServices::openUrl(QUrl(ToQ(url))); }
    TRunResult ShowHelp(const std::string& path) override { return ShowHelpContents(path); }
    TRunResult RunAndWait(const std::vector<std::string>& argv) override { return ::RunAndWait(argv); }
    bool ShiftHeld() override {
        return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
    }
};

TDesktop* Installed = nullptr;

} // namespace

TDesktop& Desktop() {
    static TQtDesktop qtDesktop;
    return Installed ? *Installed : qtDesktop;
}

void SetDesktop(TDesktop* desktop) {
    Installed = desktop;
}
