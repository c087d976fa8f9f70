#pragma once
#include "fielddef.h"
#include "paramlist.h"
#include "resolverdelta.h"
#include "rowstore.h"
#include "statementname.h"
#include "value.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

enum class DataSetState : std::uint8_t { Inactive, Browse, Edit, Insert };

struct LocateOptions {
    bool caseInsensitive = false; // text compared without case (Vietnamese letters included)
    bool partialKey = false;      // text fields match when they start with the value sought
};

// What changed in a table; `row` is a position among the visible rows (0-based), -1 when not about one row.
enum class TableEvent : std::uint8_t {
    Reset,           // everything may have changed: opened, closed, loaded, emptied, refiltered, committed
    RowInserted,     // a row now stands at `row`
    RowRemoved,      // the row at `row` is gone
    RowChanged,      // values of the row at `row` changed
    CursorMoved,     // the current row is `row` (also when another row took that position)
    StateChanged,    // State() changed
    PropertyChanged, // SQL text or parameters changed
};
struct TableChange {
    TableEvent event;
    int row = -1;
};

// A memory table: field definitions, rows of values (kept compactly, see RowStore), a cursor with browse/edit/insert states, and cached
// updates (each row remembers its status and its values as loaded) that a resolve sends to the server as a
// ResolverDelta. It also carries the statement that fills it: SQL text with ":name" parameters, Params,
// TableName and KeyFields for the resolve, and Tag (0: the statement returns rows; otherwise it is executed).
//
// Not thread-safe: one thread at a time (a worker fills it, the user-interface thread reads it afterwards).
// Misuse and bad values raise DataError. Moving the cursor or changing the filter posts a pending edit first,
// as closing drops it.
class TWzKbmMemTable {
private:
    struct Row {
        RowStore::Handle values = RowStore::kNone;
        RowStore::Handle original = RowStore::kNone; // as loaded; kept for Modified and Deleted rows only
        std::uint32_t sequence = 0; // load order, to put rows back where they were on CancelUpdates
        RowStatus status = RowStatus::Unmodified;
    };

public:
    using RowValues = std::vector<Value>;
    using Listener = std::function<void(const TableChange&)>;

    // Read access to one row (for filters and views); valid until the table changes. Values come out by
    // value: the table keeps its rows compactly, not as Values.
    class RowView {
    public:
        RowView(const TWzKbmMemTable& table, const Row& row) : table_(&table), row_(&row) {}
        Value operator[](int field) const;
        Value value(std::string_view fieldName) const;
        bool isNull(int field) const;
        RowValues values() const { return table_->store_.values(row_->values); }
        RowStatus status() const { return row_->status; }

    private:
        const TWzKbmMemTable* table_;
        const Row* row_;
    };
    using RowFilter = std::function<bool(const RowView&)>;

    // A field of the current row. Reading a null gives 0 / "" / false from the as…() helpers; setting needs
    // Edit or Insert state and converts the value to the field's type.
    class Field {
    public:
        Field(TWzKbmMemTable& table, int index) : table_(&table), index_(index) {}
        const FieldDef& def() const { return table_->fields_[static_cast<std::size_t>(index_)]; }
        const std::string& name() const { return def().name; }
        int index() const { return index_; }
        Value value() const { return table_->FieldValue(index_); }
        void setValue(Value v) { table_->SetFieldValue(index_, std::move(v)); }
        void clear() { setValue(Value()); }
        bool isNull() const { return table_->FieldIsNull(index_); }
        std::string asText() const { return value().toText(); }
        Decimal asDecimal() const;
        std::int64_t asInt() const;
        bool asBool() const;

    private:
        TWzKbmMemTable* table_;
        int index_;
    };

    TWzKbmMemTable() = default;
    virtual ~TWzKbmMemTable() = default; // client queries derive from it
    TWzKbmMemTable(const TWzKbmMemTable&) = delete;
    TWzKbmMemTable& operator=(const TWzKbmMemTable&) = delete;
    TWzKbmMemTable(TWzKbmMemTable&&) = default;
    TWzKbmMemTable& operator=(TWzKbmMemTable&&) = default;

    // Structure. Field definitions change only while the table is closed.
    const std::vector<FieldDef>& FieldDefs() const { return fields_; }
    void SetFieldDefs(std::vector<FieldDef> fields);
    void AddField(FieldDef field);
    int FieldCount() const { return static_cast<int>(fields_.size()); }
    // How grids show a field; allowed while open (it changes no data).
    void SetFieldDisplay(int index, std::string label, int width, bool visible);
    // Whether a resolve writes the field; allowed while open (it changes no data).
    void SetFieldReadOnly(int index, bool readOnly);
    int FindField(std::string_view name) const;  // -1 when absent
    int FieldIndex(std::string_view name) const; // raises when absent

    // Open/close. Closing drops the rows and every pending change.
    bool Active() const { return state_ != DataSetState::Inactive; }
    void Open();
    void Close();
    void EmptyTable();
    // Replaces structure and rows (all unmodified) and opens the table on its first row.
    void LoadRows(std::vector<FieldDef> fields, std::vector<RowValues> rows);
    // The same from rows already stored (`handles` in order), as the codec decodes them.
    void LoadRows(std::vector<FieldDef> fields, RowStore store, const std::vector<RowStore::Handle>& handles);

    // Cursor over the visible rows (those the filter lets through; deleted rows are never visible).
    void First();
    void Last();
    void Next();
    void Prior();
    int MoveBy(int distance); // returns how far the cursor actually moved
    bool Bof() const { return bof_; }
    bool Eof() const { return eof_; }
    int RecNo() const { return cur_ + 1; } // 1-based; 0 when there is no row
    void SetRecNo(int recNo);
    int RecordCount() const { return visibleCount(); }
    bool IsEmpty() const { return visibleCount() == 0; }
    RowView RowAt(int position) const; // 0-based visible position
    // Every live row in order, the filter ignored (what the codec sends).
    int StoredRowCount() const { return static_cast<int>(rows_.size()); }
    RowValues StoredRow(int index) const { return store_.values(rows_.at(static_cast<std::size_t>(index)).values); }
    Value StoredValue(int index, int field) const;

