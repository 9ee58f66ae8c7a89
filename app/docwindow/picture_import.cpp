// Import Picture: the program's own readers, the EPS preview through a
// filter, the stored value or reference, the command and its dialog.
#include "app/docwindow/picture_import.h"

#include <cstring>
#include <memory>
#include <string>

#include "app/docwindow/clipboard_targets.h"
#include "app/docwindow/container_kinds.h"
#include "app/docwindow/field_edit_state.h"
#include "app/docwindow/undo_actions.h"
#include "app/files/document_record.h"
#include "app/files/documents.h"
#include "app/files/temp_folder.h"
#include "app/layout/layout_editing.h"
#include "app/records/file_references.h"
#include "app/records/named_objects.h"
#include "app/scripts/script_state.h"
#include "app/support/error_state.h"
#include "app/support/errors.h"
#include "app/support/file_dialogs.h"
#include "app/support/memory_calls.h"
#include "engine/file_layer.h"
#include "plat/private_temp.h"
#include "toolbox/image_pictures.h"
#include "toolbox/memory.h"
#include "win/windows.h"

namespace {

// The program's own readers, as the settings name them.
enum class Reader { kGif, kJpeg, kPict, kEps };
// Built-in readers are listed under names beginning with an asterisk; ReadPictureFile uses that
// first character to tell them from filter libraries it must run.
struct BuiltInReader {
    std::string_view library;
    Reader reader;
};
constexpr BuiltInReader kBuiltInReaders[] = {
    {"*GIF.FLT", Reader::kGif},
    {"*JPEG.FLT", Reader::kJpeg},
    {"*PICT.FLT", Reader::kPict},
    {"*EPSF.FLT", Reader::kEps},
};
constexpr uint8_t kEpsMarker[4] = {0xC5, 0xD0, 0xD3, 0xC6};
// Exactly four characters with no terminating zero, so it may only be compared by length, as
// memcmp does in ParseEpsHead.
constexpr char kPostScript[4] = {'%', '!', 'P', 'S'};
// Points of a frame from hundredths of millimetres.
constexpr int kPointsPer635 = 18, kHundredthsPer18Points = 635;

// Builds the number byte by byte, so the position in the header needs no alignment. The bytes 20
// 01 00 00 (hex) give 0x120, which is 288.
uint32_t Le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
// Picture files store coordinates high byte first and signed: the bytes FF FE give -2, so a frame
// may begin left of or above zero.
int16_t Be16(const uint8_t* p) {
    return int16_t(uint16_t(p[0] << 8 | p[1]));
}

// Equal lengths are checked first, which keeps the index into b in range. The casts matter because
// toupper is undefined for negative char values.
bool SameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(uint8_t(a[i])) != std::toupper(uint8_t(b[i]))) return false;
    return true;
}

// The name is a Pascal string: byte 0 holds the length and the text follows without a terminator.
std::string SpecName(const FileSpec* spec) {
    const uint8_t* n = FileSpecName(spec);
    return std::string(reinterpret_cast<const char*>(n + 1), n[0]);
}

// An open file, closed whatever path leaves.
class OpenFile {
  public:
    // Opens its own copy of the spec, so the object does not depend on the caller's. Check error()
    // before Length or Read, since ref_ is usable only when it is 0.
    explicit OpenFile(const FileSpec* spec) : spec_(*spec) { error_ = OSOpen(&spec_, &ref_, 'R'); }
    ~OpenFile() {
        if (error_ == 0) (void)OSClose(ref_);
    }
    int16_t error() const { return error_; }
    int16_t Length(uint32_t* length) { return OSGetEOF(ref_, length); }
    // count bytes at offset into a new handle; kPictureShortRead when fewer came.
    int16_t Read(uint32_t offset, uint32_t count, Handle* out) {
        *out = nullptr;
        Handle h = NewHandle(count);
        if (!h) return -108;
        int32_t got = int32_t(count);
        // A count of zero skips the read and succeeds with an empty handle. Otherwise got goes in
        // as the wanted count and is compared afterwards with what arrived.
        const int16_t e = count ? OSRead(ref_, *h, &got, int32_t(offset)) : 0;
        if (e != 0 || uint32_t(got) != count) {
            DisposeHandle(h);
            // End of file (-39) and a quiet short read both become kPictureShortRead; other errors
            // pass through unchanged. The handle is already freed, and *out stays null.
            return e == 0 || e == -39 ? int16_t(kPictureShortRead) : e;
        }
        *out = h;
        return 0;
    }

