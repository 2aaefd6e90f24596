#pragma once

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

/** Parses @p text into @p out like picojson::parse, but never throws and never recurses deeper
    than kMaxNesting. Returns picojson's syntax-error text, or an empty string on success. */
inline std::string parseBounded (picojson::value& out, std::string_view text)
{
    std::string syntaxError;
    detail::BoundedParseContext context (&out, kMaxNesting);
    picojson::_parse (context, text.data(), text.data() + text.size(), &syntaxError);
    return syntaxError;
}

/** True when no array or object in @p text (strings skipped) is nested deeper than @p limit.
    A cheap guard for parsers that recurse without a limit of their own. */
inline bool nestingWithin (std::string_view text, std::size_t limit)
{
    std::size_t depth = 0;
    bool inString = false, escaped = false;

    for (const char c : text)
    {
        if (inString)
        {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        }
        else if (c == '"')
            inString = true;
        else if (c == '[' || c == '{')
        {
            if (++depth > limit)
                return false;
        }
        else if ((c == ']' || c == '}') && depth > 0)
            --depth;
    }

    return true;
}

} // namespace vela::json
