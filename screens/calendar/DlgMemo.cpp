/*
 * Edits memos one at a time and manages them in bulk, leaving storage to MemoDao. CDlgMemo inserts
 * or updates by the sign of key, which the caller sets before OnInitDialog reads it. In
 * CDlgMemoAdmin the period buttons and the search go through Reload, and selecting a row then
 * loads that memo into the editor. Text passes through MemoTextForEdit and MemoTextForStore on its
 * way to the editors and back, while m_loaded and m_filling keep changes made by the code itself
 * from being taken for user input. The export reads the listed memos from the store again, so
 * edits not yet saved are not in it.
 */
#include "screens/calendar/DlgMemo.h"

#include "screens/ShellContext.h"
#include "screens/calendar/CalData.h"

#include "DB/MemoDao.h"
#include "controls/Appearance.h"
#include "controls/DbListCtrl.h"
#include "controls/PeriodNav.h"
#include "controls/SmallDialogs.h"
#include "controls/UiServices.h"
#include "core/AppServices.h"
#include "core/SafeSave.h"
#include "core/Utility.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QStringEncoder>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace sorami::screens::calendar {

// Only the pair "\r\n" is folded; a lone "\r" stays in the text.
QString MemoTextForEdit(const QString& stored)
{
    QString t = stored;
    t.replace(u"\r\n"_s, u"\n"_s);
    return t;
}

QString MemoTextForStore(const QString& edited)
{
    // Folding first makes the conversion repeatable: "a\r\nb" becomes "a\nb" and then "a\r\nb"
    // again. Replacing "\n" directly would turn it into "a\r\r\nb".
    QString t = MemoTextForEdit(edited);
    t.replace(u"\n"_s, u"\r\n"_s);
    return t;
}

// Characters are replaced one for one, so the length stays and an empty name stays empty.
// Different titles can become equal, "a/b" and "a?b" both giving "a_b", which is why
// MemoExportFileNames looks for duplicates after this step.
QString SanitizeFileName(QString name)
{
    for (QChar c : {u':', u'?', u'*', u'/', u'\\', u'|', u'<', u'>', u'"'})
        name.replace(c, u'_');
    // A NUL would end the name where the system reads it, and other control
    // characters (line breaks, tabs) do not belong in a file name either.
    for (QChar& c : name)
        if (c.category() == QChar::Other_Control)
            c = u'_';
    return name;
}

namespace {

// The base cut (whole characters) so that base + suffix fits 255 bytes.
QString FitName(QString base, const QString& suffix)
{
    // The limit counts UTF-8 bytes, not characters. A Hangul syllable takes three, so with ".txt"
    // 83 of them fit (249 + 4 = 253) and 84 do not (252 + 4 = 256). Only the base is shortened,
    // which keeps the number and the extension whole.
    while (!base.isEmpty() && (base + suffix).toUtf8().size() > 255) {
        base.chop(1);
        // chop(1) removes one UTF-16 unit. If that was the low half of a surrogate pair, the high
        // half left at the end has to go too, or the name would end in half a character.
        if (!base.isEmpty() && base.back().isHighSurrogate())
            base.chop(1);
    }
    return base + suffix;
}

} // namespace

// The result has one name for each date, at the same index; OnExport relies on this to pair
// names[i] with texts[i].
QStringList MemoExportFileNames(const QStringList& dates, const QStringList& titles)
{
    QStringList out;
    // Holds the names in lower case: a file system that ignores case takes "A.txt" and "a.txt" for
    // one file, and the second memo would overwrite the first.
    QSet<QString> used;
    for (int i = 0; i < dates.size(); ++i) {
        // Both values go in through one arg call, so a "%1" typed in a title stays as it is.
        // value(i) gives an empty title where the titles list is shorter than the dates.
        const QString base = SanitizeFileName(u"[%1] %2"_s.arg(dates[i], titles.value(i)));
        QString name = FitName(base, u".txt"_s);
        // Each try cuts the base again for its longer suffix. Three memos of 2024-01-05 titled "x"
        // give "[2024-01-05] x.txt", "[2024-01-05] x (2).txt" and "[2024-01-05] x (3).txt".
        for (int n = 2; used.contains(name.toLower()); ++n)
            name = FitName(base, u" (%1).txt"_s.arg(n));
        used.insert(name.toLower());
        out << name;
    }
    return out;
}

