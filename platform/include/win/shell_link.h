// Shortcuts. Here a shortcut is a symbolic link whose name ends in ".lnk";
// its target is the file or folder the link names (a relative target counts
// from the link's folder). The shell's link object reads one:
//
//     IShellLinkA* link = nullptr;
//     CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
//                      reinterpret_cast<void**>(&link));
//     IPersistFile* file = nullptr;
//     link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
//     file->Load("C:\\DATA\\Sales.lnk", STGM_READ);
//     link->Resolve(window, SLR_ANY_MATCH);
//     link->GetPath(target, MAX_PATH, nullptr, 0);
//     file->Release();
//     link->Release();
//
// Only reading is offered: a link's target is not changed through it.
//
// Thread: the program's main thread only.
#pragma once

#include "win/com.h"
#include "win/files.h"

#define STGM_READ 0x00000000u

// Resolve flags. Nothing is ever shown, and a target that is gone is not
// searched for, so these change nothing; they are accepted as given.
#define SLR_NO_UI 0x0001u
#define SLR_ANY_MATCH 0x0002u

// Loads a shortcut by its Windows path (cp1252).
struct IPersistFile : IUnknown {
    // S_OK; E_INVALIDARG for a null path; E_FAIL when the path names no
    // symbolic link (a missing file, or a file that is not a shortcut).
    virtual HRESULT WINAPI Load(LPCSTR pszFileName, DWORD dwMode) = 0;
};

struct IShellLinkA : IUnknown {
    // S_OK when the loaded link's target exists (as a file, a folder or
    // another link); E_FAIL when it does not or nothing is loaded. The
    // window would own any window shown; none is.
    virtual HRESULT WINAPI Resolve(HWND hwnd, DWORD fFlags) = 0;

    // The target as a Windows path, cut to cch - 1 characters and
    // terminated; S_OK, or E_FAIL with an empty text when nothing is
    // loaded. pfd, when given, receives the target's name and attributes.
    virtual HRESULT WINAPI GetPath(LPSTR pszFile, int cch, WIN32_FIND_DATAA* pfd, DWORD fFlags) = 0;
};

extern const CLSID CLSID_ShellLink;
extern const IID IID_IShellLinkA;
extern const IID IID_IPersistFile;
