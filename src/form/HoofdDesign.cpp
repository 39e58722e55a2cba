// SPDX-License-Identifier: MIT
#include "form/Hoofd.h"

#include "data/DataModule.h"
#include "form/res/FormResources.h"
#include "startup/Config.h"

// Builds the main form in code instead of loading it from a form file. The constructor creates the
// whole component tree, then attaches the event handlers, then registers the form as the data
// module's view. DataModule1 must already exist, because the page builders read its data sources
// and field objects while they create the grid and the edits. Each component gets the form as its
// owner, while its parent is the container it is shown in. The destructor undoes the links in
// turn: first the view, then the global pointer, then the components.
TFrm_Hoofd *Frm_Hoofd = nullptr;

namespace {

// Colours of the design that have no name of their own.
constexpr TColor SteelBlue = 0x009D6A00;
constexpr TColor DarkBlue = 0x00956500;

// Constructed during static initialisation, so no form may be built from another unit's static
// initialiser: the string might not exist yet.
const QString SansSerif = QStringLiteral("MS Sans Serif");

// A negative height is the Windows way of giving the character height without the internal
// leading. At 96 dots per inch, -12 is 12 * 72 / 96 = 9 points and -15 is 11.25, so about 11
// points.
TFont makeFont(const QString &name, int height, bool bold, TColor color)
{
    TFont f;
    f.setName(name);
    f.setHeight(height);
    f.setBold(bold);
    f.setColor(color);
    return f;
}

// "MS Sans Serif" 8 points bold, the font of most of the form's texts.
TFont bold8(TColor color)
{
    // 8 points at 96 dots per inch is 8 * 96 / 72 = 10.67, rounded to 11.
    return makeFont(SansSerif, -11, true, color);
}

// Creates a named component that belongs to owner. Nothing in these builders deletes the pointer;
// the form's destructor clears its components in one go. No parent is set here, so this alone
// suits menus, the sizer and tab sheets, which are attached by other means.
template <class T>
T *make(TComponent *owner, const QString &name)
{
    auto *c = new T(owner);
    c->setName(name);
    return c;
}

// Owner and parent differ on purpose: the owner is the form throughout, the parent is the
// container. The position counts from the parent's corner, so an edit at 122, 19 in Panel_Aandeel
// moves along with that panel.
template <class T>
T *place(TComponent *owner, const QString &name, TWinControl *parent, int left, int top, int width, int height)
{
    T *c = make<T>(owner, name);
    c->setParent(parent);
    c->setBounds(left, top, width, height);
    return c;
}

// Panels are appended in list order, so a panel's index is its place in the list.
void addPanels(TAdvStatusBar *bar, std::initializer_list<std::pair<TStatusPanelStyle, int>> panels)
{
    for (const auto &[style, width] : panels) {
        TStatusPanel *p = bar->panels()->add();
        p->setStyle(style);
        p->setWidth(width);
    }
}

// The three page status bars share everything but their panel widths.
TAdvStatusBar *makeStatusBar(TComponent *owner, const QString &name, TWinControl *page, int ownerDrawWidth)
{
    // Bottom alignment makes the bar follow the page's width and lower edge; of these bounds it is
    // the height of 21 that stays meaningful.
    auto *bar = place<TAdvStatusBar>(owner, name, page, 0, 328, 624, 21);
    bar->setAlign(alBottom);
    TFont f = bold8(clBtnText);
    f.setCharset(ANSI_CHARSET);
    bar->setFont(f);
    bar->setUseSystemFont(false);
    bar->setSimplePanel(false);
    // At design size the panels start at 0, 100, 100 + ownerDrawWidth and 200 + ownerDrawWidth.
    // With a width of 200 the last one starts at 400, with 230 at 430. The left position of a
    // progress bar laid over the bar has to be chosen to match.
    addPanels(bar, {{psText, 100}, {psOwnerDraw, ownerDrawWidth}, {psOwnerDraw, 100}, {psOwnerDraw, 50}});
    bar->setAccessibleName(QStringLiteral("Statusbalk"));
    return bar;
}

// The parent is the status bar itself, so left and top count from the bar's corner. With a height
// of 8, a top of 8 ends at 16 and stays within the bar's 21 pixels.
TProgressBar *makeProgressBar(TComponent *owner, const QString &name, TWinControl *bar, int left, int top)
{
    auto *progress = place<TProgressBar>(owner, name, bar, left, top, 150, 8);
    progress->setMin(0);
    progress->setMax(100);
    progress->setAccessibleName(QStringLiteral("Voortgang"));
    return progress;
}

// A screen reader names an edit by the label beside it.
void nameByLabel(TControl *control, const TLabel *label)
{
    // The captions carry trailing blanks, which must not end up in the name: "Aandeel Partner   "
    // becomes "Aandeel Partner". The text is copied once, so the label must have its caption by
    // now and a later change of caption is not followed.
    control->setAccessibleName(label->caption().trimmed());
}

// The blue panels of pages 1 and 2: raised inside a lowered edge, two pixels each.
void bevelPanel(TPanel *panel, TColor color)
{
    panel->setColor(color);
    panel->setBevelInner(bvRaised);
    panel->setBevelOuter(bvLowered);
    panel->setBevelWidth(2);
    // A panel paints its caption across its face; these panels serve as a background for labels
    // and edits, so they have none.
    panel->setCaption(QString());
}

TLabel *makeLabel(TComponent *owner, const QString &name, TWinControl *parent, const QString &caption, int left,
                  int top, int width, int height)
{
    auto *label = make<TLabel>(owner, name);
    label->setParent(parent);
    // The labels stand on panels of different blues; being transparent they take the colour of
    // whichever panel holds them.
    label->setTransparent(true);
    label->setBounds(left, top, width, height);
    // Auto-sized: the text sets the width, in whatever face stands in for the design's.
    label->setFont(bold8(clWhite));
    label->setCaption(caption);
    return label;
}

// The overview values read as plain yellow text on the panel.
TDBEdit *makeOverviewValue(TComponent *owner, const QString &name, TWinControl *parent, int top, TField *field)
{
    auto *edit = place<TDBEdit>(owner, name, parent, 173, top, 121, 21);
    edit->setDataSource(DataModule1->DtSrc_Totalen);
    // The name is read from the field object, so the binding follows the data module. The field
    // must exist at this moment.
    edit->setDataField(field->fieldName());
    edit->setReadOnly(true);
    edit->setBorderStyle(bsNone);
    edit->setCtl3D(false);
    // Must equal the colour of Panel_Overzicht. Together with the missing border this makes the
    // edit look like plain text; a different colour would show it as a box.
    edit->setColor(SteelBlue);
    edit->setFont(makeFont(QStringLiteral("Courier New"), -15, true, clYellow));
    edit->setAutoSelect(false);
    edit->setTabStop(true);
    return edit;
}

} // namespace

