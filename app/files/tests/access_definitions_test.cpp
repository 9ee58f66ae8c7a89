// The access definitions: passwords with their labels, groups and the
// group lists, the overview's marks and their save, and Change Password;
// each through the stored file and, where the user decides, through the
// real dialogs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/files/access_overview.h"
#include "app/files/access_privileges.h"
#include "app/files/change_password.h"
#include "app/files/close_files.h"
#include "app/files/define_groups.h"
#include "app/files/define_passwords.h"
#include "app/files/host_locks.h"
#include "app/files/host_participant.h"
#include "app/files/layout_records.h"
#include "app/files/net_module.h"
#include "app/files/network_client.h"
#include "app/files/open_files.h"
#include "app/files/password_rows.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/work_slot.h"
#include "app/support/asking_alerts.h"
#include "app/support/scrambling.h"
#include "dialog_driver.h"
#include "loopback_support.h"
#include "peer_process.h"
#include "plat/control.h"
#include "reference_script.h"
#include "toolbox/settings.h"
#include "win/input.h"

namespace {

using Text = std::array<uint8_t, 32>;

Text T(const std::string& s) {
    Text t{};
    t[0] = uint8_t(std::min<size_t>(s.size(), 31));
    std::memcpy(t.data() + 1, s.data(), t[0]);
    return t;
}

std::string S(const uint8_t* p) {
    return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

std::string Hex(std::span<const uint8_t> bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (const uint8_t b : bytes) out += digits[b >> 4], out += digits[b & 15];
    return out;
}

// Alerts: the general and tall error alerts, the delete question, the
// save question, the passwords' lock.
constexpr int16_t kErrorAlert = 9999, kTallErrorAlert = 10000, kDeleteAlert = 1546;
constexpr int16_t kSaveAlert = 11076;

class AccessDefinitionsTest : public apptest::AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        shell::SetResponder(&driver_);
        d_ = Open("A.QZ3", nullptr, true);
        ASSERT_NE(d_, nullptr);
        fileKey_ = d_->fileKey;
    }
    void TearDown() override {
        EXPECT_TRUE(driver_.Done());
        plat::SetKeyDown(VK_SHIFT, false);
        shell::SetResponder(&responder);
        while (DocumentRecord* d = OpenFileListHead()) CloseDocumentFile(d);
        AppTest::TearDown();
    }
    DocumentRecord* Open(const std::string& name, const char* password, bool create = false) {
        FileSpec spec = Spec(name);
        if (create) loopbacktest::CreateDatabase(spec);
        const Text p = T(password ? password : "");
        DocumentRecord* d = nullptr;
        const int16_t error =
            OpenDocument(&d, nullptr, &spec, kOpenHidden, password ? p.data() : nullptr,
                         kOpenIsDatabase, nullptr, nullptr);
        return error == 0 ? d : nullptr;
    }
    slots::Slot file() const { return d_->workingFile; }
    EntryKey Create(const std::string& text, uint16_t bits, const std::string& label = "") {
        EntryKey entry{};
        EXPECT_EQ(CreatePasswordEntry(d_, T(text).data(), bits, T(label).data(), &entry), 0);
        EXPECT_EQ(VerifyAccessPrivileges(file()), 0);
        return entry;
    }
    std::string Label(const EntryKey& entry) {
        Text label{};
        ReadPasswordLabel(file(), entry, label.data());
        return S(label.data());
    }
    // The bits the text admits with, 0 when it does not.
    uint16_t BitsOf(const std::string& text) {
        AccessPrivilegeSet set;
        bool blank = false;
        return AdmitByPassword(file(), d_->fileKey, T(text).data(), kPrivilegeIndexBrowse, &set,
                               &blank) == 0
                   ? set.privilegeBits
                   : 0;
    }
    EntryKey Layout(const std::string& name) {
        const EntryKey id{1, uint8_t(++layouts_)};
        const Text n = T(name);
        CreateLayoutRecords(file(), id.data(), nullptr);
        SlotPut(file(), EntryPath(ItemLevel::kLayouts, id, 1).data(), n.data());
        return id;
    }
    EntryKey Field(const std::string& name) {
        const EntryKey id{1, uint8_t(++fields_)};
        const Text n = T(name);
        SlotPut(file(), EntryPath(ItemLevel::kFields, id, 1).data(), n.data());
        return id;
    }
    std::string FileBytes(const std::string& name) {
        std::ifstream in(host(name), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // The reference Argon2 verifies each entry's record from the file key
    // and the text.
    void ExpectVerified(const std::vector<std::pair<EntryKey, std::string>>& written) {
        std::string verify;
        char key[16];
        std::snprintf(key, sizeof key, "%08x", d_->fileKey);
        for (const auto& [entry, text] : written) {
            std::array<uint8_t, 256> record{};
            uint16_t length = 0;
            ASSERT_TRUE(SlotGetSized(file(), EntryPath(ItemLevel::kPasswords, entry, 1).data(),
                                     record, &length));
            verify += std::string("verify\t") + key + "\t" + Hex(std::span(record.data(), length)) +
                      "\t" +
                      Hex(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size())) +
                      "\n";
        }
        const auto verdicts =
            ReferenceLines((std::string(QX_TEST_SCRIPTS) + "/password_records.py").c_str(), verify,
                           written.size());
        for (const auto& v : verdicts) EXPECT_EQ(v[0], "1");
    }
    // No text typed is in the closed file, in any case, as it is or
    // scrambled with the file key.
    void ExpectNoTextInFile(const std::string& name, const std::vector<std::string>& typed) {
        const std::string bytes = FileBytes(name);
        ASSERT_FALSE(bytes.empty());
        for (const std::string& t : typed) {
            std::string upper = t, lower = t;
            for (char& c : upper) c = char(std::toupper(uint8_t(c)));
            for (char& c : lower) c = char(std::tolower(uint8_t(c)));
            for (const std::string& text : {t, upper, lower}) {
                EXPECT_EQ(bytes.find(text), std::string::npos) << text;
                const Text p = T(text);
                std::array<uint8_t, 256> scrambled{};
                ScramblePString(p.data(), scrambled.data(), fileKey_);
                EXPECT_EQ(
                    bytes.find(std::string(scrambled.begin() + 1, scrambled.begin() + 1 + p[0])),
                    std::string::npos)
                    << text;
            }
        }
    }

    apptest::DialogDriver driver_{responder};
    DocumentRecord* d_ = nullptr;
    int layouts_ = 0, fields_ = 0;
    uint32_t fileKey_ = 0;
};

// A password is refused when another entry has it in any letter case,
// the check record is sound after every write, labels name the entries,
// and the file holds no password's text; the reference Argon2 verifies
// every record written.
TEST_F(AccessDefinitionsTest, PasswordEntriesAreWrittenWithLabelsAndNeverInClear) {
    const EntryKey boss = Create("Boss", kNoPasswordsPrivileges, "Owner");
    const EntryKey clerk = Create("Clerk", 0x0003);
    const EntryKey blank = Create("", 0x0001);
    EXPECT_EQ(Label(boss), "Owner");
    EXPECT_EQ(Label(clerk).rfind("Password ", 0), 0u) << Label(clerk);
    EXPECT_EQ(Label(blank), "(no password)");
    // A list of the passwords walks their level and reads each row through
    // a slot on that level: the rows show the labels, never a text.
    {
        WorkSlot walk, read;
        const KeyPath level = ItemLevelPath(ItemLevel::kPasswords);
        ASSERT_TRUE(SlotFindLevel(file(), level.data(), walk.slot));
        ASSERT_TRUE(SlotFindLevel(file(), level.data(), read.slot));
        std::vector<std::string> rows;
        std::array<uint8_t, kReturnedKeyRoom + 1> key{};
        std::array<uint8_t, 256> row{};
        while (SlotNextKey(walk.slot, key.data())) {
            PasswordRowText(d_, read.slot, key.data(), row.data());
            rows.push_back(S(row.data()));
        }
        EXPECT_EQ(rows, (std::vector<std::string>{"Owner", Label(clerk), "(no password)"}));
    }
    EntryKey refused{};
    EXPECT_EQ(CreatePasswordEntry(d_, T("bOSS").data(), 3, T("").data(), &refused),
              kPasswordsNotCorrect);
    EXPECT_EQ(LevelEntries(file(), ItemLevel::kPasswords).size(), 3u);
    // Change: another entry's text is refused; a change of letter case of
    // its own is accepted; an empty text keeps the password.
    EXPECT_EQ(ChangePasswordEntry(d_, clerk, T("BOSS").data(), 3, T("").data()),
              kPasswordsNotCorrect);
    EXPECT_EQ(ChangePasswordEntry(d_, clerk, T("CLERK").data(), 3, T("Desk").data()), 0);
    EXPECT_EQ(ChangePasswordEntry(d_, clerk, T("").data(), 0x0007, T("").data()), 0);
    EXPECT_EQ(BitsOf("clerk"), 0x0007);
    EXPECT_EQ(Label(clerk), "Desk");
    EXPECT_EQ(VerifyAccessPrivileges(file()), 0);
    DeletePasswordEntry(d_, blank);
    EXPECT_EQ(VerifyAccessPrivileges(file()), 0);
    EXPECT_EQ(LevelEntries(file(), ItemLevel::kPasswords).size(), 2u);

    ExpectVerified({{boss, "Boss"}, {clerk, "CLERK"}});
    CloseDocumentFile(d_);
    d_ = nullptr;
    ExpectNoTextInFile("A.QZ3", {"Boss", "Clerk"});
    // The file opens with the new password, with its bits.
    d_ = Open("A.QZ3", "clerk");
    ASSERT_NE(d_, nullptr);
    EXPECT_EQ(d_->privileges, 0x0007);
}

TEST_F(AccessDefinitionsTest, TheDefinitionsNeedAPasswordToTheWholeFile) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, uint16_t>> passwords;
        int16_t result;
    } cases[] = {
        {"no passwords", {}, 0},
        {"a blank password to the whole file alone", {{"", kNoPasswordsPrivileges}}, 0},
        {"no password to the whole file", {{"Clerk", 3}, {"", 1}}, kNoFullAccessPassword},
        {"a password to the whole file: confirmed", {{"Boss", kNoPasswordsPrivileges}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const EntryKey& e : LevelEntries(file(), ItemLevel::kPasswords))
            DeletePasswordEntry(d_, e);
        for (const auto& [text, bits] : c.passwords) Create(text, bits);
        if (c.result == kNoFullAccessPassword) responder.ExpectAlert(kTallErrorAlert, 1);
        EXPECT_EQ(CheckPasswordDefinitions(d_), c.result);
        responder.VerifyDone();
    }
}

