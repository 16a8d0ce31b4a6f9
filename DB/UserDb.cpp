// Opening and creating a user's ledger file, and its password checks.

#include "DB/UserDb.h"

#include "DB/AccountDao.h"
#include "DB/ItemFile.h"
#include "DB/SMDao.h"
#include "DB/Schema.h"
#include "DB/UsersDao.h"
#include "core/AppServices.h"
#include "core/DataFolder.h"
#include "core/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kSource = u".\\DB\\SMDao"_s;
const QString kCaption = u"소라미2"_s;
const QString kUnknownCreateFailure = u"알 수 없는 이유로 소라미 데이타 파일 생성에 실패하였습니다"_s;

// Longest file name most file systems take, in bytes.
constexpr int kMaxFileNameBytes = 255;

// The failure path of opening a file: error report and developer box.
void ReportOpenFailure(SMDao* dao, const SqlException& e, const QString& path, bool existed)
{
    dao->SetLastError(e.errorMessage());
    const bool existsNow = QFileInfo::exists(path);
    SendDbErrorReport(kSource, __LINE__,
                      u"%1 (%2 Exists [%3]) mode=%4"_s
                          .arg(e.errorMessage(), path, QString::number(existsNow ? 1 : 0),
                               existed ? u"Login"_s : u"NewUser"_s));
    if (ShowDiskFullBoxIfFull(e))
        return;
    QString hint;
    if (!existed && !existsNow)
        hint = u"%1\n위치에 파일 쓰기 권한이 없습니다.\n데이타폴더를 변경하여 파일쓰기 권한이 있는 폴더로 지정하세요."_s
                   .arg(path);
    ShowDeveloperBox(kSource, __LINE__, "SMDao::_Open", u"\n\n%1\n\n%2"_s.arg(e.errorMessage(), hint));
}

// Whether the file just opened on the connection is a readable, whole
// ledger, judged by SQLite's quick_check before anything is written to it.
// When it is not, the user is told (a damaged file with the folder of its
// backups; a file that could not be read now with SQLite's reason) and false
// is returned; the caller closes the file untouched.
bool LedgerIsWhole(SMDao* dao, const QString& path)
{
    QStringList problems;
    int rc = SQLITE_OK;
    if (QuickCheckWhole(dao->Connection().handle(), &problems, &rc))
        return true;
    dao->SetLastError(problems.join(u'\n'));
    SendDbErrorReport(kSource, __LINE__,
                      u"%1: quick_check (%2)\n%3"_s.arg(path, QString::number(rc), problems.join(u'\n')));
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_NOMEM:
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_INTERRUPT:
    case SQLITE_AUTH:
        // Nothing says the file is damaged: it could not be read just now.
        dao->ShowBox(u"%1\n\n가계부 파일을 지금 읽을 수 없습니다.\n\n%2"_s.arg(path, problems.join(u'\n')),
                     kCaption, sorami::MB_OK | sorami::MB_ICONWARNING);
        return false;
    default:
        break;
    }
    QString id = QFileInfo(path).fileName();
    id.chop(3);
    dao->ShowBox(u"%1\n\n가계부 파일이 손상되어 열지 않았습니다. 이 파일에는 아무것도 쓰지 않았습니다.\n\n"
                                "백업 파일이 있는 폴더:\n%2\n\n"
                                "이 폴더의 백업 파일(%3_날짜.db) 하나를 가계부 폴더에 %3.db라는 이름으로 복사하면 "
                                "그 날짜의 가계부로 로그인할 수 있습니다. 손상된 파일은 다른 이름으로 바꾸어 두세요."_s
                     .arg(path, SMDao::GetBackupFolder(), id),
                 kCaption, sorami::MB_OK | sorami::MB_ICONERROR);
    return false;
}

// After a login or a new user: the per-user settings, the user id, the
// selected co-user.
void SelectUser(const QString& userId)
{
    sorami::SetUserSettingsSection(userId);
    g_CurrentUserId = userId;
    g_CurrentCoUser = kDefaultCoUser;
}

} // namespace

// --- user ids -----------------------------------------------------------------

