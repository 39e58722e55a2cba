// SPDX-License-Identifier: MIT
#include "data/DataModule.h"

#include "data/Schema.h"
#include "data/Totals.h"
#include "platform/core/Int128.h"
#include "startup/CallContext.h"
#include "startup/Config.h"

#include <cmath>
#include <limits>
#include <utility>

TDataModule1 *DataModule1 = nullptr;

QString LossLineName(const QString &description)
{
    return description.isEmpty() ? QStringLiteral("de verliesregel zonder omschrijving")
                                 : QStringLiteral("de verliesregel \"%1\"").arg(description);
}

namespace {

// The name the tables carry in the design; BindAlias replaces it before anything opens.
const QString DesignDatabaseName = QStringLiteral("OVIX");

template <class T>
T *create(TComponent *owner, const QString &name)
{
    auto *c = new T(owner);
    c->setName(name);
    return c;
}

TTable *createTable(TComponent *owner, const QString &name, const QString &tableName)
{
    auto *t = create<TTable>(owner, name);
    t->setDatabaseName(DesignDatabaseName);
    t->setTableName(tableName);
    return t;
}

TDataSource *createSource(TComponent *owner, const QString &name, TDataSet *dataSet)
{
    auto *s = create<TDataSource>(owner, name);
    s->setDataSet(dataSet);
    return s;
}

template <class F>
F *createField(TComponent *owner, TTable *table, const QString &fieldName)
{
    auto *f = create<F>(owner, table->name() + fieldName);
    f->setFieldName(fieldName);
    f->setDataSet(table);
    return f;
}

// Its size as the tables' description gives it.
TStringField *createString(TComponent *owner, TTable *table, const QString &fieldName)
{
    auto *f = createField<TStringField>(owner, table, fieldName);
    const DeclarationTable *described = DeclarationTableNamed(table->tableName());
    const DeclarationColumn *column = described ? described->column(fieldName) : nullptr;
    Q_ASSERT(column && column->type == DeclarationType::Text);
    f->setSize(column ? column->size : 0);
    return f;
}

TCurrencyField *createMoney(TComponent *owner, TTable *table, const QString &fieldName,
                            const QString &displayFormat, TFieldKind kind = TFieldKind::fkData)
{
    auto *f = createField<TCurrencyField>(owner, table, fieldName);
    f->setCurrency(false);
    f->setDisplayFormat(displayFormat);
    f->setFieldKind(kind);
    return f;
}

const QString WholeEuros = QStringLiteral("#,0");

// Opens `table` at the start of the save of `saved` when it is closed: then the first the
// server hears of that save, so a connection gone or a lock held elsewhere is told as its
// failure.
void openForSave(TTable *table, const QString &saved)
{
    try {
        if (!table->active())
            table->open();
    } catch (EDatabaseError &e) {
        ExplainFailure(e, saved);
        throw;
    }
}

// At the start of a sentence.
QString lineName(const QString &description)
{
    QString name = LossLineName(description);
    name[0] = name[0].toUpper();
    return name;
}

// Whether a failure lies with the database server's reach or another workstation's lock
// rather than with what was computed: those are told as such, never as a failed computation.
bool notTheComputation(const EDatabaseError &E)
{
    const auto *engine = dynamic_cast<const EDBEngineError *>(&E);
    return engine && (engine->kind() == DbErrorKind::Connection || engine->kind() == DbErrorKind::Busy);
}

// The part `percent` (in ten-thousandths of a percent) of `total` (in ten-thousandths of a
// euro), rounded once to the nearest ten-thousandth with ties to even. Computed exactly in
// 128 bits: a total near the 64-bit limit must give its true share or an error, never a
// wrapped or approximated one.
constexpr Int128 WholePercent = 1000000; // 100 % in ten-thousandths

Currency sharePart(Int128 percent, std::int64_t total)
{
    const Int128 product = percent * total;
    Int128 quotient = product / WholePercent;
    const Int128 rest = product % WholePercent; // carries the sign of product
    const Int128 twice = 2 * (rest < 0 ? -rest : rest);
    if (twice > WholePercent || (twice == WholePercent && (quotient & 1) != 0))
        quotient += product < 0 ? -1 : 1;
    if (quotient > std::numeric_limits<std::int64_t>::max() || quotient < std::numeric_limits<std::int64_t>::min())
        throw ERangeError(QStringLiteral("Share out of range"));
    return Currency::fromRaw(static_cast<std::int64_t>(quotient));
}

// A money value as a whole number, rounded to the nearest with ties to even.
std::int64_t roundedUnits(Currency value)
{
    const std::int64_t raw = value.raw();
    std::int64_t units = raw / 10000;
    const std::int64_t rest = raw % 10000; // carries the sign of raw
    if (rest > 5000 || (rest == 5000 && (units & 1)))
        ++units;
    else if (rest < -5000 || (rest == -5000 && (units & 1)))
        --units;
    return units;
}

// The words for a table's state; empty for the states that have none.
QString stateText(TDataSetState state)
{
    switch (state) {
    case TDataSetState::dsInactive:
    case TDataSetState::dsSetKey:
        return QStringLiteral("Niet Actief");
    case TDataSetState::dsBrowse:
        return QStringLiteral("Bladeren");
    case TDataSetState::dsEdit:
        return QStringLiteral("Wijzigen");
    case TDataSetState::dsInsert:
        return QStringLiteral("Invoegen");
    case TDataSetState::dsCalcFields:
        return QStringLiteral("Calc");
    default:
        return QString();
    }
}

} // namespace

