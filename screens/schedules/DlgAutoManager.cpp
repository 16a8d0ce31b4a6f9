/*
 * The dialog edits one scheduled row, and m_nKey decides whether saving inserts a new one or
 * updates a stored one. OnInitDialog fills the controls with defaults and then with the stored
 * row. Each later change of the cycle runs ReadCycle as a preview, and OnSave runs it again with
 * messages and a record. Two pieces of state travel beside the controls: m_strDatas holds the
 * template written in this run, and m_strNominal the nominal date of the date shown. ShowNext sets
 * that date and its nominal date together.
 */
#include "screens/schedules/DlgAutoManager.h"

#include "screens/Services.h"

#include "DB/InputDao.h"
#include "controls/Appearance.h"
#include "controls/DateCalc.h"
#include "core/AppServices.h"
#include "core/Utility.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <climits>

using namespace Qt::Literals::StringLiterals;

namespace sorami::screens::schedules {

namespace {

// The integer a field starts with, as the C library reads it: blanks, a
// sign, digits; 0 when there is none. Values past the int range stay at its
// ends, so that they fail the range checks instead of wrapping.
int LeadingInt(const QString& text)
{
    // Reading stops at the first character that is not an ASCII digit: " 12abc" gives 12, while
    // "abc" and "" both give 0. Callers for whom 0 is a valid entry must test for a blank field
    // first.
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    long long value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        // The value is at most INT_MAX before each step, so ten times it plus a digit still fits
        // in a long long.
        value = value * 10 + (text[i].unicode() - u'0');
        if (value > INT_MAX)
            return negative ? INT_MIN : INT_MAX;
    }
    return int(negative ? -value : value);
}

} // namespace

// The controls are built and connected here but stay without entries until OnInitDialog, so the
// slots are already live while it fills them.
CDlgAutoManager::CDlgAutoManager(int key, QWidget* parent) : CDialog(parent), m_nKey(key)
{
    setWindowTitle(u"예약 거래 관리"_s);

    m_cbType = new QComboBox(this);
    SetId(m_cbType, AutoManagerId::Type);
    m_rbMonthly = new QRadioButton(this);
    SetId(m_rbMonthly, AutoManagerId::Monthly);
    m_editMonths = new QLineEdit(this);
    SetId(m_editMonths, AutoManagerId::Months);
    m_editDay = new QLineEdit(this);
    SetId(m_editDay, AutoManagerId::Day);
    m_rbWeekly = new QRadioButton(this);
    SetId(m_rbWeekly, AutoManagerId::Weekly);
    m_editWeeks = new QLineEdit(this);
    SetId(m_editWeeks, AutoManagerId::Weeks);
    m_cbWeekday = new QComboBox(this);
    SetId(m_cbWeekday, AutoManagerId::Weekday);
    m_cbHoliday = new QComboBox(this);
    SetId(m_cbHoliday, AutoManagerId::Holiday);
    m_editNext = new QLineEdit(this);
    SetId(m_editNext, AutoManagerId::NextDate);
    // The date changes through ShowNext alone; typing into the field would part it from its
    // nominal date.
    m_editNext->setReadOnly(true);
    QPushButton* pick = MakeButton(this, AutoManagerId::PickNextDate, u".."_s);
    m_chkPause = new QCheckBox(u"예약 거래를 일시 중지합니다."_s, this);
    SetId(m_chkPause, AutoManagerId::Pause);
    QPushButton* write = MakeButton(this, AutoManagerId::Write, u"거래 입력"_s);
    QPushButton* save = MakeButton(this, AutoManagerId::Save, u"저 장"_s);

    for (QLineEdit* e : {m_editMonths, m_editDay, m_editWeeks}) {
        e->setAlignment(Qt::AlignRight);
        e->setMaximumWidth(60);
    }
    m_editNext->setMaximumWidth(110);
    pick->setMaximumWidth(32);

    auto* v = new QVBoxLayout(this);
    v->setSizeConstraint(QLayout::SetFixedSize); // not a resizable dialog
    auto* typeRow = new QHBoxLayout;
    typeRow->addWidget(new QLabel(u"거래 종류 :"_s, this));
    typeRow->addWidget(m_cbType);
    typeRow->addWidget(write);
    typeRow->addStretch();
    v->addLayout(typeRow);

    auto* g = new QGridLayout;
    g->addWidget(m_rbMonthly, 0, 0);
    g->addWidget(m_editMonths, 0, 1);
    g->addWidget(new QLabel(u"개월 마다"_s, this), 0, 2);
    g->addWidget(m_editDay, 0, 3);
    g->addWidget(new QLabel(u"일(월의 마지막 일은 0)"_s, this), 0, 4);
    g->addWidget(m_rbWeekly, 1, 0);
    g->addWidget(m_editWeeks, 1, 1);
    g->addWidget(new QLabel(u"주 마다"_s, this), 1, 2);
    g->addWidget(m_cbWeekday, 1, 3);
    g->addWidget(new QLabel(u"요일"_s, this), 1, 4);
    g->setColumnStretch(5, 1);
    v->addLayout(g);
    v->addWidget(m_cbHoliday);

    auto* nextRow = new QHBoxLayout;
    nextRow->addWidget(new QLabel(u"다음 거래일 :"_s, this));
    nextRow->addWidget(m_editNext);
    nextRow->addWidget(pick);
    nextRow->addStretch();
    v->addLayout(nextRow);
    v->addWidget(m_chkPause);
    auto* hint = new QLabel(u"(금액을 1로 하면 예약거래 입력시에 금액 수정을 체크합니다.)"_s, this);
    hint->setWordWrap(true);
    v->addWidget(hint);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    v->addLayout(buttons);

    // clicked comes from the user and not from setChecked, so OnInitDialog can set the radio
    // buttons without running these handlers.
    connect(m_rbMonthly, &QRadioButton::clicked, this, [this] { OnMonthly(); });
    connect(m_rbWeekly, &QRadioButton::clicked, this, [this] { OnWeekly(); });
    // textChanged and currentIndexChanged also fire when code sets a value, which is why
    // OnCycleChanged looks at m_bInitialising.
    for (QLineEdit* e : {m_editMonths, m_editDay, m_editWeeks})
        connect(e, &QLineEdit::textChanged, this, [this] { OnCycleChanged(); });
    for (QComboBox* c : {m_cbWeekday, m_cbHoliday})
        connect(c, &QComboBox::currentIndexChanged, this, [this] { OnCycleChanged(); });
    connect(pick, &QPushButton::clicked, this, [this] { OnPickDate(); });
    connect(write, &QPushButton::clicked, this, [this] { OnEditTemplate(); });
    connect(save, &QPushButton::clicked, this, [this] { OnSave(); });
}

