/*
 * Wraps the SQLite C interface in C++ classes that own their handles and turn failed calls into
 * SqlException. SqlDB compiles a text, binds its values and takes the first step; the SqlQuery it
 * returns then walks the rows, while a SqlStatement keeps one compiled text for repeated runs.
 * SqlTransaction guards nest through a depth counter kept in SqlDB, which also decides when the
 * end-of-transaction callbacks run. Rows, statements and guards work on the connection of the
 * SqlDB they came from, so they have to be finished before it is closed.
 */
#include "DB/SqlWrapper.h"

#include "core/Utility.h"

#include <QFile>

#include <sqlite3.h>

#include <cmath>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Source path named in every message of the wrapper.
constexpr const char* kSource = ".\\DB\\SqlWrapper";

// A macro, so that __LINE__ is the line of the failed check and not that of a shared helper.
#define THROW_SQL(func, code, msg) throw SqlException(kSource, __LINE__, func, code, msg)

// SQLite keeps only the latest error of a connection, so callers that clean up with further SQLite
// calls take this text first. Without a connection the result is a null string.
QString connMessage(sqlite3* db)
{
    if (!db)
        return QString();
    const void* p = sqlite3_errmsg16(db);
    return p ? QString::fromUtf16(static_cast<const char16_t*>(p)) : QString();
}

} // namespace

// --- SqlException ----------------------------------------------------------

SqlException::SqlException(const char* file, int line, const char* func, int errorCode, const QString& message)
    : m_errorCode(errorCode)
{
    // errno is read before compose() runs, since the string work there could change it.
    m_lastError = static_cast<unsigned>(errno);
    compose(file, line, func, message);
}

SqlException::SqlException(const char* file, int line, const char* func, int errorCode, const char* message)
    : m_errorCode(errorCode)
{
    m_lastError = static_cast<unsigned>(errno);
    compose(file, line, func, message ? QString::fromUtf8(message) : QString());
}

void SqlException::compose(const char* file, int line, const char* func, const QString& message)
{
    const QString system = u"GetLastError=(%1): %2\n"_s
                               .arg(m_lastError)
                               .arg(QString::fromLocal8Bit(std::strerror(static_cast<int>(m_lastError))));
    // One arg() call fills all the places in a single pass, so a "%1" inside an SQLite message
    // stays as it is and is not taken for a placeholder.
    m_message = u"file:%1\nline:%2\nfunc:%3\n%4[%5]\n%6\n: %7"_s
                    .arg(QString::fromUtf8(file), QString::number(line), QString::fromUtf8(func),
                         errorCodeAsString(m_errorCode), QString::number(m_errorCode), system, message);
}

