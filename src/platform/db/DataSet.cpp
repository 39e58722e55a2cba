// SPDX-License-Identifier: MIT
#include "platform/db/DataSet.h"

#include "platform/db/DataSource.h"
#include "platform/db/Field.h"

#include <algorithm>
#include <limits>

namespace {
const QString NotEditing = QStringLiteral("Dataset not in edit or insert mode");
const QString DataSetClosed = QStringLiteral("Cannot perform this operation on a closed dataset");
const QString DataSetOpen = QStringLiteral("Cannot perform this operation on an open dataset");
const QString DataSetEmpty = QStringLiteral("Cannot perform this operation on an empty dataset");
const QString DataSetReadOnly = QStringLiteral("Cannot modify a read-only dataset");
const QString FieldReadOnly = QStringLiteral("Field '%1' cannot be modified");
const QString FieldNotFound = QStringLiteral("Field '%1' not found");

const QVariant NullValue;

bool sameValue(const QVariant &a, const QVariant &b)
{
    const bool aNull = !a.isValid() || a.isNull();
    const bool bNull = !b.isValid() || b.isNull();
    return aNull || bNull ? aNull == bNull : a == b;
}

template <class T>
struct Restore {
    T &target;
    T saved;
    Restore(T &t, T value) : target(t), saved(t) { target = value; }
    ~Restore() { target = saved; }
};
} // namespace

TDataSet::TDataSet(TComponent *owner) : TComponent(owner) {}

TDataSet::~TDataSet()
{
    // The subclass has closed its storage (shutdown) before its own parts went.
    state_ = TDataSetState::dsInactive;
    destroyDefaultFields();
    const std::vector<TDataSource *> sources = dataSources_;
    dataSources_.clear();
    for (TDataSource *source : sources) {
        source->dataSet_ = nullptr;
        source->updateState();
    }
    for (TField *f : fields_)
        f->dataSet_ = nullptr;
}

void TDataSet::shutdown() noexcept
{
    if (state_ == TDataSetState::dsInactive)
        return;
    dropPending();
    try {
        setState(TDataSetState::dsInactive);
    } catch (...) {
    }
    state_ = TDataSetState::dsInactive;
    try {
        internalClose();
    } catch (...) {
    }
    current_.reset();
    currentRow_.clear();
    displayCache_.clear();
    eof_ = bof_ = true;
    destroyDefaultFields();
}

// ---- fields --------------------------------------------------------------------------

TField *TDataSet::field(int index) const
{
    if (index < 0 || index >= fieldCount())
        throw ERangeError(QStringLiteral("Field index out of range (%1)").arg(index));
    return fields_[static_cast<size_t>(index)];
}

TField *TDataSet::findField(const QString &name) const
{
    for (TField *f : fields_)
        if (f->fieldName().compare(name, Qt::CaseInsensitive) == 0)
            return f;
    return nullptr;
}

TField *TDataSet::fieldByName(const QString &name) const
{
    TField *f = findField(name);
    if (!f)
        databaseError(FieldNotFound.arg(name));
    return f;
}

void TDataSet::attachField(TField *field)
{
    fields_.push_back(field);
    field->dataSet_ = this;
}

void TDataSet::attachDefaultField(TField *field)
{
    attachField(field);
    defaultFields_.push_back(field);
}

void TDataSet::detachField(TField *field)
{
    // Only a field's destructor gets here while open; the buffers go with the data set.
    if (active())
        shutdown();
    fields_.erase(std::remove(fields_.begin(), fields_.end(), field), fields_.end());
    defaultFields_.erase(std::remove(defaultFields_.begin(), defaultFields_.end(), field), defaultFields_.end());
    field->dataSet_ = nullptr;
}

void TDataSet::destroyDefaultFields()
{
    const std::vector<TField *> owned = std::move(defaultFields_);
    defaultFields_.clear();
    for (TField *f : owned)
        delete f;
}

