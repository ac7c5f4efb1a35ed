#pragma once
// The sample "Cars" table on a database server: the same cars as the
// sample file, in a table whose columns have the server's types.

#include <cstdint>
#include <string>

struct pg_conn;

// Replaces the table "Cars" of the database `connection` is open on by the
// sample: its 43 cars when `rows` is 0, else `rows` rows that repeat them
// (IDs 1 to `rows`). Throws std::runtime_error with the server's message.
void WritePgCars(pg_conn* connection, std::int64_t rows = 0);
