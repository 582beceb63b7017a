#include "model/BuildInfo.h"
#include "model/FileVersionInfo.h"
#include "model/ProgramPath.h"

#include <gtest/gtest.h>

TEST(FileVersionInfo, TheRunningProgramCarriesTheBuildsTexts) {
    const TFileVersionInfo fi;
    EXPECT_EQ(fi.GetExecutableFile(), ProgramPath());
    EXPECT_EQ(fi.FileVersion, WENDRIX_VERSION);
    EXPECT_EQ(fi.ProductVersion, WENDRIX_VERSION);
    EXPECT_EQ(fi.ProductName, "Halvex");
    EXPECT_EQ(fi.CompanyName, "Corvel");
    EXPECT_EQ(fi.InternalName, "wendrix");
    EXPECT_EQ(fi.CountryCode, "040904E4");
}

TEST(FileVersionInfo, AnotherFileEmptiesEveryTextAndStoredTextsReadNothing) {
    TFileVersionInfo fi;
    fi.Comments = "set by hand";
    EXPECT_EQ(fi.Comments, "set by hand");
    for (const char* path : {"/bin/sh", "/no/such/file", ""}) {
        fi.SetExecutableFile(ProgramPath());
        fi.Comments = "set by hand";
        fi.SetExecutableFile(path);
        EXPECT_EQ(fi.GetExecutableFile(), path);
        for (const std::string* text :
             {&fi.CompanyName, &fi.FileDescription, &fi.FileVersion, &fi.InternalName, &fi.LegalCopyright,
              &fi.LegalTradeMarks, &fi.OriginalFilename, &fi.ProductName, &fi.ProductVersion, &fi.Comments,
              &fi.CountryCode})
            EXPECT_EQ(*text, "") << path;
    }
    fi.SetExecutableFile(ProgramFolder() + "." + ProgramPath().substr(ProgramFolder().size() - 1));
    EXPECT_EQ(fi.FileVersion, WENDRIX_VERSION) << "the same file by another spelling of its path";
}
