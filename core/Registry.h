#pragma once
// The program's registry: a typed store of our own in one file under the
// user's config folder (~/.config/Sorami2/registry.json), standing in for the
// current user's registry key "Software\Sorami2".
//
// Keys are paths such as "Software\Sorami2\ClickStat" ("\" or "/" between
// the parts); key and value names are case-insensitive, as in the Windows
// registry. Values are DWORDs (32-bit), strings or binary. Every call reads
// the file anew; every change is made under a lock (a mutex between threads
// and a lock file between processes) and written atomically, so the counter
// thread and a second copy of the program never lose each other's changes.
// The local-machine hive is not written: calls on it fail.

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace sorami {

enum class RegRoot { CurrentUser, LocalMachine };

// The program's key under the current user.
inline constexpr const char* kAppRegKey = "Software\\Sorami2";

struct RegValue {
    enum Type { Dword, String, Binary };
    Type type = Dword;
    quint32 dword = 0;
    QString string;
    QByteArray binary;
};

// All values of one key, by name as first written (lookups ignore case).
using RegValues = QMap<QString, RegValue>;

class RegistryStore {
public:
    // The store of the current user (file under the config folder).
    static RegistryStore& Instance();
    explicit RegistryStore(const QString& file);

    QString File() const { return m_file; }

    bool ReadDword(const QString& key, const QString& name, quint32& out) const;
    bool ReadString(const QString& key, const QString& name, QString& out) const;
    bool ReadBinary(const QString& key, const QString& name, QByteArray& out) const;
    bool WriteDword(const QString& key, const QString& name, quint32 value);
    bool WriteString(const QString& key, const QString& name, const QString& value);
    bool WriteBinary(const QString& key, const QString& name, const QByteArray& value);
    bool DeleteValue(const QString& key, const QString& name);
    // Removes the key with its values and subkeys.
    bool DeleteKey(const QString& key);
    bool KeyExists(const QString& key) const;

    // Values of one key (empty when the key is missing).
    RegValues Values(const QString& key) const;
    // Names of the direct subkeys of a key.
    QStringList SubKeys(const QString& key) const;

    // Adds delta to a DWORD (a missing value counts as 0), atomically;
    // returns the new value through out when given.
    bool AddToDword(const QString& key, const QString& name, qint64 delta, quint32* out = nullptr);
    // Changes the values of one key atomically: reads them, lets change edit
    // them, writes them back when change returns true.
    bool Update(const QString& key, const std::function<bool(RegValues&)>& change);

private:
    QString m_file;
};

// The registry calls of the earlier program, on the store. Reads of a missing
// value or of another type fail; writes to RegRoot::LocalMachine fail.
bool RegReadDword(RegRoot root, const QString& subkey, const QString& name, quint32& value);
bool RegReadString(RegRoot root, const QString& subkey, const QString& name, QString& value);
bool RegWriteDword(RegRoot root, const QString& subkey, const QString& name, quint32 value);
bool RegWriteString(RegRoot root, const QString& subkey, const QString& name, const QString& value);

// Values under the current user's "Software\Sorami2": the getters give def
// when the value cannot be read, the setters ignore failures.
quint32 GetAppRegInt(const QString& name, quint32 def);
void SetAppRegInt(const QString& name, quint32 value);
QString GetAppRegString(const QString& name, const QString& def);
void SetAppRegString(const QString& name, const QString& value);

// The application profile ("Software\Sorami2\Sorami\<section>"): print
// settings, dialog sizes, visual style, first-run flag.
int GetProfileInt(const QString& section, const QString& entry, int def);
bool WriteProfileInt(const QString& section, const QString& entry, int value);
QString GetProfileString(const QString& section, const QString& entry, const QString& def = QString());
bool WriteProfileString(const QString& section, const QString& entry, const QString& value);

} // namespace sorami