// A save the database refused for a reason the clerk can act on is told in words: what was
// not saved, why, and what to do. Another workstation saved the same field since this one
// read it; a lock held elsewhere outlasted the wait; the server could not be reached. The
// engine's own text follows the last two, for whoever supports the office; a conflict's
// says nothing more than the words do.
void ExplainFailure(EDatabaseError &E, const QString &what)
{
    const auto *engine = dynamic_cast<const EDBEngineError *>(&E);
    if (!engine)
        return;
    const QString detail = QStringLiteral("\n\n(%1)").arg(engine->engineMessage());
    switch (engine->kind()) {
    case DbErrorKind::Conflict:
        E.setMessage(QStringLiteral("%1 is intussen op een andere werkplek gewijzigd en is niet opgeslagen. "
                                    "Uw invoer staat nog op het scherm: controleer die en sla opnieuw op "
                                    "om de andere wijziging te overschrijven.")
                         .arg(what));
        break;
    case DbErrorKind::Busy:
        E.setMessage(QStringLiteral("%1 is niet opgeslagen: een andere werkplek houdt deze gegevens vast. "
                                    "Uw invoer staat nog op het scherm: sla zo opnieuw op.")
                         .arg(what) +
                     detail);
        break;
    case DbErrorKind::Connection:
        if (engine->nativeCode() == CommitOutcomeUnknown)
            E.setMessage(QStringLiteral("De verbinding met de databaseserver viel weg terwijl %1 werd opgeslagen; "
                                        "of dat gelukt is, is niet bekend. Uw invoer staat nog op het scherm: "
                                        "kijk na herstel van de verbinding of de gegevens er staan.")
                             .arg(what.at(0).toLower() + what.mid(1)) +
                         detail);
        else
            E.setMessage(QStringLiteral("%1 is niet opgeslagen: de verbinding met de databaseserver is verbroken. "
                                        "Uw invoer staat nog op het scherm: sla opnieuw op zodra de verbinding "
                                        "hersteld is.")
                             .arg(what) +
                         detail);
        break;
    default:
        break;
    }
}

