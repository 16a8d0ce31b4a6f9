/*
 * Keeps a tree of keys with typed values in a single JSON file and offers it through
 * registry-style calls. Reads parse the file into a private Tree without locking, look up the key,
 * then the name, and copy the result out. Changes pass a callback to Modify, which takes the
 * locks, loads the tree, runs the callback and saves only if it returns true. Paths are normalised
 * on the way in and compared without case, so lookups scan the maps instead of using their own
 * case-sensitive search. The free functions at the end add a fixed key path, a root check or a
 * default and then use the shared store.
 */
#include "core/Registry.h"

#include "core/DataFolder.h"
#include "core/SafeSave.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QMutex>
#include <QMutexLocker>
#include <QSaveFile>

using namespace Qt::Literals::StringLiterals;

namespace sorami {

namespace {

// One mutex for every store of the process: the lock file keeps processes
// apart, the mutex keeps threads apart.
QMutex& StoreMutex()
{
    static QMutex m;
    return m;
}

// Splits at either separator and drops empty parts, so "/Software//Sorami2/" becomes
// "Software\Sorami2". Letter case is kept; the comparisons have to ignore it.
QString NormalKey(const QString& key)
{
    QString k = key;
    k.replace(u'/', u'\\');
    QStringList parts = k.split(u'\\', Qt::SkipEmptyParts);
    return parts.join(u'\\');
}

// The whole store in memory: key path (as first written) -> values.
struct Tree {
    QMap<QString, RegValues> keys;

