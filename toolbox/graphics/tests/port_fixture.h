// Shared fixture of the drawing-model tests: a fresh machine, memory zone
// and object cache per test, the library's drawing support started again
// on that machine (its reset dropped every drawing object), and windows
// with ports on them.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "graphics/gdi_cache.h"
#include "plat/control.h"
#include "plat/ui.h"
#include "qxtest/sandbox.h"
#include "toolbox/memory.h"
#include "toolbox/ports.h"

namespace qxtest {

class PortTest : public Sandbox {
  protected:
    void SetUp() override {
        Sandbox::SetUp();
        ASSERT_EQ(MemInitZone(), noErr);
        DrawingSupportStop();
        ASSERT_EQ(DrawingSupportStart(), noErr);
        QDrawCacheInit();
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = "QxPortTest";
        RegisterClassA(&wc);
    }
    void TearDown() override {
        for (auto& p : ports_)
            if (p->visRgn) ClosePort(p.get());
        QDrawCacheClose();
        MemFreeZone();
        Sandbox::TearDown();
    }

    // A visible top-level window without a frame: its client area is its
    // rectangle, at (x, y) of the screen, white. (Top-level windows are at
    // least 112 wide.)
    HWND Window(int x, int y, int width, int height) {
        HWND w = CreateWindowExA(0, "QxPortTest", "", WS_POPUP | WS_VISIBLE, x, y, width, height,
                                 nullptr, nullptr, nullptr, nullptr);
        UpdateWindow(w);
        return w;
    }
    // A port on the window, closed after the test unless the test did.
    GrafPtr OpenOn(HWND window) {
        ports_.push_back(std::make_unique<GrafPort>());
        GrafPtr port = ports_.back().get();
        port->window = window;
        return ML_OpenPort(port);
    }
    // A port on a DC without a window (kind 0, or kPrinterPort).
    GrafPtr OpenOnDC(HDC dc, uint8_t kind, Rect rect = {}) {
        ports_.push_back(std::make_unique<GrafPort>());
        GrafPtr port = ports_.back().get();
        port->dc = dc;
        port->portKind = kind;
        port->portRect = rect;
        return ML_OpenPort(port);
    }
    // A window with a port, 0 to w x h in local coordinates.
    GrafPtr WindowPort(int width = 160, int height = 120, int x = 40, int y = 48) {
        return OpenOn(Window(x, y, width, height));
    }

    // A sandbox printer of `dpi` with a square page of `page` device pixels
    // and no margins; `shift` is its scaling shift, reported through the
    // escape when `reportsShift`.
    static plat::PrinterSettings Printer(const std::string& name, int dpi, int shift = 0,
                                         bool reportsShift = false, int page = 200) {
        plat::PrinterSettings p;
        p.name = name;
        p.dpi = dpi;
        p.pageWidth = p.pageHeight = page;
        p.offsetX = p.offsetY = 0;
        p.printableWidth = p.printableHeight = page;
        p.scalingShift = shift;
        if (reportsShift) p.escapes = {GETSCALINGFACTOR};
        return p;
    }
    // One page printed on the printer named, drawn by `draw` through a
    // printer port on it.
    plat::Image PrintPage(const std::string& printer, const std::function<void(GrafPtr)>& draw) {
        HDC dc = CreateDCA(nullptr, printer.c_str(), nullptr, nullptr);
        DOCINFOA doc{sizeof(DOCINFOA), "page", nullptr, nullptr, 0};
        StartDocA(dc, &doc);
        StartPage(dc);
        GrafPtr port = OpenOnDC(dc, kPrinterPort);
        draw(port);
        EndPage(dc);
        EndDoc(dc);
        ClosePort(port);
        DeleteDC(dc);
        std::vector<plat::PrintJob> jobs = plat::TakePrintJobs();
        if (jobs.size() != 1 || jobs[0].pages.size() != 1) return plat::Image{};
        return jobs[0].pages[0];
    }

    static plat::Image Pixels(GrafPtr port) { return *plat::CaptureWindow(port->window, true); }
    // The top-left width x height pixels of the image.
    static plat::Image Cropped(const plat::Image& image, int width, int height) {
        plat::Image out = image;
        out.width = width;
        out.height = height;
        out.pixels.clear();
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) out.pixels.push_back(image.At(x, y));
        return out;
    }
    static bool Black(const plat::Image& image, int x, int y) { return image.At(x, y) == 0; }
    // The pixels that are not white, as "x,y" lines, for comparisons.
    static std::vector<std::string> Marked(const plat::Image& image) {
        std::vector<std::string> out;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                if (image.At(x, y) != 0xFFFFFF)
                    out.push_back(std::to_string(x) + "," + std::to_string(y));
        return out;
    }

    // The cache's entries from the most recently used: object and count.
    static std::vector<std::pair<HGDIOBJ, int32_t>> Entries(graphics::CacheKind kind) {
        std::vector<std::pair<HGDIOBJ, int32_t>> out;
        for (auto* e = graphics::CacheOf(kind)->head; e; e = e->next)
            out.emplace_back(e->object, e->references);
        return out;
    }
    static int32_t References(graphics::CacheKind kind, HGDIOBJ object) {
        for (const auto& [o, n] : Entries(kind))
            if (o == object) return n;
        return -1000;
    }

    static Pattern Rows(uint64_t bits) {
        Pattern p;
        for (int i = 0; i < 8; ++i) p.rows[i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
        return p;
    }

  private:
    std::vector<std::unique_ptr<GrafPort>> ports_;
};

}  // namespace qxtest