TDataSet::Row &TDataSet::activeBuffer()
{
    return const_cast<Row &>(static_cast<const TDataSet *>(this)->activeBuffer());
}

const TDataSet::Row &TDataSet::activeBuffer() const
{
    if (calcTarget_)
        return *calcTarget_;
    if (display_)
        return *display_;
    switch (state_) {
    case TDataSetState::dsEdit:
    case TDataSetState::dsInsert:
        return pending_;
    case TDataSetState::dsSetKey:
        return keyBuffer_;
    case TDataSetState::dsBrowse:
        return current_ ? currentRow_ : nullRow_;
    default:
        return nullRow_;
    }
}

const QVariant &TDataSet::fieldValue(const TField *field) const
{
    if (validating_ == field)
        return *validatingValue_;
    const Row &row = activeBuffer();
    const int i = field->index();
    if (i < 0 || static_cast<size_t>(i) >= row.size())
        return NullValue;
    return row[static_cast<size_t>(i)];
}

void TDataSet::setFieldValue(TField *field, const QVariant &value)
{
    const bool calculated = field->calculated();
    if (display_ && !calcTarget_)
        databaseError(QStringLiteral("Cannot modify a record that is only being shown"));
    switch (state_) {
    case TDataSetState::dsCalcFields:
        if (!calculated)
            databaseError(NotEditing);
        break;
    case TDataSetState::dsSetKey:
        break;
    case TDataSetState::dsEdit:
    case TDataSetState::dsInsert:
        if (field->readOnly())
            databaseError(FieldReadOnly.arg(field->displayName()));
        break;
    default:
        databaseError(NotEditing);
    }
    const int i = field->index();
    Row &row = activeBuffer();
    if (i < 0 || static_cast<size_t>(i) >= row.size())
        databaseError(FieldNotFound.arg(field->fieldName()));

    const bool pendingRecord = editing();
    if (pendingRecord && !calculated && field->onValidate) {
        Restore<const TField *> v(validating_, field);
        Restore<const QVariant *> vv(validatingValue_, &value);
        field->onValidate(field);
    }
    row[static_cast<size_t>(i)] = value;
    if (pendingRecord) {
        if (!calculated) {
            modified_ = true;
            if (state_ == TDataSetState::dsEdit && static_cast<size_t>(i) < assigned_.size())
                assigned_[static_cast<size_t>(i)] = true;
            if (autoCalcFields_ && hasCalculatedFields_)
                calculate(pending_);
        }
        dataEvent(TDataEvent::deFieldChange, field);
        if (field->onChange)
            field->onChange(field);
    } else if (state_ == TDataSetState::dsSetKey) {
        dataEvent(TDataEvent::deFieldChange, field);
    }
}

void TDataSet::resetFieldsToNull(Row &row) const
{
    row.assign(fields_.size(), QVariant());
}

void TDataSet::dropPending()
{
    pending_.clear();
    editRaw_.clear();
    assigned_.clear();
    modified_ = false;
}

// What an update writes: the fields given a value in this edit that now hold another value
// than the one read. A value the field could not read (text in a money column) reads as
// null, so writing back what the control showed leaves the stored value alone.
std::vector<size_t> TDataSet::changedFields() const
{
    std::vector<size_t> changed;
    for (size_t i = 0; i < fields_.size() && i < assigned_.size() && i < pending_.size() && i < editRaw_.size(); ++i)
        if (assigned_[i] && !fields_[i]->calculated() && !sameValue(pending_[i], fields_[i]->fromDatabase(editRaw_[i])))
            changed.push_back(i);
    return changed;
}

void TDataSet::calculate(Row &row)
{
    for (size_t i = 0; i < fields_.size() && i < row.size(); ++i)
        if (fields_[i]->calculated())
            row[i] = QVariant();
    if (!hasCalculatedFields_ || !onCalcFields)
        return;
    // A temporary state: the data sources keep reporting the real one.
    Restore<TDataSetState> s(state_, TDataSetState::dsCalcFields);
    Restore<Row *> t(calcTarget_, &row);
    onCalcFields(this);
}

