/*
 * Writes text to a device as raw UTF-8 or UTF-16LE bytes, builds mnemonic prefixes for menu
 * entries and tests whether a folder accepts new files. The functions keep no state of their own;
 * the menu counter belongs to the caller.
 */
#include "platform/PlatformHelpers.h"

#include "core/FormatString.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

using namespace Qt::Literals::StringLiterals;

namespace sorami {

bool WriteAnsiString(QIODevice& file, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    // Compared in bytes, not characters, so a partial write also counts as a failure.
    return file.write(bytes) == bytes.size();
}

bool WriteWideString(QIODevice& file, const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (QChar c : text) {
        // Low byte first whatever the host's byte order: U+AC00 is written as 00 AC. A character
        // outside the basic plane goes out as its two surrogates.
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return file.write(bytes) == bytes.size();
}

QString NextMenuAccelPrefix(int& counter, bool letters)
{
    if (letters) {
        if (counter >= 91)
            return {};
        return FormatString(u"&%c "_s, QChar(char16_t(counter++)));
    }
    return FormatString(u"&%d "_s, counter++);
}

bool IsFolderWritable(const QString& folder)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    const QString path = QDir(folder).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces));
    QFile f(path);
    // NewOnly refuses an existing file, so the removal below can only hit the file made here.
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    f.close();
    f.remove();
    return true;
}

} // namespace sorami
