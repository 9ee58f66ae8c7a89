// The per-menu rules over the loaded menus: the File menu's recent-file
// positions and script states, item 6 and the Access Privileges submenu,
// Copy and Paste Special by mode and field, the OLE verbs of the Objects
// menu (and the verb block read inside its size), the Undo texts, the Mode
// menu's texts and portal rows, Layout mode's menus, the text checks, the
// navigation menu and the Script menu's settling of changed scripts.
#include "app/shell/menu_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/commands/menu_commands.h"
#include "app/docwindow/doc_window.h"
#include "app/docwindow/field_editing.h"
#include "app/exchange/spelling_state.h"
#include "app/files/documents.h"
#include "app/files/recent_files.h"
#include "app/layout/selection_summary.h"
#include "app/layout/text_attributes.h"
#include "app/records/relation_instance.h"
#include "app/records/relationships.h"
#include "app/scripts/script_state.h"
#include "app/shell/application.h"
#include "app/shell/menu_bar.h"
#include "app/shell/menu_state.h"
#include "app/support/colours.h"
#include "app/support/menu_calls.h"
#include "app/support/toolbox_context.h"
#include "app/support/window_calls.h"
#include "app_fixture.h"
#include "recent_files_support.h"
#include "reference_script.h"
#include "win/memory.h"
#include "win/windows.h"

namespace {

// These are menu IDs as MenuHandles takes them, not positions in the bar. kAccess also turns up as
// an item's mark, since a Toolbox item with a submenu keeps the submenu's ID there.
constexpr int16_t kFile = 2, kEdit = 3, kMode = 4, kPasteSpecial = 10, kObjects = 21, kAccess = 22,
                  kLayoutMode = 23, kArrange = 25, kNavigation = 9, kSize = 13, kStyle = 14;
// The low eleven bits. Tests that need a right missing clear its bit from this value, so that
// nothing else about the document differs.
constexpr uint16_t kAllPrivileges = 0x07FF;

// Str255 is a Pascal string: text[0] holds the length and the characters start at text + 1, with
// no ending zero to rely on.
std::string ItemText(int16_t menu, int16_t item) {
    Str255 text{};
    GetItem(MenuHandles(menu), item, text);
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

// The result keeps the order of the items passed in, so an expected list must be written in that
// same order. Items left out of the argument are not checked at all.
std::vector<int16_t> EnabledItems(int16_t menu, std::initializer_list<int> items) {
    std::vector<int16_t> enabled;
    for (int item : items)
        if (IsMenuItemEnabled(menu, int16_t(item))) enabled.push_back(int16_t(item));
    return enabled;
}

// Walks the whole menu from item 1, so a check mark left on an item no case mentions also makes
// the comparison fail.
std::vector<int16_t> CheckedItems(int16_t menu) {
    std::vector<int16_t> checked;
    MenuHandle handle = MenuHandles(menu);
    for (int16_t item = 1; item <= CountMItems(handle); ++item)
        if (ItemChecked(handle, item)) checked.push_back(item);
    return checked;
}

// A verb block as an OLE server hands it over: count entries of a flag and
// a zero-ended name; the block's bytes may be cut short.
struct VerbBlock {
    std::vector<std::pair<int32_t, std::string>> verbs;
    // The default is larger than any block, so nothing is cut unless a case gives a size.
    size_t keep = SIZE_MAX;  // bytes kept of the block
    // An entry takes 4 bytes for the flag in the machine's byte order, then the name and one zero.
    // {1, "Edit"} and {1, "Open"} take 9 bytes each, 18 together, and the second entry starts at
    // offset 9. The cut comes last, so it can fall inside a flag, a name or just before the final
    // zero.
    std::vector<uint8_t> Bytes() const {
        std::vector<uint8_t> bytes;
        for (const auto& [flag, name] : verbs) {
            const auto* f = reinterpret_cast<const uint8_t*>(&flag);
            bytes.insert(bytes.end(), f, f + 4);
            bytes.insert(bytes.end(), name.begin(), name.end());
            bytes.push_back(0);
        }
        if (keep < bytes.size()) bytes.resize(keep);
        return bytes;
    }
};
// TestVerbs is passed as a plain function pointer and can carry no state, so a test leaves the
// verbs and the count here before it calls AdjustMenus. The count is kept apart from the verbs so
// that it can disagree with the block.
VerbBlock g_verbs;
int32_t g_verbCount = 0;

// A moveable block has an address only while it is locked, hence the lock around the copy and the
// unlock before the handle goes out. The bytes must not be empty, as a moveable block of size zero
// has no memory to copy into.
HGLOBAL MakeBlock(const std::vector<uint8_t>& bytes) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
    return block;
}

// Never looks at the object, so a test may pass any pointer as one. It builds a new block on each
// call, so no handle is given out twice.
int32_t WINAPI TestVerbs(QxOleObject*, char* typeName, int32_t* count, HGLOBAL* verbs) {
    // One lone ampersand and one doubled: the menu texts must show this name as "Picture & Co".
    std::strcpy(typeName, "Pic&ture && Co");
    *count = g_verbCount;
    *verbs = MakeBlock(g_verbs.Bytes());
    return 1;
}

// Gives each test freshly loaded menus over a frame window and a document that has all rights,
// fields and a password. A test changes doc_ or editing_, runs AdjustMenus and reads the menus
// back. The field in editing_ counts only once Edit or SetFieldEditingForTest has put it in place.
class MenuRulesTest : public apptest::AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        // The frame gets an empty menu bar at creation and must exist before InitShellMenus, which
        // is handed the window.
        FrameWindow = CreateWindowExA(0, "STATIC", "Frame", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300,
                                      nullptr, CreateMenu(), nullptr, nullptr);
        ASSERT_NE(FrameWindow, nullptr);
        ASSERT_EQ(InitShellMenus(nullptr, FrameWindow), noErr);
        LoadMenuBar();
        doc_.window = CreateWindowExA(0, "STATIC", "Doc", WS_OVERLAPPED, 0, 0, 100, 100, nullptr,
                                      nullptr, nullptr, nullptr);
        ASSERT_NE(doc_.window, nullptr);
        doc_.privileges = kAllPrivileges;
        doc_.hasFields = 1;
        // A Pascal string of length 1. Tests make the password empty by setting the length byte to
        // 0 and leaving the character.
        doc_.password = {1, 'x'};
        // The field belongs to the same document as the window, so by default there is no second
        // file whose rights could matter.
        editing_.window = &doc_;
        editing_.fieldDocument = &doc_;
        editing_.place = kEditPlaceRecord;
        editing_.summary.fieldClass = 1;
    }
    void TearDown() override {
        SetFieldEditingForTest(nullptr);
        SetSelectionSummaryForTest(nullptr);
        SetObjectVerbSource(nullptr);
        ResetSpellingStateForTest();
        ResetRecentFilesForTest();
        CurrentScript() = ScriptState{};
        ResetTextAttributesForTest();
        DisposeMenuBar();
        DestroyWindow(doc_.window);
        DestroyWindow(FrameWindow);
        AppTest::TearDown();
    }
    // The field stand-in in place for the next updates.
    void Edit(uint8_t kind, uint16_t flags = 0) {
        editing_.kind = kind;
        editing_.flags = flags;
        SetFieldEditingForTest(&editing_);
    }

    DocumentRecord doc_{};
    FieldEditingState editing_{};
};

