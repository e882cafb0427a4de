#pragma once

namespace testsupport {

// A disk that fills up on demand. While an instance lives, every SQLite connection the process opens
// writes through it; while full, writes to a database file or its write-ahead log fail with
// SQLITE_FULL, as on a disk with no space left. Those files take their pages at commit (the rollback
// journal and the page cache before), so a transaction runs and then its COMMIT fails.
class FullDisk
{
public:
    FullDisk();
    ~FullDisk();
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

    void setFull(bool full);
};

} // namespace testsupport
