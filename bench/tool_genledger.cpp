// sorami-genledger --out FILE --transactions N [--seed S] [--ops M] [--password P]
//
// Builds a synthetic ledger file through the program's own data access: a
// new user with the password P (empty when not given), accounts of every kind (cash, bank, a
// check card linked to the bank, a credit card, an account with a
// valuation, savings; opening balances 0), N transactions spread over ten
// years (incomes, expenses with and without fees and installments,
// transfers, Korean memos), then M random updates, deletes and conversions.
// The work happens in a private temporary home, so nothing of the user's
// own data or settings is touched; the finished file is moved to FILE (its
// folder is made when missing).
//
// To log in with it from the login window, make it as <id>.db in the
// ledger folder of a data folder (UserDb_6) with a password, e.g.
//     sorami-genledger --out ~/.local/share/Sorami2/UserDb_6/demo.db
//         --transactions 20000 --password demo1234   (one command line)
// and log in as "demo" with "demo1234".

#include "DB/AccountDao.h"
#include "DB/AccountTypeDao.h"
#include "DB/AutoDao.h"
#include "DB/ItemDao.h"
#include "DB/SMDao.h"
#include "DB/TransferDao.h"
#include "core/Crypto.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

using namespace Qt::Literals::StringLiterals;

namespace {

struct Options {
    QString out;
    long long transactions = -1;
    unsigned seed = 1;
    long long ops = 0;
    QString password;
};

int Usage(const char* why)
{
    std::fprintf(stderr, "sorami-genledger: %s\nusage: sorami-genledger --out FILE --transactions N [--seed S] [--ops M] [--password P]\n",
        why);
    return 2;
}

bool ParseNumber(const char* text, long long& out)
{
    char* end = nullptr;
    const long long v = std::strtoll(text, &end, 10);
    if (!end || *end || v < 0)
        return false;
    out = v;
    return true;
}

struct Accounts {
    int cash = -1, bank = -1, check = -1, credit = -1, valued = -1, savings = -1;
};

struct Categories {
    std::vector<int> expense;
    std::vector<int> income;
    std::vector<int> transfer;
};

std::vector<int> LowItems(int kind)
{
    std::vector<int> out;
    QList<ItemDao::ItemEntry> highs;
    ItemDao::LoadItemList(kind, -1, highs);
    for (const ItemDao::ItemEntry& h : highs) {
        QList<ItemDao::ItemEntry> lows;
        ItemDao::LoadItemList(kind, h.key, lows);
        for (const ItemDao::ItemEntry& l : lows)
            out.push_back(l.key);
    }
    return out;
}

Categories LoadCategories()
{
    Categories c;
    c.expense = LowItems(Code(ItemKind::Expense));
    c.income = LowItems(Code(ItemKind::Income));
    c.transfer = LowItems(Code(ItemKind::Transfer));
    // A ledger made without the default category file gets a few of its own.
    const auto ensure = [](std::vector<int>& list, int kind, const QString& high, const QStringList& lows) {
        if (!list.empty())
            return;
        int h = -1;
        if (!ItemDao::InsertItem(kind, high, &h, 0, -1, -1, QString()))
            return;
        int order = 0;
        for (const QString& name : lows) {
            int k = -1;
            if (ItemDao::InsertItem(kind, name, &k, order++, h, -1, QString()))
                list.push_back(k);
        }
    };
    ensure(c.expense, Code(ItemKind::Expense), u"생활"_s,
        { u"식비"_s, u"교통비"_s, u"통신비"_s, u"의료비"_s });
    ensure(c.income, Code(ItemKind::Income), u"근로소득"_s, { u"급여"_s, u"상여"_s });
    ensure(c.transfer, Code(ItemKind::Transfer), u"이체"_s, { u"저축"_s, u"카드대금"_s });
    return c;
}

bool MakeAccounts(Accounts& a)
{
    struct Kind {
        const char* name;
        int type;
    };
    const Kind kinds[] = { { "현금", Code(AccountTypeCode::General) }, { "은행", Code(AccountTypeCode::Bank) }, { "체크카드", Code(AccountTypeCode::CheckCard) },
        { "신용카드", Code(AccountTypeCode::CreditCard) }, { "투자", Code(AccountTypeCode::General) }, { "저축", Code(AccountTypeCode::Bank) } };
    int kindKeys[6];
    for (int i = 0; i < 6; ++i)
        if (!AccountTypeDao::InsertType(QString::fromUtf8(kinds[i].name), kinds[i].type, 100 + i, kindKeys[i]))
            return false;
    const auto add = [&](int kind, const char* name, double valuation, int& key) {
        _tagAccount acc;
        acc.kind = kind;
        acc.name = QString::fromUtf8(name);
        acc.valuemoney = valuation;
        return AccountDao::InsertAccount(key, acc);
    };
    return add(kindKeys[0], "지갑", 0, a.cash) && add(kindKeys[1], "급여통장", 0, a.bank)
        && add(kindKeys[2], "체크카드", 0, a.check) && add(kindKeys[3], "신용카드", 0, a.credit)
        && add(kindKeys[4], "주식계좌", 10000000, a.valued) && add(kindKeys[5], "적금", 0, a.savings)
        && AccountDao::SetCheckAccount(a.check, a.bank);
}

const char* const kWords[] = { "점심", "저녁", "커피", "편의점", "마트 장보기", "버스", "지하철", "택시", "주유",
    "관리비", "전기요금", "가스요금", "통신비", "병원", "약국", "책", "영화", "선물", "외식", "배달", "옷", "미용실",
    "월급", "상여금", "용돈", "이자", "적금 납입", "카드대금", "보험료", "it's 모임회비", "경조사", "학원비" };

class Generator {
public:
    Generator(unsigned seed, const Accounts& a, const Categories& c) : m_rng(seed), m_acc(a), m_cat(c) {}

    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_rng); }
    bool Chance(double p) { return std::bernoulli_distribution(p)(m_rng); }
    int ItemOf(const std::vector<int>& list) { return list.empty() ? -1 : list[size_t(Pick(int(list.size())))]; }

    QString Memo()
    {
        QString m = QString::fromUtf8(kWords[Pick(int(std::size(kWords)))]);
        if (Chance(0.3))
            m += QLatin1Char(' ') + QString::fromUtf8(kWords[Pick(int(std::size(kWords)))]);
        return m;
    }

    double Amount(double lo, double hi)
    {
        const double v = std::exp(std::uniform_real_distribution<double>(std::log(lo), std::log(hi))(m_rng));
        return std::round(v / 100) * 100;
    }

    _tagTransfer Record(const QDate& d)
    {
        _tagTransfer t;
        t.year = d.year();
        t.month = d.month();
        t.day = d.day();
        t.memo = Memo();
        const int r = Pick(100);
        if (r < 8) {
            t.type = 0;
            t.property = Chance(0.9) ? 0 : (Chance(0.5) ? 1 : 10);
            t.to = Chance(0.85) ? m_acc.bank : m_acc.cash;
            t.money = Amount(50000, 5000000);
            t.item = ItemOf(m_cat.income);
        } else if (r < 88) {
            t.type = 1;
            static const int props[] = { 2, 2, 2, 2, 2, 7, 7, 3, 4, 8, 9 };
            t.property = props[Pick(int(std::size(props)))];
            const int w = Pick(10);
            t.from = w < 2 ? m_acc.cash : w < 4 ? m_acc.bank : w < 6 ? m_acc.check : m_acc.credit;
            t.money = Amount(1000, 500000);
            t.item = Chance(0.95) ? ItemOf(m_cat.expense) : -1;
            if (Chance(0.08))
                t.fee = 500 * (1 + Pick(4));
            if (t.from == m_acc.credit && t.money >= 100000 && Chance(0.3)) {
                t.halbu = 2 + Pick(11);
                t.halburate = Chance(0.5) ? u"0"_s : QString::number(5 + Pick(15));
            }
        } else {
            t.type = 2;
            const int w = Pick(4);
            t.from = m_acc.bank;
            t.to = w == 0 ? m_acc.savings : w == 1 ? m_acc.credit : w == 2 ? m_acc.cash : m_acc.valued;
            t.property = w == 0 || w == 3 ? 6 : w == 1 ? 11 : 5;
            t.money = Amount(10000, 2000000);
            t.item = ItemOf(m_cat.transfer);
            if (Chance(0.05))
                t.fee = 500;
        }
        return t;
    }

    std::mt19937& rng() { return m_rng; }

