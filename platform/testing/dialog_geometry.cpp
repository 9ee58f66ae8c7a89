#include "qxtest/dialog_geometry.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "win/controls.h"
#include "win/gdi_text.h"
#include "win/user.h"

namespace qxtest {

ScriptDialog ScriptGeometry(HWND dialog, const std::string& command) {
    HDC dc = GetDC(dialog);
    auto font = reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0));
    HGDIOBJ before = SelectObject(dc, font);
    SIZE extent{};
    GetTextExtentPoint32A(dc, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &extent);
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, before);
    ReleaseDC(dialog, dc);
    const std::string full =
        command + " " + std::to_string(extent.cx) + " " + std::to_string(tm.tmHeight);
    FILE* pipe = popen(full.c_str(), "r");
    std::string out;
    char buffer[256];
    while (pipe && fgets(buffer, sizeof buffer, pipe)) out += buffer;
    EXPECT_TRUE(pipe && pclose(pipe) == 0) << full;
    std::istringstream in(out);
    std::string word;
    ScriptDialog d;
    in >> word >> d.client.cx >> d.client.cy;
    ScriptControl c{};
    while (in >> c.id >> c.rect.left >> c.rect.top >> c.rect.right >> c.rect.bottom >> c.kind)
        d.controls.push_back(c);
    return d;
}

}  // namespace qxtest
