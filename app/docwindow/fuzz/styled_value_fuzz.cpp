// Fuzz target: a stored styled value (text, style runs, paragraph scrap and
// style mode word, all as untrusted as a file's) zoomed, compared with a
// field's style, loaded into the shared field editor over a field of
// random attributes, rotation and zoom, then drawn with the whole text
// selected. The editor must hold at most the value's bytes and never more
// than 64000, with the selection inside the text.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/docwindow/editor_styles.h"
#include "app/docwindow/field_edit_state.h"
#include "app/docwindow/field_editors.h"
#include "app/files/documents.h"
#include "app/support/memory_calls.h"
#include "app/support/toolbox_context.h"
#include "fuzz_target.h"
#include "plat/control.h"
#include "toolbox/font_table.h"
#include "toolbox/memory.h"
#include "toolbox/ports.h"
#include "toolbox/settings.h"
#include "toolbox/text_editor.h"
#include "win/gdi.h"
#include "win/modules.h"

const long kFuzzReplayRuns = 3000;

namespace {

GrafPort gPortRecord;

class Reader {
  public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    uint16_t Word() { return uint16_t(Byte() | Byte() << 8); }
    // The next n bytes (fewer at the end) as a handle; none for n = 0.
    Handle Bytes(size_t n) {
        n = std::min(n, size_ - std::min(at_, size_));
        if (n == 0) return nullptr;
        Handle h = NewHandle(int32_t(n));
        if (h) std::memcpy(*h, data_ + at_, n);
        at_ += n;
        return h;
    }
    size_t Left() const { return size_ - std::min(at_, size_); }

  private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

void Check(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "styled value: %s\n", what);
    std::abort();
}

constexpr int16_t kZooms[] = {25, 50, 75, 100, 150, 200, 300, 400};
constexpr int16_t kRotations[] = {0, 900, 1800, 2700, 450};

void Put16(FuzzInput& in, uint16_t v) {
    in.push_back(uint8_t(v));
    in.push_back(uint8_t(v >> 8));
}

}  // namespace

std::vector<FuzzInput> FuzzSeeds() {
    // Header: zoom, rotation, flags word, style word, text, runs and
    // paragraph byte counts; then the three parts.
    FuzzInput plain;
    plain.push_back(3);
    plain.push_back(0);
    Put16(plain, 0x0009);
    Put16(plain, 15);
    plain.push_back(12);
    plain.push_back(0);
    plain.push_back(0);
    for (char c : std::string("Hello world\r")) plain.push_back(uint8_t(c));
    FuzzInput styled;
    styled.push_back(5);
    styled.push_back(1);
    Put16(styled, 0x0022);
    Put16(styled, 0x0103);
    styled.push_back(6);
    styled.push_back(42);
    styled.push_back(0);
    for (char c : std::string("abcdef")) styled.push_back(uint8_t(c));
    Put16(styled, 2);  // two runs in the machine's order
    for (int run = 0; run < 2; ++run) {
        const int32_t start = run * 3;
        for (int b = 0; b < 4; ++b) styled.push_back(uint8_t(start >> (8 * b)));
        Put16(styled, 16);
        Put16(styled, 12);
        Put16(styled, uint16_t(run ? 999 : 1));  // a font number past any table
        Put16(styled, uint16_t(run ? 0x0100 : 0));
        Put16(styled, uint16_t(run ? 0 : 24));
        for (int b = 0; b < 6; ++b) styled.push_back(uint8_t(run * 0x40));
    }
    return {plain, styled, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    plat::ResetForTest(MakeFuzzRoot());
    WriteSeedsIfAsked();
    if (MemInitZone() != noErr || DrawingSupportStart() != noErr) std::abort();
    QDrawCacheInit();
    HMODULE resources = LoadLibraryA("QXRSRC.DLL");
    if (resources) SetQXToolsResourceInstance(resources);
    InitFonts();
    HDC memory = CreateCompatibleDC(nullptr);
    if (!memory || !SelectObject(memory, CreateBitmap(400, 300, 1, 32, nullptr))) std::abort();
    gPortRecord.dc = memory;
    gPortRecord.portKind = kWindowOrDevicePort;
    gPortRecord.portRect = {0, 0, 400, 300};
    CurrentPort = ML_OpenPort(&gPortRecord);
    ML_QTEInit(&CurrentPort, nullptr, resources, 1, 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Reader in(data, size);
    auto d = std::make_unique<DocumentRecord>();
    d->drawing.zoom = kZooms[in.Byte() % std::size(kZooms)];
    const int16_t rotation = kRotations[in.Byte() % std::size(kRotations)];
    TextAttributes attributes;
    attributes.paragraphFlags = in.Word();
    const uint16_t styleWord = in.Word();
    const size_t textBytes = in.Byte() * 3u, runBytes = in.Byte(), paraBytes = in.Byte();
    attributes.size = int16_t(1 + in.Byte() % 96);
    attributes.style = uint16_t(in.Byte() << 8);

    FieldValueAccessor value{};
    Handle text = in.Bytes(textBytes);
    InitValueAccessor(nullptr, text, text ? GetHandleSize(text) : 0, &value);
    value.styleRuns = in.Bytes(runBytes);
    value.paragraphs = in.Bytes(paraBytes);
    value.styleWord = styleWord;
    const int32_t length = value.length;

    ApplyObjectTextStyle(d.get(), &value, true);
    (void)SetEditorStyleFromObject(d.get(), value.styleRuns, value.paragraphs, &attributes, nullptr,
                                   false);
    LayoutObjectRecord object;
    object.index = 0;
    object.entry.rotation = rotation;
    object.entry.flags = uint16_t(styleWord);

    QTEHandle e = SharedFieldEditor();
    Check(e != nullptr, "no editor");
    // The editor's codes are kept, not told (no reporter here).
    EditState().holdErrorReports = true;
    const Rect r{20, 20, int16_t(40 + (styleWord & 0xFF)), int16_t(60 + (styleWord >> 8))};
    LoadFieldIntoEditor(e, d.get(), &value, attributes, (styleWord & 1) ? &object : nullptr, r,
                        (styleWord & 2) ? kGrowDownMode : 0);
    const int32_t held = QTEGetTextLen(e);
    Check(held <= length && held <= kQTEMaxText, "the editor holds more than the value");
    QTESetEditDraw(1, e);
    QTEActivate(e);
    QTESetSelect(0, kQTEMaxText, e);
    int32_t start = 0, end = 0;
    QTEGetSelRange(&start, &end, e);
    Check(start == 0 && end == held, "the selection is not the whole text");
    QTEDraw(&r, 1, e);
    QTEDeactivate(0, e);
    QTESetEditDraw(0, e);

    DisposeValueAccessor(&value);
    if (text) DisposeHandle(text);
    return 0;
}
