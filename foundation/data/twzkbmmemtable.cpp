/*
 * Keeps rows in memory with a cursor, one row at a time in edit, an optional filter and a record
 * of unsaved changes. A row holds handles to records in store_: its present values and, once
 * modified, the original ones. An edit puts a new handle in the row, so undoing means putting the
 * old handle back. With a filter, view_ lists the visible row indexes in ascending order, and cur_
 * is a position in that view, not an index into rows_. Moving the cursor first posts an open edit.
 * Methods change the state first and then notify listeners.
 */
#include "twzkbmmemtable.h"

#include "dataerror.h"
#include "sqlparameterscanner.h"
#include "statementcatalogue.h"
#include "textfold.h"

#include <algorithm>

namespace {

// Splits at ";" and trims spaces, dropping empty parts: " A ; ;B" gives "A" and "B".
std::vector<std::string> splitFieldNames(std::string_view names) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= names.size()) {
        std::size_t end = names.find(';', start);
        if (end == std::string_view::npos)
            end = names.size();
        std::string_view part = names.substr(start, end - start);
        while (!part.empty() && part.front() == ' ')
            part.remove_prefix(1);
        while (!part.empty() && part.back() == ' ')
            part.remove_suffix(1);
        if (!part.empty())
            out.emplace_back(part);
        start = end + 1;
    }
    return out;
}

} // namespace

// --- RowView and Field

Value TWzKbmMemTable::RowView::operator[](int field) const {
    if (field < 0 || field >= table_->FieldCount())
        throw DataError("Không có trường thứ " + std::to_string(field + 1));
    return table_->store_.value(row_->values, field);
}

bool TWzKbmMemTable::RowView::isNull(int field) const {
    if (field < 0 || field >= table_->FieldCount())
        throw DataError("Không có trường thứ " + std::to_string(field + 1));
    return table_->store_.isNull(row_->values, field);
}

Value TWzKbmMemTable::RowView::value(std::string_view fieldName) const {
    return (*this)[table_->FieldIndex(fieldName)];
}

Decimal TWzKbmMemTable::Field::asDecimal() const {
    // Null reads as zero here and in asInt, and as false in asBool; callers that must tell them
    // apart have to ask isNull first.
    return isNull() ? Decimal() : value().convertTo(ValueType::Decimal).asDecimal();
}

std::int64_t TWzKbmMemTable::Field::asInt() const {
    return isNull() ? 0 : value().convertTo(ValueType::Int).asInt();
}

bool TWzKbmMemTable::Field::asBool() const {
    return !isNull() && value().convertTo(ValueType::Bool).asBool();
}

// --- structure

void TWzKbmMemTable::SetFieldDefs(std::vector<FieldDef> fields) {
    // The store is laid out by the fields, so rows held by an open table would no longer match it.
    if (Active())
        throw DataError("Không đổi được cấu trúc của bảng dữ liệu đang mở");
    fields_ = std::move(fields);
    store_.reset(fields_);
}

void TWzKbmMemTable::AddField(FieldDef field) {
    if (Active())
        throw DataError("Không đổi được cấu trúc của bảng dữ liệu đang mở");
    if (FindField(field.name) >= 0)
        throw DataError("Trường \"" + field.name + "\" đã có");
    fields_.push_back(std::move(field));
    store_.reset(fields_);
}

void TWzKbmMemTable::SetFieldDisplay(int index, std::string label, int width, bool visible) {
    // Display settings don't touch the store and may change while the table is open. A bad index
    // raises std::out_of_range from at(), not DataError.
    auto& field = fields_.at(static_cast<std::size_t>(index));
    field.displayLabel = std::move(label);
    field.displayWidth = width;
    field.visible = visible;
    notify(TableEvent::PropertyChanged);
}

void TWzKbmMemTable::SetFieldReadOnly(int index, bool readOnly) {
    fields_.at(static_cast<std::size_t>(index)).readOnly = readOnly;
    notify(TableEvent::PropertyChanged);
}

int TWzKbmMemTable::FindField(std::string_view name) const {
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].nameIs(name))
            return static_cast<int>(i);
    return -1;
}

