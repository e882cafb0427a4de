// The cached updates of a query: writing the cache through the update object, forgetting it, restoring
// the rows as they were read.
#include "platform/db/Query.h"

#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/UpdateSql.h"
#include "platform/db/Value.h"

namespace db {

namespace {

QString oracleTextOf(const QStringList &lines)
{
    return lines.join(QLatin1Char('\n'));
}

} // namespace

void Query::applyRow(const QStringList &statement, const QVector<QVariant> &values,
                     const QVector<QVariant> *stored)
{
    const QString text = oracleTextOf(statement).trimmed();
    if (text.isEmpty()) return;
    database().execute(text, [&](const QString &name) -> QVariant {
        if (name.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive)) {
            if (Field *f = findField(name.mid(4))) return stored ? stored->value(f->index()) : QVariant();
        }
        if (Field *f = findField(name)) return values.value(f->index());
        throw Error(QStringLiteral("Parâmetro '%1' não corresponde a um campo.").arg(name), text);
    });
}

bool Query::rowNeedsWrite(const Row &row) const
{
    if (!row.stored) return true;
    if (!m_updateObject) return false;
    // A change of fields that the modify statement does not write (a selection mark) writes nothing.
    const QStringList names = parameterNames(oracleTextOf(m_updateObject->modifySql));
    for (const QString &name : names) {
        const QString fieldName =
            name.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive) ? name.mid(4) : name;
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
    db.atomically([&] {
        for (size_t i : deletes)
            applyRow(m_updateObject->deleteSql, *m_deleted[i].row.stored, &*m_deleted[i].row.stored);
        for (size_t i : rowsToWrite) {
            const Row &row = m_rows[i];
            applyRow(row.stored ? m_updateObject->modifySql : m_updateObject->insertSql, row.values,
                     row.stored ? &*row.stored : nullptr);
        }
    });

    // The database now holds the cache; if the enclosing transaction rolls back, it no longer does.
    auto undo = std::make_shared<std::vector<std::pair<quint64, std::optional<QVector<QVariant>>>>>();
    for (size_t i : deletes) {
        undo->emplace_back(m_deleted[i].row.id, m_deleted[i].row.stored);
        m_deleted[i].row.stored.reset();
    }
    for (size_t i : rowsToWrite) {
        undo->emplace_back(m_rows[i].id, m_rows[i].stored);
        m_rows[i].stored = m_rows[i].values;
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

} // namespace db
