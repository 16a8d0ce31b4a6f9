#pragma once
// Running processes as the installer plug-in sees them, through /proc.

#include <QList>
#include <QString>
#include <sys/types.h>

namespace sm2api {

struct ProcessEntry {
    pid_t pid = 0;
    QString exeName; // file name of the executable, without its folder
};

// Every process of the system except pid 1, the calling process itself and
// kernel threads.
QList<ProcessEntry> ListProcesses();
// The executable file name of one process (empty when unknown).
QString ProcessExeName(pid_t pid);
// Only the letters A to Z are lowered.
QString LowerAsciiLetters(QString text);

} // namespace sm2api
