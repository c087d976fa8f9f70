/*
 * Classifies one line of xorriso output by trying patterns in turn; the first that fits decides
 * the event, and a line that fits none gives nullopt.
 */
#include "xorrisooutput.h"

#include <QRegularExpression>

namespace XorrisoOutput {

std::optional<DiscEvent> Parse(const QString& rawLine) {
    // Packet lines are "R:1: text" (result) or "I:1: text" (information); plain lines are taken as they come.
    static const QRegularExpression packet(QStringLiteral("^[RIM]:[01]: ?"));
    // The packet prefix is removed first so that the anchored patterns below see the bare text:
    // "R:1: MD5 MISMATCH: '/a'" becomes "MD5 MISMATCH: '/a'".
    QString line = rawLine;
    line.remove(packet);
    line = line.trimmed();

    // Accepts a percentage with or without the writing time before it: "UPDATE : Writing: 32s
    // 45.5%" gives 45.5.
    static const QRegularExpression writing(
        QStringLiteral(R"(UPDATE :\s+(?:Writing:\s+\d+s\s+)?(\d+(?:\.\d+)?)%)"));
    if (auto m = writing.match(line); m.hasMatch())
        return DiscEvent{DiscEvent::Progress, m.captured(1).toDouble(), {}};
    static const QRegularExpression added(QStringLiteral("^Added to ISO image: file '([^']*)'="));
    if (auto m = added.match(line); m.hasMatch())
        return DiscEvent{DiscEvent::FileAdded, 0, m.captured(1)};
    // Both ends are tested, so a line that merely starts with "Writing to " is not taken for
    // completion.
    if (line.startsWith(QLatin1String("Writing to ")) &&
        line.endsWith(QLatin1String("completed successfully.")))
        return DiscEvent{DiscEvent::WriteCompleted, 100, {}};
    static const QRegularExpression mismatch(QStringLiteral("^MD5 MISMATCH: '([^']*)'"));
    if (auto m = mismatch.match(line); m.hasMatch())
        return DiscEvent{DiscEvent::Md5Mismatch, 0, m.captured(1)};
    if (line == QLatin1String("File contents and their MD5 checksums match."))
        return DiscEvent{DiscEvent::Md5Match, 0, {}};
    if (line.startsWith(QLatin1String("Not a single file with MD5 checksum was found")))
        return DiscEvent{DiscEvent::NoMd5, 0, line};
    // Other severities, such as NOTE or WARNING, do not match and produce no event.
    static const QRegularExpression problem(
        QStringLiteral("^(?:xorriso|libburn|libisofs) : (?:FAILURE|SORRY|FATAL) : (.*)$"));
    if (auto m = problem.match(line); m.hasMatch())
        return DiscEvent{DiscEvent::Problem, 0, m.captured(1).trimmed()};
    return std::nullopt;
}

} // namespace XorrisoOutput
