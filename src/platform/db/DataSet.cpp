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

// fieldValue() returns a reference, so a field outside the row needs a null object that outlives
// the call.
const QVariant NullValue;

// An invalid variant counts as null. Two nulls are the same value, a null and a non-null differ,
// and otherwise the variants are compared with ==.
bool sameValue(const QVariant &a, const QVariant &b)
{
    const bool aNull = !a.isValid() || a.isNull();
    const bool bNull = !b.isValid() || b.isNull();
    return aNull || bNull ? aNull == bNull : a == b;
}

// Sets a variable for the length of a scope and puts the old value back in the destructor, so an
// exception from an event handler cannot leave the data set in a temporary state.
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
    // The list is copied and emptied before the sources are told, because updateState() may lead
    // to callbacks that come back to this object. Each source loses its pointer first, so it
    // updates as one without a data set.
    const std::vector<TDataSource *> sources = dataSources_;
    dataSources_.clear();
    for (TDataSource *source : sources) {
        source->dataSet_ = nullptr;
        source->updateState();
    }
    // Fields that outlive the data set must not keep a pointer to it.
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
    closeStorageQuietly();
    currentRow_.clear();
    displayCache_.clear();
    eof_ = bof_ = true;
    destroyDefaultFields();
}

// Closes the storage, whatever it says, and stands on no row.
void TDataSet::closeStorageQuietly() noexcept
{
    try {
        internalClose();
    } catch (...) {
    }
    positions_.leave();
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

// Differs from findField() only for an unknown name: this raises a database error where
// findField() returns null. Names match without regard to case in both.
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

// Open buffers are indexed by field position, so removing a field from an open set would shift the
// columns under them. That is why the set is shut down before the lists change.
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
    // The list is moved out first because a field's destructor comes back through detachField(),
    // which erases from defaultFields_. Iterating the member itself would be disturbed by that.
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
        return positions_.standsOnRow() ? currentRow_ : nullRow_;
    default:
        return nullRow_;
    }
}

const QVariant &TDataSet::fieldValue(const TField *field) const
{
    // During onValidate the field reads as the proposed value, which is not in the buffer yet.
    // Other fields still read from the row.
    if (validating_ == field)
        return *validatingValue_;
    const Row &row = activeBuffer();
    const int i = field->index();
    if (i < 0 || static_cast<size_t>(i) >= row.size())
        return NullValue;
    return row[static_cast<size_t>(i)];
}

// Checks that the state allows the write, validates, stores, then notifies. Under dsCalcFields
// only calculated fields may be written and nobody is notified. Under dsSetKey the value goes to
// the key buffer and controls are told, but the record does not become modified.
void TDataSet::setFieldValue(TField *field, const QVariant &value)
{
    const bool calculated = field->calculated();
    // A row shown through DisplayRecord may be a cached copy, so writes to it are refused. The
    // exception is a calculation in progress, which has its own target row.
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
    // Validation comes before the store: if the handler throws, the buffer keeps its old value and
    // modified_ is untouched.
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
            // Calculated fields are brought up to date before the change is announced, so controls
            // and onChange read values that already fit the new one.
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
    // Being assigned is not enough: a field read as 5, set to 7 and set back to 5 is left out. The
    // loop also stops at the shortest of the four lists, so it yields nothing when no edit has
    // filled assigned_ and editRaw_.
    std::vector<size_t> changed;
    for (size_t i = 0; i < fields_.size() && i < assigned_.size() && i < pending_.size() && i < editRaw_.size(); ++i)
        if (assigned_[i] && !fields_[i]->calculated() && !sameValue(pending_[i], fields_[i]->fromDatabase(editRaw_[i])))
            changed.push_back(i);
    return changed;
}

// Calculated cells are cleared first, so a field that onCalcFields leaves alone becomes null
// instead of keeping a stale result. The state is set directly and not through setState(), which
// would send deUpdateState for each row calculated. While the handler runs, calcTarget_ directs
// field access to the given row.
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
        standOn(positions_.first());
    } catch (...) {
        state_ = TDataSetState::dsInactive;
        closeStorageQuietly();
        destroyDefaultFields();
        throw;
    }
    bof_ = true;
    eof_ = !standsOnRow();
    state_ = TDataSetState::dsInactive;
    setState(TDataSetState::dsBrowse);
    doEvent(afterOpen);
    if (standsOnRow())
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
    positions_.leave();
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
    if (standsOnRow()) {
        found = internalReadRow(positions_.key(), row, raw);
        calculate(row);
    }
    currentRow_ = std::move(row);
    return found;
}

