/*
 * Runs a modal dialog from first show to result. The first show event calls OnInitDialog and sets
 * m_initialised; done() calls OnDestroy and clears the flag, so the same object can be run again
 * and is then set up afresh. Enter, Escape and the close button lead to the virtual OnOK and
 * OnCancel, and an override that does not call done() keeps the dialog open.
 */
#include "controls/Dialog.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <algorithm>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>

using namespace Qt::Literals::StringLiterals;

CDialog::CDialog(QWidget* parent) : QDialog(parent) {}

CDialog::~CDialog() = default;

int CDialog::DoModal()
{
    // QDialog::Rejected is 0, so EndDialog(0) also comes back as IDCANCEL.
    const int r = exec();
    return r == QDialog::Rejected ? int(IDCANCEL) : r;
}

void CDialog::EndDialog(int result) { done(result); }

QWidget* CDialog::GetDlgItem(ControlId id) const { return findChild<QWidget*>(id.Name()); }

void CDialog::SetId(QWidget* w, ControlId id)
{
    if (w)
        w->setObjectName(id.Name());
}

QPushButton* CDialog::MakeButton(QWidget* parent, ControlId id, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    SetId(b, id);
    b->setAutoDefault(false);
    return b;
}

// Measures the text without its & signs, which mark the shortcut letter and take no room. The
// width is fixed from the present text and font, so call this after both are set.
void CDialog::LetButtonNarrowToText(QPushButton* b)
{
    const QFontMetrics fm = b->fontMetrics();
    QString text = b->text();
    text.remove(u'&');
    b->setMinimumWidth(fm.horizontalAdvance(text) + 3 * fm.averageCharWidth());
    b->setSizePolicy(QSizePolicy::Preferred, b->sizePolicy().verticalPolicy());
}

void CDialog::CenterOn(QWidget* other)
{
    if (!other)
        return;
    // Where the other lies on the screen: a window with its frame, a page
    // inside a window by its own rectangle.
    const QRect r = other->isWindow() ? other->frameGeometry() : QRect(other->mapToGlobal(QPoint(0, 0)), other->size());
    const QSize frame = frameGeometry().size();
    // move() places the frame's top left corner: a centre of (500, 400) and a frame of 200 x 100
    // give (400, 350).
    move(r.center() - QPoint(frame.width() / 2, frame.height() / 2));
}

QRect CDialog::MapDialogRect(int x, int y, int w, int h) const
{
    const QFontMetrics fm(font());
    const int baseX = std::max(1, fm.horizontalAdvance(u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"_s) / 52);
    const int baseY = std::max(1, fm.height());
    // Multiplying before dividing keeps the fraction of a unit: with baseX 7 and baseY 16, x = 10
    // gives 70 / 4 = 17 and y = 10 gives 160 / 8 = 20.
    return QRect(x * baseX / 4, y * baseY / 8, w * baseX / 4, h * baseY / 8);
}

bool CDialog::OnInitDialog() { return true; }

// Ends through done(), not accept(): accept() is overridden to call OnOK, so the two would call
// each other without end.
void CDialog::OnOK() { done(IDOK); }

void CDialog::OnCancel() { done(IDCANCEL); }

void CDialog::OnDestroy() {}

void CDialog::showEvent(QShowEvent* event)
{
    if (!m_initialised) {
        // Set before the call, so that an OnInitDialog that ends the dialog still gets its
        // OnDestroy from done().
        m_initialised = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}

void CDialog::keyPressEvent(QKeyEvent* event)
{
    // Enter on the number pad arrives with KeypadModifier, so that modifier counts as none.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: {
            // A focused push button is pressed; otherwise Enter is OK.
            if (auto* b = qobject_cast<QPushButton*>(focusWidget()); b && b->isVisible() && b->isEnabled()) {
                b->click();
                return;
            }
            OnOK();
            return;
        }
        case Qt::Key_Escape:
            OnCancel();
            return;
        default:
            break;
        }
    }
    QDialog::keyPressEvent(event);
}

void CDialog::closeEvent(QCloseEvent* event)
{
    // The title bar's close button is Cancel; a dialog that refuses Cancel
    // stays open.
    OnCancel();
    // An OnCancel that went through done() has hidden the dialog by now; one still visible has
    // refused.
    if (isVisible())
        event->ignore();
    else
        event->accept();
}

void CDialog::done(int r)
{
    if (m_initialised) {
        OnDestroy();
        m_initialised = false;
    }
    QDialog::done(r);
}
