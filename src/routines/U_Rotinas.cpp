/*
 * Serves the screens with shared lookups, next numbers, IN-clause rows and a few pure value
 * helpers. SQL text comes from named statements, and the two generic lookups build theirs from one
 * template through lookupStatement. textOf gives values one common text form, which BuscaValor
 * binds as its key and RegistroAlterado compares. Failures take three ways: LogotipoEmpresa and
 * ProximoCodigo turn them into an empty result or 0, ProximaSequence words them for the user, and
 * the rest let them pass to the caller.
 */
#include "routines/U_Rotinas.h"

#include "platform/db/Error.h"
#include "platform/db/Format.h"
#include "platform/db/Query.h"
#include "platform/db/Statements.h"

#include <QBuffer>
#include <QtEndian>

namespace {

// Plain text of a value as the routines compare and bind it: null as empty text, numbers with the
// decimal separator, date-times as short date plus a time that is not midnight.
QString textOf(const QVariant &value)
{
    // Null and empty text come out the same, so RegistroAlterado sees no change when a null field
    // is left holding an empty string.
    if (!value.isValid() || value.isNull()) return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return db::floatToText(value.toDouble());
    case QMetaType::QDateTime:
        return db::dateTimeToText(value.toDateTime());
    case QMetaType::QDate:
        // A plain date takes midnight, the time that is left out of the text, so it reads the same
        // as a date-time of that day at 00:00.
        return db::dateTimeToText(QDateTime(value.toDate(), QTime(0, 0)));
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QByteArray:
        return QString::fromUtf8(value.toByteArray());
    default:
        return value.toString();
    }
}

// Changes only a to z. Accented letters keep their case, so "João" becomes "JOãO".
QString asciiUpper(const QString &text)
{
    QString out = text;
    for (QChar &ch : out)
        if (ch >= QLatin1Char('a') && ch <= QLatin1Char('z')) ch = QChar(ch.unicode() - 'a' + 'A');
    return out;
}

// The select list, table and key column go in as the template's first, second and third arguments,
// in one arg call, so a percent sign inside one of them is not taken for a place marker.
QStringList lookupStatement(const QString &tabela, const QString &selecao, const QString &campoChave,
                            const QString &condicao)
{
    QStringList lines{
        db::statement(QStringLiteral("U_Rotinas/BuscaValor")).trimmed().arg(selecao, tabela, campoChave)};
    // The parentheses keep an OR inside the condition from widening the search: without them, "A =
    // 1 OR B = 2" would also bring in rows with another key.
    if (!condicao.isEmpty()) lines << QStringLiteral("AND (") + condicao + QLatin1Char(')');
    return lines;
}

} // namespace

QString NomeEmpresa(double codigoEmpresa)
{
    // Zero and negative codes mean all companies and are answered without a query. A positive code
    // that is not found gives an empty name instead.
    if (codigoEmpresa <= 0) return QStringLiteral("<Todas>");
    db::Query q(nullptr, kDatabaseName);
    q.setSql(db::statementLines(QStringLiteral("U_Rotinas/NomeEmpresa")));
    q.param(QStringLiteral("empresa")).setAsFloat(codigoEmpresa);
    q.open();
    if (q.isEmpty()) return {};
    return asciiUpper(q.fieldByName(QStringLiteral("NOME")).asString());
}

QImage LogotipoEmpresa()
{
    try {
        db::Query q(nullptr, kDatabaseName);
        q.setSql(db::statementLines(QStringLiteral("U_Rotinas/LogotipoEmpresa")));
        q.open();
        if (q.isEmpty() || q.fieldByName(QStringLiteral("LOGOTIPO")).isNull()) return {};
        // The container header is recognised by three little-endian fields: 1, 256 and the length
        // of what follows, so a value of 1008 bytes must hold 1000 at offset 4. A plain bitmap
        // file starts with the letters BM, which do not read as 1, and is left whole.
        QByteArray bytes = q.fieldByName(QStringLiteral("LOGOTIPO")).value().toByteArray();
        // Pictures stored through an OLE container carry an 8-byte header before the bitmap file.
        if (bytes.size() > 8 && qFromLittleEndian<quint16>(bytes.constData()) == 1 &&
            qFromLittleEndian<quint16>(bytes.constData() + 2) == 256 &&
            qFromLittleEndian<quint32>(bytes.constData() + 4) == quint32(bytes.size() - 8))
            bytes.remove(0, 8);
        QImage image;
        // Unreadable bytes give the same null image as a missing logo, so the caller needs a
        // single test.
        if (!image.loadFromData(bytes, "BMP")) return {};
        return image;
    } catch (...) {
        // A company without a readable logo prints without one.
        return {};
    }
}

QString UsuarioBanco()
{
    db::Query q(nullptr, kDatabaseName);
    q.setSql(db::statementLines(QStringLiteral("U_Rotinas/UsuarioBanco")));
    q.open();
    return q.fieldByName(QStringLiteral("USER")).asString();
}

