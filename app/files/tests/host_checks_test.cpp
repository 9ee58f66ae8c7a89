// The host's check of a guest's requests: raw requests from peers admitted
// with a limited password (what a modified guest program could send) are
// refused or answered as absent, the same requests from a password with
// the whole file are carried out, and the connection stays either way.
#include "app/files/host_checks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/files/access_privileges.h"
#include "app/files/close_files.h"
#include "app/files/files_state.h"
#include "app/files/password_request.h"
#include "app/slots/work_slot.h"
#include "engine/key_path.h"
#include "loopback_support.h"

namespace {

using loopbacktest::Bytes;
using slots::Slot;

// Field ids: 1 open to every group, 2 denied to them all, 3 read only for
// group 1. Record 1 holds a value of each.
constexpr uint8_t kOpenField = 1, kDeniedField = 2, kReadOnlyField = 3;

Bytes Path(std::initializer_list<uint8_t> ids) {
    Bytes p = {uint8_t(2 * ids.size())};
    for (const uint8_t id : ids) p.insert(p.end(), {1, id});
    return p;
}

class HostChecksTest : public loopbacktest::LoopbackTest {
  protected:
    void SetUp() override {
        LoopbackTest::SetUp();
        host_ = HostFile("K.QZ3");
        ASSERT_NE(host_, nullptr);
        const Slot f = host_->workingFile;
        const uint8_t staff[] = {5, 'S', 't', 'a', 'f', 'f'};
        SlotPut(f, KeyPath{23, 14, 5, 1}.data(), staff);
        for (const uint8_t field : {kOpenField, kDeniedField, kReadOnlyField}) {
            const uint8_t name[] = {1, uint8_t('@' + field)};
            SlotPut(f, KeyPath{3, 5, field, 1}.data(), name);
            const uint8_t value[] = {3, 'v', 'a', uint8_t('0' + field)};
            SlotPut(f, KeyPath{5, 1, field}.data(), value);
        }
        ASSERT_TRUE(SlotPutKey(f, KeyPath{3, 5, kDeniedField, 14, 0}.data()));
        const uint8_t readOnly[] = {1, 2};
        SlotPut(f, KeyPath{3, 5, kReadOnlyField, 14, 1}.data(), readOnly);
        // Entries 1 Boss (everything), 2 Clerk (browse), 3 Editor (browse,
        // edit), 4 Maker (browse, create); all but Boss in group 1.
        for (const Password& p : kPasswords) WritePassword(p);
        StorePasswordCheck(f);
        ASSERT_EQ(VerifyAccessPrivileges(f), 0);
    }

    struct Password {
        uint8_t entry;
        const char* text;
        uint16_t bits;
    };
    static constexpr Password kPasswords[] = {{1, "Boss", kNoPasswordsPrivileges},
                                              {2, "Clerk", 0x0001},
                                              {3, "Editor", 0x0003},
                                              {4, "Maker", 0x0021}};

    void WritePassword(const Password& p) {
        std::array<uint8_t, 32> typed{};
        typed[0] = uint8_t(std::strlen(p.text));
        std::memcpy(typed.data() + 1, p.text, typed[0]);
        std::array<uint8_t, kHashedRecordBytes> record{};
        ASSERT_TRUE(BuildPasswordRecord(typed.data(), p.bits, &record, host_->fileKey));
        ASSERT_TRUE(SlotPutSized(host_->workingFile, KeyPath{23, 5, 5, p.entry, 1}.data(), record));
        if (p.entry != 1) {
            ASSERT_TRUE(SlotPutKey(host_->workingFile, KeyPath{23, 5, 5, p.entry, 14, 1}.data()));
        }
    }

    // A peer with the file open and admitted by the password: its slot.
    uint8_t Admitted(uint16_t peer, const std::string& text) {
        const auto opened = Raw(peer, {0x80, 0x80, 0, 0, 5, 'K', '.', 'Q', 'Z', '3'});
        EXPECT_TRUE(opened && opened->size() == 6u && (*opened)[5] == 0);
        if (!opened) return 0x80;
        Bytes admit = {(*opened)[0], (*opened)[1], 57, 0, kAdmissionTyped, uint8_t(text.size())};
        admit.insert(admit.end(), text.begin(), text.end());
        const auto reply = Raw(peer, admit);
        EXPECT_TRUE(reply && reply->size() > 4 && (*reply)[0] == 0 && (*reply)[1] == 0) << text;
        return (*opened)[0];
    }
    static Bytes Request(uint8_t slot, uint8_t code, const Bytes& rest) {
        Bytes r = {slot, uint8_t(slot & 0x80 ? 0xFF : 0), code, 0};
        r.insert(r.end(), rest.begin(), rest.end());
        return r;
    }
    static Bytes Put(uint8_t slot, const Bytes& path, const std::string& value) {
        Bytes rest = {uint8_t(value.size() >> 8), uint8_t(value.size())};  // most significant first
        rest.insert(rest.end(), path.begin(), path.end());
        rest.insert(rest.end(), value.begin(), value.end());
        return Request(slot, 9, rest);
    }
    static Bytes Get(uint8_t slot, const Bytes& path) { return Request(slot, 8, path); }
    std::string Value(std::initializer_list<uint8_t> ids) const {
        KeyPath path;
        for (const uint8_t id : ids) path.Add(id);
        std::array<uint8_t, 1010> v{};
        uint16_t n = 0;
        if (!SlotGetSized(host_->workingFile, path.data(), v, &n)) return "(none)";
        return std::string(v.begin(), v.begin() + n);
    }
    // The connection is still served: a harmless read answers.
    void StillServed(uint16_t peer, uint8_t slot) {
        EXPECT_TRUE(Raw(peer, Request(slot, 54, {})).has_value()) << "the connection stays";
    }

