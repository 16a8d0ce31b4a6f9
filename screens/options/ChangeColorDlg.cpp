/*
 * Lets the user change the colour and the description of each highlight colour. OnInitDialog
 * copies the shared colours into the list, row i holding colour i, and the two change commands
 * edit only the list. OnOK writes the rows back under the same index and saves them, so the rows
 * must never be sorted, added to or removed in between. Closing the dialog in another way leaves
 * the shared colours as they were.
 */
#include "screens/options/ChangeColorDlg.h"

#include "controls/Appearance.h"
#include "controls/SmallDialogs.h"
#include "controls/UiServices.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace sorami::screens {

CChangeColorDlg::CChangeColorDlg(QWidget* parent) : CDialog(parent)
{
    setWindowTitle(u"색/설명 변경"_s);
    m_list = new CColorListBox(this);
    SetId(m_list, ChangeColorId::List);
    auto button = [this](ChangeColorId id, const QString& text) {
        auto* b = new QPushButton(text, this);
        SetId(b, id);
        // Otherwise a focused button would take Enter for itself instead of leaving it to the
        // default button.
        b->setAutoDefault(false);
        return b;
    };
    QPushButton* colour = button(ChangeColorId::ChangeColour, u"색 변경"_s);
    QPushButton* text = button(ChangeColorId::ChangeText, u"설명 변경"_s);
    QPushButton* ok = button(ChangeColorId::Ok, u"확 인"_s);
    ok->setDefault(true);

    auto* side = new QVBoxLayout;
    side->addWidget(colour);
    side->addWidget(text);
    side->addStretch(1);
    side->addWidget(ok);
    auto* top = new QHBoxLayout(this);
    top->addWidget(m_list, 1);
    top->addLayout(side);
    const QRect size = MapDialogRect(0, 0, 240, 135);
    // The template size is a minimum: larger fonts or longer texts widen the window rather than
    // being cut.
    setFixedSize(size.size().expandedTo(sizeHint()));

    connect(colour, &QPushButton::clicked, this, [this] { OnChangeColor(); });
    connect(text, &QPushButton::clicked, this, [this] { OnChangeText(); });
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
}

bool CChangeColorDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_list->clear();
    const int n = GetHighlightColorCount();
    for (int i = 0; i < n; ++i) {
        QString description;
        const COLORREF colour = GetHighlightColor(i, description);
        m_list->AddColor(description, colour);
    }
    GetFontManager().ApplyFont(this);
    return true;
}

void CChangeColorDlg::OnChangeColor()
{
    const int row = m_list->currentRow();
    // A row can be current without being selected, so both are asked before a change.
    if (row < 0 || !m_list->item(row)->isSelected())
        return;
    COLORREF colour = m_list->GetCurColor();
    if (sorami::ui::PickColour(this, colour))
        m_list->SetColor(row, colour);
}

void CChangeColorDlg::OnChangeText()
{
    const int row = m_list->currentRow();
    if (row < 0 || !m_list->item(row)->isSelected())
        return;
    CDlgInput input(u"설명을 입력하세요"_s, m_list->item(row)->text(), this);
    if (input.DoModal() != IDOK)
        return;
    // The input refuses an empty text; a line break would split the stored
    // ini line, so the text is kept on one line.
    QString text = input.text;
    text.replace(u'\n', u' ').replace(u'\r', u' ');
    m_list->item(row)->setText(text);
    m_list->setCurrentRow(row);
}

void CChangeColorDlg::OnOK()
{
    for (int i = 0; i < m_list->count(); ++i) {
        // GetCurColor reads the current row, so each row is made current first; otherwise all
        // would get one colour.
        m_list->setCurrentRow(i);
        SetHighlightColor(i, m_list->item(i)->text(), m_list->GetCurColor());
    }
    SaveHighlightColors();
    EndDialog(IDOK);
}

} // namespace sorami::screens
