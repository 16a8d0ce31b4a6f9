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

using namespace Qt::Literals::StringLiterals;

using namespace sorami;
using namespace sorami::screens;
using sorami::test::LoginDialogTest;

namespace {

QListWidget* List(CDialog& d) { return d.Item<QListWidget>(UsersId::List); }
QLineEdit* KeyEdit(CDialog& d) { return d.Item<QLineEdit>(UsersId::Key); }
void Click(CDialog& d, UsersId id) { QTest::mouseClick(d.Item<QPushButton>(id), Qt::LeftButton); }

} // namespace

// Works on alice's open ledger with three co-users. Rows of the list and keys in t_users are one
// apart: row 0 is 본인 (pkey 1), row 1 is 배우자 (pkey 2), row 2 is O'Brien (pkey 3). The tests select
// by row and check the file by pkey.
class DlgUsersTest : public LoginDialogTest {
protected:
    void SetUp() override
    {
        LoginDialogTest::SetUp();
        ASSERT_TRUE(MakeUser(u"alice"_s, u"pass1"_s));
        test::ScriptedMessageBox quiet;
        ASSERT_TRUE(GetDB()->OpenUserDb(u"alice"_s, QString(), HashPassword(u"pass1"_s)));
        int key = 0;
        ASSERT_TRUE(UsersDao::InsertUser(u"배우자"_s, key));
        // The tests name co-users by fixed pkeys, so the numbering is pinned here: 1 came with the
        // ledger and the first one added must be 2.
        ASSERT_EQ(key, 2);
        // The apostrophe is there on purpose: a name pasted unquoted into SQL would break the
        // statements that use it.
        ASSERT_TRUE(UsersDao::InsertUser(u"O'Brien"_s, key));
        // Stands in for the text prompt of the add, rename and e-mail commands. It notes the
        // title, then hands out the next prepared answer.
        services->desktop.askText = [this](QWidget*, const QString& title, bool masked, QString& text) {
            asked.append(title);
            EXPECT_FALSE(masked);
            // An empty queue means the user cancelled, so a test that wants a cancelled prompt
            // just leaves typed empty.
            if (typed.isEmpty())
                return false;
            text = typed.takeFirst();
            return true;
        };
    }

    // Asks the ledger file itself, not the dialog's list, so a change that was only shown and
    // never stored is noticed.
    QString Db(const QString& sql) { return Sqlite(LedgerPath(u"alice"_s), sql); }

    // Titles of the prompts, oldest first.
    QStringList asked;
    // Answers still to be given; each prompt takes one from the front.
    QStringList typed;
};

TEST_F(DlgUsersTest, FirstCoUserSelectedAndNotDeletable)
{
    // Only pkey 2 gets a key, so row 0 shows the state without a key and row 1 the state with one.
    ASSERT_TRUE(UsersDao::SetMobileKey(2, u"0f8fad5b-d9cb-469f-a165-70867728950e"_s, 5));
    CDlgUsers dlg;
    dlg.show();
    ASSERT_EQ(List(dlg)->count(), 3);
    EXPECT_EQ(List(dlg)->currentRow(), 0);
    EXPECT_EQ(dlg.Item<QLabel>(UsersId::KeyLabel)->text(), u"본인 님의 모바일 키:"_s);
    EXPECT_FALSE(dlg.GetDlgItem(UsersId::Delete)->isEnabled());
    EXPECT_FALSE(KeyEdit(dlg)->isReadOnly()); // no key yet: it can be typed in
    EXPECT_TRUE(dlg.GetDlgItem(UsersId::MakeKey)->isEnabled());
    EXPECT_FALSE(dlg.GetDlgItem(UsersId::CheckKey)->isEnabled());
    Shot(&dlg, u"DlgUsers"_s);

    List(dlg)->setCurrentRow(1);
    EXPECT_TRUE(dlg.GetDlgItem(UsersId::Delete)->isEnabled());
    // A stored key turns the buttons round: the field is locked, making a key is off and checking
    // it is on.
    EXPECT_EQ(KeyEdit(dlg)->text(), u"0f8fad5b-d9cb-469f-a165-70867728950e"_s);
    EXPECT_TRUE(KeyEdit(dlg)->isReadOnly());
    EXPECT_FALSE(dlg.GetDlgItem(UsersId::MakeKey)->isEnabled());
    EXPECT_TRUE(dlg.GetDlgItem(UsersId::CheckKey)->isEnabled());

    // Even when asked directly, the first co-user stays.
    List(dlg)->setCurrentRow(0);
    // Calling the handler passes by the disabled button, so this tests the refusal inside OnDelete
    // rather than the button's state.
    dlg.OnDelete();
    EXPECT_EQ(boxes.lastText(), u"첫번째 사용자는 삭제할 수 없습니다."_s);
    EXPECT_EQ(Db(u"select count(*) from t_users"_s), u"3"_s);
}

