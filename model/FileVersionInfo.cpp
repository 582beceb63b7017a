#include "model/FileVersionInfo.h"

#include "model/BuildInfo.h"
#include "model/ProgramPath.h"

#include <sys/stat.h>

TFileVersionInfo::TFileVersionInfo() {
    SetExecutableFile(ProgramPath());
}

void TFileVersionInfo::SetExecutableFile(const std::string& path) {
    ExecutableFile = path;
    ReadVersionInfo();
}

static bool IsRunningProgram(const std::string& path) {
    struct stat file {
    }, self{};
    return !path.empty() && ::stat(path.c_str(), &file) == 0 && ::stat("/proc/self/exe", &self) == 0 &&
           file.st_dev == self.st_dev && file.st_ino == self.st_ino;
}

void TFileVersionInfo::ReadVersionInfo() {
    ClearVersionInfo();
    if (!IsRunningProgram(ExecutableFile)) return;
    CountryCode = WENDRIX_VERSION_TRANSLATION;
    CompanyName = WENDRIX_COMPANY;
    FileDescription = WENDRIX_DESCRIPTION;
    FileVersion = WENDRIX_VERSION;
    InternalName = WENDRIX_EXECUTABLE;
    OriginalFilename = WENDRIX_EXECUTABLE;
    ProductName = WENDRIX_PRODUCT;
    ProductVersion = WENDRIX_VERSION;
}

void TFileVersionInfo::ClearVersionInfo() {
    for (std::string* text :
         {&CompanyName, &FileDescription, &FileVersion, &InternalName, &LegalCopyright, &LegalTradeMarks,
          &OriginalFilename, &ProductName, &ProductVersion, &Comments, &CountryCode})
        text->clear();
}
