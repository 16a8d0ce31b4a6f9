/*
 * Imports a card or bank statement from a spreadsheet: RunExcelImport reads the picked file into a
 * table, the dialog maps table columns to five fields, and the rows with a usable date go on to
 * RunOutgoingsOnImport. The mapping lives in m_columns, the parsed rows in m_rows, and the preview
 * list shows m_rows index for index. Choosing a preset loads the mapping and refills the preview;
 * changing a column, the order, the account or the user writes straight back to the selected
 * preset. OnImport works from the parsed rows, so the preview has to be up to date before it runs.
 */
#include "screens/import/ExcelImportDlg.h"

#include "screens/Services.h"
#include "screens/ShellContext.h"
#include "screens/common/Fillers.h"

#include "DB/SMDao.h"
#include "DB/autocomp/ItemAutoComp.h"
#include "controls/Appearance.h"
#include "controls/DbListCtrl.h"
#include "controls/ListHelpers.h"
#include "controls/SmallDialogs.h"
#include "controls/UiServices.h"
#include "core/AppServices.h"
#include "core/Settings.h"
#include "core/Utility.h"
#include "import/ExcelImportData.h"
#include "import/ListImport.h"
#include "qpx/Config.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace sorami::screens {

namespace {

// The settings section holds "size" (how many presets), "last" (the one chosen last) and one line
// per preset under the keys "0", "1" and so on.
const QString kSection = u"import"_s;
const QString kNoHeadingsText =
    u"엑셀 파일의 첫 행에서 열 제목을 읽지 못했거나 그 아래에 읽을 행이 없습니다.\n"
    u"첫 행에는 이용일시, 가맹점명, 이용금액 같은 열 제목이 있고, 바로 아래 행부터 이용 내역이 이어져야 합니다.\n"
    u"열 제목 위에 카드 이름 같은 제목 행이나 빈 행이 있으면 그 행들을 지우고 저장한 뒤 다시 가져와 주세요."_s;
// Indexed by field number, as are captions, headings, formats and kinds below. The same number is
// the field's column in the preview list, so a reordering has to reach them all.
constexpr ExcelImportId kFieldComboIds[5] = {ExcelImportId::DateField, ExcelImportId::ShopField, ExcelImportId::ExpenseField,
                                             ExcelImportId::IncomeField, ExcelImportId::KindField};

// The width comes from a minimum number of characters rather than from the longest entry, so a
// long heading in the statement does not push the dialog wider.
QComboBox* MakeCombo(QWidget* parent, ExcelImportId id)
{
    auto* c = new QComboBox(parent);
    CDialog::SetId(c, id);
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMinimumContentsLength(14);
    return c;
}

QLabel* MakeLabel(QWidget* parent, const QString& text, std::optional<ControlId> id = std::nullopt)
{
    auto* l = new QLabel(text, parent);
    if (id)
        CDialog::SetId(l, *id);
    return l;
}

} // namespace

