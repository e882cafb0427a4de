// A list read as it is needed: what reads the rest of it, and what may happen on the database while
// part of it is still unread.
#include "db_fixture.h"

#include "platform/db/Connection.h"

#include <functional>
#include <QCoreApplication>

using db::Query;

namespace {

constexpr int kRows = 1000; // several batches

class FetchFixture : public DbFixture
{
public:
    // For the table of cases below.
    using DbFixture::count;
    using DbFixture::database;

protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        sqlite3 *raw = nullptr;
        ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &raw), SQLITE_OK);
        const QByteArray fill =
            QStringLiteral("PRAGMA journal_mode = WAL;"
                           "WITH RECURSIVE n(i) AS (SELECT 4 UNION ALL SELECT i + 1 FROM n WHERE i < %1)"
                           " INSERT INTO kelvo_fro__pedido SELECT i, 'Cliente ' || i, 46000 + i, i, NULL, 0"
                           " FROM n;")
                .arg(kRows)
                .toUtf8();
        ASSERT_EQ(sqlite3_exec(raw, fill.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(raw);
    }

    // The list newest first, as the browser reads its orders, with a batch read.
    std::unique_ptr<Query> list()
    {
        auto q = pedidos();
        q->setSql(QStringLiteral("SELECT p.* FROM kelvo_fro.pedido p ORDER BY p.numero DESC"));
        q->setFetchOnDemand(true);
        q->open();
        return q;
    }

    // What another workstation reads and writes: a connection of its own on the same file.
    int otherConnection(const char *sql)
    {
        sqlite3 *raw = nullptr;
        sqlite3_open(path.toUtf8().constData(), &raw);
        sqlite3_busy_timeout(raw, 100);
        const int rc = sqlite3_exec(raw, sql, nullptr, nullptr, nullptr);
        sqlite3_close(raw);
        return rc;
    }

    QString cliente(Query &q, int row)
    {
        return q.value(row, q.fieldByName(QStringLiteral("CLIENTE")).index()).toString();
    }
};

} // namespace

TEST_F(FetchFixture, OpenReadsOneBatchAndTheGridAsksForTheNext)
{
    auto q = list();
    EXPECT_EQ(q->rowCount(), Query::kFetchBatch);
    EXPECT_TRUE(q->canFetchMore());
    EXPECT_EQ(q->fieldByName(QStringLiteral("CLIENTE")).size(), 30);
    EXPECT_EQ(q->fieldByName(QStringLiteral("NUMERO")).asInteger(), kRows);
    EXPECT_EQ(q->fetchMore(), Query::kFetchBatch);
    EXPECT_EQ(q->rowCount(), 2 * Query::kFetchBatch);
    EXPECT_EQ(cliente(*q, 2 * Query::kFetchBatch - 1),
              QStringLiteral("Cliente %1").arg(kRows + 1 - 2 * Query::kFetchBatch));
}

TEST_F(FetchFixture, WhatReadsTheRest)
{
    struct Case
    {
        const char *what;
        std::function<void(FetchFixture &, Query &)> action;
        int rowsAfter;     // rows read afterwards
        int currentNumber; // NUMERO of the current row afterwards
    };
    const int batch = Query::kFetchBatch;
    const Case cases[] = {
        {"next within the rows read", [](FetchFixture &, Query &q) { q.next(); }, batch, kRows - 1},
        {"next past the last row read",
         [batch](FetchFixture &, Query &q) {
             q.setCurrentRow(batch - 1);
             q.next();
         },
         2 * batch, kRows - batch},
        {"next to the end",
         [](FetchFixture &, Query &q) {
             while (!q.eof())
                 q.next();
         },
         kRows, 1},
        {"last", [](FetchFixture &, Query &q) { q.last(); }, kRows, 1},
        {"recordCount", [](FetchFixture &, Query &q) { EXPECT_EQ(q.recordCount(), kRows); }, kRows, kRows},
        {"locate of a row read",
         [](FetchFixture &, Query &q) { EXPECT_TRUE(q.locate(QStringLiteral("NUMERO"), kRows - 10)); }, batch,
         kRows - 10},
        {"locate of a row not read reads until it",
         [](FetchFixture &, Query &q) { EXPECT_TRUE(q.locate(QStringLiteral("NUMERO"), 600)); }, 2 * batch,
         600},
        {"locate of a missing value",
         [](FetchFixture &, Query &q) { EXPECT_FALSE(q.locate(QStringLiteral("NUMERO"), 0)); }, kRows, kRows},
        {"append goes after every row",
         [](FetchFixture &, Query &q) {
             q.append();
             q.fieldByName(QStringLiteral("NUMERO")).setValue(5000);
             q.post();
         },
         kRows + 1, 5000},
        {"a cached edit reads nothing",
         [](FetchFixture &, Query &q) {
             q.edit();
             q.fieldByName(QStringLiteral("CLIENTE")).setValue(QStringLiteral("Novo"));
             q.post();
         },
         batch, kRows},
        {"applying the cache writes after reading the rest",
         [](FetchFixture &f, Query &q) {
             q.edit();
             q.fieldByName(QStringLiteral("CLIENTE")).setValue(QStringLiteral("Novo"));
             q.post();
             q.applyUpdates();
             q.commitUpdates();
             EXPECT_EQ(f.count(QStringLiteral("cliente = 'Novo'")), 1);
         },
         kRows, kRows},
        {"a statement that writes",
         [](FetchFixture &f, Query &) {
             f.database->execute(QStringLiteral("UPDATE kelvo_fro.pedido SET marca = 1 WHERE numero = 1"));
         },
         kRows, kRows},
        {"a transaction",
         [](FetchFixture &f, Query &) {
             f.database->startTransaction();
             f.database->rollback();
         },
         kRows, kRows},
        {"a read on the same connection", [](FetchFixture &f, Query &) { EXPECT_EQ(f.count(), kRows); },
         batch, kRows},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto q = list();
        c.action(*this, *q);
        EXPECT_EQ(q->rowCount(), c.rowsAfter);
        EXPECT_EQ(q->canFetchMore(), c.rowsAfter < kRows);
        EXPECT_EQ(q->fieldByName(QStringLiteral("NUMERO")).asInteger(), c.currentNumber);
        q->close();
        database->execute(QStringLiteral("DELETE kelvo_fro.pedido WHERE numero > :n"),
                          [](const QString &) { return kRows; });
        database->execute(QStringLiteral(
            "UPDATE kelvo_fro.pedido SET cliente = 'Cliente ' || numero, marca = 0 WHERE numero > 3"));
    }
}