    // Returns the path as stored, which may differ in case from the one asked for. The scan is
    // linear because QMap orders and finds its keys by exact case. An empty result means no match.
    QString FindKey(const QString& key) const
    {
        const QString k = NormalKey(key);
        for (auto it = keys.cbegin(); it != keys.cend(); ++it)
            if (it.key().compare(k, Qt::CaseInsensitive) == 0)
                return it.key();
        return {};
    }
    RegValues& Ensure(const QString& key)
    {
        const QString found = FindKey(key);
        // Reusing the stored spelling keeps one entry per key: after "A\B" is written, a write to
        // "a\b" lands in "A\B".
        return keys[found.isEmpty() ? NormalKey(key) : found];
    }
    // The pointer leads into this tree, so it is good only while the tree lives and the key stays
    // in it. Callers therefore hold their Snapshot in a local variable.
    const RegValues* Get(const QString& key) const
    {
        const QString found = FindKey(key);
        if (found.isEmpty())
            return nullptr;
        return &keys.find(found).value();
    }
};

QString FindName(const RegValues& values, const QString& name)
{
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.key();
    return {};
}

// Null means no match, so a value with an empty name can still be found.
const RegValue* FindValue(const RegValues& values, const QString& name)
{
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return &it.value();
    return nullptr;
}

// Replaces the whole value, type included, but keeps the spelling of the name that was written
// first.
void SetValue(RegValues& values, const QString& name, const RegValue& v)
{
    const QString found = FindName(values, name);
    values[found.isEmpty() ? name : found] = v;
}

// Readers treat the three failures alike, as an empty store. Modify needs them apart: Missing
// starts a new store, Corrupt sets the file aside first, and Unreadable stops the change.
enum class LoadResult { Ok, Missing, Corrupt, Unreadable };

LoadResult LoadTree(const QString& file, Tree& tree)
{
    QFile f(file);
    // Tested before the open, so that a file that exists but cannot be opened is not taken for a
    // missing one.
    if (!f.exists())
        return LoadResult::Missing;
    if (!f.open(QIODevice::ReadOnly))
        return LoadResult::Unreadable;
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &err);
    // Valid JSON with an array at the top also counts as corrupt, and so does an empty file. The
    // tree is still untouched at this point.
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return LoadResult::Corrupt;
    const QJsonObject keys = doc.object().value(u"keys"_s).toObject();
    for (auto k = keys.begin(); k != keys.end(); ++k) {
        RegValues values;
        const QJsonObject vs = k.value().toObject();
        for (auto v = vs.begin(); v != vs.end(); ++v) {
            const QJsonObject o = v.value().toObject();
            const QString type = o.value(u"type"_s).toString();
            RegValue rv;
            if (type == u"dword"_s) {
                rv.type = RegValue::Dword;
                // JSON numbers are doubles, which hold every 32-bit integer exactly, up to
                // 4294967295.
                rv.dword = quint32(o.value(u"value"_s).toDouble());
            } else if (type == u"sz"_s) {
                rv.type = RegValue::String;
                rv.string = o.value(u"value"_s).toString();
            } else if (type == u"binary"_s) {
                rv.type = RegValue::Binary;
                rv.binary = QByteArray::fromBase64(o.value(u"value"_s).toString().toLatin1());
            } else {
                // A value whose type is not matched stays out of the tree, so a new type needs a
                // branch here as well as a case in SaveTree.
                continue;
            }
            values.insert(v.key(), rv);
        }
        // Normalising here too lets the prefix tests in DeleteKey, KeyExists and SubKeys rely on
        // single "\" separators, however the file spells its paths.
        tree.keys.insert(NormalKey(k.key()), values);
    }
    return LoadResult::Ok;
}

// Expects the caller to hold the locks, as Modify does. Each early return leaves the QSaveFile
// uncommitted, which discards the temporary file and keeps the old store.
bool SaveTree(const QString& file, const Tree& tree)
{
    QJsonObject keys;
    for (auto k = tree.keys.cbegin(); k != tree.keys.cend(); ++k) {
        QJsonObject values;
        for (auto v = k.value().cbegin(); v != k.value().cend(); ++v) {
            QJsonObject o;
            switch (v.value().type) {
            case RegValue::Dword:
                o.insert(u"type"_s, u"dword"_s);
                o.insert(u"value"_s, double(v.value().dword));
                break;
            case RegValue::String:
                o.insert(u"type"_s, u"sz"_s);
                o.insert(u"value"_s, v.value().string);
                break;
            case RegValue::Binary:
                o.insert(u"type"_s, u"binary"_s);
                o.insert(u"value"_s, QString::fromLatin1(v.value().binary.toBase64()));
                break;
            }
            values.insert(v.key(), o);
        }
        keys.insert(k.key(), values);
    }
    QJsonObject root;
    root.insert(u"format"_s, u"sorami-registry-1"_s);
    root.insert(u"keys"_s, keys);

    QDir().mkpath(QFileInfo(file).absolutePath());
    QSaveFile f(file);
    if (!f.open(QIODevice::WriteOnly)) {
        // The 0 stands for no system error number, so the message falls back on Qt's error string.
        TellSaveFailed(file, 0, f.errorString());
        return false;
    }
    // The old store is replaced only once every byte of the new one is on
    // the disk: a full disk leaves it as it was.
    int err = 0;
    if (!WriteFully(f, QJsonDocument(root).toJson(QJsonDocument::Indented), &err)) {
        // Passing the system error on lets the message recognise a full disk and say so.
        TellSaveFailed(file, err, f.errorString());
        return false;
    }
    // Applied to the temporary file, before commit gives it the store's name.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!f.commit()) {
        TellSaveFailed(file, 0, f.errorString());
        return false;
    }
    // Forgets an earlier reported failure for this path. Without it, TellSaveFailed would stay
    // silent about the next one.
    NoteSaved(file);
    return true;
}

// Takes no lock: commit swaps the file in by a rename, so a reader gets either the whole old store
// or the whole new one. A failed load looks like an empty store.
Tree Snapshot(const QString& file)
{
    Tree t;
    if (LoadTree(file, t) != LoadResult::Ok)
        t.keys.clear();
    return t;
}

