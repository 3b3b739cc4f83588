/*
 * Escaping, Base64 and image embedding for the HTML report.
 */
#include "html_text.h"

#include <cmath>
#include <cstdio>

#include <opencv2/imgcodecs.hpp>

namespace TreskTools {
namespace {

// Turns raw text, numbers and images into pieces that can be pasted into a page. The two escapers
// work byte by byte and leave UTF-8 sequences intact, JsonNumber writes short numbers, and
// JpegDataUri encodes an image and passes the bytes through Base64. The functions share no state
// and can be called in any order.
constexpr unsigned char FIRST_PRINTABLE = 0x20;
constexpr int BASE64_GROUP = 3; /* input bytes per four output characters */
constexpr int BASE64_BITS = 6;
constexpr uint32_t BASE64_MASK = 0x3F;
constexpr int BITS_PER_BYTE = 8;
constexpr int MAX_DECIMALS = 9;

} // namespace

// Each input byte is looked at once, so the '&' of an entity just written is not escaped again.
// Escaping a result a second time would change it: "&lt;" becomes "&amp;lt;".
std::string EscapeHtml(const std::string &text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string JsonString(const std::string &text)
{
    std::string out = "\"";
    for (const char c : text) {
        // Where char is signed, a UTF-8 byte such as 0xC3 is negative and would pass for a control
        // character below 0x20.
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < FIRST_PRINTABLE || c == '<' || c == '>' || c == '&') {
            char escape[8];
            std::snprintf(escape, sizeof(escape), "\\u%04x", static_cast<unsigned>(u));
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string JsonNumber(double value, int decimals)
{
    if (!std::isfinite(value)) {
        return "null";
    }
    char text[64];
    // printf takes a negative precision as if none were given and would print six decimals, hence
    // the lower bound.
    const int d = decimals < 0 ? 0 : (decimals > MAX_DECIMALS ? MAX_DECIMALS : decimals);
    std::snprintf(text, sizeof(text), "%.*f", d, value);
    std::string s = text;
    // Zeros are trimmed only behind a decimal point, otherwise "100" would shrink to "1". "1.50"
    // becomes "1.5", and "2.00" becomes "2." and then "2".
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') {
            s.pop_back();
        }
        if (s.back() == '.') {
            s.pop_back();
        }
    }
    // A small negative value can round to zero: -0.04 with one decimal prints "-0.0", which is
    // trimmed to "-0".
    return s == "-0" ? "0" : s;
}

std::string Base64(const std::vector<uint8_t> &bytes)
{
    static const char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Rounds up to whole groups: 4 bytes need (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((bytes.size() + BASE64_GROUP - 1) / BASE64_GROUP * 4);
    for (size_t i = 0; i < bytes.size(); i += BASE64_GROUP) {
        const size_t n = bytes.size() - i < BASE64_GROUP ? bytes.size() - i : BASE64_GROUP;
        uint32_t group = 0;
        for (size_t k = 0; k < BASE64_GROUP; ++k) {
            group = (group << BITS_PER_BYTE) | (k < n ? bytes[i + k] : 0U);
        }
        for (size_t k = 0; k < 4; ++k) {
            const int shift = BASE64_BITS * (3 - static_cast<int>(k));
            // n input bytes fill n + 1 characters and '=' pads the rest; the single byte 0x4D
            // gives "TQ==".
            out += k <= n ? ALPHABET[(group >> shift) & BASE64_MASK] : '=';
        }
    }
    return out;
}

std::string JpegDataUri(const cv::Mat &image, int quality)
{
    std::vector<uint8_t> bytes;
    if (image.empty() || !cv::imencode(".jpg", image, bytes, {cv::IMWRITE_JPEG_QUALITY, quality})) {
        return "";
    }
    return "data:image/jpeg;base64," + Base64(bytes);
}

} // namespace TreskTools
