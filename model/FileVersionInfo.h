#pragma once
// Version texts of an executable file. Only the running program carries them, fixed at build time;
// any other file reads as one without version data.

#include <string>

class TFileVersionInfo {
public:
    // Pointed at the running program, whose texts are read at once.
    TFileVersionInfo();

    const std::string& GetExecutableFile() const { return ExecutableFile; }
    // Stores the path and reads its texts.
    void SetExecutableFile(const std::string& path);
    void ReadVersionInfo();
    void ClearVersionInfo();

    // Plain stored texts: assigning one reads nothing.
    std::string CompanyName;
    std::string FileDescription;
    std::string FileVersion;
    std::string InternalName;
    std::string LegalCopyright;
    std::string LegalTradeMarks;
    std::string OriginalFilename;
    std::string ProductName;
    std::string ProductVersion;
    std::string Comments;
    // The translation the texts were found under: language then code page, 8 upper-case hex digits.
    std::string CountryCode;

private:
    std::string ExecutableFile;
};