TEST_F(MenuRulesTest, TheItemsBelowTheRecentFilesMoveDownByTheList) {
    apptest::ListRecentFiles(3);
    ASSERT_EQ(RecentFilesListed(), 3);
    // The mask has a bit for each of the items 1 to 31 and leaves bit 0 out.
    EnableMenuItems(kFile, 0xFFFFFFFEu, true);
    // SetFileMenuItems takes item numbers as they are without a list. With three files listed at
    // 16 to 18, Exit stands three places lower, at 20, and that is the position to go grey.
    SetFileMenuItems(kFile, 1u << kFileExitItem, false);
    EXPECT_FALSE(IsMenuItemEnabled(kFile, 20));  // Exit's position
    EXPECT_TRUE(IsMenuItemEnabled(kFile, 16));   // the first listed file
    EnableMenuItems(kFile, 0xFFFFFFFEu, false);
    // With the menu turned off first, setting Open alone must leave item 2 and the listed files at
    // 16 to 18 enabled. Items 19 and 20, below the list, must stay off: a mask applied without the
    // shift would touch the wrong rows.
    SetFileMenuItems(kFile, 1u << kFileOpenItem, true);
    EXPECT_EQ(EnabledItems(kFile, {1, 2, 3, 16, 17, 18, 19, 20}),
              (std::vector<int16_t>{2, 16, 17, 18}));
}

// No recent files are listed here, so item numbers and positions agree and kFileExitItem can be
// read directly.
TEST_F(MenuRulesTest, APausedScriptWithoutUserAbortLeavesOnlyPrintingSharingAndImport) {
    CurrentScript().paused = 1;
    CurrentScript().allowAbort = 0;
    AdjustMenus(&doc_, 0);
    // Checked first, because the item list below means something only if the update really took
    // the paused state.
    ASSERT_EQ(MenuStateNow().stateClass, kMenuClassPaused);
    EXPECT_EQ(EnabledItems(kFile, {1, 2, 3, 5, 6, 7, 9, 10, 12, 13, 14, 16, 17}),
              (std::vector<int16_t>{7, 9, 10, 12}));
    // Abort allowed: Close and Exit come back.
    CurrentScript().allowAbort = 1;
    AdjustMenus(&doc_, 0);
    EXPECT_TRUE(IsMenuItemEnabled(kFile, kFileExitItem));
}

