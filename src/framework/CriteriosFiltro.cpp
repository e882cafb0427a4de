/*
 * Turns typed criteria into the lines of a WHERE clause and the named values they bind. For each
 * row montaCondicao looks up the operator in kOperadores and the field in the caller's columns,
 * converts the value by the column's class through valorDaClasse, and puts a numbered parameter in
 * its place. Lists go through elementosDaLista first. Bad input leaves by exception, so a
 * half-built condition is never returned.
 */
#include "framework/CriteriosFiltro.h"

#include "platform/db/Format.h"
#include "platform/db/Query.h"
#include "platform/db/SqlNames.h"

#include <QDate>
#include <QDateTime>

namespace filtro {

namespace {

// Shared by montaCondicao, which builds the names, and ehValorDoFiltro, which recognises them;
// both must keep using the same prefix.
const QString kPrefixoValor = QStringLiteral("FILTRO_VALOR_");

struct Operador
{
    const char *nome;
    const char *sql;
};

// operadores() lists the names in this order, and montaCondicao matches them exactly, case
// included. Three names share LIKE and differ only in where montaCondicao puts the %.
constexpr Operador kOperadores[] = {
    {"CONTENDO", "LIKE"},   {"DENTRO", "IN"}, {"DIFERENTE", "<>"},   {"ENTRE", "BETWEEN"},
    {"FINALIZADO", "LIKE"}, {"IGUAL", "="},   {"INICIADO", "LIKE"},  {"MAIOR", ">"},
    {"MAIOR IGUAL", ">="},  {"MENOR", "<"},   {"MENOR IGUAL", "<="}, {"NULO", "IS NULL"},
};

QVariant valorDaClasse(Classe classe, const QString &texto)
{
    switch (classe) {
    case Classe::Texto:
        return texto;
    case Classe::Data: {
        // Day before month: 5/3/2024 is 5 March, bound as midnight of that day. 31/2/2024 is no
        // date and throws.
        const QDate data = QDate::fromString(texto, QStringLiteral("d/M/yyyy"));
        if (!data.isValid()) throw DataInvalida();
        return QDateTime(data, QTime(0, 0));
    }
    case Classe::Numero: {
        bool ok = false;
        const double numero = db::textToFloat(texto, &ok);
        if (!ok) throw CriterioInvalido();
        return numero;
    }
    }
    return {};
}

} // namespace

Classe classeDe(const db::Field &field)
{
    switch (field.type()) {
    case db::ColumnType::String:
    case db::ColumnType::Memo:
        return Classe::Texto;
    case db::ColumnType::DateTime:
        return Classe::Data;
    // Every type not named above is read as a number, so a column type added later lands here
    // unless it gets its own case.
    default:
        return Classe::Numero;
    }
}

QStringList operadores()
{
    QStringList nomes;
    for (const Operador &operador : kOperadores)
        nomes << QLatin1String(operador.nome);
    return nomes;
}

bool ehValorDoFiltro(const QString &parametro)
{
    return parametro.startsWith(kPrefixoValor, Qt::CaseInsensitive);
}

QStringList elementosDaLista(QString texto)
{
    texto = texto.trimmed();
    // Only a matching outer pair is dropped, so "(1, 2)" and "1, 2" read the same.
    if (texto.startsWith(QLatin1Char('(')) && texto.endsWith(QLatin1Char(')')))
        texto = texto.mid(1, texto.size() - 2);
    QStringList elementos;
    QString atual;
    // entreAspas is true while a quote is open; citado stays true after it closes, until the
    // comma, and marks the element as a quoted one.
    bool entreAspas = false;
    bool citado = false;
    // Ends the current element. An unquoted one must have content, so "1,,2", a trailing comma and
    // an empty list all throw, while '' is accepted as an empty text.
    const auto fecha = [&] {
        const QString elemento = citado ? atual : atual.trimmed();
        if (!citado && elemento.isEmpty()) throw CriterioInvalido();
        elementos << elemento;
        atual.clear();
        citado = false;
    };
    // Traced on 'd''agua', 'x': the doubled quote adds one quote and skips its twin, the next
    // single one closes the text, and the comma stores d'agua; x follows as the second element.
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar ch = texto.at(i);
        if (entreAspas) {
            if (ch != QLatin1Char('\''))
                atual += ch;
            else if (i + 1 < texto.size() && texto.at(i + 1) == QLatin1Char('\''))
                atual += texto.at(++i);
            else
                entreAspas = false;
        } else if (ch == QLatin1Char('\'')) {
            // A quote may only open an element: ab'c' and 'a''b' 'c' throw. Blanks between the
            // comma and the quote are discarded below.
            if (citado || !atual.trimmed().isEmpty()) throw CriterioInvalido();
            atual.clear();
            entreAspas = citado = true;
        } else if (ch == QLatin1Char(',')) {
            fecha();
        } else if (citado && !ch.isSpace()) {
            throw CriterioInvalido();
        } else {
            atual += ch;
        }
    }
    if (entreAspas) throw CriterioInvalido();
    // No comma follows the last element, so it is closed here.
    fecha();
    return elementos;
}

