// Starts as the program starts (the Korean locale, then the application
// object and Qt's Korean texts) and prints what Qt's file picker lists for a
// folder: one line "name<TAB>kind<TAB>date" per entry, sorted by name, then
// the C library's locale and the locale variables of the environment, for
// the start-up tests.
//   sorami_locale_probe <folder> <entries> [plain]
// With "plain" the Korean locale is not set up (a Qt program as it comes).

#include "app/SoramiApp.h"

#include <QApplication>
#include <QFileSystemModel>
#include <QStringList>
#include <QTest>
#include <clocale>
#include <cstdio>

int main(int argc, char** argv)
{
    const bool plain = argc > 3 && qstrcmp(argv[3], "plain") == 0;
    if (!plain)
        sorami::app::UseKoreanLocale();
    QApplication app(argc, argv);
    if (!plain)
        sorami::app::LoadQtTranslations();
    if (argc < 3)
        return 2;
    const int expected = QString::fromLocal8Bit(argv[2]).toInt();
    QFileSystemModel model;
    const QModelIndex root = model.setRootPath(QString::fromLocal8Bit(argv[1]));
    if (!QTest::qWaitFor([&] { return model.rowCount(root) == expected; }))
        return 3;
    QStringList lines;
    for (int r = 0; r < model.rowCount(root); ++r)
        lines << model.index(r, 0, root).data().toString() + u'\t' + model.index(r, 2, root).data().toString() + u'\t'
                     + model.index(r, 3, root).data().toString();
    lines.sort();
    for (const QString& l : lines)
        std::printf("%s\n", l.toUtf8().constData());
    std::printf("ctype=%s\n", std::setlocale(LC_CTYPE, nullptr));
    for (const char* name : {"LC_ALL", "LC_TIME"})
        std::printf("%s=%s\n", name, qEnvironmentVariableIsSet(name) ? qgetenv(name).constData() : "(unset)");
    return 0;
}
