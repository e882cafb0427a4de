#pragma once

#include <functional>
#include <QString>

class QIODevice;

namespace report {

// Writes a file whole or not at all. `write` fills the device; every write is checked, and so are
// the final flush to disk and the close: a full disk or any other failure throws Error with a
// Portuguese message that names the file. A regular file (or a new one) is written to a temporary
// file beside it and renamed over it only then, so a failure, or whatever `write` throws, leaves
// the target as it was and no temporary file behind. A link is followed and stays a link. A device
// or a pipe cannot be replaced: it is written directly. A folder is refused.
void writeWholeFile(const QString &path, const std::function<void(QIODevice &device)> &write);

} // namespace report
