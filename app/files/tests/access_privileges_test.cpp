// Password records: admission by the text typed, the check and its
// damage, the scrambled records of older files and their upgrade, checked
// against a reference written apart (password_records.py, with the
// reference Argon2 library).
#include "app/files/access_privileges.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/slots/work_slot.h"
#include "app/support/scrambling.h"
#include "app_fixture.h"
#include "engine/key_path.h"
#include "reference_script.h"
#include "toolbox/intl_text.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The tests use one file key throughout. The reference script gets it as eight hex digits,
// "b3c1d2e4", so both sides derive from the same number.
constexpr uint32_t kFileKey = 0xB3C1D2E4;

// Builds a counted string: the length byte, then the text. "Boss" becomes 4, 'B', 'o', 's', 's',
// and empty text becomes a single 0 byte. Text past 255 bytes is dropped here, but nothing is cut
// to 31, so that limit is left to the code under test.
Bytes P(const std::string& text) {
    Bytes p{uint8_t(std::min<size_t>(text.size(), 255))};
    p.insert(p.end(), text.begin(), text.begin() + p[0]);
    return p;
}

// Writes the high nibble first, in lower case, so 0xB3 gives "b3". The results are compared as
// text with the script's answers, so the case of the digits matters.
std::string Hex(std::span<const uint8_t> bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (const uint8_t b : bytes) out += digits[b >> 4], out += digits[b & 15];
    return out;
}

