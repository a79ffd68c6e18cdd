#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

/// The word list every submission is checked against.
///
/// The list's text is kept as it is, with the offset where each line starts;
/// an entry is its line without the line end. The game reads the embedded
/// list in place, so the dictionary itself holds only the offsets. A sorted
/// index is built only for a list that is not already in order.
class Dictionary {
public:
    Dictionary() = default;
    Dictionary(const Dictionary& other);
    Dictionary& operator=(const Dictionary& other);
    Dictionary(Dictionary&& other) noexcept;
    Dictionary& operator=(Dictionary&& other) noexcept;

    /// Replaces the entries with the lines of a copy of @p text.
    ///
    /// A line runs up to the next CR, LF or NUL; after a line one CR and then
    /// one LF are skipped if present; splitting stops at the first NUL or at
    /// the end of @p text. Every line, even an empty one, is an entry.
    void Load(std::string_view text);

    /// As Load, but reads @p text where it lies.
    /// @pre @p text outlives this dictionary's use of it (an embedded resource does).
    void LoadInPlace(std::string_view text);

    /// Whether some entry equals @p word, ignoring case (of A to Z and the ISO-8859-1 letters).
    [[nodiscard]] bool Contains(std::string_view word) const;

    [[nodiscard]] std::size_t Count() const { return starts_.empty() ? 0 : starts_.size() - 1; }

    /// @pre index < Count()
    [[nodiscard]] std::string_view Entry(std::size_t index) const;

    /// Bytes this dictionary allocated, for the memory budget; a list read in place is not counted.
    [[nodiscard]] std::size_t MemoryUsed() const;

    void Clear();

private:
    [[nodiscard]] std::string_view Text() const { return owns_ ? std::string_view(owned_) : view_; }
    void Index();

    bool owns_ = true;
    std::string owned_;
    std::string_view view_;
    std::vector<std::uint32_t> starts_;  // where each line starts, then where the text ends
    std::vector<std::uint32_t> order_;   // entry numbers by folded text; empty when already in order
};

/// The window caption for a loaded list: "Tarnwick (<Count - 1> words in dictionary).".
std::string DictionaryCaption(const Dictionary& dictionary);
/// The same for a list of @p count entries.
std::string DictionaryCaption(std::size_t count);

}  // namespace tarnwick