  private:
    FileSpec spec_;
    HANDLE ref_ = nullptr;
    int16_t error_ = 0;
};

// Lets a unique_ptr own a Handle: its element type is char*, so the pointer it holds is the char**
// that DisposeHandle takes.
struct HandleFree {
    void operator()(char** h) const {
        if (h) DisposeHandle(h);
    }
};
using Owned = std::unique_ptr<char*, HandleFree>;

// Reads from skip to the end of the file. With skip 512, a 600-byte file gives 88 bytes, a
// 512-byte file gives an empty handle, and a shorter one is kPictureInvalid.
int16_t ReadWhole(const FileSpec* spec, uint32_t skip, Handle* out) {
    OpenFile file(spec);
    if (file.error()) return file.error();
    uint32_t length = 0;
    if (const int16_t e = file.Length(&length)) return e;
    if (length < skip) return kPictureInvalid;
    return file.Read(skip, length - skip, out);
}

// A JPEG's picture: direct pixels when they fit one handle, else the
// 256-colour palette; none when even that would not fit (the JPEG itself
// still is the picture).
Handle JpegPicture(Handle jpeg, const Rect& frame) {
    // The product is taken in 64 bits so large frames cannot wrap. The caller must already have
    // refused empty or reversed frames, because a negative side would turn into a huge unsigned
    // number.
    const uint64_t pixels = uint64_t(frame.right - frame.left) * uint64_t(frame.bottom - frame.top);
    constexpr uint64_t kRoom = 4096;  // the picture's opcodes, palette and headers
    // Direct pixels are reckoned at four bytes each and palette pixels at one: 1000 by 800 needs
    // 3,204,096 bytes here, but only 804,096 in the test below.
    if (pixels * 4 + kRoom <= kMaxHandleSize) return JPEGtoPICT(jpeg, nullptr, nullptr);
    if (pixels + kRoom > kMaxHandleSize) return nullptr;
    const int16_t depth = 8;
    return JPEGtoPICT(jpeg, nullptr, &depth);
}

// Keeps the original file bytes beside the converted picture. On success their ownership passes to
// out->gif or out->jpeg; until then this function must free them itself.
int16_t ReadGifOrJpeg(const FileSpec* spec, bool jpeg, PictureFileData* out) {
    Handle bytes = nullptr;
    if (const int16_t e = ReadWhole(spec, 0, &bytes)) return e;
    Rect frame{};
    if (jpeg)
        JPEGRect(bytes, &frame);
    else
        GIFRect(bytes, &frame);
    // The frame starts as all zeros, so a frame call that leaves it unset is refused here as an
    // empty picture.
    if (frame.right <= frame.left || frame.bottom <= frame.top) {
        DisposeHandle(bytes);
        return kPictureInvalid;
    }
    out->pict = jpeg ? JpegPicture(bytes, frame) : GIFtoPICT(bytes);
    (jpeg ? out->jpeg : out->gif) = bytes;
    return 0;
}

int16_t ReadPictFile(const FileSpec* spec, PictureFileData* out) {
    {
        // This scope only checks the length, and closes the file before ReadWhole opens it again.
        OpenFile file(spec);
        if (file.error()) return file.error();
        uint32_t length = 0;
        if (const int16_t e = file.Length(&length)) return e;
        if (length < kPictFileMinBytes) return kPictureInvalid;
    }
    Handle h = nullptr;
    if (const int16_t e = ReadWhole(spec, kPictFileHeaderBytes, &h)) return e;
    // The span points straight into the handle's block, so it must not be used once the handle is
    // resized or disposed.
    const std::span<const uint8_t> picture(reinterpret_cast<const uint8_t*>(*h),
                                           size_t(GetHandleSize(h)));
    if (const int16_t e = CheckPictFilePicture(picture)) {
        DisposeHandle(h);
        return e;
    }
    out->pict = h;
    return 0;
}

