/*
 * Shows the notes of a newer release, downloads its setup program and starts it. StartDownload
 * runs the transfer on a second thread and waits in a nested event loop, so the dialog keeps
 * painting and answering clicks while the function has not yet returned. Progress comes back as
 * queued calls to the bar, and cancelling goes the other way through m_cancel. m_state ties the
 * handlers together: it blocks a second download and decides whether Enter or Escape may close the
 * dialog.
 */
#include "screens/update/DlgUpdate.h"

#include "controls/Appearance.h"
#include "core/AppServices.h"
#include "core/DataFolder.h"
#include "qpx/Config.h"
#include "qpx/UpdateChecker.h"
#include "screens/ShellContext.h"

#include <QDir>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <atomic>
#include <thread>

using namespace Qt::Literals::StringLiterals;

namespace sorami::screens {

namespace {

// The bar counts thousandths, not bytes: QProgressBar takes int, while sizes are qint64.
constexpr int kProgressSteps = 1000;

// Carries the download's progress from the transfer thread to the bar,
// one queued update for each step the bar actually moves.
class BarProgress : public qpx::IProgress {
public:
    explicit BarProgress(QProgressBar* bar) : m_bar(bar) {}

    void SetRange(qint64 total) override
    {
        m_total = total;
        Post(0);
    }
    void SetPos(qint64 pos) override
    {
        // Read once, so the check and the division use the same total.
        const qint64 total = m_total;
        // Without a known size the bar stays where it is, and the division below cannot be by
        // zero.
        if (total <= 0)
            return;
        // 1500000 of 4000000 bytes gives 375. The clamp keeps a position past the total at 1000.
        Post(int(std::clamp<qint64>(pos, 0, total) * kProgressSteps / total));
    }

private:
    void Post(int value)
    {
        // The exchange stores the new step and returns the old one, so a repeated step queues
        // nothing. With 4000000 bytes a step is 4000 bytes.
        if (m_last.exchange(value) == value)
            return;
        QPointer<QProgressBar> bar = m_bar;
        // Widgets may be touched only from the GUI thread, so setValue is queued to the bar's own
        // thread.
        QMetaObject::invokeMethod(
            bar.data(),
            [bar, value] {
                if (bar)
                    bar->setValue(value);
            },
            Qt::QueuedConnection);
    }

    QPointer<QProgressBar> m_bar;
    std::atomic<qint64> m_total{0};
    // -1 lies outside 0 to 1000, so the first Post goes through even when it is 0.
    std::atomic<int> m_last{-1};
};

} // namespace

CDlgUpdate::CDlgUpdate(const QString& versionText, QWidget* parent) : CDialog(parent), m_versionText(versionText)
{
    SetId(this, IDD);
    setWindowTitle(u"소라미2 업데이트"_s);

    m_label = new QLabel(u"소라미 새 버전이 나왔습니다. 업데이트하세요~"_s, this);
    SetId(m_label, UpdateId::Message);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);

    m_notes = new QPlainTextEdit(this);
    SetId(m_notes, UpdateId::Notes);
    m_notes->setReadOnly(true);
    m_notes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_notes->setLineWrapMode(QPlainTextEdit::WidgetWidth);

    m_progress = new QProgressBar(this);
    SetId(m_progress, UpdateId::Progress);
    m_progress->setRange(0, kProgressSteps);
    m_progress->setValue(0);

    m_details = MakeButton(this, UpdateId::Details, u"자세히 보기"_s);
    m_update = MakeButton(this, UpdateId::Update, u"업데이트 하기"_s);
    m_cancelDownload = new QPushButton(u"내려받기 취소"_s, this);
    m_cancelDownload->setObjectName(u"cancelDownload"_s);
    // Keeps Enter from pressing this button as the dialog's automatic default.
    m_cancelDownload->setAutoDefault(false);
    m_cancelDownload->hide();
    connect(m_details, &QPushButton::clicked, this, [this] { OnDetails(); });
    connect(m_update, &QPushButton::clicked, this, [this] { StartDownload(); });
    connect(m_cancelDownload, &QPushButton::clicked, this, [this] {
        // Only raises the flag handed to DownloadUpdate; StartDownload tidies up once the transfer
        // has returned.
        m_cancel = true;
        m_cancelDownload->setEnabled(false);
    });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_details);
    buttons->addStretch(1);
    buttons->addWidget(m_update);
    auto* top = new QVBoxLayout(this);
    top->addWidget(m_label);
    top->addWidget(m_notes, 1);
    auto* progressRow = new QHBoxLayout;
    progressRow->addWidget(m_progress, 1);
    progressRow->addWidget(m_cancelDownload);
    top->addLayout(progressRow);
    top->addLayout(buttons);
    resize(440, 340);
}

