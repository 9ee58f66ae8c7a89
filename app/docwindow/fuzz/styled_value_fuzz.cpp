// Fuzz target: a stored styled value (text, style runs, paragraph scrap and
// style mode word, all as untrusted as a file's) zoomed, compared with a
// field's style, loaded into the shared field editor over a field of
// random attributes, rotation and zoom, then drawn with the whole text
// selected. The editor must hold at most the value's bytes and never more
// than 64000, with the selection inside the text.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/docwindow/editor_styles.h"
#include "app/docwindow/field_edit_state.h"
#include "app/docwindow/field_editors.h"
#include "app/files/documents.h"
#include "app/support/memory_calls.h"
#include "app/support/owned_handle.h"
#include "app/support/toolbox_context.h"
#include "fuzz_machine.h"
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

void Check(bool condition, const char* what) {
    FuzzCheck(condition, "styled value", what);
}

constexpr int16_t kZooms[] = {25, 50, 75, 100, 150, 200, 300, 400};
constexpr int16_t kRotations[] = {0, 900, 1800, 2700, 450};

}  // namespace

std::vector<FuzzInput> FuzzSeeds() {
    // Header: zoom, rotation, flags word, style word, text, runs and
    // paragraph byte counts; then the three parts.
    FuzzInput plain;
    plain.push_back(3);
    plain.push_back(0);
    PutWord(plain, 0x0009);
    PutWord(plain, 15);
    plain.push_back(12);
    plain.push_back(0);
    plain.push_back(0);
    for (char c : std::string("Hello world\r")) plain.push_back(uint8_t(c));
    FuzzInput styled;
    styled.push_back(5);
    styled.push_back(1);
    PutWord(styled, 0x0022);
    PutWord(styled, 0x0103);
    styled.push_back(6);
    styled.push_back(42);
    styled.push_back(0);
    for (char c : std::string("abcdef")) styled.push_back(uint8_t(c));
    PutWord(styled, 2);  // two runs in the machine's order
    for (int run = 0; run < 2; ++run) {
        const int32_t start = run * 3;
        for (int b = 0; b < 4; ++b) styled.push_back(uint8_t(start >> (8 * b)));
        PutWord(styled, 16);
        PutWord(styled, 12);
        PutWord(styled, uint16_t(run ? 999 : 1));  // a font number past any table
        PutWord(styled, uint16_t(run ? 0x0100 : 0));
        PutWord(styled, uint16_t(run ? 0 : 24));
        for (int b = 0; b < 6; ++b) styled.push_back(uint8_t(run * 0x40));
    }
    return {plain, styled, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    StartFuzzMemory();
    if (DrawingSupportStart() != noErr) std::abort();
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
    FuzzReader in(data, size);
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
    const OwnedHandle text(HandleOfBytes(in.Bytes(textBytes)));
    InitValueAccessor(nullptr, text.get(), int32_t(text.bytes().size()), &value);
    value.styleRuns = HandleOfBytes(in.Bytes(runBytes));
    value.paragraphs = HandleOfBytes(in.Bytes(paraBytes));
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
    return 0;
}
