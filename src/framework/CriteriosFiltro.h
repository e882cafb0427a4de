#pragma once

// The criteria of the filter dialog read into a condition: the lines that follow the WHERE marker and
// the values they bind. Only the name of a column of the caller's list and a fixed operator reach
// the statement text; every value travels bound.

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace db {
class Field;
}

namespace filtro {

// How a value is read, by the class of the column it is compared with.
enum class Classe { Texto, Data, Numero };
Classe classeDe(const db::Field &field);

struct Coluna
{
    QString nome;
    Classe classe = Classe::Texto;
};

// One row of the dialog, as typed.
struct Criterio
{
    QString conector; // "E" or "OU"; ignored on the first row
    QString campo;
    QString operador; // one of operadores()
    QString valor1;
    QString valor2; // the upper bound of ENTRE
};

// A value that is no date: the user is told how to write one and the filter stops.
struct DataInvalida
{
};
// A criterion the statement cannot take: an unknown column or operator, a value that is no number,
// a list that cannot be read.
struct CriterioInvalido
{
};

// The operators in the list's order.
QStringList operadores();

// Names of the parameters that carry the criteria's values; the caller's own never start so.
bool ehValorDoFiltro(const QString &parametro);

struct Condicao
{
    QStringList linhas;                        // "WHERE " first, then one line per criterion
    QVector<QPair<QString, QVariant>> valores; // bound by name
};

// Throws DataInvalida or CriterioInvalido. With no criteria the condition is empty.
Condicao montaCondicao(const QVector<Criterio> &criterios, const QVector<Coluna> &colunas);

// The elements of a list written as in SQL: numbers as they are, texts in single quotes (a quote
// inside doubled), separated by commas; surrounding parentheses are optional.
QStringList elementosDaLista(QString texto);

} // namespace filtro