CDlgUpdate::~CDlgUpdate() = default;

// Turns each backslash followed by the letter n into a real line break.
QString CDlgUpdate::NotesText(const QString& releaseText)
{
    QString text = releaseText;
    text.replace(u"\\n"_s, u"\n"_s);
    return text;
}

QString CDlgUpdate::DetailsAddress(const QString& infoUrl)
{
    QString address = infoUrl.trimmed();
    if (address.isEmpty())
        address = qpx::ServerUrl(u"sm2/board/?id=12"_s);
    // The address comes from the server's file: only web pages are opened.
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
        return {};
    return address;
}

bool CDlgUpdate::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_label->setText(u"소라미 새 버전이 나왔습니다. 업데이트하세요~"_s + u'\n' + m_versionText);
    m_notes->setPlainText(NotesText(::GetUpdateChecker().text));
    GetFontManager().ApplyFont(this);
    m_update->setFocus();
    return true;
}

void CDlgUpdate::OnOK()
{
    // Enter ends the dialog only once something was tried.
    if (m_state == SetupStarted || m_state == Failed)
        CDialog::OnOK();
}

void CDlgUpdate::OnCancel()
{
    // Escape and the close box do not stop a download half way (its own
    // button does).
    if (m_state != Downloading)
        CDialog::OnCancel();
}

void CDlgUpdate::StartDownload()
{
    // The nested loop below still delivers clicks, so this function can be entered again while it
    // waits.
    if (m_state == Downloading)
        return;
    m_update->setEnabled(false);
    m_state = Downloading;
    m_progress->setValue(0);

    // The transfer runs on a thread of its own while this dialog's events
    // go on (painting, the ignored Escape); the checker is touched by
    // nobody else meanwhile.
    qpx::UpdateChecker& checker = ::GetUpdateChecker();
    // Drops an earlier attempt's error, so the text read after a failure belongs to this one.
    checker.ClearError();
    BarProgress progress(m_progress);
    QString path;
    bool downloaded = false;
    // Must be reset before the thread starts, or a cancel from the previous attempt would still
    // count.
    m_cancel = false;
    m_cancelDownload->setEnabled(true);
    m_cancelDownload->show();
    QEventLoop loop;
    // The lambda refers to locals of this function, so the thread has to be joined before any
    // return.
    std::thread transfer([&] {
        downloaded = checker.DownloadUpdate(&path, true, &progress, &m_cancel);
        // Queued because the loop belongs to the dialog's thread; a quit posted before exec()
        // starts waits in the queue instead of being lost. It also comes after the progress steps
        // already posted, so none of them arrives later and overwrites the bar.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    // After the join, path and downloaded can be read without a race.
    transfer.join();
    m_cancelDownload->hide();

    if (m_cancel) {
        // Stopped by the user: nothing is kept, nothing to tell.
        if (downloaded)
            qpx::RemoveTempDownload(path); // it had just ended
        checker.ClearError();
        m_progress->setValue(0);
        m_update->setEnabled(true);
        m_state = Idle;
        return;
    }

    if (downloaded) {
        m_progress->setValue(kProgressSteps);
        QString parameters = u"/S"_s;
        QString folder;
        // In this mode setup also gets the target folder: on Windows, D:/sorami gives /S
        // /D=D:\sorami.
        if (GetUsbModeFolder(folder))
            parameters = u"/S /D=%1"_s.arg(QDir::toNativeSeparators(folder));
        if (checker.RunSetup(path, parameters)) {
            // Set before OnOK, which ignores the call while the state is still Downloading.
            m_state = SetupStarted;
            OnOK();
            return;
        }
    }
    // Reached when either the download or the start of setup failed; the general text stands in
    // when the checker gives none.
    QString text = checker.GetErrorText();
    if (text.isEmpty())
        text = u"셋업 파일 내려받기/설치에 실패하였습니다. \n\n[자세히 보기] 수동설치해 보시기 바랍니다."_s;
    ShowMessageBox(text, u"소라미2"_s, MB_OK);
    m_update->setEnabled(true);
    m_state = Failed;
}

void CDlgUpdate::OnDetails()
{
    // A failed open shows nothing.
    const QString address = DetailsAddress(infoUrl);
    // A blank infoUrl does not end up empty here, since DetailsAddress replaces it with the board
    // page.
    if (!address.isEmpty())
        Shell().OpenUrl(QUrl(address));
}

} // namespace sorami::screens