// Reads the first column of the first row only; if several rows match, the database decides which
// one that is. An invalid QVariant means that no row was found.
QVariant BuscaValor(const QString &tabela, const QString &expressao, const QString &campoChave,
                    const QString &condicao, const QVariant &valorChave)
{
    db::Query q(nullptr, kDatabaseName);
    q.setSql(lookupStatement(tabela, expressao, campoChave, condicao));
    // The key is bound as text here, whereas BuscaRegistro binds it with its own type.
    q.param(QStringLiteral("1")).setAsString(textOf(valorChave));
    q.open();
    if (q.isEmpty()) return {};
    return q.field(0)->value();
}

// Copies the first matching row into parameters that the caller owns, because the query and its
// fields end with the call. A null pointer means that no row was found.
std::unique_ptr<db::Params> BuscaRegistro(const QString &tabela, const QString &campos,
                                          const QString &campoChave, const QString &condicao,
                                          const QVariant &valorChave)
{
    db::Query q(nullptr, kDatabaseName);
    q.setSql(lookupStatement(tabela, campos, campoChave, condicao));
    q.param(QStringLiteral("1")).setValue(valorChave);
    q.open();
    if (q.isEmpty()) return nullptr;
    auto result = std::make_unique<db::Params>();
    QStringList names;
    for (int i = 0; i < q.fieldCount(); ++i)
        names << q.field(i)->name();
    // The names go in first: the next loop reaches each parameter by the field's position.
    result->reset(names);
    for (int i = 0; i < q.fieldCount(); ++i) {
        db::Param &p = (*result)[i];
        p.setDataType(q.field(i)->type());
        p.setAsString(q.field(i)->isNull() ? QString() : q.field(i)->asString());
    }
    return result;
}

QVariant EmpresaAtual()
{
    db::Query q(nullptr, kDatabaseName);
    q.setSql(db::statementLines(QStringLiteral("U_Rotinas/EmpresaAtual")));
    q.open();
    return QVariant(qint32(q.fieldByName(QStringLiteral("EMPRESA")).asInteger()));
}

// The name is placed in the SQL text, not bound. The specific handlers stand before the one for
// db::Error, and db::Abort leaves unchanged, so it never turns into a message here.
double ProximaSequence(const QString &nomeSequence)
{
    const QString nome = nomeSequence.trimmed();
    try {
        db::Query q(nullptr, kDatabaseName);
        q.setSql(db::statement(QStringLiteral("U_Rotinas/ProximaSequence")).arg(nome));
        q.open();
        return q.fieldByName(QStringLiteral("SEQUENCIAL")).asFloat();
    } catch (const db::Abort &) {
        throw;
    } catch (const db::SyntaxError &) {
        // A name that is empty or malformed breaks the statement itself, so a syntax error is
        // reported as a sequence that does not exist.
        throw db::Error(QStringLiteral("Sequence ") + nome + QStringLiteral(" não existe!"));
    } catch (const db::Error &e) {
        // ORA-02289 is Oracle's code for a sequence that does not exist.
        if (e.message().contains(QLatin1String("ORA-02289")))
            throw db::Error(QStringLiteral("Sequence ") + nome + QStringLiteral(" não existe!"));
        // The sequence exists and its number could not be drawn (a full disk, a lock, a lost
        // connection, its last number reached): that reason is what the user reads.
        const QString prefixo = QStringLiteral("O número da sequência %1 não pôde ser gerado.").arg(nome);
        // These errors go on as they are. The prefix test keeps a message that already has the
        // opening sentence from getting it twice; other errors gain it but keep their statement
        // and kind.
        if (e.kind() == db::Error::Kind::Busy || e.kind() == db::Error::Kind::Connection ||
            e.message().startsWith(prefixo))
            throw;
        db::raise(prefixo + QLatin1Char(' ') + e.message(), e.statement(), e.kind());
    } catch (...) {
        throw db::Error(QStringLiteral("Sequence ") + nome + QStringLiteral(" não existe!"));
    }
}

double ProximoCodigo(const QString &campo, const QString &tabela)
{
    try {
        db::Query q(nullptr, kDatabaseName);
        q.setSql(
            db::statement(QStringLiteral("U_Rotinas/ProximoCodigo")).arg(campo.trimmed(), tabela.trimmed()));
        q.open();
        return q.fieldByName(QStringLiteral("SEQUENCIAL")).asFloat();
    } catch (...) {
        return 0; // callers take 0 as "no key"
    }
}

QDateTime DataHoraServidor()
{
    db::Query q(nullptr, kDatabaseName);
    q.setSql(db::statementLines(QStringLiteral("U_Rotinas/DataHoraServidor")));
    q.open();
    return q.fieldByName(QStringLiteral("Data")).asDateTime();
}

// Tells whether the pending record differs from its start. An edit compares old and new values,
// while an insert counts any filled field, defaults included. Blobs go by their modified flag and
// are not compared by content.
bool RegistroAlterado(const db::Query *query)
{
    if (!query || !query->isActive() || query->isEmpty()) return false;
    const auto state = query->state();
    for (int i = 0; i < query->fieldCount(); ++i) {
        const db::Field *f = query->field(i);
        if (f->isBlob()) {
            if (f->isModified()) return true;
            continue;
        }
        if (state == db::Query::State::Edit) {
            if (textOf(f->value()) != textOf(f->oldValue())) return true;
        } else if (state == db::Query::State::Insert) {
            if (!f->isNull()) return true;
        }
    }
    return false;
}

