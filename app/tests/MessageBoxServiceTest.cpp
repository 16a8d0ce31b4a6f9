// The program's message box shows a user's text as it was typed.

#include "app/MessageBoxService.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

TEST(MessageBoxService, UserTextIsPlainText)
{
    sorami::app::QtMessageBoxService service;
    Qt::TextFormat format = Qt::RichText;
    QString shown;
    QTimer::singleShot(50, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        format = box->textFormat();
        shown = box->text();
        box->reject();
    });
    const int answer = service.Show(QStringLiteral("<b>외식</b> & a&b\n\n삭제하겠습니까?"), QStringLiteral("소라미2"),
                                    sorami::MB_YESNO | sorami::MB_ICONQUESTION);
    EXPECT_EQ(answer, sorami::IDNO);
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(shown, QStringLiteral("<b>외식</b> & a&b\n\n삭제하겠습니까?"));
}
