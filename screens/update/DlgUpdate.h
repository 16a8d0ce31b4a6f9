#pragma once
// The update dialog: tells of a new version with its release notes and, on
// request, downloads the full setup, has it checked and hands it to the
// desktop. The caller ends the program when DoModal returns IDOK. While the
// download runs, a button beside the progress stops it (the dialog then
// stands as before the download; Escape and the close box still do nothing).
//
//   CDlgUpdate dlg(versionText, owner);   // "최신버전:2.3.0.91 (2026-12-01)"
//   dlg.infoUrl = checker.infoUrl;
//   dlg.setupUrl = checker.setupUrl;
//   if (dlg.DoModal() == CDialog::IDOK) ... end the program

#include "controls/Dialog.h"

#include <QString>

#include <atomic>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace sorami::screens {

// The controls of the update dialog.
enum class UpdateId : int {
    Message = 1033,
    Notes = 1026,
    Progress = 1009,
    Details = 1068,
    Update = 1067,
};

class CDlgUpdate : public CDialog {
    Q_OBJECT
public:
    enum { IDD = 187 };
    enum State { Idle = 0, Downloading = 1, SetupStarted = 2, Failed = 3 };

    CDlgUpdate(const QString& versionText, QWidget* parent = nullptr);
    ~CDlgUpdate() override;

    // The information page (details button) and the setup address, copied
    // from the checker by the caller; the download itself takes the
    // checker's own setup address.
    QString infoUrl;
    QString setupUrl;

    int state() const { return m_state; }
    // The button that stops a running download (shown only while one runs).
    QPushButton* CancelDownloadButton() const { return m_cancelDownload; }

    // The release text as the notes show it: every two-character "\n"
    // (backslash, letter n) becomes a line break.
    static QString NotesText(const QString& releaseText);
    // The address the details button opens: the information page, or the
    // feedback board when it is empty; empty when neither is an http or
    // https address.
    static QString DetailsAddress(const QString& infoUrl);

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    void StartDownload();
    void OnDetails();

    QString m_versionText;
    State m_state = Idle;
    QLabel* m_label = nullptr;
    QPlainTextEdit* m_notes = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_details = nullptr;
    QPushButton* m_update = nullptr;
    QPushButton* m_cancelDownload = nullptr;
    std::atomic<bool> m_cancel{false};
};

} // namespace sorami::screens
