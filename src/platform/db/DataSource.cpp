// SPDX-License-Identifier: MIT
#include "platform/db/DataSource.h"

#include "platform/db/DataLink.h"
#include "platform/db/DataSet.h"

#include <algorithm>

// Stands between one data set and many data links: dataEvent() takes each event, passes it to the
// links first and then to the handlers. The source keeps its own copy of the data set's state in
// state_, which reads dsInactive while it is disabled or has no data set. updateState() is the one
// place that compares this copy with the data set and reports a difference, so setDataSet(),
// setEnabled() and deUpdateState all end there. While state_ is dsInactive, other events are
// dropped.
TDataSource::TDataSource(TComponent *owner) : TComponent(owner) {}

TDataSource::~TDataSource()
{
    if (dataSet_)
        dataSet_->detachDataSource(this);
    dataSet_ = nullptr;
    state_ = TDataSetState::dsInactive;
    // The links outlive us in their controls; they must know we are gone.
    const std::vector<TDataLink *> links = links_;
    // Cleared before the walk, so a link that calls removeLink() in response finds an empty list.
    links_.clear();
    for (TDataLink *link : links) {
        link->dataSource_ = nullptr;
        link->updateState();
    }
}

void TDataSource::setDataSet(TDataSet *dataSet)
{
    if (dataSet == dataSet_)
        return;
    if (dataSet_)
        dataSet_->detachDataSource(this);
    dataSet_ = nullptr;
    // Reports dsInactive between the two data sets. Without it, going from one browsing data set
    // to another would compare dsBrowse with dsBrowse and tell the links nothing.
    updateState();
    dataSet_ = dataSet;
    if (dataSet_)
        dataSet_->attachDataSource(this);
    updateState();
}

void TDataSource::setEnabled(bool enabled)
{
    if (enabled_ == enabled)
        return;
    enabled_ = enabled;
    updateState();
}

void TDataSource::edit()
{
    if (autoEdit_ && dataSet_ && state_ == TDataSetState::dsBrowse)
        dataSet_->edit();
}

void TDataSource::updateState()
{
    const TDataSetState now = (enabled_ && dataSet_) ? dataSet_->state() : TDataSetState::dsInactive;
    if (now == state_)
        return;
    const TDataSetState prior = state_;
    // Stored before anyone is told, so a handler that reads state() sees the new value and a
    // nested updateState() returns early.
    state_ = now;
    notifyLinks(TDataEvent::deUpdateState, nullptr, 0);
    if (onStateChange)
        onStateChange(this);
    if (prior == TDataSetState::dsInactive && onDataChange)
        onDataChange(this, nullptr);
}

void TDataSource::dataEvent(TDataEvent event, TField *field, int info)
{
    // Handled ahead of the inactive check, because this event is what brings an inactive source to
    // life.
    if (event == TDataEvent::deUpdateState) {
        updateState();
        return;
    }
    if (state_ == TDataSetState::dsInactive)
        return;
    notifyLinks(event, field, info);
    switch (event) {
    case TDataEvent::deFieldChange:
    case TDataEvent::deRecordChange:
    case TDataEvent::deDataSetChange:
    case TDataEvent::deDataSetScroll:
    case TDataEvent::deLayoutChange:
        if (onDataChange)
            onDataChange(this, event == TDataEvent::deFieldChange ? field : nullptr);
        break;
    case TDataEvent::deUpdateRecord:
        if (onUpdateData)
            onUpdateData(this);
        break;
    default:
        break;
    }
}

void TDataSource::notifyLinks(TDataEvent event, TField *field, int info)
{
    // A handler may attach or detach links while we walk them.
    const std::vector<TDataLink *> links = links_;
    // A link removed during the walk is skipped, as it may be destroyed already; one added during
    // it misses this event.
    for (TDataLink *link : links)
        if (std::find(links_.begin(), links_.end(), link) != links_.end())
            link->dataEvent(event, field, info);
}

void TDataSource::addLink(TDataLink *link)
{
    links_.push_back(link);
}

void TDataSource::removeLink(TDataLink *link)
{
    links_.erase(std::remove(links_.begin(), links_.end(), link), links_.end());
}
