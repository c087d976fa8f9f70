#pragma once
#include <QString>

#include <stdexcept>

// Where reports write what they produce: the program data folder's `out`, private to the user (0700). Files
// older than seven days are removed the first time the folder is asked for in a run.
namespace OutputFolder {
// Created when missing; raises std::runtime_error when it cannot be.
QString Path();
// A new empty file in the folder, created here and nowhere else (no other process gets its name), named
// prefix + 19 random upper-case letters + suffix ("T", ".xlsx"); raises std::runtime_error when it cannot be
// made.
QString NewFile(const QString& prefix, const QString& suffix);
// The name a file is written under before it replaces `target`: beside it, hidden, and another for every writer,
// so that two writers of one target never write into each other's file.
QString PartialName(const QString& target);
// Replaces target by the finished partial file; raises std::runtime_error with a Vietnamese text and
// removes the partial file when that fails.
void Commit(const QString& partial, const QString& target);
// Removes files older than `days` from the folder (not its subfolders).
void RemoveOld(const QString& folder, int days);
} // namespace OutputFolder