bool CDlgAutoManager::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Without this flag, filling the controls would run the preview and replace the stored next
    // date with one computed from today.
    m_bInitialising = true;
    m_cbType->clear();
    // The position in the box is the stored type, so the order of the entries must not change.
    for (const char16_t* t : {u"수입 거래", u"지출 거래", u"이체 거래"})
        m_cbType->addItem(QString::fromUtf16(t));
    m_cbWeekday->clear();
    // The position is the stored weekday, from 0 for Sunday to 6 for Saturday.
    for (const char16_t* t : {u"일", u"월", u"화", u"수", u"목", u"금", u"토"})
        m_cbWeekday->addItem(QString::fromUtf16(t));
    m_cbHoliday->clear();
    // The position is the stored holiday rule: 0 none, 1 the next business day, 2 the previous
    // one.
    m_cbHoliday->addItem(u"옵션 없음"_s);
    m_cbHoliday->addItem(u"거래일이 휴일(토요일 포함)이면 다음 영업일에 거래합니다."_s);
    m_cbHoliday->addItem(u"거래일이 휴일(토요일 포함)이면 이전 영업일에 거래합니다."_s);
    // These defaults serve a new row, and they also remain wherever a stored value fails its range
    // check below.
    m_cbType->setCurrentIndex(0);
    m_cbWeekday->setCurrentIndex(0);
    m_cbHoliday->setCurrentIndex(0);
    m_editMonths->setText(u"1"_s);
    m_editDay->setText(u"1"_s);
    m_editWeeks->setText(u"1"_s);

    bool weekly = false;
    if (m_nKey >= 0) {
        _tagAuto a;
        _tagTransfer t;
        if (AutoDao::GetAuto(m_nKey, a, t)) {
            if (IsTransferType(a.type))
                m_cbType->setCurrentIndex(a.type);
            // A weekly cycle is stored as 100 plus the weeks: x = 102 with y = 1 is every 2 weeks
            // on Monday. Below 100, x is the months and y the day, so 3 and 25 mean every 3 months
            // on the 25th.
            if (a.x >= 100) {
                weekly = true;
                m_editWeeks->setText(QString::number(a.x - 100));
                if (a.y >= 0 && a.y <= 6)
                    m_cbWeekday->setCurrentIndex(a.y);
            } else {
                m_editMonths->setText(QString::number(a.x));
                m_editDay->setText(QString::number(a.y));
            }
            if (a.hori >= 1 && a.hori <= 2)
                m_cbHoliday->setCurrentIndex(a.hori);
            // A stored date that does not parse is shown as it stands, and the stored nominal date
            // goes with it.
            const QDate next = ParseDate(a.next);
            ShowNext(next.isValid() ? FormatDate(next) : a.next, a.nominal);
            m_chkPause->setChecked(a.paused);
        }
    }
    m_rbMonthly->setChecked(!weekly);
    m_rbWeekly->setChecked(weekly);
    m_editMonths->setEnabled(!weekly);
    m_editDay->setEnabled(!weekly);
    m_cbHoliday->setEnabled(!weekly);
    m_editWeeks->setEnabled(weekly);
    m_cbWeekday->setEnabled(weekly);
    m_bInitialising = false;
    // A new row has no date to keep, so its first one is computed now. A stored row keeps showing
    // its own date until the cycle is changed.
    if (m_nKey < 0)
        ReadCycle(false, nullptr, true);
    GetFontManager().ApplyFont(this);
    return true;
}

