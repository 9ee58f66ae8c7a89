// The TCP/IP networking module between a host and guests of this process
// over 127.0.0.1: TLS, the hosts file and the pinned keys, calls, notices,
// time-outs and peers that break the protocol.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/files/net_module.h"
#include "app/files/network_client.h"
#include "app/files/sharing.h"
#include "app_fixture.h"
#include "loopback_support.h"
#include "plat/net.h"
#include "plat/ui_input.h"
#include "toolbox/datetime.h"
#include "toolbox/settings.h"
#include "win/modules.h"
#include "win/winsock.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Address = std::array<uint8_t, 36>;

// Connect gives this both for an address missing from the hosts file and for a key that is not
// accepted.
constexpr int16_t kRefused = -1068;
constexpr int16_t kConnectionGone = -1070;
// A time-out gives this once; the connection is given up with it, so the next call gets
// kConnectionGone.
constexpr int16_t kNoReply = -1072;

// Builds the 36-byte address: 4 in byte 1, the port in bytes 2 and 3 and the IPv4 address in bytes
// 4 to 7, high bytes first, the rest zero. Port 5151 is 0x141F and becomes 0x14, 0x1F.
Address TcpAddress(uint16_t port, uint32_t ipv4 = 0x7F000001) {
    Address a{};
    a[1] = 4;
    a[2] = uint8_t(port >> 8), a[3] = uint8_t(port);
    a[4] = uint8_t(ipv4 >> 24), a[5] = uint8_t(ipv4 >> 16), a[6] = uint8_t(ipv4 >> 8);
    a[7] = uint8_t(ipv4);
    return a;
}

// What this process does as host while it waits as guest: the guests the
// module announced, served by echoing each request with its first byte
// raised by one.
struct HostSide {
    // Kept in order of announcement and not pruned when a guest leaves, so back() is the newest
    // connection.
    std::vector<uint16_t> guests;
    int served = 0;
    // When false, guests are still accepted but their calls stay unanswered, which is how a silent
    // host is played.
    bool serving = true;
    int windowAnswers = 0;
};
// The module's call-backs carry no context argument, so they reach the running test's HostSide
// through this pointer. SetUp sets it before the module starts, and TearDown clears it after the
// module is gone.
HostSide* g_host = nullptr;

void WINAPI NewGuest(uint16_t id) {
    g_host->guests.push_back(id);
}
// The request buffer is also the reply buffer. Leaving the length alone sends back as many bytes
// as came in.
void WINAPI Echo(uint8_t* buffer, uint16_t* length) {
    ++buffer[0];
    ++g_host->served;
    (void)length;
}
// Passed as the wait call-back of Connect and Call, this lets one thread be both ends: while the
// guest side waits, each turn runs the service, takes new guests and answers their requests.
// Without it a call to this same process would wait for a reply nobody sends.
void WINAPI ServeHost(net::WaitRecord*) {
    if (auto message = net::Bound<net::WindowMessageEntry>(5))
        g_host->windowAnswers += message(0x41A, 0, 0) & 0xFF;
    net::Bound<net::ServiceEntry>(3)();
    net::Bound<net::AcceptGuestsEntry>(19)(NewGuest);
    if (!g_host->serving) return;
    for (uint16_t id : g_host->guests) net::Bound<net::ServeGuestEntry>(20)(id, Echo);
}
// Runs the module's service until the condition holds or five seconds pass.
template <typename Condition>
bool Until(Condition condition) {
    // The steady clock keeps the limit right even if the system time is changed during the test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The condition is tried before each service turn and may do work of its own, such as
    // receiving notices or serving a guest.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        net::Bound<net::ServiceEntry>(3)();
        std::this_thread::yield();
    }
    return true;
}