// Builds the widgets, the layout and the connections; the list's columns and the combos' entries
// come later, in OnInitDialog.
CExcelImportDlg::CExcelImportDlg(const CListImport& table, CExcelImportData& data, QWidget* parent)
    : CResizingDialog(203, parent), m_table(table), m_data(data)
{
    setWindowTitle(u"엑셀파일에서 가져오기"_s);
    // The layout below does what the anchors of a fixed-geometry dialog
    // would: the preview grows both ways, the totals and the buttons follow
    // the bottom edge, everything else stays.

    m_presetCombo = MakeCombo(this, ExcelImportId::Preset);
    QPushButton* del = MakeButton(this, ExcelImportId::DeletePreset, u"삭제"_s);
    QPushButton* add = MakeButton(this, ExcelImportId::AddPreset, u"추가"_s);
    QPushButton* help = MakeButton(this, ExcelImportId::Help, u"도움말"_s);
    m_reverseCheck = new QCheckBox(u"이용일시 역순으로"_s, this);
    SetId(m_reverseCheck, ExcelImportId::Reverse);
    m_account = MakeCombo(this, ExcelImportId::Account);
    m_account->setMinimumContentsLength(22);
    m_user = MakeCombo(this, ExcelImportId::User);
    for (int f = 0; f < 5; ++f)
        m_fieldCombos[f] = MakeCombo(this, kFieldComboIds[f]);
    m_list = new CDbListCtrl(this);
    SetId(m_list, ExcelImportId::List);
    m_list->SetSingleSelection(true);
    m_list->SetGridLines(true);
    // Row r of the list must stay row r of m_rows: ShowField writes by that index and OnImport
    // reads the list by it. Sorting would break the match.
    m_list->EnableSort(false);
    m_expenseSum = MakeLabel(this, u"지출합계: "_s, ExcelImportId::ExpenseSum);
    m_incomeSum = MakeLabel(this, u"수입합계: "_s, ExcelImportId::IncomeSum);
    QPushButton* ok = MakeButton(this, ExcelImportId::Import, u"가져오기"_s);
    ok->setDefault(true);
    QPushButton* cancel = MakeButton(this, ExcelImportId::Cancel, u"취소"_s);

    // Layout: presets and the options on top, the five columns in three rows,
    // the hint, the preview, the totals and the buttons.
    auto* top = new QHBoxLayout;
    top->addWidget(m_presetCombo, 1);
    top->addWidget(del);
    top->addWidget(add);
    top->addSpacing(12);
    top->addWidget(m_reverseCheck);
    top->addStretch();
    top->addWidget(help);

    auto* who = new QHBoxLayout;
    who->addWidget(MakeLabel(this, u"계정 선택  :"_s, ExcelImportId::AccountLabel));
    who->addWidget(m_account, 2);
    who->addSpacing(12);
    who->addWidget(MakeLabel(this, u"사람 선택  :"_s, ExcelImportId::UserLabel));
    who->addWidget(m_user, 1);
    who->addStretch();

    auto* fields = new QGridLayout;
    const QString captions[5] = {u"이용일시 선택(필수): "_s, u"가명점명 선택(필수): "_s, u"지출금액 선택(필수): "_s,
                                 u"입금금액 선택(옵션): "_s, u"분류(옵션): "_s};
    // Two to a row: three would not fit a screen 800 pixels wide.
    for (int f = 0; f < 5; ++f) {
        // Label and combo take neighbouring grid columns: field 3 goes to row 1, columns 2 and 3,
        // and field 4 to row 2, columns 0 and 1.
        fields->addWidget(MakeLabel(this, captions[f]), f / 2, f % 2 * 2);
        fields->addWidget(m_fieldCombos[f], f / 2, f % 2 * 2 + 1);
    }
    fields->setColumnStretch(1, 1);
    fields->setColumnStretch(3, 1);
    auto* hint = MakeLabel(this, u"지출금액인 -(마이너스)이면 수입으로 계산됩니다.  분류는 항목을 자동으로 판단하는데 도움을 줍니다."_s);
    hint->setWordWrap(true);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_expenseSum);
    bottom->addSpacing(24);
    bottom->addWidget(m_incomeSum);
    bottom->addStretch();
    bottom->addWidget(ok);
    bottom->addWidget(cancel);

    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addLayout(who);
    v->addLayout(fields);
    v->addWidget(hint);
    v->addWidget(m_list, 1);
    v->addLayout(bottom);
    // The designed size, the least the dialog takes, fits a screen of
    // 800x600 with the window's frame.
    resize(760, 540);

    // QComboBox::activated and QCheckBox::clicked come from the user, not from setCurrentIndex or
    // setChecked. OnPresetChanged can therefore set the controls without saving the preset again,
    // and code that selects a preset itself has to call OnPresetChanged.
    connect(m_presetCombo, &QComboBox::activated, this, [this] { OnPresetChanged(); });
    for (int f = 0; f < 5; ++f)
        connect(m_fieldCombos[f], &QComboBox::activated, this, [this, f] { OnColumnChanged(f); });
    connect(m_account, &QComboBox::activated, this, [this] { OnAccountChanged(); });
    connect(m_user, &QComboBox::activated, this, [this] { OnUserChanged(); });
    connect(add, &QPushButton::clicked, this, [this] { OnAddPreset(); });
    connect(del, &QPushButton::clicked, this, [this] { OnDeletePreset(); });
    connect(m_reverseCheck, &QCheckBox::clicked, this, [this] { OnReverseChanged(); });
    connect(help, &QPushButton::clicked, this, [this] { OnHelp(); });
    connect(ok, &QPushButton::clicked, this, [this] { OnImport(); });
    connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
}