void CDlgAutoManager::ShowNext(const QString& next, const QString& nominal)
{
    m_editNext->setText(next);
    m_strNominal = nominal;
}

// Switching the kind of cycle drops the date shown, even one picked by hand, and computes a new
// one from today.
void CDlgAutoManager::OnMonthly()
{
    m_editMonths->setEnabled(true);
    m_editDay->setEnabled(true);
    m_cbHoliday->setEnabled(true);
    m_editWeeks->setEnabled(false);
    m_cbWeekday->setEnabled(false);
    ReadCycle(false, nullptr, true);
}

// The holiday rule is locked because ReadCycle passes 0 for it with a weekly cycle. The choice in
// the box stays and counts again once the monthly cycle is chosen.
void CDlgAutoManager::OnWeekly()
{
    m_editWeeks->setEnabled(true);
    m_cbWeekday->setEnabled(true);
    m_editMonths->setEnabled(false);
    m_editDay->setEnabled(false);
    m_cbHoliday->setEnabled(false);
    ReadCycle(false, nullptr, true);
}

void CDlgAutoManager::OnCycleChanged()
{
    if (!m_bInitialising)
        ReadCycle(false, nullptr, true);
}

// When a check fails, the record may already hold the pause and the type, so a caller must not use
// it after false.
bool CDlgAutoManager::ReadCycle(bool showMessages, _tagAuto* out, bool preview)
{
    const auto fail = [showMessages](const QString& text) {
        if (showMessages)
            AppMessageBox(text);
        return false;
    };
    if (out) {
        out->paused = m_chkPause->isChecked();
        out->type = m_cbType->currentIndex();
    }
    // The field is emptied before the checks, so a failing entry cannot leave the date of the
    // previous cycle standing.
    if (preview)
        ShowNext(QString(), QString());

    QDate date = Today();
    _tagAuto computed;
    if (m_rbMonthly->isChecked()) {
        // A blank needs its own test, since LeadingInt turns it into 0 and 0 is a valid day: the
        // last of the month.
        if (m_editDay->text().trimmed().isEmpty())
            return fail(u"날짜가 비었습니다."_s);
        if (m_editMonths->text().trimmed().isEmpty())
            return fail(u"개월수가 비었습니다."_s);
        const int months = LeadingInt(m_editMonths->text());
        // Months stay below 100 because a stored x of 100 or more means weeks. 0 is let through: 0
        // months with day 10 is a cycle of every 10 days.
        if (months < 0 || months >= 100)
            return fail(u"개월 수 입력 오류 (1~99)"_s);
        const int day = LeadingInt(m_editDay->text());
        if (day < 0 || day >= 32)
            return fail(u"날짜 입력 오류(0~31)"_s);
        // With no months the day is the length of the cycle, and a cycle of 0 days would not move
        // on.
        if (months == 0 && day == 0)
            return fail(u"개월이 비었으면 날짜는 0이 되면 안 됩니다."_s);
        AutoDao::CalcNextDate(date, true, months, day, m_cbHoliday->currentIndex(), &computed);
    } else {
        if (m_editWeeks->text().trimmed().isEmpty())
            return fail(u"매 주가 비었습니다."_s);
        const int weeks = LeadingInt(m_editWeeks->text());
        // This also catches text without leading digits, which LeadingInt reads as 0.
        if (weeks <= 0)
            return fail(u"매 주 입력은 1 이상입니다."_s);
        // The stored form (100 + weeks) holds two digits of weeks.
        if (weeks >= 100)
            return fail(u"주 수 입력 오류 (1~99)"_s);
        AutoDao::CalcNextDate(date, false, weeks, m_cbWeekday->currentIndex(), 0, &computed);
    }
    if (preview)
        ShowNext(FormatDate(date), computed.nominal);
    if (out) {
        // The fields are copied one by one because the pause and the type were set in the record
        // above, and computed does not have them.
        out->x = computed.x;
        out->y = computed.y;
        out->hori = computed.hori;
        out->next = computed.next;
        out->nominal = computed.nominal;
        // On saving, the date shown wins over the one just computed. If the cycle gives the 1st
        // but the user picked the 25th, the 25th is stored. A field without a valid date leaves
        // the computed date in place.
        if (!preview) {
            const QDate shown = ParseDate(m_editNext->text());
            if (shown.isValid()) {
                out->next = FormatSqlDate(shown);
                out->nominal = m_strNominal.isEmpty() ? FormatDate(shown) : m_strNominal;
            }
        }
    }
    return true;
}

