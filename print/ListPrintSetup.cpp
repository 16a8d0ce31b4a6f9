/*
 * Builds and runs a two-tab dialog that edits the texts, fonts and margins of a list print. Data
 * makes a round trip: the opener puts values in the pages' fields, OnInitDialog() has each page
 * Fill() its controls, and OK or Preview has each page Take() them back. Controls are not kept as
 * members but looked up by the object name made from their id, so an id must be set on a control
 * before Fill() or Take() runs. OK and Preview both end with IDOK, and bPreview tells them apart.
 * Nothing is written to the profile here.
 */
#include "print/ListPrintSetup.h"

#include "controls/Appearance.h"
#include "core/FormatString.h"
#include "core/AppServices.h"
#include "core/Utility.h"
#include "print/PrintService.h"

#include <QComboBox>
#include <QEvent>
#include <QFontInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

using sorami::FormatString;
using Id = ListPrintSetupId;

namespace {

// du is in dialog units, which the owner dialog converts to pixels because the pages are plain
// widgets. Without right, the label keeps Qt's default left alignment.
QLabel* Static(QWidget* parent, CDialog* owner, const QString& text, QRect du, bool right = false)
{
    auto* l = new QLabel(text, parent);
    l->setGeometry(owner->MapDialogRect(du.x(), du.y(), du.width(), du.height()));
    if (right)
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

// The height chooses the direction: one unit or less gives a horizontal line, anything taller a
// vertical one. QRect(7, 43, 249, 1) lies flat, QRect(266, 17, 1, 126) stands. The thin side is
// then set to 2 pixels, whatever the unit mapping gave.
void Etched(QWidget* parent, CDialog* owner, QRect du)
{
    auto* f = new QFrame(parent);
    f->setFrameShape(du.height() <= 1 ? QFrame::HLine : QFrame::VLine);
    f->setFrameShadow(QFrame::Sunken);
    QRect r = owner->MapDialogRect(du.x(), du.y(), du.width(), du.height());
    if (du.height() <= 1)
        r.setHeight(2);
    else
        r.setWidth(2);
    f->setGeometry(r);
}

// Suggestions only: the combo is editable, so a size such as 7 can be typed and is taken as well.
const int kSizes[] = {6, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22};

QComboBox* SizeCombo(QWidget* parent, CDialog* owner, Id id, QRect du)
{
    auto* c = new QComboBox(parent);
    CDialog::SetId(c, id);
    c->setEditable(true);
    // A typed size stays in the edit line and does not join the list when Enter is pressed.
    c->setInsertPolicy(QComboBox::NoInsert);
    for (int s : kSizes)
        c->addItem(FormatString(u"%d"_s, s));
    // The height in du is not used; the combo is 12 units high, as in FaceCombo().
    const QRect r = owner->MapDialogRect(du.x(), du.y(), du.width(), 12);
    c->setGeometry(r);
    return c;
}

// The face names are loaded later, by FillFonts() in CListPrintPage1::Fill().
CFontCombo* FaceCombo(QWidget* parent, CDialog* owner, Id id, QRect du)
{
    auto* c = new CFontCombo(parent);
    CDialog::SetId(c, id);
    c->setGeometry(owner->MapDialogRect(du.x(), du.y(), du.width(), 12));
    return c;
}

} // namespace

// ------------------------------------------------------------------ page 1

CListPrintPage1::CListPrintPage1(CDialog* owner, QWidget* parent) : QWidget(parent), m_owner(owner)
{
    setObjectName(IdName(IDD));
    resize(owner->MapDialogRect(0, 0, 265, 124).size());
    Static(this, owner, u"제목 :"_s, QRect(11, 2, 43, 8), true);
    FaceCombo(this, owner, Id::TitleFace, QRect(59, 2, 155, 83));
    SizeCombo(this, owner, Id::TitleSize, QRect(216, 2, 41, 51));
    auto* title = new QPlainTextEdit(this);
    CDialog::SetId(title, Id::Title);
    title->setGeometry(owner->MapDialogRect(59, 17, 199, 24));
    Etched(this, owner, QRect(7, 43, 249, 1));
    Static(this, owner, u"내용 폰트 :"_s, QRect(9, 47, 42, 8));
    FaceCombo(this, owner, Id::PrintFace, QRect(59, 46, 155, 83));
    SizeCombo(this, owner, Id::PrintSize, QRect(216, 46, 41, 52));
    Static(this, owner, u"페이지 표시:"_s, QRect(8, 62, 43, 8));
    auto* page = new QLineEdit(this);
    CDialog::SetId(page, Id::PageText);
    page->setGeometry(owner->MapDialogRect(59, 60, 199, 12));
    Etched(this, owner, QRect(7, 75, 249, 1));
    Static(this, owner, u"하단 :"_s, QRect(21, 79, 33, 8), true);
    FaceCombo(this, owner, Id::FootFace, QRect(59, 78, 155, 83));
    SizeCombo(this, owner, Id::FootSize, QRect(216, 78, 41, 49));
    auto* foot = new QPlainTextEdit(this);
    CDialog::SetId(foot, Id::FootText);
    foot->setGeometry(owner->MapDialogRect(59, 93, 199, 24));
}

// Selects an entry in three steps: the first one that begins with face, ignoring case; then the
// one equal to the family Qt resolves face to; then entry 0. An empty face goes straight to entry
// 0. A combo without entries is left alone, so the list has to be filled before this call.
void CListPrintPage1::SelectFace(QComboBox* combo, const QString& face)
{
    if (!combo || combo->count() == 0)
        return;
    if (face.isEmpty()) {
        combo->setCurrentIndex(0);
        return;
    }
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemText(i).startsWith(face, Qt::CaseInsensitive)) {
            combo->setCurrentIndex(i);
            return;
        }
    // Not installed under that name: the face the name resolves to here
    // (fontconfig's substitute).
    const QString resolved = QFontInfo(QFont(face)).family();
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemText(i).compare(resolved, Qt::CaseInsensitive) == 0) {
            combo->setCurrentIndex(i);
            return;
        }
    combo->setCurrentIndex(0);
}