int TWzKbmMemTable::FieldIndex(std::string_view name) const {
    int i = FindField(name);
    if (i < 0)
        throw DataError("Không có trường \"" + std::string(name) + "\"");
    return i;
}

// --- open and close

void TWzKbmMemTable::requireActive() const {
    if (!Active())
        throw DataError("Bảng dữ liệu chưa mở");
}

void TWzKbmMemTable::Open() {
    if (Active())
        return;
    state_ = DataSetState::Browse;
    // The view comes first, because the starting position depends on how many rows are visible.
    rebuildView();
    moveTo(visibleCount() > 0 ? 0 : -1, true, visibleCount() == 0);
    notify(TableEvent::Reset);
    notify(TableEvent::StateChanged);
}

// Resetting the store invalidates every handle, so the rows, the deleted rows and the edit backup
// are dropped with it. State and notifications are left to the callers.
void TWzKbmMemTable::dropRows() {
    rows_.clear();
    deleted_.clear();
    view_.clear();
    store_.reset(fields_);
    editBackup_ = RowStore::kNone;
    editIndex_ = -1;
    pendingLive_ = 0;
    cur_ = -1;
    bof_ = eof_ = true;
}

void TWzKbmMemTable::Close() {
    if (!Active())
        return;
    // An edit in progress is discarded, not posted, and so are unsaved changes.
    dropRows();
    state_ = DataSetState::Inactive;
    notify(TableEvent::Reset);
    notify(TableEvent::StateChanged);
}

// Forgets the rows without recording them as deleted, so they don't appear in the delta. An open
// table stays open.
void TWzKbmMemTable::EmptyTable() {
    bool wasEditing = state_ == DataSetState::Edit || state_ == DataSetState::Insert;
    dropRows();
    if (wasEditing)
        state_ = DataSetState::Browse;
    notify(TableEvent::Reset);
    if (wasEditing)
        notify(TableEvent::StateChanged);
}

void TWzKbmMemTable::LoadRows(std::vector<FieldDef> fields, std::vector<RowValues> rows) {
    for (const auto& r : rows)
        if (r.size() != fields.size())
            throw DataError("Dòng dữ liệu có " + std::to_string(r.size()) + " giá trị nhưng bảng có " +
                            std::to_string(fields.size()) + " trường");
    // Rows loaded as they are: a column holding another kind than its field's keeps its Values aside.
    RowStore store;
    store.reset(fields);
    std::vector<bool> boxed(fields.size(), false);
    bool anyBoxed = false;
    // The first pass only finds columns with a value that doesn't fit the field's type. The store
    // must know them before rows are added, since reset fixes the layout.
    for (const auto& r : rows)
        for (std::size_t c = 0; c < r.size(); ++c)
            if (!boxed[c] && !store.fits(static_cast<int>(c), r[c]))
                boxed[c] = anyBoxed = true;
    if (anyBoxed)
        store.reset(fields, std::move(boxed));
    std::vector<RowStore::Handle> handles;
    handles.reserve(rows.size());
    for (const auto& r : rows)
        handles.push_back(store.add(r));
    // The store holds the values now, so the incoming ones are released before the row list is
    // built.
    rows.clear();
    LoadRows(std::move(fields), std::move(store), handles);
}

void TWzKbmMemTable::LoadRows(std::vector<FieldDef> fields, RowStore store,
                              const std::vector<RowStore::Handle>& handles) {
    // Checked before anything changes, so a mismatch leaves the table with its old rows.
    if (store.columnCount() != static_cast<int>(fields.size()))
        throw DataError("Dữ liệu nạp vào không khớp cấu trúc bảng");
    bool wasActive = Active();
    fields_ = std::move(fields);
    deleted_.clear();
    editBackup_ = RowStore::kNone;
    editIndex_ = -1;
    pendingLive_ = 0;
    nextSequence_ = 0;
    store.shrink();
    store_ = std::move(store);
    rows_.clear();
    rows_.shrink_to_fit();
    rows_.reserve(handles.size());
    // Loaded rows count as unchanged. Their sequence numbers record the load order, which
    // CancelUpdates later restores.
    for (auto h : handles)
        rows_.push_back(Row{h, RowStore::kNone, nextSequence_++, RowStatus::Unmodified});
    state_ = DataSetState::Browse;
    rebuildView();
    // Set directly and not through moveTo: the Reset event below already tells listeners to read
    // everything again.
    cur_ = visibleCount() > 0 ? 0 : -1;
    bof_ = true;
    eof_ = visibleCount() == 0;
    notify(TableEvent::Reset);
    if (!wasActive)
        notify(TableEvent::StateChanged);
}