// The first group takes every password; a later one none, but every
// layout and field; a password made while groups exist is in none; the
// last group's deletion leaves no group list anywhere.
TEST_F(AccessDefinitionsTest, GroupsReachEveryGroupListAndLeaveNoneBehind) {
    const EntryKey boss = Create("Boss", kNoPasswordsPrivileges);
    const EntryKey clerk = Create("Clerk", 3);
    const EntryKey layout = Layout("Form");
    const EntryKey field = Field("Name");
    EntryKey staff{}, guests{};
    ASSERT_TRUE(CreateGroup(d_, T("Staff").data(), &staff));
    ASSERT_TRUE(CreateGroup(d_, T("Guests").data(), &guests));
    const EntryKey temp = Create("Temp", 3);
    using G = std::vector<EntryKey>;
    EXPECT_EQ(ListedGroups(file(), ItemLevel::kPasswords, boss), (G{staff}));
    EXPECT_EQ(ListedGroups(file(), ItemLevel::kPasswords, clerk), (G{staff}));
    EXPECT_EQ(ListedGroups(file(), ItemLevel::kPasswords, temp), G{});
    EXPECT_TRUE(ReadGroupState(file(), ItemLevel::kPasswords, temp, staff).hasList);
    EXPECT_EQ(ListedGroups(file(), ItemLevel::kLayouts, layout), (G{staff, guests}));
    EXPECT_EQ(ListedGroups(file(), ItemLevel::kFields, field), (G{staff, guests}));
    EXPECT_EQ(VerifyAccessPrivileges(file()), 0);
    // The current password's groups are read by name.
    ASSERT_TRUE(RenameGroup(d_, guests, T("Visitors").data()));
    Text name{};
    ASSERT_TRUE(ReadGroupName(file(), guests, name.data()));
    EXPECT_EQ(S(name.data()), "Visitors");

    DeleteGroup(d_, staff);
    EXPECT_EQ(ListedGroups(file(), ItemLevel::kLayouts, layout), (G{guests}));
    EXPECT_TRUE(ReadGroupState(file(), ItemLevel::kPasswords, boss, guests).hasList);
    DeleteGroup(d_, guests);
    for (const auto& [level, item] :
         {std::pair(ItemLevel::kPasswords, boss), std::pair(ItemLevel::kPasswords, temp),
          std::pair(ItemLevel::kLayouts, layout), std::pair(ItemLevel::kFields, field)})
        EXPECT_FALSE(ReadGroupState(file(), level, item, guests).hasList);
    EXPECT_TRUE(LevelEntries(file(), ItemLevel::kGroups).empty());
    EXPECT_EQ(VerifyAccessPrivileges(file()), 0);
}

