// WSAAsyncSelect's side of the other calls (internal to the platform layer):
// the watcher thread waits on the registered sockets and posts their
// messages; the calls that re-enable an event, or change what a socket can
// do, tell it here.
#pragma once

#include "net/network_events.h"
#include "net/sockets.h"

namespace plat::net {

// The call that re-enables `event` was made (recv: FD_READ, accept:
// FD_ACCEPT, a send that met WSAEWOULDBLOCK: FD_WRITE).
void Rearm(Socket& s, long event);
// The socket began to listen or connect, or was cut: the watcher looks again.
void Changed(Socket& s);
// The watcher forgets the socket (it is being closed). Under the lock.
void Unwatch(Socket& s);
// An accepted socket takes the listening one's registration.
void Inherit(const Socket& listener, const std::shared_ptr<Socket>& accepted);

}  // namespace plat::net