class TcpModuleTest : public loopbacktest::LoopbackTest {
  protected:
    // The settings are written before Start because the module takes them up when it starts. The
    // sockets are counted before it too, so that the listening socket must be gone again at the
    // end.
    void SetUp() override {
        AppTest::SetUp();
        g_host = &host_;
        // Port 0 lets the system choose a free port, so test processes running side by side do not
        // collide. Start then asks the module which one it got.
        Set("Port", "0");
        Set("Listen Address", "127.0.0.1");
        Set("Location Of Hosts File", "C:\\HOSTS.TXT");
        socketsBefore_ = plat::OpenSocketCount();
        Start();
    }
    void TearDown() override {
        // A test's own idle hook may hold its locals: the fixture's again.
        plat::SetIdleHook([this](const plat::IdleState& state) { return responder.ActOn(state); });
        // Unloading comes before the count, since the module holds its listening socket until
        // then, and before g_host is cleared, since its call-backs use that pointer.
        UnloadNetworkModule();
        EXPECT_EQ(plat::OpenSocketCount(), socketsBefore_) << "a socket was left open";
        g_host = nullptr;
        AppTest::TearDown();
    }
    static void Set(const char* key, const char* value) {
        ML_WriteOrleskProfileString("4.0 TCP", key, value);
    }
    // Also used by tests to restart the module after UnloadNetworkModule. The port can differ
    // after each start, so hosts lines must be written again afterwards.
    void Start() {
        ML_WriteOrleskProfileString("4.0 Preferences", "Network Protocol", "TCPIP.NET");
        // A length byte followed by the text. If the start fails, the same buffer holds the
        // reason, which is why the assertion prints it.
        uint8_t name[256] = {4, 'H', 'o', 's', 't'};
        ASSERT_TRUE(StartNetworkClient(name)) << std::string(name + 1, name + 1 + name[0]);
        HMODULE m = net::Entries().library;
        port_ = Control<uint16_t(WINAPI*)()>(m, "TcpListeningPort")();
        // Room for "sha256:" (7), 64 hex digits and the closing zero: 72.
        char print[72];
        Control<void(WINAPI*)(char*)>(m, "TcpHostFingerprint")(print);
        fingerprint_ = print;
        recordHex = Control<void(WINAPI*)(BOOL)>(m, "TcpRecordHex");
        recording = Control<uint32_t(WINAPI*)(char*, uint32_t)>(m, "TcpRecording");
    }
    // Replaces the whole file. Connect sees the new contents without a restart, as the key test
    // relies on between its cases.
    void WriteHosts(const std::string& text) const { std::ofstream(host("HOSTS.TXT")) << text; }
    // One hosts line: address and port, name, fingerprint. An empty fingerprint lists the host
    // without a pinned key, so an unknown key leads to the question.
    std::string Listed(const std::string& fingerprint) const {
        return "127.0.0.1:" + std::to_string(port_) + " self " + fingerprint + "\n";
    }
    // Returns 0 and sets the id, or returns an error and leaves the id at 0. ServeHost runs during
    // the wait, so this process can accept its own connection.
    int16_t Connect(uint16_t* id, const Address& address) {
        net::WaitRecord wait{2, 0, TickCount()};
        return net::Bound<net::ConnectEntry>(16)(address.data(), id, ServeHost, &wait);
    }
    // Sends the first five bytes of the request and replaces it with the reply, or empties it on
    // an error. The buffer is widened to 4624 first because a reply may be longer than the
    // request: the Python host answers five bytes with six.
    int16_t Call(uint16_t id, Bytes& request) {
        request.resize(4624);
        uint16_t length = 5;
        net::WaitRecord wait{2, 0, TickCount()};
        const int16_t error =
            net::Bound<net::CallEntry>(18)(id, request.data(), &length, ServeHost, &wait);
        request.resize(error == 0 ? length : 0);
        return error;
    }
    // A command's exit status and output, while this copy serves its
    // guests as its idle time would.
    static std::pair<int, std::string> RunWhileHosting(const std::string& command) {
        // Only this flag is shared while both threads run. The output and the status are read
        // after join, so they need no lock.
        std::atomic<bool> done{false};
        std::string output;
        int status = -1;
        // Reading the pipe blocks until the command ends, and the command itself waits for this
        // host. The reading therefore gets its own thread, and the polling stays on the thread
        // that runs the module.
        std::thread peer([&] {
            FILE* p = popen((command + " 2>&1").c_str(), "r");
            char line[512];
            while (p && std::fgets(line, sizeof line, p)) output += line;
            status = p ? pclose(p) : -1;
            done = true;
        });
        while (!done) {
            PollHostsNow();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        peer.join();
        return {status, output};
    }
    // The Linux path of a file in the maker's settings folder.
    std::string InSettingsFolder(const std::string& name) const {
        // The folder comes as a DOS path. Its leading "C:\" is checked and cut off, three
        // characters, and host() maps the remainder to the Linux side.
        char folder[260] = {};
        EXPECT_TRUE(GetOrleskDir(folder));
        std::string path = folder;
        EXPECT_EQ(path.rfind("C:\\", 0), 0u) << path;
        if (path.back() != '\\') path += '\\';
        return host(path.substr(3) + name);
    }
    static void Disconnect(uint16_t id) { net::Bound<net::DisconnectEntry>(17)(id, nullptr, 0); }

    HostSide host_;
    uint16_t port_ = 0;
    std::string fingerprint_;
    // The count from before the module started; TearDown expects exactly this number again.
    int socketsBefore_ = 0;
};

TEST_F(TcpModuleTest, TheModuleIsListedByItsNameAndTheWrongOneIsNot) {
    std::vector<std::string> names;
    for (const NetworkModuleChoice& c : ListNetworkModules())
        names.push_back(
            c.fileName + "=" +
            std::string(c.displayName.begin() + 1, c.displayName.begin() + 1 + c.displayName[0]));
    // Sorted so that the test does not depend on the order in which the modules are found.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"LOOPBACK.NET=Loopback", "OPENLOOP.NET=Loopback",
                                               "TCPIP.NET=TCP/IP"}))
        << "OPENLOOP.NET: the loopback module without its privacy export, for the tests";
    // Asking a module for its name means loading it, so a handle still present here would show
    // that the listing had kept one.
    EXPECT_EQ(GetModuleHandleA("NOIDENT.NET"), nullptr);
    EXPECT_EQ(GetModuleHandleA("LOOPBACK.NET"), nullptr) << "freed at once";
    uint8_t display[64] = {9};
    EXPECT_TRUE(GetNetworkModuleName("LOOPBACK.NET", display));
    EXPECT_EQ(std::string(display + 1, display + 1 + display[0]), "Loopback");
    // The length byte is 8 from "Loopback" when the first refusal comes, so the 0 shows that a
    // refusal empties the name instead of leaving the earlier one.
    for (const char* refused : {"NOIDENT.NET", "GONE.NET", ""}) {
        EXPECT_FALSE(GetNetworkModuleName(refused, display)) << refused;
        EXPECT_EQ(display[0], 0) << refused;
    }
    EXPECT_EQ(GetModuleHandleA("LOOPBACK.NET"), nullptr);
}