// ---- open and close ------------------------------------------------------------------

void TDataSet::setActive(bool active)
{
    if (active)
        open();
    else
        close();
}

void TDataSet::open()
{
    if (active())
        return;
    doEvent(beforeOpen);
    state_ = TDataSetState::dsOpening;
    try {
        internalOpen();
        resetFieldsToNull(nullRow_);
        resetFieldsToNull(keyBuffer_);
        resetFieldsToNull(currentRow_);
        dropPending();
        displayCache_.clear();
        hasCalculatedFields_ = std::any_of(fields_.begin(), fields_.end(), [](TField *f) { return f->calculated(); });
        fromEnd_ = false;
        standOn(internalKeyAt(0), 0);
    } catch (...) {
        state_ = TDataSetState::dsInactive;
        try {
            internalClose();
        } catch (...) {
        }
        current_.reset();
        destroyDefaultFields();
        throw;
    }
    bof_ = true;
    eof_ = !current_;
    state_ = TDataSetState::dsInactive;
    setState(TDataSetState::dsBrowse);
    doEvent(afterOpen);
    if (current_)
        doEvent(afterScroll);
}

void TDataSet::close()
{
    if (!active())
        return;
    doEvent(beforeClose);
    dropPending();
    setState(TDataSetState::dsInactive);
    internalClose();
    current_.reset();
    currentRow_.clear();
    displayCache_.clear();
    noRecord_ = false;
    eof_ = bof_ = true;
    destroyDefaultFields();
    doEvent(afterClose);
}

void TDataSet::checkActive() const
{
    if (!active())
        databaseError(DataSetClosed);
}

void TDataSet::checkInactive() const
{
    if (active())
        databaseError(DataSetOpen);
}

void TDataSet::databaseError(const QString &message)
{
    throw EDatabaseError(message);
}

bool TDataSet::canModify() const
{
    return active() && !internalReadOnly();
}

// ---- position ------------------------------------------------------------------------

bool TDataSet::readCurrent(Row *raw)
{
    Row row;
    resetFieldsToNull(row);
    if (raw)
        resetFieldsToNull(*raw);
    bool found = false;
    if (current_) {
        found = internalReadRow(current_->key, row, raw);
        calculate(row);
    }
    currentRow_ = std::move(row);
    return found;
}

void TDataSet::standOn(std::optional<Key> key, int position, int fromEnd)
{
    noRecord_ = false;
    if (key) {
        current_ = Current{*key, position, fromEnd};
    } else {
        current_.reset();
        fromEnd_ = false;
    }
    readCurrent();
}

int TDataSet::currentPosition()
{
    if (!current_)
        return -1;
    if (current_->position < 0)
        current_->position = current_->fromEnd >= 0 ? internalRowCount() - 1 - current_->fromEnd
                                                    : internalPositionOf(current_->key);
    return current_->position;
}

int TDataSet::currentFromEnd()
{
    if (!current_)
        return -1;
    if (current_->fromEnd < 0) {
        const std::optional<int> n = current_->position >= 0 ? internalKnownRowCount() : std::nullopt;
        current_->fromEnd = n ? *n - 1 - current_->position : internalPositionFromEndOf(current_->key);
    }
    return current_->fromEnd;
}

// The row `fromEnd` rows before the last, or the first row when the range is shorter (fromEnd
// then tells which that is); none when the range is empty.
std::optional<TDataSet::Key> TDataSet::keyFromEndWithin(int &fromEnd)
{
    fromEnd = std::max(0, fromEnd);
    if (const std::optional<Key> key = internalKeyFromEnd(fromEnd))
        return key;
    const int n = rowCountReadBack();
    if (n == 0 || fromEnd < n)
        return std::nullopt;
    fromEnd = n - 1;
    return internalKeyFromEnd(fromEnd);
}

