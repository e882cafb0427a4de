#pragma once

#include "platform/db/Query.h"

#include <QString>
#include <QStringList>

// The marker lines that statements rewritten at run time keep; conditions and orders go after them.
inline const QString kMarcaWhere = QStringLiteral("/* Clausula WHERE */");
inline const QString kMarcaOrderBy = QStringLiteral("/* Clausula ORDER BY */");

// The filter criteria of the browse template and the filter dialog: five fixed-width texts kept only
// in a query's cache, never a row of the database.
inline const QStringList kCriterioSql{QStringLiteral("select  rpad(' ',2) conector, "),
                                      QStringLiteral("           rpad(' ',30) campo,"),
                                      QStringLiteral("           rpad(' ',15) operador,"),
                                      QStringLiteral("           rpad(' ',40) valor1,"),
                                      QStringLiteral("           rpad(' ',40) valor2"),
                                      QStringLiteral("    from dual"),
                                      QStringLiteral("where 1 = 0")};

// A title click's server sort: the statement's order becomes ORDER BY "field"<direction> after the
// order marker (the where marker is added when missing), and the list is read again, also when
// the text stays the same: a click on the column already sorted shows what others saved since.
inline void ordenaPeloCampo(db::Query &dataSet, const QString &fieldName, const QString &direction)
{
    QStringList linhas = dataSet.sql();
    const bool temWhere = linhas.join(QLatin1Char('\n')).contains(kMarcaWhere);
    int orderBy = -1;
    for (int i = int(linhas.size()) - 1; i >= 0 && orderBy < 0; --i)
        if (linhas.at(i).contains(kMarcaOrderBy)) orderBy = i;
    // The former order goes: sorting twice must not leave two ORDER BY clauses.
    if (orderBy > 0) linhas = linhas.mid(0, orderBy);
    if (!temWhere) linhas << kMarcaWhere;
    QString campo = fieldName;
    campo.replace(QLatin1Char('"'), QLatin1String("\"\""));
    linhas << kMarcaOrderBy << QStringLiteral("ORDER BY \"") + campo + QLatin1Char('"') + direction;
    dataSet.close();
    dataSet.setSql(linhas);
    dataSet.open();
}
