#pragma once

#include <QString>

namespace db {

// Why an engine refused a write, whatever the engine: the user reads one Portuguese sentence for
// each, the same on every engine; the engine's own text goes to the log only.
enum class Refusal {
    None,
    ValueTooLong,
    NumericOverflow,
    NotNull,
    Unique,
    ForeignKey,
    Check,
    DiskFull,
    ReadOnly,
    SequenceExhausted
};

// The sentence the user reads. `object` names the column or the rule where the engine tells it
// (KELVO_FRO.ORDEM_SERVICO.CODIGO_EMPRESA); `limit` is a text column's length, where known.
QString refusalMessage(Refusal refusal, const QString &object = {}, int limit = 0);

// A table of the embedded engine (kelvo_fro__ordem_servico.SERVICO) by its Oracle name
// (KELVO_FRO.ORDEM_SERVICO.SERVICO).
QString oracleObjectName(const QString &engineName);

// Writes the engine's own text of a refusal (and the statement) to the log, secrets masked.
void logEngineRefusal(const QString &engineText, const QString &statement);

} // namespace db
