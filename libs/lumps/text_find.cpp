// Find, Replace and line positions over an edit text (UTF-16, see lumps.h).
#include <algorithm>
#include <array>
#include <new>
#include <string>
#include <vector>

#include "lumps.h"
#include "lumps_internal.h"

using namespace lumps_internal;

namespace {

// Simple one-to-one case folding to lower case, for the scripts Doom's text lumps are written in.
char16_t Folded(char16_t unit)
{
    if (unit < 0x80)
        return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit + 32) : unit;
    if (unit < 0x100)  // Latin-1: À-Þ but ×
        return unit >= 0xC0 && unit <= 0xDE && unit != 0xD7 ? static_cast<char16_t>(unit + 32)
                                                             : unit;
    if (unit < 0x180) {  // Latin Extended-A: pairs of capital and small letter
        if (unit == 0x178)
            return 0xFF;  // Ÿ
        if (unit == 0x130 || unit == 0x131 || unit == 0x138 || unit == 0x149 || unit == 0x17F)
            return unit;  // dotted and dotless i, kra, 'n, long s: no simple pair
        const bool oddCapitals = (unit >= 0x139 && unit <= 0x148) || unit >= 0x179;
        return (unit % 2 == 1) == oddCapitals ? static_cast<char16_t>(unit + 1) : unit;
    }
    if (unit >= 0x391 && unit <= 0x3AB && unit != 0x3A2)  // Greek capitals
        return static_cast<char16_t>(unit + 32);
    if (unit >= 0x410 && unit <= 0x42F)  // Cyrillic А-Я
        return static_cast<char16_t>(unit + 32);
    if (unit >= 0x400 && unit <= 0x40F)  // Cyrillic Ѐ-Џ
        return static_cast<char16_t>(unit + 80);
    return unit;
}

// Folded of every unit, to look up: the searches fold each unit of the text.
const char16_t* FoldTable()
{
    static const std::array<char16_t, 0x10000> table = [] {
        std::array<char16_t, 0x10000> folded{};
        for (size_t unit = 0; unit < folded.size(); ++unit)
            folded[unit] = Folded(static_cast<char16_t>(unit));
        return folded;
    }();
    return table.data();
}

bool IsWordUnit(char16_t unit)
{
    if (unit < 0x80)
        return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z') ||
               (unit >= u'0' && unit <= u'9') || unit == u'_';
    if (unit < 0x100)
        return (unit >= 0xC0 && unit != 0xD7 && unit != 0xF7) || unit == 0xAA || unit == 0xB5 ||
               unit == 0xBA;
    return !(unit >= 0x2000 && unit <= 0x2BFF) && !(unit >= 0x3000 && unit <= 0x303F);
}

// Whether [start, end) of the text has no word character right before or after it.
bool StandsAlone(const char16_t* text, size_t length, size_t start, size_t end)
{
    return (start == 0 || !IsWordUnit(text[start - 1])) &&
           (end == length || !IsWordUnit(text[end]));
}

// Knuth-Morris-Pratt over the text's units, fed one at a time in either direction: linear
// however the pattern repeats itself.
class Matcher {
public:
    Matcher(const std::u16string& what, const LumpsFindOptions& options, bool backwards)
        : fold_(options.matchCase ? nullptr : FoldTable()), pattern_(what),
          fallback_(what.size(), 0)
    {
        if (backwards)
            std::reverse(pattern_.begin(), pattern_.end());
        for (char16_t& unit : pattern_)
            unit = Unit(unit);
        for (size_t i = 1, matched = 0; i < pattern_.size(); ++i) {
            while (matched > 0 && pattern_[i] != pattern_[matched])
                matched = fallback_[matched - 1];
            if (pattern_[i] == pattern_[matched])
                ++matched;
            fallback_[i] = matched;
        }
    }

    size_t size() const { return pattern_.size(); }

    // Down: the first unit from at on that is to be fed, passing those that cannot start a
    // match while none is under way; length when there is none.
    size_t SkipForwards(const char16_t* text, size_t at, size_t length) const
    {
        const char16_t first = pattern_[0];
        if (matched_ > 0)
            return at;
        if (fold_ == nullptr)
            return static_cast<size_t>(std::find(text + at, text + length, first) - text);
        while (at < length && fold_[text[at]] != first)
            ++at;
        return at;
    }

    // The same, up, for the units [0, remaining) fed from the end: how many remain once those
    // that cannot start a match are passed.
    size_t SkipBackwards(const char16_t* text, size_t remaining) const
    {
        const char16_t first = pattern_[0];
        if (matched_ == 0)
            while (remaining > 0 && Unit(text[remaining - 1]) != first)
                --remaining;
        return remaining;
    }

    // True when the last size() units fed are the pattern.
    bool Feed(char16_t unit)
    {
        unit = Unit(unit);
        while (matched_ > 0 && pattern_[matched_] != unit)
            matched_ = fallback_[matched_ - 1];
        if (pattern_[matched_] == unit)
            ++matched_;
        if (matched_ < pattern_.size())
            return false;
        matched_ = fallback_[matched_ - 1];
        return true;
    }

    void Restart() { matched_ = 0; }

private:
    char16_t Unit(char16_t unit) const { return fold_ == nullptr ? unit : fold_[unit]; }

    const char16_t* fold_;  // null when case matters
    std::u16string pattern_;
    std::vector<size_t> fallback_;  // the longest proper border of each prefix
    size_t matched_ = 0;
};

