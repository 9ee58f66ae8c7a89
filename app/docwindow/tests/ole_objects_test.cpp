// Live OLE object records, their disposal with the program's two handles,
// and the one pending object that remembering another disposes of.
#include "app/docwindow/ole_objects.h"

#include <gtest/gtest.h>

#include <cstring>

#include "app/support/memory_calls.h"
#include "app/support/pending_ole_object.h"
#include "app_fixture.h"
#include "ole/qxole.h"
#include "toolbox/memory.h"

namespace {

// Object records are made in a scratch document through the QxOle calls, each carrying two fresh
// handles as its reference and user data. Tests then dispose of an object, or pass it through the
// pending slot, and ask the handles whether they are still live. That slot is shared state that
// outlives a fixture, so TearDown empties it before deleting the document.
class OleObjectsTest : public apptest::AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        document_ = QxOleNewDoc(nullptr, "C:\\A.QZ3");
        ASSERT_NE(document_, nullptr);
    }
    void TearDown() override {
        // Forgets the object without disposing of it. Left in place, it would be disposed of by
        // the next test's first SetPendingOleObject, after its document was gone.
        ClearPendingOleObject();
        QxOleDeleteDoc(document_);
        AppTest::TearDown();
    }
    // An object holding a reference and a user handle of the given sizes.
    QxOleObject* NewObject(Handle* reference, Handle* user) {
        *reference = NewHandleClear(8);
        *user = NewHandleClear(32);
        return QxOleNewObject(document_, reinterpret_cast<intptr_t>(*reference),
                              reinterpret_cast<intptr_t>(*user), 1);
    }
    static bool Alive(Handle h) {
        // The error code alone decides; the size is discarded.
        uint32_t size = 0;
        return MemGetHandleSize(h, &size) == noErr;
    }
    QxOleDoc* document_ = nullptr;
};

TEST_F(OleObjectsTest, DisposalFreesTheRecordAndBothHandles) {
    Handle reference = nullptr, user = nullptr;
    QxOleObject* object = NewObject(&reference, &user);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(QxOleGetRefCon(object), reinterpret_cast<intptr_t>(reference));
    EXPECT_EQ(QxOleGetUserData(object), reinterpret_cast<intptr_t>(user));
    EXPECT_EQ(DisposeOleObject(object), 0);
    EXPECT_FALSE(Alive(reference));
    EXPECT_FALSE(Alive(user));
    // A null object counts as success, so callers need no check of their own.
    EXPECT_EQ(DisposeOleObject(nullptr), 0);
    EXPECT_EQ(QxOleNewObject(nullptr, 1, 2, 0), nullptr);
}

TEST_F(OleObjectsTest, RememberingAnotherObjectDisposesOfTheOneBefore) {
    Handle firstReference = nullptr, firstUser = nullptr, reference = nullptr, user = nullptr;
    QxOleObject* first = NewObject(&firstReference, &firstUser);
    QxOleObject* second = NewObject(&reference, &user);
    // A length byte of 7, then the characters: longer than the five that are handed back below.
    const uint8_t longKind[] =
        "\x07"
        "ABCDEFG";
    SetPendingOleObject(reinterpret_cast<HWND>(1), first, longKind);
    // The same object again is kept, not disposed of.
    SetPendingOleObject(reinterpret_cast<HWND>(1), first, longKind);
    EXPECT_TRUE(Alive(firstReference));
    SetPendingOleObject(reinterpret_cast<HWND>(2), second, nullptr);
    EXPECT_FALSE(Alive(firstReference));
    EXPECT_FALSE(Alive(firstUser));

    HWND window = nullptr;
    QxOleObject* object = nullptr;
    // Filled with a nonzero length so that the 0 expected below must have been written by the
    // call.
    uint8_t kind[6] = {9, 'x'};
    GetPendingOleObject(&window, &object, kind);
    EXPECT_EQ(window, reinterpret_cast<HWND>(2));
    EXPECT_EQ(object, second);
    EXPECT_EQ(kind[0], 0);

    // A null object still displaces the one before, so this also empties the slot.
    SetPendingOleObject(reinterpret_cast<HWND>(1), nullptr, longKind);
    EXPECT_FALSE(Alive(reference));
    GetPendingOleObject(nullptr, &object, kind);
    EXPECT_EQ(object, nullptr);
    // Seven characters are cut to five and the length byte becomes 5, which exactly fills the
    // six-byte buffer.
    EXPECT_EQ(std::memcmp(kind,
                          "\x05"
                          "ABCDE",
                          6),
              0);
}

TEST_F(OleObjectsTest, ClearingForgetsWithoutDisposing) {
    Handle reference = nullptr, user = nullptr;
    QxOleObject* object = NewObject(&reference, &user);
    SetPendingOleObject(nullptr, object, nullptr);
    ClearPendingOleObject();
    // Starts non-null, so a call that wrote nothing would fail the check.
    QxOleObject* pending = object;
    GetPendingOleObject(nullptr, &pending, nullptr);
    EXPECT_EQ(pending, nullptr);
    EXPECT_TRUE(Alive(reference));
    // After clearing, the object is the caller's again and has to be disposed of here.
    EXPECT_EQ(DisposeOleObject(object), 0);
}

}  // namespace
