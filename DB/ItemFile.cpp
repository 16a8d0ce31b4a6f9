// The category file against the open ledger: import, export and the default
// categories of a new ledger.

#include "DB/ItemFile.h"

#include "DB/DaoUtil.h"
#include "DB/FreshKey.h"
#include "DB/ItemDao.h"
#include "DB/SMDao.h"
#include "core/AppServices.h"
#include "core/SafeSave.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSet>

#include <algorithm>
#include <optional>

using namespace Qt::Literals::StringLiterals;

static void InitDefaultItemsResource()
{
    Q_INIT_RESOURCE(DefaultItems);
}

namespace {

const QString kSource = u".\\DB\\ItemDao"_s;
const QString kCaption = u"소라미2"_s;
QString g_defaultFileOverride;

void Box(const QString& text, unsigned type = sorami::MB_OK)
{
    GetDB()->ShowBox(text, kCaption, type);
}

// Reads a category file to import it; the user is told why a refused file
// is refused. False when there is nothing to import.
bool ReadForImport(const QString& path, QList<ItemFile::Entry>* entries)
{
    QString error;
    const ItemFile::ReadResult result = ItemFile::ReadFile(path, entries, &error);
    if (const QString message = ItemFile::ReadResultMessage(result, error); !message.isEmpty())
        Box(message);
    return result == ItemFile::ReadResult::Ok;
}

// The categories a ledger held before an import that keeps them.
class StoredCategories {
public:
    struct HighEntry {
        int key = -1;
        int nextLowOrder = 0;
    };

    // One row of a high category with one of its low ones (or none).
    void Add(int kind, int highKey, const QString& highName, int highOrder, const std::optional<QString>& lowName,
             int lowOrder)
    {
        const QPair<int, QString> name{kind, highName};
        if (!m_highs.contains(name))
            m_highs.insert(name, {highKey, 0});
        m_nextHighOrder[kind] = std::max(m_nextHighOrder.value(kind), highOrder + 1);
        if (!lowName)
            return;
        m_lows.insert({kind, highName + QChar(0) + *lowName});
        HighEntry& first = m_highs[name];
        if (first.key == highKey)
            first.nextLowOrder = std::max(first.nextLowOrder, lowOrder + 1);
    }
    // The first high category of the kind with that name, or null.
    const HighEntry* High(int kind, const QString& name) const
    {
        const auto it = m_highs.constFind({kind, name});
        return it == m_highs.constEnd() ? nullptr : &*it;
    }
    // Whether a high category of that kind and name has a low one so named.
    bool HasLow(int kind, const QString& highName, const QString& lowName) const
    {
        return m_lows.contains({kind, highName + QChar(0) + lowName});
    }
    // Orders after the stored ones; the file's own order in an empty kind.
    int NextHighOrder(int kind, int fileOrder)
    {
        if (!m_nextHighOrder.contains(kind))
            return fileOrder;
        return m_nextHighOrder[kind]++;
    }
    int NextLowOrder(int highKey)
    {
        for (HighEntry& h : m_highs)
            if (h.key == highKey)
                return h.nextLowOrder++;
        return 0;
    }

private:
    QMap<QPair<int, QString>, HighEntry> m_highs;
    QMap<int, int> m_nextHighOrder;
    QSet<QPair<int, QString>> m_lows;
};

} // namespace

namespace ItemFile {

ReadResult ReadFile(const QString& path, QList<Entry>* entries, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return ReadResult::CannotOpen;
    // Read one byte past the limit, so that a file too large is told apart.
    const QByteArray bytes = f.read(kMaxFileBytes + 1);
    if (f.error() != QFileDevice::NoError)
        return ReadResult::CannotOpen;
    return Parse(bytes, entries, error) ? ReadResult::Ok : ReadResult::Refused;
}

QString ReadResultMessage(ReadResult result, const QString& error)
{
    switch (result) {
    case ReadResult::Refused:
        return error;
    case ReadResult::Ok:
    case ReadResult::CannotOpen:
        break;
    }
    return {};
}

} // namespace ItemFile

