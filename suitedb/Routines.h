#pragma once

struct sqlite3;

namespace suitedb {

// Registers the suite's stored procedures and functions on a connection (kelvo.pkg_kelvo,
// kelvo.pkg_erro, kelvo_fis.pkg_inconsistencia_contabil, kelvo_fro.descricao_equipamento, ...),
// creates the per-connection scratch tables (kelvo.clausula_in, kelvo.kelvo_session) and turns on
// foreign keys. Works on any connection, with or without the suite's schema; it also registers
// the engine's Oracle built-ins. Throws db::Error when the connection's file is not a database.
// Has the signature of db::sqlite::ConnectionInitializer.
void registerRoutines(sqlite3 *connection);

// Adds registerRoutines to the initializers that the engine runs on every connection it opens.
// Idempotent.
void installRoutines();

} // namespace suitedb