Condicao montaCondicao(const QVector<Criterio> &criterios, const QVector<Coluna> &colunas)
{
    Condicao condicao;
    // Stores the value and returns its placeholder. The number is taken before the append, so the
    // first value gets :FILTRO_VALOR_1, and numbering runs on across all criteria, which keeps the
    // names unique.
    const auto lugar = [&condicao](const QVariant &valor) {
        const QString nome = kPrefixoValor + QString::number(condicao.valores.size() + 1);
        condicao.valores << qMakePair(nome, valor);
        return QLatin1Char(':') + nome;
    };
    bool primeiro = true;
    for (const Criterio &criterio : criterios) {
        const QString nomeConector = criterio.conector.trimmed();
        const QString conector = primeiro                              ? QString()
                                 : nomeConector == QLatin1String("E")  ? QStringLiteral("AND")
                                 : nomeConector == QLatin1String("OU") ? QStringLiteral("OR")
                                                                       : QString();
        const QString nomeOperador = criterio.operador.trimmed();
        const Operador *operador = nullptr;
        for (const Operador &candidato : kOperadores)
            if (nomeOperador == QLatin1String(candidato.nome)) operador = &candidato;
        // Only a column of the caller's own list reaches the statement text.
        const QString nomeCampo = criterio.campo.trimmed();
        const Coluna *coluna = nullptr;
        // Case is ignored in the match, but the statement later quotes the caller's spelling of
        // the name, not the typed one.
        for (const Coluna &candidata : colunas)
            if (candidata.nome.compare(nomeCampo, Qt::CaseInsensitive) == 0) coluna = &candidata;
        if (!operador || !coluna) throw CriterioInvalido();

        // The wildcards join the bound value, not the statement: AB becomes AB%, %AB or %AB%. They
        // are added before the conversion by class, so a date column answers these three operators
        // with DataInvalida.
        QString valor = criterio.valor1.trimmed();
        if (nomeOperador == QLatin1String("INICIADO"))
            valor = valor + QLatin1Char('%');
        else if (nomeOperador == QLatin1String("FINALIZADO"))
            valor = QLatin1Char('%') + valor;
        else if (nomeOperador == QLatin1String("CONTENDO"))
            valor = QLatin1Char('%') + valor + QLatin1Char('%');

        QString lugarDoValor;
        if (nomeOperador == QLatin1String("NULO")) {
            // no value
        } else if (nomeOperador == QLatin1String("ENTRE")) {
            // One after the other: the operands of a + are evaluated in no set order, and the
            // parameters are numbered as they are drawn.
            const QString de = lugar(valorDaClasse(coluna->classe, valor));
            const QString ate = lugar(valorDaClasse(coluna->classe, criterio.valor2.trimmed()));
            lugarDoValor = de + QStringLiteral(" AND ") + ate;
        } else if (nomeOperador == QLatin1String("DENTRO")) {
            // Each element gets its own parameter: as the first criterion, "1, 2" on a numeric
            // column gives (:FILTRO_VALOR_1, :FILTRO_VALOR_2). The parentheses are never empty,
            // since elementosDaLista throws rather than return no elements.
            QStringList lugares;
            for (const QString &elemento : elementosDaLista(valor))
                lugares << lugar(valorDaClasse(coluna->classe, elemento));
            lugarDoValor = QLatin1Char('(') + lugares.join(QStringLiteral(", ")) + QLatin1Char(')');
        } else {
            lugarDoValor = lugar(valorDaClasse(coluna->classe, valor));
        }

        // Written inside the loop so that no criteria means no WHERE line either.
        if (primeiro) condicao.linhas << QStringLiteral("WHERE ");
        // For NULO the value part is empty and the line ends with IS NULL, whatever was typed in
        // valor1.
        condicao.linhas << conector + QStringLiteral("  ") + db::quoteIdentifier(coluna->nome) +
                               QLatin1Char(' ') + QLatin1String(operador->sql) + QLatin1Char(' ') +
                               lugarDoValor;
        primeiro = false;
    }
    return condicao;
}

} // namespace filtro
