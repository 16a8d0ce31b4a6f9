// Opening and creating a user's ledger file, and its password checks.

#include "DB/UserDb.h"

#include "DB/AccountDao.h"
#include "DB/ItemFile.h"
#include "DB/LedgerCheck.h"
#include "DB/SMDao.h"
#include "DB/Schema.h"
#include "DB/UserFiles.h"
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

const QString kCheckWords = u"가계부 파일을 확인하는 중입니다..."_s;
const QString kRebuildWords = u"가계부 파일의 색인을 다시 만드는 중입니다..."_s;

QString UserIdOfPath(const QString& path)
{
    QString id = QFileInfo(path).fileName();
    id.chop(3);
    return id;
}

// The ledger's pages and indexes, checked on a thread of its own while the
// window goes on painting (a wait window shows if it takes a while). False
// when the user cancelled it.
bool CheckLedger(const QString& path, LedgerCheck::Result& result)
{
    result = LedgerCheck::Result();
    return sorami::RunLongWork(kCheckWords, [&](const std::atomic<bool>& cancel) {
               result = LedgerCheck::Check(path, &cancel);
           })
        && result.verdict != LedgerCheck::Verdict::Cancelled;
}

// Tells the user that the file is damaged (with the folder of its backups)
// or could not be read just now, and reports it. The caller closes the file
// untouched.
void RefuseUnsoundLedger(SMDao* dao, const QString& path, const LedgerCheck::Result& r)
{
    dao->SetLastError(r.problems.join(u'\n'));
    SendDbErrorReport(kSource, __LINE__,
                      u"%1: integrity_check (%2)\n%3"_s.arg(path, QString::number(r.rc), r.problems.join(u'\n')));
    if (r.verdict == LedgerCheck::Verdict::Unreadable) {
        // Nothing says the file is damaged: it could not be read just now.
        dao->ShowBox(u"%1\n\n가계부 파일을 지금 읽을 수 없습니다.\n\n%2"_s.arg(path, r.problems.join(u'\n')),
                     kCaption, sorami::MB_OK | sorami::MB_ICONWARNING);
        return;
    }
    const QString id = UserIdOfPath(path);
    dao->ShowBox(u"%1\n\n가계부 파일이 손상되어 열지 않았습니다. 이 파일에는 아무것도 쓰지 않았습니다.\n\n"
                                "백업 파일이 있는 폴더:\n%2\n\n"
                                "이 폴더의 백업 파일(%3_날짜.db) 하나를 가계부 폴더에 %3.db라는 이름으로 복사하면 "
                                "그 날짜의 가계부로 로그인할 수 있습니다. 손상된 파일은 다른 이름으로 바꾸어 두세요."_s
                     .arg(path, SMDao::GetBackupFolder(), id),
                 kCaption, sorami::MB_OK | sorami::MB_ICONERROR);
}

// A value as the user may read it: what cannot be shown becomes '?', and a
// long value is cut.
QString Shown(const QString& value)
{
    QString out;
    for (QChar c : value)
        out += (c.isPrint() && !c.isSurrogate()) ? c : u'?';
    return out.size() > 40 ? out.left(40) + u"…"_s : out;
}

QString DisagreementLine(const LedgerCheck::Disagreement& d)
{
    const bool date = d.table == u"t_transfer" && d.column == u"t_date";
    // One pass over the text: a stored value may hold '%' signs of its own.
    QString line = date ? u"거래(번호 %1): 저장된 날짜 '%2', 색인의 날짜 '%3'"_s.arg(
                              QString::number(d.rowid), Shown(d.stored), Shown(d.indexed))
                        : u"%1 표 %2번 행의 %3: 저장된 값 '%4', 색인의 값 '%5'"_s.arg(
                              d.table, QString::number(d.rowid), d.column, Shown(d.stored), Shown(d.indexed));
    line += d.restorable ? u" → 색인의 날짜로 되돌립니다"_s : u" → 저장된 값을 그대로 둡니다"_s;
    return line;
}

// The rows whose stored values differ from their index's, as many as a
// question on a small screen can hold.
QString DisagreementList(const QList<LedgerCheck::Disagreement>& rows)
{
    constexpr qsizetype kShown = 5;
    QStringList lines;
    for (qsizetype i = 0; i < rows.size() && i < kShown; ++i)
        lines << DisagreementLine(rows[i]);
    if (rows.size() > kShown)
        lines << u"... 외 %1건"_s.arg(rows.size() - kShown);
    return lines.join(u'\n');
}

