#pragma once
#include <QString>

#include <optional>

// One line of xorriso's packet output (-pkt_output on) read as a burn or check event.
struct DiscEvent {
    enum Kind {
        Progress,       // percent written
        FileAdded,      // text: the name on the disc
        WriteCompleted, // the session is on the medium
        Problem,        // text: xorriso's or libburn's FAILURE or SORRY message
        Md5Mismatch,    // text: the file whose content differs from its checksum
        Md5Match,       // every file matches its checksum
        NoMd5,          // the medium carries no checksums to check against
    };
    Kind kind;
    double percent = 0;
    QString text;
    bool operator==(const DiscEvent&) const = default;
};

namespace XorrisoOutput {
std::optional<DiscEvent> Parse(const QString& line);
}