// Read, change, write under both locks.
bool Modify(const QString& file, const std::function<bool(Tree&)>& change)
{
    // The mutex is not recursive and stays held while change runs, so a callback that calls a
    // writing method of any store would deadlock. Reads do not take it.
    QMutexLocker guard(&StoreMutex());
    // The folder must exist before the lock file can be created in it.
    QDir().mkpath(QFileInfo(file).absolutePath());
    // The lock is a file of its own because each save replaces the store file.
    QLockFile lock(file + u".lock"_s);
    // A lock file older than 10 seconds may be taken for a leftover and removed by another
    // process, so a callback has to be quick.
    lock.setStaleLockTime(10000);
    // The wait can block the calling thread for up to 10 seconds, and other writers queue behind
    // it on the mutex.
    if (!lock.tryLock(10000))
        return false;
    Tree tree;
    switch (LoadTree(file, tree)) {
    case LoadResult::Ok:
    case LoadResult::Missing:
        break;
    case LoadResult::Unreadable:
        // Going on with an empty tree would replace a store that merely could not be opened.
        return false;
    case LoadResult::Corrupt: {
        // Keep the damaged file for inspection and start afresh.
        const QString aside =
            file + u".damaged-"_s + QDateTime::currentDateTime().toString(u"yyyyMMddHHmmss"_s);
        QFile::rename(file, aside);
        tree = Tree();
        break;
    }
    }
    // A false from the callback leaves the file as it was; the delete methods use this when
    // nothing matches.
    if (!change(tree))
        return false;
    return SaveTree(file, tree);
}

} // namespace

RegistryStore& RegistryStore::Instance()
{
    // The empty name is resolved by StoreFile at each call, so File() returns an empty string for
    // this instance.
    static RegistryStore store(QString{});
    return store;
}

RegistryStore::RegistryStore(const QString& file) : m_file(file) {}

namespace {
QString StoreFile(const QString& f) { return f.isEmpty() ? GetConfigFilePath(u"registry.json"_s) : f; }
} // namespace

// On failure out keeps its old value. A value of another type counts as a failure and is not
// converted.
bool RegistryStore::ReadDword(const QString& key, const QString& name, quint32& out) const
{
    const Tree t = Snapshot(StoreFile(m_file));
    const RegValues* vs = t.Get(key);
    const RegValue* v = vs ? FindValue(*vs, name) : nullptr;
    if (!v || v->type != RegValue::Dword)
        return false;
    out = v->dword;
    return true;
}

bool RegistryStore::ReadString(const QString& key, const QString& name, QString& out) const
{
    const Tree t = Snapshot(StoreFile(m_file));
    const RegValues* vs = t.Get(key);
    const RegValue* v = vs ? FindValue(*vs, name) : nullptr;
    if (!v || v->type != RegValue::String)
        return false;
    out = v->string;
    return true;
}

bool RegistryStore::ReadBinary(const QString& key, const QString& name, QByteArray& out) const
{
    const Tree t = Snapshot(StoreFile(m_file));
    const RegValues* vs = t.Get(key);
    const RegValue* v = vs ? FindValue(*vs, name) : nullptr;
    if (!v || v->type != RegValue::Binary)
        return false;
    out = v->binary;
    return true;
}

// Creates the key if needed and replaces a value of any type under that name. The lambda may
// capture by reference because Modify runs it before returning.
bool RegistryStore::WriteDword(const QString& key, const QString& name, quint32 value)
{
    RegValue v;
    v.type = RegValue::Dword;
    v.dword = value;
    return Modify(StoreFile(m_file), [&](Tree& t) {
        SetValue(t.Ensure(key), name, v);
        return true;
    });
}

bool RegistryStore::WriteString(const QString& key, const QString& name, const QString& value)
{
    RegValue v;
    v.type = RegValue::String;
    v.string = value;
    return Modify(StoreFile(m_file), [&](Tree& t) {
        SetValue(t.Ensure(key), name, v);
        return true;
    });
}

bool RegistryStore::WriteBinary(const QString& key, const QString& name, const QByteArray& value)
{
    RegValue v;
    v.type = RegValue::Binary;
    v.binary = value;
    return Modify(StoreFile(m_file), [&](Tree& t) {
        SetValue(t.Ensure(key), name, v);
        return true;
    });
}

