// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>

class ModuleLibrary;
class QLabel;
class QPushButton;
class QTableWidget;

// The host's main window: the database it works on, the taxpayers in it with this item's end
// totals, and the way into the module for the one selected (the button, Enter or a double
// click). After every visit a line says how it ended and the list is read again, so the
// totals the module handed over show at once.
class TaxpayerWindow : public QWidget {
public:
    TaxpayerWindow(ModuleLibrary &module, const QString &databaseFile);

    // Reads the taxpayers again, keeping the selection. HostError on failure.
    void reload();
    void selectClient(std::int64_t clientId);
    // One visit for the selected taxpayer; blocks until the module's window is closed.
    // Returns the module's result, -1 when nothing is selected or it wrote none.
    int openSelected();
    // Where the module's window stands: at this window's top-left corner, or, when the
    // module is opened from the command line before this window has found its place, at the
    // top-left of the screen's free area. Either way a window of the screen's size fits.
    enum class Anchor { Window, Screen };
    // One visit for clientId, whether listed or not. An ID the module cannot take opens
    // nothing: a box says why, and the result is -1.
    int openClient(std::int64_t clientId, Anchor anchor = Anchor::Window);

    // 0 when nothing is selected.
    std::int64_t selectedClient() const;
    int rowCount() const;

private:
    QPoint anchorPosition(Anchor anchor) const;
    // The row that lists this taxpayer; -1 when none does.
    int rowOf(std::int64_t clientId) const;

    ModuleLibrary &module_;
    QString databaseFile_;
    QTableWidget *table_;
    QPushButton *openButton_;
    QLabel *status_;
};
