// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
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

// What a box looked like; the recording service keeps one of these per box.
struct DialogRecord {
    enum Kind { MessageBox, ErrorBox };
    Kind kind = MessageBox;
    TMsgDlgType type = mtCustom;
    QString caption;
    QString text;
    TMsgDlgButtons buttons;
    int answer = mrNone;
};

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

// The test double: installed for its lifetime (the previous service comes back after),
// it shows nothing, records every box and answers from a queue. Without a queued
// answer a box gets its first button (OK for an OK box). Answers still queued at the
// end are a mistake of the test; see unusedAnswers().
class RecordingDialogs : public DialogService {
public:
    RecordingDialogs();
    ~RecordingDialogs() override;
    RecordingDialogs(const RecordingDialogs &) = delete;
    RecordingDialogs &operator=(const RecordingDialogs &) = delete;

    // Queues the answer for the next message box.
    void answer(int modalResult) { answers_.push_back(modalResult); }
    // The answer every Yes/No question gets while no answer is queued (else its first
    // button, Yes): for questions that follow a varying number of other boxes.
    void answerQuestions(int modalResult) { questionAnswer_ = modalResult; }
    const std::vector<DialogRecord> &shown() const { return shown_; }
    // The texts of every box shown, in order.
    QStringList texts() const;
    int count() const { return static_cast<int>(shown_.size()); }
    void clear() { shown_.clear(); }
    // Queued answers no box took; a test checks this is 0 at its end.
    int unusedAnswers() const { return static_cast<int>(answers_.size()); }
    void discardAnswers() { answers_.clear(); }
    // Runs inside every box, as if the user looked at it (a box may be shown from a handler
    // that a test wants to observe at that moment).
    std::function<void(const DialogRecord &)> onShow;

    int messageDlg(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx) override;
    void errorBox(const QString &caption, const QString &text) override;

private:
    std::vector<int> answers_;
    int questionAnswer_ = mrNone;
    std::vector<DialogRecord> shown_;
    DialogService *previous_;
};

// The toolkit's message box: the type's caption and icon, the buttons in their order.
int MessageDlg(const QString &msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx);
// A box with the caption and an OK button, as ShowMessage.
void ShowMessage(const QString &msg);
