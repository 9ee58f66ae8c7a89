// The Application Preferences dialog, driven as a user drives it.
#include "app/shell/preferences_dialogs.h"

#include <gtest/gtest.h>

#include <string>

#include "app/commands/menu_commands.h"
#include "app/files/access_privileges.h"
#include "app/files/document_preferences.h"
#include "app/files/documents.h"
#include "app/shell/application.h"
#include "app/slots/slots.h"
#include "app/support/app_preferences.h"
#include "app_fixture.h"
#include "toolbox/settings.h"

namespace {

using PreferencesDialogTest = apptest::AppTest;

// The application dialog's number and the item that ends it; the document tests script dialog 720
// but end it with the same kDone.
constexpr int16_t kDialog = 700, kDone = 1;
constexpr const char* kSection = "4.0 Preferences";

// The default "-" makes an absent key visible: a result of "-" shows that nothing was written
// under that key, which an empty default could not tell from a stored empty string.
std::string Stored(const char* key) {
    char text[256] = {};
    ML_GetOrleskProfileString(kSection, key, "-", text, sizeof text);
    return text;
}

// Reads a length-prefixed string: p[0] is the count and the characters start at p[1], with no
// closing zero relied on.
std::string Text(const uint8_t* p) {
    return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

// System and version are held at NT 0x0400, so that the two varied inputs alone decide: 699 when
// neither is set, 700 when either is.
TEST_F(PreferencesDialogTest, TheTabsFollowWhoDials) {
    const struct {
        bool win32s, ownDialing;
        int16_t panels;
    } cases[] = {{false, false, 699}, {true, false, 700}, {false, true, 700}};
    for (const auto& c : cases) {
        ApplicationFlags().win32s = c.win32s;
        ApplicationFlags().windowsNT = true;
        ApplicationFlags().windowsVersion = 0x0400;
        AppPrefs().flags = c.ownDialing ? kPrefOwnDialing : 0;
        EXPECT_EQ(ApplicationPreferencesPanels(), c.panels) << c.win32s << c.ownDialing;
    }
}

// Types into item 12 alone, then looks for the name in the preferences, the shell's record and the
// store. The two "-" results show that Done writes only what changed, not the whole section.
TEST_F(PreferencesDialogTest, TheGeneralPanelStoresTheUserNameAndNothingElse) {
    LoadPreferences(kPreferencesApp);
    // The answer is scripted before the command, because the dialog runs inside DoMenuCommand.
    responder.ExpectDialog(kDialog, {{12, "Ann Lee"}}, kDone);
    DoMenuCommand(nullptr, kPreferencesMenu, kApplicationPreferencesItem, true);
    EXPECT_EQ(Text(AppPrefs().userName), "Ann Lee");
    EXPECT_EQ(Text(Shell().userName), "Ann Lee");  // what hosts are told from now on
    EXPECT_EQ(Stored("User Name"), "Ann Lee");
    EXPECT_EQ(Stored("Lock Tools"), "-");  // nothing else changed
    EXPECT_EQ(Stored("Show Mac Accelerators"), "-");
}

// The name is stored before LoadPreferences so that it is loaded like any user's setting. Done is
// then pressed with no edits, and neither the record nor the store may lose a name that has no
// module behind it.
TEST_F(PreferencesDialogTest, AProtocolWhoseModuleIsGoneKeepsItsNameUntilChosen) {
    ML_WriteOrleskProfileString(kSection, "Network Protocol", "GONE.NET");
    LoadPreferences(kPreferencesApp);
    responder.ExpectDialog(kDialog, {}, kDone);
    ShowApplicationPreferences(nullptr);
    EXPECT_EQ(Text(AppPrefs().networkProtocol), "GONE.NET");
    EXPECT_EQ(Stored("Network Protocol"), "GONE.NET");
}

// Done is scripted twice for one call: 40000 is refused and the panel stays to be answered again
// with 1024. Only the second value may reach the record and the store.
TEST_F(PreferencesDialogTest, AnInvalidCacheSizeKeepsThePanelUntilCorrected) {
    LoadPreferences(kPreferencesApp);
    responder.ExpectDialog(kDialog, {{9, "40000"}}, kDone);
    responder.ExpectDialog(kDialog, {{9, "1024"}}, kDone);
    ShowApplicationPreferences(nullptr, 2);  // Memory
    EXPECT_EQ(AppPrefs().cacheSize, 1024);
    EXPECT_EQ(Stored("Cache Size"), "1024");
    EXPECT_EQ(Stored("Save Changes"), "-");
}

class DocumentPreferencesTest : public apptest::AppTest {
  protected:
    // The base set-up comes first, and NewSlot must fill file_ before CreateFileSlot uses it. All
    // four file roles share the one slot, so whichever role the preferences code picks, it reaches
    // the same file.
    void SetUp() override {
        AppTest::SetUp();
        doc_.spec = Spec("Prefs.QXP");
        NewSlot(&file_);
        ASSERT_TRUE(CreateFileSlot(file_, &doc_.spec, &doc_.openInfo));
        doc_.workingFile = doc_.databaseFile = doc_.perUserFile = doc_.writableFile = file_;
        doc_.privileges = kNoPasswordsPrivileges;
    }
    // The slot is closed before the base class takes down the surroundings it was opened in.
    void TearDown() override {
        CloseFileSlot(file_);
        AppTest::TearDown();
    }
    slots::Slot file_ = slots::kNoSlot;
    DocumentRecord doc_{};
};

TEST_F(DocumentPreferencesTest, TheRecordIsWrittenAnewKeepingTheFilesOwnBits) {
    DocumentPreferences before;
    // 0x8001 stands for bits the dialog has no item for; they must come through the rewrite
    // unchanged.
    before.flags = 0x8001 | kDocPrefNoCompatibleGraphics;
    ASSERT_TRUE(WriteDocumentPreferences(&doc_, before));
    responder.ExpectDialog(720, {}, 4);                   // smart quotes on
    responder.ExpectDialog(720, {}, 5);                   // compatible graphics on
    responder.ExpectDialog(720, {}, 7);                   // try the default password
    responder.ExpectDialog(720, {{8, "secret"}}, kDone);  // as typed
    DoMenuCommand(&doc_, kPreferencesMenu, kDocumentPreferencesItem, true);
    DocumentPreferences after;
    ASSERT_TRUE(ReadDocumentPreferences(&doc_, &after));
    // Compatible graphics is kept as a "no" bit, so turning the item on clears
    // kDocPrefNoCompatibleGraphics, while the other two items each set a bit.
    EXPECT_EQ(after.flags, 0x8001 | kDocPrefSmartQuotes | kDocPrefTryPassword);
    EXPECT_EQ(Text(after.defaultPassword.data()), "secret");
    const auto bytes = DocumentPreferencesBytes(after);
    EXPECT_EQ(bytes[0], 53);
    // The flags word lies high byte first: 0x8029 gives 0x80 and then 0x29, which is the kept 0x01
    // plus 0x28 for the two bits set. Byte 22 is the password's length, 6 for "secret".
    EXPECT_EQ(bytes[2], 0x80);
    EXPECT_EQ(bytes[3], 0x29);
    EXPECT_EQ(bytes[22], 6);
}

// No record is written beforehand, so the failing read at the end proves that Done stored nothing.
TEST_F(DocumentPreferencesTest, WithoutFullAccessTheItemsAreDisabledAndTheUserIsTold) {
    doc_.privileges = kPrivilegeBrowse | kPrivilegeEdit;
    responder.ExpectAlert(9999, 1);  // error 3551
    responder.ExpectDialog(720, {}, kDone);
    ShowDocumentPreferences(&doc_);
    DocumentPreferences after;
    EXPECT_FALSE(ReadDocumentPreferences(&doc_, &after));
}

}  // namespace
