// The cached updates of a query: writing the cache through the update object, forgetting it, restoring
// the rows as they were read.
#include "platform/db/Query.h"

#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/SqlTokenizer.h"
#include "platform/db/UpdateSql.h"
#include "platform/db/Value.h"

namespace db {

namespace {

QString oracleTextOf(const QStringList &lines)
{
    return lines.join(QLatin1Char('\n'));
}

bool isOldName(const QString &name)
{
    return name.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive);
}

// What a modify statement "UPDATE target SET column = :FIELD, ... WHERE condition" writes, and where.
// Only assignments of a field's value are listed; a statement of another form has no shape.
struct ModifyShape
{
    QString target;    // the table, with its alias if it has one
    QString condition; // the WHERE clause's text
    QStringList columns;
    QStringList fields; // the field each column takes, in the same order

    bool valid() const { return !target.isEmpty() && !condition.isEmpty(); }
    bool writes(const QString &field) const { return fields.contains(field, Qt::CaseInsensitive); }
};

ModifyShape shapeOf(const QString &text)
{
    std::vector<sql::Token> tokens;
    for (sql::Token &t : sql::tokenize(text))
        if (!t.isTrivia() && t.type != sql::Token::Type::Semicolon) tokens.push_back(std::move(t));
    ModifyShape shape;
    if (tokens.size() < 4 || !tokens[0].is("UPDATE")) return shape;
    size_t set = 1;
    while (set < tokens.size() && !tokens[set].is("SET"))
        ++set;
    size_t where = set + 1;
    int depth = 0;
    std::vector<sql::Token> item;
    auto takeItem = [&] {
        // column = :FIELD, nothing more
        if (item.size() == 3 && item[0].isWord() && item[1].isOperator("=") &&
            item[2].type == sql::Token::Type::Parameter) {
            shape.columns << item[0].text;
            shape.fields << item[2].parameterName();
        }
        item.clear();
    };
    for (; where < tokens.size(); ++where) {
        const sql::Token &t = tokens[where];
        if (t.type == sql::Token::Type::LeftParen) ++depth;
        if (t.type == sql::Token::Type::RightParen) --depth;
        if (depth == 0 && t.is("WHERE")) break;
        if (depth == 0 && t.type == sql::Token::Type::Comma)
            takeItem();
        else
            item.push_back(t);
    }
    takeItem();
    if (set >= tokens.size() || where + 1 >= tokens.size()) return shape;
    shape.target = text.mid(tokens[1].position, tokens[set].position - tokens[1].position).trimmed();
    shape.condition = text.mid(tokens[where + 1].position).trimmed();
    if (shape.condition.endsWith(QLatin1Char(';'))) shape.condition.chop(1);
    return shape;
}

const QString &staleRowMessage()
{
    static const QString message =
        QStringLiteral("O registro foi alterado ou excluído por outro usuário depois de lido. "
                       "Atualize a lista e refaça a alteração.");
    return message;
}

// The columns a modify writes, as the database holds them in the rows its condition finds. Looked at
// before the write under a row lock where the engine has one, so that nobody changes them between the
// look and the write (on SQLite the write itself fails when another session wrote after the look).
std::vector<QVector<QVariant>> readWritten(Database &database, const ModifyShape &shape,
                                           const ParamLookup &values, bool lock)
{
    QString select =
        QStringLiteral("SELECT ") +
        (shape.columns.isEmpty() ? QStringLiteral("1") : shape.columns.join(QStringLiteral(", "))) +
        QStringLiteral(" FROM ") + shape.target + QStringLiteral(" WHERE ") + shape.condition;
    if (lock && database.dialect() == Dialect::PostgreSQL) select += QStringLiteral(" FOR UPDATE");
    std::vector<QVector<QVariant>> rows;
    for (QVector<QVariant> &row : database.execute(select, values).rows)
        rows.push_back(std::move(row));
    return rows;
}

// Whether the rows found hold, in every written column, what the row held when it was read.
bool stillAsRead(const Query &query, const ModifyShape &shape, const std::vector<QVector<QVariant>> &found,
                 const QVector<QVariant> &stored)
{
    if (found.empty()) return false; // deleted, or its key changed
    for (const QVector<QVariant> &row : found)
        for (int j = 0; j < shape.fields.size(); ++j)
            if (const Field *f = query.findField(shape.fields[j]))
                if (!sameValue(row.value(j), stored.value(f->index()))) return false;
    return true;
}

// A statement's parameters from a row: ":FIELD" its value, ":OLD_FIELD" what the database holds.
ParamLookup rowValues(const Query &query, const QString &text, const QVector<QVariant> &values,
                      const QVector<QVariant> *stored)
{
    return [&query, &text, &values, stored](const QString &name) -> QVariant {
        if (isOldName(name)) {
            if (Field *f = query.findField(name.mid(4)))
                return stored ? stored->value(f->index()) : QVariant();
        }
        if (Field *f = query.findField(name)) return values.value(f->index());
        throw Error(QStringLiteral("Parâmetro '%1' não corresponde a um campo.").arg(name), text);
    };
}

} // namespace

