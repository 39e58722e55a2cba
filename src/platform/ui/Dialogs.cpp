// SPDX-License-Identifier: MIT
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {
DialogService *&installed()
{
    static DialogService *service = nullptr;
    return service;
}

QMessageBox::Icon iconOf(TMsgDlgType type)
{
    switch (type) {
    case mtWarning: return QMessageBox::Warning;
    case mtError: return QMessageBox::Critical;
    case mtInformation: return QMessageBox::Information;
    case mtConfirmation: return QMessageBox::Question;
    case mtCustom: break;
    }
    return QMessageBox::NoIcon;
}

// The active window of ours, so the box stands over it and is modal to it.
QWidget *boxParent()
{
    return QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::activeWindow();
}
} // namespace

TMsgDlgButtons::TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> buttons)
{
    for (TMsgDlgBtn b : buttons)
        *this << b;
}

TMsgDlgButtons &TMsgDlgButtons::operator<<(TMsgDlgBtn button)
{
    bits_ |= 1u << button;
    return *this;
}

std::vector<TMsgDlgBtn> TMsgDlgButtons::list() const
{
    std::vector<TMsgDlgBtn> result;
    for (int b = mbYes; b <= mbHelp; ++b)
        if (contains(static_cast<TMsgDlgBtn>(b)))
            result.push_back(static_cast<TMsgDlgBtn>(b));
    return result;
}

int modalResultOf(TMsgDlgBtn button)
{
    switch (button) {
    case mbYes: return mrYes;
    case mbNo: return mrNo;
    case mbOK: return mrOk;
    case mbCancel: return mrCancel;
    case mbAbort: return mrAbort;
    case mbRetry: return mrRetry;
    case mbIgnore: return mrIgnore;
    case mbAll: return mrAll;
    case mbNoToAll: return mrNoToAll;
    case mbYesToAll: return mrYesToAll;
    case mbHelp: break;
    }
    return mrNone;
}

QString msgDlgCaption(TMsgDlgType type)
{
    switch (type) {
    case mtWarning: return QStringLiteral("Waarschuwing");
    case mtError: return QStringLiteral("Fout");
    case mtInformation: return QStringLiteral("Informatie");
    case mtConfirmation: return QStringLiteral("Bevestigen");
    case mtCustom: break;
    }
    return QString();
}

QString msgDlgButtonText(TMsgDlgBtn button)
{
    // No two buttons share the letter after "&", so every button of any box can be pressed
    // from the keyboard. OK and Annuleren need none: Enter presses the box's first button,
    // Escape Annuleren.
    switch (button) {
    case mbYes: return QStringLiteral("&Ja");
    case mbNo: return QStringLiteral("&Nee");
    case mbOK: return QStringLiteral("OK");
    case mbCancel: return QStringLiteral("Annuleren");
    case mbAbort: return QStringLiteral("&Afbreken");
    case mbRetry: return QStringLiteral("&Opnieuw");
    case mbIgnore: return QStringLiteral("Ne&geren");
    case mbAll: return QStringLiteral("A&lles");
    case mbNoToAll: return QStringLiteral("N&ee op alles");
    case mbYesToAll: return QStringLiteral("Ja o&p alles");
    case mbHelp: return QStringLiteral("&Help");
    }
    return QString();
}

namespace {

// The comparison is the system's text collation, not the character codes: in it blanks and
// control characters come first, then the punctuation _ - , ; : ! ? . and after the full stop
// every other sign (the quote and the percent sign included), the digits and the letters.
bool sortsAfterFullStop(QChar c)
{
    if (c.isSpace() || c.category() == QChar::Other_Control)
        return false;
    return !QStringView(u"_-,;:!?.").contains(c);
}

} // namespace

QString exceptionBoxText(const QString &message)
{
    if (!message.isEmpty() && sortsAfterFullStop(message.back()))
        return message + QLatin1Char('.');
    return message;
}

DialogService &dialogService()
{
    static ScreenDialogs screen;
    return installed() ? *installed() : screen;
}

DialogService *setDialogService(DialogService *service)
{
    DialogService *previous = installed();
    installed() = service;
    return previous;
}

int ScreenDialogs::messageDlg(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons, int /*helpCtx*/)
{
    QMessageBox box(iconOf(type), msgDlgCaption(type), text, QMessageBox::NoButton, boxParent());
    if (type == mtCustom)
        box.setWindowTitle(QApplication::applicationName());
    std::vector<std::pair<QAbstractButton *, int>> results;
    const auto list = buttons.empty() ? std::vector<TMsgDlgBtn>{mbOK} : buttons.list();
    for (TMsgDlgBtn b : list) {
        const auto role = b == mbCancel || b == mbNo || b == mbAbort ? QMessageBox::RejectRole
            : b == mbHelp                                           ? QMessageBox::HelpRole
                                                                    : QMessageBox::AcceptRole;
        QPushButton *button = box.addButton(msgDlgButtonText(b), role);
        results.emplace_back(button, modalResultOf(b));
        if (results.size() == 1)
            box.setDefaultButton(button);
    }
    // Escape is Cancel when there is one, else the box's only button.
    for (const auto &[button, result] : results)
        if (result == mrCancel || results.size() == 1)
            box.setEscapeButton(button);
    box.exec();
    for (const auto &[button, result] : results)
        if (box.clickedButton() == button)
            return result;
    return mrCancel;
}

void ScreenDialogs::errorBox(const QString &caption, const QString &text)
{
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::NoButton, boxParent());
    box.setEscapeButton(box.addButton(msgDlgButtonText(mbOK), QMessageBox::AcceptRole));
    box.exec();
}

int MessageDlg(const QString &msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx)
{
    return dialogService().messageDlg(msg, type, buttons, helpCtx);
}

void ShowMessage(const QString &msg)
{
    dialogService().messageDlg(msg, mtCustom, {mbOK}, 0);
}
