// The status log names files as they were typed, whatever their letters: the line it shows is the
// status line's, and a saved log holds the names' own bytes.

#include "AutoProgramSettings.h"
#include "MainWindowRig.h"

#include "mainwindow/StatusPanel.h"

#include <QListWidget>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace {

// The script's answers, with file names for the open dialogs too.
class TOpenPrompts : public TScriptedPrompts {
public:
    bool OpenFileName(TFileDialog& dialog) override {
        if (Opens.empty()) return false;
        dialog.FileName = Opens.front();
        Opens.pop_front();
        return true;
    }
    std::deque<std::string> Opens; // cancelled once they run out
};

const char* const FlashHex = ":0400000001020304F2\r\n:00000001FF\r\n";
// Its second data record lies at 20000h.
const char* const BeyondATmega128 = ":0400000001020304F2\r\n:020000040002F8\r\n:0400000001020304F2\r\n:00000001FF\r\n";

class StatusLog : public MainWindowRig {
protected:
    void SetUp() override {
        MainWindowRig::SetUp();
        SetPrompts(&Answers);
        Start();
        ASSERT_NE(Window->Project, nullptr);
        Window->PopUpWarnings1->setChecked(false);
        Window->ClearStatus1Click();
    }

    TOpenPrompts Answers;
};

} // namespace

TEST_F(StatusLog, NamesInAnyLettersAreLoggedAsTypedAndSavedAsTheirBytes) {
    const std::string names[] = {"\u56fa\u4ef6\u56fa\u4ef6", "\u043f\u0440\u043e\u0448\u0438\u0432\u043a\u0430"};
    // Each command runs on a file named after `name` and gives the line it is to log.
    const struct {
        const char* Command;
        std::function<std::string(const std::string& name)> Run;
    } commands[] = {
        {"load",
         [&](const std::string& name) {
             const std::string path = PathOf(name + "-empty.hex");
             WriteText(path, "");
             Answers.Opens.push_back(path);
             Window->Dispatch([&] { Window->LoadFlashExecute(); });
             return "Flash File Load: File not loaded - \"" + path + "\": the file is empty";
         }},
        {"save",
         [&](const std::string& name) {
             const std::string path = PathOf(name + ".hex");
             Answers.SaveAnswer = path;
             Window->Dispatch([&] { Window->SaveFlashExecute(); });
             Answers.SaveAnswer.reset();
             return "Flash: File Saved (" + path + ") - 00:00";
         }},
        {"project",
         [&](const std::string& name) {
             const std::string image = PathOf(name + "-bad.hex");
             WriteText(image, BeyondATmega128);
             WriteText(PathOf(name + ".prj"), "[CONFIG]\r\nDEVICE=ATmega128\r\nFLASHFILE=" + image + "\r\n");
             Answers.Opens.push_back(PathOf(name + ".prj"));
             Window->Dispatch([&] { Window->LoadWorkSpaceExecute(); });
             return "Project Load Incomplete - files not loaded: " + image;
         }},
        {"auto program",
         [&](const std::string& name) {
             const std::string path = PathOf(name + "-reload.hex");
             WriteText(path, FlashHex);
             EXPECT_TRUE(Window->LoadFlashFile(path));
             WriteText(path, "");
             ChooseSteps(Window->Settings, {as_ReloadFiles});
             Window->Dispatch([&] { Window->AutoProgramExecute(); });
             return "Flash: File not reloaded - \"" + path + "\": the file is empty";
         }},
    };
    std::vector<std::string> logged;
    for (const std::string& name : names) {
        for (const auto& c : commands) {
            SCOPED_TRACE(name + " " + c.Command);
            const std::string line = c.Run(name);
            const QListWidget& log = *Window->ListBox1;
            ASSERT_GT(log.count(), 0);
            // The names are UTF-8, so what is shown reads back as their bytes.
            EXPECT_EQ(log.item(log.count() - 1)->text().toStdString(), line);
            EXPECT_EQ(Window->StatusPanel->toolTip().toStdString(), line);
            logged.push_back(line);
        }
    }

    const std::string saved = PathOf("\u0436\u0443\u0440\u043d\u0430\u043b \u65e5\u5fd7.log");
    Answers.SaveAnswer = saved;
    Window->SaveStatus1Click();
    const std::string text = ReadText(saved);
    for (const std::string& line : logged)
        EXPECT_NE(text.find(line + "\r\n"), std::string::npos) << line << "\n" << text;
}
