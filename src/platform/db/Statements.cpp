/*
 * Reads SQL texts from the program's compiled-in resources by name, whole, as lines or set on a
 * new query, and lists the names there are.
 */
#include "platform/db/Statements.h"

#include "platform/db/Error.h"
#include "platform/db/Query.h"

#include <QDirIterator>
#include <QFile>

namespace db {

namespace {
const QString kRoot = QStringLiteral(":/sql/");
const QString kSuffix = QStringLiteral(".sql");
} // namespace

QString statement(const QString &name)
{
    QFile file(kRoot + name + kSuffix);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Instrução SQL não encontrada: %1").arg(name));
    return QString::fromUtf8(file.readAll());
}

QStringList statementLines(const QString &name)
{
    QString text = statement(name);
    // Only one final break is cut: "a\nb\n" gives two lines, and a blank line before the end
    // stays.
    if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
    return text.split(QLatin1Char('\n'));
}

Query *statementQuery(QObject *owner, const QString &unit, const QString &name)
{
    auto *query = new Query(owner);
    query->setObjectName(name);
    query->setSql(statement(unit + QLatin1Char('/') + name));
    return query;
}

QStringList statementNames()
{
    QStringList names;
    QDirIterator it(kRoot, {QStringLiteral("*") + kSuffix}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Undoes the path built in statement(), so each listed name can be passed back to it:
        // ":/sql/U/Main.sql" gives "U/Main".
        names << path.mid(kRoot.size(), path.size() - kRoot.size() - kSuffix.size());
    }
    names.sort();
    return names;
}

} // namespace db