// Reads a stored line by position: name, date, memo, expense, reverse flag, account, user, income,
// item. "A|0|1|3|1|7|2|-1|4" gives date column 0, memo 1, expense 3, reversed order, account 7,
// user 2, no income column and item column 4. Parts missing at the end keep the defaults of
// Preset, and a line without a bar gives an empty name.
CExcelImportDlg::Preset CExcelImportDlg::ParsePresetLine(const QString& line)
{
    Preset p;
    const int bar = line.indexOf(u'|');
    p.name = bar < 0 ? QString() : line.left(bar);
    const QStringList parts = line.split(u'|');
    // The null entry keeps the place of the reverse flag, part 4, which the loop handles apart and
    // so does not dereference.
    int* const numbers[8] = {&p.date, &p.memo, &p.expense, nullptr, &p.account, &p.user, &p.income, &p.item};
    for (int i = 1; i < 9 && i < parts.size(); ++i) {
        const int v = ParseInt(parts[i]);
        if (i == 4)
            p.reverse = v == 1;
        else
            *numbers[i - 1] = v;
    }
    return p;
}

// Gives the day in the form FormatStoredDate writes, or a null string when AcceptedDay refuses the
// cell.
QString CExcelImportDlg::AcceptedDate(const QString& cell, QString* normalised)
{
    const QDate day = AcceptedDay(cell, normalised);
    return day.isValid() ? FormatStoredDate(day) : QString();
}

// Reduces the date styles of statements to dashes before parsing. "2024/07/10 13:20" loses its
// time at the blank and becomes "2024-07-10"; "2024년7월10일" becomes "2024-7-10". The result is an
// invalid QDate when the text does not parse or the year lies outside 1900 to 2100.
QDate CExcelImportDlg::AcceptedDay(const QString& cell, QString* normalised)
{
    QString d = cell.trimmed();
    const int blank = d.indexOf(u' ');
    if (blank >= 0)
        d.truncate(blank);
    d.replace(u'/', u'-');
    d.replace(u"년"_s, u"-"_s);
    d.replace(u"월"_s, u"-"_s);
    d.remove(u"일"_s);
    d.replace(u'.', u'-');
    d.remove(u' ');
    // Handed back before the parse, so that a refused cell still has a text for OnImport's list of
    // bad rows.
    if (normalised)
        *normalised = d;
    int y = 0, m = 0, day = 0;
    if (!ParseDate(d, y, m, day) || y < 1900 || y > 2100)
        return QDate();
    return QDate(y, m, day);
}

// The order matters: the columns, presets, headings, accounts and users must be in place before
// OnPresetChanged selects among them and fills the preview.
bool CExcelImportDlg::OnInitDialog()
{
    CResizingDialog::OnInitDialog();
    const QString headings[5] = {u"이용일시"_s, u"가맹점명(메모)"_s, u"이용금액(지출)"_s, u"입금금액(수입)"_s,
                                 u"분류(항목)"_s};
    const int formats[5] = {LVCFMT_LEFT, LVCFMT_LEFT, LVCFMT_RIGHT, LVCFMT_RIGHT, LVCFMT_LEFT};
    // The date shows as the statement has it; the amounts that are numbers
    // as amounts.
    const CellKind kinds[5] = {CellKind::Text, CellKind::Text, CellKind::Money, CellKind::Money, CellKind::Text};
    for (int c = 0; c < 5; ++c)
        m_list->InsertColumn(c, ListColumn{headings[c], 100, formats[c], kinds[c]});

    // A preset's position is the same in m_presets, in the combo and in its settings key; saving
    // and deleting rely on that.
    const int size = GetIniInt(kSection, u"size"_s, 0);
    for (int i = 0; i < size; ++i) {
        const QString line = GetIniString(kSection, QString::number(i));
        m_presets.append(line);
        m_presetCombo->addItem(ParsePresetLine(line).name);
    }
    // With presets stored, a missing "last" or one past the end falls back to the first: size 3
    // and last 5 select preset 0. With none stored, nothing is selected.
    int last = GetIniInt(kSection, u"last"_s, -1);
    if (size > 0 && (last == -1 || last >= size))
        last = 0;
    m_presetCombo->setCurrentIndex(last >= 0 && last < size ? last : -1);

    // The entries are the table's first row in column order, so a combo index is also a table
    // column.
    for (int f = 0; f < 5; ++f) {
        for (int c = 0; c < m_table.GetColumnCount(); ++c)
            m_fieldCombos[f]->addItem(m_table.GetCell(0, c));
    }
    // The entry for "none" goes in last, at the index just past the table's columns.
    // OnColumnChanged and UpdateSums recognise it by that position.
    m_fieldCombos[IncomeField]->addItem(u"<없음>"_s);
    m_fieldCombos[ItemField]->addItem(u"<없음>"_s);

    m_reverseCheck->setChecked(m_reverse);
    AccountDao::FillAccountCombos(m_account, nullptr, nullptr, nullptr);
    m_account->setCurrentIndex(m_account->count() > 0 ? 0 : -1);
    m_user->clear();
    UsersDao::FillUserCombo(m_user);
    m_user->setCurrentIndex(m_user->count() > 0 ? 0 : -1);

    if (m_presetCombo->currentIndex() >= 0) {
        OnPresetChanged();
    } else {
        // Qt selects the first entry added to an empty combo; clearing that keeps the combos from
        // showing a mapping nobody chose.
        for (QComboBox* c : m_fieldCombos)
            c->setCurrentIndex(-1);
        FillPreview();
    }
    SizeColumns();
    m_list->PersistColumnWidths(true, u"excelImport"_s);
    GetFontManager().ApplyFont(this);
    return true;
}