// Removes only the value: the key stays, even when it has no values left, and KeyExists still
// finds it. False means that nothing matched or that the change was not saved.
bool RegistryStore::DeleteValue(const QString& key, const QString& name)
{
    return Modify(StoreFile(m_file), [&](Tree& t) {
        const QString k = t.FindKey(key);
        if (k.isEmpty())
            return false;
        // k has the stored spelling, so this finds the entry and does not insert a new one.
        RegValues& vs = t.keys[k];
        const QString n = FindName(vs, name);
        if (n.isEmpty())
            return false;
        vs.remove(n);
        return true;
    });
}

bool RegistryStore::DeleteKey(const QString& key)
{
    const QString k = NormalKey(key);
    return Modify(StoreFile(m_file), [&](Tree& t) {
        bool any = false;
        for (auto it = t.keys.begin(); it != t.keys.end();) {
            const QString& name = it.key();
            // The added "\" limits the prefix test to real subkeys: deleting "A\B" takes "A\B\C"
            // along but leaves "A\BC".
            if (name.compare(k, Qt::CaseInsensitive) == 0 ||
                name.startsWith(k + u'\\', Qt::CaseInsensitive)) {
                // name refers into the erased entry and must not be used after this; erase returns
                // the next position.
                it = t.keys.erase(it);
                any = true;
            } else {
                ++it;
            }
        }
        return any;
    });
}

// A parent exists as soon as a subkey is stored: with only "A\B\C" in the file, "A\B" exists too,
// though Values gives nothing for it.
bool RegistryStore::KeyExists(const QString& key) const
{
    const Tree t = Snapshot(StoreFile(m_file));
    const QString k = NormalKey(key);
    for (auto it = t.keys.cbegin(); it != t.keys.cend(); ++it)
        if (it.key().compare(k, Qt::CaseInsensitive) == 0 || it.key().startsWith(k + u'\\', Qt::CaseInsensitive))
            return true;
    return false;
}

RegValues RegistryStore::Values(const QString& key) const
{
    const Tree t = Snapshot(StoreFile(m_file));
    const RegValues* vs = t.Get(key);
    return vs ? *vs : RegValues();
}

// Parents need no entry of their own, since names are cut out of the longer paths. For "Software",
// the stored "Software\Sorami2\ClickStat" loses its 9-character prefix and yields "Sorami2".
QStringList RegistryStore::SubKeys(const QString& key) const
{
    const Tree t = Snapshot(StoreFile(m_file));
    const QString prefix = NormalKey(key) + u'\\';
    QStringList out;
    for (auto it = t.keys.cbegin(); it != t.keys.cend(); ++it) {
        if (!it.key().startsWith(prefix, Qt::CaseInsensitive))
            continue;
        const QString child = it.key().mid(prefix.size()).section(u'\\', 0, 0);
        // Several stored paths can share a child, perhaps in different case; the first spelling
        // met is kept.
        bool seen = false;
        for (const QString& s : out)
            seen = seen || s.compare(child, Qt::CaseInsensitive) == 0;
        if (!seen && !child.isEmpty())
            out.append(child);
    }
    return out;
}

// Reading and writing inside one Modify keeps parallel additions from overwriting each other. A
// value of another type counts as 0 and becomes a DWORD.
bool RegistryStore::AddToDword(const QString& key, const QString& name, qint64 delta, quint32* out)
{
    quint32 result = 0;
    const bool ok = Modify(StoreFile(m_file), [&](Tree& t) {
        RegValues& vs = t.Ensure(key);
        const RegValue* old = FindValue(vs, name);
        qint64 v = (old && old->type == RegValue::Dword) ? qint64(old->dword) : 0;
        v += delta;
        // The sum is held in 64 bits and clamped instead of wrapping: 5 with delta -8 gives 0, and
        // 4294967290 with delta 10 gives 4294967295.
        if (v < 0)
            v = 0;
        if (v > qint64(0xFFFFFFFFu))
            v = 0xFFFFFFFFu;
        RegValue nv;
        nv.type = RegValue::Dword;
        nv.dword = quint32(v);
        SetValue(vs, name, nv);
        result = nv.dword;
        return true;
    });
    // Set only after the save succeeded, so a caller does not see a count that is not in the file.
    if (ok && out)
        *out = result;
    return ok;
}

