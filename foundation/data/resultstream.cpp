/*
 * Writes and reads a sequence of statement results that can travel in parts. The writer sends the
 * number of results, then for each a flag and, if there is a set, its fields, blocks of counted
 * rows, a zero count and the fields' origins. The reader follows the same order with expect_,
 * which holds its place between calls of feed, and finish hands over the results once the
 * announced number has arrived.
 */
#include "resultstream.h"

#include "bytereader.h"
#include "dataerror.h"
#include "servermessages.h"

namespace {

constexpr std::uint32_t kStreamedSetTag = 0x3253445A; // "ZDS2"

[[noreturn]] void raiseMalformed(const std::string& what) {
    throw DataError("Dữ liệu nhận được bị hỏng: " + what);
}

} // namespace

void ResultStreamWriter::count(std::uint32_t statements) {
    out_.writeU32(statements);
}

void ResultStreamWriter::noResult() {
    out_.writeU8(0);
}

void ResultStreamWriter::beginSet(const std::vector<FieldDef>& fields) {
    out_.writeU8(1);
    out_.writeU32(kStreamedSetTag);
    std::vector<FieldDef> bare = fields;
    // The origins go out after the rows, in endSet; the copy keeps the caller's fields intact.
    for (FieldDef& field : bare)
        field.originTable.clear(), field.originColumn.clear();
    DataSetCodec::writeFieldDefs(out_, bare);
}

void ResultStreamWriter::beginRow() {
    if (!blockAt_) {
        blockAt_ = out_.size();
        blockRows_ = 0;
        // Holds the place of the row count, which endBlock patches in. Three rows with endBlock
        // after the second give the counts 2, 1 and then 0 from endSet.
        out_.writeU32(0);
    }
    ++blockRows_;
}

void ResultStreamWriter::endBlock() {
    // With no block open nothing is written: an empty block's zero would read as the end of the
    // set.
    if (!blockAt_)
        return;
    out_.patchU32(*blockAt_, blockRows_);
    blockAt_.reset();
}

void ResultStreamWriter::endSet(const std::vector<FieldDef>& fields) {
    endBlock();
    out_.writeU32(0);
    for (const FieldDef& field : fields) {
        out_.writeString(field.originTable);
        out_.writeString(field.originColumn);
    }
}

void ResultStreamReader::feed(std::string_view part) {
    // Unread bytes are not carried over to the next part, so a part must end between items; a
    // block's rows must all lie in one part.
    ByteReader in(part);
    while (!in.atEnd()) {
        switch (expect_) {
        case Expect::Count:
            count_ = in.readU32();
            // Checked before reserve, so a corrupt count cannot ask for a huge allocation.
            if (count_ > ServerMessages::kMaxStatements)
                raiseMalformed(std::to_string(count_) + " kết quả");
            results_.reserve(count_);
            expect_ = count_ == 0 ? Expect::Done : Expect::Result;
            break;
        case Expect::Result: {
            const std::uint8_t present = in.readU8();
            if (present > 1)
                raiseMalformed("cờ kết quả " + std::to_string(present));
            if (!present) {
                // An empty entry keeps the results in step with their statements.
                results_.emplace_back();
                endOfResult();
                break;
            }
            if (in.readU32() != kStreamedSetTag)
                raiseMalformed("sai định dạng khối dữ liệu");
            set_.emplace();
            set_->fields = DataSetCodec::readFieldDefs(in);
            set_->store.reset(set_->fields);
            expect_ = Expect::Rows;
            break;
        }
        case Expect::Rows: {
            const std::uint32_t rows = in.readU32();
            if (rows > 0) {
                readRows(in, rows);
                break;
            }
            for (FieldDef& field : set_->fields) {
                field.originTable = in.readString();
                field.originColumn = in.readString();
            }
            set_->store.shrink();
            results_.push_back(std::move(set_));
            // A moved-from optional still holds a value, so it is emptied explicitly.
            set_.reset();
            endOfResult();
            break;
        }
        case Expect::Done:
            raiseMalformed("thừa " + std::to_string(in.remaining()) + " byte ở cuối");
        }
    }
}

void ResultStreamReader::readRows(ByteReader& in, std::uint32_t rows) {
    const auto& fields = set_->fields;
    // Every row costs at least one byte per field: a count the frame cannot hold is a lie.
    if (fields.empty() || rows > in.remaining() / fields.size())
        raiseMalformed(std::to_string(rows) + " dòng không thể nằm trong " + std::to_string(in.remaining()) +
                       " byte");
    for (std::uint32_t i = 0; i < rows; ++i) {
        DataSetCodec::readRow(in, fields, values_);
        set_->rows.push_back(set_->store.add(values_));
    }
}

void ResultStreamReader::endOfResult() {
    expect_ = results_.size() == count_ ? Expect::Done : Expect::Result;
}

ResultStreamReader::Results ResultStreamReader::finish() {
    // Input that stops early, or no input at all, raises here instead of passing for a shorter
    // list.
    if (expect_ != Expect::Done)
        raiseMalformed("kết quả kết thúc giữa chừng");
    return std::move(results_);
}
