// The administration client over the TCP/IP module against a server
// written apart from it (admin_server_check.py, from the wire description
// alone): the requests it checks, the lists the dialog shows, a reply
// whose counts pass its bytes, and the refusal that ends it all.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "app/files/server_admin.h"
#include "app/support/errors.h"
#include "dialog_driver.h"
#include "loopback_support.h"
#include "toolbox/settings.h"

namespace {

// Runs the administration dialogs over TCP against a Python script started as a child process. The
// test reads the script's port from its output, writes a hosts entry with that port and the
// program's key fingerprint, and queues an answer for each dialog. OpenServerAdministration then
// works through that queue in order, so all of it must be in place before the call. Both sides are
// judged: the client by what its dialogs show, the script by its exit status and its closing "ok".
class AdminTcpTest : public loopbacktest::LoopbackTest {
  protected:
    // Calls AppTest::SetUp directly and starts the TCP client instead of the loopback setup. The
    // fingerprint function is looked up in the loaded module's library, so the client has to be
    // started first.
    void SetUp() override {
        AppTest::SetUp();
        ASSERT_TRUE(loopbacktest::StartTcpClient());
        char print[72];
        Control<void(WINAPI*)(char*)>(net::Entries().library, "TcpHostFingerprint")(print);
        fingerprint = print;
        shell::SetResponder(&driver);
    }
    // Puts the ordinary responder back before the driver member is destroyed, and unloads the
    // module itself because the loopback teardown is bypassed too.
    void TearDown() override {
        EXPECT_TRUE(driver.Done());
        shell::SetResponder(&responder);
        UnloadNetworkModule();
        AppTest::TearDown();
    }
    // The Linux path of the program's host key (the server shows it).
    std::string KeyFile() const {
        char folder[260] = {};
        EXPECT_TRUE(GetOrleskDir(folder));
        std::string path = folder;
        if (path.back() != '\\') path += '\\';
        // Dropping three characters removes the drive and its backslash, "C:\", leaving a path
        // that host() can place in the Linux folder.
        return host(path.substr(3) + "QXTCPKEY.PEM");
    }

    std::string fingerprint;
    apptest::DialogDriver driver{responder};
};

TEST_F(AdminTcpTest, APythonServerIsAdministered) {
    const std::string script = std::string(QX_TEST_SCRIPTS) + "/admin_server_check.py";
    const std::string capture = ::testing::TempDir() + "admin_capture.pcapng";
    // Error output is joined to the normal output, so a script that fails to start explains itself
    // in the assertion message.
    FILE* p = popen(("python3 " + script + " " + KeyFile() + " " + capture + " 2>&1").c_str(), "r");
    ASSERT_NE(p, nullptr);
    char line[1024] = {};
    int port = 0;
    std::string before;
    // Stops at the "port" line and leaves the pipe open for the rest. If the script ends first,
    // port stays 0 and the lines gathered so far are reported.
    while (port == 0 && std::fgets(line, sizeof line, p)) {
        if (std::strncmp(line, "port ", 5) == 0) port = std::atoi(line + 5);
        before += line;
    }
    ASSERT_GT(port, 0) << before;
    // The stream is a temporary, so the file is flushed and closed by the end of this statement,
    // before the client can need it.
    std::ofstream(host("HOSTS.TXT")) << "127.0.0.1:" << port << " Centre " << fingerprint << "\n";
    // The port goes high byte first: 5000 would be 19, 136. The four IP bytes follow it.
    uint8_t address[36] = {0, 4, uint8_t(port >> 8), uint8_t(port), 127, 0, 0, 1};
    const uint8_t serverName[] = {6, 'C', 'e', 'n', 't', 'r', 'e'};

    driver.Expect(8400, [](shell::Dialog& d) {
        apptest::Type(d, 3, "secret");
        return int16_t(1);
    });
    std::vector<std::string> rows;
    driver.Expect(8403, [&](shell::Dialog& d) {
        EXPECT_EQ(d.Item(12)->text, "Databases: 100") << "the first 99 and the last";
        EXPECT_EQ(d.Item(28)->text, "11");
        // Copied out here because the dialog is only at hand during this call; the rows are
        // checked at the end.
        rows = apptest::ShownRows(apptest::ItemList(d, 6));
        return int16_t(2);  // Open Database...
    });
    driver.Expect(8402, [](shell::Dialog& d) {
        EXPECT_EQ(d.Item(4)->value, 1);
        return int16_t(1);
    });
    driver.Expect(8403, [](shell::Dialog& d) {
        EXPECT_EQ(d.Item(12)->text, "Databases: 0") << "a reply that passed its bytes";
        return int16_t(5);  // Send Message
    });
    driver.Expect(8407, [](shell::Dialog& d) {
        // The title's ^0 names whom the message goes to.
        const std::string title = d.Item(3)->text;
        // SubstituteParams works in place on a length-prefixed string, so the title is converted
        // before the call and back after it.
        uint8_t shown[256] = {uint8_t(title.size())};
        std::memcpy(shown + 1, title.data(), title.size());
        SubstituteParams(shown);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(shown + 1), shown[0]),
                  "Send message to all guests");
        apptest::Type(d, 5, "Hello");
        return int16_t(1);
    });
    driver.Expect(8403, [](shell::Dialog&) { return int16_t(16); });
    // After the refusal the statistic is a dash and Open Database is disabled, which leaves
    // closing the dialog.
    driver.Expect(8403, [](shell::Dialog& d) {
        EXPECT_EQ(d.Item(28)->text, "-");
        EXPECT_EQ(d.Item(12)->text, "Host currently unavailable");
        EXPECT_FALSE(d.Item(2)->enabled);
        return int16_t(1);
    });
    OpenServerAdministration(address, serverName);
    std::string rest;
    while (std::fgets(line, sizeof line, p)) rest += line;
    // The output is read to its end before pclose. Closing earlier could break the script's pipe
    // while it still writes and would lose its messages.
    EXPECT_EQ(pclose(p), 0) << rest;
    EXPECT_NE(rest.find("ok\n"), std::string::npos) << rest;
    std::remove(capture.c_str());
    ASSERT_GE(rows.size(), 2u);
    // Connected for one day and one hour, idle for three minutes. The next row is an indented
    // database name.
    EXPECT_EQ(rows[0], "Ann\t1 01:00\t0:03");
    EXPECT_EQ(rows[1], "   DB0");
}

}  // namespace
