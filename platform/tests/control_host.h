// A top-level window hosting controls, logging what they tell it: scroll
// messages, commands, notifications and owner-drawing requests.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "qxtest/desktop.h"
#include "win/messages.h"
#include "win/user.h"

namespace qxtest {

class ControlHost : public Desktop {
  protected:
    void SetUp() override;
    void TearDown() override;

    // The host ("Host", 400 x 300 at 50, 50, visible and active); `style`
    // adds to WS_OVERLAPPEDWINDOW.
    HWND OpenHost(DWORD style = 0);
    HWND Control(const char* cls, DWORD style, RECT r, int id = 100, DWORD exStyle = 0);
    // Every message the host got, for the test to read.
    struct Entry {
        UINT msg;
        WPARAM wp;
        LPARAM lp;
    };
    std::vector<Entry> got;
    std::vector<Entry> Take(UINT msg);  // the entries of one message, taken
    // Answers before the default handling (a value ends it).
    std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)> answer;

    HWND host = nullptr;
    static ControlHost* current;

  private:
    static LRESULT CALLBACK Proc(HWND, UINT, WPARAM, LPARAM);
};

}  // namespace qxtest
