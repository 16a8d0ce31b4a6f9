#pragma once
// The ledger the benchmarks run on: SORAMI_BENCH_LEDGER when set, else a
// 100,000-transaction ledger made once by sorami-genledger in the temporary
// folder and kept for later runs.

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QString>

#include <cstdio>
#include <cstdlib>

using namespace Qt::Literals::StringLiterals;

inline QString BenchLedgerPath()
{
    if (const QByteArray env = qgetenv("SORAMI_BENCH_LEDGER"); !env.isEmpty())
        return QString::fromLocal8Bit(env);
    const QString path = QDir::tempPath() + u"/sorami-bench-100k.db"_s;
    if (QFileInfo::exists(path))
        return path;
    const QString tool = QCoreApplication::applicationDirPath() + u"/sorami-genledger"_s;
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(tool, {u"--out"_s, path, u"--transactions"_s, u"100000"_s,
                   u"--seed"_s, u"7"_s});
    if (!p.waitForFinished(600000) || p.exitCode() != 0) {
        std::fprintf(stderr, "could not make the ledger with %s\n", qPrintable(tool));
        std::exit(1);
    }
    return path;
}
