// qxrc: compiles a resource script into C++ source holding the module's
// resource directory.
//   qxrc [-I dir]... [-d depfile] -o output.cpp script.rc
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "output.h"
#include "script.h"

namespace {

int Usage() {
    std::cerr << "usage: qxrc [-I dir]... [-d depfile] -o output.cpp script.rc\n";
    return 2;
}

// Writes beside the target and renames, so a failed run leaves no half file.
bool WriteFile(const std::string& path, const std::string& text) {
    std::string temp = path + ".tmp";
    {
        // The inner scope closes the stream before the rename below, since some platforms refuse
        // to rename an open file.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << text;
        // The flush pushes buffered bytes out now, so a full disk shows up here and the old target
        // stays as it was.
        if (!out.flush()) return false;
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    return !ec;
}

}  // namespace

int main(int argc, char** argv) {
    qxrc::CompileOptions options;
    std::string output, depfile, script;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the flag's value joined on or as the next argument: "-Iinc" and "-I inc" both give
        // "inc". The second form moves i on, so the loop does not read the value again as the
        // script. False means the arguments ran out.
        auto value = [&](std::string& into) {
            if (a.size() > 2) {
                into = a.substr(2);
                return true;
            }
            if (i + 1 >= argc) return false;
            into = argv[++i];
            return true;
        };
        std::string dir;
        // rfind with position 0 can match only at the start, so this is a prefix test.
        if (a.rfind("-I", 0) == 0) {
            if (!value(dir)) return Usage();
            options.includeDirs.push_back(dir);
        } else if (a.rfind("-o", 0) == 0) {
            if (!value(output)) return Usage();
        } else if (a.rfind("-d", 0) == 0) {
            if (!value(depfile)) return Usage();
        } else if (!a.empty() && a[0] == '-') {
            return Usage();
        } else if (script.empty()) {
            script = a;
        } else {
            return Usage();
        }
    }
    if (output.empty() || script.empty()) return Usage();

    try {
        qxrc::CompiledScript compiled = qxrc::CompileScript(script, options);
        auto directory = qxrc::BuildDirectory(compiled.resources);
        if (!WriteFile(output, qxrc::CppSource(directory, script))) {
            std::cerr << "qxrc: cannot write " << output << "\n";
            return 1;
        }
        // Written after the source, because compiled.files is complete only once the whole script
        // has been parsed. Without -d the name is empty and this step is skipped.
        if (!depfile.empty() && !WriteFile(depfile, qxrc::Depfile(output, compiled.files))) {
            std::cerr << "qxrc: cannot write " << depfile << "\n";
            return 1;
        }
    } catch (const qxrc::CompileError& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}
