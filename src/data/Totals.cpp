// SPDX-License-Identifier: MIT
#include "data/Totals.h"

#include "data/DataModule.h"
#include "platform/db/Dbi.h"
#include "platform/db/Session.h"
#include "platform/db/SqlDriver.h"
#include "startup/CallContext.h"

#include <cmath>

bool TotalsCurrent = true;

namespace {
void showError(const QString &text)
{
    if (DeclarationView *view = DataModule1->view())
        view->showError(text);
}
} // namespace

void ExecTotalsStatement()
{
    TQuery *query = DataModule1->Qry_Totalen;
    query->sql().clear();
    query->sql() << QStringLiteral("UPDATE \"Tot_Pga.db\" SET Durfkapitaal = (SELECT SUM (BEDRAG) FROM \"Pga_Durfkapitaal.db\"")
                 << QStringLiteral("WHERE ID = :IDD) WHERE ID = :IDD");
    query->paramByName(QStringLiteral("IDD")).setAsInteger(ClientId);
    query->execSQL();
}

void RecalcTotals()
{
    if (TotalsCurrent)
        return;

    DeclarationView *view = DataModule1->view();
    if (view)
        view->beginProgress(1);

    bool recomputed = false;
    try {
        // The statement, and after it the read of the row it changed, go to the server with
        // their commit, in one round trip: the re-read below takes that answer. So do the
        // re-reads of the loss lines and of the share that follow when the page is left or
        // the form closes.
        Session().database(DataModule1->Qry_Totalen->databaseName())->transaction([] {
            ExecTotalsStatement();
            if (DataModule1->Tbl_Totalen->active())
                DataModule1->Tbl_Totalen->readAhead();
            DataModule1->Tbl_Pga_Durfkapitaal->readAheadRefresh();
            DataModule1->Tbl_Pga_DurfkapitaalAlg->readAheadRefresh();
        });
        recomputed = true;
        if (view)
            view->stepProgress();
    } catch (const Exception &e) {
        // A server out of reach is not a failed computation: the clerk is told what it is.
        const auto *engine = dynamic_cast<const EDBEngineError *>(&e);
        if (engine && engine->kind() == DbErrorKind::Connection)
            showError(QStringLiteral("Het totaal van de verliezen is niet opnieuw berekend: de verbinding met de "
                                     "databaseserver is verbroken. Het wordt opnieuw berekend zodra u de pagina "
                                     "weer verlaat.\n\n(%1)")
                          .arg(engine->engineMessage()));
        else
            showError(QStringLiteral("Fout in berekening Durfkapitaal") + QChar(10) +
                      (engine ? engine->engineMessage() : e.message()));
    }

    if (view)
        view->endProgress();
    DataModule1->Tbl_Totalen->refresh();
    // A total that could not be recomputed stays out of date: the next page leave or the
    // close tries again, and no share of it is handed over meanwhile.
    TotalsCurrent = recomputed;
}

namespace {

// A failure of either table is worded by its own error events, also one its write meets
// only with the commit of both (see the data module).
void handOver(TTable *endTotals, TCurrencyField *target, const TCurrencyField *share)
{
    // On a taxpayer without a row this starts one; the master link gives it the ID.
    endTotals->edit();
    const long double euros = static_cast<long double>(share->asCurrency().raw()) / 10000.0L;
    target->setAsCurrency(Currency::fromUnits(RoundAway(euros)));
    endTotals->post();
    // A flush with nothing left to do: the post committed (see Dbi.h).
    DbiSaveChanges(endTotals->handle());
}

} // namespace

void HandOverShares()
{
    TDataModule1 *dm = DataModule1;
    // The shares as the stored total and share give them now, not as they were last read
    // (a share deleted or changed on another workstation since, a total it recomputed): the
    // share is read again first, as the shares are computed from it, and both reads go to
    // the server together.
    TTable *share = dm->Tbl_Pga_DurfkapitaalAlg;
    const bool rereadShare = share->active() && !share->editing();
    if (rereadShare)
        share->readAheadRefresh();
    dm->Tbl_Totalen->readAhead();
    if (rereadShare)
        share->refresh();
    dm->Tbl_Totalen->refresh();
    // Both end totals or neither: the suite never reads the taxpayer's share of one total
    // next to the partner's share of another.
    TTable *const endTotals[] = {dm->Tbl_B_EindTotalen, dm->Tbl_P_EindTotalen};
    try {
        Session().database(dm->Tbl_B_EindTotalen->databaseName())->transaction([&] {
            handOver(endTotals[0], dm->Tbl_B_EindTotalenPGA_DURFKAPITAAL, dm->Tbl_TotalenCALC_AANDEELBELPL);
            handOver(endTotals[1], dm->Tbl_P_EindTotalenPGA_DURFKAPITAAL, dm->Tbl_TotalenCALC_AANDEELPARTNER);
        });
    } catch (...) {
        // A total saved before the other failed went with the transaction, as did one whose
        // write failed only with the commit: each is read again as stored. One whose post
        // failed at once keeps its value pending for the next close.
        for (TTable *t : endTotals) {
            try {
                if (t->active() && !t->editing())
                    t->refresh();
            } catch (const Exception &) {
            }
        }
        throw;
    }
}

std::int64_t RoundAway(long double X)
{
    // Far beyond any amount; NaN and the infinities fail it too.
    constexpr long double limit = 0x1p62L;
    if (!(std::fabs(X) < limit))
        throw ERangeError(QStringLiteral("Value out of range"));
    return roundToWhole(X, RoundMode::AwayFromZero);
}
