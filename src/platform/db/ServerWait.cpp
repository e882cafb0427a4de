#include "platform/db/ServerWait.h"

#include <atomic>
#include <QtGlobal>

namespace db {

namespace {

int timeoutFromEnvironment()
{
    bool ok = false;
    const double seconds = qEnvironmentVariable("ORDEMSERVICO_SERVER_TIMEOUT").trimmed().toDouble(&ok);
    return ok && seconds > 0 ? int(seconds * 1000) : kDefaultServerTimeoutMs;
}

std::atomic<int> &timeout()
{
    static std::atomic<int> milliseconds{timeoutFromEnvironment()};
    return milliseconds;
}

ServerWaitUi *installed = nullptr;
std::atomic<quint64> losses{0};

} // namespace

int serverTimeoutMs()
{
    return timeout().load();
}

void setServerTimeoutMs(int milliseconds)
{
    timeout().store(milliseconds > 0 ? milliseconds : kDefaultServerTimeoutMs);
}

void setServerWaitUi(ServerWaitUi *ui)
{
    installed = ui;
}

ServerWaitUi *serverWaitUi()
{
    return installed;
}

quint64 sessionLosses()
{
    return losses.load();
}

void countSessionLoss()
{
    ++losses;
}

} // namespace db
