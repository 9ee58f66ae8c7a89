// PostgreSQL as a benchmark reference: a throwaway cluster (initdb, then
// pg_ctl on a free port of 127.0.0.1 with a throwaway certificate, so that
// clients speak TLS), run as the postgres system user when this process is
// root, and stopped again at the end: by Stop, at exit, or on a fatal
// signal. Every wait on its programs is bounded.
//
// Thread: one cluster per process, driven from the main thread.
#pragma once

#include <string>

namespace pgref {

// Why the reference cannot run (no server programs, no client library,
// the cluster did not start), or empty when it can.
std::string Unavailable();

// Makes and starts the cluster, in a new folder of `folder`, with a table
// t(id int primary key, f1 .. f10 text) of `rows` rows; false (and
// Unavailable says why) on failure, the cluster stopped again.
bool Start(const std::string& folder, int rows);

// Over one TLS connection: `reads` prepared `SELECT f3 FROM t WHERE id =
// $1` of random ids, and `edits` autocommit `UPDATE t SET f3 = $1 WHERE id
// = $2`; seconds each, or negative when a statement failed.
double Reads(int reads, int rows);
double Edits(int edits, int rows);

// Stops the cluster and removes its folder (again is harmless).
void Stop();

}  // namespace pgref
