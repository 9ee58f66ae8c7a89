// The shell's link object: shortcuts are symbolic links named *.lnk.
#include "win/shell_link.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>

#include "kernel/com_classes.h"
#include "kernel/file_info.h"
#include "kernel/paths.h"
#include "text/cp1252.h"

const CLSID CLSID_ShellLink = {
    0xc7f7bcf1, 0x9cdb, 0x4959, {0x8a, 0x70, 0xd9, 0x59, 0x67, 0xf9, 0xcf, 0xa3}};
const IID IID_IShellLinkA = {
    0x0b956166, 0xc5b6, 0x427a, {0xb6, 0xdb, 0x06, 0x6a, 0xbf, 0x14, 0x6e, 0x86}};
const IID IID_IPersistFile = {
    0xc3a8e696, 0xbf69, 0x43a2, {0x95, 0xa5, 0x37, 0x20, 0x26, 0x37, 0x7f, 0xe9}};

namespace plat {
namespace {

namespace fs = std::filesystem;

class ShellLink;

// The object's second face; its references are the object's.
class PersistFace final : public IPersistFile {
  public:
    explicit PersistFace(ShellLink& owner) : owner_(owner) {}
    HRESULT WINAPI QueryInterface(REFIID riid, void** ppv) override;
    ULONG WINAPI AddRef() override;
    ULONG WINAPI Release() override;
    HRESULT WINAPI Load(LPCSTR pszFileName, DWORD dwMode) override;

  private:
    ShellLink& owner_;
};

class ShellLink final : public IShellLinkA {
  public:
    HRESULT WINAPI QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IShellLinkA) {
            *ppv = static_cast<IShellLinkA*>(this);
        } else if (riid == IID_IPersistFile) {
            *ppv = &persist_;
        } else {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG WINAPI AddRef() override { return ++refs_; }
    ULONG WINAPI Release() override {
        const ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }

    HRESULT Load(LPCSTR path) {
        target_.clear();
        loaded_ = false;
        if (!path) return E_INVALIDARG;
        std::string host;
        if (HostOf(path, host) != ERROR_SUCCESS) return E_FAIL;
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(host, ec))) return E_FAIL;
        fs::path target = fs::read_symlink(host, ec);
        if (ec) return E_FAIL;
        if (target.is_relative()) target = fs::path(host).parent_path() / target;
        target_ = target.lexically_normal().string();
        loaded_ = true;
        return S_OK;
    }

    HRESULT WINAPI Resolve(HWND, DWORD) override {
        struct stat st;
        return loaded_ && lstat(target_.c_str(), &st) == 0 ? S_OK : E_FAIL;
    }

    HRESULT WINAPI GetPath(LPSTR out, int cch, WIN32_FIND_DATAA* pfd, DWORD) override {
        if (!out || cch < 1) return E_INVALIDARG;
        out[0] = '\0';
        if (pfd) std::memset(pfd, 0, sizeof *pfd);
        if (!loaded_) return E_FAIL;
        const std::string win = ToWindowsPath(target_);
        const size_t n = win.size() < static_cast<size_t>(cch) ? win.size() : cch - 1;
        std::memcpy(out, win.data(), n);
        out[n] = '\0';
        if (pfd) {
            const std::string name = Utf8ToCp1252(fs::path(target_).filename().string());
            const size_t m = name.size() < MAX_PATH ? name.size() : MAX_PATH - 1;
            std::memcpy(pfd->cFileName, name.data(), m);
            struct stat st;
            pfd->dwFileAttributes =
                stat(target_.c_str(), &st) == 0 ? AttributesFromStat(st) : FILE_ATTRIBUTE_NORMAL;
        }
        return S_OK;
    }

  private:
    std::atomic<ULONG> refs_{1};
    PersistFace persist_{*this};
    std::string target_;  // Linux path of the loaded link's target
    bool loaded_ = false;
};

HRESULT PersistFace::QueryInterface(REFIID riid, void** ppv) {
    return owner_.QueryInterface(riid, ppv);
}
ULONG PersistFace::AddRef() {
    return owner_.AddRef();
}
ULONG PersistFace::Release() {
    return owner_.Release();
}
HRESULT PersistFace::Load(LPCSTR path, DWORD) {
    return owner_.Load(path);
}

}  // namespace

HRESULT MakeShellLink(REFIID riid, void** ppv) {
    auto* link = new (std::nothrow) ShellLink;
    if (!link) return E_OUTOFMEMORY;
    const HRESULT hr = link->QueryInterface(riid, ppv);
    link->Release();  // the caller's reference is the one QueryInterface added
    return hr;
}

}  // namespace plat
