/*
 * Lets a user pick an id, type a password and open that user's ledger. FillUserList keeps the
 * combo and m_entries in the same order, and OnInitDialog and OnOK rely on that when they use the
 * combo's index to find an entry. OnInitDialog may fill in a remembered password and start a timer
 * that ends in OnOK, or it opens the new-user dialog when the list is empty. The dialog ends with
 * IDOK after a successful OnOK or a successful new-user dialog. Moving in an old ledger or
 * changing the data folder rebuilds the list and leaves the dialog open.
 */
#include "screens/login/DlgLogin.h"

#include "core/AppServices.h"
#include "controls/Appearance.h"
#include "screens/login/DlgNewUser.h"
#include "controls/UiServices.h"
#include "migration/MdbMigration.h"
#include "controls/WaitDialog.h"
#include "screens/Services.h"
#include "screens/ShellContext.h"
#include "DB/SMDao.h"
#include "DB/UserDb.h"
#include "core/Crypto.h"
#include "core/DataFolder.h"
#include "core/Settings.h"
#include "core/Utility.h"
#include "qpx/Log.h"
#include "platform/PlatformHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace sorami::screens {

// Only builds the widgets and connections; the texts that depend on the users and the data folder
// come in OnInitDialog, which also decides whether m_timer starts. The widgets and the timer have
// this dialog as parent, so Qt deletes them with it.
CDlgLogin::CDlgLogin(int fillIn, QWidget* parent) : CDialog(parent), m_fillIn(fillIn)
{
    m_combo = new QComboBox(this);
    SetId(m_combo, LoginId::User);
    m_combo->setMinimumWidth(180);
    m_password = new QLineEdit(this);
    SetId(m_password, LoginId::Password);
    m_password->setEchoMode(QLineEdit::Password);
    m_remember = new QCheckBox(u"비밀번호 기억하기"_s, this);
    SetId(m_remember, LoginId::Remember);
    m_folderLabel = new QLabel(this);
    SetId(m_folderLabel, LoginId::FolderLabel);
    m_folderLabel->setWordWrap(true);
    m_folderLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);

    QPushButton* ok = CDialog::MakeButton(this, LoginId::Login, u"로그인"_s);
    ok->setDefault(true);
    QPushButton* quit = CDialog::MakeButton(this, LoginId::Quit, u"종료"_s);
    QPushButton* newUser = CDialog::MakeButton(this, LoginId::NewUser, u"새 사용자"_s);
    QPushButton* oldDb = CDialog::MakeButton(this, LoginId::MoveOldDb, u"소라미1 DB이전"_s);
    QPushButton* folder = CDialog::MakeButton(this, LoginId::ChangeFolder, u"데이타폴더 변경"_s);
    QPushButton* usb = CDialog::MakeButton(this, LoginId::UsbGuide, u"소라미를 USB에 담아쓰기 안내"_s);
    QPushButton* open = CDialog::MakeButton(this, LoginId::OpenFolder, u".."_s);
    open->setToolTip(u"데이타 폴더 열기"_s);
    open->setMaximumWidth(40);

    auto* form = new QGridLayout;
    form->addWidget(new QLabel(u"아이디"_s, this), 0, 0);
    form->addWidget(m_combo, 0, 1);
    // The login button spans the id and password rows, hence its minimum height of two combo
    // heights below.
    form->addWidget(ok, 0, 2, 2, 1);
    form->addWidget(new QLabel(u"비밀번호"_s, this), 1, 0);
    form->addWidget(m_password, 1, 1);
    form->addWidget(m_remember, 2, 1);
    form->setColumnStretch(1, 1);
    ok->setMinimumHeight(m_combo->sizeHint().height() * 2);

    auto* row1 = new QHBoxLayout;
    row1->addWidget(newUser);
    row1->addWidget(oldDb);
    row1->addWidget(folder);
    auto* row2 = new QHBoxLayout;
    row2->addWidget(usb);
    row2->addStretch(1);
    row2->addWidget(quit);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(m_folderLabel, 1);
    folderRow->addWidget(open, 0, Qt::AlignTop);

    auto* top = new QVBoxLayout(this);
    top->addLayout(form);
    top->addLayout(row1);
    top->addLayout(folderRow);
    top->addLayout(row2);

    m_timer = new QTimer(this);
    m_timer->setObjectName(IdName(LoginId::AutoLoginTimer));
    m_timer->setSingleShot(true);
    // The half second counts from start() in OnInitDialog; OnNewUser can stop the timer before it
    // is over.
    m_timer->setInterval(500);
    connect(m_timer, &QTimer::timeout, this, [this] {
        // A remembered password logs in by itself.
        m_timer->stop();
        // Queued, so that OnOK runs from the event loop once the timeout handler has returned: it
        // can open message boxes and end the dialog, which should not happen inside the handler.
        QMetaObject::invokeMethod(this, [this] { OnOK(); }, Qt::QueuedConnection);
    });

    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(quit, &QPushButton::clicked, this, [this] { OnCancel(); });
    connect(newUser, &QPushButton::clicked, this, [this] { OnNewUser(); });
    connect(oldDb, &QPushButton::clicked, this, [this] { OnOldDb(); });
    connect(folder, &QPushButton::clicked, this, [this] { OnChangeDataFolder(); });
    connect(usb, &QPushButton::clicked, this, [this] { OnUsbGuide(); });
    connect(open, &QPushButton::clicked, this, [this] { OnOpenFolder(); });
    // The activated signal comes only from a choice by the user, so the selections FillUserList
    // makes in code do not move the focus.
    connect(m_combo, &QComboBox::activated, this, [this] { m_password->setFocus(); });
}

