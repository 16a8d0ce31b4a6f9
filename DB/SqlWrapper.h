#pragma once
// Thin C++ layer over SQLite's C interface: one connection (SqlDB), a cursor
// over a query's rows (SqlQuery), a prepared statement (SqlStatement) and one
// exception type (SqlException). Every failure is thrown; nothing here is
// logged or shown.
//
// Usage (values from users, files or peers are always bound, never spliced):
//
//     SqlDB db;
//     db.open(path);
//     db.execDML(u"insert into t_memo (tdate, title) values (?, ?)"_s, {QDate(2024, 1, 5), title});
//     qint64 key = db.lastRowId();
//
//     SqlQuery q = db.execQuery(u"select pkey, title from t_memo where tdate >= ?"_s, {from});
//     while (!q.eof()) {
//         int key = q.getIntField(0);
//         QString title = q.getStringField(1);
//         q.nextRow();
//     }
//
//     {
//         SqlTransaction tx(db);      // BEGIN IMMEDIATE (SAVEPOINT when nested)
//         db.execDML(...);
//         db.execDML(...);
//         tx.commit();                // COMMIT (RELEASE); without it the scope end rolls back
//     }
//
// Program SQL holds exactly one statement: a text with anything but blanks,
// comments or semicolons after its first statement is refused (code 1000).
// Parameters are numbered from 1 in the SQL (?, ?NNN); the number of values
// handed over must equal the statement's parameter count.

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

#include <concepts>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <type_traits>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// The wrapper's own error code (checks that SQLite does not make).
constexpr int SQLWRAP_ERROR = 1000;

class SqlException {
public:
    // file: the source path of the throwing code; func: the qualified name of
    // the throwing operation; message: SQLite's message (may be null).
    SqlException(const char* file, int line, const char* func, int errorCode, const QString& message);
    SqlException(const char* file, int line, const char* func, int errorCode, const char* message);
    virtual ~SqlException() = default;

    int errorCode() const { return m_errorCode; }
    const QString& errorMessage() const { return m_message; }
    unsigned lastError() const { return m_lastError; }

    // SQLite's own name of a result code ("SQLITE_CONSTRAINT_PRIMARYKEY", ...),
    // "SQLWRAP_ERROR" for 1000, "UNKNOWN_ERROR" for anything else.
    static QString errorCodeAsString(int code);

private:
    void compose(const char* file, int line, const char* func, const QString& message);
    int m_errorCode = 0;
    QString m_message;
    unsigned m_lastError = 0;
};

// One bound value: NULL, integer (64-bit), double, text or blob.
class SqlValue {
public:
    enum class Type { Null, Integer, Double, Text, Blob };

    SqlValue() = default;
    SqlValue(std::nullptr_t) {}
    template <std::integral T>
    SqlValue(T v) : m_value(static_cast<qint64>(v)) {}
    template <class T>
        requires std::is_enum_v<T>
    SqlValue(T v) : m_value(static_cast<qint64>(v)) {}
    template <std::floating_point T>
    SqlValue(T v) : m_value(static_cast<double>(v)) {}
    SqlValue(const QString& v) : m_value(v) {}
    SqlValue(const char* utf8) : m_value(QString::fromUtf8(utf8)) {}
    // A date binds as its stored text "YYYY-MM-DD" (NULL for an invalid date).
    SqlValue(const QDate& d);

    static SqlValue blob(const QByteArray& bytes);

    Type type() const { return static_cast<Type>(m_value.index()); }
    bool isNull() const { return type() == Type::Null; }
    qint64 toInt64() const { return std::get<qint64>(m_value); }
    double toDouble() const { return std::get<double>(m_value); }
    const QString& toText() const { return std::get<QString>(m_value); }
    const QByteArray& toBlob() const { return std::get<QByteArray>(m_value); }

private:
    std::variant<std::monostate, qint64, double, QString, QByteArray> m_value;
};

using SqlParams = std::vector<SqlValue>;

class SqlQuery {
public:
    SqlQuery() = default;
    SqlQuery(sqlite3* db, sqlite3_stmt* stmt, bool eof, bool ownStmt = true);
    SqlQuery(const SqlQuery&) = delete;
    SqlQuery& operator=(const SqlQuery&) = delete;
    // Moving hands the statement over; the source is left without one.
    SqlQuery(SqlQuery&& other) noexcept;
    SqlQuery& operator=(SqlQuery&& other) noexcept;
    virtual ~SqlQuery();

    bool eof() const;
    int numFields() const;
    void nextRow();
    void finalize();

    int fieldIndex(const QString& name) const;
    QString fieldName(int index) const;
    QString fieldDeclType(int index) const;
    // SQLite's storage class: 1 integer, 2 float, 3 text, 4 blob, 5 null.
    int fieldDataType(int index) const;
    bool fieldIsNull(int index) const;
    bool fieldIsNull(const QString& name) const { return fieldIsNull(fieldIndex(name)); }

    // The column as text; a null QString for NULL.
    QString fieldValue(int index) const;
    QString fieldValue(const QString& name) const { return fieldValue(fieldIndex(name)); }

