// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Component.h"
#include "platform/db/DbTypes.h"

#include <functional>
#include <vector>

class TDataLink;
class TDataSet;
class TField;

// Connects controls (through their data links) to a data set and reports its changes.
// onStateChange follows every state change of the data set (after the links heard of it);
// onDataChange follows moves, re-reads and field changes (field null when not one field);
// onUpdateData runs at the start of every save, after the links stored their values.
class TDataSource : public TComponent {
public:
    explicit TDataSource(TComponent *owner = nullptr);
    ~TDataSource() override;
    DURF_CLASS_NAME(TDataSource)

    TDataSet *dataSet() const { return dataSet_; }
    void setDataSet(TDataSet *dataSet);
    // The data set's state as last reported; dsInactive without (or disabled).
    TDataSetState state() const { return state_; }
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    // With autoEdit (the default) a control's edit() puts a browsing data set into dsEdit.
    bool autoEdit() const { return autoEdit_; }
    void setAutoEdit(bool autoEdit) { autoEdit_ = autoEdit; }
    void edit();

    std::function<void(TDataSource *)> onStateChange;
    std::function<void(TDataSource *, TField *)> onDataChange;
    std::function<void(TDataSource *)> onUpdateData;

private:
    friend class TDataSet;
    friend class TDataLink;
    void dataEvent(TDataEvent event, TField *field, int info);
    void updateState();
    void notifyLinks(TDataEvent event, TField *field, int info);
    void addLink(TDataLink *link);
    void removeLink(TDataLink *link);

    TDataSet *dataSet_ = nullptr;
    TDataSetState state_ = TDataSetState::dsInactive;
    bool enabled_ = true;
    bool autoEdit_ = true;
    std::vector<TDataLink *> links_;
};
