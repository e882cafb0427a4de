#pragma once

#include <optional>
#include <QStringList>

// A workstation's defaults for the host's options, from the section [Host] of the settings file
// "ordemservico.ini" (beside the host, or in the site's settings folder: ui::siteFile):
//
//   [Host]
//   Database=service=oficina      ; --db
//   User=JOAO                     ; --user
//   Company=1                     ; --company
//   Language=1                    ; --language
//   LockTimeout=5000              ; --lock-timeout
//
// Returns them as options ("--db=service=oficina", ...) to go before the command line's, where an
// option given again wins. No file, or no section: none. A file that cannot be read or a key that is
// not one of these: nothing, and `message` says why.
std::optional<QStringList> siteHostOptions(QString *message);
