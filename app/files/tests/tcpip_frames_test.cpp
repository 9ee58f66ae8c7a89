// The frames of the TCP/IP module's conversation: what each side takes, in
// any pieces, and what ends a connection.
#include <gtest/gtest.h>

#include <vector>

#include "files/tcpip/session.h"

namespace {

using tcpnet::FrameType;
using tcpnet::Session;
using Bytes = std::vector<uint8_t>;

// Encodes one frame as the type byte, a three-byte length with the high byte first, then the
// payload: kReply with {9} gives 3, 0, 0, 1, 9.
Bytes Frame(FrameType type, const Bytes& payload) {
    return tcpnet::EncodeFrame(type, payload);
}
// The third payload byte counts the name after it, here 4 for PEER. The table below breaks this
// rule with a count of 5 before a single letter.
Bytes Hello() {
    return Frame(FrameType::kHello, {1, 0, 4, 'P', 'E', 'E', 'R'});
}
Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

TEST(TcpFramesTest, FramesAreTakenInAnyPieces) {
    // 4624 bytes is the longest call accepted; the next test declares one byte more and must be
    // refused.
    const Bytes call(4624, 0x5A);
    const Bytes stream =
        Join({Hello(), Frame(FrameType::kCall, call), Frame(FrameType::kCall, {1, 2}),
              Frame(FrameType::kListQuestion, {})});
    // The sizes cut the four-byte frame header at each byte, short of its end and exactly at its
    // end. 4000 splits the long payload, and the whole stream puts four frames into one Receive.
    for (size_t piece : {size_t(1), size_t(3), size_t(4), size_t(4000), stream.size()}) {
        Session host(Session::Role::kHost);
        for (size_t at = 0; at < stream.size(); at += piece)
            ASSERT_TRUE(host.Receive({stream.data() + at, std::min(piece, stream.size() - at)}));
        EXPECT_EQ(host.peerIdentity(), "PEER");
        ASSERT_EQ(host.calls().size(), 2u) << piece;
        EXPECT_EQ(host.calls()[0], call);
        EXPECT_EQ(host.calls()[1], (Bytes{1, 2}));
        EXPECT_EQ(host.listQuestions, 1);
        EXPECT_FALSE(host.midFrame());
    }
    EXPECT_EQ(Frame(FrameType::kReply, {9}), (Bytes{3, 0, 0, 1, 9}));
}

TEST(TcpFramesTest, WhatAPeerMayNotSendEndsTheConnection) {
    Bytes tooLong = Frame(FrameType::kCall, Bytes(4624));
    // Just the declared length grows, 0x1210 to 0x1211, and the payload stays at 4624 bytes. The
    // refusal must therefore come from the header; a session waiting for the last byte would
    // return true and fail the test.
    tooLong[2] = 0x12, tooLong[3] = 0x11;  // 4625
    const struct {
        const char* what;
        Session::Role role;
        bool callSent;
        Bytes stream;
    } cases[] = {
        {"a frame before the hello", Session::Role::kHost, false, Frame(FrameType::kCall, {1})},
        {"a second hello", Session::Role::kHost, false, Join({Hello(), Hello()})},
        {"a hello of the wrong length", Session::Role::kHost, false,
         Frame(FrameType::kHello, {1, 0, 5, 'P'})},
        {"too long", Session::Role::kHost, false, Join({Hello(), tooLong})},
        {"an unknown type", Session::Role::kHost, false, Join({Hello(), Frame(FrameType(9), {})})},
        {"a reply without a call", Session::Role::kGuest, false,
         Join({Hello(), Frame(FrameType::kReply, {1})})},
        {"two replies to one call", Session::Role::kGuest, true,
         Join({Hello(), Frame(FrameType::kReply, {1}), Frame(FrameType::kReply, {2})})},
        {"a call to a guest", Session::Role::kGuest, false,
         Join({Hello(), Frame(FrameType::kCall, {1})})},
        {"a notice to a host", Session::Role::kHost, false,
         Join({Hello(), Frame(FrameType::kNotice, {1})})},
        {"bytes after the goodbye", Session::Role::kHost, false,
         Join({Hello(), Frame(FrameType::kGoodbye, {}), Frame(FrameType::kCall, {1})})},
    };
    for (const auto& c : cases) {
        Session s(c.role);
        if (c.callSent) s.NoteCallSent();
        const bool taken = s.Receive(c.stream);
        // Being taken is allowed only where a goodbye arrived, and then the session must refuse
        // whatever comes next.
        EXPECT_FALSE(taken && !s.goodbyeReceived()) << c.what;
        if (taken) {
            EXPECT_FALSE(s.Receive(Frame(FrameType::kCall, {1}))) << c.what;
        }
        EXPECT_TRUE(s.calls().empty()) << c.what;
    }
}

TEST(TcpFramesTest, AGuestTakesOneReplyPerCallAndEveryNotice) {
    Session guest(Session::Role::kGuest);
    ASSERT_TRUE(guest.Receive(Join({Hello(), Frame(FrameType::kNotice, {4, 0, 1})})));
    // A reply is accepted only against a call noted here, while notices may come before the call
    // or ahead of its reply.
    guest.NoteCallSent();
    ASSERT_TRUE(
        guest.Receive(Join({Frame(FrameType::kNotice, {5}), Frame(FrameType::kReply, {7, 7})})));
    ASSERT_TRUE(guest.replyReady());
    EXPECT_EQ(guest.TakeReply(), (Bytes{7, 7}));
    EXPECT_EQ(guest.notices().size(), 2u);
    EXPECT_FALSE(guest.callOutstanding());
    guest.NoteCallSent();
    // An empty payload is still a complete reply.
    ASSERT_TRUE(guest.Receive(Frame(FrameType::kReply, {})));
    EXPECT_TRUE(guest.TakeReply().empty());
}

}  // namespace