// Takes primary and extended codes alike, each matched by its full value: 2067 gives
// "SQLITE_CONSTRAINT_UNIQUE", while plain 19 gives "SQLITE_CONSTRAINT".
QString SqlException::errorCodeAsString(int code)
{
    switch (code) {
// The # operator takes the argument unexpanded, so the text is the constant's name and not its
// number. A code listed twice would not compile.
#define X(name) case name: return QStringLiteral(#name);
    X(SQLITE_OK)
    X(SQLITE_ERROR)
    X(SQLITE_INTERNAL)
    X(SQLITE_PERM)
    X(SQLITE_ABORT)
    X(SQLITE_BUSY)
    X(SQLITE_LOCKED)
    X(SQLITE_NOMEM)
    X(SQLITE_READONLY)
    X(SQLITE_INTERRUPT)
    X(SQLITE_IOERR)
    X(SQLITE_CORRUPT)
    X(SQLITE_NOTFOUND)
    X(SQLITE_FULL)
    X(SQLITE_CANTOPEN)
    X(SQLITE_PROTOCOL)
    X(SQLITE_EMPTY)
    X(SQLITE_SCHEMA)
    X(SQLITE_TOOBIG)
    X(SQLITE_CONSTRAINT)
    X(SQLITE_MISMATCH)
    X(SQLITE_MISUSE)
    X(SQLITE_NOLFS)
    X(SQLITE_AUTH)
    X(SQLITE_FORMAT)
    X(SQLITE_RANGE)
    X(SQLITE_ROW)
    X(SQLITE_DONE)
    X(SQLITE_ERROR_MISSING_COLLSEQ)
    X(SQLITE_ERROR_RETRY)
    X(SQLITE_ERROR_SNAPSHOT)
    X(SQLITE_IOERR_READ)
    X(SQLITE_IOERR_SHORT_READ)
    X(SQLITE_IOERR_WRITE)
    X(SQLITE_IOERR_FSYNC)
    X(SQLITE_IOERR_DIR_FSYNC)
    X(SQLITE_IOERR_TRUNCATE)
    X(SQLITE_IOERR_FSTAT)
    X(SQLITE_IOERR_UNLOCK)
    X(SQLITE_IOERR_RDLOCK)
    X(SQLITE_IOERR_DELETE)
    X(SQLITE_IOERR_BLOCKED)
    X(SQLITE_IOERR_NOMEM)
    X(SQLITE_IOERR_ACCESS)
    X(SQLITE_IOERR_CHECKRESERVEDLOCK)
    X(SQLITE_IOERR_LOCK)
    X(SQLITE_IOERR_CLOSE)
    X(SQLITE_IOERR_DIR_CLOSE)
    X(SQLITE_IOERR_SHMOPEN)
    X(SQLITE_IOERR_SHMSIZE)
    X(SQLITE_IOERR_SHMLOCK)
    X(SQLITE_IOERR_SHMMAP)
    X(SQLITE_IOERR_SEEK)
    X(SQLITE_IOERR_DELETE_NOENT)
    X(SQLITE_IOERR_MMAP)
    X(SQLITE_IOERR_GETTEMPPATH)
    X(SQLITE_IOERR_CONVPATH)
    X(SQLITE_IOERR_VNODE)
    X(SQLITE_IOERR_AUTH)
    X(SQLITE_IOERR_BEGIN_ATOMIC)
    X(SQLITE_IOERR_COMMIT_ATOMIC)
    X(SQLITE_IOERR_ROLLBACK_ATOMIC)
    X(SQLITE_IOERR_DATA)
    X(SQLITE_IOERR_CORRUPTFS)
    X(SQLITE_LOCKED_SHAREDCACHE)
    X(SQLITE_LOCKED_VTAB)
    X(SQLITE_BUSY_RECOVERY)
    X(SQLITE_BUSY_SNAPSHOT)
    X(SQLITE_BUSY_TIMEOUT)
    X(SQLITE_CANTOPEN_NOTEMPDIR)
    X(SQLITE_CANTOPEN_ISDIR)
    X(SQLITE_CANTOPEN_FULLPATH)
    X(SQLITE_CANTOPEN_CONVPATH)
    X(SQLITE_CANTOPEN_DIRTYWAL)
    X(SQLITE_CANTOPEN_SYMLINK)
    X(SQLITE_CORRUPT_VTAB)
    X(SQLITE_CORRUPT_SEQUENCE)
    X(SQLITE_CORRUPT_INDEX)
    X(SQLITE_READONLY_RECOVERY)
    X(SQLITE_READONLY_CANTLOCK)
    X(SQLITE_READONLY_ROLLBACK)
    X(SQLITE_READONLY_DBMOVED)
    X(SQLITE_READONLY_CANTINIT)
    X(SQLITE_READONLY_DIRECTORY)
    X(SQLITE_ABORT_ROLLBACK)
    X(SQLITE_CONSTRAINT_CHECK)
    X(SQLITE_CONSTRAINT_COMMITHOOK)
    X(SQLITE_CONSTRAINT_FOREIGNKEY)
    X(SQLITE_CONSTRAINT_FUNCTION)
    X(SQLITE_CONSTRAINT_NOTNULL)
    X(SQLITE_CONSTRAINT_PRIMARYKEY)
    X(SQLITE_CONSTRAINT_TRIGGER)
    X(SQLITE_CONSTRAINT_UNIQUE)
    X(SQLITE_CONSTRAINT_VTAB)
    X(SQLITE_CONSTRAINT_ROWID)
    X(SQLITE_CONSTRAINT_PINNED)
    X(SQLITE_CONSTRAINT_DATATYPE)
    X(SQLITE_NOTICE_RECOVER_WAL)
    X(SQLITE_NOTICE_RECOVER_ROLLBACK)
    X(SQLITE_WARNING_AUTOINDEX)
    X(SQLITE_AUTH_USER)
    X(SQLITE_OK_LOAD_PERMANENTLY)
    X(SQLITE_OK_SYMLINK)
#undef X
    case SQLWRAP_ERROR:
        return u"SQLWRAP_ERROR"_s;
    default:
        return u"UNKNOWN_ERROR"_s;
    }
}

// --- SqlValue --------------------------------------------------------------

SqlValue::SqlValue(const QDate& d)
{
    // An invalid date leaves m_value untouched, so no date text is ever stored for it.
    if (d.isValid())
        m_value = sorami::FormatStoredDate(d);
}

SqlValue SqlValue::blob(const QByteArray& bytes)
{
    SqlValue v;
    v.m_value = bytes;
    return v;
}

