// The "BigCtl" property: a movable global block per scroll bar.
#include "app/support/big_ctl.h"

#include <algorithm>
#include <cstdint>

#include "win/atoms.h"
#include "win/memory.h"
#include "win/user.h"

namespace {

// In memory only; never stored or sent.
struct BigCtlRecord {
    // The true value and maximum, both 32-bit; the toolbox control holds them divided by divisor,
    // to fit its 16-bit range.
    int32_t value = 0;
    int32_t maximum = 0;
    int32_t divisor = 1;
};

ATOM g_atom = 0;

LPCSTR PropertyName() {
    // Before InitBigCtl the name itself names the same property.
    return g_atom ? MAKEINTATOM(g_atom) : "BigCtl";
}

// The locked record, unlocked when the scope ends; null without one.
class Locked {
  public:
    explicit Locked(ControlHandle control)
        : block_(control ? static_cast<HGLOBAL>(GetPropA(control, PropertyName())) : nullptr),
          record_(block_ ? static_cast<BigCtlRecord*>(GlobalLock(block_)) : nullptr) {}
    ~Locked() {
        if (record_) GlobalUnlock(block_);
    }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
    BigCtlRecord* operator->() const { return record_; }
    explicit operator bool() const { return record_ != nullptr; }

  private:
    // Must stay declared before record_: members are initialized in declaration order, and record_
    // locks the block found here.
    HGLOBAL block_;
    BigCtlRecord* record_;
};

}  // namespace

int32_t BigCtlDivisor(int32_t maximum) {
    // One more than the whole quotient, so the maximum divided by the result stays below
    // kBigCtlBarLimit. It is 1 below the limit and 2 from the limit itself; it is never 0, and a
    // negative maximum counts as 0.
    return (maximum > 0 ? maximum : 0) / kBigCtlBarLimit + 1;
}

void InitBigCtl() {
    g_atom = GlobalAddAtomA("BigCtl");
}

bool AttachBigCtl(ControlHandle control) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof(BigCtlRecord));
    if (!block) return false;
    if (auto* r = static_cast<BigCtlRecord*>(GlobalLock(block))) {
        *r = BigCtlRecord{};
        GlobalUnlock(block);
    }
    // From here the window property holds the block, and DetachBigCtl frees it. When no property
    // could be set, the block is still ours and is freed below.
    if (control && SetPropA(control, PropertyName(), block)) return true;
    GlobalFree(block);
    return false;
}

void DetachBigCtl(ControlHandle control) {
    if (!control) return;
    if (HANDLE block = RemovePropA(control, PropertyName())) GlobalFree(block);
}

void SetBigCtlValue(ControlHandle control, int32_t value) {
    Locked r(control);
    if (!r) return;
    // A new record has maximum 0, so SetBigCtlMax has to come first, or a positive value is cut to
    // 0.
    r->value = value > r->maximum ? r->maximum : value;
    SetCtlValue(control, int16_t(r->value / r->divisor));
}

int32_t GetBigCtlValue(ControlHandle control) {
    Locked r(control);
    return r ? r->value : 0;
}

void SetBigCtlMax(ControlHandle control, int32_t maximum) {
    Locked r(control);
    if (!r) return;
    // The stored value is not capped again here; the next SetBigCtlValue applies the new maximum.
    r->maximum = maximum;
    r->divisor = BigCtlDivisor(maximum);
    SetCtlMax(control, int16_t((maximum > 0 ? maximum : 0) / r->divisor));
}

int32_t GetBigCtlMax(ControlHandle control) {
    Locked r(control);
    return r ? r->maximum : 0;
}

// Turns a thumb position back into a value. The ends are taken exactly, since the division drops a
// remainder: maximum 100003 with divisor 4 gives a bar of 25000, whose last position would
// otherwise yield 100000 and never 100003.
void BigCtlValueFromPosition(ControlHandle control, int16_t position, int32_t* value) {
    Locked r(control);
    if (!r)
        *value = 0;
    else if (position >= GetCtlMax(control))
        *value = r->maximum;
    else if (position <= GetCtlMin(control))
        *value = 0;
    else
        *value = int32_t(std::min<int64_t>(int64_t(position) * r->divisor, r->maximum));
}
