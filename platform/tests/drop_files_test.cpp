// Files dropped from the desktop: the drop's handle read back, and a host
// drop reaching the nearest window that accepts files.
#include "win/drop_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "plat/ui_input.h"
#include "win/memory.h"
#include "window_log.h"

namespace {

using DropFiles = qxtest::WindowLog;

constexpr DWORD kFrame = WS_POPUP | WS_VISIBLE;

// Asks in three ways: index 0xFFFFFFFF returns the number of files, a null buffer returns a name's
// length without its zero, and the last call copies the name. The size passed is one more than the
// length, so that the zero fits and nothing is cut.
std::vector<std::string> Paths(HDROP drop) {
    std::vector<std::string> paths;
    const UINT count = DragQueryFileA(drop, 0xFFFFFFFFu, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        std::string path(DragQueryFileA(drop, i, nullptr, 0), '\0');
        EXPECT_EQ(DragQueryFileA(drop, i, path.data(), UINT(path.size() + 1)), path.size());
        paths.push_back(path);
    }
    return paths;
}

TEST_F(DropFiles, TheHandleHoldsTheWin32Layout) {
    const HDROP drop = plat::MakeDrop({"C:\\A.QZ3", "D:\\B C\\d.txt"}, POINT{7, -3}, true);
    const auto* bytes = static_cast<const uint8_t*>(GlobalLock(reinterpret_cast<HGLOBAL>(drop)));
    ASSERT_NE(bytes, nullptr);
    // Low byte first: the names start at offset 20, the point is 7 and -3 (FD FF FF FF), the
    // non-client flag is 1 and the wide-character flag is 0.
    const uint8_t header[20] = {20,   0,    0, 0, 7, 0, 0, 0, 0xFD, 0xFF,
                                0xFF, 0xFF, 1, 0, 0, 0, 0, 0, 0,    0};
    EXPECT_EQ(std::memcmp(bytes, header, sizeof header), 0);
    EXPECT_EQ(std::memcmp(bytes + 20, "C:\\A.QZ3\0D:\\B C\\d.txt\0\0", 24), 0);
    GlobalUnlock(reinterpret_cast<HGLOBAL>(drop));

    EXPECT_EQ(Paths(drop), (std::vector<std::string>{"C:\\A.QZ3", "D:\\B C\\d.txt"}));
    char cut[4] = "xyz";
    // Four bytes hold three characters and the zero, and the result counts the characters copied.
    EXPECT_EQ(DragQueryFileA(drop, 0, cut, sizeof cut), 3u);
    EXPECT_STREQ(cut, "C:\\");
    EXPECT_EQ(DragQueryFileA(drop, 2, cut, sizeof cut), 0u);
    POINT at{};
    // False means that the point lies outside the client area, as the true given to MakeDrop said;
    // the point is filled in all the same.
    EXPECT_FALSE(DragQueryPoint(drop, &at));
    EXPECT_EQ(at.x, 7);
    EXPECT_EQ(at.y, -3);
    DragFinish(drop);
}

TEST_F(DropFiles, AHostDropGoesToTheNearestWindowThatAcceptsFiles) {
    HWND frame = Make("F", kFrame, {100, 100, 400, 400});
    HWND child = Make("C", WS_CHILD | WS_VISIBLE, {10, 10, 110, 110}, frame);
    std::vector<std::string> got;
    HWND receiver = nullptr;
    POINT at{};
    intercept = [&](HWND w, UINT m, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
        if (m != WM_DROPFILES) return std::nullopt;
        receiver = w;
        const auto drop = reinterpret_cast<HDROP>(wp);
        got = Paths(drop);
        EXPECT_TRUE(DragQueryPoint(drop, &at));
        DragFinish(drop);
        return 0;
    };
    const std::vector<std::string> hostPaths = {root() + "/DATA/One.QZ3", root() + "/Two.QZ3"};
    EXPECT_EQ(plat::DropFiles(hostPaths, POINT{130, 140}), nullptr);  // nobody accepts

    DragAcceptFiles(frame, TRUE);
    // The child does not accept yet, so its parent is chosen. The frame starts at 100, 100, which
    // makes 130, 140 its own 30, 40.
    EXPECT_EQ(plat::DropFiles(hostPaths, POINT{130, 140}), frame);  // over the child
    Pump();
    EXPECT_EQ(receiver, frame);
    EXPECT_EQ(got, (std::vector<std::string>{"C:\\DATA\\One.QZ3", "C:\\Two.QZ3"}));
    EXPECT_EQ(at.x, 30);
    EXPECT_EQ(at.y, 40);

    DragAcceptFiles(child, TRUE);
    // Both accept now, and the child is the nearer one.
    EXPECT_EQ(plat::DropFiles(hostPaths, POINT{130, 140}), child);
    DragAcceptFiles(child, FALSE);
    EXPECT_EQ(plat::DropFiles(hostPaths, POINT{390, 390}), frame);
    Pump();
}

}  // namespace
