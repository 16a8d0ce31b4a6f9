/*
 * Builds the options dialog and moves values between its controls and the settings variables. The
 * constructor creates, numbers and wires the controls; OnInitDialog fills the combo boxes first
 * and binds afterwards, because binding looks the stored value up in the control at once. From
 * then on the bound values are edited in the controls alone until OnOK checks the day, calls Apply
 * and only then announces the change, so that whoever reads again finds the new values. The font
 * travels beside the bindings in m_fontName and m_fontSize, while the fee category and the palette
 * are stored by their own editors, whatever this dialog ends with.
 */
#include "screens/options/DlgOption.h"
#include "screens/common/Fillers.h"

#include "screens/options/ChangeColorDlg.h"

#include "screens/Services.h"
#include "DB/autocomp/ItemAutoComp.h"
#include "screens/ShellContext.h"
#include "DB/AccountDao.h"
#include "DB/DataChange.h"
#include "DB/ItemDao.h"
#include "core/AppServices.h"
#include "controls/Appearance.h"
#include "core/Settings.h"
#include "core/Utility.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace sorami::screens {

namespace {

// The id is what GetDlgItem later finds the box by, so a box without one could not be bound. The
// parent owns the box.
QCheckBox* MakeCheck(QWidget* parent, OptionId id, const QString& text)
{
    auto* c = new QCheckBox(text, parent);
    CDialog::SetId(c, id);
    return c;
}

} // namespace

// --- CDlgVariableWrapper --------------------------------------------------------

void CDlgVariableWrapper::Fill(const Item& item)
{
    // A binding whose control is not in the dialog is passed over here without notice.
    QWidget* w = m_dialog->GetDlgItem(item.controlId);
    if (!w)
        return;
    // The kind alone tells which type the untyped pointer is cast back to, so it must match what
    // the Bind method stored: a CStringVariable for kind 2, a CIntVariable for the others.
    switch (item.kind) {
    case 0:
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->setText(QString::number(static_cast<CIntVariable*>(item.variable)->Get()));
        break;
    case 2: {
        const QString text = static_cast<CStringVariable*>(item.variable)->Get();
        // Both control types are accepted because the backup folder is shown in a label, not in an
        // edit.
        if (auto* l = qobject_cast<QLabel*>(w))
            l->setText(text);
        else if (auto* e = qobject_cast<QLineEdit*>(w))
            e->setText(text);
        break;
    }
    case 3:
        // findData gives -1 for a key that has no row, which leaves the combo without a selection.
        // A stored account key 7 that is not among the rows shows an empty box.
        if (auto* c = qobject_cast<QComboBox*>(w))
            c->setCurrentIndex(c->findData(static_cast<CIntVariable*>(item.variable)->Get()));
        break;
    case 4:
        if (auto* c = qobject_cast<QComboBox*>(w)) {
            // The value is a row number, valid from 0 to count - 1. With three rows, 2 selects the
            // last one, while 3 or -1 selects nothing.
            const int v = static_cast<CIntVariable*>(item.variable)->Get();
            c->setCurrentIndex(v >= 0 && v < c->count() ? v : -1);
        }
        break;
    case 5:
        if (auto* b = qobject_cast<QCheckBox*>(w))
            b->setChecked(static_cast<CIntVariable*>(item.variable)->Get() != 0);
        break;
    default:
        break;
    }
}

// The item keeps the variable's address, not a copy of its value, so the variable has to outlive
// this object. The same holds for the other Bind methods.
void CDlgVariableWrapper::BindIntEdit(ControlId controlId, CIntVariable& variable)
{
    m_items.append({0, controlId, &variable});
    Fill(m_items.last());
}

// Apply reads the text back from the same control, so setting a bound label's text is enough to
// change what OK stores.
void CDlgVariableWrapper::BindText(ControlId controlId, CStringVariable& variable)
{
    m_items.append({2, controlId, &variable});
    Fill(m_items.last());
}

// Stores the data of the selected row, not its position, so the rows may come in another order or
// number the next time.
void CDlgVariableWrapper::BindComboByData(ControlId controlId, CIntVariable& variable)
{
    m_items.append({3, controlId, &variable});
    Fill(m_items.last());
}

