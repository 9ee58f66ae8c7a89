// Choosing the file to open: the file-type list's codes, the hosts and
// files a module lists (hidden names, servers, lists that break the
// rules), the Hosts dialog, the search for a file on its host, and the
// Open File dialog's edge cases.
#include "app/files/open_dialogs.h"

#include <cstring>
#include <string>
#include <vector>

#include "app/files/host_lookups.h"
#include "dialog_driver.h"
#include "dialog_user.h"
#include "loopback_support.h"

namespace {

using loopbacktest::LoopbackTest;

// Packs the four characters with the first in the top byte, so "ALL " becomes 0x414C4C20. The
// parameter is a reference to exactly five chars, the text and its terminator, so a code written
// without its trailing space does not compile.
constexpr OSType Code(const char (&c)[5]) {
    return OSType(uint8_t(c[0])) << 24 | OSType(uint8_t(c[1])) << 16 | OSType(uint8_t(c[2])) << 8 |
           OSType(uint8_t(c[3]));
}

std::string Text(const uint8_t* pascal) {
    return std::string(reinterpret_cast<const char*>(pascal + 1), pascal[0]);
}

// The length goes into one byte, so the text must not pass 255 characters. A call such as
// Pascal("XL").data() is good for the statement it stands in, because the temporary vector lives
// until the end of the full expression.
std::vector<uint8_t> Pascal(const std::string& s) {
    std::vector<uint8_t> out{uint8_t(s.size())};
    out.insert(out.end(), s.begin(), s.end());
    return out;
}

TEST(FilterIndexes, MapBothWaysAndFindTranslatorsByExtension) {
    struct Case {
        OSType code;
        int32_t index;
    };
    for (const Case& c : {Case{Code("ALL "), 0}, Case{Code("QXPR"), 1}, Case{Code("TABS"), 2},
                          Case{Code("SYLK"), 4}, Case{Code("MRGE"), 8}}) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(TypeToFilterIndex(c.code), c.index);
        EXPECT_EQ(FilterIndexToType(c.index), c.code);
    }
    // No translator is listed yet, so this code falls back to index 0, the index of "ALL ". The
    // same lookup gives 9 once the block below is installed, one past the highest fixed index
    // tested above.
    EXPECT_EQ(TypeToFilterIndex(Code("XLS ")), 0) << "unknown code";
    // One translator: its block, a format code then 7-byte extension entries.
    std::vector<uint8_t> block{'X', 'L', 'S', ' '};
    for (const std::string& e : {std::string("XLS"), std::string("XLSX")}) {
        std::vector<uint8_t> entry = Pascal(e);
        // Padding to seven bytes gives the entries a fixed stride: "XLSX" is stored as 04 58 4C 53
        // 58 00 00. The second entry therefore starts at 4 + 7 = 11, and an extension has room for
        // six characters.
        entry.resize(7, 0);
        block.insert(block.end(), entry.begin(), entry.end());
    }
    block.push_back(3);  // a partial entry is no entry
    ImportTranslatorBlocks() = {block};
    EXPECT_EQ(TypeToFilterIndex(Code("XLS ")), 9);
    EXPECT_EQ(FilterIndexToType(9), Code("XLS "));
    EXPECT_EQ(FilterIndexToType(10), Code("ALL ")) << "past the list";
    OSType format = 0;
    EXPECT_TRUE(FindTranslatorByExtension(Pascal("XLSX").data(), &format));
    EXPECT_EQ(format, Code("XLS "));
    EXPECT_FALSE(FindTranslatorByExtension(Pascal("XL").data(), &format)) << "length counts";
    EXPECT_FALSE(FindTranslatorByExtension(Pascal("xls").data(), &format)) << "byte for byte";
    // The translator list is shared state outside this test, so it is emptied again before other
    // tests look up indexes or extensions.
    ImportTranslatorBlocks().clear();
    EXPECT_TRUE(IsPrefixText(Pascal("Ab").data(), Pascal("Abc").data()));
    EXPECT_TRUE(IsPrefixText(Pascal("").data(), Pascal("A").data()));
    EXPECT_FALSE(IsPrefixText(Pascal("ab").data(), Pascal("Abc").data()));
    EXPECT_FALSE(IsPrefixText(Pascal("Abcd").data(), Pascal("Abc").data()));
}

// A host the loopback module lists after this copy: its list entry, and
// the bytes of the file list it answers.
struct FakeHost {
    std::string name;
    uint16_t format = 0x200;
    // The number beside a name goes into the file's list entry. A file with a nonzero number is
    // left out even when hidden names are asked for, as "Busy" shows.
    std::vector<std::pair<std::string, uint32_t>> files;
    std::vector<uint8_t> extra;  // bytes after the entries
};

