#include "platform/db/Connection.h"

namespace db {

namespace {

// An engine without cursors of its own: the rows are read at open and handed out in batches.
class ResultCursor final : public Cursor
{
public:
    explicit ResultCursor(ResultSet result) : m_rows(std::move(result.rows)) { m_columns = std::move(result.columns); }

    bool fetch(int count, std::vector<CursorRow> &rows) override
    {
        for (; count > 0 && m_next < m_rows.size(); --count) {
            CursorRow row;
            row.values = std::move(m_rows[m_next++]);
            rows.push_back(std::move(row));
        }
        if (atEnd())
            m_rows.clear();
        return !atEnd();
    }

    bool atEnd() const override { return m_next >= m_rows.size(); }

private:
    QVector<QVector<QVariant>> m_rows;
    qsizetype m_next = 0;
};

} // namespace

std::unique_ptr<Cursor> Connection::openCursor(const EngineStatement &statement, const QVector<QVariant> &values)
{
    return std::make_unique<ResultCursor>(execute(statement, values));
}

} // namespace db