// A private folder of the program's temporary folder and the preview file
// in it, both deleted when the run ends.
class PreviewFile {
  public:
    // The file goes first, because RemoveDirectoryA removes only an empty folder. Make stores each
    // name as soon as the item exists, so a folder is removed even if creating the file in it
    // failed.
    ~PreviewFile() {
        if (!file_.empty()) DeleteFileA(file_.c_str());
        if (!folder_.empty()) RemoveDirectoryA(folder_.c_str());
    }
    // A new file whose name ends in the suffix: false when none could be made.
    bool Make(const char* suffix) {
        // The program's temporary folder is preferred; the system's serves only when that one has
        // no path.
        std::string parent(FileSpecFolder(&TempFolderSpec()));
        if (parent.empty()) {
            char temp[MAX_PATH] = "";
            if (!GetTempPathA(sizeof temp, temp)) return false;
            parent = temp;
        }
        char folder[MAX_PATH] = "", file[MAX_PATH] = "";
        if (!plat::MakePrivateFolder(parent.c_str(), "QXEPS", folder)) return false;
        folder_ = folder;
        if (!plat::MakeUniqueFile(folder, "PRV", suffix, file)) return false;
        file_ = file;
        return true;
    }
    const std::string& path() const { return file_; }

  private:
    std::string folder_, file_;
};

int16_t WriteBytes(const std::string& path, Handle bytes) {
    // TRUNCATE_EXISTING never creates a file: the path must be one that PreviewFile::Make has
    // already made. Share mode 0 keeps others from opening it during the write.
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return -43;
    DWORD written = 0;
    const auto size = DWORD(GetHandleSize(bytes));
    const BOOL ok = WriteFile(f, *bytes, size, &written, nullptr);
    CloseHandle(f);
    // A write that succeeds but stores fewer bytes than asked, as on a full disk, also counts as
    // failure.
    return ok && written == size ? 0 : -34;
}

int16_t ReadEpsFile(const FileSpec* spec, PictureFileData* out) {
    EpsLayout layout;
    Handle previewBytes = nullptr, text = nullptr;
    {
        // The source file stays open only while the header, preview and PostScript are copied to
        // memory; it is closed before the filter runs.
        OpenFile file(spec);
        if (file.error()) return file.error();
        uint32_t length = 0;
        if (const int16_t e = file.Length(&length)) return e;
        Handle head = nullptr;
        if (length < kEpsHeadBytes) return kPictureInvalid;
        if (const int16_t e = file.Read(0, kEpsHeadBytes, &head)) return e;
        const Owned headOwner(head);
        const int16_t parsed = ParseEpsHead(
            std::span(reinterpret_cast<const uint8_t*>(*head), kEpsHeadBytes), length, &layout);
        if (parsed) return parsed;
        if (const int16_t e = file.Read(layout.previewOffset, layout.previewLength, &previewBytes))
            return e;
        if (const int16_t e = file.Read(layout.postScriptOffset, layout.postScriptLength, &text)) {
            // The owners are set up only after this block, so a failed second read must free the
            // preview by hand.
            DisposeHandle(previewBytes);
            return e;
        }
    }
    const Owned preview(previewBytes), postScript(text);
    PreviewFile temp;
    if (!temp.Make(layout.tiffPreview ? ".TIF" : ".WMF")) return -108;
    if (const int16_t e = WriteBytes(temp.path(), previewBytes)) return e;
    PictureFilterChoice filter;
    // Takes the part after the last backslash, since the filter is looked up by file name and its
    // suffix decides between TIFF and metafile.
    const std::string name = temp.path().substr(temp.path().rfind('\\') + 1);
    // An answer starting with an asterisk names a built-in reader, which RunGraphicFilter could
    // not load, so it counts as no filter.
    if (!FindPictureFilter(name, kAllAvailableFilters, &filter) || filter.library[0] == '*')
        return kFilterNotLoaded;
    if (const int16_t e =
            RunGraphicFilter(filter.library, filter.extra, temp.path().c_str(), &out->metafile))
        return e;
    out->eps = const_cast<Owned&>(postScript).release();
    return 0;
}

}  // namespace

// ---- File layouts ------------------------------------------------------------------------

int16_t CheckPictFilePicture(std::span<const uint8_t> p) {
    // Twelve bytes cover what is looked at: two leading bytes that are ignored, four coordinates
    // of two bytes each, then the two version bytes at 10 and 11.
    if (p.size() < 12) return kPictureInvalid;
    const int16_t top = Be16(&p[2]), left = Be16(&p[4]), bottom = Be16(&p[6]), right = Be16(&p[8]);
    if (right <= left || bottom <= top) return kPictureInvalid;
    const bool version = (p[10] == 0x11 && p[11] == 0x01) || (p[10] == 0x00 && p[11] == 0x11) ||
                         (p[10] == 0 && p[11] == 0);
    return version ? 0 : kPictureInvalid;
}

