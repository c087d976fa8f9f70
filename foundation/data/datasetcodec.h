#pragma once
#include "bytereader.h"
#include "bytes.h"
#include "bytewriter.h"
#include "fielddef.h"
#include "paramlist.h"
#include "resolverdelta.h"
#include "rowstore.h"
#include "twzkbmmemtable.h"
#include "value.h"

#include <span>
#include <vector>

// Our binary form of data sets, parameter lists and resolver deltas, shared by client and server.
// Numbers are little-endian; numeric travels as its exact decimal text, dates and timestamps as ISO text,
// text as UTF-8; null is distinct from empty. Each block starts with a four-byte tag and version.
// Decoding checks every length and kind and raises DataError on anything malformed; it never reads past the
// input. A value's kind must be null or its field's type.
class DataSetCodec {
public:
    using RowValues = std::vector<Value>;
    struct DataSet {
        std::vector<FieldDef> fields;
        std::vector<RowValues> rows;
    };
    // A data set decoded straight into a memory table's compact store (what a client loads).
    struct StoredSet {
        std::vector<FieldDef> fields;
        RowStore store;
        std::vector<RowStore::Handle> rows;
        void loadInto(TWzKbmMemTable& table) &&;
    };

    // Data sets. encode(table) sends every live row, the filter ignored.
    static Bytes encode(const TWzKbmMemTable& table);
    static Bytes encode(const std::vector<FieldDef>& fields, const std::vector<RowValues>& rows);
    static DataSet decode(std::span<const std::uint8_t> bytes);
    // Closes the table and loads the data set into it (open, first row, nothing pending).
    static void decodeInto(std::span<const std::uint8_t> bytes, TWzKbmMemTable& table);

    // The same, streamed into or out of a larger message (a server writes rows as it reads them).
    static void writeDataSetHeader(ByteWriter& out, const std::vector<FieldDef>& fields,
                                   std::uint32_t rowCount);
    static void writeRow(ByteWriter& out, const std::vector<FieldDef>& fields, std::span<const Value> values);
    // One row as writeRow wrote it, into `values` (reused between rows); a value of the wrong kind raises.
    static void readRow(ByteReader& in, const std::vector<FieldDef>& fields, std::vector<Value>& values);
    static DataSet readDataSet(ByteReader& in);
    static StoredSet readStoredSet(ByteReader& in);

    // Parameter lists: name, direction, data type and value of each parameter in order.
    static Bytes encodeParams(const ParamList& params);
    static ParamList decodeParams(std::span<const std::uint8_t> bytes);
    static void writeParams(ByteWriter& out, const ParamList& params);
    static ParamList readParams(ByteReader& in);

    // Resolver deltas.
    static Bytes encodeDelta(const ResolverDelta& delta);
    static ResolverDelta decodeDelta(std::span<const std::uint8_t> bytes);
    static void writeDelta(ByteWriter& out, const ResolverDelta& delta);
    static ResolverDelta readDelta(ByteReader& in);

    // Building blocks.
    static void writeFieldDefs(ByteWriter& out, const std::vector<FieldDef>& fields);
    static std::vector<FieldDef> readFieldDefs(ByteReader& in);
    static void writeValue(ByteWriter& out, const Value& value); // kind tag, then the value
    // A value of a kind that travels as text (Decimal, Text, Date, Timestamp) straight from the text its
    // source printed, without building the Value: the server's fast path. The reader checks it as usual.
    static void writeTextValue(ByteWriter& out, ValueType type, std::string_view text);
    static void writeNull(ByteWriter& out);
    static Value readValue(ByteReader& in);
};
