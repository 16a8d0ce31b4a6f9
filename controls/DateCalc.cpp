#include "controls/DateCalc.h"

#include "controls/Expression.h"
#include "core/Utility.h"
#include "core/AppServices.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QSpinBox>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

// ------------------------------------------------------------- CDlgCal

CDlgCal::CDlgCal(QWidget* parent) : CDialog(parent)
{
    setWindowTitle(u"날짜선택"_s);
    const QDate today = sorami::Today();
    m_nYear = today.year();
    m_nMonth = today.month();
    m_nDay = today.day();

    m_btnToday = new QPushButton(u"오늘"_s, this);
    SetId(m_btnToday, CalId::Today);
    m_btnClose = new QPushButton(u"닫기"_s, this);
    SetId(m_btnClose, CalId::Close);
    m_ctrlCal = new QCalendarWidget(this);
    SetId(m_ctrlCal, CalId::Calendar);
    m_ctrlCal->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_ctrlCal->setGridVisible(false);
    m_ctrlCal->setLocale(QLocale(QLocale::Korean, QLocale::SouthKorea));
    m_ctrlCal->setFirstDayOfWeek(Qt::Sunday);
    for (QPushButton* b : {m_btnToday, m_btnClose}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    const QRect today3 = MapDialogRect(7, 7, 50, 14);
    m_btnToday->setGeometry(today3.adjusted(0, 0, 0, 6));
    m_btnClose->setGeometry(MapDialogRect(169, 7, 50, 14).adjusted(0, 0, 0, 6));
    const QRect cal = MapDialogRect(7, 26, 209, 88);
    const QSize hint = m_ctrlCal->sizeHint();
    m_ctrlCal->setGeometry(QRect(cal.topLeft() + QPoint(0, 6), QSize(std::max(cal.width(), hint.width()),
                                                                       std::max(cal.height(), hint.height()))));
    const QRect all = MapDialogRect(0, 0, 226, 122);
    resize(std::max(all.width(), m_ctrlCal->geometry().right() + 12),
           std::max(all.height(), m_ctrlCal->geometry().bottom() + 12));
    m_btnClose->move(width() - 12 - m_btnClose->width(), m_btnClose->y());

    connect(m_ctrlCal, &QCalendarWidget::clicked, this, &CDlgCal::OnSelect);
    // Enter on the calendar (after typing a date or moving with the keys)
    // takes the day it shows selected.
    connect(m_ctrlCal, &QCalendarWidget::activated, this, &CDlgCal::OnSelect);
    // Enter in the calendar's year box (a click on the year in its title)
    // takes the year typed there, as Enter over the calendar does.
    if (auto* yearBox = m_ctrlCal->findChild<QSpinBox*>(u"qt_calendar_yearedit"_s))
        yearBox->installEventFilter(this);
    connect(m_btnToday, &QPushButton::clicked, this, &CDlgCal::OnToday);
    connect(m_btnClose, &QPushButton::clicked, this, [this] { OnCancel(); });
}

bool CDlgCal::OnInitDialog()
{
    CDialog::OnInitDialog();
    ShowDate(QDate(m_nYear, m_nMonth, m_nDay));
    // The top-left corner 120 pixels left of and above the pointer.
    move(QCursor::pos() - QPoint(120, 120));
    m_ctrlCal->setFocus();
    return true;
}

void CDlgCal::ShowDate(const QDate& d)
{
    if (!d.isValid())
        return;
    // A date typed over the calendar starts from the day its view last
    // moved to (a date set from outside does not reach its date editor):
    // the view announces the date as if the user had moved there.
    if (auto* view = m_ctrlCal->findChild<QAbstractItemView*>(u"qt_calendar_calendarview"_s))
        QMetaObject::invokeMethod(view, "changeDate", Qt::DirectConnection, Q_ARG(QDate, d), Q_ARG(bool, true));
    m_ctrlCal->setSelectedDate(d);
}

void CDlgCal::OnOK() {}

bool CDlgCal::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && watched->objectName() == u"qt_calendar_yearedit") {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            auto* yearBox = static_cast<QSpinBox*>(watched);
            const QString typed = yearBox->cleanText().trimmed();
            bool number = false;
            const int year = typed.toInt(&number);
            // The day keeps its month and day in the typed year (29 February
            // becomes the 28th in a year without it); an empty box takes the
            // day shown.
            const QDate shown = m_ctrlCal->selectedDate();
            QDate date = shown;
            if (!typed.isEmpty())
                date = number ? QDate(year, shown.month(), std::min(shown.day(), QDate(year, shown.month(), 1).daysInMonth()))
                              : QDate();
            OnSelect(date);
            return true;
        }
    }
    return CDialog::eventFilter(watched, event);
}