void TDataSet::standOn(const RowPositions::Place &place)
{
    noRecord_ = false;
    positions_.standOn(place);
    readCurrent();
}

// Expresses a distance from the end through the forward numbering: with 10 rows, 0 asks for
// position 9 and 9 for position 0. A distance outside the range gives no key.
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
    standOnEnd(false);
}

// The last row is found reading backwards, and from here on rows are numbered from it: the
// range need not be counted to stand on its end and show it.
void TDataSet::last()
{
    standOnEnd(true);
}

void TDataSet::standOnEnd(bool last)
{
    checkActive();
    checkBrowseMode();
    doEvent(beforeScroll);
    standOn(last ? positions_.last() : positions_.first());
    bof_ = !last || !standsOnRow();
    eof_ = last || !standsOnRow();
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
        if (!standsOnRow()) {
            bof_ = eof_ = true;
        } else {
            const RowPositions::Step step = positions_.step(distance);
            bof_ = step.bof;
            eof_ = step.eof;
            if (step.stand)
                standOn(step.place);
            moved = step.moved;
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
    return !active() || (!standsOnRow() && state_ != TDataSetState::dsInsert);
}

int TDataSet::recNo()
{
    if (!active())
        return 0;
    if (state_ == TDataSetState::dsInsert)
        return positions_.pendingInsertPosition() + 1;
    return standsOnRow() ? std::max(0, positions_.position() + 1) : 0;
}

void TDataSet::setRecNo(int n)
{
    checkActive();
    checkBrowseMode();
    const int count = internalRowCount();
    if (count == 0)
        return;
    const int target = std::clamp(n, 1, count) - 1;
    const int from = positions_.position();
    doEvent(beforeScroll);
    standOn({internalKeyAt(target), target, count - 1 - target});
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
    standOn(positions_.first());
    bof_ = true;
    eof_ = !standsOnRow();
    dataEvent(TDataEvent::deDataSetChange);
    doEvent(afterScroll);
}

void TDataSet::gotoFoundKey(Key key)
{
    doEvent(beforeScroll);
    standOn({key, -1, -1});
    bof_ = eof_ = false;
    dataEvent(TDataEvent::deDataSetChange);
    doEvent(afterScroll);
}

void TDataSet::gotoNoRecord()
{
    positions_.standOn({});
    currentRow_ = nullRow_;
    noRecord_ = true;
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
    if (!standsOnRow()) {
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

void TDataSet::beginNewRecord(bool append)
{
    checkActive();
    checkBrowseMode();
    if (internalReadOnly())
        databaseError(DataSetReadOnly);
    internalCheckCanModify();
    doEvent(beforeInsert);
    doEvent(beforeScroll);
    positions_.beginInsert(append);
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
                key = positions_.key();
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
    positions_.standOn({key, -1, -1});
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
    if (!inserting && standsOnRow())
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
    if (!standsOnRow())
        databaseError(DataSetEmpty);
    if (internalReadOnly())
        databaseError(DataSetReadOnly);
    internalCheckCanModify();
    dataEvent(TDataEvent::deCheckBrowseMode);
    doEvent(beforeDelete);
    doEvent(beforeScroll);
    const int place = std::max(0, positions_.place());
    const Key key = positions_.key();
    runWithErrorEvent(onDeleteError, [&] {
        internalTransaction([&] {
            internalDeleteRow(key);
            doEvent(beforeCommit);
        });
    });
    dropPending();
    displayCache_.clear();
    // The row that followed takes the place; from the end it keeps its distance, one less than
    // the deleted row's, and the last row's place goes to the one before it.
    standOn(positions_.stayAt(positions_.numberedFromEnd() ? place - 1 : place));
    bof_ = eof_ = !standsOnRow();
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
    if (standsOnRow()) {
        const int old = positions_.knownPlace();
        positions_.forgetNumbers();
        // The row went elsewhere; stay at its place in the range.
        if (!readCurrent())
            standOn(positions_.stayAt(old));
    } else if (!noRecord_) {
        standOn({internalKeyAt(0), 0, -1});
    }
    if (!standsOnRow())
        bof_ = eof_ = true;
    internalRefreshed();
    dataEvent(TDataEvent::deDataSetChange);
    doEvent(afterRefresh);
}

void TDataSet::checkBrowseMode()
{
    checkActive();
    dataEvent(TDataEvent::deCheckBrowseMode);
    // Controls hand over what they hold before modified_ is tested, because that is what may set
    // it. An edit or new record without changes is cancelled, so merely starting an insert and
    // moving on stores nothing.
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
    // The new state is stored before the event goes out, so listeners that ask see the new one.
    // Setting the same state again is silent.
    state_ = state;
    dataEvent(TDataEvent::deUpdateState);
}

void TDataSet::dataEvent(TDataEvent event, TField *field, int info)
{
    // Callbacks may attach or detach sources while the event is going round, so the loop runs over
    // a copy. Each source is looked up in the live list before it is called, since it may have
    // been detached, and even destroyed, by an earlier one.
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
    // The pending row takes one place of the limit, so one stored row fewer needs counting. With
    // limit 5 and 3 stored rows, an insert gives 4.
    return std::min(limit, internalRowCountUpTo(inserting ? limit - 1 : limit) + (inserting ? 1 : 0));
}

// The pending new row is shown where recNo counts it, so the two numbers are one.
int TDataSet::displayRecNo()
{
    return recNo();
}

int TDataSet::displayNumber()
{
    if (!active())
        return 0;
    if (!positions_.numberedFromEnd())
        return displayRecNo();
    return positions_.displayNumberFromEnd(state_ == TDataSetState::dsInsert);
}

RowPositions::Shown TDataSet::shownAt(int number)
{
    if (!active())
        return {};
    return positions_.shownAt(number, state_ == TDataSetState::dsInsert);
}

int TDataSet::displayRowsFrom(int number, int limit)
{
    if (!active() || limit <= 0 || number < 1)
        return 0;
    if (!positions_.numberedFromEnd()) {
        const int through = static_cast<int>(std::min<long long>(static_cast<long long>(number) + limit - 1,
                                                                 std::numeric_limits<int>::max() - 1));
        return std::clamp(displayRecordCountUpTo(through) - number + 1, 0, limit);
    }
    return positions_.rowsFromEnd(number, limit, state_ == TDataSetState::dsInsert);
}

int TDataSet::displayRowsBefore(int number, int limit)
{
    if (!active() || limit <= 0)
        return 0;
    if (!positions_.numberedFromEnd())
        return std::clamp(number - 1, 0, limit);
    return positions_.rowsBeforeFromEnd(number, limit, state_ == TDataSetState::dsInsert);
}

const TDataSet::Row *TDataSet::displayRow(int number)
{
    const RowPositions::Shown shown = shownAt(number);
    if (shown.pending)
        return &pending_;
    if (shown.stored < 0)
        return nullptr;
    if (standsOnRow() && positions_.place() == shown.stored)
        return state_ == TDataSetState::dsEdit ? &pending_ : &currentRow_;
    const std::optional<Key> key = positions_.keyAt(shown.stored);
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

// While it lives, field reads come from the given display row instead of the current record; a row
// that does not exist reads as nulls. Instances may be nested and must end in reverse order, since
// each puts back the row that was shown before it.
TDataSet::DisplayRecord::DisplayRecord(TDataSet *dataSet, int displayNumber)
    : dataSet_(dataSet), previous_(dataSet->display_)
{
    // Raised before the row is fetched, so displayRow() sees 1 for the outermost instance and more
    // for nested ones. The cache is not emptied for its size while an outer instance may still
    // point into it.
    ++dataSet_->displayDepth_;
    const Row *row = nullptr;
    try {
        row = dataSet_->displayRow(displayNumber);
    } catch (...) {
        // A constructor that throws gets no destructor call, so the depth has to be lowered here.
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
