#pragma once
// The ini engine: reads and writes ini files the way the Windows profile
// functions do, so that files written by the earlier program and files edited
// by hand read back the same. Reading is done by the shared reader of
// qpx/IniRead.h (also used by the installer plug-in), so every reader of a
// file sees the same values.
//
// - Sections and keys are case-insensitive ("Main" and "main" are one
//   section); the first of duplicate sections or keys wins.
// - Blanks around keys and values are dropped; one pair of matching quotes
//   ("..." or '...') around a value is stripped on reading.
// - Lines end with CR LF, LF or a lone CR.
// - Lines starting with ";" are comments; comments, blank lines, unknown
//   lines and the order of everything are kept when the file is rewritten.
// - Files are read as UTF-16LE/BE with a byte-order mark, UTF-8 (with or
//   without a mark), or CP949 when the bytes are not valid UTF-8. Files are
//   always written as UTF-8 without a mark, keeping the file's line ends
//   (CRLF or LF; new files LF), atomically (temporary file + rename), under a
//   lock file so that two processes do not lose each other's changes.
// - A line break inside a written key or value would split the line and
//   could forge other keys: it is written as a blank.

#include "qpx/IniRead.h"

#include <QString>
#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace sorami {

class IniDocument {
public:
    IniDocument() = default;

    // Reads a file; a missing or unreadable file gives an empty document
    // (false is returned only when the file exists but cannot be read).
    bool Load(const QString& path);
    // Parses text already decoded.
    void SetText(const QString& text);
    // Writes the document atomically as UTF-8; false when it cannot.
    bool Save(const QString& path) const;
    QString ToText() const;

    // The value of the first matching key, quotes stripped; def when the
    // section or key is missing.
    QString Value(const QString& section, const QString& key, const QString& def = QString(),
                  bool* found = nullptr) const;
    // GetPrivateProfileInt: the leading decimal number of the value (0 when
    // there is none); def when the key is missing or its value is empty.
    int IntValue(const QString& section, const QString& key, int def) const;

    // Replaces the first matching key's value, or adds the key at the end of
    // the first matching section, or adds the section at the end.
    void SetValue(const QString& section, const QString& key, const QString& value);
    void RemoveKey(const QString& section, const QString& key);
    void RemoveSection(const QString& section);

    // Key names of the first matching section, in file order (comments and
    // lines without "=" are not keys).
    QStringList Keys(const QString& section) const;

private:
    using Line = qpx::IniLine; // text, kind (other, section, key), trimmed name
    int FindSection(const QString& section) const; // index of header line, -1
    int SectionEnd(int header) const;              // index after the last line of the section
    int FindKey(int header, const QString& key) const;

    QList<Line> m_lines;
    QString m_eol = u"\n"_s;
};

// Decodes the bytes of an ini file (see above for the encodings).
QString DecodeIniBytes(const QByteArray& bytes);

// Converts text as a Windows ini value reads: blanks trimmed, one pair of
// matching quotes stripped.
QString UnquoteIniValue(const QString& raw);

// The leading decimal integer of a text, as the C library's atoi reads it
// (blanks skipped, optional sign, digits); 0 when there is none or it does not
// fit an int.
int LeadingInt(QStringView text);

// One-shot helpers on a named file: each reads the file anew.
QString IniReadString(const QString& file, const QString& section, const QString& key,
                      const QString& def = QString());
int IniReadInt(const QString& file, const QString& section, const QString& key, int def);
// Read, change, write back under the file's lock. False when the file cannot
// be written (read-only, missing folder, full disk).
bool IniWriteString(const QString& file, const QString& section, const QString& key, const QString& value);
bool IniDeleteKey(const QString& file, const QString& section, const QString& key);
bool IniDeleteSection(const QString& file, const QString& section);

} // namespace sorami
