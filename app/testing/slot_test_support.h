// Slots for the value tests: a local file, and the same file seen as a guest
// through an exchange that hands each request to this copy's own host side.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "app/slots/host_call.h"
#include "app/slots/slot_requests.h"
#include "app/slots/slots.h"
#include "app_fixture.h"

namespace slottest {

using slots::Slot;

inline Slot New() {
    Slot s = slots::kNoSlot;
    NewSlot(&s);
    return s;
}

// The connection the guest slots use, and the host slot request 0 opens.
constexpr uint16_t kConnection = 9;
inline Slot& OpenedHostSlot() {
    static Slot s = slots::kNoSlot;
    return s;
}

// Carries a request to the host side in a transfer buffer of its own and
// copies the reply back, as a network would.
inline int16_t Loopback(uint16_t connection, std::span<uint8_t> buffer, uint16_t* length) {
    std::vector<uint8_t> host(hostcall::kTransferBufferSize);
    std::memcpy(host.data(), buffer.data(), *length);
    const uint8_t code = host[2];
    if (code == 0) {  // open: the sharing layer's; here the file opened beforehand
        host[0] = uint8_t(OpenedHostSlot()), host[1] = uint8_t(OpenedHostSlot() < 0 ? 0xFF : 0);
        host[2] = 0, host[4] = 0, host[5] = 0;
        *length = 6;
    } else {
        slots::SetExecutingConnection(connection);
        slots::SlotRequestHandler(code)(host, int8_t(host[0]), length);
        slots::SetExecutingConnection(0);
    }
    if (*length > buffer.size()) *length = 0;
    std::memcpy(buffer.data(), host.data(), *length);
    return 0;
}

inline std::vector<uint8_t> Bytes(size_t n, uint8_t seed) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = uint8_t(seed + i * 7);
    return v;
}

// A length-prefixed string.
inline std::array<uint8_t, 256> PStr(const std::string& s) {
    std::array<uint8_t, 256> p{};
    p[0] = uint8_t(s.size());
    std::memcpy(p.data() + 1, s.data(), s.size());
    return p;
}

// A new file through a local slot (host_), and the slot a test works
// through (slot_): that slot itself, or with the parameter set a guest slot
// on the same file.
class LocalOrGuestTest : public apptest::AppTest, public ::testing::WithParamInterface<bool> {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        spec_ = Spec("V.QZ3");
        host_ = New();
        ASSERT_TRUE(CreateFileSlot(host_, &spec_, &file_));
        OpenedHostSlot() = host_;
        slot_ = host_;
        if (GetParam()) {
            hostcall::SetExchange(Loopback);
            slot_ = New();
            ASSERT_TRUE(OpenFileSlot(slot_, &spec_, nullptr, kConnection, 0));
            ASSERT_EQ(SlotEntry(slot_).kind, slots::SlotKind::kGuest);
        }
    }

    FileSpec spec_{};
    FileRecord file_{};
    Slot host_ = slots::kNoSlot;
    Slot slot_ = slots::kNoSlot;
};

}  // namespace slottest
