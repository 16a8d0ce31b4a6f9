// The co-user dialog on a real ledger file: selection and key mode, adding,
// renaming, deleting with the transactions moved to the first co-user, and
// mobile keys through a scripted service (and once through a real HTTP server
// on 127.0.0.1).

#include "screens/login/DlgUsers.h"
#include "LoginTestFixture.h"

#include "controls/WaitDialog.h"
#include "qpx/Config.h"
#include "qpx/tests/TestServer.h"
#include "testsupport/ModalWatch.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

using namespace sorami;
using namespace sorami::app;
using sorami::test::LoginDialogTest;

namespace {

QListWidget* List(CDialog& d) { return d.Item<QListWidget>(UsersId::List); }
QLineEdit* KeyEdit(CDialog& d) { return d.Item<QLineEdit>(UsersId::Key); }
void Click(CDialog& d, UsersId id) { QTest::mouseClick(d.Item<QPushButton>(id), Qt::LeftButton); }

} // namespace

class DlgUsersTest : public LoginDialogTest {
protected:
    void SetUp() override
    {
        LoginDialogTest::SetUp();
        ASSERT_TRUE(MakeUser(QStringLiteral("alice"), QStringLiteral("pass1")));
        test::ScriptedMessageBox quiet;
        ASSERT_TRUE(GetDB()->OpenUserDb(QStringLiteral("alice"), QString(), HashPassword(QStringLiteral("pass1"))));
        int key = 0;
        ASSERT_TRUE(UsersDao::InsertUser(QStringLiteral("배우자"), key));
        ASSERT_EQ(key, 2);
        ASSERT_TRUE(UsersDao::InsertUser(QStringLiteral("O'Brien"), key));
        services->desktop.askText = [this](QWidget*, const QString& title, bool masked, QString& text) {
            asked.append(title);
            EXPECT_FALSE(masked);
            if (typed.isEmpty())
                return false;
            text = typed.takeFirst();
            return true;
        };
    }

    QString Db(const QString& sql) { return Sqlite(LedgerPath(QStringLiteral("alice")), sql); }

    QStringList asked;
    QStringList typed;
};

