// Fuzz target: a peer's bytes as they come out of TLS, read by the frame
// reader and the connection's conversation. The first byte picks the side
// (even: this copy is the guest, with a call outstanding; odd: the host)
// and the size of the pieces the rest arrives in. Nothing may crash or
// read past the bytes given; once a piece is refused, the conversation is
// over and nothing more is taken; a frame taken is never longer than the
// largest payload.
#include <algorithm>
#include <cstdlib>

#include "files/tcpip/session.h"
#include "fuzz_target.h"

const long kFuzzReplayRuns = 200000;

using tcpnet::FrameType;

namespace {

FuzzInput Frames(uint8_t tag, std::initializer_list<std::pair<FrameType, FuzzInput>> frames) {
    FuzzInput body;
    for (const auto& [type, payload] : frames) {
        const auto f = tcpnet::EncodeFrame(type, payload);
        body.insert(body.end(), f.begin(), f.end());
    }
    return Tagged(tag, body);
}

}  // namespace

std::vector<FuzzInput> FuzzSeeds() {
    const FuzzInput hello{1, 0, 4, 'H', 'O', 'S', 'T'};
    return {
        Frames(0x10, {{FrameType::kHello, hello},
                      {FrameType::kNotice, {0, 1, 4, 0, 1, 'k'}},
                      {FrameType::kReply, {0, 1, 32, 0}}}),
        Frames(0x21, {{FrameType::kHello, hello},
                      {FrameType::kCall, {0, 1, 32, 0, 4, 'A', 'n', 'n', 'a'}},
                      {FrameType::kListQuestion, {}},
                      {FrameType::kGoodbye, {}}}),
        Frames(0x03, {{FrameType::kHello, hello}, {FrameType::kReply, {1}}}),
    };
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    WriteSeedsIfAsked();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const bool guest = (data[0] & 1) == 0;
    const size_t piece = size_t(data[0] >> 1) + 1;
    tcpnet::Session session(guest ? tcpnet::Session::Role::kGuest : tcpnet::Session::Role::kHost);
    if (guest) session.NoteCallSent();
    bool sound = true;
    for (size_t at = 1; at < size && sound; at += piece) {
        const size_t n = std::min(piece, size - at);
        sound = session.Receive({data + at, n});
        if (guest && session.replyReady()) {
            if (session.TakeReply().size() > tcpnet::kMaxPayload) std::abort();
            session.NoteCallSent();
        }
    }
    for (const auto& call : session.calls())
        if (call.size() > tcpnet::kMaxPayload) std::abort();
    for (const auto& notice : session.notices())
        if (notice.size() > tcpnet::kMaxPayload) std::abort();
    if (!sound && session.Receive({data, 1})) std::abort();
    return 0;
}