// The overview's marks: a full-access password has everything and cannot
// be changed; with no groups a layout links every password; a read-only
// group stays so through a save; a save for a group keeps the other
// groups' access to an item that had no list.
TEST_F(AccessDefinitionsTest, TheOverviewMarksAndSavesTheGroupLists) {
    const EntryKey boss = Create("Boss", kNoPasswordsPrivileges);
    Create("Clerk", 3);
    const EntryKey layout = Layout("Form");
    AccessOverview o;
    LoadAccessOverview(d_, &o);
    DriveAccessOverview(&o, kLayoutsList, 0);
    EXPECT_EQ(o.marks[kPasswordsList], (std::vector<uint8_t>{1, 1}));

    EntryKey staff{}, guests{};
    ASSERT_TRUE(CreateGroup(d_, T("Staff").data(), &staff));
    const EntryKey field = Field("Salary");
    ASSERT_TRUE(CreateGroup(d_, T("Guests").data(), &guests));
    ASSERT_TRUE(PutGroup(file(), ItemLevel::kFields, field, guests, 2));
    LoadAccessOverview(d_, &o);
    DriveAccessOverview(&o, kPasswordsList, 0);  // Boss
    for (const auto& marks : o.marks)
        EXPECT_TRUE(std::all_of(marks.begin(), marks.end(), [](uint8_t m) { return m == 1; }));
    for (size_t l = 0; l < kOverviewLists; ++l)
        for (size_t row = 0; row < o.marks[l].size(); ++row)
            EXPECT_FALSE(OverviewMarkEditable(o, int(l), int32_t(row)));

    // Salary driving: Guests (read only) stays 2 when Staff is taken away.
    DriveAccessOverview(&o, kFieldsList, 0);
    EXPECT_EQ(o.marks[kGroupsList], (std::vector<uint8_t>{0, 1}));
    SetOverviewMark(&o, kGroupsList, 0, 1);
    EXPECT_TRUE(OverviewChanged(o));
    SaveAccessOverview(&o);
    EXPECT_EQ(ReadGroupState(file(), ItemLevel::kFields, field, guests).access, 2);
    EXPECT_TRUE(ReadGroupState(file(), ItemLevel::kFields, field, staff).named);

    // Staff driving: the layout made read only for Staff keeps Guests.
    RemoveGroupList(file(), ItemLevel::kLayouts, layout);
    DriveAccessOverview(&o, kGroupsList, 0);
    EXPECT_EQ(o.marks[kLayoutsList], (std::vector<uint8_t>{1}));
    EXPECT_FALSE(OverviewMarkEditable(o, kPasswordsList, 0)) << "Boss is locked";
    SetOverviewMark(&o, kLayoutsList, 0, 2);
    SaveAccessOverview(&o);
    EXPECT_EQ(ReadGroupState(file(), ItemLevel::kLayouts, layout, staff).access, 2);
    EXPECT_EQ(ReadGroupState(file(), ItemLevel::kLayouts, layout, guests).access, 1);
    EXPECT_EQ(ListedGroups(file(), ItemLevel::kPasswords, boss), (std::vector<EntryKey>{staff}));
    EXPECT_EQ(VerifyAccessPrivileges(file()), 0);
}