    // Typed reads; a NULL column gives exactly nullValue.
    int getIntField(int index, int nullValue = 0) const;
    int getIntField(const QString& name, int nullValue = 0) const { return getIntField(fieldIndex(name), nullValue); }
    qint64 getInt64Field(int index, qint64 nullValue = 0) const;
    qint64 getInt64Field(const QString& name, qint64 nullValue = 0) const
    {
        return getInt64Field(fieldIndex(name), nullValue);
    }
    double getFloatField(int index, double nullValue = 0.0) const;
    double getFloatField(const QString& name, double nullValue = 0.0) const
    {
        return getFloatField(fieldIndex(name), nullValue);
    }
    QString getStringField(int index, const QString& nullValue = QString()) const;
    QString getStringField(const QString& name, const QString& nullValue = QString()) const
    {
        return getStringField(fieldIndex(name), nullValue);
    }
    QByteArray getBlobField(int index) const;
    QByteArray getBlobField(const QString& name) const { return getBlobField(fieldIndex(name)); }
    // The column's text without a copy: a view into SQLite's buffer, valid
    // until the query moves to the next row or the column is read as
    // another type. Empty for NULL. For loops over many rows that only
    // look at a text (compare it, parse it) before keeping it.
    QStringView getStringView(int index) const;

private:
    void checkVM() const;
    void checkIndex(int index, const char* func) const;

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
    bool m_eof = true;
    int m_cols = 0;
    bool m_own = false;
};

class SqlStatement {
public:
    SqlStatement() = default;
    SqlStatement(sqlite3* db, sqlite3_stmt* stmt) : m_db(db), m_stmt(stmt) {}
    SqlStatement(const SqlStatement&) = delete;
    SqlStatement& operator=(const SqlStatement&) = delete;
    SqlStatement(SqlStatement&& other) noexcept;
    SqlStatement& operator=(SqlStatement&& other) noexcept;
    virtual ~SqlStatement();

    // Steps once; returns the changed-row count and resets the statement.
    int execDML();
    // Steps once and hands back a cursor that does not own the statement
    // (reset the statement before running it again).
    SqlQuery execQuery();

    void bind(int param, const QString& value);
    void bind(int param, int value);
    void bind(int param, qint64 value);
    void bind(int param, double value);
    void bind(int param, const QByteArray& blob);
    void bind(int param, const SqlValue& value);
    void bindNull(int param);
    void reset();
    void finalize();

private:
    void checkDB() const;
    void checkVM() const;
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
};

class SqlDB {
public:
    SqlDB() = default;
    SqlDB(const SqlDB&) = delete;
    SqlDB& operator=(const SqlDB&) = delete;
    virtual ~SqlDB();

    // Opens or creates the file. A file this call creates is made readable
    // and writable by its owner only.
    void open(const QString& path);
    void close();
    bool isOpen() const { return m_db != nullptr; }

    // Runs one statement whose rows are not wanted; returns 0.
    int execDML(const QString& sql);
    int execDML(const QString& sql, const SqlParams& params);
    // Rows changed by the last finished statement.
    int changes() const;

    SqlQuery execQuery(const QString& sql);
    SqlQuery execQuery(const QString& sql, const SqlParams& params);

    int execScalar(const QString& sql);
    QString execScalarStr(const QString& sql);
    bool tableExists(const QString& table);
    SqlStatement compileStatement(const QString& sql);

    qint64 lastRowId() const;
    void setBusyTimeout(int ms);
    int busyTimeout() const { return m_busyTimeoutMs; }

    // Plain transactions; prefer SqlTransaction, which nests.
    void begin();
    void commit();
    void rollback();
    // True while a transaction (or savepoint) is open on the connection.
    bool inTransaction() const;

    // Called whenever the outermost SqlTransaction of this connection has
    // ended (committed or rolled back), and after commit()/rollback().
    void setTransactionEndHandler(std::function<void()> handler) { m_onTransactionEnd = std::move(handler); }
    // Called whenever a SqlTransaction guard has ended: depth is its nesting
    // level (1 for the outermost guard), committed whether it was released
    // rather than rolled back; after commit()/rollback() with depth 0.
    void setGuardEndHandler(std::function<void(int depth, bool committed)> handler)
    {
        m_onGuardEnd = std::move(handler);
    }
    // Open SqlTransaction guards on this connection.
    int savepointDepth() const { return m_savepointDepth; }

    sqlite3* handle() const { return m_db; }

private:
    friend class SqlTransaction;
    void checkDB() const;
    sqlite3_stmt* compile(const QString& sql);
    sqlite3_stmt* prepareBound(const QString& sql, const SqlParams& params);
    void notifyTransactionEnd();
    void notifyGuardEnd(int depth, bool committed);

    sqlite3* m_db = nullptr;
    int m_busyTimeoutMs = 60000;
    int m_savepointDepth = 0;
    std::function<void()> m_onTransactionEnd;
    std::function<void(int, bool)> m_onGuardEnd;
};

// All-or-nothing guard. The outermost guard of a connection runs BEGIN
// IMMEDIATE (the file's write lock is taken at once, waiting up to the busy
// timeout for another writer), COMMIT on commit() and ROLLBACK when it goes
// out of scope uncommitted; a nested guard runs SAVEPOINT, RELEASE and
// ROLLBACK TO + RELEASE. Guards nest;
// an inner rollback undoes only the inner part. Construction and commit()
// throw SqlException; rollback() and the destructor never throw.
class SqlTransaction {
public:
    explicit SqlTransaction(SqlDB& db);
    SqlTransaction(const SqlTransaction&) = delete;
    SqlTransaction& operator=(const SqlTransaction&) = delete;
    ~SqlTransaction();

    void commit();
    void rollback();
    bool active() const { return m_active; }

private:
    void finish(bool committed);
    SqlDB& m_db;
    QString m_name;
    bool m_active = false;
    bool m_startedTransaction = false;
};

// SQLite's quick_check of the file behind an open connection. True when the
// file is whole; otherwise false with its findings in problems (at most ten
// lines), followed, when the check itself could not run to its end, by
// SQLite's message, its error code then in rc (SQLITE_OK when the check ran).
bool QuickCheckWhole(sqlite3* db, QStringList* problems = nullptr, int* rc = nullptr);
