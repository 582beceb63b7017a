#include "platform/ProjectFile.h"

#include "model/AtomicFile.h"
#include "model/Exceptions.h"
#include "model/HexConversions.h"

TIniFile ReadProjectFile(const std::string& fileName) {
    const std::string quoted = Quoted(fileName);
    const auto refuse = [&](const std::string& why) {
        throw EISPException("Not a project file: " + quoted + ": " + why, "", "");
    };

    const std::optional<std::string> text = ReadFileIfExists(fileName, SettingsFileLimit);
    if (!text) throw EISPException("Cannot open " + quoted + ": there is no such file", "", "");
    if (const std::string problem = ZeroByteProblem(*text); !problem.empty()) refuse(problem);
    TIniFile file = TIniFile::FromCheckedText(fileName, *text);
    if (!file.HasSection("PROJECT") && !file.HasSection("CONFIG"))
        refuse("it has neither a [PROJECT] nor a [CONFIG] section");
    return file;
}
