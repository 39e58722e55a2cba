// SPDX-License-Identifier: MIT
#include "platform/testing/RecordingDialogs.h"

#include <cstdio>

// Stands in for the dialog service from construction to destruction, turning each box into a
// record and an immediate answer. The previous service is put back at the end, so nested instances
// must be destroyed in reverse order.
RecordingDialogs::RecordingDialogs() : previous_(setDialogService(this)) {}

RecordingDialogs::~RecordingDialogs()
{
    setDialogService(previous_);
    if (!answers_.empty())
        std::fprintf(stderr, "RecordingDialogs: %d queued answer(s) were never used\n", unusedAnswers());
}

QStringList RecordingDialogs::texts() const
{
    QStringList list;
    for (const DialogRecord &r : shown_)
        list << r.text;
    return list;
}

int RecordingDialogs::messageDlg(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons, int /*helpCtx*/)
{
    DialogRecord record;
    record.kind = DialogRecord::MessageBox;
    record.type = type;
    record.caption = msgDlgCaption(type);
    record.text = text;
    record.buttons = buttons;
    // A queued answer wins, even for a box without that button; then the standing answer, for
    // boxes with both Yes and No; then the first button.
    if (!answers_.empty()) {
        record.answer = answers_.front();
        answers_.erase(answers_.begin());
    } else if (questionAnswer_ != mrNone && buttons.contains(mbYes) && buttons.contains(mbNo)) {
        record.answer = questionAnswer_;
    } else {
        const auto list = buttons.list();
        record.answer = list.empty() ? mrOk : modalResultOf(list.front());
    }
    // Stored before onShow runs, so the callback finds this box in shown(). The returned answer
    // comes from the local copy, whatever the callback does to the list.
    shown_.push_back(record);
    if (onShow)
        onShow(shown_.back());
    return record.answer;
}

void RecordingDialogs::errorBox(const QString &caption, const QString &text)
{
    // The error box has only OK; it takes no answer from the queue.
    DialogRecord record;
    record.kind = DialogRecord::ErrorBox;
    record.type = mtError;
    record.caption = caption;
    record.text = text;
    record.buttons = {mbOK};
    record.answer = mrOk;
    shown_.push_back(record);
    if (onShow)
        onShow(shown_.back());
}
