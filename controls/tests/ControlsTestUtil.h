#pragma once
// Helpers shared by the control tests: screenshots under the build folder,
// header clicks, and the ini file the controls write.

#include <QDir>
#include <QFont>
#include <QHeaderView>
#include <QTest>
#include <QWidget>

namespace ctltest {

inline QString ShotDir()
{
    const QString dir = QStringLiteral(SORAMI_BINARY_DIR) + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    return dir;
}

// Grabs the widget into <build>/screenshots/<name>.png.
inline bool SaveShot(QWidget* w, const QString& name)
{
    return w->grab().save(ShotDir() + u'/' + name + QStringLiteral(".png"));
}

inline QPoint SectionCenter(QHeaderView* h, int section)
{
    return QPoint(h->sectionViewportPosition(section) + h->sectionSize(section) / 2, h->height() / 2);
}

inline void ClickHeader(QHeaderView* h, int section)
{
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, SectionCenter(h, section));
}

} // namespace ctltest