class HostListTest : public LoopbackTest {
  protected:
    void SetUp() override {
        // The base set-up runs first because the library handle read next comes from the
        // networking entries. If the lookup fails, the assertion leaves before the driver is
        // installed, which is why TearDown tests addHost for null.
        LoopbackTest::SetUp();
        addHost = Control<void(WINAPI*)(const uint8_t*, const uint8_t*, uint16_t)>(
            net::Entries().library, "LoopbackAddHost");
        ASSERT_NE(addHost, nullptr);
        shell::SetResponder(&driver);
    }
    void TearDown() override {
        EXPECT_TRUE(driver.Done());
        // The driver is a member of this fixture, so the shell must stop pointing at it before the
        // fixture is destroyed. The base class's responder is back in place when the base TearDown
        // runs.
        shell::SetResponder(&responder);
        if (addHost) addHost(nullptr, nullptr, 0);
        LoopbackTest::TearDown();
    }
    void Add(const FakeHost& h, uint8_t id) {
        std::vector<uint8_t> entry(net::kHostEntrySize, 0);
        entry[1] = 9;  // not this machine
        // The id is the host's mark in its address. The lookup by name further down reads it back
        // from the FileSpec to prove which host was found.
        entry[2] = id;
        const std::string name = h.name.substr(0, 39);
        entry[net::kHostNameAt] = uint8_t(name.size());
        std::memcpy(entry.data() + net::kHostNameAt + 1, name.data(), name.size());
        std::vector<uint8_t> list(2);
        std::memcpy(list.data(), &h.format, 2);
        for (const auto& [file, value] : h.files) {
            std::vector<uint8_t> e(net::kFileEntrySize, 0);
            // The length byte holds the full size although at most 31 characters are copied. A
            // name of 40 therefore claims more than its room, which is the broken entry the list
            // reader has to drop.
            e[0] = uint8_t(file.size());
            std::memcpy(e.data() + 1, file.data(), std::min<size_t>(file.size(), 31));
            std::memcpy(e.data() + 32, &value, 4);
            list.insert(list.end(), e.begin(), e.end());
        }
        list.insert(list.end(), h.extra.begin(), h.extra.end());
        addHost(entry.data(), list.data(), uint16_t(list.size()));
    }
    void AddTheHosts() {
        Add({"Sales",
             0x200,
             {{"Orders.QZ3", 0}, {"Draft_", 0}, {"Notes_.QZ3", 0}, {"Busy", 1}},
             {}},
            1);
        Add({"Hidden", 0x200, {{"Only_", 0}}, {}}, 2);
        Add({"Server", 0x300, {}, {}}, 3);
        // A name longer than the list keeps, an entry whose length passes
        // its room, and a partial entry at the end.
        Add({std::string(38, 'L'), 0x100, {{std::string(40, 'x'), 0}, {"Good.QZ3", 0}}, {5, 'a'}},
            4);
    }
    static std::vector<std::string> Shown(const HostList& list) {
        std::vector<std::string> out;
        for (const HostEntry& h : list.hosts) {
            out.push_back(Text(h.name.data()));
            for (const HostName& f : h.files) out.push_back("  " + Text(f.data()));
        }
        return out;
    }

    void(WINAPI* addHost)(const uint8_t*, const uint8_t*, uint16_t) = nullptr;
    apptest::DialogDriver driver{responder};
};

