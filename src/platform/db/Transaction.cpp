#include "platform/db/Transaction.h"

#include "platform/db/Database.h"

namespace db {

Transaction::Transaction(Database &database) : m_database(database)
{
    if (!m_database.inTransaction()) m_database.startTransaction();
}

Transaction::~Transaction()
{
    if (m_finished) return;
    // Runs while an exception unwinds: the failure that brought us here is the one to report, so a
    // second one from the rollback is dropped. The engine may have ended the transaction itself (a
    // failed commit, a lock wait given up, a lost connection): the caches it wrote are made pending
    // again all the same.
    try {
        if (m_database.isConnected()) m_database.rollback();
    } catch (...) {
    }
}

void Transaction::commit()
{
    if (m_database.inTransaction()) m_database.commit();
    m_finished = true;
}

} // namespace db
