#pragma once

#include <QString>

namespace suitedb {

// kelvo.pkg_erro.mensagem_erro: the user message for a technical database message. Constraint
// violations of the embedded engine and their Oracle counterparts become Portuguese messages that
// name the table and column; any other message comes back unchanged.
QString userErrorMessage(const QString &technical);

} // namespace suitedb
