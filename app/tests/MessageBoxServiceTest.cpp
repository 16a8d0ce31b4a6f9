// The program's message box shows a user's text as it was typed, and Enter
// presses the default button the caller named.

#include "app/MessageBoxService.h"
#include "testsupport/ModalWatch.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

TEST(MessageBoxService, UserTextIsPlainText)
{
    sorami::app::QtMessageBoxService service;
    Qt::TextFormat format = Qt::RichText;
    QString shown;
    sorami::test::OnNextModal([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        format = box->textFormat();
        shown = box->text();
        box->reject();
    });
    const int answer = service.Show(u"<b>외식</b> & a&b\n\n삭제하겠습니까?"_s, u"소라미2"_s,
                                    sorami::MB_YESNO | sorami::MB_ICONQUESTION);
    EXPECT_EQ(answer, sorami::IDNO);
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(shown, u"<b>외식</b> & a&b\n\n삭제하겠습니까?"_s);
}

// Enter on a box answers with its default button: the first, or the second
// when the caller names it (the safe answer of a question that destroys).
TEST(MessageBoxService, EnterPressesTheNamedDefaultButton)
{
    using namespace sorami;
    const struct {
        unsigned type;
        int answer;
    } cases[] = {
        {MB_YESNO | MB_ICONQUESTION, IDYES},
        {MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, IDNO},
        {MB_OKCANCEL, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_YESNOCANCEL | MB_DEFBUTTON2, IDNO},
    };
    for (const auto& c : cases) {
        app::QtMessageBoxService service;
        sorami::test::OnNextModal([](QWidget* box) { QTest::keyClick(box, Qt::Key_Return); });
        EXPECT_EQ(service.Show(u"정말로 삭제하겠습니까?"_s, u"소라미2"_s, c.type), c.answer)
            << c.type;
    }
}