// Dialog 24457 as a user works it: a password without the whole file is
// refused at Done (3450); an existing password typed in another case is
// refused when Create is pressed (3851); a change of the label's letter
// case enables Change; Delete with Shift asks nothing; leaving asks the
// user to confirm a password to the whole file (dialog 527).
TEST_F(AccessDefinitionsTest, DefinePasswordsAsAUserWorksIt) {
    using apptest::ItemList;
    using apptest::Type;
    using D = shell::Dialog;
    driver_.Expect(kDefinePasswordsDialog, [](D& d) {
        EXPECT_TRUE(apptest::ShownRows(ItemList(d, 7)).empty());
        EXPECT_EQ(d.Item(9)->value, 1) << "a new password has the whole file";
        Type(d, 8, "Clerk");
        Type(d, 38, "Desk");
        return int16_t(9);  // the whole file cleared
    });
    driver_.Expect(kDefinePasswordsDialog, [](D&) { return int16_t(1); });
    responder.ExpectAlert(kTallErrorAlert, 1);
    driver_.Expect(kDefinePasswordsDialog, [](D&) { return int16_t(2); });
    driver_.Expect(kDefinePasswordsDialog, [](D& d) {
        EXPECT_EQ(d.Item(8)->text, "") << "the password item starts empty";
        Type(d, 8, "CLERK");
        Type(d, 38, "Owner");
        return int16_t(9);
    });
    responder.ExpectAlert(kErrorAlert, 1);
    driver_.Expect(kDefinePasswordsDialog, [](D&) { return int16_t(1); });
    driver_.Expect(kDefinePasswordsDialog, [](D& d) {
        Type(d, 8, "Boss");
        Type(d, 38, "Owner");
        return int16_t(1);
    });
    driver_.Expect(kDefinePasswordsDialog, [](D& d) {
        EXPECT_EQ(apptest::ShownRows(ItemList(d, 7)), (std::vector<std::string>{"Desk", "Owner"}));
        return apptest::ClickRow(ItemList(d, 7), 0);
    });
    driver_.Expect(kDefinePasswordsDialog, [](D& d) {
        EXPECT_EQ(d.Item(38)->text, "Desk");
        EXPECT_EQ(d.Item(9)->value, 0);
        EXPECT_TRUE(d.Item(4)->enabled);
        Type(d, 38, "DESK");
        return int16_t(38);
    });
    driver_.Expect(kDefinePasswordsDialog, [](D& d) {
        EXPECT_FALSE(d.Item(1)->enabled);
        EXPECT_TRUE(d.Item(3)->enabled) << "a change of letter case alone";
        return int16_t(3);
    });
    driver_.Expect(kDefinePasswordsDialog, [](D& d) {
        EXPECT_EQ(apptest::ShownRows(ItemList(d, 7)), (std::vector<std::string>{"DESK", "Owner"}));
        plat::SetKeyDown(VK_SHIFT, true);
        return int16_t(4);
    });
    driver_.Expect(kDefinePasswordsDialog, [](D& d) {
        plat::SetKeyDown(VK_SHIFT, false);
        EXPECT_EQ(apptest::ShownRows(ItemList(d, 7)), (std::vector<std::string>{"Owner"}));
        return int16_t(2);
    });
    driver_.Expect(527, [](D& d) {
        Type(d, 3, "boss");
        return int16_t(3);
    });
    driver_.Expect(527, [](D&) { return int16_t(1); });
    RunAccessDefinitionDialogs(d_, kOpenDefinePasswords);
    const std::vector<EntryKey> entries = LevelEntries(file(), ItemLevel::kPasswords);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(Label(entries[0]), "Owner");
    EXPECT_EQ(S(d_->password.data()), "boss") << "the confirmed password is the document's";
    EXPECT_EQ(d_->privileges, kNoPasswordsPrivileges);
    EXPECT_EQ(VerifyAccessPrivileges(file()), 0);
    CloseDocumentFile(d_);
    d_ = nullptr;
    ExpectNoTextInFile("A.QZ3", {"Clerk", "Boss"});
}