int CExcelImportDlg::FittingWidth(int column) const
{
    // The header and the content; a long statement is measured on its first
    // rows only.
    const QFontMetrics fm(m_list->font());
    const QFontMetrics hfm(m_list->horizontalHeader()->font());
    const int rows = qMin(m_list->GetItemCount(), 500);
    constexpr int kMaxWidth = 400;
    // The widest of the heading plus 24 pixels and the measured texts plus 16, cut off at 400: a
    // heading of 60 and a longest text of 120 give 136.
    int w = hfm.horizontalAdvance(m_list->GetColumnTitle(column)) + 24;
    for (int r = 0; r < rows; ++r) {
        // A text far wider than the column may be measured by its start
        // alone (a cell can hold thousands of characters).
        const QString text = m_list->GetItemText(r, column);
        w = qMax(w, fm.horizontalAdvance(text, int(qMin<qsizetype>(text.size(), kMaxWidth))) + 16);
    }
    return qMin(w, kMaxWidth);
}

void CExcelImportDlg::SizeColumns()
{
    for (int c = 0; c < 5; ++c)
        m_list->SetColumnWidth(c, FittingWidth(c));
}

void CExcelImportDlg::WidenColumn(int column)
{
    // A column mapped anew keeps its width unless its texts no longer fit.
    const int w = FittingWidth(column);
    if (w > m_list->GetColumnWidth(column))
        m_list->SetColumnWidth(column, w);
}

// The key stored with the selected entry, or -1 without a selection; the -1 goes as it is into
// presets and into the import data.
int CExcelImportDlg::ComboData(QComboBox* combo) const
{
    return combo->currentIndex() >= 0 ? combo->currentData().toInt() : -1;
}

// Writes the nine parts in the positions ParsePresetLine reads. A new part belongs at the end, or
// the lines already stored would be read wrongly.
QString CExcelImportDlg::PresetLine(const QString& name) const
{
    return u"%1|%2|%3|%4|%5|%6|%7|%8|%9"_s.arg(name)
        .arg(m_columns[DateField])
        .arg(m_columns[MemoField])
        .arg(m_columns[ExpenseField])
        .arg(m_reverse ? 1 : 0)
        .arg(ComboData(m_account))
        .arg(ComboData(m_user))
        .arg(m_columns[IncomeField])
        .arg(m_columns[ItemField]);
}

// Skips the heading row 0. With 5 table rows, shown rows 0 to 3 are table rows 1 to 4, or 4 to 1
// when reversed.
int CExcelImportDlg::TableRow(int shownRow) const
{
    const int n = m_table.GetRowCount();
    return m_reverse ? n - 1 - shownRow : shownRow + 1;
}