void CDlgAutoManager::OnPickDate()
{
    CDlgCal dlg(this);
    // It opens on the next date the field shows, or on today.
    QDate shown = ParseDate(m_editNext->text());
    if (!shown.isValid())
        shown = Today();
    dlg.m_nYear = shown.year();
    dlg.m_nMonth = shown.month();
    dlg.m_nDay = shown.day();
    if (dlg.DoModal() != IDOK)
        return;
    const QDate picked(dlg.m_nYear, dlg.m_nMonth, dlg.m_nDay);
    // A date picked by hand is due on that very day.
    ShowNext(FormatDate(dlg.m_nYear, dlg.m_nMonth, dlg.m_nDay), picked.isValid() ? FormatDate(picked) : QString());
}

// The editor starts from the newest template there is: the one written in this run, else the
// stored one, else an empty entry for a new row.
void CDlgAutoManager::OnEditTemplate()
{
    ScheduledTemplateRequest request;
    request.type = m_cbType->currentIndex();
    if (m_nKey >= 0) {
        _tagAuto a;
        _tagTransfer stored;
        if (!AutoDao::GetAuto(m_nKey, a, stored))
            return;
        if (m_strDatas.isEmpty()) {
            request.transfer = stored;
            request.title = AutoDao::TemplateTitle(a.datas);
        }
    }
    if (!m_strDatas.isEmpty()) {
        InputDao::ParseDatas(m_strDatas, request.transfer);
        request.title = AutoDao::TemplateTitle(m_strDatas);
    } else if (m_nKey < 0) {
        // No template yet: the editor starts with every box ticked.
        request.fromEntry = true;
    }
    // If the editor is cancelled, m_strDatas stays as it was, and so does what OnSave will store.
    if (RunScheduledTemplate(this, request))
        m_strDatas = request.result;
}

// Each failure returns before EndDialog, so the dialog stays open with the input intact.
void CDlgAutoManager::OnSave()
{
    _tagAuto record;
    if (m_nKey < 0) {
        if (m_strDatas.isEmpty()) {
            AppMessageBox(u"거래를 입력하세요."_s);
            return;
        }
        // Preview is off here: it would overwrite a stored or hand-picked date in the field before
        // that date is read.
        if (!ReadCycle(true, &record, false))
            return;
        record.datas = m_strDatas;
        if (!AutoDao::InsertAuto(record, m_nOrder)) {
            AppMessageBox(u"저장 실패.."_s);
            return;
        }
    } else {
        if (!ReadCycle(true, &record, false))
            return;
        // UpdateAuto takes the template along with the record, so one not rewritten in this run is
        // read back from the row and passed on unchanged.
        QString datas = m_strDatas;
        if (datas.isEmpty()) {
            _tagAuto stored;
            _tagTransfer t;
            if (!AutoDao::GetAuto(m_nKey, stored, t))
                return;
            datas = stored.datas;
        }
        if (!AutoDao::UpdateAuto(m_nKey, record, datas)) {
            AppMessageBox(u"수정 실패.."_s);
            return;
        }
    }
    EndDialog(IDOK);
}

} // namespace sorami::screens::schedules