TEST_F(TcpModuleTest, AddressesCompareByFamilyPortAndAddress) {
    const Address local{};
    EXPECT_TRUE(SameNetworkAddress(local.data(), local.data()));
    EXPECT_TRUE(SameNetworkAddress(TcpAddress(5151).data(), TcpAddress(5151).data()));
    // The port alone, then the IPv4 address alone, is enough to make two addresses differ.
    EXPECT_FALSE(SameNetworkAddress(TcpAddress(5151).data(), TcpAddress(5152).data()));
    EXPECT_FALSE(SameNetworkAddress(TcpAddress(5151).data(), TcpAddress(5151, 0x7F000002).data()));
    EXPECT_FALSE(SameNetworkAddress(local.data(), TcpAddress(5151).data()));
    // Local addresses must still compare when no module is there to ask.
    UnloadNetworkModule();
    EXPECT_TRUE(SameNetworkAddress(local.data(), local.data())) << "without the module";
}

// A host listed without a fingerprint is asked about in the module's
// message box, answered here by its buttons' keys.
TEST_F(TcpModuleTest, AHostIsTrustedOnlyByItsPinnedKey) {
    const std::string other = "sha256:" + std::string(64, '0');
    const struct {
        const char* what;
        std::string hosts;
        std::string known;  // the known-hosts file before
        int key;            // the box's answer; 0: no question may come
        int16_t result;
    } cases[] = {
        {"listed fingerprint", Listed(fingerprint_), "", 0, 0},
        {"listed mismatch", Listed(other), "", 0, kRefused},
        {"unlisted key, accepted", Listed(""), "", 'Y', 0},
        {"unlisted key, declined", Listed(""), "", 'N', kRefused},
        {"changed key", Listed(""), "127.0.0.1:" + std::to_string(port_) + " " + other + "\n", 0,
         kRefused},
    };
    // The question names the host and shows its key's fingerprint.
    const std::string question =
        "\"self\" is not yet known. Its key's fingerprint is\n" + fingerprint_;
    int asked = 0, unanswered = 0;
    // Counts the key questions, split by whether the responder had an answer ready. With key 0
    // none is prepared, so an unexpected question shows up in unanswered.
    plat::SetIdleHook([&](const plat::IdleState& state) {
        const bool isQuestion = state.detail.find("is not yet known") != std::string::npos;
        if (responder.ActOn(state)) {
            asked += isQuestion;
            return true;
        }
        unanswered += isQuestion;
        return false;
    });
    const std::string knownPath = InSettingsFolder("QXKNOWN.TXT");
    for (const auto& c : cases) {
        WriteHosts(c.hosts);
        // An accepted key is remembered in this file. Left in place, the yes of one case would
        // answer the question of the next.
        std::remove(knownPath.c_str());
        if (!c.known.empty()) std::ofstream(knownPath) << c.known;
        asked = 0;
        if (c.key) responder.ExpectBox(question, c.key);
        uint16_t id = 0;
        EXPECT_EQ(Connect(&id, TcpAddress(port_)), c.result) << c.what;
        EXPECT_EQ(asked, c.key ? 1 : 0) << c.what;
        EXPECT_EQ(unanswered, 0) << c.what << ": a question came that should not";
        // A refused connection has no id to close and no second connect to try.
        if (c.result != 0) {
            EXPECT_EQ(id, 0) << c.what;
            continue;
        }
        Disconnect(id);
        // Asked once: the answer is remembered.
        EXPECT_EQ(Connect(&id, TcpAddress(port_)), 0) << c.what;
        EXPECT_EQ(asked, c.key ? 1 : 0) << c.what;
        EXPECT_EQ(unanswered, 0) << c.what;
        Disconnect(id);
    }
}