// Parses one cell into the row, so that the preview, the sums and the import share one reading.
// The column may be -1 for an unmapped field, or one this table lacks when a preset was made for a
// wider file; a change to GetCell has to allow for both.
void CExcelImportDlg::ReadField(PreviewRow& row, int tableRow, int field) const
{
    const QString cell = m_table.GetCell(tableRow, m_columns[field]);
    switch (field) {
    case DateField:
        row.date = cell;
        row.day = AcceptedDay(cell, &row.normalised);
        break;
    case MemoField:
        row.memo = cell;
        break;
    case ExpenseField:
        row.expense = StatementAmount::FromCell(cell);
        break;
    case IncomeField:
        row.income = StatementAmount::FromCell(cell);
        break;
    default:
        row.item = cell;
        break;
    }
}

// Copies one field of m_rows to the list; ReadField must have filled it first.
void CExcelImportDlg::ShowField(int shown, int field)
{
    const PreviewRow& row = m_rows[size_t(shown)];
    const auto amount = [&](const StatementAmount& a) {
        // A number shows as an amount; a blank, a dash or a text that is no
        // number as read.
        if (a.IsNumber())
            m_list->SetItemValue(shown, field, a.value);
        else
            m_list->SetItemText(shown, field, a.text);
    };
    switch (field) {
    case DateField:
        m_list->SetItemText(shown, field, row.date);
        break;
    case MemoField:
        m_list->SetItemText(shown, field, row.memo);
        break;
    case ExpenseField:
        amount(row.expense);
        break;
    case IncomeField:
        amount(row.income);
        break;
    default:
        m_list->SetItemText(shown, field, row.item);
        break;
    }
}

void CExcelImportDlg::OnPresetChanged()
{
    const int s = m_presetCombo->currentIndex();
    if (s < 0 || s >= m_presets.size())
        return;
    const Preset p = ParsePresetLine(m_presets[s]);
    // The columns are kept as stored even when this table lacks them. A preset with expense column
    // 6 on a table of 4 columns shows an empty combo, yet m_columns still holds 6, and a later
    // save writes 6 back.
    m_columns[DateField] = p.date;
    m_columns[MemoField] = p.memo;
    m_columns[ExpenseField] = p.expense;
    m_columns[IncomeField] = p.income;
    m_columns[ItemField] = p.item;
    m_reverse = p.reverse;
    for (int f = 0; f < 5; ++f) {
        const int c = m_columns[f];
        // A column the table lacks (or -1) leaves the combo without a
        // selection; "<없음>" is never selected by index here.
        m_fieldCombos[f]->setCurrentIndex(c >= 0 && c < m_table.GetColumnCount() ? c : -1);
    }
    m_reverseCheck->setChecked(m_reverse);
    SelectComboByData(m_account, p.account);
    SelectComboByData(m_user, p.user);
    // Runs after the combos are set, because UpdateSums looks at the income combo to decide how to
    // count.
    FillPreview();
    WriteIniInt(kSection, u"last"_s, s);
}

// Rebuilds the parsed rows and the list together, which keeps their indexes equal.
void CExcelImportDlg::FillPreview()
{
    m_list->DeleteAllItems();
    m_rows.clear();
    const int n = m_table.GetRowCount();
    // Without this exit an empty table would make n - 1 negative, and its conversion to size_t an
    // enormous size. A table with headings alone passes and gives zero rows.
    if (n == 0) {
        UpdateSums();
        return;
    }
    m_rows.resize(size_t(n - 1));
    for (int shown = 0; shown < n - 1; ++shown) {
        const int r = TableRow(shown);
        m_list->InsertItem(shown, QString());
        for (int f = 0; f < 5; ++f) {
            ReadField(m_rows[size_t(shown)], r, f);
            ShowField(shown, f);
        }
    }
    UpdateSums();
}

void CExcelImportDlg::OnColumnChanged(int field)
{
    QComboBox* combo = m_fieldCombos[field];
    int column = combo->currentIndex();
    // With 4 table columns these two combos have 5 entries, and index 4 means no column. The other
    // three lack that entry, so their last index is a real column.
    if ((field == IncomeField || field == ItemField) && column == combo->count() - 1)
        column = -1;
    m_columns[field] = column;
    SaveCurrentPreset();
    // The row order has not changed, so re-reading this one field is enough; the other fields stay
    // as parsed.
    for (int shown = 0; shown < int(m_rows.size()); ++shown) {
        ReadField(m_rows[size_t(shown)], TableRow(shown), field);
        ShowField(shown, field);
    }
    WidenColumn(field);
    UpdateSums();
}

