#include "full_disk.h"

#include <array>
#include <atomic>
#include <sqlite3.h>
#include <stdexcept>

namespace testsupport {

namespace {

// The engine's own file system, and a copy of it whose open marks the files it fills.
sqlite3_vfs *real = nullptr;
sqlite3_vfs shim;
std::atomic<bool> full{false};

// A file keeps the engine's own object and methods; only its write goes through here. One copy of
// the methods per set the engine hands out.
struct Wrapped
{
    const sqlite3_io_methods *engine = nullptr;
    sqlite3_io_methods methods{};
};
std::array<Wrapped, 8> wrapped;

const Wrapped *wrappingOf(const sqlite3_io_methods *methods)
{
    for (const Wrapped &w : wrapped)
        if (w.engine && &w.methods == methods) return &w;
    return nullptr;
}

int fullWrite(sqlite3_file *file, const void *data, int amount, sqlite3_int64 offset)
{
    if (full) return SQLITE_FULL;
    return wrappingOf(file->pMethods)->engine->xWrite(file, data, amount, offset);
}

const sqlite3_io_methods *wrap(const sqlite3_io_methods *engine)
{
    for (Wrapped &w : wrapped) {
        if (w.engine == engine) return &w.methods;
        if (!w.engine) {
            w.engine = engine;
            w.methods = *engine;
            w.methods.xWrite = fullWrite;
            return &w.methods;
        }
    }
    throw std::runtime_error("FullDisk: too many kinds of files");
}

int openFile(sqlite3_vfs *, const char *name, sqlite3_file *file, int flags, int *outFlags)
{
    const int rc = real->xOpen(real, name, file, flags, outFlags);
    if (rc == SQLITE_OK && file->pMethods && (flags & (SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_WAL)))
        file->pMethods = wrap(file->pMethods);
    return rc;
}

} // namespace

FullDisk::FullDisk()
{
    if (!real) {
        real = sqlite3_vfs_find(nullptr);
        shim = *real;
        shim.zName = "full_disk";
        shim.pNext = nullptr;
        shim.xOpen = openFile;
    }
    full = false;
    sqlite3_vfs_register(&shim, 1);
}

FullDisk::~FullDisk()
{
    full = false;
    // Connections opened meanwhile keep writing through the shim, which stays in place, not full.
    sqlite3_vfs_register(real, 1);
}

void FullDisk::setFull(bool on)
{
    full = on;
}

} // namespace testsupport
