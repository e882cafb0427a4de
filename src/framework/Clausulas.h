#pragma once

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