CDlgLogin::~CDlgLogin() = default;

void CDlgLogin::FillUserList(const QString& idToSelect)
{
    // Both lists are emptied and refilled together, since a combo index must name the same user in
    // m_entries.
    m_entries.clear();
    m_combo->clear();
    ListUserDbFiles(m_entries);
    QStringList ids;
    for (const auto& e : m_entries)
        ids.append(e.userId);
    m_combo->addItems(ids);
    if (ids.isEmpty())
        return;
    if (idToSelect.isEmpty()) {
        m_combo->setCurrentIndex(LastUserIndex(ids));
        return;
    }
    // The combo's own prefix search: from the second item on, then the first.
    const int n = int(ids.size());
    // With three ids, k runs 1, 2, 3 and i runs 1, 2, 0, so the first item is tried last; with one
    // id, i is 0 at once. If no id matches, the selection stays as addItems left it.
    for (int k = 1; k <= n; ++k) {
        const int i = k % n;
        if (ids[i].startsWith(idToSelect, Qt::CaseInsensitive)) {
            m_combo->setCurrentIndex(i);
            return;
        }
    }
}

void CDlgLogin::UpdateFolderLabel(bool writable)
{
    if (!m_folderLabel)
        return;
    QString text = u"데이타폴더: %1"_s.arg(GetDataFilePath());
    if (!writable)
        text += u"\n\b\b\b 데이타폴더에 데이타저장권한이 없습니다. 폴더를 변경하세요!"_s;
    if (IsUsbMode())
        text += u"\n\b\b\b USB모드로 사용중: 가급적 소라미2를 종료후 USB를 꺼내세요!"_s;
    // Before the dialog is visible only the text is set, as OnInitDialog ends with its own
    // adjustSize; later on, a text with more or fewer lines needs the resize here.
    m_folderLabel->setText(text);
    if (isVisible())
        adjustSize();
}

bool CDlgLogin::OnInitDialog()
{
    CDialog::OnInitDialog();
    const QString folder = GetDataFilePath();
    // Tested once and used twice, for the message here and for the label below. An unwritable
    // folder does not end the dialog.
    const bool writable = IsFolderWritable(folder);
    if (!writable)
        AppMessageBox(folder
                      + u"\n\n폴더는 소라미2의 데이타폴더로 지정되어 있으나 데이타저장 권한이 없습니다.\n\n"
                                       "[데이타 폴더 변경]을 눌러서 파일쓰기가 가능한 폴더로 변경하시기 바랍니다."_s);
    setWindowTitle(u"소라미2 로그인 - "_s + qpx::g_AppVersion);
    FillUserList(QString());

    if (m_combo->count() == 0) {
        // No user yet: the new-user dialog opens as soon as this one shows.
        QMetaObject::invokeMethod(this, [this] { OnNewUser(); }, Qt::QueuedConnection);
    } else {
        // The index is -1 when nothing is selected; the id is then empty and must not be looked up
        // in m_entries.
        const int i = m_combo->currentIndex();
        const QString id = i >= 0 ? m_entries[i].userId : QString();
        // The id names a key of Sorami.ini: only ids that are safe as one.
        const QString remembered = UserDb::IsValidUserId(id) ? GetIniString(u"User"_s, id) : QString();
        // An empty result covers both cases, nothing stored and a value that could not be
        // decrypted, and neither fills the field.
        const QString password = remembered.isEmpty() ? QString() : DecryptWithMachineKey(id, remembered);
        if (!remembered.isEmpty() && password.isEmpty() && IsFallbackProtected(id, remembered)) {
            // Protected by a key that Sorami.ini alone gives away: never
            // used, and removed so the file no longer carries it.
            DeleteIniKey(u"User"_s, id);
        } else if (!password.isEmpty() && m_fillIn) {
            // Reached only with a nonzero m_fillIn. After a logout the caller passes 0, so the
            // password is not filled in and the timer does not log the same user straight back in.
            m_password->setText(password);
            m_remember->setChecked(true);
            // With the setting at 1, or with Ctrl held down, the password is filled in but the
            // user still has to press the button; otherwise OnOK follows after 500 ms.
            if (bLoginFillin.Get() != 1 && !screens::IsCtrlDown())
                m_timer->start();
        }
    }

    QString usbFolder;
    // In USB mode the data folder is fixed, so the button that changes it is turned off. Only the
    // yes or no matters here, not the folder returned.
    if (GetUsbModeFolder(usbFolder))
        GetDlgItem(LoginId::ChangeFolder)->setEnabled(false);
    UpdateFolderLabel(writable);
    // The font comes before adjustSize because it changes the size the widgets ask for.
    GetFontManager().ApplyFont(this);
    m_password->setFocus();
    adjustSize(); // the texts filled in above
    return true;
}

