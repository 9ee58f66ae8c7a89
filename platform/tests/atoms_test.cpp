#include "win/atoms.h"

#include <gtest/gtest.h>

#include <string>

#include "win/errors.h"
#include "win/local_atoms.h"

namespace {

std::string NameOf(ATOM a) {
    char buf[300];
    UINT n = GlobalGetAtomNameA(a, buf, sizeof buf);
    return std::string(buf, n);
}

TEST(GlobalAtoms, StringAtomsAreCountedAndFoundWhateverTheCase) {
    ATOM a = GlobalAddAtomA("thePort");
    ASSERT_GE(a, MAXINTATOM);
    EXPECT_EQ(GlobalAddAtomA("THEPORT"), a);
    EXPECT_EQ(GlobalFindAtomA("ThePort"), a);
    EXPECT_EQ(NameOf(a), "thePort");           // the first spelling stays
    ATOM b = GlobalAddAtomA("\x9F\xE9t\xE9");  // "Ÿété" in cp1252
    EXPECT_EQ(GlobalFindAtomA("\xFF\xC9T\xC9"), b);
    EXPECT_NE(b, a);

    EXPECT_EQ(GlobalDeleteAtom(a), 0);
    EXPECT_EQ(GlobalFindAtomA("thePort"), a);  // one reference left
    EXPECT_EQ(GlobalDeleteAtom(a), 0);
    SetLastError(0);
    EXPECT_EQ(GlobalFindAtomA("thePort"), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(NameOf(a), "");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(GlobalDeleteAtom(a), a);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(GlobalDeleteAtom(b), 0);
}

TEST(GlobalAtoms, NamesTheyTakeAndRefuse) {
    const std::string longest(255, 'a');
    const std::string tooLong(256, 'a');
    struct Case {
        LPCSTR name;
        ATOM atom;    // 0: refused, 1: a string atom
        DWORD error;  // when refused
    } cases[] = {
        {"#123", 123, 0},
        {MAKEINTATOM(5), 5, 0},
        {"#49151", 0xBFFF, 0},
        {"#0", 0, ERROR_INVALID_PARAMETER},
        {"#49152", 0, ERROR_INVALID_PARAMETER},
        {"#99999999999999999999", 0, ERROR_INVALID_PARAMETER},
        {MAKEINTATOM(0), 0, ERROR_INVALID_PARAMETER},
        {MAKEINTATOM(0xC000), 0, ERROR_INVALID_PARAMETER},
        {"", 0, ERROR_INVALID_NAME},
        {tooLong.c_str(), 0, ERROR_INVALID_PARAMETER},
        {longest.c_str(), 1, 0},
        {"#12a", 1, 0},
        {"#", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(IS_INTRESOURCE(c.name) ? "MAKEINTATOM" : c.name);
        SetLastError(0);
        ATOM a = GlobalAddAtomA(c.name);
        if (c.atom == 0) {
            EXPECT_EQ(a, 0);
            EXPECT_EQ(GetLastError(), c.error);
            continue;
        }
        if (c.atom == 1) {
            EXPECT_GE(a, MAXINTATOM);
            EXPECT_EQ(NameOf(a), c.name);
        } else {
            EXPECT_EQ(a, c.atom);
            EXPECT_EQ(NameOf(a), "#" + std::to_string(c.atom));
        }
        EXPECT_EQ(GlobalFindAtomA(c.name), a);
        EXPECT_EQ(GlobalDeleteAtom(a), 0);
    }
}

TEST(GlobalAtoms, NamesAreCutToTheBuffer) {
    ATOM a = GlobalAddAtomA("thePort");
    char buf[4] = "zzz";
    SetLastError(0);
    EXPECT_EQ(GlobalGetAtomNameA(a, buf, sizeof buf), 3u);
    EXPECT_STREQ(buf, "the");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(GlobalGetAtomNameA(a, buf, 0), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(GlobalDeleteAtom(a), 0);
}

TEST(LocalAtoms, AreATableOfTheirOwn) {
    ATOM global = GlobalAddAtomA("Arial");
    EXPECT_EQ(FindAtomA("Arial"), 0);
    ATOM local = AddAtomA("Arial");
    ASSERT_GE(local, MAXINTATOM);
    EXPECT_EQ(AddAtomA("ARIAL"), local);  // same rules: found whatever its case
    char name[32];
    EXPECT_EQ(GetAtomNameA(local, name, sizeof name), 5u);
    EXPECT_STREQ(name, "Arial");
    EXPECT_EQ(GlobalDeleteAtom(global), 0);
    EXPECT_EQ(GlobalFindAtomA("Arial"), 0);  // the local references keep no global one
    EXPECT_EQ(FindAtomA("Arial"), local);
    EXPECT_EQ(DeleteAtom(local), 0);
    EXPECT_EQ(DeleteAtom(local), 0);
    EXPECT_EQ(FindAtomA("Arial"), 0);
    EXPECT_EQ(GetAtomNameA(local, name, sizeof name), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

}  // namespace
