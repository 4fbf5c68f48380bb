#pragma once
// The synthesizer's eight 24-bit register words R0..R7 and their 42 fields.
// The words are not a copy: they are the pllWords of the unit image's
// configuration block, so whatever writes, saves or sums the block carries the
// current words. The fields are the unpacked view that the frequency entry,
// the register settings file and the System page work on.

#include "config/unit_image.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace nv {

inline constexpr std::size_t kPllWordCount = cfg::kPllWordCount;
inline constexpr std::size_t kPllFieldCount = 42;

// One register field. Four names occur in two words (RF_FN, RF_FD, Fixed1,
// Fixed2), so a field is always named by its word and its name together.
struct PllField {
    int word;              // 0..7 for R0..R7
    std::string_view name;
    int lowBit;            // bit 0 is the word's least significant bit
    int width;
    std::int32_t startup;  // value when the process starts
    std::int32_t factory;  // value after a factory restore
};

// The field table, in word order and within a word from the top bit down.
// It drives pack, unpack, the settings file's keys and the factory restore.
inline constexpr std::array<PllField, kPllFieldCount> kPllFields{{
    {0, "RF_N", 13, 11, 54, 55},
    {0, "RF_FN", 1, 12, 721, 268},
    {0, "R0_C", 0, 1, 0, 0},
    {1, "RF_PD", 23, 1, 0, 0},
    {1, "RF_P", 22, 1, 0, 0},
    {1, "RF_R", 16, 6, 1, 1},
    {1, "RF_FD", 4, 12, 2376, 2376},
    {1, "R1_C", 0, 4, 3, 3},
    {2, "IF_PD", 23, 1, 1, 1},
    {2, "IF_N", 4, 19, 15400, 15400},
    {2, "R2_C", 0, 4, 5, 5},
    {3, "ACCESS", 20, 4, 1, 15},
    {3, "RF_CPG", 16, 4, 9, 9},
    {3, "IF_R", 4, 12, 200, 200},
    {3, "R3_C", 0, 4, 7, 7},
    {4, "ATPU", 23, 1, 0, 0},
    {4, "Fixed1", 18, 5, 8, 1},
    {4, "DITH", 16, 2, 1, 1},
    {4, "FM", 14, 2, 3, 3},
    {4, "Fixed2", 13, 1, 0, 0},
    {4, "OSC_2X", 12, 1, 0, 0},
    {4, "OSC_OUT", 11, 1, 0, 0},
    {4, "IF_CPP", 10, 1, 1, 1},
    {4, "RF_CPP", 9, 1, 1, 1},
    {4, "IF_P", 8, 1, 1, 1},
    {4, "MUX", 4, 4, 9, 1},
    {4, "R4_C", 0, 4, 9, 9},
    {5, "RF_FD", 14, 10, 0, 0},
    {5, "RF_FN", 4, 10, 0, 0},
    {5, "R5_C", 0, 4, 11, 11},
    {6, "CSR", 22, 2, 1, 1},
    {6, "RF_CPF", 18, 4, 11, 11},
    {6, "RF_TOC", 4, 14, 4, 4},
    {6, "R6_C", 0, 4, 13, 13},
    {7, "Fixed1", 14, 10, 0, 0},
    {7, "DIV4", 13, 1, 0, 0},
    {7, "Fixed2", 8, 5, 9, 9},
    {7, "IF_RST", 7, 1, 1, 1},
    {7, "RF_RST", 6, 1, 0, 0},
    {7, "IF_CPT", 5, 1, 0, 0},
    {7, "RF_CPT", 4, 1, 0, 0},
    {7, "R7_C", 0, 4, 15, 15},
}};

// Position of a field in kPllFields, or nothing for a name the word lacks.
constexpr std::optional<std::size_t> findPllField(int word, std::string_view name) {
    for (std::size_t i = 0; i < kPllFields.size(); ++i)
        if (kPllFields[i].word == word && kPllFields[i].name == name) return i;
    return std::nullopt;
}

// A field the code names by its word and name. The pair is looked up while
// compiling, so a name the word lacks fails the build: write {0, "RF_N"}.
class PllFieldId {
public:
    consteval PllFieldId(int word, std::string_view name) {
        const std::optional<std::size_t> found = findPllField(word, name);
        if (!found) throw std::invalid_argument("no register field of that word and name");
        m_index = *found;
    }
    constexpr std::size_t index() const { return m_index; }
    constexpr const PllField& row() const { return kPllFields[m_index]; }
    friend constexpr bool operator==(PllFieldId, PllFieldId) = default;

private:
    std::size_t m_index = 0;
};

// The largest value a field of this width holds.
constexpr std::int32_t fieldMaximum(const PllField& row) {
    return static_cast<std::int32_t>((std::uint32_t{1} << row.width) - 1);
}

class PllRegisterSet {
public:
    using Words = std::array<std::uint32_t, kPllWordCount>;

    // Fields start at the start-up column, prescaler at 8; the words are
    // whatever the image holds (defaultPllWords until the first pack).
    explicit PllRegisterSet(UnitImage& image);

    PllRegisterSet(const PllRegisterSet&) = delete;
    PllRegisterSet& operator=(const PllRegisterSet&) = delete;

    std::uint32_t word(std::size_t index) const { return m_image.pllWord(index); }
    Words words() const;

    // Field access; a field named in the code is checked by the build.
    std::int32_t field(PllFieldId id) const { return m_fields[id.index()]; }
    void setField(PllFieldId id, std::int32_t value) { m_fields[id.index()] = value; }
    // Field access by a word and name only known while running (read from a
    // file, say); an unknown pair throws std::invalid_argument.
    std::int32_t field(int word, std::string_view name) const;
    void setField(int word, std::string_view name, std::int32_t value);
    std::int32_t fieldAt(std::size_t index) const { return m_fields.at(index); }
    void setFieldAt(std::size_t index, std::int32_t value) { m_fields.at(index) = value; }

    // Words from fields. Each field is cut to its width first, so no value
    // can reach a neighbour's bits or bits 31..24. Then the packed hook runs
    // (the System page refills its bit grid there).
    void pack();
    // Fields from words, after keeping a copy of the words in loadedWords.
    // The prescaler stays as it is.
    void unpack();
    // Every field to its factory value, then pack.
    void restoreFactoryRegisters();

    // The RF prescaler modulus: 16 when RF_P is 1, 8 otherwise.
    int prescaler = 8;
    void setPrescalerFromRfP();

    // The words as the last unpack found them.
    Words loadedWords{};

    // Runs after every pack; the window sets it to refill the System page grid.
    std::function<void()> onPacked;

private:
    std::size_t indexOf(int word, std::string_view name) const;

    UnitImage& m_image;
    std::array<std::int32_t, kPllFieldCount> m_fields{};
};

} // namespace nv
