#pragma once

struct sqlite3;

namespace suitedb {

// Registers the suite's stored procedures and functions on a connection (kelvo.pkg_kelvo,
// kelvo.pkg_erro, kelvo_fis.pkg_inconsistencia_contabil, kelvo_fro.descricao_equipamento, ...),
// creates the per-connection scratch tables (kelvo.clausula_in, kelvo.kelvo_session) and turns on
// foreign keys. Works on any connection, with or without the suite's schema; it also registers
// the engine's Oracle built-ins. Throws db::Error when the connection's file is not a database.
void registerRoutines(sqlite3 *connection);

// Makes the engine run registerRoutines on every connection opened from now on in this process,
// whoever opens it: the host program calls it before it loads the plug-in, so that a connection the
// plug-in opens by itself has the routines too without the plug-in knowing this module. A file
// that is not a database gets nothing (its opener reports it); any other failure fails the open.
// Idempotent.
void installRoutines();

} // namespace suitedb
