// Hosting open files: the sharing header as written and read, the list of
// hosted files published, and the wait for a file's guests.
#include "app/files/hosting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

#include "app/files/access_privileges.h"
#include "app/files/close_files.h"
#include "app/files/files_state.h"
#include "app/files/sharing_header.h"
#include "app/support/errors.h"
#include "dialog_driver.h"
#include "engine/file_layer.h"
#include "loopback_support.h"
#include "plat/control.h"
#include "reference_script.h"
#include "toolbox/intl_text.h"

namespace {

using Header = std::array<uint8_t, kSharingHeaderBytes>;

// The report hook is a plain function pointer and can't capture a fixture member, so the codes
// collect in a global that SetUp clears.
std::vector<int16_t> g_reported;
void Record(int16_t code) {
    g_reported.push_back(code);
}

std::string Text(const uint8_t* p) {
    return std::string(p + 1, p + 1 + p[0]);
}

// The header's bytes as built, then changed by the case.
TEST(SharingHeaderTest, OnlyASoundHeaderOfThisProtocolIsRead) {
    const uint8_t name[] = {8, 'S', 'h', 'a', 'r', 'e', '.', 'Q', 'Z'};
    const uint8_t station[] = {3, '1', '.', '2'};
    // The name takes the first 256 bytes and address entries of 34 bytes follow: a length byte,
    // the characters, and the protocol byte at offset 33. The 460 bytes hold six such entries, 256
    // + 6 * 34.
    const Header built = BuildSharingHeader(name, station, 2);
    EXPECT_EQ(built[0], 8);
    EXPECT_EQ(built[256], 3);
    EXPECT_EQ(built[256 + 33], 2) << "the first entry's protocol byte";
    EXPECT_EQ(built[256 + 34 + 33], 0) << "the second ends the list";
    EXPECT_TRUE(std::all_of(built.begin() + 9, built.begin() + 256, [](uint8_t b) { return !b; }));
    // A null name is how a cleared header is asked for, even when an address and protocol are
    // given.
    EXPECT_EQ(BuildSharingHeader(nullptr, station, 2), Header{}) << "cleared: all zero";
    struct Case {
        const char* what;
        size_t at;  // the byte changed
        uint8_t value;
        uint8_t protocol;  // the reader's
        bool read;
    } cases[] = {
        {"as written", 0, 8, 2, true},
        {"another protocol", 0, 8, 1, false},
        {"an empty name", 0, 0, 2, false},
        {"a name of 32", 0, 32, 2, false},
        {"an address of 33", 256, 33, 2, false},
        {"a later entry of this protocol", 256 + 33, 7, 2, false},
        {"no reader's protocol", 0, 8, 0, false},
    };
    // Each case changes one byte of a fresh copy; "as written" puts back the 8 already there. With
    // byte 289 set to 7, the next entry's protocol 0 ends the list before a 2 is found. A reader's
    // protocol of 0 must not match that end mark.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Header h = built;
        h[c.at] = c.value;
        // The name buffer starts as "kept" so that a refused header can be seen to leave the
        // caller's name alone.
        uint8_t address[256] = {}, got[256] = {4, 'k', 'e', 'p', 't'};
        EXPECT_EQ(ParseSharingHeader(h, c.protocol, address, got), c.read);
        EXPECT_EQ(Text(got), c.read ? "Share.QZ" : "kept");
        if (c.read) {
            EXPECT_EQ(Text(address), "1.2");
        }
    }
    // A second entry of the reader's protocol is found after another one.
    Header two = built;
    two[256 + 33] = 7;
    // The second entry starts at 256 + 34 = 290: length 2, then "ab", with its protocol byte at
    // 290 + 33 = 323. The first entry now has protocol 7, so the reader must step past it.
    two[256 + 34] = 2, two[256 + 35] = 'a', two[256 + 36] = 'b', two[256 + 34 + 33] = 2;
    uint8_t address[256] = {}, got[256] = {};
    EXPECT_TRUE(ParseSharingHeader(two, 2, address, got));
    EXPECT_EQ(Text(address), "ab");
    // Names are cut to 31 characters.
    uint8_t longName[64] = {40};
    std::fill_n(longName + 1, 40, uint8_t('n'));
    EXPECT_EQ(BuildSharingHeader(longName, station, 2)[0], 31);
}

