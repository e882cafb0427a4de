#pragma once

namespace db {

class Database;

// A unit of work on a database: begins a transaction (or takes over the one already open, which it
// then finishes), commit() makes it permanent, and leaving the scope without commit() rolls it back.
//
//   db::Transaction transaction(database);
//   query.applyUpdates();
//   transaction.commit();
class Transaction
{
public:
    explicit Transaction(Database &database);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();

private:
    Database &m_database;
    bool m_finished = false;
};

} // namespace db
