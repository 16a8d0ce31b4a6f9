#pragma once
// What a screenshot shows, checked, so that a screenshot test fails when the
// window it saves is broken: the window has its size, every control laid out
// in it lies inside it and clear of the controls beside it, the texts of
// labels and buttons are not cut, and the texts the test names are on show
// (in a control, or in a list's cells).

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QStringList>
#include <QTextEdit>
#include <QWidget>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace sorami::test {

namespace screencheck {

inline bool InLayout(const QLayout* layout, const QWidget* w)
{
    for (int i = 0; layout && i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == w || InLayout(item->layout(), w))
            return true;
    }
    return false;
}

// Shown inside a scrolled view (a cell editor, the page of a scroll area):
// it may lie beyond the window's edge by design.
inline bool InScrolledView(const QWidget* w, const QWidget* top)
{
    for (const QWidget* p = w->parentWidget(); p && p != top; p = p->parentWidget())
        if (auto* area = qobject_cast<const QAbstractScrollArea*>(p); area && area->viewport()->isAncestorOf(w))
            return true;
    return false;
}

inline QString Name(const QWidget* w)
{
    const QString text = w->property("text").toString();
    QString name = QString::fromLatin1(w->metaObject()->className()) + u' ' + w->objectName();
    if (!text.isEmpty())
        name += u" \"%1\""_s.arg(text);
    return name;
}

inline bool ModelHolds(const QAbstractItemModel* m, const QString& text)
{
    if (!m)
        return false;
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal).toString().contains(text))
            return true;
    for (int r = 0; r < m->rowCount(); ++r)
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->index(r, c).data().toString().contains(text))
                return true;
    return false;
}

inline bool Shows(const QWidget* top, const QString& text)
{
    if (top->windowTitle().contains(text))
        return true;
    for (const QWidget* w : top->findChildren<QWidget*>()) {
        if (!w->isVisible())
            continue;
        if (auto* l = qobject_cast<const QLabel*>(w); l && l->text().contains(text))
            return true;
        if (auto* b = qobject_cast<const QAbstractButton*>(w); b && b->text().remove(u'&').contains(text))
            return true;
        if (auto* e = qobject_cast<const QLineEdit*>(w); e && e->text().contains(text))
            return true;
        if (auto* c = qobject_cast<const QComboBox*>(w); c && c->currentText().contains(text))
            return true;
        if (auto* t = qobject_cast<const QTextEdit*>(w); t && t->toPlainText().contains(text))
            return true;
        if (auto* v = qobject_cast<const QAbstractItemView*>(w); v && ModelHolds(v->model(), text))
            return true;
    }
    return false;
}

} // namespace screencheck

// Checks the shown window top as described above; texts: what it must show.
inline void ExpectShowsWell(const QWidget* top, const QStringList& texts = {})
{
    using namespace screencheck;
    ASSERT_TRUE(top->isVisible()) << Name(top).toStdString();
    EXPECT_FALSE(top->size().isEmpty());
    if (top->layout()) {
        EXPECT_GE(top->width(), top->minimumSizeHint().width() - 1) << Name(top).toStdString();
    }
    const QRect inside = top->rect();
    const auto controls = top->findChildren<QWidget*>();
    for (const QWidget* w : controls) {
        if (!w->isVisible() || w->isWindow() || InScrolledView(w, top))
            continue;
        const QRect at(w->mapTo(top, QPoint(0, 0)), w->size());
        EXPECT_TRUE(inside.contains(at)) << Name(w).toStdString() << " lies outside its window";
        if (auto* l = qobject_cast<const QLabel*>(w); l && !l->wordWrap() && l->textFormat() != Qt::RichText
            && !Qt::mightBeRichText(l->text()) && !l->text().contains(u'\n')) {
            // With a buddy, "&" marks the mnemonic and is not drawn.
            const QString shown = l->buddy() ? QString(l->text()).remove(u'&') : l->text();
            EXPECT_GE(l->contentsRect().width(), l->fontMetrics().horizontalAdvance(shown))
                << Name(w).toStdString() << " is cut";
        }
        if (auto* b = qobject_cast<const QAbstractButton*>(w); b && !b->text().isEmpty()) {
            EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(b->text().remove(u'&')))
                << Name(w).toStdString() << " is cut";
        }
        // Laid out side by side, two controls never overlap.
        const QWidget* parent = w->parentWidget();
        if (!parent || !InLayout(parent->layout(), w))
            continue;
        for (const QWidget* other : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (other <= w || !other->isVisible() || !InLayout(parent->layout(), other))
                continue;
            EXPECT_FALSE(w->geometry().intersects(other->geometry()))
                << Name(w).toStdString() << " overlaps " << Name(other).toStdString();
        }
    }
    for (const QString& text : texts)
        EXPECT_TRUE(Shows(top, text)) << "not on show: " << text.toStdString();
}

} // namespace sorami::test
