// Fuzz target: container items as another program's clipboard or a stored
// value gives them (untrusted): the flattened metafile's header, the
// picture reference, the OLE reference record, a
// PICT's frame and a "styl" scrap read; an OLE object's parts turned into flavours; a value of
// random kinds rendered as a picture, a metafile, a bitmap and a wave. A
// failing builder leaves the list as it was; every list and rendering is
// freed (the sanitizers' leak check sees the rest).
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/docwindow/container_kinds.h"
#include "app/support/memory_calls.h"
#include "app/support/toolbox_context.h"
#include "fuzz_machine.h"
#include "win/gdi.h"

const long kFuzzReplayRuns = 3000;

namespace {

void Check(bool condition, const char* what) {
    FuzzCheck(condition, "container kinds", what);
}

// The kinds a random value is made of (the last never stored: ignored).
constexpr ContainerKind kValueKinds[] = {kinds::kPict,   kinds::kMeta,       kinds::kGif,
                                         kinds::kJpeg,   kinds::kPictureRef, kinds::kSound,
                                         kinds::kOleRef, kinds::kEmbedded,   kinds::kBitmap};

}  // namespace

std::vector<FuzzInput> FuzzSeeds() {
    // A selector byte and a length byte per item, then its bytes.
    FuzzInput meta = {1, 30};
    // The 24-byte header: frame 0 0 72 36, units, marker, MM_ANISOTROPIC,
    // extents; then a few bits.
    for (int w : {0, 0, 72, 36, 1440, 0x4A4C}) PutWord(meta, uint16_t(w));
    for (uint32_t v : {8u, 2540u, 1270u})
        for (int b = 0; b < 4; ++b) meta.push_back(uint8_t(v >> (8 * b)));
    for (int i = 0; i < 6; ++i) meta.push_back(0);
    FuzzInput old = {1, 22};
    for (int w : {0, 0, 72, 36, 1440, 0, 8, 2540, 1270}) PutWord(old, uint16_t(w));
    for (int i = 0; i < 4; ++i) old.push_back(0);
    FuzzInput reference = {4, 16, 0, 0, 0, 0, 0, 36, 0, 72, 1, 0, 0, 0, 0, 0, 0, 0};
    FuzzInput ole = {6, 8, 0, 8, 0, 0, 0, 1, 1, 0, 7, 4, 'E', 'M', 'B', 'O'};
    return {meta, old, reference, ole, {0, 10, 0, 10, 0, 0, 0, 0, 0, 8, 0, 8}};
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    StartFuzzMemory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzReader in(data, size);
    FlavorList value{};
    ClearFlavorList(&value);
    OleObjectSource ole;
    for (int item = 0; item < 6; ++item) {
        const uint8_t selector = in.Byte();
        const std::span<const uint8_t> bytes = in.Bytes(in.Byte());
        // Every reader over every item: none may read past it.
        MetafileFields fields;
        size_t header = 0;
        if (ParseFlatMetaHeader(bytes, &fields, &header))
            Check(header < bytes.size() && fields.mapMode >= 1 && fields.mapMode <= 8,
                  "a header inside its item");
        if (const auto r = ReadPictureReference(bytes)) {
            uint8_t back[kPictureReferenceBytes];
            WritePictureReference(*r, back);
            Check(std::memcmp(back, bytes.data(), 9) == 0, "a reference read back");
        }
        if (const auto r = ReadOleRef(bytes)) {
            uint8_t back[kOleRefBytes];
            WriteOleRef(*r, back);
            Check(std::memcmp(back, bytes.data(), kOleRefBytes) == 0, "a record read back");
            ole.reference = *r;
        }
        if (const auto frame = PictFrame(bytes))
            Check(frame->bottom >= frame->top && frame->right >= frame->left, "a clamped frame");
        (void)StyleScrapFits(bytes);
        if (selector & 0x80) ole.storage = bytes;
        if (selector & 0x40) ole.persist = bytes;
        const ContainerKind kind = kValueKinds[selector % std::size(kValueKinds)];
        Handle h = NewHandle(uint32_t(bytes.size()));
        if (!h) continue;
        if (!bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
        if (!AddScrapFlavor(&value, kind.list(), reinterpret_cast<uint64_t>(h), kFlavorHandle))
            DisposeHandle(h);
    }
    // Builders: a failure leaves the list as it was (or, for an object
    // without a reference value, with its persistent data alone).
    FlavorList built{};
    ClearFlavorList(&built);
    const OSErr e = AddOleObjectFlavours(ole, &built, (size & 1) != 0);
    if (!ole.reference)
        Check(e == kKindMemory && built.count == (ole.persist.empty() ? 0 : 1),
              "an object without a reference value gives its persistent data alone");
    else if (e != noErr)
        Check(built.count == 0, "a failed build leaves the list as it was");
    DisposeFlavorList(&built);
    // Renderers over the random value.
    if (Handle pict = RenderAsPicture(value)) DisposeHandle(pict);
    if (Handle meta = RenderAsMetafile(value)) {
        METAFILEPICT picture;
        std::memcpy(&picture, *meta, sizeof picture);
        DeleteMetaFile(picture.hMF);
        DisposeHandle(meta);
    }
    if (HBITMAP bitmap = RenderAsBitmap(value)) DeleteObject(bitmap);
    if (Handle wave = RenderAsWave(value)) DisposeHandle(wave);
    DisposeFlavorList(&value);
    return 0;
}