TDataModule1::TDataModule1(TComponent *owner)
    : TComponent(owner)
{
    setName(QStringLiteral("DataModule1"));

    Tbl_Pga_Durfkapitaal = createTable(this, QStringLiteral("Tbl_Pga_Durfkapitaal"), QStringLiteral("Pga_Durfkapitaal"));
    Tbl_Pga_DurfkapitaalAlg = createTable(this, QStringLiteral("Tbl_Pga_DurfkapitaalAlg"), QStringLiteral("Pga_DurfkapitaalAlg"));
    Tbl_Totalen = createTable(this, QStringLiteral("Tbl_Totalen"), QStringLiteral("Tot_Pga"));
    Tbl_B_EindTotalen = createTable(this, QStringLiteral("Tbl_B_EindTotalen"), QStringLiteral("B_Totalen.DB"));
    Tbl_P_EindTotalen = createTable(this, QStringLiteral("Tbl_P_EindTotalen"), QStringLiteral("P_Totalen"));
    Tbl_Belastingplichtige = createTable(this, QStringLiteral("Tbl_Belastingplichtige"), QStringLiteral("Belplichtige.db"));

    DtSrc_Pga_Durfkapitaal = createSource(this, QStringLiteral("DtSrc_Pga_Durfkapitaal"), Tbl_Pga_Durfkapitaal);
    DtSrc_DurfkapitaalAlg = createSource(this, QStringLiteral("DtSrc_DurfkapitaalAlg"), Tbl_Pga_DurfkapitaalAlg);
    DtSrc_Totalen = createSource(this, QStringLiteral("DtSrc_Totalen"), Tbl_Totalen);
    DtSrc_Belastingplichtige = createSource(this, QStringLiteral("DtSrc_Belastingplichtige"), Tbl_Belastingplichtige);

    Qry_Totalen = create<TQuery>(this, QStringLiteral("Qry_Totalen"));
    Qry_Totalen->setDatabaseName(DesignDatabaseName);

    Tbl_Pga_DurfkapitaalID = createField<TIntegerField>(this, Tbl_Pga_Durfkapitaal, QStringLiteral("ID"));
    Tbl_Pga_DurfkapitaalOMSCHRIJVING = createString(this, Tbl_Pga_Durfkapitaal, QStringLiteral("OMSCHRIJVING"));
    Tbl_Pga_DurfkapitaalBEDRAG = createMoney(this, Tbl_Pga_Durfkapitaal, QStringLiteral("BEDRAG"), WholeEuros);
    Tbl_Pga_DurfkapitaalAANGEVER = createString(this, Tbl_Pga_Durfkapitaal, QStringLiteral("AANGEVER"));

    Tbl_Pga_DurfkapitaalAlgID = createField<TIntegerField>(this, Tbl_Pga_DurfkapitaalAlg, QStringLiteral("ID"));
    Tbl_Pga_DurfkapitaalAlgAANDEELPARTNER = createMoney(this, Tbl_Pga_DurfkapitaalAlg, QStringLiteral("AANDEELPARTNER"), QString());
    Tbl_Pga_DurfkapitaalAlgAANGEVER = createString(this, Tbl_Pga_DurfkapitaalAlg, QStringLiteral("AANGEVER"));

    Tbl_TotalenID = createField<TIntegerField>(this, Tbl_Totalen, QStringLiteral("ID"));
    Tbl_TotalenDURFKAPITAAL = createMoney(this, Tbl_Totalen, QStringLiteral("DURFKAPITAAL"), WholeEuros);
    Tbl_TotalenCALC_AANDEELBELPL = createMoney(this, Tbl_Totalen, QStringLiteral("CALC_AANDEELBELPL"), WholeEuros, TFieldKind::fkCalculated);
    Tbl_TotalenCALC_AANDEELPARTNER = createMoney(this, Tbl_Totalen, QStringLiteral("CALC_AANDEELPARTNER"), WholeEuros, TFieldKind::fkCalculated);

    Tbl_B_EindTotalenID = createField<TIntegerField>(this, Tbl_B_EindTotalen, QStringLiteral("ID"));
    Tbl_B_EindTotalenPGA_DURFKAPITAAL = createMoney(this, Tbl_B_EindTotalen, QStringLiteral("PGA_DURFKAPITAAL"), WholeEuros);

    Tbl_P_EindTotalenID = createField<TIntegerField>(this, Tbl_P_EindTotalen, QStringLiteral("ID"));
    Tbl_P_EindTotalenPGA_DURFKAPITAAL = createMoney(this, Tbl_P_EindTotalen, QStringLiteral("PGA_DURFKAPITAAL"), WholeEuros);

    Tbl_BelastingplichtigeID = createField<TAutoIncField>(this, Tbl_Belastingplichtige, QStringLiteral("ID"));
    Tbl_BelastingplichtigeCORRESP_NAAM = createString(this, Tbl_Belastingplichtige, QStringLiteral("CORRESP_NAAM"));
    Tbl_BelastingplichtigeP_NAAM = createString(this, Tbl_Belastingplichtige, QStringLiteral("P_NAAM"));
    Tbl_BelastingplichtigeFISCAAL_PARTNER = createString(this, Tbl_Belastingplichtige, QStringLiteral("FISCAAL_PARTNER"));

    // Only Tot_Pga has calculated fields; the others need no calculation pass.
    Tbl_Pga_DurfkapitaalAlg->setAutoCalcFields(false);
    Tbl_B_EindTotalen->setAutoCalcFields(false);
    Tbl_P_EindTotalen->setAutoCalcFields(false);
    Qry_Totalen->setAutoCalcFields(false);
    // A line is not saved when its total cannot be (a sum beyond the range of money, a
    // totals table that refuses the change): the message says which part failed. A lost
    // connection or a lock is the save's, and the save's handler words it.
    Qry_Totalen->onExecError = [](EDBEngineError &e) {
        if (!notTheComputation(e))
            e.setMessage(QStringLiteral("Fout in berekening Durfkapitaal") + QChar(10) + e.message());
    };

    // The details show and take rows only while tied to a positioned taxpayer: a visit whose
    // opening or linking failed half-way must not show or change another taxpayer's rows.
    for (TTable *detail : {Tbl_Pga_Durfkapitaal, Tbl_Pga_DurfkapitaalAlg, Tbl_Totalen, Tbl_B_EindTotalen, Tbl_P_EindTotalen})
        detail->setRequiresMaster(true);
    // The suite reads one row of these per taxpayer. Two workstations that both found none
    // when the visit began must not both add one: the later save updates the first's row.
    for (TTable *perTaxpayer : {Tbl_Pga_DurfkapitaalAlg, Tbl_Totalen, Tbl_B_EindTotalen, Tbl_P_EindTotalen})
        perTaxpayer->setOneRowPerRange(true);

    wireEvents();
    DataModuleCreate(this);
}