// Only indexes are damaged: the user may have them rebuilt from the rows,
// after a copy of the file as it is. True when they were rebuilt and the
// login may go on; false when the user said no, cancelled, or the rebuild
// failed (the file is then as it was, and the user has been told).
bool OfferIndexRebuild(SMDao* dao, const QString& path, const LedgerCheck::Result& r)
{
    dao->SetLastError(r.problems.join(u'\n'));
    SendDbErrorReport(kSource, __LINE__,
                      u"%1: integrity_check, indexes only\n%2"_s.arg(path, r.problems.join(u'\n')));
    const QString copy = RepairCopyPath(UserIdOfPath(path));
    QString question = u"%1\n\n가계부 파일의 색인이 손상되었습니다. 색인은 거래를 빨리 찾으려고 따로 적어 두는 "
                       "목록이고, 거래 내역 자체는 읽을 수 있습니다. 이대로 쓰면 기간별 내역에서 거래가 빠지거나 "
                       "조회가 실패합니다.\n\n"
                       "색인을 거래 내역에서 다시 만들면 이 가계부로 로그인할 수 있습니다. 고치기 전에 지금 파일을 "
                       "다음 이름으로 복사해 둡니다:\n%2"_s.arg(path, copy);
    if (!r.rows.isEmpty())
        question += u"\n\n저장된 값이 색인과 다른 행이 있습니다. 저장된 날짜가 날짜가 아닌 행은 색인에 남은 날짜로 "
                    "되돌리고, 나머지는 저장된 값을 그대로 둡니다. 다시 만든 뒤 이 거래들을 확인하세요.\n"_s
                    + DisagreementList(r.rows);
    question += u"\n\n색인을 다시 만들까요?"_s;
    if (sorami::ShowMessageBox(question, kCaption, sorami::MB_YESNO | sorami::MB_ICONQUESTION) != sorami::IDYES)
        return false;

    QString error;
    bool copied = false;
    bool rebuilt = false;
    const bool finished = sorami::RunLongWork(kRebuildWords, [&](const std::atomic<bool>& cancel) {
        copied = KeepLedgerCopy(path, copy, &error);
        if (copied && !cancel)
            rebuilt = LedgerCheck::Rebuild(path, r.rows, &error, &cancel);
    });
    if (!finished || !rebuilt) {
        // The file is as it was: its copy says nothing new.
        if (copied)
            UserDb::RemoveLedgerFiles(copy);
        if (!finished)
            return false;
        SendDbErrorReport(kSource, __LINE__, u"%1: rebuilding the indexes failed: %2"_s.arg(path, error));
        dao->ShowBox(copied ? u"%1\n\n색인을 다시 만들지 못해 가계부를 열지 않았습니다. 가계부 파일은 그대로입니다.\n\n%2\n\n"
                              "백업 파일이 있는 폴더:\n%3"_s.arg(path, error, SMDao::GetBackupFolder())
                            : u"%1\n\n고치기 전의 복사본을 만들지 못해 색인을 다시 만들지 않았습니다. 가계부 파일은 "
                              "그대로입니다.\n\n%2"_s.arg(path, error),
                     kCaption, sorami::MB_OK | sorami::MB_ICONERROR);
        return false;
    }
    dao->ShowBox(u"%1\n\n색인을 다시 만들었습니다. 고치기 전의 파일은 다음 이름으로 남겨 두었습니다:\n%2"_s.arg(path, copy),
                 kCaption, sorami::MB_OK | sorami::MB_ICONINFORMATION);
    return true;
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
        QString error;
        const ItemFile::ReadResult read = ItemFile::ReadFile(ItemDao::DefaultItemFilePath(), &defaults, &error);
        defaultsError = ItemFile::ReadResultMessage(read, error);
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
    // Nothing is written to a file before it has passed the check.
    LedgerCheck::Result check;
    if (!CheckLedger(path, check)) {
        Close();
        return false;
    }
    if (check.verdict == LedgerCheck::Verdict::Damaged || check.verdict == LedgerCheck::Verdict::Unreadable) {
        RefuseUnsoundLedger(this, path, check);
        Close();
        return false;
    }
    // A file that can be read but not written would take the user's work
    // and lose it at the first save.
    const int wait = m_db->busyTimeout();
    m_db->setBusyTimeout(2000);
    const QString notWritable = LedgerCheck::WhyNotWritable(m_db->handle(), path);
    m_db->setBusyTimeout(wait);
    if (!notWritable.isEmpty()) {
        m_lastError = u"%1 cannot be written: %2"_s.arg(path, notWritable);
        SendDbErrorReport(kSource, __LINE__, m_lastError);
        ShowBox(u"%1\n\n가계부 파일에 저장할 수 없어 열지 않았습니다. 이대로 열면 새로 쓰는 거래가 하나도 저장되지 "
                "않습니다.\n\n%2"_s.arg(path, notWritable),
                kCaption, sorami::MB_OK | sorami::MB_ICONWARNING);
        Close();
        return false;
    }
    if (!CheckPassword(legacyForm, currentForm)) {
        Close();
        m_refusedPassword = true;
        return false;
    }
    // Only the user who may open the file has its indexes rebuilt.
    if (check.verdict == LedgerCheck::Verdict::IndexesDisagree && !OfferIndexRebuild(this, path, check)) {
        Close();
        return false;
    }
    const QString id = UserIdOfPath(path);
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