TEST_F(HostListTest, HiddenFilesAndHostsWithoutFilesGoServersStay) {
    AddTheHosts();
    const uint8_t any[] = {1, '*'};
    // Three of the files of "Sales" go: two whose names end in an underscore before any extension,
    // and the one with a nonzero number. "Hidden" then has no file left and goes too, while
    // "Server" stays without files because of its format word.
    HostList hidden = ListHosts(any, kHideHiddenHostFiles);
    const std::string cut(31, 'L');
    EXPECT_EQ(Shown(hidden),
              (std::vector<std::string>{"Sales", "  Orders.QZ3", "Server", cut, "  Good.QZ3"}))
        << "this copy publishes nothing; Hidden has only hidden files";
    HostList all = ListHosts(any, 0);
    EXPECT_EQ(Shown(all),
              (std::vector<std::string>{"Sales", "  Orders.QZ3", "  Draft_", "  Notes_.QZ3",
                                        "Hidden", "  Only_", "Server", cut, "  Good.QZ3"}));

    struct Case {
        int32_t row;
        bool servers;
        HostPick pick;
        std::string name, host;
    };
    // Rows count hosts and files together from 0: Sales, Orders.QZ3, Server, the cut name,
    // Good.QZ3. Row 5 is thus past the end. Row 0 gives nothing even with servers allowed, since a
    // host that lists files is no pick itself, and row 2 counts only when servers are allowed.
    for (const Case& c :
         {Case{0, true, HostPick::kNone, "", ""},
          Case{1, false, HostPick::kFile, "Orders.QZ3", "Sales"},
          Case{2, false, HostPick::kNone, "", ""}, Case{2, true, HostPick::kServer, "", "Server"},
          Case{4, false, HostPick::kFile, "Good.QZ3", cut},
          Case{5, false, HostPick::kNone, "", ""}}) {
        SCOPED_TRACE(c.row);
        FileSpec spec{};
        EXPECT_EQ(FindHostFile(c.row, hidden, &spec, c.servers), c.pick);
        if (c.pick == HostPick::kNone) continue;
        EXPECT_EQ(Text(spec.bytes + file_spec::kHostName), c.host);
        if (c.pick == HostPick::kFile) {
            EXPECT_EQ(Text(FileSpecName(&spec)), c.name);
        }
    }
    FileSpec byName{};
    SetFileSpecName(&byName, Pascal("good.qz3").data());
    // Row -1 searches by the name already in the FileSpec. The match ignores case, and the
    // FileSpec then takes the host's spelling and the host's address.
    ASSERT_EQ(FindHostFile(-1, hidden, &byName, false), HostPick::kFile);
    EXPECT_EQ(Text(FileSpecName(&byName)), "Good.QZ3");
    EXPECT_EQ(byName.bytes[file_spec::kAddress + 2], 4);
    DisposeHostList(&hidden);
    DisposeHostList(&all);
}

TEST_F(HostListTest, TheHostsDialogOpensAFileOfTheSecondHost) {
    AddTheHosts();
    HostFile("Shared.QZ3");
    std::vector<std::string> rows;
    // This runs while the dialog is up, so the rows are copied out for the comparison made after
    // it has closed. The row text to pick includes the three spaces that indent a file under its
    // host.
    driver.Expect(5035, [&](shell::Dialog& dialog) {
        rows = apptest::ShownRows(apptest::ItemList(dialog, 5));
        apptest::PickRow(apptest::ItemList(dialog, 5), "   Orders.QZ3");
        return int16_t(1);
    });
    FileSpec spec{};
    // Starts as a value other than the expected one, so the check below proves that the dialog
    // wrote it.
    OpenChoice choice = OpenChoice::kFile;
    ASSERT_TRUE(HostsDialog(&spec, kOpenDialogHideHidden, &choice));
    EXPECT_EQ(rows, (std::vector<std::string>{"Loopback", "   Shared.QZ3", "Sales", "   Orders.QZ3",
                                              "Server", std::string(31, 'L'), "   Good.QZ3"}));
    EXPECT_EQ(choice, OpenChoice::kHostFile);
    EXPECT_EQ(FileSpecKind(&spec), kFileSpecHost);
    EXPECT_EQ(Text(FileSpecName(&spec)), "Orders.QZ3");
    EXPECT_EQ(Text(spec.bytes + file_spec::kHostName), "Sales");
    EXPECT_EQ(Text(spec.bytes + file_spec::kZone), "*") << "the station's own zone";

    // Opened as a guest: the first file row is selected from the start.
    driver.Expect(5035, [](shell::Dialog&) { return int16_t(1); });
    FileSpec shared{};
    ASSERT_TRUE(HostsDialog(&shared, kOpenDialogHideHidden, &choice));
    EXPECT_EQ(Text(FileSpecName(&shared)), "Shared.QZ3");
    DocumentRecord* guest = nullptr;
    // This process already has the file open as its host. The guest kind of the slot checked below
    // shows that the open went through the network and did not simply return the host's document.
    EXPECT_EQ(OpenDocument(&guest, nullptr, &shared, kOpenHidden, nullptr, kOpenIsDatabase, nullptr,
                           nullptr),
              0);
    ASSERT_NE(guest, nullptr);
    EXPECT_EQ(SlotEntry(guest->workingFile).kind, slots::SlotKind::kGuest);
}

