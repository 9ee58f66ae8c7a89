/*
 * Enters the program's file types in the registry under HKEY_CLASSES_ROOT. An extension's key
 * names a class, and the class's key holds the description, the icon and, for the database type,
 * the commands that open and print. RegisterFileTypes runs RegisterFileType for one type after
 * another, with key names read from string resources. A key that can't be opened yields a null
 * handle, on which reading gives empty text and writing does nothing, so a failure ends quietly.
 */
#include "app/shell/file_types.h"

#include <string>

#include "app/exchange/speller_binding.h"
#include "app/shell/application.h"
#include "app/support/toolbox_context.h"
#include "win/windows.h"

namespace {

enum : int {
    kDefaultIconString = 2084,
    kShellString = 2085,
    kOpenString = 2086,
    kPrintString = 2087,
    kCommandString = 2088,
    kContentTypeString = 2100,
    kDatabaseMimeString = 2101,
};

std::string Text(int id) {
    char text[256] = "";
    LoadStringA(ResourceInstance, UINT(id), text, sizeof text);
    return text;
}

// Keys opened here are closed when the holder goes.
struct Key {
    HKEY handle = nullptr;
    Key(HKEY parent, const std::string& name) {
        if (!parent || RegCreateKeyExA(parent, name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                       &handle, nullptr) != ERROR_SUCCESS)
            handle = nullptr;
    }
    ~Key() {
        if (handle) RegCloseKey(handle);
    }
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    // The default value's text; empty when missing.
    std::string Default() const {
        char text[256] = "";
        // One byte is held back, so a value stored without its closing zero still ends at the
        // buffer's own.
        DWORD type = 0, size = sizeof text - 1;
        if (!handle ||
            RegQueryValueExA(handle, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(text),
                             &size) != ERROR_SUCCESS ||
            type != REG_SZ)
            return {};
        return text;
    }
    void Set(const char* name, const std::string& value) const {
        if (handle)
            RegSetValueExA(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                           DWORD(value.size() + 1));
    }
};

std::string ProgramPath() {
    char path[MAX_PATH] = "";
    GetModuleFileNameA(AppInstance, path, sizeof path);
    return path;
}

}  // namespace

// stringId is the first of three strings in a row: the extension, then the class (+ 1), then the
// description (+ 2).
void RegisterFileType(int stringId, const char* iconIndex) {
    const bool win32s = ApplicationFlags().win32s;
    Key extension(HKEY_CLASSES_ROOT, Text(stringId));
    if (!extension.handle) return;
    const std::string ownClass = Text(stringId + 1);
    std::string className = extension.Default();
    if (className.empty()) {
        className = ownClass;
        extension.Set(nullptr, className);
        if (stringId == kDatabaseTypeString)
            extension.Set(Text(kContentTypeString).c_str(), Text(kDatabaseMimeString));
    }
    // A class of another program that the extension names is left alone.
    if (className != ownClass) return;
    Key type(HKEY_CLASSES_ROOT, className);
    if (!type.handle) return;
    // A description already there is kept, while the icon and the commands below are written anew
    // each time, with the program's present path.
    if (type.Default().empty()) type.Set(nullptr, Text(stringId + 2));
    const std::string program = ProgramPath();
    // The minus sign picks the icon by its resource number, not by its place in the file:
    // iconIndex 2 gives the path followed by ,-2.
    if (!win32s)
        Key(type.handle, Text(kDefaultIconString)).Set(nullptr, program + ",-" + iconIndex);
    if (stringId != kDatabaseTypeString) return;
    Key shell(type.handle, Text(kShellString));
    const std::string quoted = "\"" + program + "\"";
    // The inner Key is a temporary that lives to the end of the whole statement, so its handle is
    // still open while the command key is made and set.
    Key(Key(shell.handle, Text(kOpenString)).handle, Text(kCommandString))
        .Set(nullptr, win32s ? program + " %1" : quoted + " \"%1\"");
    Key(Key(shell.handle, Text(kPrintString)).handle, Text(kCommandString))
        .Set(nullptr, win32s ? program + " /p %1" : quoted + " /p \"%1\"");
}

void RegisterFileTypes() {
    RegisterFileType(kDatabaseTypeString, "2");
    if (ApplicationFlags().win32s) return;
    RegisterFileType(kNetworkTypeString, "3");
    RegisterFileType(kGraphicsFilterTypeString, "4");
    RegisterFileType(kDataFilterTypeString, "5");
    RegisterFileType(kPluginTypeString, "6");
    using UpdateProc = void(WINAPI*)();
    if (auto update = reinterpret_cast<UpdateProc>(SpellerEntry("UpdateRegistryForDictionary")))
        update();
}
