#include "platform/db/SqlLog.h"

#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "platform/db/Secrets.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <QDateTime>
#include <QFile>
#include <QTextStream>

namespace db {

namespace {
std::atomic<quint64> counter{0};

struct LogTarget
{
    bool enabled = false;
    QFile file;
    LogTarget()
    {
        const QByteArray where = qgetenv("ORDEMSERVICO_SQL_LOG");
        if (where.isEmpty()) return;
        if (where == "stderr") {
            enabled = file.open(stderr, QIODevice::WriteOnly);
        } else {
            file.setFileName(QString::fromLocal8Bit(where));
            enabled = file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
        }
    }
};

LogTarget &target()
{
    static LogTarget t;
    return t;
}

bool isSecretName(const QString &name)
{
    const QString upper = name.toUpper();
    return upper.contains(QLatin1String("PASSWORD")) || upper.contains(QLatin1String("SENHA"));
}

QString shown(const QVariant &value)
{
    if (!value.isValid() || value.isNull()) return QStringLiteral("NULL");
    if (value.typeId() == QMetaType::QByteArray)
        return QStringLiteral("<%1 bytes>").arg(value.toByteArray().size());
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    return value.toString();
}
} // namespace

bool sqlLogEnabled()
{
    return target().enabled;
}

void countStatement()
{
    counter.fetch_add(1, std::memory_order_relaxed);
}

quint64 statementCount()
{
    return counter.load(std::memory_order_relaxed);
}

void logStatement(const QString &sql, const QStringList &names, const QVector<QVariant> &values,
                  qint64 elapsedNs)
{
    LogTarget &t = target();
    if (!t.enabled) return;
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    QString line =
        QStringLiteral("[%1 ms] %2").arg(elapsedNs / 1e6, 0, 'f', 3).arg(maskSecrets(sql).simplified());
    if (!names.isEmpty()) {
        QStringList shownValues;
        for (int i = 0; i < names.size(); ++i) {
            const QVariant v = i < values.size() ? values[i] : QVariant();
            shownValues << names[i] + QLatin1Char('=') +
                               (isSecretName(names[i]) ? QStringLiteral("***") : shown(v));
        }
        line += QStringLiteral("  {") + shownValues.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    line += QLatin1Char('\n');
    // A value may be a connection string (the host leaves its own in the session table).
    t.file.write(maskSecrets(line).toUtf8());
    t.file.flush();
}

} // namespace db
