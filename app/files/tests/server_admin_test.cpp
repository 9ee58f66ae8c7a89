// The administration client against a fake server that answers requests
// 47 to 51 as the wire description says: the bytes sent, the replies read
// within their length, the password's three tries, the privacy question
// and the password's bytes gone once the administration ends.
#include "app/files/server_admin.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "app/slots/host_call.h"
#include "app/support/scrambling.h"
#include "dialog_driver.h"
#include "loopback_support.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Replaces the host-call exchange with FakeExchange, which logs each request and answers from the
// FakeServer behind g_server. Some tests run OpenServerAdministration with queued dialog answers
// and then inspect the logged bytes; others call Probe, RefreshState or ReadStateReply directly on
// an AdminRecord. Pascal and Scrambled build the expected strings, while State and GuestBytes
// build replies that can then be damaged on purpose. The fake and the test hooks reach their data
// through globals, so the fixture sets these before each test and takes the fakes out afterwards.
Bytes Pascal(const std::string& s) {
    Bytes out{uint8_t(s.size())};
    out.insert(out.end(), s.begin(), s.end());
    return out;
}

// Uses the program's own scrambling, so the tests check where the scrambled password goes and not
// the scrambling itself. The length byte stays readable in out[0] and decides how much is copied.
Bytes Scrambled(const std::string& s) {
    uint8_t out[256];
    ScramblePString(Pascal(s).data(), out, 0);
    return Bytes(out, out + 1 + out[0]);
}

// The server: canned replies by request, every request logged.
struct FakeServer {
    std::vector<Bytes> log;
    Bytes probe{0, 4, 0, 50};  // admitted, level 4, 50 guests
    // Answers the separate admission question, which the client asks when the probe's reply is too
    // short. A 3 there leads to the password dialog.
    Bytes admission{3};
    std::string password = "secret";
    std::deque<Bytes> states;  // replies to 47; the last one repeats
    Bytes command{0}, files{0}, open{0};
};
// Points at the running fixture's server; null between tests, so FakeExchange must not be
// installed then.
FakeServer* g_server = nullptr;

Bytes LoginReply(const Bytes& request) {
    const Bytes want = Scrambled(g_server->password);
    // The password, length byte included, starts at byte 4 of the request. The size is tested
    // first, so a short request is answered as a wrong password and never read past its end.
    const bool ok = request.size() >= 4 + want.size() &&
                    std::equal(want.begin(), want.end(), request.begin() + 4);
    return Bytes{uint8_t(ok ? 0 : 1)};
}

// One buffer serves both ways: the request fills its first *length bytes, then the reply
// overwrites them and *length becomes the reply's size. Byte 2 selects the request and, for a
// login, byte 3 the sub-operation. An unlisted request gets an empty reply, still with result 0.
int16_t FakeExchange(uint16_t, std::span<uint8_t> b, uint16_t* length) {
    // Copied before the reply is written over it; the log needs the original bytes.
    const Bytes request(b.begin(), b.begin() + *length);
    g_server->log.push_back(request);
    Bytes reply;
    switch (request[2]) {
        case admin::kLogin:
            reply = request[3] == admin::kProbe   ? g_server->probe
                    : request[3] == admin::kLogIn ? LoginReply(request)
                                                  : g_server->admission;
            break;
        case admin::kState:
            reply = g_server->states.front();
            // The last reply is never removed, so front() stays valid however often the client
            // refreshes. The queue must start with at least one.
            if (g_server->states.size() > 1) g_server->states.pop_front();
            break;
        case admin::kCommand:
            reply = g_server->command;
            break;
        case admin::kListFiles:
            reply = g_server->files;
            break;
        case admin::kOpenFile:
            reply = g_server->open;
            break;
    }
    std::copy(reply.begin(), reply.end(), b.begin());
    *length = uint16_t(reply.size());
    return 0;
}