// --- cursor

int TWzKbmMemTable::positionOf(int index) const {
    if (!filter_)
        return index;
    // The binary search relies on view_ being ascending. With view_ {1, 4, 7}, index 4 gives
    // position 1 and index 5, which is hidden, gives -1.
    auto it = std::lower_bound(view_.begin(), view_.end(), index);
    return it != view_.end() && *it == index ? static_cast<int>(it - view_.begin()) : -1;
}

void TWzKbmMemTable::rebuildView() {
    view_.clear();
    if (!filter_)
        return;
    view_.reserve(rows_.size());
    // The row being edited stays visible whatever the filter says, or it would vanish from under
    // the cursor while half filled.
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (static_cast<int>(i) == editIndex_ || filter_(RowView(*this, rows_[i])))
            view_.push_back(static_cast<int>(i));
}

void TWzKbmMemTable::moveTo(int position, bool bof, bool eof) {
    // A change of the bof or eof flag alone sends no event. The flags are set before the call, so
    // listeners see them up to date.
    bool moved = position != cur_;
    cur_ = position;
    bof_ = bof;
    eof_ = eof;
    if (moved)
        notify(TableEvent::CursorMoved, cur_);
}

void TWzKbmMemTable::First() {
    requireActive();
    CheckBrowseMode();
    int count = visibleCount();
    moveTo(count > 0 ? 0 : -1, true, count == 0);
}

void TWzKbmMemTable::Last() {
    requireActive();
    CheckBrowseMode();
    int count = visibleCount();
    // For an empty table count - 1 is -1, the mark for no current row.
    moveTo(count - 1, count == 0, true);
}

void TWzKbmMemTable::Next() {
    MoveBy(1);
}
void TWzKbmMemTable::Prior() {
    MoveBy(-1);
}

int TWzKbmMemTable::MoveBy(int distance) {
    requireActive();
    CheckBrowseMode();
    // Counted after the post above, which can hide the edited row and so change the count.
    int count = visibleCount();
    if (count == 0) {
        moveTo(-1, true, true);
        return 0;
    }
    if (distance == 0)
        return 0;
    long target = static_cast<long>(cur_) + distance;
    int clamped = static_cast<int>(std::clamp<long>(target, 0, count - 1));
    int moved = clamped - cur_;
    // The second argument is target < 0 and the third target > count - 1. With 5 rows and cur_ 3,
    // a distance of 4 aims at 7, stops at 4, sets eof and returns 1. Landing exactly on the last
    // row doesn't set eof.
    moveTo(clamped, target<0, target> count - 1);
    return moved;
}

void TWzKbmMemTable::SetRecNo(int recNo) {
    requireActive();
    // Needed before the clamp, whose upper bound must not lie below 1.
    if (visibleCount() == 0)
        return;
    MoveBy(std::clamp(recNo, 1, visibleCount()) - RecNo());
}

TWzKbmMemTable::RowView TWzKbmMemTable::RowAt(int position) const {
    if (position < 0 || position >= visibleCount())
        throw DataError("Không có dòng thứ " + std::to_string(position + 1));
    return RowView(*this, rows_[static_cast<std::size_t>(rowIndex(position))]);
}

TWzKbmMemTable::Row& TWzKbmMemTable::currentRow() {
    return rows_[static_cast<std::size_t>(currentIndex())];
}

// --- editing