// Refills everything, since a shown row now comes from a different table row. The rows are also
// handed to the import in this order.
void CExcelImportDlg::OnReverseChanged()
{
    m_reverse = m_reverseCheck->isChecked();
    SaveCurrentPreset();
    FillPreview();
}

void CExcelImportDlg::OnAccountChanged()
{
    SaveCurrentPreset();
    UpdateSums();
}

void CExcelImportDlg::OnUserChanged() { SaveCurrentPreset(); }

// Overwrites the selected preset at once, keeping its name. Without a selected preset nothing is
// stored, and the choices last as long as the dialog. m_presets is updated too, because
// OnPresetChanged reads the line from there rather than from the settings.
void CExcelImportDlg::SaveCurrentPreset()
{
    const int s = m_presetCombo->currentIndex();
    if (s < 0 || s >= m_presets.size())
        return;
    const QString line = PresetLine(ParsePresetLine(m_presets[s]).name);
    WriteIniString(kSection, QString::number(s), line);
    m_presets[s] = line;
}

void CExcelImportDlg::OnAddPreset()
{
    CDlgInput input(u"카드명"_s, QString(), this);
    if (input.DoModal() != IDOK)
        return;
    const QString name = input.text;
    // A "|" would split the stored line at the wrong place.
    if (name.contains(u'|')) {
        AppMessageBox(u"카드명에는 '|' 문자를 쓸 수 없습니다."_s, MB_OK | MB_ICONWARNING);
        return;
    }
    const QString line = PresetLine(name);
    // The old size is the first free key: with presets 0 to 2 the new line goes under "3" and the
    // size becomes 4. The line is written before the size, so the size does not count a line that
    // is not there yet.
    const int n = GetIniInt(kSection, u"size"_s, 0);
    WriteIniString(kSection, QString::number(n), line);
    WriteIniInt(kSection, u"size"_s, n + 1);
    m_presetCombo->addItem(name);
    m_presetCombo->setCurrentIndex(m_presetCombo->count() - 1);
    m_presets.append(line);
}

