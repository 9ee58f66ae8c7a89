// What the GIF and JPEG picture tests share: image bytes in handles,
// pictures taken out of theirs, and pictures drawn at their own size.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/tests/port_fixture.h"
#include "toolbox/pictures.h"

namespace qxtest {

inline std::string Corpus(const std::string& name) {
    return std::string(QX_IMAGE_CORPUS) + "/" + name;
}

class ImagePictureTest : public PortTest {
  protected:
    Handle ToHandle(const std::vector<uint8_t>& bytes) {
        Handle h = nullptr;
        EXPECT_EQ(MemNewHandle(&h, uint32_t(bytes.size()), 0), noErr);
        if (!bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
        return h;
    }
    // The picture's bytes, the handle disposed; empty for no picture.
    static std::vector<uint8_t> Taken(Handle pict) {
        if (!pict) return {};
        uint32_t size = 0;
        MemGetHandleSize(pict, &size);
        std::vector<uint8_t> out(*pict, *pict + size);
        MemDisposeHandle(pict);
        return out;
    }
    // The PICT drawn onto (0, 0, width, height) of a fresh window.
    plat::Image Draw(const std::vector<uint8_t>& pict, int width, int height) {
        GrafPtr port = WindowPort(std::max(width, 120), height);
        Handle h = ToHandle(pict);
        const Rect frame{0, 0, int16_t(width), int16_t(height)};
        EXPECT_EQ(ML_DrawPicture(port, h, &frame), noErr);
        MemDisposeHandle(h);
        return Pixels(port);
    }
};

}  // namespace qxtest
