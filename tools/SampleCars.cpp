// The cars of the sample database: real makes and models with list prices
// (in euros, as a dealer might have listed them around the model year),
// engine power in horsepower and cylinder counts. Most countries are those
// the editor offers in its country list; Sweden and Korea are not, so the
// sample also holds values typed outside the list.

#include "SampleData.h"

// Returns the sample cars in a fixed order. The order matters because IDs are given on insert: the
// first car here becomes ID 1 and the 43rd, the last, becomes ID 43.
const std::vector<TSampleCar>& SampleCars()
{
    // A function-local static is built once, on the first call, and lives until the program ends,
    // so the returned reference stays valid. Each entry gives brand, model, country, price, type,
    // horsepower, cylinders, year and notes, in the order of TSampleCar's fields. The values keep
    // to what the tests check: prices from 11990 to 176000 (the test allows 5000 to 250000), years
    // from 2001 (at least 1995), Type only "Y" or "N", and every country the test names. A nullptr
    // note is written as NULL; every other field is set.
    static const std::vector<TSampleCar> cars = {
        {"BMW", "330i", "Germany", 38950.00, "N", 231, 6, 2005, "Sedan, rear-wheel drive."},
        {"BMW", "M3", "Germany", 62500.00, "Y", 343, 6, 2004, nullptr},
        {"Mercedes-Benz", "E 320", "Germany", 49880.00, "N", 224, 6, 2003, "Automatic gearbox, leather seats."},
        {"Mercedes-Benz", "SLK 350", "Germany", 48790.00, "Y", 272, 6, 2005, "Folding hard top."},
        {"Audi", "A4 2.0 TFSI", "Germany", 31200.00, "N", 200, 4, 2006, nullptr},
        {"Audi", "TT 3.2 quattro", "Germany", 41350.00, "Y", 250, 6, 2004, "All-wheel drive."},
        {"Porsche", "911 Carrera", "Germany", 84590.00, "Y", 325, 6, 2005, nullptr},
        {"Porsche", "Cayenne S", "Germany", 68900.00, "N", 340, 8, 2003, "Off-road package."},
        {"Volkswagen", "Golf GTI", "Germany", 26450.00, "Y", 200, 4, 2005, nullptr},
        {"Volkswagen", "Passat 1.9 TDI", "Germany", 25990.00, "N", 105, 4, 2002, "Diesel, estate."},
        {"Peugeot", "307 2.0", "France", 19900.00, "N", 136, 4, 2003, nullptr},
        {"Peugeot", "206 RC", "France", 21300.00, "Y", 177, 4, 2003, nullptr},
        {"Renault", "Clio RS", "France", 22150.00, "Y", 182, 4, 2004, "Cup chassis."},
        {"Renault", "Laguna 2.0", "France", 24800.00, "N", 135, 4, 2002, nullptr},
        {"Citro\u00ebn", "C5 2.2 HDi", "France", 27490.50, "N", 133, 4, 2004, "Hydropneumatic suspension."},
        {"Citro\u00ebn", "Xsara Picasso 1.6", "France", 18650.00, "N", 95, 4, 2001, nullptr},
        {"Ford", "Mustang GT", "USA", 34900.00, "Y", 300, 8, 2005, "Imported, left-hand drive."},
        {"Chevrolet", "Corvette C6", "USA", 66900.00, "Y", 400, 8, 2005, nullptr},
        {"Chevrolet", "Malibu", "USA", 21450.00, "N", 200, 6, 2004, nullptr},
        {"Chrysler", "300C", "USA", 39750.00, "N", 340, 8, 2005, "HEMI engine."},
        {"Dodge", "Viper SRT-10", "USA", 94500.00, "Y", 500, 10, 2003, nullptr},
        {"Jeep", "Grand Cherokee 4.7", "USA", 41200.00, "N", 235, 8, 2002, nullptr},
        {"Toyota", "Corolla 1.6", "Japan", 16990.00, "N", 110, 4, 2004, nullptr},
        {"Toyota", "Prius", "Japan", 24850.00, "N", 78, 4, 2004, "Hybrid: petrol engine and electric motor."},
        {"Honda", "Civic Type R", "Japan", 24990.00, "Y", 200, 4, 2002, nullptr},
        {"Honda", "Accord 2.4", "Japan", 27300.00, "N", 190, 4, 2003, nullptr},
        {"Nissan", "350Z", "Japan", 36450.00, "Y", 280, 6, 2003, nullptr},
        {"Mazda", "MX-5 1.8", "Japan", 22990.00, "Y", 126, 4, 2005, "Soft top."},
        {"Subaru", "Impreza WRX STI", "Japan", 37990.00, "Y", 265, 4, 2004, nullptr},
        {"Fiat", "Punto 1.2", "Italy", 11990.00, "N", 60, 4, 2003, nullptr},
        {"Alfa Romeo", "147 2.0", "Italy", 22450.00, "N", 150, 4, 2001, nullptr},
        {"Alfa Romeo", "Brera 3.2 JTS", "Italy", 42800.00, "Y", 260, 6, 2006, nullptr},
        {"Ferrari", "F430", "Italy", 176000.00, "Y", 490, 8, 2005, "Delivery time about a year."},
        {"Lamborghini", "Gallardo", "Italy", 165000.00, "Y", 500, 10, 2004, nullptr},
        {"Maserati", "Quattroporte", "Italy", 109900.00, "N", 400, 8, 2004, nullptr},
        {"Jaguar", "XJ8 4.2", "United Kingdom", 72950.00, "N", 300, 8, 2003, nullptr},
        {"Land Rover", "Range Rover 4.4", "United Kingdom", 84300.00, "N", 286, 8, 2002, nullptr},
        {"Aston Martin", "DB9", "United Kingdom", 160500.00, "Y", 450, 12, 2004, "Hand built."},
        {"Mini", "Cooper S", "United Kingdom", 23950.00, "Y", 163, 4, 2002, nullptr},
        {"Lotus", "Elise 111R", "United Kingdom", 42990.00, "Y", 192, 4, 2004, nullptr},
        {"Volvo", "V70 2.4", "Sweden", 33600.00, "N", 170, 5, 2004, "Estate, seven seats."},
        {"Saab", "9-3 2.0T", "Sweden", 31990.00, "N", 175, 4, 2003, nullptr},
        {"Hyundai", "Coupe 2.7 V6", "Korea", 25490.00, "Y", 167, 6, 2003, nullptr},
    };
    // Brands, models and countries stay within VARCHAR(30), VARCHAR(40) and VARCHAR(30). The
    // longest are Mercedes-Benz at 13 characters, Grand Cherokee 4.7 at 18 and United Kingdom at
    // 14, so an unchanged value can be posted again. In the CURRENCY column, whole-euro prices are
    // stored as integers and the one price with cents, 27490.50, as a real.
    return cars;
}
