#pragma once
// The user's anniversaries: CDlgDayInfo lists them with the days left and
// adds, edits and deletes rows through CDlgDayInfoAdd.

#include "DB/DayInfoDao.h"
#include "controls/ResizingDialog.h"

class CDbListCtrl;
class QCheckBox;
class QLineEdit;

namespace sorami::screens::calendar {

// The controls of the anniversary input.
enum class DayInfoAddId : int {
    Month = 1098,
    Day = 1027,
    Blue = 1096,
    Lunar = 1097,
    Name = 1028,
    Ok = CDialog::IDOK,
    Cancel = CDialog::IDCANCEL,
};

class CDlgDayInfoAdd : public CDialog {
    Q_OBJECT
public:
    explicit CDlgDayInfoAdd(QWidget* parent = nullptr);
    // A new record: key -1, blue flag on. Filled by the caller for an
    // existing row, read back after IDOK.
    _tagDayInfoRow row{-1, 0, 0, true, false, {}};

    void OnSave();

protected:
    bool OnInitDialog() override;
    void OnOK() override { OnSave(); }

private:
    QLineEdit* m_month;
    QLineEdit* m_day;
    QCheckBox* m_blue;
    QCheckBox* m_lunar;
    QLineEdit* m_name;
};

// Whether the month and day can be an anniversary: month 1-12, a solar
// day the month has in some year (February 29 at most), a lunar day up to 30.
bool IsValidAnniversary(int month, int day, bool lunar);

// The controls of the anniversary list.
enum class DayInfoId : int {
    List = 1027,
    Add = 1067,
    Edit = 1071,
    Delete = 1074,
    Close = CDialog::IDCANCEL,
};

class CDlgDayInfo : public CResizingDialog {
    Q_OBJECT
public:
    explicit CDlgDayInfo(QWidget* parent = nullptr);
    CDbListCtrl* list() const { return m_list; }

    void OnAdd();
    void OnEdit();
    void OnDelete();

protected:
    bool OnInitDialog() override;
    void OnOK() override {} // Enter does nothing

private:
    void WriteRow(int row, const _tagDayInfoRow& r);
    CDbListCtrl* m_list;
};

} // namespace sorami::screens::calendar