TDataModule1::~TDataModule1()
{
    // The details hang on the taxpayer's data source, which goes before them; untie them
    // while everything is still whole.
    for (TTable *t : {Tbl_Pga_DurfkapitaalAlg, Tbl_Pga_Durfkapitaal, Tbl_Totalen, Tbl_B_EindTotalen,
                      Tbl_P_EindTotalen, Tbl_Belastingplichtige}) {
        t->close();
        t->setMasterSource(nullptr);
    }
    if (DataModule1 == this)
        DataModule1 = nullptr;
    destroyComponents();
}

void TDataModule1::wireEvents()
{
    Tbl_Pga_Durfkapitaal->onNewRecord = [this](TDataSet *d) { Tbl_Pga_DurfkapitaalNewRecord(d); };
    Tbl_Pga_Durfkapitaal->afterInsert = [this](TDataSet *d) { Tbl_Pga_DurfkapitaalAfterInsert(d); };
    Tbl_Pga_Durfkapitaal->afterEdit = [this](TDataSet *d) { Tbl_Pga_DurfkapitaalAfterEdit(d); };
    Tbl_Pga_Durfkapitaal->beforePost = [this](TDataSet *d) { Tbl_Pga_DurfkapitaalBeforePost(d); };
    Tbl_Pga_Durfkapitaal->afterPost = [this](TDataSet *d) { Tbl_Pga_DurfkapitaalAfterPost(d); };
    Tbl_Pga_Durfkapitaal->beforeDelete = [this](TDataSet *) { totalRecomputedWithSave_ = false; };
    Tbl_Pga_Durfkapitaal->afterDelete = [this](TDataSet *d) { Tbl_Pga_DurfkapitaalAfterDelete(d); };
    Tbl_Pga_Durfkapitaal->beforeCommit = [this](TDataSet *d) { Tbl_Pga_DurfkapitaalBeforeCommit(d); };
    Tbl_Pga_Durfkapitaal->onPostError = [this](TDataSet *d, EDatabaseError &e, TDataAction &a) {
        Tbl_Pga_DurfkapitaalPostError(d, e, a);
    };
    DtSrc_Pga_Durfkapitaal->onStateChange = [this](TDataSource *s) { DtSrc_Pga_DurfkapitaalStateChange(s); };
    DtSrc_Pga_Durfkapitaal->onUpdateData = [this](TDataSource *s) { DtSrc_Pga_DurfkapitaalUpdateData(s); };

    Tbl_Pga_DurfkapitaalAlg->beforePost = [this](TDataSet *d) { Tbl_Pga_DurfkapitaalAlgBeforePost(d); };
    Tbl_Pga_DurfkapitaalAlg->afterPost = [this](TDataSet *d) { Tbl_Pga_DurfkapitaalAlgAfterPost(d); };
    Tbl_Pga_DurfkapitaalAlg->afterDelete = [this](TDataSet *d) { Tbl_Pga_DurfkapitaalAlgAfterDelete(d); };
    Tbl_Pga_DurfkapitaalAlg->onPostError = [this](TDataSet *d, EDatabaseError &e, TDataAction &a) {
        Tbl_Pga_DurfkapitaalAlgPostError(d, e, a);
    };
    Tbl_Pga_DurfkapitaalAlgAANDEELPARTNER->onValidate = [this](TField *f) {
        Tbl_Pga_DurfkapitaalAlgAANDEELPARTNERValidate(f);
    };
    DtSrc_DurfkapitaalAlg->onStateChange = [this](TDataSource *s) { DtSrc_DurfkapitaalAlgStateChange(s); };
    DtSrc_DurfkapitaalAlg->onUpdateData = [this](TDataSource *s) { DtSrc_DurfkapitaalAlgUpdateData(s); };

    Tbl_Totalen->onCalcFields = [this](TDataSet *d) { Tbl_TotalenCalcFields(d); };
    Tbl_Totalen->onNewRecord = [this](TDataSet *d) { Tbl_Pga_DurfkapitaalNewRecord(d); };
    Tbl_Totalen->onPostError = [this](TDataSet *d, EDatabaseError &e, TDataAction &a) {
        Tbl_Pga_DurfkapitaalPostError(d, e, a);
    };
    DtSrc_Totalen->onStateChange = [this](TDataSource *s) { DtSrc_Pga_DurfkapitaalStateChange(s); };

    // What the hand-over writes, named in its failures.
    const auto explainAs = [](TTable *table, const QString &what) {
        table->onEditError = table->onPostError = [what](TDataSet *, EDatabaseError &e, TDataAction &) {
            ExplainFailure(e, what);
        };
    };
    explainAs(Tbl_B_EindTotalen, QStringLiteral("Het eindtotaal van de belastingplichtige"));
    explainAs(Tbl_P_EindTotalen, QStringLiteral("Het eindtotaal van de partner"));
}

