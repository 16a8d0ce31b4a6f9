#pragma once
// A message-box service for tests: records every box and answers from a
// script (first in, first out), or with a default answer when the script is
// empty. Installed for its lifetime.

#include "core/AppServices.h"

#include <QList>
#include <QString>

namespace sorami::test {

struct ShownBox {
    QString text;
    QString caption;
    unsigned type = 0;
};

class ScriptedMessageBox : public IMessageBoxService {
public:
    ScriptedMessageBox();
    ~ScriptedMessageBox() override;

    // Queues the answer to the next box.
    void answer(int button) { m_script.append(button); }
    // Answer used when the script is empty (IDOK/IDYES by box kind if unset).
    void setDefaultAnswer(int button) { m_default = button; }

    int Show(const QString& text, const QString& caption, unsigned type) override;

    const QList<ShownBox>& shown() const { return m_shown; }
    int count() const { return int(m_shown.size()); }
    QString lastText() const { return m_shown.isEmpty() ? QString() : m_shown.last().text; }
    void clear() { m_shown.clear(); }

private:
    IMessageBoxService* m_previous = nullptr;
    QList<int> m_script;
    int m_default = 0;
    QList<ShownBox> m_shown;
};

} // namespace sorami::test