// ---- CDlgMemo ------------------------------------------------------------------------

CDlgMemo::CDlgMemo(QWidget* parent) : CResizingDialog(165, parent)
{
    setWindowTitle(u"메모 입력"_s);
    m_heading = new QLabel(this);
    SetId(m_heading, MemoId::Heading);
    m_title = new QLineEdit(this);
    SetId(m_title, MemoId::Title);
    m_text = new QPlainTextEdit(this);
    SetId(m_text, MemoId::Text);
    m_text->setTabChangesFocus(true); // Tab goes on to the next control, as in every dialog
    m_delete = MakeButton(this, MemoId::Delete, u"삭제"_s);
    // Hidden until OnInitDialog finds a key of 0 or more, since a new memo has nothing stored to
    // delete.
    m_delete->hide();
    QPushButton* ok = MakeButton(this, MemoId::Ok, u"확인"_s);
    QPushButton* cancel = MakeButton(this, MemoId::Cancel, u"취소"_s);
    auto* grid = new QGridLayout(this);
    grid->addWidget(m_heading, 0, 0, 1, 2);
    grid->addWidget(new QLabel(u"제 목:"_s, this), 1, 0);
    grid->addWidget(m_title, 1, 1);
    grid->addWidget(m_text, 2, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_delete);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 3, 0, 1, 2);
    resize(420, 320);
    connect(ok, &QPushButton::clicked, this, [this] { OnSave(); });
    connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    connect(m_delete, &QPushButton::clicked, this, [this] { OnDelete(); });
}

// The date and key must be set by now: the heading, the window title and the Delete button are
// settled here once and do not follow later changes of these fields.
bool CDlgMemo::OnInitDialog()
{
    CResizingDialog::OnInitDialog();
    m_heading->setText(u"%1년 %2월 %3일 메모 %4"_s.arg(year).arg(month).arg(day).arg(key < 0 ? u"추가"_s : u"수정"_s));
    if (key >= 0) {
        setWindowTitle(u"메모 수정"_s);
        QString title, text;
        MemoDao::GetMemo(key, title, text);
        m_title->setText(title);
        m_text->setPlainText(MemoTextForEdit(text));
        m_delete->show();
    }
    GetFontManager().ApplyFont(this);
    m_title->setFocus();
    return true;
}

void CDlgMemo::OnSave()
{
    const QString title = m_title->text();
    const QString text = MemoTextForStore(m_text->toPlainText());
    // The date is used for a new memo only; an update goes by key and passes no date, so it cannot
    // move a memo to another day.
    const bool ok = key < 0 ? MemoDao::InsertMemo(year, month, day, title, text) : MemoDao::UpdateMemo(key, title, text);
    // A failed save keeps the dialog open with the text (the data layer
    // has said why).
    if (!ok)
        return;
    EndDialog(IDOK);
}

void CDlgMemo::OnDelete()
{
    // The button is hidden for a new memo, but the method is public and can be called without it.
    if (key < 0)
        return;
    if (AppMessageBox(u"정말로 삭제하겠습니까?"_s, MB_YESNO) != IDYES)
        return;
    // A delete ends with IDOK just as a save does, so a caller that refreshes on IDOK covers both.
    // A failed delete leaves the dialog open.
    if (MemoDao::DeleteMemo(key))
        EndDialog(IDOK);
}

// ---- CDlgMemoAdmin ---------------------------------------------------------------------

