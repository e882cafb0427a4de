/*
 * Exercises the query and database layer against an SQLite file that has to behave as Oracle
 * would. Most tests take a query from the fixture's pedidos(), change rows through edit, append,
 * insert or remove, and then compare the cache with what count() reads from the table itself. With
 * the cache on, a change travels in three steps: post() keeps it in the query, applyUpdates()
 * writes it, and commitUpdates() clears the pending mark once the write is final. Later tests make
 * the write fail through a stale row, a full disk, a deferred key or a held lock, and check that
 * nothing is stored and that the same cache can be saved again. The expected values rest on the
 * three seeded orders: 1 for Ana, 2 for Bruno and 3 with neither client nor value.
 */
#include "db_fixture.h"

#include "full_disk.h"
#include "platform/db/DayCount.h"
#include "platform/db/Error.h"
#include "platform/db/HostSession.h"
#include "platform/db/Transaction.h"
#include "platform/db/Value.h"

#include <functional>
#include <QLocale>

using db::Query;

TEST_F(DbFixture, OpenReadsFieldsWithTypesAndOracleNames)
{
    Query q;
    q.setSql(QStringList{QStringLiteral("SELECT p.numero, p.cliente, p.abertura, p.valor,"),
                         QStringLiteral("       p.cliente \"Nome\", p.abertura + 1 amanha") +
                             QStringLiteral(" FROM kelvo_fro.pedido p ORDER BY p.numero")});
    q.open();
    ASSERT_EQ(q.rowCount(), 3);
    // Unquoted names and aliases come back in capitals, while the quoted alias "Nome" keeps its
    // spelling. Lookups by fieldByName ignore case, so the lower-case names below find the same
    // columns.
    EXPECT_EQ(q.fieldNames(), (QStringList{"NUMERO", "CLIENTE", "ABERTURA", "VALOR", "Nome", "AMANHA"}));
    EXPECT_EQ(q.fieldByName("numero").type(), db::ColumnType::Float);
    EXPECT_EQ(q.fieldByName("cliente").type(), db::ColumnType::String);
    EXPECT_EQ(q.fieldByName("cliente").size(), 30);
    EXPECT_EQ(q.fieldByName("abertura").type(), db::ColumnType::DateTime);
    EXPECT_EQ(q.fieldByName("abertura").asDateTime(), db::fromDayCount(46000.5));
    EXPECT_DOUBLE_EQ(q.fieldByName("amanha").asFloat(), 46001.5); // date + days stays a day count
    // Order 3 is the last row and has neither client nor value. A null number still reads as 0.0
    // through asFloat, so only isNull tells it from a stored zero.
    q.last();
    EXPECT_TRUE(q.fieldByName("cliente").isNull()) << "an empty text reads as null, as on Oracle";
    EXPECT_TRUE(q.fieldByName("valor").isNull());
    EXPECT_DOUBLE_EQ(q.fieldByName("valor").asFloat(), 0.0);
}

TEST_F(DbFixture, NamedParameterUsedTwiceTakesOneValue)
{
    Query q;
    q.setSql(
        QStringLiteral("SELECT p.numero FROM kelvo_fro.pedido p WHERE p.numero = :n OR p.numero = :N + 1"));
    // :n and :N are one parameter, since names match in any case. Set to 1, it selects order 1 by
    // the first condition and order 2 by the second (1 + 1), hence two rows.
    ASSERT_EQ(q.params().count(), 1);
    q.param(QStringLiteral("N")).setAsFloat(1);
    q.open();
    EXPECT_EQ(q.rowCount(), 2);
    EXPECT_THROW(q.param(QStringLiteral("missing")), db::Error);
}

TEST_F(DbFixture, NullsSortAsOnOracle)
{
    // Order 3 has a null value and the other two sort by number, so its place in the list shows
    // where nulls go. SQLite by itself puts nulls first when ascending, so the layer has to ask
    // for the Oracle order.
    auto order = [&](const char *direction) {
        QList<double> numbers;
        for (const auto &row :
             database
                 ->execute(QStringLiteral("SELECT p.numero FROM kelvo_fro.pedido p ORDER BY p.valor ") +
                           QLatin1String(direction))
                 .rows)
            numbers << row.at(0).toDouble();
        return numbers;
    };
    EXPECT_EQ(order("ASC"), (QList<double>{1, 2, 3})) << "null last when ascending";
    EXPECT_EQ(order("DESC"), (QList<double>{3, 2, 1})) << "null first when descending";
}

