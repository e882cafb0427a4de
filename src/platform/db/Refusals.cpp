#include "platform/db/Refusals.h"

#include "platform/db/Error.h"
#include "platform/db/Secrets.h"

#include <QLoggingCategory>

namespace db {

namespace {

Q_LOGGING_CATEGORY(lcRefusal, "ordemservico.db.refusal")

QString named(const QString &object)
{
    return object.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(object);
}

} // namespace

QString refusalMessage(Refusal refusal, const QString &object, int limit)
{
    switch (refusal) {
    case Refusal::ValueTooLong:
        if (limit > 0)
            return QStringLiteral(
                       "Nada foi gravado: um texto passa de %1 caracteres, o máximo que o seu campo%2 "
                       "comporta.")
                .arg(limit)
                .arg(named(object));
        return QStringLiteral("Nada foi gravado: um texto é mais longo do que o seu campo%1 comporta.")
            .arg(named(object));
    case Refusal::NumericOverflow:
        return QStringLiteral("Nada foi gravado: um número tem mais dígitos do que o seu campo%1 comporta.")
            .arg(named(object));
    case Refusal::NotNull:
        return QStringLiteral("Nada foi gravado: um campo obrigatório%1 ficou sem valor.").arg(named(object));
    case Refusal::Unique:
        return QStringLiteral("Nada foi gravado: já existe um registro com o mesmo valor%1.")
            .arg(named(object));
    case Refusal::ForeignKey:
        return QStringLiteral(
                   "Nada foi gravado: um código informado não existe no seu cadastro, ou o registro "
                   "ainda é usado por outro%1.")
            .arg(named(object));
    case Refusal::Check:
        return QStringLiteral("Nada foi gravado: um valor não atende a uma regra do banco de dados%1.")
            .arg(named(object));
    case Refusal::DiskFull:
        return QStringLiteral("Nada foi gravado: não há espaço livre no disco do banco de dados.");
    case Refusal::ReadOnly:
        return QStringLiteral("Nada foi gravado: o banco de dados está somente para leitura.");
    case Refusal::SequenceExhausted:
        return QStringLiteral("Nada foi gravado: a sequência de números chegou ao seu valor máximo.");
    case Refusal::None:
        break;
    }
    return {};
}

QString oracleObjectName(const QString &engineName)
{
    QString name = engineName.trimmed().toUpper();
    name.replace(QLatin1String("__"), QLatin1String("."));
    return name;
}

void logEngineRefusal(const QString &engineText, const QString &statement)
{
    qCWarning(lcRefusal).noquote() << maskSecrets(engineText) << "--" << maskSecrets(statement).simplified();
}

} // namespace db
