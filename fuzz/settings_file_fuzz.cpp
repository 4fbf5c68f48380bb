// libFuzzer target: the register settings file, from its text in memory.
// Every value read is trimmed (but for the blanks the platform keeps: inside
// quotes, or at the buffer's cut) and fits the 260-character buffer; reading
// succeeds exactly when it says nothing; writing the fields into the text and
// reading them again gives each one back as written, and reads again without
// a word into the same fields.

#include "fuzz_check.h"
#include "synth/private_profile.h"
#include "synth/register_settings_file.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

using fuzz::require;

class CountingHooks : public nv::UiHooks {
public:
    int boxes = 0;
    void setStatusText(const std::string&) override {}
    void setProgressMax(int) override {}
    void setProgressPosition(int) override {}
    void advanceProgress(int) override {}
    nv::BoxResult showBox(const std::string&, const std::string&, nv::BoxIcon, nv::BoxButtons) override {
        ++boxes;
        return nv::BoxResult::Ok;
    }
    void processEvents() override {}
    void sleepMs(int) override {}
};

// Blanks as the profile reading trims them: spaces and control characters.
bool blank(char c) { return static_cast<unsigned char>(c) <= ' '; }

// A value is trimmed, but for the blanks the platform leaves in it: those
// inside the matching quotes it drops (so the text holds them just inside a
// quote), and one the buffer's cut leaves at the end of a longer value.
bool trimmedAsRead(std::string_view value, std::string_view text) {
    if (value.empty()) return true;
    const auto quoted = [&](bool before) {
        for (const char quote : {'"', '\''}) {
            const std::string withQuote = before ? quote + std::string(value) : std::string(value) + quote;
            if (text.find(withQuote) != std::string_view::npos) return true;
        }
        return false;
    };
    const bool cut = value.size() == nv::kProfileBufferSize - 1;
    return (!blank(value.front()) || quoted(true)) && (!blank(value.back()) || cut || quoted(false));
}

std::string writtenText(const nv::PllField& f, std::int32_t value) {
    return f.name == "IF_N" ? std::to_string(static_cast<std::uint32_t>(value)) : std::to_string(value);
}

} // namespace

// Reading only sets fields and never packs them into the words, so one
// start-up image serves every input: building one costs more than reading.
nv::UnitImage& startupImage() {
    static nv::UnitImage* image = [] {
        auto* made = new nv::UnitImage();
        made->buildStartupImage();
        return made;
    }();
    return *image;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > 1024) return 0;   // a whole settings file, written by the tool, is about 600 bytes
    // The first byte picks the field whose value is looked at on its own, and
    // whether the whole write-and-read-again round is run, for one input in
    // eight: its 42 writes, 42 lookups and two more readings cost five times
    // the rest of an input, so run for every input it would leave the reading
    // itself a sixth of the executions.
    const std::size_t pickedIndex = data[0] % nv::kPllFields.size();
    const nv::PllField& picked = nv::kPllFields[pickedIndex];
    const bool wholeRound = data[0] >= 0xE0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    // One reading of the text serves the value looked at, the settings and
    // the one value written into it.
    nv::ProfileText profile(text);
    const std::string section = nv::registerSection(picked.word);
    if (const auto value = profile.find(section, picked.name)) {
        require(value->size() < nv::kProfileBufferSize, "a value fits the buffer with its terminator");
        require(trimmedAsRead(*value, text), "a value is trimmed, but for blanks inside its quotes or at a cut");
    }

    nv::PllRegisterSet registers(startupImage());
    CountingHooks hooks;
    const bool whole = nv::loadRegisterSettingsText(registers, profile, hooks);
    require(whole == (hooks.boxes == 0), "a reading tells of every value it refuses, and only of those");

    const std::string value = writtenText(picked, registers.fieldAt(pickedIndex));
    profile.set(section, picked.name, value);
    require(nv::findProfileValue(profile.text(), section, picked.name) == value, "a value written reads back as written");
    if (!wholeRound) return 0;

    const std::string written = nv::registerSettingsText(registers, text);
    const nv::ProfileText reread(written);   // read afresh from the written text
    for (std::size_t i = 0; i < nv::kPllFields.size(); ++i) {
        const nv::PllField& f = nv::kPllFields[i];
        const auto back = reread.find(nv::registerSection(f.word), f.name);
        require(back == writtenText(f, registers.fieldAt(i)), "every value written reads back as written");
    }
    nv::PllRegisterSet again(startupImage());
    CountingHooks quiet;
    require(nv::loadRegisterSettingsText(again, reread, quiet) && quiet.boxes == 0,
            "settings written read again without a word");
    for (std::size_t i = 0; i < nv::kPllFields.size(); ++i)
        require(again.fieldAt(i) == registers.fieldAt(i), "settings read again are the same");
    return 0;
}
