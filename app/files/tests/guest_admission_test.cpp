// A guest's admission decided by its host (request 57): the password a
// guest sends, the requests refused before admission, the tries that end
// a connection, and a guest's open admitted with its password's bits.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/files/access_privileges.h"
#include "app/files/close_files.h"
#include "app/files/host_locks.h"
#include "app/files/password_request.h"
#include "engine/key_path.h"
#include "loopback_support.h"

namespace {

using loopbacktest::Bytes;

class GuestAdmissionTest : public loopbacktest::LoopbackTest {
  protected:
    // A hosted file with the passwords Boss (everything) and Clerk (browse,
    // edit), written with the host's file key.
    void SetUp() override {
        LoopbackTest::SetUp();
        host_ = HostFile("G.QZ3");
        ASSERT_NE(host_, nullptr);
        const std::pair<const char*, uint16_t> passwords[] = {{"Boss", kNoPasswordsPrivileges},
                                                              {"Clerk", 0x0003}};
        uint8_t serial = 0;
        for (const auto& [text, bits] : passwords) {
            std::array<uint8_t, 32> p{};
            p[0] = uint8_t(std::strlen(text));
            std::memcpy(p.data() + 1, text, p[0]);
            std::array<uint8_t, kHashedRecordBytes> record{};
            ASSERT_TRUE(BuildPasswordRecord(p.data(), bits, &record, host_->fileKey));
            KeyPath path{23, 5, 5};
            path.Add(++serial).Add(1);
            ASSERT_TRUE(SlotPutSized(host_->workingFile, path.data(), record));
        }
        StorePasswordCheck(host_->workingFile);
        ASSERT_EQ(VerifyAccessPrivileges(host_->workingFile), 0);
    }

    // A peer's connection with the file open: its slot word.
    std::pair<uint8_t, uint8_t> PeerOpen(uint16_t peer) {
        const auto opened = Raw(peer, {0x80, 0x80, 0, 0, 5, 'G', '.', 'Q', 'Z', '3'});
        EXPECT_TRUE(opened && opened->size() == 6u && (*opened)[5] == 0);
        return opened ? std::pair((*opened)[0], (*opened)[1]) : std::pair<uint8_t, uint8_t>();
    }
    static Bytes Admission(std::pair<uint8_t, uint8_t> slot, const std::string& text,
                           uint8_t index = kPrivilegeIndexBrowse) {
        Bytes r = {slot.first,          slot.second, 57, 0, uint8_t(index | kAdmissionTyped),
                   uint8_t(text.size())};
        r.insert(r.end(), text.begin(), text.end());
        return r;
    }

    static Bytes Change(std::pair<uint8_t, uint8_t> slot, const std::string& old,
                        const std::string& now) {
        Bytes r = {slot.first, slot.second, 57, 1, uint8_t(old.size())};
        r.insert(r.end(), old.begin(), old.end());
        r.push_back(uint8_t(now.size()));
        r.insert(r.end(), now.begin(), now.end());
        return r;
    }
    static std::array<uint8_t, 32> Text(const std::string& s) {
        std::array<uint8_t, 32> t{};
        t[0] = uint8_t(s.size());
        std::memcpy(t.data() + 1, s.data(), s.size());
        return t;
    }

