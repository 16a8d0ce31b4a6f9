/*
 * Builds two small dialogs by hand: a one-line input that returns its text through a public
 * member, and a help window that is made once and afterwards just hidden and shown. The input's
 * fields are applied in OnInitDialog, so a caller can still change text, title or masking after
 * construction. For help, ShowHelp fetches the single window, has it place itself on first use,
 * swaps in the topic's text and brings it to the front.
 */
#include "controls/SmallDialogs.h"

#include "core/Utility.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

namespace {
QPushButton* Button(QWidget* parent, const QString& text, ControlId id)
{
    auto* b = new QPushButton(text, parent);
    CDialog::SetId(b, id);
    // Qt makes push buttons in a dialog auto-default, which would let Enter click one of them.
    b->setAutoDefault(false);
    return b;
}

QWidget* MainWindow()
{
    // Takes the first visible main window; with none the result is null and the caller skips its
    // placement.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(w) && w->isVisible())
            return w;
    return nullptr;
}
} // namespace

// ------------------------------------------------------------ CDlgInput

CDlgInput::CDlgInput(const QString& title_, const QString& initialText, QWidget* parent)
    : CDialog(parent), m_pParent(parent), text(initialText), title(title_)
{
    setWindowTitle(u"Dialog"_s);
    m_edit = new QLineEdit(this);
    SetId(m_edit, InputId::Text);
    QPushButton* ok = Button(this, u"확인"_s, InputId::Ok);
    QPushButton* cancel = Button(this, u"취소"_s, InputId::Cancel);
    const int extra = 6;
    m_edit->setGeometry(MapDialogRect(7, 7, 200, 14).adjusted(0, 0, 0, extra));
    // The edit box grows by extra at its bottom, so the buttons start 6 pixels lower; their
    // bottoms move by 12, which makes them 6 pixels taller too.
    ok->setGeometry(MapDialogRect(103, 28, 50, 14).adjusted(0, extra, 0, 2 * extra));
    cancel->setGeometry(MapDialogRect(157, 28, 50, 14).adjusted(0, extra, 0, 2 * extra));
    const QRect all = MapDialogRect(0, 0, 214, 49);
    // The fixed right margin wins when the converted template width would leave less than 10
    // pixels beside the cancel button.
    resize(std::max(all.width(), cancel->geometry().right() + 10), cancel->geometry().bottom() + 10);
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
}

bool CDlgInput::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_edit->setText(text);
    setWindowTitle(title);
    // Read once here, so SetMasked() has to be called before the dialog is initialised.
    if (masked) {
        m_edit->setEchoMode(QLineEdit::Password);
        m_edit->setStyleSheet(u"lineedit-password-character: 42"_s); // '*'
    }
    if (m_pParent)
        CenterOn(m_pParent);
    m_edit->setFocus();
    // With everything selected, the first key typed replaces the initial text.
    m_edit->selectAll();
    return true;
}

void CDlgInput::OnOK()
{
    // The member takes the entry before the check, so it counts only after IDOK: an empty try
    // followed by cancel leaves it empty. Blanks are not trimmed and pass as text.
    text = m_edit->text();
    if (text.isEmpty()) {
        sorami::AppMessageBox(u"값이 없습니다."_s);
        return;
    }
    EndDialog(IDOK);
}

// -------------------------------------------------------------- help