namespace {

// Parameters count from 1, as in SQLite. The func argument only names the calling method in the
// error message.
void bindValue(sqlite3_stmt* stmt, int param, const SqlValue& v, const char* func)
{
    int rc = SQLITE_OK;
    const char* what = "";
    switch (v.type()) {
    case SqlValue::Type::Null:
        rc = sqlite3_bind_null(stmt, param);
        what = "Error binding NULL param";
        break;
    case SqlValue::Type::Integer:
        rc = sqlite3_bind_int64(stmt, param, v.toInt64());
        what = "Error binding int param";
        break;
    case SqlValue::Type::Double:
        rc = sqlite3_bind_double(stmt, param, v.toDouble());
        what = "Error binding double param";
        break;
    case SqlValue::Type::Text: {
        const QString& t = v.toText();
        // SQLite wants the length in bytes and QString counts UTF-16 units, so "abc" is passed as
        // 6. SQLITE_TRANSIENT makes SQLite copy the text at once; SqlStatement::bind() hands in
        // temporaries that are gone before the statement runs.
        rc = sqlite3_bind_text16(stmt, param, t.utf16(), int(t.size() * 2), SQLITE_TRANSIENT);
        what = "Error binding string param";
        break;
    }
    case SqlValue::Type::Blob: {
        const QByteArray& b = v.toBlob();
        rc = sqlite3_bind_blob(stmt, param, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        what = "Error binding blob param";
        break;
    }
    }
    // A parameter number the statement does not have ends up here too, as SQLITE_RANGE.
    if (rc != SQLITE_OK)
        THROW_SQL(func, rc, what);
}

// open() turns extended codes on, and their low byte holds the primary code. The mask makes any
// variant of SQLITE_SCHEMA count, while 2067 & 0xff is 19 and does not.
bool isSchemaChange(int rc) { return (rc & 0xff) == SQLITE_SCHEMA; }

// Statements are retried after a schema change; bounded so that a file that
// keeps changing under us cannot hang the program.
constexpr int kSchemaRetries = 16;

} // namespace

// --- SqlQuery --------------------------------------------------------------

SqlQuery::SqlQuery(sqlite3* db, sqlite3_stmt* stmt, bool eof, bool ownStmt)
    : m_db(db), m_stmt(stmt), m_eof(eof), m_cols(stmt ? sqlite3_column_count(stmt) : 0), m_own(ownStmt)
{
}

SqlQuery::SqlQuery(SqlQuery&& other) noexcept
    : m_db(other.m_db), m_stmt(other.m_stmt), m_eof(other.m_eof), m_cols(other.m_cols), m_own(other.m_own)
{
    // The statement now belongs to the new object. The emptied one finalizes nothing, and reading
    // from it throws in checkVM().
    other.m_stmt = nullptr;
    other.m_eof = true;
    other.m_cols = 0;
    other.m_own = false;
}

SqlQuery& SqlQuery::operator=(SqlQuery&& other) noexcept
{
    // Without this test a self-assignment would finalize the very statement it is meant to keep.
    if (this == &other)
        return *this;
    // The operator is noexcept, so an error from the old statement is dropped here; letting it out
    // would end the program.
    try {
        finalize();
    } catch (const SqlException&) {
    }
    m_db = other.m_db;
    m_stmt = other.m_stmt;
    m_eof = other.m_eof;
    m_cols = other.m_cols;
    m_own = other.m_own;
    other.m_stmt = nullptr;
    other.m_eof = true;
    other.m_cols = 0;
    other.m_own = false;
    return *this;
}

SqlQuery::~SqlQuery()
{
    // An exception leaving a destructor ends the program. A caller who needs the error of the last
    // step calls finalize() itself.
    try {
        finalize();
    } catch (const SqlException&) {
    }
}

void SqlQuery::checkVM() const
{
    // The pointer is null after finalize(), a move or a failed step, so using the query after any
    // of these throws instead of reaching SQLite.
    if (!m_stmt)
        THROW_SQL("SqlQuery::checkVM", SQLWRAP_ERROR, "Null Virtual Machine pointer");
}

void SqlQuery::checkIndex(int index, const char* func) const
{
    checkVM();
    // SQLite leaves the result undefined for a column out of range, so with 3 columns only 0 to 2
    // pass. Whether there is a current row is not tested here; callers look at eof() before they
    // read.
    if (index < 0 || index >= m_cols)
        THROW_SQL(func, SQLWRAP_ERROR, "Invalid field index requested");
}

bool SqlQuery::eof() const
{
    checkVM();
    return m_eof;
}

int SqlQuery::numFields() const
{
    checkVM();
    return m_cols;
}

// The query already stands on its first row when it is handed out, so a loop reads first and calls
// this at its end. It is not to be called once eof() is true, because sqlite3_step() would start
// the query over.
void SqlQuery::nextRow()
{
    checkVM();
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_DONE) {
        m_eof = true;
    } else if (rc == SQLITE_ROW) {
        m_eof = false;
    } else {
        // A borrowed statement is only reset, since its SqlStatement still has to finalize it.
        // Either call reports the error of the failed step again, and that code is preferred
        // below.
        const int frc = m_own ? sqlite3_finalize(m_stmt) : sqlite3_reset(m_stmt);
        m_stmt = nullptr;
        m_eof = true;
        THROW_SQL("SqlQuery::nextRow", frc != SQLITE_OK ? frc : rc, connMessage(m_db));
    }
}

void SqlQuery::finalize()
{
    if (!m_stmt)
        return;
    sqlite3_stmt* stmt = m_stmt;
    // The pointer is cleared before SQLite is called, so when the error below is thrown the
    // destructor does not finalize the statement a second time.
    m_stmt = nullptr;
    m_eof = true;
    // A query made by SqlStatement::execQuery() just lets go of the statement, which its
    // SqlStatement owns and may run again.
    if (!m_own)
        return;
    const int rc = sqlite3_finalize(stmt);
    if (rc != SQLITE_OK)
        THROW_SQL("SqlQuery::finalize", rc, connMessage(m_db));
}

