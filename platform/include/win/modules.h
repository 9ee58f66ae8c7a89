// Modules: shared objects loaded by their Windows file names (QXTOOLS.DLL,
// NETVANE.QXX, ...), their entry points by name or by ordinal, and their entry
// routine run when the process attaches and detaches. Failures set the
// thread's last error (win/errors.h).
//
// A module exports functions by name with QX_EXPORT (win/types.h) and by
// ordinal through one table:
//
//     QX_EXPORT void WINAPI QXTransCallProc(TransParamBlock* block);
//     QX_ORDINAL_TABLE(QX_ORDINAL(128, QXTransCallProc));
//
// and names its entry routine once, in any one of its source files:
//
//     static BOOL WINAPI LibMain(HINSTANCE self, DWORD reason, LPVOID) { ... }
//     QX_MODULE_ENTRY(LibMain)
//
// The routine gets DLL_PROCESS_ATTACH once when the module comes into the
// process (after all its static objects are built when it is loaded with
// LoadLibraryA, and after those of its dependencies, whose routines run
// first); returning FALSE refuses the load: the modules this load attached
// are detached again in reverse order (the refusing one is not) and
// LoadLibraryA fails with ERROR_DLL_INIT_FAILED; for a module the program
// links directly, the program stops with exit code 255 before main. It gets DLL_PROCESS_DETACH
// when the module leaves (FreeLibrary's last reference, or the end of the
// process). lpReserved is NULL for a load or free by call, non-NULL when the
// process starts or ends. The DLL_THREAD_ notifications are never sent.
//
// For a module the program links directly, attach runs while the module's own
// static objects are being built and detach while they are being destroyed:
// its routine may rely only on objects of its own source file (or built on
// first use).
//
// Thread: any thread, as on Win32 (the layer's state behind these calls is
// guarded).
#pragma once

#include "win/types.h"

#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1
#define DLL_THREAD_ATTACH 2
#define DLL_THREAD_DETACH 3

typedef BOOL(WINAPI* QX_MODULE_ENTRY_PROC)(HINSTANCE hinstDLL, DWORD fdwReason, LPVOID lpReserved);

// One entry of a module's ordinal table; the table ends with {0, nullptr}.
struct QxOrdinal {
    WORD ordinal;
    FARPROC proc;
};

// Name of the exported ordinal table, as GetProcAddress looks it up.
#define QX_ORDINAL_TABLE_NAME "QxOrdinalTable"

extern "C" {

// Loads the module (or counts one more reference to it when loaded). A name
// without a folder is searched in the program's folder, then the current
// directory, the system directory and the Windows directory; a name without
// extension gets ".DLL" (a trailing '.' means none). Names match whatever
// their case. NULL with ERROR_MOD_NOT_FOUND when there is no such loadable
// file, ERROR_DLL_INIT_FAILED when an entry routine refused,
// ERROR_INVALID_PARAMETER for a null or empty name.
WINBASEAPI HMODULE WINAPI LoadLibraryA(LPCSTR lpLibFileName);

// Drops one reference taken by LoadLibraryA; the last one runs the module's
// detach and unloads it. A module the program links directly stays.
// FALSE with ERROR_INVALID_HANDLE for a handle of no loaded module.
WINBASEAPI BOOL WINAPI FreeLibrary(HMODULE hLibModule);

// An entry point the module itself exports (never one of its dependencies'):
// by name, or by ordinal when lpProcName is MAKEINTRESOURCE(n). NULL with
// ERROR_PROC_NOT_FOUND when missing, ERROR_MOD_NOT_FOUND when the handle
// names no loaded module.
WINBASEAPI FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName);

// NULL gives the program; otherwise a loaded module by file name (the
// extension defaults to ".DLL") or by full path. Takes no reference.
WINBASEAPI HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName);

// The Windows path of the module's file (NULL: the program). Returns its
// length; when it does not fit, the text is cut to nSize - 1 characters, the
// result is nSize and the error ERROR_INSUFFICIENT_BUFFER.
WINBASEAPI DWORD WINAPI GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize);

// Thread notifications are never sent, so there is nothing to disable.
WINBASEAPI BOOL WINAPI DisableThreadLibraryCalls(HMODULE hLibModule);

// Behind QX_MODULE_ENTRY: a module's static registrar announces its entry
// routine when the module is mapped and withdraws it when it is unmapped.
// `anchor` is any address inside the module.
WINBASEAPI void WINAPI QxRegisterModuleEntry(QX_MODULE_ENTRY_PROC entry, const void* anchor);
WINBASEAPI void WINAPI QxUnregisterModuleEntry(const void* anchor);

}  // extern "C"

// Function pointers of any type travel as FARPROC; these convert both ways
// without the compiler's function-type cast warning (the address is unchanged).
template <class F>
inline FARPROC QxAsProc(F* f) {
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(f));
}
template <class F>
inline F QxProcAs(FARPROC p) {
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(p));
}

// {ordinal, function} for QX_ORDINAL_TABLE.
#define QX_ORDINAL(n, fn)                                                       \
    QxOrdinal {                                                                 \
        (WORD)(n), reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&fn)) \
    }

// Defines the module's exported ordinal table. Once per module. Protected:
// the module's own references to it are never bound to the table of another
// module that loads it.
#define QX_ORDINAL_TABLE(...)                           \
    extern "C" __attribute__((visibility("protected"))) \
    const QxOrdinal QxOrdinalTable[] = {__VA_ARGS__, QxOrdinal{0, nullptr}}

// Names the module's entry routine. Once per module, at namespace scope.
#define QX_MODULE_ENTRY(fn)                                                               \
    namespace {                                                                           \
    BOOL WINAPI QxModuleEntryThunk(HINSTANCE qxSelf, DWORD qxReason, LPVOID qxReserved) { \
        return fn(qxSelf, qxReason, qxReserved);                                          \
    }                                                                                     \
    struct QxModuleEntryRegistrar {                                                       \
        QxModuleEntryRegistrar() {                                                        \
            QxRegisterModuleEntry(&QxModuleEntryThunk,                                    \
                                  reinterpret_cast<const void*>(&QxModuleEntryThunk));    \
        }                                                                                 \
        ~QxModuleEntryRegistrar() {                                                       \
            QxUnregisterModuleEntry(reinterpret_cast<const void*>(&QxModuleEntryThunk));  \
        }                                                                                 \
    } qxModuleEntryRegistrar;                                                             \
    }
