#include "suitedb/Routines.h"

#include "platform/db/Error.h"
#include "platform/db/sqlite/SqliteSession.h"
#include "suitedb/ErrorMessages.h"

#include <cmath>
#include <QCryptographicHash>
#include <QStringList>
#include <sqlite3.h>

// The suite's stored routines for the embedded engine. A package function
// SCHEMA.PACKAGE.NAME is the SQL function schema__package__name; a procedure is a function
// returning NULL that the bridge calls with SELECT. Package variables live in the connection's
// db::sqlite::Session.

namespace suitedb {

namespace {

using db::sqlite::Session;

const QString kEmpresaKey = QStringLiteral("PKG_KELVO.EMPRESA");
const QString kRolesKey = QStringLiteral("ROLES");

Session &sessionOf(sqlite3_context *context)
{
    return db::sqlite::session(sqlite3_context_db_handle(context));
}

QByteArray sessionUser(sqlite3_context *context)
{
    return sessionOf(context).user.trimmed().toUpper().toUtf8();
}

QString textArgument(sqlite3_value *value)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(value));
    return text ? QString::fromUtf8(text, sqlite3_value_bytes(value)) : QString();
}

void resultText(sqlite3_context *context, const QByteArray &text)
{
    if (text.isEmpty()) // Oracle has no empty strings
        sqlite3_result_null(context);
    else
        sqlite3_result_text(context, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

void resultNumber(sqlite3_context *context, double value)
{
    if (value == std::floor(value) && std::fabs(value) < 9.0e15)
        sqlite3_result_int64(context, sqlite3_int64(value));
    else
        sqlite3_result_double(context, value);
}

// Runs a one-column query on the function's own connection and gives its first value as the
// function's result (NULL without a row). binder binds the parameters. `sql` is a literal: the
// statement is prepared once per connection.
template <typename Binder> void resultOfQuery(sqlite3_context *context, const char *sql, Binder binder)
{
    sqlite3 *db = sqlite3_context_db_handle(context);
    const db::sqlite::RoutineStatement statement(db, sql);
    sqlite3_stmt *stmt = statement.get();
    if (!stmt) {
        sqlite3_result_error(context, sqlite3_errmsg(db), -1);
        return;
    }
    binder(stmt);
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW)
        sqlite3_result_value(context, sqlite3_column_value(stmt, 0));
    else if (rc == SQLITE_DONE)
        sqlite3_result_null(context);
    else
        sqlite3_result_error(context, sqlite3_errmsg(db), -1);
}

void runStatement(sqlite3_context *context, const char *sql)
{
    sqlite3 *db = sqlite3_context_db_handle(context);
    char *error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        sqlite3_result_error(context, error ? error : sqlite3_errmsg(db), -1);
        sqlite3_free(error);
        return;
    }
    sqlite3_result_null(context);
}

// KELVO.PKG_KELVO ---------------------------------------------------------------------------------

void setEmpresa(sqlite3_context *context, int, sqlite3_value **argv)
{
    Session &session = sessionOf(context);
    switch (sqlite3_value_numeric_type(argv[0])) {
    case SQLITE_NULL:
        session.packageState.insert(kEmpresaKey, QVariant());
        break;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        session.packageState.insert(kEmpresaKey, sqlite3_value_double(argv[0]));
        break;
    default:
        sqlite3_result_error(context, "ORA-06502: PL/SQL: erro numérico ou de valor", -1);
        return;
    }
    sqlite3_result_null(context);
}

void getEmpresa(sqlite3_context *context, int, sqlite3_value **)
{
    const QVariant value = sessionOf(context).packageState.value(kEmpresaKey, 1.0);
    if (value.isNull())
        sqlite3_result_null(context);
    else
        resultNumber(context, value.toDouble());
}

template <int Column> void getNoRight(sqlite3_context *context, int, sqlite3_value **)
{
    static constexpr const char *const sql[] = {
        "SELECT NO_INSERT FROM kelvo__direito_usuario WHERE UPPER(TRIM(USUARIO)) = ?1",
        "SELECT NO_UPDATE FROM kelvo__direito_usuario WHERE UPPER(TRIM(USUARIO)) = ?1",
        "SELECT NO_DELETE FROM kelvo__direito_usuario WHERE UPPER(TRIM(USUARIO)) = ?1",
    };
    const QByteArray user = sessionUser(context);
    resultOfQuery(context, sql[Column], [&](sqlite3_stmt *stmt) {
        sqlite3_bind_text(stmt, 1, user.constData(), int(user.size()), SQLITE_TRANSIENT);
    });
}

