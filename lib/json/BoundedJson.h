#pragma once

#include "text/Utf8.h"

#include <picojson.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

namespace vela::json
{

namespace detail
{
/* picojson's default parse context with two faults mended: objects count toward the nesting
   limit like arrays do (so a deeply nested text cannot exhaust the stack; exceeding the limit is
   picojson's "syntax error at line N near: ..."), and a number beyond the range of a double
   reads as null instead of throwing. */
class BoundedParseContext
{
public:
    BoundedParseContext (picojson::value* target, std::size_t depthsLeft) : out (target), depths (depthsLeft) {}

    BoundedParseContext (const BoundedParseContext&) = delete;
    BoundedParseContext& operator= (const BoundedParseContext&) = delete;

    bool set_null()
    {
        *out = picojson::value();
        return true;
    }
    bool set_bool (bool b)
    {
        *out = picojson::value (b);
        return true;
    }
    bool set_int64 (std::int64_t i)
    {
        *out = picojson::value (i);
        return true;
    }

    bool set_number (double f)
    {
        *out = std::isfinite (f) ? picojson::value (f) : picojson::value();
        return true;
    }

    template <typename Iter>
    bool parse_string (picojson::input<Iter>& in)
    {
        *out = picojson::value (picojson::string_type, false);
        return picojson::_parse_string (out->get<std::string>(), in);
    }

    bool parse_array_start() { return enterContainer (picojson::array_type); }

    template <typename Iter>
    bool parse_array_item (picojson::input<Iter>& in, std::size_t)
    {
        auto& array = out->get<picojson::array>();
        array.push_back (picojson::value());
        BoundedParseContext child (&array.back(), depths);
        return picojson::_parse (child, in);
    }

    bool parse_array_stop (std::size_t)
    {
        ++depths;
        return true;
    }

    bool parse_object_start() { return enterContainer (picojson::object_type); }

    template <typename Iter>
    bool parse_object_item (picojson::input<Iter>& in, const std::string& key)
    {
        BoundedParseContext child (&out->get<picojson::object>()[key], depths);
        return picojson::_parse (child, in);
    }

    bool parse_object_stop()
    {
        ++depths;
        return true;
    }

private:
    bool enterContainer (int type)
    {
        if (depths == 0)
            return false;

        --depths;
        *out = picojson::value (type, false);
        return true;
    }

    picojson::value* out;
    std::size_t depths;
};
} // namespace detail

/** Containers (arrays and objects alike) nested deeper than this are a syntax error. */
inline constexpr std::size_t kMaxNesting = picojson::DEFAULT_MAX_DEPTHS;

namespace detail
{
inline bool isJsonWhiteSpace (int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

inline std::string parseBounded (picojson::value& out, std::string_view text, bool wholeText)
{
    BoundedParseContext context (&out, kMaxNesting);
    picojson::input<const char*> in (text.data(), text.data() + text.size());
    bool parsed = picojson::_parse (context, in);

    if (parsed && wholeText)
    {
        in.skip_ws();
        parsed = in.getc() == -1;
        in.ungetc();
    }

    if (parsed)
        return {};

    // As picojson words it: the line, then the rest of it from where reading stopped.
    std::string error = "syntax error at line " + std::to_string (in.line()) + " near: ";

    for (int c = in.getc(); c != -1 && c != '\n'; c = in.getc())
        if (c >= ' ')
            error.push_back (static_cast<char> (c));

    return error;
}
} // namespace detail

/** Parses @p text into @p out like picojson::parse, but never throws and never recurses deeper
    than kMaxNesting. Returns picojson's syntax-error text, or an empty string on success. What
    follows the first value is not looked at. */
inline std::string parseBounded (picojson::value& out, std::string_view text)
{
    return detail::parseBounded (out, text, false);
}

/** parseBounded() of a text that is one JSON value and nothing else: anything but JSON white
    space after the value is a syntax error there. */
inline std::string parseWhole (picojson::value& out, std::string_view text)
{
    return detail::parseBounded (out, text, true);
}

/** A cheap check of a text for JUCE's JSON parser, which reads the first object or array of a
    text and ignores what follows it, recurses without a limit of its own, adds up the digits of
    a number in fixed-size integers that overflow, and decodes malformed UTF-8 into characters of
    its own choosing (digits, quotes, brackets). True when @p text is well-formed UTF-8 and (after
    JSON white space) one object or array that closes, nests containers no deeper than @p limit,
    is followed by nothing but JSON white space, and holds no number with more than 18 digits
    before its fraction or more than 9 in its exponent, nor a minus sign without a digit
    right after it. Strings in double or single quotes (JUCE
    reads both) are skipped; whether the rest is JSON is left to the parser. */
inline bool suitsJuceParser (std::string_view text, std::size_t limit)
{
    constexpr std::size_t maxIntegerDigits = 18, maxExponentDigits = 9;

    if (! vela::text::isWellFormedUtf8 (text))
        return false;

    std::size_t at = 0;

    while (at < text.size() && detail::isJsonWhiteSpace (text[at]))
        ++at;

    if (at == text.size() || (text[at] != '{' && text[at] != '['))
        return false;

    std::size_t depth = 0, digits = 0;
    char quote = 0;
    bool escaped = false;
    enum class Number
    {
        none,
        integer,
        fraction,
        exponent
    } number = Number::none;

    for (; at < text.size(); ++at)
    {
        const char c = text[at];

        if (quote != 0)
        {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == quote)
                quote = 0;

            continue;
        }

        if (c >= '0' && c <= '9')
        {
            if (number == Number::none)
                number = Number::integer;

            ++digits;

            if ((number == Number::integer && digits > maxIntegerDigits)
                || (number == Number::exponent && digits > maxExponentDigits))
                return false;

            continue;
        }

        if (number == Number::integer && c == '.')
        {
            number = Number::fraction;
            continue;
        }

        if ((number == Number::integer || number == Number::fraction) && (c == 'e' || c == 'E'))
        {
            number = Number::exponent;
            digits = 0;
            continue;
        }

        if (number == Number::exponent && digits == 0 && (c == '+' || c == '-'))
            continue;

        number = Number::none;
        digits = 0;

        // JUCE takes whatever follows a minus sign, blanks skipped, for the first digit.
        if (c == '-' && (at + 1 == text.size() || text[at + 1] < '0' || text[at + 1] > '9'))
            return false;

        if (c == '"' || c == '\'')
            quote = c;
        else if (c == '[' || c == '{')
        {
            if (++depth > limit)
                return false;
        }
        else if ((c == ']' || c == '}') && --depth == 0)
            break;
    }

    if (at == text.size())
        return false; // never closed

    for (++at; at < text.size(); ++at)
        if (! detail::isJsonWhiteSpace (text[at]))
            return false;

    return true;
}

} // namespace vela::json