TEST_F(HostListTest, AFileIsLocatedOnTheHostThatSharesIt) {
    ASSERT_NE(HostFile("Shared.QZ3"), nullptr);
    FileSpec spec = Spec("Shared.QZ3");
    ASSERT_TRUE(LocateFileThroughHost(&spec, false));
    EXPECT_EQ(FileSpecKind(&spec), kFileSpecHost);
    EXPECT_EQ(Text(spec.bytes + file_spec::kHostName), "Loopback");

    // Nowhere shared: the FileSpec is left as it was.
    FileSpec missing = Spec("Missing.QZ3");
    const FileSpec before = missing;
    // The wider search, with alternate names allowed, is used here so that a miss covers both ways
    // of matching. The whole FileSpec is compared, not just its name.
    EXPECT_FALSE(LocateFileThroughHost(&missing, true));
    EXPECT_EQ(std::memcmp(missing.bytes, before.bytes, kFileSpecSize), 0);

    // A host that shares the file under its alternate name.
    Add({"Archive", 0x200, {{"Ledger", 0}}, {}}, 7);
    FileSpec ledger = Spec("Ledger.QZ3");
    // The exact name must fail first: the host lists "Ledger", not "Ledger.QZ3". The same FileSpec
    // then succeeds with alternate names allowed and takes over the name the host uses.
    EXPECT_FALSE(LocateFileThroughHost(&ledger, false));
    ASSERT_TRUE(LocateFileThroughHost(&ledger, true));
    EXPECT_EQ(Text(FileSpecName(&ledger)), "Ledger");
    EXPECT_EQ(Text(ledger.bytes + file_spec::kHostName), "Archive");
}

class OpenDialogTest : public apptest::AppTest {};

TEST_F(OpenDialogTest, ANewNameIsNewAndADatabaseIsKnownByItsContent) {
    responder.ExpectFile(Spec("Fresh.QZ3"));
    responder.ExpectBox("Do you want to create it?", VK_RETURN);
    FileSpec spec{};
    OSType format = 0;
    bool isNew = false;
    ASSERT_TRUE(ChooseFileToOpen(&spec, &format, &isNew, kOpenDialogNewOrExisting));
    EXPECT_TRUE(isNew);
    EXPECT_EQ(format, Code("QXPR"));
    EXPECT_EQ(Text(FileSpecName(&spec)), "Fresh.QZ3");

    // "All Available": a database file named as text is no import.
    loopbacktest::CreateDatabase(Spec("Data.TXT"));
    responder.ExpectFile(Spec("Data.TXT"));
    // The format is input as well as output here. The first call left "QXPR" in it, so without
    // this reset the last check could pass on the old value. In the same way isNew is still true
    // from that call and must be cleared by this one.
    format = Code("ALL ");
    ASSERT_TRUE(ChooseFileToOpen(&spec, &format, &isNew, kOpenDialogImport | 0x24));
    EXPECT_FALSE(isNew);
    EXPECT_EQ(format, Code("QXPR"));
}

// The Hosts button of the dialog on screen (in the Explorer look it lies
// in the child dialog of the caller's template).
HWND HostsButton(HWND dialog) {
    if (HWND b = GetDlgItem(dialog, kHostsButtonId)) return b;
    // Looks one level down, through the dialog's direct children, and returns null if none of them
    // holds the button. The caller checks for that before posting.
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (HWND b = GetDlgItem(c, kHostsButtonId)) return b;
    return nullptr;
}

TEST_F(OpenDialogTest, HostsWithoutAProtocolReportsWhyAndTheDialogStays) {
    ML_WriteOrleskProfileString("4.0 Preferences", "Network Protocol", "");
    responder.ExpectAlert(1580, 1);
    int seen = 0;
    plat::SetIdleHook([&](const plat::IdleState& state) {
        if (apptest::MoveHand()) return true;
        if (state.active && state.detail == "common file dialog") {
            // The first idle step in the file dialog presses Hosts and a later one presses Escape.
            // A second visit is possible only if the dialog outlived the alert, so the count
            // doubles as the proof checked at the end.
            if (seen++ == 0) {
                // The command is posted to the button's own parent, which may be the child dialog.
                // Posting lets this hook return first; a sent message would run the button's
                // handler inside the hook, and the alert it raises is answered by a later call of
                // this same hook.
                HWND button = HostsButton(state.active);
                EXPECT_NE(button, nullptr);
                if (button)
                    PostMessageA(GetParent(button), WM_COMMAND, kHostsButtonId,
                                 reinterpret_cast<LPARAM>(button));
            } else {
                plat::PressKey(VK_ESCAPE);
            }
            return true;
        }
        return apptest::AnswerCurrentDialog(state);
    });
    FileSpec spec{};
    OSType format = 0;
    bool isNew = false;
    EXPECT_FALSE(ChooseFileToOpen(&spec, &format, &isNew, kOpenDialogPlain));
    EXPECT_GE(seen, 2) << "the dialog was there after the alert";
    // Exactly one box was shown, so entry 0 is the alert and the text check cannot match some
    // other message.
    ASSERT_EQ(responder.shown().size(), 1u);
    EXPECT_NE(responder.shown()[0].text.find("cannot host or be a guest"), std::string::npos);
}

}  // namespace