// The resources are set up before buildDesign loads the button pictures. Handlers are wired after
// the build, so setters such as setActivePageIndex run while no handler is attached. Registering
// the view comes last: if building throws, the data module has not been given a form that failed
// to construct. Frm_Hoofd does not point to this form yet, since RunVisit assigns it after the
// constructor returns; code called from here must use this instead.
TFrm_Hoofd::TFrm_Hoofd(TComponent *owner)
    : TForm(owner)
{
    initFormResources();
    buildDesign();
    wireEvents();
    // The newest form is the one the data module's handlers show their effects on.
    DataModule1->setView(this);
}

TFrm_Hoofd::~TFrm_Hoofd()
{
    // Handlers of the data module reach the controls through the view; none may find a
    // form that is half gone.
    if (DataModule1 && DataModule1->view() == this)
        DataModule1->setView(nullptr);
    // The global is cleared only if it still means this form; when a newer form has taken it over,
    // the destruction of an older one must leave it alone.
    if (Frm_Hoofd == this)
        Frm_Hoofd = nullptr;
    // Done here and not left to the base destructor: the wired handlers capture this, and an event
    // fired while a control goes away would otherwise run on a form whose own members are already
    // destroyed.
    destroyComponents();
}

void TFrm_Hoofd::buildDesign()
{
    setName(QStringLiteral("Frm_Hoofd"));
    setCaption(QStringLiteral("Verliezen op beleggingen in durfkapitaal"));
    setColor(clSilver);
    setFont(makeFont(SansSerif, -11, false, clWindowText));
    // Lets the form see a key before the focused control does, which FormKeyDown depends on.
    setKeyPreview(true);
    // Starting position; FormCreate goes on to restore the stored window geometry.
    setLeft(245);
    setTop(166);
    // The design size, repeated in buildSizer; change both together. The height is the toolbar's
    // 41 plus the page control's 377.
    setClientWidth(632);
    setClientHeight(418);

    buildToolbar();
    buildPages();
    buildMenu();
    buildSizer();
}

