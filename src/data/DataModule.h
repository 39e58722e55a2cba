// SPDX-License-Identifier: MIT
#pragma once

#include "data/DeclarationView.h"
#include "platform/core/Component.h"
#include "platform/core/Exceptions.h"
#include "platform/db/DataSource.h"
#include "platform/db/DbTypes.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"

// The declaration's tables, their data sources, the totals query and the behaviour attached
// to them. One instance lives as long as the library; the tables are opened, linked and
// closed by the form on every visit.
class TDataModule1 : public TComponent {
public:
    explicit TDataModule1(TComponent *owner = nullptr);
    ~TDataModule1() override;
    DURF_CLASS_NAME(TDataModule1)

    // Tables, in the order the module owns them.
    TTable *Tbl_Pga_Durfkapitaal;
    TTable *Tbl_Pga_DurfkapitaalAlg;
    TTable *Tbl_Totalen;
    TTable *Tbl_B_EindTotalen;
    TTable *Tbl_P_EindTotalen;
    TTable *Tbl_Belastingplichtige;

    TDataSource *DtSrc_Pga_Durfkapitaal;
    TDataSource *DtSrc_DurfkapitaalAlg;
    TDataSource *DtSrc_Totalen;
    TDataSource *DtSrc_Belastingplichtige;

    TQuery *Qry_Totalen;

    TIntegerField *Tbl_Pga_DurfkapitaalID;
    TStringField *Tbl_Pga_DurfkapitaalOMSCHRIJVING;
    TCurrencyField *Tbl_Pga_DurfkapitaalBEDRAG;
    TStringField *Tbl_Pga_DurfkapitaalAANGEVER;

    TIntegerField *Tbl_Pga_DurfkapitaalAlgID;
    TCurrencyField *Tbl_Pga_DurfkapitaalAlgAANDEELPARTNER;
    TStringField *Tbl_Pga_DurfkapitaalAlgAANGEVER;

    TIntegerField *Tbl_TotalenID;
    TCurrencyField *Tbl_TotalenDURFKAPITAAL;
    TCurrencyField *Tbl_TotalenCALC_AANDEELBELPL;
    TCurrencyField *Tbl_TotalenCALC_AANDEELPARTNER;

    TIntegerField *Tbl_B_EindTotalenID;
    TCurrencyField *Tbl_B_EindTotalenPGA_DURFKAPITAAL;

    TIntegerField *Tbl_P_EindTotalenID;
    TCurrencyField *Tbl_P_EindTotalenPGA_DURFKAPITAAL;

    TAutoIncField *Tbl_BelastingplichtigeID;
    TStringField *Tbl_BelastingplichtigeCORRESP_NAAM;
    TStringField *Tbl_BelastingplichtigeP_NAAM;
    TStringField *Tbl_BelastingplichtigeFISCAAL_PARTNER;

    // Creation
    void DataModuleCreate(TComponent *Sender);

    // Loss lines
    void Tbl_Pga_DurfkapitaalNewRecord(TDataSet *DataSet);
    void Tbl_Pga_DurfkapitaalAfterInsert(TDataSet *DataSet);
    void Tbl_Pga_DurfkapitaalAfterEdit(TDataSet *DataSet);
    void Tbl_Pga_DurfkapitaalBeforePost(TDataSet *DataSet);
    void Tbl_Pga_DurfkapitaalAfterPost(TDataSet *DataSet);
    void Tbl_Pga_DurfkapitaalAfterDelete(TDataSet *DataSet);
    void Tbl_Pga_DurfkapitaalBeforeCommit(TDataSet *DataSet);
    void Tbl_Pga_DurfkapitaalPostError(TDataSet *DataSet, EDatabaseError &E, TDataAction &Action);
    void DtSrc_Pga_DurfkapitaalStateChange(TDataSource *Sender);
    void DtSrc_Pga_DurfkapitaalUpdateData(TDataSource *Sender);

    // General record (the partner's share)
    void Tbl_Pga_DurfkapitaalAlgBeforePost(TDataSet *DataSet);
    void Tbl_Pga_DurfkapitaalAlgAANDEELPARTNERValidate(TField *Sender);
    void Tbl_Pga_DurfkapitaalAlgPostError(TDataSet *DataSet, EDatabaseError &E, TDataAction &Action);
    void Tbl_Pga_DurfkapitaalAlgAfterPost(TDataSet *DataSet);
    void Tbl_Pga_DurfkapitaalAlgAfterDelete(TDataSet *DataSet);
    void DtSrc_DurfkapitaalAlgStateChange(TDataSource *Sender);
    void DtSrc_DurfkapitaalAlgUpdateData(TDataSource *Sender);

    // Totals
    void Tbl_TotalenCalcFields(TDataSet *DataSet);

    // The form the handlers show their effects on; null while there is none.
    DeclarationView *view() const { return view_; }
    void setView(DeclarationView *view) { view_ = view; }

private:
    void wireEvents();
    void showState(DeclarationView::Page page, const TDataSet *table);
    void rereadTotalsAfterSave();

    DeclarationView *view_ = nullptr;
    // The loss line's save under way recomputed the total in its own transaction.
    bool totalRecomputedWithSave_ = false;
};

extern TDataModule1 *DataModule1;

// Points every table and query the module owns at the edition's alias.
void BindAlias(TComponent *Module);
// A save the database refused for a reason the clerk can act on (another workstation changed
// what it would write, holds a lock on it, or the server cannot be reached): the message says
// in Dutch that `What` ("Het aandeel van de partner") was not saved, why, and what to do, the
// engine's own text kept beside it. Other errors are left as they are.
void ExplainFailure(EDatabaseError &E, const QString &What);

// A loss line as the messages name it, in the middle of a sentence: by its description, or
// as the one without.
QString LossLineName(const QString &description);
