/*
 * Parses JSON text into order-keeping values and writes such values back as compact ASCII text.
 * Parsing runs through an event handler that completes inner containers before the ones around
 * them; the file and resource loaders feed their text to the object parser, which throws when no
 * object results. Writing walks the value recursively and appends to a single string. The text
 * accessors use the same writer for values that are neither strings nor null.
 */
#include "tktjson.h"

#include "tktdatafolder.h"
#include "tkterror.h"
#include "tktfile.h"
#include "tkttext.h"

#include <algorithm>
#include <vector>

namespace {

void appendUtf16Escape(std::string& out, unsigned unit) {
    static const char hex[] = "0123456789abcdef";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4)
        out += hex[(unit >> shift) & 0xF];
}

void appendEscapedCodePoint(std::string& out, char32_t cp) {
    if (cp >= 0x10000) {
        cp -= 0x10000;
        appendUtf16Escape(out, 0xD800 + static_cast<unsigned>(cp >> 10));
        appendUtf16Escape(out, 0xDC00 + static_cast<unsigned>(cp & 0x3FF));
    } else {
        appendUtf16Escape(out, static_cast<unsigned>(cp));
    }
}

// Length of the valid UTF-8 sequence at text[pos] and its code point; 0 when the bytes are not valid UTF-8.
size_t decodeUtf8(std::string_view text, size_t pos, char32_t& cp) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(pos);
    // 0x80 to 0xBF are continuation bytes, and 0xC0 and 0xC1 could only start an overlong form, so
    // none of them may lead a sequence.
    size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0 || lead > 0xF4 || pos + length > text.size())
        return 0;
    // The mask keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07
    // for four.
    cp = lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        if ((byte(pos + i) & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (byte(pos + i) & 0x3F);
    }
    // Indexed by length, the smallest code point that needs that many bytes. It turns away
    // overlong forms such as E0 80 80, which would decode to 0.
    static const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < smallest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return length;
}

// plainFrom marks the start of text not yet copied. Each escape first flushes the run before it
// and then restarts the run behind itself; the last run is flushed after the loop.
void appendString(std::string& out, std::string_view text) {
    out += '"';
    size_t plainFrom = 0; // runs of printable ASCII are copied at once
    auto flushPlain = [&](size_t upTo) { out.append(text.substr(plainFrom, upTo - plainFrom)); };
    for (size_t pos = 0; pos < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[pos]);
        if (c >= 32 && c < 128 && c != '"' && c != '\\') {
            ++pos;
            continue;
        }
        flushPlain(pos);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
            ++pos;
        } else if (c < 32) {
            appendUtf16Escape(out, c);
            ++pos;
        } else {
            char32_t cp = 0;
            size_t length = decodeUtf8(text, pos, cp);
            appendEscapedCodePoint(out, length ? cp : 0xFFFD);
            // A bad byte is replaced alone and decoding resumes at the next one, so valid text
            // after it is kept.
            pos += length ? length : 1;
        }
        plainFrom = pos;
    }
    flushPlain(text.size());
    out += '"';
}

// Recursion depth follows the nesting of the value. Numbers and booleans use the library's own
// text, while null and the kinds without a case of their own, such as binary, come out as null.
void appendValue(std::string& out, const TktJson& value) {
    switch (value.type()) {
    case TktJson::value_t::object: {
        out += '{';
        bool first = true;
        for (const auto& [name, member] : value.items()) {
            if (!first)
                out += ',';
            first = false;
            appendString(out, name);
            out += ':';
            appendValue(out, member);
        }
        out += '}';
        break;
    }
    case TktJson::value_t::array: {
        out += '[';
        for (size_t i = 0; i < value.size(); ++i) {
            if (i)
                out += ',';
            appendValue(out, value[i]);
        }
        out += ']';
        break;
    }
    case TktJson::value_t::string:
        appendString(out, value.get_ref<const std::string&>());
        break;
    case TktJson::value_t::boolean:
    case TktJson::value_t::number_integer:
    case TktJson::value_t::number_unsigned:
    case TktJson::value_t::number_float:
        out += value.dump();
        break;
    default:
        out += "null";
        break;
    }
}

// Builds a TktJson from parser events bottom-up. Objects are made once all their members are known, so the
// member vector never grows: growing it would copy every member deeply, as its keys are const.
class OrderedJsonBuilder {
public:
    using number_integer_t = TktJson::number_integer_t;
    using number_unsigned_t = TktJson::number_unsigned_t;
    using number_float_t = TktJson::number_float_t;
    using string_t = TktJson::string_t;
    using binary_t = TktJson::binary_t;

