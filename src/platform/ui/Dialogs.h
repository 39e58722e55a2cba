// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <initializer_list>
#include <vector>

class Exception;

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp };

// A set of buttons as the toolkit writes it: {mbOK} or {mbOK, mbCancel}. The buttons
// appear in the order of TMsgDlgBtn whatever order the set was written in.
class TMsgDlgButtons {
public:
    TMsgDlgButtons() = default;
    TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> buttons);

    bool contains(TMsgDlgBtn button) const { return (bits_ & (1u << button)) != 0; }
    bool empty() const { return bits_ == 0; }
    TMsgDlgButtons &operator<<(TMsgDlgBtn button);
    // In display order.
    std::vector<TMsgDlgBtn> list() const;
    friend bool operator==(TMsgDlgButtons, TMsgDlgButtons) = default;

private:
    unsigned bits_ = 0;
};

// Modal results, as ShowModal and MessageDlg return them.
inline constexpr int mrNone = 0;
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;
inline constexpr int mrAbort = 3;
inline constexpr int mrRetry = 4;
inline constexpr int mrIgnore = 5;
inline constexpr int mrYes = 6;
inline constexpr int mrNo = 7;
inline constexpr int mrAll = 8;
inline constexpr int mrNoToAll = 9;
inline constexpr int mrYesToAll = 10;

// The modal result a button gives; mbHelp gives none.
int modalResultOf(TMsgDlgBtn button);
// "Waarschuwing", "Fout", "Informatie", "Bevestigen"; empty for mtCustom.
QString msgDlgCaption(TMsgDlgType type);
// "&Ja", "&Nee", "OK", "Annuleren", "&Afbreken", "&Opnieuw", "Ne&geren", "A&lles",
// "N&ee op alles", "Ja o&p alles", "&Help": no two share an accelerator.
QString msgDlgButtonText(TMsgDlgBtn button);
// The text of the standard error box: the message, with a full stop added when its last
// character sorts after the full stop in the system's collation (letters, digits, quotes,
// "%", ")" ...), not when it ends in a full stop, a blank, or "_ - , ; : ! ?".
QString exceptionBoxText(const QString &message);

// Every modal box of the platform goes through this one service, so tests can answer
// them without a screen.
class DialogService {
public:
    virtual ~DialogService() = default;
    // A message box; returns the modal result of the button pressed.
    virtual int messageDlg(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx) = 0;
    // The standard error box: stop icon, OK only, the application's title as caption.
    virtual void errorBox(const QString &caption, const QString &text) = 0;
};

// The service in force: the installed one, else the one showing real boxes.
DialogService &dialogService();
// Installs a service (not owned) and returns the one installed before; nullptr goes
// back to the real boxes.
DialogService *setDialogService(DialogService *service);

// The real boxes: QMessageBox with the toolkit's Dutch captions and button texts.
class ScreenDialogs : public DialogService {
public:
    int messageDlg(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx) override;
    void errorBox(const QString &caption, const QString &text) override;
};

// The toolkit's message box: the type's caption and icon, the buttons in their order.
int MessageDlg(const QString &msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx);
// A box with the caption and an OK button, as ShowMessage.
void ShowMessage(const QString &msg);