// Reading back past the first row has counted the rows.
int TDataSet::rowCountReadBack()
{
    const std::optional<int> known = internalKnownRowCount();
    return known ? *known : internalRowCount();
}

std::optional<TDataSet::Key> TDataSet::internalKeyFromEnd(int fromEnd)
{
    const int n = internalRowCount();
    return fromEnd >= 0 && fromEnd < n ? internalKeyAt(n - 1 - fromEnd) : std::nullopt;
}

int TDataSet::internalPositionFromEndOf(Key key)
{
    const int position = internalPositionOf(key);
    return position < 0 ? -1 : internalRowCount() - 1 - position;
}

void TDataSet::first()
{
    checkActive();
    checkBrowseMode();
    doEvent(beforeScroll);
    fromEnd_ = false;
    standOn(internalKeyAt(0), 0);
    bof_ = true;
    eof_ = !current_;
    dataEvent(TDataEvent::deDataSetChange);
    doEvent(afterScroll);
}

// The last row is found reading backwards, and from here on rows are numbered from it: the
// range need not be counted to stand on its end and show it.
void TDataSet::last()
{
    checkActive();
    checkBrowseMode();
    doEvent(beforeScroll);
    const std::optional<Key> key = internalKeyFromEnd(0);
    const std::optional<int> n = internalKnownRowCount();
    fromEnd_ = true;
    standOn(key, n ? *n - 1 : -1, 0);
    eof_ = true;
    bof_ = !current_;
    dataEvent(TDataEvent::deDataSetChange);
    doEvent(afterScroll);
}

void TDataSet::next()
{
    moveBy(1);
}

void TDataSet::prior()
{
    moveBy(-1);
}

int TDataSet::moveBy(int distance)
{
    checkActive();
    checkBrowseMode();
    int moved = 0;
    doEvent(beforeScroll);
    if ((distance > 0 && !eof_) || (distance < 0 && !bof_)) {
        bof_ = eof_ = false;
        if (!current_) {
            bof_ = eof_ = true;
        } else if (fromEnd_) {
            const int from = std::max(0, currentFromEnd());
            long long target = static_cast<long long>(from) - distance;
            if (target < 0) {
                target = 0;
                eof_ = true;
            }
            int at = static_cast<int>(std::min<long long>(target, std::numeric_limits<int>::max() - 1));
            const std::optional<Key> key = keyFromEndWithin(at);
            if (at < target)
                bof_ = true;
            if (!key) {
                standOn(std::nullopt, -1);
                bof_ = eof_ = true;
            } else if (at != currentFromEnd()) {
                standOn(key, -1, at);
                moved = from - at;
            }
        } else {
            const int from = std::max(0, currentPosition());
            long long target = static_cast<long long>(from) + distance;
            // Whether the target is past the end needs the rows counted only as far as the target.
            const int n = internalRowCountUpTo(
                static_cast<int>(std::clamp<long long>(target + 1, 1, std::numeric_limits<int>::max())));
            if (target >= n) {
                target = n - 1;
                eof_ = true;
            }
            if (target < 0) {
                target = 0;
                bof_ = true;
            }
            if (n == 0) {
                standOn(std::nullopt, -1);
                bof_ = eof_ = true;
            } else if (target != currentPosition()) {
                standOn(internalKeyAt(static_cast<int>(target)), static_cast<int>(target));
                moved = static_cast<int>(target) - from;
            }
        }
        dataEvent(TDataEvent::deDataSetScroll, nullptr, moved);
        doEvent(afterScroll);
    }
    return moved;
}

int TDataSet::recordCount()
{
    checkActive();
    return internalRowCount();
}

bool TDataSet::isEmpty()
{
    return !active() || (!current_ && state_ != TDataSetState::dsInsert);
}