// Puts a scripted dialog driver in front of the loopback fixture and records reported error codes,
// so a test can state which dialogs and errors it expects.
class HostingTest : public loopbacktest::LoopbackTest {
  protected:
    void SetUp() override {
        LoopbackTest::SetUp();
        g_reported.clear();
        SetErrorReportHookForTest(Record);
        // Installed after the base SetUp, so the driver is the responder in place when the test
        // body starts.
        shell::SetResponder(&driver_);
    }
    void TearDown() override {
        // Dialogs that were scripted but never shown fail the test here. The plain responder goes
        // back before the base class tears down, because driver_ dies with this fixture.
        EXPECT_TRUE(driver_.Done());
        shell::SetResponder(&responder);
        SetErrorReportHookForTest(nullptr);
        LoopbackTest::TearDown();
    }
    // The file's 460 header bytes on disk (as xxd -s 1024 -l 460 shows them).
    Header OnDisk(const std::string& name) {
        FileSpec spec = Spec(name);
        HANDLE f = nullptr;
        // Starts zeroed, which is also what a cleared header looks like, so the checks on the open
        // and read calls are what tell a failed read from a cleared header. They are EXPECTs
        // because ASSERT can't be used in a function that returns a value.
        Header h{};
        EXPECT_EQ(OSSpecialOpen(&spec, &f), 0);
        int32_t n = int32_t(h.size());
        EXPECT_EQ(OSRead(f, h.data(), &n, kSharingHeaderOffset), 0);
        OSClose(f);
        return h;
    }
    // The names the module was last given.
    std::vector<std::string> Published() {
        // The loopback module's one host, as a whole network address.
        const std::array<uint8_t, 64> address = {0, 1, 'L', 'O', 'O', 'P', 0};
        uint16_t length = 0;
        uint8_t* list =
            net::Bound<net::ListHostFilesEntry>(13)(address.data(), &length, nullptr, 0);
        std::vector<std::string> names;
        // Skips the two-byte format word and then takes 36 bytes per entry, stopping before a
        // partial one: a length of 38 gives one name. A null list gives none.
        for (size_t at = 2; list && at + 36 <= length; at += 36) names.push_back(Text(list + at));
        // The module allocated the list, so the module's own entry frees it, once the names have
        // been copied out.
        if (list) net::Bound<net::FreeListEntry>(8)(list);
        return names;
    }

    apptest::DialogDriver driver_{responder};
};

