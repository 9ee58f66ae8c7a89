// The managers libjpeg is given (jpeg_glue.h).
#include "graphics/jpeg_glue.h"

#include <algorithm>
#include <cstring>

#include "toolbox/image_pictures.h"
#include "toolbox/memory.h"

namespace graphics {
namespace {

// The last message the library formatted, length-prefixed.
Str255 lastMessage;

// The cast holds because `manager` is the first member of JpegErrors, so it works only for a coder
// whose `err` came from InitJpegErrors.
JpegErrors* ErrorsOf(j_common_ptr coder) {
    return reinterpret_cast<JpegErrors*>(coder->err);
}

// Gives the code alone, without its parameters, so no message table is needed. The caller's buffer
// must hold JMSG_LENGTH_MAX characters.
void FormatMessage(j_common_ptr coder, char* buffer) {
    std::snprintf(buffer, JMSG_LENGTH_MAX, "JPEG error #%d", coder->err->msg_code);
}

void OutputMessage(j_common_ptr coder) {
    char text[JMSG_LENGTH_MAX];
    coder->err->format_message(coder, text);
    // The clip keeps the length within its one-byte prefix: "JPEG error #42" stores 14 and then 14
    // characters, with no terminator.
    const size_t length = std::min<size_t>(std::strlen(text), 255);
    lastMessage[0] = uint8_t(length);
    std::memcpy(lastMessage + 1, text, length);
}

// The message is stored before the jump because the code at the recovery point reads it
// afterwards. The function that called setjmp must still be running, and destroying the coder is
// left to it.
[[noreturn]] void ErrorExit(j_common_ptr coder) {
    coder->err->output_message(coder);
    std::longjmp(ErrorsOf(coder)->recovery, 1);
}

// Level below 0: a warning, only counted; trace messages are not kept.
void EmitMessage(j_common_ptr coder, int level) {
    if (level < 0) ++coder->err->num_warnings;
}

void ResetErrors(j_common_ptr coder) {
    coder->err->num_warnings = 0;
    coder->err->msg_code = 0;
}

// ---- Source --------------------------------------------------------------------------

const JOCTET kFakeEnd[2] = {0xFF, JPEG_EOI};

void SourceNothing(j_decompress_ptr) {}

// The whole input is one buffer, so being called means it ran out. The warning returns through
// EmitMessage, and the end marker lets the decoder finish instead of waiting for data.
boolean FillInput(j_decompress_ptr coder) {
    WARNMS(coder, JWRN_JPEG_EOF);
    coder->src->next_input_byte = kFakeEnd;
    coder->src->bytes_in_buffer = sizeof kFakeEnd;
    return TRUE;
}

void SkipInput(j_decompress_ptr coder, long count) {
    if (count <= 0) return;
    jpeg_source_mgr* src = coder->src;
    // With 100 bytes left, skipping 100 leaves none and the next read calls FillInput; skipping
    // 101 goes to the fake end at once.
    if (static_cast<unsigned long>(count) > src->bytes_in_buffer) {
        FillInput(coder);
        return;
    }
    src->next_input_byte += count;
    src->bytes_in_buffer -= size_t(count);
}

// ---- Destination ---------------------------------------------------------------------

constexpr size_t kOutputBuffer = 1024;

// `manager` must stay first: libjpeg holds a pointer to it, which DestinationOf casts back to the
// whole record.
struct HandleDestination {
    jpeg_destination_mgr manager;
    Handle out;
    JOCTET* buffer;
};

HandleDestination* DestinationOf(j_compress_ptr coder) {
    return reinterpret_cast<HandleDestination*>(coder->dest);
}

void StartDestination(j_compress_ptr coder) {
    HandleDestination* d = DestinationOf(coder);
    // The buffer belongs to the image pool, which is freed when an image ends, so each start
    // allocates a new one.
    d->buffer = static_cast<JOCTET*>(
        coder->mem->alloc_small(reinterpret_cast<j_common_ptr>(coder), JPOOL_IMAGE, kOutputBuffer));
    d->manager.next_output_byte = d->buffer;
    d->manager.free_in_buffer = kOutputBuffer;
}

void AppendOutput(j_compress_ptr coder, size_t count) {
    HandleDestination* d = DestinationOf(coder);
    uint32_t size = 0;
    MemGetHandleSize(d->out, &size);
    // The sum is taken in 64 bits so that it cannot wrap. ERREXIT does not return, and `*d->out`
    // is read only after the resize, which may move the block.
    if (uint64_t(size) + count > kMaxHandleSize ||
        MemSetHandleSize(d->out, uint32_t(size + count)) != noErr)
        ERREXIT(coder, JERR_FILE_WRITE);
    std::memcpy(*d->out + size, d->buffer, count);
}

boolean EmptyOutput(j_compress_ptr coder) {
    // libjpeg expects the full buffer to be written here, whatever `free_in_buffer` says.
    AppendOutput(coder, kOutputBuffer);
    HandleDestination* d = DestinationOf(coder);
    d->manager.next_output_byte = d->buffer;
    d->manager.free_in_buffer = kOutputBuffer;
    return TRUE;
}

void FinishDestination(j_compress_ptr coder) {
    // Writes the rest: 2500 bytes of output leave 452 here after two full buffers.
    AppendOutput(coder, kOutputBuffer - DestinationOf(coder)->manager.free_in_buffer);
}

}  // namespace

// Call this before creating the coder, since creation can already report errors. `recovery` is not
// filled; the caller's setjmp does that.
jpeg_error_mgr* InitJpegErrors(JpegErrors& errors) {
    jpeg_error_mgr* m = jpeg_std_error(&errors.manager);
    m->error_exit = ErrorExit;
    m->emit_message = EmitMessage;
    m->output_message = OutputMessage;
    m->format_message = FormatMessage;
    m->reset_error_mgr = ResetErrors;
    m->trace_level = 0;
    m->jpeg_message_table = nullptr;
    m->last_jpeg_message = 0;
    m->addon_message_table = nullptr;
    return m;
}

ConstStr255Param JpegLastMessage() {
    return lastMessage;
}

void LimitJpegMemory(j_common_ptr coder) {
    // `mem` exists only once the coder has been created.
    coder->mem->max_memory_to_use = long(kMaxPictureBytes);
}

void UseJpegMemorySource(j_decompress_ptr coder, const uint8_t* bytes, size_t size) {
    // The permanent pool keeps the record until the coder is destroyed.
    auto* src = static_cast<jpeg_source_mgr*>(coder->mem->alloc_small(
        reinterpret_cast<j_common_ptr>(coder), JPOOL_PERMANENT, sizeof(jpeg_source_mgr)));
    src->init_source = SourceNothing;
    src->fill_input_buffer = FillInput;
    src->skip_input_data = SkipInput;
    src->resync_to_restart = jpeg_resync_to_restart;
    src->term_source = SourceNothing;
    src->next_input_byte = bytes;
    src->bytes_in_buffer = size;
    coder->src = src;
}

void UseJpegHandleDestination(j_compress_ptr coder, Handle out) {
    auto* d = static_cast<HandleDestination*>(coder->mem->alloc_small(
        reinterpret_cast<j_common_ptr>(coder), JPOOL_PERMANENT, sizeof(HandleDestination)));
    d->manager.init_destination = StartDestination;
    d->manager.empty_output_buffer = EmptyOutput;
    d->manager.term_destination = FinishDestination;
    d->out = out;
    d->buffer = nullptr;
    coder->dest = &d->manager;
}

}  // namespace graphics
