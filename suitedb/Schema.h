#pragma once

#include <QString>

struct sqlite3;

namespace suitedb {

// The role that the library enables when it opens a connection by itself.
inline constexpr char kRoleName[] = "KELVO_USER";

// Runs SQL text of one or more statements; throws db::Error with the engine's message.
void exec(sqlite3 *db, const char *sql);

// Creates the suite's tables, views and sequences, then the secondary indexes. Existing objects
// are kept, so it is safe on a database that already has the schema.
void createSchema(sqlite3 *db);
void createIndexes(sqlite3 *db);
// Drops the secondary indexes of createIndexes() (a bulk load runs faster without them).
void dropIndexes(sqlite3 *db);

// A role password is 29 upper-case letters and digits.
bool isValidRolePassword(const QString &password);
// Stores the role with a salted hash of its password, replacing an earlier one. The password
// itself is kept nowhere and never appears in an error message.
void setRolePassword(sqlite3 *db, const QString &role, const QString &password);

} // namespace suitedb
