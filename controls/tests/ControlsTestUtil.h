#pragma once
// Helpers shared by the control tests: screenshots under the build folder,
// header clicks, and the ini file the controls write.

#include <QDir>
#include <QFont>
#include <QHeaderView>
#include <QTest>
#include <QWidget>

using namespace Qt::Literals::StringLiterals;

namespace ctltest {

inline QString ShotDir()
{
    const QString dir = QStringLiteral(SORAMI_BINARY_DIR) + u"/screenshots"_s;
    QDir().mkpath(dir);
    return dir;
}

// Grabs the widget into <build>/screenshots/<name>.png.
inline bool SaveShot(QWidget* w, const QString& name)
{
    return w->grab().save(ShotDir() + u'/' + name + u".png"_s);
}

inline QPoint SectionCenter(QHeaderView* h, int section)
{
    return QPoint(h->sectionViewportPosition(section) + h->sectionSize(section) / 2, h->height() / 2);
}

inline void ClickHeader(QHeaderView* h, int section)
{
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, SectionCenter(h, section));
}

// Types text into a widget, Korean characters included (QTest's own
// helper only knows ASCII).
inline void TypeText(QWidget* w, const QString& s)
{
    for (QChar c : s) {
        if (c.unicode() < 128)
            QTest::keyClick(w, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

} // namespace ctltest
