// What a host tells its guests about a file: the users of that file, its
// size and the host's user name (requests 54 to 56), byte for byte.
#include "app/files/host_facts.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "app/files/sharing.h"
#include "app/slots/host_call.h"
#include "loopback_support.h"
#include "toolbox/splash.h"

namespace {

using namespace loopbacktest;

// The reply of the request from the guest's file.
Bytes Ask(DocumentRecord* guest, uint8_t code) {
    std::array<uint8_t, hostcall::kTransferBufferSize> b{};
    uint16_t length = 4;
    HostCall(b, guest->workingFile, code, &length);
    return Bytes(b.begin(), b.begin() + length);
}

Bytes LittleEndian(uint32_t v) {
    return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}

TEST_F(LoopbackTest, TheHostCountsTheUsersOfTheGuestsFileAndGivesItsSizeAndName) {
    ML_WriteOrleskProfileString("4.0 Preferences", "User Name",
                                "Abigail Example of the Accounts Department");
    sharing::InitFileSharingState();  // the name is taken at start-up
    DocumentRecord* main = HostFile("Main.QZ3");
    DocumentRecord* other = HostFile("Other.QZ3");
    ASSERT_TRUE(main && other);
    EXPECT_EQ(FileUserCount(main), 1);  // not shared yet: this copy alone
    DocumentRecord *first = nullptr, *second = nullptr, *elsewhere = nullptr;
    ASSERT_EQ(OpenGuest("Main.QZ3", &first), 0);
    ASSERT_EQ(OpenSecondGuest("Main.QZ3", first, &second), 0);
    ASSERT_EQ(OpenGuest("Other.QZ3", &elsewhere), 0);

    // Two guests of this file, one of another: the host and two users.
    EXPECT_EQ(Ask(first, 54), LittleEndian(3));
    EXPECT_EQ(Ask(elsewhere, 54), LittleEndian(2));
    const uint32_t size = DatabaseFileSize(main);
    EXPECT_GT(size, 0u);
    EXPECT_EQ(Ask(second, 55), LittleEndian(size));
    const std::string name = "Abigail Example of the Accounts";  // 31 characters
    Bytes expected = {uint8_t(name.size())};
    expected.insert(expected.end(), name.begin(), name.end());
    EXPECT_EQ(Ask(first, 56), expected);

    // Without a settings name: the registered user's.
    ML_WriteOrleskProfileString("4.0 Preferences", "User Name", "");
    sharing::InitFileSharingState();
    uint8_t registered[256] = {};
    GetOrleskUserName(registered);
    const Bytes reply = Ask(first, 56);
    ASSERT_FALSE(reply.empty());
    EXPECT_EQ(reply[0], std::min<uint8_t>(registered[0], 31));
    EXPECT_TRUE(std::equal(reply.begin() + 1, reply.end(), registered + 1));
}

}  // namespace
