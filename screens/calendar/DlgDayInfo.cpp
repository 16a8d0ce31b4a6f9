/*
 * Edits the user's yearly anniversaries, solar or lunar, through a list dialog and an input
 * dialog. The list dialog passes a row to the input dialog, which changes it only when its checks
 * pass and then ends with IDOK. The list dialog next writes the row to the database through
 * DayInfoDao and, only if that succeeds, updates the list. Each list item carries its row's
 * database key as item data, and editing and deleting find the stored row by that key.
 */
#include "screens/calendar/DlgDayInfo.h"

#include "calendar/KoreanDate.h"
#include "controls/Appearance.h"
#include "controls/DbListCtrl.h"
#include "core/AppServices.h"
#include "core/Utility.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace sorami::screens::calendar {

// Tells whether a month and day can occur in some year. A lunar month has 29 or 30 days depending
// on the year, so 30 is accepted for each lunar month: 2/30 passes as lunar but fails as solar,
// where February 2000 ends at 29.
bool IsValidAnniversary(int month, int day, bool lunar)
{
    // The month is checked first because it is passed on to GetDaysInMonth below.
    if (month < 1 || month > 12 || day < 1)
        return false;
    if (lunar)
        return day <= 30;
    return day <= GetDaysInMonth(2000, month, kCalendarSolar); // a leap year: February 29
}

// ---- the input dialog ------------------------------------------------------------------