void CDlgCal::OnSelect(const QDate& date)
{
    // What was typed may make no date of the years 1 to 9999: the calendar
    // goes back to the date it showed, and the dialog stays open.
    if (!date.isValid() || date.year() < 1 || date.year() > 9999) {
        ShowDate(QDate(m_nYear, m_nMonth, m_nDay));
        return;
    }
    m_nYear = date.year();
    m_nMonth = date.month();
    m_nDay = date.day();
    EndDialog(IDOK);
}

void CDlgCal::OnToday()
{
    const QDate today = sorami::Today();
    m_nYear = today.year();
    m_nMonth = today.month();
    m_nDay = today.day();
    EndDialog(IDOK);
}

// ------------------------------------------------------------ CDlgCalc

CDlgCalc::CDlgCalc(int left, int top, int right, int bottom, QWidget* parent)
    : CDialog(parent), m_rcTarget(QPoint(left, top), QPoint(right, bottom))
{
    setWindowTitle(u"미니 계산기: 예) 600*9+1200-(200*3)"_s);
    m_edit = new QLineEdit(this);
    SetId(m_edit, CalcId::Edit);
    m_edit->setMaxLength(1023); // the evaluator reads at most this much: nothing typed is cut
    m_result = new QLabel(u"= 0"_s, this);
    SetId(m_result, CalcId::Result);
    m_result->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_btnClose = new QPushButton(u"닫기"_s, this);
    SetId(m_btnClose, CalcId::Close);
    m_btnClose->setAutoDefault(false);
    m_btnClose->setDefault(false);
    const int extra = 6;
    m_edit->setGeometry(MapDialogRect(7, 7, 222, 15).adjusted(0, 0, 0, extra));
    m_result->setGeometry(MapDialogRect(7, 24, 170, 13).adjusted(0, extra, 0, 2 * extra));
    m_btnClose->setGeometry(MapDialogRect(179, 23, 50, 14).adjusted(0, extra, 0, 2 * extra));
    const QRect all = MapDialogRect(0, 0, 236, 44);
    resize(all.width(), all.height() + 2 * extra + 4);
    connect(m_edit, &QLineEdit::textChanged, this, &CDlgCalc::OnChangeExpression);
    connect(m_btnClose, &QPushButton::clicked, this, [this] { OnCancel(); });
    // Nothing typed yet: there is no number to confirm.
    m_bError = true;
}

bool CDlgCalc::OnInitDialog()
{
    CDialog::OnInitDialog();
    move(m_rcTarget.left(), m_rcTarget.bottom() + 2);
    m_edit->setFocus();
    return true;
}

void CDlgCalc::SetError()
{
    m_bError = true;
    m_result->setText(u"Error"_s);
}

void CDlgCalc::OnChangeExpression()
{
    QString text = m_edit->text();
    text.remove(u',');
    text.truncate(1023);
    if (text.trimmed().isEmpty()) {
        m_result->setText(u"= 0"_s);
        m_dResult = 0;
        m_bError = true; // nothing to confirm
        return;
    }
    CExpression expr;
    double value = 0;
    int r = expr.Parse(text);
    if (r == CExpression::OK) {
        double vars[26] = {};
        r = expr.Evaluate(value, vars);
    }
    if (r != CExpression::OK || !std::isfinite(value)) {
        SetError();
        return;
    }
    if (value == 0)
        value = 0; // no "-0"
    m_result->setText(u"= "_s + sorami::FormatMoney(value, false));
    m_dResult = value;
    m_bError = false;
}