namespace UserDb {

bool IsValidUserId(const QString& id, QString* reason)
{
    auto refuse = [&](const QString& why) {
        if (reason)
            *reason = why;
        return false;
    };
    if (id.isEmpty())
        return refuse(u"사용자 아이디를 입력하세요."_s);
    if (id.at(0).isSpace() || id.at(id.size() - 1).isSpace())
        return refuse(u"사용자 아이디의 앞뒤에는 빈칸을 쓸 수 없습니다."_s);
    if (id == u"." || id == u"..")
        return refuse(u"\".\"이나 \"..\"는 사용자 아이디로 쓸 수 없습니다."_s);
    for (QChar c : id) {
        if (c == u'/' || c == u'\\' || c == u'[' || c == u']' || c == u'=' || c.category() == QChar::Other_Control)
            return refuse(u"사용자 아이디에 쓸 수 없는 문자가 있습니다.\n\n"
                                         "/ \\ [ ] = 와 제어 문자는 아이디에 쓸 수 없습니다."_s);
    }
    if ((id + u".db"_s).toUtf8().size() > kMaxFileNameBytes)
        return refuse(u"사용자 아이디가 너무 깁니다."_s);
    return true;
}

QString FindUserDbPath(const QString& userId)
{
    const QString path = SMDao::GetUserDbPath(userId, true);
    if (QFileInfo::exists(path))
        return path;
    const QString wanted = userId + u".db"_s;
    const QDir folder(SMDao::GetUserDbFolder(true));
    const QStringList names = folder.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& name : names) {
        if (name.compare(wanted, Qt::CaseInsensitive) == 0)
            return folder.filePath(name);
    }
    return path;
}

void RemoveLedgerFiles(const QString& path)
{
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

QString FileExistsMessage()
{
    return u"\n\n 파일이 이미 존재합니다. \n\n다른 사용자 아이디를 입력하십시요."_s;
}

} // namespace UserDb

// --- SMDao: opening and creating ------------------------------------------------

bool SMDao::_Open(const QString& path)
{
    if (m_db->isOpen())
        Close();
    if (!LockLedger(path))
        return false;
    const bool existed = QFileInfo::exists(path);
    try {
        m_db->open(path);
        if (!existed)
            CreateLedgerSchema(*m_db);
        return true;
    } catch (const SqlException& e) {
        ReportOpenFailure(this, e, path, existed);
        Close();
        return false;
    }
}

bool SMDao::CreateUserDb(const QString& userId, const QString& passwordForm, bool migrating,
                         const QString& buildPath)
{
    QString reason;
    if (!UserDb::IsValidUserId(userId, &reason)) {
        ShowBox(reason, kCaption, sorami::MB_OK | sorami::MB_ICONWARNING);
        return false;
    }
    const QString folder = GetUserDbFolder(true);
    sorami::MakePrivateFolder(folder);
    const QString path = buildPath.isEmpty() ? GetUserDbPath(userId, true) : buildPath;
    const QString existing = UserDb::FindUserDbPath(userId);
    if (QFileInfo::exists(existing)) {
        ShowBox(existing + UserDb::FileExistsMessage(), kCaption, sorami::MB_OK);
        return false;
    }

    // Everything the user is asked and every file read comes before the
    // file is made, so that nothing waits on a box while it is half-built.
    QList<ItemFile::Entry> defaults;
    QString defaultsError;
    if (!migrating && ItemDao::HasDefaultItemFile()
        && sorami::ShowMessageBox(ItemDao::DefaultItemsQuestion(), kCaption, sorami::MB_YESNO | sorami::MB_ICONQUESTION)
               == sorami::IDYES) {
        if (ItemFile::ReadFile(ItemDao::DefaultItemFilePath(), &defaults, &defaultsError)
            != ItemFile::ReadResult::Refused)
            defaultsError.clear();
    }

    if (m_db->isOpen())
        Close();
    if (!LockLedger(path))
        return false;
    try {
        m_db->open(path);
    } catch (const SqlException& e) {
        ReportOpenFailure(this, e, path, false);
        try {
            m_db->close();
        } catch (const SqlException&) {
        }
        m_lock.Release();
        if (QFileInfo::exists(path)) {
            UserDb::RemoveLedgerFiles(path);
            ShowBox(kUnknownCreateFailure, kCaption, sorami::MB_OK);
            return false;
        }
        const QString question = u"소라미 데이타 파일 생성에 실패하였습니다.\n\n%1\n파일의 생성 권한이 없는 경우 로그인창에서 데이타폴더를 다른 "
            "폴더로 변경후 시도해 보세요.\n\n데이타 폴더를\n%2\n로 변경하시겠습니까?"_s
                                     .arg(path, sorami::GetDefaultDataFolder());
        if (sorami::ShowMessageBox(question, kCaption, sorami::MB_YESNO | sorami::MB_ICONQUESTION) == sorami::IDYES)
            sorami::SetDataFolder(sorami::GetDefaultDataFolder());
        return false;
    }

    // One transaction: schema, version, password, default data, first co-user.
    QString failure;
    try {
        DbTransaction tx;
        CreateLedgerSchema(*m_db);
        if (!DbExecute(u"insert into t_version values(?1, ?2)"_s, {4, passwordForm}))
            failure = u"비밀번호 저장에 실패하였습니다."_s;
        else if (!DbExecute(u"insert into t_version  values(?1, ?2)"_s,
                            {1, QString::number(kLedgerSchemaVersion)}))
            failure = u"DB버전 저장에 실패하였습니다."_s;
        if (failure.isEmpty() && !defaults.isEmpty()) {
            if (!ItemDao::InsertFileEntries(defaults, false))
                failure = kUnknownCreateFailure;
            else
                ItemDao::SetDefaultFeeItem();  // a default file without "수수료" just sets no fee category
        }
        if (failure.isEmpty() && !migrating) {
            _tagAccount wallet;
            wallet.name = u"내 지갑"_s;
            int key = 0;
            if (!AccountDao::InsertAccount(key, wallet))
                failure = kUnknownCreateFailure;
        }
        if (failure.isEmpty()) {
            int key = 0;
            if (!UsersDao::InsertUser(u"본인"_s, key))
                failure = kUnknownCreateFailure;
        }
        if (failure.isEmpty() && !CheckPassword(passwordForm, passwordForm))
            failure = u"비밀번호 저장에 실패하였습니다."_s;
        if (failure.isEmpty())
            tx.commit();
    } catch (const SqlException& e) {
        ReportOpenFailure(this, e, path, false);
        failure = kUnknownCreateFailure;
    }

    if (!failure.isEmpty()) {
        try {
            m_db->close();
        } catch (const SqlException&) {
        }
        UserDb::RemoveLedgerFiles(path);
        m_lock.Release();
        ShowBox(failure, kCaption, sorami::MB_OK | sorami::MB_ICONERROR);
        return false;
    }

    SelectUser(userId);
    m_path = path;
    if (!defaultsError.isEmpty())
        ShowBox(defaultsError, kCaption, sorami::MB_OK);
    return true;
}