void BindAlias(TComponent *Module)
{
    for (int i = 0; i < Module->componentCount(); ++i) {
        TComponent *c = Module->component(i);
        if (auto *table = dynamic_cast<TTable *>(c))
            table->setDatabaseName(DatabaseAlias);
        else if (auto *query = dynamic_cast<TQuery *>(c))
            query->setDatabaseName(DatabaseAlias);
    }
}

void TDataModule1::DataModuleCreate(TComponent *)
{
    BindAlias(this);
}

void TDataModule1::Tbl_Pga_DurfkapitaalNewRecord(TDataSet *)
{
    if (view_)
        view_->selectFirstColumn();
}

void TDataModule1::Tbl_Pga_DurfkapitaalAfterInsert(TDataSet *)
{
    TotalsCurrent = false;
}

void TDataModule1::Tbl_Pga_DurfkapitaalAfterEdit(TDataSet *)
{
    TotalsCurrent = false;
}

void TDataModule1::Tbl_Pga_DurfkapitaalBeforePost(TDataSet *DataSet)
{
    totalRecomputedWithSave_ = false;
    // A new line with neither description nor amount is nobody's input, whichever road
    // saves it (a commit from the grid on an empty table, a close after deleting the last
    // line): it is dropped, and the post that asked for it writes nothing.
    if (DataSet->state() == TDataSetState::dsInsert && Tbl_Pga_DurfkapitaalOMSCHRIJVING->isNull() &&
        Tbl_Pga_DurfkapitaalBEDRAG->isNull()) {
        DataSet->cancel();
        return;
    }
    Tbl_Pga_DurfkapitaalAANGEVER->setAsString(QString::number(DeclarantCode));
}

void TDataModule1::Tbl_Pga_DurfkapitaalAfterPost(TDataSet *)
{
    TotalsCurrent = false;
    rereadTotalsAfterSave();
}

void TDataModule1::Tbl_Pga_DurfkapitaalAfterDelete(TDataSet *)
{
    TotalsCurrent = false;
    rereadTotalsAfterSave();
}

// The re-read of Tot_Pga the save asked for when it began, made once it is stored: where the
// save's transaction recomputed the total, this reads the total of the lines as they are
// now stored, and the total is current again (nothing to recompute when the page is left).
// On a server the read went out with the save's own statements. A save that wrote nothing
// leaves the total to be recomputed, which reads it again before anything shows it or hands
// it over.
void TDataModule1::rereadTotalsAfterSave()
{
    if (!std::exchange(totalRecomputedWithSave_, false) || !Tbl_Totalen->active())
        return;
    Tbl_Totalen->refresh();
    TotalsCurrent = true;
}

