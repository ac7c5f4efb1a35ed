#pragma once
// Sample databases: the "Cars" table that the editor opens, in three
// variants, and a large table of mixed columns for benchmarks. Written with
// the SQLite C API only, from data kept in this project.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class TCarsVariant {
    Standard,   // ID, Brand, Model, Country, Price, Type, HorsePower, Cylinders, Year, Notes
    Numeric,    // no "Type"; numeric fields at table positions 4 to 6 (see CarsColumns)
    Empty,      // the standard table without rows
};

// Reads "standard", "numeric" or "empty". Returns false for anything else
// and leaves `variant` alone.
bool ParseCarsVariant(std::string_view text, TCarsVariant& variant);

// One car of the sample. Type is "Y" for sports cars and coupes, "N" for
// the rest. A null `notes` is written as NULL.
struct TSampleCar {
    const char* brand;
    const char* model;
    const char* country;
    double price;
    const char* type;
    int horsePower;
    int cylinders;
    int year;
    const char* notes;
};

// The cars of the standard and numeric variants, in the order written.
const std::vector<TSampleCar>& SampleCars();

// A column of a sample table: its name and its SQL definition (declared
// type and constraints).
struct TSampleColumn {
    const char* name;
    const char* definition;
};

// The columns of the Cars table of `variant`, in table order.
const std::vector<TSampleColumn>& CarsColumns(TCarsVariant variant);

// Writes the sample to `path`: an existing file (and its journal files) is
// replaced, missing parent folders are created. Throws std::runtime_error
// naming the file when it cannot be written.
void WriteCarsSample(const std::string& path, TCarsVariant variant);

// The ten columns of the benchmark table: integers, floats, currency, text
// of various lengths, a date and a boolean.
const std::vector<TSampleColumn>& WideTableColumns();

// Writes the table `tableName` with `rows` rows of made-up values into
// `path`, creating the file (and its folder) when missing and replacing a
// table of that name. The same `seed` gives the same values. Throws
// std::runtime_error naming the file on failure.
void WriteWideTable(const std::string& path, const std::string& tableName, std::int64_t rows,
                    std::uint32_t seed = 1);
