// WH_MSGFILTER hooks: a chain walked newest first from a copy taken when a
// message arrives, so a procedure may unhook itself or a later hook while it
// runs; an unhooked entry of the copy is passed over.
#include <algorithm>
#include <memory>
#include <vector>

#include "user/message_filter.h"
#include "user/window_table.h"
#include "win/errors.h"

namespace plat::user {
namespace {

struct Hook {
    HHOOK handle;
    HOOKPROC proc;
    bool unhooked = false;
};

// A walk of the chain under way: the copy and where it stands.
struct Walk {
    std::vector<std::shared_ptr<Hook>> chain;
};

struct Hooks {
    std::vector<std::shared_ptr<Hook>> chain;  // newest first
    uintptr_t next = 0x7A0004;                 // handles step by 4 and are never reused
};

Hooks& TheHooks() {
    static Hooks* h = new Hooks;  // never destroyed: modules unhook while the process ends
    return *h;
}

// The walks under way, innermost last (a hook may start another loop).
std::vector<Walk*>& Walks() {
    static std::vector<Walk*>* w = new std::vector<Walk*>;
    return *w;
}

// Calls the first hook of `chain` from position `from` still hooked.
LRESULT CallFrom(const std::vector<std::shared_ptr<Hook>>& chain, size_t from, int code, WPARAM wp,
                 LPARAM lp) {
    for (size_t i = from; i < chain.size(); ++i) {
        HOOKPROC proc;
        {
            Lock lock(TheTable().mu);
            if (chain[i]->unhooked) continue;
            proc = chain[i]->proc;
        }
        return proc(code, wp, lp);
    }
    return 0;
}

}  // namespace

bool FilterMessage(MSG& m, int code) {
    Walk walk;
    {
        Lock lock(TheTable().mu);
        if (TheHooks().chain.empty()) return false;
        walk.chain = TheHooks().chain;
        Walks().push_back(&walk);
    }
    const LRESULT r = CallFrom(walk.chain, 0, code, 0, reinterpret_cast<LPARAM>(&m));
    {
        Lock lock(TheTable().mu);
        std::erase(Walks(), &walk);
    }
    return r != 0;
}

void ClearHooks() {
    Lock lock(TheTable().mu);
    for (auto& h : TheHooks().chain) h->unhooked = true;
    TheHooks().chain.clear();
}

}  // namespace plat::user

using namespace plat::user;

extern "C" {

HHOOK WINAPI SetWindowsHookExA(int idHook, HOOKPROC lpfn, HINSTANCE, DWORD) {
    if (idHook != WH_MSGFILTER) {
        SetLastError(ERROR_INVALID_HOOK_FILTER);
        return nullptr;
    }
    if (!lpfn) {
        SetLastError(ERROR_INVALID_FILTER_PROC);
        return nullptr;
    }
    Lock lock(TheTable().mu);
    Hooks& h = TheHooks();
    auto hook = std::make_shared<Hook>(Hook{reinterpret_cast<HHOOK>(h.next), lpfn});
    h.next += 4;
    h.chain.insert(h.chain.begin(), hook);
    return hook->handle;
}

BOOL WINAPI UnhookWindowsHookEx(HHOOK hhk) {
    Lock lock(TheTable().mu);
    auto& chain = TheHooks().chain;
    auto it =
        std::find_if(chain.begin(), chain.end(), [&](const auto& h) { return h->handle == hhk; });
    if (it == chain.end()) {
        SetLastError(ERROR_INVALID_HOOK_HANDLE);
        return FALSE;
    }
    (*it)->unhooked = true;
    chain.erase(it);
    return TRUE;
}

LRESULT WINAPI CallNextHookEx(HHOOK hhk, int nCode, WPARAM wParam, LPARAM lParam) {
    // The next hook after hhk in the innermost walk that holds it.
    const std::vector<std::shared_ptr<Hook>>* chain = nullptr;
    size_t from = 0;
    {
        Lock lock(TheTable().mu);
        for (auto w = Walks().rbegin(); w != Walks().rend() && !chain; ++w) {
            auto& c = (*w)->chain;
            for (size_t i = 0; i < c.size(); ++i)
                if (c[i]->handle == hhk) {
                    chain = &c;
                    from = i + 1;
                    break;
                }
        }
    }
    return chain ? CallFrom(*chain, from, nCode, wParam, lParam) : 0;
}

BOOL WINAPI CallMsgFilterA(LPMSG lpMsg, int nCode) {
    return lpMsg && FilterMessage(*lpMsg, nCode) ? TRUE : FALSE;
}

}  // extern "C"