// A state reply: continuation, counts, generation, then the entries.
struct State {
    // Not zero when another part follows; the usage figures are then left out of this one.
    int8_t continuation = 0;
    uint16_t generation = 1;
    std::vector<std::string> folders;
    // Each name has a place byte: 0x81 is read back as folder 1 with the flag set.
    std::vector<std::pair<std::string, uint8_t>> databases;
    std::vector<Bytes> guests;  // each as its bytes
    std::vector<uint16_t> usage{7, 8, 9};
    // The head is six bytes: continuation, three one-byte counts, and the generation high byte
    // first. Tests patch bytes 1 and 3 afterwards to claim folders or guests that aren't there.
    Bytes Reply() const {
        Bytes b{uint8_t(continuation),  uint8_t(folders.size()),  uint8_t(databases.size()),
                uint8_t(guests.size()), uint8_t(generation >> 8), uint8_t(generation)};
        for (const std::string& f : folders) Append(&b, Pascal(f));
        for (const auto& [name, place] : databases) {
            Append(&b, Pascal(name));
            b.push_back(place);
        }
        for (const Bytes& g : guests) Append(&b, g);
        if (continuation == 0)
            for (uint16_t u : usage) Append(&b, {uint8_t(u >> 8), uint8_t(u)});
        return b;
    }
    static void Append(Bytes* b, const Bytes& more) {
        b->insert(b->end(), more.begin(), more.end());
    }
};

// Both times are minutes, high byte first: 1500 becomes 5, 220. The bitmap's length goes before it
// in one byte, so a cut entry can claim more bitmap than it has.
Bytes GuestBytes(const std::string& name, uint16_t connected, uint16_t idle, Bytes bitmap,
                 int second = 0) {
    Bytes b = Pascal(name);
    b.insert(b.end(), {uint8_t(connected >> 8), uint8_t(connected), uint8_t(idle >> 8),
                       uint8_t(idle), uint8_t(bitmap.size())});
    b.insert(b.end(), bitmap.begin(), bitmap.end());
    b.push_back(uint8_t(second));
    return b;
}

// What the hooks saw: each request as sent, and whether a wiped region
// still held a byte.
std::vector<Bytes> g_sent;
bool g_dirtyWipe = false;

class AdminTest : public loopbacktest::LoopbackTest {
  protected:
    // Saves the exchange the loopback setup left, so it can be put back. The default state reply
    // is an empty final part, which gives FakeExchange something to answer in tests that set no
    // states.
    void SetUp() override {
        LoopbackTest::SetUp();
        g_server = &server;
        previous = hostcall::CurrentExchange();
        hostcall::SetExchange(FakeExchange);
        g_sent.clear();
        g_dirtyWipe = false;
        admin::SetTestHooks(
            {[](std::span<const uint8_t> s) { g_sent.emplace_back(s.begin(), s.end()); },
             [](std::span<const uint8_t> s) {
                 // One byte that is not zero in any region reported as wiped marks the whole test,
                 // and the mark stays until the next SetUp.
                 if (std::any_of(s.begin(), s.end(), [](uint8_t b) { return b != 0; }))
                     g_dirtyWipe = true;
             }});
        shell::SetResponder(&driver);
        server.states = {State{}.Reply()};
    }
    void TearDown() override {
        EXPECT_TRUE(driver.Done());
        shell::SetResponder(&responder);
        admin::SetTestHooks({});
        // The real exchange returns before g_server is cleared, since FakeExchange uses that
        // pointer without a check, and before the loopback teardown.
        hostcall::SetExchange(previous);
        g_server = nullptr;
        LoopbackTest::TearDown();
    }
    // A record on a connection of the loopback module, as the
    // administration makes it.
    void Connect(admin::AdminRecord* r) {
        ASSERT_EQ(GetHostConnection(kServerAddress, &r->connection), 0);
        NewSlot(&r->slot);
        BindHostSlot(r->slot, r->connection);
    }
    // Undoes Connect in reverse: the slot bound to the connection is freed before the connection
    // is released.
    void Release(admin::AdminRecord* r) {
        SlotFreeId(r->slot);
        ReleaseHostConnection(nullptr, r->connection);
    }
    // Picks logged requests by their code in byte 2, keeping the order in which they were sent.
    std::vector<Bytes> Sent(uint8_t code) const {
        std::vector<Bytes> out;
        for (const Bytes& b : server.log)
            if (b[2] == code) out.push_back(b);
        return out;
    }
    void ExpectPassword(const std::string& typed) {
        // The text is captured by value because the dialog runs later, when the argument may be
        // gone.
        driver.Expect(8400, [typed](shell::Dialog& d) {
            apptest::Type(d, 3, typed);
            return int16_t(1);
        });
    }

