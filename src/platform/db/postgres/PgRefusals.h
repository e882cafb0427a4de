#pragma once

#include <QString>

struct pg_result;

namespace db::postgres {

// The Portuguese sentence of a write the server refused (a limit, a constraint, a full disk, a
// read-only database), the same as the embedded engine's; empty for any other failure.
QString refusalText(const pg_result *result);

} // namespace db::postgres
