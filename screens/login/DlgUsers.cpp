/*
 * Manages the co-users of the open ledger and their mobile keys. Each list row carries the
 * co-user's database key under Qt::UserRole, and the handlers use that key, not the row number, to
 * reach UsersDao. A change goes to the database first and to the list only if that worked, so the
 * two stay in step. OnSelChange brings the label, the key field and the buttons in line with the
 * selected row; handlers that change the list with signals blocked call it themselves where the
 * selection has changed.
 */
#include "screens/login/DlgUsers.h"

#include "core/AppServices.h"
#include "controls/Appearance.h"
#include "controls/ListHelpers.h"
#include "controls/WaitDialog.h"
#include "screens/Services.h"
#include "DB/SMDao.h"
#include "DB/UsersDao.h"
#include "core/Utility.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QUuid>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace sorami::screens {

namespace {

// A co-user name as typed (oldName: the co-user's name before, none for a
// new one), or a message why it cannot be one: blank, another co-user's, or
// holding a line break.
bool CheckName(const QString& name, const std::optional<QString>& oldName, const QStringList& names)
{
    // AcceptName goes first, and only a name it accepts is searched for control characters. A tab
    // is one of these as well as a line break, so a name pasted with either is refused.
    if (!AcceptName(name, oldName, names))
        return false;
    for (const QChar c : name) {
        if (c.category() == QChar::Other_Control) {
            AppMessageBox(u"이름에는 줄바꿈이나 제어 문자를 쓸 수 없습니다."_s);
            return false;
        }
    }
    return true;
}

} // namespace