// Dialog 7629: a name differing only in letter case cannot be created;
// Delete with Shift asks nothing.
TEST_F(AccessDefinitionsTest, DefineGroupsAsAUserWorksIt) {
    using apptest::ItemList;
    using apptest::Type;
    using D = shell::Dialog;
    driver_.Expect(kDefineGroupsDialog, [](D& d) {
        Type(d, 8, "Staff");
        return int16_t(8);
    });
    driver_.Expect(kDefineGroupsDialog, [](D&) { return int16_t(1); });
    driver_.Expect(kDefineGroupsDialog, [](D& d) {
        Type(d, 8, "STAFF");
        return int16_t(8);
    });
    driver_.Expect(kDefineGroupsDialog, [](D& d) {
        EXPECT_FALSE(d.Item(1)->enabled);
        Type(d, 8, "Guests");
        return int16_t(8);
    });
    driver_.Expect(kDefineGroupsDialog, [](D&) { return int16_t(1); });
    driver_.Expect(kDefineGroupsDialog, [](D& d) { return apptest::ClickRow(ItemList(d, 6), 0); });
    driver_.Expect(kDefineGroupsDialog, [](D& d) {
        EXPECT_EQ(d.Item(8)->text, "Staff");
        plat::SetKeyDown(VK_SHIFT, true);
        return int16_t(4);
    });
    driver_.Expect(kDefineGroupsDialog, [](D& d) {
        plat::SetKeyDown(VK_SHIFT, false);
        EXPECT_EQ(apptest::ShownRows(ItemList(d, 6)), (std::vector<std::string>{"Guests"}));
        return int16_t(2);
    });
    RunAccessDefinitionDialogs(d_, kOpenDefineGroups);
    EXPECT_EQ(LevelEntries(file(), ItemLevel::kGroups).size(), 1u);
    EXPECT_EQ(VerifyAccessPrivileges(file()), 0);
}

