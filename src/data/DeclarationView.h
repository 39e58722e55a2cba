// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// What the data module shows or moves on the main form, and all it knows of it. The form
// registers itself with the data module for as long as it lives; without a form the data
// module's handlers show nothing.
class DeclarationView {
public:
    // The pages whose table reports its state on the page's status bar.
    enum class Page { Losses, Share };

    virtual ~DeclarationView() = default;

    // Text in the first panel of Page's status bar: what its table is doing.
    virtual void showDataSetState(Page page, const QString &text) = 0;
    // The loss grid's cell editor goes to the first column: a new line is typed from its
    // description on.
    virtual void selectFirstColumn() = 0;
    // The loss page's progress bar while the total is recomputed: Steps steps from nought,
    // one step at a time, and back to nought at the end.
    virtual void beginProgress(int steps) = 0;
    virtual void stepProgress() = 0;
    virtual void endProgress() = 0;
    // A failure the clerk must know of, in an error box with one OK button; the data module
    // goes on when it is closed.
    virtual void showError(const QString &text) = 0;

protected:
    DeclarationView() = default;
    DeclarationView(const DeclarationView &) = default;
    DeclarationView &operator=(const DeclarationView &) = default;
};
