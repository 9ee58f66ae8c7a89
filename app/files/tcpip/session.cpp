// Framing and the conversation's rules.
#include "session.h"

#include <algorithm>

namespace tcpnet {

// Turns payloads into frames and incoming bytes back into conversation events. A frame is a type
// byte, a zero byte, a 16-bit big-endian length and the payload; callers must keep the payload
// within the limit, as EncodeFrame does not check it. Receive cuts the byte stream into frames and
// Take applies the rules of each type for this side's role, storing what is accepted. One refused
// frame breaks the session for good.
std::vector<uint8_t> EncodeFrame(FrameType type, std::span<const uint8_t> payload) {
    std::vector<uint8_t> frame(kHeaderSize + payload.size());
    frame[0] = uint8_t(type);
    frame[1] = 0;
    frame[2] = uint8_t(payload.size() >> 8);
    frame[3] = uint8_t(payload.size());
    std::copy(payload.begin(), payload.end(), frame.begin() + kHeaderSize);
    return frame;
}

bool Session::Receive(std::span<const uint8_t> bytes) {
    if (broken_) return false;
    // After a goodbye an empty read is still fine, but further bytes are refused.
    if (goodbye_) return bytes.empty();
    // Frames that came whole are read where they lie; only an unfinished
    // frame's start is kept until the rest comes.
    const bool carried = !pending_.empty();
    if (carried) pending_.insert(pending_.end(), bytes.begin(), bytes.end());
    // The span may point into pending_, so pending_ must not change until the loop is done.
    const std::span<const uint8_t> input = carried ? std::span<const uint8_t>(pending_) : bytes;
    size_t at = 0;
    bool sound = true;
    while (sound && !goodbye_ && input.size() - at >= kHeaderSize) {
        const uint8_t* h = input.data() + at;
        const size_t length = size_t(h[2]) << 8 | h[3];
        // Judged from the header alone, so an oversized frame is refused before its payload is
        // collected.
        if (length > kMaxPayload) {
            sound = false;
            break;
        }
        if (input.size() - at < kHeaderSize + length) break;
        sound = Take(h[0], std::span(h + kHeaderSize, length));
        at += kHeaderSize + length;
    }
    broken_ = !sound;
    // Keeps just the unread tail. When nothing was carried, input lies in the caller's memory and
    // its tail must be copied.
    if (!sound)
        pending_.clear();
    else if (carried)
        pending_.erase(pending_.begin(), pending_.begin() + std::ptrdiff_t(at));
    else
        pending_.assign(input.begin() + std::ptrdiff_t(at), input.end());
    return sound;
}

bool Session::Take(uint8_t type, std::span<const uint8_t> payload) {
    const bool guest = role_ == Role::kGuest;
    // Nothing but the hello before the hello; one hello only.
    if (!helloReceived_ && type != uint8_t(FrameType::kHello)) return false;
    switch (FrameType(type)) {
        case FrameType::kHello: {
            if (helloReceived_ || payload.size() < 3) return false;
            const size_t n = payload[2];
            // The identity must fill the payload exactly: "HOST" needs 3 + 4 = 7 bytes.
            if (payload.size() != 3 + n) return false;
            peerIdentity_.assign(payload.begin() + 3, payload.end());
            helloReceived_ = true;
            return true;
        }
        case FrameType::kCall:
            if (guest) return false;
            calls_.emplace_back(payload.begin(), payload.end());
            return true;
        case FrameType::kReply:
            // A reply needs an outstanding call, and a second one is refused until TakeReply has
            // collected the first.
            if (!guest || !callOutstanding_ || replyReady_) return false;
            reply_.assign(payload.begin(), payload.end());
            replyReady_ = true;
            return true;
        case FrameType::kNotice:
            if (!guest) return false;
            notices_.emplace_back(payload.begin(), payload.end());
            return true;
        case FrameType::kListQuestion:
            if (guest || !payload.empty()) return false;
            ++listQuestions;
            return true;
        case FrameType::kListAnswer:
            if (!guest || listAnswered_) return false;
            listAnswer_.assign(payload.begin(), payload.end());
            listAnswered_ = true;
            return true;
        case FrameType::kGoodbye:
            goodbye_ = true;
            return payload.empty();
    }
    // Reached for a type byte that matches no case; it breaks the session.
    return false;
}

std::vector<uint8_t> Session::TakeReply() {
    // Clearing both flags means another reply is refused until a new call is noted.
    callOutstanding_ = replyReady_ = false;
    return std::move(reply_);
}

}  // namespace tcpnet