private:
    std::mt19937 m_rng;
    Accounts m_acc;
    Categories m_cat;
};

std::vector<int> AllKeys()
{
    std::vector<int> keys;
    SqlQuery q = ExecQuery(u"select t_key from t_transfer order by t_key"_s);
    while (!q.eof()) {
        keys.push_back(q.getIntField(0));
        q.nextRow();
    }
    return keys;
}

} // namespace

int main(int argc, char** argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const QByteArray a = argv[i];
        if (i + 1 >= argc)
            return Usage("missing value (after --out, --transactions, --seed, --ops or --password)");
        long long v = 0;
        if (a == "--out")
            o.out = QString::fromLocal8Bit(argv[++i]);
        else if (a == "--transactions" && ParseNumber(argv[++i], v))
            o.transactions = v;
        else if (a == "--seed" && ParseNumber(argv[++i], v))
            o.seed = unsigned(v);
        else if (a == "--ops" && ParseNumber(argv[++i], v))
            o.ops = v;
        else if (a == "--password")
            o.password = QString::fromLocal8Bit(argv[++i]);
        else
            return Usage("bad argument");
    }
    if (o.out.isEmpty() || o.transactions < 0)
        return Usage("--out and --transactions are required");

    // A private home for the program's data folder and settings.
    QTemporaryDir home(QDir::tempPath() + u"/sorami-genledger-XXXXXX"_s);
    if (!home.isValid())
        return Usage("cannot make a temporary folder");
    for (const char* var : { "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME" }) {
        const QString p = home.path() + QLatin1Char('/') + QString::fromLatin1(var).toLower();
        QDir().mkpath(p);
        qputenv(var, QFile::encodeName(p));
    }
    QCoreApplication app(argc, argv);

    if (!GetDB()->CreateUserDb(u"genledger"_s, sorami::HashPassword(o.password), false)) {
        std::fprintf(stderr, "sorami-genledger: the user's ledger file could not be made\n");
        return 1;
    }
    const QString made = GetDB()->GetPath();
    Accounts acc;
    if (!MakeAccounts(acc)) {
        std::fprintf(stderr, "sorami-genledger: the accounts could not be made\n");
        return 1;
    }
    Generator gen(o.seed, acc, LoadCategories());

    // Ten years up to the end of last year, in date order as people write.
    const QDate first(2016, 1, 1);
    const int days = int(first.daysTo(QDate(2025, 12, 31))) + 1;
    std::vector<int> dayOf(size_t(o.transactions));
    for (int& d : dayOf)
        d = gen.Pick(days);
    std::sort(dayOf.begin(), dayOf.end());

    long long inserted = 0, fees = 0, instalments = 0, failed = 0;
    const long long batch = 5000;
    for (long long start = 0; start < o.transactions; start += batch) {
        DbTransaction tx;
        for (long long i = start; i < std::min(o.transactions, start + batch); ++i) {
            _tagTransfer t = gen.Record(first.addDays(dayOf[size_t(i)]));
            const bool hasFee = t.fee > 0;
            if (!TransferDao::InsertTransfer(t)) {
                ++failed;
                continue;
            }
            ++inserted;
            fees += hasFee;
            if (t.halbu > 1) {
                const double monthly = std::round(t.money / t.halbu);
                if (AutoDao::InsertInstalment(t, t.memo, monthly, t.money))
                    ++instalments;
            }
        }
        tx.commit();
    }

    long long updates = 0, deletes = 0, conversions = 0;
    std::vector<int> keys = AllKeys();
    {
        DbTransaction tx;
        for (long long i = 0; i < o.ops && !keys.empty(); ++i) {
            const size_t at = size_t(gen.Pick(int(keys.size())));
            const int key = keys[at];
            const int what = gen.Pick(10);
            _tagTransfer t;
            if (!TransferDao::GetTransfer(key, t))
                continue;
            if (what < 6) {
                _tagTransfer n = gen.Record(QDate(t.year, t.month, t.day));
                n.key = key;
                n.fee = 0;
                updates += TransferDao::UpdateTransfer(n);
            } else if (what < 9) {
                if (TransferDao::DeleteTransfer(key)) {
                    ++deletes;
                    keys[at] = keys.back();
                    keys.pop_back();
                }
            } else if (t.type == 0 || t.type == 1) {
                conversions += TransferDao::ConvertToTransfer(t);
            }
        }
        tx.commit();
    }

    QString count;
    QueryScalarText(u"select count(*) from t_transfer"_s, count, false);
    GetDB()->Close();

    QDir().mkpath(QFileInfo(o.out).absolutePath());
    QFile::remove(o.out);
    if (!QFile::rename(made, o.out) && !(QFile::copy(made, o.out) && QFile::remove(made))) {
        std::fprintf(stderr, "sorami-genledger: cannot write %s\n", qPrintable(o.out));
        return 1;
    }
    QTextStream out(stdout);
    out << QFileInfo(o.out).absoluteFilePath() << '\n'
        << "transactions: " << inserted << " inserted (" << fees << " with a fee, " << instalments
        << " with installments), " << count << " rows\n"
        << "accounts: 6 (cash, bank, check card, credit card, valuation, savings)\n"
        << "operations: " << updates << " updates, " << deletes << " deletes, " << conversions << " conversions";
    if (failed)
        out << ", " << failed << " refused inserts";
    out << '\n';
    return 0;
}
