// The engine's keyed view of the link file: every value of the TOOL, CONDITION, APPROAH,
// PRECISION and SHAPE sections, either process-wide (area -1) or for one milling area.
#pragma once

#include <map>
#include <string>

class InvCamParameter {
public:
    enum Kind { kInt = 0, kReal = 1 };
    struct Entry {
        Kind kind = kInt;
        std::string text;
        int intValue = 0;
        double realValue = 0;
        int area = -1;
    };

    /// Registers the known keys, each with a process-wide entry of value 0.
    InvCamParameter();

    /// Stores a value for `area`; false for an unknown key or a text that does not parse.
    bool SetValue(const std::string& key, int area, const std::string& text);
    bool SetGlobalValue(const std::string& key, const std::string& text) { return SetValue(key, -1, text); }

    /// Lookups: an entry of exactly this area and kind must exist (no fall-back to the process
    /// value).
    bool GetInt(const std::string& key, int area, int& value) const;
    bool GetDouble(const std::string& key, int area, double& value) const;
    bool GetInt(const std::string& key, int& value) const { return GetInt(key, -1, value); }
    bool GetDouble(const std::string& key, double& value) const { return GetDouble(key, -1, value); }

private:
    const Entry* Find(const std::string& key, int area) const;

    std::multimap<std::string, Entry> m_entries;
};