TEST_F(DbFixture, NavigationFollowsDelphiStyleFlags)
{
    auto q = pedidos();
    int scrolls = 0;
    // Set before open(), because opening already moves to the first row and that scroll is
    // counted.
    q->afterScroll = [&](Query &) { ++scrolls; };
    q->open();
    EXPECT_EQ(scrolls, 1) << "opening a non-empty query scrolls once";
    QList<double> seen;
    for (q->first(); !q->eof(); q->next())
        seen << q->fieldByName("NUMERO").asFloat();
    EXPECT_EQ(seen, (QList<double>{1, 2, 3}));
    // The loop has left the cursor past the last row, so locate has to search from the start of
    // the rows and not from the cursor. recNo counts from 1.
    EXPECT_TRUE(q->locate(QStringLiteral("cliente"), QStringLiteral("Bruno")));
    EXPECT_EQ(q->recNo(), 2);

    Query empty;
    empty.afterScroll = [&](Query &) { ++scrolls; };
    empty.setSql(QStringLiteral("SELECT p.* FROM kelvo_fro.pedido p WHERE 1 = 0"));
    // Both queries share the counter and the loop above has raised it, so it goes back to zero
    // just before the open being measured.
    scrolls = 0;
    empty.open();
    EXPECT_EQ(scrolls, 0) << "an empty query does not scroll";
    EXPECT_TRUE(empty.isEmpty() && empty.eof() && empty.bof());
}

TEST_F(DbFixture, CachedChangesReachTheDatabaseOnlyWhenApplied)
{
    auto q = pedidos();
    q->open();
    q->edit();
    q->fieldByName("CLIENTE").setAsString(QStringLiteral("Ana Maria"));
    q->post();
    q->append();
    q->fieldByName("NUMERO").setAsFloat(10);
    q->fieldByName("CLIENTE").setAsString(QStringLiteral("Carla"));
    q->post();
    // Orders 1 and 10 have been posted by now, so the removal of order 2 gives the cache one
    // modify, one insert and one delete to apply together.
    q->locate(QStringLiteral("NUMERO"), 2);
    q->remove();
    EXPECT_TRUE(q->updatesPending());
    // count() asks the database and not the query, so it still sees the three seeded rows while
    // the query shows its own changes.
    EXPECT_EQ(count(QStringLiteral("cliente = 'Ana Maria'")), 0);
    EXPECT_EQ(count(), 3);

    q->applyUpdates();
    q->commitUpdates();
    EXPECT_FALSE(q->updatesPending());
    EXPECT_EQ(count(QStringLiteral("cliente = 'Ana Maria'")), 1);
    EXPECT_EQ(count(QStringLiteral("numero = 10")), 1);
    EXPECT_EQ(count(QStringLiteral("numero = 2")), 0);
}

TEST_F(DbFixture, ModifyFindsTheRowByItsOldKey)
{
    auto q = pedidos();
    q->open();
    q->edit();
    // The key itself changes from 1 to 100. The update must look for the value as read, 1, because
    // a search for 100 would find no row.
    q->fieldByName("NUMERO").setAsFloat(100);
    q->post();
    q->applyUpdates();
    q->commitUpdates();
    EXPECT_EQ(count(QStringLiteral("numero = 100 AND cliente = 'Ana'")), 1);
    EXPECT_EQ(count(QStringLiteral("numero = 1")), 0);
}

TEST_F(DbFixture, CancelUpdatesRestoresTheRowsAsRead)
{
    auto q = pedidos();
    q->open();
    q->edit();
    q->fieldByName("VALOR").setAsFloat(99);
    q->post();
    q->append();
    q->fieldByName("NUMERO").setAsFloat(10);
    q->post();
    q->first();
    // Order 1 was edited before it is removed here, so cancelUpdates has to undo two changes of
    // one row: bring it back, and with the value 10.5 instead of 99. The appended order 10 must
    // vanish as well.
    q->remove();
    q->cancelUpdates();
    EXPECT_FALSE(q->updatesPending());
    ASSERT_EQ(q->rowCount(), 3);
    q->first();
    EXPECT_DOUBLE_EQ(q->fieldByName("NUMERO").asFloat(), 1);
    EXPECT_DOUBLE_EQ(q->fieldByName("VALOR").asFloat(), 10.5);
}