void TWzKbmMemTable::insertRowAt(int index) {
    requireActive();
    CheckBrowseMode();
    Row row{store_.addNulls(), RowStore::kNone, nextSequence_++,
            cachedUpdates_ ? RowStatus::Inserted : RowStatus::Unmodified};
    rows_.insert(rows_.begin() + index, std::move(row));
    // Set before the view is rebuilt, so that the new row, still all nulls, gets past the filter.
    editIndex_ = index;
    state_ = DataSetState::Insert;
    rebuildView();
    cur_ = positionOf(index);
    bof_ = eof_ = false;
    notify(TableEvent::RowInserted, cur_);
    notify(TableEvent::StateChanged);
    notify(TableEvent::CursorMoved, cur_);
}

void TWzKbmMemTable::Append() {
    insertRowAt(static_cast<int>(rows_.size()));
}

void TWzKbmMemTable::Insert() {
    requireActive();
    // Posts before currentIndex is read, because posting under a filter can move the cursor to
    // another row.
    CheckBrowseMode();
    insertRowAt(cur_ < 0 ? static_cast<int>(rows_.size()) : currentIndex());
}

void TWzKbmMemTable::Edit() {
    requireActive();
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert)
        return;
    if (visibleCount() == 0) {
        Insert();
        return;
    }
    editIndex_ = currentIndex();
    // Saving the handle is enough: SetFieldValue gives the row another handle and leaves this
    // record as it was.
    editBackup_ = currentRow().values;
    state_ = DataSetState::Edit;
    notify(TableEvent::StateChanged);
}

void TWzKbmMemTable::Post() {
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert)
        return;
    Row& row = rows_[static_cast<std::size_t>(editIndex_)];
    // A missing required value throws with the row still in edit. The methods that post first fail
    // too until the value is entered or the edit is cancelled.
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].required && store_.isNull(row.values, static_cast<int>(i)))
            throw DataError("Chưa nhập giá trị cho trường \"" + fields_[i].name + "\"");
    // An inserted row is counted only once posted, so dropping it before that needs no correction.
    if (cachedUpdates_ && state_ == DataSetState::Insert)
        ++pendingLive_;
    // Equal handles mean that no field was set. Otherwise the values are compared, since a field
    // may have been set to what it already held. A row with status Inserted matches neither branch
    // and stays Inserted.
    if (cachedUpdates_ && state_ == DataSetState::Edit && row.values != editBackup_) {
        auto now = store_.values(row.values);
        if (row.status == RowStatus::Unmodified && now != store_.values(editBackup_)) {
            // Kept from the first change on: later edits leave it alone, so the delta carries the
            // values from before all of them.
            row.original = editBackup_;
            row.status = RowStatus::Modified;
            ++pendingLive_;
        } else if (row.status == RowStatus::Modified && now == store_.values(row.original)) {
            // The edits have cancelled out. A field taken from 5 to 7 makes the row Modified; set
            // back to 5, the row is Unmodified and no longer counted.
            row.original = RowStore::kNone;
            row.status = RowStatus::Unmodified;
            --pendingLive_;
        }
    }
    finishEdit(editIndex_);
}

// Back to browsing on row `index`, which may now fail the filter.
void TWzKbmMemTable::finishEdit(int index) {
    editBackup_ = RowStore::kNone;
    editIndex_ = -1;
    state_ = DataSetState::Browse;
    if (filter_) {
        rebuildView();
        int position = positionOf(index);
        if (position < 0) {
            // The posted row is now hidden, so the cursor goes to the next visible one, or the
            // last if none follows. When row 4 leaves view {1, 4, 7}, position 1 becomes row 7;
            // when row 7 leaves, min(2, 1) gives row 4.
            auto next = std::lower_bound(view_.begin(), view_.end(), index);
            position = std::min(static_cast<int>(next - view_.begin()), visibleCount() - 1);
            cur_ = position;
            eof_ = bof_ = visibleCount() == 0;
            notify(TableEvent::Reset);
        } else {
            cur_ = position;
            notify(TableEvent::RowChanged, cur_);
        }
    } else {
        notify(TableEvent::RowChanged, cur_);
    }
    notify(TableEvent::StateChanged);
}