// Clicking another list's row with unsaved changes asks 3500; Cancel keeps
// the selection and the changes.
TEST_F(AccessDefinitionsTest, CancelAtTheSaveQuestionKeepsSelectionAndChanges) {
    Create("Boss", kNoPasswordsPrivileges);
    const EntryKey clerk = Create("Clerk", 3);
    EntryKey staff{}, guests{};
    ASSERT_TRUE(CreateGroup(d_, T("Staff").data(), &staff));
    ASSERT_TRUE(CreateGroup(d_, T("Guests").data(), &guests));
    using D = shell::Dialog;
    driver_.Expect(kAccessOverviewDialog, [](D& d) {
        ListHandle groups = apptest::ItemList(d, 4);
        EXPECT_EQ(GetListRowFlag(groups, 0, shell::kRowCheckState), 1) << "Clerk is in Staff";
        EXPECT_EQ(GetListRowFlag(groups, 1, shell::kRowCheckState), 0);
        SetListRowFlag(groups, 1, shell::kRowCheckState, 1);  // the user marks Guests
        return apptest::ClickRow(apptest::ItemList(d, 6), 0);
    });
    responder.ExpectAlert(kSaveAlert, kSaveCancel);
    driver_.Expect(kAccessOverviewDialog, [](D& d) {
        int32_t row = -1;
        EXPECT_TRUE(GetListSelection(apptest::ItemList(d, 6), &row));
        EXPECT_EQ(row, 1) << "Clerk still drives";
        EXPECT_EQ(GetListRowFlag(apptest::ItemList(d, 4), 1, shell::kRowCheckState), 1);
        EXPECT_TRUE(d.Item(1)->enabled) << "Save";
        return int16_t(1);
    });
    driver_.Expect(kAccessOverviewDialog, [](D&) { return int16_t(2); });
    AccessOverviewDialog(d_, kOverviewPassword, clerk.data(), 0);
    EXPECT_EQ(ListedGroups(file(), ItemLevel::kPasswords, clerk),
              (std::vector<EntryKey>{staff, guests}));
}

// Change Password of a local file: the old password in any case; the
// confirmation, another user's password and an empty one refused with
// 3851, three of them ending the dialog; the same text in another case
// accepted; afterwards the old password fails and the new one has the
// same privileges and groups.
TEST_F(AccessDefinitionsTest, ChangePasswordOfALocalFile) {
    Create("Boss", kNoPasswordsPrivileges);
    const EntryKey clerk = Create("Clerk", 3);
    EntryKey staff{};
    ASSERT_TRUE(CreateGroup(d_, T("Staff").data(), &staff));
    CloseDocumentFile(d_);
    d_ = Open("A.QZ3", "clerk");
    ASSERT_NE(d_, nullptr);
    using D = shell::Dialog;
    const auto typed = [](const char* old, const char* now, const char* again) {
        return [=](D& d) {
            apptest::Type(d, 3, old);
            apptest::Type(d, 4, now);
            apptest::Type(d, 5, again);
            return int16_t(1);
        };
    };
    driver_.Expect(kChangePasswordDialog, typed("CLERK", "Teller", "teller"));
    driver_.Expect(kChangePasswordDialog, typed("clerk", "bOSS", "bOSS"));
    driver_.Expect(kChangePasswordDialog, typed("clerk", "", ""));
    for (int i = 0; i < kChangePasswordTries; ++i) responder.ExpectAlert(kErrorAlert, 1);
    ChangePassword(d_);
    EXPECT_TRUE(driver_.Done()) << "three failures end the dialog";
    EXPECT_EQ(BitsOf("clerk"), 3);
    driver_.Expect(kChangePasswordDialog, typed("CLERK", "Teller", "Teller"));
    ChangePassword(d_);
    driver_.Expect(kChangePasswordDialog, typed("teller", "TELLER", "TELLER"));
    ChangePassword(d_);
    EXPECT_EQ(S(d_->password.data()), "TELLER");
    EXPECT_EQ(VerifyAccessPrivileges(file()), 0);
    ExpectVerified({{clerk, "teller"}});
    CloseDocumentFile(d_);
    ExpectNoTextInFile("A.QZ3", {"Clerk", "Teller", "Boss"});
    d_ = Open("A.QZ3", "teller");
    ASSERT_NE(d_, nullptr);
    EXPECT_EQ(d_->privileges, 3);
    EXPECT_EQ(BitsOf("clerk"), 0);
    EXPECT_EQ(ListedGroups(file(), ItemLevel::kPasswords, clerk), (std::vector<EntryKey>{staff}));
}