CDlgMemoAdmin::CDlgMemoAdmin(QWidget* parent) : CResizingDialog(168, parent)
{
    setWindowTitle(u"메모 관리"_s);
    m_start = new QLineEdit(this);
    SetId(m_start, MemoAdminId::StartDate);
    // The dates change through the pickers and the period buttons, each of which is followed by a
    // Reload; typing here would change the period without one.
    m_start->setReadOnly(true);
    m_end = new QLineEdit(this);
    SetId(m_end, MemoAdminId::EndDate);
    m_end->setReadOnly(true);
    for (QLineEdit* e : {m_start, m_end})
        e->setFixedWidth(e->fontMetrics().horizontalAdvance(u"0000-00-00"_s) + 16);
    QPushButton* pickStart = MakeButton(this, MemoAdminId::PickStart, u".."_s);
    QPushButton* pickEnd = MakeButton(this, MemoAdminId::PickEnd, u".."_s);
    for (QPushButton* b : {pickStart, pickEnd})
        b->setMaximumWidth(28);
    auto* period = new QGroupBox(u"기간설정"_s, this);
    auto* periodRow = new QHBoxLayout(period);
    QPushButton* nav[5] = {MakeButton(period, MemoAdminId::ExtendBack, u"<<"_s), MakeButton(period, MemoAdminId::PrevMonth, u"이전달"_s),
                           MakeButton(period, MemoAdminId::ThisMonth, u"이번달"_s), MakeButton(period, MemoAdminId::NextMonth, u"다음달"_s),
                           MakeButton(period, MemoAdminId::ExtendForward, u">>"_s)};
    for (QPushButton* b : nav)
        periodRow->addWidget(b);
    QPushButton* del = MakeButton(this, MemoAdminId::Delete, u"삭   제"_s);
    QPushButton* search = MakeButton(this, MemoAdminId::Search, u"전체 검색(제목,내용)"_s);
    m_oneFile = new QRadioButton(u"하나의 파일로"_s, this);
    SetId(m_oneFile, MemoAdminId::OneFile);
    m_perDay = new QRadioButton(u"날자별로"_s, this);
    SetId(m_perDay, MemoAdminId::PerDay);
    QPushButton* exportButton = MakeButton(this, MemoAdminId::Export, u"메모 내보내기"_s);
    m_list = new CDbListCtrl(this);
    SetId(m_list, MemoAdminId::List);
    m_list->SetSingleSelection(true);
    m_title = new QLineEdit(this);
    SetId(m_title, MemoAdminId::Title);
    m_text = new QPlainTextEdit(this);
    SetId(m_text, MemoAdminId::Text);
    m_text->setTabChangesFocus(true);
    m_update = MakeButton(this, MemoAdminId::Update, u"수정"_s);
    auto* box = new QGroupBox(this);
    SetId(box, MemoAdminId::AddBox);
    QPushButton* add = MakeButton(this, MemoAdminId::Add, u"추    가"_s);
    add->hide();

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(u"시작일"_s, this));
    top->addWidget(m_start);
    top->addWidget(pickStart);
    top->addWidget(new QLabel(u"끝일"_s, this));
    top->addWidget(m_end);
    top->addWidget(pickEnd);
    top->addWidget(period);
    top->addStretch();
    auto* second = new QHBoxLayout;
    second->addWidget(del);
    second->addWidget(search);
    second->addStretch();
    second->addWidget(m_oneFile);
    second->addWidget(m_perDay);
    second->addWidget(exportButton);
    auto* boxLayout = new QGridLayout(box);
    boxLayout->addWidget(new QLabel(u"제목 : "_s, box), 0, 0);
    boxLayout->addWidget(m_title, 0, 1);
    boxLayout->addWidget(m_text, 1, 0, 1, 2);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(m_update);
    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addLayout(second);
    v->addWidget(m_list, 3);
    v->addWidget(box, 2);
    v->addLayout(bottom);
    resize(720, 560);

    connect(pickStart, &QPushButton::clicked, this, [this] { OnPickStart(); });
    connect(pickEnd, &QPushButton::clicked, this, [this] { OnPickEnd(); });
    connect(nav[0], &QPushButton::clicked, this, [this] { OnExtendBack(); });
    connect(nav[1], &QPushButton::clicked, this, [this] { OnPrevMonth(); });
    connect(nav[2], &QPushButton::clicked, this, [this] { OnThisMonth(); });
    connect(nav[3], &QPushButton::clicked, this, [this] { OnNextMonth(); });
    connect(nav[4], &QPushButton::clicked, this, [this] { OnExtendForward(); });
    connect(del, &QPushButton::clicked, this, [this] { OnDelete(); });
    connect(search, &QPushButton::clicked, this, [this] { OnSearch(); });
    connect(exportButton, &QPushButton::clicked, this, [this] { OnExport(); });
    connect(m_update, &QPushButton::clicked, this, [this] { OnUpdate(); });
    // Connected to the selection model, so a selection made by mouse, by keyboard or by SelectRow
    // loads the memo the same way.
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { OnListItemChanged(); });
    // setText, setPlainText and clear emit textChanged just as typing does. Without the m_filling
    // test, loading a memo would look like an edit and enable the Update button.
    auto changed = [this] {
        if (!m_filling)
            m_update->setEnabled(true);
    };
    connect(m_title, &QLineEdit::textChanged, this, changed);
    connect(m_text, &QPlainTextEdit::textChanged, this, changed);
}

