// The benchmarks' SQLite reference: one database file in the run's folder,
// with the page cache and durability the engine benchmarks compare against
// (a rollback journal, full syncs).
#pragma once

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

struct SqliteFile {
    sqlite3* db = nullptr;
    SqliteFile(const std::filesystem::path& path, bool create, int cacheKilobytes) {
        if (create) std::filesystem::remove(path);
        sqlite3_open(path.string().c_str(), &db);
        Exec("PRAGMA cache_size = -" + std::to_string(cacheKilobytes));
        Exec("PRAGMA journal_mode = DELETE");
        Exec("PRAGMA synchronous = FULL");
    }
    ~SqliteFile() { sqlite3_close(db); }
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;

    void Exec(const std::string& sql) {
        char* err = nullptr;
        if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK)
            std::fprintf(stderr, "sqlite: %s\n", err), std::exit(1);
    }
    sqlite3_stmt* Prepare(const std::string& sql) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr);
        return s;
    }
};