TEST_F(HostingTest, AHostedFileIsNamedInItsHeaderUntilItCloses) {
    DocumentRecord* d = HostFile("Share.QZ3");
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->hosted);
    EXPECT_FALSE(HasDefinitionAccess(d));
    // The name starts as "other" so that the check below proves it was read from the file.
    uint8_t address[256] = {}, name[256] = {5, 'o', 't', 'h', 'e', 'r'};
    FileSpec spec = Spec("Share.QZ3");
    ASSERT_TRUE(ReadSharingHeader(&spec, address, name));
    EXPECT_EQ(Text(name), "Share.QZ3");
    EXPECT_EQ(Text(address), "*");
    // Rebuilding the header from the name and address just read must give the disk bytes exactly,
    // so stray bytes outside those fields would show up too.
    EXPECT_EQ(OnDisk("Share.QZ3"), BuildSharingHeader(name, address, net::ProtocolByte()));
    EXPECT_EQ(Published(), std::vector<std::string>{"Share.QZ3"});
    // An outside reader written from the format's description, and xxd.
    const auto outside = [&] {
        std::string out;
        EXPECT_TRUE(RunCommand(
            "python3 " QX_TEST_SCRIPTS "/sharing_header_check.py '" + host("Share.QZ3") + "'",
            &out))
            << out;
        std::string xxd;
        // xxd breaks its plain output into lines, so tr joins them to compare with the script's
        // single line of bytes.
        if (RunCommand("xxd -p -s 1024 -l 460 '" + host("Share.QZ3") + "' | tr -d '\\n'", &xxd)) {
            EXPECT_NE(out.find("bytes " + xxd + "\n"), std::string::npos) << "xxd shows the same";
        }
        // Drops the first line, the raw bytes, and leaves the decoded lines for the caller to
        // compare.
        return out.substr(out.find('\n') + 1);
    };
    EXPECT_EQ(outside(), "name Share.QZ3\nentry * 2\n");
    // No guests: no dialog, the header cleared, the file to itself.
    EXPECT_TRUE(WaitForGuestsToClose(d));
    EXPECT_EQ(OnDisk("Share.QZ3"), Header{});
    EXPECT_TRUE(Published().empty());
    EXPECT_TRUE(HasDefinitionAccess(d));
    // Undoes the wait above: success left the file unhosted, with its header cleared and its name
    // unpublished, until it is given back.
    GiveFileBack(d);
    EXPECT_TRUE(d->hosted) << "a multi-user file is hosted again";
    EXPECT_FALSE(OnDisk("Share.QZ3") == Header{});
    ASSERT_TRUE(CloseDocumentFile(d, false));
    EXPECT_EQ(OnDisk("Share.QZ3"), Header{});
    EXPECT_EQ(outside(), "none\n");
    EXPECT_FALSE(ReadSharingHeader(&spec, address, name));
    EXPECT_TRUE(g_reported.empty());
}

TEST_F(HostingTest, FiftyHostedFilesArePublishedInOrder) {
    std::vector<std::string> names;
    // 52 names are two more than the 50 expected in the list. Number 7 becomes "b107" plus 40 x's,
    // 44 characters, to exercise the cut to 31.
    for (int i = 0; i < 52; ++i)
        names.push_back((i % 2 ? "b" : "A") + std::to_string(100 + i) +
                        (i == 7 ? std::string(40, 'x') : std::string()));
    // The fixed seed repeats the same disorder on each run, so a failure can be reproduced.
    std::mt19937 shuffle(106);
    std::shuffle(names.begin(), names.end(), shuffle);
    // Sized once up front, because LinkOpenFile is given the address of each record and growing
    // the vector would move them.
    std::vector<DocumentRecord> records(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        DocumentRecord& r = records[i];
        uint8_t p[256] = {uint8_t(names[i].size())};
        std::copy(names[i].begin(), names[i].end(), p + 1);
        SetFileSpecName(&r.spec, p);
        // These records have no file behind them; a name, a linked slot and the hosted flag are
        // enough for publishing.
        slots::Slot s = slots::kNoSlot;
        NewSlot(&s);
        LinkOpenFile(s, &r);
        r.databaseFile = s;
        r.hosted = 1;
    }
    PublishHostedFiles();
    const std::vector<std::string> published = Published();
    EXPECT_EQ(published.size(), 50u);
    EXPECT_TRUE(
        std::is_sorted(published.begin(), published.end(), [](const auto& a, const auto& b) {
            return IUMagString(a.data(), b.data(), int16_t(a.size()), int16_t(b.size())) < 0;
        }));
    for (const std::string& n : published) EXPECT_LE(n.size(), 31u);
    // A publishing failure is told once a minute.
    const auto fail =
        Control<void(WINAPI*)(int16_t)>(net::Entries().library, "LoopbackFailPublish");
    ASSERT_TRUE(fail);
    fail(-5);
    // Two alerts for three failing calls: the second call comes within a minute of the first and
    // stays silent, and the third follows a clock step of 61 seconds.
    responder.ExpectAlert(1581, 1);
    responder.ExpectAlert(1581, 1);
    PublishHostedFiles();
    PublishHostedFiles();
    EXPECT_EQ(g_reported, std::vector<int16_t>{4005});
    plat::AdvanceClock(61000);
    PublishHostedFiles();
    EXPECT_EQ(g_reported, (std::vector<int16_t>{4005, 4005}));
    // Publishing works again before the records are closed, so the cleanup adds no failures of its
    // own.
    fail(0);
    for (DocumentRecord& r : records) {
        // The slot number is saved first because the record is closed before the slot is freed.
        const slots::Slot s = r.workingFile;
        CloseDocumentRecord(&r, nullptr);
        SlotFreeId(s);
    }
}