// The user reads the fingerprint longer than the host waits for a guest's
// hello (5 s), while the host goes on with its own work: the yes still
// connects. Long: its own process.
class TcpSlowAnswerTest : public TcpModuleTest {};
TEST_F(TcpSlowAnswerTest, AYesSlowerThanTheHostWaitsStillConnects) {
    using namespace std::chrono;
    WriteHosts(Listed(""));
    responder.ExpectBox("is not yet known", 'Y');
    // The zero time point means the box has not been seen yet; the first sight of it starts the
    // six seconds.
    steady_clock::time_point shown{};
    plat::SetIdleHook([&](const plat::IdleState& state) {
        if (state.detail.find("is not yet known") != std::string::npos) {
            if (shown == steady_clock::time_point{}) shown = steady_clock::now();
            // For six seconds, one more than the host's limit, the box is left unanswered while
            // the service keeps running. The host's wait for the hello can thus really run out
            // before the yes is given.
            if (steady_clock::now() - shown < seconds(6)) {
                net::Bound<net::ServiceEntry>(3)();
                std::this_thread::sleep_for(milliseconds(10));
                return true;
            }
        }
        return responder.ActOn(state);
    });
    uint16_t id = 0;
    ASSERT_EQ(Connect(&id, TcpAddress(port_)), 0);
    // A served call proves that the connection works in both directions, beyond Connect having
    // returned 0.
    Bytes request{1, 2, 3, 4, 5};
    EXPECT_EQ(Call(id, request), 0);
    EXPECT_EQ(request, (Bytes{2, 2, 3, 4, 5}));
    Disconnect(id);
}

TEST_F(TcpModuleTest, AHostNotInTheHostsFileIsNeverConnectedTo) {
    WriteHosts(Listed(fingerprint_));
    // Counted with the module running, so its listening socket is included and any further socket
    // would show.
    const int open = plat::OpenSocketCount();
    // Starts at 7 so that the 0 checked below must have been written by the refused Connect.
    uint16_t id = 7;
    // The right address with the wrong port, then the right port with the wrong address: the hosts
    // line must match in both.
    EXPECT_EQ(Connect(&id, TcpAddress(uint16_t(port_ + 1))), kRefused);
    EXPECT_EQ(Connect(&id, TcpAddress(port_, 0x7F000002)), kRefused);
    EXPECT_EQ(id, 0);
    EXPECT_EQ(plat::OpenSocketCount(), open) << "no socket was even made";
}