// KELVO -------------------------------------------------------------------------------------------

void setNlsParameters(sqlite3_context *context, int, sqlite3_value **)
{
    Session &session = sessionOf(context);
    session.nlsDateFormat = QStringLiteral("DD/MM/YYYY HH24:MI:SS");
    session.nlsDecimal = QLatin1Char(',');
    session.nlsGroup = QLatin1Char('.');
    sqlite3_result_null(context);
}

void permissaoEmpresa(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_int(context, 0);
        return;
    }
    const QByteArray user = sessionUser(context);
    const double company = sqlite3_value_double(argv[0]);
    resultOfQuery(context,
                  "SELECT COUNT(*) FROM kelvo__usuario_empresa"
                  " WHERE UPPER(TRIM(USUARIO)) = ?1 AND CODIGO_EMPRESA = ?2",
                  [&](sqlite3_stmt *stmt) {
                      sqlite3_bind_text(stmt, 1, user.constData(), int(user.size()), SQLITE_TRANSIENT);
                      sqlite3_bind_double(stmt, 2, company);
                  });
}

// A duration in days as hours:minutes:seconds, the hours with at least three digits.
void converteNumeroEmHoras(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const double days = sqlite3_value_double(argv[0]);
    const long long seconds = std::llround(std::fabs(days) * 86400.0);
    char text[48];
    const int length =
        std::snprintf(text, sizeof text, "%s%03lld:%02lld:%02lld", days < 0 && seconds ? "-" : "",
                      seconds / 3600, seconds / 60 % 60, seconds % 60);
    sqlite3_result_text(context, text, length, SQLITE_TRANSIENT);
}

// Line breaks and tabs become blanks, runs of blanks one blank, no blanks at either end.
void retiraEspacosEnter(sqlite3_context *context, int, sqlite3_value **argv)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    if (!text) {
        sqlite3_result_null(context);
        return;
    }
    const int length = sqlite3_value_bytes(argv[0]);
    QByteArray clean;
    clean.reserve(length);
    bool pendingBlank = false;
    for (int i = 0; i < length; ++i) {
        const char c = text[i];
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\v' || c == '\f') {
            pendingBlank = true;
            continue;
        }
        if (pendingBlank && !clean.isEmpty()) clean += ' ';
        pendingBlank = false;
        clean += c;
    }
    resultText(context, clean);
}

// KELVO.PKG_ERRO ----------------------------------------------------------------------------------

void mensagemErro(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    resultText(context, userErrorMessage(textArgument(argv[0])).toUtf8());
}

// KELVO_FIS.PKG_INCONSISTENCIA_CONTABIL -----------------------------------------------------------
// The online accounting step leaves its findings in the session's pending list; grava writes them
// to the shared table, zera empties the list.

void gravaInconsistencia(sqlite3_context *context, int, sqlite3_value **)
{
    runStatement(context, "INSERT INTO kelvo_fis__inconsistencia_contabilizacao"
                          "(CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO)"
                          " SELECT CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO"
                          " FROM temp.kelvo_fis__inconsistencia_pendente ORDER BY rowid");
}

void zeraInconsistencia(sqlite3_context *context, int, sqlite3_value **)
{
    runStatement(context, "DELETE FROM temp.kelvo_fis__inconsistencia_pendente");
}

// KELVO_FRO ---------------------------------------------------------------------------------------

// Plate, then make and model: "QNT2E45 - VOLVO FH 540 6X4". Callers keep the first 30 characters.
void descricaoEquipamento(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const double code = sqlite3_value_double(argv[0]);
    resultOfQuery(context,
                  "SELECT NULLIF(TRIM(COALESCE(TRIM(e.NUMERO_PLACA) || ' - ', '')"
                  " || COALESCE(e.MARCA || ' ', '') || COALESCE(e.MODELO, t.DESCRICAO, '')), '')"
                  "  FROM kelvo_fro__equipamento e"
                  "  LEFT JOIN kelvo_fro__tipo_frota t ON t.CODIGO_TIPO = e.CODIGO_TIPO"
                  " WHERE e.CODIGO_EQUIPAMENTO = ?1",
                  [&](sqlite3_stmt *stmt) { sqlite3_bind_double(stmt, 1, code); });
}

