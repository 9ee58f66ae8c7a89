// Code pages as the system knows them, for comparing our tables: each byte's
// Unicode character from glibc's iconv, or from Python's codecs (Apple's
// published tables) for the Macintosh encodings glibc has no converter for.
#pragma once

#include <iconv.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "core/charset_tables.h"
#include "qxtest/sandbox.h"
#include "toolbox/intl_text.h"
#include "toolbox/settings.h"
#include "win/modules.h"

namespace intltest {

constexpr char32_t kNone = 0xFFFFFFFF;  // the code page leaves the byte unassigned
using CodePage = std::array<char32_t, 256>;

// nullopt when iconv has no such converter.
inline std::optional<CodePage> FromIconv(const char* name) {
    iconv_t cd = iconv_open("UTF-32LE", name);
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    CodePage page;
    for (int b = 0; b < 256; ++b) {
        char in = static_cast<char>(b);
        unsigned char out[8] = {};
        char* ip = &in;
        char* op = reinterpret_cast<char*>(out);
        size_t il = 1, ol = sizeof out;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        const size_t r = iconv(cd, &ip, &il, &op, &ol);
        page[b] = (r == static_cast<size_t>(-1) || ol != 4)
                      ? kNone
                      : out[0] | (out[1] << 8) | (out[2] << 16) | (char32_t{out[3]} << 24);
    }
    iconv_close(cd);
    return page;
}

// The code pages of Python's codecs, in order; empty when python3 or a codec
// is missing.
inline std::vector<CodePage> FromPython(const std::vector<std::string>& codecs) {
    std::string list;
    for (const std::string& c : codecs) list += "'" + c + "',";
    const std::string cmd = "python3 -c \"for c in [" + list +
                            "]: print(' '.join('%X' % ord(bytes([b]).decode(c)) "
                            "for b in range(256)))\" 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return {};
    std::vector<CodePage> pages(codecs.size());
    size_t n = 0;
    unsigned value = 0;
    while (n < codecs.size() * 256 && std::fscanf(p, "%X", &value) == 1) {
        pages[n / 256][n % 256] = value;
        ++n;
    }
    const int status = pclose(p);
    if (n != codecs.size() * 256 || status != 0) return {};
    return pages;
}

inline int Find(const CodePage& page, char32_t c) {
    for (int b = 0; b < 256; ++b)
        if (page[b] == c) return b;
    return -1;
}

// Each test: a fresh machine, the resource library as the toolbox's resource
// instance, its tables loaded, and the mapping setting not yet settled.
class IntlTest : public qxtest::Sandbox {
  protected:
    void SetUp() override {
        Sandbox::SetUp();
        unsetenv("QX_LCID");
        static HMODULE resources = LoadLibraryA("QXRSRC.DLL");
        ASSERT_NE(resources, nullptr);
        ASSERT_TRUE(SetQXToolsResourceInstance(resources));
        ASSERT_TRUE(OIULoadTextTables());
        OIUForgetMappingSetting();
    }
    void TearDown() override {
        unsetenv("QX_LCID");
        OIUForgetMappingSetting();
        Sandbox::TearDown();
    }
};

}  // namespace intltest