void Query::applyRow(const QStringList &statement, const QVector<QVariant> &values,
                     const QVector<QVariant> *stored)
{
    const QString text = oracleTextOf(statement).trimmed();
    if (text.isEmpty()) return;
    database().execute(text, rowValues(*this, text, values, stored));
}

bool Query::rowNeedsWrite(const Row &row) const
{
    if (!row.stored) return true;
    if (!m_updateObject) return false;
    // A change of fields that the modify statement does not write (a selection mark) writes nothing.
    const QStringList names = parameterNames(oracleTextOf(m_updateObject->modifySql));
    for (const QString &name : names) {
        const QString fieldName = isOldName(name) ? name.mid(4) : name;
        if (Field *f = findField(fieldName))
            if (!sameValue(row.values.value(f->index()), row.stored->value(f->index()))) return true;
    }
    return false;
}

void Query::applyUpdates()
{
    if (m_state == State::Inactive) return;
    checkBrowseMode();
    std::vector<size_t> rowsToWrite;
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].packed.isNull() && (m_rows[i].status != Status::Unmodified || !m_rows[i].stored) &&
            rowNeedsWrite(m_rows[i]))
            rowsToWrite.push_back(i);
    std::vector<size_t> deletes;
    for (size_t i = 0; i < m_deleted.size(); ++i)
        if (m_deleted[i].row.stored) deletes.push_back(i);
    if (rowsToWrite.empty() && deletes.empty()) return;
    if (!m_updateObject) throw Error(QStringLiteral("A consulta não tem instruções de atualização."));

    Database &db = database();
    // A modify writes over what was read, never over what another user stored since: the written
    // columns must still hold the values read. After a write they are read back, since the database
    // may keep less than it was given (seconds of a date, a number's scale), and the next save of the
    // row compares against what the database keeps.
    const QString modifyText = oracleTextOf(m_updateObject->modifySql).trimmed();
    const ModifyShape shape = shapeOf(modifyText);
    std::vector<std::optional<QVector<QVariant>>> written(rowsToWrite.size());
    db.atomically([&] {
        for (size_t i : deletes)
            applyRow(m_updateObject->deleteSql, *m_deleted[i].row.stored, &*m_deleted[i].row.stored);
        for (size_t k = 0; k < rowsToWrite.size(); ++k) {
            // Copies: a statement may read the rest of this list first, which moves its rows.
            const QVector<QVariant> values = m_rows[rowsToWrite[k]].values;
            const std::optional<QVector<QVariant>> stored = m_rows[rowsToWrite[k]].stored;
            const bool checked = stored && shape.valid();
            if (checked &&
                !stillAsRead(*this, shape,
                             readWritten(db, shape, rowValues(*this, modifyText, values, &*stored), true),
                             *stored))
                throw StaleRow(staleRowMessage(), modifyText);
            applyRow(stored ? m_updateObject->modifySql : m_updateObject->insertSql, values,
                     stored ? &*stored : nullptr);
            if (!shape.valid()) continue;
            // The row is now found by its written key, if the modify writes the key; a new row by its values.
            QVector<QVariant> now = stored ? *stored : values;
            for (const QString &name : shape.fields)
                if (const Field *f = findField(name)) now[f->index()] = values.value(f->index());
            auto kept = readWritten(db, shape, rowValues(*this, modifyText, values, &now), false);
            if (kept.size() == 1) written[k] = std::move(kept.front());
        }
    });

    // The database now holds the cache; if the enclosing transaction rolls back, it no longer does.
    auto undo = std::make_shared<std::vector<std::pair<quint64, std::optional<QVector<QVariant>>>>>();
    for (size_t i : deletes) {
        undo->emplace_back(m_deleted[i].row.id, m_deleted[i].row.stored);
        m_deleted[i].row.stored.reset();
    }
    for (size_t k = 0; k < rowsToWrite.size(); ++k) {
        Row &row = m_rows[rowsToWrite[k]];
        undo->emplace_back(row.id, row.stored);
        row.stored = row.values;
        if (written[k])
            for (int j = 0; j < shape.fields.size(); ++j)
                if (const Field *f = findField(shape.fields[j]))
                    (*row.stored)[f->index()] = written[k]->value(j);
    }
    QPointer<Query> self(this);
    db.onRollback([self, undo] {
        if (!self) return;
        for (const auto &[id, stored] : *undo) {
            for (Row &r : self->m_rows)
                if (r.id == id) r.stored = stored;
            for (DeletedRow &d : self->m_deleted)
                if (d.row.id == id) d.row.stored = stored;
        }
    });
}

