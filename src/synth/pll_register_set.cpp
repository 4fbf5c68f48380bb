/*
 * Holds the register fields in m_fields and the packed words in the unit image, converting between
 * them through kPllFields. pack masks each field to its width and ORs it in at its low bit; unpack
 * shifts and masks the fields back out, after copying the words into loadedWords.
 */
#include "synth/pll_register_set.h"

#include <string>

namespace nv {

PllRegisterSet::PllRegisterSet(UnitImage& image) : m_image(image) {
    for (std::size_t i = 0; i < kPllFields.size(); ++i) m_fields[i] = kPllFields[i].startup;
    // Until the first unpack, loadedWords holds the image's words as they were at construction.
    loadedWords = words();
}

PllRegisterSet::Words PllRegisterSet::words() const {
    Words w{};
    for (std::size_t i = 0; i < kPllWordCount; ++i) w[i] = word(i);
    return w;
}

std::size_t PllRegisterSet::indexOf(int word, std::string_view name) const {
    if (auto i = findPllField(word, name)) return *i;
    // E.g. word 9 and name X throw "no register field R9.X".
    throw std::invalid_argument("no register field R" + std::to_string(word) + "." +
                                std::string(name));
}

std::int32_t PllRegisterSet::field(int word, std::string_view name) const {
    return m_fields[indexOf(word, name)];
}

void PllRegisterSet::setField(int word, std::string_view name, std::int32_t value) {
    m_fields[indexOf(word, name)] = value;
}

void PllRegisterSet::pack() {
    // Starting from zero clears every bit no field covers, so each word is rebuilt whole. E.g.
    // RF_N = 54 at bit 13 gives 442368, and RF_FN = 721 at bit 1 adds 1442.
    Words packed{};
    for (std::size_t i = 0; i < kPllFields.size(); ++i) {
        const PllField& row = kPllFields[i];
        const auto bits = static_cast<std::uint32_t>(m_fields[i]) &
                          static_cast<std::uint32_t>(fieldMaximum(row));
        packed[static_cast<std::size_t>(row.word)] |= bits << row.lowBit;
    }
    for (std::size_t i = 0; i < kPllWordCount; ++i) m_image.setPllWord(i, packed[i]);
    // The hook runs after the image holds the new words, so the grid it refills reads them.
    if (onPacked) onPacked();
}

void PllRegisterSet::unpack() {
    loadedWords = words();
    for (std::size_t i = 0; i < kPllFields.size(); ++i) {
        const PllField& row = kPllFields[i];
        const std::uint32_t w = loadedWords[static_cast<std::size_t>(row.word)];
        m_fields[i] = static_cast<std::int32_t>((w >> row.lowBit) &
                                                static_cast<std::uint32_t>(fieldMaximum(row)));
    }
}

void PllRegisterSet::restoreFactoryRegisters() {
    for (std::size_t i = 0; i < kPllFields.size(); ++i) m_fields[i] = kPllFields[i].factory;
    pack();
}

void PllRegisterSet::setPrescalerFromRfP() { prescaler = field({1, "RF_P"}) == 1 ? 16 : 8; }

} // namespace nv