// SET ROLE ... IDENTIFIED BY ... ------------------------------------------------------------------

void setRole(sqlite3_context *context, int, sqlite3_value **argv)
{
    const QString role = textArgument(argv[0]).trimmed().toUpper();
    const QByteArray password =
        QByteArray(reinterpret_cast<const char *>(sqlite3_value_text(argv[1])), sqlite3_value_bytes(argv[1]));
    const QByteArray quotedRole = ("'" + role + "'").toUtf8();

    sqlite3 *db = sqlite3_context_db_handle(context);
    sqlite3_stmt *stmt = nullptr;
    QByteArray salt, storedHash;
    if (!role.isEmpty() &&
        sqlite3_prepare_v2(db, "SELECT SALT, PASSWORD_HASH FROM ora__roles WHERE ROLE_NAME = ?1", -1, &stmt,
                           nullptr) == SQLITE_OK) {
        const QByteArray name = role.toUtf8();
        sqlite3_bind_text(stmt, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(stmt) == SQLITE_ROW) {
            salt = QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
            storedHash = QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1)));
        }
    }
    sqlite3_finalize(stmt);

    // The messages name the role, never the password.
    if (storedHash.isEmpty()) {
        const QByteArray message = "ORA-01924: a função " + quotedRole + " não foi concedida ou não existe";
        sqlite3_result_error(context, message.constData(), int(message.size()));
        return;
    }
    const QByteArray hash = QCryptographicHash::hash(salt + password, QCryptographicHash::Sha256).toHex();
    // Compared without an early exit, so the time taken does not tell how much matched.
    unsigned char difference = hash.size() == storedHash.size() ? 0 : 1;
    for (int i = 0; i < std::min(hash.size(), storedHash.size()); ++i)
        difference |= static_cast<unsigned char>(hash[i] ^ storedHash[i]);
    if (password.isEmpty() || difference != 0) {
        const QByteArray message = "ORA-01979: senha inválida ou ausente para a função " + quotedRole;
        sqlite3_result_error(context, message.constData(), int(message.size()));
        return;
    }
    Session &session = sessionOf(context);
    QStringList roles = session.packageState.value(kRolesKey).toStringList();
    if (!roles.contains(role)) roles << role;
    session.packageState.insert(kRolesKey, roles);
    sqlite3_result_null(context);
}

using Function = void (*)(sqlite3_context *, int, sqlite3_value **);

struct Routine
{
    const char *name;
    int arguments;
    Function function;
    bool deterministic;
};

const Routine kRoutines[] = {
    {"kelvo__pkg_kelvo__set_empresa", 1, setEmpresa, false},
    {"kelvo__pkg_kelvo__get_empresa", 0, getEmpresa, false},
    {"kelvo__pkg_kelvo__get_no_insert", 0, getNoRight<0>, false},
    {"kelvo__pkg_kelvo__get_no_update", 0, getNoRight<1>, false},
    {"kelvo__pkg_kelvo__get_no_delete", 0, getNoRight<2>, false},
    {"kelvo__set_nls_parameters", 0, setNlsParameters, false},
    {"kelvo__pkg_erro__mensagem_erro", 1, mensagemErro, true},
    {"kelvo__permissao_empresa", 1, permissaoEmpresa, false},
    {"kelvo__converte_numero_em_horas", 1, converteNumeroEmHoras, true},
    {"kelvo__retira_espacos_enter", 1, retiraEspacosEnter, true},
    {"kelvo_fis__pkg_inconsistencia_contabil__grava_inconsistencia", 0, gravaInconsistencia, false},
    {"kelvo_fis__pkg_inconsistencia_contabil__zera_inconsistencia", 0, zeraInconsistencia, false},
    {"kelvo_fro__descricao_equipamento", 1, descricaoEquipamento, false},
    {"ora_set_role", 2, setRole, false},
};

