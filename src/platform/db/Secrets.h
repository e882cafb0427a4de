#pragma once

#include <QString>
#include <QStringList>

namespace db {

// Masks every secret a text may carry, the one masking of the programs: of a connection's password,
// "scheme://user:password@host" keeps the user, and the value of "password=" (also "sslpassword=", a
// URI's query, quoted or not) becomes "***"; in a statement, the password after IDENTIFIED BY and the
// second argument of ora_set_role(role, password), wherever comments, line breaks or quotes stand.
// Every text the programs write out goes through it: messages, the statement log, column names, the
// error output of the tools.
QString maskSecrets(QString text);

// The same, and also every occurrence of the literal secrets given: a message that quotes a
// password on its own (libpq's complaint about a malformed value does) has no pattern to go by.
QString maskSecrets(QString text, const QStringList &secrets);

// The role passwords a statement holds, as written and unquoted: for a message that quotes them.
QStringList statementSecrets(const QString &statement);

// The passwords a connection string or URI holds, as written and decoded.
QStringList connectionSecrets(const QString &conninfo);

// The connection string or URI without its passwords, for where it is kept or shown.
QString withoutPassword(const QString &conninfo);

} // namespace db
