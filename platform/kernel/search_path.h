// Where a file named without a folder is looked for (internal to the
// platform layer): the order Windows documents for loading modules and for
// SearchPathA.
#pragma once

#include <string>
#include <vector>

namespace plat {

// The Windows paths of the program's folder, the current folder, the system
// folder and the Windows folder, in that order; with `withPath` then the
// folders of $PATH (Linux folders) mapped into the namespace.
std::vector<std::string> SearchFolders(bool withPath);

// folder + name with one backslash between them.
std::string InFolder(const std::string& folder, const std::string& name);

}  // namespace plat
