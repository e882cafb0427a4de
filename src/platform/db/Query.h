#pragma once

#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/Params.h"
#include "platform/db/UpdateSql.h"

#include <functional>
#include <optional>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <vector>

namespace db {

class Database;
class UpdateSql;

// A dataset over an Oracle statement kept as lines, on a named database. Rows are read at open, or,
// with fetchOnDemand, a batch at open and the rest as they are asked for: by a grid scrolling down
// (fetchMore), by moving past the last row read, by locate until it finds its row, and all at once
// by last, append and recordCount, by a sort or filter of a grid, and before the connection writes
// (a cursor left open would see its own writes and keep them from committing). While the program
// waits for the user the rest is read in slices, so no read snapshot stays open for long.
// With cached updates, post and delete change the cache only; applyUpdates writes the cache through
// the update object, commitUpdates forgets it, cancelUpdates restores the rows as they were read.
class Query : public QObject
{
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };
    Q_ENUM(State)
    using Handler = std::function<void(Query &)>;

    explicit Query(QObject *parent = nullptr, const QString &databaseName = QStringLiteral("Data_Base"));
    ~Query() override;

    QString databaseName() const { return m_databaseName; }
    void setDatabaseName(const QString &name);
    Database &database() const;

    // The statement. Changing it closes the query and rebuilds the parameter list.
    QStringList sql() const { return m_sql; }
    void setSql(const QStringList &lines);
    void setSql(const QString &text) { setSql(text.split(QLatin1Char('\n'))); }
    QString sqlText() const { return m_sql.join(QLatin1Char('\n')); }

    Params &params() { return m_params; }
    const Params &params() const { return m_params; }
    Param &param(const QString &name) { return m_params.byName(name); }

    void open();
    void close();

    // Reading rows as they are needed (see above). Set before open.
    bool fetchOnDemand() const { return m_fetchOnDemand; }
    void setFetchOnDemand(bool on) { m_fetchOnDemand = on; }
    bool canFetchMore() const { return bool(m_cursor); }
    int fetchMore(int count = kFetchBatch); // rows read
    void fetchAll();
    static constexpr int kFetchBatch = 256;
    bool isActive() const { return m_state != State::Inactive; }
    qint64 execSql(); // runs a DML statement or a block; returns the rows it touched

    // Fields of the open query.
    int fieldCount() const { return int(m_fields.size()); }
    Field *field(int index) const { return m_fields.at(index); }
    Field *findField(const QString &name) const;
    Field &fieldByName(const QString &name) const; // throws db::Error when missing
    QStringList fieldNames() const;

    // Navigation. Moving off a record in edit or insert state posts it first.
    int rowCount() const { return int(m_rows.size()); } // rows read so far
    int recordCount();                                  // every row: reads the rest first
    bool isEmpty() const { return m_rows.empty(); }
    int currentRow() const { return m_current; }
    int recNo() const { return m_current + 1; }
    void setCurrentRow(int row);
    void first();
    void last();
    void next();
    void prior();
    bool bof() const { return m_bof; }
    bool eof() const { return m_eof; }
    bool locate(const QString &fieldName, const QVariant &value);
    // Values of any row without moving (for grids); the current row shows the edit buffer.
    QVariant value(int row, int column) const;
    // plainText(value(row, column), type of the column), from the row as read where it is.
    QString plainText(int row, int column) const;

    State state() const { return m_state; }
    void insert(); // before the current row
    void append(); // at the end
    void edit();
    void post();
    void cancel();
    void remove(); // delete the current row
    // Posts a record in edit or insert state that was changed; cancels one that was not.
    void checkBrowseMode();

