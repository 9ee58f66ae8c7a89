// The host's limit on the atom table, which lets a test run out of atoms.
#include <gtest/gtest.h>

#include "plat/control.h"
#include "qxtest/sandbox.h"
#include "win/atoms.h"
#include "win/errors.h"

namespace {

using AtomLimit = qxtest::Sandbox;

TEST_F(AtomLimit, FullTableRefusesNewTextsOnly) {
    ATOM kept = GlobalAddAtomA("kept");
    ASSERT_NE(kept, 0);
    plat::LimitAtomTable(0);
    SetLastError(0);
    EXPECT_EQ(GlobalAddAtomA("new"), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
    EXPECT_EQ(GlobalAddAtomA("KEPT"), kept);  // one more reference to a text already there
    EXPECT_EQ(GlobalAddAtomA("#12"), 12);     // integer atoms are never stored

    plat::LimitAtomTable();
    ATOM added = GlobalAddAtomA("new");
    EXPECT_NE(added, 0);
    GlobalDeleteAtom(added);
    for (int i = 0; i < 3; ++i) GlobalDeleteAtom(kept);
}

}  // namespace
