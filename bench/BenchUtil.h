#pragma once
// Small pieces the benchmarks share: a statement run bare through sqlite3,
// reading every cell as the program would, and the best time of several runs.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QList>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdlib>

// Runs sql on db to its end with the texts bound in order; every text cell
// is decoded as the program decodes it. Returns a checksum of what was read.
inline qint64 RawRun(sqlite3* db, const QString& sql, const QList<QByteArray>& params)
{
    sqlite3_stmt* st = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK)
        std::abort();
    for (int i = 0; i < params.size(); ++i)
        sqlite3_bind_text(st, i + 1, params[i].constData(), int(params[i].size()), SQLITE_TRANSIENT);
    qint64 sum = 0;
    QString keep;
    const int cols = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW)
        for (int c = 0; c < cols; ++c) {
            if (sqlite3_column_type(st, c) == SQLITE_TEXT) {
                keep = QString::fromUtf16(static_cast<const char16_t*>(sqlite3_column_text16(st, c)),
                                          sqlite3_column_bytes16(st, c) / 2);
                sum += keep.size();
            } else {
                sum += sqlite3_column_int64(st, c);
            }
        }
    sqlite3_finalize(st);
    return sum;
}

// A Google Benchmark body that runs F.
template <void (*F)()>
void BM(benchmark::State& state)
{
    for (auto _ : state)
        F();
}

// The best of several runs of F, in milliseconds.
template <void (*F)()>
double Best(int runs = 30)
{
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        F();
        best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

// Points HOME and the XDG folders into home, so a benchmark never touches the
// user's own data or settings, and runs offscreen unless a platform is set.
inline void UsePrivateHome(const QTemporaryDir& home)
{
    for (const char* var : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
        const QString p = home.path() + QLatin1Char('/') + QString::fromLatin1(var).toLower();
        QDir().mkpath(p);
        qputenv(var, QFile::encodeName(p));
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}
