// WinSoundInit: the sound settings and which wave devices exist; and the
// sound messages, by the code a wave call or a conversion gave.
#include <cstdlib>
#include <cstring>
#include <string>

#include "toolbox/settings.h"
#include "ui/sound_internal.h"
#include "win/dialogs.h"
#include "win/mmsystem.h"
#include "win/resources.h"
#include "win/user.h"

namespace qxtools::sound {
namespace {

constexpr UINT kPreferencesSection = 2075;
constexpr UINT kProductName = 10000;
constexpr char kSoundKey[] = "Sound";
constexpr char kSoundDefault[] = "30,11025,2048,4";

// Message strings by wave-call result; other results up to 128 take the
// general one, larger codes are string ids themselves.
struct MessageRow {
    unsigned code;
    unsigned string;
};
constexpr MessageRow kMessages[] = {
    {MMSYSERR_BADDEVICEID, 15105}, {MMSYSERR_NOTENABLED, 15105},   {MMSYSERR_INVALHANDLE, 15105},
    {MMSYSERR_NODRIVER, 15105},    {MMSYSERR_NOTSUPPORTED, 15105}, {MMSYSERR_ALLOCATED, 15103},
    {MMSYSERR_NOMEM, 15106},       {WAVERR_BADFORMAT, 15104},
};
constexpr unsigned kGeneralMessage = 15100;
constexpr unsigned kLargestResult = 128;

unsigned MessageString(unsigned code) {
    if (code > kLargestResult) return code;
    for (const MessageRow& row : kMessages)
        if (row.code == code) return row.string;
    return kGeneralMessage;
}

std::string ResourceText(UINT id) {
    char text[512] = "";
    LoadStringA(GetQXToolsResourceInstance(), id, text, sizeof text);
    return text;
}

// The next comma-separated number of the text (0 when missing).
unsigned long NextNumber(const char*& p) {
    const unsigned long v = std::strtoul(p, nullptr, 10);
    p = std::strchr(p, ',');
    if (p)
        ++p;
    else
        p = "";
    return v;
}

}  // namespace

Settings& CurrentSettings() {
    static Settings settings;
    return settings;
}

Settings ParseSettings(const char* text) {
    Settings s;
    const char* p = text;
    const unsigned long limit = NextNumber(p), rate = NextNumber(p);
    NextNumber(p);  // the third number is not used
    const unsigned long buffers = NextNumber(p);
    if (limit) s.limitSeconds = static_cast<uint32_t>(limit);
    if (static_cast<uint16_t>(rate)) s.rate = static_cast<uint16_t>(rate);
    if (buffers) s.buffers = buffers > kMaxRecordBuffers ? kMaxRecordBuffers : uint32_t(buffers);
    return s;
}

void ShowSoundMessage(HWND owner, unsigned code) {
    if (!owner || !IsWindowVisible(owner)) return;
    MessageBoxA(owner, ResourceText(MessageString(code)).c_str(),
                ResourceText(kProductName).c_str(), MB_OK | MB_TASKMODAL | MB_ICONWARNING);
}

}  // namespace qxtools::sound

using namespace qxtools::sound;

QXTOOLS_API int32_t WinSoundInit(void) {
    char text[64] = "";
    ML_GetOrleskProfileString(ResourceText(kPreferencesSection).c_str(), kSoundKey, kSoundDefault,
                              text, sizeof text);
    CurrentSettings() = ParseSettings(text);
    int32_t flags = kSoundInitDone;
    if (waveInGetNumDevs() > 0) flags |= kSoundCanRecord;
    if (waveOutGetNumDevs() > 0) flags |= kSoundCanPlay;
    return flags;
}
