/*
 * Turns a page address's query into game options by rewriting it as a command line.
 * addressArguments splits the query at '&', undoes the escapes and checks each key against two
 * lists, one of keys with a value and one of on/off flags. optionsFromAddress puts a program name
 * in front of the result and hands it to parseOptions, which judges the values. The first failure
 * at either stage ends the work with an error text and default options.
 */
#include "app/AddressOptions.h"

#include <algorithm>
#include <array>

#include "platform/engine/Log.h"

namespace glasspunch {

namespace {

// A key added to either list must also be known to parseOptions as "--key", and belongs in the
// list of names in the error text below.
constexpr std::array<std::string_view, 8> kValued = {"seed", "levels", "taps", "choice", "ads", "store", "fps", "seconds"};
constexpr std::array<std::string_view, 3> kFlags = {"autoplay", "worse-bot", "verbose"};

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// %XX escapes and '+' for a space, as a form writes them; a broken escape stays as it is.
std::string unescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 && hexDigit(text[i + 2]) >= 0) {
            // Both digits must lie inside the text: "%41" gives 4 * 16 + 1 = 65, 'A', while a
            // trailing "%4" is copied unchanged.
            out += static_cast<char>(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

bool contains(auto const& list, std::string_view key) { return std::find(list.begin(), list.end(), key) != list.end(); }

}  // namespace

bool addressArguments(std::string_view query, std::vector<std::string>& arguments, std::string& error) {
    if (!query.empty() && query.front() == '?') query.remove_prefix(1);
    arguments.clear();
    while (!query.empty()) {
        const std::size_t amp = std::min(query.find('&'), query.size());
        const std::string_view pair = query.substr(0, amp);
        // Without an '&' left, amp is the whole size; the min keeps remove_prefix from going past
        // the end.
        query.remove_prefix(std::min(amp + 1, query.size()));
        if (pair.empty()) continue;
        const std::size_t eq = pair.find('=');
        // Split first, unescape after, so an escaped '&' or '=' stays part of its text. Only the
        // first '=' divides: "ads=fill=1" is key "ads", value "fill=1".
        const std::string key = unescape(pair.substr(0, eq));
        const bool hasValue = eq != std::string_view::npos;
        const std::string value = hasValue ? unescape(pair.substr(eq + 1)) : std::string();
        if (contains(kFlags, key)) {
            // A flag switched off passes this test and the next without adding an argument.
            if (!hasValue || value.empty() || value == "1" || value == "true" || value == "yes") {
                arguments.push_back("--" + key);
            } else if (value != "0" && value != "false" && value != "no") {
                error = "the address option " + engine::printable(key, 40) + " takes 1 or 0, not " +
                        engine::printable(value, 40);
                return false;
            }
        } else if (contains(kValued, key)) {
            // Only a missing '=' is refused here; "seed=" passes an empty value on to the parser.
            if (!hasValue) {
                error = "the address option " + key + " needs a value (" + key + "=...)";
                return false;
            }
            arguments.push_back("--" + key);
            arguments.push_back(value);
        } else {
            error = "the page takes no address option " + engine::printable(key, 40) +
                    " (it takes seed, autoplay, worse-bot, levels, taps, choice, ads, store, fps, seconds, verbose)";
            return false;
        }
    }
    return true;
}

AddressOptions optionsFromAddress(std::string_view query) {
    AddressOptions out;
    std::vector<std::string> arguments;
    if (!addressArguments(query, arguments, out.error)) return out;
    // The address a player opens has no options: the defaults, without starting the
    // parser (a page compiles its code as it first runs, and the parser is a deal of it).
    if (arguments.empty()) return out;
    std::vector<std::string> storage = {"glasspunch"};
    storage.insert(storage.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // argv points into the strings of storage, so storage must not change until the parser is
    // done.
    for (std::string& s : storage) argv.push_back(s.data());
    argv.push_back(nullptr);
    ParseOutcome parsed = parseOptions(static_cast<int>(storage.size()), argv.data(), true);
    if (!parsed.options) {
        out.error = parsed.error.empty() ? std::string("the address asks for the help text") : parsed.error;
        // The parser names the option as on a command line: "--taps: ..." is "taps: ..." here.
        if (out.error.starts_with("--")) out.error.erase(0, 2);
        return out;
    }
    out.options = *parsed.options;
    return out;
}

}  // namespace glasspunch
