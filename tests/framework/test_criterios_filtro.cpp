// The filter dialog's criteria read into a condition, without a screen or a database.
#include "framework/CriteriosFiltro.h"

#include <gtest/gtest.h>
#include <QDateTime>

using filtro::Classe;
using filtro::Criterio;

namespace {

// The class of a column decides how the text typed for it is read: "1500" for SALARIO becomes the
// number 1500.0, "1/2/2020" for ADMISSAO becomes midnight of 1 February 2020.
const QVector<filtro::Coluna> kColunas = {
    {QStringLiteral("NOME"), Classe::Texto},
    {QStringLiteral("ADMISSAO"), Classe::Data},
    {QStringLiteral("SALARIO"), Classe::Numero},
};

enum class Resultado { Condicao, DataInvalida, CriterioInvalido };

// Turns the two refusals into values, so that a table row can name the outcome it expects. The
// condition is assigned only when montaCondicao() returns; after a refusal it stays as the caller
// made it. Any other exception passes through and fails the test.
Resultado monta(const QVector<Criterio> &criterios, filtro::Condicao *condicao)
{
    try {
        *condicao = filtro::montaCondicao(criterios, kColunas);
        return Resultado::Condicao;
    } catch (const filtro::DataInvalida &) {
        return Resultado::DataInvalida;
    } catch (const filtro::CriterioInvalido &) {
        return Resultado::CriterioInvalido;
    }
}

} // namespace

// Values are bound and not written into the line: " ana " with CONTENDO loses its blanks and
// becomes the value "%ana%", and the doubled quote in 'O''Hara' becomes a single one. NULO binds
// nothing, even when a value was typed.
TEST(CriteriosFiltro, OneCriterionPerOperator)
{
    const struct
    {
        Criterio criterio;
        QString linha;
        QVariantList valores;
    } cases[] = {
        {{"", "nome", "CONTENDO", " ana ", ""}, "  \"NOME\" LIKE :FILTRO_VALOR_1", {"%ana%"}},
        {{"", "NOME", "INICIADO", "A", ""}, "  \"NOME\" LIKE :FILTRO_VALOR_1", {"A%"}},
        {{"", "NOME", "FINALIZADO", "A", ""}, "  \"NOME\" LIKE :FILTRO_VALOR_1", {"%A"}},
        {{"", "SALARIO", "MAIOR IGUAL", "1500", ""}, "  \"SALARIO\" >= :FILTRO_VALOR_1", {1500.0}},
        {{"", "NOME", "NULO", "ignorado", ""}, "  \"NOME\" IS NULL ", {}},
        {{"", "ADMISSAO", "ENTRE", "1/2/2020", "31/12/2020"},
         "  \"ADMISSAO\" BETWEEN :FILTRO_VALOR_1 AND :FILTRO_VALOR_2",
         {QDateTime(QDate(2020, 2, 1), QTime(0, 0)), QDateTime(QDate(2020, 12, 31), QTime(0, 0))}},
        {{"", "NOME", "DENTRO", "('O''Hara', 'Bia')", ""},
         "  \"NOME\" IN (:FILTRO_VALOR_1, :FILTRO_VALOR_2)",
         {"O'Hara", "Bia"}},
        {{"", "SALARIO", "DENTRO", "1, 2,3", ""},
         "  \"SALARIO\" IN (:FILTRO_VALOR_1, :FILTRO_VALOR_2, :FILTRO_VALOR_3)",
         {1.0, 2.0, 3.0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.criterio.operador.toStdString());
        filtro::Condicao condicao;
        // Stops the test here, as the lines and values of a refused criterion say nothing.
        ASSERT_EQ(monta({c.criterio}, &condicao), Resultado::Condicao);
        EXPECT_EQ(condicao.linhas, (QStringList{"WHERE ", c.linha}));
        QVariantList valores;
        for (const auto &valor : condicao.valores)
            valores << valor.second;
        EXPECT_EQ(valores, c.valores);
    }
}

// The connector of the first row is dropped, although it says OU; E and OU of the later rows
// become AND and OR. The parameter numbers run on across the rows, so the third row binds
// FILTRO_VALOR_3.
TEST(CriteriosFiltro, ConnectorsJoinTheRowsAfterTheFirst)
{
    filtro::Condicao condicao;
    ASSERT_EQ(monta({{"OU", "NOME", "IGUAL", "A", ""},
                     {"E", "SALARIO", "MENOR", "10", ""},
                     {"OU", "NOME", "DIFERENTE", "B", ""}},
                    &condicao),
              Resultado::Condicao);
    EXPECT_EQ(condicao.linhas,
              (QStringList{"WHERE ", "  \"NOME\" = :FILTRO_VALOR_1", "AND  \"SALARIO\" < :FILTRO_VALOR_2",
                           "OR  \"NOME\" <> :FILTRO_VALOR_3"}));
    // A parameter is recognised as the filter's by its name alone, which keeps it apart from the
    // statement's own ones such as EMPRESA.
    EXPECT_TRUE(filtro::ehValorDoFiltro(condicao.valores.at(2).first));
    EXPECT_FALSE(filtro::ehValorDoFiltro(QStringLiteral("EMPRESA")));
}

// A bad date has an outcome of its own, for the second bound of ENTRE as well. 31/02/2020 has the
// right form but is no day of the calendar.
TEST(CriteriosFiltro, RefusesWhatTheStatementCannotTake)
{
    const struct
    {
        const char *nome;
        Criterio criterio;
        Resultado esperado;
    } cases[] = {
        {"column outside the list", {"", "SENHA", "IGUAL", "x", ""}, Resultado::CriterioInvalido},
        {"column text as SQL", {"", "NOME\" OR 1=1 --", "IGUAL", "x", ""}, Resultado::CriterioInvalido},
        {"unknown operator", {"", "NOME", "LIKE", "x", ""}, Resultado::CriterioInvalido},
        {"number that is no number", {"", "SALARIO", "IGUAL", "dez", ""}, Resultado::CriterioInvalido},
        {"date that is no date", {"", "ADMISSAO", "IGUAL", "31/02/2020", ""}, Resultado::DataInvalida},
        {"second bound no date", {"", "ADMISSAO", "ENTRE", "1/1/2020", "x"}, Resultado::DataInvalida},
        {"list with an empty element", {"", "SALARIO", "DENTRO", "1,,2", ""}, Resultado::CriterioInvalido},
        {"list with an open quote", {"", "NOME", "DENTRO", "'abc", ""}, Resultado::CriterioInvalido},
        {"text after a quoted element", {"", "NOME", "DENTRO", "'a' b", ""}, Resultado::CriterioInvalido},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.nome);
        filtro::Condicao condicao;
        EXPECT_EQ(monta({c.criterio}, &condicao), c.esperado);
    }
    // No criteria is a valid filter: it gives no lines at all, not a lone WHERE.
    filtro::Condicao vazia;
    ASSERT_EQ(monta({}, &vazia), Resultado::Condicao);
    EXPECT_TRUE(vazia.linhas.isEmpty());
}
