// A shared file between processes: a peer program hosts it over TCP, this
// process opens it twice as a guest, and what one guest commits reaches
// the other through the host's notices.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/files/host_locks.h"
#include "app/files/network_client.h"
#include "app/records/record_notices.h"
#include "app/records/relation_table.h"
#include "engine/records.h"
#include "peer_process.h"
#include "plat/control.h"
#include "record_set_support.h"

namespace {

using namespace recordsettest;
using peertest::Peer;

const Key kAll = {2, 1, 13};

// The test clock moved on by whole ticks (60 a second).
void Wait(uint32_t ticks) {
    plat::AdvanceClock(ticks * 50 / 3 + 1);
}

// Polls (as the program's idle time would) until the condition holds or
// ten seconds pass.
template <typename Condition>
bool Until(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        PollHostConnections(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Guest peers of the host's file, joined side by side (each open holds its
// notice three seconds); none when one of them could not join.
std::vector<std::unique_ptr<Peer>> Guests(const std::pair<std::string, std::string>& host,
                                          const std::string& file, int count) {
    std::vector<std::unique_ptr<Peer>> guests;
    for (int g = 0; g < count; ++g) {
        guests.push_back(std::make_unique<Peer>("guest" + std::to_string(g)));
        guests.back()->Send("guest " + host.first + " " + host.second + " " + file);
    }
    for (const auto& g : guests)
        if (g->Expect("") != "joined") return {};
    return guests;
}

class RecordSharingProcessesTest : public RecordSetTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        InitRelationTables();
        ML_WriteOrleskProfileString("4.0 TCP", "Port", "0");
        ML_WriteOrleskProfileString("4.0 TCP", "Listen Address", "127.0.0.1");
        ML_WriteOrleskProfileString("4.0 TCP", "Location Of Hosts File", "C:\\HOSTS.TXT");
        ML_WriteOrleskProfileString("4.0 Preferences", "Network Protocol", "TCPIP.NET");
        uint8_t name[256] = {5, 'G', 'u', 'e', 's', 't'};
        ASSERT_TRUE(StartNetworkClient(name));
    }
    void TearDown() override {
        UnloadNetworkModule();
        AppTest::TearDown();
    }

    // The peer's file opened here as a guest, the host trusted by its key.
    // A second guest of the same file keeps the first out of the lookup.
    static int16_t OpenAt(const std::pair<std::string, std::string>& host, const std::string& file,
                          DocumentRecord* first, DocumentRecord** d) {
        std::ofstream(plat::CRoot() + "/HOSTS.TXT")
            << "127.0.0.1:" << host.first << " peer " << host.second << "\n";
        FileSpec spec = GuestSpec(file);
        const unsigned port = unsigned(std::stoul(host.first));
        const uint8_t address[8] = {0, 4, uint8_t(port >> 8), uint8_t(port), 127, 0, 0, 1};
        std::fill(spec.bytes + file_spec::kAddress,
                  spec.bytes + file_spec::kAddress + file_spec::kAddressSize, 0);
        std::copy(std::begin(address), std::end(address), spec.bytes + file_spec::kAddress);
        const uint8_t kind = first ? FileSpecKind(&first->spec) : 0;
        if (first) SetFileSpecKind(&first->spec, kFileSpecNone);
        const int16_t error = OpenDocument(d, nullptr, &spec, kOpenHidden, nullptr, kOpenIsDatabase,
                                           nullptr, nullptr);
        if (first) SetFileSpecKind(&first->spec, kind);
        return error;
    }
};

TEST_F(RecordSharingProcessesTest, AGuestsEditReachesAnotherGuestOfAPeersFile) {
    Peer host("host");
    const auto address = host.Host();
    ASSERT_EQ(host.Ask("open SHARED.QZ3", ""), "opened");
    DocumentRecord* a = nullptr;
    DocumentRecord* b = nullptr;
    ASSERT_EQ(OpenAt(address, "SHARED.QZ3", nullptr, &a), 0);
    ASSERT_EQ(OpenAt(address, "SHARED.QZ3", a, &b), 0);
    ASSERT_NE(a, b);
    for (DocumentRecord* g : {a, b}) {
        EXPECT_EQ(SlotEntry(g->workingFile).kind, slots::SlotKind::kGuest);
        SetDocumentRecordState(g, 1);
        ASSERT_TRUE(OpenRelationInstance(g, nullptr, kAll.data(), 0, &g->mainInstance));
    }

    // The first guest makes a record and gives it a value under its lock.
    std::array<uint8_t, 256> id{};
    const uint8_t noLevel[1] = {0};
    RequestNewObjectLock(a->workingFile, noLevel, id.data(), nullptr);
    ASSERT_GT(id[0], 0);
    Key level = {uint8_t(2 + 1 + id[0]), 1, 5};
    level.insert(level.end(), id.begin(), id.begin() + 1 + id[0]);
    Key key = {uint8_t(id[0] + 1)};
    key.insert(key.end(), id.begin(), id.begin() + 1 + id[0]);
    UnlockHostKey(a->workingFile, level.data());
    ASSERT_TRUE(LockHostKey(a->workingFile, level.data(), 2));
    const Key field = Join({FieldKey(5), key, FieldKey(1)});
    const uint8_t value[] = {5, 'h', 'e', 'l', 'l', 'o'};
    SlotPut(a->workingFile, field.data(), value);
    ReleaseHostLock(a->workingFile, level.data());

    // The second learns of it from the host, and takes it over in a step.
    ASSERT_TRUE(Until([b] { return b->recordChangesWaiting != 0; }));
    Wait(kSyncInterval + 1);
    SyncSharedRecords(b);
    EXPECT_EQ(b->recordsAddedElsewhere, 1);
    std::array<uint8_t, 256> got{};
    ASSERT_TRUE(SlotGet(b->workingFile, field.data(), got.data()));
    EXPECT_EQ(0, std::memcmp(got.data(), value, sizeof value));
    EXPECT_EQ(a->recordsAddedElsewhere, 0) << "never told of its own record";
}

// A guest's password is decided by the peer that hosts the file: a wrong
// one is told (3306) and the dialog asks again; the right one, in another
// letter case, admits with its password's bits.
TEST_F(RecordSharingProcessesTest, AWrongPasswordAsksAgainAndTheRightOneAdmits) {
    Peer host("host");
    const auto address = host.Host();
    ASSERT_EQ(host.Ask("open LOCKED.QZ3", ""), "opened");
    ASSERT_EQ(host.Ask("password Boss 7ff", ""), "passworded 1");
    ASSERT_EQ(host.Ask("password Clerk 3", ""), "passworded 2");
    constexpr int16_t kPasswordDialog = 523, kEntry = 3, kOk = 1, kIncorrectAlert = 10001;
    // Typing is a hit of the entry (OK is enabled by the text), then OK.
    responder.ExpectDialog(kPasswordDialog, {{kEntry, "boss1"}}, kEntry);
    responder.ExpectDialog(kPasswordDialog, {}, kOk);
    responder.ExpectAlert(kIncorrectAlert, kOk);
    responder.ExpectDialog(kPasswordDialog, {{kEntry, "cLERK"}}, kEntry);
    responder.ExpectDialog(kPasswordDialog, {}, kOk);
    DocumentRecord* d = nullptr;
    ASSERT_EQ(OpenAt(address, "LOCKED.QZ3", nullptr, &d), 0);
    EXPECT_EQ(d->privileges, 0x0003);
    ASSERT_EQ(responder.shown().size(), 1u);
    EXPECT_EQ(responder.shown()[0].id, kIncorrectAlert);
}

// A host and four guest peers: each guest makes 300 records and edits
// them, and raises one counter 100 times under its lock. Every loop is
// bounded (each peer ends at its own deadline of 60 seconds).
TEST_F(RecordSharingProcessesTest, FourGuestPeersLoseNothing) {
    namespace fs = std::filesystem;
    Peer host("host");
    const auto address = host.Host();
    ASSERT_EQ(host.Ask("open LOAD.QZ3", ""), "opened");
    std::vector<std::unique_ptr<Peer>> guests = Guests(address, "LOAD.QZ3", 4);
    ASSERT_EQ(guests.size(), 4u);
    for (int g = 0; g < 4; ++g) guests[size_t(g)]->Send("load g" + std::to_string(g) + " 300 100");
    std::map<std::string, int> committed;
    for (int g = 0; g < 4; ++g) {
        const std::string line = guests[size_t(g)]->Expect("loaded ", 55);
        ASSERT_FALSE(line.empty()) << "guest " << g;
        committed["g" + std::to_string(g)] = std::stoi(line.substr(7));
    }
    for (const auto& [tag, n] : committed) EXPECT_EQ(n, 300) << tag;
    guests.clear();  // their files closed, their connections ended
    ASSERT_EQ(host.Ask("close", ""), "closed");

    // The file opened here: every committed record with its last value.
    fs::copy_file(fs::path(host.root()) / "LOAD.QZ3", fs::path(plat::CRoot()) / "LOAD.QZ3");
    FileSpec spec = Spec("LOAD.QZ3");
    FileRecord file{};
    slots::Slot s = slots::kNoSlot, records = slots::kNoSlot;
    NewSlot(&s);
    NewSlot(&records);
    ASSERT_TRUE(OpenFileSlot(s, &spec, &file, 0, 1));
    EXPECT_EQ(LocalVerify(SlotEntry(s).handle), 0);
    uint8_t value[256] = {};
    const Key counter = TextKey("ct");
    ASSERT_TRUE(SlotGet(s, counter.data(), value));
    EXPECT_EQ(std::string(value + 1, value + 1 + value[0]), "400");
    std::map<std::string, int> edited;
    int listed = 0;
    ASSERT_TRUE(SlotFindLevel(s, FieldKey(5).data(), records));
    uint8_t id[kReturnedKeyRoom + 1] = {};
    while (SlotNextKey(records, id)) {
        const Key field = Join({FieldKey(5), Key(id, id + 1 + id[0]), FieldKey(1)});
        if (!SlotGet(s, field.data(), value)) continue;
        ++listed;
        const std::string text(value + 1, value + 1 + value[0]);
        if (!text.empty() && text.back() == '+') ++edited[text.substr(0, text.find('-'))];
    }
    EXPECT_EQ(listed, 1200);
    EXPECT_EQ(edited, committed);
    SlotFreeId(records);
    CloseFileSlot(s);
    SlotFreeId(s);
}

// The host dies while its guests edit: each guest tells of the loss once
// and keeps its file open; the file, opened again (its journal played
// back), holds every edit whose commit was answered and checks sound.
TEST_F(RecordSharingProcessesTest, AHostKilledDuringEditsKeepsEveryAnsweredCommit) {
    Peer host("host");
    const auto address = host.Host();
    ASSERT_EQ(host.Ask("open KILL.QZ3", ""), "opened");
    std::vector<std::unique_ptr<Peer>> guests = Guests(address, "KILL.QZ3", 2);
    ASSERT_EQ(guests.size(), 2u);
    for (int g = 0; g < 2; ++g) guests[size_t(g)]->Send("load k" + std::to_string(g) + " 300 0");
    ASSERT_EQ(guests[0]->Expect("editing", 50), "editing");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    host.Kill();
    std::vector<int> committed;
    for (const auto& g : guests) {
        const std::string line = g->Expect("loaded ", 30);
        ASSERT_FALSE(line.empty());
        committed.push_back(std::stoi(line.substr(7)));
        EXPECT_EQ(g->Ask("reports", "reports "), "reports 1 open");
    }
    EXPECT_LT(committed[0], 300) << "killed before the edits ended";

    plat::MapDrive('D', host.root());
    FileSpec spec = Spec("KILL.QZ3");
    SetFileSpecFolder(&spec, "D:\\");
    FileRecord file{};
    slots::Slot s = slots::kNoSlot;
    NewSlot(&s);
    ASSERT_TRUE(OpenFileSlot(s, &spec, &file, 0, 0));
    EXPECT_EQ(LocalVerify(SlotEntry(s).handle), 0);
    // Record i of guest g holds "kg-i+" once its edit was answered.
    std::vector<std::vector<bool>> edited(2, std::vector<bool>(300, false));
    slots::Slot records = slots::kNoSlot;
    NewSlot(&records);
    ASSERT_TRUE(SlotFindLevel(s, FieldKey(5).data(), records));
    uint8_t id[kReturnedKeyRoom + 1] = {};
    uint8_t value[256] = {};
    while (SlotNextKey(records, id)) {
        const Key field = Join({FieldKey(5), Key(id, id + 1 + id[0]), FieldKey(1)});
        if (!SlotGet(s, field.data(), value) || value[0] < 4) continue;
        const std::string text(value + 1, value + 1 + value[0]);
        if (text.back() != '+' || text[0] != 'k') continue;
        const size_t g = size_t(text[1] - '0');
        const size_t i = std::stoul(text.substr(3));
        if (g < 2 && i < 300) edited[g][i] = true;
    }
    for (size_t g = 0; g < 2; ++g)
        for (int i = 0; i < committed[g]; ++i) EXPECT_TRUE(edited[g][size_t(i)]) << g << " " << i;
    SlotFreeId(records);
    CloseFileSlot(s);
    SlotFreeId(s);
    plat::MapDrive('D', "");
}

// A guest dies while it works on the shared counter: the host drops it and
// its locks, and another guest still raises the counter to the end.
TEST_F(RecordSharingProcessesTest, AGuestKilledMidRequestLeavesNoLockBehind) {
    Peer host("host");
    const auto address = host.Host();
    ASSERT_EQ(host.Ask("open DROP.QZ3", ""), "opened");
    const std::vector<std::unique_ptr<Peer>> guests = Guests(address, "DROP.QZ3", 2);
    ASSERT_EQ(guests.size(), 2u);
    Peer& doomed = *guests[0];
    Peer& other = *guests[1];
    doomed.Send("load d 1 400");
    ASSERT_EQ(doomed.Expect("counting", 30), "counting");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    doomed.Kill();
    EXPECT_EQ(other.Ask("load o 5 20", "loaded "), "loaded 5");
    EXPECT_EQ(host.Ask("close", ""), "closed");
}

}  // namespace