TEST_F(TcpModuleTest, CallsAndNoticesTravelBothWays) {
    WriteHosts(Listed(fingerprint_));
    uint16_t id = 0;
    ASSERT_EQ(Connect(&id, TcpAddress(port_)), 0);
    // Switched on before the calls, so that their payload bytes appear in the record read further
    // down.
    recordHex(TRUE);
    for (uint8_t n = 0; n < 3; ++n) {
        Bytes request{n, 1, 32, 0, 9};
        ASSERT_EQ(Call(id, request), 0);
        EXPECT_EQ(request, (Bytes{uint8_t(n + 1), 1, 32, 0, 9}));
    }
    EXPECT_EQ(host_.served, 3);
    EXPECT_GT(host_.windowAnswers, 0) << "a waiting call is announced";
    ASSERT_EQ(host_.guests.size(), 1u);

    // A notice from the host reaches the guest's notice call-back.
    static Bytes received;
    // Static like received, because the call-back is a plain function pointer and its lambda
    // cannot capture locals.
    static uint16_t from = 0;
    received.clear();
    const Bytes notice{0, 1, 4, 0, 3, 'k', 'e', 'y'};
    net::Bound<net::SendNoticeEntry>(14)(host_.guests[0], notice.data(), uint16_t(notice.size()),
                                         nullptr, nullptr);
    uint8_t buffer[256];
    net::WaitRecord wait{2, 0, TickCount()};
    // The condition itself asks for notices, so every turn both runs the service and looks for an
    // arrival.
    EXPECT_TRUE(Until([&] {
        net::Bound<net::ReceiveNoticesEntry>(15)(
            buffer, 254,
            [](uint16_t c, const uint8_t* n, uint16_t length) {
                from = c;
                received.assign(n, n + length);
            },
            ServeHost, &wait);
        return !received.empty();
    }));
    EXPECT_EQ(received, notice);
    // The notice is reported under the guest's own connection id, not the id the host used to send
    // it.
    EXPECT_EQ(from, id);

    // The first call, with no buffer, tells the size; the second fills a string one byte longer
    // than that.
    std::string record(recording(nullptr, 0) + 1, '\0');
    recording(record.data(), uint32_t(record.size()));
    // The first request {0, 1, 32, 0, 9} in hex, sent as frame type 2. Its echo comes back as type
    // 3 with the first byte raised to 01.
    EXPECT_NE(record.find("> 2 0001200009\n"), std::string::npos) << record;
    EXPECT_NE(record.find("< 3 0101200009\n"), std::string::npos) << record;

    // The guest's goodbye ends the host's side.
    Disconnect(id);
    // Serving a guest returns nonzero once that guest has gone; the host then closes its own side.
    EXPECT_TRUE(Until([&] { return net::Bound<net::ServeGuestEntry>(20)(host_.guests[0], Echo); }));
    net::Bound<net::CloseGuestEntry>(9)(host_.guests[0]);
}

TEST_F(TcpModuleTest, AHostThatStopsAnsweringOrGoesFailsTheCall) {
    // The time-out is read when the module starts, hence the restart. One second keeps the
    // unanswered call short.
    Set("Request Timeout", "1");
    UnloadNetworkModule();
    Start();
    WriteHosts(Listed(fingerprint_));
    uint16_t id = 0;
    ASSERT_EQ(Connect(&id, TcpAddress(port_)), 0);
    // The host goes on accepting and running its service, so the call fails for want of a reply
    // and not for a lost connection.
    host_.serving = false;
    Bytes request{0, 1, 32, 0, 0};
    EXPECT_EQ(Call(id, request), kNoReply);
    EXPECT_EQ(Call(id, request), kConnectionGone) << "the connection was given up";
    Disconnect(id);

    // A host gone while a call waits fails it at once.
    ASSERT_EQ(Connect(&id, TcpAddress(port_)), 0);
    // The list still holds the first connection's id, so the newest guest is the last entry.
    const uint16_t hostSide = host_.guests.back();
    net::Bound<net::CloseGuestEntry>(9)(hostSide);
    EXPECT_EQ(Call(id, request), kConnectionGone);
    Disconnect(id);
}

