/*
 * Keeps a query's result as an editable list of rows with one current row. open() reads a first
 * batch through a cursor, and the rest arrives from a timer or when navigation needs it. Rows stay
 * packed until they are edited or read as a whole; edit() and insert() work on a separate buffer
 * that post() writes to the row, and to the database unless updates are cached. Moving away from a
 * row under edit first goes through checkBrowseMode(), which posts or cancels it. Disabling
 * controls silences the signals, while the before and after handlers still run.
 */
#include "platform/db/Query.h"

#include "platform/db/Database.h"
#include "platform/db/DayCount.h"
#include "platform/db/Error.h"
#include "platform/db/Format.h"
#include "platform/db/UpdateSql.h"
#include "platform/db/Value.h"

#include <limits>
#include <QCoreApplication>

namespace db {

// ---------------------------------------------------------------- Query

Query::Query(QObject *parent, const QString &databaseName) : QObject(parent), m_databaseName(databaseName)
{
    // One batch is read per turn of the event loop, and fetchInBackground() restarts the timer, so
    // pending user events get their turn between batches.
    m_backgroundFetch.setSingleShot(true);
    m_backgroundFetch.setInterval(0);
    connect(&m_backgroundFetch, &QTimer::timeout, this, &Query::fetchInBackground);
}

Query::~Query()
{
    // The state is set directly instead of through close(), so no handler or signal runs on an
    // object being destroyed.
    m_state = State::Inactive;
    if (m_registeredWith) m_registeredWith->unregisterDataSet(this);
}

void Query::setDatabaseName(const QString &name)
{
    if (name == m_databaseName) return;
    // Closed while the old name still applies. The registration with the old database stays until
    // the next open() moves it.
    close();
    m_databaseName = name;
}

Database &Query::database() const
{
    return Database::byName(m_databaseName);
}

void Query::setSql(const QStringList &lines)
{
    // Setting the same text again leaves an open result and its current row alone.
    if (lines == m_sql) return;
    close();
    m_sql = lines;
    m_params.reset(parameterNames(sqlText()));
}

void Query::fire(const Handler &handler)
{
    if (handler) handler(*this);
}

void Query::setState(State state)
{
    if (m_state == state) return;
    m_state = state;
    if (!m_disabled) emit stateChanged(state);
}

Field *Query::findField(const QString &name) const
{
    // Asked for every cell a paint hook colours: names of another length are passed over at once
    // (case folding keeps the length of a name).
    for (Field *f : m_fields)
        if (f->name().size() == name.size() && f->name().compare(name, Qt::CaseInsensitive) == 0) return f;
    return nullptr;
}

Field &Query::fieldByName(const QString &name) const
{
    if (Field *f = findField(name)) return *f;
    throw Error(QStringLiteral("Campo '%1' não encontrado.").arg(name));
}

QStringList Query::fieldNames() const
{
    QStringList names;
    for (Field *f : m_fields)
        names << f->name();
    return names;
}

// Fields are reused by exact name, so pointers held by callers survive a reopen. With old fields
// A, B and new columns B, C, B is kept and moves to index 0, C is created and A is deleted, which
// ends the life of pointers to A.
void Query::buildFields(const QVector<ResultColumn> &columns)
{
    std::vector<Field *> fields;
    fields.reserve(size_t(columns.size()));
    for (int i = 0; i < columns.size(); ++i) {
        Field *f = nullptr;
        for (Field *&old : m_fields) {
            if (old && old->name() == columns[i].name) {
                f = old;
                // A field already taken is blanked, so a second column of the same name gets a
                // Field of its own and the cleanup below does not delete the one in use.
                old = nullptr;
                break;
            }
        }
        if (!f) f = new Field(this, columns[i].name);
        f->m_type = columns[i].type;
        f->m_size = columns[i].size;
        f->m_precision = columns[i].precision;
        f->m_scale = columns[i].scale;
        f->m_index = i;
        f->m_modified = false;
        fields.push_back(f);
    }
    for (Field *old : m_fields)
        delete old;
    m_fields = std::move(fields);
}

void Query::open()
{
    if (m_state != State::Inactive) return;
    Database &db = database();
    fire(beforeOpen);
    // The cursor refuses a statement that returns no rows.
    std::unique_ptr<Cursor> cursor =
        db.openCursor(sqlText(), [this](const QString &name) { return m_params.byName(name).value(); });
    std::vector<CursorRow> fetched;
    // The cursor is opened and read before any member changes, so a failing statement leaves the
    // query inactive with its previous fields.
    const bool more = cursor->fetch(m_fetchOnDemand ? kFetchBatch : std::numeric_limits<int>::max(), fetched);
    buildFields(cursor->columns());
    m_types.clear();
    for (const ResultColumn &column : cursor->columns())
        m_types << column.type;
    m_rows.clear();
    // The state is still Inactive here, which keeps appendFetched() from announcing these rows;
    // rowsReset below covers them.
    appendFetched(std::move(fetched));
    // A held cursor means that more rows may follow; the other methods test it for exactly that.
    m_cursor = more ? std::move(cursor) : nullptr;
    m_deleted.clear();
    m_buffer.clear();
    m_current = m_rows.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.empty();
    if (m_registeredWith != &db) {
        if (m_registeredWith) m_registeredWith->unregisterDataSet(this);
        db.registerDataSet(this);
        m_registeredWith = &db;
    }
    setState(State::Browse);
    if (!m_disabled) {
        emit activeChanged(true);
        emit rowsReset();
        emit currentRowChanged(m_current);
    }
    fire(afterOpen);
    if (!m_rows.empty()) fire(afterScroll);
    // The cursor is tested again because a handler above may have closed the query or read it to
    // the end. Without an application object no timer is started, and the remaining rows come
    // through next(), last() or fetchAll().
    if (m_cursor && QCoreApplication::instance()) m_backgroundFetch.start();
}

void Query::appendFetched(std::vector<CursorRow> &&fetched)
{
    if (fetched.empty()) return;
    const int first = rowCount();
    for (CursorRow &f : fetched) {
        Row row;
        // A packed row leaves its original and stored values unset until unpacked() fills them.
        // Code that needs them must go through unpacked() first.
        if (!f.packed.isNull()) {
            row.packed = std::move(f.packed);
        } else {
            row.values = std::move(f.values);
            row.original = row.values;
            row.stored = row.values;
        }
        row.id = ++m_nextRowId;
        m_rows.push_back(std::move(row));
    }
    // The range is inclusive: 50 rows added to 100 are announced as 100 to 149.
    if (m_state != State::Inactive && !m_disabled) emit rowsFetched(first, rowCount() - 1);
}

int Query::fetchMore(int count)
{
    if (!m_cursor || m_state == State::Inactive) return 0;
    std::vector<CursorRow> fetched;
    bool more = false;
    try {
        more = m_cursor->fetch(count, fetched);
    } catch (...) {
        // A cursor that failed is dropped before the error goes on, so later calls return 0 and do
        // not try it again.
        m_cursor.reset();
        throw;
    }
    if (!more) m_cursor.reset();
    const int n = int(fetched.size());
    appendFetched(std::move(fetched));
    // With 100 rows and the end reached at row 99, a batch of 50 gives 150 - 50 - 1 = 99, so the
    // end flag is withdrawn. A current row further up is not affected.
    if (m_eof && n > 0 && m_current == rowCount() - n - 1) m_eof = false; // there is a next row again
    return n;
}

void Query::fetchAll()
{
    // Ends because fetchMore() drops the cursor at the last row and on failure.
    while (m_cursor)
        fetchMore(std::numeric_limits<int>::max());
}

void Query::fetchInBackground()
{
    if (!m_cursor) return;
    try {
        fetchMore(4 * kFetchBatch);
    } catch (const std::exception &e) {
        // No one to tell from here: the list keeps the rows it has, as if they were all.
        qWarning("Leitura dos registros restantes falhou: %s", e.what());
        // fetchMore() drops the cursor itself when the read fails; this also stops the chain when
        // the exception came from announcing the rows.
        m_cursor.reset();
    }
    if (m_cursor) m_backgroundFetch.start();
}

int Query::recordCount()
{
    // rowCount() covers only the rows loaded so far, so a full count has to read the rest first.
    fetchAll();
    return rowCount();
}

// Turns a packed row into its editable form on first need; the row number must be valid. The
// reference lasts only until rows are added to or removed from the list.
Query::Row &Query::unpacked(int row) const
{
    Row &r = m_rows[size_t(row)];
    if (!r.packed.isNull()) {
        r.values = r.packed.values(m_types);
        r.original = r.values;
        r.stored = r.values;
        // An empty packed block is the mark that the value lists are in force, so it must be
        // cleared once they are filled.
        r.packed = PackedRow();
    }
    return r;
}

QVariant Query::originalValue(int row, int column) const
{
    // A packed row has never been edited, so its packed value is the original one, and reading it
    // here avoids unpacking.
    const Row &r = m_rows[size_t(row)];
    return r.packed.isNull() ? r.original.value(column) : r.packed.value(column, m_types.value(column));
}

void Query::close()
{
    if (m_state == State::Inactive) return;
    // Runs while the rows are still readable. A pending edit is then discarded without being
    // posted; a caller who wants it kept must post first.
    fire(beforeClose);
    m_cursor.reset();
    m_backgroundFetch.stop();
    m_rows.clear();
    m_deleted.clear();
    m_buffer.clear();
    m_current = -1;
    m_bof = m_eof = true;
    // The fields are left in place, so pointers to them stay valid while closed and the next
    // open() can reuse them.
    setState(State::Inactive);
    if (!m_disabled) {
        emit activeChanged(false);
        emit rowsReset();
    }
    fire(afterClose);
}

// Runs the statement without touching the rows, the current row or the state.
qint64 Query::execSql()
{
    Database &db = database();
    const ResultSet result =
        db.execute(sqlText(), [this](const QString &name) { return m_params.byName(name).value(); });
    return result.rowsAffected;
}

const QVector<QVariant> &Query::currentValues() const
{
    if (m_state == State::Edit || m_state == State::Insert) return m_buffer;
    // Needs a current row; currentValue() tests for one before calling.
    return unpacked(m_current).values;
}

QVariant Query::currentValue(int column) const
{
    if (m_state == State::Inactive || m_current < 0 || column < 0) return {};
    return currentValues().value(column);
}

QVariant Query::value(int row, int column) const
{
    if (row < 0 || row >= rowCount()) return {};
    // The row under edit answers from the buffer, so a list shows what has been entered before it
    // is posted.
    if (row == m_current && (m_state == State::Edit || m_state == State::Insert))
        return m_buffer.value(column);
    const Row &r = m_rows[size_t(row)];
    return r.packed.isNull() ? r.values.value(column) : r.packed.value(column, m_types.value(column));
}

QString Query::plainText(int row, int column) const
{
    // The short path serves packed rows straight from their bytes. A row under edit must take the
    // long one, because its newest values are only in the buffer.
    if (row >= 0 && row < rowCount() &&
        !(row == m_current && (m_state == State::Edit || m_state == State::Insert))) {
        const Row &r = m_rows[size_t(row)];
        if (!r.packed.isNull()) return r.packed.text(column, m_types.value(column));
    }
    return db::plainText(value(row, column), m_types.value(column));
}

void Query::setCurrentValue(Field *field, const QVariant &raw)
{
    if (m_state != State::Edit && m_state != State::Insert)
        throw Error(QStringLiteral("A consulta não está em modo de edição ou inclusão (campo %1).")
                        .arg(field->name()));
    // The value is brought to the column's own type before the buffer is touched: double,
    // date-time, bytes or text. With a comma as decimal separator "1,5" becomes 1.5, blanks become
    // null, and "abc" throws with the buffer unchanged.
    QVariant value = raw;
    if (!isNullValue(value)) {
        switch (field->type()) {
        case ColumnType::Float:
            if (value.typeId() == QMetaType::QString) {
                if (value.toString().trimmed().isEmpty()) {
                    value = QVariant();
                    break;
                }
                bool ok = false;
                const double d = textToFloat(value.toString(), &ok);
                if (!ok)
                    throw ConversionError(
                        QStringLiteral("'%1' não é um valor numérico válido.").arg(value.toString()));
                value = d;
            } else if (value.typeId() == QMetaType::QDateTime) {
                // A date given to a number column is stored as its day count, the inverse of the
                // number case under DateTime below.
                value = toDayCount(value.toDateTime());
            } else {
                value = value.toDouble();
            }
            break;
        case ColumnType::DateTime:
            if (value.typeId() == QMetaType::QString) {
                if (value.toString().trimmed().isEmpty()) {
                    value = QVariant();
                    break;
                }
                const QDateTime dt = textToDateTime(value.toString());
                if (!dt.isValid())
                    throw ConversionError(
                        QStringLiteral("'%1' não é uma data válida.").arg(value.toString()));
                value = dt;
            } else if (value.typeId() == QMetaType::QDate) {
                value = QDateTime(value.toDate(), QTime(0, 0));
            } else if (value.typeId() != QMetaType::QDateTime) {
                value = fromDayCount(value.toDouble());
            }
            break;
        case ColumnType::Blob:
            value = value.typeId() == QMetaType::QString ? value.toString().toUtf8() : value.toByteArray();
            if (value.toByteArray().isEmpty()) value = QVariant();
            break;
        default:
            value = value.toString();
            if (value.toString().isEmpty()) value = QVariant(); // Oracle keeps no empty texts
        }
    }
    m_buffer[field->index()] = value;
    // Set even when the new value equals the old one, so leaving the row will post it.
    m_bufferChanged = true;
    if (field->isBlob()) field->m_modified = true;
    if (!m_disabled) {
        emit fieldChanged(field);
        emit rowChanged(m_current);
    }
}

// Expects that any edit is already finished. beforeScroll still sees the old row, and afterScroll
// runs once the new row is in force and announced.
void Query::moveTo(int row, bool bofFlag, bool eofFlag)
{
    fire(beforeScroll);
    m_current = row;
    m_bof = bofFlag;
    m_eof = eofFlag;
    for (Field *f : m_fields)
        f->m_modified = false;
    if (!m_disabled) emit currentRowChanged(row);
    fire(afterScroll);
}

void Query::setCurrentRow(int row)
{
    if (m_state == State::Inactive || row < 0 || row >= rowCount()) return;
    // During an edit the same row is not skipped: selecting it again finishes the edit.
    if (row == m_current && m_state == State::Browse) return;
    checkBrowseMode();
    // Finishing an edit runs handlers that may remove rows, so the number is tested a second time.
    if (row >= rowCount()) return;
    moveTo(row, false, false);
}

void Query::first()
{
    if (m_state == State::Inactive) return;
    checkBrowseMode();
    if (m_rows.empty()) {
        m_bof = m_eof = true;
        return;
    }
    // The move is made even from row 0, so the scroll handlers run on each call that finds rows.
    moveTo(0, true, false);
}

void Query::last()
{
    if (m_state == State::Inactive) return;
    checkBrowseMode();
    // The last row is known only when the cursor is exhausted, so this can be slow on a long
    // result.
    fetchAll();
    if (m_rows.empty()) {
        m_bof = m_eof = true;
        return;
    }
    moveTo(rowCount() - 1, false, true);
}

void Query::next()
{
    if (m_state == State::Inactive) return;
    checkBrowseMode();
    // The end is declared only when no further row arrives. On row 2 of 3 with nothing left to
    // fetch, the current row stays 2, m_eof becomes true and no scroll handler runs, which is what
    // ends a loop that tests for the end.
    if (m_current + 1 >= rowCount()) fetchMore();
    if (m_current + 1 >= rowCount()) {
        m_eof = true;
        return;
    }
    moveTo(m_current + 1, false, false);
}

void Query::prior()
{
    if (m_state == State::Inactive) return;
    checkBrowseMode();
    if (m_current <= 0) {
        m_bof = true;
        return;
    }
    moveTo(m_current - 1, false, false);
}

bool Query::locate(const QString &fieldName, const QVariant &value)
{
    // An unknown field throws here, before a pending edit is posted.
    const int column = fieldByName(fieldName).index();
    checkBrowseMode();
    // Further rows are fetched only when the loaded ones hold no match. The search starts at row 0
    // and stops at the first match; a failed one leaves the current row where it was but has
    // loaded the whole result.
    for (int r = 0; r < rowCount() || fetchMore() > 0; ++r) {
        if (sameValue(this->value(r, column), value)) {
            if (r != m_current) moveTo(r, false, false);
            return true;
        }
    }
    return false;
}

void Query::beginInsert(int position)
{
    fire(beforeScroll);
    Row row;
    // The new row holds its place in the list while it is edited. Its stored values stay unset,
    // which later makes post() choose the insert statement and remove() skip the delete statement.
    row.values = QVector<QVariant>(fieldCount());
    row.original = row.values;
    row.status = Status::Inserted;
    row.id = ++m_nextRowId;
    m_rows.insert(m_rows.begin() + position, std::move(row));
    m_current = position;
    m_bof = m_eof = false;
    m_buffer = m_rows[size_t(position)].values;
    // Cleared before the afterInsert handler, so defaults that it sets count as changes.
    m_bufferChanged = false;
    for (Field *f : m_fields)
        f->m_modified = false;
    setState(State::Insert);
    if (!m_disabled) {
        emit rowInserted(position);
        emit currentRowChanged(position);
    }
    fire(afterInsert);
    fire(afterScroll);
}

void Query::insert()
{
    if (m_state == State::Inactive) throw Error(QStringLiteral("A consulta não está aberta."));
    checkBrowseMode();
    fire(beforeInsert);
    // The new row goes in front of the current one. In an empty list m_current is -1, which
    // becomes position 0.
    beginInsert(std::max(m_current, 0));
}

void Query::append()
{
    if (m_state == State::Inactive) throw Error(QStringLiteral("A consulta não está aberta."));
    checkBrowseMode();
    fetchAll(); // the end is after the last row there is
    fire(beforeInsert);
    beginInsert(rowCount());
}

void Query::edit()
{
    if (m_state == State::Edit || m_state == State::Insert) return;
    if (m_state == State::Inactive) throw Error(QStringLiteral("A consulta não está aberta."));
    // With no row to change, editing starts a new one.
    if (m_rows.empty()) {
        insert();
        return;
    }
    fire(beforeEdit);
    // The buffer is a copy, so cancel() only has to drop it. Unpacking also fills the stored
    // values that post() will need.
    m_buffer = unpacked(m_current).values;
    m_bufferChanged = false;
    setState(State::Edit);
    fire(afterEdit);
}

// The handlers run before an edit is posted or judged, which lets them put pending values into the
// buffer. The returned id is needed to remove the handler.
quint64 Query::addUpdateRecordHandler(std::function<void()> handler)
{
    m_updateRecordHandlers.emplace_back(++m_nextHandlerId, std::move(handler));
    return m_nextHandlerId;
}

void Query::removeUpdateRecordHandler(quint64 id)
{
    std::erase_if(m_updateRecordHandlers, [id](const auto &entry) { return entry.first == id; });
}

void Query::updateRecord()
{
    const auto handlers = m_updateRecordHandlers; // a handler may unregister
    for (const auto &entry : handlers)
        entry.second();
}

void Query::checkBrowseMode()
{
    if (m_state == State::Edit || m_state == State::Insert) {
        // Must precede the test below: a handler may set a value and so turn an apparently
        // untouched edit into one to post. An insert is posted even when nothing was entered.
        updateRecord();
        if (m_bufferChanged || m_state == State::Insert)
            post();
        else
            cancel();
    }
}

void Query::post()
{
    if (m_state != State::Edit && m_state != State::Insert) return;
    updateRecord();
    // Runs before the buffer is read, so values set by the handler are part of what is written.
    fire(beforePost);
    Row &row = unpacked(m_current);
    const bool inserting = m_state == State::Insert;
    if (!m_cachedUpdates) {
        if (!m_updateObject) throw Error(QStringLiteral("A consulta é somente leitura."));
        // Whether the database already has the row decides the statement, not the edit state.
        const QStringList &statement = row.stored ? m_updateObject->modifySql : m_updateObject->insertSql;
        const QVector<QVariant> *stored = row.stored ? &*row.stored : nullptr;
        const QVector<QVariant> values = m_buffer;
        // If the write throws, nothing below has happened: the query stays in its edit state with
        // the buffer intact, and the user can correct it and post again.
        database().atomically([&] { applyRow(statement, values, stored); });
        row.values = values;
        row.original = values;
        row.stored = values;
        row.status = Status::Unmodified;
    } else {
        row.values = m_buffer;
        // An inserted row stays Inserted however often it is edited, since the database has yet to
        // receive it. The original values are left alone here, so they still show the row before
        // the cached changes.
        if (!inserting && row.status == Status::Unmodified) row.status = Status::Modified;
    }
    m_buffer.clear();
    m_bufferChanged = false;
    for (Field *f : m_fields)
        f->m_modified = false;
    setState(State::Browse);
    if (!m_disabled) emit rowChanged(m_current);
    fire(afterPost);
}

void Query::cancel()
{
    if (m_state != State::Edit && m_state != State::Insert) return;
    fire(beforeCancel);
    const bool inserting = m_state == State::Insert;
    if (inserting) fire(beforeScroll);
    m_buffer.clear();
    m_bufferChanged = false;
    for (Field *f : m_fields)
        f->m_modified = false;
    if (inserting) {
        const int position = m_current;
        m_rows.erase(m_rows.begin() + position);
        // The row that moves up into the gap becomes current, or the last one if there is none:
        // cancelling an append at position 3 of 3 existing rows gives min(3, 2) = 2, and an
        // emptied list gives -1.
        m_current = m_rows.empty() ? -1 : std::min(position, rowCount() - 1);
        m_eof = m_rows.empty();
        setState(State::Browse);
        if (!m_disabled) {
            emit rowRemoved(position);
            emit currentRowChanged(m_current);
        }
    } else {
        setState(State::Browse);
        if (!m_disabled) emit rowChanged(m_current);
    }
    fire(afterCancel);
    if (inserting && !m_rows.empty()) fire(afterScroll);
}

void Query::remove()
{
    if (m_state == State::Inactive) throw Error(QStringLiteral("A consulta não está aberta."));
    if (m_state == State::Insert) {
        // A row still being inserted is not in the database, so deleting it is the same as giving
        // it up.
        cancel();
        return;
    }
    if (m_rows.empty()) throw Error(QStringLiteral("Não há registro para excluir."));
    if (m_state == State::Edit) {
        // The pending changes are dropped without the cancel handlers, since the row itself is
        // about to go.
        m_buffer.clear();
        m_bufferChanged = false;
        setState(State::Browse);
    }
    fire(beforeDelete);
    fire(beforeScroll);
    const int position = m_current;
    // Unpacked first, because a packed row has no stored values yet and would look as if the
    // database did not know it.
    Row &row = unpacked(position);
    if (!m_cachedUpdates) {
        if (!m_updateObject) throw Error(QStringLiteral("A consulta é somente leitura."));
        if (row.stored) {
            const QVector<QVariant> stored = *row.stored;
            // Runs before the row leaves the list, so a failed delete throws and the row stays
            // visible.
            database().atomically([&] { applyRow(m_updateObject->deleteSql, stored, &stored); });
        }
    } else if (row.stored) {
        // With cached updates the row is set aside with its position, as its deletion has not
        // reached the database. A row that was never stored simply disappears.
        m_deleted.push_back({row, position});
    }
    m_rows.erase(m_rows.begin() + position);
    m_current = m_rows.empty() ? -1 : std::min(position, rowCount() - 1);
    m_eof = m_rows.empty();
    if (!m_disabled) {
        emit rowRemoved(position);
        emit currentRowChanged(m_current);
    }
    fire(afterDelete);
    if (!m_rows.empty()) fire(afterScroll);
}

void Query::notifyReset()
{
    if (m_disabled) return;
    emit rowsReset();
    emit currentRowChanged(m_current);
}

void Query::enableControls()
{
    // Calls nest, and only the last one announces a reset, which stands in for the signals held
    // back meanwhile. A surplus call does nothing.
    if (m_disabled > 0 && --m_disabled == 0) notifyReset();
}

} // namespace db
