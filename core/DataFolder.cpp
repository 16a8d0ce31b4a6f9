/*
 * Decides which folders the program reads from and writes to, and builds file paths in them.
 * GetDataFilePath asks for USB mode first, then takes the chosen folder, then the default one. The
 * program's folder, the chosen folder and the default backup folder are remembered in globals
 * guarded by g_lock. That mutex is not recursive, so a function must release it before calling
 * another one here that takes it.
 */
#include "core/DataFolder.h"

#include "core/IniFile.h"
#include "core/Registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QStandardPaths>

#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace sorami {

namespace {
QMutex g_lock;
QString g_programFolderOverride;
QString g_programFolder; // kept once found
QString g_defaultBackupFolder;
// The folder chosen as "dataPath", read from the store once and then kept:
// another copy of the program that changes the setting does not move this
// one's files from under it. This process's own changes go through
// SetDataFolder and are kept here too.
std::optional<QString> g_chosenFolder;

QString ChosenFolder()
{
    {
        QMutexLocker l(&g_lock);
        if (g_chosenFolder)
            return *g_chosenFolder;
    }
    // The store is read with the mutex released, so other callers need not wait for it. The check
    // is then repeated: a folder that SetDataFolder put in place meanwhile wins over the older
    // value just read.
    const QString stored = GetAppRegString(u"dataPath"_s, QString());
    QMutexLocker l(&g_lock);
    if (!g_chosenFolder)
        g_chosenFolder = stored;
    return *g_chosenFolder;
}

// An empty name gives the folder itself; "/" and "a" give "/a", not "//a".
QString Join(const QString& folder, const QString& name)
{
    if (name.isEmpty())
        return folder;
    if (folder.endsWith(u'/'))
        return folder + name;
    return folder + u'/' + name;
}

QString FindProgramFolder()
{
    QString path;
    if (QCoreApplication::instance())
        path = QCoreApplication::applicationDirPath();
    // Without an application object Qt is not asked for the path, so the link to the running
    // executable is followed instead.
    if (path.isEmpty()) {
        const QString exe = QFileInfo(u"/proc/self/exe"_s).canonicalFilePath();
        if (!exe.isEmpty())
            path = QFileInfo(exe).absolutePath();
    }
    return path;
}
} // namespace

bool MakePrivateFolder(const QString& path)
{
    if (path.isEmpty())
        return false;
    QDir dir(path);
    if (!dir.exists() && !QDir().mkpath(path))
        return false;
    // Done for a folder that already existed too, so wider rights are taken back on each call.
    // Parents that mkpath had to create keep their default rights.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return QFileInfo(path).isDir();
}

QString GetProgramFilePath(const QString& name)
{
    QString folder;
    {
        QMutexLocker l(&g_lock);
        if (!g_programFolderOverride.isEmpty()) {
            folder = g_programFolderOverride;
        } else {
            if (g_programFolder.isEmpty())
                g_programFolder = FindProgramFolder(); // empty stays unstored: tried again next time
            folder = g_programFolder;
        }
    }
    if (folder.isEmpty())
        return {};
    // Stops at size 1, so that the root folder "/" stays what it is.
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    return Join(folder, name);
}

bool GetUsbModeFolder(QString& folder)
{
    const QString program = GetProgramFilePath();
    if (program.isEmpty())
        return false;
    if (IniReadInt(Join(program, u"USBMode.ini"_s), u"Main"_s, u"USBMode"_s, 0) != 1)
        return false;
    folder = program;
    return true;
}

bool IsUsbMode()
{
    QString unused;
    return GetUsbModeFolder(unused);
}

QString GetDefaultDataFolder()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::homePath() + u"/.local/share"_s;
    const QString folder = Join(base, u"Sorami2"_s);
    MakePrivateFolder(folder);
    return folder;
}

void SetDataFolder(const QString& folder)
{
    SetAppRegString(u"dataPath"_s, folder);
    QMutexLocker l(&g_lock);
    g_chosenFolder = folder;
}

QString GetDataFilePath(const QString& name)
{
    QString folder;
    if (!GetUsbModeFolder(folder)) {
        folder = ChosenFolder();
        // A chosen folder that is missing just now, such as one on an unplugged disk, is passed
        // over for this call only: the kept value stays and is used again once the folder is back.
        if (folder.isEmpty() || !QFileInfo(folder).isDir())
            folder = GetDefaultDataFolder();
    }
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    return Join(folder, name);
}

QString GetSettingsFilePath() { return GetDataFilePath(u"Sorami.ini"_s); }

bool IsSQLiteFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    return f.read(6) == QByteArrayLiteral("SQLite");
}

QString GetConfigFolder()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (base.isEmpty())
        base = QDir::homePath() + u"/.config"_s;
    const QString folder = Join(base, u"Sorami2"_s);
    MakePrivateFolder(folder);
    return folder;
}

QString GetConfigFilePath(const QString& name) { return Join(GetConfigFolder(), name); }

QString GetDefaultBackupFolderPath()
{
    {
        QMutexLocker l(&g_lock);
        if (!g_defaultBackupFolder.isEmpty())
            return g_defaultBackupFolder;
    }
    // Worked out with the mutex released, because GetDataFilePath takes g_lock itself and would
    // wait for ever. Of two threads arriving here together, the first to store decides the result
    // for both.
    const QString folder = GetDataFilePath(u"BackupDb_6"_s);
    QMutexLocker l(&g_lock);
    if (g_defaultBackupFolder.isEmpty())
        g_defaultBackupFolder = folder;
    return g_defaultBackupFolder;
}

void SetProgramFolderForTesting(const QString& folder)
{
    QMutexLocker l(&g_lock);
    g_programFolderOverride = folder;
}

void ResetDefaultBackupFolderForTesting()
{
    QMutexLocker l(&g_lock);
    g_defaultBackupFolder.clear();
}

void ResetFoldersForTesting()
{
    QMutexLocker l(&g_lock);
    g_programFolderOverride.clear();
    g_defaultBackupFolder.clear();
    // Reset rather than set to an empty string, which would count as already read and keep the
    // store from being asked again.
    g_chosenFolder.reset();
}

} // namespace sorami