int TDataSet::recNo()
{
    if (!active())
        return 0;
    if (state_ == TDataSetState::dsInsert)
        return pendingInsertPosition() + 1;
    return current_ ? std::max(0, currentPosition() + 1) : 0;
}

void TDataSet::setRecNo(int n)
{
    checkActive();
    checkBrowseMode();
    const int count = internalRowCount();
    if (count == 0)
        return;
    const int target = std::clamp(n, 1, count) - 1;
    const int from = currentPosition();
    doEvent(beforeScroll);
    standOn(internalKeyAt(target), target, count - 1 - target);
    bof_ = eof_ = false;
    if (from < 0)
        dataEvent(TDataEvent::deDataSetChange);
    else
        dataEvent(TDataEvent::deDataSetScroll, nullptr, target - from);
    doEvent(afterScroll);
}

void TDataSet::rangeChanged()
{
    displayCache_.clear();
    fromEnd_ = false;
    standOn(internalKeyAt(0), 0);
    bof_ = true;
    eof_ = !current_;
    dataEvent(TDataEvent::deDataSetChange);
    doEvent(afterScroll);
}

void TDataSet::gotoFoundKey(Key key)
{
    doEvent(beforeScroll);
    standOn(key, -1);
    bof_ = eof_ = false;
    dataEvent(TDataEvent::deDataSetChange);
    doEvent(afterScroll);
}

void TDataSet::gotoNoRecord()
{
    current_.reset();
    currentRow_ = nullRow_;
    noRecord_ = true;
    fromEnd_ = false;
    bof_ = eof_ = true;
    dataEvent(TDataEvent::deDataSetChange);
}

// ---- changing rows -------------------------------------------------------------------

template <class Operation>
void TDataSet::runWithErrorEvent(const ErrorEvent &event, Operation operation)
{
    for (;;) {
        try {
            operation();
            return;
        } catch (EDatabaseError &e) {
            TDataAction action = TDataAction::daFail;
            if (event)
                event(this, e, action);
            if (action == TDataAction::daFail)
                throw;
            if (action == TDataAction::daAbort)
                Abort();
        }
    }
}

void TDataSet::edit()
{
    checkActive();
    if (editing())
        return;
    checkBrowseMode();
    if (!current_) {
        insert();
        return;
    }
    if (internalReadOnly())
        databaseError(DataSetReadOnly);
    internalCheckCanModify();
    doEvent(beforeEdit);
    // Start from the row as stored now, not as it was when it was first read; what the
    // engine returned is kept to tell later what this edit changed and what others did.
    Row raw;
    runWithErrorEvent(onEditError, [&] {
        if (!readCurrent(&raw))
            databaseError(QStringLiteral("Record not found: it was deleted by another user"));
    });
    dropPending();
    pending_ = currentRow_;
    editRaw_ = std::move(raw);
    assigned_.assign(fields_.size(), false);
    setState(TDataSetState::dsEdit);
    dataEvent(TDataEvent::deRecordChange);
    doEvent(afterEdit);
}

void TDataSet::append()
{
    beginNewRecord(true);
}

void TDataSet::insert()
{
    beginNewRecord(false);
}

int TDataSet::pendingInsertPosition()
{
    if (insertPosition_ < 0)
        return internalRowCount();
    return fromEnd_ ? internalRowCount() - 1 - insertPosition_ : insertPosition_;
}

void TDataSet::beginNewRecord(bool append)
{
    checkActive();
    checkBrowseMode();
    if (internalReadOnly())
        databaseError(DataSetReadOnly);
    internalCheckCanModify();
    doEvent(beforeInsert);
    doEvent(beforeScroll);
    insertPosition_ = append ? -1 : std::max(0, fromEnd_ ? currentFromEnd() : currentPosition());
    dropPending();
    resetFieldsToNull(pending_);
    internalInitRecord(pending_);
    setState(TDataSetState::dsInsert);
    try {
        doEvent(onNewRecord);
    } catch (...) {
        dropPending();
        setState(TDataSetState::dsBrowse);
        dataEvent(TDataEvent::deDataSetChange);
        throw;
    }
    // What onNewRecord and the master link filled in is no change of the user's.
    modified_ = false;
    dataEvent(TDataEvent::deDataSetChange);
    doEvent(afterInsert);
    doEvent(afterScroll);
}

