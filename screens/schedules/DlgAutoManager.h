#pragma once
// CDlgAutoManager: creates or edits one scheduled transaction (a t_auto row
// of mode 0): its type, its transaction (written through the template
// editor), its cycle (every N months on a day, every N days, every N weeks
// on a weekday), the holiday rule, the next date and the pause.
//
// The next date shown carries its nominal date (the date before a holiday
// move), and that is what is stored with it: a date the preview computed
// keeps the computed nominal date, the stored date of an untouched row keeps
// the stored one, a date picked by hand is its own nominal date. So opening
// a row and saving it changes nothing.

#include "DB/AutoDao.h"
#include "controls/Dialog.h"

#include <QString>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace sorami::screens::schedules {

// The controls of the schedule editor.
enum class AutoManagerId : int {
    Type = 1007,
    Monthly = 1084,
    Months = 1109,
    Day = 1028,
    Weekly = 1085,
    Weeks = 1029,
    Weekday = 1006,
    Holiday = 1119,
    NextDate = 1111,
    PickNextDate = 1112,
    Pause = 1113,
    Write = 1068,
    Save = CDialog::IDOK,
};

class CDlgAutoManager : public CDialog {
    Q_OBJECT
public:
    // key: the row to edit, -1 for a new one.
    explicit CDlgAutoManager(int key, QWidget* parent = nullptr);

    // The order a new row gets (its place in the scheduled list).
    int m_nOrder = 0;

    void OnMonthly();
    void OnWeekly();
    void OnCycleChanged();
    void OnPickDate();
    void OnEditTemplate();
    void OnSave();

    // The check behind the preview and the save: with messages the first
    // failing check is told; with a record it gets the pause, the type, the
    // cycle and the next date; with the preview the next-date field shows
    // the date computed from today (and stays empty when a check fails).
    bool ReadCycle(bool showMessages, _tagAuto* out, bool preview);

    // The template written in this run (empty until the editor said OK).
    const QString& TemplateOfRun() const { return m_strDatas; }

protected:
    bool OnInitDialog() override;
    void OnOK() override { OnSave(); }

private:
    void ShowNext(const QString& next, const QString& nominal);

    int m_nKey;
    QComboBox* m_cbType;
    QComboBox* m_cbWeekday;
    QString m_strDatas;
    QComboBox* m_cbHoliday;

    QRadioButton* m_rbMonthly;
    QRadioButton* m_rbWeekly;
    QLineEdit* m_editMonths;
    QLineEdit* m_editDay;
    QLineEdit* m_editWeeks;
    QLineEdit* m_editNext;
    QCheckBox* m_chkPause;
    // The nominal date of the date in the next-date field ("" = the same).
    QString m_strNominal;
    bool m_bInitialising = false;
};

} // namespace sorami::screens::schedules
