#pragma once
// Read-only access to small ini files with the Windows profile rules:
// sections and keys compare case-insensitively, the first of duplicate keys
// wins, ";" starts a comment line, one pair of surrounding quotes is
// stripped and values are trimmed. Files may be UTF-16LE with a byte-order
// mark, UTF-8, or CP949 when the bytes are not UTF-8.

#include <QByteArray>
#include <QString>

namespace qpx {

// Decodes the bytes of an ini file to text.
QString DecodeIniBytes(const QByteArray& bytes);

// The value of key in section of the ini text; def when missing. The result
// is cut to maxChars - 1 characters (the size of a caller's buffer).
QString IniTextValue(const QString& text, const QString& section, const QString& key,
                     const QString& def = QString(), int maxChars = 0);

// Reads the file (at most maxFileBytes of it are accepted; a larger file
// reads as missing) and returns the value.
QString ReadIniValue(const QString& path, const QString& section, const QString& key,
                     const QString& def = QString(), int maxChars = 0, qint64 maxFileBytes = 1 << 20);

} // namespace qpx
