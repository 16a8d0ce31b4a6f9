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

inline QString BenchLedgerPath()
{
    if (const QByteArray env = qgetenv("SORAMI_BENCH_LEDGER"); !env.isEmpty())
        return QString::fromLocal8Bit(env);
    const QString path = QDir::tempPath() + QStringLiteral("/sorami-bench-100k.db");
    if (QFileInfo::exists(path))
        return path;
    const QString tool = QCoreApplication::applicationDirPath() + QStringLiteral("/sorami-genledger");
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(tool, {QStringLiteral("--out"), path, QStringLiteral("--transactions"), QStringLiteral("100000"),
                   QStringLiteral("--seed"), QStringLiteral("7")});
    if (!p.waitForFinished(600000) || p.exitCode() != 0) {
        std::fprintf(stderr, "could not make the ledger with %s\n", qPrintable(tool));
        std::exit(1);
    }
    return path;
}