void Query::commitUpdates()
{
    for (Row &row : m_rows) {
        row.original = row.values;
        row.status = Status::Unmodified;
    }
    m_deleted.clear();
}

void Query::cancelUpdates()
{
    if (m_state == State::Inactive) return;
    if (m_state == State::Edit || m_state == State::Insert) cancel();
    std::vector<Row> kept;
    kept.reserve(m_rows.size());
    for (Row &row : m_rows) {
        if (row.status == Status::Inserted) continue;
        row.values = row.original;
        row.status = Status::Unmodified;
        kept.push_back(std::move(row));
    }
    m_rows = std::move(kept);
    for (auto it = m_deleted.rbegin(); it != m_deleted.rend(); ++it) {
        Row row = it->row;
        row.values = row.original;
        row.status = Status::Unmodified;
        const int position = std::min(it->position, rowCount());
        m_rows.insert(m_rows.begin() + position, std::move(row));
    }
    m_deleted.clear();
    if (m_rows.empty())
        m_current = -1;
    else
        m_current = std::clamp(m_current, 0, rowCount() - 1);
    m_eof = m_rows.empty();
    notifyReset();
}

bool Query::updatesPending() const
{
    if (!m_deleted.empty()) return true;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        // A record being inserted reaches the cache when it is posted, not before.
        if (m_state == State::Insert && int(i) == m_current) continue;
        if (m_rows[i].status != Status::Unmodified) return true;
    }
    return false;
}

void Query::takeAsRead(const QHash<QString, QVariant> &now)
{
    if (m_current < 0 || m_current >= rowCount()) return;
    Row &row = unpacked(m_current);
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        const Field *f = findField(it.key());
        if (!f) continue;
        row.values[f->index()] = it.value();
        row.original[f->index()] = it.value();
        if (row.stored) (*row.stored)[f->index()] = it.value();
    }
    // A row that holds nothing but what was read has nothing left for the cache to write.
    bool asRead = true;
    for (int i = 0; asRead && i < row.values.size(); ++i)
        asRead = sameValue(row.values[i], row.original.value(i));
    if (row.status == Status::Modified && asRead) row.status = Status::Unmodified;
    if (!m_disabled && m_state == State::Browse) emit rowChanged(m_current);
}

bool Query::currentRowInserted() const
{
    return m_current >= 0 && size_t(m_current) < m_rows.size() &&
           m_rows[size_t(m_current)].status == Status::Inserted;
}

} // namespace db
