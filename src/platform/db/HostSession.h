#pragma once

// What a host program hands to DBSync: the engine of its open session and the engine's native
// handle (sqlite3 *, PGconn *). The host owns the session; whoever receives it never closes it.
extern "C" {
typedef struct HostSession
{
    const char *engine; // "sqlite" or "postgresql"
    void *handle;
} HostSession;
}