void TDataSet::updateRecord()
{
    if (!editing() && state_ != TDataSetState::dsSetKey)
        databaseError(NotEditing);
    dataEvent(TDataEvent::deUpdateRecord);
}

void TDataSet::post()
{
    checkActive();
    updateRecord();
    if (state_ == TDataSetState::dsSetKey) {
        setState(TDataSetState::dsBrowse);
        return;
    }
    if (!editing())
        return;
    doEvent(beforePost);
    if (!editing())
        return;
    const bool inserting = state_ == TDataSetState::dsInsert;
    Key key = 0;
    Row stored;
    runWithErrorEvent(onPostError, [&] {
        internalTransaction([&] {
            bool written = true;
            if (inserting) {
                key = internalInsertRow(pending_, editRaw_);
            } else {
                key = current_->key;
                const std::vector<size_t> changed = changedFields();
                internalUpdateRow(key, pending_, changed, editRaw_);
                written = !changed.empty();
            }
            // A post that changed nothing has nothing to keep in step.
            const bool handled = written && beforeCommit;
            if (written)
                doEvent(beforeCommit);
            // What the engine stored (assigned identifiers, defaults, what triggers, the
            // handlers and other writers before made of the row), while the transaction still
            // holds it: nobody can change it before the commit.
            resetFieldsToNull(stored);
            key = internalWritten(key, stored, handled);
        });
        key = internalStored(key, stored);
    });
    Row written = std::move(pending_);
    dropPending();
    displayCache_.clear();
    noRecord_ = false;
    current_ = Current{key, -1, -1};
    // The row is saved whatever happens here: when its calculated fields fail the set still
    // goes back to browsing, on the values it wrote, and the error is reported.
    try {
        calculate(stored);
    } catch (...) {
        currentRow_ = std::move(written);
        bof_ = eof_ = false;
        setState(TDataSetState::dsBrowse);
        dataEvent(TDataEvent::deDataSetChange);
        throw;
    }
    currentRow_ = std::move(stored);
    bof_ = eof_ = false;
    setState(TDataSetState::dsBrowse);
    dataEvent(TDataEvent::deDataSetChange);
    doEvent(afterPost);
}

void TDataSet::cancel()
{
    if (!editing())
        return;
    dataEvent(TDataEvent::deCheckBrowseMode);
    doEvent(beforeCancel);
    const bool inserting = state_ == TDataSetState::dsInsert;
    // The stored values first: when they cannot be read the record stays pending as it
    // was, rather than in edit state with nothing in it.
    if (!inserting && current_)
        readCurrent();
    dropPending();
    setState(TDataSetState::dsBrowse);
    dataEvent(TDataEvent::deDataSetChange);
    doEvent(afterCancel);
}

void TDataSet::deleteRecord()
{
    checkActive();
    if (state_ == TDataSetState::dsInsert) {
        cancel();
        return;
    }
    if (state_ == TDataSetState::dsSetKey) {
        setState(TDataSetState::dsBrowse);
        return;
    }
    if (!current_)
        databaseError(DataSetEmpty);
    if (internalReadOnly())
        databaseError(DataSetReadOnly);
    internalCheckCanModify();
    dataEvent(TDataEvent::deCheckBrowseMode);
    doEvent(beforeDelete);
    doEvent(beforeScroll);
    const int position = std::max(0, fromEnd_ ? currentFromEnd() : currentPosition());
    const Key key = current_->key;
    runWithErrorEvent(onDeleteError, [&] {
        internalTransaction([&] {
            internalDeleteRow(key);
            doEvent(beforeCommit);
        });
    });
    dropPending();
    displayCache_.clear();
    if (fromEnd_) {
        // The row that followed keeps its distance from the end; the last row's place goes to
        // the one before it.
        int p = position - 1;
        standOn(keyFromEndWithin(p), -1, p);
    } else {
        const int n = internalRowCount();
        if (n == 0) {
            standOn(std::nullopt, -1);
        } else {
            const int p = std::min(position, n - 1);
            standOn(internalKeyAt(p), p);
        }
    }
    bof_ = eof_ = !current_;
    setState(TDataSetState::dsBrowse);
    dataEvent(TDataEvent::deDataSetChange);
    doEvent(afterDelete);
    doEvent(afterScroll);
}