// Compares names exactly, case included, and returns the first match: with columns a, b, a the
// name "a" gives 0. The scan fetches every name on its way, so a loop over many rows does better
// to look the index up once.
int SqlQuery::fieldIndex(const QString& name) const
{
    checkVM();
    if (!name.isNull()) {
        for (int i = 0; i < m_cols; ++i) {
            const void* n = sqlite3_column_name16(m_stmt, i);
            if (n && QString::fromUtf16(static_cast<const char16_t*>(n)) == name)
                return i;
        }
    }
    THROW_SQL("SqlQuery::fieldIndex", SQLWRAP_ERROR, "Invalid field name requested");
}

QString SqlQuery::fieldName(int index) const
{
    checkIndex(index, "SqlQuery::fieldName");
    const void* n = sqlite3_column_name16(m_stmt, index);
    return n ? QString::fromUtf16(static_cast<const char16_t*>(n)) : QString();
}

QString SqlQuery::fieldDeclType(int index) const
{
    checkIndex(index, "SqlQuery::fieldDeclType");
    const void* n = sqlite3_column_decltype16(m_stmt, index);
    // SQLite has a declared type only for a result that comes straight from a table column; an
    // expression such as count(*) gives a null string.
    return n ? QString::fromUtf16(static_cast<const char16_t*>(n)) : QString();
}

// This is the type of the value in the current row, not the declared one, and it can differ from
// row to row. It has to be asked before the value is read in another form, because SQLite leaves
// the type undefined after a conversion.
int SqlQuery::fieldDataType(int index) const
{
    checkIndex(index, "SqlQuery::fieldDataType");
    return sqlite3_column_type(m_stmt, index);
}

bool SqlQuery::fieldIsNull(int index) const { return fieldDataType(index) == SQLITE_NULL; }

QString SqlQuery::fieldValue(int index) const
{
    checkIndex(index, "SqlQuery::fieldValue");
    const void* p = sqlite3_column_text16(m_stmt, index);
    if (!p)
        return QString();
    // The byte count is asked after the text, so that it belongs to the UTF-16 form p points to.
    // Halving it gives the length in units (6 bytes for "abc" are 3) and keeps text behind an
    // embedded zero character.
    const int bytes = sqlite3_column_bytes16(m_stmt, index);
    return QString::fromUtf16(static_cast<const char16_t*>(p), bytes / 2);
}

// SQLite reads NULL as 0 (and 0.0): a null value of 0 needs no look at the
// column's type first, which costs as much as the read (the loops over a
// long period read millions of fields).
int SqlQuery::getIntField(int index, int nullValue) const
{
    if (nullValue == 0) {
        checkIndex(index, "SqlQuery::getIntField");
        return sqlite3_column_int(m_stmt, index);
    }
    if (fieldDataType(index) == SQLITE_NULL)
        return nullValue;
    // SQLite returns the low 32 bits of a larger integer, so 4294967297 would read as 1. Values
    // that may pass the int range go through getInt64Field().
    return sqlite3_column_int(m_stmt, index);
}

qint64 SqlQuery::getInt64Field(int index, qint64 nullValue) const
{
    if (nullValue == 0) {
        checkIndex(index, "SqlQuery::getInt64Field");
        return sqlite3_column_int64(m_stmt, index);
    }
    if (fieldDataType(index) == SQLITE_NULL)
        return nullValue;
    return sqlite3_column_int64(m_stmt, index);
}

double SqlQuery::getFloatField(int index, double nullValue) const
{
    // -0.0 compares equal to 0, but SQLite reads NULL as +0.0. A caller who asks for -0.0
    // therefore takes the longer way below and gets the sign back.
    if (nullValue == 0 && !std::signbit(nullValue)) {
        checkIndex(index, "SqlQuery::getFloatField");
        return sqlite3_column_double(m_stmt, index);
    }
    if (fieldDataType(index) == SQLITE_NULL)
        return nullValue;
    return sqlite3_column_double(m_stmt, index);
}

// Unlike fieldValue(), it lets the caller choose what NULL becomes, so NULL and an empty text can
// be told apart or treated alike.
QString SqlQuery::getStringField(int index, const QString& nullValue) const
{
    if (fieldDataType(index) == SQLITE_NULL)
        return nullValue;
    const void* p = sqlite3_column_text16(m_stmt, index);
    const int bytes = sqlite3_column_bytes16(m_stmt, index);
    return p ? QString::fromUtf16(static_cast<const char16_t*>(p), bytes / 2) : u""_s;
}

// The view points into SQLite's own memory and nothing is copied. It holds until the next
// nextRow() or finalize(), or until the same column is read in another form; text needed longer
// has to be copied.
QStringView SqlQuery::getStringView(int index) const
{
    checkIndex(index, "SqlQuery::getStringView");
    const void* p = sqlite3_column_text16(m_stmt, index);
    if (!p)
        return {};
    return QStringView(static_cast<const char16_t*>(p), sqlite3_column_bytes16(m_stmt, index) / 2);
}