    DocumentRecord* host_ = nullptr;
};

// Every write row of the table, for a link that lacks the privilege
// (refused, the file unchanged) and one that has the whole file.
TEST_F(HostChecksTest, EveryWriteNeedsItsPrivilege) {
    const uint16_t clerkPeer = RawConnect(), bossPeer = RawConnect();
    const uint8_t clerk = Admitted(clerkPeer, "Clerk"), boss = Admitted(bossPeer, "Boss");
    struct Case {
        const char* what;
        Bytes path;  // written with request 9
        std::initializer_list<uint8_t> ids;
    } cases[] = {
        {"a record's field", Path({5, 1, kOpenField}), {5, 1, kOpenField}},
        {"a layout", Path({4, 5, 9, 1}), {4, 5, 9, 1}},
        {"a script", Path({17, 9}), {17, 9}},
        {"a value list", Path({33, 9}), {33, 9}},
        {"a field definition", Path({3, 5, kOpenField, 9}), {3, 5, kOpenField, 9}},
        {"a relationship", Path({251, 9}), {251, 9}},
        {"a dependency list", Path({14, 9}), {14, 9}},
        {"a container", Path({31, 9}), {31, 9}},
        {"a file reference", Path({32, 9}), {32, 9}},
        {"a font", Path({25, 9}), {25, 9}},
        {"the privileges", Path({23, 14, 5, 9}), {23, 14, 5, 9}},
        {"anything else", Path({26, 9}), {26, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string before = Value(c.ids);
        EXPECT_EQ(Raw(clerkPeer, Put(clerk, c.path, "forged")), Bytes{});
        EXPECT_EQ(Value(c.ids), before) << "a refused write changes nothing";
        StillServed(clerkPeer, clerk);
        EXPECT_EQ(Raw(bossPeer, Put(boss, c.path, "given")), Bytes{});
        EXPECT_EQ(Value(c.ids), "given");
    }
    // The codes that answer a refusal say so.
    struct Answer {
        const char* what;
        Bytes request;
        Bytes refused;
    } answers[] = {
        {"a new record id", {2, 0, 0}, {}},
        {"a new layout id", {2, 0, 2, 1, 4}, {}},
        {"a lock on the privileges", {2, 0, 2, 1, 23}, {0}},
        {"a layout's deletion", {2, 0, 6, 1, 4, 1, 5, 1, 1}, {0}},
        {"a record's deletion", {2, 0, 4, 1, 5, 1, 1}, {0}},
        {"a serial value", Bytes(20, 0), {}},
        {"the end of a deletion", {}, {}},
        {"scripts taken over", {}, {}},
    };
    const uint8_t codes[] = {30, 30, 28, 31, 46, 42, 44, 39};
    for (size_t i = 0; i < std::size(answers); ++i) {
        SCOPED_TRACE(answers[i].what);
        EXPECT_EQ(Raw(clerkPeer, Request(clerk, codes[i], answers[i].request)), answers[i].refused);
        StillServed(clerkPeer, clerk);
    }
    EXPECT_EQ(Value({5, 1, kOpenField}), "given") << "no deletion went through";
    const auto made = Raw(bossPeer, Request(boss, 30, {2, 0, 0}));
    ASSERT_TRUE(made.has_value());
    EXPECT_FALSE(made->empty()) << "the whole file makes records";
    EXPECT_EQ(Raw(bossPeer, Request(boss, 28, {2, 0, 2, 1, 23})), Bytes{}) << "granted";
}

// Reads: a denied field is absent to a get and stepped over; the
// privileges' records are absent but the group names are read.
TEST_F(HostChecksTest, AFieldTheGroupsDenyIsAbsentToReads) {
    const uint16_t clerkPeer = RawConnect(), bossPeer = RawConnect();
    const uint8_t clerk = Admitted(clerkPeer, "Clerk"), boss = Admitted(bossPeer, "Boss");
    struct Case {
        const char* what;
        Bytes path;
        bool clerkReads;
    } cases[] = {
        {"an open field", Path({5, 1, kOpenField}), true},
        {"a denied field", Path({5, 1, kDeniedField}), false},
        {"a read-only field", Path({5, 1, kReadOnlyField}), true},
        {"a password record", Path({23, 5, 5, 1, 1}), false},
        {"the group names", Path({23, 14, 5, 1}), true},
        {"the denied field's definition", Path({3, 5, kDeniedField, 1}), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto full = Raw(bossPeer, Get(boss, c.path));
        ASSERT_TRUE(full.has_value());
        EXPECT_FALSE(full->empty());
        EXPECT_EQ(Raw(clerkPeer, Get(clerk, c.path)), c.clerkReads ? *full : Bytes{});
        EXPECT_EQ(Raw(clerkPeer, Request(clerk, 16, c.path)), c.clerkReads ? Bytes{1} : Bytes{});
    }
    // Stepping through the record's keys: the denied one is not among them.
    const auto keys = [&](uint16_t peer, uint8_t slot) {
        const Bytes find = {0x80, 0x80, 4, 1, 5, 1, 1};
        const auto level = Raw(peer, Request(slot, 13, find));
        EXPECT_TRUE(level && level->size() == 2u);
        std::vector<uint8_t> seen;
        for (int i = 0; level && i < 5; ++i) {
            const auto key = Raw(peer, Request((*level)[0], 18, {}));
            if (!key || key->empty()) break;
            seen.push_back(key->back());
        }
        return seen;
    };
    EXPECT_EQ(keys(bossPeer, boss), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(keys(clerkPeer, clerk), (std::vector<uint8_t>{1, 3}));
    // A find on it is refused.
    Bytes find = {0, 0, 1, 'v', 2, 1, kDeniedField, 0};
    EXPECT_EQ(Raw(clerkPeer, Request(clerk, 4, find)), Bytes{});
    StillServed(clerkPeer, clerk);
}

// The real guest program with a limited password: the denied field is in
// neither a record it reads nor the index a value list is built from; its
// own entry and groups are read on the host.
TEST_F(HostChecksTest, AGuestKeptFromAFieldSeesItNowhere) {
    for (const uint8_t field : {kOpenField, kDeniedField}) {
        const Bytes word = {'v', 'a', uint8_t('0' + field)};
        KeyPath index{1, field};
        index.Add(word).Add(1);
        ASSERT_TRUE(SlotPutKey(host_->workingFile, index.data()));
    }
    FileSpec spec = GuestSpec("K.QZ3");
    const uint8_t clerk[] = {5, 'C', 'l', 'e', 'r', 'k'};
    DocumentRecord* guest = nullptr;
    ASSERT_EQ(
        OpenDocument(&guest, nullptr, &spec, kOpenHidden, clerk, kOpenIsDatabase, nullptr, nullptr),
        0);
    ASSERT_NE(guest, nullptr);
    EXPECT_EQ(guest->privileges, 0x0001);
    const Slot g = guest->workingFile;
    uint8_t value[256] = {};
    EXPECT_TRUE(SlotGet(g, KeyPath{5, 1, kOpenField}.data(), value));
    EXPECT_FALSE(SlotGet(g, KeyPath{5, 1, kDeniedField}.data(), value));
    const auto words = [&](uint8_t field) {
        WorkSlot level;
        std::vector<std::string> seen;
        if (!SlotFindLevel(g, KeyPath{1, field}.data(), level.slot)) return seen;
        uint8_t key[kReturnedKeyRoom + 1] = {};
        while (SlotNextKey(level.slot, key)) seen.emplace_back(key + 2, key + 2 + key[1]);
        return seen;
    };
    EXPECT_EQ(words(kOpenField), std::vector<std::string>{"va1"});
    EXPECT_TRUE(words(kDeniedField).empty());
    // Its groups were read through its own entry.
    bool found = false;
    FindCurrentPasswordEntry(g, slots::kNoSlot, CurrentPrivilegeSet(guest), &found);
    EXPECT_TRUE(found);
    CloseDocumentFile(guest);
}

// Record writes: edit opens every record's allowed fields; create alone
// only the records the link made; no one writes a denied or read-only field.
TEST_F(HostChecksTest, RecordWritesFollowEditCreateAndTheGroups) {
    const uint16_t editorPeer = RawConnect(), makerPeer = RawConnect();
    const uint8_t editor = Admitted(editorPeer, "Editor"), maker = Admitted(makerPeer, "Maker");
    EXPECT_EQ(Raw(editorPeer, Put(editor, Path({5, 1, kOpenField}), "e")), Bytes{});
    EXPECT_EQ(Value({5, 1, kOpenField}), "e");
    for (const uint8_t field : {kDeniedField, kReadOnlyField}) {
        EXPECT_EQ(Raw(editorPeer, Put(editor, Path({5, 1, field}), "e")), Bytes{});
        EXPECT_EQ(Value({5, 1, field}), std::string("va") + char('0' + field));
    }
    EXPECT_EQ(Raw(makerPeer, Put(maker, Path({5, 1, kOpenField}), "m")), Bytes{});
    EXPECT_EQ(Value({5, 1, kOpenField}), "e") << "create alone edits no one else's record";
    const auto made = Raw(makerPeer, Request(maker, 30, {2, 0, 0}));
    ASSERT_TRUE(made && made->size() == 2u);
    const uint8_t id = (*made)[1];
    EXPECT_EQ(Raw(makerPeer, Put(maker, Path({5, id, kOpenField}), "m")), Bytes{});
    EXPECT_EQ(Value({5, id, kOpenField}), "m") << "its own new record";
    EXPECT_EQ(Raw(makerPeer, Request(maker, 10, Path({5, 1}))), Bytes{}) << "no delete";
    EXPECT_NE(Value({5, 1, kOpenField}), "(none)");
}

// A guest cannot speak as the host: kinds 7, 13 and 14 of request 53 are
// dropped, even from the whole file; its own kinds still reach the others.
TEST_F(HostChecksTest, AGuestCannotSendTheHostsNotices) {
    const uint16_t peer = RawConnect();
    const uint8_t boss = Admitted(peer, "Boss");
    for (const uint8_t kind : {uint8_t(7), uint8_t(13), uint8_t(14)}) {
        SCOPED_TRACE(int(kind));
        Bytes forged = Request(boss, 53, {5, 'h', 'o', 's', 't', '!', 3, 'b', 'y', 'e'});
        forged[3] = kind;
        EXPECT_EQ(Raw(peer, forged), Bytes{});
        EXPECT_EQ(FilesState().sharing.pendingHostMessages, nullptr);
        StillServed(peer, boss);
    }
    Bytes notice = Request(boss, 53, {2, 1, 1});
    notice[3] = kNoticeRecordChanged;
    EXPECT_EQ(Raw(peer, notice), Bytes{});
    StillServed(peer, boss);
}

// A password changed or gone while its guests are on: they take the new
// bits, or must be admitted again.
TEST_F(HostChecksTest, AChangedPasswordReachesItsLinks) {
    const uint16_t clerkPeer = RawConnect(), editorPeer = RawConnect();
    const uint8_t clerk = Admitted(clerkPeer, "Clerk"), editor = Admitted(editorPeer, "Editor");
    EXPECT_EQ(Raw(clerkPeer, Put(clerk, Path({5, 1, kOpenField}), "c")), Bytes{});
    EXPECT_NE(Value({5, 1, kOpenField}), "c");
    WritePassword({2, "Clerk", 0x0003});
    SlotDelete(host_->workingFile, KeyPath{23, 5, 5, 3}.data());
    sharing::RefreshAdmissions(host_);
    EXPECT_EQ(Raw(clerkPeer, Put(clerk, Path({5, 1, kOpenField}), "c")), Bytes{});
    EXPECT_EQ(Value({5, 1, kOpenField}), "c") << "edit given";
    EXPECT_FALSE(Raw(editorPeer, Get(editor, Path({5, 1, kOpenField}))).has_value())
        << "an entry gone: admitted no more";
}

// The user name of a hello is cut to 31 printable characters.
TEST_F(HostChecksTest, AGuestsNameIsCutAndPrintable) {
    uint16_t connection = 0;
    net::WaitRecord wait{2, 0, TickCount()};
    net::Bound<net::ConnectEntry>(16)(nullptr, &connection, sharing::WaitForHost, &wait);
    Bytes hello = {0x80, 0x80, 32, 0, 40};
    for (int i = 0; i < 40; ++i) hello.push_back(i == 2 ? uint8_t('\r') : uint8_t('a' + i % 26));
    EXPECT_EQ(Raw(connection, hello), Bytes{});
    const uint8_t slot = Admitted(connection, "Boss");
    (void)slot;
    const HostParticipantRecord* link = nullptr;
    for (const HostParticipantRecord* g : host_->guestSlots)
        if (g) link = g;
    ASSERT_NE(link, nullptr);
    ASSERT_NE(link->userInfo, nullptr);
    const std::string name(link->userInfo + 1, link->userInfo + 1 + link->userInfo[0]);
    EXPECT_EQ(name, "ab defghijklmnopqrstuvwxyzabcde");
}

}  // namespace