// InsereClausulaIn only adds rows, so a key that is used again has to be cleared first or its
// earlier values stay in the set.
void LimpaClausulaIn(qint32 chave)
{
    db::Query q(nullptr, kDatabaseName);
    q.setSql(db::statementLines(QStringLiteral("U_Rotinas/LimpaClausulaIn")));
    q.param(QStringLiteral("Chave")).setAsInteger(chave);
    q.execSql();
}

void InsereClausulaIn(qint32 chave, const QVariant &valor)
{
    // The accepted kinds are those of the variant codes the suite has always passed: small and
    // 32-bit integers, floats, currency and bytes as numbers; date-times; texts.
    QString coluna;
    // Each text closes the column list of the INSERT, and its first word decides below how the
    // value is bound. A 64-bit integer is not among the kinds and ends in the exception, so
    // convert it before the call.
    switch (valor.typeId()) {
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::Float:
    case QMetaType::Double:
    case QMetaType::UChar:
        coluna = QStringLiteral("NUMERO ) ");
        break;
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        coluna = QStringLiteral("DATA )");
        break;
    case QMetaType::QString:
    case QMetaType::QByteArray:
        coluna = QStringLiteral("CARACTER ) ");
        break;
    default:
        throw db::Error(QStringLiteral("Tipo de dado inválido!"));
    }
    db::Query q(nullptr, kDatabaseName);
    q.setSql(QStringList{QStringLiteral("INSERT INTO KELVO.CLAUSULA_IN ( CHAVE , "), coluna,
                         QStringLiteral("VALUES ( :CHAVE , :DADOS )")});
    q.param(QStringLiteral("CHAVE")).setAsInteger(chave);
    // Bound with its own type: a number as text ("1,5" with the decimal comma) is no number to a
    // server that types the parameter from its column.
    db::Param &dados = q.param(QStringLiteral("DADOS"));
    if (coluna.startsWith(QLatin1String("NUMERO")))
        dados.setAsFloat(valor.toDouble());
    else if (valor.typeId() == QMetaType::QDate)
        dados.setAsDateTime(QDateTime(valor.toDate(), QTime(0, 0)));
    else if (coluna.startsWith(QLatin1String("DATA")))
        dados.setAsDateTime(valor.toDateTime());
    else
        dados.setAsString(textOf(valor));
    q.execSql();
}

// Returns one "name=value" line per parameter, then runs the delete statement, so the caller has
// to keep the text.
QString LeParametrosSessao()
{
    db::Query q(nullptr, kDatabaseName);
    q.setSql(db::statementLines(QStringLiteral("U_Rotinas/LeParametrosSessao")));
    q.open();
    QString text;
    for (q.first(); !q.eof(); q.next()) {
        QString name = q.fieldByName(QStringLiteral("NAME")).asString();
        // The marker is removed wherever it stands: "*BDE*X" gives "X".
        name.remove(QStringLiteral("*BDE*"));
        text +=
            name + QLatin1Char('=') + q.fieldByName(QStringLiteral("C_VALUE")).asString() + QLatin1Char('\n');
    }
    q.close();
    q.setSql(db::statementLines(QStringLiteral("U_Rotinas/ApagaParametrosSessao")));
    q.execSql();
    return text;
}

// Both results are computed before the call, whichever is returned. As text, "0" is false, "2" is
// true, and "true" or "false" count in any case; other text that is not a number throws.
QVariant Iif(const QVariant &condicao, const QVariant &seVerdadeiro, const QVariant &seFalso)
{
    bool verdadeiro = false;
    if (condicao.typeId() == QMetaType::Bool)
        verdadeiro = condicao.toBool();
    else if (condicao.typeId() == QMetaType::QString) {
        bool ok = false;
        const double d = db::textToFloat(condicao.toString(), &ok);
        if (ok)
            verdadeiro = d != 0;
        else if (condicao.toString().compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0)
            verdadeiro = true;
        else if (condicao.toString().compare(QStringLiteral("false"), Qt::CaseInsensitive) != 0)
            throw db::ConversionError(QStringLiteral("Não foi possível converter \"%1\" em valor lógico.")
                                          .arg(condicao.toString()));
    } else
        verdadeiro = condicao.toDouble() != 0;
    return verdadeiro ? seVerdadeiro : seFalso;
}

// Both inserts go in through one arg call, so a percent sign in the holders' names stays as it is.
// Without holders the parentheses vanish too.
QString MensagemOrdemEmUso(const QString &holders, bool digitacaoMantida)
{
    return QStringLiteral(
               "A Ordem de Serviço está em uso por outra estação de trabalho%1. Nada foi gravado%2. "
               "Tente novamente em alguns instantes.")
        .arg(holders.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(holders),
             digitacaoMantida ? QStringLiteral(" e o que foi digitado foi mantido") : QString());
}
