// SPDX-License-Identifier: MIT
#pragma once

#include <QChar>
#include <QObject>
#include <QPointer>
#include <QString>

class TDBGrid;

// What the user typed into the amount cell after a refused decimal comma: the cents. None
// of it may reach the cell, or "2750,50" would be stored as 275.050. Backspace takes these
// characters back one by one (the comma last) before it deletes a digit again; moving the
// caret, another cell or the end of the edit closes them off.
class RefusedCents {
public:
    // Call with the comma just refused.
    void start(const TDBGrid &grid);
    void stop() { typed_ = 0; }
    // True when Key belongs to the cents; Key is then the null character.
    bool swallow(QChar &Key, const TDBGrid &grid);

private:
    // Where the comma was typed. Keys that are swallowed leave all of it as it is, so any
    // difference means the user went elsewhere (a mouse click, say).
    struct Place {
        QPointer<QObject> editor;
        bool editing = false;
        int row = -1;
        int column = -1;
        QString text;
        int cursor = -1;
        int selectionStart = -1;
        friend bool operator==(const Place &, const Place &) = default;
    };
    static Place placeOf(const TDBGrid &grid);

    int typed_ = 0; // the comma and what followed it
    Place place_;
};
