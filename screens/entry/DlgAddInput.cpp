/*
 * Edits a frequently used transaction and packs it into one text. It serves three uses: saving a
 * new template from an entry, changing a stored one, and filling in a scheduled transaction, which
 * is only handed back to the caller. OnInitDialog turns the given transfer into ticks and
 * selections, and OnSave turns them back, with -1 standing for a part that is not kept. The
 * category is the exception: its key lives in m_transfer.item and the edit only displays it.
 */
#include "screens/entry/DlgAddInput.h"

#include "screens/Services.h"
#include "screens/common/Fillers.h"
#include "screens/entry/DlgTransfer.h"

#include "DB/AutoDao.h"
#include "DB/InputDao.h"
#include "DB/ItemDao.h"
#include "controls/Appearance.h"
#include "controls/DbEdit.h"
#include "controls/ListHelpers.h"
#include "core/Amount.h"
#include "core/AppServices.h"
#include "core/FormatString.h"
#include "core/Settings.h"
#include "core/Utility.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;
using namespace sorami;

namespace sorami::screens {

namespace {

// Any type other than income or transfer counts as an expense.
int ItemKindOf(int type)
{
    return type == Code(TransferType::Income) ? Code(ItemKind::Income)
        : type == Code(TransferType::Transfer) ? Code(ItemKind::Transfer)
                                         : Code(ItemKind::Expense);
}

} // namespace

CDlgAddInput::CDlgAddInput(int type, const _tagTransfer& transfer, bool fromEntry, QWidget* parent)
    : CDialog(parent), m_nType(type), m_transfer(transfer), m_bFromEntry(fromEntry)
{
    SetId(this, IDD);
    setWindowTitle(u"자주쓰는 거래 저장"_s);

    m_title = new QLineEdit(this);
    SetId(m_title, AddInputId::Title);
    m_keepItem = new QCheckBox(u"대/소분류를 저장 합니다:"_s, this);
    SetId(m_keepItem, AddInputId::KeepItem);
    m_itemText = new QLineEdit(this);
    SetId(m_itemText, AddInputId::ItemText);
    m_itemText->setReadOnly(true);
    QPushButton* pick = MakeButton(this, AddInputId::PickItem, u".."_s);
    pick->setFixedWidth(pick->fontMetrics().horizontalAdvance(u"<<"_s) + 18);
    m_memo = new QLineEdit(this);
    SetId(m_memo, AddInputId::Memo);
    m_keepAmount = new QCheckBox(u"금액을 저장합니다."_s, this);
    SetId(m_keepAmount, AddInputId::KeepAmount);
    m_amount = new CDbEdit(this);
    SetId(m_amount, AddInputId::Amount);
    m_amount->setAlignment(Qt::AlignRight);
    m_keepFrom = new QCheckBox(u"출금 계좌를 저장합니다."_s, this);
    SetId(m_keepFrom, AddInputId::KeepFrom);
    m_from = new QComboBox(this);
    SetId(m_from, AddInputId::From);
    m_keepTo = new QCheckBox(u"입금 계좌를 저장합니다."_s, this);
    SetId(m_keepTo, AddInputId::KeepTo);
    m_to = new QComboBox(this);
    SetId(m_to, AddInputId::To);
    m_keepProperty = new QCheckBox(u"속성을 저장합니다."_s, this);
    SetId(m_keepProperty, AddInputId::KeepProperty);
    m_property = new QComboBox(this);
    SetId(m_property, AddInputId::Property);

    auto* outer = new QVBoxLayout(this);
    auto* top = new QGridLayout;
    top->addWidget(new QLabel(u"거래 제목"_s, this), 0, 0);
    top->addWidget(m_title, 0, 1);
    top->addWidget(new QLabel(u"메모  "_s, this), 1, 0);
    top->addWidget(m_memo, 1, 1);
    outer->addLayout(top);

    auto* box = new QGroupBox(u"저장할 내용"_s, this);
    auto* grid = new QGridLayout(box);
    int row = 0;
    grid->addWidget(m_keepItem, row, 0);
    auto* itemRow = new QHBoxLayout;
    itemRow->addWidget(m_itemText, 1);
    itemRow->addWidget(pick);
    grid->addLayout(itemRow, row++, 1);
    grid->addWidget(m_keepAmount, row, 0);
    grid->addWidget(m_amount, row++, 1);
    grid->addWidget(m_keepFrom, row, 0);
    grid->addWidget(m_from, row++, 1);
    grid->addWidget(m_keepTo, row, 0);
    grid->addWidget(m_to, row++, 1);
    grid->addWidget(m_keepProperty, row, 0);
    grid->addWidget(m_property, row++, 1);
    grid->setColumnStretch(1, 1);
    outer->addWidget(box);

    QPushButton* ok = MakeButton(this, AddInputId::Ok, u"확인"_s);
    QPushButton* cancel = MakeButton(this, AddInputId::Cancel, u"취소"_s);
    ok->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    outer->addLayout(buttons);
    resize(480, 320);

    // Moves the focus to the amount 50 ms after it is started, once the opening of the dialog has
    // had time to finish. OnInitDialog starts it only when the dialog was not opened from an
    // entry.
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    m_timer->setInterval(50);
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_timer->stop();
        m_amount->setFocus();
        m_amount->selectAll();
    });
    connect(ok, &QPushButton::clicked, this, [this] { OnSave(); });
    connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    connect(pick, &QPushButton::clicked, this, [this] { OnPickCategory(); });
}