TEST_F(TcpModuleTest, APeerThatSendsGarbageIsDroppedWhileOthersAreServed) {
    WriteHosts(Listed(fingerprint_));
    SOCKET raw = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port_);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(raw, reinterpret_cast<const sockaddr*>(&to), sizeof to), 0);
    // Starts like the header of a TLS handshake record that announces five bytes, but text
    // follows, so the host must give up during the handshake.
    const char garbage[] = "\x16\x03\x01\x00\x05hello, this is no handshake";
    ASSERT_GT(send(raw, garbage, sizeof garbage, 0), 0);

    uint16_t id = 0;
    ASSERT_EQ(Connect(&id, TcpAddress(port_)), 0);
    Bytes request{4, 1, 32, 0, 0};
    ASSERT_EQ(Call(id, request), 0);
    EXPECT_EQ(request[0], 5);
    // The raw connection was accepted by the listener but never finished a handshake, and so must
    // not reach NewGuest.
    EXPECT_EQ(host_.guests.size(), 1u) << "only the real guest was announced";
    // The garbage's connection was closed by the host.
    u_long nonBlocking = 1;
    // A blocking recv would stop the one thread that runs the host's service, and the close it
    // waits for would not come.
    ioctlsocket(raw, FIONBIO, &nonBlocking);
    EXPECT_TRUE(Until([&] {
        char bytes[256];
        const int got = recv(raw, bytes, sizeof bytes, 0);
        // Zero is an orderly close, and an error other than "would block" is a broken connection.
        // Bytes received first, such as an alert, just lead to another turn.
        return got == 0 || (got < 0 && WSAGetLastError() != WSAEWOULDBLOCK);
    }));
    closesocket(raw);
    Disconnect(id);
}

TEST_F(TcpModuleTest, HostsAndPublishedFilesAreListed) {
    // Two lines are usable: this host, and one without a fingerprint. The comment, the bad
    // address, the port above 65535 and the fingerprint that is too short must be skipped without
    // spoiling the others.
    WriteHosts("# the office\n" + Listed(fingerprint_) +
               "10.0.0.9 other\n"
               "not-an-address x\n"
               "10.0.0.10:99999 badport\n"
               "10.0.0.11 shortprint sha256:12\n");
    EXPECT_EQ(net::Bound<net::ListZonesEntry>(10)(nullptr, nullptr, 0), nullptr);
    uint8_t* hosts = net::Bound<net::ListHostsEntry>(11)(nullptr, nullptr, 0);
    ASSERT_NE(hosts, nullptr);
    uint16_t count = 0;
    // The list is a two-byte count and then records of 76 bytes: 36 of address, a length byte and
    // the name. The first record's name starts at 2 + 37 = 39, and the second record starts at 2 +
    // 76 = 78.
    std::memcpy(&count, hosts, 2);
    ASSERT_EQ(count, 2);
    const Address self = TcpAddress(port_);
    EXPECT_EQ(Bytes(hosts + 2, hosts + 38), Bytes(self.begin(), self.end()));
    EXPECT_EQ(std::string(hosts + 2 + 37, hosts + 2 + 37 + hosts[2 + 36]), "self");
    EXPECT_EQ(std::string(hosts + 78 + 37, hosts + 78 + 37 + hosts[78 + 36]), "other");
    net::Bound<net::FreeListEntry>(7)(hosts);

    // The published list begins with its count, high byte first, followed by entries of 36 bytes
    // that each hold a length byte and a name. The names go in unsorted on purpose for the check
    // below.
    Bytes list{0x00, 0x02};
    for (const char* name : {"ZEBRA", "APPLE"}) {
        Bytes entry(36);
        entry[0] = uint8_t(std::strlen(name));
        std::memcpy(&entry[1], name, entry[0]);
        list.insert(list.end(), entry.begin(), entry.end());
    }
    ASSERT_EQ(
        net::Bound<net::PublishFilesEntry>(12)(list.data(), uint32_t(list.size()), nullptr, 0), 0);
    uint16_t length = 0;
    // The module asks its own listening side over TCP, so BrowseStep is handed over to run during
    // the wait.
    uint8_t* files = net::Bound<net::ListHostFilesEntry>(13)(TcpAddress(port_).data(), &length,
                                                             sharing::BrowseStep, 0);
    ASSERT_NE(files, nullptr);
    ASSERT_EQ(length, 2 + 2 * 36);
    // The first name's text starts at 2 + 1 = 3, the second's at 2 + 36 + 1 = 39. APPLE comes
    // first although ZEBRA was published first.
    EXPECT_EQ(std::string(files + 3, files + 8), "APPLE");
    EXPECT_EQ(std::string(files + 39, files + 44), "ZEBRA");
    // A file list is given back through entry 8, the host list above through entry 7.
    net::Bound<net::FreeListEntry>(8)(files);
}