// What a program killed inside the dialogs leaves: the file's bytes as it
// had written them when it stopped (right after a Create in Define
// Passwords, and in Define Groups). Each copy opens without 808, with
// what was created.
TEST_F(AccessDefinitionsTest, AProgramStoppedInsideTheDialogsLeavesAFileThatOpens) {
    using apptest::Type;
    using D = shell::Dialog;
    const auto stopHere = [this](const std::string& copy) {
        return [this, copy](D&) {
            std::filesystem::copy_file(host("A.QZ3"), host(copy));
            return int16_t(2);
        };
    };
    driver_.Expect(kDefinePasswordsDialog, [](D& d) {
        Type(d, 8, "Secret");
        Type(d, 38, "Owner");
        return int16_t(1);
    });
    driver_.Expect(kDefinePasswordsDialog, stopHere("P.QZ3"));
    driver_.Expect(527, [](D& d) {
        Type(d, 3, "secret");
        return int16_t(3);
    });
    driver_.Expect(527, [](D&) { return int16_t(1); });
    RunAccessDefinitionDialogs(d_, kOpenDefinePasswords);
    driver_.Expect(kDefineGroupsDialog, [](D& d) {
        Type(d, 8, "Team");
        return int16_t(8);
    });
    driver_.Expect(kDefineGroupsDialog, [](D&) { return int16_t(1); });
    driver_.Expect(kDefineGroupsDialog, stopHere("G.QZ3"));
    RunAccessDefinitionDialogs(d_, kOpenDefineGroups);
    for (const std::string copy : {"P.QZ3", "G.QZ3"}) {
        SCOPED_TRACE(copy);
        DocumentRecord* d = Open(copy, "secret");
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(VerifyAccessPrivileges(d->workingFile), 0);
        EXPECT_EQ(d->privileges, kNoPasswordsPrivileges);
        EXPECT_EQ(LevelEntries(d->workingFile, ItemLevel::kGroups).size(),
                  copy == "G.QZ3" ? 1u : 0u);
        CloseDocumentFile(d);
    }
}

// Change Password as a TCPIP.NET guest of a peer that hosts the file: the
// host decides, with the same rules as a local file.
class GuestChangePasswordTest : public apptest::AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        ML_WriteOrleskProfileString("4.0 TCP", "Port", "0");
        ML_WriteOrleskProfileString("4.0 TCP", "Listen Address", "127.0.0.1");
        ML_WriteOrleskProfileString("4.0 TCP", "Location Of Hosts File", "C:\\HOSTS.TXT");
        ML_WriteOrleskProfileString("4.0 Preferences", "Network Protocol", "TCPIP.NET");
        uint8_t name[256] = {5, 'G', 'u', 'e', 's', 't'};
        ASSERT_TRUE(StartNetworkClient(name));
        shell::SetResponder(&driver_);
    }
    void TearDown() override {
        EXPECT_TRUE(driver_.Done());
        shell::SetResponder(&responder);
        while (DocumentRecord* d = OpenFileListHead()) CloseDocumentFile(d);
        UnloadNetworkModule();
        AppTest::TearDown();
    }
    static DocumentRecord* OpenAt(const std::pair<std::string, std::string>& host,
                                  const std::string& file, const std::string& password) {
        std::ofstream(plat::CRoot() + "/HOSTS.TXT")
            << "127.0.0.1:" << host.first << " peer " << host.second << "\n";
        FileSpec spec{};
        spec.bytes[0] = uint8_t(file.size());
        std::memcpy(spec.bytes + 1, file.data(), file.size());
        SetFileSpecKind(&spec, kFileSpecHost);
        const unsigned port = unsigned(std::stoul(host.first));
        const uint8_t address[8] = {0, 4, uint8_t(port >> 8), uint8_t(port), 127, 0, 0, 1};
        std::memcpy(spec.bytes + file_spec::kAddress, address, sizeof address);
        const Text p = T(password);
        DocumentRecord* d = nullptr;
        return OpenDocument(&d, nullptr, &spec, kOpenHidden, p.data(), kOpenIsDatabase, nullptr,
                            nullptr) == 0
                   ? d
                   : nullptr;
    }
    apptest::DialogDriver driver_{responder};
};