// Scratch tables private to each connection, as Oracle's session-private rows are. CLAUSULA_IN
// receives its values bound as text; like Oracle's implicit conversion, the trigger turns text in
// NUMERO and DATA into a number and a day count with the session's formats.
const char kSessionTables[] = R"SQL(
CREATE TEMP TABLE IF NOT EXISTS kelvo__clausula_in (
    CHAVE     NUMBER,
    NUMERO    NUMBER,
    DATA      DATE,
    CARACTER  VARCHAR2(4000)
);
CREATE INDEX IF NOT EXISTS temp.kelvo__clausula_in_chave ON kelvo__clausula_in(CHAVE, NUMERO);
CREATE TEMP TRIGGER IF NOT EXISTS kelvo__clausula_in_converte_insert
AFTER INSERT ON kelvo__clausula_in
WHEN typeof(NEW.NUMERO) = 'text' OR typeof(NEW.DATA) = 'text'
BEGIN
    UPDATE kelvo__clausula_in
       SET NUMERO = CASE WHEN typeof(NUMERO) = 'text' THEN ora_to_number(NUMERO) ELSE NUMERO END,
           DATA = CASE WHEN typeof(DATA) = 'text' THEN ora_to_date(DATA) ELSE DATA END
     WHERE rowid = NEW.rowid;
END;
CREATE TEMP TRIGGER IF NOT EXISTS kelvo__clausula_in_converte_update
AFTER UPDATE OF NUMERO, DATA ON kelvo__clausula_in
WHEN typeof(NEW.NUMERO) = 'text' OR typeof(NEW.DATA) = 'text'
BEGIN
    UPDATE kelvo__clausula_in
       SET NUMERO = CASE WHEN typeof(NUMERO) = 'text' THEN ora_to_number(NUMERO) ELSE NUMERO END,
           DATA = CASE WHEN typeof(DATA) = 'text' THEN ora_to_date(DATA) ELSE DATA END
     WHERE rowid = NEW.rowid;
END;
CREATE TEMP TABLE IF NOT EXISTS kelvo__kelvo_session (
    NAME     VARCHAR2(100),
    C_VALUE  VARCHAR2(4000),
    N_VALUE  NUMBER
);
CREATE TEMP TABLE IF NOT EXISTS kelvo_fis__inconsistencia_pendente (
    CODIGO_EMPRESA  NUMBER,
    DATA            DATE,
    CHAVE           NUMBER,
    ESPECIE         VARCHAR2(30),
    DOCUMENTO       VARCHAR2(30),
    DESCRICAO_ERRO  VARCHAR2(4000)
);
)SQL";

} // namespace

void registerRoutines(sqlite3 *connection)
{
    db::sqlite::registerOracleFunctions(connection);
    for (const Routine &routine : kRoutines) {
        const int flags = SQLITE_UTF8 | (routine.deterministic ? SQLITE_DETERMINISTIC : 0);
        if (sqlite3_create_function_v2(connection, routine.name, routine.arguments, flags, nullptr,
                                       routine.function, nullptr, nullptr, nullptr) != SQLITE_OK)
            throw db::Error(QString::fromUtf8(sqlite3_errmsg(connection)), QString::fromLatin1(routine.name));
    }
    char *error = nullptr;
    if (sqlite3_exec(connection, "PRAGMA foreign_keys = ON;", nullptr, nullptr, &error) != SQLITE_OK ||
        sqlite3_exec(connection, kSessionTables, nullptr, nullptr, &error) != SQLITE_OK) {
        const QString message = QString::fromUtf8(error ? error : sqlite3_errmsg(connection));
        sqlite3_free(error);
        throw db::Error(
            QStringLiteral("Não foi possível preparar a sessão do banco de dados: %1").arg(message), {},
            db::Error::Kind::Connection);
    }
}

namespace {

// Runs inside sqlite3_open: nothing may unwind into the engine.
int registerOnOpen(sqlite3 *connection, char **error, const sqlite3_api_routines *)
{
    // Another workstation may hold the file's lock while we read its schema; wait as every
    // connection of the suite does.
    sqlite3_busy_timeout(connection, 5000);
    try {
        registerRoutines(connection);
        return SQLITE_OK;
    } catch (const std::exception &e) {
        // A file that is no database, or that cannot be written (a read-only file or folder), is
        // for whoever opened it to report, in its own words: the engine would wrap this message in
        // its own ("automatic extension loading failed: ...").
        const int code = sqlite3_errcode(connection) & 0xff;
        if (code == SQLITE_NOTADB || code == SQLITE_CORRUPT || code == SQLITE_READONLY ||
            code == SQLITE_CANTOPEN)
            return SQLITE_OK;
        *error = sqlite3_mprintf("%s", e.what());
    } catch (...) {
        *error = sqlite3_mprintf("%s", "erro desconhecido");
    }
    return SQLITE_ERROR;
}

} // namespace

void installRoutines()
{
    // The engine keeps the list and ignores a second registration of the same entry point.
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(registerOnOpen));
}

} // namespace suitedb
