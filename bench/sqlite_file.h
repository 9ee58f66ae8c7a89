// The benchmarks' SQLite reference: one database file in the run's folder,
// with the page cache and durability the engine benchmarks compare against
// (a rollback journal, full syncs).
#pragma once

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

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
    // Reads field f of record id of table t (columns id, f1 .. f<fields>)
    // for each (id, f) of picks; the bytes read, so nothing is optimised away.
    template <class Picks>
    size_t ReadFields(int fields, const Picks& picks) {
        std::vector<sqlite3_stmt*> q(size_t(fields) + 1);
        for (int f = 1; f <= fields; ++f)
            q[size_t(f)] = Prepare("SELECT f" + std::to_string(f) + " FROM t WHERE id = ?");
        size_t bytes = 0;
        for (const auto& [id, f] : picks) {
            sqlite3_stmt* st = q[size_t(f)];
            sqlite3_bind_int64(st, 1, id);
            if (sqlite3_step(st) == SQLITE_ROW) bytes += size_t(sqlite3_column_bytes(st, 0));
            sqlite3_reset(st);
        }
        for (int f = 1; f <= fields; ++f) sqlite3_finalize(q[size_t(f)]);
        return bytes;
    }
    // Makes table t (id, f1 .. f<fields> TEXT) and inserts records rows in
    // one transaction, valueOf(r, f) giving each text.
    template <class ValueOf>
    void InsertTextRows(int fields, uint32_t records, ValueOf valueOf) {
        std::string columns, marks;
        for (int f = 1; f <= fields; ++f) {
            columns += ", f" + std::to_string(f) + " TEXT";
            marks += ", ?";
        }
        Exec("CREATE TABLE t (id INTEGER PRIMARY KEY" + columns + ")");
        Exec("BEGIN");
        sqlite3_stmt* insert = Prepare("INSERT INTO t VALUES (?" + marks + ")");
        for (uint32_t r = 1; r <= records; ++r) {
            sqlite3_bind_int64(insert, 1, r);
            for (int f = 1; f <= fields; ++f) {
                const std::string v = valueOf(r, f);
                sqlite3_bind_text(insert, f + 1, v.data(), int(v.size()), SQLITE_TRANSIENT);
            }
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        Exec("COMMIT");
    }
};
