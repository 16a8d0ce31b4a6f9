#pragma once
// Small file and menu helpers shared by several screens.

#include <QIODevice>
#include <QString>

namespace sorami {

// Writes the text in the system's narrow encoding (UTF-8 on Linux, which holds
// every character), as it is: no line end added. False when the write fails.
bool WriteAnsiString(QIODevice& file, const QString& text);
// Writes the text's UTF-16LE bytes (2 per unit), without a terminator and
// without a byte-order mark (the caller writes FF FE itself).
bool WriteWideString(QIODevice& file, const QString& text);

// The mnemonic prefix of the next popup-menu entry: with letters, counter is
// a character code and the result "&%c " ("" once the counter reaches 91,
// the character after "Z", and the counter stays); without, "&%d ". Each
// non-empty result advances the counter.
QString NextMenuAccelPrefix(int& counter, bool letters);

// Whether a file can be made in the folder: a file with a new unique name is
// created, closed and removed. Leaves nothing behind.
bool IsFolderWritable(const QString& folder);

} // namespace sorami
