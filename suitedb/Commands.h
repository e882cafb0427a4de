#pragma once

#include <QStringList>

// Subcommands of the `suitedb` program. Each takes the arguments after its name and returns the
// exit code: 0 done, 1 failed, 2 wrong usage. Messages go to stderr in Portuguese.
namespace suitedb::cli {

struct Command
{
    const char *name;
    const char *usage; // shown by `suitedb --help`
    int (*run)(const QStringList &arguments);
};

int create(const QStringList &arguments);  // suitedb create --path FILE [--orders N] [--seed S] [--force]
int check(const QStringList &arguments);   // suitedb check --path FILE
int upgrade(const QStringList &arguments); // suitedb upgrade --pg CONNINFO
int sql(const QStringList
            &arguments); // suitedb sql --path FILE [--user N] [--company N] [--param N=V]... STATEMENT

// Helpers for subcommands written elsewhere.
void printError(const QString &message);
void printLine(const QString &message);

// Reads --name VALUE, --name=VALUE and bare --flag options. Unknown options and missing values
// are reported through error().
class Options
{
public:
    Options(const QStringList &arguments, const QStringList &valueOptions, const QStringList &flags);
    bool ok() const { return m_error.isEmpty(); }
    const QString &error() const { return m_error; }
    QString value(const QString &name) const;
    bool isSet(const QString &name) const;

private:
    QStringList m_names, m_values, m_flags;
    QString m_error;
};

} // namespace suitedb::cli