// Stores the position itself, so the order of the rows is part of what a saved value means:
// inserting a row in front would shift every stored choice.
void CDlgVariableWrapper::BindComboByIndex(ControlId controlId, CIntVariable& variable)
{
    m_items.append({4, controlId, &variable});
    Fill(m_items.last());
}

void CDlgVariableWrapper::BindCheck(ControlId controlId, CIntVariable& variable)
{
    m_items.append({5, controlId, &variable});
    Fill(m_items.last());
}

// The mirror of Fill. No range is checked here, so a caller that limits a value has to do it
// first, as OnOK does for the day.
void CDlgVariableWrapper::Apply()
{
    for (const Item& item : m_items) {
        // A null control needs no test of its own, since qobject_cast passes null through. A
        // number then becomes 0 and a text becomes empty, while the combo and check box kinds
        // leave their variable alone.
        QWidget* w = m_dialog->GetDlgItem(item.controlId);
        switch (item.kind) {
        case 0: {
            auto* e = qobject_cast<QLineEdit*>(w);
            static_cast<CIntVariable*>(item.variable)->Set(e ? ParseInt(e->text()) : 0);
            break;
        }
        case 2: {
            QString text;
            if (auto* l = qobject_cast<QLabel*>(w))
                text = l->text();
            else if (auto* e = qobject_cast<QLineEdit*>(w))
                text = e->text();
            static_cast<CStringVariable*>(item.variable)->Set(text);
            break;
        }
        case 3:
            // Without a selection currentData would be invalid and toInt would give 0, which could
            // pass for a real key. Storing -1 instead matches the data of the row for showing no
            // balance.
            if (auto* c = qobject_cast<QComboBox*>(w))
                static_cast<CIntVariable*>(item.variable)
                    ->Set(c->currentIndex() >= 0 ? c->currentData().toInt() : -1);
            break;
        case 4:
            // currentIndex is already -1 when nothing is selected, and Fill turns that back into
            // no selection.
            if (auto* c = qobject_cast<QComboBox*>(w))
                static_cast<CIntVariable*>(item.variable)->Set(c->currentIndex());
            break;
        case 5:
            // Any non-zero value ticks the box in Fill, but only 0 or 1 is written back: a stored
            // 5 becomes 1.
            if (auto* b = qobject_cast<QCheckBox*>(w))
                static_cast<CIntVariable*>(item.variable)->Set(b->isChecked() ? 1 : 0);
            break;
        default:
            break;
        }
    }
}

// --- CDlgOption -------------------------------------------------------------------

