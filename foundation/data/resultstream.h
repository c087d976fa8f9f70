#pragma once
#include "bytewriter.h"
#include "datasetcodec.h"
#include "fielddef.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// The reply of QUERY and MULTI_QUERY, written by the server as the database hands it the rows and read by the
// client frame by frame:
//   u32 statement count; then per statement u8 0 (run, nothing comes back) or u8 1 and a data set: "ZDS2",
//   its field definitions (without origins), blocks of rows (u32 row count > 0, then the rows), u32 0, and
//   each field's origin table and column (the server knows them for sure only once the rows are out).
// A frame of the reply ends only where an item ends: after the count, a no-result mark, a data set's head, a
// block of rows, or a data set's end; so each frame is read on its own, in order.
class ResultStreamWriter {
public:
    explicit ResultStreamWriter(ByteWriter& out) : out_(out) {}

    void count(std::uint32_t statements);
    void noResult();
    void beginSet(const std::vector<FieldDef>& fields);
    // Before each row's values: opens a block of rows when none is open.
    void beginRow();
    // Closes the open block of rows, so that a frame may end here.
    void endBlock();
    // Closes the data set with its fields' origins.
    void endSet(const std::vector<FieldDef>& fields);

private:
    ByteWriter& out_;
    std::optional<std::size_t> blockAt_; // where the open block's row count goes
    std::uint32_t blockRows_ = 0;
};

// Reads the reply frame by frame into the memory tables' compact stores; nothing reaches a table until the
// whole reply is in (finish()). Anything malformed raises DataError.
class ResultStreamReader {
public:
    using Results = std::vector<std::optional<DataSetCodec::StoredSet>>;

    // The payload of one frame: whole items, in order.
    void feed(std::string_view part);
    // The results once the reply has ended; raises when it ended early.
    Results finish();

private:
    enum class Expect { Count, Result, Rows, Done };
    void readRows(ByteReader& in, std::uint32_t rows);
    void endOfResult();

    Expect expect_ = Expect::Count;
    std::uint32_t count_ = 0;
    Results results_;
    std::optional<DataSetCodec::StoredSet> set_;
    std::vector<Value> values_; // one row's, reused
};
