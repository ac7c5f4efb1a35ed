// Writing the sample databases.
//
// Tables are created from the column lists below; every row is written with
// one prepared INSERT whose values are bound, inside one transaction. The
// generator writes without flushing to disk (synchronous=OFF): a sample that
// is cut off half-way is simply written again.
//
// The numeric variant exists for the grid's fallback to one column per
// field. Without a "Type" field the stored "Country" and "Price" columns keep
// grid columns 1 and 2 and column c (from 3 on) shows the table's c-th field,
// so the fields at table positions 1 and 2 are shown only if they are
// Country and Price themselves. Hence the order below; it puts every field on
// screen exactly once:
//   column 1 Country, 2 Price, 3 ID, 4 HorsePower, 5 Cylinders, 6 Year,
//   7 Brand, 8 Model, 9 Notes.
// The footer works on columns 4, 5 and 6: the sum of HorsePower, the average
// number of cylinders and the earliest Year.

#include "SampleData.h"
#include "SampleSql.h"

#include <sqlite3.h>

#include <filesystem>
#include <stdexcept>

namespace {

const std::vector<TSampleColumn> kStandardColumns = {
    {"ID", "INTEGER PRIMARY KEY AUTOINCREMENT"}, {"Brand", "VARCHAR(30)"}, {"Model", "VARCHAR(40)"},
    {"Country", "VARCHAR(30)"}, {"Price", "CURRENCY"}, {"Type", "VARCHAR(1)"}, {"HorsePower", "INTEGER"},
    {"Cylinders", "INTEGER"}, {"Year", "INTEGER"}, {"Notes", "MEMO"},
};

const std::vector<TSampleColumn> kNumericColumns = {
    {"Country", "VARCHAR(30)"}, {"Price", "CURRENCY"}, {"ID", "INTEGER PRIMARY KEY AUTOINCREMENT"},
    {"HorsePower", "INTEGER"}, {"Cylinders", "INTEGER"}, {"Year", "INTEGER"},
    {"Brand", "VARCHAR(30)"}, {"Model", "VARCHAR(40)"}, {"Notes", "MEMO"},
};

const std::vector<TSampleColumn> kWideColumns = {
    {"ID", "INTEGER PRIMARY KEY"}, {"Name", "VARCHAR(40)"}, {"Country", "VARCHAR(30)"},
    {"Price", "CURRENCY"}, {"Quantity", "INTEGER"}, {"Weight", "FLOAT"}, {"Description", "TEXT"},
    {"Made", "DATE"}, {"Available", "BOOLEAN"}, {"Code", "VARCHAR(8)"},
};

// An open database that closes itself; every failure throws naming the file.
void BindText(sqlite3_stmt* stmt, int index, const char* text)
{
    if (text)
        sqlite3_bind_text(stmt, index, text, -1, SQLITE_STATIC);
    else
        sqlite3_bind_null(stmt, index);
}

// Binds the value of field `name` of `car`.
void BindCarField(sqlite3_stmt* stmt, int index, std::string_view name, const TSampleCar& car)
{
    if (name == "Brand") BindText(stmt, index, car.brand);
    else if (name == "Model") BindText(stmt, index, car.model);
    else if (name == "Country") BindText(stmt, index, car.country);
    else if (name == "Price") sqlite3_bind_double(stmt, index, car.price);
    else if (name == "Type") BindText(stmt, index, car.type);
    else if (name == "HorsePower") sqlite3_bind_int(stmt, index, car.horsePower);
    else if (name == "Cylinders") sqlite3_bind_int(stmt, index, car.cylinders);
    else if (name == "Year") sqlite3_bind_int(stmt, index, car.year);
    else if (name == "Notes") BindText(stmt, index, car.notes);
}

} // namespace

bool ParseCarsVariant(std::string_view text, TCarsVariant& variant)
{
    if (text == "standard") variant = TCarsVariant::Standard;
    else if (text == "numeric") variant = TCarsVariant::Numeric;
    else if (text == "empty") variant = TCarsVariant::Empty;
    else return false;
    return true;
}

const std::vector<TSampleColumn>& CarsColumns(TCarsVariant variant)
{
    return variant == TCarsVariant::Numeric ? kNumericColumns : kStandardColumns;
}

const std::vector<TSampleColumn>& WideTableColumns() { return kWideColumns; }

void WriteCarsSample(const std::string& path, TCarsVariant variant)
{
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        std::error_code error;
        std::filesystem::remove(path + suffix, error);
        if (error)
            throw std::runtime_error("Cannot replace '" + path + suffix + "': " + error.message());
    }
    TWriter writer(path);
    const auto& columns = CarsColumns(variant);
    writer.Exec("BEGIN");
    writer.CreateTable("Cars", columns, "PRIMARY KEY");
    if (variant != TCarsVariant::Empty) {
        for (const TSampleCar& car : SampleCars()) {
            int index = 1;
            for (const auto& column : columns) {
                if (std::string_view(column.name) != "ID")
                    BindCarField(writer.Insert(), index++, column.name, car);
            }
            writer.Step();
        }
    }
    writer.Exec("COMMIT");
}