void TWzKbmMemTable::Cancel() {
    if (state_ == DataSetState::Edit) {
        // The values set since Edit stay in the store unreferenced until it is compacted.
        currentRow().values = editBackup_;
        finishEdit(editIndex_);
    } else if (state_ == DataSetState::Insert) {
        discardEdit();
    }
}

// Drops the row being inserted.
void TWzKbmMemTable::discardEdit() {
    int position = cur_;
    rows_.erase(rows_.begin() + editIndex_);
    // Cleared before the view is rebuilt; otherwise the row that slid into this index would be
    // shown despite the filter.
    editIndex_ = -1;
    editBackup_ = RowStore::kNone;
    state_ = DataSetState::Browse;
    rebuildView();
    notify(TableEvent::RowRemoved, position);
    int count = visibleCount();
    // The next row moves up under the cursor. After the last of three rows goes, min(2, 1) gives
    // 1; after the only row goes, the result is -1.
    cur_ = std::min(position, count - 1);
    bof_ = eof_ = count == 0;
    notify(TableEvent::StateChanged);
    notify(TableEvent::CursorMoved, cur_);
}

void TWzKbmMemTable::Delete() {
    requireActive();
    if (state_ == DataSetState::Insert) {
        discardEdit();
        return;
    }
    // The open edit is undone and not posted, so its values neither need to pass the required
    // check nor count as a change.
    Cancel();
    if (visibleCount() == 0)
        throw DataError("Không có dòng nào để xóa");
    int position = cur_;
    int index = currentIndex();
    Row row = std::move(rows_[static_cast<std::size_t>(index)]);
    rows_.erase(rows_.begin() + index);
    if (cachedUpdates_) {
        // Inserted and Modified rows were counted in pendingLive_. A deleted row is pending by
        // being in deleted_ instead.
        if (row.status != RowStatus::Unmodified)
            --pendingLive_;
        // A row that was only inserted here leaves no trace, as there is nothing to delete
        // elsewhere.
        if (row.status != RowStatus::Inserted) {
            // A Modified row already has its original, which must be kept instead of the edited
            // values.
            if (row.status == RowStatus::Unmodified)
                row.original = row.values;
            row.values = RowStore::kNone;
            row.status = RowStatus::Deleted;
            deleted_.push_back(std::move(row));
        }
    }
    rebuildView();
    notify(TableEvent::RowRemoved, position);
    int count = visibleCount();
    cur_ = std::min(position, count - 1);
    bof_ = count == 0;
    eof_ = count == 0;
    notify(TableEvent::CursorMoved, cur_);
}

// Does nothing when no edit is open, but may throw for a missing required value.
void TWzKbmMemTable::CheckBrowseMode() {
    Post();
}

void TWzKbmMemTable::AppendRecord(RowValues values) {
    if (values.size() > fields_.size())
        throw DataError("Dòng dữ liệu có " + std::to_string(values.size()) + " giá trị nhưng bảng có " +
                        std::to_string(fields_.size()) + " trường");
    // Stays outside the try block: if posting an earlier edit fails here, that edit is not
    // cancelled. Fields beyond the given values remain null.
    Append();
    try {
        for (std::size_t i = 0; i < values.size(); ++i)
            SetFieldValue(static_cast<int>(i), std::move(values[i]));
        Post();
    } catch (...) {
        // Removes the half-filled row, so a failed call leaves no row behind.
        Cancel();
        throw;
    }
}

TWzKbmMemTable::Field TWzKbmMemTable::Fields(int index) {
    if (index < 0 || index >= FieldCount())
        throw DataError("Không có trường thứ " + std::to_string(index + 1));
    return Field(*this, index);
}

Value TWzKbmMemTable::FieldValue(int index) const {
    if (index < 0 || index >= FieldCount())
        throw DataError("Không có trường thứ " + std::to_string(index + 1));
    if (cur_ < 0)
        return Value();
    return store_.value(rows_[static_cast<std::size_t>(rowIndex(cur_))].values, index);
}

