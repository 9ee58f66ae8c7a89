// Shared fixture of the text measurement tests: a fresh machine with the
// drawing support, the resource library's case tables, the font table, the
// editor started on the test's current-port variable and its metric cache.
#pragma once

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "graphics/tests/port_fixture.h"
#include "toolbox/font_table.h"
#include "toolbox/intl_text.h"
#include "toolbox/settings.h"
#include "toolbox/text_editor.h"
#include "toolbox/text_measure.h"

namespace qxtest {

// Runs a model script: its exit status, its output (with errors) in output.
inline int RunScript(const std::string& command, std::string& output) {
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return -1;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe)) output += buffer;
    return pclose(pipe);
}

// The bytes of a hand-made fixture: hexadecimal digits, lines starting
// with '#' left out.
inline std::vector<uint8_t> ReadHexFixture(const char* path) {
    std::ifstream fixture(path);
    std::string hex, line;
    while (std::getline(fixture, line))
        if (!line.empty() && line[0] != '#')
            for (char c : line)
                if (std::isxdigit(uint8_t(c))) hex += c;
    std::vector<uint8_t> bytes(hex.size() / 2);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
    return bytes;
}

class TextTest : public PortTest {
  protected:
    void SetUp() override {
        PortTest::SetUp();
        static HMODULE resources = LoadLibraryA("QXRSRC.DLL");
        ASSERT_NE(resources, nullptr);
        ASSERT_TRUE(SetQXToolsResourceInstance(resources));
        ASSERT_TRUE(OIULoadTextTables());
        InitFonts();
        ML_QTEInit(&current_, nullptr, nullptr, 0, 0);
    }
    void TearDown() override {
        ReleaseMetricCache();
        ML_QTEInit(nullptr, nullptr, nullptr, 0, 0);
        ReleaseMetricCache();
        PortTest::TearDown();
    }

    static int16_t FNum(const std::string& name) {
        std::vector<uint8_t> p{uint8_t(name.size())};
        p.insert(p.end(), name.begin(), name.end());
        int16_t font = 0;
        GetFNum(p.data(), &font);
        return font;
    }
    // A window port in the face and size, made current.
    GrafPtr Current(const char* face = "Arial", int16_t size = 12, int width = 400,
                    int height = 120) {
        GrafPtr port = WindowPort(width, height);
        return MakeCurrent(port, face, size);
    }
    GrafPtr MakeCurrent(GrafPtr port, const char* face, int16_t size) {
        ML_TextFont(port, FNum(face));
        ML_TextSize(port, size);
        current_ = port;
        return port;
    }
    static int16_t Width(const std::string& text, uint16_t face) {
        return OTBTextWidth(text.data(), 0, int16_t(text.size()), &face);
    }

    GrafPtr current_ = nullptr;
};

}  // namespace qxtest