CDlgDayInfoAdd::CDlgDayInfoAdd(QWidget* parent) : CDialog(parent)
{
    setWindowTitle(u"기념일 입력"_s);
    m_month = new QLineEdit(this);
    SetId(m_month, DayInfoAddId::Month);
    m_day = new QLineEdit(this);
    SetId(m_day, DayInfoAddId::Day);
    m_blue = new QCheckBox(u"날짜 파란색으로 표시 그리고 붉은 동그라미"_s, this);
    SetId(m_blue, DayInfoAddId::Blue);
    m_lunar = new QCheckBox(u"음력입니다."_s, this);
    SetId(m_lunar, DayInfoAddId::Lunar);
    m_name = new QLineEdit(this);
    SetId(m_name, DayInfoAddId::Name);
    QPushButton* ok = MakeButton(this, DayInfoAddId::Ok, u"확인"_s);
    QPushButton* cancel = MakeButton(this, DayInfoAddId::Cancel, u"취소"_s);
    auto* g = new QGridLayout(this);
    g->addWidget(new QLabel(u"월 :"_s, this), 0, 0);
    g->addWidget(m_month, 0, 1);
    g->addWidget(new QLabel(u"(1~12)"_s, this), 0, 2);
    g->addWidget(new QLabel(u"일 :"_s, this), 1, 0);
    g->addWidget(m_day, 1, 1);
    g->addWidget(new QLabel(u"(1~31)"_s, this), 1, 2);
    g->addWidget(m_blue, 2, 0, 1, 3);
    g->addWidget(m_lunar, 3, 0, 1, 3);
    g->addWidget(new QLabel(u"이름 :"_s, this), 4, 0);
    g->addWidget(m_name, 4, 1);
    g->addWidget(new QLabel(u"20자 이내"_s, this), 4, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    g->addLayout(buttons, 5, 0, 1, 3);
    connect(ok, &QPushButton::clicked, this, [this] { OnSave(); });
    connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
}

bool CDlgDayInfoAdd::OnInitDialog()
{
    CDialog::OnInitDialog();
    // A negative key marks a new entry, which starts with the blue mark set; otherwise the fields
    // are filled from the row that the caller loaded before DoModal.
    if (row.key < 0) {
        m_blue->setChecked(true);
    } else {
        m_month->setText(QString::number(row.month));
        m_day->setText(QString::number(row.day));
        m_name->setText(row.name);
        m_blue->setChecked(row.holiday);
        m_lunar->setChecked(row.lunar);
    }
    GetFontManager().ApplyFont(this);
    return true;
}

void CDlgDayInfoAdd::OnSave()
{
    // toInt gives 0 for empty or non-numeric text, so such input needs no check of its own: " 3 "
    // becomes 3, while "3a" becomes 0 and is refused below as out of range.
    const int month = m_month->text().trimmed().toInt();
    const int day = m_day->text().trimmed().toInt();
    const bool lunar = m_lunar->isChecked();
    // A day that no year has would never show: say so instead of storing it.
    if (!IsValidAnniversary(month, day, lunar)) {
        AppMessageBox(u"날짜가 올바르지 않습니다."_s, MB_ICONWARNING);
        return;
    }
    // A name the calendar can show: not blank (a stored one stays as it was).
    if (!AcceptName(m_name->text(), row.key < 0 ? std::nullopt : std::optional<QString>(row.name), {}))
        return;
    // The row is written only after both checks, so a refused or cancelled input leaves the
    // caller's row as it was. The key is not touched, which keeps an edited entry tied to its
    // stored row.
    row.month = month;
    row.day = day;
    row.name = m_name->text();
    row.holiday = m_blue->isChecked();
    row.lunar = lunar;
    EndDialog(IDOK);
}

// ---- the list ----------------------------------------------------------------------------

CDlgDayInfo::CDlgDayInfo(QWidget* parent) : CResizingDialog(162, parent)
{
    setWindowTitle(u"사용자 기념일 설정"_s);
    m_list = new CDbListCtrl(this);
    SetId(m_list, DayInfoId::List);
    QPushButton* add = MakeButton(this, DayInfoId::Add, u"추가"_s);
    QPushButton* edit = MakeButton(this, DayInfoId::Edit, u"수정"_s);
    QPushButton* del = MakeButton(this, DayInfoId::Delete, u"삭제"_s);
    QPushButton* close = MakeButton(this, DayInfoId::Close, u"닫기"_s);
    auto* v = new QVBoxLayout(this);
    v->addWidget(m_list);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {add, edit, del, close})
        buttons->addWidget(b);
    v->addLayout(buttons);
    resize(520, 360);
    connect(add, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(edit, &QPushButton::clicked, this, [this] { OnEdit(); });
    connect(del, &QPushButton::clicked, this, [this] { OnDelete(); });
    connect(close, &QPushButton::clicked, this, [this] { OnCancel(); });
    // The clicked index is ignored: OnEdit works on the selected row, as it does for the button.
    connect(m_list, &QAbstractItemView::doubleClicked, this, [this] { OnEdit(); });
}

bool CDlgDayInfo::OnInitDialog()
{
    CResizingDialog::OnInitDialog();
    static const std::pair<const char16_t*, int> columns[] = {
        {u"월", 30}, {u"일", 30}, {u"파란색", 60}, {u"양/음력", 60}, {u"이름", 150}, {u"D-Day", 100}};
    for (int i = 0; i < 6; ++i)
        m_list->InsertColumn(i, QString::fromUtf16(columns[i].first), LVCFMT_LEFT, columns[i].second);
    std::vector<DayInfoListRow> rows;
    // The current time goes in because the D-Day column counts relative to it; the texts are not
    // refreshed while the dialog stays open, except for rows that WriteRow rewrites.
    DayInfoDao::LoadDayInfoList(Now(), rows);
    for (int i = 0; i < int(rows.size()); ++i) {
        const QStringList texts = DayInfoDao::DayInfoListRowTexts(rows[i]);
        m_list->InsertItem(i, texts.value(0), rows[i].row.key);
        // Starts at 1 because InsertItem has already set the text of column 0.
        for (int c = 1; c < texts.size(); ++c)
            m_list->SetItemText(i, c, texts[c]);
    }
    m_list->PersistColumnWidths(true, u"DayInfo"_s);
    m_list->EnableSort(false);
    GetFontManager().ApplyFont(this);
    return true;
}

// Rewrites one list row from its stored fields, for both adding and editing. D-Day is worked out
// anew because it depends on the month, day and lunar flag that the user may just have changed.
void CDlgDayInfo::WriteRow(int row, const _tagDayInfoRow& r)
{
    DayInfoListRow lr;
    lr.row = r;
    DayInfoDao::FormatDDay(Now(), r.month, r.day, r.lunar, lr.dday);
    const QStringList texts = DayInfoDao::DayInfoListRowTexts(lr);
    for (int c = 0; c < texts.size(); ++c)
        m_list->SetItemText(row, c, texts[c]);
    m_list->SetItemData(row, r.key);
}

void CDlgDayInfo::OnAdd()
{
    CDlgDayInfoAdd dlg(this);
    if (dlg.DoModal() != IDOK)
        return;
    if (!DayInfoDao::InsertDayInfo(dlg.row))
        return;
    // The key is taken from the row after the insert has succeeded. The item goes in at the end
    // with an empty text, and WriteRow then fills its columns.
    const int row = m_list->InsertItem(m_list->GetItemCount(), QString(), dlg.row.key);
    WriteRow(row, dlg.row);
}

void CDlgDayInfo::OnEdit()
{
    const QList<int> rows = m_list->GetSelectedRows();
    if (rows.isEmpty())
        return;
    // With several rows selected, only the first in the returned list is edited.
    const int row = rows.first();
    CDlgDayInfoAdd dlg(this);
    // The row is read again from the database, not from the list's display texts, and before
    // DoModal, since OnInitDialog fills the fields from it.
    if (!DayInfoDao::GetDayInfo(int(m_list->GetItemData(row)), dlg.row))
        return;
    if (dlg.DoModal() != IDOK)
        return;
    if (!DayInfoDao::UpdateDayInfo(dlg.row))
        return;
    WriteRow(row, dlg.row);
}

void CDlgDayInfo::OnDelete()
{
    const QList<int> rows = m_list->GetSelectedRows();
    if (rows.isEmpty())
        return;
    const int row = rows.first();
    // Column 4 is the name, counting from 0 in the order set up in OnInitDialog; moving the
    // columns there means changing this index too.
    if (!ConfirmDelete(m_list->GetItemText(row, 4)))
        return;
    // The item leaves the list only once the database row is gone, so a failed delete stays
    // visible.
    if (DayInfoDao::DeleteDayInfo(int(m_list->GetItemData(row))))
        m_list->DeleteItem(row);
}

} // namespace sorami::screens::calendar
