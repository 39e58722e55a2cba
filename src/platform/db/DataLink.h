// SPDX-License-Identifier: MIT
#pragma once

#include "platform/db/DbTypes.h"

#include <QString>
#include <functional>

class TDataSet;
class TDataSource;
class TField;

// A control's tie to a data source. The callbacks come in the data set's order of events;
// exceptions thrown from them reach whoever made the data set act (a failing updateData
// stops the post it belongs to).
class TDataLink {
public:
    TDataLink();
    virtual ~TDataLink();
    TDataLink(const TDataLink &) = delete;
    TDataLink &operator=(const TDataLink &) = delete;

    TDataSource *dataSource() const { return dataSource_; }
    void setDataSource(TDataSource *source);
    // The data source is enabled and its data set open.
    bool active() const { return active_; }
    // The data set is in dsEdit or dsInsert (and the link is not read-only).
    bool editing() const { return editing_; }
    TDataSet *dataSet() const;
    bool readOnly() const { return readOnly_; }
    void setReadOnly(bool readOnly);
    // Puts a browsing data set into edit (through the data source's autoEdit); returns
    // whether the link is now editing.
    bool edit();
    // Has the control store its value now (updateData), as a save does.
    void updateRecord();

protected:
    virtual void activeChanged() {}
    virtual void dataSetChanged() { recordChanged(nullptr); }
    // A field of the current record changed (null: the whole record).
    virtual void recordChanged(TField *) {}
    virtual void editingChanged() {}
    // Store the control's value into its field.
    virtual void updateData() {}
    // The current record moved by `distance` rows.
    virtual void dataSetScrolled(int) { dataSetChanged(); }
    virtual void layoutChanged() { dataSetChanged(); }
    // The data set is about to end its pending record.
    virtual void checkBrowseMode() {}

private:
    friend class TDataSource;
    void dataEvent(TDataEvent event, TField *field, int info);
    void updateState();

    TDataSource *dataSource_ = nullptr;
    bool active_ = false;
    bool editing_ = false;
    bool readOnly_ = false;
    bool updating_ = false;
};

// The link of a control that shows one field. The control reports its own typing with
// setModified(); at a save, onUpdateData is asked to store the value when modified.
class TFieldDataLink : public TDataLink {
public:
    const QString &fieldName() const { return fieldName_; }
    void setFieldName(const QString &name);
    // The field of that name in the open data set; null otherwise.
    TField *field() const { return field_; }
    bool modified() const { return modified_; }
    void setModified() { modified_ = true; }
    // Drops the control's changes: the control shows the field again (onDataChange).
    void reset();

    std::function<void()> onDataChange;   // show the field's value anew
    std::function<void()> onUpdateData;   // store the control's value
    std::function<void()> onEditingChange;
    std::function<void()> onActiveChange;

protected:
    void activeChanged() override;
    void recordChanged(TField *field) override;
    void editingChanged() override;
    void updateData() override;
    void layoutChanged() override;

private:
    void updateField();

    QString fieldName_;
    TField *field_ = nullptr;
    bool modified_ = false;
};
