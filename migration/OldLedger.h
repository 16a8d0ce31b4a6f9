#pragma once
// Reading a first-generation ledger (a Jet .mdb file): a small interface over
// the format library, giving per table the field names in stored order and the
// records in stored order with typed values. The migration reads through it
// only, so tests can put a failing reader in its place.

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace migration {

struct OldValue {
    enum class Kind { Null, Integer, Float, Currency, Date, Bool, Text };
    Kind kind = Kind::Null;
    qint64 integer = 0;  // Integer; Currency in ten-thousandths; Bool 0/1
    double real = 0;     // Float; Date as days since 1899-12-30
    QString text;        // Text and memo
};

class OldTable {
public:
    virtual ~OldTable() = default;
    virtual QStringList FieldNames() const = 0;
    // Whether the field holds text or memo values.
    virtual bool IsTextField(int index) const = 0;
    // The next record: true with its values; false at the end, or with error
    // set, in the user's words, when the records cannot be read (the caller
    // names the table).
    virtual bool Next(QList<OldValue>& values, QString* error) = 0;
    // Why the table, which the file names, cannot be read at all (its
    // catalog entry or its definition is damaged); empty when it can.
    virtual QString Damage() const { return QString(); }
};

class OldLedger {
public:
    virtual ~OldLedger() = default;
    // The table, or nullptr when the file has none of that name (compared
    // without regard to letter case, as Jet does). A table the file names
    // but that cannot be read comes back with its Damage() set; so does
    // every table not found while the catalog itself could not be read
    // whole, since nothing then says that it is absent.
    virtual std::unique_ptr<OldTable> OpenTable(const QString& name) = 0;
    // The names of the tables the catalog lists (readable or not).
    virtual QStringList TableNames() const = 0;
};

// Why a file cannot be opened; the codes are our own.
enum class OpenFailure { None = 0, Missing = 1, NotJet = 2, WrongPassword = 3, Unreadable = 4 };
QString DescribeOpenFailure(OpenFailure f);

// The header of a Jet file: version and the stored database password,
// unmasked as the public format notes describe (Jet3: 20 bytes in the file's
// code page; Jet4: 20 UCS-2 characters under the creation-date mask).
struct JetHeader {
    int jetVersion = -1;  // 0 Jet3, 1 Jet4
    int codePage = 0;
    QString password;
};
OpenFailure ReadJetHeader(const QString& path, JetHeader* header);

// Opens the file read-only after checking the typed password against the
// header (case-sensitive; a file without a password accepts any). The format
// library reads the whole file in a child process, so that a damaged file
// that brings it down ends as Unreadable; the records are then held in memory.
std::unique_ptr<OldLedger> OpenOldLedger(const QString& path, const QString& password, OpenFailure* failure);

// Tests replace the opener (an empty function restores the real one).
using OldLedgerOpener = std::function<std::unique_ptr<OldLedger>(const QString&, const QString&, OpenFailure*)>;
void SetOldLedgerOpenerForTesting(OldLedgerOpener opener);
std::unique_ptr<OldLedger> OpenOldLedgerThroughSeam(const QString& path, const QString& password, OpenFailure* failure);

} // namespace migration