TEST_F(GuestChangePasswordTest, TheHostChangesTheGuestsPassword) {
    peertest::Peer host("change");
    const auto address = host.Host();
    ASSERT_EQ(host.Ask("open G.QZ3", ""), "opened");
    ASSERT_EQ(host.Ask("password Boss 7ff", ""), "passworded 1");
    ASSERT_EQ(host.Ask("password Clerk 3", ""), "passworded 2");
    DocumentRecord* d = OpenAt(address, "G.QZ3", "cLERK");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->privileges, 3);
    using D = shell::Dialog;
    const auto typed = [](const char* old, const char* now, const char* again) {
        return [=](D& dialog) {
            apptest::Type(dialog, 3, old);
            apptest::Type(dialog, 4, now);
            apptest::Type(dialog, 5, again);
            return int16_t(1);
        };
    };
    driver_.Expect(kChangePasswordDialog, typed("clerk", "Teller", "teller"));
    driver_.Expect(kChangePasswordDialog, typed("clerk", "boss", "boss"));
    driver_.Expect(kChangePasswordDialog, typed("CLERK", "Teller", "Teller"));
    responder.ExpectAlert(kErrorAlert, 1);
    responder.ExpectAlert(kErrorAlert, 1);
    ChangePassword(d);
    driver_.Expect(kChangePasswordDialog, typed("teller", "", ""));
    driver_.Expect(kChangePasswordDialog, typed("teller", "TELLER", "TELLER"));
    responder.ExpectAlert(kErrorAlert, 1);
    ChangePassword(d);
    EXPECT_EQ(S(d->password.data()), "TELLER");
    EXPECT_EQ(d->privileges, 3);
    CloseDocumentFile(d);
    d = OpenAt(address, "G.QZ3", "teller");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->privileges, 3);
    CloseDocumentFile(d);
    // The old password no longer admits: the password dialog is asked.
    driver_.Expect(523, [](D&) { return int16_t(2); });
    EXPECT_EQ(OpenAt(address, "G.QZ3", "clerk"), nullptr);
}

// A guest with the whole file changes a password's bits under its lock on
// key 23: when it lowers the lock, the host's link admitted through that
// entry has the new bits.
class AccessDefinitionsSharingTest : public loopbacktest::LoopbackTest {};

TEST_F(AccessDefinitionsSharingTest, AGuestsChangeReachesTheLinksAdmittedThroughTheEntry) {
    DocumentRecord* host = HostFile("S.QZ3");
    ASSERT_NE(host, nullptr);
    EntryKey boss{};
    ASSERT_EQ(
        CreatePasswordEntry(host, T("Boss").data(), kNoPasswordsPrivileges, T("").data(), &boss),
        0);
    FileSpec spec = GuestSpec("S.QZ3");
    const Text typed = T("boss");
    DocumentRecord* guest = nullptr;
    ASSERT_EQ(OpenDocument(&guest, nullptr, &spec, kOpenHidden, typed.data(), kOpenIsDatabase,
                           nullptr, nullptr),
              0);
    HostParticipantRecord* link = nullptr;
    for (HostParticipantRecord* l : host->guestSlots)
        if (l && l->connection != 0) link = l;
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->privilegeBits, kNoPasswordsPrivileges);
    const KeyPath lock{catalog::top::kPrivileges};
    ASSERT_TRUE(RequestHostLock(guest->workingFile, lock.data(), kLockUpdate));
    ASSERT_TRUE(LockHostKeyAlt(guest->workingFile, lock.data(), kLockExclusive));
    constexpr uint16_t kWithoutExport = kNoPasswordsPrivileges & ~0x0200;
    EXPECT_EQ(ChangePasswordEntry(guest, boss, T("").data(), kWithoutExport, T("").data()), 0);
    EXPECT_EQ(link->privilegeBits, kNoPasswordsPrivileges) << "not before the lock is lowered";
    ASSERT_TRUE(LockHostKeyAlt(guest->workingFile, lock.data(), kLockUpdate));
    EXPECT_EQ(link->privilegeBits, kWithoutExport);
    ReleaseHostLock(guest->workingFile, lock.data());
    EXPECT_EQ(VerifyAccessPrivileges(host->workingFile), 0);
    CloseDocumentFile(guest);
    CloseDocumentFile(host);
}

}  // namespace