void TDataSet::refresh()
{
    checkActive();
    doEvent(beforeRefresh);
    checkBrowseMode();
    internalRefresh();
    displayCache_.clear();
    if (current_) {
        const int old = fromEnd_ ? current_->fromEnd : current_->position;
        current_->position = current_->fromEnd = -1;
        if (!readCurrent()) {
            // The row went elsewhere; stay at its place in the range.
            if (fromEnd_) {
                int p = old;
                standOn(keyFromEndWithin(p), -1, p);
            } else {
                const int n = internalRowCount();
                if (n == 0) {
                    standOn(std::nullopt, -1);
                } else {
                    const int p = std::clamp(old, 0, n - 1);
                    standOn(internalKeyAt(p), p);
                }
            }
        }
    } else if (!noRecord_) {
        standOn(internalKeyAt(0), 0);
    }
    if (!current_)
        bof_ = eof_ = true;
    internalRefreshed();
    dataEvent(TDataEvent::deDataSetChange);
    doEvent(afterRefresh);
}

void TDataSet::checkBrowseMode()
{
    checkActive();
    dataEvent(TDataEvent::deCheckBrowseMode);
    if (editing()) {
        updateRecord();
        if (modified_)
            post();
        else
            cancel();
    } else if (state_ == TDataSetState::dsSetKey) {
        post();
    }
}

// ---- notification --------------------------------------------------------------------

void TDataSet::setState(TDataSetState state)
{
    if (state_ == state)
        return;
    state_ = state;
    dataEvent(TDataEvent::deUpdateState);
}

void TDataSet::dataEvent(TDataEvent event, TField *field, int info)
{
    const std::vector<TDataSource *> sources = dataSources_;
    for (TDataSource *source : sources)
        if (std::find(dataSources_.begin(), dataSources_.end(), source) != dataSources_.end())
            source->dataEvent(event, field, info);
}

void TDataSet::attachDataSource(TDataSource *source)
{
    dataSources_.push_back(source);
}

void TDataSet::detachDataSource(TDataSource *source)
{
    dataSources_.erase(std::remove(dataSources_.begin(), dataSources_.end(), source), dataSources_.end());
}

// ---- rows for display ----------------------------------------------------------------

int TDataSet::displayRecordCount()
{
    if (!active())
        return 0;
    return internalRowCount() + (state_ == TDataSetState::dsInsert ? 1 : 0);
}

int TDataSet::displayRecordCountUpTo(int limit)
{
    if (!active() || limit <= 0)
        return 0;
    const bool inserting = state_ == TDataSetState::dsInsert;
    return std::min(limit, internalRowCountUpTo(inserting ? limit - 1 : limit) + (inserting ? 1 : 0));
}

int TDataSet::displayRecNo()
{
    if (!active())
        return 0;
    if (state_ == TDataSetState::dsInsert)
        return pendingInsertPosition() + 1;
    return current_ ? std::max(0, currentPosition() + 1) : 0;
}

int TDataSet::displayNumber()
{
    if (!active())
        return 0;
    if (!fromEnd_)
        return displayRecNo();
    if (state_ == TDataSetState::dsInsert)
        return LastFromEnd - insertPosition_;
    const int fromEnd = currentFromEnd();
    return fromEnd >= 0 ? LastFromEnd - fromEnd : 0;
}