bool CDlgMemoAdmin::OnInitDialog()
{
    CResizingDialog::OnInitDialog();
    // 70 pixels, or what a date needs in the font at hand.
    m_list->SetColumns(
        {{u"날짜"_s, std::max(70, m_list->fontMetrics().horizontalAdvance(u"0000-00-00"_s) + 14), LVCFMT_LEFT,
          CellKind::Date},
         {u"제목"_s, std::max(100, m_list->width() - 100), LVCFMT_LEFT, CellKind::Text}});
    // The columns have to be there before this first fill. Selecting row 0 afterwards runs
    // OnListItemChanged, which puts the first memo into the editor; that works because Reload has
    // set m_loaded again by then.
    OnThisMonth();
    if (m_list->GetItemCount() > 0)
        m_list->SelectRow(0, true);
    GetFontManager().ApplyFont(this);
    return true;
}

// Fills the list for the period in the two date fields. Period changes pass an empty filter,
// OnSearch the words typed.
void CDlgMemoAdmin::Reload(const QString& filter)
{
    // The rows and the editor's content are about to be replaced. With no current key, OnUpdate
    // cannot write the emptied editor over the memo that was loaded before.
    m_curKey = -1;
    m_curRow = -1;
    // Emptying and refilling the list can change the selection; while this is false
    // OnListItemChanged returns at once instead of loading memos midway.
    m_loaded = false;
    _tagDateRange range;
    if (GetDateRange(m_start->text(), m_end->text(), range)) {
        int y, m, d;
        // A date handed over this way takes the place of the period for this load: the day is both
        // start and end of the range.
        if (TakeMemoManagerDate(y, m, d))
            range = {y, m, d, y, m, d};
        std::vector<MemoListRow> rows;
        MemoDao::LoadMemoList(range, filter, rows);
        m_list->DeleteAllItems();
        for (int i = 0; i < int(rows.size()); ++i) {
            // A plain day as a day (it sorts by date); another stored date
            // as it is stored.
            m_list->InsertItem(i, rows[i].date, rows[i].key);
            if (rows[i].day > 0)
                m_list->SetItemValue(i, 0, rows[i].day);
            m_list->SetItemText(i, 1, rows[i].title);
        }
        m_filling = true;
        m_title->clear();
        m_text->clear();
        m_filling = false;
        m_update->setEnabled(false);
    }
    m_loaded = true;
}

void CDlgMemoAdmin::OnPickStart()
{
    // The filter is empty here and in the other period handlers, so changing the period also drops
    // an earlier search. When the helper returns false the list stays as it is.
    if (ui::PickDateForEdit(this, MemoAdminId::StartDate))
        Reload({});
}

void CDlgMemoAdmin::OnPickEnd()
{
    if (ui::PickDateForEdit(this, MemoAdminId::EndDate))
        Reload({});
}

// Differs from OnExtendBack only in the last argument of ShiftPeriodBack, false here and true
// there; OnNextMonth and OnExtendForward differ in the same way.
void CDlgMemoAdmin::OnPrevMonth()
{
    if (ui::ShiftPeriodBack(this, MemoAdminId::StartDate, MemoAdminId::EndDate, false))
        Reload({});
}

