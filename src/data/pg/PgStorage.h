#pragma once
// Storage engine for a table on a database server, through libpq.

#include "PgConnection.h"
#include "StorageEngine.h"

#include <memory>
#include <string>

// Connects to the server the address `uri` ("postgresql://user@host/db",
// "postgres://...", with libpq's parameters) names. Throws EDatabaseError
// naming the host and the database when it cannot (never the password; an
// address holding a password is refused).
//
// What the returned engine does beyond the TStorageEngine contract:
// - A read (ReadAll, BeginRead and ReadSlice) runs in one snapshot: a
//   read-only REPEATABLE READ transaction on a connection of its own, in
//   which one COPY (SELECT ...) TO STDOUT streams the rows; each slice takes
//   the next rows off the stream, and the server sends more only as they
//   are taken (the socket's flow control). It never blocks a
//   writer and never shows half of another program's change; this engine's
//   own writes go through on the main connection meanwhile (rows it
//   inserted do not come again in later slices).
// - Rows come in the order of the primary key, or the table's own order
//   when it has none.
// - Each Insert, Update and Delete is one transaction. An update writes the
//   changed columns only. A row is found by its primary key (when its
//   values are held exactly), else by its ctid, which the engine keeps
//   current after its own writes; the optimistic check compares the row's
//   version (xmin), so a row another program changed or deleted since it
//   was read is refused with EUpdateConflict, and an unchanged one never is.
// - ReadRow finds a row by its primary key; a row found by its ctid only
//   while no other program changed it (its new ctid cannot be asked for):
//   otherwise ReadRow throws and the caller reads every row again.
// - The server's refusals (constraints, types) give the server's message.
//   A numeric value with more decimals or digits than the column keeps, or
//   an amount with more decimals than money keeps, is refused, never
//   rounded.
// - A write that cannot reach the server throws EDatabaseError and leaves
//   nothing changed; the next write connects again. When the connection
//   breaks after the commit was sent, the engine asks the server (on a new
//   connection) whether the transaction committed before it answers: a
//   committed write is taken as done, an unknown outcome is reported as
//   such, and an insert whose outcome was unknown is never sent a second
//   time when it is posted again: the row it made is given back instead.
// - Views, and tables the user may not change, open read-only.
std::unique_ptr<TStorageEngine> OpenPgStorage(const std::string& uri, const TPgSettings& settings = {});