void CExcelImportDlg::OnDeletePreset()
{
    const int s = m_presetCombo->currentIndex();
    if (s < 0 || s >= m_presets.size())
        return;
    const QString name = ParsePresetLine(m_presets[s]).name;
    if (AppMessageBox(name + u"\n\n삭제하겠습니까?"_s, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    m_presetCombo->removeItem(s);
    m_presets.removeAt(s);
    // The later presets move down one key. Deleting 1 of 0, 1, 2 writes the old 2 under "1" and
    // sets the size to 2; the leftover key "2" is not read, as loading stops at the size.
    WriteIniInt(kSection, u"size"_s, int(m_presets.size()));
    for (int i = 0; i < m_presets.size(); ++i)
        WriteIniString(kSection, QString::number(i), m_presets[i]);
    // Selects the preset before the deleted one, or the new first one. When none is left, the
    // mapping and the preview stay as they were.
    const int select = s > 0 ? s - 1 : 0;
    if (!m_presets.isEmpty()) {
        m_presetCombo->setCurrentIndex(select);
        OnPresetChanged();
    } else {
        m_presetCombo->setCurrentIndex(-1);
    }
}

void CExcelImportDlg::UpdateSums()
{
    double expense = 0, income = 0;
    const int incomeSel = m_fieldCombos[IncomeField]->currentIndex();
    // No selection and the "none" entry at the end both count as having no income column.
    const bool incomeColumn = incomeSel >= 0 && incomeSel != m_fieldCombos[IncomeField]->count() - 1;
    // The amounts as read (a text that is no number adds nothing).
    for (const PreviewRow& r : m_rows) {
        // Amounts above zero make up the expense total, so 10,000 and -3,000 give 10,000 there.
        const double e = r.expense.value;
        if (e > 0)
            expense += e;
        if (incomeColumn)
            income += r.income.value;
        else if (e < 0)
            income += e;
    }
    m_expenseSum->setText(u"지출합계(음수제외): "_s + FormatMoney(expense));
    m_incomeSum->setText(u"수입합계: "_s + FormatMoney(income));
}

// Sends the dialog's OK through the same checks as the import button.
void CExcelImportDlg::OnOK() { OnImport(); }

// Hands over the accepted rows and closes the dialog. It stays open when the user declines to go
// on without the bad rows or when no row has a usable date, so that another column can be chosen.
void CExcelImportDlg::OnImport()
{
    m_data.accountKey = ComboData(m_account);
    m_data.userKey = ComboData(m_user);
    // Starts from nothing, so that a second try does not add to the rows of the first.
    m_data.ClearRows();

    int bad = 0;
    int accepted = 0;
    QString badText;
    // The rows as read, their days and amounts as they were read.
    for (int r = 0; r < int(m_rows.size()); ++r) {
        const PreviewRow& row = m_rows[size_t(r)];
        const QString memo = row.memo.trimmed();
        if (row.day.isValid()) {
            m_data.AddRow({row.day, memo, row.expense, row.income, row.item});
            ++accepted;
        } else {
            // Lists the first ten bad rows while counting them all: 25 bad rows give 10 lines and
            // the number 25. The number in a line is the preview row, counted from 1. The texts go
            // in through one arg call, so a "%3" inside a cell is not taken for a placeholder.
            if (++bad <= 10)
                badText += u"%1 번째라인 > %2 %3 (%4)\n"_s.arg(r + 1).arg(
                    row.normalised, memo, m_list->GetItemText(r, ExpenseField).trimmed());
        }
    }
    // The rows whose date was not understood are listed first, even when
    // none is left to import.
    if (bad > 0) {
        const QString q = u"%1 건, 날짜를 제대로 인식하지 못했습니다.\n날짜는 2014-07-10 과 같은 형식이어야 합니다.\n"
                          u"제외하고 계속 진행하겠니까?\n\n"_s.arg(bad)
                          + badText;
        if (AppMessageBox(q, MB_YESNO | MB_ICONQUESTION) != IDYES) {
            // The good rows were already added during the loop, so declining has to empty the data
            // again.
            m_data.ClearRows();
            return;
        }
    }
    if (accepted == 0) {
        m_data.ClearRows();
        AppMessageBox(u"가져올 수 있는 행이 없습니다.\n날짜 열을 확인해 주세요. 날짜는 2014-07-10 과 같은 형식이어야 합니다."_s,
                      MB_OK | MB_ICONWARNING);
        return;
    }
    LoadItemAutoComp(1);
    EndDialog(IDOK);
}

void CExcelImportDlg::OnHelp()
{
    const QString url = qpx::ServerUrl(u"sorami/help/import.htm"_s);
    if (url.isEmpty()) {
        AppMessageBox(u"웹 서버 주소가 설정되어 있지 않습니다."_s, MB_OK | MB_ICONINFORMATION);
        return;
    }
    Shell().OpenUrl(QUrl(url));
}

// Runs the import from picking the file to the final step. False when the user cancels, the file
// cannot be read or the dialog ends without OK; otherwise the answer of RunOutgoingsOnImport.
bool RunExcelImport(QWidget* owner)
{
    const QString path = ui::PickOpenFile(
        owner, u"엑셀 가져오기"_s, QString(),
        ui::QtFilterFromWindows(u"MS Excel files (*.xls, *.xlsx) |*.xls;*.xlsx| All Files(*.*)|*.*||"_s));
    if (path.isEmpty())
        return false;
    CListImport table;
    CListImport::SetReportUser(g_CurrentUserId);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool read = table.Read(path);
    // Restored before any message box below, so that the user does not answer one under a wait
    // cursor.
    QApplication::restoreOverrideCursor();
    if (!read) {
        table.ReportFailure(path);
        return false;
    }
    // The first row is read as the headings, whatever it holds; a statement
    // with a title above them gives a column of the title and no rows.
    if (table.FirstRowLacksHeadings())
        AppMessageBox(kNoHeadingsText, MB_OK | MB_ICONINFORMATION);
    // Owned here and filled by the dialog's OnImport; it has to outlive the dialog because the
    // next step reads it.
    CExcelImportData data;
    data.SetFileName(path);
    CExcelImportDlg dlg(table, data, owner);
    if (dlg.DoModal() != CDialog::IDOK)
        return false;
    return RunOutgoingsOnImport(owner, data);
}

} // namespace sorami::screens
