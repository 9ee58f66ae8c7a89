// What a message loop asks the sockets before it asks the idle hook (kept
// free of the Windows Sockets names, which are also the host's).
#pragma once

namespace plat::net {

// Posts the WSAAsyncSelect messages that are due now; whether any was.
// Any thread.
bool DeliverDueEvents();

}  // namespace plat::net
