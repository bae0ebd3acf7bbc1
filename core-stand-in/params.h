// Stand-in for the simulator core: the parameter store, sections of
// key = value texts. Only what the guess strategies need.
#pragma once

#include <map>
#include <stdexcept>
#include <string>

class params_tp {
public:
    // A key that the section does not hold.
    class missing_error_tp : public std::runtime_error {
    public:
        missing_error_tp(const std::string& section, const std::string& key);
    };
    // A value that is not a whole decimal number within long long.
    class not_integer_error_tp : public std::runtime_error {
    public:
        not_integer_error_tp(const std::string& section, const std::string& key);
    };

    void set(const std::string& section, const std::string& key, const std::string& value);
    const std::string& text(const std::string& section, const std::string& key) const;
    // The value as a whole number: optional sign, decimal digits, nothing else.
    long long integer(const std::string& section, const std::string& key) const;

private:
    std::map<std::string, std::map<std::string, std::string>> sections_mb;
};