bool TWzKbmMemTable::FieldIsNull(int index) const {
    if (index < 0 || index >= FieldCount())
        throw DataError("Không có trường thứ " + std::to_string(index + 1));
    return cur_ < 0 || store_.isNull(rows_[static_cast<std::size_t>(rowIndex(cur_))].values, index);
}

Value TWzKbmMemTable::StoredValue(int index, int field) const {
    if (field < 0 || field >= FieldCount())
        throw DataError("Không có trường thứ " + std::to_string(field + 1));
    // Addresses rows_ directly, so rows hidden by the filter can be read too. A bad row index
    // raises std::out_of_range.
    return store_.value(rows_.at(static_cast<std::size_t>(index)).values, field);
}

void TWzKbmMemTable::SetFieldValue(int index, Value value) {
    if (index < 0 || index >= FieldCount())
        throw DataError("Không có trường thứ " + std::to_string(index + 1));
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert)
        throw DataError("Bảng dữ liệu không ở chế độ sửa hoặc thêm dòng");
    const FieldDef& field = fields_[static_cast<std::size_t>(index)];
    Value converted;
    try {
        // Converted before the row is touched, so a value that doesn't convert leaves the row as
        // it was.
        converted = value.convertTo(field.type);
    } catch (const DataError& e) {
        throw DataError("Trường \"" + field.name + "\": " + e.what());
    }
    Row& row = currentRow();
    row.values = store_.with(row.values, index, converted);
    if (store_.wantsCompaction())
        compactStore();
    notify(TableEvent::RowChanged, cur_);
}

// Drops the records no row refers to any more (values replaced by edits).
void TWzKbmMemTable::compactStore() {
    // Must list every handle the table keeps. The store gets pointers so that it can change the
    // handles in place; one left out would refer to a record that is gone.
    std::vector<RowStore::Handle*> live;
    live.reserve(rows_.size() * 2 + deleted_.size() + 1);
    for (auto& row : rows_) {
        live.push_back(&row.values);
        live.push_back(&row.original);
    }
    // Deleted rows have no present values, only the original.
    for (auto& row : deleted_)
        live.push_back(&row.original);
    live.push_back(&editBackup_);
    store_.compact(live);
}

// --- cached updates

void TWzKbmMemTable::SetCachedUpdates(bool on) {
    if (on == cachedUpdates_)
        return;
    if (!on) {
        // Turning the mode off accepts all changes made so far: rows lose their marks and the
        // originals needed to undo them are dropped.
        CheckBrowseMode();
        CommitUpdates();
    }
    cachedUpdates_ = on;
}

RowStatus TWzKbmMemTable::UpdateStatus() const {
    return cur_ < 0 ? RowStatus::Unmodified : rows_[static_cast<std::size_t>(rowIndex(cur_))].status;
}

bool TWzKbmMemTable::UpdatesPending() const {
    if (!cachedUpdates_ || !Active())
        return false;
    // Counted before emptiness: an insert into an empty table and the deletion of every row are pending too.
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert)
        return true;
    return pendingLive_ > 0 || !deleted_.empty();
}

// Lists deletions first, then changes, then inserts, so a key freed by a deletion is free again
// when an insert uses it. Inserts come in the order of rows_, which CommitUpdates relies on to
// match them with stored rows.
ResolverDelta TWzKbmMemTable::GetDelta() {
    CheckBrowseMode();
    ResolverDelta delta{tableName_, keyFields_, fields_, {}};
    delta.rows.reserve(deleted_.size() + static_cast<std::size_t>(pendingLive_));
    for (const auto& row : deleted_)
        delta.rows.push_back(DeltaRow{RowStatus::Deleted, store_.values(row.original), {}});
    for (const auto& row : rows_)
        if (row.status == RowStatus::Modified)
            delta.rows.push_back(
                DeltaRow{RowStatus::Modified, store_.values(row.original), store_.values(row.values)});
    for (const auto& row : rows_)
        if (row.status == RowStatus::Inserted)
            delta.rows.push_back(DeltaRow{RowStatus::Inserted, {}, store_.values(row.values)});
    return delta;
}