    bool null() { return add(TktJson()); }
    bool boolean(bool value) { return add(value); }
    bool number_integer(number_integer_t value) { return add(value); }
    bool number_unsigned(number_unsigned_t value) { return add(value); }
    bool number_float(number_float_t value, const string_t&) { return add(value); }
    bool string(string_t& value) { return add(std::move(value)); }
    bool binary(binary_t& value) { return add(TktJson::binary(std::move(value))); }
    bool start_object(std::size_t) {
        frames_.emplace_back().isObject = true;
        return true;
    }
    // The name waits in its object's frame until the value arrives; a nested container opens its
    // own frame, so it cannot overwrite the name.
    bool key(string_t& name) {
        frames_.back().key = std::move(name);
        return true;
    }
    // The frame is taken off the stack before add runs, so that the finished object lands in its
    // parent and not in itself.
    bool end_object() {
        Frame frame = std::move(frames_.back());
        frames_.pop_back();
        return add(objectOf(frame.members));
    }
    bool start_array(std::size_t) {
        frames_.emplace_back();
        return true;
    }
    bool end_array() {
        TktJson array = TktJson::array();
        // Moves the collected items straight into the array's storage, which avoids copying them.
        array.get_ref<TktJson::array_t&>() = std::move(frames_.back().items);
        frames_.pop_back();
        return add(std::move(array));
    }
    // Returning false ends the parse and makes sax_parse return false, so malformed text leads to
    // an empty optional, not an exception.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

    // Moves the root out, so it can be called once, after a successful parse.
    TktJson result() { return std::move(root_); }

private:
    using Members = std::vector<std::pair<std::string, TktJson>>;
    // One open container: an object uses key and members, an array uses items.
    struct Frame {
        bool isObject = false;
        std::string key;
        Members members;
        std::vector<TktJson> items;
    };

    // Sorting views of the names finds duplicates without comparing every pair. The views point
    // into members, so they must not be read once the names have been moved out.
    static TktJson objectOf(Members& members) {
        TktJson object = TktJson::object();
        std::vector<std::string_view> names;
        names.reserve(members.size());
        for (const auto& member : members)
            names.push_back(member.first);
        std::sort(names.begin(), names.end());
        // With duplicates, operator[] finds the first place again and overwrites its value: a=1,
        // b=2, a=3 becomes a=3, b=2.
        if (std::adjacent_find(names.begin(), names.end()) != names.end()) {
            for (auto& [name, value] : members)
                object[name] = std::move(value);
            return object;
        }
        // The object type derives from a vector. Appending to that vector directly skips the
        // linear search that an insertion by name makes, which is allowed because the names are
        // known to differ.
        auto& target = static_cast<TktJson::object_t::Container&>(object.get_ref<TktJson::object_t&>());
        target.reserve(members.size());
        for (auto& [name, value] : members)
            target.emplace_back(std::move(name), std::move(value));
        return object;
    }

    // Puts a finished value where the innermost open container expects it, or makes it the root
    // when none is open. Scalars and closed containers both pass through here.
    bool add(TktJson value) {
        if (frames_.empty())
            root_ = std::move(value);
        else if (frames_.back().isObject)
            frames_.back().members.emplace_back(std::move(frames_.back().key), std::move(value));
        else
            frames_.back().items.push_back(std::move(value));
        return true;
    }

    std::vector<Frame> frames_;
    TktJson root_;
};

} // namespace

std::optional<TktJson> ParseJsonValue(std::string_view text) {
    OrderedJsonBuilder builder;
    if (!TktJson::sax_parse(text.begin(), text.end(), &builder))
        return std::nullopt;
    return builder.result();
}

TktJson ParseJsonObject(std::string_view text, const std::string& sourceName) {
    std::optional<TktJson> value = ParseJsonValue(text);
    // Only one layer of quoting is undone: a string inside a string is still not an object and
    // throws. The inner parse ends before its result replaces the string it reads.
    if (value && value->is_string())
        value = ParseJsonValue(value->get_ref<const std::string&>());
    if (!value || !value->is_object())
        throw TktError("Không đọc được JSON: " + sourceName);
    return std::move(*value);
}

TktJson LoadJsonFile(const std::filesystem::path& file) {
    return ParseJsonObject(TktFile::readText(file), file.string());
}

std::filesystem::path JsonResourceFile(const std::string& resourceName) {
    return TktDataFolder::file(tkttext::lower(resourceName) + ".json");
}

TktJson LoadJsonResource(const std::string& resourceName) {
    return ParseJsonObject(TktFile::readText(JsonResourceFile(resourceName)), "resource:" + resourceName);
}

std::string JsonStr(const TktJson& object, std::string_view member) {
    if (!object.is_object())
        return {};
    auto it = object.find(member);
    return it == object.end() ? std::string() : JsonText(*it);
}

std::string JsonText(const TktJson& value) {
    if (value.is_null())
        return {};
    if (value.is_string())
        return value.get<std::string>();
    // Numbers and booleans thereby compare as plain text: true gives "true" and 2 gives "2".
    return TktJsonText(value);
}

TktJson CloneJson(const TktJson& value) {
    return value;
}

std::string TktJsonText(const TktJson& value) {
    std::string out;
    appendValue(out, value);
    return out;
}
