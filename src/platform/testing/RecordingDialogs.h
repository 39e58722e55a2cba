// SPDX-License-Identifier: MIT
#pragma once

#include "platform/ui/Dialogs.h"

#include <QStringList>
#include <functional>
#include <vector>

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