int16_t ParseEpsHead(std::span<const uint8_t> head, uint64_t fileSize, EpsLayout* out) {
    *out = EpsLayout{};
    if (head.size() < kEpsHeadBytes || std::memcmp(head.data(), kEpsMarker, 4) != 0)
        return kPictureInvalid;
    // The text is looked for directly behind the fixed header, whatever offset the header states.
    // This comes after the size check, which guards the access.
    if (std::memcmp(&head[kEpsHeaderBytes], kPostScript, 4) != 0) return kPictureEpsNoPostScript;
    const uint32_t psOffset = Le32(&head[4]), psLength = Le32(&head[8]);
    const uint32_t metaOffset = Le32(&head[12]), metaLength = Le32(&head[16]);
    const uint32_t tiffOffset = Le32(&head[20]), tiffLength = Le32(&head[24]);
    // Each part lies inside the file and after the header.
    const auto inside = [&](uint32_t offset, uint32_t length) {
        // The sum is widened to 64 bits: offset 0xFFFFFFF0 with length 0x20 would wrap to 0x10 in
        // 32 bits and seem to fit.
        return offset >= kEpsHeaderBytes && length > 0 && uint64_t(offset) + length <= fileSize;
    };
    if (!inside(psOffset, psLength)) return kPictureInvalid;
    out->postScriptOffset = psOffset;
    out->postScriptLength = psLength;
    // A nonzero TIFF offset wins even when a metafile is present too; the metafile is used only if
    // there is no TIFF.
    out->tiffPreview = tiffOffset != 0;
    out->previewOffset = out->tiffPreview ? tiffOffset : metaOffset;
    out->previewLength = out->tiffPreview ? tiffLength : metaLength;
    // With neither preview the result is the same code as for missing PostScript; kPictureInvalid
    // is kept for a preview that lies outside the file.
    if (out->previewOffset == 0) return kPictureEpsNoPostScript;
    return inside(out->previewOffset, out->previewLength) ? 0 : kPictureInvalid;
}

// ---- Reading ----------------------------------------------------------------------------

void PictureFileData::Dispose() {
    // Each pointer is cleared after it is freed, so calling Dispose again is harmless;
    // ReadPictureFileAsPict relies on this after a failed read.
    for (Handle* h : {&pict, &eps, &gif, &jpeg}) {
        if (*h) DisposeHandle(*h);
        *h = nullptr;
    }
    if (metafile.metafile) DeleteMetaFile(metafile.metafile);
    metafile = FilterPicture{};
}

int16_t ReadPictureFile(const FileSpec* spec, PictureFileData* out) {
    *out = PictureFileData{};
    if (!PictureFilters().loaded) {
        // A load error is reported but does not end the import by itself: reading goes on if the
        // list counts as loaded all the same.
        const int16_t e = LoadPictureFilters(true);
        if (e) ReportError(e);
        if (!PictureFilters().loaded) return kPictureNoFilterList;
    }
    PictureFilterChoice filter;
    if (!FindPictureFilter(SpecName(spec), PictureFilters().currentDescription, &filter))
        return kFilterNotLoaded;
    // This value stands when an asterisk name matches no entry in the table.
    int16_t e = kFilterNotLoaded;
    if (filter.library[0] != '*') {
        char path[MAX_PATH + 1] = "";
        GetFileSpecPath(spec, path);
        e = RunGraphicFilter(filter.library, filter.extra, path, &out->metafile);
    } else {
        for (const BuiltInReader& r : kBuiltInReaders) {
            if (!SameText(r.library, filter.library)) continue;
            switch (r.reader) {
                case Reader::kGif:
                    e = ReadGifOrJpeg(spec, false, out);
                    break;
                case Reader::kJpeg:
                    e = ReadGifOrJpeg(spec, true, out);
                    break;
                case Reader::kPict:
                    e = ReadPictFile(spec, out);
                    break;
                case Reader::kEps:
                    e = ReadEpsFile(spec, out);
                    break;
            }
        }
    }
    // Whatever a reader stored before failing is released here, so the caller gets either a
    // complete result or an empty one.
    if (e != 0) out->Dispose();
    return e;
}

int16_t ReadPictureFileAsPict(const FileSpec* spec, PictureFileData* out) {
    int16_t e = ReadPictureFile(spec, out);
    // A GIF or JPEG whose conversion gave no picture is reported as out of memory, because the
    // original bytes, the only other form, are dropped next.
    if (e == 0 && (out->gif || out->jpeg) && !out->pict) e = -108;
    for (Handle* h : {&out->gif, &out->jpeg}) {
        if (*h) DisposeHandle(*h);
        *h = nullptr;
    }
    if (e != 0) out->Dispose();
    return e;
}
