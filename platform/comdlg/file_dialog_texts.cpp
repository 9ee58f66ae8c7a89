// The file dialogs' messages, from the common dialogs' library.
#include "comdlg/file_dialog_texts.h"

#include "win/modules.h"
#include "win/resources.h"

namespace plat::comdlg {

std::string Text(TextId id, const std::string& subject) {
    // Loaded once and kept: the library holds nothing but its strings.
    static HMODULE library = LoadLibraryA("COMDLG32.DLL");
    char raw[512] = "";
    if (library) LoadStringA(library, id, raw, sizeof raw);
    std::string text = raw[0] ? raw : "%s";
    if (const size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, subject);
    return text;
}

}  // namespace plat::comdlg