TEST_F(HostingTest, TheGuestsAreAskedAndWaitedFor) {
    DocumentRecord* host = HostFile("Wait.QZ3");
    ASSERT_NE(host, nullptr);
    DocumentRecord* guest = nullptr;
    ASSERT_EQ(OpenGuest("Wait.QZ3", &guest), 0);
    EXPECT_FALSE(HasDefinitionAccess(guest)) << "a guest's copy";
    EXPECT_FALSE(guest->hosted);
    EXPECT_EQ(ListGuests(guest, nullptr), 0);
    EXPECT_EQ(ListGuests(host, nullptr), 1);
    guest->windowSetUp = 1;  // its window takes the close request
    // Host and guest run in one process here, so the request is kept for inspection and the show
    // hook does nothing; otherwise the guest's message dialog would come up in the middle of the
    // test.
    sharing::SetHostMessageHook(sharing::KeepHostMessage);
    sharing::SetShowHostMessagesHook([] {});
    std::vector<std::string> rows;
    // Asking doesn't end the wait: the same dialog is expected a second time, and there the script
    // polls the connections and cancels.
    driver_.Expect(530, [&](shell::Dialog& dialog) {
        rows = apptest::ShownRows(apptest::ItemList(dialog, 4));
        return int16_t(1);  // Ask
    });
    driver_.Expect(530, [&](shell::Dialog&) {
        PollHostConnections(0);
        return int16_t(2);  // Cancel
    });
    EXPECT_FALSE(WaitForGuestsToClose(host));
    EXPECT_EQ(rows, std::vector<std::string>{"Host"});
    EXPECT_TRUE(host->hosted) << "cancelled: hosted again";
    EXPECT_FALSE(OnDisk("Wait.QZ3") == Header{});
    EXPECT_EQ(Published(), std::vector<std::string>{"Wait.QZ3"});
    // The request reaches the guest's side when the guest polls its hosts, so the kept messages
    // are checked after this call.
    PollHostsNow();
    ASSERT_EQ(sharing::KeptHostMessages().size(), 1u) << "the guest was asked to close";
    EXPECT_EQ(sharing::KeptHostMessages()[0][2], kNoticeCloseRequest);
    sharing::ClearKeptHostMessages();
    sharing::SetHostMessageHook(nullptr);
    sharing::SetShowHostMessagesHook(nullptr);
    // A guest's copy cannot be had alone.
    responder.ExpectAlert(1578, 1);
    EXPECT_FALSE(TakeFileToItself(guest));
    EXPECT_EQ(g_reported, std::vector<int16_t>{903});
    // The guest has to go before the host can have the file alone. No further dialog is scripted,
    // so the next call must succeed without asking.
    ASSERT_TRUE(CloseDocumentFile(guest, false));
    EXPECT_TRUE(TakeFileToItself(host)) << "no guest left: no dialog";
    EXPECT_EQ(OnDisk("Wait.QZ3"), Header{});
    GiveFileBack(host);
    EXPECT_TRUE(host->hosted);
}

}  // namespace
