// Windows of other processes: the machine's entries, the socket each
// process serves its windows on, and the calls carried over it.
//
// A request is one connection: the request's bytes, then the answer's.
// Numbers are little-endian.
//   request: u32 kind, u32 message, u64 window (the owner's handle value),
//            u64 wParam, u64 lParam, u32 argument (a command, a size)
//   answer:  u32 length of what follows, i64 result, u32 error, the text
//            (a class or title; for a listing, per window: u64 handle,
//            u32 length and the class, u32 length and the title)
#include "user/remote_windows.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "kernel/clock.h"
#include "kernel/machine.h"
#include "kernel/resets.h"
#include "text/case_fold.h"
#include "user/input_state.h"
#include "user/window_table.h"
#include "win/clipboard.h"
#include "win/commctrl.h"
#include "win/dialogs.h"
#include "win/errors.h"
#include "win/frames.h"
#include "win/list_boxes.h"
#include "win/mdi.h"
#include "win/menus.h"
#include "win/other_processes.h"
#include "win/owner_draw.h"
#include "win/systime.h"

namespace plat::user {
namespace {

// ---- What crosses ----------------------------------------------------------

enum class Kind : uint32_t {
    List = 1,
    IsWindow,
    ClassName,
    Text,
    IsIconic,
    IsZoomed,
    Show,
    Foreground,
    ToTop,
    Post,
    Send,
};

struct Request {
    Kind kind{};
    uint32_t message = 0;
    uint64_t window = 0;
    uint64_t wParam = 0;
    uint64_t lParam = 0;
    uint32_t argument = 0;
};
constexpr size_t kRequestSize = 36;

struct Answer {
    int64_t result = 0;
    uint32_t error = ERROR_SUCCESS;
    std::string text;
};

void Put(std::string& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i));
}

uint64_t Get(const char* in, int bytes) {
    uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) value |= uint64_t{static_cast<unsigned char>(in[i])} << (8 * i);
    return value;
}

std::string Encode(const Request& r) {
    std::string out;
    Put(out, static_cast<uint32_t>(r.kind), 4);
    Put(out, r.message, 4);
    Put(out, r.window, 8);
    Put(out, r.wParam, 8);
    Put(out, r.lParam, 8);
    Put(out, r.argument, 4);
    return out;
}

Request DecodeRequest(const char* in) {
    return Request{static_cast<Kind>(Get(in, 4)),
                   static_cast<uint32_t>(Get(in + 4, 4)),
                   Get(in + 8, 8),
                   Get(in + 16, 8),
                   Get(in + 24, 8),
                   static_cast<uint32_t>(Get(in + 32, 4))};
}

std::string Encode(const Answer& a) {
    std::string body;
    Put(body, static_cast<uint64_t>(a.result), 8);
    Put(body, a.error, 4);
    body += a.text;
    std::string out;
    Put(out, body.size(), 4);
    return out + body;
}

// Messages whose documented parameters are pointers into the sender's
// memory: they cannot cross as numbers.
constexpr UINT kPointerMessages[] = {
    WM_CREATE,
    WM_SETTEXT,
    WM_GETTEXT,
    WM_GETMINMAXINFO,
    WM_DRAWITEM,
    WM_MEASUREITEM,
    WM_DELETEITEM,
    WM_COMPAREITEM,
    WM_WINDOWPOSCHANGING,
    WM_WINDOWPOSCHANGED,
    WM_COPYDATA,
    WM_NOTIFY,
    WM_NCCREATE,
    WM_NCCALCSIZE,
    WM_GETDLGCODE,
    WM_NEXTMENU,
    WM_SIZING,
    WM_MOVING,
    WM_MDICREATE,
    WM_MDIGETACTIVE,
    0x001A /* WM_WININICHANGE */,
    0x001B /* WM_DEVMODECHANGE */,
    0x0053 /* WM_HELP */,
    0x007C /* WM_STYLECHANGING */,
    0x007D /* WM_STYLECHANGED */,
    0x0309 /* WM_PAINTCLIPBOARD */,
    0x030B /* WM_SIZECLIPBOARD */,
    0x030C /* WM_ASKCBFORMATNAME */,
};

bool CarriesPointer(UINT message) {
    return message < WM_USER && std::find(std::begin(kPointerMessages), std::end(kPointerMessages),
                                          message) != std::end(kPointerMessages);
}

bool WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