    static constexpr uint8_t kServerAddress[36] = {0, 1, 'S', 'R', 'V'};
    static constexpr uint8_t kServerName[] = {6, 'C', 'e', 'n', 't', 'r', 'e'};
    FakeServer server;
    hostcall::Exchange previous = nullptr;
    apptest::DialogDriver driver{responder};
};

TEST_F(AdminTest, TheProbeTheLoginAndTheStateCarryTheirBytes) {
    server.probe = {3, 1};  // too short: 100 guests, level 3, and sub-operation 0 asked
    ExpectPassword("secret");
    driver.Expect(8403, [](shell::Dialog& d) {
        EXPECT_EQ(d.caption, "Quindoral Pro Server \"Centre\"");
        return int16_t(1);
    });
    OpenServerAdministration(kServerAddress, kServerName);
    const std::vector<Bytes> logins = Sent(admin::kLogin);
    // One request each for the probe, the admission question and the login itself.
    ASSERT_EQ(logins.size(), 3u);
    EXPECT_EQ(logins[0].size(), 8u);
    EXPECT_EQ(logins[0][3], admin::kProbe);
    EXPECT_EQ(logins[0][6] | logins[0][7], 0);
    EXPECT_EQ(logins[1].size(), 8u);
    EXPECT_EQ(logins[1][3], admin::kAskAdmission);
    const Bytes pw = Scrambled("secret");
    // Eight bytes surround the password's characters, so "secret" makes 14. The first two logins
    // are 8 bytes long, having no characters to carry.
    EXPECT_EQ(logins[2].size(), pw[0] + 8u);
    EXPECT_EQ(logins[2][3], admin::kLogIn);
    EXPECT_TRUE(std::equal(pw.begin(), pw.end(), logins[2].begin() + 4));
    EXPECT_EQ(logins[2][4 + pw.size()], 0);
    const std::vector<Bytes> states = Sent(admin::kState);
    ASSERT_EQ(states.size(), 1u);
    // Also 14 for "secret", but arranged differently: four bytes of head, two of generation, seven
    // of password with its length, and the continuation byte.
    EXPECT_EQ(states[0].size(), pw[0] + 8u);
    EXPECT_EQ(states[0][3], 0) << "statistic 0 at level 3";
    EXPECT_EQ(states[0][4] << 8 | states[0][5], 0) << "generation not known yet";
    EXPECT_TRUE(std::equal(pw.begin(), pw.end(), states[0].begin() + 6));
    EXPECT_EQ(states[0][6 + pw.size()], 0) << "the continuation byte";
    // The password travels only scrambled, and every place that held it is
    // wiped on the way out.
    const Bytes clear = Pascal("secret");
    // The search leaves out the length byte and looks for the six letters alone, anywhere in each
    // request.
    for (const Bytes& b : g_sent)
        EXPECT_EQ(std::search(b.begin(), b.end(), clear.begin() + 1, clear.end()), b.end());
    EXPECT_FALSE(g_dirtyWipe);
}

TEST_F(AdminTest, AWrongPasswordThreeTimesStartsOver) {
    server.probe = {3, 4, 0, 50};
    // Each try takes a password dialog and then an alert, queued in pairs.
    for (int i = 0; i < 3; ++i) {
        ExpectPassword("wrong");
        responder.ExpectAlert(10000, 1);
    }
    OpenServerAdministration(kServerAddress, kServerName);
    ASSERT_EQ(responder.shown().size(), 3u);
    EXPECT_EQ(responder.shown()[0].text,
              "Sorry, the administration password is incorrect. You may try again.");
    EXPECT_EQ(responder.shown()[2].text,
              "Sorry, the administration password is incorrect. Please start over.");
    // The third failure ends the administration without a single state request.
    EXPECT_TRUE(Sent(admin::kState).empty());
    EXPECT_FALSE(g_dirtyWipe);
}