namespace ItemDao {

bool InsertFileEntries(const QList<ItemFile::Entry>& entries, bool replaceAll)
{
    const QString insertItem = u"insert into t_item(it_key, it_highkey, it_isincome, it_order, it_flag, it_name, it_use) "
        "values (?1, ?2, ?3, ?4, -1, ?5, 0)"_s;
    const QString insertKind =
        u"insert into t_acctype (at_key, at_name, at_type, at_order) values (?1, ?2, ?3, ?4)"_s;
    QString sql;
    try {
        DbTransaction tx;
        SqlDB& db = GetDB()->Connection();
        // Fresh keys are worked out before the deletion, so that the
        // transactions of deleted categories name no new one.
        sql = FreshKey::ItemSql();
        qint64 nextItem = FreshKey::Next(sql);
        sql = FreshKey::AccountKindSql();
        qint64 nextKind = FreshKey::Next(sql);
        if (replaceAll) {
            sql = u"delete from t_item"_s;
            db.execDML(sql);
        }
        // Kept categories take in the file's: a category whose kind, high
        // and low names are there already is not added again; a new low one
        // goes under the first high category of its names, after its low
        // ones; a new high one after the high ones of its kind.
        StoredCategories stored;
        if (!replaceAll) {
            sql = u"select h.it_isincome, h.it_key, h.it_name, h.it_order, l.it_name, l.it_order from t_item h "
                "left join t_item l on l.it_highkey = h.it_key where h.it_highkey = -1 "
                "order by h.it_order, h.it_key"_s;
            SqlQuery q = db.execQuery(sql);
            for (; !q.eof(); q.nextRow())
                stored.Add(q.getIntField(0), q.getIntField(1), q.getStringField(2, QString()), q.getIntField(3),
                           q.fieldIsNull(4) ? std::optional<QString>() : q.getStringField(4, QString()),
                           q.getIntField(5));
        }
        qint64 highKey = -1;
        QString highName;
        bool merged = false; // the current high category was there already
        for (const ItemFile::Entry& e : entries) {
            switch (e.what) {
            case ItemFile::Entry::High:
                highName = e.name;
                if (const auto* h = stored.High(e.itemKind, e.name)) {
                    highKey = h->key;
                    merged = true;
                    break;
                }
                merged = false;
                sql = insertItem;
                highKey = nextItem++;
                db.execDML(sql, {highKey, -1, e.itemKind, stored.NextHighOrder(e.itemKind, e.order), e.name});
                break;
            case ItemFile::Entry::Low:
                if (merged && stored.HasLow(e.itemKind, highName, e.name))
                    break;
                sql = insertItem;
                db.execDML(sql, {nextItem++, highKey, e.itemKind,
                                 merged ? stored.NextLowOrder(int(highKey)) : e.order, e.name});
                break;
            case ItemFile::Entry::AccountKind:
                sql = insertKind;
                db.execDML(sql, {nextKind++, e.name, e.accountType, e.order});
                break;
            }
        }
        AnnounceDataChange(DataKind::Category, kManyRows, replaceAll ? ChangeOp::Deleted : ChangeOp::Inserted);
        if (std::any_of(entries.begin(), entries.end(),
                        [](const ItemFile::Entry& e) { return e.what == ItemFile::Entry::AccountKind; }))
            AnnounceDataChange(DataKind::AccountKind, kManyRows, ChangeOp::Inserted);
        tx.commit();
        return true;
    } catch (const SqlException& e) {
        ReportDbWriteError(kSource, __LINE__, "Item_Import", sql, e);
        return false;
    }
}

bool SetDefaultFeeItem()
{
    QString key;
    if (!QueryScalarText(u"select it_key from t_item where it_name=?1 and it_highkey<>-1 "
                                        "and it_isincome=0 order by it_key"_s,
                         {u"수수료"_s}, key, true))
        return false;
    return Announced(ExecDML(u"insert or replace into t_version (pkey, name) values (2, ?1)"_s,
                             SqlParams{key}),
                     DataKind::Setting, 2, ChangeOp::Updated);
}

bool ExportItemsToFile(const QString& path)
{
    const QString sql = u"select income, highkey, highname, lowname from itemview "
        "order by income, highorder, highkey, loworder, lowkey"_s;
    QList<ItemFile::ExportRow> rows;
    const bool read = ReadRows(kSource, __LINE__, sql, {}, [&](const SqlQuery& q) {
        rows.append({q.getIntField(0), q.getIntField(1), q.getStringField(2, QString()),
                     q.getStringField(3, QString())});
    });
    if (!read)
        return false;
    bool any = false;
    for (const auto& r : rows)
        any |= !ItemFile::SectionLine(r.itemKind).isEmpty();
    if (!any)
        return false;
    // A name the file cannot carry would make a file its own import refuses
    // (or reads back changed): nothing is written then.
    for (const auto& r : rows) {
        if (ItemFile::SectionLine(r.itemKind).isEmpty())
            continue;
        for (const QString& name : {r.highName, r.lowName}) {
            const QString problem = ItemFile::CategoryNameProblem(name);
            if (!problem.isEmpty()) {
                Box(u"항목 파일에 쓸 수 없는 이름이 있어 내보내지 않았습니다.\n\n%1\n\n%2"_s
                        .arg(problem, QString(name).replace(u'\t', u' ').replace(u'\n', u' ').replace(u'\r', u' ')),
                    sorami::MB_OK | sorami::MB_ICONERROR);
                return false;
            }
        }
    }

    // The old file is replaced only once every byte of the new one is on
    // the disk: a full disk leaves it as it was.
    sorami::SaveError why;
    if (!sorami::SaveWholeFile(path, ItemFile::Write(rows), &why)) {
        Box(sorami::IsDiskFullError(why.systemError) ? sorami::DiskFullMessage() : u"File open error!!"_s,
            sorami::MB_OK | sorami::MB_ICONERROR);
        return false;
    }
    return true;
}

QString ExportIntroText()
{
    return u"항목 내보내기를 시작합니다.\n\n새로운 사용자를 만들때 항목코드를 기본입력하지 마시고,\n\n"
                          "항목 불러오기를 사용하여 기존의 항목을 그대로 사용할 수 있습니다."_s;
}

QString ImportReplaceQuestion()
{
    return u"항목 불러오기 기능을 사용하려고 합니다.\n\n입력되어있는 항목을 모두 삭제하시겠습니까?\n\n"
                          "모두 삭제하게되면 이미 입력해놓은 (입출금)거래의 항목이 모두 리셋됩니다."_s;
}

QString ImportDoneText()
{
    return u"항목 가져오기가 성공했습니다."_s;
}

bool ImportItemsFromFile(const QString& path)
{
    // Deleting every category first is the answer that destroys: No, the
    // merge, is the default.
    const bool replace = sorami::ShowMessageBox(ImportReplaceQuestion(), kCaption,
                                                sorami::MB_YESNO | sorami::MB_ICONQUESTION | sorami::MB_DEFBUTTON2)
                         == sorami::IDYES;
    if (!Item_Import(path, replace))
        return false;
    Box(ImportDoneText());
    return true;
}

QString DefaultItemFilePath()
{
    if (!g_defaultFileOverride.isEmpty())
        return g_defaultFileOverride;
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(u"SM2_CODE.TXT"_s);
    if (QFileInfo::exists(beside))
        return beside;
    InitDefaultItemsResource();
    return u":/sorami/SM2_CODE.TXT"_s;
}

void SetDefaultItemFilePathForTest(const QString& path)
{
    g_defaultFileOverride = path;
}

bool HasDefaultItemFile()
{
    return QFile::exists(DefaultItemFilePath());
}

QString DefaultItemsQuestion()
{
    return u"기본 항목코드를 입력하겠습니까?"_s;
}

bool InsertDefaultItems(bool ask)
{
    const QString path = DefaultItemFilePath();
    if (!QFile::exists(path))
        return false;
    if (ask && sorami::ShowMessageBox(DefaultItemsQuestion(), kCaption, sorami::MB_YESNO | sorami::MB_ICONQUESTION)
                   != sorami::IDYES)
        return true;
    QList<ItemFile::Entry> entries;
    if (!ReadForImport(path, &entries))
        return false;
    if (!InsertFileEntries(entries, false))
        return false;
    return SetDefaultFeeItem();
}

} // namespace ItemDao

bool Item_Import(const QString& path, bool replaceAll)
{
    QList<ItemFile::Entry> entries;
    if (!ReadForImport(path, &entries))
        return false;
    return ItemDao::InsertFileEntries(entries, replaceAll);
}
