// The current printer as the font code finds it: the "Printer" setting of
// the preferences, else WIN.INI's "device", opened as an information
// context for its fonts.
#include <string>

#include "toolbox/settings.h"
#include "ui/font_manager.h"
#include "win/gdi_printing.h"
#include "win/profile.h"
#include "win/resources.h"

namespace fonts {
namespace {

constexpr UINT kPreferencesSectionId = 2075;  // "4.0 Preferences"

// "device,driver,port": the "Printer" setting, else WIN.INI's "device".
std::string PrinterSetting() {
    char value[256] = "";
    char section[64];
    if (LoadStringA(GetQXToolsResourceInstance(), kPreferencesSectionId, section, sizeof section) >
        0)
        ML_GetOrleskProfileString(section, "Printer", "", value, sizeof value);
    if (!value[0]) GetProfileStringA("windows", "device", "", value, sizeof value);
    return value;
}

// Device, driver and port of a printer setting "device,driver,port". The
// driver and port are split at the comma with blanks after it dropped, so
// both "HP,DRV,LPT1:" (as WIN.INI writes it) and "HP,DRV, LPT1:" are read.
struct PrinterParts {
    std::string device, driver, port;
};

PrinterParts SplitPrinter(const std::string& setting) {
    PrinterParts parts;
    const size_t comma = setting.find(',');
    if (comma == setting.npos) return parts;
    parts.device = setting.substr(0, comma);
    const std::string rest = setting.substr(comma + 1);
    const size_t sep = rest.find(',');
    if (sep == rest.npos) return parts;
    parts.driver = rest.substr(0, sep);
    const size_t port = rest.find_first_not_of(' ', sep + 1);
    if (port != rest.npos) parts.port = rest.substr(port);
    return parts;
}

}  // namespace

HDC OpenPrinterContext() {
    const auto [device, driver, port] = SplitPrinter(PrinterSetting());
    if (device.empty() || driver.empty() || port.empty()) return nullptr;
    return CreateICA(driver.c_str(), device.c_str(), port.c_str(), nullptr);
}

}  // namespace fonts
