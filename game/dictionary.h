#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

/// The word list every submission is checked against.
///
/// Entries are kept back to back in one buffer, in list order, with an end
/// offset each; a sorted index is built only for a list that is not already
/// in order, so the embedded list costs little more than its own bytes.
class Dictionary {
public:
    /// Replaces the entries with the lines of @p text.
    ///
    /// A line runs up to the next CR, LF or NUL; after a line one CR and then
    /// one LF are skipped if present; splitting stops at the first NUL or at
    /// the end of @p text. Every line, even an empty one, is an entry.
    void Load(std::string_view text);

    /// Whether some entry equals @p word, ignoring the case of A to Z.
    [[nodiscard]] bool Contains(std::string_view word) const;

    [[nodiscard]] std::size_t Count() const { return ends_.size(); }

    /// @pre index < Count()
    [[nodiscard]] std::string_view Entry(std::size_t index) const;

    /// Bytes held, for the memory budget.
    [[nodiscard]] std::size_t MemoryUsed() const;

    void Clear();

private:
    [[nodiscard]] std::string_view Sorted(std::size_t rank) const;

    std::string chars_;
    std::vector<std::uint32_t> ends_;
    std::vector<std::uint32_t> order_;  // empty when entries are already sorted
};

/// The window caption for a loaded list: "Tarnwick (<Count - 1> words in dictionary).".
std::string DictionaryCaption(const Dictionary& dictionary);

}  // namespace tarnwick