TEST_F(DlgUsersTest, FirstCoUserSelectedAndNotDeletable)
{
    ASSERT_TRUE(UsersDao::SetMobileKey(2, QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"), 5));
    CDlgUsers dlg;
    dlg.show();
    ASSERT_EQ(List(dlg)->count(), 3);
    EXPECT_EQ(List(dlg)->currentRow(), 0);
    EXPECT_EQ(dlg.Item<QLabel>(UsersId::KeyLabel)->text(), QStringLiteral("본인 님의 모바일 키:"));
    EXPECT_FALSE(dlg.GetDlgItem(UsersId::Delete)->isEnabled());
    EXPECT_FALSE(KeyEdit(dlg)->isReadOnly()); // no key yet: it can be typed in
    EXPECT_TRUE(dlg.GetDlgItem(UsersId::MakeKey)->isEnabled());
    EXPECT_FALSE(dlg.GetDlgItem(UsersId::CheckKey)->isEnabled());
    Shot(&dlg, QStringLiteral("DlgUsers"));

    List(dlg)->setCurrentRow(1);
    EXPECT_TRUE(dlg.GetDlgItem(UsersId::Delete)->isEnabled());
    EXPECT_EQ(KeyEdit(dlg)->text(), QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"));
    EXPECT_TRUE(KeyEdit(dlg)->isReadOnly());
    EXPECT_FALSE(dlg.GetDlgItem(UsersId::MakeKey)->isEnabled());
    EXPECT_TRUE(dlg.GetDlgItem(UsersId::CheckKey)->isEnabled());

    // Even when asked directly, the first co-user stays.
    List(dlg)->setCurrentRow(0);
    dlg.OnDelete();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("첫번째 사용자는 삭제할 수 없습니다."));
    EXPECT_EQ(Db(QStringLiteral("select count(*) from t_users")), QStringLiteral("3"));
}

TEST_F(DlgUsersTest, MouseSelectionShowsTheKeyLabelAndEnablesDelete)
{
    // A mouse press makes the row current before it selects it: the label,
    // the key and the delete button must follow the selection, as with the
    // arrow keys.
    ASSERT_TRUE(UsersDao::SetMobileKey(2, QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"), 5));
    CDlgUsers dlg;
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    QListWidget* list = List(dlg);
    auto clickRow = [&](int row) {
        const QRect r = list->visualItemRect(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    };

    clickRow(1);
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_EQ(dlg.Item<QLabel>(UsersId::KeyLabel)->text(), QStringLiteral("배우자 님의 모바일 키:"));
    EXPECT_EQ(KeyEdit(dlg)->text(), QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"));
    EXPECT_TRUE(KeyEdit(dlg)->isReadOnly());
    EXPECT_TRUE(dlg.GetDlgItem(UsersId::Delete)->isEnabled());
    EXPECT_TRUE(dlg.GetDlgItem(UsersId::CheckKey)->isEnabled());
    Shot(&dlg, QStringLiteral("DlgUsers-clicked"));

    clickRow(2);
    EXPECT_EQ(dlg.Item<QLabel>(UsersId::KeyLabel)->text(), QStringLiteral("O'Brien 님의 모바일 키:"));
    EXPECT_TRUE(KeyEdit(dlg)->text().isEmpty());
    EXPECT_FALSE(KeyEdit(dlg)->isReadOnly());
    EXPECT_TRUE(dlg.GetDlgItem(UsersId::Delete)->isEnabled());

    clickRow(0);
    EXPECT_EQ(dlg.Item<QLabel>(UsersId::KeyLabel)->text(), QStringLiteral("본인 님의 모바일 키:"));
    EXPECT_FALSE(dlg.GetDlgItem(UsersId::Delete)->isEnabled());

    // The delete button that the click enabled deletes the clicked co-user.
    clickRow(2);
    boxes.answer(IDYES);
    Click(dlg, UsersId::Delete);
    EXPECT_EQ(Db(QStringLiteral("select count(*) from t_users where name='O''Brien'")), QStringLiteral("0"));
    Shot(&dlg, QStringLiteral("DlgUsers-mouse"));
}

TEST_F(DlgUsersTest, AddAndRenameStoreTheNameAsTypedAndRefuseEmptyOnes)
{
    CDlgUsers dlg;
    dlg.show();
    typed = {QStringLiteral("아이's"), QStringLiteral("   "), QStringLiteral("line\nbreak")};
    Click(dlg, UsersId::Add);
    EXPECT_EQ(asked.last(), QStringLiteral("함께 쓰는 사람의 이름을 추가하세요"));
    ASSERT_EQ(List(dlg)->count(), 4);
    EXPECT_EQ(List(dlg)->item(3)->text(), QStringLiteral("아이's"));
    EXPECT_EQ(List(dlg)->currentRow(), 0); // the selection stays
    Click(dlg, UsersId::Add);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("이름이 비어 있습니다. 이름을 입력하세요."));
    Click(dlg, UsersId::Add);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("이름에는 줄바꿈이나 제어 문자를 쓸 수 없습니다."));
    EXPECT_EQ(List(dlg)->count(), 4);
    EXPECT_EQ(Db(QStringLiteral("select name from t_users where pkey=4")), QStringLiteral("아이's"));
    EXPECT_EQ(Db(QStringLiteral("select count(*) from t_users")), QStringLiteral("4"));

    List(dlg)->setCurrentRow(2);
    typed = {QStringLiteral("O'Neil")};
    Click(dlg, UsersId::Rename);
    EXPECT_EQ(asked.last(), QStringLiteral("이름을 수정합니다.."));
    EXPECT_EQ(List(dlg)->item(2)->text(), QStringLiteral("O'Neil"));
    EXPECT_EQ(List(dlg)->currentRow(), 2);
    EXPECT_EQ(dlg.Item<QLabel>(UsersId::KeyLabel)->text(), QStringLiteral("O'Neil 님의 모바일 키:"));
    EXPECT_EQ(Db(QStringLiteral("select name from t_users where pkey=3")), QStringLiteral("O'Neil"));

    // Cancelled input: nothing.
    Click(dlg, UsersId::Rename);
    EXPECT_EQ(List(dlg)->item(2)->text(), QStringLiteral("O'Neil"));
}

// A co-user's name is its own: adding or renaming to another co-user's
// name is refused with a message; twins stored before keep working.
TEST_F(DlgUsersTest, NamesOfOtherCoUsersAreRefusedAndStoredTwinsKeepWorking)
{
    int twin = 0;
    ASSERT_TRUE(UsersDao::InsertUser(QStringLiteral("배우자"), twin)); // stored before
    CDlgUsers dlg;
    dlg.show();
    const QString names = Db(QStringLiteral("select group_concat(name, ',') from t_users"));
    for (const QString& name : {QStringLiteral("배우자"), QStringLiteral(" O'Brien "), QStringLiteral("본인")}) {
        SCOPED_TRACE(name.toStdString());
        boxes.clear();
        typed = {name};
        Click(dlg, UsersId::Add);
        EXPECT_EQ(boxes.lastText(),
                  QStringLiteral("같은 이름이 이미 있습니다: %1\n\n다른 이름을 입력하세요.").arg(name.trimmed()));
        EXPECT_EQ(List(dlg)->count(), 4);
    }
    // Renaming O'Brien to 배우자: refused; renaming a twin as it is: kept.
    List(dlg)->setCurrentRow(2);
    typed = {QStringLiteral("배우자")};
    Click(dlg, UsersId::Rename);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("같은 이름이 이미 있습니다: 배우자\n\n다른 이름을 입력하세요."));
    EXPECT_EQ(Db(QStringLiteral("select group_concat(name, ',') from t_users")), names);
    List(dlg)->setCurrentRow(3);
    boxes.clear();
    typed = {QStringLiteral("배우자")};
    Click(dlg, UsersId::Rename);
    EXPECT_EQ(boxes.count(), 0);
    typed = {QStringLiteral("배우자 둘")};
    Click(dlg, UsersId::Rename);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(Db(QStringLiteral("select name from t_users where pkey=%1").arg(twin)), QStringLiteral("배우자 둘"));
}

TEST_F(DlgUsersTest, DeleteMovesTheTransactionsToTheFirstCoUserAfterSayingHowMany)
{
    for (int user : {2, 2, 3, 1}) {
        ASSERT_TRUE(ExecDML(QStringLiteral("insert into t_transfer (t_date, t_money, t_type, t_user) values "
                                           "('2024-05-01', 1000, 1, ?1)"),
                            SqlParams{user}));
    }
    g_CurrentCoUser = 2;
    CDlgUsers dlg;
    dlg.show();
    List(dlg)->setCurrentRow(1);

    boxes.answer(IDNO);
    Click(dlg, UsersId::Delete);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("배우자\n\n 삭제하시겠습니까?\n\n이 사용자의 거래 2건은 첫번째 사용자(본인)의 거래로 옮겨집니다."));
    EXPECT_EQ(boxes.shown().last().type, unsigned(MB_YESNO | MB_ICONQUESTION));
    EXPECT_EQ(List(dlg)->count(), 3);
    EXPECT_EQ(Db(QStringLiteral("select count(*) from t_transfer where t_user=2")), QStringLiteral("2"));

    boxes.answer(IDYES);
    Click(dlg, UsersId::Delete);
    EXPECT_EQ(List(dlg)->count(), 2);
    EXPECT_EQ(List(dlg)->currentRow(), -1);
    EXPECT_TRUE(dlg.Item<QLabel>(UsersId::KeyLabel)->text().isEmpty());
    EXPECT_TRUE(KeyEdit(dlg)->text().isEmpty());
    EXPECT_FALSE(dlg.GetDlgItem(UsersId::Delete)->isEnabled());
    EXPECT_EQ(g_CurrentCoUser, 1);
    EXPECT_EQ(Db(QStringLiteral("select t_user, count(*) from t_transfer group by t_user order by t_user")),
              QStringLiteral("1|3\n3|1"));
    EXPECT_EQ(Db(QStringLiteral("select pkey from t_users order by pkey")), QStringLiteral("1\n3"));

    // A co-user without transactions: the plain question.
    List(dlg)->setCurrentRow(1);
    ASSERT_TRUE(ExecDML(QStringLiteral("delete from t_transfer where t_user=3")));
    boxes.answer(IDYES);
    Click(dlg, UsersId::Delete);
    EXPECT_EQ(boxes.shown()[boxes.count() - 1].text, QStringLiteral("O'Brien\n\n 삭제하시겠습니까?"));
}

TEST_F(DlgUsersTest, DeleteIsAllOrNothing)
{
    ASSERT_TRUE(ExecDML(QStringLiteral("insert into t_transfer (t_date, t_money, t_type, t_user) values ('2024-05-01', 1, 1, 2)")));
    // A trigger makes the second statement fail after the first succeeded.
    ASSERT_TRUE(ExecDML(QStringLiteral("create trigger no_delete before delete on t_users begin select raise(abort, 'kept'); end")));
    CDlgUsers dlg;
    dlg.show();
    List(dlg)->setCurrentRow(1);
    boxes.answer(IDYES);
    Click(dlg, UsersId::Delete);
    EXPECT_EQ(List(dlg)->count(), 3);
    EXPECT_EQ(Db(QStringLiteral("select t_user from t_transfer")), QStringLiteral("2"));
    EXPECT_EQ(Db(QStringLiteral("select count(*) from t_users")), QStringLiteral("3"));
}

TEST_F(DlgUsersTest, NewKeyIsRegisteredThenStoredWithLastIndexMinusOne)
{
    QStringList sent;
    bool accept = false;
    services->mobile.createUser = [&](const QString& key, const QString& name, const QString& email,
                                                QString& error) {
        sent << key << name << email;
        if (!accept)
            error = QStringLiteral("서버응답 에러코드: 3\n");
        return accept;
    };
    CDlgUsers dlg;
    dlg.show();
    List(dlg)->setCurrentRow(1);

    typed = {QStringLiteral("not-an-address")};
    Click(dlg, UsersId::MakeKey);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("email 주소가 올바르지 않습니다."));
    EXPECT_TRUE(sent.isEmpty());

    typed = {QStringLiteral("me@example.com")};
    Click(dlg, UsersId::MakeKey);
    EXPECT_EQ(asked.last(), QStringLiteral("확인용 본인 email을 입력하세요"));
    EXPECT_EQ(boxes.lastText(), QStringLiteral("모바일키 생성에 실패하였습니다.\n\n서버응답 에러코드: 3\n"));
    EXPECT_EQ(Db(QStringLiteral("select ifnull(googlekey, 'null') from t_users where pkey=2")), QStringLiteral("null"));

    sent.clear();
    accept = true;
    typed = {QStringLiteral("me@example.com")};
    Click(dlg, UsersId::MakeKey);
    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(sent[1], QStringLiteral("배우자"));
    EXPECT_EQ(sent[2], QStringLiteral("me@example.com"));
    const QString key = sent[0];
    EXPECT_EQ(key.size(), 36);
    EXPECT_EQ(key, key.toLower());
    EXPECT_EQ(KeyEdit(dlg)->text(), key);
    EXPECT_TRUE(KeyEdit(dlg)->isReadOnly());
    EXPECT_EQ(Db(QStringLiteral("select googlekey, lastindex from t_users where pkey=2")), key + QStringLiteral("|-1"));
}

TEST_F(DlgUsersTest, TypedKeyIsCheckedNormalisedAndNeverShared)
{
    int lastIndexAnswer = 42;
    QStringList validated;
    services->mobile.validateUser = [&](const QString& key, QString& error, int& lastIndex) {
        validated << key;
        if (lastIndexAnswer < 0) {
            error = QStringLiteral("서버응답 에러코드: 7\n");
            return false;
        }
        lastIndex = lastIndexAnswer;
        return true;
    };
    ASSERT_TRUE(UsersDao::SetMobileKey(3, QStringLiteral("6ba7b810-9dad-11d1-80b4-00c04fd430c8"), 1));
    CDlgUsers dlg;
    dlg.show();
    List(dlg)->setCurrentRow(1);

    const QString formError = QStringLiteral("입력하신 모바일키가 형식에 맞지 않습니다.");
    for (const QString& bad : {QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950"), // 35 characters
                               QStringLiteral("{0f8fad5b-d9cb-469f-a165-70867728950e}"),
                               QStringLiteral("0f8fad5bd9cb469fa16570867728950e1234"),
                               QStringLiteral("zf8fad5b-d9cb-469f-a165-70867728950e")}) {
        SCOPED_TRACE(bad.toStdString());
        KeyEdit(dlg)->setText(bad);
        Click(dlg, UsersId::MakeKey);
        EXPECT_EQ(boxes.lastText(), formError);
    }
    EXPECT_TRUE(validated.isEmpty());

    // The key of another co-user, typed in capitals: refused before asking.
    KeyEdit(dlg)->setText(QStringLiteral("6BA7B810-9DAD-11D1-80B4-00C04FD430C8"));
    Click(dlg, UsersId::MakeKey);
    EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("O'Brien")));
    EXPECT_TRUE(validated.isEmpty());

    lastIndexAnswer = -1;
    KeyEdit(dlg)->setText(QStringLiteral("  0F8FAD5B-D9CB-469F-A165-70867728950E "));
    Click(dlg, UsersId::MakeKey);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("존재하지 않는 모바일 키입니다.\n\n서버응답 에러코드: 7\n"));
    EXPECT_FALSE(KeyEdit(dlg)->isReadOnly());

    lastIndexAnswer = 42;
    Click(dlg, UsersId::MakeKey);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("사용가능한 등록된 모바일 키입니다."));
    EXPECT_EQ(validated.last(), QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"));
    EXPECT_EQ(KeyEdit(dlg)->text(), QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"));
    EXPECT_TRUE(KeyEdit(dlg)->isReadOnly());
    EXPECT_EQ(Db(QStringLiteral("select googlekey, lastindex from t_users where pkey=2")),
              QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e|42"));
}

TEST_F(DlgUsersTest, CheckKeyCompareTheShownKeyWithTheStoredOne)
{
    int calls = 0;
    bool valid = true;
    services->mobile.validateUser = [&](const QString&, QString& error, int&) {
        ++calls;
        if (!valid)
            error = QStringLiteral("서버응답 에러코드: 9\n");
        return valid;
    };
    ASSERT_TRUE(UsersDao::SetMobileKey(2, QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"), 5));
    CDlgUsers dlg;
    dlg.show();
    List(dlg)->setCurrentRow(1);
    Click(dlg, UsersId::CheckKey);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("사용가능한 등록된 모바일 키입니다."));
    valid = false;
    Click(dlg, UsersId::CheckKey);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("사용가능하지 않습니다.\n\n서버응답 에러코드: 9\n"));
    KeyEdit(dlg)->setText(QStringLiteral("0f8fad5b-d9cb-469f-a165-000000000000"));
    dlg.OnCheckKey();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("er1"));
    EXPECT_EQ(calls, 2);
    // The stored key is the one the service was asked about; it was not changed.
    EXPECT_EQ(Db(QStringLiteral("select lastindex from t_users where pkey=2")), QStringLiteral("5"));
}

// The program's own client against a one-shot HTTP server on 127.0.0.1
// (Python's http.server in a child process), which records the request.
TEST_F(DlgUsersTest, DefaultClientTalksToTheService)
{
    test::TempFolder folder;
    const QString script = QStringLiteral(R"PY(
import http.server, sys
class H(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        body = self.rfile.read(int(self.headers.get('Content-Length', 0)))
        with open(sys.argv[1], 'wb') as f:
            f.write(self.path.encode() + b'\n' + self.headers.get('Content-Type', '').encode() + b'\n' + body)
        self.send_response(200)
        self.end_headers()
        self.wfile.write('[OK]\nlastIndex = 17\r\n'.encode())
    def log_message(self, *a): pass
s = http.server.HTTPServer(('127.0.0.1', 0), H)
print(s.server_address[1], flush=True)
s.timeout = 20
s.handle_request()
)PY");
    QProcess server;
    server.start(QStringLiteral("python3"), {QStringLiteral("-c"), script, folder.file(QStringLiteral("request"))});
    ASSERT_TRUE(server.waitForReadyRead(10000));
    const int port = server.readLine().trimmed().toInt();
    ASSERT_GT(port, 0);
    qpx::SetMobileServiceAddress(QStringLiteral("http://127.0.0.1:%1/").arg(port));

    QString error;
    int lastIndex = -1;
    const bool ok = screens::MobileValidateUser(QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"), error, lastIndex);
    qpx::SetMobileServiceAddress(QString());
    server.waitForFinished(10000);
    EXPECT_TRUE(ok) << error.toStdString();
    EXPECT_EQ(lastIndex, 17);
    QFile f(folder.file(QStringLiteral("request")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("/validate_user\napplication/x-www-form-urlencoded\n"
                                      "id=0f8fad5b%2Dd9cb%2D469f%2Da165%2D70867728950e"));

    // No service address configured: nothing is sent, the failure is told.
    EXPECT_FALSE(screens::MobileCreateUser(QStringLiteral("k"), QStringLiteral("n"), QStringLiteral("e@x"), error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("서버에 접속할 수 없거나, 서버에러입니다.")));
}

// A slow service holds none of the three key commands: each runs behind a
// wait the user cancels with a click; nothing is stored and nothing more is
// said.
TEST_F(DlgUsersTest, ASlowServiceRunsBehindAWaitTheUserCancels)
{
    qpxtest::DripServer slow(qpxtest::DripServer::Head("Content-Type: text/plain\r\n"),
                             QByteArrayLiteral("[OK]\nlastIndex=17\n"), 500);
    ASSERT_TRUE(slow.Start());
    qpx::SetMobileServiceAddress(slow.base());
    ASSERT_TRUE(UsersDao::SetMobileKey(2, QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"), 5));
    const QString before = Db(QStringLiteral("select group_concat(pkey || ':' || ifnull(googlekey, '') || ':' || lastindex) "
                                             "from t_users"));
    struct Case {
        const char* name;
        int row;
        QString keyTyped; // empty with typed e-mail: a new key
        UsersId button;
    } cases[] = {
        {"new key", 2, QString(), UsersId::MakeKey},
        {"typed key", 2, QStringLiteral("6ba7b810-9dad-11d1-80b4-00c04fd430c8"), UsersId::MakeKey},
        {"stored key", 1, QString(), UsersId::CheckKey},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        typed = {QStringLiteral("me@example.org")};
        CDlgUsers dlg;
        dlg.show();
        List(dlg)->setCurrentRow(c.row);
        if (!c.keyTyped.isEmpty()) {
            KeyEdit(dlg)->setReadOnly(false);
            KeyEdit(dlg)->setText(c.keyTyped);
        }
        QString modal;
        test::OnNextModal([&](QWidget* w) {
            modal = w->objectName();
            if (auto* box = qobject_cast<ui::CWaitDialog*>(w))
                QTest::mouseClick(box->CancelButton(), Qt::LeftButton);
            else
                static_cast<QDialog*>(w)->reject();
        });
        Click(dlg, c.button);
        EXPECT_EQ(modal, QStringLiteral("waitDialog"));
        EXPECT_EQ(boxes.count(), 0) << boxes.lastText().toStdString();
        EXPECT_EQ(Db(QStringLiteral("select group_concat(pkey || ':' || ifnull(googlekey, '') || ':' || lastindex) "
                                    "from t_users")),
                  before);
    }
    qpx::SetMobileServiceAddress(QString());
}