void TWzKbmMemTable::CommitUpdates(const std::vector<RowValues>& storedInserts) {
    CheckBrowseMode();
    // An empty list means that the inserted rows keep the values they have. Otherwise there must
    // be exactly one stored row for each of them.
    if (!storedInserts.empty()) {
        auto inserted = std::count_if(rows_.begin(), rows_.end(),
                                      [](const Row& r) { return r.status == RowStatus::Inserted; });
        if (static_cast<std::size_t>(inserted) != storedInserts.size())
            throw DataError("Máy chủ trả về " + std::to_string(storedInserts.size()) +
                            " dòng đã thêm nhưng bảng có " + std::to_string(inserted) + " dòng thêm mới");
        for (const auto& values : storedInserts)
            if (values.size() != fields_.size())
                throw DataError("Dòng đã thêm máy chủ trả về không khớp cấu trúc bảng");
    }
    // All values are converted before any row is changed, so a failed conversion leaves statuses
    // and originals intact for another try.
    std::vector<RowStore::Handle> converted;
    converted.reserve(storedInserts.size());
    for (const auto& values : storedInserts) {
        RowValues row;
        row.reserve(values.size());
        for (std::size_t i = 0; i < values.size(); ++i)
            row.push_back(values[i].convertTo(fields_[i].type));
        converted.push_back(store_.add(row));
    }
    std::size_t next = 0;
    std::uint32_t sequence = 0;
    for (auto& row : rows_) {
        // The stored rows are taken in the order of rows_, the same order in which GetDelta sent
        // the inserts.
        if (row.status == RowStatus::Inserted && !converted.empty())
            row.values = converted[next++];
        row.status = RowStatus::Unmodified;
        row.original = RowStore::kNone;
        // Renumbering makes the present order the one that a later CancelUpdates goes back to.
        row.sequence = sequence++;
    }
    nextSequence_ = sequence;
    deleted_.clear();
    pendingLive_ = 0;
    if (Active()) {
        rebuildView();
        notify(TableEvent::Reset);
    }
}

// Undoes in steps: drop the open edit, remove inserted rows, put back originals, then bring back
// deleted rows. Statuses must still be intact when it starts, as they decide what happens to each
// row.
void TWzKbmMemTable::CancelUpdates() {
    Cancel();
    std::erase_if(rows_, [](const Row& r) { return r.status == RowStatus::Inserted; });
    for (auto& row : rows_)
        if (row.status == RowStatus::Modified) {
            row.values = row.original;
            row.original = RowStore::kNone;
            row.status = RowStatus::Unmodified;
        }
    for (auto& row : deleted_) {
        row.values = row.original;
        row.original = RowStore::kNone;
        row.status = RowStatus::Unmodified;
        rows_.push_back(std::move(row));
    }
    deleted_.clear();
    // Deleted rows were added at the end. If the middle one of rows 0, 1, 2 was deleted, the list
    // is 0, 2, 1 here and the sort puts it back in its place.
    std::stable_sort(rows_.begin(), rows_.end(),
                     [](const Row& a, const Row& b) { return a.sequence < b.sequence; });
    pendingLive_ = 0;
    if (!Active())
        return;
    rebuildView();
    cur_ = visibleCount() > 0 ? 0 : -1;
    bof_ = true;
    eof_ = visibleCount() == 0;
    notify(TableEvent::Reset);
}

// --- searching and filtering

