#pragma once
// Panel 6: the feedback board. The board is a web page on the product's
// server and opens in the user's own browser; the page says so, shows the
// address and opens it when asked (never by itself).

#include <QWidget>

class QLabel;
class QPushButton;

namespace sorami::screens {

class CDlgFeedback : public QWidget {
    Q_OBJECT
public:
    enum { IDD = 153 };
    explicit CDlgFeedback(QWidget* parent = nullptr);
    ~CDlgFeedback() override;

    // Nothing to reload: the page stays as the user left it.
    void Refresh() {}

    // The board's address; empty when no web server is configured.
    QString boardAddress() const { return m_address; }

private:
    void OpenBoard();

    QString m_address;
    QLabel* m_text = nullptr;
    QLabel* m_addressLabel = nullptr;
    QPushButton* m_open = nullptr;
};

} // namespace sorami::screens
