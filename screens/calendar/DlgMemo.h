#pragma once
// The memo dialogs: CDlgMemo writes, edits or deletes one memo of a day;
// CDlgMemoAdmin, the memo manager, lists the memos of a period or of a
// search, edits and deletes them and exports them as UTF-16 text files.

#include "controls/ResizingDialog.h"

#include <QString>
#include <QStringList>

class CDbListCtrl;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace sorami::screens::calendar {

// The controls of the memo dialog.
enum class MemoId : int {
    Heading = 1100,
    Title = 1101,
    Text = 1093,
    Delete = 1074,
    Ok = CDialog::IDOK,
    Cancel = CDialog::IDCANCEL,
};

class CDlgMemo : public CResizingDialog {
    Q_OBJECT
public:
    explicit CDlgMemo(QWidget* parent = nullptr);
    int year = 0;
    int month = 0;
    int day = 0;
    int key = -1; // -1: a new memo

    void OnSave();
    void OnDelete();

protected:
    bool OnInitDialog() override;
    void OnOK() override { OnSave(); }

private:
    QLabel* m_heading;
    QLineEdit* m_title;
    QPlainTextEdit* m_text;
    QPushButton* m_delete;
};

// The controls of the memo list.
enum class MemoAdminId : int {
    StartDate = 1082,
    EndDate = 1028,
    PickStart = 1072,
    PickEnd = 1073,
    ExtendBack = 1081,
    PrevMonth = 1078,
    ThisMonth = 1080,
    NextMonth = 1079,
    ExtendForward = 1083,
    Delete = 1074,
    Search = 1087,
    OneFile = 1124,
    PerDay = 1123,
    Export = 1091,
    List = 1027,
    Title = 1101,
    Text = 1093,
    Update = 1075,
    AddBox = 1033,
    Add = 1067,
};

class CDlgMemoAdmin : public CResizingDialog {
    Q_OBJECT
public:
    explicit CDlgMemoAdmin(QWidget* parent = nullptr);

    void Reload(const QString& filter);
    void OnPickStart();
    void OnPickEnd();
    void OnPrevMonth();
    void OnNextMonth();
    void OnThisMonth();
    void OnExtendBack();
    void OnExtendForward();
    void OnDelete();
    void OnSearch();
    void OnUpdate();
    void OnExport();
    void OnListItemChanged();

    CDbListCtrl* list() const { return m_list; }
    int currentKey() const { return m_curKey; }

protected:
    bool OnInitDialog() override;
    void OnOK() override {} // Enter does nothing

private:
    bool m_loaded = false;
    bool m_filling = false;
    int m_curKey = -1;
    int m_curRow = -1;
    CDbListCtrl* m_list;
    QLineEdit* m_start;
    QLineEdit* m_end;
    QLineEdit* m_title;
    QPlainTextEdit* m_text;
    QPushButton* m_update;
    QRadioButton* m_oneFile;
    QRadioButton* m_perDay;
};

// The file name with each of : ? * / \ | < > " and each control character
// (NUL, line breaks, tabs, ...) replaced by "_".
QString SanitizeFileName(QString name);
// The file names of a per-memo export: "[date] title.txt" sanitised, a
// name used before gets " (2)", " (3)", ..., and each name is cut so that
// it takes at most 255 bytes (UTF-8).
QStringList MemoExportFileNames(const QStringList& dates, const QStringList& titles);
// The text as the memo edit shows it ("\n") and as it is stored ("\r\n").
QString MemoTextForEdit(const QString& stored);
QString MemoTextForStore(const QString& edited);

} // namespace sorami::screens::calendar