TEST_F(MenuRulesTest, ItemSixIsTheSubmenuOnlyForTheFullOwnerOfALocalFile) {
    struct Case {
        const char* what;
        bool guest;
        uint8_t passwordLength;
        std::string text;
        bool enabled, submenu;
    };
    // The cases run in order on the same menu. The last repeats the first, to show that the plain
    // item turns back into a submenu and that nothing of the guest's text, key or mark stays
    // behind.
    const Case cases[] = {
        {"a local file with full access", false, 1, "&Access Privileges", true, true},
        {"a guest with full access", true, 1, "C&hange Password...", true, false},
        {"a guest with an empty password", true, 0, "C&hange Password...", false, false},
        {"back to the local file", false, 1, "&Access Privileges", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A slot in workingFile is what makes the document a guest's; kNoSlot makes it a local
        // file.
        doc_.workingFile = c.guest ? slots::Slot(3) : slots::kNoSlot;
        doc_.password[0] = c.passwordLength;
        AdjustMenus(&doc_, 0);
        EXPECT_EQ(ItemText(kFile, kFileAccessItem), c.text);
        EXPECT_EQ(IsMenuItemEnabled(kFile, kFileAccessItem), c.enabled);
        uint8_t key = 0, mark = 0;
        GetItemCmd(MenuHandles(kFile), kFileAccessItem, &key);
        GetItemMark(MenuHandles(kFile), kFileAccessItem, &mark);
        // In the Toolbox a command key of 0x1B marks an item that opens a submenu, and the mark
        // then holds the submenu's ID instead of a check character. Both must be 0 again for a
        // plain item, or the mark would be taken for something else.
        EXPECT_EQ(key, c.submenu ? 0x1B : 0);
        EXPECT_EQ(mark, c.submenu ? kAccess : 0);
        EXPECT_EQ(IsMenuEnabled(kAccess), c.submenu);
    }
}

TEST_F(MenuRulesTest, CopyInBrowseCopiesTheRecordOnlyWhenThereIsOne) {
    // No field is in place during this loop, so Copy depends on the found count alone.
    for (int32_t found : {0, 4}) {
        doc_.foundCount = found;
        AdjustMenus(&doc_, 0);
        EXPECT_EQ(IsMenuItemEnabled(kEdit, 4), found > 0) << found;
        EXPECT_EQ(IsMenuItemEnabled(kEdit, 18), found > 0) << found;
    }
    // A field being edited takes Copy over: text needs a selection.
    Edit(kEditKindText);
    AdjustMenus(&doc_, 0);
    EXPECT_FALSE(IsMenuItemEnabled(kEdit, 4));
    EXPECT_TRUE(IsMenuItemEnabled(kEdit, 10));  // Select All
}

TEST_F(MenuRulesTest, FromLastRecordNeedsARememberedRecordOtherThanTheCurrentOne) {
    RelationInstance related{};
    related.document = &doc_;
    // This is the key of the record the window is on. Browse compares the remembered key with it:
    // {2, 1, 7} is the same record and gives nothing to paste from, {2, 1, 9} is another one. In
    // Find, any remembered record will do.
    related.recordKey = {2, 1, 7};
    editing_.instance = &related;
    Edit(kEditKindText);
    struct Case {
        const char* what;
        uint8_t mode;
        std::array<uint8_t, 8> remembered;
        bool enabled;
    };
    const Case cases[] = {
        {"Find, a record remembered", kModeFind, {2, 1, 7}, true},
        {"Find, none remembered", kModeFind, kNoRecordRoom, false},
        {"Browse, on the remembered record", kModeBrowse, {2, 1, 7}, false},
        {"Browse, on another record", kModeBrowse, {2, 1, 9}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        doc_.windowMode = c.mode;
        doc_.lastRecordKey = c.remembered;
        AdjustMenus(&doc_, 0);
        // The submenu itself stays open in all the cases, so the difference lies in item 2 alone.
        EXPECT_TRUE(IsMenuEnabled(kPasteSpecial));
        EXPECT_EQ(IsMenuItemEnabled(kPasteSpecial, 2), c.enabled);
    }
}

// Verbs go in from item 5, after four fixed items, and push Convert down: 4 + 3 verbs + Convert
// makes 8. The verb's own ampersand stays as the access key, while those of the type name are
// stripped.
TEST_F(MenuRulesTest, TheObjectsVerbsStandBeforeConvertAndFollowTheLock) {
    SetObjectVerbSource(TestVerbs);
    g_verbs = VerbBlock{{{1, "&Edit"}, {0, "Open"}, {1, "Play"}}};
    g_verbCount = 3;
    editing_.object = reinterpret_cast<QxOleObject*>(&doc_);  // any object: the source is ours
    for (bool locked : {false, true}) {
        SCOPED_TRACE(locked ? "locked" : "writable");
        Edit(kEditKindContainer, uint16_t(kEditFieldHoldsOle | (locked ? kEditFieldReadOnly : 0)));
        AdjustMenus(&doc_, 0);
        ASSERT_EQ(CountMItems(MenuHandles(kObjects)), 8);
        EXPECT_EQ(ItemText(kObjects, 5), "&Edit Picture & Co");
        EXPECT_EQ(ItemText(kObjects, 6), "Open Picture & Co");
        EXPECT_EQ(ItemText(kObjects, 7), "Play Picture & Co");
        EXPECT_EQ(ItemText(kObjects, 8), "&Convert...");
        // In a locked field the verbs whose flag is 1, Edit and Play, stay usable. Open, whose
        // flag is 0, and Convert go off.
        const std::vector<int16_t> usable =
            locked ? std::vector<int16_t>{5, 7} : std::vector<int16_t>{5, 6, 7, 8};
        EXPECT_EQ(EnabledItems(kObjects, {5, 6, 7, 8}), usable);
    }
    // The next update lists them afresh, not twice.
    AdjustMenus(&doc_, 0);
    EXPECT_EQ(CountMItems(MenuHandles(kObjects)), 8);
    // A linked object's verbs name it so.
    HGLOBAL block = MakeBlock(VerbBlock{{{1, "Open"}}}.Bytes());
    // Called directly, without AdjustMenus, so the new verb lands at item 5 in a menu that already
    // holds verbs.
    InsertObjectVerbs("Sheet", 1, block, true, true);
    // The block still belongs to the caller after InsertObjectVerbs, so the test frees it.
    GlobalFree(block);
    EXPECT_EQ(ItemText(kObjects, 5), "Open Linked Sheet");
}

TEST_F(MenuRulesTest, AVerbBlockIsReadOnlyInsideItsSize) {
    SetObjectVerbSource(TestVerbs);
    editing_.object = reinterpret_cast<QxOleObject*>(&doc_);
    Edit(kEditKindContainer, kEditFieldHoldsOle);
    struct Case {
        const char* what;
        VerbBlock block;
        int32_t count;
        int16_t verbsListed;
    };
    // Both verbs together take 18 bytes. Keeping 16 leaves the second name as "Ope" with no zero;
    // keeping 11 leaves two of its flag's four bytes. In both cases only the first verb may be
    // listed. A count of 40 must stop at the two entries there are, and a negative count lists
    // none.
    const Case cases[] = {
        {"a count beyond the block", VerbBlock{{{1, "Edit"}, {1, "Open"}}}, 40, 2},
        {"a last name without its end", VerbBlock{{{1, "Edit"}, {1, "Open"}}, 16}, 2, 1},
        {"a flag cut short", VerbBlock{{{1, "Edit"}, {1, "Open"}}, 11}, 2, 1},
        {"a negative count", VerbBlock{{{1, "Edit"}}}, -3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_verbs = c.block;
        g_verbCount = c.count;
        AdjustMenus(&doc_, 0);
        // The 5 stands for the four fixed items and Convert, which remain even when no verb can be
        // read.
        EXPECT_EQ(CountMItems(MenuHandles(kObjects)), 5 + c.verbsListed);
    }
}

TEST_F(MenuRulesTest, VerbTextsStopAt255AndAmpersandsAreStripped) {
    // The Pascal string "^0 ^1": the verb replaces ^0 and the type name ^1. The array holds
    // exactly the length byte and the 255 characters a Pascal string can have.
    uint8_t text[256] = {5, '^', '0', ' ', '^', '1'};
    const std::string verb(200, 'v'), type(100, 't');
    ReplaceVerbPlaceholders(text, reinterpret_cast<const uint8_t*>(verb.data()), verb.size(),
                            reinterpret_cast<const uint8_t*>(type.data()), type.size());
    EXPECT_EQ(text[0], 255);
    // 200 letters of the verb and the space make 201, which leaves room for 54 of the type name's
    // 100 letters.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), 255), verb + " " + type.substr(0, 54));
    struct Case {
        const char* in;
        const char* out;
    };
    // A pair becomes one ampersand and a lone one is dropped, reading from the left. In "&&&x" the
    // first two make "&" and the third goes, giving "&x"; the one ending "end&" has no partner and
    // goes too.
    for (const Case& c : {Case{"&Edit", "Edit"}, Case{"A && B", "A & B"}, Case{"&&&x", "&x"},
                          Case{"end&", "end"}, Case{"", ""}}) {
        char buffer[32];
        std::strcpy(buffer, c.in);
        StripAmpersands(buffer);
        EXPECT_STREQ(buffer, c.out) << c.in;
    }
}

TEST_F(MenuRulesTest, TheUndoItemNamesTheActionAndTheDirection) {
    struct Case {
        uint8_t kind, redo;
        const char* text;
    };
    // Kind 0 means there is nothing to undo: it has its own text and the item is off. Redo changes
    // only the word, the shortcut stays Ctrl+Z.
    for (const Case& c : {Case{7, 0, "&Undo Paste\tCtrl+Z"}, Case{7, 1, "&Redo Paste\tCtrl+Z"},
                          Case{0, 0, "Can't &Undo\tCtrl+Z"}, Case{1, 0, "&Undo Typing\tCtrl+Z"}}) {
        doc_.undoKind = c.kind;
        doc_.undoIsRedo = c.redo;
        AdjustMenus(&doc_, 0);
        EXPECT_EQ(ItemText(kEdit, 1), c.text);
        EXPECT_EQ(IsMenuItemEnabled(kEdit, 1), c.kind != 0);
    }
}

TEST_F(MenuRulesTest, FindModeNamesRequestsAndASecondFindWindowLeavesTheTexts) {
    // Copied before the mode is set, so it starts as the same document and window and is switched
    // to Find separately below.
    DocumentRecord other = doc_;
    doc_.windowMode = kModeFind;
    AdjustMenus(&doc_, 0);
    EXPECT_EQ(ItemText(kMode, 6), "&New Request\tCtrl+N");
    EXPECT_EQ(ItemText(kMode, 15), "&Revert Request");
    EXPECT_TRUE(ItemChecked(MenuHandles(kMode), 2));
    // A text the rules would never write. If it survives the update for the second Find window,
    // the item was not set again; the change back to Browse must then overwrite it.
    static const uint8_t kMarker[] = {6, 'm', 'a', 'r', 'k', 'e', 'r'};
    SetItem(MenuHandles(kMode), 6, kMarker);
    other.windowMode = kModeFind;
    AdjustMenus(&other, 0);
    EXPECT_EQ(ItemText(kMode, 6), "marker");
    doc_.windowMode = kModeBrowse;
    AdjustMenus(&doc_, 0);
    EXPECT_EQ(ItemText(kMode, 6), "&New Record\tCtrl+N");
    EXPECT_EQ(ItemText(kMode, 8), "&Delete Record\tCtrl+E");
    EXPECT_TRUE(ItemChecked(MenuHandles(kMode), 1));
    EXPECT_FALSE(ItemChecked(MenuHandles(kMode), 2));
}

// The document keeps all its own rights throughout, so the cases show that the related file's
// rights decide. The row counts from 1 and must not pass relatedCount: with 3 related records row
// 3 can be deleted and row 4 cannot.
TEST_F(MenuRulesTest, APortalRowIsDeletedOnlyWithTheRelatedFilesRightsAndAValidRow) {
    DocumentRecord related{};
    RelationInstance portal{};
    portal.document = &related;
    portal.relatedCount = 3;
    // The relation allows creation, so New Record being off in the cases below is not for want of
    // that.
    portal.relationFlags = relations::kAllowCreation;
    editing_.instance = &portal;
    doc_.foundCount = 2;
    struct Case {
        const char* what;
        uint16_t relatedPrivileges, options;
        int32_t row;
        bool enabled;
    };
    const Case cases[] = {
        {"all there", kPrivilegeDelete, kPortalAllowsDeletion, 2, true},
        {"the last row", kPrivilegeDelete, kPortalAllowsDeletion, 3, true},
        {"a row beyond the related records", kPrivilegeDelete, kPortalAllowsDeletion, 4, false},
        {"no Delete records in the related file", kPrivilegeEdit, kPortalAllowsDeletion, 2, false},
        {"the portal forbids deletion", kPrivilegeDelete, 0, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        related.privileges = c.relatedPrivileges;
        editing_.portalOptions = c.options;
        editing_.portalRow = c.row;
        Edit(kEditKindPortalRow);
        AdjustMenus(&doc_, 0);
        EXPECT_EQ(IsMenuItemEnabled(kMode, 8), c.enabled);
        EXPECT_EQ(IsMenuItemEnabled(kMode, 16), c.enabled);
        // From the menus New Record, Delete All and Sort are not offered.
        EXPECT_EQ(EnabledItems(kMode, {6, 9, 11, 12, 13, 15}), std::vector<int16_t>{});
    }
    // A script's single-menu check keeps the privileges Delete All needs.
    for (uint16_t privileges : {kAllPrivileges, uint16_t(kAllPrivileges & ~kPrivilegeDelete)})
        for (int32_t found : {0, 2}) {
            doc_.privileges = privileges;
            doc_.foundCount = found;
            const bool canDelete = (privileges & kPrivilegeDelete) != 0;
            EXPECT_EQ(IsMenuCommandEnabled(&doc_, kMode, 9), canDelete) << privileges;
            EXPECT_EQ(IsMenuCommandEnabled(&doc_, kMode, 11), found > 0) << found;
            EXPECT_TRUE(IsMenuCommandEnabled(&doc_, kMode, 6));
        }
}

// The only layout cannot be deleted, so item 8 needs a second one, and Group needs at least two
// selected objects. Ungroup and Unlock follow the summary's kinds and flags, so they are on in
// both cases.
TEST_F(MenuRulesTest, LayoutModesMenusFollowTheLayoutsAndTheSelection) {
    doc_.windowMode = kModeLayout;
    SelectionSummary summary{};
    summary.kinds = (1u << 8) | (1u << 1);  // a group and a text
    summary.objectFlags = 0x02;             // one of them locked
    SetSelectionSummaryForTest(&summary);
    struct Case {
        int32_t layouts;
        int16_t selected;
        bool deleteLayout, group;
    };
    for (const Case& c : {Case{1, 1, false, false}, Case{2, 2, true, true}}) {
        doc_.layoutCount = c.layouts;
        doc_.selectedObjectCount = c.selected;
        AdjustMenus(&doc_, 0);
        EXPECT_EQ(IsMenuItemEnabled(kLayoutMode, 8), c.deleteLayout) << c.layouts;
        EXPECT_EQ(IsMenuItemEnabled(kArrange, 1), c.group) << c.selected;
        EXPECT_TRUE(IsMenuItemEnabled(kArrange, 2));  // Ungroup
        EXPECT_TRUE(IsMenuItemEnabled(kArrange, 4));  // Unlock
    }
    // Without Design layouts nothing of the layout can change.
    doc_.privileges = kAllPrivileges & ~kPrivilegeDesignLayouts;
    AdjustMenus(&doc_, 0);
    EXPECT_FALSE(IsMenuEnabled(kArrange));
    EXPECT_EQ(EnabledItems(kLayoutMode, {6, 7, 8, 10, 11, 13, 14, 15}), std::vector<int16_t>{});
}

TEST_F(MenuRulesTest, TheTextSubmenusCheckTheSelectionsAttributes) {
    doc_.windowMode = kModeLayout;
    struct Case {
        const char* what;
        uint16_t style;
        int16_t size;
        uint16_t paragraph;
        std::vector<int16_t> styleChecks, sizeChecks;
    };
    // Title case has both the 0x0010 and 0x0020 bits and must check only item 14, not Uppercase at
    // 12 as well. Bold and italic are independent and check two items. A style of 0 checks Plain,
    // and a custom size checks item 14 in place of a listed size.
    const Case cases[] = {
        {"title case", 0x0030, 12, kParaAlignLeft, {14}, {5}},
        {"uppercase", 0x0010, 12, kParaAlignLeft, {12}, {5}},
        {"plain, custom 16", 0, 16, kParaAlignLeft | kParaCustomSize, {1}, {14}},
        {"bold italic", 0x0300, 72, kParaAlignLeft, {2, 3}, {11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A reference to the shared attributes the update reads, so writing through it is enough;
        // TearDown resets them.
        TextAttributes& a = CurrentTextAttributes();
        a.style = c.style;
        a.size = c.size;
        a.paragraphFlags = c.paragraph;
        AdjustMenus(&doc_, 0);
        EXPECT_EQ(CheckedItems(kStyle), c.styleChecks);
        EXPECT_EQ(CheckedItems(kSize), c.sizeChecks);
    }
    // Read after the 72 point case, so the text given to item 14 for the custom size must still
    // stand there.
    EXPECT_EQ(ItemText(kSize, 14), "16 Point");
}

// Bit 26 locks the status area and bit 7 shows it. Items 3 to 7 are all off only when it is
// locked, hidden and in form view; list view or a shown area brings all five back.
TEST_F(MenuRulesTest, AHiddenLockedStatusAreaStopsTheRecordStepsInFormViewOnly) {
    doc_.viewFlags = 1u << 26;  // locked, not shown
    for (uint8_t list : {uint8_t(0), uint8_t(1)}) {
        doc_.listView = list;
        AdjustMenus(&doc_, 0);
        EXPECT_EQ(EnabledItems(kNavigation, {3, 4, 5, 6, 7}).size(), list ? 5u : 0u) << int(list);
        EXPECT_FALSE(IsMenuItemEnabled(kNavigation, 16));
    }
    doc_.viewFlags |= 1u << 7;  // shown
    doc_.listView = 0;
    AdjustMenus(&doc_, 0);
    EXPECT_EQ(EnabledItems(kNavigation, {3, 4, 5, 6, 7}).size(), 5u);
}

TEST_F(MenuRulesTest, AFullUpdateSettlesChangedScriptsFirst) {
    doc_.statusFlags = kPendingScriptChanges;
    // An update of the single menu 7 must leave the pending flag alone. Only the full update,
    // asked for with 0, settles the scripts and clears it.
    AdjustMenus(&doc_, 7);
    EXPECT_EQ(doc_.statusFlags & kPendingScriptChanges, kPendingScriptChanges);
    AdjustMenus(&doc_, 0);
    EXPECT_EQ(doc_.statusFlags & kPendingScriptChanges, 0);
}

}  // namespace

namespace {

TEST_F(MenuRulesTest, TheRecentFileShiftAgreesWithTheModel) {
    // Every choice of Open and the four items below the list, over a spread
    // of the other items, for every length of the list.
    constexpr uint32_t kOthers[] = {0, 0x2, 0xFFF8, 0x1A2A};
    std::ostringstream input;
    std::vector<uint32_t> ours;
    for (int listed = 0; listed <= kRecentFileEntries; ++listed) {
        apptest::ListRecentFiles(listed);
        ASSERT_EQ(RecentFilesListed(), listed);
        for (uint32_t choice = 0; choice < 32; ++choice)
            for (uint32_t others : kOthers) {
                // Bit 0 of the choice goes to Open at bit 2 and the other four to bits 16 to 19.
                // Choice 5, for example, gives 0x4 for Open and 2 << 16 for item 17, so 0x20004
                // before the others are added. The mask carries unshifted item numbers.
                const uint32_t mask =
                    (others & 0xFFFEu) | ((choice & 1u) << 2) | (choice >> 1) << 16;
                input << listed << ' ' << mask << '\n';
                // Turned off before each mask, so that what is read back comes from this call and
                // not from the one before.
                EnableMenuItems(kFile, 0xFFFFFFFEu, false);
                SetFileMenuItems(kFile, mask, true);
                uint32_t set = 0;
                // Read back by real position, after the shift, and packed into one number to
                // compare with the model's line.
                for (int16_t bit = 1; bit < 32; ++bit)
                    if (IsMenuItemEnabled(kFile, bit)) set |= 1u << bit;
                ours.push_back(set);
            }
    }
    const auto model =
        ReferenceLines(QX_TEST_SCRIPTS "/recent_shift_model.py", input.str(), ours.size());
    // Stops at the first difference, since one wrong shift would repeat over many lines.
    for (size_t n = 0; n < model.size(); ++n)
        if (model[n].at(0) != std::to_string(ours[n])) {
            ADD_FAILURE() << "line " << n + 1 << ": ours " << ours[n] << ", the model's "
                          << model[n].at(0);
            break;
        }
}

}  // namespace

namespace {

// The menus and texts the transcription reports, in its order.
constexpr int16_t kModelMenus[] = {2,  3,  4,  5,  6,  7,  9,  10, 11, 12, 13, 14,
                                   15, 18, 19, 20, 21, 22, 23, 24, 25, 26, 28};
// Names an item whose text changes with the situation and so is compared along with its state.
struct ModelText {
    int16_t menu, item;
};
// Entries of the same menu are written in this order into that menu's field, so the order has to
// match the script's.
constexpr ModelText kModelTexts[] = {{2, 6}, {3, 1},  {3, 5},  {4, 6},  {4, 7},
                                     {4, 8}, {4, 15}, {12, 2}, {13, 14}};

// Writes one field per menu, separated by tabs: the menu's own state, then a digit for each item
// with a "c" after it if checked, then the reported texts, each after a bar. An enabled menu whose
// first item is on and checked and whose second is off gives "11c0".
std::string RenderMenus() {
    std::string line;
    for (int16_t m : kModelMenus) {
        if (!line.empty()) line += '\t';
        line += IsMenuEnabled(m) ? '1' : '0';
        MenuHandle menu = MenuHandles(m);
        // Stops at 31 items, the highest item bit the 32-bit masks of these tests use.
        const int16_t count = std::min<int16_t>(CountMItems(menu), 31);
        for (int16_t i = 1; i <= count; ++i) {
            line += IsMenuItemEnabled(m, i) ? '1' : '0';
            if (ItemChecked(menu, i)) line += 'c';
        }
        for (const ModelText& t : kModelTexts) {
            if (t.menu != m) continue;
            line += '|';
            // Texts such as the Undo item hold a tab before the shortcut. Left as it is, it would
            // look like the start of the next menu's field.
            for (char c : ItemText(m, t.item))
                line += c == '\t' ? std::string("\\t") : std::string(1, c);
        }
    }
    return line;
}

TEST_F(MenuRulesTest, RandomSituationsAgreeWithTheTranscription) {
    constexpr size_t kSituations = 5000;
    // The fixed seed and plain remainders in place of library distributions give the same
    // situations on every run, so a reported number can be found again.
    std::mt19937 engine(97);
    auto random = [&]() { return uint32_t(engine()); };
    auto chance = [&](unsigned percent) { return random() % 100 < percent; };
    auto pick = [&](std::initializer_list<uint32_t> bits) {
        uint32_t v = 0;
        for (uint32_t b : bits)
            if (chance(50)) v |= b;
        return v;
    };
    DocumentRecord related{};
    RelationInstance portal{};
    portal.document = &related;
    SelectionSummary summary{};
    uint32_t clip = 0;
    SetSelectionSummaryForTest(&summary);
    // Points at the local clip, which each situation then overwrites.
    SetClipboardKindsForTest(&clip);
    std::ostringstream input;
    std::vector<std::string> ours;
    // The menus are not loaded again between situations, so each update starts from what the one
    // before left in them.
    for (size_t n = 0; n < kSituations; ++n) {
        std::vector<uint32_t> v;
        // Records a value as the next column of the script's input and hands it back for use here.
        // The order of the put calls is therefore the input format: moving, adding or dropping one
        // shifts each later column and needs the same change in the script.
        auto put = [&](uint32_t x) {
            v.push_back(x);
            return x;
        };
        // These are drawn first to hold their columns but applied only just before the update,
        // further down.
        const bool modeless = put(chance(5)), running = put(chance(10)), paused = put(chance(20));
        const bool abortOff = put(chance(50));
        uint32_t privileges = 0x01 | pick({0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0x200, 0x400});
        if (chance(5)) privileges |= 0x0800;
        if (chance(5)) privileges |= 0x1000;
        doc_.privileges = uint16_t(put(privileges));
        doc_.windowMode = uint8_t(put(random() % 4));
        doc_.readOnly = uint8_t(put(chance(15)));
        doc_.workingFile = put(chance(20)) ? slots::Slot(3) : slots::kNoSlot;
        // The column is 1 for an empty password, so it is the reverse of the length byte set here.
        doc_.password[0] = put(chance(20)) ? 0 : 1;
        uint32_t view =
            pick({1u << 1, 1u << 2, 1u << 3, 1u << 4, 1u << 5, 1u << 6, 1u << 7, 1u << 8, 1u << 9,
                  1u << 10, 1u << 11, 1u << 12, 1u << 13, 1u << 23, 1u << 24, 1u << 26});
        if (chance(10)) view |= 1u << 14;
        if (chance(10)) view |= 1u << 19;
        doc_.viewFlags = put(view);
        // The Show and Arrange menus' options are read from the window's flags.
        doc_.windowFlags = view;
        doc_.undoKind = uint8_t(put(random() % 20));
        doc_.undoIsRedo = uint8_t(put(chance(30)));
        doc_.selectedObjectCount = int16_t(put(random() % 4));
        doc_.foundCount = int32_t(put(random() % 4));
        doc_.recordCount = int32_t(put(random() % 4));
        doc_.requestCount = int32_t(put(random() % 4));
        doc_.layoutCount = int32_t(put(1 + random() % 2));
        doc_.hasFields = uint8_t(put(chance(90)));
        doc_.foundSubset = uint8_t(put(chance(50)));
        doc_.listView = uint8_t(put(chance(50)));
        doc_.viewOptions = put(chance(50)) ? kViewOptionTextRuler : 0;
        doc_.lastRecordKey = put(chance(50)) ? std::array<uint8_t, 8>{2, 1, 5} : kNoRecordRoom;
        editing_.kind = uint8_t(put(random() % 7));
        editing_.place = uint8_t(put(1 + random() % 2));
        editing_.flags = uint16_t(put(pick({0x0001, 0x0010, 0x0020})));
        editing_.summary.fieldClass = uint8_t(put(random() % 6));
        editing_.summary.type = uint8_t(put(1 + random() % 6));
        editing_.summary.indexFlags = uint8_t(put(random() % 4));
        // Rows run from 0 to 4 against 1 to 3 related records, so rows before the first and beyond
        // the last both occur.
        editing_.portalRow = int32_t(put(random() % 5));
        editing_.portalOptions = uint16_t(put(chance(50) ? 4 : 0));
        related.privileges = uint16_t(put(pick({0x20, 0x40})));
        portal.relatedCount = int32_t(put(1 + random() % 3));
        portal.relationFlags = uint16_t(put(random() % 4));
        // Only a portal row gets the relation; for the other kinds the instance is null.
        editing_.instance = editing_.kind == kEditKindPortalRow ? &portal : nullptr;
        clip = put(pick({kClipText, kClipStyledText, kClipPicture, 1u << 4, kClipWave, kClipJpeg}));
        const bool ready = put(chance(70)), dictionary = put(chance(50)), flagged = put(chance(30));
        SetSpellingStateForTest(ready, dictionary, flagged);
        summary.kinds = uint16_t(put(pick({1u << 0, 1u << 1, 1u << 2, 1u << 8, 1u << 11})));
        summary.fieldTypes = uint16_t(put(pick({1u << 2, 1u << 3, 1u << 4, 1u << 5})));
        summary.objectFlags = uint16_t(put(chance(30) ? 2 : 0));
        summary.textFlags = uint16_t(put(chance(30) ? 8 : 0));
        TextAttributes& a = CurrentTextAttributes();
        a.style = uint16_t(put(pick({0x0001, 0x0002, 0x0004, 0x0008, 0x0010, 0x0020, 0x0040, 0x0080,
                                     0x0100, 0x0200, 0x0400, 0x2000, 0x4000})));
        static constexpr int16_t kSizes[] = {6, 9, 12, 16, 72, 11};
        // The column holds the size itself, not its index in the table.
        a.size = int16_t(put(uint32_t(kSizes[random() % 6])));
        a.paragraphFlags = uint16_t(put(random() & 0x1FF));
        a.mixed[0] = uint8_t(put(pick({0x10, 0x20, 0x80})));
        a.mixed[1] = uint8_t(put(pick({0x02, 0x04, 0x08, 0x10})));
        // The palette's own mapping (not the rule's) names the item a colour shows as.
        a.colour = PaletteItemColor(int16_t(1 + random() % 8));
        put(uint32_t(MapColorToPalette(a.colour)));
        doc_.alignmentSettings = {uint8_t(put(chance(50))), uint8_t(put(chance(50)))};
        doc_.statusFlags = put(chance(20)) ? kPendingScriptChanges : 0;
        // Not drawn but asked of the running program, so that the script works from the same
        // answer as the rules.
        put(FirstNonDialogWindow() != nullptr);
        SetFieldEditingForTest(&editing_);
        CurrentScript().running = running;
        CurrentScript().paused = paused;
        CurrentScript().allowAbort = abortOff ? 0 : 1;
        // Any window serves as the dialog here; the document's own is at hand.
        Shell().modelessDialog = modeless ? doc_.window : nullptr;
        for (size_t i = 0; i < v.size(); ++i) input << (i ? " " : "") << v[i];
        input << '\n';
        AdjustMenus(&doc_, 0);
        ours.push_back(RenderMenus());
    }
    // TearDown does not reset these two. The dialog would otherwise stay set for later tests, and
    // the clipboard kinds would point at a local that is gone.
    Shell().modelessDialog = nullptr;
    SetClipboardKindsForTest(nullptr);
    const auto model =
        ReferenceLines(QX_TEST_SCRIPTS "/menu_rules_model.py", input.str(), kSituations);
    for (size_t n = 0; n < model.size(); ++n) {
        std::string line;
        // The script's line arrives split at its tabs and is joined again, to compare it whole
        // with ours.
        for (const std::string& field : model[n]) line += (line.empty() ? "" : "\t") + field;
        if (line == ours[n]) continue;
        std::istringstream a(ours[n]), b(line);
        std::string x, y;
        // Takes both lines apart in the order RenderMenus wrote them, so that a difference is
        // reported under its menu's number. Every differing menu of the first differing situation
        // is named, and then the search ends.
        for (int16_t m : kModelMenus) {
            std::getline(a, x, '\t');
            std::getline(b, y, '\t');
            if (x != y)
                ADD_FAILURE() << "situation " << n + 1 << ", menu " << m << ": ours " << x
                              << ", the transcription's " << y;
        }
        break;
    }
}

}  // namespace
