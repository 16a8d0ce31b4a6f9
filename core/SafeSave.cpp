#include "core/SafeSave.h"

#include "core/AppServices.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QSaveFile>
#include <QSet>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace sorami {

namespace {

QMutex& ToldMutex()
{
    static QMutex m;
    return m;
}

// Files whose failure has been told and not yet followed by a good save.
QSet<QString>& Told()
{
    static QSet<QString> s;
    return s;
}

} // namespace

bool WriteFully(QSaveFile& file, const QByteArray& bytes, int* systemError)
{
    errno = 0;
    bool ok = file.write(bytes) == bytes.size();
    ok = ok && file.flush() && file.error() == QFileDevice::NoError;
    ok = ok && ::fsync(file.handle()) == 0;
    if (ok)
        return true;
    const int err = errno;
    if (systemError)
        *systemError = err;
    file.cancelWriting();
    return false;
}

bool IsDiskFullError(int systemError)
{
    return systemError == ENOSPC || systemError == EDQUOT || systemError == EFBIG;
}

QString DiskFullMessage()
{
    return QStringLiteral("디스크 공간이 부족하여 저장하지 못했습니다.\n디스크의 공간을 확보한 뒤 다시 해 보세요.");
}

void TellSaveFailed(const QString& path, int systemError, const QString& reason)
{
    {
        QMutexLocker guard(&ToldMutex());
        if (Told().contains(path))
            return;
        Told().insert(path);
    }
    QString text;
    if (IsDiskFullError(systemError)) {
        text = DiskFullMessage() + QStringLiteral("\n\n") + path;
    } else {
        QString why = reason;
        if (why.isEmpty() && systemError != 0)
            why = QString::fromLocal8Bit(std::strerror(systemError));
        text = QStringLiteral("파일을 저장하지 못했습니다.\n\n%1").arg(path);
        if (!why.isEmpty())
            text += QStringLiteral("\n\n") + why;
    }
    const auto show = [text] {
        ShowMessageBox(text, QStringLiteral("소라미2"), MB_OK | MB_ICONWARNING);
    };
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread())
        QMetaObject::invokeMethod(app, show, Qt::QueuedConnection);
    else
        show();
}

void NoteSaved(const QString& path)
{
    QMutexLocker guard(&ToldMutex());
    Told().remove(path);
}

} // namespace sorami
