// Engine start-up and shut-down, flushing in idle time, and the start of the
// network client with the networking module chosen in the preferences.
#include "app/files/network_client.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "app/files/file_flushes.h"
#include "app/files/net_module.h"
#include "app/files/sharing.h"
#include "app/shell/engine_start.h"
#include "app/slots/slots.h"
#include "app_fixture.h"
#include "engine/records.h"
#include "plat/control.h"
#include "toolbox/settings.h"
#include "win/modules.h"

namespace {

// Each test writes the module's file name into the preferences and starts the client, then reads
// the outcome from the name buffer, the busy count, and the modules Windows has loaded.
class NetworkClientTest : public apptest::AppTest {
  protected:
    // Must come before StartNetworkClient, whose result in these tests depends on this entry.
    static void ChooseProtocol(const char* fileName) {
        ML_WriteOrleskProfileString("4.0 Preferences", "Network Protocol", fileName);
    }
    // Byte 0 holds the length, so {4, 'A', 'n', 'n', 'a'} gives "Anna".
    static std::string Text(const uint8_t* p) { return std::string(p + 1, p + 1 + p[0]); }
    // Reads through a separate stream, so a value the engine still holds in memory does not show
    // up here.
    std::string DiskBytes(const std::string& name) const {
        std::ifstream in(host(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(NetworkClientTest, ModulesThatCannotStartLeaveTheReasonAndNoLibrary) {
    const struct {
        const char* preference;
        const char* reason;
    } cases[] = {
        {"", "you have not selected a network protocol in the Preferences dialog"},
        {"NOSUCH.NET", "the Quindoral file used for ^1 networking could not be found (-9103)"},
        {"NOIDENT.NET",
         "the version of the Quindoral file used for ^1 networking is incorrect (-9101)"},
    };
    for (const auto& c : cases) {
        ChooseProtocol(c.preference);
        // The buffer carries the user's name in and, after a failed start, the reason out. It
        // needs room for a full length-prefixed string and is filled afresh for each case.
        uint8_t name[256] = {4, 'A', 'n', 'n', 'a'};
        EXPECT_FALSE(StartNetworkClient(name)) << c.preference;
        EXPECT_EQ(Text(name), c.reason);
        // Still 1 after the second and third failures, so repeated failed starts do not add up.
        EXPECT_EQ(SlotState().hostBusyCount, 1) << "no guest is served without a module";
        EXPECT_EQ(GetModuleHandleA("NOIDENT.NET"), nullptr) << "freed again";
        EXPECT_EQ(GetModuleHandleA("LOOPBACK.NET"), nullptr);
        EXPECT_FALSE(sharing::NetworkLoaded());
    }
}

TEST_F(NetworkClientTest, BuffersAreAllocatedOnceAndShutDownStopsServing) {
    ChooseProtocol("");
    uint8_t name[256] = {4, 'A', 'n', 'n', 'a'};
    ASSERT_FALSE(StartNetworkClient(name));
    // The packing buffer exists even though the start failed; the later checks compare against
    // this pointer.
    uint8_t* packing = PackingTransferBuffer();
    ASSERT_NE(packing, nullptr);
    EXPECT_EQ(GuestRequestTransferBuffer(), nullptr) << "only with a module";

    ChooseProtocol("LOOPBACK.NET");
    const uint8_t anna[] = {4, 'A', 'n', 'n', 'a'};
    // The failed start replaced the name with its reason, so the name has to be put back.
    std::copy(std::begin(anna), std::end(anna), name);
    ASSERT_TRUE(StartNetworkClient(name));
    EXPECT_EQ(Text(name), "Anna");
    EXPECT_EQ(SlotState().hostBusyCount, 0);
    EXPECT_EQ(PackingTransferBuffer(), packing);
    uint8_t* request = GuestRequestTransferBuffer();
    ASSERT_NE(request, nullptr);
    // Both pointers must survive unloading the module and starting it again.
    UnloadNetworkModule();
    ASSERT_TRUE(StartNetworkClient(name));
    EXPECT_EQ(PackingTransferBuffer(), packing);
    EXPECT_EQ(GuestRequestTransferBuffer(), request);

    ShutdownEngine();
    EXPECT_EQ(SlotState().hostBusyCount, 1);
    EXPECT_EQ(GetModuleHandleA("LOOPBACK.NET"), nullptr);
    // A poll after shut-down must not lower the busy count and so resume serving.
    PollHostsNow();
    EXPECT_EQ(SlotState().hostBusyCount, 1);
}

TEST_F(NetworkClientTest, AFailedStartLeavesOutOfMemory) {
    ShutdownEngine();
    // Taking the handle table here makes StartEngine's own attempt fail; the shut-down above had
    // to free it first.
    ASSERT_EQ(InitVEZE(4), 1);  // the handle table cannot be made again
    StartEngine();
    EXPECT_EQ(SlotState().lastEngineError, -108);
}

TEST_F(NetworkClientTest, IdleFlushWaitsForTheIntervalThenWritesEverything) {
    FileSpec spec = Spec("F.QZ3");
    FileRecord file{};
    slots::Slot s = slots::kNoSlot;
    NewSlot(&s);
    ASSERT_TRUE(CreateFileSlot(s, &spec, &file));
    // Puts the new file's first state on disk, so a later difference can come only from the value
    // stored next.
    FlushAllFiles();
    const uint8_t key[] = {3, 2, 'k', 'v'};
    const uint8_t value[] = {5, 'v', 'a', 'l', 'u', 'e'};
    SlotPut(s, key, value);
    const std::string before = DiskBytes("F.QZ3");

    SetFlushInterval(36000);
    // 35999 * 1000 / 60 is 599983 ms, and 36000 ticks are 600000 ms, so the clock stops 17 ms
    // early. The next 1000 ms carry it past the interval.
    plat::AdvanceClock(35999 * 1000 / 60);  // just short of 36000 ticks
    IdleFlushFiles();
    EXPECT_EQ(DiskBytes("F.QZ3"), before);
    plat::AdvanceClock(1000);
    IdleFlushFiles();
    const std::string after = DiskBytes("F.QZ3");
    EXPECT_NE(after, before);
    // The next full flush is 36000 ticks away again.
    const uint8_t other[] = {5, 'o', 't', 'h', 'e', 'r'};
    SlotPut(s, key, other);
    // 1000 ms is 60 ticks, far short of the interval, so the second value must stay off the disk.
    plat::AdvanceClock(1000);
    IdleFlushFiles();
    EXPECT_EQ(DiskBytes("F.QZ3"), after);
    CloseFileSlot(s);
}

}  // namespace