CDlgOption::CDlgOption(QWidget* parent) : CDialog(parent), CDlgVariableWrapper(this)
{
    setWindowTitle(u"옵션"_s);

    auto* oneInstance = MakeCheck(this, OptionId::OneInstance, u"소라미를 하나만 실행합니다."_s);
    auto* money4 = MakeCheck(this, OptionId::Money4Digit, u"금액은 4자리마다 , (쉼표)문자를 추가합니다."_s);
    auto* basisDay = new QLineEdit(this);
    SetId(basisDay, OptionId::BasisDay);
    basisDay->setMaximumWidth(basisDay->fontMetrics().horizontalAdvance(u"0000"_s) + 16);
    auto* autoUpdate = MakeCheck(this, OptionId::AutoUpdate, u"소라미 실행시에 버전 확인을 합니다."_s);

    m_calMode = new QComboBox(this);
    SetId(m_calMode, OptionId::CalMode);
    m_jango1 = new QComboBox(this);
    SetId(m_jango1, OptionId::Balance1);
    m_jango2 = new QComboBox(this);
    SetId(m_jango2, OptionId::Balance2);
    m_focus = new QComboBox(this);
    SetId(m_focus, OptionId::AmountFocus);
    // The account rows are added later and can be long. This policy takes the width from 12
    // characters instead of the longest row, so a long account name cannot stretch the dialog.
    for (QComboBox* c : {m_jango1, m_jango2})
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon), c->setMinimumContentsLength(12);
    m_calMode->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_calMode->setMinimumContentsLength(30);

    auto* autoComp = MakeCheck(this, OptionId::AutoComplete, u"항목 후보기능을 사용합니다."_s);
    auto* fillIn = MakeCheck(this, OptionId::LoginFillIn, u"자동로그인 켜 놓으면, 비밀번호를 채워넣기만 합니다."_s);
    auto* dollar = MakeCheck(this, OptionId::DollarCents, u"금액을 소수점 2자리까지 표시합니다. (화폐단위가 달러일 경우)"_s);
    auto* zero = MakeCheck(this, OptionId::AllowZero, u"금액이 0인 거래를 허용합니다."_s);
    auto* feeButton = CDialog::MakeButton(this, OptionId::FeeCategory, u"수수료발생시 항목 설정"_s);
    m_feeLabel = new QLabel(u"설정안됨"_s, this);
    SetId(m_feeLabel, OptionId::FeeLabel);
    m_feeLabel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_feeLabel->setAlignment(Qt::AlignCenter);
    auto* backup = MakeCheck(this, OptionId::Backup, u"종료시에 DB파일을 백업합니다."_s);
    m_backupLabel = new QLabel(this);
    SetId(m_backupLabel, OptionId::BackupFolder);
    m_backupLabel->setWordWrap(true);
    // Room for a path that wraps once (the label is in a row of buttons, so
    // the layout does not grow it by itself).
    m_backupLabel->setMinimumHeight(m_backupLabel->fontMetrics().lineSpacing() * 2 + 8);
    m_backupLabel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* backupButton = CDialog::MakeButton(this, OptionId::ChooseBackupFolder, u"백업폴더 설정"_s);
    auto* openButton = CDialog::MakeButton(this, OptionId::OpenBackupFolder, u"열기"_s);
    auto* paletteButton = CDialog::MakeButton(this, OptionId::Palette, u"그리드 쓰기 색 관리"_s);
    m_customFont = MakeCheck(this, OptionId::CustomFont, u"사용자 지정 폰트를 사용하기"_s);
    auto* fontButton = CDialog::MakeButton(this, OptionId::ChooseFont, u"폰트 변경"_s);
    auto* ok = CDialog::MakeButton(this, OptionId::Ok, u"확인"_s);
    // Makes Enter press this button.
    ok->setDefault(true);
    auto* cancel = CDialog::MakeButton(this, OptionId::Cancel, u"취소"_s);

    auto* grid = new QGridLayout;
    // The next free grid row. A caption placed with r and its control placed with r++ share one
    // row; whatever comes last in a row has to advance it.
    int r = 0;
    grid->addWidget(oneInstance, r++, 0, 1, 4);
    grid->addWidget(money4, r++, 0, 1, 4);
    {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(u"기준일 :"_s, this));
        row->addWidget(basisDay);
        row->addWidget(new QLabel(u"일   (0~31, 0은 매 월 마지막 날 )"_s, this));
        row->addStretch(1);
        grid->addLayout(row, r++, 0, 1, 4);
    }
    grid->addWidget(autoUpdate, r++, 0, 1, 4);
    grid->addWidget(new QLabel(u"달력모드에서:"_s, this), r, 0);
    grid->addWidget(m_calMode, r++, 1, 1, 3);
    {
        auto* row = new QHBoxLayout;
        row->addWidget(m_jango1, 1);
        row->addWidget(new QLabel(u","_s, this));
        row->addWidget(m_jango2, 1);
        row->addWidget(new QLabel(u"잔고표시"_s, this));
        grid->addWidget(new QLabel(u"상태바에"_s, this), r, 0);
        grid->addLayout(row, r++, 1, 1, 3);
    }
    grid->addWidget(new QLabel(u"거래 입력창 뜰때:"_s, this), r, 0);
    grid->addWidget(m_focus, r++, 1, 1, 3);
    grid->addWidget(autoComp, r++, 0, 1, 4);
    grid->addWidget(fillIn, r++, 0, 1, 4);
    grid->addWidget(dollar, r++, 0, 1, 4);
    grid->addWidget(zero, r++, 0, 1, 4);
    {
        auto* row = new QHBoxLayout;
        row->addWidget(feeButton);
        row->addWidget(m_feeLabel, 1);
        grid->addLayout(row, r++, 0, 1, 4);
    }
    grid->addWidget(backup, r++, 0, 1, 4);
    {
        auto* row = new QHBoxLayout;
        row->addWidget(m_backupLabel, 1);
        row->addWidget(backupButton);
        row->addWidget(openButton);
        grid->addLayout(row, r++, 0, 1, 4);
    }
    {
        auto* row = new QHBoxLayout;
        row->addWidget(paletteButton);
        row->addStretch(1);
        row->addWidget(m_customFont);
        row->addWidget(fontButton);
        grid->addLayout(row, r++, 0, 1, 4);
    }
    grid->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* top = new QVBoxLayout(this);
    top->addLayout(grid);
    top->addStretch(1);
    top->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    connect(feeButton, &QPushButton::clicked, this, [this] { OnFeeItem(); });
    connect(backupButton, &QPushButton::clicked, this, [this] { OnBackupFolder(); });
    connect(openButton, &QPushButton::clicked, this, [this] { OnOpenBackupFolder(); });
    connect(paletteButton, &QPushButton::clicked, this, [this] { OnPalette(); });
    connect(fontButton, &QPushButton::clicked, this, [this] { OnChangeFont(); });
    // Connected before OnInitDialog sets the box, which is why that method blocks the signal while
    // doing so.
    connect(m_customFont, &QCheckBox::toggled, this, [this] { OnCustomFont(); });
}

