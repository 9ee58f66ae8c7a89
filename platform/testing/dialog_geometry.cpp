#include "qxtest/dialog_geometry.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "win/controls.h"
#include "win/gdi_text.h"
#include "win/user.h"

namespace qxtest {

DialogFont MeasureDialogFont(HWND dialog) {
    HDC dc = GetDC(dialog);
    auto font = reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0));
    HGDIOBJ before = SelectObject(dc, font);
    SIZE extent{};
    GetTextExtentPoint32A(dc, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &extent);
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, before);
    ReleaseDC(dialog, dc);
    return {extent.cx, tm.tmHeight};
}

std::map<std::string, ScriptDialog> ScriptGeometries(const std::string& command, DialogFont font) {
    const std::string full =
        command + " " + std::to_string(font.extent) + " " + std::to_string(font.height);
    FILE* pipe = popen(full.c_str(), "r");
    std::string out;
    char buffer[256];
    while (pipe && fgets(buffer, sizeof buffer, pipe)) out += buffer;
    EXPECT_TRUE(pipe && pclose(pipe) == 0) << full;
    std::map<std::string, ScriptDialog> dialogs;
    ScriptDialog* d = &dialogs[""];
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream in(line);
        std::string word;
        in >> word;
        if (word == "dialog") {
            in >> word;
            d = &dialogs[word];
        } else if (word == "client") {
            in >> d->client.cx >> d->client.cy;
        } else {
            ScriptControl c{};
            c.id = std::stoi(word);
            in >> c.rect.left >> c.rect.top >> c.rect.right >> c.rect.bottom >> c.kind;
            d->controls.push_back(c);
        }
    }
    return dialogs;
}

ScriptDialog ScriptGeometry(HWND dialog, const std::string& command) {
    return ScriptGeometries(command, MeasureDialogFont(dialog))[""];
}

}  // namespace qxtest