// The combos are filled first, since the selections below look for keys among their entries. The
// caller must have set the scheduled flag, title and category text before this runs.
bool CDlgAddInput::OnInitDialog()
{
    CDialog::OnInitDialog();
    AccountDao::FillAccountCombos(m_from, m_to, nullptr, nullptr);
    FillPropertyCombo(m_property, m_nType);
    // Only the side the type uses gets a default: an expense preselects the first "from" account
    // and leaves "to" at -1, income does the reverse, and a transfer preselects both. An empty
    // combo stays at -1.
    m_from->setCurrentIndex(m_nType == Code(TransferType::Expense) || m_nType == Code(TransferType::Transfer) ? (m_from->count() > 0 ? 0 : -1) : -1);
    m_to->setCurrentIndex(m_nType == Code(TransferType::Income) || m_nType == Code(TransferType::Transfer) ? (m_to->count() > 0 ? 0 : -1) : -1);
    m_property->setCurrentIndex(m_property->count() > 0 ? 0 : -1);

    if (m_bScheduled) {
        m_keepAmount->setChecked(true);
        m_keepItem->setChecked(true);
        setWindowTitle(u"예약거래 입력"_s);
    }
    // Coming from an entry, everything starts as kept except an amount that isn't above zero; the
    // user unticks what the template should leave open.
    if (m_bFromEntry) {
        m_memo->setText(m_transfer.memo);
        m_keepItem->setChecked(true);
        if (m_transfer.money > 0) {
            m_keepAmount->setChecked(true);
            m_amount->setText(FormatMoney(m_transfer.money));
        }
        m_keepTo->setChecked(true);
        SelectComboByData(m_to, m_transfer.to);
        m_keepFrom->setChecked(true);
        SelectComboByData(m_from, m_transfer.from);
        if (m_transfer.property >= 0)
            SelectComboByData(m_property, m_transfer.property);
        m_keepProperty->setChecked(true);
        // The title is proposed from the entry. Category A, memo B and an amount shown as M give
        // "A > B> M 원"; without an amount it is "A > B".
        const QString memoPart = m_transfer.memo.isEmpty() ? QString() : FormatString(u"> %s"_s, m_transfer.memo);
        QString title = m_transfer.money > 0
            ? FormatString(u"%s %s> %s 원"_s, m_strCategory, memoPart, FormatMoney(m_transfer.money))
            : FormatString(u"%s %s"_s, m_strCategory, memoPart);
        // With an empty category the format's own blank would come first, so leading blanks are
        // cut. Blanks at the end stay.
        qsizetype lead = 0;
        while (lead < title.size() && title[lead] == u' ')
            ++lead;
        m_title->setText(title.mid(lead));
    } else {
        m_memo->setText(m_transfer.memo);
        // Here a tick appears only for a part the template really holds. OnSave writes -1 for a
        // part that isn't kept, which fails these tests and leaves the box unticked; an amount of
        // 0 is treated the same way.
        if (m_transfer.item >= 0)
            m_keepItem->setChecked(true);
        if (m_transfer.money > 0) {
            m_keepAmount->setChecked(true);
            m_amount->setText(FormatMoney(m_transfer.money));
        }
        if (m_transfer.to >= 0) {
            m_keepTo->setChecked(true);
            SelectComboByData(m_to, m_transfer.to);
        }
        if (m_transfer.from >= 0) {
            m_keepFrom->setChecked(true);
            SelectComboByData(m_from, m_transfer.from);
        }
        if (m_transfer.property >= 0) {
            m_keepProperty->setChecked(true);
            SelectComboByData(m_property, m_transfer.property);
        }
        m_title->setText(m_strTitle);
        m_timer->start();
    }
    // An expense has no receiving account and income no paying one, so that side is locked. Its
    // box may still be ticked from above, which is why OnSave clears the side again.
    if (m_nType == Code(TransferType::Expense)) {
        m_keepTo->setEnabled(false);
        m_to->setEnabled(false);
    } else if (m_nType == Code(TransferType::Income)) {
        m_keepFrom->setEnabled(false);
        m_from->setEnabled(false);
    }
    ShowCategory();
    GetFontManager().ApplyFont(this);
    return true;
}

// Display only. When the key is negative or the lookup fails the edit is emptied, but
// m_transfer.item is left as it is.
void CDlgAddInput::ShowCategory()
{
    QString highName, lowName;
    if (m_transfer.item >= 0 && ItemDao::GetItem(m_transfer.item, nullptr, &highName, &lowName, nullptr))
        m_itemText->setText(highName + u">"_s + lowName);
    else
        m_itemText->clear();
}