TEST_F(AdminTest, TheProbeSetsTheLimits) {
    struct Case {
        Bytes probe;
        uint16_t guests;
        uint8_t level;
    };
    // Guests are held between 25 and 250: 10 is raised to 25, and 1, 0 means 256 and is lowered to
    // 250, while 60 stays. A first byte of 255 or a reply of three bytes falls back to 100 guests
    // and level 3, whatever else the reply says.
    for (const Case& c :
         {Case{{0, 5, 0, 10}, 25, 5}, Case{{0, 4, 1, 0}, 250, 4}, Case{{0, 2, 0, 60}, 60, 2},
          Case{{255, 9, 0, 60}, 100, 3}, Case{{0, 1, 0}, 100, 3}}) {
        SCOPED_TRACE(c.guests);
        server.probe = c.probe;
        server.admission = {0};
        admin::AdminRecord r;
        Connect(&r);
        bool needs = false, refused = false;
        EXPECT_TRUE(admin::Probe(&r, &needs, &refused));
        EXPECT_EQ(r.maxGuests, c.guests);
        EXPECT_EQ(r.level, c.level);
        Release(&r);
    }
}

TEST_F(AdminTest, StateRepliesAreReadWithinTheirBounds) {
    admin::AdminRecord r;
    r.maxGuests = 30;
    // 120 databases in two parts: the first 99 and the last are kept.
    State first, second;
    first.continuation = 1;
    for (int i = 0; i < 60; ++i)
        first.databases.push_back({"D" + std::to_string(i), uint8_t(0x81)});
    for (int i = 60; i < 120; ++i) second.databases.push_back({"D" + std::to_string(i), 0});
    // Forty letters, nine more than a kept name can hold.
    first.folders = {std::string(40, 'F')};
    // Every bitmap byte is 0x01, which marks databases 0, 8, 16 and so on, lowest bit first. Its
    // 200 bytes cover 1600 databases, far more than the list keeps.
    second.guests = {GuestBytes("Ann", 1500, 61, Bytes(200, 0x01), 255)};
    // The last argument is true for the first part of a refresh and false for the part that
    // continues it.
    ASSERT_TRUE(admin::ReadStateReply(&r, first.Reply(), true));
    ASSERT_TRUE(admin::ReadStateReply(&r, second.Reply(), false));
    // The first 99 keep their places, and the hundredth holds D119, the last one sent.
    ASSERT_EQ(r.databases.size(), 100u);
    EXPECT_EQ(std::string(r.databases[98].name.begin() + 1, r.databases[98].name.begin() + 4),
              "D98");
    EXPECT_EQ(std::string(r.databases[99].name.begin() + 1, r.databases[99].name.begin() + 5),
              "D119");
    EXPECT_EQ(r.databases[0].folder, 1);
    EXPECT_TRUE(r.databases[0].flag);
    EXPECT_EQ(r.folders[0][0], 31) << "names are cut to 31 characters";
    ASSERT_EQ(r.guests.size(), 1u);
    EXPECT_EQ(r.guests[0].connectedFor, 1500);
    EXPECT_TRUE(r.guests[0].flag);
    EXPECT_EQ(r.guests[0].uses[0], admin::kUses);
    EXPECT_EQ(r.guests[0].uses[8], admin::kUses);
    EXPECT_EQ(r.guests[0].uses[1], 0);
    // These come from the second part; the first said more would follow and so carried none.
    EXPECT_EQ(r.usage, (std::array<uint16_t, 3>{7, 8, 9}));

    // Counts that pass the bytes: the parse ends, what was read is kept.
    State lying;
    lying.continuation = 1;
    lying.generation = 2;
    lying.folders = {"A", "B"};
    Bytes reply = lying.Reply();
    // The reply holds two folders in ten bytes but now claims 200, so reading must stop at the end
    // of the bytes and not at the count.
    reply[1] = 200;  // folders claimed
    reply[3] = 50;   // guests claimed
    EXPECT_FALSE(admin::ReadStateReply(&r, reply, true));
    EXPECT_EQ(r.folders.size(), 2u) << "another generation: the lists read afresh";
    EXPECT_TRUE(r.databases.empty());
    Bytes truncated = GuestBytes("Bob", 1, 2, Bytes(10, 0xFF));
    // Bob's entry shrinks from 20 bytes to 15: nine up to the bitmap's length, then six of the ten
    // bitmap bytes it promises. An entry cut like this is not added to the guests.
    truncated.resize(truncated.size() - 5);
    State head;
    head.generation = 2;
    Bytes short_ = head.Reply();
    short_[3] = 1;
    // Removes the usage figures Reply added, so the guest's bytes come directly after the head.
    short_.resize(6);
    short_.insert(short_.end(), truncated.begin(), truncated.end());
    EXPECT_FALSE(admin::ReadStateReply(&r, short_, false));
    EXPECT_TRUE(r.guests.empty());
    // Three bytes are fewer than the six of the head.
    EXPECT_FALSE(admin::ReadStateReply(&r, Bytes{0, 0, 0}, true));
}

