// What the drawing bracket and the layout units read of a document window:
// its in-use mark, mode, ports, zoom, current part, scroll origin and part
// rectangle. The document window code owns the record and fills the rest
// of it; the rectangles and extents of a window's parts come from the code
// of its mode through WindowAreaServices.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/support/installed_services.h"
#include "toolbox/grafport.h"
#include "toolbox/types.h"

// The first byte of a record not in use.
constexpr int8_t kWindowRecordFree = -128;

// Window parts: none (the port only), the whole window in window
// coordinates, then the areas of the window's mode (4: the page or record
// area that follows the scroll origin).
enum : uint8_t { kNoPart = 0, kWholeWindowPart = 1 };

struct DocumentWindowRecord {
    int8_t inUse = kWindowRecordFree;
    uint8_t mode = 0;  // Browse, Find, Layout, Preview (0 to 3)
    GrafPtr port = nullptr;
    // Replaces the window's port while set (an off-screen or printing port).
    GrafPtr overridePort = nullptr;
    int16_t zoom = 100;  // percent
    uint8_t currentPart = kNoPart;
    // Pixels, 32-bit: list views of many records scroll without scaling.
    int32_t scrollH = 0, scrollV = 0;
    Rect partRect{};  // written by SetWindowPort
};

// The part rectangles and the document's pixel size, from the code of the
// window's mode (Browse and Find, Layout, Preview).
class WindowAreaServices {
  public:
    virtual ~WindowAreaServices() = default;
    // The part's rectangle in window coordinates and the offset of its
    // origin.
    virtual void PartArea(DocumentWindowRecord* window, Rect* rect, Point* offset,
                          uint8_t part) = 0;
    // The pixel size of the scrollable document.
    virtual void DocumentExtent(DocumentWindowRecord* window, int32_t* width, int32_t* height) = 0;
};

// The window's client area in its port's coordinates (empty without a
// window): what the least forms of the part areas answer.
void ClientAreaOf(const DocumentWindowRecord* window, Rect* rect);
void ClientAreaSize(const DocumentWindowRecord* window, int32_t* width, int32_t* height);

inline WindowAreaServices& WindowAreas() {
    return InstalledServices<WindowAreaServices>::Get();
}
inline WindowAreaServices* InstallWindowAreaServices(WindowAreaServices* services) {
    return InstalledServices<WindowAreaServices>::Install(services);
}
