// vpscan's options, each once: its name, its value, the range it takes, its
// lines in the usage text and how its value is read. The parser and the
// usage text come from this table, and a test holds the man page and the
// README to it.
#pragma once

#include "vpscan/app/scan-options.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

// What the reading of a command line has gathered so far.
struct option_reading_tp {
    scan_options_tp options;
    std::string arithmetic_word;  // as given: "compatible" or "specified" name one arithmetic
    std::vector<std::string_view> given;  // the options read, each at most once

    bool has(std::string_view name) const;
};

// The least and the largest value an option takes, and how the usage text
// writes them ("2 to 1000000").
struct option_range_tp {
    double low, high;
    std::string text;
};

struct option_tp {
    // flag: no value (--refine); ends: no value, and the reading ends there
    // (--help, --version); valued: "--name VALUE" or "--name=VALUE".
    enum class kind_tp { valued, flag, ends };
    std::string_view name;   // "--steps"
    std::string_view value;  // the value's word in the usage ("N"); empty for a flag
    kind_tp kind;
    std::optional<option_range_tp> range;
    // Its description in the usage: the first line's text after the name,
    // then the further lines, each ended by a line feed.
    std::string help;
    // Reads `value` into the options (a flag: sets it); throws
    // option_error_tp naming the option. Null for --help and --version.
    void (*read)(option_reading_tp& reading, const option_tp& option, const std::string& value);
};

// In the order of the usage text.
const std::vector<option_tp>& option_table();

// The option of that name, or null.
const option_tp* option_named(std::string_view name);

}  // namespace app