// The pending new row takes the number of the row it goes before, which moves on by one with
// the rows after it, as it is shown.
TDataSet::Shown TDataSet::shownAt(int number)
{
    Shown shown;
    if (!active() || number < 1)
        return shown;
    const bool inserting = state_ == TDataSetState::dsInsert;
    if (fromEnd_) {
        int e = LastFromEnd - number;
        if (inserting) {
            if (e == insertPosition_) {
                shown.pending = true;
                return shown;
            }
            if (e < insertPosition_)
                ++e;
        }
        if (e >= 0 && internalKeyFromEnd(e))
            shown.stored = e;
        return shown;
    }
    int d = number - 1;
    if (inserting) {
        const int at = pendingInsertPosition();
        if (d == at) {
            shown.pending = true;
            return shown;
        }
        if (d > at)
            --d;
    }
    if (internalRowCountUpTo(d + 1) > d)
        shown.stored = d;
    return shown;
}

int TDataSet::displayRowsFrom(int number, int limit)
{
    if (!active() || limit <= 0 || number < 1)
        return 0;
    if (!fromEnd_) {
        const int through = static_cast<int>(std::min<long long>(static_cast<long long>(number) + limit - 1,
                                                                 std::numeric_limits<int>::max() - 1));
        return std::clamp(displayRecordCountUpTo(through) - number + 1, 0, limit);
    }
    const Shown shown = shownAt(number);
    if (!shown.pending && shown.stored < 0)
        return 0;
    const int last = LastFromEnd + (state_ == TDataSetState::dsInsert ? 1 : 0);
    return std::clamp(last - number + 1, 0, limit);
}

int TDataSet::displayRowsBefore(int number, int limit)
{
    if (!active() || limit <= 0)
        return 0;
    if (!fromEnd_)
        return std::clamp(number - 1, 0, limit);
    const Shown far = shownAt(number - limit);
    if (far.pending || far.stored >= 0)
        return limit;
    // Fewer rows than that: the first row shown has the last one's number less the rows.
    const int first = LastFromEnd - rowCountReadBack() + 1;
    return std::clamp(number - first, 0, limit);
}

const TDataSet::Row *TDataSet::displayRow(int number)
{
    const Shown shown = shownAt(number);
    if (shown.pending)
        return &pending_;
    if (shown.stored < 0)
        return nullptr;
    if (current_ && (fromEnd_ ? currentFromEnd() : currentPosition()) == shown.stored)
        return state_ == TDataSetState::dsEdit ? &pending_ : &currentRow_;
    const std::optional<Key> key = fromEnd_ ? internalKeyFromEnd(shown.stored) : internalKeyAt(shown.stored);
    if (!key)
        return nullptr;
    const auto cached = displayCache_.find(*key);
    if (cached != displayCache_.end())
        return &cached->second;
    // Rows painted once are kept until the rows change; a bound keeps a long scroll small.
    if (displayDepth_ <= 1 && displayCache_.size() >= 4096)
        displayCache_.clear();
    Row row;
    resetFieldsToNull(row);
    if (!internalReadRow(*key, row))
        return nullptr;
    calculate(row);
    return &displayCache_.emplace(*key, std::move(row)).first->second;
}

TDataSet::DisplayRecord::DisplayRecord(TDataSet *dataSet, int displayNumber)
    : dataSet_(dataSet), previous_(dataSet->display_)
{
    ++dataSet_->displayDepth_;
    const Row *row = nullptr;
    try {
        row = dataSet_->displayRow(displayNumber);
    } catch (...) {
        --dataSet_->displayDepth_;
        throw;
    }
    valid_ = row != nullptr;
    dataSet_->display_ = row ? row : &dataSet_->nullRow_;
}

TDataSet::DisplayRecord::~DisplayRecord()
{
    dataSet_->display_ = previous_;
    --dataSet_->displayDepth_;
}