sockaddr_un Address(const std::string& name, socklen_t& length) {
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    // The abstract namespace: a leading zero, then the name.
    const size_t n = std::min(name.size(), sizeof a.sun_path - 1);
    std::memcpy(a.sun_path + 1, name.data(), n);
    length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + n);
    return a;
}

// ---- Serving this process's windows ---------------------------------------

// One request's connection; closed when the last task holding it is done.
class Connection {
  public:
    explicit Connection(int fd) : fd_(fd) {}
    ~Connection() { close(fd_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    void Reply(const Answer& a) { WriteAll(fd_, Encode(a)); }
    int fd() const { return fd_; }

  private:
    int fd_;
};

Answer Refusal(DWORD error) {
    return Answer{0, static_cast<uint32_t>(error), {}};
}

// The server thread keeps to the table's own records: the public calls
// would look at the desktop's record, which asks the drawing layer for the
// screen's size, and the drawing layer's lock is taken before the table's.

// The live window the handle names (never the desktop). Caller holds the lock.
Window* ServedWindow(Table& t, HWND h) {
    auto it = t.windows.find(h);
    return it == t.windows.end() || it->second->dead ? nullptr : it->second.get();
}

Answer Listing(Table& t) {
    Answer a;
    for (const Window* w : t.desktop.children) {
        if (w->dead) continue;
        Put(a.text, reinterpret_cast<uintptr_t>(w->handle), 8);
        Put(a.text, w->cls->name.size(), 4);
        a.text += w->cls->name;
        Put(a.text, w->text.size(), 4);
        a.text += w->text;
    }
    return a;
}

// What the server thread answers itself: reads of the window's record and
// posts, which Win32 too makes without the window's thread.
std::optional<Answer> AnswerAtOnce(const Request& r, HWND h) {
    Table& t = TheTable();
    unsigned thread;
    {
        Lock lock(t.mu);
        if (r.kind == Kind::List) return Listing(t);
        Window* w = ServedWindow(t, h);
        switch (r.kind) {
            case Kind::IsWindow:
                return Answer{w ? TRUE : FALSE, 0, {}};
            case Kind::IsIconic:
                return Answer{w && (w->style & WS_MINIMIZE) ? TRUE : FALSE, 0, {}};
            case Kind::IsZoomed:
                return Answer{w && (w->style & WS_MAXIMIZE) ? TRUE : FALSE, 0, {}};
            default:
                break;
        }
        if (!w) return Refusal(ERROR_INVALID_WINDOW_HANDLE);
        if (r.kind == Kind::ClassName || r.kind == Kind::Text) {
            std::string text = r.kind == Kind::Text ? w->text : w->cls->name;
            return Answer{static_cast<int64_t>(text.size()), 0, text};
        }
        thread = w->thread;
    }
    if (r.kind != Kind::Post) return std::nullopt;
    if (CarriesPointer(r.message)) return Refusal(ERROR_INVALID_PARAMETER);
    PostToThread(thread, MSG{h, r.message, static_cast<WPARAM>(r.wParam),
                             static_cast<LPARAM>(r.lParam), GetTickCount(), CursorPosition()});
    return Answer{TRUE, 0, {}};
}

// What runs on the window's thread, as that process would run it.
Answer RunOnWindowThread(const Request& r, HWND h) {
    if (!::IsWindow(h)) return Refusal(ERROR_INVALID_WINDOW_HANDLE);
    switch (r.kind) {
        case Kind::Show:
            return Answer{::ShowWindow(h, static_cast<int>(r.argument)), 0, {}};
        case Kind::Foreground:
            return Answer{::SetForegroundWindow(h), 0, {}};
        case Kind::ToTop:
            return Answer{::BringWindowToTop(h), 0, {}};
        case Kind::Send:
            if (CarriesPointer(r.message)) return Refusal(ERROR_INVALID_PARAMETER);
            return Answer{
                ::SendMessageA(h, r.message, r.wParam, static_cast<LPARAM>(r.lParam)), 0, {}};
        default:
            return Refusal(ERROR_INVALID_FUNCTION);
    }
}

bool ReadAll(int fd, char* out, size_t size) {
    size_t done = 0;
    while (done < size) {
        ssize_t n = read(fd, out + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

void Serve(int fd) {
    auto connection = std::make_shared<Connection>(fd);
    timeval limit{2, 0};  // a peer that connects and says nothing
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    char bytes[kRequestSize];
    if (!ReadAll(fd, bytes, sizeof bytes)) return;
    const Request r = DecodeRequest(bytes);
    const HWND h = reinterpret_cast<HWND>(static_cast<uintptr_t>(r.window));
    if (auto answer = AnswerAtOnce(r, h)) return connection->Reply(*answer);
    unsigned thread;
    {
        Table& t = TheTable();
        Lock lock(t.mu);
        Window* w = ServedWindow(t, h);
        if (!w) return connection->Reply(Refusal(ERROR_INVALID_WINDOW_HANDLE));
        thread = w->thread;
    }
    SendToThread(thread, [connection, r, h] { connection->Reply(RunOnWindowThread(r, h)); });
}

struct Server {
    std::string folder;  // the machine served
    int listener = -1;
    int entry = -1;  // the entry file, flocked for the process's life
    std::string entryPath;
    std::thread thread;
};

std::mutex serverMu;
// Guarded by serverMu. Never destroyed: its thread serves until the process
// ends, whatever static objects go before.
std::unique_ptr<Server>& server = *new std::unique_ptr<Server>;

void Accept(int listener) {
    for (;;) {
        int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) {
            Serve(fd);
        } else if (errno != EINTR && errno != ECONNABORTED) {
            return;  // shut down
        }
    }
}

// Caller holds serverMu.
void StopServing() {
    if (!server) return;
    shutdown(server->listener, SHUT_RDWR);
    if (server->thread.joinable()) server->thread.join();
    close(server->listener);
    {
        MachineLock machine;
        unlink(server->entryPath.c_str());
    }
    close(server->entry);
    server.reset();
}

std::string SocketName(const std::string& folder) {
    std::random_device random;
    char name[96];
    std::snprintf(name, sizeof name, "qxmachine.%016llx.%d.%08x",
                  static_cast<unsigned long long>(NameHash(folder)), static_cast<int>(getpid()),
                  random());
    return name;
}

// Publishes the entry: written and flocked under a temporary name, then
// renamed, so that no process sees it unheld. Caller holds serverMu.
bool Publish(Server& s, const std::string& socketName) {
    MachineLock machine;
    if (!machine.held()) return false;
    s.entryPath = s.folder + "/WINDOWS." + std::to_string(getpid());
    const std::string temporary = s.entryPath + ".new";
    s.entry = open(temporary.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (s.entry < 0) return false;
    const std::string line = socketName + "\n";
    if (flock(s.entry, LOCK_EX) != 0 ||
        write(s.entry, line.data(), line.size()) != static_cast<ssize_t>(line.size()) ||
        rename(temporary.c_str(), s.entryPath.c_str()) != 0) {
        close(s.entry);
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

const ResetRegistration kRemoteWindowsReset{ResetStage::Windows, [] {
                                                std::lock_guard lock(serverMu);
                                                StopServing();
                                            }};

// ---- Reaching other processes ----------------------------------------------

struct Peer {
    int pid;
    std::string socket;
};

// The live processes of the machine with windows, other than this one, in
// the order of their ids; dead ones' entries are removed.
std::vector<Peer> Peers() {
    std::vector<Peer> peers;
    MachineLock machine;
    const std::string folder = MachineFolder();
    if (!machine.held() || folder.empty()) return peers;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return peers;
    while (dirent* e = readdir(dir)) {
        std::string name = e->d_name;
        if (name.rfind("WINDOWS.", 0) != 0 || name.find(".new") != std::string::npos) continue;
        const int pid = std::atoi(name.c_str() + 8);
        if (pid <= 0 || pid == getpid()) continue;
        const std::string path = folder + "/" + name;
        int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        char line[128] = {};
        const ssize_t n = read(fd, line, sizeof line - 1);
        if (!HeldByAProcess(fd)) {
            unlink(path.c_str());  // its process ended, however it ended
        } else if (n > 1 && line[n - 1] == '\n') {
            peers.push_back(Peer{pid, std::string(line, static_cast<size_t>(n - 1))});
        }
        close(fd);
    }
    closedir(dir);
    std::sort(peers.begin(), peers.end(),
              [](const Peer& a, const Peer& b) { return a.pid < b.pid; });
    return peers;
}

// Handles of other processes' windows: one per process and window, never
// reused. The range lies far beyond the local handles' counter.
constexpr uintptr_t kRemoteFirst = 0xC0000000;
constexpr uintptr_t kRemoteEnd = 0xF0000000;

struct RemoteWindow {
    std::string socket;
    uint64_t window;  // the owner's handle value
};

std::mutex remoteMu;
std::map<uintptr_t, RemoteWindow> remotes;  // guarded by remoteMu
uintptr_t nextRemote = kRemoteFirst;        // guarded by remoteMu

HWND HandleFor(const std::string& socket, uint64_t window) {
    std::lock_guard lock(remoteMu);
    for (const auto& [h, r] : remotes)
        if (r.window == window && r.socket == socket) return reinterpret_cast<HWND>(h);
    const uintptr_t h = nextRemote;
    nextRemote += 4;
    remotes.emplace(h, RemoteWindow{socket, window});
    return reinterpret_cast<HWND>(h);
}

std::optional<RemoteWindow> RemoteOf(HWND h) {
    std::lock_guard lock(remoteMu);
    auto it = remotes.find(reinterpret_cast<uintptr_t>(h));
    if (it == remotes.end()) return std::nullopt;
    return it->second;
}

// How long a wait for an answer sleeps at most before it looks at the
// clock again: a test clock moves without waking it.
constexpr int kClockLookMs = 10;

// Carries a request to a process and waits for its answer, at most
// `limitMs` of the layer's clock. The answer's error tells a failure:
// ERROR_INVALID_WINDOW_HANDLE when the process is gone or ends meanwhile,
// ERROR_TIMEOUT when the limit passed.
Answer Carry(const std::string& socket, Request r, DWORD limitMs) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return Refusal(ERROR_NOT_ENOUGH_MEMORY);
    socklen_t length;
    sockaddr_un address = Address(socket, length);
    Connection connection(fd);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || !WriteAll(fd, Encode(r)))
        return Refusal(ERROR_INVALID_WINDOW_HANDLE);
    const DWORD start = GetTickCount();
    std::string got;
    for (;;) {
        if (got.size() >= 4 && got.size() >= 4 + Get(got.data(), 4)) break;
        const DWORD passed = GetTickCount() - start;
        if (passed >= limitMs) return Refusal(ERROR_TIMEOUT);
        int wait = static_cast<int>(limitMs - passed);
        if (UsingTestClock()) wait = std::min(wait, kClockLookMs);
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, wait) <= 0) continue;
        char chunk[4096];
        ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return Refusal(ERROR_INVALID_WINDOW_HANDLE);  // it ended
        got.append(chunk, static_cast<size_t>(n));
    }
    if (got.size() < 16) return Refusal(ERROR_INVALID_WINDOW_HANDLE);
    return Answer{static_cast<int64_t>(Get(got.data() + 4, 8)),
                  static_cast<uint32_t>(Get(got.data() + 12, 4)), got.substr(16)};
}

// Requests other than sends are answered by the owner's server at once.
constexpr DWORD kQuickLimitMs = 5000;

// Carries a request about one remote window; sets the last error on a failure.
std::optional<Answer> CarryFor(HWND h, Kind kind, DWORD limitMs = kQuickLimitMs,
                               uint32_t message = 0, WPARAM wp = 0, LPARAM lp = 0,
                               uint32_t argument = 0) {
    auto remote = RemoteOf(h);
    if (!remote) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return std::nullopt;
    }
    Answer a = Carry(
        remote->socket,
        Request{kind, message, remote->window, wp, static_cast<uint64_t>(lp), argument}, limitMs);
    if (a.error != ERROR_SUCCESS) {
        SetLastError(a.error);
        return std::nullopt;
    }
    return a;
}

BOOL Ask(HWND h, Kind kind, uint32_t argument = 0) {
    auto a = CarryFor(h, kind, kQuickLimitMs, 0, 0, 0, argument);
    return a && a->result ? TRUE : FALSE;
}

int CopyOut(const std::optional<Answer>& a, LPSTR buffer, int size) {
    if (!buffer || size < 1) return 0;
    buffer[0] = '\0';
    if (!a) return 0;
    const size_t n = std::min(a->text.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, a->text.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

// The windows a listing names: handle, class and title.
struct Listed {
    uint64_t window;
    std::string className, title;
};

std::vector<Listed> ParseListing(const std::string& text) {
    std::vector<Listed> list;
    size_t at = 0;
    auto field = [&](std::string& out) {
        if (at + 4 > text.size()) return false;
        const size_t n = Get(text.data() + at, 4);
        at += 4;
        if (at + n > text.size()) return false;
        out = text.substr(at, n);
        at += n;
        return true;
    };
    while (at + 8 <= text.size()) {
        Listed l{Get(text.data() + at, 8), {}, {}};
        at += 8;
        if (!field(l.className) || !field(l.title)) break;
        list.push_back(std::move(l));
    }
    return list;
}

}  // namespace

bool IsRemoteHandle(HWND h) {
    const auto value = reinterpret_cast<uintptr_t>(h);
    return value >= kRemoteFirst && value < kRemoteEnd;
}

void PublishWindows() {
    const std::string folder = MachineFolder();
    if (folder.empty()) return;
    std::lock_guard lock(serverMu);
    if (server && server->folder == folder) return;
    StopServing();
    auto s = std::make_unique<Server>();
    s->folder = folder;
    const std::string name = SocketName(folder);
    s->listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    socklen_t length;
    sockaddr_un address = Address(name, length);
    if (s->listener < 0 || bind(s->listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(s->listener, 16) != 0 || !Publish(*s, name)) {
        if (s->listener >= 0) close(s->listener);
        return;
    }
    s->thread = std::thread(Accept, s->listener);
    server = std::move(s);
}

HWND FindRemoteWindow(HWND after, LPCSTR className, LPCSTR title) {
    // A class atom names a class of this process only.
    if (className && IS_INTRESOURCE(className)) return nullptr;
    std::optional<RemoteWindow> start;
    if (after && !(start = RemoteOf(after))) return nullptr;
    bool passed = !start;
    for (const Peer& peer : Peers()) {
        Answer a = Carry(peer.socket, Request{Kind::List}, kQuickLimitMs);
        if (a.error != ERROR_SUCCESS) continue;
        for (const Listed& l : ParseListing(a.text)) {
            if (!passed) {
                passed = l.window == start->window && peer.socket == start->socket;
                continue;
            }
            if (className && !EqualNoCase(l.className, className)) continue;
            if (title && l.title != title) continue;
            return HandleFor(peer.socket, l.window);
        }
    }
    return nullptr;
}

BOOL RemoteIsWindow(HWND h) {
    return Ask(h, Kind::IsWindow);
}

int RemoteGetClassName(HWND h, LPSTR buffer, int size) {
    return CopyOut(CarryFor(h, Kind::ClassName), buffer, size);
}

int RemoteGetWindowText(HWND h, LPSTR buffer, int size) {
    return CopyOut(CarryFor(h, Kind::Text), buffer, size);
}

BOOL RemoteIsIconic(HWND h) {
    return Ask(h, Kind::IsIconic);
}

BOOL RemoteIsZoomed(HWND h) {
    return Ask(h, Kind::IsZoomed);
}

BOOL RemoteShowWindow(HWND h, int cmd) {
    return Ask(h, Kind::Show, static_cast<uint32_t>(cmd));
}

BOOL RemoteSetForegroundWindow(HWND h) {
    return Ask(h, Kind::Foreground);
}

BOOL RemoteBringWindowToTop(HWND h) {
    return Ask(h, Kind::ToTop);
}

BOOL RemotePostMessage(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (CarriesPointer(msg)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return CarryFor(h, Kind::Post, kQuickLimitMs, msg, wp, lp) ? TRUE : FALSE;
}

BOOL RemoteSendMessage(HWND h, UINT msg, WPARAM wp, LPARAM lp, DWORD timeoutMs, LRESULT* result) {
    *result = 0;
    if (CarriesPointer(msg)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto a = CarryFor(h, Kind::Send, timeoutMs, msg, wp, lp);
    if (!a) return FALSE;
    *result = static_cast<LRESULT>(a->result);
    return TRUE;
}

}  // namespace plat::user

using namespace plat::user;

extern "C" LRESULT WINAPI SendMessageTimeoutA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam,
                                              UINT, UINT uTimeout, PDWORD_PTR lpdwResult) {
    LRESULT result = 0;
    BOOL ok;
    if (IsRemoteHandle(hWnd)) {
        ok = RemoteSendMessage(hWnd, Msg, wParam, lParam, uTimeout, &result);
    } else {
        Window* w = Live(hWnd);
        ok = w && w->thread == ThisThread();
        if (w && ok) result = SendMessageA(hWnd, Msg, wParam, lParam);
        if (w && !ok) SetLastError(ERROR_ACCESS_DENIED);
    }
    if (lpdwResult) *lpdwResult = static_cast<DWORD_PTR>(result);
    return ok;
}
