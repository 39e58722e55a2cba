// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>

class ModuleLibrary;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class TaxpayerModel;

// The host's main window: the database it works on, the taxpayers in it with this item's end
// totals, and the way into the module for the one selected (the button, Enter or a double
// click). The list is read as it is scrolled, up or down, and a search narrows it to a name
// or a number. After every visit a line says how it ended and the list is read again, so the
// totals the module handed over show at once.
class TaxpayerWindow : public QWidget {
public:
    TaxpayerWindow(ModuleLibrary &module, const QString &databaseFile);

    // Reads the taxpayers on the screen again, keeping them there and the selection.
    // HostError on failure.
    void reload();
    // Selects the taxpayer and shows its row, when the search finds it; the list then reads
    // on from there either way as it is scrolled. Whether it was found. HostError on failure.
    bool selectClient(std::int64_t clientId);
    // One visit for the selected taxpayer; blocks until the module's window is closed.
    // Returns the module's result, -1 when nothing is selected or it wrote none.
    int openSelected();
    // Where the module's window stands: at this window's top-left corner, or, when the
    // module is opened from the command line before this window has found its place, at the
    // top-left of the screen's free area. Either way a window of the screen's size fits.
    enum class Anchor { Window, Screen };
    // One visit for clientId, whether listed or not; afterwards the list shows it, when the
    // search finds it, with the values the visit left. An ID the module cannot take opens
    // nothing: a box says why, and the result is -1.
    int openClient(std::int64_t clientId, Anchor anchor = Anchor::Window);
    // The module's call alone, the list left as it is.
    int visit(std::int64_t clientId, Anchor anchor);

    // 0 when nothing is selected.
    std::int64_t selectedClient() const;
    // The rows read so far.
    int rowCount() const;

    // Shown, the window has its list and controls.
    void setVisible(bool visible) override;

protected:
    // Up, Down, Page Up and Page Down in the search field move the list's selection.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The list and its controls, made when first needed: a visit from the command line opens
    // the module's window before anything of this one is shown or read.
    void makeContent();
    QPoint anchorPosition(Anchor anchor) const;
    void search(const QString &text);
    // The rows around the taxpayer when it is not among the rows read (where the list stood
    // when the search does not find it), else, when fresh, the rows read again.
    void showClient(std::int64_t clientId, bool fresh);
    // Empty when the taxpayer is not among the rows read.
    QString nameOf(std::int64_t clientId) const;
    // The taxpayer selected before, else the first row.
    void restoreSelection(std::int64_t clientId);
    // Nothing for -1.
    void selectRow(int row);
    // Puts the page before the first row read in front, keeping the rows shown where they are.
    void fetchEarlier();

    ModuleLibrary &module_;
    QString databaseFile_;
    TaxpayerModel *model_;
    QLineEdit *search_ = nullptr;
    QTableView *table_ = nullptr;
    QPushButton *openButton_ = nullptr;
    QLabel *status_ = nullptr;
};
