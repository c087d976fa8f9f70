#include "tktjson.h"

#include "tktdatafolder.h"
#include "tkterror.h"
#include "tktfile.h"
#include "tkttext.h"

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
    size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0 || lead > 0xF4 || pos + length > text.size())
        return 0;
    cp = lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        if ((byte(pos + i) & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (byte(pos + i) & 0x3F);
    }
    static const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < smallest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return length;
}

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
            pos += length ? length : 1;
        }
        plainFrom = pos;
    }
    flushPlain(text.size());
    out += '"';
}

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

} // namespace

TktJson ParseJsonObject(std::string_view text, const std::string& sourceName) {
    TktJson value = TktJson::parse(text.begin(), text.end(), nullptr, false);
    if (value.is_string()) {
        const auto& inner = value.get_ref<const std::string&>();
        value = TktJson::parse(inner.begin(), inner.end(), nullptr, false);
    }
    if (!value.is_object())
        throw TktError("Không đọc được JSON: " + sourceName);
    return value;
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
