#pragma once
// While a TObeyFilePermissions lives, the calling thread obeys file
// permission bits even when it runs as root: the capabilities that let root
// read and write any file are dropped from the effective set and given back
// at the end. Available() is false when that is not possible; a test then
// cannot make a file unreadable or unwritable and should skip.

#include <string>

class TObeyFilePermissions
{
public:
    TObeyFilePermissions();
    ~TObeyFilePermissions();
    TObeyFilePermissions(const TObeyFilePermissions&) = delete;
    TObeyFilePermissions& operator=(const TObeyFilePermissions&) = delete;

    bool Available() const { return available_; }

private:
    bool available_ = false;
    unsigned restore_ = 0;   // capability bits to give back
};

// True when the calling thread can open `path` for writing.
bool CanWrite(const std::string& path);
// True when the calling thread can open `path` for reading.
bool CanRead(const std::string& path);