void CDlgAddInput::OnPickCategory()
{
    screens::PickedCategory picker;
    if (!screens::PickCategory(this, ItemKindOf(m_nType), picker))
        return;
    // A cancelled picker has returned above, so the earlier category survives. The choice is
    // stored only if the category box is ticked when saving.
    m_transfer.item = picker.lowKey;
    ShowCategory();
}

void CDlgAddInput::OnOK() { OnSave(); }

// Length of the packed text as it would stand in an SQL literal, where each apostrophe is doubled:
// a title with one apostrophe adds 1. The count is in UTF-16 units, not bytes.
int CDlgAddInput::SqlLength(const QString& title, const _tagTransfer& t)
{
    const QString text = AutoDao::PackTemplate(title, t);
    return int(text.size() + title.count(u'\'') + t.memo.count(u'\''));
}

// All checks come before the first write, and each refusal returns with the dialog still open and
// m_strResult unchanged. Only a successful pass reaches EndDialog.
void CDlgAddInput::OnSave()
{
    QString title = m_title->text();
    const QString memo = m_memo->text();
    if (title.isEmpty() && memo.isEmpty()) {
        AppMessageBox(u"제목을 입력해 주세요.."_s);
        return;
    }
    // A memo alone is enough; it then serves as the title too.
    if (title.isEmpty())
        title = memo;
    // A template's amount enters the ledger with every use: it keeps the
    // amount rule when it is kept at all.
    if ((m_bScheduled || m_keepAmount->isChecked()) && !IsAmountTextInRange(m_amount->text())) {
        AppMessageBox(AmountOutOfRangeMessage(u"금액"_s), MB_OK | MB_ICONWARNING);
        m_amount->setFocus();
        m_amount->selectAll();
        return;
    }
    const double amount = ParseDouble(m_amount->text());
    // Only a scheduled transaction asks about a zero amount, and only while the setting doesn't
    // allow it. Declining returns to the dialog.
    if (m_bScheduled && amount == 0 && bAllowZero.Get() == 0 && !AskToAllowZeroAmounts())
        return;
    _tagTransfer t;
    t.memo = memo;
    t.item = m_keepItem->isChecked() ? m_transfer.item : -1;
    // A scheduled transaction takes the amount whether or not the box is ticked; otherwise an
    // unticked box stores -1.
    t.money = m_bScheduled ? amount : (m_keepAmount->isChecked() ? amount : -1);
    // An unticked box gives -1. A ticked one gives the key of the selected entry, or the key the
    // dialog was opened with when the combo has no selection. The property goes through the same
    // rule.
    const auto pickAccount = [](QCheckBox* keep, QComboBox* combo, int fallback) {
        if (!keep->isChecked())
            return -1;
        return combo->currentIndex() < 0 ? fallback : combo->currentData().toInt();
    };
    t.to = pickAccount(m_keepTo, m_to, m_transfer.to);
    t.from = pickAccount(m_keepFrom, m_from, m_transfer.from);
    t.property = pickAccount(m_keepProperty, m_property, m_transfer.property);
    // Needed although the side is disabled: opened from an entry, an expense has its "to" box
    // ticked as well and would otherwise store an account there.
    if (m_nType == Code(TransferType::Income))
        t.from = -1;
    else if (m_nType == Code(TransferType::Expense))
        t.to = -1;
    // Compared after the ticks have been applied, so it judges the accounts that would be stored,
    // not merely those selected.
    if (m_nType == Code(TransferType::Transfer) && t.to == t.from) {
        AppMessageBox(u"이체는 같은 계좌끼리는 불가능합니다."_s);
        return;
    }
    const QString text = AutoDao::PackTemplate(title, t);
    // The limit covers the whole packed text, not the memo alone: 255 passes, 256 is refused.
    if (SqlLength(title, t) > 255) {
        AppMessageBox(u"메모의 길이를 줄여 주세요.\n\n모든 데이타를 포함하여 255글자까지 사용할 수 있습니다."_s);
        return;
    }
    // Nothing is written to the database here; the caller takes the packed text from m_strResult.
    if (m_bScheduled) {
        m_strResult = text;
        EndDialog(IDOK);
        return;
    }
    // A template from an entry becomes a new record, whose key is published in m_nInputKey only
    // after the insert succeeded. Otherwise m_nInputKey must already hold the key of the record to
    // change.
    if (m_bFromEntry) {
        int key = -1;
        if (!InputDao::InsertInput(m_nType, text, &key)) {
            AppMessageBox(u"입력 오류"_s, MB_ICONERROR);
            return;
        }
        m_nInputKey = key;
    } else if (!InputDao::UpdateDatas(m_nInputKey, text)) {
        AppMessageBox(u"수정 오류"_s, MB_ICONERROR);
        return;
    }
    m_strResult = text;
    EndDialog(IDOK);
}

} // namespace sorami::screens