void TDataModule1::Tbl_Pga_DurfkapitaalBeforeCommit(TDataSet *)
{
    // The stored total follows every saved or deleted line in the same transaction, so no
    // crash between the two can leave a total that is handed over later for lines that are
    // no longer there. Recomputing when the loss page is left still runs as before. The
    // statement goes to the server with the line's own; its failure is worded where it is
    // raised (Qry_Totalen's onExecError).
    ExecTotalsStatement();
    if (Tbl_Totalen->active())
        Tbl_Totalen->readAhead();
    totalRecomputedWithSave_ = true;
}

void TDataModule1::Tbl_Pga_DurfkapitaalPostError(TDataSet *DataSet, EDatabaseError &E, TDataAction &)
{
    if (DataSet == Tbl_Pga_Durfkapitaal)
        ExplainFailure(E, lineName(Tbl_Pga_DurfkapitaalOMSCHRIJVING->asString()));
    else if (DataSet == Tbl_Totalen)
        ExplainFailure(E, QStringLiteral("Het totaal van de verliezen"));
    // The action stays at fail: the engine's error follows this box to whoever saved.
    if (view_)
        view_->showError(QStringLiteral("Fout bij opslaan (Durfkapitaal)/Pga "));
}

void TDataModule1::DtSrc_Pga_DurfkapitaalStateChange(TDataSource *)
{
    showState(DeclarationView::Page::Losses, Tbl_Pga_Durfkapitaal);
}

void TDataModule1::DtSrc_Pga_DurfkapitaalUpdateData(TDataSource *)
{
    // Tot_Pga is re-read when the line is stored (AfterPost), with the total its save made.
    openForSave(Tbl_Totalen, lineName(Tbl_Pga_DurfkapitaalOMSCHRIJVING->asString()));
}

void TDataModule1::Tbl_Pga_DurfkapitaalAlgBeforePost(TDataSet *)
{
    Tbl_Pga_DurfkapitaalAlgAANGEVER->setAsString(QString::number(DeclarantCode));
}

void TDataModule1::Tbl_Pga_DurfkapitaalAlgAANDEELPARTNERValidate(TField *Sender)
{
    // Read as a whole percentage the way the suite rounds: 100.5 still counts as 100.
    if (roundedUnits(Sender->asCurrency()) > 100)
        throw Exception(QStringLiteral("Percentage kan niet groter dan 100 % zijn "));
}

void TDataModule1::Tbl_Pga_DurfkapitaalAlgPostError(TDataSet *, EDatabaseError &E, TDataAction &)
{
    ExplainFailure(E, QStringLiteral("Het aandeel van de partner"));
}

void TDataModule1::Tbl_Pga_DurfkapitaalAlgAfterDelete(TDataSet *)
{
    // Without a stored share the partner's part is 0: the overview and the hand-over must
    // not go on using the share just deleted.
    if (Tbl_Totalen->active())
        Tbl_Totalen->refresh();
}

void TDataModule1::DtSrc_DurfkapitaalAlgStateChange(TDataSource *)
{
    showState(DeclarationView::Page::Share, Tbl_Pga_DurfkapitaalAlg);
}

void TDataModule1::DtSrc_DurfkapitaalAlgUpdateData(TDataSource *)
{
    // Tot_Pga is re-read when the share is stored (AfterPost), which brings the overview's
    // shares in step with it; on a server the read goes out with the save.
    openForSave(Tbl_Totalen, QStringLiteral("Het aandeel van de partner"));
    Tbl_Totalen->readAhead();
}

void TDataModule1::Tbl_Pga_DurfkapitaalAlgAfterPost(TDataSet *)
{
    if (Tbl_Totalen->active())
        Tbl_Totalen->refresh();
}

void TDataModule1::Tbl_TotalenCalcFields(TDataSet *)
{
    // Both operands read anew for each share, so every result is the exact share rounded
    // once to ten-thousandths.
    const auto partner = [this]() -> Int128 {
        return Tbl_Pga_DurfkapitaalAlg->active() ? Tbl_Pga_DurfkapitaalAlgAANDEELPARTNER->asCurrency().raw() : 0;
    };
    const auto total = [this]() { return Tbl_TotalenDURFKAPITAAL->asCurrency().raw(); };
    Tbl_TotalenCALC_AANDEELBELPL->setAsCurrency(sharePart(WholePercent - partner(), total()));
    Tbl_TotalenCALC_AANDEELPARTNER->setAsCurrency(sharePart(partner(), total()));
}

void TDataModule1::showState(DeclarationView::Page page, const TDataSet *table)
{
    if (!view_)
        return;
    const QString text = stateText(table->state());
    if (!text.isEmpty())
        view_->showDataSetState(page, text);
}
