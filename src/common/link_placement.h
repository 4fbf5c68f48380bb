#pragma once
// Links the tools make in a ports folder (COM3 -> /dev/ttyUSB0): made in
// the folder opened once, never through a name planted meanwhile, and synced
// with the folder so that an assignment survives a power cut. POSIX only.

#include <filesystem>
#include <string>

namespace nv {

enum class LinkPlacement { Placed, NameTaken, Failed };

struct PlacedLink {
    LinkPlacement outcome = LinkPlacement::Failed;
    std::string problem;  // the system's reason when it failed
    // The link made, to tell it later from one put there by someone else.
    unsigned long long device = 0;
    unsigned long long inode = 0;
    long long changedSeconds = 0;
    long long changedNanoseconds = 0;
};

// Makes `entry` a link to `target`. Without `replace` an existing name is
// left as it is (NameTaken); with it, the new link is made under an
// unpredictable name beside and renamed over the old entry in one step.
PlacedLink placeLink(const std::filesystem::path& entry, const std::string& target, bool replace);

// Removes `entry` only while it is still the link placeLink made.
void removePlacedLink(const std::filesystem::path& entry, const PlacedLink& placed);

} // namespace nv