TEST_F(AdminTest, ARefusalEndsTheAdministration) {
    admin::AdminRecord r;
    Connect(&r);
    // A refusal is a reply of one byte, without the counts of a normal state.
    server.states = {Bytes{admin::kRefused}};
    admin::RefreshState(&r);
    EXPECT_TRUE(r.Over());
    // The log's length is kept because the second refresh must return without reaching the
    // exchange.
    const size_t sent = server.log.size();
    admin::RefreshState(&r);
    EXPECT_EQ(server.log.size(), sent) << "nothing more is asked";
    server.states = {Bytes{}};
    // A fresh record is needed, since the first one is over and would ask nothing. Here the
    // exchange succeeds but brings no bytes, which counts as no reply.
    admin::AdminRecord silent;
    Connect(&silent);
    admin::RefreshState(&silent);
    EXPECT_EQ(silent.status, admin::kNoReply);
    EXPECT_TRUE(silent.Unavailable());
    Release(&silent);
    Release(&r);
}

TEST_F(AdminTest, ChangingTheStatisticRefreshesAtOnce) {
    server.probe = {0, 4, 0, 50};
    // Admitted without a password, so no password dialog is queued.
    server.admission = {0};
    server.states = {State{}.Reply()};
    driver.Expect(8403, [](shell::Dialog& d) {
        // The menu's values start at 1 and statistics at 0, so choosing 3 asks for statistic 2,
        // sent as 66 at level 4.
        d.Item(7)->value = 3;  // "Disk"
        return int16_t(7);
    });
    driver.Expect(8403, [](shell::Dialog& d) {
        EXPECT_EQ(d.Item(28)->text, "7");
        return int16_t(1);
    });
    OpenServerAdministration(kServerAddress, kServerName);
    const std::vector<Bytes> states = Sent(admin::kState);
    // One request comes from opening the dialog and one from the change of statistic.
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(states[0][3], 64) << "level 4: 64 added";
    EXPECT_EQ(states[1][3], 64 + 2);
    // The first reply gave generation 1, and the second request sends it back.
    EXPECT_EQ(states[1][4] << 8 | states[1][5], 1) << "the generation known";
}

TEST_F(AdminTest, AModuleThatDoesNotSayAsksBeforeThePasswordGoes) {
    StopSharing();
    // The protocol is switched in the stored preferences before the client starts again with
    // another module.
    ML_WriteOrleskProfileString("4.0 Preferences", "Network Protocol", "OPENLOOP.NET");
    uint8_t name[256] = {4, 'H', 'o', 's', 't'};
    ASSERT_TRUE(StartNetworkClient(name));
    // Set again after the start, so the fake answers whatever exchange the start may have left in
    // place.
    hostcall::SetExchange(FakeExchange);
    server.probe = {3, 4, 0, 50};
    // Cancelling the question must stop before the password dialog; none is queued, so nothing
    // could answer one.
    responder.ExpectAlert(8409, 2);  // Cancel, the default
    OpenServerAdministration(kServerAddress, kServerName);
    EXPECT_EQ(Sent(admin::kLogin).size(), 1u) << "the probe only";
}

// Formatting needs no server or connection, so the plain application fixture is enough.
class AdminTimeTest : public apptest::AppTest {};

TEST_F(AdminTimeTest, HoursMinutesAndDays) {
    struct Case {
        uint16_t minutes;
        std::string text;
    };
    // Below a day the hours have no leading zero; from 1440 minutes on, days come first and hours
    // take two digits. The largest 16-bit value, 65535, is 45 days (64800) and 735 minutes, or
    // 12:15.
    for (const Case& c : {Case{0, "0:00"}, Case{61, "1:01"}, Case{1439, "23:59"},
                          Case{1440, "1 00:00"}, Case{65535, "45 12:15"}}) {
        uint8_t text[256];
        admin::FormatAdminTime(c.minutes, text);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), c.text);
    }
}

}  // namespace
