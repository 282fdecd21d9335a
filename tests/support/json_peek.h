#pragma once
// Just enough JSON reading for the state dumps: the raw text of a member's
// value, and the numbers inside it.

#include <cstdlib>
#include <string>
#include <vector>

// The text of "name"'s value (an object or array up to its closing bracket,
// else up to the next comma or brace); empty when there is no such member.
inline std::string json_value(const std::string& json, const std::string& name) {
    const std::size_t key = json.find("\"" + name + "\":");
    if (key == std::string::npos) return {};
    std::size_t i = json.find_first_not_of(" \n", key + name.size() + 3);
    if (i == std::string::npos) return {};
    if (json[i] == '[' || json[i] == '{') {
        int depth = 0;
        for (std::size_t j = i; j < json.size(); ++j) {
            if (json[j] == '[' || json[j] == '{') ++depth;
            if ((json[j] == ']' || json[j] == '}') && --depth == 0) return json.substr(i, j - i + 1);
        }
        return {};
    }
    const std::size_t end = json.find_first_of(",}\n", i);
    return json.substr(i, end - i);
}

// Every number in a piece of JSON text, in order.
inline std::vector<double> json_numbers(const std::string& text) {
    std::vector<double> out;
    const char* p = text.c_str();
    while (*p != '\0') {
        if ((*p >= '0' && *p <= '9') || (*p == '-' && p[1] >= '0' && p[1] <= '9')) {
            char* end = nullptr;
            out.push_back(std::strtod(p, &end));
            p = end;
        } else {
            ++p;
        }
    }
    return out;
}