// The toolbar with its three picture buttons.
void TFrm_Hoofd::buildToolbar()
{
    ToolBar = place<TToolBar>(this, QStringLiteral("ToolBar"), this, 0, 0, 632, 41);
    ToolBar->setAlign(alTop);
    ToolBar->setAutoSize(true);
    ToolBar->setButtonHeight(39);
    // FormCreate later sets ToolbarColor. This colour remains if an earlier step there fails,
    // because an error ends the creation code at that point.
    ToolBar->setColor(SuiteGrey);
    ToolBar->setEdgeBorders(ebLeft | ebTop | ebRight);
    ToolBar->setEdgeInner(esLowered);
    ToolBar->setFlat(true);
    ToolBar->setTabStop(false);
    ToolBar->setAccessibleName(QStringLiteral("Werkbalk"));

    SpeedButton1 = place<TSpeedButton>(this, QStringLiteral("SpeedButton1"), ToolBar, 0, 0, 40, 39);
    SpeedButton1->loadGlyph(SpeedButton1Glyph);
    // The buttons show a picture and no text, so this name is what a screen reader has to go on.
    SpeedButton1->setAccessibleName(QStringLiteral("Eurocalculator"));
    SpeedButton2 = place<TSpeedButton>(this, QStringLiteral("SpeedButton2"), ToolBar, 40, 0, 40, 39);
    SpeedButton2->loadGlyph(SpeedButton2Glyph);
    SpeedButton2->setAccessibleName(QStringLiteral("Verwijderen"));
    SpeedButton3 = place<TSpeedButton>(this, QStringLiteral("SpeedButton3"), ToolBar, 80, 0, 40, 39);
    SpeedButton3->loadGlyph(SpeedButton3Glyph);
    SpeedButton3->setAccessibleName(QStringLiteral("Rekenmachine"));
}

// The pages, tabs at the bottom.
void TFrm_Hoofd::buildPages()
{
    PageControl1 = place<TPageControl>(this, QStringLiteral("PageControl1"), this, 0, 41, 632, 377);
    PageControl1->setAlign(alClient);
    PageControl1->setTabPosition(tpBottom);
    // A starting value; restoring the window geometry in FormCreate can set another tab height.
    PageControl1->setTabHeight(20);
    PageControl1->setTabWidth(200);
    // Controls on the pages that set no font of their own take this one, DBEdit4 among them.
    PageControl1->setFont(bold8(clWindowText));
    PageControl1->setHotTrack(true);
    PageControl1->setTabStop(false);
    PageControl1->setAccessibleName(QStringLiteral("Pagina's"));

    // The order of these three calls fixes the page indexes. LossPage, SharePage and OverviewPage
    // are 0, 1 and 2, so swapping calls would make the constants point at the wrong pages.
    buildLossPage();
    buildSharePage();
    buildOverviewPage();
    PageControl1->setActivePageIndex(LossPage);
}

