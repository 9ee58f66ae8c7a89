#include "pg_reference.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#ifdef QX_HAVE_LIBPQ
#include <libpq-fe.h>
#endif

namespace pgref {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string g_why;
fs::path g_bin;  // the server programs' folder
fs::path g_dir;  // the throwaway folder: data/, the logs
int g_port = 0;
volatile pid_t g_postmaster = 0;  // for the signal handler
bool g_started = false;
pid_t g_watcher = 0;  // stops the server should this process die unasked
#ifdef QX_HAVE_LIBPQ
PGconn* g_conn = nullptr;
#endif

// The folder holding initdb and pg_ctl: QX_PG_BINDIR, Debian's versioned
// folders (the newest first), or the search path.
fs::path FindServerPrograms() {
    auto has = [](const fs::path& d) {
        return fs::exists(d / "initdb") && fs::exists(d / "pg_ctl");
    };
    if (const char* given = std::getenv("QX_PG_BINDIR")) return has(given) ? fs::path(given) : "";
    std::vector<fs::path> found;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator("/usr/lib/postgresql", ec))
        if (has(e.path() / "bin")) found.push_back(e.path() / "bin");
    if (!found.empty()) {
        std::sort(found.begin(), found.end());
        return found.back();
    }
    if (const char* path = std::getenv("PATH")) {
        std::string rest = path;
        for (size_t at; !rest.empty(); rest = at == std::string::npos ? "" : rest.substr(at + 1)) {
            at = rest.find(':');
            const fs::path d = rest.substr(0, at);
            if (!d.empty() && has(d)) return d;
        }
    }
    return "";
}

// The postgres system user, when this process is root (the server refuses
// to run as root); nullptr otherwise.
const passwd* ServerUser() {
    return geteuid() == 0 ? getpwnam("postgres") : nullptr;
}

