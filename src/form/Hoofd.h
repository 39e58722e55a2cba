// SPDX-License-Identifier: MIT
#pragma once

#include "data/DeclarationView.h"
#include "form/LossGrid.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/Form.h"
#include "platform/ui/GTDBForm.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Menus.h"
#include "platform/ui/TAdvStatusBar.h"
#include "platform/ui/TDBEdit.h"
#include "platform/ui/TDBGrid.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TMemo.h"
#include "platform/ui/TPageControl.h"
#include "platform/ui/TPanel.h"
#include "platform/ui/TProgressBar.h"
#include "platform/ui/TToolBar.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/XPMenu.h"

#include <QRect>
#include <functional>

// The module's one window: the loss lines, the partner's share and the overview on three
// pages, with the toolbar, the menu and the status bars. The constructor builds the
// design (HoofdDesign.cpp); the handlers live next to the behaviour they belong to:
// Lifecycle.cpp (showing, pages, commands, closing), LossGrid.cpp (the loss grid and the
// form's keys), InputRecovery.cpp (bad input), StatusLayout.cpp (status bars and the
// resize layout), Launchers.cpp (calculators and help), ControlCommit.cpp (saving the record
// behind a control), FormCreate.cpp (creation), PinToAnchor.cpp (moves) and HoofdView.cpp
// (what the data module is shown of the form).
class TFrm_Hoofd : public TForm, public DeclarationView {
public:
    explicit TFrm_Hoofd(TComponent *owner);
    ~TFrm_Hoofd() override;
    DURF_CLASS_NAME(TFrm_Hoofd)

    // PageControl1's pages, by index.
    static constexpr int LossPage = 0;
    static constexpr int SharePage = 1;
    static constexpr int OverviewPage = 2;

    // Controls, in the order of the design.
    TToolBar *ToolBar = nullptr;
    TSpeedButton *SpeedButton1 = nullptr;
    TSpeedButton *SpeedButton2 = nullptr;
    TSpeedButton *SpeedButton3 = nullptr;
    TPageControl *PageControl1 = nullptr;
    TTabSheet *TabSheet_Durf = nullptr;
    TDBGrid *DBGrid_Durfkapitaal = nullptr;
    TMemo *Memo_Durf = nullptr;
    TAdvStatusBar *StatusBar_Durfkapitaal = nullptr;
    TProgressBar *ProgressBar_Durf = nullptr;
    TTabSheet *TabSheet_Aandeel = nullptr;
    TPanel *Panel_Aandeel = nullptr;
    TLabel *Label3 = nullptr;
    TDBEdit *DBEdit4 = nullptr;
    TAdvStatusBar *StatusBar_Aandeel = nullptr;
    TTabSheet *TabSheet_Overzicht = nullptr;
    TPanel *Panel_Info = nullptr;
    TPanel *Panel_Overzicht = nullptr;
    TLabel *Label6 = nullptr;
    TLabel *Label1 = nullptr;
    TLabel *Label4 = nullptr;
    TDBEdit *DBEdit5 = nullptr;
    TDBEdit *DBEdit1 = nullptr;
    TDBEdit *DBEdit2 = nullptr;
    TAdvStatusBar *StatusBar_Overzicht = nullptr;
    TProgressBar *ProgressBar1 = nullptr;

    // Non-visual components.
    TMainMenu *MainMenu1 = nullptr;
    TMenuItem *Aangifte1 = nullptr;
    TMenuItem *Nieuw1 = nullptr;
    TMenuItem *Afsluiten1 = nullptr;
    TMenuItem *Help1 = nullptr;
    GTDBForm *GTDBForm1 = nullptr;
    TXPMenu *XPMenu1 = nullptr;

    // Creation (FormCreate.cpp)
    void FormCreate(TComponent *Sender);

    // Lifecycle and pages (Lifecycle.cpp)
    void FormShow(TComponent *Sender);
    void GTDBForm1GTOnActivate(TComponent *Sender);
    void PageControl1Changing(TComponent *Sender, bool &AllowChange);
    void PageControl1Change(TComponent *Sender);
    void Nieuw1Click(TComponent *Sender);
    void Afsluiten1Click(TComponent *Sender);
    void SpeedButton2Click(TComponent *Sender);
    void DBEdit1Enter(TComponent *Sender);
    void FormClose(TComponent *Sender, TCloseAction &Action);
    void CommitOnSysCommand(TWMSysCommand &Msg);

    // Window moves (PinToAnchor.cpp)
    void PinToAnchor(TWMMove &Msg);

    // The loss grid and the form's keys (LossGrid.cpp)
    void DBGrid_DurfkapitaalDrawColumnCell(TComponent *Sender, const QRect &Rect, int DataCol,
                                           TColumn *Column, TGridDrawState State);
    void DBGrid_DurfkapitaalEnter(TComponent *Sender);
    void DBGrid_DurfkapitaalExit(TComponent *Sender);
    void DBGrid_DurfkapitaalKeyDown(TComponent *Sender, quint16 &Key, TShiftState Shift);
    void DBGrid_DurfkapitaalKeyPress(TComponent *Sender, QChar &Key);
    void FormKeyDown(TComponent *Sender, quint16 &Key, TShiftState Shift);
    void Memo_DurfEnter(TComponent *Sender);

    // Bad input (InputRecovery.cpp)
    void AppExceptionHook(TComponent *Sender, Exception &E);
    void DBEdit4Enter(TComponent *Sender);
    void DBEdit4Exit(TComponent *Sender);
    void DBEdit4KeyPress(TComponent *Sender, QChar &Key);

    // Status bars and layout (StatusLayout.cpp)
    void StatusBar_DurfkapitaalDrawPanel(TAdvStatusBar *StatusBar, TStatusPanel *Panel, const QRect &Rect);
    void StatusBar_OverzichtDrawPanel(TAdvStatusBar *StatusBar, TStatusPanel *Panel, const QRect &Rect);
    void GTDBForm1GTOnResize(TComponent *Sender);

    // Calculators and help (Launchers.cpp)
    void SpeedButton1Click(TComponent *Sender);
    void SpeedButton3Click(TComponent *Sender);
    void Help1Click(TComponent *Sender);

    // What the data module sees (HoofdView.cpp)
    void showDataSetState(Page page, const QString &text) override;
    void selectFirstColumn() override;
    void beginProgress(int steps) override;
    void stepProgress() override;
    void endProgress() override;
    void showError(const QString &text) override;

protected:
    void wmMove(TWMMove &msg) override;
    void wmSysCommand(TWMSysCommand &msg) override;

private:
    // The design, built in creation order (HoofdDesign.cpp).
    void buildDesign();
    void buildToolbar();
    void buildPages();
    void buildLossPage();
    void buildSharePage();
    void buildOverviewPage();
    void buildMenu();
    void buildSizer();
    void wireEvents();

    // The cents typed after a refused decimal comma in the amount column (LossGrid.cpp).
    RefusedCents amountCents_;

    // What the show managed: every table open and linked to the taxpayer, and the
    // taxpayer's row found. Closing hands the shares over only when both hold.
    bool tablesLinked_ = false;
    bool taxpayerFound_ = false;

    // Closing (Lifecycle.cpp).
    bool closeStep(const std::function<void()> &step);
    void leaveWithoutSaving(bool handOver);
    int failedCloses_ = 0; // closes of this visit that failed
    bool leaving_ = false; // the clerk chose to leave without what could not be saved
};

// The main form of the current (or last) visit; set before the form's creation code runs.
extern TFrm_Hoofd *Frm_Hoofd;