TEST_F(DbFixture, FailedApplyWritesNothingAndKeepsTheCache)
{
    auto q = pedidos();
    q->open();
    q->append();
    q->fieldByName("NUMERO").setAsFloat(20);
    q->post();
    q->append();
    q->fieldByName("NUMERO").setAsFloat(1); // collides with a stored row
    q->post();
    EXPECT_THROW(q->applyUpdates(), db::Error);
    EXPECT_EQ(count(QStringLiteral("numero = 20")), 0) << "the first insert is undone with the failing one";
    EXPECT_TRUE(q->updatesPending());

    // The cursor is still on the second appended row, the one whose key collided. Changing its key
    // to 21 is enough to let both inserts through, since order 20 stayed pending when its insert
    // was undone.
    q->edit();
    q->fieldByName("NUMERO").setAsFloat(21);
    q->post();
    q->applyUpdates();
    q->commitUpdates();
    EXPECT_EQ(count(QStringLiteral("numero IN (20, 21)")), 2);
}

TEST_F(DbFixture, RollbackOfTheTransactionMakesAppliedRowsPendingAgain)
{
    auto q = pedidos();
    q->open();
    q->append();
    q->fieldByName("NUMERO").setAsFloat(30);
    q->post();
    // The caller owns this transaction, so its rollback takes back rows that applyUpdates had
    // already written without an error. commitUpdates is left out until the write is final, which
    // keeps the row in the cache for the second apply.
    database->startTransaction();
    q->applyUpdates();
    database->rollback();
    EXPECT_EQ(count(QStringLiteral("numero = 30")), 0);
    q->applyUpdates(); // must write again, not believe the row is stored
    q->commitUpdates();
    EXPECT_EQ(count(QStringLiteral("numero = 30")), 1);
}

TEST_F(DbFixture, ChangeOfAFieldTheModifyDoesNotWriteCostsNoStatement)
{
    auto q = pedidos();
    q->open();
    q->edit();
    q->fieldByName("MARCA").setAsFloat(1);
    q->post();
    // Read after open and post, so that the difference covers applyUpdates alone. MARCA is a
    // column of the query that its modify statement does not set, which leaves nothing to send.
    const quint64 before = db::statementCount();
    q->applyUpdates();
    EXPECT_EQ(db::statementCount(), before);
    EXPECT_TRUE(q->updatesPending()) << "the cache still holds the change until committed";
}

TEST_F(DbFixture, AbortInBeforePostAndBeforeDeleteStopsSilently)
{
    auto q = pedidos();
    q->open();
    q->beforePost = [](Query &) { throw db::Abort(); };
    q->beforeDelete = [](Query &) { throw db::Abort(); };
    q->edit();
    q->fieldByName("CLIENTE").setAsString(QStringLiteral("X"));
    EXPECT_THROW(q->post(), db::Abort);
    // The exception leaves post() before the row is taken over: the query stays in edit with the
    // typed value, and the caller decides between posting again and cancel().
    EXPECT_EQ(q->state(), Query::State::Edit);
    EXPECT_EQ(q->fieldByName("CLIENTE").asString(), QStringLiteral("X"));
    q->cancel();
    EXPECT_THROW(q->remove(), db::Abort);
    EXPECT_EQ(q->rowCount(), 3);
}

TEST_F(DbFixture, WritingOutsideEditAndBadConversionsAreErrors)
{
    auto q = pedidos();
    q->open();
    EXPECT_THROW(q->fieldByName("CLIENTE").setAsString(QStringLiteral("X")), db::Error);
    q->edit();
    EXPECT_THROW(q->fieldByName("VALOR").setAsString(QStringLiteral("abc")), db::Error);
    // Texts are read as day, month, year, and February has no 31st. The date must be refused, not
    // carried over into March.
    EXPECT_THROW(q->fieldByName("ABERTURA").setAsString(QStringLiteral("31/02/2026")), db::Error);
    q->fieldByName("CLIENTE").setAsString(QString());
    EXPECT_TRUE(q->fieldByName("CLIENTE").isNull());
    // oldValue keeps what was read from the database, even after the field has been set to null in
    // the same edit.
    EXPECT_EQ(q->fieldByName("CLIENTE").oldValue().toString(), QStringLiteral("Ana"));
}