TEST_F(TcpModuleTest, AGuestOpensAHostedFileAndStopSharingClosesItsConnection) {
    WriteHosts(Listed(fingerprint_));
    ASSERT_NE(HostFile("SHARED.QZ3"), nullptr);
    FileSpec spec = GuestSpec("SHARED.QZ3");
    const Address address = TcpAddress(port_);
    // With this host's TCP address in the spec, the open goes through the network module although
    // the file is hosted by this same process.
    std::copy(address.begin(), address.end(), spec.bytes + file_spec::kAddress);
    DocumentRecord* first = nullptr;
    ASSERT_EQ(OpenDocument(&first, nullptr, &spec, kOpenHidden, nullptr, kOpenIsDatabase, nullptr,
                           nullptr),
              0);
    EXPECT_EQ(SlotEntry(first->workingFile).kind, slots::SlotKind::kGuest);
    EXPECT_EQ(sharing::GuestConnectionCount(), 1) << "this copy hosts its own guest";
    const uint16_t connection = SlotEntry(first->workingFile).connection;
    EXPECT_NE(connection, 0);

    // Called with the guest document still open: sharing must end its connection and unload the
    // module regardless.
    StopSharing();
    EXPECT_FALSE(sharing::NetworkLoaded());
    EXPECT_EQ(GetModuleHandleA("TCPIP.NET"), nullptr);
}

// A peer written apart from the module, from its description alone.
TEST_F(TcpModuleTest, APythonPeerIsServedAsGuestAndAnswersAsHost) {
    const std::string script = std::string(QX_TEST_SCRIPTS) + "/tcp_peer_check.py";
    ASSERT_NE(HostFile("SHARED.QZ3"), nullptr);
    // The script connects as guest and is given the port and the fingerprint to expect; this copy
    // has to be polled meanwhile to answer it.
    const auto [status, output] = RunWhileHosting("python3 " + script + " guest " +
                                                  std::to_string(port_) + " " + fingerprint_);
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("> 2 13\n< 3 0\n"), std::string::npos) << output;
    EXPECT_TRUE(Until([] {
        PollHostsNow();
        return sharing::GuestConnectionCount() == 0;
    })) << "the guest's goodbye drops it";

    // The Python side as host, with this copy's own key.
    const std::string pem = InSettingsFolder("QXTCPKEY.PEM");
    FILE* p = popen(("python3 " + script + " host " + pem + " 2>&1").c_str(), "r");
    ASSERT_NE(p, nullptr);
    char line[512] = {};
    // The script's first line is its port. Waiting for it also keeps the connect from coming
    // before the port is known.
    ASSERT_NE(std::fgets(line, sizeof line, p), nullptr);
    const uint16_t pythonPort = uint16_t(std::atoi(line));
    // atoi gives 0 for text that is no number, so an error message printed in place of the port
    // stops the test here.
    ASSERT_NE(pythonPort, 0) << line;
    WriteHosts("127.0.0.1:" + std::to_string(pythonPort) + " python " + fingerprint_ + "\n");
    uint16_t id = 0;
    EXPECT_EQ(Connect(&id, TcpAddress(pythonPort)), 0);
    // Skipped when the connect failed, so that the script's remaining output is still read and
    // shown below.
    for (uint8_t n = 1; n <= 3 && id; ++n) {
        Bytes request{n, 1, 2, 3, 4};
        ASSERT_EQ(Call(id, request), 0);
        EXPECT_EQ(request, (Bytes{'R', 'E', 'P', 'L', 'Y', n}));
    }
    if (id) Disconnect(id);
    // Read to the end before pclose, so that the script can finish writing and a failure can be
    // reported with its text.
    std::string rest;
    while (std::fgets(line, sizeof line, p)) rest += line;
    EXPECT_EQ(pclose(p), 0) << rest;
    EXPECT_NE(rest.find("ok"), std::string::npos) << rest;
}

