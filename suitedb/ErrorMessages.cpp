/*
 * Turns the text of a constraint violation raised by SQLite or Oracle into a Portuguese sentence
 * for the user. An ordered table pairs a regular expression with a message function, and the
 * lookup walks it from the top. The first pattern found in the text hands its captures to the
 * function, which rewrites the names to Oracle's dotted upper-case form and fills a template. The
 * table is built once and only read afterwards.
 */
#include "suitedb/ErrorMessages.h"

#include <QRegularExpression>

namespace suitedb {

namespace {

// kelvo_fro__ordem_servico.CODIGO_EMPRESA -> KELVO_FRO.ORDEM_SERVICO.CODIGO_EMPRESA;
// "KELVO_FRO"."ORDEM_SERVICO" -> KELVO_FRO.ORDEM_SERVICO
QString oracleName(QString name)
{
    name.remove(QLatin1Char('"'));
    name.replace(QLatin1String("__"), QLatin1String("."));
    return name.trimmed().toUpper();
}

// Splits TABLE.COLUMN (the last dot) into its parts.
QString columnOf(const QString &qualified)
{
    return qualified.section(QLatin1Char('.'), -1);
}
// KELVO_FRO.ORDEM_SERVICO.CODIGO_EMPRESA gives KELVO_FRO.ORDEM_SERVICO here and CODIGO_EMPRESA in
// columnOf. A name without a dot gives an empty table, while columnOf returns it whole.
QString tableOf(const QString &qualified)
{
    return qualified.section(QLatin1Char('.'), 0, -2);
}

QString duplicate(const QString &where)
{
    return QStringLiteral(
               "OPERAÇÃO NÃO PERMITIDA! Já existe um registro com o mesmo valor (%1). Por favor verifique.")
        .arg(where);
}

QString missingValue(const QString &qualified)
{
    return QStringLiteral("ATENÇÃO! É necessário informar o campo %1 (%2). Por favor verifique.")
        .arg(columnOf(qualified), tableOf(qualified));
}

QString invalidValue(const QString &rule)
{
    return QStringLiteral("ATENÇÃO! Valor inválido: a regra %1 não foi atendida. Por favor verifique.")
        .arg(rule);
}

struct Rule
{
    QRegularExpression pattern;
    // A plain function pointer, so a lambda in the table converts to it only while it captures
    // nothing; whatever a message needs must come from the match.
    QString (*message)(const QRegularExpressionMatch &);
};

const QList<Rule> &rules()
{
    // Built on the first call, so the patterns are constructed once and not for every error.
    static const QList<Rule> list = {
        {QRegularExpression(QStringLiteral("UNIQUE constraint failed: ([^\\r\\n]+)")),
         [](const QRegularExpressionMatch &m) {
             // SQLite lists the columns of a composite key with commas: "kelvo__x.A, kelvo__x.B"
             // becomes "KELVO.X.A, KELVO.X.B". The blank after the comma goes in oracleName's
             // trim.
             QStringList columns = m.captured(1).split(QLatin1Char(','), Qt::SkipEmptyParts);
             for (QString &column : columns)
                 column = oracleName(column);
             return duplicate(columns.join(QLatin1String(", ")));
         }},
        {QRegularExpression(QStringLiteral("ORA-00001:[^(]*\\(([^)]+)\\)")),
         [](const QRegularExpressionMatch &m) { return duplicate(oracleName(m.captured(1))); }},
        {QRegularExpression(QStringLiteral("ORA-02291:[^(]*\\(([^)]+)\\)")),
         [](const QRegularExpressionMatch &m) {
             // Oracle puts the constraint's name in the parentheses, not a column's, so it is
             // shown whole instead of being split into table and column.
             return QStringLiteral("OPERAÇÃO NÃO PERMITIDA! O registro relacionado não foi encontrado (%1). "
                                   "Por favor verifique.")
                 .arg(oracleName(m.captured(1)));
         }},
        {QRegularExpression(QStringLiteral("ORA-02292:[^(]*\\(([^)]+)\\)")),
         [](const QRegularExpressionMatch &m) {
             return QStringLiteral(
                        "OPERAÇÃO NÃO PERMITIDA! O registro possui registros dependentes e não pode ser "
                        "excluído ou alterado (%1). Por favor verifique.")
                 .arg(oracleName(m.captured(1)));
         }},
        // The embedded engine does not say which side of the relation failed.
        {QRegularExpression(QStringLiteral("FOREIGN KEY constraint failed")),
         [](const QRegularExpressionMatch &) {
             return QStringLiteral(
                 "OPERAÇÃO NÃO PERMITIDA! O registro faz referência a um registro inexistente "
                 "ou possui registros dependentes. Por favor verifique.");
         }},
        {QRegularExpression(QStringLiteral("NOT NULL constraint failed: ([\\w.]+)")),
         [](const QRegularExpressionMatch &m) { return missingValue(oracleName(m.captured(1))); }},
        {QRegularExpression(QStringLiteral("ORA-01400:[^(]*\\(([^)]+)\\)")),
         [](const QRegularExpressionMatch &m) { return missingValue(oracleName(m.captured(1))); }},
        {QRegularExpression(QStringLiteral("CHECK constraint failed: ([^\\r\\n]+)")),
         [](const QRegularExpressionMatch &m) { return invalidValue(m.captured(1).trimmed()); }},
        {QRegularExpression(QStringLiteral("ORA-02290:[^(]*\\(([^)]+)\\)")),
         [](const QRegularExpressionMatch &m) { return invalidValue(oracleName(m.captured(1))); }},
    };
    return list;
}

} // namespace

QString userErrorMessage(const QString &technical)
{
    // Table order decides, not position in the text: when a text holds two violations, the one
    // whose rule stands higher is reported.
    for (const Rule &rule : rules()) {
        const QRegularExpressionMatch match = rule.pattern.match(technical);
        if (match.hasMatch()) return rule.message(match);
    }
    return technical;
}

} // namespace suitedb
