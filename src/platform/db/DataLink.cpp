// SPDX-License-Identifier: MIT
#include "platform/db/DataLink.h"

#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"

namespace {
// Holds a flag true for the length of a scope and clears it on every way out, an exception
// included.
struct Flag {
    bool &flag;
    explicit Flag(bool &f) : flag(f) { flag = true; }
    ~Flag() { flag = false; }
};
} // namespace

TDataLink::TDataLink() = default;

TDataLink::~TDataLink()
{
    if (dataSource_)
        dataSource_->removeLink(this);
}

void TDataLink::setDataSource(TDataSource *source)
{
    if (source == dataSource_)
        return;
    if (dataSource_)
        dataSource_->removeLink(this);
    dataSource_ = source;
    // The new source is stored before updateState runs, since that reads the state through
    // dataSource_. A null source makes the link inactive.
    if (dataSource_)
        dataSource_->addLink(this);
    updateState();
}

TDataSet *TDataLink::dataSet() const
{
    return dataSource_ ? dataSource_->dataSet() : nullptr;
}

void TDataLink::setReadOnly(bool readOnly)
{
    if (readOnly_ == readOnly)
        return;
    readOnly_ = readOnly;
    updateState();
}

bool TDataLink::edit()
{
    if (!readOnly_ && dataSource_)
        dataSource_->edit();
    // Answers with the state updateState last recorded, so a caller learns whether editing is
    // really on, not merely that it was requested.
    return editing_;
}

void TDataLink::updateRecord()
{
    // Without the flag, a change event raised while storing would reach recordChanged, which in a
    // field link clears modified_ and calls onDataChange midway.
    Flag updating(updating_);
    updateData();
}

void TDataLink::updateState()
{
    const TDataSetState s = dataSource_ ? dataSource_->state() : TDataSetState::dsInactive;
    const bool active = s != TDataSetState::dsInactive;
    const bool editing = active && !readOnly_ && isEditingState(s);
    // Each new state is stored before its hook runs, because updateField asks active(). Activity
    // goes first, so a field link has looked up its field before it hears that editing began.
    if (active != active_) {
        active_ = active;
        activeChanged();
    }
    if (editing != editing_) {
        editing_ = editing;
        editingChanged();
    }
}

void TDataLink::dataEvent(TDataEvent event, TField *field, int info)
{
    // Handled before the test of active_, since this is the event that can make an inactive link
    // active.
    if (event == TDataEvent::deUpdateState) {
        updateState();
        return;
    }
    if (!active_)
        return;
    switch (event) {
    case TDataEvent::deFieldChange:
    case TDataEvent::deRecordChange:
        // A control storing its own value hears no echo of it.
        if (!updating_)
            recordChanged(field);
        break;
    case TDataEvent::deDataSetChange:
        dataSetChanged();
        break;
    case TDataEvent::deDataSetScroll:
        dataSetScrolled(info);
        break;
    case TDataEvent::deLayoutChange:
        layoutChanged();
        break;
    case TDataEvent::deUpdateRecord:
        updateRecord();
        break;
    case TDataEvent::deCheckBrowseMode:
        checkBrowseMode();
        break;
    case TDataEvent::deUpdateState:
        break;
    }
}

// ---- TFieldDataLink ------------------------------------------------------------------

void TFieldDataLink::setFieldName(const QString &name)
{
    if (name == fieldName_)
        return;
    fieldName_ = name;
    updateField();
}

void TFieldDataLink::reset()
{
    recordChanged(nullptr);
}

void TFieldDataLink::updateField()
{
    TDataSet *ds = dataSet();
    // An inactive link holds no field, so field_ does not outlast the open data set.
    field_ = (active() && ds && !fieldName_.isEmpty()) ? ds->findField(fieldName_) : nullptr;
    recordChanged(nullptr);
}

void TFieldDataLink::activeChanged()
{
    updateField();
    if (onActiveChange)
        onActiveChange();
}

void TFieldDataLink::recordChanged(TField *field)
{
    // A null field stands for the whole record. The control is about to reload, so its pending
    // change no longer counts.
    if (field == nullptr || field == field_) {
        modified_ = false;
        if (onDataChange)
            onDataChange();
    }
}

void TFieldDataLink::editingChanged()
{
    if (onEditingChange)
        onEditingChange();
}

void TFieldDataLink::updateData()
{
    if (modified_) {
        if (onUpdateData)
            onUpdateData();
        // Cleared after the callback: if storing throws, the change stays marked and the next
        // update tries again.
        modified_ = false;
    }
}

void TFieldDataLink::layoutChanged()
{
    // The field is looked up again by name, so field_ does not keep pointing at one from the old
    // layout.
    updateField();
}