// The callback gets a plain map, which tells names apart by case, so it should look up the stored
// spelling before inserting.
bool RegistryStore::Update(const QString& key, const std::function<bool(RegValues&)>& change)
{
    return Modify(StoreFile(m_file), [&](Tree& t) {
        RegValues copy;
        if (const RegValues* vs = t.Get(key))
            copy = *vs;
        if (!change(copy))
            return false;
        // Replaces the whole set, so values the callback removed are gone from the store. A
        // missing key is created here, even if the set is empty.
        t.Ensure(key) = copy;
        return true;
    });
}

bool RegReadDword(RegRoot root, const QString& subkey, const QString& name, quint32& value)
{
    if (root != RegRoot::CurrentUser)
        return false;
    return RegistryStore::Instance().ReadDword(subkey, name, value);
}

bool RegReadString(RegRoot root, const QString& subkey, const QString& name, QString& value)
{
    if (root != RegRoot::CurrentUser)
        return false;
    return RegistryStore::Instance().ReadString(subkey, name, value);
}

bool RegWriteDword(RegRoot root, const QString& subkey, const QString& name, quint32 value)
{
    if (root != RegRoot::CurrentUser)
        return false;
    return RegistryStore::Instance().WriteDword(subkey, name, value);
}

bool RegWriteString(RegRoot root, const QString& subkey, const QString& name, const QString& value)
{
    if (root != RegRoot::CurrentUser)
        return false;
    return RegistryStore::Instance().WriteString(subkey, name, value);
}

// A stored 0 is returned as 0; def is used only when the read fails.
quint32 GetAppRegInt(const QString& name, quint32 def)
{
    quint32 v = 0;
    return RegReadDword(RegRoot::CurrentUser, QString::fromLatin1(kAppRegKey), name, v) ? v : def;
}

void SetAppRegInt(const QString& name, quint32 value)
{
    RegWriteDword(RegRoot::CurrentUser, QString::fromLatin1(kAppRegKey), name, value);
}

// A stored empty string counts as a value and is returned instead of def.
QString GetAppRegString(const QString& name, const QString& def)
{
    QString v;
    return RegReadString(RegRoot::CurrentUser, QString::fromLatin1(kAppRegKey), name, v) ? v : def;
}

void SetAppRegString(const QString& name, const QString& value)
{
    RegWriteString(RegRoot::CurrentUser, QString::fromLatin1(kAppRegKey), name, value);
}

namespace {
// Separators inside section make deeper subkeys, as the path is normalised later.
QString ProfileKey(const QString& section)
{
    return QString::fromLatin1(kAppRegKey) + u"\\Sorami\\"_s + section;
}
} // namespace

int GetProfileInt(const QString& section, const QString& entry, int def)
{
    quint32 v = 0;
    return RegistryStore::Instance().ReadDword(ProfileKey(section), entry, v) ? int(v) : def;
}

// Negative numbers survive the unsigned store: -1 is saved as 4294967295, and GetProfileInt turns
// it back into -1.
bool WriteProfileInt(const QString& section, const QString& entry, int value)
{
    return RegistryStore::Instance().WriteDword(ProfileKey(section), entry, quint32(value));
}

QString GetProfileString(const QString& section, const QString& entry, const QString& def)
{
    QString v;
    return RegistryStore::Instance().ReadString(ProfileKey(section), entry, v) ? v : def;
}

bool WriteProfileString(const QString& section, const QString& entry, const QString& value)
{
    return RegistryStore::Instance().WriteString(ProfileKey(section), entry, value);
}

} // namespace sorami