// The loss lines.
void TFrm_Hoofd::buildLossPage()
{
    TabSheet_Durf = make<TTabSheet>(this, QStringLiteral("TabSheet_Durf"));
    TabSheet_Durf->setPageControl(PageControl1);
    TabSheet_Durf->setCaption(QStringLiteral("Verliezen"));

    // Keep the exact class TDBGrid. SaveActiveControlData compares the type exactly, so a
    // descendant put in its place would no longer be saved by CommitActiveControl.
    DBGrid_Durfkapitaal = place<TDBGrid>(this, QStringLiteral("DBGrid_Durfkapitaal"), TabSheet_Durf, 0, 0, 621, 233);
    DBGrid_Durfkapitaal->setFont(bold8(clWindowText));
    DBGrid_Durfkapitaal->setColor(clWindow);
    DBGrid_Durfkapitaal->setOptions(dgEditing | dgTitles | dgColumnResize | dgRowLines | dgTabs | dgConfirmDelete |
                                    dgCancelOnExit);
    // Both columns below set a larger title font themselves, so this one serves a column added
    // without its own.
    DBGrid_Durfkapitaal->titleFont().assign(makeFont(SansSerif, -12, true, clWhite));
    DBGrid_Durfkapitaal->setTabStop(true);
    DBGrid_Durfkapitaal->setAccessibleName(QStringLiteral("Verliesregels"));
    // The order decides the column numbers: the description is column 0 and the amount column 1,
    // which the width set after the loop relies on. The casts give the list a single element type.
    for (TField *field : {static_cast<TField *>(DataModule1->Tbl_Pga_DurfkapitaalOMSCHRIJVING),
                          static_cast<TField *>(DataModule1->Tbl_Pga_DurfkapitaalBEDRAG)}) {
        TColumn *column = DBGrid_Durfkapitaal->columns().add();
        column->setFieldName(field->fieldName());
        column->title().setColor(SuiteBlue);
        column->title().font().assign(makeFont(SansSerif, -15, true, clWhite));
    }
    // The description keeps the field's display width until the layout sizes the columns.
    DBGrid_Durfkapitaal->columns().items(1)->setWidth(64);
    // Bound after the columns exist; a grid without columns of its own would show the data set's
    // fields instead of these two.
    DBGrid_Durfkapitaal->setDataSource(DataModule1->DtSrc_Pga_Durfkapitaal);

    Memo_Durf = place<TMemo>(this, QStringLiteral("Memo_Durf"), TabSheet_Durf, 0, 240, 625, 89);
    Memo_Durf->setColor(SteelBlue);
    Memo_Durf->setFont(bold8(clWhite));
    Memo_Durf->lines().clear();
    Memo_Durf->lines().add(QStringLiteral("Memo_Durf"));
    Memo_Durf->setTabStop(false);
    // It names the grid column the cursor is in.
    Memo_Durf->setAccessibleName(QStringLiteral("Huidige kolom"));

    StatusBar_Durfkapitaal = makeStatusBar(this, QStringLiteral("StatusBar_Durfkapitaal"), TabSheet_Durf, 200);
    // At design widths the last panel starts at 400, so the progress bar begins 32 pixels into it
    // and ends at 582, within the bar's 624.
    ProgressBar_Durf = makeProgressBar(this, QStringLiteral("ProgressBar_Durf"), StatusBar_Durfkapitaal, 432, 8);
    ProgressBar_Durf->setStep(1);
}