QByteArray SqlQuery::getBlobField(int index) const
{
    checkIndex(index, "SqlQuery::getBlobField");
    const void* p = sqlite3_column_blob(m_stmt, index);
    const int bytes = sqlite3_column_bytes(m_stmt, index);
    // SQLite gives a null pointer for a blob of length zero as well as for NULL, so both come back
    // as an empty array.
    return p ? QByteArray(static_cast<const char*>(p), bytes) : QByteArray();
}

// --- SqlStatement ----------------------------------------------------------

SqlStatement::SqlStatement(SqlStatement&& other) noexcept : m_db(other.m_db), m_stmt(other.m_stmt)
{
    // Two objects holding the same pointer would finalize it twice.
    other.m_stmt = nullptr;
}

SqlStatement& SqlStatement::operator=(SqlStatement&& other) noexcept
{
    if (this != &other) {
        try {
            finalize();
        } catch (const SqlException&) {
        }
        m_db = other.m_db;
        m_stmt = other.m_stmt;
        other.m_stmt = nullptr;
    }
    return *this;
}

SqlStatement::~SqlStatement()
{
    try {
        finalize();
    } catch (const SqlException&) {
    }
}

void SqlStatement::checkDB() const
{
    if (!m_db)
        THROW_SQL("SqlStatement::checkDB", SQLWRAP_ERROR, "Database not open");
}

void SqlStatement::checkVM() const
{
    if (!m_stmt)
        THROW_SQL("SqlStatement::checkVM", SQLWRAP_ERROR, "Null Virtual Machine pointer");
}

// Runs the statement once and resets it, so it can be bound and run again; the values bound before
// stay until they are replaced. Here a statement that returns a row counts as failed, while
// SqlDB::execDML() accepts one.
int SqlStatement::execDML()
{
    checkDB();
    checkVM();
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_DONE) {
        // The count is SQLite's figure for the latest insert, update or delete on the connection,
        // so a statement of another kind returns the figure of an earlier one.
        const int n = sqlite3_changes(m_db);
        const int rrc = sqlite3_reset(m_stmt);
        if (rrc != SQLITE_OK)
            THROW_SQL("SqlStatement::execDML", rrc, connMessage(m_db));
        return n;
    }
    // The message is copied before the reset, which is itself a call on the same connection.
    const QString msg = connMessage(m_db);
    sqlite3_reset(m_stmt);
    THROW_SQL("SqlStatement::execDML", rc, msg);
}

SqlQuery SqlStatement::execQuery()
{
    checkDB();
    checkVM();
    const int rc = sqlite3_step(m_stmt);
    // The last argument marks the statement as borrowed, so this object has to outlive the query.
    // Before new values are bound, reset() is needed, because SQLite refuses to bind to a
    // statement in the middle of a run.
    if (rc == SQLITE_DONE || rc == SQLITE_ROW)
        return SqlQuery(m_db, m_stmt, rc == SQLITE_DONE, false);
    const QString msg = connMessage(m_db);
    sqlite3_reset(m_stmt);
    THROW_SQL("SqlStatement::execQuery", rc, msg);
}

void SqlStatement::bind(int param, const QString& value)
{
    checkVM();
    bindValue(m_stmt, param, SqlValue(value), "SqlStatement::bind");
}
void SqlStatement::bind(int param, int value)
{
    checkVM();
    bindValue(m_stmt, param, SqlValue(value), "SqlStatement::bind");
}
void SqlStatement::bind(int param, qint64 value)
{
    checkVM();
    bindValue(m_stmt, param, SqlValue(value), "SqlStatement::bind");
}
void SqlStatement::bind(int param, double value)
{
    checkVM();
    bindValue(m_stmt, param, SqlValue(value), "SqlStatement::bind");
}
void SqlStatement::bind(int param, const QByteArray& blob)
{
    checkVM();
    bindValue(m_stmt, param, SqlValue::blob(blob), "SqlStatement::bind");
}
void SqlStatement::bind(int param, const SqlValue& value)
{
    checkVM();
    // The value's kind picks only the name shown in an error; bindValue() chooses the SQLite call.
    bindValue(m_stmt, param, value, value.isNull() ? "SqlStatement::bindNull" : "SqlStatement::bind");
}
void SqlStatement::bindNull(int param)
{
    checkVM();
    bindValue(m_stmt, param, SqlValue(), "SqlStatement::bindNull");
}

// Takes the statement back to its start but keeps the bound values; a parameter that should be
// empty in the next run needs bindNull().
void SqlStatement::reset()
{
    checkVM();
    const int rc = sqlite3_reset(m_stmt);
    if (rc != SQLITE_OK)
        THROW_SQL("SqlStatement::reset", rc, connMessage(m_db));
}

void SqlStatement::finalize()
{
    if (!m_stmt)
        return;
    sqlite3_stmt* stmt = m_stmt;
    // Cleared first, as in SqlQuery::finalize(), so that a thrown error cannot lead to a second
    // finalize.
    m_stmt = nullptr;
    const int rc = sqlite3_finalize(stmt);
    if (rc != SQLITE_OK)
        THROW_SQL("SqlStatement::finalize", rc, connMessage(m_db));
}

// --- SqlDB -----------------------------------------------------------------

