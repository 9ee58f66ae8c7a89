// The window list tests put their QX3List items on: a visible pop-up parent,
// the Arial font's number, and the list a test makes, disposed at its end.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "app/support/list_control.h"
#include "app_fixture.h"
#include "toolbox/font_table.h"
#include "win/user.h"

namespace listtest {

// The text as a length-prefixed string in a 256-byte buffer.
inline std::vector<uint8_t> P(const std::string& s) {
    std::vector<uint8_t> p(256);
    p[0] = uint8_t(s.size());
    std::memcpy(p.data() + 1, s.data(), s.size());
    return p;
}

class ListWindowFixture : public apptest::AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        parent_ = CreateWindowExA(0, "Static", "", WS_POPUP | WS_VISIBLE, 10, 10, 320, 260, nullptr,
                                  nullptr, nullptr, nullptr);
        ASSERT_NE(parent_, nullptr);
        GetFNum(P("Arial").data(), &font_);
    }
    void TearDown() override {
        DisposeListControl(&list_);
        DestroyWindow(parent_);
        AppTest::TearDown();
    }
    HWND parent_ = nullptr;
    ListHandle list_ = nullptr;
    int16_t font_ = 0;
};

}  // namespace listtest