bool SMDao::OpenUserDb(const QString& userId, const QString& legacyForm, const QString& currentForm)
{
    m_refusedPassword = false;
    QString reason;
    if (!UserDb::IsValidUserId(userId, &reason)) {
        ShowBox(reason, kCaption, sorami::MB_OK | sorami::MB_ICONWARNING);
        return false;
    }
    const QString path = UserDb::FindUserDbPath(userId);
    if (!QFileInfo::exists(path)) {
        ShowBox(u"DB 파일이 존재하지 않습니다.\n\n%1"_s.arg(path), kCaption, sorami::MB_OK);
        return false;
    }
    {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly)) {
            QByteArray head = f.read(6);
            head.append(QByteArray(6 - head.size(), '\0'));
            f.close();
            if (head != QByteArrayLiteral("SQLite")) {
                ShowBox(u"%1\n\n파일은 소라미2의 DB파일이 아닙니다."_s.arg(path), kCaption, sorami::MB_OK);
                return false;
            }
        }
    }

    if (m_db->isOpen())
        Close();
    if (!_Open(path))
        return false;
    if (!LedgerIsWhole(this, path)) {
        Close();
        return false;
    }
    if (!CheckPassword(legacyForm, currentForm)) {
        Close();
        m_refusedPassword = true;
        return false;
    }
    QString id = QFileInfo(path).fileName();
    id.chop(3);
    SelectUser(id);
    m_path = path;
    // A file that cannot be brought to the current schema is not worked on
    // (the upgrade has told the user why).
    if (!UpgradeDb()) {
        Close();
        return false;
    }
    return true;
}

bool SMDao::CheckPassword(const QString& legacyForm, const QString& currentForm)
{
    QString count;
    if (QueryScalarText(u"select count(*) from t_version where pkey=?1 and name=?2"_s, {4, currentForm},
                        count, false)
        && count == u"1")
        return true;
    if (legacyForm.isEmpty()
        || !QueryScalarText(u"select count(*) from t_version where pkey=?1 and name=?2"_s,
                            {3, legacyForm}, count, false)
        || count != u"1")
        return false;

    // The legacy form was right: store the current form in its place.
    QString sql = u"insert or replace into t_version (pkey, name) values (?1, ?2)"_s;
    try {
        DbTransaction tx;
        m_db->execDML(sql, {4, currentForm});
        sql = u"delete from t_version where pkey=?1"_s;
        m_db->execDML(sql, {3});
        tx.commit();
    } catch (const SqlException& e) {
        m_lastError = e.errorMessage();
        ReportDbWriteError(kSource, __LINE__, "SMDao::CheckPassword", sql, e);
    }
    return true;
}

bool SMDao::ChangePassword(const QString& /*userId*/, const QString& legacyForm, const QString& currentForm,
                           const QString& newForm)
{
    if (!CheckPassword(legacyForm, currentForm))
        return false;
    return DbExecute(u"update t_version set name=?1 where pkey=?2"_s, {newForm, 4});
}