void CDlgMemoAdmin::OnNextMonth()
{
    if (ui::ShiftPeriodForward(this, MemoAdminId::StartDate, MemoAdminId::EndDate, false))
        Reload({});
}

void CDlgMemoAdmin::OnExtendBack()
{
    if (ui::ShiftPeriodBack(this, MemoAdminId::StartDate, MemoAdminId::EndDate, true))
        Reload({});
}

void CDlgMemoAdmin::OnExtendForward()
{
    if (ui::ShiftPeriodForward(this, MemoAdminId::StartDate, MemoAdminId::EndDate, true))
        Reload({});
}

// Reloads without a condition, unlike the other period handlers; OnInitDialog depends on that for
// the first fill.
void CDlgMemoAdmin::OnThisMonth()
{
    ui::ShowAccountingPeriod(this, MemoAdminId::StartDate, MemoAdminId::EndDate);
    Reload({});
}

void CDlgMemoAdmin::OnSearch()
{
    CDlgInput dlg(u"검색어를 입력하세요."_s, QString(), this);
    if (dlg.DoModal() != IDOK)
        return;
    // Confirming an empty input gives an empty filter, the same load as after a period change.
    Reload(dlg.text);
}

void CDlgMemoAdmin::OnListItemChanged()
{
    if (!m_loaded)
        return;
    const QList<int> rows = m_list->GetSelectedRows();
    // Losing the selection leaves the editor alone: m_curKey still names the memo shown there, and
    // OnUpdate still saves to it.
    if (rows.isEmpty())
        return;
    QString title, text;
    const int key = int(m_list->GetItemData(rows.first()));
    if (MemoDao::GetMemo(key, title, text) < 0)
        return;
    // Set only after the read succeeded, because m_curKey must name the memo whose text is in the
    // editor; OnUpdate writes by it.
    m_curKey = key;
    m_curRow = rows.first();
    m_filling = true;
    m_title->setText(title);
    m_text->setPlainText(MemoTextForEdit(text));
    m_filling = false;
    m_update->setEnabled(false);
}

void CDlgMemoAdmin::OnUpdate()
{
    if (m_curKey < 0)
        return;
    if (!MemoDao::UpdateMemo(m_curKey, m_title->text(), MemoTextForStore(m_text->toPlainText())))
        return;
    // The row is looked up by key, so it is found even if it has moved since it was loaded. Only
    // the title cell can have changed, as an update leaves the date alone.
    for (int i = 0; i < m_list->GetItemCount(); ++i)
        if (m_list->GetItemData(i) == m_curKey)
            m_list->SetItemText(i, 1, m_title->text());
    m_update->setEnabled(false);
}

void CDlgMemoAdmin::OnDelete()
{
    const QList<int> rows = m_list->GetSelectedRows();
    if (rows.isEmpty())
        return;
    const int row = rows.first();
    if (AppMessageBox(m_list->GetItemText(row, 1) + u"\n\n삭제하겠습니까?"_s, MB_YESNO) == IDNO)
        return;
    // The store comes first: if the delete fails, the list and the editor still show the memo.
    if (!MemoDao::DeleteMemo(int(m_list->GetItemData(row))))
        return;
    m_filling = true;
    m_title->clear();
    m_text->clear();
    m_filling = false;
    m_update->setEnabled(false);
    // Removing the selected row can move the selection to a neighbour, and OnListItemChanged would
    // load that memo into the editor just cleared. The flag holds this off until the row is gone.
    m_loaded = false;
    m_list->DeleteItem(row);
    m_loaded = true;
    m_curKey = -1;
    m_curRow = -1;
}