// Opens the chosen ledger and ends the dialog only if that succeeds; each refusal returns early
// and leaves the dialog up for another try. The button and the automatic login both come through
// here, so the checks hold for both.
void CDlgLogin::OnOK()
{
    // Say what is missing rather than ignore the click.
    const int i = m_combo->currentIndex();
    if (i < 0 || i >= m_entries.size() || m_entries[i].userId.isEmpty()) {
        AppMessageBox(u"아이디를 선택하세요.\n\n사용자가 없으면 [새 사용자]를 눌러 만드세요."_s);
        m_combo->setFocus();
        return;
    }
    // A copy, not a reference, so it does not depend on m_entries staying unchanged while message
    // boxes are open.
    const _tagUserDbFile entry = m_entries[i];
    const QString id = entry.userId;
    const QString password = m_password->text();
    if (password.isEmpty()) {
        AppMessageBox(u"비밀번호를 입력하세요."_s);
        m_password->setFocus();
        return;
    }

    // Keeps the path CopyOldUserDb returns for an entry with flag 1, so that the copy can be
    // deleted if the user answers no below; it stays empty for other entries.
    QString copied;
    if (entry.flag == 1)
        copied = CopyOldUserDb(entry);

    // Two hashes of one password: for id "kim" and password "1234" the first is made from
    // "kim1234", the second from "1234" alone. CDlgNewUser creates files with the second form, and
    // OpenUserDb is given both.
    const QString legacy = HashUserPassword(id + password);
    const QString current = HashPassword(password);
    if (!GetDB()->OpenUserDb(id, legacy, current)) {
        // Other refusals (the file is in use, damaged or cannot be upgraded)
        // have told the user why already.
        if (GetDB()->LastOpenRefusedPassword()) {
            AppMessageBox(u"비밀번호가 틀립니다.!!!"_s);
            m_password->clear();
        }
        return;
    }
    // The question comes after the open because only then has the user seen any error messages. On
    // any answer but yes the ledger is closed first, then its copy removed, and the dialog stays.
    if (entry.flag == 1
        && AppMessageBox(u"DB구조가 변경되어 업그레이드 작업을 수행하였습니다.\n\n에러 메시지가 없었다면 [예]를 누르세요"_s,
                         MB_YESNO | MB_ICONQUESTION)
            != IDYES) {
        GetDB()->Close();
        if (!copied.isEmpty())
            QFile::remove(copied);
        return;
    }

    // Written only after the ledger has opened, so a mistyped password changes neither the last
    // user nor the remembered password.
    WriteIniString(u"LastPos"_s, u"sLastUser"_s, id);
    if (m_remember->isChecked()) {
        const QString enc = EncryptWithMachineKey(id, password);
        if (!enc.isEmpty()) {
            WriteIniString(u"User"_s, id, enc);
        } else {
            // Without a new encrypted value the old one is removed too, so that no earlier
            // password stays stored under this id. The login itself still goes on.
            DeleteIniKey(u"User"_s, id);
            if (!UserSecretAvailable())
                AppMessageBox(u"비밀번호를 기억하지 못했습니다.\n\n"
                                             "비밀번호를 보호하는 사용자 비밀키 파일을 만들거나 읽을 수 없습니다:\n%1\n\n"
                                             "이 파일을 만들 수 있게 될 때까지 로그인할 때마다 비밀번호를 입력하세요."_s
                                  .arg(GetConfigFilePath(u"machine.key"_s)),
                              MB_ICONWARNING);
        }
    } else {
        // An unticked box also forgets a password stored by an earlier login.
        DeleteIniKey(u"User"_s, id);
    }
    EndDialog(IDOK);
}

