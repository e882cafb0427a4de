/*
 * Runs the stored UserRights statement and turns its three columns into flags: an operation is
 * barred when its column holds exactly 1, and other numbers leave it allowed.
 */
#include "framework/UserRights.h"

#include "platform/db/Query.h"
#include "platform/db/Statements.h"
#include "routines/U_Rotinas.h"

UserRights readUserRights()
{
    db::Query q(nullptr, kDatabaseName);
    q.setSql(db::statementLines(QStringLiteral("UserRights/UserRights")));
    q.open();
    UserRights rights;
    rights.noInsert = q.fieldByName(QStringLiteral("NO_INSERT")).asFloat() == 1;
    rights.noUpdate = q.fieldByName(QStringLiteral("NO_UPDATE")).asFloat() == 1;
    rights.noDelete = q.fieldByName(QStringLiteral("NO_DELETE")).asFloat() == 1;
    return rights;
}