namespace {
// The index is the topic number. Adjacent literals join into one string and just the comma ends a
// topic; dropping one would merge two topics and leave the last pointer null. "~" is reserved as
// the paragraph mark and cannot appear as text.
const char* const kHelpTopics[6] = {
    // 0: accounts panel
    "자본: 잔고가 0보다 큰 (>0) 계정의 잔고의 합\r\n      ▶ 실질적으로 내가 가진 자산의 원금~"
    "부채: 잔고가 0보다 작은 (<0) 계정의 잔고의 합\r\n      ▶ 카드대금, 대출처럼 갚아야 할 돈~"
    "평가(금): 평가금액이 입력된 계정의 평가금액의 합\r\n      ▶ 주식, 펀드처럼 지금 시세로 평가한 금액~"
    "이익금: 평가금에서 그 계정들의 잔고(원금)를 뺀 금액\r\n      ▶ 투자로 늘어난(줄어든) 금액~"
    "장기(자본): [수입/지출 사용안함] 종류인 계정의 잔고의 합\r\n      ▶ 토지, 건물처럼 오랫동안 변하지 않는 자산~"
    "실질(자산): 자본과 이익금을 더하고 부채를 뺀 금액\r\n      ▶ 지금 내가 실제로 가진 순자산~",
    // 1: calendar side pane
    "수입 : 이달의 수입합계~지출 : 이달의 지출합계~이체 : 이달의 이체합계~저축 : 이달의 저축/투자 합계~"
    "잔액 : 이달의 수입합계에서 지출합계를 뺀 금액~"
    "오른쪽 상세창의 거래를 더블클릭하면 그 거래를 수정할 수 있습니다.~"
    "달력의 날짜를 더블클릭하면 그 날의 메모를 입력할 수 있습니다.~"
    "개인 기념일은 [부가기능] 메뉴에서 입력합니다.~"
    "제목에 보이는 수입, 지출 요약은 그 달 1일부터 말일까지의 합계입니다.~"
    "기준일로 정한 회계기간이 아니라 달력의 한 달을 기준으로 합니다.",
    // 2: account kinds panel
    "자산을 입력하는 곳이 아니라 자산의 종류(코드)를 입력하는 곳입니다.~자산은 토지, 건물, 펀드, 주식, 권리, "
    "받을돈, 빌린돈 등을 입력하여 사용합니다.~~자산의 코드중에서 [수입/지출 사용안함]을 선택하면 가계부의 수입, "
    "지출 입력시에~계정란에 표시되지 않습니다. 자산관리창에서만 보이게 됩니다. 토지나, 건물과 같이~장기간 금액이 "
    "변하지 않는 자산은 이 항목을 선택하면 됩니다.~~자산코드의 순서대로 자산창에서 자산이 순서대로 나옵니다.",
    // 3: transaction entry dialog
    "1. 금액입력란에서 1.5를 입력하고 + 키를 누르면 15000 이 입력됩니다.(x만 곱하기)~"
    "2. 금액입력란에서 * 키를 누르면 입력한 금액이 지워집니다.~"
    "3. PageUp, PageDown 키로 금액입력란과 메모입력란을 오갈 수 있습니다.~"
    "4. F11 키를 누르면 가장 많이 쓰는 소분류 항목 목록이 나타납니다.~"
    "    목록은 많이 쓴 순서대로 보입니다.~"
    "    항목을 고르면 대분류와 소분류가 함께 입력됩니다.~"
    "    Esc 키를 누르면 목록이 닫힙니다.~"
    "5. F12 키는 다음 날로, Ctrl+F12 키는 이전 날로 날짜를 바꿉니다.~"
    "6. 자주쓰는 거래를 등록해 두면 한 번에 입력할 수 있습니다.~"
    "    등록, 수정, 삭제는 자주쓰는 거래 목록에서 합니다.~"
    "7. 자주쓰는 거래는 F1부터 F10까지의 키로 바로 불러올 수 있습니다.~"
    "8. Ctrl+Enter 키로 저장하면 한 번만 저장하고 입력창을 다시 열지 않습니다.",
    // 4: report panel
    "부가가능을 이용해서 필요없는 줄을 지울 수 있습니다.~차트를 그릴경우에는 Ctrl키를 이용해서 여러줄을 "
    "선택하였을 경우~선택된 줄에 대해서만 차트를 그리게 됩니다.~마우스 오른쪽 클릭하면 상세보기를 할 수 "
    "있습니다.~만약 기준일이 5일이면 1월은 1월5일에서 2월4일까지를 의미합니다. 예산/결산도 동일~",
    // 5: several-expenses dialog
    "금액입력란에서 * 키를 누르면 100+200과 같은 금액계산식을 입력할 수 있습니다.~자주쓰는 거래의 입력/수정/삭제는 "
    "기본 지출입력창에서 할 수 있습니다.~메모 혹은 금액으로 포커스가 이동하는 기준은 옵션을 따릅니다.~입력에서 "
    "우클릭하면 빠른 항목선택을 할 수 있습니다.",
};
} // namespace

QString GetHelpText(int topic)
{
    // The upper bound is the last index of kHelpTopics and has to move with the array.
    if (topic < 0 || topic > 5)
        return QString();
    QString t = QString::fromUtf8(kHelpTopics[topic]);
    // "a~b" becomes a, one blank line, b; a double "~~" gives four line breaks, so three blank
    // lines.
    t.replace(u'~', u"\r\n\r\n"_s);
    return t;
}

CDlgHelp::CDlgHelp() : CDialog(nullptr)
{
    setWindowTitle(u"도움말"_s);
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setModal(false);
    m_text = new QPlainTextEdit(this);
    SetId(m_text, HelpTextId::Text);
    m_text->setReadOnly(true);
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    QPushButton* close = Button(this, u"닫기"_s, HelpTextId::Close);
    const QRect all = MapDialogRect(0, 0, 300, 200);
    resize(all.size());
    // Both rectangles come from the size set just above. The text ends 42 pixels above the bottom
    // and the 28-pixel button starts at 36, leaving a gap of 6 and a margin of 8.
    m_text->setGeometry(8, 8, width() - 16, height() - 50);
    close->setGeometry(width() - 8 - 90, height() - 36, 90, 28);
    connect(close, &QPushButton::clicked, this, [this] { OnCancel(); });
}

void CDlgHelp::CreateOnce()
{
    if (m_created)
        return;
    // Set before show(), so a nested call while the window comes up returns at once. Later calls
    // do not move the window again.
    m_created = true;
    show(); // the frame is known once the window exists
    // Right edge on the main window's right edge, top 20 pixels below its top.
    if (QWidget* main = MainWindow()) {
        const QRect r = main->frameGeometry();
        // QRect::right() is left + width - 1, hence the + 1: a main window at 100 and 1000 wide
        // has right 1099, and a 300-wide help frame goes to 800 and also ends at 1099.
        move(r.right() - frameGeometry().width() + 1, r.top() + 20);
    }
}

bool CDlgHelp::OnInitDialog() { return CDialog::OnInitDialog(); }
// Hiding instead of ending the dialog keeps the one instance ready for the next ShowHelp.
void CDlgHelp::OnOK() { hide(); }
void CDlgHelp::OnCancel() { hide(); }

CDlgHelp& GetHelpDialog()
{
    // Held by pointer and not deleted, so no widget destructor runs during static destruction,
    // when the QApplication may already be gone.
    static CDlgHelp* dialog = new CDlgHelp; // lives until the process ends
    return *dialog;
}

void ShowHelp(int topic)
{
    CDlgHelp& dlg = GetHelpDialog();
    dlg.CreateOnce();
    const QString text = GetHelpText(topic);
    // replace() edits in place, so it works on a copy of the const text. A topic out of range
    // simply shows an empty window.
    dlg.TextEdit()->setPlainText(QString(text).replace(u"\r\n"_s, u"\n"_s));
    // Needed from the second call on, when CreateOnce() returns early and the window may be
    // hidden.
    dlg.show();
    dlg.raise();
}