void CDlgLogin::OnNewUser()
{
    // Without this the automatic login could fire while the new-user dialog is open on top. IDOK
    // from that dialog means the new ledger is already open, so this dialog ends as well, without
    // going through OnOK.
    m_timer->stop();
    CDlgNewUser dlg(this);
    if (dlg.DoModal() == IDOK)
        EndDialog(IDOK);
}

void CDlgLogin::OnOldDb()
{
    // Bringing over a first-generation ledger: the file, its pre-check, the
    // old password, the migration; the new id is then selected.
    const QString path = ui::PickOpenFile(
        this, QString(), QDir::homePath(),
        ui::QtFilterFromWindows(u"MS Access Database (*.mdb) |*.mdb| All Files(*.*)|*.*||"_s));
    if (path.isEmpty())
        return;
    if (!QFileInfo::exists(path)) {
        AppMessageBox(u"%1\n\n파일이 없습니다."_s.arg(path));
        return;
    }
    if (!CanMigrateMdb(path))
        return;
    QString password;
    if (!screens::AskText(this, u"이전할 소라미1의 비밀번호:"_s, true, password))
        return;
    bool migrated = false;
    {
        // The inner block ends the wait cursor as soon as the migration returns, before the list
        // is rebuilt.
        ui::WaitCursor wait;
        migrated = MigrateMdb(path, password);
    }
    if (migrated)
        FillUserList(MdbUserId(path));
}

// Changes the folder in a fixed order: choose, compare, test for writing, move the files, then
// store the setting. Cancelling, or failing any of the checks, leaves the present folder in use.
void CDlgLogin::OnChangeDataFolder()
{
    const QString current = GetDataFilePath();
    QString folder = current;
    if (!screens::Shell().PickFolder(this, u"데이타 폴더를 지정하세요"_s, folder))
        return;
    if (folder == current) {
        AppMessageBox(u"현재 지정된 폴더와 같습니다."_s);
        return;
    }
    if (!IsFolderWritable(folder)) {
        AppMessageBox(folder
                      + u"\n\n폴더는 데이타저장이 되지 않는 폴더이므로 파일 쓰기가 가능한 폴더로 다시 지정하세요."_s);
        return;
    }
    // The files move before the setting changes, so a failed move leaves the program on the old
    // folder. The list and the label are rebuilt after SetDataFolder because the label reads the
    // folder back through GetDataFilePath.
    if (MoveDataFolderFiles(current, folder)) {
        SetDataFolder(folder);
        FillUserList(QString());
        UpdateFolderLabel(true);
    }
}

void CDlgLogin::OnUsbGuide()
{
    // The guide of this system: a program installed for everyone lives in a
    // folder that users cannot write, so the data is kept in the user's own
    // folder; USB mode keeps it beside the program instead.
    QString program = GetProgramFilePath();
    // The path fills the brackets in step 1 of the text; when it is unknown, a description of the
    // folder stands there instead.
    if (program.isEmpty())
        program = u"실행 파일 Sorami가 있는 폴더"_s;
    AppMessageBox(
        u"리눅스에서는 프로그램이 설치된 폴더(/usr/bin 등)에 사용자 권한으로 데이타를 저장할 수 없습니다. 소라미는 "
            "데이타를 사용자의 폴더(처음에는 ~/.local/share/Sorami2, [데이타폴더 변경]으로 바꿀 수 있음)에 저장하지만, "
            "USB에 담아서 사용할 경우 데이타 폴더를 USB에 복사한 소라미2 프로그램 폴더 아래로 고정하여 사용하여야 합니다.\n\n"
            "0. [..](데이타 폴더 열기)를 눌러 데이타 파일(.db)을 백업 해 둡니다.\n\n"
            "1. 소라미2 프로그램 폴더(%1)를 USB에 복사합니다.\n\n"
            "2. USB에 복사된 폴더에 USBMode.ini 파일을 만들고(이미 있으면 열어서) 다음 두 줄을 적어 저장합니다.\n"
            "[Main]\nUSBMode=1\n\n"
            "3. USB모드로 사용할 경우 데이타는 USB의 소라미2 폴더 하위에 저장됩니다.\n\n"
            "4. USB의 소라미2를 실행하고 [..](데이타 폴더 열기)를 눌러 백업해둔 데이타 파일을 복사합니다. 그리고 소라미 다시 "
            "시작...\n\n"
            "※ USB의 Sorami 파일에 실행 권한이 있어야 하고(FAT으로 포맷된 USB에서는 실행되지 않을 수 있습니다), "
            "USB를 꽂아 쓰는 PC에도 소라미2가 쓰는 Qt 6 패키지가 설치되어 있어야 합니다."_s
            .arg(program),
        MB_OK | MB_ICONINFORMATION);
}

void CDlgLogin::OnOpenFolder() { screens::OpenDataFolderOrTell(SMDao::GetUserDbFolder(true)); }

} // namespace sorami::screens
