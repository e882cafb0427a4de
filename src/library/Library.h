#pragma once

#include "platform/db/HostSession.h"

// The three entry points of the library, exported by name with C linkage. The host calls them on its
// user-interface thread: DBSync once its session is connected (again to re-adopt), Ex_F_OrdemServico
// each time the user opens the screen, LibExit once before unloading. No exception leaves them: an
// error is shown through the library's error route and the call returns.
extern "C" {
void DBSync(void *reserved1, HostSession *hostDatabaseHandle, void *reserved3);
void Ex_F_OrdemServico(void *reserved, unsigned char modal);
void LibExit();
}

namespace library {
// The load sequence (the library's main block). The entry points run it on their first call, once
// per load (again after LibExit). A failed load frees what it made and throws db::Error; every later
// call throws the same error without trying again.
void load();
// Unit finalisation at unload: destroys the application object and what it still owns.
void unload();
} // namespace library
