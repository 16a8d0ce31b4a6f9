#pragma once
// Two small modal popups: CDlgCal ("날짜선택"), a month calendar that opens
// next to the mouse pointer on the date it is given and returns the day the
// user clicks, or the day typed or chosen with the keys and Enter, and
// CDlgCalc ("미니 계산기"), a one-line calculator that opens below an
// amount field, shows the value of the typed expression as the user types
// and confirms it with Enter. An expression that does not give a finite
// number (malformed, division by zero, overflow) shows "Error" and sets
// m_bError, so its caller keeps the amount it had.

#include "controls/Dialog.h"

#include <QDate>
#include <QRect>

class QCalendarWidget;
class QLabel;
class QLineEdit;
class QPushButton;

// The controls of the date picker.
enum class CalId : int {
    Close = CDialog::IDCANCEL,
    Today = 3,
    Calendar = 1065,
};

class CDlgCal : public CDialog {
    Q_OBJECT
public:
    explicit CDlgCal(QWidget* parent = nullptr);

    int m_nYear;
    int m_nMonth;
    int m_nDay;

    QCalendarWidget* Calendar() const { return m_ctrlCal; }
    QDate SelectedDate() const { return QDate(m_nYear, m_nMonth, m_nDay); }

protected:
    bool OnInitDialog() override;
    void OnOK() override; // Enter does nothing
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Selects and shows the date, and starts typing from it.
    void ShowDate(const QDate& date);
    void OnSelect(const QDate& date);
    void OnToday();

    QCalendarWidget* m_ctrlCal;
    QPushButton* m_btnToday;
    QPushButton* m_btnClose;
};

// The controls of the mini calculator.
enum class CalcId : int {
    Close = CDialog::IDCANCEL,
    Edit = 1026,
    Result = 1118,
};

class CDlgCalc : public CDialog {
    Q_OBJECT
public:
    CDlgCalc(int left, int top, int right, int bottom, QWidget* parent = nullptr);

    QRect m_rcTarget;
    double m_dResult = 0;
    bool m_bError = false;

    QLineEdit* Edit() const { return m_edit; }
    QLabel* ResultLabel() const { return m_result; }
    // Shows "Error" and marks the value as not usable.
    void SetError();

protected:
    bool OnInitDialog() override;

private:
    void OnChangeExpression();

    QLineEdit* m_edit;
    QLabel* m_result;
    QPushButton* m_btnClose;
};