// The partner's share.
void TFrm_Hoofd::buildSharePage()
{
    TabSheet_Aandeel = make<TTabSheet>(this, QStringLiteral("TabSheet_Aandeel"));
    TabSheet_Aandeel->setPageControl(PageControl1);
    TabSheet_Aandeel->setCaption(QStringLiteral("Aandeel in %"));

    Panel_Aandeel = place<TPanel>(this, QStringLiteral("Panel_Aandeel"), TabSheet_Aandeel, -1, 0, 626, 315);
    bevelPanel(Panel_Aandeel, DarkBlue);
    Panel_Aandeel->setAccessibleName(QStringLiteral("Aandeel partner"));
    Label3 = makeLabel(this, QStringLiteral("Label3"), Panel_Aandeel, QStringLiteral("Aandeel Partner   "), 10, 22, 104, 13);
    // Its font comes from the page: bold and black, on the standard white edit.
    DBEdit4 = place<TDBEdit>(this, QStringLiteral("DBEdit4"), Panel_Aandeel, 122, 19, 121, 21);
    // Unlike the overview's edits this one can be typed in. It must stay exactly a TDBEdit, for
    // the same reason as the loss grid's class: a descendant is skipped when the focused control
    // is saved.
    DBEdit4->setDataSource(DataModule1->DtSrc_DurfkapitaalAlg);
    DBEdit4->setDataField(DataModule1->Tbl_Pga_DurfkapitaalAlgAANDEELPARTNER->fieldName());
    DBEdit4->setTabStop(true);
    nameByLabel(DBEdit4, Label3);

    StatusBar_Aandeel = makeStatusBar(this, QStringLiteral("StatusBar_Aandeel"), TabSheet_Aandeel, 200);
}

// The overview.
void TFrm_Hoofd::buildOverviewPage()
{
    TabSheet_Overzicht = make<TTabSheet>(this, QStringLiteral("TabSheet_Overzicht"));
    TabSheet_Overzicht->setPageControl(PageControl1);
    TabSheet_Overzicht->setCaption(QStringLiteral("Overzicht"));

    Panel_Info = place<TPanel>(this, QStringLiteral("Panel_Info"), TabSheet_Overzicht, 1, -2, 621, 21);
    Panel_Info->setCaption(QStringLiteral(" INFORMATIE"));
    Panel_Info->setAlignment(taLeftJustify);
    Panel_Info->setColor(clRed);
    Panel_Info->setFont(bold8(clWhite));

    Panel_Overzicht = place<TPanel>(this, QStringLiteral("Panel_Overzicht"), TabSheet_Overzicht, 0, 21, 623, 304);
    bevelPanel(Panel_Overzicht, SteelBlue);
    Panel_Overzicht->setAccessibleName(QStringLiteral("Overzicht"));
    Label6 = makeLabel(this, QStringLiteral("Label6"), Panel_Overzicht, QStringLiteral("Totaal durfkapitaal    "), 12, 26, 124, 13);
    Label1 = makeLabel(this, QStringLiteral("Label1"), Panel_Overzicht, QStringLiteral("Aandeel belastingplichtige    "), 12, 62, 166, 13);
    Label4 = makeLabel(this, QStringLiteral("Label4"), Panel_Overzicht, QStringLiteral("Aandeel partner   "), 12, 98, 103, 13);
    // The numbers in the names do not follow the rows: from top to bottom come DBEdit5 (total),
    // DBEdit1 (taxpayer's share) and DBEdit2 (partner's share).
    DBEdit5 = makeOverviewValue(this, QStringLiteral("DBEdit5"), Panel_Overzicht, 21, DataModule1->Tbl_TotalenDURFKAPITAAL);
    DBEdit1 = makeOverviewValue(this, QStringLiteral("DBEdit1"), Panel_Overzicht, 61, DataModule1->Tbl_TotalenCALC_AANDEELBELPL);
    DBEdit2 = makeOverviewValue(this, QStringLiteral("DBEdit2"), Panel_Overzicht, 97, DataModule1->Tbl_TotalenCALC_AANDEELPARTNER);
    nameByLabel(DBEdit5, Label6);
    nameByLabel(DBEdit1, Label1);
    nameByLabel(DBEdit2, Label4);

    StatusBar_Overzicht = makeStatusBar(this, QStringLiteral("StatusBar_Overzicht"), TabSheet_Overzicht, 230);
    // The wider second panel moves the start of the last one to 430, hence 444 here against 432 on
    // the loss page.
    ProgressBar1 = makeProgressBar(this, QStringLiteral("ProgressBar1"), StatusBar_Overzicht, 444, 6);
}