// Reads the number a text begins with and ignores the rest: "12pt" gives 12, "-3" gives -3, while
// "abc", "+" and an empty text give 0. It never reports an error.
int CListPrintPage1::LeadingInt(const QString& text)
{
    const QString t = text.trimmed();
    int i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) {
        negative = t[i] == u'-';
        ++i;
    }
    qint64 v = 0;
    bool any = false;
    // isDigit() also accepts digits of other scripts, for which subtracting '0' would give a wrong
    // value, hence the ASCII limit.
    for (; i < t.size() && t[i].isDigit() && t[i].unicode() < 128; ++i) {
        any = true;
        // Clamping at every digit keeps v within int range, so even a very long run of digits
        // cannot overflow the 64-bit product or the final cast.
        v = std::min<qint64>(v * 10 + (t[i].unicode() - '0'), 0x7FFFFFFF);
    }
    return any ? int(negative ? -v : v) : 0;
}

void CListPrintPage1::Fill()
{
    const struct {
        Id face, size;
        const QString* name;
        int value;
    } fonts[] = {{Id::TitleFace, Id::TitleSize, &csFtHead, iFtHead},
                 {Id::FootFace, Id::FootSize, &csFtFoot, iFtFoot},
                 {Id::PrintFace, Id::PrintSize, &csFtPrint, iFtPrint}};
    for (const auto& f : fonts) {
        auto* face = findChild<CFontCombo*>(IdName(f.face));
        // Must come before SelectFace(), which does nothing on an empty combo.
        face->FillFonts();
        SelectFace(face, *f.name);
        // Set as edit text rather than by index, so a stored size missing from kSizes, such as 7,
        // still shows as it is.
        findChild<QComboBox*>(IdName(f.size))->setEditText(FormatString(u"%d"_s, f.value));
    }
    findChild<QPlainTextEdit*>(IdName(Id::Title))->setPlainText(csPageHead);
    findChild<QLineEdit*>(IdName(Id::PageText))->setText(csPage);
    findChild<QPlainTextEdit*>(IdName(Id::FootText))->setPlainText(csPageFooter);
}