CDlgOption::~CDlgOption() = default;

bool CDlgOption::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The position of these three rows is the value kept in iCalMode: 0, 1 or 2 from the top.
    m_calMode->addItem(u"[저축/투자이체 , 전체지출-고정지출] 방식으로 사용"_s);
    m_calMode->addItem(u"[저축/투자성 지출 , 전체지출-고정지출-저축/투자성지출] 방식으로 사용"_s);
    m_calMode->addItem(u"[저축/투자이체 , 전체수입-전체지출] 방식으로 사용"_s);
    // Row 0 puts the focus on the memo, row 1 on the amount; bTransMoneyFocus holds that position.
    m_focus->addItem(u"메모로 포커스 이동"_s);
    m_focus->addItem(u"금액으로 포커스 이동"_s);

    QList<AccountChoice> accounts;
    AccountDao::LoadAccountChoices(false, accounts);
    for (QComboBox* c : {m_jango1, m_jango2}) {
        // The three texts go in with one arg call, so a percent sign followed by a digit in an
        // account name is not taken for a placeholder.
        for (const AccountChoice& a : accounts)
            c->addItem(u"%1 > %2 (%3)"_s.arg(a.kindName, a.name, FormatMoney(a.balance)), a.key);
        // Put in front after the accounts, with -1 as its data, so the choice of no balance is
        // found by findData like any account key.
        c->insertItem(0, u"잔고 표시하지 않음"_s, -1);
    }

    BindCheck(OptionId::Money4Digit, Money4Digit);
    // (The check of a Windows version too old for the update check has no
    // counterpart here: the check box is always bound.)
    BindCheck(OptionId::AutoUpdate, bRunAutoupdate);
    // Only the text is filled in here; the range 0 to 31 is enforced in OnOK.
    BindIntEdit(OptionId::BasisDay, bBasisDay);
    BindComboByIndex(OptionId::CalMode, iCalMode);
    BindComboByData(OptionId::Balance1, iJango1);
    BindComboByData(OptionId::Balance2, iJango2);
    BindCheck(OptionId::OneInstance, bOneInstance);
    BindCheck(OptionId::Backup, bBackupMDB);
    BindCheck(OptionId::AutoComplete, bUseItemAutocomp);
    BindComboByIndex(OptionId::AmountFocus, bTransMoneyFocus);
    BindCheck(OptionId::LoginFillIn, bLoginFillin);
    BindCheck(OptionId::DollarCents, bDollorDot);
    BindCheck(OptionId::AllowZero, bAllowZero);
    // Bound to the label itself, so a folder picked in OnBackupFolder reaches the setting through
    // Apply.
    BindText(OptionId::BackupFolder, backupFolder);

    ShowFeeItem();

    GetFontManager().ApplyFont(this);
    // Both members are passed by reference, so the font picker and OnOK start from what the font
    // manager hands back here.
    const bool custom = GetFontManager().GetCustomFont(m_fontName, m_fontSize);
    {
        // Setting the box is not a user action, so OnCustomFont stays out of it. The button is set
        // explicitly below, which also covers the case where the box does not change and would
        // send no signal.
        const QSignalBlocker block(m_customFont);
        m_customFont->setChecked(custom);
    }
    GetDlgItem(OptionId::ChooseFont)->setEnabled(custom);
    adjustSize(); // the texts filled in above
    return true;
}

