/*
 * Puts an in-memory cache in front of ini keys: the first Get loads the key, with the value
 * already held as the fallback, and later calls answer from memory. Set changes memory and file
 * together, while SetSection with a different name drops the cached value so that the next Get
 * reads again. CIniSection and the single-key functions go straight to the file and know nothing
 * of that cache. A key written through them is therefore not noticed by a variable that has
 * already loaded it until its Load is called.
 */
#include "core/Settings.h"

#include "core/DataFolder.h"
#include "core/IniFile.h"

#include <QFile>

using namespace Qt::Literals::StringLiterals;

namespace sorami {

// ---- CIntVariable ---------------------------------------------------------

CIntVariable::CIntVariable(const QString& section, const QString& key, int def)
    : m_section(section), m_key(key), m_default(def), m_value(def)
{
}

int CIntVariable::Get()
{
    if (!m_loaded)
        Load();
    return m_value;
}

void CIntVariable::Load()
{
    // Marked as loaded even when the key turns out to be missing, so an absent key is not looked
    // up again on every Get.
    m_loaded = true;
    // The current value doubles as the fallback: a fresh variable falls back on its default, a
    // reloaded one on the last value known.
    m_value = IniReadInt(GetSettingsFilePath(), m_section, m_key, m_value);
}

bool CIntVariable::IsOn() { return Get() == 1; }

void CIntVariable::Set(int value)
{
    // m_loaded is left as it was, so a Set before the first Get is still followed by one read of
    // the key written here.
    m_value = value;
    IniWriteString(GetSettingsFilePath(), m_section, m_key, QString::number(value));
}

void CIntVariable::SetSection(const QString& section)
{
    // Another section starts from the default: a missing key there must not
    // show the value of the section before (another user's value).
    if (section != m_section) {
        m_loaded = false;
        m_value = m_default;
    }
    m_section = section;
}

void CIntVariable::ResetForTesting()
{
    // The section is not reset here; ResetAllSettingsForTesting puts that back separately.
    m_value = m_default;
    m_loaded = false;
}

// ---- CStringVariable ------------------------------------------------------

CStringVariable::CStringVariable(const QString& section, const QString& key, const QString& def)
    : m_section(section), m_key(key), m_value(def), m_haveDefault(true)
{
    // The fixed default is kept as a function too: SetSection and ResetForTesting forget that
    // m_value holds it, and EnsureDefault must then be able to produce it again.
    m_defaultFn = [def] { return def; };
}

// m_value stays empty and m_haveDefault false until EnsureDefault runs, so constructing the
// variable never calls def.
CStringVariable::CStringVariable(const QString& section, const QString& key, std::function<QString()> def)
    : m_section(section), m_key(key), m_defaultFn(std::move(def))
{
}

void CStringVariable::EnsureDefault()
{
    // The flag limits the work to one call of the function until the section changes or a test
    // resets it. Without a function the default is empty text.
    if (!m_haveDefault) {
        m_haveDefault = true;
        m_value = m_defaultFn ? m_defaultFn() : QString();
    }
}

QString CStringVariable::Get()
{
    if (!m_loaded)
        Load();
    return m_value;
}

void CStringVariable::Load()
{
    // Must come before the read, which passes m_value as its fallback.
    EnsureDefault();
    m_loaded = true;
    const QString v = IniReadString(GetSettingsFilePath(), m_section, m_key, m_value).left(2047);
    if (!v.isEmpty())
        m_value = v;
}

void CStringVariable::Set(const QString& value)
{
    // The value set here takes the place of the default. Without the flag, the Load of a following
    // Get would run EnsureDefault and overwrite it.
    m_haveDefault = true;
    m_value = value;
    IniWriteString(GetSettingsFilePath(), m_section, m_key, value);
}

void CStringVariable::SetSection(const QString& section)
{
    // Only the flags are cleared; the old section's text stays in m_value until EnsureDefault
    // replaces it during the next Load.
    if (section != m_section) {
        m_loaded = false;
        m_haveDefault = false;
    }
    m_section = section;
}

void CStringVariable::ResetForTesting()
{
    m_haveDefault = false;
    m_value.clear();
    m_loaded = false;
}

// ---- CIniSection ----------------------------------------------------------

CIniSection::CIniSection(const QString& section, const QString& file) : m_section(section), m_file(file) {}

QString CIniSection::GetString(const QString& key, const QString& def) const
{
    return IniReadString(m_file, m_section, key, def).left(10239);
}

int CIniSection::GetInt(const QString& key, int def) const { return IniReadInt(m_file, m_section, key, def); }

IniRect CIniSection::GetRect(const QString& key) const
{
    // "10,20,300" has three parts and gives the all-zero rectangle; in "1,2,3,4,5" the fifth part
    // is ignored.
    const QStringList parts = GetString(key).split(u',');
    if (parts.size() < 4)
        return {};
    return {LeadingInt(parts[0]), LeadingInt(parts[1]), LeadingInt(parts[2]), LeadingInt(parts[3])};
}

bool CIniSection::WriteString(const QString& key, const QString& value)
{
    return IniWriteString(m_file, m_section, key, value);
}

bool CIniSection::WriteInt(const QString& key, int value)
{
    return IniWriteString(m_file, m_section, key, QString::number(value));
}

bool CIniSection::WriteRect(const QString& key, const IniRect& r)
{
    return IniWriteString(m_file, m_section, key,
                          u"%1,%2,%3,%4"_s.arg(r.left).arg(r.top).arg(r.right).arg(r.bottom));
}

// ---- single keys ----------------------------------------------------------

QString GetIniString(const QString& section, const QString& key, const QString& def)
{
    return IniReadString(GetSettingsFilePath(), section, key, def).left(4095);
}

int GetIniInt(const QString& section, const QString& key, int def)
{
    return IniReadInt(GetSettingsFilePath(), section, key, def);
}

bool WriteIniString(const QString& section, const QString& key, const QString& value)
{
    return IniWriteString(GetSettingsFilePath(), section, key, value);
}

bool WriteIniInt(const QString& section, const QString& key, int value)
{
    return IniWriteString(GetSettingsFilePath(), section, key, QString::number(value));
}

bool DeleteIniKey(const QString& section, const QString& key)
{
    return IniDeleteKey(GetSettingsFilePath(), section, key);
}

bool DeleteIniSection(const QString& section) { return IniDeleteSection(GetSettingsFilePath(), section); }

int GetIniIntFromFile(const QString& section, const QString& key, int def, const QString& file)
{
    return IniReadInt(file, section, key, def);
}

bool WriteIniIntToFile(const QString& section, const QString& key, int value, const QString& file)
{
    return IniWriteString(file, section, key, QString::number(value));
}

bool GetIniKeys(QStringList& keys, const QString& section, const QString& file)
{
    // Cleared before loading, so a failed load leaves an empty list and not the caller's old
    // entries.
    keys.clear();
    IniDocument doc;
    if (!doc.Load(file))
        return false;
    keys = doc.Keys(section);
    return true;
}

// ---- the global settings --------------------------------------------------

#define MAIN u"Main"_s
#define USER QString::fromLatin1(kNoUserSection)

CIntVariable bOneInstance(MAIN, u"bOneInstance"_s, 1);
CIntVariable Money4Digit(MAIN, u"Money4Digit"_s, 0);
CIntVariable bBasisDay(MAIN, u"bBasisDay"_s, 1);
CIntVariable bRunAutoupdate(MAIN, u"bRunAutoupdate"_s, 1);
CIntVariable iCalMode(USER, u"iCalMode"_s, 0);
CIntVariable iJango1(USER, u"iJango1"_s, -1);
CIntVariable iJango2(USER, u"iJango2"_s, -1);
CIntVariable bAppendSum(USER, u"bAppendSum"_s, 1);
CIntVariable bBackupMDB(MAIN, u"bBackupMDB"_s, 1);
CIntVariable bTransMoneyFocus(MAIN, u"bTransMoneyFocus"_s, 0);
CIntVariable bUseItemAutocomp(MAIN, u"bUseItemAutocomp"_s, 1);
CIntVariable bLoginFillin(MAIN, u"bLoginFillin"_s, 0);
CIntVariable bDollorDot(MAIN, u"bDollorDot"_s, 0);
CIntVariable bAllowZero(MAIN, u"bAllowZero"_s, 0);
// Passed as a function so that the folder is worked out on first use and not while the globals are
// being constructed.
CStringVariable backupFolder(MAIN, u"backupFolder"_s, std::function<QString()>(&GetDefaultBackupFolderPath));
CIntVariable lastIncomeAccount(QString(), u"lastIncomeAccount"_s, -1);
CIntVariable lastPayAccount(QString(), u"lastPayAccount"_s, -1);
CStringVariable serverAddress(MAIN, u"serverAddress"_s, QString());
CStringVariable mobileAddress(MAIN, u"mobileAddress"_s, QString());

#undef MAIN
#undef USER

// Selecting the section already in use keeps the loaded values; a different one sends each of the
// four back to its default and to the file. A new per-user setting must be added here and in
// ResetAllSettingsForTesting.
void SetUserSettingsSection(const QString& userId)
{
    iCalMode.SetSection(userId);
    iJango1.SetSection(userId);
    iJango2.SetSection(userId);
    bAppendSum.SetSection(userId);
}

void ResetAllSettingsForTesting()
{
    for (CIntVariable* v : {&bOneInstance, &Money4Digit, &bBasisDay, &bRunAutoupdate, &iCalMode, &iJango1, &iJango2,
                            &bAppendSum, &bBackupMDB, &bTransMoneyFocus, &bUseItemAutocomp, &bLoginFillin,
                            &bDollorDot, &bAllowZero, &lastIncomeAccount, &lastPayAccount})
        v->ResetForTesting();
    // ResetForTesting keeps the section, so a user selected by an earlier test would otherwise
    // still be selected in the next one.
    iCalMode.SetSection(QString::fromLatin1(kNoUserSection));
    iJango1.SetSection(QString::fromLatin1(kNoUserSection));
    iJango2.SetSection(QString::fromLatin1(kNoUserSection));
    bAppendSum.SetSection(QString::fromLatin1(kNoUserSection));
    lastIncomeAccount.SetSection(QString());
    lastPayAccount.SetSection(QString());
    backupFolder.ResetForTesting();
    serverAddress.ResetForTesting();
    mobileAddress.ResetForTesting();
    ResetDefaultBackupFolderForTesting();
}

} // namespace sorami
