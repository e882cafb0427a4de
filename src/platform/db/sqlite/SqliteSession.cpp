#include "platform/db/sqlite/SqliteSession.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace db::sqlite {

namespace {

// Sessions live on the heap so that a reference stays valid while other connections come and go.
struct Registry
{
    std::mutex mutex;
    std::unordered_map<sqlite3 *, std::unique_ptr<Session>> sessions;
    std::vector<ConnectionInitializer> initializers;
};

Registry &registry()
{
    static Registry instance;
    return instance;
}

} // namespace

Session &session(sqlite3 *connection)
{
    Registry &r = registry();
    std::lock_guard lock(r.mutex);
    std::unique_ptr<Session> &slot = r.sessions[connection];
    if (!slot) slot = std::make_unique<Session>();
    return *slot;
}

void forgetSession(sqlite3 *connection)
{
    Registry &r = registry();
    std::lock_guard lock(r.mutex);
    r.sessions.erase(connection);
}

void addConnectionInitializer(ConnectionInitializer initializer)
{
    Registry &r = registry();
    std::lock_guard lock(r.mutex);
    if (initializer &&
        std::find(r.initializers.begin(), r.initializers.end(), initializer) == r.initializers.end())
        r.initializers.push_back(initializer);
}

void runConnectionInitializers(sqlite3 *connection)
{
    std::vector<ConnectionInitializer> initializers;
    {
        Registry &r = registry();
        std::lock_guard lock(r.mutex);
        initializers = r.initializers;
    }
    // Outside the lock: an initializer may well ask for the session.
    for (ConnectionInitializer initializer : initializers)
        initializer(connection);
}

} // namespace db::sqlite