TEST_F(DlgUsersTest, MouseSelectionShowsTheKeyLabelAndEnablesDelete)
{
    // A mouse press makes the row current before it selects it: the label,
    // the key and the delete button must follow the selection, as with the
    // arrow keys.
    ASSERT_TRUE(UsersDao::SetMobileKey(2, u"0f8fad5b-d9cb-469f-a165-70867728950e"_s, 5));
    CDlgUsers dlg;
    dlg.show();
    // The rows need their final place on screen before a click can be aimed at them.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    QListWidget* list = List(dlg);
    // visualItemRect is in viewport coordinates, so the click has to go to the viewport and not to
    // the list widget.
    auto clickRow = [&](int row) {
        const QRect r = list->visualItemRect(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    };

    clickRow(1);
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_EQ(dlg.Item<QLabel>(UsersId::KeyLabel)->text(), u"배우자 님의 모바일 키:"_s);
    EXPECT_EQ(KeyEdit(dlg)->text(), u"0f8fad5b-d9cb-469f-a165-70867728950e"_s);
    EXPECT_TRUE(KeyEdit(dlg)->isReadOnly());
    EXPECT_TRUE(dlg.GetDlgItem(UsersId::Delete)->isEnabled());
    EXPECT_TRUE(dlg.GetDlgItem(UsersId::CheckKey)->isEnabled());
    Shot(&dlg, u"DlgUsers-clicked"_s);

    // Going from a co-user with a key to one without must empty the field and unlock it again; the
    // old key must not stay behind.
    clickRow(2);
    EXPECT_EQ(dlg.Item<QLabel>(UsersId::KeyLabel)->text(), u"O'Brien 님의 모바일 키:"_s);
    EXPECT_TRUE(KeyEdit(dlg)->text().isEmpty());
    EXPECT_FALSE(KeyEdit(dlg)->isReadOnly());
    EXPECT_TRUE(dlg.GetDlgItem(UsersId::Delete)->isEnabled());

    clickRow(0);
    EXPECT_EQ(dlg.Item<QLabel>(UsersId::KeyLabel)->text(), u"본인 님의 모바일 키:"_s);
    EXPECT_FALSE(dlg.GetDlgItem(UsersId::Delete)->isEnabled());

    // The delete button that the click enabled deletes the clicked co-user.
    clickRow(2);
    // The answer has to be set before the click, because the question comes up and is answered
    // while the click is being handled.
    boxes.answer(IDYES);
    Click(dlg, UsersId::Delete);
    // The doubled quote is SQL's way to write one apostrophe, so this looks for O'Brien.
    EXPECT_EQ(Db(u"select count(*) from t_users where name='O''Brien'"_s), u"0"_s);
    Shot(&dlg, u"DlgUsers-mouse"_s);
}

TEST_F(DlgUsersTest, AddAndRenameStoreTheNameAsTypedAndRefuseEmptyOnes)
{
    CDlgUsers dlg;
    dlg.show();
    // One answer for each of the three clicks on Add: a good name, a blank one and one with a line
    // break. Only the first may reach the table.
    typed = {u"아이's"_s, u"   "_s, u"line\nbreak"_s};
    Click(dlg, UsersId::Add);
    EXPECT_EQ(asked.last(), u"함께 쓰는 사람의 이름을 추가하세요"_s);
    ASSERT_EQ(List(dlg)->count(), 4);
    EXPECT_EQ(List(dlg)->item(3)->text(), u"아이's"_s);
    EXPECT_EQ(List(dlg)->currentRow(), 0); // the selection stays
    Click(dlg, UsersId::Add);
    EXPECT_EQ(boxes.lastText(), u"이름이 비어 있습니다. 이름을 입력하세요."_s);
    Click(dlg, UsersId::Add);
    EXPECT_EQ(boxes.lastText(), u"이름에는 줄바꿈이나 제어 문자를 쓸 수 없습니다."_s);
    EXPECT_EQ(List(dlg)->count(), 4);
    // The three co-users from SetUp hold keys 1 to 3, so the new one gets 4.
    EXPECT_EQ(Db(u"select name from t_users where pkey=4"_s), u"아이's"_s);
    EXPECT_EQ(Db(u"select count(*) from t_users"_s), u"4"_s);

    // Row 2 is pkey 3, the row looked up in the file below.
    List(dlg)->setCurrentRow(2);
    typed = {u"O'Neil"_s};
    Click(dlg, UsersId::Rename);
    EXPECT_EQ(asked.last(), u"이름을 수정합니다.."_s);
    EXPECT_EQ(List(dlg)->item(2)->text(), u"O'Neil"_s);
    EXPECT_EQ(List(dlg)->currentRow(), 2);
    EXPECT_EQ(dlg.Item<QLabel>(UsersId::KeyLabel)->text(), u"O'Neil 님의 모바일 키:"_s);
    EXPECT_EQ(Db(u"select name from t_users where pkey=3"_s), u"O'Neil"_s);

    // Cancelled input: nothing.
    Click(dlg, UsersId::Rename);
    // The queue is empty by now, so the prompt was cancelled and the name from the rename before
    // must still be there.
    EXPECT_EQ(List(dlg)->item(2)->text(), u"O'Neil"_s);
}

// A co-user's name is its own: adding or renaming to another co-user's
// name is refused with a message; twins stored before keep working.
TEST_F(DlgUsersTest, NamesOfOtherCoUsersAreRefusedAndStoredTwinsKeepWorking)
{
    int twin = 0;
    // Goes in through UsersDao, past the dialog's check for equal names, to get a ledger that
    // already holds 배우자 twice, in rows 1 and 3.
    ASSERT_TRUE(UsersDao::InsertUser(u"배우자"_s, twin)); // stored before
    CDlgUsers dlg;
    dlg.show();
    // All names in one text, compared again after the refused commands.
    const QString names = Db(u"select group_concat(name, ',') from t_users"_s);
    // " O'Brien " shows that names are compared after trimming; the message quotes the trimmed
    // form too.
    for (const QString& name : {u"배우자"_s, u" O'Brien "_s, u"본인"_s}) {
        SCOPED_TRACE(name.toStdString());
        boxes.clear();
        typed = {name};
        Click(dlg, UsersId::Add);
        EXPECT_EQ(boxes.lastText(),
                  u"같은 이름이 이미 있습니다: %1\n\n다른 이름을 입력하세요."_s.arg(name.trimmed()));
        EXPECT_EQ(List(dlg)->count(), 4);
    }
    // Renaming O'Brien to 배우자: refused; renaming a twin as it is: kept.
    List(dlg)->setCurrentRow(2);
    typed = {u"배우자"_s};
    Click(dlg, UsersId::Rename);
    EXPECT_EQ(boxes.lastText(), u"같은 이름이 이미 있습니다: 배우자\n\n다른 이름을 입력하세요."_s);
    EXPECT_EQ(Db(u"select group_concat(name, ',') from t_users"_s), names);
    List(dlg)->setCurrentRow(3);
    boxes.clear();
    // The same name that row 2 was just refused. For row 3 it is the name it already has, so no
    // box may appear even though row 1 shares it.
    typed = {u"배우자"_s};
    Click(dlg, UsersId::Rename);
    EXPECT_EQ(boxes.count(), 0);
    typed = {u"배우자 둘"_s};
    Click(dlg, UsersId::Rename);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(Db(u"select name from t_users where pkey=%1"_s.arg(twin)), u"배우자 둘"_s);
}

TEST_F(DlgUsersTest, DeleteMovesTheTransactionsToTheFirstCoUserAfterSayingHowMany)
{
    // Two transactions for co-user 2 and one each for 3 and 1. The question must say 2, and after
    // the move co-user 1 has 1 + 2 = 3 while co-user 3 keeps 1.
    for (int user : {2, 2, 3, 1}) {
        ASSERT_TRUE(ExecDML(u"insert into t_transfer (t_date, t_money, t_type, t_user) values "
                                           "('2024-05-01', 1000, 1, ?1)"_s,
                            SqlParams{user}));
    }
    // The co-user about to be deleted is the current one, so the deletion has to set this back to
    // 1; otherwise it would point to a row that is gone.
    g_CurrentCoUser = 2;
    CDlgUsers dlg;
    dlg.show();
    List(dlg)->setCurrentRow(1);

    // With "no" the question is asked in full, but list and transactions stay as they were.
    boxes.answer(IDNO);
    Click(dlg, UsersId::Delete);
    EXPECT_EQ(boxes.lastText(), u"배우자\n\n 삭제하시겠습니까?\n\n이 사용자의 거래 2건은 첫번째 사용자(본인)의 거래로 옮겨집니다."_s);
    EXPECT_EQ(boxes.shown().last().type, unsigned(MB_YESNO | MB_ICONQUESTION));
    EXPECT_EQ(List(dlg)->count(), 3);
    EXPECT_EQ(Db(u"select count(*) from t_transfer where t_user=2"_s), u"2"_s);

    boxes.answer(IDYES);
    Click(dlg, UsersId::Delete);
    EXPECT_EQ(List(dlg)->count(), 2);
    // No row is selected after a deletion, so the label, the key and the delete button must not go
    // on speaking of the deleted co-user.
    EXPECT_EQ(List(dlg)->currentRow(), -1);
    EXPECT_TRUE(dlg.Item<QLabel>(UsersId::KeyLabel)->text().isEmpty());
    EXPECT_TRUE(KeyEdit(dlg)->text().isEmpty());
    EXPECT_FALSE(dlg.GetDlgItem(UsersId::Delete)->isEnabled());
    EXPECT_EQ(g_CurrentCoUser, 1);
    // One line per owner, as owner and count: "1|3" and "3|1". No line for 2 may be left.
    EXPECT_EQ(Db(u"select t_user, count(*) from t_transfer group by t_user order by t_user"_s),
              u"1|3\n3|1"_s);
    EXPECT_EQ(Db(u"select pkey from t_users order by pkey"_s), u"1\n3"_s);

    // A co-user without transactions: the plain question.
    List(dlg)->setCurrentRow(1);
    // Removed only after the row was selected, so the plain question below shows that the
    // transactions are counted when the button is pressed, not when the selection changes.
    ASSERT_TRUE(ExecDML(u"delete from t_transfer where t_user=3"_s));
    boxes.answer(IDYES);
    Click(dlg, UsersId::Delete);
    EXPECT_EQ(boxes.shown()[boxes.count() - 1].text, u"O'Brien\n\n 삭제하시겠습니까?"_s);
}

TEST_F(DlgUsersTest, DeleteIsAllOrNothing)
{
    // Gives the deletion something to move, so that there is a first step to undo.
    ASSERT_TRUE(ExecDML(u"insert into t_transfer (t_date, t_money, t_type, t_user) values ('2024-05-01', 1, 1, 2)"_s));
    // A trigger makes the second statement fail after the first succeeded.
    ASSERT_TRUE(ExecDML(u"create trigger no_delete before delete on t_users begin select raise(abort, 'kept'); end"_s));
    CDlgUsers dlg;
    dlg.show();
    List(dlg)->setCurrentRow(1);
    boxes.answer(IDYES);
    Click(dlg, UsersId::Delete);
    EXPECT_EQ(List(dlg)->count(), 3);
    // Still 2: the move to co-user 1 was undone when deleting the co-user failed. Without one
    // transaction around both steps this would read 1.
    EXPECT_EQ(Db(u"select t_user from t_transfer"_s), u"2"_s);
    EXPECT_EQ(Db(u"select count(*) from t_users"_s), u"3"_s);
}

TEST_F(DlgUsersTest, NewKeyIsRegisteredThenStoredWithLastIndexMinusOne)
{
    QStringList sent;
    // The service refuses first and is switched to accept later, so one fake serves both outcomes.
    bool accept = false;
    services->mobile.createUser = [&](const QString& key, const QString& name, const QString& email,
                                                QString& error) {
        // Three entries per call, so the size of the list also tells how many calls there were.
        sent << key << name << email;
        if (!accept)
            error = u"서버응답 에러코드: 3\n"_s;
        return accept;
    };
    CDlgUsers dlg;
    dlg.show();
    List(dlg)->setCurrentRow(1);

    typed = {u"not-an-address"_s};
    Click(dlg, UsersId::MakeKey);
    EXPECT_EQ(boxes.lastText(), u"email 주소가 올바르지 않습니다."_s);
    // The address is checked before the service is asked, so nothing has been sent.
    EXPECT_TRUE(sent.isEmpty());

    typed = {u"me@example.com"_s};
    Click(dlg, UsersId::MakeKey);
    EXPECT_EQ(asked.last(), u"확인용 본인 email을 입력하세요"_s);
    // The dialog's own sentence comes first, then the service's error text as it was given, line
    // break included.
    EXPECT_EQ(boxes.lastText(), u"모바일키 생성에 실패하였습니다.\n\n서버응답 에러코드: 3\n"_s);
    // ifnull turns a missing key into the word null, which sets it apart from an empty text. A key
    // the service refused must not be stored.
    EXPECT_EQ(Db(u"select ifnull(googlekey, 'null') from t_users where pkey=2"_s), u"null"_s);

    // Drops the entries of the refused call; a size of 3 below then means exactly one new call.
    sent.clear();
    accept = true;
    typed = {u"me@example.com"_s};
    Click(dlg, UsersId::MakeKey);
    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(sent[1], u"배우자"_s);
    EXPECT_EQ(sent[2], u"me@example.com"_s);
    const QString key = sent[0];
    // 32 hex digits and 4 hyphens make 36 characters.
    EXPECT_EQ(key.size(), 36);
    EXPECT_EQ(key, key.toLower());
    EXPECT_EQ(KeyEdit(dlg)->text(), key);
    EXPECT_TRUE(KeyEdit(dlg)->isReadOnly());
    // The stored key must be the very one sent to the service, with lastindex starting at -1.
    EXPECT_EQ(Db(u"select googlekey, lastindex from t_users where pkey=2"_s), key + u"|-1"_s);
}

TEST_F(DlgUsersTest, TypedKeyIsCheckedNormalisedAndNeverShared)
{
    // Drives the fake: a negative value makes the service refuse the key, another value is handed
    // back as the last index.
    int lastIndexAnswer = 42;
    QStringList validated;
    services->mobile.validateUser = [&](const QString& key, QString& error, int& lastIndex) {
        validated << key;
        if (lastIndexAnswer < 0) {
            error = u"서버응답 에러코드: 7\n"_s;
            return false;
        }
        lastIndex = lastIndexAnswer;
        return true;
    };
    // Stored in small letters for O'Brien, to be typed in capitals further down.
    ASSERT_TRUE(UsersDao::SetMobileKey(3, u"6ba7b810-9dad-11d1-80b4-00c04fd430c8"_s, 1));
    CDlgUsers dlg;
    dlg.show();
    List(dlg)->setCurrentRow(1);

    const QString formError = u"입력하신 모바일키가 형식에 맞지 않습니다."_s;
    // Each breaks the form in its own way: one character short, braces around it, the right length
    // of 36 but no hyphens, and a z that is no hex digit.
    for (const QString& bad : {u"0f8fad5b-d9cb-469f-a165-70867728950"_s, // 35 characters
                               u"{0f8fad5b-d9cb-469f-a165-70867728950e}"_s,
                               u"0f8fad5bd9cb469fa16570867728950e1234"_s,
                               u"zf8fad5b-d9cb-469f-a165-70867728950e"_s}) {
        SCOPED_TRACE(bad.toStdString());
        KeyEdit(dlg)->setText(bad);
        Click(dlg, UsersId::MakeKey);
        EXPECT_EQ(boxes.lastText(), formError);
    }
    // None of the malformed keys may have reached the service.
    EXPECT_TRUE(validated.isEmpty());

    // The key of another co-user, typed in capitals: refused before asking.
    KeyEdit(dlg)->setText(u"6BA7B810-9DAD-11D1-80B4-00C04FD430C8"_s);
    Click(dlg, UsersId::MakeKey);
    EXPECT_TRUE(boxes.lastText().contains(u"O'Brien"_s));
    EXPECT_TRUE(validated.isEmpty());

    lastIndexAnswer = -1;
    // Blanks around it and capitals: both must be gone before the key is sent, shown and stored.
    KeyEdit(dlg)->setText(u"  0F8FAD5B-D9CB-469F-A165-70867728950E "_s);
    Click(dlg, UsersId::MakeKey);
    EXPECT_EQ(boxes.lastText(), u"존재하지 않는 모바일 키입니다.\n\n서버응답 에러코드: 7\n"_s);
    // After a refusal the field stays open, so the next click can try the same text again without
    // typing.
    EXPECT_FALSE(KeyEdit(dlg)->isReadOnly());

    lastIndexAnswer = 42;
    Click(dlg, UsersId::MakeKey);
    EXPECT_EQ(boxes.lastText(), u"사용가능한 등록된 모바일 키입니다."_s);
    EXPECT_EQ(validated.last(), u"0f8fad5b-d9cb-469f-a165-70867728950e"_s);
    EXPECT_EQ(KeyEdit(dlg)->text(), u"0f8fad5b-d9cb-469f-a165-70867728950e"_s);
    EXPECT_TRUE(KeyEdit(dlg)->isReadOnly());
    // The index 42 given by the service is stored with the key, unlike the -1 of a newly made one.
    EXPECT_EQ(Db(u"select googlekey, lastindex from t_users where pkey=2"_s),
              u"0f8fad5b-d9cb-469f-a165-70867728950e|42"_s);
}

TEST_F(DlgUsersTest, CheckKeyCompareTheShownKeyWithTheStoredOne)
{
    int calls = 0;
    bool valid = true;
    services->mobile.validateUser = [&](const QString&, QString& error, int&) {
        ++calls;
        if (!valid)
            error = u"서버응답 에러코드: 9\n"_s;
        return valid;
    };
    ASSERT_TRUE(UsersDao::SetMobileKey(2, u"0f8fad5b-d9cb-469f-a165-70867728950e"_s, 5));
    CDlgUsers dlg;
    dlg.show();
    List(dlg)->setCurrentRow(1);
    Click(dlg, UsersId::CheckKey);
    EXPECT_EQ(boxes.lastText(), u"사용가능한 등록된 모바일 키입니다."_s);
    valid = false;
    Click(dlg, UsersId::CheckKey);
    EXPECT_EQ(boxes.lastText(), u"사용가능하지 않습니다.\n\n서버응답 에러코드: 9\n"_s);
    // setText works on a read-only field too, so the shown key can be made to differ from the
    // stored one, here in its last group.
    KeyEdit(dlg)->setText(u"0f8fad5b-d9cb-469f-a165-000000000000"_s);
    // Called directly. The expected "er1" is the answer to a shown key that is not the stored one.
    dlg.OnCheckKey();
    EXPECT_EQ(boxes.lastText(), u"er1"_s);
    // Two calls for the two clicks; the mismatch was found without asking the service.
    EXPECT_EQ(calls, 2);
    // The stored key is the one the service was asked about; it was not changed.
    EXPECT_EQ(Db(u"select lastindex from t_users where pkey=2"_s), u"5"_s);
}

// The program's own client against a one-shot HTTP server on 127.0.0.1
// (Python's http.server in a child process), which records the request.
TEST_F(DlgUsersTest, DefaultClientTalksToTheService)
{
    test::TempFolder folder;
    // Port 0 lets the system pick a free one, which the script prints for the test to read. It
    // answers a single request and waits at most 20 seconds for it, so the process ends even if no
    // request comes. The blanks around "=" and the \r\n in the reply test the reading of
    // lastIndex.
    const QString script = uR"PY(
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
)PY"_s;
    QProcess server;
    // After -c the script finds its first own argument in sys.argv[1], here the file for the
    // recorded request.
    server.start(u"python3"_s, {u"-c"_s, script, folder.file(u"request"_s)});
    // The port is printed only once the server is bound, so the request cannot come too early.
    ASSERT_TRUE(server.waitForReadyRead(10000));
    const int port = server.readLine().trimmed().toInt();
    ASSERT_GT(port, 0);
    qpx::SetMobileServiceAddress(u"http://127.0.0.1:%1/"_s.arg(port));

    QString error;
    int lastIndex = -1;
    const bool ok = screens::MobileValidateUser(u"0f8fad5b-d9cb-469f-a165-70867728950e"_s, error, lastIndex);
    // Put back before the checks: the address outlives this test, and the last call below needs it
    // empty.
    qpx::SetMobileServiceAddress(QString());
    // The request file is read only after the server process had time to finish.
    server.waitForFinished(10000);
    EXPECT_TRUE(ok) << error.toStdString();
    EXPECT_EQ(lastIndex, 17);
    QFile f(folder.file(u"request"_s));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The three recorded parts, a line each: path, content type and body. The hyphens of the key
    // are sent percent-encoded as %2D.
    EXPECT_EQ(f.readAll(), QByteArray("/validate_user\napplication/x-www-form-urlencoded\n"
                                      "id=0f8fad5b%2Dd9cb%2D469f%2Da165%2D70867728950e"));

    // No service address configured: nothing is sent, the failure is told.
    EXPECT_FALSE(screens::MobileCreateUser(u"k"_s, u"n"_s, u"e@x"_s, error));
    EXPECT_TRUE(error.startsWith(u"서버에 접속할 수 없거나, 서버에러입니다."_s));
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
    ASSERT_TRUE(UsersDao::SetMobileKey(2, u"0f8fad5b-d9cb-469f-a165-70867728950e"_s, 5));
    // The key and index of each co-user in one text, such as "2:" + key + ":5" for co-user 2, so a
    // change to one of them shows in a single comparison.
    const QString before = Db(u"select group_concat(pkey || ':' || ifnull(googlekey, '') || ':' || lastindex) "
                                             "from t_users"_s);
    // The three ways to reach the service. Row 2 has no key, so an empty field makes a new one and
    // a typed key is validated; row 1 has the key stored above, which can be checked.
    struct Case {
        const char* name;
        int row;
        QString keyTyped; // empty with typed e-mail: a new key
        UsersId button;
    } cases[] = {
        {"new key", 2, QString(), UsersId::MakeKey},
        {"typed key", 2, u"6ba7b810-9dad-11d1-80b4-00c04fd430c8"_s, UsersId::MakeKey},
        {"stored key", 1, QString(), UsersId::CheckKey},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        // Only the new key asks for an e-mail. Assigning the list afresh keeps an unused answer
        // from piling up in the next case.
        typed = {u"me@example.org"_s};
        CDlgUsers dlg;
        dlg.show();
        List(dlg)->setCurrentRow(c.row);
        if (!c.keyTyped.isEmpty()) {
            KeyEdit(dlg)->setReadOnly(false);
            KeyEdit(dlg)->setText(c.keyTyped);
        }
        QString modal;
        // Has to be set up before the click: the click does not return until the wait has been
        // closed.
        test::OnNextModal([&](QWidget* w) {
            modal = w->objectName();
            // Another dialog than the expected wait is closed as well, so the test fails on the
            // name below instead of hanging.
            if (auto* box = qobject_cast<ui::CWaitDialog*>(w))
                QTest::mouseClick(box->CancelButton(), Qt::LeftButton);
            else
                static_cast<QDialog*>(w)->reject();
        });
        Click(dlg, c.button);
        EXPECT_EQ(modal, u"waitDialog"_s);
        // Cancelling was the user's own choice, so no failure message may follow it.
        EXPECT_EQ(boxes.count(), 0) << boxes.lastText().toStdString();
        EXPECT_EQ(Db(u"select group_concat(pkey || ':' || ifnull(googlekey, '') || ':' || lastindex) "
                                    "from t_users"_s),
                  before);
    }
    // The address is shared by the whole process, so it is emptied again for the tests that
    // follow.
    qpx::SetMobileServiceAddress(QString());
}