// The menu, painted by XPMenu1.
void TFrm_Hoofd::buildMenu()
{
    MainMenu1 = make<TMainMenu>(this, QStringLiteral("MainMenu1"));
    Aangifte1 = make<TMenuItem>(this, QStringLiteral("Aangifte1"));
    Aangifte1->setCaption(QStringLiteral("Aangifte"));
    Nieuw1 = make<TMenuItem>(this, QStringLiteral("Nieuw1"));
    Nieuw1->setCaption(QStringLiteral("&Nieuw"));
    // An empty shift state means the bare key, without Ctrl, Shift or Alt.
    Nieuw1->setShortCut(ShortCut(VK_INSERT, TShiftState()));
    Afsluiten1 = make<TMenuItem>(this, QStringLiteral("Afsluiten1"));
    Afsluiten1->setCaption(QStringLiteral("&Afsluiten"));
    Afsluiten1->setShortCut(ShortCut(VK_F12, TShiftState()));
    Help1 = make<TMenuItem>(this, QStringLiteral("Help1"));
    Help1->setCaption(QStringLiteral("Help"));
    Aangifte1->add(Nieuw1);
    Aangifte1->add(Afsluiten1);
    MainMenu1->items()->add(Aangifte1);
    // Help1 sits directly on the menu bar without a submenu, so its own click opens the help.
    MainMenu1->items()->add(Help1);

    XPMenu1 = make<TXPMenu>(this, QStringLiteral("XPMenu1"));
    TFont menuFont = makeFont(QStringLiteral("Tahoma"), -11, true, clMenuText);
    menuFont.setCharset(ANSI_CHARSET);
    XPMenu1->font().assign(menuFont);
    // FormCreate replaces this colour and the icon background, selection and checked colours. The
    // menu bar, border, font, disabled and separator colours set here are not touched there.
    XPMenu1->setColor(clBtnFace);
    XPMenu1->setIconBackColor(clBtnFace);
    XPMenu1->setMenuBarColor(clBtnFace);
    XPMenu1->setSelectColor(clHighlight);
    XPMenu1->setSelectBorderColor(clHighlight);
    XPMenu1->setSelectFontColor(clMenuText);
    XPMenu1->setDisabledColor(clInactiveCaption);
    XPMenu1->setSeparatorColor(clBtnFace);
    XPMenu1->setCheckedColor(clHighlight);
    XPMenu1->setIconWidth(24);
    XPMenu1->setActive(true);
    setMenuPainter(XPMenu1);
    setMenu(MainMenu1);
}

// The sizer is built last: it records the controls as they stand when creation runs.
void TFrm_Hoofd::buildSizer()
{
    GTDBForm1 = make<GTDBForm>(this, QStringLiteral("GTDBForm1"));
    GTDBForm1->setRtMaximumHeight(0);
    GTDBForm1->setRtMinimumHeight(0);
    GTDBForm1->setRtMaximumWidth(0);
    GTDBForm1->setRtMinimumWidth(0);
    // The same 632 by 418 that buildDesign gives the form's client area.
    GTDBForm1->setGTClientHeight(418);
    GTDBForm1->setGTClientWidth(632);
    GTDBForm1->setIgnoreTag(1);
    setSizer(GTDBForm1);
}