// Down: the first match that starts at or after from. Up: the last that ends at or before from.
bool Scan(const char16_t* text, size_t length, const std::u16string& what, size_t from,
          const LumpsFindOptions& options, LumpsTextRange* range)
{
    Matcher matcher(what, options, !options.down);
    const size_t size = matcher.size();
    if (options.down) {
        for (size_t i = matcher.SkipForwards(text, from, length); i < length;
             i = matcher.SkipForwards(text, i + 1, length)) {
            if (matcher.Feed(text[i]) &&
                (!options.wholeWord || StandsAlone(text, length, i + 1 - size, i + 1))) {
                *range = {i + 1 - size, i + 1};
                return true;
            }
        }
    } else {
        for (size_t remaining = matcher.SkipBackwards(text, from); remaining > 0;
             remaining = matcher.SkipBackwards(text, remaining)) {
            const size_t i = --remaining;
            if (matcher.Feed(text[i]) &&
                (!options.wholeWord || StandsAlone(text, length, i, i + size))) {
                *range = {i, i + size};
                return true;
            }
        }
    }
    return false;
}

}  // namespace

LumpsResult LumpsFindText(const char16_t* text, size_t length, const std::u16string& what,
                          size_t from, const LumpsFindOptions& options, LumpsFindResult* found)
{
    *found = {};
    if (what.empty())
        return {};
    from = std::min(from, length);
    try {
        if (Scan(text, length, what, from, options, &found->range)) {
            found->found = true;
        } else if (options.wrap &&
                   Scan(text, length, what, options.down ? 0 : length, options, &found->range)) {
            found->found = found->wrapped = true;
        }
    } catch (const std::bad_alloc&) {
        *found = {};
        return OutOfMemory();
    }
    return {};
}

bool LumpsIsMatch(const char16_t* text, size_t length, LumpsTextRange range,
                  const std::u16string& what, const LumpsFindOptions& options)
{
    if (what.empty() || range.start > range.end || range.end > length ||
        range.end - range.start != what.size())
        return false;
    const char16_t* fold = FoldTable();
    for (size_t i = 0; i < what.size(); ++i) {
        const char16_t a = text[range.start + i], b = what[i];
        if (options.matchCase ? a != b : fold[a] != fold[b])
            return false;
    }
    return !options.wholeWord || StandsAlone(text, length, range.start, range.end);
}

LumpsResult LumpsReplaceMatch(std::u16string* text, LumpsTextRange selection,
                              const std::u16string& what, const std::u16string& with,
                              const LumpsFindOptions& options, bool* replaced,
                              LumpsFindResult* next)
{
    *replaced = false;
    *next = {};
    size_t from = options.down ? selection.end : selection.start;
    if (LumpsIsMatch(text->data(), text->size(), selection, what, options)) {
        try {
            text->replace(selection.start, what.size(), with);
        } catch (const std::bad_alloc&) {
            return OutOfMemory();
        }
        *replaced = true;
        from = options.down ? selection.start + with.size() : selection.start;
    }
    return LumpsFindText(text->data(), text->size(), what, from, options, next);
}

LumpsResult LumpsReplaceAll(const char16_t* text, size_t length, const std::u16string& what,
                            const std::u16string& with, const LumpsFindOptions& options,
                            std::u16string* result, size_t* count)
{
    *count = 0;
    if (what.empty())
        return {};
    try {
        Matcher matcher(what, options, false);
        std::u16string replaced;
        size_t copied = 0, matches = 0;
        for (size_t i = matcher.SkipForwards(text, 0, length); i < length;
             i = matcher.SkipForwards(text, i + 1, length)) {
            if (!matcher.Feed(text[i]))
                continue;
            const size_t start = i + 1 - what.size();
            if (options.wholeWord && !StandsAlone(text, length, start, i + 1))
                continue;
            if (matches++ == 0)
                replaced.reserve(length);
            replaced.append(text + copied, start - copied).append(with);
            copied = i + 1;
            matcher.Restart();  // matches do not overlap
        }
        if (matches == 0)
            return {};
        replaced.append(text + copied, length - copied);
        result->swap(replaced);
        *count = matches;
    } catch (const std::bad_alloc&) {
        std::u16string().swap(*result);
        return OutOfMemory();
    }
    return {};
}

LumpsResult LumpsIndexLines(const char16_t* text, size_t length, LumpsLineIndex* index)
{
    try {
        std::vector<size_t> starts{0};
        for (size_t i = 0; i < length; ++i) {
            if (text[i] == u'\r' && i + 1 < length && text[i + 1] == u'\n')
                ++i;
            if (text[i] == u'\r' || text[i] == u'\n')
                starts.push_back(i + 1);
        }
        index->starts.swap(starts);
        index->length = length;
    } catch (const std::bad_alloc&) {
        *index = {};
        return OutOfMemory();
    }
    return {};
}

LumpsTextPosition LumpsPositionOf(const LumpsLineIndex& index, size_t offset)
{
    if (index.starts.empty())
        return {};
    offset = std::min(offset, index.length);
    const size_t line =
        static_cast<size_t>(std::upper_bound(index.starts.begin(), index.starts.end(), offset) -
                            index.starts.begin());  // from 1: the starts at or before offset
    return {line, offset - index.starts[line - 1] + 1};
}

bool LumpsLineStart(const LumpsLineIndex& index, size_t line, size_t* offset)
{
    if (line < 1 || line > index.starts.size())
        return false;
    *offset = index.starts[line - 1];
    return true;
}
