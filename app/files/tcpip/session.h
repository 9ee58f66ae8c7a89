// The frames two copies exchange inside their TLS connection and the state
// of one connection's conversation. Every frame is a 4-byte header (type,
// flags, payload length big-endian) and at most kMaxPayload bytes. A peer
// that sends a frame too long, of an unknown type, or one that its side of
// the conversation may not send (a reply without a call, a call to a guest)
// is dropped: Receive answers false and the connection ends.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <vector>

namespace tcpnet {

constexpr size_t kHeaderSize = 4;
constexpr uint16_t kMaxPayload = 4624;
// The hello's module version (high byte major).
constexpr uint16_t kModuleVersion = 0x0100;

enum class FrameType : uint8_t {
    kHello = 1,         // version (2 bytes), station identity (length-prefixed)
    kCall = 2,          // guest to host: one request
    kReply = 3,         // host to guest: the reply to the outstanding call
    kNotice = 4,        // host to guest: one notice
    kListQuestion = 5,  // guest to host: no payload
    kListAnswer = 6,    // host to guest: the published file list
    kGoodbye = 7,       // either side: the connection ends
};

// One frame's bytes, header included.
std::vector<uint8_t> EncodeFrame(FrameType type, std::span<const uint8_t> payload);

class Session {
  public:
    enum class Role { kGuest, kHost };
    explicit Session(Role role) : role_(role) {}

    // Bytes as they come out of TLS, in any pieces. False: the peer broke
    // the protocol (the connection is to end; every later call is false
    // too); frames taken before stay.
    bool Receive(std::span<const uint8_t> bytes);

    Role role() const { return role_; }
    bool helloReceived() const { return helloReceived_; }
    const std::string& peerIdentity() const { return peerIdentity_; }
    bool goodbyeReceived() const { return goodbye_; }
    // Inside a frame: bytes of a frame not yet complete.
    bool midFrame() const { return !pending_.empty(); }

    // Guest side: a call sent and its reply not yet taken.
    void NoteCallSent() { callOutstanding_ = true; }
    bool callOutstanding() const { return callOutstanding_; }
    bool replyReady() const { return replyReady_; }
    std::vector<uint8_t> TakeReply();
    std::deque<std::vector<uint8_t>>& notices() { return notices_; }
    bool listAnswered() const { return listAnswered_; }
    const std::vector<uint8_t>& listAnswer() const { return listAnswer_; }

    // Host side: calls waiting to be served, list questions to answer.
    std::deque<std::vector<uint8_t>>& calls() { return calls_; }
    int listQuestions = 0;

  private:
    bool Take(uint8_t type, std::span<const uint8_t> payload);

    Role role_;
    bool broken_ = false;
    std::vector<uint8_t> pending_;
    bool helloReceived_ = false;
    std::string peerIdentity_;
    bool goodbye_ = false;
    bool callOutstanding_ = false;
    bool replyReady_ = false;
    std::vector<uint8_t> reply_;
    std::deque<std::vector<uint8_t>> notices_;
    std::deque<std::vector<uint8_t>> calls_;
    bool listAnswered_ = false;
    std::vector<uint8_t> listAnswer_;
};

}  // namespace tcpnet