    DocumentRecord* host_ = nullptr;
};

TEST_F(GuestAdmissionTest, TheHostDecidesOnThePasswordAGuestSends) {
    const uint16_t peer = RawConnect();
    const auto slot = PeerOpen(peer);
    // The automatic admission: a password is needed, no blank one exists.
    EXPECT_EQ(Raw(peer, {slot.first, slot.second, 57, 0, 0, 0}), (Bytes{0, 1, 0, 0, 0}));
    struct Case {
        const char* typed;
        uint8_t index;
        Bytes reply;  // as on the wire
    } cases[] = {
        {"boss1", kPrivilegeIndexBrowse, {0x0C, 0xEA, 0, 0}},      // 3306
        {"CLERK", kPrivilegeIndexPrint, {0x0C, 0xEB, 0, 0}},       // 3307
        {"cLeRk", kPrivilegeIndexBrowse, {0, 0, 0, 0x03, 1, 2}},   // admitted, entry 2
        {"BOSS", kPrivilegeIndexWhole, {0, 0, 0x07, 0xFF, 1, 1}},  // a wider password
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(Raw(peer, Admission(slot, c.typed, c.index)), c.reply);
    }
    // Admitted: the file's records are served.
    const Bytes get = {slot.first, slot.second, 8, 0, 2, 1, 23};
    EXPECT_TRUE(Raw(peer, get).has_value());
}

TEST_F(GuestAdmissionTest, ARequestBeforeAdmissionEndsTheConnection) {
    const uint16_t peer = RawConnect();
    const auto slot = PeerOpen(peer);
    const Bytes get = {slot.first, slot.second, 8, 0, 4, 3, 23, 5, 5};
    EXPECT_FALSE(Raw(peer, get).has_value());
    // The connection is gone: not even the admission is answered.
    EXPECT_FALSE(Raw(peer, Admission(slot, "Boss")).has_value());
}

TEST_F(GuestAdmissionTest, FiveFailedTriesEndTheConnection) {
    const uint16_t peer = RawConnect();
    const auto slot = PeerOpen(peer);
    for (int i = 0; i < kAdmissionTriesMax - 1; ++i)
        EXPECT_EQ(Raw(peer, Admission(slot, "guess" + std::to_string(i))),
                  (Bytes{0x0C, 0xEA, 0, 0}));
    EXPECT_FALSE(Raw(peer, Admission(slot, "guess")).has_value());
    EXPECT_FALSE(Raw(peer, Admission(slot, "Boss")).has_value());
}

TEST_F(GuestAdmissionTest, AGuestsOpenIsAdmittedWithItsPasswordsBits) {
    FileSpec spec = GuestSpec("G.QZ3");
    const uint8_t clerk[] = {5, 'c', 'l', 'e', 'r', 'k'};
    DocumentRecord* guest = nullptr;
    ASSERT_EQ(
        OpenDocument(&guest, nullptr, &spec, kOpenHidden, clerk, kOpenIsDatabase, nullptr, nullptr),
        0);
    ASSERT_NE(guest, nullptr);
    EXPECT_EQ(guest->privileges, 0x0003);
    EXPECT_EQ(guest->password[0], 5);
    // The entry is found again in the guest's copy of the privileges.
    bool found = false;
    FindCurrentPasswordEntry(guest->workingFile, slots::kNoSlot, CurrentPrivilegeSet(guest),
                             &found);
    EXPECT_TRUE(found);
    CloseDocumentFile(guest);
}

// Change Password of a guest: the host checks the old text against the
// entry the guest was admitted with, refuses an empty or taken new one,
// and answers 304 while another user holds the passwords.
TEST_F(GuestAdmissionTest, AGuestChangesItsPasswordAtItsHost) {
    FileSpec spec = GuestSpec("G.QZ3");
    const auto clerk = Text("clerk");
    DocumentRecord* guest = nullptr;
    ASSERT_EQ(OpenDocument(&guest, nullptr, &spec, kOpenHidden, clerk.data(), kOpenIsDatabase,
                           nullptr, nullptr),
              0);
    const KeyPath passwords{23};
    struct Case {
        const char* old;
        const char* now;
        int16_t result;
    } cases[] = {
        {"boss", "Teller", kPasswordsNotCorrect},  // another entry's text
        {"clerk", "", kPasswordsNotCorrect},       // empty
        {"clerk", "bOSS", kPasswordsNotCorrect},   // another entry's password
        {"clerk", "Teller", kPasswordsInUse},      // the host's user holds key 23
        {"CLERK", "Teller", 0},                    // another letter case
        {"teller", "TELLER", 0},                   // the same text in another case
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.old) + " -> " + c.now);
        const bool held = c.result == kPasswordsInUse;
        if (held) {
            ASSERT_TRUE(RequestHostLock(host_->workingFile, passwords.data(), kLockExclusive));
        }
        EXPECT_EQ(ChangeGuestPassword(guest, Text(c.old).data(), Text(c.now).data()), c.result);
        if (held) ReleaseHostLock(host_->workingFile, passwords.data());
    }
    EXPECT_EQ(guest->password, Text("TELLER"));
    EXPECT_EQ(guest->privileges, 0x0003);
    bool found = false;
    FindCurrentPasswordEntry(guest->workingFile, slots::kNoSlot, CurrentPrivilegeSet(guest),
                             &found);
    EXPECT_TRUE(found);
    EXPECT_EQ(VerifyAccessPrivileges(host_->workingFile), 0);
    CloseDocumentFile(guest);
    // The old password no longer admits; the new one admits with the same bits.
    const uint16_t peer = RawConnect();
    const auto slot = PeerOpen(peer);
    EXPECT_EQ(Raw(peer, Admission(slot, "clerk")), (Bytes{0x0C, 0xEA, 0, 0}));
    EXPECT_EQ(Raw(peer, Admission(slot, "teller")), (Bytes{0, 0, 0, 0x03, 1, 2}));
    // Each wrong old text is a failed try: the fifth ends the connection.
    for (int i = 0; i < kAdmissionTriesMax - 2; ++i)
        EXPECT_EQ(Raw(peer, Change(slot, "guess", "x")), (Bytes{0x0F, 0x0B, 0, 0}));
    EXPECT_FALSE(Raw(peer, Change(slot, "guess", "x")).has_value());
}

TEST_F(GuestAdmissionTest, MalformedAdmissionsEndTheConnection) {
    const std::vector<Bytes> malformed = {
        {0, 0, 57, 0},                            // no privilege index
        {0, 0, 57, 0, 0x80},                      // no text
        {0, 0, 57, 0, 0x80, 32, 'x'},             // longer than 31
        {0, 0, 57, 0, 0x80, 4, 'B', 'o'},         // past the end
        {0, 0, 57, 0, 13, 0},                     // no such privilege
        {0, 0, 57, 2, 0, 0},                      // no such sub-operation
        {0, 0, 57, 1, 3, 'o', 'l', 'd', 3, 'n'},  // a new password cut short
        {0, 0, 57, 1, 1, 'a', 1, 'b'},            // a change before admission
    };
    for (const Bytes& bytes : malformed) {
        SCOPED_TRACE(testing::PrintToString(bytes));
        const uint16_t peer = RawConnect();
        const auto slot = PeerOpen(peer);
        Bytes request = bytes;
        request[0] = slot.first, request[1] = slot.second;
        EXPECT_FALSE(Raw(peer, request).has_value());
    }
}

}  // namespace