TEST_F(FetchFixture, WriteOnTheSameConnectionCommitsAtOnceWithAListHalfRead)
{
    auto q = list();
    database->execute(QStringLiteral("UPDATE kelvo_fro.pedido SET cliente = 'Outro' WHERE numero = 10"));
    // Another workstation sees the change at once: the write was not held back by the open list.
    sqlite3 *raw = nullptr;
    sqlite3_open(path.toUtf8().constData(), &raw);
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(raw, "SELECT cliente FROM kelvo_fro__pedido WHERE numero = 10", -1, &stmt, nullptr);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)), "Outro");
    sqlite3_finalize(stmt);
    sqlite3_close(raw);
    // The list was read as it stood before the write.
    EXPECT_EQ(q->rowCount(), kRows);
    EXPECT_EQ(cliente(*q, kRows - 10), QStringLiteral("Cliente 10"));
}

TEST_F(FetchFixture, AnotherConnectionWritesWhileAListIsHalfRead)
{
    auto q = list();
    EXPECT_EQ(otherConnection("UPDATE kelvo_fro__pedido SET cliente = 'Outro' WHERE numero = 10"), SQLITE_OK);
    // The list reads on from the moment it was opened, as Oracle's cursors do.
    q->fetchAll();
    EXPECT_EQ(q->rowCount(), kRows);
    EXPECT_EQ(cliente(*q, kRows - 10), QStringLiteral("Cliente 10"));
    q->close();
    q->open();
    q->fetchAll();
    EXPECT_EQ(cliente(*q, kRows - 10), QStringLiteral("Outro"));
}

TEST_F(FetchFixture, WhileTheProgramWaitsTheRestIsReadAndTheSnapshotLetGo)
{
    int argc = 1;
    char name[] = "test_fetch";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    auto q = list();
    ASSERT_TRUE(q->canFetchMore());
    while (q->canFetchMore())
        QCoreApplication::processEvents();
    EXPECT_EQ(q->rowCount(), kRows);
    // No read transaction is left: a checkpoint can take the whole log back into the file.
    sqlite3 *handle = static_cast<sqlite3 *>(database->connection().nativeHandle());
    EXPECT_EQ(otherConnection("UPDATE kelvo_fro__pedido SET marca = 1"), SQLITE_OK);
    int logged = -1, checkpointed = -1;
    EXPECT_EQ(sqlite3_wal_checkpoint_v2(handle, nullptr, SQLITE_CHECKPOINT_TRUNCATE, &logged, &checkpointed),
              SQLITE_OK);
}

TEST_F(FetchFixture, TextsWithoutDeclaredSizeTakeTheLongestOfTheFirstBatch)
{
    // Characters, not bytes: "ção" is three characters in five bytes. The longest label of the first
    // batch (newest first) is "Pedido 1000 ção"; the rows past it are not measured.
    auto q = pedidos();
    q->setSql(QStringLiteral("SELECT p.numero, 'Pedido ' || p.numero || decode(p.numero, 1000, ' ção', '') "
                             "rotulo, 'x' || decode(p.numero, 1, 'muito mais longo', '') resto "
                             "FROM kelvo_fro.pedido p ORDER BY p.numero DESC"));
    q->setFetchOnDemand(true);
    q->open();
    EXPECT_EQ(q->fieldByName(QStringLiteral("ROTULO")).size(), 15);
    EXPECT_EQ(q->fieldByName(QStringLiteral("RESTO")).size(), 1);
    q->fetchAll();
    EXPECT_EQ(q->fieldByName(QStringLiteral("RESTO")).size(), 1);
}

TEST_F(FetchFixture, ReopenedAfterTheTableChangedShowsItsColumnsAsTheyAreNow)
{
    auto q = list();
    EXPECT_EQ(q->findField(QStringLiteral("OBSERVACAO")), nullptr);
    q->close();
    EXPECT_EQ(otherConnection("ALTER TABLE kelvo_fro__pedido ADD COLUMN OBSERVACAO VARCHAR2(40)"), SQLITE_OK);
    q->open();
    // The engine compiles the statement again at its first step; the list names what it reads.
    q->close();
    q->open();
    ASSERT_NE(q->findField(QStringLiteral("OBSERVACAO")), nullptr);
    EXPECT_EQ(q->fieldByName(QStringLiteral("OBSERVACAO")).size(), 40);
    EXPECT_EQ(q->fieldCount(), 7);
}
