// The composed screen against pixman composing the same top-level surfaces.
#include <gtest/gtest.h>
#include <pixman.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "plat/ui.h"
#include "qxtest/desktop.h"
#include "win/paint.h"

namespace {

HINSTANCE const kInstance = reinterpret_cast<HINSTANCE>(0x7400);

class Composition : public qxtest::Desktop {
  protected:
    void SetUp() override {
        Desktop::SetUp();
        WNDCLASSA wc{};
        if (!GetClassInfoA(kInstance, "QxtComposed", &wc)) {
            wc.lpfnWndProc = DefWindowProcA;
            wc.hInstance = kInstance;
            wc.lpszClassName = "QxtComposed";
            ASSERT_NE(RegisterClassA(&wc), 0);
        }
    }
};

// Covers the window's surface with a pattern of its own.
void Paint(HWND w, int width, int height, uint32_t seed) {
    std::vector<uint32_t> bits(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bits[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
                (seed * 2654435761u ^ static_cast<uint32_t>(x * 7 + y * 13)) & 0xFFFFFF;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    HDC dc = GetWindowDC(w);
    StretchDIBits(dc, 0, 0, width, height, 0, 0, width, height, bits.data(), &bi, DIB_RGB_COLORS,
                  SRCCOPY);
    ReleaseDC(w, dc);
}

std::vector<HWND> TopFirst() {
    std::vector<HWND> list;
    EnumWindows(
        [](HWND w, LPARAM out) -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(out)->push_back(w);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&list));
    return list;
}

TEST_F(Composition, MatchesPixmanForRandomArrangements) {
    const plat::ScreenSettings screen = plat::GetScreenSettings();
    std::mt19937 rng(20261214);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int round = 0; round < 100; ++round) {
        std::vector<HWND> windows;
        const int count = pick(1, 12);
        for (int i = 0; i < count; ++i) {
            const int width = pick(112, 400), height = pick(27, 300);
            const DWORD shown = pick(0, 9) ? WS_VISIBLE : 0;
            HWND w = CreateWindowExA(0, "QxtComposed", "", WS_POPUP | shown, pick(-100, 1000),
                                     pick(-100, 700), width, height, nullptr, nullptr, kInstance,
                                     nullptr);
            ASSERT_TRUE(w);
            RECT r;
            GetWindowRect(w, &r);
            const auto seed = static_cast<uint32_t>(round * 16 + i);
            Paint(w, r.right - r.left, r.bottom - r.top, seed);
            auto drawn = plat::CaptureWindow(w);
            ASSERT_TRUE(drawn);
            if (shown) {
                ASSERT_EQ(drawn->At(1, 0), (seed * 2654435761u ^ 7u) & 0xFFFFFF);
            }
            windows.push_back(w);
        }
        std::vector<uint32_t> expected(static_cast<size_t>(screen.width) *
                                       static_cast<size_t>(screen.height));
        pixman_image_t* dst = pixman_image_create_bits(PIXMAN_x8r8g8b8, screen.width, screen.height,
                                                       expected.data(), screen.width * 4);
        pixman_color_t teal{0, 0x8080, 0x8080, 0xFFFF};
        pixman_rectangle16_t all{0, 0, static_cast<uint16_t>(screen.width),
                                 static_cast<uint16_t>(screen.height)};
        pixman_image_fill_rectangles(PIXMAN_OP_SRC, dst, &teal, 1, &all);
        std::vector<HWND> order = TopFirst();
        for (auto it = order.rbegin(); it != order.rend(); ++it) {
            if (!IsWindowVisible(*it)) continue;
            auto img = plat::CaptureWindow(*it);
            ASSERT_TRUE(img);
            RECT r;
            GetWindowRect(*it, &r);
            pixman_image_t* src = pixman_image_create_bits(PIXMAN_x8r8g8b8, img->width, img->height,
                                                           img->pixels.data(), img->width * 4);
            pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, r.left, r.top,
                                     img->width, img->height);
            pixman_image_unref(src);
        }
        pixman_image_unref(dst);
        for (uint32_t& p : expected) p &= 0xFFFFFF;
        auto got = plat::CaptureScreen();
        ASSERT_TRUE(got);
        ASSERT_EQ(got->pixels, expected) << "arrangement " << round;
        for (HWND w : windows) DestroyWindow(w);
    }
}

// What a command prints on its standard output and error.
std::string Output(const std::string& command) {
    std::string out;
    if (FILE* p = popen((command + " 2>&1").c_str(), "r")) {
        char buf[256];
        while (fgets(buf, sizeof buf, p)) out += buf;
        pclose(p);
    }
    return out;
}

TEST_F(Composition, CapturesAsFilesMatchWhatPilWrites) {
    HWND w = CreateWindowExA(0, "QxtComposed", "", WS_POPUP | WS_VISIBLE, 200, 100, 300, 200,
                             nullptr, nullptr, kInstance, nullptr);
    Paint(w, 300, 200, 5);
    auto img = plat::CaptureScreen();
    ASSERT_TRUE(img);
    const std::string dir = root(), ours = dir + "/ours.png", raw = dir + "/raw.rgb",
                      theirs = dir + "/pil.png";
    ASSERT_TRUE(img->WritePng(ours));
    {
        std::ofstream f(raw, std::ios::binary);
        for (uint32_t p : img->pixels) {
            const char rgb[3] = {static_cast<char>(p >> 16), static_cast<char>(p >> 8),
                                 static_cast<char>(p)};
            f.write(rgb, 3);
        }
    }
    const std::string size = std::to_string(img->width) + "," + std::to_string(img->height);
    Output("/usr/bin/python3 -c \"from PIL import Image; Image.frombytes('RGB', (" + size +
           "), open('" + raw + "', 'rb').read()).save('" + theirs + "')\"");
    EXPECT_EQ(Output("compare -metric AE " + ours + " " + theirs + " null:"), "0");
    EXPECT_EQ(Output("identify -format '%w %h %z %[channels]' " + ours),
              std::to_string(img->width) + " " + std::to_string(img->height) + " 8 srgb");
}

}  // namespace
