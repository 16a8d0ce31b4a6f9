#pragma once
// Settings: variables bound to a key of Sorami.ini, access to single ini keys
// and sections, and the program's global settings.
//
// Sorami.ini is always GetSettingsFilePath() (the data folder's Sorami.ini),
// asked anew on every access, so a change of data folder takes effect at
// once. The ini engine (core/IniFile.h) gives the Windows profile semantics.

#include <QString>
#include <QStringList>
#include <functional>

namespace sorami {

// An integer setting: section, key and default; read from Sorami.ini on first
// use, written at once on change, read again after its section changes.
class CIntVariable {
public:
    CIntVariable(const QString& section, const QString& key, int def);
    CIntVariable(const CIntVariable&) = delete;
    CIntVariable& operator=(const CIntVariable&) = delete;

    int Get();
    // Reads the file; a missing key keeps the current value.
    void Load();
    // True only for a stored 1 (2 or -1 count as off).
    bool IsOn();
    // Keeps the value and writes it as "%d".
    void Set(int value);
    // A different section makes the next Get read the file again.
    void SetSection(const QString& section);

    const QString& Section() const { return m_section; }
    const QString& Key() const { return m_key; }
    int Default() const { return m_default; }
    bool IsLoaded() const { return m_loaded; }
    // Tests: back to the default, not loaded.
    void ResetForTesting();

private:
    QString m_section;
    QString m_key;
    int m_default;
    int m_value;
    bool m_loaded = false;
};

// A text setting, the same way. A key that is present but empty keeps the
// current value (the default); values are read up to 2047 characters.
class CStringVariable {
public:
    CStringVariable(const QString& section, const QString& key, const QString& def);
    // The default is worked out by def on first use (the backup folder).
    CStringVariable(const QString& section, const QString& key, std::function<QString()> def);
    CStringVariable(const CStringVariable&) = delete;
    CStringVariable& operator=(const CStringVariable&) = delete;

    QString Get();
    void Load();
    void Set(const QString& value);
    void SetSection(const QString& section);

    const QString& Section() const { return m_section; }
    const QString& Key() const { return m_key; }
    bool IsLoaded() const { return m_loaded; }
    void ResetForTesting();

private:
    void EnsureDefault();
    QString m_section;
    QString m_key;
    std::function<QString()> m_defaultFn;
    QString m_value;
    bool m_haveDefault = false;
    bool m_loaded = false;
};

// A Windows rectangle: left, top, right, bottom.
struct IniRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool IsEmpty() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const IniRect&) const = default;
};

// One section of one ini file; every call reads or writes the file.
class CIniSection {
public:
    CIniSection(const QString& section, const QString& file);

    // The whole value (values of 10240 characters and more are cut to 10239).
    QString GetString(const QString& key, const QString& def = QString()) const;
    int GetInt(const QString& key, int def) const;
    // "left,top,right,bottom"; all 0 when empty or fewer than four parts.
    IniRect GetRect(const QString& key) const;
    bool WriteString(const QString& key, const QString& value);
    bool WriteInt(const QString& key, int value);
    bool WriteRect(const QString& key, const IniRect& rect);

    const QString& Section() const { return m_section; }
    const QString& File() const { return m_file; }

private:
    QString m_section;
    QString m_file;
};

// Single keys of Sorami.ini. GetIniString gives at most 4095 characters.
QString GetIniString(const QString& section, const QString& key, const QString& def = QString());
int GetIniInt(const QString& section, const QString& key, int def);
bool WriteIniString(const QString& section, const QString& key, const QString& value);
bool WriteIniInt(const QString& section, const QString& key, int value);
// Removes a key or a whole section of Sorami.ini.
bool DeleteIniKey(const QString& section, const QString& key);
bool DeleteIniSection(const QString& section);

// Integer keys of a named ini file.
int GetIniIntFromFile(const QString& section, const QString& key, int def, const QString& file);
bool WriteIniIntToFile(const QString& section, const QString& key, int value, const QString& file);
// Key names of a section in file order; false only when nothing could be
// read at all (an existing but unreadable file).
bool GetIniKeys(QStringList& keys, const QString& section, const QString& file);

// The section of the per-user settings before anyone logs in.
inline constexpr const char* kNoUserSection = "__SECTION__";

// Selects the logged-in user's section on every per-user setting
// (iCalMode, iJango1, iJango2, bAppendSum).
void SetUserSettingsSection(const QString& userId);

// The global settings (section Main unless noted).
extern CIntVariable bOneInstance;     // 1: a second copy refuses to start
extern CIntVariable Money4Digit;      // 0: commas every 3 digits, else every 4
extern CIntVariable bBasisDay;        // 1: first day of the accounting month (0 = last day)
extern CIntVariable bRunAutoupdate;   // 1: look for a new version at start-up
extern CIntVariable iCalMode;         // [user] 0: calendar summary mode
extern CIntVariable iJango1;          // [user] -1: account of the first status-bar balance
extern CIntVariable iJango2;          // [user] -1: account of the second one
extern CIntVariable bAppendSum;       // [user] 1: the transaction list adds its sums row
extern CIntVariable bBackupMDB;       // 1: back up the ledger file at exit
extern CIntVariable bTransMoneyFocus; // 0: entry starts on the memo, 1 on the amount
extern CIntVariable bUseItemAutocomp; // 1: category auto-completion on
extern CIntVariable bLoginFillin;     // 0: remembered login only fills in the password
extern CIntVariable bDollorDot;       // 0: amounts with two decimals when on
extern CIntVariable bAllowZero;       // 0: transactions of amount 0 accepted when on
extern CStringVariable backupFolder;  // GetDefaultBackupFolderPath(): exit-time backups
extern CIntVariable lastIncomeAccount; // [set by the entry dialog] -1
extern CIntVariable lastPayAccount;    // [set by the entry dialog] -1
// The product's web server (base address of the report, counter, dump, count
// and update paths) and the mobile-entry service. Empty: nothing is sent.
// The installer plug-in reads serverAddress from the same file.
extern CStringVariable serverAddress;
extern CStringVariable mobileAddress;

// Every global setting above, for resetting between tests.
void ResetAllSettingsForTesting();

} // namespace sorami
