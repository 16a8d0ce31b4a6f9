/*
 * Builds a dialog with a version line, a read-only credits text and a default button that accepts
 * it. The constructor does all the work: it fills the version into a fixed sentence and keeps the
 * label, from which the text can be read back later.
 */
#include "app/AboutDlg.h"

#include "controls/Appearance.h"
#include "qpx/Log.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace sorami::app {

QString AppVersionText() { return qpx::g_AppVersion; }

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(IdName(IDD));
    setWindowTitle(u"소라미2 정보"_s);
    auto* layout = new QVBoxLayout(this);
    // The dialog is the parent and deletes the label, so m_version is a plain pointer that must
    // not be deleted here.
    m_version = new QLabel(this);
    m_version->setObjectName(IdName(AboutId::Version));
    // The designed line, with " (Unicode)" appended, formats the version.
    const QString designed = u"PC용 가계부 소프트웨어 소라미2(Sorami) Version %s"_s + u" (Unicode)"_s;
    QString line = designed;
    // With a version text of 1.2 the line ends in "Version 1.2 (Unicode)".
    line.replace(u"%s"_s, AppVersionText());
    m_version->setText(line);
    layout->addWidget(m_version);
    auto* credits = new QPlainTextEdit(this);
    credits->setObjectName(IdName(AboutId::Credits));
    credits->setReadOnly(true);
    credits->setPlainText(u"소라미2 - 개인용 가계부\n\n"
        "이 프로그램은 다음 공개 소프트웨어를 사용합니다.\n"
        "  Qt 6 (LGPLv3)\n"
        "  SQLite (public domain)\n"
        "  libcurl (curl license)\n"
        "  OpenSSL (Apache License 2.0)\n"
        "  나눔글꼴 (SIL Open Font License)\n"_s);
    layout->addWidget(credits);
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* ok = new QPushButton(u"확인"_s, this);
    ok->setObjectName(IdName(AboutId::Ok));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    row->addWidget(ok);
    layout->addLayout(row);
    resize(420, 260);
    GetFontManager().ApplyFont(this);
}

// Reads the label itself, so the result is what the dialog displays.
QString CAboutDlg::versionLine() const { return m_version->text(); }

} // namespace sorami::app
