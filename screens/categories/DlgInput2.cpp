/*
 * Edits one low category in a modal box. The constructor lays out the controls and keeps the
 * starting values in the public fields, OnInitDialog copies those fields into the controls, and
 * OnOK copies the controls back once the name has passed its check. Only OnOK writes the fields,
 * so a caller reads them as a result after DoModal has returned IDOK.
 */
#include "screens/categories/DlgInput2.h"

#include "DB/ItemFile.h"
#include "core/AppServices.h"
#include "core/Utility.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

using namespace sorami;

namespace sorami::screens {

CDlgInput2::CDlgInput2(int kind, const QString& name_, int property_, const QString& words_, QWidget* parent)
    : CDialog(parent), name(name_), property(property_), words(words_), m_kind(kind), m_parent(parent)
{
    auto* grid = new QGridLayout(this);
    auto* nameLabel = new QLabel(u"이름"_s, this);
    m_name = new QLineEdit(this);
    SetId(m_name, Input2Id::Name);
    auto* propLabel = new QLabel(u"속성"_s, this);
    m_property = new QComboBox(this);
    SetId(m_property, Input2Id::Property);
    auto* wordsLabel = new QLabel(u"항목 후보"_s, this);
    m_words = new QLineEdit(this);
    SetId(m_words, Input2Id::Words);
    auto* hint = new QLabel(u"예) \"라면, 커피\" 로 입력해 두면 라면 혹은 커피 입력시 항목 후보를 쉽게 찾을 수 "
                                           "있습니다. ,(콤머) 문자로 분리."_s,
                            this);
    hint->setWordWrap(true);
    grid->addWidget(nameLabel, 0, 0);
    grid->addWidget(m_name, 0, 1);
    grid->addWidget(propLabel, 1, 0);
    grid->addWidget(m_property, 1, 1);
    grid->addWidget(wordsLabel, 2, 0);
    grid->addWidget(m_words, 2, 1);
    grid->addWidget(hint, 3, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton* ok = MakeButton(this, Input2Id::Ok, u"확인"_s);
    QPushButton* cancel = MakeButton(this, Input2Id::Cancel, u"취소"_s);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 4, 0, 1, 2);
    grid->setColumnMinimumWidth(1, 260);
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
}

QString CDlgInput2::Caption(int kind)
{
    switch (kind) {
    case 0: return u"지출 소분류 입력"_s;
    case 1: return u"수입 소분류 입력"_s;
    default: return u"이체 소분류 입력"_s;
    }
}

// The number in each pair is the property code, and the order of the list is only the order of
// display. A code belongs to one kind only, so a code of another kind finds no match in
// OnInitDialog. A kind other than 0 and 1 gets the transfer choices.
QList<QPair<QString, int>> CDlgInput2::Choices(int kind)
{
    switch (kind) {
    case 0:
        return {{u"단순 지출"_s, 2}, {u"고정 지출"_s, 7}, {u"저축/투자"_s, 8},
                {u"실수 지출"_s, 3}, {u"1회성 지출"_s, 4}, {u"지출 제외"_s, 9}};
    case 1:
        return {{u"단순 수입"_s, 0}, {u"투자 수입"_s, 1}, {u"수입 제외"_s, 10}};
    default:
        return {{u"단순 이체"_s, 5}, {u"투자 이체"_s, 6}, {u"부채 이체"_s, 11}};
    }
}

bool CDlgInput2::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (m_parent)
        CenterOn(m_parent);
    m_name->setText(name);
    m_words->setText(words);
    setWindowTitle(Caption(m_kind));
    m_property->clear();
    for (const auto& [text, code] : Choices(m_kind))
        m_property->addItem(text, code);
    // A property without a matching choice falls back to the first entry. AddLow passes -1 for a
    // new category, so an expense box opens with code 2 chosen.
    const int at = m_property->findData(property);
    m_property->setCurrentIndex(at >= 0 ? at : 0);
    m_name->setFocus();
    return true;
}

void CDlgInput2::OnOK()
{
    const QString typed = m_name->text();
    if (typed.isEmpty())
        return; // stays open, as before
    // The check runs before the fields are written, so a refused name leaves them unchanged and
    // the box open.
    const QString problem = ItemFile::CategoryNameProblem(typed);
    if (!problem.isEmpty()) {
        AppMessageBox(problem, MB_OK | MB_ICONWARNING);
        m_name->setFocus();
        return;
    }
    name = typed;
    words = m_words->text();
    // The code comes from the entry's data, not from its row: row 1 of the expense list gives 7.
    property = m_property->currentData().toInt();
    EndDialog(IDOK);
}

} // namespace sorami::screens