// Copies the controls back without any check, so unlike the margin page it cannot refuse. A size
// that does not begin with a number becomes 0.
void CListPrintPage1::Take()
{
    csPageHead = findChild<QPlainTextEdit*>(IdName(Id::Title))->toPlainText();
    csPage = findChild<QLineEdit*>(IdName(Id::PageText))->text();
    csPageFooter = findChild<QPlainTextEdit*>(IdName(Id::FootText))->toPlainText();
    auto face = [this](Id id) { return findChild<QComboBox*>(IdName(id))->currentText(); };
    auto size = [this](Id id) { return LeadingInt(findChild<QComboBox*>(IdName(id))->currentText()); };
    // This is the combo's current text. If Fill() had to select a substitute for a face that is
    // not installed, the substitute's name replaces the stored one here.
    csFtHead = face(Id::TitleFace);
    csFtFoot = face(Id::FootFace);
    csFtPrint = face(Id::PrintFace);
    iFtHead = size(Id::TitleSize);
    iFtFoot = size(Id::FootSize);
    iFtPrint = size(Id::PrintSize);
}

// ------------------------------------------------------------------ page 2

namespace {
// One margin's controls. The rectangle is shared by the edit and its two arrows; the page
// constructor divides it.
struct MarginField {
    Id edit, spin;
    const char* label;
    QRect du; // the edit's place
};
const MarginField kMargins[] = {
    {Id::TopMargin, Id::TopSpin, "&Top:", QRect(71, 11, 47, 12)},
    {Id::RightMargin, Id::RightSpin, "&Right:", QRect(136, 54, 47, 12)},
    {Id::LeftMargin, Id::LeftSpin, "&Left:", QRect(6, 55, 47, 12)},
    {Id::BottomMargin, Id::BottomSpin, "&Bottom:", QRect(72, 109, 47, 12)},
};

// The page picture between the four margin fields.
class PagePicture : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // A fixed drawing: the dashed frame does not follow the margins entered.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // With a one-pixel pen drawRect() reaches one pixel beyond the rectangle's width and
        // height, so the rectangle is shrunk to keep the right and bottom edges inside the widget.
        const QRect r = rect().adjusted(0, 0, -1, -1);
        p.fillRect(r, Qt::white);
        p.setPen(Qt::black);
        p.drawRect(r);
        p.setPen(QPen(Qt::gray, 1, Qt::DashLine));
        p.drawRect(r.adjusted(8, 8, -8, -8));
        p.setPen(Qt::lightGray);
        for (int y = 14; y < r.height() - 10; y += 6)
            p.drawLine(12, y, r.width() - 12, y);
    }
};
} // namespace

