#include "app/MessageBoxService.h"

#include "app/FrameContext.h"
#include "controls/WaitDialog.h"
#include "core/Registry.h"
#include "qpx/ClickStat.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace sorami::app {

int QtMessageBoxService::Show(const QString& text, const QString& caption, unsigned type)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(caption);
    // The text is shown as written: a memo or category name such as "<b>"
    // or "a&b" is no markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    switch (type & 0xF0) {
    case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    if (type & MB_SYSTEMMODAL)
        box.setWindowModality(Qt::ApplicationModal);
    struct Btn {
        int id;
        const char16_t* text;
        QMessageBox::ButtonRole role;
    };
    QList<Btn> buttons;
    switch (type & 0xF) {
    case MB_OKCANCEL: buttons = {{IDOK, u"확인", QMessageBox::AcceptRole}, {IDCANCEL, u"취소", QMessageBox::RejectRole}}; break;
    case MB_YESNO: buttons = {{IDYES, u"예", QMessageBox::YesRole}, {IDNO, u"아니요", QMessageBox::NoRole}}; break;
    case MB_YESNOCANCEL:
        buttons = {{IDYES, u"예", QMessageBox::YesRole}, {IDNO, u"아니요", QMessageBox::NoRole},
                   {IDCANCEL, u"취소", QMessageBox::RejectRole}};
        break;
    default: buttons = {{IDOK, u"확인", QMessageBox::AcceptRole}}; break;
    }
    QMap<QAbstractButton*, int> ids;
    QList<QPushButton*> added;
    for (const Btn& b : buttons) {
        added.append(box.addButton(QString::fromUtf16(b.text), b.role));
        ids.insert(added.last(), b.id);
    }
    // A question that destroys data names its safe answer as the default.
    if ((type & MB_DEFBUTTON2) && added.size() >= 2)
        box.setDefaultButton(added[1]);
    box.exec();
    if (QAbstractButton* clicked = box.clickedButton())
        return ids.value(clicked, IDCANCEL);
    // Closed with Escape or the window's close button.
    const unsigned kind = type & 0xF;
    return (kind == MB_OK) ? IDOK : (kind == MB_YESNO ? IDNO : IDCANCEL);
}

namespace {

// The usage counters keep their values in the program's registry store.
class CounterRegistry : public qpx::IRegistryStore {
public:
    bool ReadDword(quintptr root, const QString& subkey, const QString& name, quint32* value) override
    {
        if (root != qpx::kCurrentUserRoot || !value)
            return false;
        return RegistryStore::Instance().ReadDword(subkey, name, *value);
    }
    bool WriteDword(quintptr root, const QString& subkey, const QString& name, quint32 value) override
    {
        if (root != qpx::kCurrentUserRoot)
            return false;
        return RegistryStore::Instance().WriteDword(subkey, name, value);
    }
    bool EnumValues(quintptr root, const QString& subkey, QList<QPair<QString, int>>* values) override
    {
        if (root != qpx::kCurrentUserRoot || !values || !RegistryStore::Instance().KeyExists(subkey))
            return false;
        values->clear();
        const RegValues all = RegistryStore::Instance().Values(subkey);
        for (auto it = all.begin(); it != all.end(); ++it) {
            const int type = it->type == RegValue::Dword    ? qpx::REG_DWORD_TYPE
                             : it->type == RegValue::String ? qpx::REG_SZ_TYPE
                                                            : qpx::REG_BINARY_TYPE;
            values->append({it.key(), type});
        }
        return true;
    }
};

} // namespace

void InstallAppServices()
{
    static QtMessageBoxService service;
    SetMessageBoxService(&service);
    static CounterRegistry registry;
    qpx::SetRegistryStore(&registry);
    static CFrameContext shell;
    screens::SetShellContext(&shell);
    InstallLongWorkRunner();
}

void InstallLongWorkRunner()
{
    // Long work of the lower layers (the check of a large ledger) runs off
    // the window's thread, with a wait window once it takes a while.
    SetLongWorkRunner([](const QString& text, const LongWork& work) {
        return ui::RunWithWait(QApplication::activeWindow(), text, work, ui::WaitAfterMs());
    });
}

} // namespace sorami::app