bool TWzKbmMemTable::Locate(std::string_view fieldNames, const std::vector<Value>& values,
                            LocateOptions options) {
    // Posts the open edit before searching, so the search sees the new values. Only visible rows
    // are tried, from the first one on and not from the cursor.
    requireActive();
    CheckBrowseMode();
    auto names = splitFieldNames(fieldNames);
    if (names.empty() || names.size() != values.size())
        throw DataError("Tìm kiếm cần một giá trị cho mỗi trường");
    struct Key {
        std::size_t field;
        bool text;
        Value sought;
    };
    std::vector<Key> keys;
    for (std::size_t k = 0; k < names.size(); ++k) {
        auto field = static_cast<std::size_t>(FieldIndex(names[k]));
        bool text = fields_[field].type == ValueType::Text;
        // Each sought value is converted, and folded if case is ignored, once before the loop over
        // the rows.
        Value sought = values[k].convertTo(fields_[field].type);
        if (text && options.caseInsensitive && !sought.isNull())
            sought = Value(foldCase(sought.asText()));
        keys.push_back(Key{field, text, std::move(sought)});
    }
    auto matches = [&](const Row& row) {
        for (const auto& key : keys) {
            const Value v = store_.value(row.values, static_cast<int>(key.field));
            // Other types and nulls are compared whole; the options for partial and case-blind
            // matches apply to text alone.
            if (!key.text || v.isNull() || key.sought.isNull()) {
                if (!(v == key.sought))
                    return false;
                continue;
            }
            const std::string& want = key.sought.asText();
            // Declared outside the branch below because have may refer to it until the comparison
            // is done.
            std::string folded;
            std::string_view have = v.asText();
            if (options.caseInsensitive) {
                folded = foldCase(have);
                have = folded;
            }
            // With partialKey, "11" finds "1121"; without it only "11" matches.
            if (options.partialKey ? !have.starts_with(want) : have != want)
                return false;
        }
        return true;
    };
    for (int position = 0; position < visibleCount(); ++position)
        if (matches(rows_[static_cast<std::size_t>(rowIndex(position))])) {
            // Both flags are cleared even on the first or last row. When nothing matches, the
            // cursor stays where it is.
            moveTo(position, false, false);
            return true;
        }
    return false;
}

void TWzKbmMemTable::SetFilter(RowFilter filter) {
    // The open edit is posted while the old filter is still in force. An empty filter shows all
    // rows again.
    if (Active())
        CheckBrowseMode();
    filter_ = std::move(filter);
    RefreshFilter();
}

// Has to be called when something the filter reads has changed, as the view is not worked out
// again by itself. The cursor goes back to the first visible row.
void TWzKbmMemTable::RefreshFilter() {
    if (!Active())
        return;
    CheckBrowseMode();
    rebuildView();
    cur_ = visibleCount() > 0 ? 0 : -1;
    bof_ = true;
    eof_ = visibleCount() == 0;
    notify(TableEvent::Reset);
}

// --- statement

void TWzKbmMemTable::SetStatement(StatementName statement) {
    // An unknown name throws in text(), before the table's present statement is touched.
    SetStatement(statement.name, StatementCatalogue::instance().text(statement.name));
}

void TWzKbmMemTable::SetStatement(std::string name, std::string sql) {
    SetSQL(std::move(sql));
    // Set after SetSQL, which clears the name.
    statementName_ = std::move(name);
}

void TWzKbmMemTable::SetSQL(std::string sql) {
    statementName_.clear();
    // The same text keeps the rows, the parameters and the open state. Only the name has been
    // cleared by then.
    if (sql == sql_)
        return;
    // The loaded rows came with the old text, so they go, together with any unsaved changes.
    Close();
    sql_ = std::move(sql);
    if (paramCheck_) {
        ParamList rebuilt(SqlParameterScanner::parameterNames(sql_));
        // The new list takes over values from the old one before replacing it, so parameters need
        // not all be set again after a change of text.
        rebuilt.assignValues(params_);
        params_ = std::move(rebuilt);
    }
    notify(TableEvent::PropertyChanged);
}

// --- listeners

int TWzKbmMemTable::AddListener(Listener listener) {
    listeners_.emplace_back(nextListenerId_, std::move(listener));
    // Ids count up and are not given out twice, so an old id can't remove a newer listener.
    return nextListenerId_++;
}

void TWzKbmMemTable::RemoveListener(int id) {
    std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

void TWzKbmMemTable::notify(TableEvent event, int row) {
    TableChange change{event, row};
    // The size is read again in each round, so a listener added during a call hears this change
    // too.
    for (std::size_t i = 0; i < listeners_.size(); ++i)
        listeners_[i].second(change);
}