TEST_F(DbFixture, InsertThenCancelRemovesTheNewRow)
{
    auto q = pedidos();
    q->open();
    q->locate(QStringLiteral("NUMERO"), 2);
    q->insert();
    EXPECT_EQ(q->rowCount(), 4);
    // currentRow counts from 0, unlike recNo. Order 2 stood at index 1, and the inserted row takes
    // that place and pushes order 2 down.
    EXPECT_EQ(q->currentRow(), 1);
    q->cancel();
    EXPECT_EQ(q->rowCount(), 3);
    EXPECT_FALSE(q->updatesPending());
}

TEST_F(DbFixture, QueryWithoutCacheWritesAtPostAndStaysInEditOnFailure)
{
    auto q = pedidos(false);
    q->open();
    q->append();
    // Key 2 belongs to a stored order, so the insert fails inside post() itself. The row stays
    // open in the Insert state, and a corrected key can be posted without typing the rest again.
    q->fieldByName("NUMERO").setAsFloat(2);
    EXPECT_THROW(q->post(), db::Error);
    EXPECT_EQ(q->state(), Query::State::Insert);
    q->fieldByName("NUMERO").setAsFloat(40);
    q->post();
    EXPECT_EQ(count(QStringLiteral("numero = 40")), 1);
}

TEST_F(DbFixture, BlockRunsAtomically)
{
    // The first insert is valid and the second collides with order 1. Order 50 must be gone
    // afterwards, which shows that the block is undone as a whole.
    EXPECT_THROW(
        database->execute(QStringLiteral("BEGIN\n  INSERT INTO kelvo_fro.pedido (numero) VALUES (50);\n"
                                         "  INSERT INTO kelvo_fro.pedido (numero) VALUES (1);\nEND;")),
        db::Error);
    EXPECT_EQ(count(QStringLiteral("numero = 50")), 0);
    // The function supplies parameter values by name and answers 3 whatever the name, so order 3
    // is deleted and two of the three remain. DELETE without FROM is Oracle's form, which SQLite
    // does not accept as written.
    database->execute(QStringLiteral("BEGIN DELETE kelvo_fro.pedido WHERE numero = :n; END;"),
                      [](const QString &) { return QVariant(3); });
    EXPECT_EQ(count(), 2);
}

TEST_F(DbFixture, RejectedStatementRaisesErrorWithEngineMessageAndStatement)
{
    try {
        database->execute(QStringLiteral("SELECT nada FROM kelvo_fro.pedido"));
        FAIL() << "no error";
    } catch (const db::Error &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("nada"))) << e.message().toStdString();
        EXPECT_TRUE(e.statement().contains(QStringLiteral("nada")));
    }
    Query q;
    // The condition matches no row, but that is not why open() fails: a SELECT with an empty
    // result opens normally. A DELETE gives no result set to open.
    q.setSql(QStringLiteral("DELETE kelvo_fro.pedido WHERE 1 = 0"));
    EXPECT_THROW(q.open(), db::Error) << "a statement without rows cannot be opened";
    // A quoted name that is no column is an error, not a text, as on Oracle.
    EXPECT_THROW(
        database->execute(QStringLiteral("SELECT p.numero FROM kelvo_fro.pedido p WHERE \"NADA\" = 'x'")),
        db::Error);
}

TEST_F(DbFixture, FoundByNameInAnyCase)
{
    EXPECT_EQ(db::Database::find(QStringLiteral("data_base")), database.get());
    EXPECT_EQ(db::Database::find(QStringLiteral("DATA_BASE")), database.get());
    EXPECT_EQ(db::Database::find(QStringLiteral("outro")), nullptr);
}

TEST_F(DbFixture, OwnConnectionRunsAfterConnectOnce)
{
    int runs = 0;
    database->afterConnect = [&](db::Database &) { ++runs; };
    // The connection is opened by the first statement, not when the fixture builds the database,
    // so a handler set just before still runs. The second count() reuses the connection.
    count();
    count();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(database->isAttached());
}