    // Cached updates.
    bool cachedUpdates() const { return m_cachedUpdates; }
    void setCachedUpdates(bool on) { m_cachedUpdates = on; }
    UpdateSql *updateObject() const { return m_updateObject; }
    void setUpdateObject(UpdateSql *object) { m_updateObject = object; }
    void applyUpdates();
    void commitUpdates();
    void cancelUpdates();
    bool updatesPending() const;
    // Whether the current record is one inserted into the cache that the database does not hold
    // yet (posted, or applied in a transaction that did not commit).
    bool currentRowInserted() const;
    // Takes `now` (field name, value) as what the database holds for the current record, as if it had
    // been read again: the next save of the record is checked against it and cancelUpdates gives it
    // back. An edit under way keeps its buffer. After a save refused as changed by another session.
    void takeAsRead(const QHash<QString, QVariant> &now);

    // Controls that hold typed text not yet written into the record register here: post and
    // checkBrowseMode ask them first, so nothing typed is lost to a save that does not move the focus.
    quint64 addUpdateRecordHandler(std::function<void()> handler);
    void removeUpdateRecordHandler(quint64 id);

    // While controls are disabled the query tells no one of its moves; enabling tells all at once.
    void disableControls() { ++m_disabled; }
    void enableControls();
    bool controlsDisabled() const { return m_disabled > 0; }

    // Events. A handler that throws db::Abort stops the operation without a message.
    Handler beforeOpen, afterOpen, beforeClose, afterClose;
    Handler beforeInsert, afterInsert, beforeEdit, afterEdit;
    Handler beforePost, afterPost, beforeCancel, afterCancel;
    Handler beforeDelete, afterDelete, beforeScroll, afterScroll;

signals:
    void activeChanged(bool active);
    void rowsReset();
    void rowInserted(int row);
    void rowRemoved(int row);
    void rowChanged(int row);
    void rowsFetched(int first, int last); // read from the database, appended at the end
    void currentRowChanged(int row);
    void stateChanged(db::Query::State state);
    void fieldChanged(db::Field *field);

private:
    friend class Field;
    enum class Status { Unmodified, Modified, Inserted };
    struct Row
    {
        // As read and not touched since: the values, as read and as stored, are this. The other
        // members are filled when the row is first edited, deleted or made current.
        PackedRow packed;
        QVector<QVariant> values;
        QVector<QVariant> original;              // as read or last committed
        std::optional<QVector<QVariant>> stored; // what the database holds; none: not stored
        Status status = Status::Unmodified;
        quint64 id = 0; // identifies the row while the cache reorders
    };
    struct DeletedRow
    {
        Row row;
        int position;
    };

    void fire(const Handler &handler);
    void setState(State state);
    void buildFields(const QVector<ResultColumn> &columns);
    void beginInsert(int position);
    const QVector<QVariant> &currentValues() const;
    QVariant currentValue(int column) const;
    void setCurrentValue(Field *field, const QVariant &value);
    void moveTo(int row, bool bofFlag, bool eofFlag);
    void applyRow(const QStringList &statement, const QVector<QVariant> &values,
                  const QVector<QVariant> *stored);
    bool rowNeedsWrite(const Row &row) const;
    void notifyReset();
    void updateRecord();
    Row &unpacked(int row) const;
    QVariant originalValue(int row, int column) const;
    void appendFetched(std::vector<CursorRow> &&fetched);
    void fetchInBackground();

    QString m_databaseName;
    QStringList m_sql;
    Params m_params;
    State m_state = State::Inactive;
    std::vector<Field *> m_fields;    // owned as QObject children
    mutable std::vector<Row> m_rows;  // packed rows are unpacked on first use
    QVector<ColumnType> m_types;      // by field index
    std::unique_ptr<Cursor> m_cursor; // while rows remain to be read
    bool m_fetchOnDemand = false;
    QTimer m_backgroundFetch;
    std::vector<DeletedRow> m_deleted;
    QVector<QVariant> m_buffer;
    int m_current = -1;
    bool m_bof = true;
    bool m_eof = true;
    bool m_cachedUpdates = false;
    bool m_bufferChanged = false;
    QPointer<UpdateSql> m_updateObject;
    int m_disabled = 0;
    quint64 m_nextRowId = 0;
    std::vector<std::pair<quint64, std::function<void()>>> m_updateRecordHandlers;
    quint64 m_nextHandlerId = 0;
    QPointer<Database> m_registeredWith;
};

} // namespace db
