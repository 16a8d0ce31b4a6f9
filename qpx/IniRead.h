#pragma once
// The one reader of ini files, shared by the program's ini engine (which adds
// writing on top of it) and by the installer plug-in and the update check.
// It follows the Windows profile rules:
//
// - Lines end with CR LF, LF, or a CR on its own.
// - Sections and keys compare case-insensitively; the first of duplicate
//   sections wins (a later section of the same name is never read), and
//   within it the first of duplicate keys.
// - Blanks (spaces and tabs) around names and values are dropped; one pair
//   of matching quotes ("..." or '...') around a value is stripped.
// - Lines starting with ";" are comments; "[name]" starts a section; a line
//   with "=" after a non-empty name is a key; anything else is kept but
//   read as nothing.
// - Files are UTF-16LE or UTF-16BE with a byte-order mark, UTF-8 (with or
//   without a mark), or CP949 when the bytes are not valid UTF-8.

#include <QByteArray>
#include <QList>
#include <QString>

namespace qpx {

// Blanks of an ini line are spaces and tabs only (a stray carriage return
// or form feed is part of the text, as the profile functions read it).
bool IsBlank(QChar c);
QString TrimBlanks(QStringView s);

// Decodes the bytes of an ini file to text.
QString DecodeIniBytes(const QByteArray& bytes);

// A value as it reads: blanks trimmed, one pair of matching quotes stripped.
QString UnquoteIniValue(const QString& raw);

// One line of an ini file: its text as it stands, what it is, and the
// section or key name it carries (blanks trimmed).
struct IniLine {
    enum Kind { Other, Section, Key };
    QString text;
    Kind kind = Other;
    QString name;
};

IniLine ParseIniLine(const QString& text);
// The lines of a decoded file. eol receives the file's line end: CR LF when
// the text has one, else LF.
QList<IniLine> ParseIniText(const QString& text, QString* eol = nullptr);

// Index of the first section named section, -1 when there is none.
int IniFindSection(const QList<IniLine>& lines, const QString& section);
// Index after the last line of the section whose header is at header.
int IniSectionEnd(const QList<IniLine>& lines, int header);
// Index of the first key named key in the section at header, -1 when none.
int IniFindKey(const QList<IniLine>& lines, int header, const QString& key);
// The value of key in section (quotes stripped); def when either is missing.
QString IniLookup(const QList<IniLine>& lines, const QString& section, const QString& key,
                  const QString& def = QString(), bool* found = nullptr);

// The value of key in section of the ini text; def when missing. The result
// is cut to maxChars - 1 characters (the size of a caller's buffer).
QString IniTextValue(const QString& text, const QString& section, const QString& key,
                     const QString& def = QString(), int maxChars = 0);

// Reads the file (at most maxFileBytes of it are accepted; a larger file
// reads as missing) and returns the value.
QString ReadIniValue(const QString& path, const QString& section, const QString& key,
                     const QString& def = QString(), int maxChars = 0, qint64 maxFileBytes = 1 << 20);

} // namespace qpx
