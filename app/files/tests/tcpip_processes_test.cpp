// The TCP/IP networking module between processes: a host and its guests,
// each a peer program of its own over 127.0.0.1, driven through pipes.
// Every wait is for a line a peer prints; a peer ends when its input
// closes, or at its own deadline should a test go wrong.
#include <gtest/gtest.h>

#include "peer_process.h"

namespace {

using peertest::Peer;

TEST(TcpProcessesTest, AHostServesTwoGuestsWithCallsAndNotices) {
    Peer host("host"), first("first"), second("second");
    const auto address = host.Host();
    ASSERT_EQ(address.second.rfind("sha256:", 0), 0u) << address.second;
    ASSERT_EQ(first.ConnectTo(address), "connected");
    const std::string firstId = host.Expect("guest ").substr(6);
    ASSERT_EQ(second.ConnectTo(address), "connected");
    ASSERT_NE(host.Expect("guest "), "");

    EXPECT_EQ(first.Ask("call 05AABB", ""), "reply 06AABB");
    EXPECT_EQ(second.Ask("call 0001200009", ""), "reply 0101200009");
    EXPECT_EQ(host.Ask("notice 00010400036B6579", "sent "), "sent 2");
    EXPECT_EQ(first.Ask("notices", ""), "notice 00010400036B6579");
    EXPECT_EQ(second.Ask("notices", ""), "notice 00010400036B6579");

    // One guest leaves; the host sees it gone and still serves the other.
    EXPECT_EQ(first.Ask("disconnect", ""), "disconnected");
    EXPECT_EQ(host.Expect("gone "), "gone " + firstId);
    EXPECT_EQ(second.Ask("call 7F", ""), "reply 80");
}

TEST(TcpProcessesTest, AGuestIsRefusedAHostWithAnotherKey) {
    Peer host("host"), other("other"), guest("guest");
    const auto address = host.Host();
    const auto otherAddress = other.Host();
    ASSERT_NE(address.second, otherAddress.second) << "each host makes its own key";
    EXPECT_EQ(guest.ConnectTo({address.first, otherAddress.second}), "error -1068");
}

// The host process dies while a call waits for its reply: the guest's
// call fails as a lost connection, long before the request time-out.
TEST(TcpProcessesTest, AHostKilledMidCallFailsTheGuestsCall) {
    Peer host("host"), guest("guest");
    const auto address = host.Host();
    ASSERT_EQ(guest.ConnectTo(address), "connected");
    ASSERT_NE(host.Expect("guest "), "");
    EXPECT_EQ(host.Ask("stall", "stalled"), "stalled");
    guest.Send("call 01020304");
    ASSERT_EQ(host.Expect("waiting"), "waiting") << "the call reached the host";
    host.Kill();
    EXPECT_EQ(guest.Expect(""), "error -1070") << "not -1072: the loss was seen";
    EXPECT_EQ(guest.Ask("call 01", ""), "error -1070");
}

}  // namespace
