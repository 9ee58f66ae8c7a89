// The Hosts dialog over the TCP/IP module with two peer processes that
// host files of one hosts file: both hosts listed, the files meant to be
// hidden left out, and a file of the second host opened as a guest.
#include <fstream>
#include <string>

#include "app/files/open_dialogs.h"
#include "dialog_driver.h"
#include "loopback_support.h"
#include "peer_process.h"
#include "plat/control.h"

namespace {

using peertest::Peer;

class HostsProcessesTest : public loopbacktest::LoopbackTest {
  protected:
    // Runs AppTest's set-up directly instead of LoopbackTest's, as StartTcpClient brings up the
    // network module used here. The driver is installed last, to answer dialogs in place of the
    // plain responder.
    void SetUp() override {
        AppTest::SetUp();
        ASSERT_TRUE(loopbacktest::StartTcpClient());
        shell::SetResponder(&driver);
    }
    // The driver is a member of this fixture, so the shell is handed back the plain responder
    // before the driver goes away.
    void TearDown() override {
        EXPECT_TRUE(driver.Done());
        shell::SetResponder(&responder);
        UnloadNetworkModule();
        AppTest::TearDown();
    }
    apptest::DialogDriver driver{responder};
};

TEST_F(HostsProcessesTest, TwoPeersAreListedAndTheSecondOnesFileOpens) {
    Peer one("one"), two("two");
    const auto first = one.Host();
    const auto second = two.Host();
    ASSERT_EQ(one.Ask("open Alpha.QZ3", ""), "opened");
    // Draft_ here and Notes_.QZ3 below end their names in an underscore, extension aside. These
    // are the two files the expected rows lack.
    ASSERT_EQ(one.Ask("open Draft_", ""), "opened");
    ASSERT_EQ(two.Ask("open Beta.QZ3", ""), "opened");
    ASSERT_EQ(two.Ask("open Notes_.QZ3", ""), "opened");
    ASSERT_EQ(one.Ask("spin", ""), "spinning");
    ASSERT_EQ(two.Ask("spin", ""), "spinning");
    // The stream is a temporary, closed at the end of this statement, so the whole file is written
    // before the dialog reads it.
    std::ofstream(plat::CRoot() + "/HOSTS.TXT")
        << "127.0.0.1:" << first.first << " One " << first.second << "\n"
        << "127.0.0.1:" << second.first << " Two " << second.second << "\n";
    std::vector<std::string> rows;
    // Runs while HostsDialog is showing dialog 5034. The rows are copied out here to be compared
    // after it returns, and the picked text must include the three blanks that indent a file under
    // its host.
    driver.Expect(5034, [&](shell::Dialog& dialog) {
        rows = apptest::ShownRows(apptest::ItemList(dialog, 5));
        apptest::PickRow(apptest::ItemList(dialog, 5), "   Beta.QZ3");
        return int16_t(1);
    });
    FileSpec spec{};
    OpenChoice choice = OpenChoice::kFile;
    ASSERT_TRUE(HostsDialog(&spec, kOpenDialogHideHidden, &choice));
    EXPECT_EQ(rows, (std::vector<std::string>{"One", "   Alpha.QZ3", "Two", "   Beta.QZ3"}));
    DocumentRecord* guest = nullptr;
    ASSERT_EQ(OpenDocument(&guest, nullptr, &spec, kOpenHidden, nullptr, kOpenIsDatabase, nullptr,
                           nullptr),
              0);
    ASSERT_NE(guest, nullptr);
    // A guest slot shows that the document was reached through its host and not opened as a local
    // file.
    EXPECT_EQ(SlotEntry(guest->workingFile).kind, slots::SlotKind::kGuest);
    // The host name is stored behind its length: a byte 3, then "Two".
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(spec.bytes + file_spec::kHostName + 1),
                          spec.bytes[file_spec::kHostName]),
              "Two");
}

}  // namespace