    // Editing.
    DataSetState State() const { return state_; }
    void Append();
    void Insert();
    void Edit(); // on an empty table: Insert, as data-aware forms expect
    void Post(); // raises when a required field is null; the edit stays open then
    void Cancel();
    void Delete();
    void CheckBrowseMode(); // posts a pending edit
    void AppendRecord(RowValues values);
    Field FieldByName(std::string_view name) { return Field(*this, FieldIndex(name)); }
    Field Fields(int index);
    Value FieldValue(int index) const; // null when there is no current row
    Value FieldValue(std::string_view name) const { return FieldValue(FieldIndex(name)); }
    bool FieldIsNull(int index) const;
    void SetFieldValue(int index, Value value);
    void SetFieldValue(std::string_view name, Value value) {
        SetFieldValue(FieldIndex(name), std::move(value));
    }

    // Cached updates (on by default). Switching them off keeps the rows as shown and forgets their statuses.
    bool CachedUpdates() const { return cachedUpdates_; }
    void SetCachedUpdates(bool on);
    RowStatus UpdateStatus() const;
    // True while an edit is open or any row is inserted, modified or deleted since the last commit.
    bool UpdatesPending() const;
    // The rows a resolve must write (posts a pending edit first).
    ResolverDelta GetDelta();
    // After a successful resolve: every row becomes unmodified and deleted rows are forgotten.
    // `storedInserts`, when given, are the inserted rows as the database stored them (keys it generated),
    // in the delta's order; they replace the values of those rows.
    void CommitUpdates(const std::vector<RowValues>& storedInserts = {});
    // Puts every row back as loaded.
    void CancelUpdates();

    // Searching and filtering.
    // `fieldNames` ";"-separated; one value per field. Moves the cursor to the first visible match.
    bool Locate(std::string_view fieldNames, const std::vector<Value>& values, LocateOptions options = {});
    void SetFilter(RowFilter filter); // empty function: no filter
    bool Filtered() const { return static_cast<bool>(filter_); }
    void RefreshFilter(); // when what the filter looks at has changed

    // The statement: a name of the statement catalogue, which is what the server runs, and its text, which
    // the parameters are taken from and forms may show. Only a named statement can be sent to the server.
    const std::string& SQL() const { return sql_; }
    const std::string& Statement() const { return statementName_; }
    // The named statement of the program's catalogue (Statements::qdDMDV).
    void SetStatement(StatementName statement);
    // A statement of another catalogue (tests and benchmarks run a server with a catalogue of their own).
    void SetStatement(std::string name, std::string sql);
    // A local text without a name: a different text closes the table and, with ParamCheck, rebuilds Params
    // from it keeping the values of the parameters whose names survive. The same text does nothing.
    void SetSQL(std::string sql);
    bool ParamCheck() const { return paramCheck_; }
    void SetParamCheck(bool on) { paramCheck_ = on; }
    ParamList& Params() { return params_; }
    const ParamList& Params() const { return params_; }
    void SetParams(const ParamList& params) { params_.assignValues(params); }
    Param& ParamByName(std::string_view name) { return params_.byName(name); }
    const std::string& TableName() const { return tableName_; }
    void SetTableName(std::string name) { tableName_ = std::move(name); }
    const std::string& KeyFields() const { return keyFields_; }
    void SetKeyFields(std::string fields) { keyFields_ = std::move(fields); }
    int Tag() const { return tag_; }
    void SetTag(int tag) { tag_ = tag; }

    // Change notification (for a view model). Listeners must not change the table.
    int AddListener(Listener listener);
    void RemoveListener(int id);

private:
    int visibleCount() const { return static_cast<int>(filter_ ? view_.size() : rows_.size()); }
    int rowIndex(int position) const {
        return filter_ ? view_[static_cast<std::size_t>(position)] : position;
    }
    int positionOf(int index) const;
    int currentIndex() const { return cur_ < 0 ? -1 : rowIndex(cur_); }
    Row& currentRow();
    void compactStore();
    void requireActive() const;
    void rebuildView();
    void moveTo(int position, bool bof, bool eof);
    void insertRowAt(int index);
    void finishEdit(int index);
    void discardEdit();
    void notify(TableEvent event, int row = -1);
    void dropRows(); // every row, pending change and the cursor; the state stays

    std::vector<FieldDef> fields_;
    RowStore store_;           // the values of every row below
    std::vector<Row> rows_;    // live rows in order
    std::vector<Row> deleted_; // loaded rows deleted since the last commit
    std::vector<int> view_;    // indices into rows_ of the visible rows, while a filter is set
    RowFilter filter_;
    int cur_ = -1;
    bool bof_ = true;
    bool eof_ = true;
    DataSetState state_ = DataSetState::Inactive;
    int editIndex_ = -1;   // the row being edited or inserted
    RowStore::Handle editBackup_ = RowStore::kNone; // its values before Edit
    int pendingLive_ = 0;  // posted rows in rows_ that are not unmodified
    std::uint32_t nextSequence_ = 0;
    bool cachedUpdates_ = true;

    std::string sql_;
    std::string statementName_;
    ParamList params_;
    bool paramCheck_ = true;
    std::string tableName_;
    std::string keyFields_;
    int tag_ = 0;

    std::vector<std::pair<int, Listener>> listeners_;
    int nextListenerId_ = 1;
};