// The host offers TLS 1.3 alone, with the certificate whose fingerprint
// it tells.
TEST_F(TcpModuleTest, OpensslSeesOnlyTls13AndTheToldCertificate) {
    const std::string connect = "openssl s_client -connect 127.0.0.1:" + std::to_string(port_);
    // Input from /dev/null ends s_client after the handshake. With TLS 1.2 alone there must be
    // none, which shows as a nonzero status.
    EXPECT_NE(RunWhileHosting(connect + " -tls1_2 < /dev/null").first, 0);
    // The status of a pipeline is that of its last command, sha256sum, so the comparison of the
    // digests is the real check. The fingerprint is the SHA-256 of the certificate in DER form,
    // and sha256sum prints its 64 hex digits first.
    const auto [status, output] = RunWhileHosting(
        connect + " -tls1_3 < /dev/null 2>/dev/null | openssl x509 -outform DER | sha256sum");
    EXPECT_EQ(status, 0) << output;
    EXPECT_EQ("sha256:" + output.substr(0, 64), fingerprint_) << output;
}

// The key log for captures: written only when the environment names it,
// by both ends of a connection.
TEST_F(TcpModuleTest, TheTlsKeyLogIsWrittenOnlyWhenNamed) {
    // The process id in the name keeps test processes running at the same time out of each other's
    // log.
    const std::string log =
        ::testing::TempDir() + "tcp_keylog_" + std::to_string(::getpid()) + ".txt";
    std::remove(log.c_str());
    // The variable is set just around Start. The connection made after unsetenv is still logged,
    // so the module takes the name when it starts.
    setenv("QX_TLS_KEYLOG", log.c_str(), 1);
    UnloadNetworkModule();
    Start();
    unsetenv("QX_TLS_KEYLOG");
    WriteHosts(Listed(fingerprint_));
    uint16_t id = 0;
    ASSERT_EQ(Connect(&id, TcpAddress(port_)), 0);
    Disconnect(id);
    std::ifstream in(log);
    int secrets = 0;
    for (std::string line; std::getline(in, line);)
        secrets += line.rfind("CLIENT_TRAFFIC_SECRET_0 ", 0) == 0;
    // Each end of a TLS 1.3 connection logs this label once, and both ends live in this process.
    EXPECT_EQ(secrets, 2) << "the guest's and the host's";
    // Removed so that the last check sees a file only if the restarted module, with no name given,
    // wrote one.
    std::remove(log.c_str());

    UnloadNetworkModule();
    Start();
    WriteHosts(Listed(fingerprint_));
    ASSERT_EQ(Connect(&id, TcpAddress(port_)), 0);
    Disconnect(id);
    EXPECT_FALSE(std::ifstream(log).good());
}

TEST_F(TcpModuleTest, TheKeyIsKeptForItsOwnerAndATakenPortFailsTheStart) {
    struct stat st {};
    ASSERT_EQ(stat(InSettingsFolder("QXTCPKEY.PEM").c_str(), &st), 0);
    // Read and write for the owner, nothing for the group or others, since this file holds the
    // private key.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const std::string first = fingerprint_;

    // Taken: the port this copy listens on, for a second start.
    const std::string taken = std::to_string(port_);
    UnloadNetworkModule();
    // The module is unloaded by now, so the test starts Winsock itself and ends it again below.
    WSADATA data{};
    ASSERT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);
    SOCKET holder = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Bound with port 0, so the system picks a free port; getsockname then tells which one to put
    // into the settings.
    ASSERT_EQ(bind(holder, reinterpret_cast<const sockaddr*>(&at), sizeof at), 0);
    ASSERT_EQ(listen(holder, 1), 0);
    int size = sizeof at;
    getsockname(holder, reinterpret_cast<sockaddr*>(&at), &size);
    Set("Port", std::to_string(ntohs(at.sin_port)).c_str());
    uint8_t name[256] = {4, 'H', 'o', 's', 't'};
    EXPECT_FALSE(StartNetworkClient(name));
    // The buffer that brought in the name now holds the reason, again with its length in front.
    EXPECT_EQ(std::string(name + 1, name + 1 + name[0]),
              "the TCP/IP port " + std::to_string(ntohs(at.sin_port)) + " is in use");
    EXPECT_EQ(GetModuleHandleA("TCPIP.NET"), nullptr);
    // Closed before TearDown, whose socket count would otherwise include it.
    closesocket(holder);
    WSACleanup();

    // Back to a port of the system's choosing, so that this start succeeds and the key read from
    // the settings folder can be compared.
    Set("Port", "0");
    Start();
    EXPECT_EQ(fingerprint_, first) << "the same key after a restart";
}

}  // namespace
