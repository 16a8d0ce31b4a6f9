/*
 * Shows the address of the feedback board and opens it in the browser when the button is clicked;
 * the constructor fixes the address, and whether it is empty decides the label's text and whether
 * the button works.
 */
#include "screens/feedback/DlgFeedback.h"

#include "controls/Appearance.h"
#include "controls/ControlId.h"
#include "qpx/Config.h"
#include "screens/ShellContext.h"

#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace sorami::screens {

// The address is worked out once, so an existing page keeps it even if the server base changes
// later. The path matches the toolbar command's in FeedbackScreens.cpp; change both together.
CDlgFeedback::CDlgFeedback(QWidget* parent)
    : QWidget(parent), m_address(qpx::ServerUrl(u"sm2/board/?id=12"_s))
{
    setObjectName(IdName(IDD));
    setAutoFillBackground(true);

    m_text = new QLabel(u"소라미 피드백 게시판은 사용하시는 웹 브라우저에서 열립니다. 질문이나 제안을 남겨 주세요."_s, this);
    m_text->setObjectName(u"feedbackText"_s);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);

    m_addressLabel = new QLabel(this);
    m_addressLabel->setObjectName(u"boardAddress"_s);
    m_addressLabel->setTextFormat(Qt::PlainText);
    m_addressLabel->setWordWrap(true);
    m_addressLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_addressLabel->setText(m_address.isEmpty() ? u"웹 서버 주소가 설정되어 있지 않습니다."_s : m_address);

    m_open = new QPushButton(u"게시판 열기"_s, this);
    m_open->setObjectName(u"openBoard"_s);
    m_open->setAutoDefault(false);
    m_open->setEnabled(!m_address.isEmpty());
    connect(m_open, &QPushButton::clicked, this, [this] { OpenBoard(); });

    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(24, 24, 24, 24);
    top->setSpacing(12);
    top->addWidget(m_text);
    top->addWidget(m_addressLabel);
    top->addWidget(m_open, 0, Qt::AlignLeft);
    top->addStretch(1);

    GetFontManager().ApplyFont(this);
}

CDlgFeedback::~CDlgFeedback() = default;

void CDlgFeedback::OpenBoard()
{
    // The disabled button already stops clicks on an empty address; this guard covers other
    // callers.
    if (!m_address.isEmpty())
        Shell().OpenUrl(QUrl(m_address));
}

} // namespace sorami::screens