CDlgUsers::CDlgUsers(QWidget* parent) : CDialog(parent)
{
    setWindowTitle(u"함께쓰기 관리"_s);
    m_list = new QListWidget(this);
    SetId(m_list, UsersId::List);
    m_keyLabel = new QLabel(u"님의 모바일 키 :"_s, this);
    SetId(m_keyLabel, UsersId::KeyLabel);
    m_keyEdit = new QLineEdit(this);
    SetId(m_keyEdit, UsersId::Key);
    // Room for 38 digits: the 36 characters of a GUID and a little to spare.
    m_keyEdit->setMinimumWidth(m_keyEdit->fontMetrics().horizontalAdvance(u"0"_s) * 38);

    QPushButton* add = CDialog::MakeButton(this, UsersId::Add, u"추 가"_s);
    QPushButton* rename = CDialog::MakeButton(this, UsersId::Rename, u"수 정"_s);
    QPushButton* del = CDialog::MakeButton(this, UsersId::Delete, u"삭 제"_s);
    QPushButton* make = CDialog::MakeButton(this, UsersId::MakeKey, u"생성"_s);
    QPushButton* check = CDialog::MakeButton(this, UsersId::CheckKey, u"유효성 체크"_s);
    QPushButton* close = CDialog::MakeButton(this, UsersId::Close, u"닫 기"_s);

    auto* side = new QVBoxLayout;
    side->addWidget(add);
    side->addWidget(rename);
    side->addWidget(del);
    side->addStretch(1);
    auto* upper = new QHBoxLayout;
    upper->addWidget(m_list, 1);
    upper->addLayout(side);
    auto* keyRow = new QHBoxLayout;
    keyRow->addWidget(m_keyEdit, 1);
    keyRow->addWidget(make);
    keyRow->addWidget(check);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(close);
    auto* top = new QVBoxLayout(this);
    top->addLayout(upper, 1);
    top->addWidget(m_keyLabel);
    top->addLayout(keyRow);
    top->addLayout(bottom);
    resize(460, 320);

    connect(add, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(rename, &QPushButton::clicked, this, [this] { OnRename(); });
    connect(del, &QPushButton::clicked, this, [this] { OnDelete(); });
    connect(make, &QPushButton::clicked, this, [this] { OnMakeKey(); });
    connect(check, &QPushButton::clicked, this, [this] { OnCheckKey(); });
    connect(close, &QPushButton::clicked, this, [this] { OnOK(); });
    // The new row number is not passed on; OnSelChange asks the list for its selection, so it can
    // also be called directly.
    connect(m_list, &QListWidget::currentRowChanged, this, [this] { OnSelChange(); });
}

bool CDlgUsers::OnInitDialog()
{
    CDialog::OnInitDialog();
    std::vector<_tagUser> users;
    UsersDao::LoadAllUsers(users);
    {
        // Signals are blocked so that filling the list and choosing the first row do not run
        // OnSelChange along the way. The one call after the block also covers an empty list, where
        // it clears the key field and turns Delete off.
        const QSignalBlocker block(m_list);
        for (const auto& u : users) {
            auto* item = new QListWidgetItem(u.name, m_list);
            item->setData(Qt::UserRole, u.key);
        }
        if (m_list->count() > 0)
            m_list->setCurrentRow(0);
    }
    OnSelChange();
    GetFontManager().ApplyFont(this);
    return true;
}

int CDlgUsers::SelectedKey() const
{
    const int row = ChosenRow(m_list);
    // No database key is negative for the callers: -1 means that no row is chosen, and OnCheckKey
    // tests for it.
    return row >= 0 ? m_list->item(row)->data(Qt::UserRole).toInt() : -1;
}

void CDlgUsers::SetKeyReadOnly(bool readOnly)
{
    m_keyEdit->setReadOnly(readOnly);
    GetDlgItem(UsersId::MakeKey)->setEnabled(!readOnly);
    GetDlgItem(UsersId::CheckKey)->setEnabled(readOnly);
}

void CDlgUsers::OnSelChange()
{
    const int row = ChosenRow(m_list);
    const QListWidgetItem* item = row >= 0 ? m_list->item(row) : nullptr;
    if (!item) {
        m_keyLabel->clear();
        m_keyEdit->clear();
        GetDlgItem(UsersId::Delete)->setEnabled(false);
        return;
    }
    m_keyLabel->setText(item->text() + u" 님의 모바일 키:"_s);
    QString key;
    if (UsersDao::GetMobileKey(item->data(Qt::UserRole).toInt(), key)) {
        m_keyEdit->setText(key);
        // A stored key is locked and can only be checked; without one the field is open for typing
        // and the make button is on.
        SetKeyReadOnly(!key.isEmpty());
    }
    // The first row is never offered for deletion; OnDelete tests the key as well and so does not
    // rely on the button alone.
    GetDlgItem(UsersId::Delete)->setEnabled(row > 0);
}

void CDlgUsers::OnAdd()
{
    QString name;
    if (!screens::AskText(this, u"함께 쓰는 사람의 이름을 추가하세요"_s, false, name)
        || !CheckName(name, std::nullopt, ListWidgetTexts(m_list)))
        return;
    int key = 0;
    // The insert supplies the key the new row needs, so the row can only be made afterwards.
    if (!UsersDao::InsertUser(name, key))
        return;
    auto* item = new QListWidgetItem(name);
    item->setData(Qt::UserRole, key);
    // The item has no parent until addItem hands it to the list, which then owns it. The selection
    // is not moved to the new row.
    const QSignalBlocker block(m_list);
    m_list->addItem(item);
}

void CDlgUsers::OnRename()
{
    const int row = ChosenRow(m_list);
    QListWidgetItem* item = row >= 0 ? m_list->item(row) : nullptr;
    if (!item)
        return;
    // The question starts from the present name, and CheckName gets that name as the old one so it
    // can tell a rename from a new entry.
    QString name = item->text();
    if (!screens::AskText(this, u"이름을 수정합니다.."_s, false, name)
        || !CheckName(name, item->text(), ListWidgetTexts(m_list)))
        return;
    if (!UsersDao::RenameUser(item->data(Qt::UserRole).toInt(), name))
        return;
    item->setText(name);
    m_list->setCurrentRow(row);
    // Called directly because setting a row that is already current sends no signal, and the label
    // above the key field still shows the old name.
    OnSelChange();
}

void CDlgUsers::OnDelete()
{
    const int row = ChosenRow(m_list);
    QListWidgetItem* item = row >= 0 ? m_list->item(row) : nullptr;
    if (!item)
        return;
    const int key = item->data(Qt::UserRole).toInt();
    if (key == kDefaultCoUser) {
        AppMessageBox(u"첫번째 사용자는 삭제할 수 없습니다."_s);
        return;
    }
    // The co-user's transactions go to the first co-user, so that none is
    // left with a co-user that no longer exists.
    int transactions = 0;
    // If the count cannot be read, nothing is asked or deleted, as the question could not say
    // truthfully what would be moved.
    if (!UsersDao::CountTransactions(key, transactions))
        return;
    QString question = item->text() + u"\n\n 삭제하시겠습니까?"_s;
    if (transactions > 0) {
        _tagUser first;
        UsersDao::GetUser(kDefaultCoUser, first);
        // The arg calls apply to this literal only, not to the name already in question, so a
        // percent sign in that name is not taken for a place to fill. With 12 transactions, %1
        // becomes 12 and %2 the first co-user's name.
        question += u"\n\n이 사용자의 거래 %1건은 첫번째 사용자(%2)의 거래로 옮겨집니다."_s
                        .arg(transactions)
                        .arg(first.name);
    }
    if (AppMessageBox(question, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    if (!UsersDao::DeleteUser(key))
        return;
    // The current co-user must still exist, so the first one takes over if the deleted one was in
    // use.
    if (g_CurrentCoUser == key)
        g_CurrentCoUser = kDefaultCoUser;
    {
        const QSignalBlocker block(m_list);
        // takeItem gives the item back to the caller, so it has to be deleted here. No row is left
        // current or selected, and OnSelChange then empties the key field, so the next action
        // needs a fresh choice.
        delete m_list->takeItem(row);
        m_list->setCurrentRow(-1);
        m_list->clearSelection();
    }
    OnSelChange();
}

int CDlgUsers::KeyUsedByOther(int key, const QString& mobileKey, QString& otherName)
{
    std::vector<_tagUser> users;
    if (!UsersDao::LoadAllUsers(users))
        return -1;
    // The co-user's own entry is skipped, so typing one's own key again is no conflict. Letter
    // case is ignored, as the same GUID can be written either way.
    for (const auto& u : users) {
        if (u.key != key && u.mobileKey.compare(mobileKey, Qt::CaseInsensitive) == 0) {
            otherName = u.name;
            return 1;
        }
    }
    return 0;
}

// Works in two ways, chosen by the key field: empty makes a new key and registers it with the
// service, filled checks a key that exists already. Both make sure first that no other co-user
// holds the key, and store it only after the service has agreed.
void CDlgUsers::OnMakeKey()
{
    const int row = ChosenRow(m_list);
    QListWidgetItem* item = row >= 0 ? m_list->item(row) : nullptr;
    if (!item)
        return;
    const int key = item->data(Qt::UserRole).toInt();
    const QString typed = m_keyEdit->text().trimmed();
    QString other;

    if (typed.isEmpty()) {
        // A new key, registered with the service under the e-mail typed.
        QString email;
        if (!screens::AskText(this, u"확인용 본인 email을 입력하세요"_s, false, email))
            return;
        email = email.trimmed();
        // A rough test only: "a@b" passes, "ab" and "a b@c" do not. Blanks at the ends are already
        // gone.
        if (email.isEmpty() || !email.contains(u'@') || email.contains(u' ')) {
            AppMessageBox(u"email 주소가 올바르지 않습니다."_s);
            return;
        }
        const QString newKey = UsersDao::NewMobileKey();
        if (newKey.isEmpty()) {
            AppMessageBox(u"모바일키 생성에 실패하였습니다.\n\n새 키를 만들 수 없습니다."_s);
            return;
        }
        // Checked before the service is called, so a key that cannot be stored here is not
        // registered there. For -1 the read error has been reported, so only a real clash gets a
        // message.
        if (const int used = KeyUsedByOther(key, newKey, other); used != 0) {
            if (used > 0)
                AppMessageBox(u"모바일키 생성에 실패하였습니다.\n\n다시 시도하세요."_s);
            return;
        }
        QString error;
        bool created = false;
        {
            ui::WaitCursor wait;
            created = screens::MobileCreateUser(newKey, item->text(), email, error);
        }
        if (!created) {
            // A call the user cancelled is no failure to report.
            if (!screens::MobileCallCancelled())
                AppMessageBox(u"모바일키 생성에 실패하였습니다.\n\n"_s + error);
            return;
        }
        // A new key is stored with -1, while a typed one further down is stored with the lastIndex
        // passed to MobileValidateUser. The field is locked only if the key was stored.
        if (UsersDao::SetMobileKey(key, newKey, -1)) {
            m_keyEdit->setText(newKey);
            SetKeyReadOnly(true);
        }
        return;
    }

    // A key the user typed: it must be a GUID; it is kept in the one form of
    // the keys this program makes (lower case, no braces).
    const QUuid uuid = QUuid::fromString(QString(u'{' + typed + u'}'));
    // A GUID has 32 hex digits and 4 hyphens, 36 characters in all; typed with its own braces it
    // has 38 and is refused. isNull is true for text that is no GUID and for the GUID of zeros
    // alone.
    if (uuid.isNull() || typed.size() != 36) {
        AppMessageBox(u"입력하신 모바일키가 형식에 맞지 않습니다."_s);
        return;
    }
    const QString mobileKey = uuid.toString(QUuid::WithoutBraces).toLower();
    if (const int used = KeyUsedByOther(key, mobileKey, other); used != 0) {
        if (used > 0)
            AppMessageBox(u"입력하신 모바일키는 이미 '%1' 님이 사용하고 있습니다.\n\n한 모바일키는 한 사람만 쓸 수 있습니다."_s
                          .arg(other));
        return;
    }
    QString error;
    int lastIndex = -1;
    bool valid = false;
    {
        // The wait cursor lasts only for the service call and is gone before any message box
        // appears.
        ui::WaitCursor wait;
        valid = screens::MobileValidateUser(mobileKey, error, lastIndex);
    }
    if (!valid) {
        if (!screens::MobileCallCancelled())
            AppMessageBox(u"존재하지 않는 모바일 키입니다.\n\n"_s + error);
        return;
    }
    AppMessageBox(u"사용가능한 등록된 모바일 키입니다."_s);
    if (UsersDao::SetMobileKey(key, mobileKey, lastIndex)) {
        m_keyEdit->setText(mobileKey);
        SetKeyReadOnly(true);
    }
}

// Asks the service about the stored key and changes nothing, neither in the file nor on screen.
// The three short codes tell the steps apart: er3 no co-user chosen, er2 key not readable, er1
// field empty or different from the stored key.
void CDlgUsers::OnCheckKey()
{
    const int key = SelectedKey();
    if (key < 0) {
        AppMessageBox(u"er3"_s);
        return;
    }
    QString stored;
    if (!UsersDao::GetMobileKey(key, stored)) {
        AppMessageBox(u"er2"_s);
        return;
    }
    const QString shown = m_keyEdit->text();
    // An exact comparison is enough, because the field shows the key just as it was stored.
    if (shown.isEmpty() || shown != stored) {
        AppMessageBox(u"er1"_s);
        return;
    }
    QString error;
    int lastIndex = -1;
    bool valid = false;
    {
        ui::WaitCursor wait;
        valid = screens::MobileValidateUser(stored, error, lastIndex);
    }
    if (valid)
        AppMessageBox(u"사용가능한 등록된 모바일 키입니다."_s);
    else if (!screens::MobileCallCancelled())
        AppMessageBox(u"사용가능하지 않습니다.\n\n"_s + error);
}

} // namespace sorami::screens
