#include "model/HelpContents.h"

#include "model/ProgramPath.h"

std::string HelpFilePath(const std::string& helpFileName) {
    if (helpFileName.starts_with('/')) return helpFileName;
    const std::string folder = ProgramFolder();
    return folder.empty() ? "" : folder + helpFileName;
}

TRunResult ShowHelpContents(const std::string& helpFileName) {
    const std::string path = HelpFilePath(helpFileName);
    if (path.empty()) return {false, 0, "Cannot find the program's folder for the help file " + helpFileName};
    return StartProgram({"xdg-open", path});
}
