// The offer of a firmware update when a programmer reports that its firmware does not fit.

#include "mainwindow/Main.h"

namespace {

const char* const Title = "Firmware Update Required";

} // namespace

void TMain::OfferFirmwareUpdate() {
    if (!Prompts().Confirm(Title,
                           "Your ISP requires a firmware update to continue, please click OK to start the "
                           "update wizard",
                           TBoxButtons::OkCancel, TBoxIcon::Question))
        return;
    try {
        FirmwareUpdate1Click();
    } catch (const EFirmwareMisMatch&) {
        // The updater left the firmware as it was: asking again would only loop.
        Prompts().Message(
            Title,
            "Firmware update failed. Due to a software version mismatch. Please re-install the ISP "
            "software or contact Pirox Support for advice.",
            TBoxIcon::Error);
    } catch (const std::exception& e) {
        AppException(e);
    }
}