CListPrintPage2::CListPrintPage2(CDialog* owner, QWidget* parent) : QWidget(parent), m_owner(owner)
{
    setObjectName(IdName(IDD));
    resize(owner->MapDialogRect(0, 0, 282, 126).size());
    auto* picture = new PagePicture(this);
    picture->setGeometry(owner->MapDialogRect(71, 24, 61, 78));
    for (const MarginField& m : kMargins) {
        auto* edit = new QLineEdit(this);
        CDialog::SetId(edit, m.edit);
        const QRect r = owner->MapDialogRect(m.du.x(), m.du.y(), m.du.width(), m.du.height());
        // The edit gives up two thirds of its height at the right for the arrows. At a height of
        // 24 pixels that is 16, the same w the buttons use below, so they start exactly where the
        // edit ends.
        edit->setGeometry(r.adjusted(0, 0, -r.height() * 2 / 3, 0));
        // Lets eventFilter() turn the Up and Down keys into steps of one.
        edit->installEventFilter(this);
        auto* label = new QLabel(QString::fromLatin1(m.label), this);
        label->setBuddy(edit);
        label->adjustSize();
        // The label sits directly above its edit, which needs the height that adjustSize() has
        // just settled.
        label->move(r.left(), r.top() - label->height());
        // The up-down beside the edit: two small arrows.
        const int w = r.height() * 2 / 3;
        auto* up = new QToolButton(this);
        up->setObjectName(IdName(m.spin));
        up->setArrowType(Qt::UpArrow);
        up->setGeometry(r.right() - w + 1, r.top(), w, r.height() / 2);
        auto* down = new QToolButton(this);
        // The suffix keeps this name different from the up arrow's, which has the plain spin id.
        down->setObjectName(IdName(m.spin) + u"down"_s);
        down->setArrowType(Qt::DownArrow);
        // Takes what the halving left over: at a height of 25 the up arrow gets 12 pixels and this
        // one 13.
        down->setGeometry(r.right() - w + 1, r.top() + r.height() / 2, w, r.height() - r.height() / 2);
        // Text that is not an integer counts as 0, so a step up from a blank field gives 1. No
        // range is applied here: stepping down from 0 shows -1, which Take() then refuses.
        auto stepBy = [edit](int d) {
            bool ok = false;
            const int v = edit->text().trimmed().toInt(&ok);
            edit->setText(QString::number((ok ? v : 0) + d));
        };
        connect(up, &QToolButton::clicked, edit, [stepBy] { stepBy(1); });
        connect(down, &QToolButton::clicked, edit, [stepBy] { stepBy(-1); });
    }
}