// Connects the controls to the form's methods. The lambdas hold a plain this, which is sound for
// components the form owns. The application outlives the form, which is why FormCreate guards its
// hook with a QPointer instead. Every control used here must have been built already.
void TFrm_Hoofd::wireEvents()
{
    // The form's own events arrive through the sizer. This one has to be wired before RunVisit
    // calls afterConstruction, which starts the creation code.
    GTDBForm1->GTOnCreate = [this](TComponent *s) { FormCreate(s); };
    GTDBForm1->GTOnShow = [this](TComponent *s) { FormShow(s); };
    GTDBForm1->GTOnActivate = [this](TComponent *s) { GTDBForm1GTOnActivate(s); };
    // Action, like the key and allow parameters below, is passed on by reference because the
    // handler answers through it; taking a copy in the lambda would lose the answer.
    GTDBForm1->GTOnClose = [this](TComponent *s, TCloseAction &a) { FormClose(s, a); };
    GTDBForm1->GTOnKeyDown = [this](TComponent *s, quint16 &k, TShiftState sh) { FormKeyDown(s, k, sh); };
    GTDBForm1->GTOnResize = [this](TComponent *s) { GTDBForm1GTOnResize(s); };

    PageControl1->onChanging = [this](TComponent *s, bool &allow) { PageControl1Changing(s, allow); };
    PageControl1->onChange = [this](TComponent *s) { PageControl1Change(s); };

    DBGrid_Durfkapitaal->onDrawColumnCell = [this](TComponent *s, const QRect &r, int col, TColumn *c,
                                                   TGridDrawState st) {
        DBGrid_DurfkapitaalDrawColumnCell(s, r, col, c, st);
    };
    DBGrid_Durfkapitaal->onEnter = [this](TComponent *s) { DBGrid_DurfkapitaalEnter(s); };
    DBGrid_Durfkapitaal->onExit = [this](TComponent *s) { DBGrid_DurfkapitaalExit(s); };
    DBGrid_Durfkapitaal->onKeyDown = [this](TComponent *s, quint16 &k, TShiftState sh) {
        DBGrid_DurfkapitaalKeyDown(s, k, sh);
    };
    DBGrid_Durfkapitaal->onKeyPress = [this](TComponent *s, QChar &k) { DBGrid_DurfkapitaalKeyPress(s, k); };
    Memo_Durf->onEnter = [this](TComponent *s) { Memo_DurfEnter(s); };

    // One handler paints the person panels of the loss page's bar and the partner-share
    // page's: the loss bar's own panel holds the progress bar, which the share bar lacks.
    const auto pagePanels = [this](TAdvStatusBar *b, TStatusPanel *p, const QRect &r) {
        StatusBar_DurfkapitaalDrawPanel(b, p, r);
    };
    // Each bar stores its own copy of the lambda, which captures nothing but this, so the local
    // variable may go out of scope.
    StatusBar_Durfkapitaal->onDrawPanel = pagePanels;
    StatusBar_Aandeel->onDrawPanel = pagePanels;
    StatusBar_Overzicht->onDrawPanel = [this](TAdvStatusBar *b, TStatusPanel *p, const QRect &r) {
        StatusBar_OverzichtDrawPanel(b, p, r);
    };

    DBEdit4->onEnter = [this](TComponent *s) { DBEdit4Enter(s); };
    DBEdit4->onExit = [this](TComponent *s) { DBEdit4Exit(s); };
    DBEdit4->onKeyPress = [this](TComponent *s, QChar &k) { DBEdit4KeyPress(s, k); };
    // The overview's three figures are only shown: one handler sends the focus from any of
    // them back to the page control.
    for (TDBEdit *value : {DBEdit5, DBEdit1, DBEdit2})
        value->onEnter = [this](TComponent *s) { DBEdit1Enter(s); };

    SpeedButton1->onClick = [this](TComponent *s) { SpeedButton1Click(s); };
    SpeedButton2->onClick = [this](TComponent *s) { SpeedButton2Click(s); };
    SpeedButton3->onClick = [this](TComponent *s) { SpeedButton3Click(s); };
    // The Insert and F12 shortcuts from buildMenu end up in the same click handlers as the mouse.
    Nieuw1->onClick = [this](TComponent *s) { Nieuw1Click(s); };
    Afsluiten1->onClick = [this](TComponent *s) { Afsluiten1Click(s); };
    Help1->onClick = [this](TComponent *s) { Help1Click(s); };
}

// Moves can be reported while the form is still being created, so whatever runs from here cannot
// count on FormCreate having finished.
void TFrm_Hoofd::wmMove(TWMMove &msg)
{
    PinToAnchor(msg);
}

// TForm's own handling is not called here, so whether a system command still reaches it depends on
// CommitOnSysCommand alone.
void TFrm_Hoofd::wmSysCommand(TWMSysCommand &msg)
{
    CommitOnSysCommand(msg);
}
