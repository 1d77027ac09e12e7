#pragma once
// Appending one whole line to a file that several threads and processes of a station append to at
// once, and that must keep every line through a kill or a power cut.
//
// Each append opens the file on its own with O_APPEND, takes an exclusive flock() on it (per open
// file, so it keeps threads of one process apart as well as processes, and the kernel drops it
// when a killed holder dies), and hands the whole line to one write(). A write that fails part-way
// (a full disk) is cut back off the file. What a kill in the middle of a write could still leave
// is a torn last line without its "\n": before writing, the appender looks at the file's last byte
// and, when it is not "\n", starts its line on a new one, so a torn line is never extended into
// the next and stays a line of its own. The line is synced to the disk before the call returns.
#include <QByteArray>
#include <QString>
#include <sys/types.h>

// line ends in "\n". mode: the new file's permissions. 0 on success, otherwise the errno.
int AppendWholeLine(const QString& path, const QByteArray& line, mode_t mode);
