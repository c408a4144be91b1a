#pragma once
// The page's address as the game's options (the browser build):
//   index.html?seed=7&autoplay=1&levels=2&taps=12&choice=reward&ads=fill=1&store=ok
// Each key is a command-line option without its dashes, read by the same parser; a flag
// (autoplay, worse-bot, verbose) is on with 1, true, yes or no value, off with 0, false
// or no. A bad address gives one line and the default options.
#include <string>
#include <string_view>
#include <vector>

#include "app/Options.h"

namespace glasspunch {

struct AddressOptions {
    Options options;
    std::string error;  // empty when the address was read; else why not (options are the defaults)
};

// `query` is the address's part after '?' (a leading '?' is skipped), %-escapes and '+'
// as the browser writes them.
AddressOptions optionsFromAddress(std::string_view query);

// The command-line arguments the address stands for (after the program's name); false
// with `error` for a key the page does not take or a flag with another value.
bool addressArguments(std::string_view query, std::vector<std::string>& arguments, std::string& error);

}  // namespace glasspunch
