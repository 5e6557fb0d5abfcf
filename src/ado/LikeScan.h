#pragma once

// LIKE on UTF-8 texts without building strings: the common patterns (%, _ and plain
// characters) over texts of the Basic Multilingual Plane, as the full matcher reads them
// (each character case-folded alone). Used row by row by the embedded engine's LIKE.

#include <memory>
#include <optional>

namespace ado {

class LikePattern {
public:
    // Null when the pattern needs the full matcher (sets in brackets, characters beyond
    // the Basic Multilingual Plane, broken UTF-8).
    static std::unique_ptr<LikePattern> compile(const char *pattern, int bytes);
    // Whether the text matches; no value when the text needs the full matcher.
    std::optional<bool> matches(const char *text, int bytes) const;

    struct Impl;
    ~LikePattern();

private:
    explicit LikePattern(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m;
};

} // namespace ado