TEST_F(DbFixture, AttachedSessionIsUsedAndNeverClosed)
{
    sqlite3 *host = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &host), SQLITE_OK);
    int runs = 0;
    database->afterConnect = [&](db::Database &) { ++runs; };
    HostSession session{"sqlite", host};
    database->attach(session);
    EXPECT_TRUE(database->isAttached());
    EXPECT_EQ(count(), 3);
    EXPECT_EQ(runs, 0) << "attaching does not run the after-connect steps";

    auto q = pedidos();
    q->open();
    // The second attach has to find the query open, so q is not closed by hand between detach and
    // attach.
    database->detach();
    EXPECT_FALSE(database->isAttached());
    database->attach(session);
    EXPECT_FALSE(q->isActive()) << "attaching closes the open datasets";
    // The database goes before the host closes its handle, and while q is still in scope, so a
    // query has to survive the end of its database.
    database.reset();
    // The host's handle still works after the database let go of it.
    EXPECT_EQ(sqlite3_exec(host, "SELECT 1", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(host);
}

TEST_F(DbFixture, MissingOrDamagedFileIsAClearError)
{
    // New parameters take effect at the next statement, which is why the error is expected from
    // count(). SQLite would by default create a file that is not there, so a wrong path must be
    // caught and not turned into an empty database.
    database->setParams({QStringLiteral("SERVER NAME=") + dir.filePath(QStringLiteral("nao-existe.db"))});
    EXPECT_THROW(count(), db::Error);
    QFile junk(dir.filePath(QStringLiteral("lixo.db")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // The bytes lack the header of an SQLite file. SQLite notices this when it first reads the
    // file and not when it opens it, yet the error must still be reported as one of the
    // connection.
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    database->setParams({QStringLiteral("SERVER NAME=") + junk.fileName()});
    try {
        count();
        FAIL() << "no error";
    } catch (const db::Error &e) {
        EXPECT_EQ(e.kind(), db::Error::Kind::Connection);
    }
    EXPECT_EQ(QFileInfo(junk.fileName()).size(), 4096) << "the file is left untouched";
}

// Another workstation on the same file changes order 1 after this list read it. A save that would
// write over the other user's change is refused and writes nothing; one that would not goes through.
TEST_F(DbFixture, ModifyOverARowAnotherSessionChangedIsRefused)
{
    struct Case
    {
        // Shown in the trace, but the start of the name is also tested at the end of the loop: a
        // case beginning with "column" gets one more check.
        const char *name;
        const char *other; // what the other session does to order 1
        bool refused;
    };
    const Case cases[] = {
        {"text written by the modify", "UPDATE kelvo_fro.pedido SET cliente = 'Outro' WHERE numero = 1",
         true},
        {"date one second later",
         "UPDATE kelvo_fro.pedido SET abertura = abertura + 1.0 / 86400 WHERE numero = 1", true},
        {"number by a cent", "UPDATE kelvo_fro.pedido SET valor = 10.51 WHERE numero = 1", true},
        {"null given a value", "UPDATE kelvo_fro.pedido SET cliente = 'Ana', valor = NULL WHERE numero = 1",
         true},
        {"row deleted", "DELETE FROM kelvo_fro.pedido WHERE numero = 1", true},
        {"column the modify does not write", "UPDATE kelvo_fro.pedido SET marca = 7 WHERE numero = 1", false},
        {"same values written again", "UPDATE kelvo_fro.pedido SET cliente = 'Ana' WHERE numero = 1", false},
    };
    const QString staleMessage =
        QStringLiteral("O registro foi alterado ou excluído por outro usuário depois de "
                       "lido. Atualize a lista e refaça a alteração.");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Earlier rounds may have changed or deleted order 1, so it is deleted and inserted anew
        // to give each case the same starting values.
        database->execute(QStringLiteral("DELETE FROM kelvo_fro.pedido WHERE numero = 1"));
        database->execute(
            QStringLiteral("INSERT INTO kelvo_fro.pedido VALUES (1, 'Ana', 46000.5, 10.5, NULL, 0)"));
        db::Database other(QStringLiteral("Outra_Estacao"));
        other.setParams({QStringLiteral("SERVER NAME=") + path, QStringLiteral("USER NAME=other")});
        auto q = pedidos();
        // The order matters: q reads order 1 first, then the other session changes it. Opened
        // afterwards, q would hold the new values and there would be no conflict to find.
        q->open();
        other.execute(QString::fromLatin1(c.other));
        q->edit();
        q->fieldByName("VALOR").setAsFloat(77);
        q->post();
        // Inside a transaction of the caller, which stays usable after a refusal.
        database->startTransaction();
        if (c.refused) {
            try {
                q->applyUpdates();
                ADD_FAILURE() << "the save went through";
            } catch (const db::StaleRow &e) {
                EXPECT_EQ(e.message(), staleMessage);
            }
            EXPECT_EQ(count(QStringLiteral("valor = 77")), 0) << "nothing written";
            EXPECT_DOUBLE_EQ(q->fieldByName("VALOR").asFloat(), 77) << "the typed value stays";
            EXPECT_TRUE(q->updatesPending());
            // An unrelated write in the same transaction is committed after the refusal. It shows
            // that the refused save undid only its own work and left the caller's transaction
            // open.
            database->execute(QStringLiteral("UPDATE kelvo_fro.pedido SET marca = 5 WHERE numero = 2"));
            database->commit();
            EXPECT_EQ(count(QStringLiteral("numero = 2 AND marca = 5")), 1);
            // With the order deleted by the other session, there is no row to read again and
            // change.
            if (count(QStringLiteral("numero = 1")) == 0) continue;
            // Refresh and redo.
            q->cancelUpdates();
            // Cancelling alone would bring back the outdated values and the next save would be
            // refused again. Closing and opening reads the current row, against which the change
            // is then compared.
            q->close();
            q->open();
            q->edit();
            q->fieldByName("VALOR").setAsFloat(77);
            q->post();
            q->applyUpdates();
            q->commitUpdates();
        } else {
            q->applyUpdates();
            q->commitUpdates();
            database->commit();
        }
        EXPECT_EQ(count(QStringLiteral("numero = 1 AND valor = 77")), 1);
        if (QByteArray(c.name).startsWith("column")) {
            EXPECT_EQ(count(QStringLiteral("numero = 1 AND marca = 7")), 1) << "the other change stays";
        }
    }
}

// The database keeps dates to the second and numbers as it stores them: the user's own next save of
// the same row is no change by someone else.
TEST_F(DbFixture, OwnSecondSaveIsNotRefused)
{
    auto q = pedidos();
    q->open();
    // The query is not reopened between rounds, so from the second round on the values compared
    // are those it wrote itself. Milliseconds and 1/3 test values that may be stored less exactly
    // than typed, and the null client of round 1 has to match in round 2.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        q->edit();
        q->fieldByName("ABERTURA")
            .setAsDateTime(QDateTime(QDate(2026, 3, 4), QTime(10, 20, 30, 456 + round)));
        q->fieldByName("VALOR").setAsFloat(1.0 / 3 + round);
        q->fieldByName("CLIENTE").setAsString(round == 1 ? QString() : QStringLiteral("Ana %1").arg(round));
        q->post();
        EXPECT_NO_THROW(q->applyUpdates());
        q->commitUpdates();
    }
    q->append();
    q->fieldByName("NUMERO").setAsFloat(40);
    // At 999 milliseconds, cutting off gives 10:20:30 and rounding gives 10:20:31. If the cache
    // and the database disagreed here, the next save would take the row for one changed by someone
    // else.
    q->fieldByName("ABERTURA").setAsDateTime(QDateTime(QDate(2026, 3, 4), QTime(10, 20, 30, 999)));
    q->post();
    q->applyUpdates();
    q->commitUpdates();
    q->edit();
    q->fieldByName("CLIENTE").setAsString(QStringLiteral("Nova"));
    q->post();
    EXPECT_NO_THROW(q->applyUpdates()) << "a row this list inserted, changed again";
    q->commitUpdates();
    EXPECT_EQ(count(QStringLiteral("numero = 40 AND cliente = 'Nova'")), 1);
}

// A commit that fails stores nothing: a full disk, or a deferred key that the engine checks only at
// commit (and after which it keeps the transaction open). The cache is left as it was before the
// write, so saving again writes both the new row and the changed one, and no transaction is left open.
TEST_F(DbFixture, FailedCommitKeepsTheCacheForTheNextSave)
{
    struct Case
    {
        const char *name;
        bool fullDisk; // else the deferred key
        bool alone;    // the write in a transaction of its own, else in the caller's
    };
    const Case cases[] = {
        {"full disk, caller's transaction", true, false},
        {"full disk, write on its own", true, true},
        {"deferred key, caller's transaction", false, false},
        {"deferred key, write on its own", false, true},
    };
    testsupport::FullDisk disk; // before the database opens, so that it writes through it
    // Any statement opens the connection, and the native handle below can be used only once it is
    // open.
    database->execute(QStringLiteral("SELECT 1 FROM DUAL"));
    // Statements run on this handle skip the layer's translation, so the tables are named as
    // SQLite stores them: kelvo_fro.pedido is kelvo_fro__pedido here.
    auto *raw = static_cast<sqlite3 *>(database->connection().nativeHandle());
    // Every order written needs an approval; the key is checked at commit.
    ASSERT_EQ(sqlite3_exec(raw,
                           "PRAGMA foreign_keys = ON;"
                           "CREATE TABLE kelvo_fro__aprovacao (NUMERO NUMBER PRIMARY KEY);"
                           "CREATE TABLE kelvo_fro__pedido_aprovado (NUMERO NUMBER REFERENCES "
                           "kelvo_fro__aprovacao (NUMERO) DEFERRABLE INITIALLY DEFERRED);"
                           "CREATE TRIGGER pedido_inserido AFTER INSERT ON kelvo_fro__pedido BEGIN "
                           "INSERT INTO kelvo_fro__pedido_aprovado VALUES (new.NUMERO); END;"
                           "CREATE TRIGGER pedido_alterado AFTER UPDATE ON kelvo_fro__pedido BEGIN "
                           "INSERT INTO kelvo_fro__pedido_aprovado VALUES (new.NUMERO); END;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    auto run = [raw](const char *sql) { return sqlite3_exec(raw, sql, nullptr, nullptr, nullptr); };
    // Orders 2 and 50 are the ones the test writes. OR IGNORE lets it run again while the
    // approvals from an earlier round are still there.
    const char *approve = "INSERT OR IGNORE INTO kelvo_fro__aprovacao VALUES (2), (50)";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(run(approve), SQLITE_OK);
        // Approvals must exist before this reset, because setting order 2 back to Bruno fires the
        // update trigger, which adds a row that refers to approval 2. The referring rows are
        // cleared last, so that the approvals can then be deleted without breaking the key.
        ASSERT_EQ(run("DELETE FROM kelvo_fro__pedido WHERE NUMERO = 50;"
                      "UPDATE kelvo_fro__pedido SET CLIENTE = 'Bruno' WHERE NUMERO = 2;"
                      "DELETE FROM kelvo_fro__pedido_aprovado"),
                  SQLITE_OK);
        // Without approvals, the rows added by the triggers point at nothing and the commit fails.
        // The full-disk cases keep them, so that the disk is the only cause of failure.
        if (!c.fullDisk) {
            ASSERT_EQ(run("DELETE FROM kelvo_fro__aprovacao"), SQLITE_OK);
        }
        auto q = pedidos();
        q->open();
        ASSERT_TRUE(q->locate(QStringLiteral("NUMERO"), 2));
        q->edit();
        q->fieldByName("CLIENTE").setAsString(QStringLiteral("Bruna"));
        q->post();
        q->append();
        q->fieldByName("NUMERO").setAsFloat(50);
        q->fieldByName("CLIENTE").setAsString(QStringLiteral("Nova"));
        q->post();
        // When commit() throws, the Transaction object goes out of scope uncommitted. The check of
        // inTransaction() after the failure depends on the rollback that follows from this.
        auto save = [&] {
            if (c.alone) return q->applyUpdates();
            db::Transaction transaction(*database);
            q->applyUpdates();
            transaction.commit();
        };

        disk.setFull(c.fullDisk);
        EXPECT_THROW(save(), db::Error);
        disk.setFull(false);
        EXPECT_FALSE(database->inTransaction());
        EXPECT_EQ(count(QStringLiteral("numero = 50 OR cliente = 'Bruna'")), 0) << "nothing stored";
        EXPECT_TRUE(q->updatesPending());

        ASSERT_EQ(run(approve), SQLITE_OK);
        // Saved again without touching the query: the cache alone must still know that order 50 is
        // an insert and order 2 a modify, although both were written once before the commit
        // failed.
        EXPECT_NO_THROW(save());
        q->commitUpdates();
        EXPECT_FALSE(database->inTransaction());
        EXPECT_EQ(count(QStringLiteral("numero = 50 AND cliente = 'Nova'")), 1);
        EXPECT_EQ(count(QStringLiteral("numero = 2 AND cliente = 'Bruna'")), 1);
    }
}

// Another workstation holds the file's write lock for longer than the bound ("LOCK TIMEOUT", here
// short): the save gives up with the message the user reads (the engine cannot tell who holds it),
// writes nothing, keeps what was typed and saves once the lock is gone.
TEST_F(DbFixture, WriteLockHeldElsewhereEndsTheWaitWithTheMessage)
{
    // Added to the present parameters, since setParams replaces the whole list and the path of the
    // file would be lost.
    database->setParams(database->params() << QStringLiteral("LOCK TIMEOUT=100"));
    EXPECT_EQ(database->lockTimeoutMs(), 100);
    auto q = pedidos();
    q->open();
    q->edit();
    q->fieldByName("CLIENTE").setAsString(QStringLiteral("Zé"));
    q->post();
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once, without changing anything. A plain BEGIN would
    // wait for the first write and hold up nobody.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    const QString message =
        QStringLiteral("Os dados estão em uso por outra estação de trabalho. Nada foi gravado e o que foi "
                       "digitado foi mantido. Tente novamente em alguns instantes.");
    // The lock can be met in a transaction that applyUpdates opens itself or in one of the caller.
    // Both must end with the same message and leave no transaction open, and the second also shows
    // that the first kept the change pending.
    const std::function<void()> saves[] = {
        [&] { q->applyUpdates(); },
        [&] {
            db::Transaction transaction(*database);
            q->applyUpdates();
            transaction.commit();
        },
    };
    for (const auto &save : saves) {
        try {
            save();
            ADD_FAILURE() << "the save went through";
        } catch (const db::LockTimeout &e) {
            EXPECT_EQ(e.message(), message);
            EXPECT_TRUE(e.holders().isEmpty());
            EXPECT_EQ(e.kind(), db::Error::Kind::Busy);
        }
        EXPECT_FALSE(database->inTransaction());
        EXPECT_TRUE(q->updatesPending());
        EXPECT_EQ(q->fieldByName("CLIENTE").asString(), QStringLiteral("Zé"));
    }
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(count(QStringLiteral("cliente = 'Zé'")), 0);
    q->applyUpdates();
    q->commitUpdates();
    EXPECT_EQ(count(QStringLiteral("cliente = 'Zé'")), 1);
}

// One rule for a null and for the same value, which the cached updates' stale check, locate and the
// grid's check boxes and filters all take: an empty text is null, as Oracle stores it; numbers
// compare by value whatever their type.
TEST(Values, NullAndSameValueFollowOracle)
{
    const QDateTime dia(QDate(2026, 12, 10), QTime(8, 0));
    struct Case
    {
        const char *name;
        QVariant a, b;
        bool same;
    };
    // An invalid variant and a null of type text are different things to Qt, but both are null
    // here. Numbers and their texts compare as numbers, so 1 equals "1.0" although the texts
    // differ; two texts compare exactly, with case.
    const Case cases[] = {
        {"nothing and a null text", QVariant(), QVariant(QMetaType(QMetaType::QString)), true},
        {"an empty text and nothing", QString(""), QVariant(), true},
        {"an empty text and a text", QString(""), QString(" "), false},
        {"a blank is no null", QString(" "), QVariant(), false},
        {"an integer and a real", qint64(3), 3.0, true},
        {"a number and its text", 1, QString("1.0"), true},
        {"a truth value and one", true, 1, true},
        {"different numbers", 2.5, 2, false},
        {"zero is no null", 0, QVariant(), false},
        {"the same date", dia, dia, true},
        {"another second", dia, dia.addSecs(1), false},
        {"bytes and their text", QByteArray("abc"), QString("abc"), true},
        {"texts by case", QString("abc"), QString("ABC"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(db::sameValue(c.a, c.b), c.same);
        // Compared both ways round, because the types of the two sides differ in many cases and
        // the result must not depend on which one comes first.
        EXPECT_EQ(db::sameValue(c.b, c.a), c.same);
    }
    EXPECT_TRUE(db::isNullValue(QString()));
    EXPECT_TRUE(db::isNullValue(QString("")));
    EXPECT_FALSE(db::isNullValue(QString(" ")));
    EXPECT_FALSE(db::isNullValue(0));
    EXPECT_FALSE(db::isNullValue(QByteArray("x")));
}
