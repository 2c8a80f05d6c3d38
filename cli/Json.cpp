/*
 * Builds JSON text by hand. JsonString escapes bytes, JsonNumber and JsonFixed format numbers, and
 * JsonObject appends key-value pairs to a body that starts as "{" and is closed only by Str. Every
 * Add method ends in AddRaw, which inserts the separating comma, so calls chain in the order the
 * keys should appear.
 */
#include "cli/Json.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace kelvane::cli {

std::string JsonString(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() + 2);
    out += '"';
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '"' || byte == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte >= 0x7F) {
            out += "\\u00";
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        } else {
            out += c;
        }
    }
    out += '"';
    return out;
}

std::string JsonNumber(float value) {
    if (!std::isfinite(value)) return "null";
    char text[32];
    // Without a format, to_chars writes the shortest text that reads back as the same float; 32
    // characters hold any float that way.
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

std::string JsonFixed(double value, int decimals) {
    if (!std::isfinite(value)) return "null";
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    // A value too long for the buffer fails here: 1e300 with any decimals needs over 300
    // characters and becomes null.
    if (result.ec != std::errc()) return "null";
    return std::string(text, result.ptr);
}

int DecimalsOf(std::string_view answer) {
    const std::size_t point = answer.find('.');
    if (point == std::string_view::npos) return 0;
    int decimals = 0;
    // Counts only the digits straight after the first point: "12.5V" gives 1, "1.2.3" gives 1,
    // "7." gives 0.
    for (std::size_t i = point + 1; i < answer.size() && answer[i] >= '0' && answer[i] <= '9'; ++i) {
        ++decimals;
    }
    return std::min(decimals, 6);
}

JsonObject& JsonObject::AddRaw(std::string_view key, std::string_view json) {
    // The body is just "{" until the first pair, so a comma goes before every pair after it.
    if (body_.size() > 1) body_ += ',';
    body_ += JsonString(key);
    body_ += ':';
    body_ += json;
    return *this;
}

JsonObject& JsonObject::AddText(std::string_view key, std::string_view text) {
    return AddRaw(key, JsonString(text));
}

JsonObject& JsonObject::AddBool(std::string_view key, bool value) {
    return AddRaw(key, value ? "true" : "false");
}

JsonObject& JsonObject::AddFloat(std::string_view key, float value) {
    return AddRaw(key, JsonNumber(value));
}

JsonObject& JsonObject::AddFixed(std::string_view key, double value, int decimals) {
    return AddRaw(key, JsonFixed(value, decimals));
}

JsonObject& JsonObject::AddInteger(std::string_view key, int64_t value) {
    return AddRaw(key, std::to_string(value));
}

JsonObject& JsonObject::AddNull(std::string_view key) {
    return AddRaw(key, "null");
}

JsonObject& JsonObject::AddAnswer(std::string_view key, std::string_view answer) {
    return answer.empty() ? AddNull(key) : AddText(key, answer);
}

JsonObject& JsonObject::AddAnswerValue(std::string_view key, std::string_view answer, double value) {
    // An answer without a digit, empty included, becomes null. Otherwise the value is printed with
    // the answer's decimals: answer "230.4" with value 230.3999 gives 230.4.
    const bool hasDigit =
        std::any_of(answer.begin(), answer.end(), [](char c) { return c >= '0' && c <= '9'; });
    return hasDigit ? AddFixed(key, value, DecimalsOf(answer)) : AddNull(key);
}

}  // namespace kelvane::cli