// Steps the margin with the keyboard by the same rule as the arrow buttons. Returning true
// consumes the key, so the edit does not see it; other events go on to the base class.
bool CListPrintPage2::eventFilter(QObject* watched, QEvent* event)
{
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (edit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            bool ok = false;
            const int v = edit->text().trimmed().toInt(&ok);
            edit->setText(QString::number((ok ? v : 0) + (key == Qt::Key_Up ? 1 : -1)));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CListPrintPage2::Fill()
{
    findChild<QLineEdit*>(IdName(Id::BottomMargin))->setText(QString::number(nBottom));
    findChild<QLineEdit*>(IdName(Id::RightMargin))->setText(QString::number(nRight));
    findChild<QLineEdit*>(IdName(Id::LeftMargin))->setText(QString::number(nLeft));
    findChild<QLineEdit*>(IdName(Id::TopMargin))->setText(QString::number(nTop));
}

// All or nothing: the four numbers are gathered in values and copied to the members only when each
// is an integer from 0 to 300, both ends included. The first bad field ends the check with a
// message and false, leaving the members as they were.
bool CListPrintPage2::Take()
{
    // In the order of the page's fields: bottom, right, left, top.
    const struct {
        Id id;
        int* value;
    } fields[] = {{Id::BottomMargin, &nBottom}, {Id::RightMargin, &nRight}, {Id::LeftMargin, &nLeft}, {Id::TopMargin, &nTop}};
    int values[4];
    for (int k = 0; k < 4; ++k) {
        auto* edit = findChild<QLineEdit*>(IdName(fields[k].id));
        bool ok = false;
        const int v = edit->text().trimmed().toInt(&ok);
        QString problem;
        if (!ok)
            problem = u"Enter an integer."_s;
        else if (v < 0 || v > 300)
            problem = u"Enter an integer between 0 and 300."_s;
        if (!problem.isEmpty()) {
            // The user may have pressed the button while the other tab was showing, so this page
            // is brought forward before the field gets the focus.
            if (auto* tab = qobject_cast<QTabWidget*>(m_owner->findChild<QTabWidget*>(IdName(Id::Tab))))
                tab->setCurrentWidget(this);
            sorami::AppMessageBox(problem, sorami::MB_OK | sorami::MB_ICONWARNING);
            edit->setFocus();
            edit->selectAll();
            return false;
        }
        values[k] = v;
    }
    for (int k = 0; k < 4; ++k)
        *fields[k].value = values[k];
    return true;
}

// ------------------------------------------------------------------ dialog

CListPrintSetup::CListPrintSetup(QWidget* parent)
    : CDialog(parent), page1(this, nullptr), page2(this, nullptr)
{
    SetId(this, IDD);
    setWindowTitle(u"인쇄 설정"_s);
    setFixedSize(MapDialogRect(0, 0, 375, 150).size());
    m_tab = new QTabWidget(this);
    SetId(m_tab, Id::Tab);
    m_tab->setGeometry(MapDialogRect(0, 2, 368, 142));
    // addTab() makes the tab widget's inner stack the Qt parent of a page that is really a member
    // of this dialog; the destructor has to undo that.
    m_tab->addTab(&page1, u"제목과 폰트 설정"_s);
    m_tab->addTab(&page2, u"여백 설정"_s);

    Etched(this, this, QRect(267, 17, 98, 1));
    Etched(this, this, QRect(266, 17, 1, 126));
    auto button = [this](Id id, const QString& text, QRect du) {
        auto* b = new CCoolButton(text, this);
        SetId(b, id);
        // Otherwise QDialog could treat one of these buttons as the default and press it when
        // Enter is typed in a field.
        b->setAutoDefault(false);
        b->setGeometry(MapDialogRect(du.x(), du.y(), du.width(), du.height() + 2));
        // The buttons lie over the tab widget, which spans 0 to 368 units across while they start
        // at 272, so they must stay above it in the stacking order.
        b->raise();
        return b;
    };
    connect(button(Id::Ok, u"인쇄하기"_s, QRect(272, 25, 87, 12)), &QPushButton::clicked, this,
            [this] { OnOK(); });
    connect(button(Id::Preview, u"인쇄 미리보기"_s, QRect(272, 42, 87, 12)), &QPushButton::clicked, this,
            [this] { OnPreview(); });
    connect(button(Id::PrinterSetup, u"프린터 설정"_s, QRect(272, 59, 87, 13)), &QPushButton::clicked, this,
            [this] { OnPrinterSetup(); });
    connect(button(Id::Cancel, u"취소"_s, QRect(272, 76, 87, 12)), &QPushButton::clicked, this,
            [this] { OnCancel(); });
}

CListPrintSetup::~CListPrintSetup()
{
    // The pages are members: take them out of the tab before it goes.
    m_tab->removeTab(1);
    // Tab 1 went first so that this index still names the first page.
    m_tab->removeTab(0);
    // removeTab() takes a page out of the tabs but leaves its parent in place. Clearing the parent
    // ends Qt's ownership, so the page is destroyed only as a member.
    page1.setParent(nullptr);
    page2.setParent(nullptr);
}

// The pages' fields must hold the settings before the dialog is opened, because they are copied
// into the controls here.
bool CListPrintSetup::OnInitDialog()
{
    page1.Fill();
    page2.Fill();
    m_tab->setCurrentIndex(0);
    return true;
}

// Closes only when the margins are accepted. After a refusal the dialog stays open with the bad
// field selected.
void CListPrintSetup::OnOK()
{
    page1.Take();
    if (!page2.Take())
        return;
    EndDialog(IDOK);
}

void CListPrintSetup::OnPreview()
{
    page1.Take();
    if (!page2.Take())
        return;
    // Set only once the margins have passed, so a refused attempt does not leave the preview flag
    // on for a later OK.
    bPreview = true;
    EndDialog(IDOK);
}

// Opens the print service's page setup on the service's own printer. The dialog stays open and
// neither page is read or refilled.
void CListPrintSetup::OnPrinterSetup()
{
    sorami::print::IPrintService& service = sorami::print::GetPrintService();
    service.PageSetup(service.Printer(), this);
}