// Reverses Hex two digits at a time. An odd last digit is ignored, and a pair that does not start
// with a hex digit makes std::stoi throw, which fails the test.
Bytes FromHex(const std::string& hex) {
    Bytes out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

std::string Script() {
    return std::string(QX_TEST_SCRIPTS) + "/password_records.py";
}

// Gives each test a new file with an empty passwords level. Store and Add put records under 23, 5,
// 5, entry key, 1, Admit tries a typed text against them, and RecordAt reads one back. The members
// are public because the damage table below reaches them through a pointer to this class, which a
// derived test body could not do with protected ones.
class AccessPrivilegesTest : public apptest::AppTest {
  public:
    void SetUp() override {
        AppTest::SetUp();
        doc_.spec = Spec("Guarded.QZ3");
        NewSlot(&doc_.workingFile);
        ASSERT_TRUE(CreateFileSlot(doc_.workingFile, &doc_.spec, &doc_.openInfo));
        doc_.databaseFile = doc_.workingFile;
        doc_.fileKey = kFileKey;
        GiveEmptyPasswords(file());
    }
    void TearDown() override {
        // A test that has to read the file from disk closes it itself and leaves kNoSlot here, so
        // the file is not closed twice.
        if (doc_.workingFile != slots::kNoSlot) CloseFileSlot(doc_.workingFile);
        AppTest::TearDown();
    }
    slots::Slot file() const { return doc_.workingFile; }

    // Stores a record under the next entry key, the check stored anew.
    Bytes Store(std::span<const uint8_t> record, bool check = true) {
        // The serial is raised before use, so the first record gets key 1, the second key 2. It is
        // a single byte, so a test must store fewer than 256 records or the keys repeat.
        const Bytes key{++serial_};
        KeyPath path{23, 5, 5};
        path.Add(key).Add(1);
        EXPECT_TRUE(SlotPutSized(file(), path.data(), record));
        // Passing false lets a test store several records, or add more keys, and then call
        // StorePasswordCheck once itself. Until then the stored check does not cover the new
        // record.
        if (check) StorePasswordCheck(file());
        return key;
    }
    // Stores a hashed record made under kFileKey. Older, scrambled records do not come through
    // here: tests pass them to Store directly.
    Bytes Add(const std::string& text, uint16_t bits) {
        std::array<uint8_t, kHashedRecordBytes> record{};
        EXPECT_TRUE(BuildPasswordRecord(P(text).data(), bits, &record, kFileKey));
        return Store(record);
    }
    // A null text reaches AdmitByPassword as a null pointer, meaning nothing has been typed yet.
    // An empty text is passed as a pointer to a zero length byte, which is a blank password
    // actually entered. The two give different results below.
    int16_t Admit(const char* text, uint8_t index, AccessPrivilegeSet* set, bool* blank) {
        const Bytes p = text ? P(text) : Bytes{};
        return AdmitByPassword(file(), kFileKey, text ? p.data() : nullptr, index, set, blank);
    }
    int16_t Admit(const char* text, uint8_t index = kPrivilegeIndexBrowse) {
        AccessPrivilegeSet set;
        bool blank = false;
        return Admit(text, index, &set, &blank);
    }
    // Returns 0 for every refusal, whatever its code. That is unambiguous only while the stored
    // passwords carry at least one privilege bit, as those in these tests do.
    uint16_t BitsOf(const char* text) {
        AccessPrivilegeSet set;
        bool blank = false;
        return Admit(text, kPrivilegeIndexBrowse, &set, &blank) == 0 ? set.privilegeBits : 0;
    }
    // Reads the whole record into a buffer of 256 bytes and trims it to the length the slot
    // reports, so that its size can be compared too.
    Bytes RecordAt(const Bytes& key) {
        KeyPath path{23, 5, 5};
        path.Add(key).Add(1);
        std::array<uint8_t, 256> v{};
        uint16_t length = 0;
        EXPECT_TRUE(SlotGetSized(file(), path.data(), v, &length));
        return Bytes(v.begin(), v.begin() + length);
    }

    DocumentRecord doc_;
    uint8_t serial_ = 0;
};

TEST_F(AccessPrivilegesTest, AdmissionFollowsTheStoredPasswords) {
    // No passwords: everything, no dialog.
    AccessPrivilegeSet set;
    // Starts as true so that the false expected below has to come from the call.
    bool blank = true;
    EXPECT_EQ(Admit(nullptr, kPrivilegeIndexBrowse, &set, &blank), 0);
    EXPECT_EQ(set.privilegeBits, kNoPasswordsPrivileges);
    EXPECT_EQ(set.recordLength, 36);
    EXPECT_FALSE(blank);

    Add("Boss", kNoPasswordsPrivileges);
    Add("", kPrivilegeBrowse);  // blank, limited
    Add("Clerk", kPrivilegeBrowse | kPrivilegeEdit);
    Add(std::string(31, 'x') + "ignored", kPrivilegeBrowse | kPrivilegePrint);
    // The blank password carries only the browse bit, so a null text does not admit at once. The
    // result is 1 and blank is set, whereas a blank password with full access returns 0 in the
    // next test.
    EXPECT_EQ(Admit(nullptr, kPrivilegeIndexBrowse, &set, &blank), 1);
    EXPECT_TRUE(blank);  // the dialog keeps "(Leave blank for limited access)"
    // All the cases run against the same four records. The index names the privilege asked for, so
    // a correct password can still be refused: "Clerk" has browse and edit, and asking to print
    // gives kPasswordNotEnabled.
    struct Case {
        const char* typed;
        uint8_t index;
        int16_t result;
        uint16_t bits;
    } cases[] = {
        {"Boss", kPrivilegeIndexBrowse, 0, kNoPasswordsPrivileges},
        {"bOSS", kPrivilegeIndexWhole, 0, kNoPasswordsPrivileges},  // any letter case
        {"Bos", kPrivilegeIndexBrowse, kPasswordIncorrect, 0},      // another length
        {"Bosss", kPrivilegeIndexBrowse, kPasswordIncorrect, 0},
        {"", kPrivilegeIndexBrowse, 0, kPrivilegeBrowse},
        {"clerk", kPrivilegeIndexBrowse, 0, kPrivilegeBrowse | kPrivilegeEdit},
        {"Clerk", kPrivilegeIndexPrint, kPasswordNotEnabled, 0},  // print without 0x0004
        {"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", kPrivilegeIndexPrint, 0,
         kPrivilegeBrowse | kPrivilegePrint},  // 31 characters stored whole
        {"XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXcut off", kPrivilegeIndexBrowse, 0,
         kPrivilegeBrowse | kPrivilegePrint},  // longer text is cut
        {"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", kPrivilegeIndexBrowse, kPasswordIncorrect, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(Admit(c.typed, c.index, &set, &blank), c.result);
        // The zero bits in the refused rows are only fillers, so the set is compared only after an
        // admission.
        if (c.result == 0) {
            EXPECT_EQ(set.privilegeBits, c.bits);
        }
    }
    // The admitted text is kept as typed, cut to 31.
    ASSERT_EQ(Admit("XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXcut off", 0, &set, &blank), 0);
    EXPECT_EQ(set.password[0], 31);
    // None of the admissions or refusals above may disturb the stored check.
    EXPECT_EQ(VerifyAccessPrivileges(file()), 0);
}

TEST_F(AccessPrivilegesTest, ABlankFullAccessPasswordAdmitsAtOnce) {
    Add("Boss", kNoPasswordsPrivileges);
    Add("", kNoPasswordsPrivileges);
    AccessPrivilegeSet set;
    bool blank = false;
    // The same null text that returned 1 with a limited blank password is admitted here without
    // anything typed, because the blank record carries all the bits.
    EXPECT_EQ(Admit(nullptr, kPrivilegeIndexWhole, &set, &blank), 0);
    EXPECT_EQ(set.privilegeBits, kNoPasswordsPrivileges);
}

TEST_F(AccessPrivilegesTest, ARecordCopiedIntoAnotherFileDoesNotMatchThere) {
    const Bytes key = Add("Boss", kNoPasswordsPrivileges);
    const Bytes record = RecordAt(key);
    // This second file is not the fixture's, so TearDown does not close it and the test has to do
    // so at its end.
    DocumentRecord other;
    other.spec = Spec("Other.QZ3");
    NewSlot(&other.workingFile);
    ASSERT_TRUE(CreateFileSlot(other.workingFile, &other.spec, &other.openInfo));
    GiveEmptyPasswords(other.workingFile);
    KeyPath path{23, 5, 5};
    path.Add(key).Add(1);
    SlotPutSized(other.workingFile, path.data(), record);
    // The check is stored anew after the copy so that the other file counts as undamaged. The
    // refusal that follows can then only come from the file key, not from kPrivilegesDamaged.
    StorePasswordCheck(other.workingFile);
    EXPECT_EQ(VerifyAccessPrivileges(other.workingFile), 0);
    AccessPrivilegeSet set;
    bool blank = false;
    const Bytes boss = P("Boss");
    // The same record and text are tried under two keys. One more than the original key is
    // refused, and the original key admits, which shows that the record is bound to the key and
    // not to the file it lies in.
    EXPECT_EQ(AdmitByPassword(other.workingFile, kFileKey + 1, boss.data(), 0, &set, &blank),
              kPasswordIncorrect);
    EXPECT_EQ(AdmitByPassword(other.workingFile, kFileKey, boss.data(), 0, &set, &blank), 0);
    CloseFileSlot(other.workingFile);
}

TEST_F(AccessPrivilegesTest, TheCheckOfAnEmptyLevelIsTheStartValue) {
    WorkSlot level;
    // The level exists but has no entries, so the computation adds nothing to its start value. A
    // missing level is a different matter: it counts as damage in the next test.
    ASSERT_TRUE(SlotFindLevel(file(), KeyPath{23, 5, 5}.data(), level.slot));
    uint32_t check = 0;
    EXPECT_TRUE(ComputePasswordCheck(level.slot, &check));
    EXPECT_EQ(check, kPasswordCheckStart);
    EXPECT_EQ(VerifyAccessPrivileges(file()), 0);
}

// Each damage is 808 and admits no one: nothing reads as "no passwords".
TEST_F(AccessPrivilegesTest, DamagedPrivilegesAdmitNoOne) {
    std::array<uint8_t, kHashedRecordBytes> good{};
    ASSERT_TRUE(BuildPasswordRecord(P("Boss").data(), kNoPasswordsPrivileges, &good, kFileKey));
    // Returns a changed copy and leaves good as it is, so each case differs from a valid record in
    // exactly one byte. For example, altered(12, 2) changes only the byte at offset 12.
    auto altered = [&](size_t at, uint8_t value) {
        Bytes r(good.begin(), good.end());
        r[at] = value;
        return r;
    };
    struct Case {
        const char* what;
        std::function<void(AccessPrivilegesTest*)> damage;
    };
    // Cases that go through Store call StorePasswordCheck after the damage, so a stale check is
    // not what they are about: the record itself has to be refused. The others delete or add keys
    // around the records.
    const std::vector<Case> cases = {
        {"no passwords level",
         [](AccessPrivilegesTest* t) {
             SlotDelete(t->file(), KeyPath{23, 5, 5}.data());
         }},
        {"no check record",
         [](AccessPrivilegesTest* t) {
             SlotDelete(t->file(), KeyPath{23, 5, 2}.data());
         }},
        {"another key under 23",
         [](AccessPrivilegesTest* t) {
             const uint8_t v[] = {1, 0};
             SlotPut(t->file(), KeyPath{23, 7}.data(), v);
         }},
        {"a key before 5",
         [](AccessPrivilegesTest* t) {
             const uint8_t v[] = {1, 0};
             SlotPut(t->file(), KeyPath{23, 4}.data(), v);
         }},
        {"an entry without its record",
         [](AccessPrivilegesTest* t) {
             // Entry 9 gets a group list key, 14, but no record under 1. The check is stored
             // afterwards, leaving the absent record as the fault.
             const uint8_t v[] = {1, 0};
             SlotPut(t->file(), KeyPath{23, 5, 5, 9, 14}.data(), v);
             StorePasswordCheck(t->file());
         }},
        {"a record shorter than its length",
         [&](AccessPrivilegesTest* t) { t->Store(std::span(good.data(), good.size() - 1)); }},
        {"an unknown form", [&](AccessPrivilegesTest* t) { t->Store(altered(1, 2)); }},
        {"an unknown length", [&](AccessPrivilegesTest* t) { t->Store(Bytes(71, 70)); }},
        {"time cost out of bounds", [&](AccessPrivilegesTest* t) { t->Store(altered(7, 11)); }},
        {"memory out of bounds", [&](AccessPrivilegesTest* t) { t->Store(altered(9, 0x04)); }},
        {"two lanes", [&](AccessPrivilegesTest* t) { t->Store(altered(12, 2)); }},
        {"a changed byte of a record",
         [&](AccessPrivilegesTest* t) {
             const Bytes key = t->Store(good);
             Bytes r(good.begin(), good.end());
             // One bit is flipped in a record that stays well formed. It is written with
             // SlotPutSized and not with Store, so the check still belongs to the old bytes and
             // has to expose the change.
             r[40] ^= 1;
             KeyPath path{23, 5, 5};
             path.Add(key).Add(1);
             SlotPutSized(t->file(), path.data(), r);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The whole level 23 is removed before each case. Otherwise an extra key from an earlier
        // one, such as 23, 7, would remain and make later cases fail for the wrong reason. The
        // serial restarts so that the first record has key 1 again.
        SlotDelete(file(), KeyPath{23}.data());
        GiveEmptyPasswords(file());
        serial_ = 0;
        c.damage(this);
        EXPECT_EQ(VerifyAccessPrivileges(file()), kPrivilegesDamaged);
    }
    // Admission fails closed on what it cannot read.
    SlotDelete(file(), KeyPath{23}.data());
    // With level 23 gone altogether, a null text gives kPrivilegesDamaged, not the full access
    // that an existing but empty passwords level gives.
    EXPECT_EQ(Admit(nullptr), kPrivilegesDamaged);
    GiveEmptyPasswords(file());
    Store(altered(1, 2));
    // "Boss" is the text this record was built from, so the result must be damage and not merely a
    // wrong password.
    EXPECT_EQ(Admit("Boss"), kPrivilegesDamaged);
}

// Older files' scrambled records, written by the reference: matched in any
// letter case, then rewritten hashed with the same bits and groups, so
// that no password can be found in the file afterwards.
TEST_F(AccessPrivilegesTest, ScrambledRecordsAreMatchedAndUpgraded) {
    // The literals with a high character are split in two because a hex escape takes every hex
    // digit that follows: "\x86berall" in one piece would read the b and e as part of the number.
    const std::vector<std::pair<std::string, uint16_t>> passwords = {
        {"Boss", 0x07FF},
        {"clerk", 0x0003},
        {"\x86"
         "berall",
         0x0007},
        {"", 0x0001},
        {"Print", 0x0005},
        {std::string(31, 'q'), 0x0201},
        {"a b", 0x0023},
        {"\xD8"
         "es",
         0x0803},
        {"Zed", 0x1001},
        {"mixedCASE9", 0x0041},
    };
    std::string input;
    for (const auto& [text, bits] : passwords) {
        char head[40];
        // The head takes 24 characters and a terminator, which fits in 40. For "Boss" the finished
        // line holds scrambled, b3c1d2e4, 07ff and 426f7373, separated by tabs.
        std::snprintf(head, sizeof head, "scrambled\t%08x\t%04x\t", kFileKey, bits);
        input += head + Hex(Bytes(text.begin(), text.end())) + "\n";
    }
    const auto lines = ReferenceLines(Script().c_str(), input, passwords.size());
    ASSERT_EQ(lines.size(), passwords.size());
    std::vector<Bytes> keys, records;
    for (const auto& line : lines) {
        records.push_back(FromHex(line[0]));
        keys.push_back(Store(records.back(), false));
        // Every third password is in group 2.
        if (keys.size() % 3 == 0) {
            // Membership is the mere presence of key 14, 2 under the entry; its value is empty.
            // With ten passwords it goes to the entries with keys 3, 6 and 9.
            KeyPath list{23, 5, 5};
            list.Add(keys.back()).Add(14).Add(2);
            SlotPutSized(file(), list.data(), {});
        }
    }
    StorePasswordCheck(file());
    // The reference's check is the program's.
    std::string checkLine = "check";
    // The records are listed in the order they were stored, which is also the order of their keys,
    // 1 to 10.
    for (const Bytes& r : records) checkLine += "\t" + Hex(r);
    const auto check = ReferenceLines(Script().c_str(), checkLine + "\n", 1);
    uint8_t stored[8] = {};
    ASSERT_TRUE(SlotGet(file(), KeyPath{23, 5, 2}.data(), stored));
    ASSERT_EQ(check.size(), 1u);
    // SlotGet leaves a count in the first byte and the value after it, so only the counted bytes
    // are compared.
    EXPECT_EQ(check[0][0], Hex(std::span(stored + 1, stored[0])));
    EXPECT_EQ(VerifyAccessPrivileges(file()), 0);

    // Matched as stored, in another letter case.
    EXPECT_EQ(BitsOf("BOSS"), 0x07FF);
    EXPECT_EQ(BitsOf("\x9F"
                     "BERALL"),
              0x0007);                // Mac Roman u and U with diaeresis
    EXPECT_EQ(BitsOf("UBERALL"), 0);  // the marks count
    EXPECT_EQ(BitsOf("MIXEDcase9"), 0x0041);

    AccessPrivilegeSet current;
    bool blank = false;
    ASSERT_EQ(Admit("Clerk", 0, &current, &blank), 0);
    // The admitted set is passed in so that it follows its record through the rewriting.
    // Afterwards its record length is 76 and it still has to find its own entry, or the current
    // user would lose their place.
    EXPECT_TRUE(UpgradePasswordRecords(file(), kFileKey, &current));
    EXPECT_EQ(current.recordLength, 76);
    bool found = false;
    EXPECT_TRUE(FindCurrentPasswordEntry(file(), slots::kNoSlot, current, &found));
    EXPECT_TRUE(found);
    EXPECT_EQ(VerifyAccessPrivileges(file()), 0);

    // Two questions go to the script for each password, so verdict 2i answers the Argon2 check of
    // record i and verdict 2i + 1 the scrambled match.
    std::string verify;
    for (size_t i = 0; i < passwords.size(); ++i) {
        const Bytes record = RecordAt(keys[i]);
        EXPECT_EQ(record.size(), kHashedRecordBytes);
        const std::string text = passwords[i].first;
        SCOPED_TRACE(text);
        // The same bits and groups.
        std::string lower = text;
        for (char& ch : lower) ch = char(std::tolower(uint8_t(ch)));
        EXPECT_EQ(BitsOf(lower.c_str()), passwords[i].second);
        KeyPath list{23, 5, 5};
        list.Add(keys[i]).Add(14).Add(2);
        // Entries were counted from 1 when the groups were given out, so index 2 is the third
        // password, the first one in group 2.
        EXPECT_EQ(SlotKeyExists(file(), list.data()), (i + 1) % 3 == 0);
        char key[16];
        std::snprintf(key, sizeof key, "%08x", kFileKey);
        const std::string typed = Hex(Bytes(text.begin(), text.end()));
        verify += std::string("verify\t") + key + "\t" + Hex(record) + "\t" + typed + "\n";
        verify += std::string("match\t") + key + "\t" + Hex(record) + "\t" + typed + "\n";
    }
    const auto verdicts = ReferenceLines(Script().c_str(), verify, 2 * passwords.size());
    for (size_t i = 0; i + 1 < verdicts.size(); i += 2) {
        EXPECT_EQ(verdicts[i][0], "1") << "the reference Argon2 verifies record " << i / 2;
        // (A blank password has nothing scrambled to compare.)
        if (!passwords[i / 2].first.empty()) {
            EXPECT_EQ(verdicts[i + 1][0], "0") << "the scrambled match fails on record " << i / 2;
        }
    }
    // A second upgrade writes nothing.
    EXPECT_TRUE(UpgradePasswordRecords(file(), kFileKey, &current));
}

TEST_F(AccessPrivilegesTest, TheFileHoldsNoPasswordAfterTheUpgrade) {
    const std::vector<std::string> texts = {"Sesame77", "Kingfisher", "Opensaysme"};
    std::string input;
    char head[40];
    for (const std::string& t : texts) {
        std::snprintf(head, sizeof head, "scrambled\t%08x\t07ff\t", kFileKey);
        input += head + Hex(Bytes(t.begin(), t.end())) + "\n";
    }
    const auto lines = ReferenceLines(Script().c_str(), input, texts.size());
    for (const auto& line : lines) Store(FromHex(line[0]), false);
    StorePasswordCheck(file());
    // Null is passed because nobody has been admitted, so there is no set to carry along.
    ASSERT_TRUE(UpgradePasswordRecords(file(), kFileKey, nullptr));
    // The file is closed before its raw bytes are read, so that the search covers what is left on
    // disk. Setting kNoSlot then keeps TearDown from closing it again.
    CloseFileSlot(doc_.workingFile);
    doc_.workingFile = slots::kNoSlot;
    std::ifstream in(host("Guarded.QZ3"), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A search in an empty string finds nothing, so without this every expectation below would
    // pass on an unreadable file.
    ASSERT_FALSE(bytes.empty());
    for (const std::string& t : texts) {
        std::string upper = t;
        for (char& ch : upper) ch = char(std::toupper(uint8_t(ch)));
        std::array<uint8_t, 256> scrambled{};
        for (const std::string& form : {t, upper}) {
            EXPECT_EQ(bytes.find(form), std::string::npos) << form;
            const Bytes p = P(form);
            // The second key depends on the length. "Sesame77" has 8 characters, so it is the file
            // key plus 2 * (8 + 36) = 88, or 0xB3C1D33C.
            for (const uint32_t key : {kFileKey, kFileKey + 2u * uint32_t(p[0] + 36)}) {
                ScramblePString(p.data(), scrambled.data(), key);
                // The salt term is unknown here: the typed copy's key and
                // the key alone are searched.
                EXPECT_EQ(
                    bytes.find(std::string(scrambled.begin() + 1, scrambled.begin() + 1 + p[0])),
                    std::string::npos)
                    << form;
            }
        }
    }
}

}  // namespace

namespace {

// The reference Argon2 (libargon2, not the library the program calls)
// verifies records written for random passwords of 0 to 31 characters of
// the Macintosh set, from the file key and the upper-cased text, and
// rejects each one with one character changed.
TEST(PasswordReferenceCheck, TheReferenceArgon2VerifiesEveryRecord) {
    // The seed is fixed and the raw output is used without a distribution, so every run and every
    // standard library tries the same passwords.
    std::mt19937 random(105);
    std::string input;
    char key[16];
    std::snprintf(key, sizeof key, "%08x", kFileKey);
    constexpr int kRecords = 60;
    for (int i = 0; i < kRecords; ++i) {
        Bytes text(random() % 32);
        // Gives the values 0x20 to 0xFF: all but the control characters below the space, with the
        // upper half of the Macintosh set included.
        for (uint8_t& ch : text) ch = uint8_t(0x20 + random() % 0xE0);
        Bytes p{uint8_t(text.size())};
        p.insert(p.end(), text.begin(), text.end());
        std::array<uint8_t, kHashedRecordBytes> record{};
        ASSERT_TRUE(BuildPasswordRecord(p.data(), uint16_t(random() & 0x07FF), &record, kFileKey));
        Bytes changed = text;
        if (changed.empty())
            changed.push_back('a');
        else
            changed[random() % changed.size()] ^= 0x01;  // never only a case change
        {
            // Upper-cases both texts as counted strings and compares them. The two cases of an
            // ASCII letter differ in 0x20, not in the flipped 0x01, but 0xCE and 0xCF are the two
            // cases of one Mac Roman letter. Such a pair would rightly still match, so a 'z' is
            // added. The arrays start zeroed, so the unused tail cannot make equal texts differ.
            std::array<uint8_t, 256> a{}, b{};
            a[0] = uint8_t(changed.size()), b[0] = uint8_t(text.size());
            std::copy(changed.begin(), changed.end(), a.begin() + 1);
            std::copy(text.begin(), text.end(), b.begin() + 1);
            UpperString(a.data(), true);
            UpperString(b.data(), true);
            if (a == b) changed.push_back('z');  // the change was one of case only
        }
        // The right text comes first and the changed one second, so even verdicts must be 1 and
        // odd ones 0: 120 lines for 60 records.
        input += std::string("verify\t") + key + "\t" + Hex(record) + "\t" + Hex(text) + "\n";
        input += std::string("verify\t") + key + "\t" + Hex(record) + "\t" + Hex(changed) + "\n";
    }
    const auto verdicts = ReferenceLines(Script().c_str(), input, 2 * kRecords);
    for (size_t i = 0; i + 1 < verdicts.size(); i += 2) {
        EXPECT_EQ(verdicts[i][0], "1") << "record " << i / 2;
        EXPECT_EQ(verdicts[i + 1][0], "0") << "record " << i / 2 << " with a changed character";
    }
}

}  // namespace
