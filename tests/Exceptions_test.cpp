#include "model/Exceptions.h"

#include <gtest/gtest.h>

TEST(Exceptions, ClassesAreToldApartAndCarryTheirTexts) {
    try {
        throw EISPException("Dongle missing", "HALVEX", "");
    } catch (const Exception& e) {
        auto* isp = dynamic_cast<const EISPException*>(&e);
        ASSERT_NE(isp, nullptr);
        EXPECT_EQ(isp->Source, "HALVEX");
        EXPECT_STREQ(e.what(), "Dongle missing");
    }
    // The handler tests EISPException first, so the other classes must not be caught by it.
    EXPECT_THROW(
        try { throw EVerifyError("v"); } catch (const EISPException&) { FAIL(); }, EVerifyError);
    EXPECT_THROW(throw EUnknownFileType("x"), EFileLoader);
    EXPECT_EQ(RegistryRoot, "Software\\Corvel\\Halvex");
}