// Runs when the dialog opens. A negative key means that no category is set, and a lookup that
// yields no name or no parent key ends in the same text. With the parent 금융 and the name 수수료 the
// label reads 금융-수수료.
void CDlgOption::ShowFeeItem()
{
    const int key = ItemDao::GetFeeItem();
    QString high, name;
    int highKey = -1, account = -1;
    if (key >= 0) {
        ItemDao::GetItem(key, &highKey, &high, &name, &account);
        if (!name.isEmpty() && highKey >= 0) {
            m_feeLabel->setText(u"%1-%2"_s.arg(high, name));
            return;
        }
    }
    m_feeLabel->setText(u"설정안됨"_s);
}

void CDlgOption::OnOK()
{
    // The first day is a whole number from 0 to 31, as its label says; any
    // other text keeps the dialog open and the stored day as it was.
    const std::optional<double> day = ParseWholeNumber(qobject_cast<QLineEdit*>(GetDlgItem(OptionId::BasisDay))->text());
    // 12 passes; 12.5 fails the floor test, and 32 and -1 fail the range. Returning before Apply
    // leaves the other settings unwritten too.
    if (!day || *day != std::floor(*day) || *day < 0 || *day > 31) {
        AppMessageBox(u"기준일은 0에서 31사이의 숫자입니다."_s);
        return;
    }
    // Must come before the announcement below, as listeners read the variables again.
    Apply();
    // The options change what the lists and the status bar show (digit
    // grouping, the balances shown): everything shown reads again.
    AnnounceDataChange(DataKind::Setting, kManyRows, ChangeOp::Updated);
    // Reads the value Apply has just written, so the candidates are reloaded when the box is
    // ticked now, whatever it was before.
    if (bUseItemAutocomp.IsOn())
        ::ReloadItemAutoComp();
    // The box decides, not the picking of a font: a font chosen in this dialog is dropped if the
    // box is unticked by the time of OK.
    if (m_customFont->isChecked())
        GetFontManager().SetCustomFont(m_fontName, m_fontSize);
    else
        GetFontManager().ResetFont();
    EndDialog(IDOK);
}

void CDlgOption::OnFeeItem()
{
    // The category picker; the pick is stored at once, whatever the dialog
    // does afterwards, and shown in the label.
    ItemDao::ChooseFeeItem(m_feeLabel);
}

void CDlgOption::OnBackupFolder()
{
    // Goes in as the starting folder and comes back as the picked one. Only the label changes
    // here, so Cancel forgets the pick.
    QString folder = backupFolder.Get();
    if (!screens::Shell().PickFolder(this, u"프로그램 종료시 db를 백업할 폴더를 지정하세요"_s, folder))
        return;
    m_backupLabel->setText(folder);
}

void CDlgOption::OnOpenBackupFolder()
{
    // The stored folder, not the one chosen but not yet confirmed.
    const QString folder = backupFolder.Get();
    // Nothing is opened while no folder is set or when the stored one no longer exists.
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        screens::Shell().OpenUrl(QUrl::fromLocalFile(folder));
}

void CDlgOption::OnPalette()
{
    // Its changes are kept by the palette editor itself.
    CChangeColorDlg dlg(nullptr);
    dlg.DoModal();
}

void CDlgOption::OnChangeFont()
{
    // The picker works on copies, so cancelling it, or an answer without a name or a positive
    // size, keeps the font held so far.
    QString name = m_fontName;
    int size = m_fontSize;
    if (!screens::ChooseFont(this, name, size))
        return;
    if (name.isEmpty() || size <= 0)
        return;
    m_fontName = name;
    m_fontSize = size;
    // A preview on the dialog's own controls; nothing is stored before OK.
    QFont preview(m_fontName);
    // The size is kept as a whole number of tenths of a point: 95 gives 9.5 points.
    preview.setPointSizeF(m_fontSize / 10.0);
    CFontManager::SetWindowFont(this, true, preview);
}

// Unticking only disables the button. The name and size stay in their members, so ticking again
// brings the same font back for OK.
void CDlgOption::OnCustomFont() { GetDlgItem(OptionId::ChooseFont)->setEnabled(m_customFont->isChecked()); }

} // namespace sorami::screens