SqlDB::~SqlDB()
{
    if (m_db) {
        // Statements still alive keep the connection as a zombie until they
        // are finalized; nothing is leaked and nothing throws.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

void SqlDB::checkDB() const
{
    if (!m_db)
        THROW_SQL("SqlDB::checkDB", SQLWRAP_ERROR, "Database not open");
}

void SqlDB::open(const QString& path)
{
    // If the old connection cannot be closed, the exception leaves it in place and the new path is
    // not touched.
    if (m_db)
        close();
    const QByteArray local = QFile::encodeName(path);
    // A new ledger file is private to its owner from its first byte on.
    bool created = false;
    if (!local.isEmpty() && ::access(local.constData(), F_OK) != 0) {
        // O_EXCL makes the call fail if the file has appeared since the test above. That file then
        // keeps its permissions and does not count as created here.
        const int fd = ::open(local.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            created = true;
        }
    }
    // The connection lives on the thread that opened it and is used by no
    // other, so SQLite need not lock it on every call.
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // A new ledger keeps its texts in UTF-16 as every ledger before it; an
    // existing file keeps its own encoding (SQLite ignores the pragma then,
    // and a file that is no database fails at its first statement as ever).
    if (rc == SQLITE_OK)
        sqlite3_exec(db, "pragma encoding = 'UTF-16'", nullptr, nullptr, nullptr);
    // SQLite usually hands out a connection even when opening fails; it carries the message and
    // still has to be closed. Only a file made by this call is deleted, never one that was there
    // before.
    if (rc != SQLITE_OK) {
        const QString msg = connMessage(db);
        sqlite3_close(db);
        if (created)
            ::unlink(local.constData());
        THROW_SQL("SqlDB::open", rc, msg);
    }
    m_db = db;
    m_savepointDepth = 0;
    // Errors now arrive as extended codes, which name the exact cause in messages. Code that
    // compares with a primary code has to mask the low byte, as isSchemaChange() does.
    sqlite3_extended_result_codes(m_db, 1);
    // The timeout belongs to the connection, so the remembered value has to be set on each new
    // one.
    setBusyTimeout(m_busyTimeoutMs);
}

void SqlDB::close()
{
    if (!m_db)
        return;
    // sqlite3_close() refuses with SQLITE_BUSY while a statement is not finalized. m_db is kept in
    // that case, so the connection stays usable and close() can be called again.
    const int rc = sqlite3_close(m_db);
    if (rc != SQLITE_OK)
        THROW_SQL("SqlDB::close", rc, connMessage(m_db));
    m_db = nullptr;
    m_savepointDepth = 0;
}

sqlite3_stmt* SqlDB::compile(const QString& sql)
{
    checkDB();
    // The pointers begin, end and tail all point into this array, so it has to live until the last
    // check is done.
    const QByteArray utf8 = sql.toUtf8();
    const char* const begin = utf8.constData();
    const char* const end = begin + utf8.size();
    const char* tail = nullptr;
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v2(m_db, begin, int(utf8.size()), &stmt, &tail);
    if (rc != SQLITE_OK) {
        const QString msg = connMessage(m_db);
        sqlite3_finalize(stmt);
        THROW_SQL("SqlDB::compile", rc, msg);
    }
    // SQLite accepts a text of blanks or comments and returns no statement for it.
    if (!stmt)
        THROW_SQL("SqlDB::compile", SQLWRAP_ERROR, "Empty SQL statement");
    // Whatever follows the first statement must compile to nothing (blanks,
    // comments, semicolons). A second statement is refused, not run.
    while (tail && tail < end) {
        sqlite3_stmt* extra = nullptr;
        const char* next = nullptr;
        const int rc2 = sqlite3_prepare_v2(m_db, tail, int(end - tail), &extra, &next);
        // For "select 1; -- end" the rest compiles to nothing and passes. For "select 1; drop
        // table x" extra is set, so both statements are released and nothing has been run.
        if (rc2 != SQLITE_OK || extra) {
            sqlite3_finalize(extra);
            sqlite3_finalize(stmt);
            THROW_SQL("SqlDB::compile", SQLWRAP_ERROR, "More than one statement in one SQL text");
        }
        // Without progress in the text the loop would never end.
        if (!next || next <= tail)
            break;
        tail = next;
    }
    return stmt;
}

sqlite3_stmt* SqlDB::prepareBound(const QString& sql, const SqlParams& params)
{
    sqlite3_stmt* stmt = compile(sql);
    // SQLite would treat a parameter left unbound as NULL without a word, so the numbers have to
    // match exactly. The count is the highest parameter number: ?1 used twice needs one value.
    if (int(params.size()) != sqlite3_bind_parameter_count(stmt)) {
        sqlite3_finalize(stmt);
        THROW_SQL("SqlStatement::bind", SQLWRAP_ERROR, "Wrong number of bound parameters");
    }
    // Until it is returned the statement has no owner, so an error while binding has to release it
    // here.
    try {
        for (int i = 0; i < int(params.size()); ++i)
            bindValue(stmt, i + 1, params[size_t(i)], params[size_t(i)].isNull() ? "SqlStatement::bindNull" : "SqlStatement::bind");
    } catch (...) {
        sqlite3_finalize(stmt);
        throw;
    }
    return stmt;
}

int SqlDB::execDML(const QString& sql) { return execDML(sql, SqlParams()); }

// The result is always 0 on success; the number of rows is read with changes().
int SqlDB::execDML(const QString& sql, const SqlParams& params)
{
    checkDB();
    for (int attempt = 0;; ++attempt) {
        sqlite3_stmt* stmt = prepareBound(sql, params);
        int rc = sqlite3_step(stmt);
        if (rc != SQLITE_DONE && rc != SQLITE_ROW && !isSchemaChange(rc)) {
            const QString msg = connMessage(m_db);
            sqlite3_finalize(stmt);
            THROW_SQL("SqlDB::execDML", rc, msg);
        }
        // Finalizing repeats the error of the step, so a schema change shows up here. The text is
        // then compiled and bound afresh, for at most 17 runs: the first and 16 retries.
        rc = sqlite3_finalize(stmt);
        if (isSchemaChange(rc) && attempt < kSchemaRetries)
            continue;
        if (rc != SQLITE_OK)
            THROW_SQL("SqlDB::execDML", rc, connMessage(m_db));
        return 0;
    }
}

int SqlDB::changes() const { return m_db ? sqlite3_changes(m_db) : 0; }

SqlQuery SqlDB::execQuery(const QString& sql) { return execQuery(sql, SqlParams()); }

SqlQuery SqlDB::execQuery(const QString& sql, const SqlParams& params)
{
    checkDB();
    for (int attempt = 0;; ++attempt) {
        sqlite3_stmt* stmt = prepareBound(sql, params);
        const int rc = sqlite3_step(stmt);
        // The first step is taken here, so eof() is right before any nextRow(), and errors in
        // running the query are thrown at this point.
        if (rc == SQLITE_DONE || rc == SQLITE_ROW)
            return SqlQuery(m_db, stmt, rc == SQLITE_DONE);
        const int frc = sqlite3_finalize(stmt);
        if (isSchemaChange(frc) && attempt < kSchemaRetries)
            continue;
        THROW_SQL("SqlDB::execQuery", frc != SQLITE_OK ? frc : rc, connMessage(m_db));
    }
}

int SqlDB::execScalar(const QString& sql)
{
    SqlQuery q = execQuery(sql);
    // A query without a row is an error, whereas a row holding NULL gives 0.
    if (q.eof() || q.numFields() < 1)
        THROW_SQL("SqlDB::execScalar", SQLWRAP_ERROR, "Invalid scalar query");
    return q.getIntField(0, 0);
}

QString SqlDB::execScalarStr(const QString& sql)
{
    SqlQuery q = execQuery(sql);
    if (q.eof() || q.numFields() < 1)
        THROW_SQL("SqlDB::execScalarStr", SQLWRAP_ERROR, "Invalid scalar query");
    return q.getStringField(0, u""_s);
}

// Looks for the exact name, case included, although SQLite itself ignores case in table names.
// Views and temporary tables are not found.
bool SqlDB::tableExists(const QString& table)
{
    SqlQuery q = execQuery(u"select count(*) from sqlite_master where type='table' and name=?"_s, {table});
    return !q.eof() && q.getIntField(0) > 0;
}

SqlStatement SqlDB::compileStatement(const QString& sql) { return SqlStatement(m_db, compile(sql)); }

qint64 SqlDB::lastRowId() const { return m_db ? sqlite3_last_insert_rowid(m_db) : 0; }

void SqlDB::setBusyTimeout(int ms)
{
    // The value is kept even while no file is open; open() applies it.
    m_busyTimeoutMs = ms;
    if (m_db)
        sqlite3_busy_timeout(m_db, ms);
}

// Write transactions take the file's write lock at once: a transaction that
// read first and asked for the lock later could find another writer between
// (SQLITE_BUSY without waiting, the write lost); this way it waits for the
// busy timeout instead.
void SqlDB::begin() { execDML(u"BEGIN IMMEDIATE"_s); }

// A COMMIT that fails throws before the callbacks, and the caller still has to roll back. Depth 0
// stands for a transaction ended directly, since guards count from 1.
void SqlDB::commit()
{
    execDML(u"COMMIT"_s);
    notifyGuardEnd(0, true);
    notifyTransactionEnd();
}

void SqlDB::rollback()
{
    // SQLite can end a transaction by itself after a serious error such as a full disk, and
    // ROLLBACK then fails. The callbacks run all the same, because those waiting for the end would
    // otherwise not hear of it.
    try {
        execDML(u"ROLLBACK"_s);
    } catch (...) {
        notifyGuardEnd(0, false);
        notifyTransactionEnd();
        throw;
    }
    notifyGuardEnd(0, false);
    notifyTransactionEnd();
}

bool SqlDB::inTransaction() const { return m_db && sqlite3_get_autocommit(m_db) == 0; }

void SqlDB::notifyGuardEnd(int depth, bool committed)
{
    if (m_onGuardEnd)
        m_onGuardEnd(depth, committed);
}

void SqlDB::notifyTransactionEnd()
{
    // All conditions have to hold: the end of an inner guard, or of a guard inside a begun
    // transaction, does not count as the end.
    if (m_savepointDepth == 0 && !inTransaction() && m_onTransactionEnd)
        m_onTransactionEnd();
}

// --- SqlTransaction --------------------------------------------------------

SqlTransaction::SqlTransaction(SqlDB& db) : m_db(db)
{
    m_name = u"sorami_sp%1"_s.arg(db.m_savepointDepth + 1);
    // Asked before anything is started. Inside a transaction begun with begin(), even the first
    // guard is a savepoint and leaves the final commit to the caller.
    m_startedTransaction = !db.inTransaction();
    // The outermost guard begins the transaction with the write lock (see
    // begin()); inner guards are savepoints in it.
    db.execDML(m_startedTransaction ? u"BEGIN IMMEDIATE"_s : u"SAVEPOINT "_s + m_name);
    // Counted only after the statement has succeeded. If it throws, the object never exists, no
    // destructor runs and the depth stays right.
    ++db.m_savepointDepth;
    m_active = true;
}

// Leaving the scope without commit(), by return or exception, undoes the work; after commit() this
// does nothing.
SqlTransaction::~SqlTransaction() { rollback(); }

void SqlTransaction::commit()
{
    if (!m_active)
        THROW_SQL("SqlTransaction::commit", SQLWRAP_ERROR, "Transaction already ended");
    try {
        // Releasing an inner savepoint only hands its changes to the level around it, and a later
        // rollback there still undoes them.
        m_db.execDML(m_startedTransaction ? u"COMMIT"_s : u"RELEASE "_s + m_name);
    } catch (const SqlException&) {
        // The outermost release is the commit; when it fails (full disk,
        // busy file) nothing of the transaction may stay.
        rollback();
        throw;
    }
    finish(true);
}

void SqlTransaction::rollback()
{
    if (!m_active)
        return;
    if (m_startedTransaction) {
        // This guard began the transaction: end it outright, so that nothing
        // (not even the file's change counter) is written.
        try {
            // SQLite may already have rolled back on its own, and there is nothing left to end
            // then.
            if (m_db.inTransaction())
                m_db.execDML(u"ROLLBACK"_s);
        } catch (const SqlException&) {
        }
        finish(false);
        return;
    }
    bool undone = false;
    try {
        // ROLLBACK TO undoes the changes but leaves the savepoint open, so a RELEASE has to follow
        // to remove it.
        m_db.execDML(u"ROLLBACK TO "_s + m_name);
        undone = true;
    } catch (const SqlException&) {
    }
    // If the undo failed, a RELEASE would keep the changes this guard was to drop, so it is left
    // out.
    if (undone) {
        try {
            m_db.execDML(u"RELEASE "_s + m_name);
        } catch (const SqlException&) {
        }
    }
    finish(false);
}

void SqlTransaction::finish(bool committed)
{
    // Cleared before the callbacks run, so that neither they nor the destructor can end this guard
    // again.
    m_active = false;
    // The depth is noted before it is lowered: the second of two nested guards reports 2 and
    // leaves the counter at 1. The counter has to be lowered before notifyTransactionEnd(), which
    // acts only at 0.
    const int depth = m_db.m_savepointDepth;
    if (m_db.m_savepointDepth > 0)
        --m_db.m_savepointDepth;
    // This also runs from the destructor, so errors of a callback stop here, and the second
    // callback still gets its turn.
    try {
        m_db.notifyGuardEnd(depth, committed);
    } catch (...) {
    }
    try {
        m_db.notifyTransactionEnd();
    } catch (...) {
    }
}

bool QuickCheckWhole(sqlite3* db, QStringList* problems, int* rcOut)
{
    QStringList found;
    // The starting value is what a null connection reports; the result is then false with an empty
    // list of problems.
    int rc = SQLITE_MISUSE;
    sqlite3_stmt* check = nullptr;
    if (db) {
        // Ten findings say enough; the check stops reading once it has them.
        rc = sqlite3_prepare_v2(db, "PRAGMA quick_check(10)", -1, &check, nullptr);
        int step = SQLITE_ROW;
        while (rc == SQLITE_OK && (step = sqlite3_step(check)) == SQLITE_ROW)
            found << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)));
        const int finished = sqlite3_finalize(check);
        // The loop also ends when a step fails, for example on an unreadable page. Such a check is
        // incomplete and must not pass, whatever rows came before.
        if (rc == SQLITE_OK && step != SQLITE_DONE)
            rc = finished != SQLITE_OK ? finished : step;
        if (rc != SQLITE_OK)
            found << QString::fromUtf8(sqlite3_errmsg(db));
    }
    if (rcOut)
        *rcOut = rc;
    // SQLite answers a sound file with the single row "ok". Anything else, no row at all included,
    // counts as damaged.
    const bool whole = rc == SQLITE_OK && found == QStringList{u"ok"_s};
    if (problems)
        *problems = whole ? QStringList() : found;
    return whole;
}