void CDlgMemoAdmin::OnExport()
{
    // The export covers the rows listed, whatever is selected, so after a search only the memos
    // found are written.
    const int n = m_list->GetItemCount();
    if (n == 0) {
        AppMessageBox(u"메모가 없습니다."_s);
        return;
    }
    // Neither button is checked at the start, so the user has to choose once.
    if (!m_oneFile->isChecked() && !m_perDay->isChecked()) {
        AppMessageBox(u"저장 방식을 선택하세요."_s);
        return;
    }
    auto utf16 = [](const QString& s) {
        QStringEncoder enc(QStringEncoder::Utf16LE);
        return QByteArray(enc.encode(s));
    };
    // The byte order mark for UTF-16LE. The encoder above does not write one by default, so it is
    // put in front once per file.
    const QByteArray bom("\xFF\xFE", 2);
    if (m_oneFile->isChecked()) {
        const QString path = ui::PickSaveFile(this, u"메모 내보내기"_s, QString(), QString());
        if (path.isEmpty())
            return;
        QByteArray bytes = bom;
        for (int i = 0; i < n; ++i) {
            QString title, text;
            // A memo that cannot be read is left out and the export goes on with the rest.
            if (MemoDao::GetMemo(int(m_list->GetItemData(i)), title, text) < 0)
                continue;
            // The stored text already has "\r\n" line ends, so it goes out unconverted and matches
            // those added here.
            bytes += utf16(u"[%1] %2\r\n%3\r\n"_s.arg(m_list->GetItemText(i, 0), title, text));
        }
        SaveError why;
        if (!SaveWholeFile(path, bytes, &why)) {
            AppMessageBox(SaveFailedText(path, why, u"저장할 파일을 열지 못했습니다."_s));
            return;
        }
        Shell().OpenUrl(QUrl::fromLocalFile(path));
        return;
    }
    QString folder;
    if (!Shell().PickFolder(this, u"저장할 폴더를 선택하세요"_s, folder))
        return;
    // The three lists grow together, and only for memos that were read, so one index means the
    // same memo in all of them.
    QStringList dates, titles, texts;
    for (int i = 0; i < n; ++i) {
        QString title, text;
        if (MemoDao::GetMemo(int(m_list->GetItemData(i)), title, text) < 0)
            continue;
        dates << m_list->GetItemText(i, 0);
        titles << title;
        texts << text;
    }
    const QStringList names = MemoExportFileNames(dates, titles);
    const QDir dir(folder);
    // The user named the folder, not these files: replacing one is asked
    // first. A folder of that name is not replaced (it fails below).
    QStringList existing;
    for (const QString& name : names) {
        const QFileInfo info(dir.filePath(name));
        // exists() follows links and is false for a link whose target is gone; isSymLink() catches
        // that case, so such a link is asked about as well.
        if (info.isSymLink() || (info.exists() && !info.isDir()))
            existing << name;
    }
    // One question covers all the files and comes before the first write, so any answer but yes
    // leaves the folder untouched. With 7 files in the way, 5 are named, "..." follows and the
    // count says 7.
    if (!existing.isEmpty()) {
        QString listed = existing.mid(0, 5).join(u'\n');
        if (existing.size() > 5)
            listed += u"\n..."_s;
        if (AppMessageBox(u"%1\n\n같은 이름의 파일이 이미 %2개 있습니다.\n바꾸시겠습니까?"_s.arg(listed).arg(existing.size()),
                          MB_YESNO | MB_ICONWARNING)
            != IDYES)
            return;
    }
    int failed = 0;
    QString failedPath;
    SaveError why;
    // A failure does not stop the loop; the remaining memos are still tried.
    for (int i = 0; i < names.size(); ++i) {
        const QString path = dir.filePath(names[i]);
        SaveError error;
        if (SaveWholeFile(path, bom + utf16(texts[i]), &error))
            continue;
        // One error is reported for all. The first is kept unless a later one is the first to say
        // the disk is full: after "no access", "disk full", "disk full" the second is shown.
        // failed++ stands first, so each failure is counted.
        if (failed++ == 0 || (IsDiskFullError(error.systemError) && !IsDiskFullError(why.systemError))) {
            failedPath = path;
            why = error;
        }
    }
    if (failed > 0) {
        const QString count = u"%1개의 메모를 저장하지 못했습니다."_s.arg(failed);
        AppMessageBox(IsDiskFullError(why.systemError) ? count + u"\n\n"_s + SaveFailedText(failedPath, why)
                                                       : SaveFailedText(failedPath, why, count));
        return;
    }
    // Reached only when no file failed.
    Shell().OpenUrl(QUrl::fromLocalFile(folder));
}

} // namespace sorami::screens::calendar
