// The command-line tools' options that take a value: "--name VALUE" or "--name=VALUE".
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Whether args[i] is the option `name`; if so, value is set (and i moves past a separate value),
// or error says that the value is missing.
inline bool optionValue(const std::vector<std::string>& args, size_t& i, std::string_view name,
                        std::optional<std::string>& value, std::string& error) {
    const std::string& arg = args[i];
    if (arg == name) {
        if (i + 1 >= args.size()) {
            error = std::string(name) + " needs a value";
            return true;
        }
        value = args[++i];
        return true;
    }
    if (arg.size() > name.size() && arg.starts_with(name) && arg[name.size()] == '=') {
        value = arg.substr(name.size() + 1);
        return true;
    }
    return false;
}
