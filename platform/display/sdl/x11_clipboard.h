// The X clipboard's text read over a connection of the back end's own, with
// the incremental transfer X clients use for large texts (SDL's own reading
// does not follow it and waits out its time-out on every look).
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace qxsdl {

// The clipboard's text (UTF-8); nullopt when it holds none or its owner did
// not answer in time. At most `limit` bytes are kept; the rest of a transfer
// is read and dropped. `whileWaiting` runs between looks (it lets SDL answer
// when its own window owns the clipboard).
std::optional<std::string> ReadX11Clipboard(size_t limit,
                                            const std::function<void()>& whileWaiting);
// Closes the connection (until the next read).
void CloseX11Clipboard();

}  // namespace qxsdl