// Runs a program (as the server's user when root) with its output appended
// to the log; its exit status, or -1 when it could not run or was killed
// after `seconds`.
int Run(const std::vector<std::string>& args, int seconds) {
    const passwd* user = ServerUser();
    const std::string log = (g_dir / "programs.log").string();
    const pid_t pid = fork();
    if (pid == 0) {
        const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (out >= 0) dup2(out, 1), dup2(out, 2);
        if (user &&
            (setgroups(0, nullptr) != 0 || setgid(user->pw_gid) != 0 || setuid(user->pw_uid) != 0))
            _exit(126);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (pid < 0) return -1;
    const auto deadline = Clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (Clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

int FreePort() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    int port = 0;
    if (s >= 0 && bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &n) == 0)
        port = ntohs(a.sin_port);
    if (s >= 0) close(s);
    return port;
}

// A fatal signal stops the server at once (SIGQUIT: immediate shutdown)
// before the process ends as the signal says.
void OnFatalSignal(int sig) {
    if (g_postmaster > 0) kill(g_postmaster, SIGQUIT);
    signal(sig, SIG_DFL);
    raise(sig);
}

// A process that waits for this one to end (its pipe's end closes, also
// when this process is killed outright) and then stops the server at once;
// Stop ends it first.
void Watch() {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return;
    const pid_t pid = fork();
    if (pid == 0) {
        signal(SIGINT, SIG_IGN);
        signal(SIGTERM, SIG_IGN);
        close(ends[1]);
        char byte;
        while (read(ends[0], &byte, 1) > 0) {
        }
        if (g_postmaster > 0) kill(g_postmaster, SIGQUIT);
        const fs::path pidFile = g_dir / "data" / "postmaster.pid";
        for (int i = 0; i < 1000 && fs::exists(pidFile); ++i) usleep(10000);
        std::error_code ec;
        fs::remove_all(g_dir, ec);
        _exit(0);
    }
    close(ends[0]);
    if (pid > 0) g_watcher = pid;
    // The write end stays open, unseen, until this process ends.
}

bool Fail(const std::string& why) {
    g_why = why + " (logs in " + g_dir.string() + ")";
    Stop();
    return false;
}

#ifdef QX_HAVE_LIBPQ
bool Exec(const std::string& sql) {
    PGresult* r = PQexec(g_conn, sql.c_str());
    const ExecStatusType status = PQresultStatus(r);
    PQclear(r);
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}
#endif

// `count` prepared statements on random ids (seeds 7 for reads and 11 for
// edits, as the file's sides): seconds, or negative when one failed.
double Statements(bool edit, int count, int rows) {
#ifdef QX_HAVE_LIBPQ
    std::mt19937 rng(edit ? 11 : 7);
    const auto start = Clock::now();
    for (int i = 0; i < count; ++i) {
        const std::string id = std::to_string(rng() % unsigned(rows));
        const std::string value = "edit " + std::to_string(i);
        const char* get[] = {id.c_str()};
        const char* put[] = {value.c_str(), id.c_str()};
        PGresult* r = edit ? PQexecPrepared(g_conn, "put", 2, put, nullptr, nullptr, 0)
                           : PQexecPrepared(g_conn, "get", 1, get, nullptr, nullptr, 0);
        const bool ok = edit ? PQresultStatus(r) == PGRES_COMMAND_OK
                             : PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1;
        PQclear(r);
        if (!ok) return -1;
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
#else
    (void)edit, (void)count, (void)rows;
    return -1;
#endif
}

}  // namespace

std::string Unavailable() {
#ifndef QX_HAVE_LIBPQ
    return "built without the PostgreSQL client library (libpq-dev)";
#else
    if (g_why.empty() && FindServerPrograms().empty())
        return "no PostgreSQL server programs (initdb, pg_ctl; package postgresql)";
    return g_why;
#endif
}

bool Start(const std::string& folder, int rows) {
    if (!Unavailable().empty()) return false;
#ifdef QX_HAVE_LIBPQ
    g_bin = FindServerPrograms();
    g_dir = fs::path(folder) / ("qx_pg_" + std::to_string(getpid()));
    fs::remove_all(g_dir);
    fs::create_directories(g_dir);
    if (const passwd* user = ServerUser()) {
        if (chown(g_dir.c_str(), user->pw_uid, user->pw_gid) != 0)
            return Fail("the folder could not be given to postgres");
    } else if (geteuid() == 0) {
        return Fail("run as root, and there is no postgres system user");
    }
    const fs::path data = g_dir / "data";
    if (Run({(g_bin / "initdb").string(), "-D", data.string(), "-A", "trust", "-U", "postgres",
             "-E", "UTF8", "--locale=C", "-N"},
            60) != 0)
        return Fail("initdb failed");
    if (Run({"/usr/bin/openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
             "ec_paramgen_curve:prime256v1", "-nodes", "-subj", "/CN=127.0.0.1", "-days", "1",
             "-keyout", (data / "server.key").string(), "-out", (data / "server.crt").string()},
            30) != 0)
        return Fail("the certificate could not be made (openssl)");
    fs::permissions(data / "server.key", fs::perms::owner_read | fs::perms::owner_write);
    g_port = FreePort();
    // Commits durable (fsync and synchronous commit, the defaults, stated);
    // TCP on loopback only; the socket folder our own.
    std::ofstream(data / "postgresql.conf", std::ios::app)
        << "port = " << g_port << "\nlisten_addresses = '127.0.0.1'\n"
        << "unix_socket_directories = '" << g_dir.string() << "'\n"
        << "ssl = on\nssl_cert_file = 'server.crt'\nssl_key_file = 'server.key'\n"
        << "fsync = on\nsynchronous_commit = on\nfull_page_writes = on\n";
    signal(SIGTERM, OnFatalSignal);
    signal(SIGINT, OnFatalSignal);
    signal(SIGSEGV, OnFatalSignal);
    signal(SIGABRT, OnFatalSignal);
    signal(SIGBUS, OnFatalSignal);
    static const bool once = (std::atexit(Stop), true);
    (void)once;
    g_started = true;
    const int started = Run({(g_bin / "pg_ctl").string(), "-D", data.string(), "-l",
                             (g_dir / "server.log").string(), "-w", "-t", "30", "start"},
                            40);
    std::ifstream pidFile(data / "postmaster.pid");
    int pid = 0;
    pidFile >> pid;
    g_postmaster = pid;
    if (started != 0) return Fail("pg_ctl start failed");
    Watch();
    const std::string info = "host=127.0.0.1 port=" + std::to_string(g_port) +
                             " dbname=postgres user=postgres sslmode=require connect_timeout=10"
                             " options='-c statement_timeout=120000'";
    g_conn = PQconnectdb(info.c_str());
    if (PQstatus(g_conn) != CONNECTION_OK) return Fail(PQerrorMessage(g_conn));
    if (!PQsslInUse(g_conn)) return Fail("the connection is not over TLS");
    std::string create = "CREATE TABLE t (id int PRIMARY KEY";
    std::string values = "SELECT i";
    for (int f = 1; f <= 10; ++f) {
        create += ", f" + std::to_string(f) + " text";
        // 8 to 40 letters fixed by row and field, as the file's values.
        values += ", repeat(chr(97 + (i + " + std::to_string(f) + ") % 26), 8 + (i * 7 + " +
                  std::to_string(f * 13) + ") % 33)";
    }
    if (!Exec(create + ")") ||
        !Exec("INSERT INTO t " + values + " FROM generate_series(0, " + std::to_string(rows - 1) +
              ") AS i") ||
        !Exec("VACUUM ANALYZE t") || !Exec("CHECKPOINT") ||
        !Exec("PREPARE get(int) AS SELECT f3 FROM t WHERE id = $1") ||
        !Exec("PREPARE put(text, int) AS UPDATE t SET f3 = $1 WHERE id = $2"))
        return Fail(std::string("loading the table failed: ") + PQerrorMessage(g_conn));
    return true;
#else
    (void)folder, (void)rows;
    return false;
#endif
}

double Reads(int reads, int rows) {
    return Statements(false, reads, rows);
}

double Edits(int edits, int rows) {
    return Statements(true, edits, rows);
}

void Stop() {
#ifdef QX_HAVE_LIBPQ
    if (g_conn) PQfinish(g_conn);
    g_conn = nullptr;
#endif
    if (g_watcher > 0) {
        kill(g_watcher, SIGKILL);
        waitpid(g_watcher, nullptr, 0);
        g_watcher = 0;
    }
    if (g_started) {
        g_started = false;
        if (Run({(g_bin / "pg_ctl").string(), "-D", (g_dir / "data").string(), "-m", "fast", "-w",
                 "-t", "20", "stop"},
                30) != 0 &&
            g_postmaster > 0)
            kill(g_postmaster, SIGKILL);
        g_postmaster = 0;
    }
    // The folder is kept when the server could not be started, for its logs.
    if (!g_dir.empty() && g_why.empty()) fs::remove_all(g_dir);
}

}  // namespace pgref
