// The about box's Info page: the lines of its text block, template lines
// filled with the system's version, platform, processor and memory.
#include <cstdio>
#include <string>
#include <vector>

#include "ui/about_box.h"
#include "ui/splash_art.h"
#include "win/nls.h"
#include "win/system_info.h"
#include "win/version.h"

namespace qxtools::splash {
namespace {

// Turns the Info page's text block into finished lines. InfoLines splits the block and, for a line
// starting with a byte from 1 to 4, has TemplateValues ask the system for the matching values and
// FormatValues put them into the rest of the line. The values are read anew at each call, and a
// platform or processor outside the tables gets the library string kUnknown.
constexpr int kUnknown = 2040;

struct Named {
    DWORD value;
    int string;
};
constexpr Named kPlatforms[] = {
    {VER_PLATFORM_WIN32s, 2034},
    {VER_PLATFORM_WIN32_NT, 2035},
    {VER_PLATFORM_WIN32_WINDOWS, 2036},
};
constexpr Named kProcessors[] = {
    {PROCESSOR_INTEL_386, 2041},  {PROCESSOR_INTEL_486, 2042},   {PROCESSOR_INTEL_PENTIUM, 2043},
    {PROCESSOR_MIPS_R4000, 2045}, {PROCESSOR_ALPHA_21064, 2046},
};

template <size_t N>
std::string NameOf(const Named (&table)[N], DWORD value) {
    for (const Named& n : table)
        if (n.value == value) return LibraryString(n.string);
    return LibraryString(kUnknown);
}

OSVERSIONINFOA Version() {
    OSVERSIONINFOA v{};
    // The size must be set before the call, which uses it to tell which form of the structure it
    // was given.
    v.dwOSVersionInfoSize = sizeof v;
    GetVersionExA(&v);
    return v;
}

// Megabytes with one decimal, the locale's separator in place of ".".
std::string Megabytes(SIZE_T bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", double(bytes) / (1024.0 * 1024.0));
    std::string out = text;
    char separator[8] = "";
    // The returned count includes the terminating zero, so more than 1 means a separator of at
    // least one character. With a comma, 134217728 bytes become "128,0".
    if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, separator, sizeof separator) > 1) {
        const size_t dot = out.find('.');
        if (dot != std::string::npos) out.replace(dot, 1, separator);
    }
    return out;
}

std::vector<std::string> TemplateValues(unsigned kind) {
    switch (kind) {
        case 1: {
            const OSVERSIONINFOA v = Version();
            // Windows 95 and its successors keep the version in the build number's high word; the
            // mask leaves the build: 0x040A08AE gives 0x08AE, 2222.
            return {std::to_string(v.dwMajorVersion), std::to_string(v.dwMinorVersion),
                    std::to_string(v.dwBuildNumber & 0xFFFF)};
        }
        case 2:
            return {NameOf(kPlatforms, Version().dwPlatformId)};
        case 3: {
            SYSTEM_INFO info;
            GetSystemInfo(&info);
            return {NameOf(kProcessors, info.dwProcessorType)};
        }
        // Kind 4, as InfoLines passes only 1 to 4: the physical memory, then the percentage of it
        // in use.
        default: {
            MEMORYSTATUS status;
            GlobalMemoryStatus(&status);
            return {Megabytes(status.dwTotalPhys), std::to_string(status.dwMemoryLoad)};
        }
    }
}

}  // namespace

// Values are used in order, whichever of the two marks asks for them: "%d.%s (%d)" with 4 and 10
// gives "4.10 ()". A "%" at the very end has no follower and is copied.
std::string FormatValues(std::string_view format, const std::vector<std::string>& values) {
    std::string out;
    size_t next = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        const char after = i + 1 < format.size() ? format[i + 1] : '\0';
        if (c == '%' && after == '%') {
            out += '%';
            ++i;
        } else if (c == '%' && (after == 'd' || after == 's')) {
            if (next < values.size()) out += values[next++];
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

// Empty lines inside the block are kept, but a newline at its end adds none: "A\n\nB\n" gives "A",
// "" and "B".
std::vector<std::string> InfoLines(std::string_view block) {
    std::vector<std::string> lines;
    while (!block.empty()) {
        const size_t end = block.find('\n');
        const std::string_view line = block.substr(0, end);
        const auto first = line.empty() ? 0u : static_cast<unsigned char>(line[0]);
        if (first >= 1 && first <= 4)
            lines.push_back(FormatValues(line.substr(1), TemplateValues(first)));
        else
            lines.emplace_back(line);
        if (end == std::string_view::npos) break;
        block.remove_prefix(end + 1);
    }
    return lines;
}

}  // namespace qxtools::splash
